#include "livro_caixa.h"

#include "banco.h"
#include "estado.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "leitura_blocos.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QStringList>
#include <cstring>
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
    bool estorno = false;    // reverses another line (or names itself: an older undo)
    bool estornada = false;  // marked reversed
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
        QStringLiteral("SELECT c.estorna_caixa_id IS NOT NULL, c.estornado <> 0, COALESCE(c.credito_id, 0), "
                       "COALESCE(NULLIF(c.digitacao_id, 0), e.digitacao_id, 0), "
                       "COALESCE(NULLIF(c.operacao_id, 0), e.operacao_id, 0), e.manual, d.docto, d.substituido, "
                       "d.tipo_baixa, d.substituido_parcialmente, d.esp FROM caixa_nova c JOIN entradas e ON "
                       "e.entrada_id = c.entrada_id LEFT JOIN digitacao d ON d.digitacao_id = "
                       "COALESCE(NULLIF(c.digitacao_id, 0), e.digitacao_id) WHERE c.caixa_id = ?"),
        {id64(caixa_id)});
    LinhaDoCaixa l;
    // A line without its posting is not listed, so it cannot be chosen.
    if (!q.next()) return l;
    l.existe = true;
    l.estorno = q.value(0).toInt() != 0;
    l.estornada = q.value(1).toInt() != 0;
    l.credito = q.value(2).toLongLong();
    l.titulo = q.value(3).toLongLong();
    l.operacao = q.value(4).toLongLong();
    l.manual = q.value(5).toInt() != 0;
    l.docto = q.value(6).isNull() ? QString::number(l.titulo) : q.value(6).toString().trimmed();
    // Kind 4: settled by substitution.
    l.substituido = q.value(7).toInt() != 0 || q.value(8).toInt() == 4;
    l.recompradoParcial = q.value(9).toInt() != 0;
    l.cheque = q.value(10).toInt() == 1;
    return l;
}

// Why the cash book does not reverse a line that is not a payment's; empty when it does.
QString recusaDoCaixa(qint64 caixa_id, const LinhaDoCaixa& l) {
    if (l.titulo != 0) {
        // The late interest of a title whose own undo is refused has no other undo.
        if ((l.substituido || l.recompradoParcial) && TravaMoraDeTituloSemEstorno(caixa_id)) return {};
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

// A payment is one document: its live lines are reversed together, or none. Locks its
// operation (the payment of an operation reads the total paid under that lock), then the
// payment, then its lines, and decides from what it reads under them.
EstornoCaixa estornaPagamento(qint64 caixa_id, qint64 credito) {
    const qint64 operacao =
        db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(operacao_id), 0) FROM creditos WHERE credito_id = ?"),
                    {id64(credito)})
            .toLongLong();
    if (operacao > 0)
        db::executar(strConn, QStringLiteral("SELECT operacao_id FROM operacao WHERE operacao_id = ? FOR UPDATE"),
                     {id64(operacao)});
    db::executar(strConn, QStringLiteral("SELECT credito_id FROM creditos WHERE credito_id = ? FOR UPDATE"),
                 {id64(credito)});
    QList<qint64> vivas;
    bool apontadaViva = false;
    {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT caixa_id, estornado = 0 AND estorna_caixa_id IS NULL FROM "
                                                  "caixa_nova WHERE credito_id = ? ORDER BY caixa_id FOR UPDATE"),
                                   {id64(credito)});
        while (q.next()) {
            if (q.value(1).toInt() == 0) continue;
            vivas << q.value(0).toLongLong();
            if (vivas.last() == caixa_id) apontadaViva = true;
        }
    }
    // Reversed with its payment on another workstation since the line was read.
    if (!apontadaViva) return {};
    EstornoCaixa r{ResultadoEstornoCaixa::Estornado, 0, {}, 0};
    for (qint64 linha : vivas) {
        const LinhaEstornada feita = EstornaLinha(linha, parDoCaixa(linha));
        if (linha == caixa_id) r.entrada_id = feita.entrada_id;
        ++r.linhas;
    }
    return r;
}

}  // namespace

QString PerguntaEstornoCaixa(qint64 caixa_id) {
    const QString simples = QStringLiteral("Estornar este lançamento?");
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT k.credito_id, k.valor, k.data_de, k.numero_doc, k.favorecido, (SELECT COUNT(*) FROM "
                       "caixa_nova v WHERE v.credito_id = k.credito_id AND v.estornado = 0 AND v.estorna_caixa_id IS "
                       "NULL) FROM caixa_nova c JOIN creditos k ON k.credito_id = c.credito_id WHERE c.caixa_id = ? AND "
                       "c.estornado = 0 AND c.estorna_caixa_id IS NULL"),
        {id64(caixa_id)});
    if (!q.next() || q.value(5).toLongLong() < 2) return simples;
    const PagamentoDaOperacao p{q.value(0).toLongLong(), MoedaDoBanco(q.value(1)).value_or(Moeda{}), q.value(2).toDate(),
                                q.value(3).toString().trimmed(), q.value(4).toString().trimmed()};
    return QStringLiteral("Este lançamento é do pagamento %1. Estornar o pagamento inteiro (%2 lançamentos)?")
        .arg(DescrevePagamento(p))
        .arg(q.value(5).toLongLong());
}

EstornoCaixa EstornaLinhaCaixa(qint64 caixa_id) {
    db::Transacao t(strConn);
    const LinhaDoCaixa l = leLinha(caixa_id);
    if (l.estorno) return {ResultadoEstornoCaixa::Recusado, 0, kMsgLinhaDeEstorno, 0};
    // Already reversed: said so, whatever undoes its document.
    if (l.estornada) return {};
    EstornoCaixa r;
    try {
        if (l.credito != 0) {
            r = estornaPagamento(caixa_id, l.credito);
        } else {
            // A missing line goes on to the routine, which refuses it.
            if (QString recusa = l.existe ? recusaDoCaixa(caixa_id, l) : QString(); !recusa.isEmpty())
                return {ResultadoEstornoCaixa::Recusado, 0, std::move(recusa), 0};
            r = {ResultadoEstornoCaixa::Estornado, EstornaLinha(caixa_id, parDoCaixa(caixa_id)).entrada_id, {}, 1};
        }
    } catch (const LinhaNaoEstornada& erro) {
        // Marked meanwhile, here or on another workstation: nothing written. (The
        // transaction rolls back with the throw.)
        if (erro.motivo() == MotivoLinhaNaoEstornada::JaEstornada) return {};
        if (erro.motivo() == MotivoLinhaNaoEstornada::Estorno) return {ResultadoEstornoCaixa::Recusado, 0, erro.texto(), 0};
        throw;
    }
    if (r.resultado == ResultadoEstornoCaixa::Estornado) t.commit();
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
