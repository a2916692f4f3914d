#include "lancamentos_antigos.h"
#include "lancamentos_gravacao.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "log_geral.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <QStringList>
#include <map>
#include <utility>

namespace quelvar {

namespace {

constexpr qint64 kUmCentavo = 100;  // ten-thousandths

// The older lines of one document (`coluna` names its kind in caixa_nova) of the given
// histories, with the undos of them written since; only `conta` when not negative.
LinhasAntigas linhasAntigas(const QString& coluna, qint64 documento, const QList<int>& historicos, qint64 marco,
                            qint64 conta = -1) {
    LinhasAntigas r;
    // A database created under these rules has no older lines.
    if (marco <= 0) return r;
    QVariantList valores{kEstornadoNoCaixa, kEstornadoAmbiguo, id64(documento), id64(marco)};
    QStringList marcas;
    for (int h : historicos) {
        marcas << QStringLiteral("?");
        valores << h;
    }
    QString sql = QStringLiteral(
        "SELECT c.conta_id, e.historico_id, CAST(SUM(c.valor) * 10000 AS SIGNED), MAX(c.estornado = ?), "
        "MAX(c.estornado = ?) FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE c.") +
                  coluna +
                  QStringLiteral(" = ? AND (c.caixa_id < ? OR c.estorna_caixa_id = c.caixa_id) AND e.historico_id IN (") +
                  marcas.join(QStringLiteral(", ")) + u')';
    if (conta >= 0) {
        sql += QStringLiteral(" AND c.conta_id = ?");
        valores << id64(conta);
    }
    sql += QStringLiteral(" GROUP BY c.conta_id, e.historico_id ORDER BY c.conta_id");
    // Plain read: the document's lock is held, and its lines are read as committed.
    QSqlQuery q = db::executar(strConn, sql, valores);
    while (q.next()) {
        const qint64 k = q.value(0).toLongLong();
        if (r.contas.isEmpty() || r.contas.last().conta_id != k) r.contas.append({k, {}, {}, {}});
        LinhasAntigas::Conta& c = r.contas.last();
        const Moeda v{q.value(2).toLongLong()};
        switch (q.value(1).toInt()) {
        case kHistoricoMora: c.mora += v; break;
        case kHistoricoDesconto: c.desconto += v; break;
        default: c.valor += v; break;
        }
        if (q.value(3).toInt() != 0) r.estornadaNoCaixa = true;
        if (q.value(4).toInt() != 0) r.ambigua = true;
    }
    return r;
}

// Totals naming no document, below the mark, that could hold the row's settlement and
// were reversed in the cash book or left ambiguous there.
//  - The settlement by hand and the repurchase post one total into the row's account on
//    the settlement date.
//  - The bank return posts its totals into the account chosen in its window, whatever
//    the row names, dated on the latest payment date of its file. One file is taken to
//    reach no further than the first return total of an account on or after the payment
//    date: a total could hold the title only on that date, and only where it is as large
//    as the row's part of its kind.
QList<ResumoAntigoEstornado> resumosEstornados(const RegistroBaixaAntiga& r, qint64 marco) {
    QList<ResumoAntigoEstornado> lista;
    if (marco <= 0 || !r.baixa.isValid()) return lista;
    const bool retorno = r.origem == OrigemBaixaAntiga::RetornoBanco;
    if (!retorno && r.conta_id == 0) return lista;
    const QString semDocumento = QStringLiteral(
        "COALESCE(%1.digitacao_id, 0) = 0 AND COALESCE(%1.operacao_id, 0) = 0 AND COALESCE(%1.credito_id, 0) = 0");
    QString onde;
    QVariantList valores{id64(marco), kEstornadoNoCaixa, kEstornadoAmbiguo};
    if (retorno) {
        onde = QStringLiteral("e.cnab = 1 AND e.historico_id IN (25, 13, 17) AND c.data_lanc = (SELECT "
                              "MIN(c2.data_lanc) FROM caixa_nova c2 JOIN entradas e2 ON e2.entrada_id = c2.entrada_id "
                              "WHERE c2.conta_id = c.conta_id AND c2.caixa_id < ? AND c2.data_lanc >= ? AND e2.cnab = 1 "
                              "AND e2.historico_id IN (25, 13, 17) AND ") +
                semDocumento.arg(QStringLiteral("c2")) + QStringLiteral(") AND c.data_lanc >= ?");
        valores << id64(marco) << db::dataOuNulo(r.baixa) << db::dataOuNulo(r.baixa);
    } else {
        onde = QStringLiteral("e.historico_id = 25 AND c.conta_id = ? AND c.data_lanc = ?");
        valores << id64(r.conta_id) << db::dataOuNulo(r.baixa);
    }
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), c.estornado, "
                       "COALESCE(s.caixa_id, 0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED), e.historico_id FROM "
                       "caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id LEFT JOIN caixa_nova s ON "
                       "s.estorna_caixa_id = c.caixa_id AND s.caixa_id <> c.caixa_id WHERE c.caixa_id < ? AND "
                       "c.estornado IN (?, ?) AND ") +
            semDocumento.arg(QStringLiteral("c")) + QStringLiteral(" AND ") + onde +
            QStringLiteral(" ORDER BY c.caixa_id"),
        valores);
    while (q.next()) {
        ResumoAntigoEstornado e;
        e.caixa_id = q.value(0).toLongLong();
        e.conta_id = q.value(1).toLongLong();
        e.data = q.value(2).toDate();
        e.valor = Moeda{q.value(3).toLongLong()};
        e.ambiguo = q.value(4).toInt() == kEstornadoAmbiguo;
        e.estorno_caixa_id = q.value(5).toLongLong();
        e.estorno = Moeda{q.value(6).toLongLong()};
        if (retorno) {
            // The file's totals hold the values, the late interest and the discounts (the
            // last negative) of its titles, each rounded to the cent.
            const int historico = q.value(7).toInt();
            const Moeda parte = historico == kHistoricoMora       ? r.mora
                                : historico == kHistoricoDesconto ? r.desconto
                                                                  : r.valor;
            const Moeda total = historico == kHistoricoDesconto ? -e.valor : e.valor;
            if (!(Moeda{} < parte) || (total + Moeda{kUmCentavo}) < parte) continue;
        }
        lista.append(e);
    }
    return lista;
}

