#include "livro_caixa.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "leitura_blocos.h"
#include "valores_sql.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <cstring>
#include <functional>
#include <limits>

namespace quelvar {

namespace {

// Columns of the listing statement.
enum { rCaixaId = 0, rData, rValor, rEstornado, rCnab, rHistorico, rCategoria, rObs, rEstornado2, rOperacao,
       rTitulo, rNome, rBancoCc };

CampoLido celula(const char* texto, int n) { return {texto, n, false}; }

}  // namespace

namespace detalhe {

CampoLido DataTela(const CampoLido& c, char* saida) {
    if (c.nulo || c.tamanho < 10 || c.dados[4] != '-' || c.dados[7] != '-') return c;
    const char* d = c.dados;
    const char r[10] = {d[8], d[9], '/', d[5], d[6], '/', d[0], d[1], d[2], d[3]};
    std::memcpy(saida, r, 10);
    return {saida, 10, false};
}

int EscreveMoeda(char* saida, qint64 dez) {
    const bool negativo = dez < 0;
    quint64 a = negativo ? static_cast<quint64>(0) - static_cast<quint64>(dez) : static_cast<quint64>(dez);
    const quint64 centavos = (a + 50) / 100;  // half away from zero
    char inverso[32];
    int n = 0;
    inverso[n++] = static_cast<char>('0' + centavos % 10);
    inverso[n++] = static_cast<char>('0' + centavos / 10 % 10);
    inverso[n++] = ',';
    quint64 inteiro = centavos / 100;
    int digitos = 0;
    do {
        if (digitos > 0 && digitos % 3 == 0) inverso[n++] = '.';
        inverso[n++] = static_cast<char>('0' + inteiro % 10);
        inteiro /= 10;
        ++digitos;
    } while (inteiro);
    int p = 0;
    if (negativo && centavos != 0) saida[p++] = '-';
    std::memcpy(saida + p, "R$ ", 3);
    p += 3;
    while (n) saida[p++] = inverso[--n];
    return p;
}

std::optional<qint64> LeDecimal(const char* d, qsizetype n) {
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (d[i] == '-' || d[i] == '+')) negativo = d[i++] == '-';
    qint64 inteiro = 0;
    int decimais = 0;
    qint64 fracao = 0;
    bool algum = false, ponto = false;
    for (; i < n; ++i) {
        const char c = d[i];
        if (c == '.' && !ponto) {
            ponto = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        algum = true;
        if (!ponto) {
            if (inteiro > (std::numeric_limits<qint64>::max() / 10000 - 9) / 10) return std::nullopt;
            inteiro = inteiro * 10 + (c - '0');
        } else if (decimais < 4) {
            fracao = fracao * 10 + (c - '0');
            ++decimais;
        }
    }
    if (!algum) return std::nullopt;
    for (; decimais < 4; ++decimais) fracao *= 10;
    const qint64 v = inteiro * 10000 + fracao;
    return negativo ? -v : v;
}

}  // namespace detalhe

const QStringList& CabecalhosCaixa() {
    static const QStringList c = {QStringLiteral("Lançamento"), QStringLiteral("Valor"),        QStringLiteral("Estorno"),
                                  QStringLiteral("Categoria"),  QStringLiteral("Histórico"),    QStringLiteral("Soma Parcial"),
                                  QStringLiteral("Operação"),   QStringLiteral("Título"),       QStringLiteral("Conta"),
                                  QStringLiteral("Observações")};
    return c;
}

ConsultaCaixa MontaConsultaCaixa(const FiltrosCaixa& f) {
    ConsultaCaixa c;
    c.sql = QStringLiteral(
        "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS caixa_nova.caixa_id, caixa_nova.data_lanc, "
        "caixa_nova.valor, "
        "caixa_nova.estornado, entradas.cnab, historico.historico, "
        "historico_cat.categoria, caixa_nova.observacoes, "
        "caixa_nova.estornado, caixa_nova.operacao_id, "
        "caixa_nova.digitacao_id, contas.nome, contas.banco_cc "
        "FROM caixa_nova JOIN (entradas, historico, historico_cat, contas) ON "
        "caixa_nova.entrada_id = entradas.entrada_id AND "
        "entradas.historico_id = historico.historico_id AND "
        "historico.historico_cat_id = historico_cat.historico_cat_id AND "
        "contas.conta_id = caixa_nova.conta_id ");
    if (f.conta_id > 0) {
        c.sql += QStringLiteral("WHERE caixa_nova.conta_id = ? ");
        c.valores << id64(f.conta_id);
    } else {
        c.sql += QStringLiteral("WHERE caixa_nova.conta_id > 0 ");
    }
    if (f.inicio.isValid()) {
        c.sql += QStringLiteral("AND caixa_nova.data_lanc >= ? ");
        c.valores << f.inicio;
    }
    if (f.fim.isValid()) {
        c.sql += QStringLiteral("AND caixa_nova.data_lanc <= ? ");
        c.valores << f.fim;
    }
    if (f.historico_id > 0) {
        c.sql += QStringLiteral("AND historico.historico_id = ? ");
        c.valores << id64(f.historico_id);
    }
    if (f.categoria_id > 0) {
        c.sql += QStringLiteral("AND historico.historico_cat_id = ? ");
        c.valores << id64(f.categoria_id);
    }
    if (f.ignorarCaixaGeral) c.sql += QStringLiteral("AND caixa_nova.conta_id > 1 ");
    if (f.apenasDespesas) c.sql += QStringLiteral("AND historico_cat.categoria <> 'OPERACIONAL' ");
    c.sql += QStringLiteral("ORDER BY caixa_nova.data_lanc");
    return c;
}

Moeda SaldoAnteriorCaixa(const QString& strConn, qint64 conta_id, const QDate& data) {
    const QVariant v = db::escalar(strConn,
                                   QStringLiteral("SELECT SQL_NO_CACHE SUM(Valor) As Sd_parcial FROM caixa_nova WHERE "
                                                  "data_lanc < ? AND caixa_nova.conta_id = ? "),
                                   {data, id64(conta_id)});
    return MoedaDoBanco(v).value_or(Moeda{});
}

Moeda ArredondaCentavos(Moeda m) {
    const qint64 d = m.dezmilesimos;
    const qint64 a = d < 0 ? -d : d;
    const qint64 r = (a + 50) / 100 * 100;
    return Moeda{d < 0 ? -r : r};
}

QString MensagemLancamentoDoTitulo(const QString& docto, bool cheque) {
    return (cheque ? QStringLiteral("Este lançamento é do título %1: use Titulo › Estornar ou Titulo › Cheque Devolvido, "
                                    "no Gerenciador de Títulos.")
                   : QStringLiteral("Este lançamento é do título %1: use Titulo › Estornar, no Gerenciador de Títulos."))
        .arg(docto);
}

QString MensagemTituloSubstituido(const QString& docto) {
    return QStringLiteral("Este lançamento é do título %1, baixado por substituição: não pode ser estornado.").arg(docto);
}

QString MensagemTituloRecompradoParcial(const QString& docto) {
    return QStringLiteral("Este lançamento é do título %1, recomprado parcialmente: não pode ser estornado.").arg(docto);
}

QString MensagemLancamentoDaOperacao(qint64 operacao_id) {
    return QStringLiteral("Este lançamento é da operação %1: use Ctrl+A (Reabrir) ou Excluir, no Resumo da Operação.")
        .arg(operacao_id);
}

namespace {

// What the cash book reads of a line to decide what Delete does with it. The columns
// that say what a line is never change once written, and a mark is never taken back: no
// lock is needed to read them. The line's own document first, its posting's where the
// line names none.
struct LinhaDoCaixa {
    bool existe = false;
    bool estorno = false;  // reverses another line (or names itself: an older undo)
    int estornado = 0;     // its mark: 0, kEstornadoNoCaixa or kEstornadoAmbiguo
    qint64 entrada = 0;
    int historico = 0;
    qint64 credito = 0;
    qint64 titulo = 0;
    qint64 operacao = 0;
    bool manual = false;
    QString docto;
    bool substituido = false;
    bool recompradoParcial = false;
    bool cheque = false;
};

LinhaDoCaixa leLinha(qint64 caixa_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.estorna_caixa_id IS NOT NULL, c.estornado, COALESCE(c.credito_id, 0), "
                       "COALESCE(NULLIF(c.digitacao_id, 0), e.digitacao_id, 0), "
                       "COALESCE(NULLIF(c.operacao_id, 0), e.operacao_id, 0), e.manual, d.docto, d.substituido, "
                       "d.tipo_baixa, d.substituido_parcialmente, d.esp, e.entrada_id, e.historico_id FROM caixa_nova "
                       "c JOIN entradas e ON e.entrada_id = c.entrada_id LEFT JOIN digitacao d ON d.digitacao_id = "
                       "COALESCE(NULLIF(c.digitacao_id, 0), e.digitacao_id) WHERE c.caixa_id = ?"),
        {id64(caixa_id)});
    LinhaDoCaixa l;
    // A line without its posting is not listed, so it cannot be chosen.
    if (!q.next()) return l;
    l.existe = true;
    l.estorno = q.value(0).toInt() != 0;
    l.estornado = q.value(1).toInt();
    l.credito = q.value(2).toLongLong();
    l.titulo = q.value(3).toLongLong();
    l.operacao = q.value(4).toLongLong();
    l.manual = q.value(5).toInt() != 0;
    l.docto = q.value(6).isNull() ? QString::number(l.titulo) : q.value(6).toString().trimmed();
    // Kind 4: settled by substitution.
    l.substituido = q.value(7).toInt() != 0 || q.value(8).toInt() == 4;
    l.recompradoParcial = q.value(9).toInt() != 0;
    l.cheque = q.value(10).toInt() == 1;
    l.entrada = q.value(11).toLongLong();
    l.historico = q.value(12).toInt();
    return l;
}

// Why the cash book does not reverse a line that is not a payment's; empty when it does.
QString recusaDoCaixa(qint64 caixa_id, const LinhaDoCaixa& l) {
    if (l.titulo != 0) {
        // The late interest of a title whose own undo is refused has no other undo.
        if ((l.substituido || l.recompradoParcial) && TravaMoraDeTituloSemEstorno(caixa_id, MarcoDasLinhas()))
            return {};
        if (l.substituido) return MensagemTituloSubstituido(l.docto);
        if (l.recompradoParcial) return MensagemTituloRecompradoParcial(l.docto);
        return MensagemLancamentoDoTitulo(l.docto, l.cheque);
    }
    if (l.operacao != 0) return MensagemLancamentoDaOperacao(l.operacao);
    if (l.manual) return {};
    return kMsgLancamentoSemDesfazer;
}

// The reversing pair as the cash book writes it: described "ESTORNO", dated as the line.
EstornoDeLinha parDoCaixa(qint64 caixa_id) {
    EstornoDeLinha e;
    e.observacoes = e.descricao = QStringLiteral("ESTORNO");
    e.manual = true;
    e.vencimento =
        db::escalar(strConn, QStringLiteral("SELECT data_lanc FROM caixa_nova WHERE caixa_id = ?"), {id64(caixa_id)})
            .toDate();
    return e;
}