QMap<qint64, QString> nomesDasContas(const QList<qint64>& contas) {
    QMap<qint64, QString> r;
    QStringList marcas;
    QVariantList valores;
    for (qint64 c : contas) {
        if (r.contains(c)) continue;
        r.insert(c, QString());
        marcas << QStringLiteral("?");
        valores << id64(c);
    }
    if (marcas.isEmpty()) return r;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT conta_id, nome FROM contas WHERE conta_id IN (") + marcas.join(u',') + u')',
        valores);
    while (q.next()) r.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
    return r;
}

QString nomeDaConta(const QMap<qint64, QString>& nomes, qint64 conta_id) {
    const QString nome = nomes.value(conta_id);
    return QStringLiteral("conta %1").arg(conta_id) + (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')');
}

QString partes(Moeda valor, Moeda mora, Moeda desconto) {
    return QStringLiteral("valor ") + MostraMoeda(valor) + QStringLiteral(", mora ") + MostraMoeda(mora) +
           QStringLiteral(", desconto ") + MostraMoeda(desconto);
}

// "conta 2 (BANCO A): valor R$ 1,00, mora R$ 0,00, desconto R$ 0,00; conta ...".
QString porConta(const LinhasAntigas& l, const QMap<qint64, QString>& nomes) {
    QStringList r;
    for (const LinhasAntigas::Conta& c : l.contas)
        r << nomeDaConta(nomes, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
    return r.join(QStringLiteral("; "));
}

// "lançamento 12 de 12/03/2026 na conta 2 (BANCO A), R$ 1.000,00, estornado pelo
// lançamento 15, -R$ 1.000,00".
QString descreveResumos(const QList<ResumoAntigoEstornado>& resumos, const QMap<qint64, QString>& nomes) {
    QStringList r;
    for (const ResumoAntigoEstornado& e : resumos) {
        QString t = QStringLiteral("lançamento %1 de %2 na ")
                        .arg(e.caixa_id)
                        .arg(e.data.toString(QStringLiteral("dd/MM/yyyy"))) +
                    nomeDaConta(nomes, e.conta_id) + QStringLiteral(", ") + MostraMoeda(e.valor);
        if (e.ambiguo)
            t += QStringLiteral(", com um estorno que não se pode ligar com certeza a um só lançamento");
        else if (e.estorno_caixa_id != 0)
            t += QStringLiteral(", estornado pelo lançamento %1, ").arg(e.estorno_caixa_id) + MostraMoeda(e.estorno);
        else
            t += QStringLiteral(", estornado");
        r << t;
    }
    return r.join(QStringLiteral("; "));
}

Moeda absoluto(Moeda m) { return m < Moeda{} ? -m : m; }

}  // namespace