// A line of a document as its reversal sees it.
struct LinhaDoDocumento {
    qint64 caixa_id = 0;
    qint64 conta_id = 0;
    QString conta;  // the account's name
    Moeda valor;
    QDate data;
    int estornado = 0;
    bool viva() const { return estornado == 0; }
};

// The lines of a payment (`coluna` credito_id) or of a posting (entrada_id), reversals
// left out, by caixa_id; locked when `travar`.
QList<LinhaDoDocumento> linhasDoDocumento(const char* coluna, qint64 id, bool travar) {
    // A locking read sees the marks as committed now; the accounts are not locked.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT caixa_id, conta_id, valor, data_lanc, estornado FROM caixa_nova WHERE %1 = ? AND "
                       "estorna_caixa_id IS NULL ORDER BY caixa_id%2")
            .arg(QLatin1String(coluna), travar ? QStringLiteral(" FOR UPDATE") : QString()),
        {id64(id)});
    QList<LinhaDoDocumento> r;
    while (q.next())
        r.append({q.value(0).toLongLong(), q.value(1).toLongLong(), QString(),
                  MoedaDoBanco(q.value(2)).value_or(Moeda{}), q.value(3).toDate(), q.value(4).toInt()});
    q.finish();
    QHash<qint64, QString> nomes;
    for (LinhaDoDocumento& l : r) {
        auto n = nomes.find(l.conta_id);
        if (n == nomes.end()) {
            const QVariant nome = db::escalar(strConn, QStringLiteral("SELECT nome FROM contas WHERE conta_id = ?"),
                                              {id64(l.conta_id)});
            n = nomes.insert(l.conta_id, !nome.isNull()     ? nome.toString().trimmed()
                                         : l.conta_id == 0 ? QStringLiteral("Orfanato")
                                                           : QStringLiteral("conta %1").arg(l.conta_id));
        }
        l.conta = *n;
    }
    return r;
}

// "−R$ 100,00 em BANCO A, 02/03/2026": one line named.
QString descreveLinha(const LinhaDoDocumento& l) {
    return MostraMoeda(l.valor) + QStringLiteral(" em ") + l.conta + QStringLiteral(", ") +
           l.data.toString(QStringLiteral("dd/MM/yyyy"));
}

// The lines the upgrade could not pair for certain, named; empty when there is none.
QString linhasIncertas(const QList<LinhaDoDocumento>& linhas) {
    QStringList r;
    for (const LinhaDoDocumento& l : linhas)
        if (l.estornado == kEstornadoAmbiguo) r << descreveLinha(l);
    return r.join(QStringLiteral("\n"));
}

// Lines of a document (its words given: "O pagamento", "A transferência") that the upgrade
// could not pair: nothing is reversed.
QString documentoIncerto(const QString& documento, const QString& descricao, const QString& linhas) {
    return QStringLiteral("%1 %2 tem lançamentos de antes da atualização dos quais não se sabe se já foram estornados "
                          "no caixa:\n%3\nNada foi estornado.")
        .arg(documento, descricao, linhas);
}

QString lancamentos(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" lançamento") : QStringLiteral(" lançamentos"));
}

// What Delete on a line does, decided from what is read: locked (inside the reversal's
// transaction) or not (before the question).
struct PlanoEstorno {
    ResultadoEstornoCaixa resultado = ResultadoEstornoCaixa::JaEstornado;
    QString texto;  // Estornado: the question; Recusado: why
    QList<qint64> linhas;  // to reverse, the line pointed at among them
};

PlanoEstorno recusado(QString texto) { return {ResultadoEstornoCaixa::Recusado, std::move(texto), {}}; }

// A document of several lines (a payment, a transfer) is reversed whole: its live lines
// together, or none. Nothing to do when the line pointed at was reversed, or is no longer
// live (reversed with its document on another workstation since it was read); refused,
// `incerta` given the lines, when the upgrade could not pair some of them; else
// `pergunta`, given the number of live lines, asks.
PlanoEstorno planoDocumento(qint64 caixa_id, const QList<LinhaDoDocumento>& todas,
                            const std::function<QString(const QString& incertas)>& incerta,
                            const std::function<QString(int vivas)>& pergunta) {
    PlanoEstorno r{ResultadoEstornoCaixa::Estornado, {}, {}};
    bool apontadaViva = false;
    for (const LinhaDoDocumento& l : todas) {
        if (l.caixa_id == caixa_id && l.estornado == kEstornadoNoCaixa) return {};
        if (!l.viva()) continue;
        r.linhas << l.caixa_id;
        if (l.caixa_id == caixa_id) apontadaViva = true;
    }
    if (const QString incertas = linhasIncertas(todas); !incertas.isEmpty()) return recusado(incerta(incertas));
    if (!apontadaViva) return {};
    r.texto = pergunta(static_cast<int>(r.linhas.size()));
    return r;
}