LinhasAntigas LeLinhasAntigasDoTitulo(qint64 digitacao_id, qint64 marco) {
    return linhasAntigas(QStringLiteral("digitacao_id"), digitacao_id,
                         {kHistoricoBaixa, kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto}, marco);
}

FatosBaixaAntiga LeFatosBaixaAntiga(qint64 digitacao_id, const RegistroBaixaAntiga& r, qint64 marco) {
    FatosBaixaAntiga f;
    f.doProgramaAntigo = marco > 0;
    f.registro = r;
    f.linhas = LeLinhasAntigasDoTitulo(digitacao_id, marco);
    f.resumos = resumosEstornados(r, marco);
    QList<qint64> contas{r.conta_id};
    for (const LinhasAntigas::Conta& c : f.linhas.contas) contas << c.conta_id;
    for (const ResumoAntigoEstornado& e : f.resumos) contas << e.conta_id;
    f.nomesDasContas = nomesDasContas(contas);
    return f;
}

BaixaAntiga DecideBaixaAntiga(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao) {
    const RegistroBaixaAntiga& r = f.registro;
    const LinhasAntigas& linhas = f.linhas;
    const bool estorno = acao == AcaoBaixaAntiga::Estornar;
    const QString desfecho = estorno ? QStringLiteral("nada foi gravado") : QStringLiteral("a mora não foi gravada");
    const Moeda moraDoRegistro = r.moraViva ? Moeda{} : r.mora;
    const auto conta = [&](qint64 id) { return nomeDaConta(f.nomesDasContas, id); };
    const QString lancado = QStringLiteral(". Lançado por conta: ") + porConta(linhas, f.nomesDasContas) + u'.';
    BaixaAntiga b;
    const auto recusa = [&](const QString& mensagem) {
        b = {};
        b.fim = FimBaixaAntiga::Recusada;
        b.mensagem = mensagem;
        return b;
    };
    if (linhas.ambigua)
        return recusa(QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, tem no livro caixa "
                                     "um estorno que não se pode ligar com certeza a um só lançamento: ") +
                      desfecho + lancado);
    if (linhas.estornadaNoCaixa)
        return recusa(QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, já foi estornado no "
                                     "livro caixa: ") +
                      desfecho + lancado);
    const QString naoDizem =
        QStringLiteral("Este título foi baixado antes da atualização do sistema e os seus lançamentos não dizem ") +
        (estorno ? QStringLiteral("o que estornar: ") : QStringLiteral("em que conta a baixa está: ")) + desfecho +
        lancado;
    // The value comes from the row: a total that could have held it, reversed in the cash
    // book or ambiguous there, may already have booked it back.
    const auto resumoEstornado = [&]() {
        if (r.origem == OrigemBaixaAntiga::RetornoBanco && f.doProgramaAntigo) {
            // The return's totals stand in whatever account its window chose, on a date of
            // their own: both are given as they are.
            const bool todosIncertos = std::all_of(f.resumos.begin(), f.resumos.end(),
                                                   [](const ResumoAntigoEstornado& e) { return e.ambiguo; });
            return recusa(
                QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em ") +
                r.baixa.toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(", e um total de retorno que o podia conter, lançado sem nomear título, ") +
                (todosIncertos ? QStringLiteral("tem no livro caixa um estorno que não se pode ligar com certeza a um "
                                                "só lançamento: ")
                               : QStringLiteral("foi estornado no livro caixa: ")) +
                desfecho + QStringLiteral(". No título: ") + partes(r.valor, moraDoRegistro, r.desconto) +
                QStringLiteral("; no livro caixa: ") + descreveResumos(f.resumos, f.nomesDasContas) + u'.');
        }
        return recusa(QStringLiteral("Este título foi baixado antes da atualização do sistema por um lançamento que não "
                                     "o nomeia, e um lançamento assim da sua conta na data da baixa foi estornado no "
                                     "livro caixa: ") +
                      desfecho + QStringLiteral(". No título: ") + partes(r.valor, moraDoRegistro, r.desconto) +
                      QStringLiteral("; no livro caixa: ") + descreveResumos(f.resumos, f.nomesDasContas) + u'.');
    };
    QList<const LinhasAntigas::Conta*> comSaldo;
    for (const LinhasAntigas::Conta& c : linhas.contas)
        if (!c.vazia()) comSaldo << &c;
    // Lines that hold nothing but name the title (a settlement and a reversal) do not say
    // which settlement stands.
    if (comSaldo.size() > 1 || (comSaldo.isEmpty() && !linhas.contas.isEmpty())) return recusa(naoDizem);
    if (comSaldo.size() == 1) {
        const LinhasAntigas::Conta& c = *comSaldo[0];
        // The settlement by hand (or the repurchase) whose total of the value named no title:
        // only its discount pair and its late interest did, in the row's account, the one it
        // settled into.
        const Moeda descontoNaConta = ComSinalDaConta(c.desconto, c.conta_id);
        const Moeda moraNaConta = ComSinalDaConta(c.mora, c.conta_id);
        const bool semLinhaDoValor = f.doProgramaAntigo && r.origem != OrigemBaixaAntiga::RetornoBanco &&
                                     c.conta_id != 0 && c.conta_id == r.conta_id && c.valor == Moeda{} &&
                                     !(Moeda{} < descontoNaConta) && !(moraNaConta < Moeda{}) &&
                                     (descontoNaConta < Moeda{} || Moeda{} < moraNaConta);
        if (semLinhaDoValor) {
            if (!f.resumos.isEmpty()) return resumoEstornado();
            b.fim = FimBaixaAntiga::Clara;
            b.conta_id = c.conta_id;
            for (const auto& [h, v] : {std::pair{kHistoricoBaixa, ComSinalDaConta(r.valor, c.conta_id)},
                                       std::pair{kHistoricoMora, c.mora}, std::pair{kHistoricoDesconto, c.desconto}})
                if (v != Moeda{}) b.partes.append({h, v});
            return b;
        }
        // What the settlement posts, as it moves the account: the row's value and late
        // interest in, and its discount out where the lines hold one.
        const Moeda lancadoNaConta = ComSinalDaConta(c.soma(), c.conta_id);
        const Moeda esperado = r.valor + moraDoRegistro - (c.desconto != Moeda{} ? r.desconto : Moeda{});
        if (c.conta_id == 0 || !(Moeda{} < lancadoNaConta) ||
            kUmCentavo < absoluto(lancadoNaConta - esperado).dezmilesimos)
            return recusa(naoDizem);
        b.fim = FimBaixaAntiga::Clara;
        b.conta_id = c.conta_id;
        for (const auto& [h, v] : {std::pair{kHistoricoBaixa, c.valor}, std::pair{kHistoricoMora, c.mora},
                                   std::pair{kHistoricoDesconto, c.desconto}})
            if (v != Moeda{}) b.partes.append({h, v});
        return b;
    }
    // No line names the title (the older programs' totals named none): the row is all there is.
    // On a database created under these rules every settlement wrote its lines: a row
    // without them has no older program to doubt.
    const OrigemBaixaAntiga origem = f.doProgramaAntigo ? r.origem : OrigemBaixaAntiga::Comum;
    // The older settlement by hand posted a discount only as a pair naming the title: with
    // no such line the discount was declined, and nothing of it is booked back.
    const Moeda descontoLancado =
        f.doProgramaAntigo && r.origem == OrigemBaixaAntiga::Comum ? Moeda{} : r.desconto;
    const QString como = origem == OrigemBaixaAntiga::RetornoBanco ? QStringLiteral(" pelo retorno do banco")
                         : origem == OrigemBaixaAntiga::Recompra     ? QStringLiteral(" por recompra")
                                                                     : QString();
    if (r.conta_id == 0)
        return recusa(QStringLiteral("Este título foi baixado") + como +
                      QStringLiteral(" antes da atualização do sistema e não diz em que conta a baixa entrou: ") +
                      desfecho + QStringLiteral(". No título: ") + partes(r.valor, moraDoRegistro, r.desconto) + u'.');
    if (!f.resumos.isEmpty()) return resumoEstornado();
    b.conta_id = r.conta_id;
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, r.valor}, std::pair{kHistoricoMora, moraDoRegistro},
                               std::pair{kHistoricoDesconto, -descontoLancado}})
        if (v != Moeda{}) b.partes.append({h, ComSinalDaConta(v, r.conta_id)});
    if (origem == OrigemBaixaAntiga::Comum) {
        b.fim = FimBaixaAntiga::Clara;
        return b;
    }
    // The older bank return and repurchase left the row's account as it was: the user says
    // whether it holds the money.
    b.fim = FimBaixaAntiga::Pergunta;
    b.mensagem = QStringLiteral("Este título foi baixado") + como +
                 QStringLiteral(" antes da atualização do sistema, e os lançamentos dessa baixa não dizem em que conta "
                                "ela entrou. ") +
                 (estorno ? QStringLiteral("Estornar da ") + conta(r.conta_id) + QStringLiteral(", a conta do título: ") +
                                partes(r.valor, moraDoRegistro, r.desconto) + u'?'
                          : QStringLiteral("Lançar a mora na ") + conta(r.conta_id) +
                                QStringLiteral(", a conta do título?"));
    return b;
}

qint64 EstornaLinhasAntigas(const EstornoAntigo& e) {
    db::Transacao t(strConn);
    const Moeda linha = -e.lancado;
    const auto nomeOuNada = [](qint64 id) { return id != 0 ? std::optional<qint64>(id) : std::nullopt; };
    NovaEntrada n;
    n.historico_id = e.historico;
    n.digitacao_id = nomeOuNada(e.digitacao_id);
    n.operacao_id = nomeOuNada(e.operacao_id);
    n.valor = e.entradaSemSinal ? absoluto(linha) : linha;
    n.docto = textoNaoNulo(e.docto);
    n.descricao = QStringLiteral("");
    n.conta_id = e.conta_id;
    n.data = e.data;
    NovaLinha l;
    l.tipo = e.tipo.value_or(TipoDaLinhaLida(n.digitacao_id, n.operacao_id, std::nullopt, e.historico));
    l.conta_id = e.conta_id;
    l.valor = linha;
    l.data = e.data;
    l.digitacao_id = n.digitacao_id;
    l.operacao_id = n.operacao_id;
    l.credito_id = 0;
    l.observacoes = textoNaoNulo(e.observacoes);
    const Gravado g = GravaNoLivro(n, {{l, 0}}, {}, true);
    // It reverses no single line: it names itself, so it is never reversed nor live.
    db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = caixa_id WHERE caixa_id = ?"),
                 {id64(g.primeiraLinha)});
    t.commit();
    return g.entrada_id;
}