// A payment is one document: its live lines are reversed together, or none. Locks its
// operation (the payment of an operation reads the total paid under that lock), then the
// payment, then its lines.
PlanoEstorno planoPagamento(qint64 caixa_id, qint64 credito, bool travar) {
    QSqlQuery k = db::executar(strConn,
                               QStringLiteral("SELECT COALESCE(operacao_id, 0), valor, data_de, numero_doc, favorecido "
                                              "FROM creditos WHERE credito_id = ?"),
                               {id64(credito)});
    const bool existe = k.next();
    const qint64 operacao = existe ? k.value(0).toLongLong() : 0;
    const PagamentoDaOperacao p{credito, existe ? MoedaDoBanco(k.value(1)).value_or(Moeda{}) : Moeda{},
                                existe ? k.value(2).toDate() : QDate(),
                                existe ? k.value(3).toString().trimmed() : QString(),
                                existe ? k.value(4).toString().trimmed() : QString()};
    k.finish();
    if (travar) {
        if (operacao > 0)
            db::executar(strConn, QStringLiteral("SELECT operacao_id FROM operacao WHERE operacao_id = ? FOR UPDATE"),
                         {id64(operacao)});
        db::executar(strConn, QStringLiteral("SELECT credito_id FROM creditos WHERE credito_id = ? FOR UPDATE"),
                     {id64(credito)});
    }
    const QList<LinhaDoDocumento> todas = linhasDoDocumento("credito_id", credito, travar);
    const QString descricao = DescrevePagamento(p);
    return planoDocumento(
        caixa_id, todas, [&](const QString& incertas) { return MensagemPagamentoIncerto(descricao, incertas); },
        [&](int vivas) {
            return vivas < 2 ? kPerguntaEstornoLinha
                             : QStringLiteral("Este lançamento é do pagamento %1. Estornar o pagamento inteiro (%2 "
                                              "lançamentos)?")
                                   .arg(descricao, QString::number(vivas));
        });
}

// A transfer between accounts is one document, as a payment: its posting's live lines
// (four as written) are reversed together, or none.
PlanoEstorno planoTransferencia(qint64 caixa_id, const LinhaDoCaixa& l, const QList<LinhaDoDocumento>& todas) {
    const Moeda valor = MoedaDoBanco(db::escalar(strConn, QStringLiteral("SELECT valor FROM entradas WHERE entrada_id = ?"),
                                                 {id64(l.entrada)}))
                            .value_or(Moeda{});
    // Written in order: the receiving account's line first, the giving account's second.
    const QString descricao = QStringLiteral("de %1 da conta %2 para a conta %3 em %4")
                                  .arg(MostraMoeda(valor), todas[1].conta, todas[0].conta,
                                       todas[0].data.toString(QStringLiteral("dd/MM/yyyy")));
    return planoDocumento(
        caixa_id, todas, [&](const QString& incertas) { return MensagemTransferenciaIncerta(descricao, incertas); },
        [&](int vivas) {
            return (vivas == static_cast<int>(todas.size())
                        ? QStringLiteral("Este lançamento é da transferência %1. Estornar a transferência inteira (%2)?")
                        : QStringLiteral("Este lançamento é da transferência %1. Estornar o que resta dela (%2)?"))
                .arg(descricao, lancamentos(vivas));
        });
}

PlanoEstorno planeja(qint64 caixa_id, bool travar) {
    const LinhaDoCaixa l = leLinha(caixa_id);
    if (!l.existe) return recusado(kMsgLinhaInexistente);
    if (l.estorno) return recusado(kMsgLinhaDeEstorno);
    if (l.credito != 0) return planoPagamento(caixa_id, l.credito, travar);
    // Already reversed: said so, whatever undoes its document.
    if (l.estornado == kEstornadoNoCaixa) return {};
    if (l.historico == kHistoricoTransferencia && l.manual && l.titulo == 0 && l.operacao == 0) {
        const QList<LinhaDoDocumento> todas = linhasDoDocumento("entrada_id", l.entrada, travar);
        if (todas.size() > 1) return planoTransferencia(caixa_id, l, todas);
    }
    if (l.estornado == kEstornadoAmbiguo) {
        const QList<LinhaDoDocumento> esta = linhasDoDocumento("caixa_id", caixa_id, false);
        return recusado(MensagemLancamentoIncerto(esta.isEmpty() ? QString() : descreveLinha(esta.first())));
    }
    if (QString recusa = recusaDoCaixa(caixa_id, l); !recusa.isEmpty()) return recusado(std::move(recusa));
    return {ResultadoEstornoCaixa::Estornado, kPerguntaEstornoLinha, {caixa_id}};
}

}  // namespace

QString MensagemPagamentoIncerto(const QString& pagamento, const QString& linhas) {
    return documentoIncerto(QStringLiteral("O pagamento"), pagamento, linhas);
}

QString MensagemTransferenciaIncerta(const QString& transferencia, const QString& linhas) {
    return documentoIncerto(QStringLiteral("A transferência"), transferencia, linhas);
}