EstornoOperacaoAntiga EstornaFechamentoAntigo(qint64 operacaoId, const QDate& data, const QString& observacoes,
                                              qint64 marco) {
    EstornoOperacaoAntiga r;
    db::Transacao t(strConn);
    // Once booked back, the older lines and their undo net to zero and nothing is booked again.
    const LinhasAntigas antigas =
        linhasAntigas(QStringLiteral("operacao_id"), operacaoId, {1, kHistoricoEstorno}, marco, kContaFechamento);
    for (const LinhasAntigas::Conta& c : antigas.contas) r.liquido += c.soma();
    if (antigas.ambigua) {
        r.fim = FimEstornoOperacaoAntiga::Recusado;
        r.mensagem = QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do "
                                    "sistema, tem no livro caixa um estorno que não se pode ligar com certeza a um só "
                                    "lançamento: o estorno não foi feito. Os lançamentos do fechamento somam %1 no "
                                    "caixa geral.")
                         .arg(MostraMoeda(r.liquido));
        return r;
    }
    if (antigas.estornadaNoCaixa) {
        r.fim = FimEstornoOperacaoAntiga::Recusado;
        r.mensagem = QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do "
                                    "sistema, foi estornado no livro caixa: o estorno não foi feito. Os "
                                    "lançamentos do fechamento somam %1 no caixa geral.")
                         .arg(MostraMoeda(r.liquido));
        return r;
    }
    if (r.liquido == Moeda{}) return r;
    EstornoAntigo e;
    e.operacao_id = operacaoId;
    e.conta_id = kContaFechamento;
    e.lancado = r.liquido;
    e.data = data;
    e.docto = QStringLiteral("0");
    e.observacoes = observacoes;
    EstornaLinhasAntigas(e);
    t.commit();
    return r;
}

bool TravaMoraDeTituloSemEstorno(qint64 caixa_id, qint64 marco) {
    QSqlQuery q = db::executar(
        strConn,
        // A line below the mark is never live: the older programs reversed late interest
        // without saying which line.
        QStringLiteral("SELECT COALESCE(c.digitacao_id, 0), e.historico_id, c.estornado = 0 AND c.estorna_caixa_id IS "
                       "NULL AND c.caixa_id >= ? FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                       "WHERE c.caixa_id = ?"),
        {id64(marco), id64(caixa_id)});
    if (!q.next() || q.value(0).toLongLong() == 0 || q.value(1).toInt() != kHistoricoMora || !q.value(2).toBool())
        return false;
    const qint64 titulo = q.value(0).toLongLong();
    q.finish();
    // The title before its line, as every writer of a title's lines takes them.
    QSqlQuery d = db::executar(strConn,
                               QStringLiteral("SELECT substituido, tipo_baixa, substituido_parcialmente FROM digitacao "
                                              "WHERE digitacao_id = ? FOR UPDATE"),
                               {id64(titulo)});
    // Kind 4: settled by substitution.
    return d.next() && (d.value(0).toInt() != 0 || d.value(1).toInt() == 4 || d.value(2).toInt() != 0);
}

}  // namespace quelvar

namespace quelvar {

QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes() {
    QList<TituloEstornadoDuasVezes> r;
    const qint64 marco = MarcoDasLinhas();
    if (marco <= 0) return r;
    // The undos of older lines since the mark name themselves: found through that key.
    struct Desfeito {
        LinhasAntigas linhas;
        std::map<qint64, QDate> ate;  // by account, the latest undo's date
    };
    std::map<qint64, Desfeito> desfeitos;
    {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.digitacao_id, c.conta_id, e.historico_id, CAST(SUM(c.valor) * 10000 AS SIGNED), "
                           "MAX(c.data_lanc) FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE c.estorna_caixa_id "
                           ">= ? AND c.estorna_caixa_id = c.caixa_id AND c.digitacao_id > 0 AND e.historico_id IN (?, "
                           "?, ?) GROUP BY c.digitacao_id, c.conta_id, e.historico_id ORDER BY c.digitacao_id, "
                           "c.conta_id"),
            {id64(marco), kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto});
        while (q.next()) {
            Desfeito& d = desfeitos[q.value(0).toLongLong()];
            LinhasAntigas& l = d.linhas;
            const qint64 k = q.value(1).toLongLong();
            d.ate[k] = std::max(d.ate[k], q.value(4).toDate());
            if (l.contas.isEmpty() || l.contas.last().conta_id != k) l.contas.append({k, {}, {}, {}});
            LinhasAntigas::Conta& c = l.contas.last();
            const Moeda v{q.value(3).toLongLong()};
            switch (q.value(2).toInt()) {
            case kHistoricoMora: c.mora += v; break;
            case kHistoricoDesconto: c.desconto += v; break;
            default: c.valor += v; break;
            }
        }
    }
    for (const auto& [titulo, desfeito] : desfeitos) {
        const LinhasAntigas& estornado = desfeito.linhas;
        TituloEstornadoDuasVezes t;
        t.digitacao_id = titulo;
        t.estornado = estornado;
        QDate entrada;
        {
            QSqlQuery d = db::executar(strConn,
                                       QStringLiteral("SELECT docto, data_digitacao FROM digitacao WHERE digitacao_id = ?"),
                                       {id64(titulo)});
            if (d.next()) {
                t.docto = d.value(0).toString().trimmed();
                entrada = d.value(1).toDate();
            }
        }
        QSet<qint64> vistos;
        const auto junta = [&](const QList<ResumoAntigoEstornado>& lista) {
            for (const ResumoAntigoEstornado& e : lista)
                if (!e.ambiguo && !vistos.contains(e.caixa_id)) {
                    vistos.insert(e.caixa_id);
                    t.resumos.append(e);
                }
        };
        // The row no longer says how it was settled: a title the bank return paid has its
        // paid occurrences in `cnab`, and is taken as settled by the return.
        QList<QDate> pagamentos;
        {
            QSqlQuery p = db::executar(strConn,
                                       QStringLiteral("SELECT DISTINCT DATE(retorno_data) FROM cnab WHERE digitacao_id = ? "
                                                      "AND retorno LIKE '06%' AND retorno_data IS NOT NULL"),
                                       {id64(titulo)});
            while (p.next()) pagamentos << p.value(0).toDate();
        }
        for (const LinhasAntigas::Conta& c : estornado.contas) {
            const Moeda valor = absoluto(c.valor);
            if (valor == Moeda{}) continue;
            // By the bank return: from each payment date, as its undo now decides.
            for (const QDate& pago : pagamentos) {
                RegistroBaixaAntiga rb;
                rb.conta_id = c.conta_id;
                rb.valor = valor;
                rb.mora = absoluto(c.mora);
                rb.desconto = absoluto(c.desconto);
                rb.baixa = pago;
                rb.origem = OrigemBaixaAntiga::RetornoBanco;
                junta(resumosEstornados(rb, marco));
            }
            if (!pagamentos.isEmpty()) continue;
            // By hand or by repurchase: a total of the account it was booked back from,
            // between the title's entry and its undo.
            QList<ResumoAntigoEstornado> lista;
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT c.caixa_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), COALESCE(s.caixa_id, "
                               "0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED) FROM caixa_nova c JOIN entradas e ON "
                               "c.entrada_id = e.entrada_id LEFT JOIN caixa_nova s ON s.estorna_caixa_id = c.caixa_id "
                               "AND s.caixa_id <> c.caixa_id WHERE c.conta_id = ? AND c.data_lanc BETWEEN ? AND ? AND "
                               "c.caixa_id < ? AND c.estornado = ? AND COALESCE(c.digitacao_id, 0) = 0 AND "
                               "COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0 AND e.historico_id = ? "
                               "ORDER BY c.caixa_id"),
                {id64(c.conta_id), entrada.isValid() ? entrada : QDate(1900, 1, 1), desfeito.ate.at(c.conta_id), id64(marco),
                 kEstornadoNoCaixa, kHistoricoBaixa});
            while (q.next()) {
                ResumoAntigoEstornado e;
                e.caixa_id = q.value(0).toLongLong();
                e.conta_id = c.conta_id;
                e.data = q.value(1).toDate();
                e.valor = Moeda{q.value(2).toLongLong()};
                e.estorno_caixa_id = q.value(3).toLongLong();
                e.estorno = Moeda{q.value(4).toLongLong()};
                if (!(absoluto(e.valor) + Moeda{kUmCentavo} < valor)) lista.append(e);
            }
            junta(lista);
        }
        if (t.resumos.isEmpty()) continue;
        std::sort(t.resumos.begin(), t.resumos.end(),
                  [](const ResumoAntigoEstornado& a, const ResumoAntigoEstornado& b) { return a.caixa_id < b.caixa_id; });
        QList<qint64> contas;
        for (const LinhasAntigas::Conta& c : estornado.contas) contas << c.conta_id;
        for (const ResumoAntigoEstornado& e : t.resumos) contas << e.conta_id;
        t.nomesDasContas = nomesDasContas(contas);
        r.append(t);
    }
    return r;
}