QString MensagemLancamentoIncerto(const QString& linha) {
    return QStringLiteral("Não se sabe se este lançamento de antes da atualização (%1) já foi estornado no caixa: nada "
                          "foi estornado.")
        .arg(linha);
}

AvaliacaoEstornoCaixa AvaliaEstornoCaixa(qint64 caixa_id) {
    const PlanoEstorno p = planeja(caixa_id, false);
    switch (p.resultado) {
        case ResultadoEstornoCaixa::Estornado: return {true, p.texto};
        case ResultadoEstornoCaixa::JaEstornado: return {false, kMsgJaEstornado};
        default: return {false, p.texto};
    }
}

EstornoCaixa EstornaLinhaCaixa(qint64 caixa_id) {
    db::Transacao t(strConn);
    EstornoCaixa r;
    try {
        const PlanoEstorno p = planeja(caixa_id, true);
        if (p.resultado != ResultadoEstornoCaixa::Estornado) return {p.resultado, 0, p.texto, 0};
        r.resultado = ResultadoEstornoCaixa::Estornado;
        for (qint64 linha : p.linhas) {
            const LinhaEstornada feita = EstornaLinha(linha, parDoCaixa(linha));
            if (linha == caixa_id) r.entrada_id = feita.entrada_id;
            ++r.linhas;
        }
    } catch (const LinhaNaoEstornada& erro) {
        // Marked meanwhile, here or on another workstation: nothing written. (The
        // transaction rolls back with the throw.)
        if (erro.motivo() == MotivoLinhaNaoEstornada::JaEstornada) return {};
        return {ResultadoEstornoCaixa::Recusado, 0, erro.texto(), 0};
    }
    t.commit();
    return r;
}

ResumoCaixa ListaCaixa(const QString& strConn, const FiltrosCaixa& f, const RecebeLinhaCaixa& recebe) {
    const ConsultaCaixa c = MontaConsultaCaixa(f);
    db::LeitorBlocos leitor(strConn, c.sql, c.valores);
    ResumoCaixa r;
    CampoLido lidos[13];
    CampoLido cel[kColunasCaixa];
    char data[10], valor[32], soma[32];
    auto saldo = [&](const QString& rotulo, Moeda m) {
        const QByteArray t = rotulo.toUtf8();
        for (CampoLido& x : cel) x = celula("", 0);
        cel[ccValor] = celula(valor, detalhe::EscreveMoeda(valor, m.dezmilesimos));
        cel[ccCategoria] = CampoLido::de(t);
        recebe(cel, 0);
    };
    while (leitor.proxima()) {
        leitor.campos(lidos);
        if (r.lancamentos == 0 && f.conta_id > 0 && lidos[rBancoCc].bytes() == "1") {
            const QDate primeira = QDate::fromString(leitor.texto(rData), Qt::ISODate);
            r.saldoAnterior = SaldoAnteriorCaixa(strConn, f.conta_id, primeira);
            saldo(kSdParcial, *r.saldoAnterior);
            leitor.campos(lidos);
        }
        const qint64 v = detalhe::LeDecimal(lidos[rValor].dados, lidos[rValor].tamanho).value_or(0);
        r.total += Moeda{v};
        ++r.lancamentos;
        cel[ccLancamento] = detalhe::DataTela(lidos[rData], data);
        cel[ccValor] = celula(valor, detalhe::EscreveMoeda(valor, v));
        cel[ccEstorno] = lidos[rEstornado];
        cel[ccCategoria] = lidos[rCategoria];
        cel[ccHistorico] = lidos[rHistorico];
        cel[ccSomaParcial] = celula(soma, detalhe::EscreveMoeda(soma, r.total.dezmilesimos));
        cel[ccOperacao] = lidos[rOperacao];
        cel[ccTitulo] = lidos[rTitulo];
        cel[ccConta] = lidos[rNome];
        cel[ccObservacoes] = lidos[rObs];
        recebe(cel, leitor.inteiro(rCaixaId));
    }
    saldo(kSdDia, r.total);
    if (r.saldoAnterior)
        saldo(kSdAtual, ArredondaCentavos(r.total) + ArredondaCentavos(*r.saldoAnterior));
    return r;
}

}  // namespace quelvar