QString DescreveTituloEstornadoDuasVezes(const TituloEstornadoDuasVezes& t) {
    QStringList contas;
    for (const LinhasAntigas::Conta& c : t.estornado.contas)
        contas << nomeDaConta(t.nomesDasContas, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
    return QStringLiteral("título %1").arg(t.digitacao_id) +
           (t.docto.isEmpty() ? QString() : QStringLiteral(" (") + t.docto + u')') + QStringLiteral(": estornado da ") +
           contas.join(QStringLiteral("; da ")) + QStringLiteral("; no livro caixa: ") +
           descreveResumos(t.resumos, t.nomesDasContas);
}

QString AvisaTitulosEstornadosDuasVezes() {
    const QList<TituloEstornadoDuasVezes> titulos = TitulosEstornadosDuasVezes();
    if (titulos.isEmpty()) return {};
    QStringList linhas;
    for (const TituloEstornadoDuasVezes& t : titulos) {
        const QString d = DescreveTituloEstornadoDuasVezes(t);
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: baixa estornada duas vezes, ") + d);
        linhas << d + u'.';
    }
    return QStringLiteral("Estes títulos foram estornados pelos dados do título depois da atualização anterior, mas um "
                          "lançamento que podia conter a sua baixa já tinha sido estornado no livro caixa antes dela: a "
                          "baixa pode ter voltado duas vezes. Confira cada um e corrija com um lançamento no livro "
                          "caixa:\n") +
           linhas.join(u'\n');
}

}  // namespace quelvar
