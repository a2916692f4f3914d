#include "lancamentos_antigos.h"
#include "lancamentos_gravacao.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "log_geral.h"
#include "valores_sql.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <QStringList>
#include <limits>
#include <map>
#include <set>
#include <vector>
#include <utility>

namespace quelvar {

namespace {

constexpr qint64 kUmCentavo = 100;  // ten-thousandths

// The older lines of one document (`coluna` names its kind in caixa_nova) of the given
// histories, with the undos of them written since; only `conta` when not negative.
LinhasAntigas linhasAntigas(const QString& coluna, qint64 documento, const QList<int>& historicos, qint64 marco,
                            qint64 conta = -1, qint64 depoisDe = 0) {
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
    if (depoisDe > 0) {
        sql += QStringLiteral(" AND c.caixa_id > ?");
        valores << id64(depoisDe);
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

// The row's part of a return total of `historico`, as the return added it (the late
// interest only when the older lines hold the row's).
Moeda parteDoRetorno(const RegistroBaixaAntiga& r, int historico) {
    return historico == kHistoricoMora       ? (r.moraViva ? Moeda{} : r.mora)
           : historico == kHistoricoDesconto ? r.desconto
                                             : r.valor;
}

// The total as large as the part it holds (the discount total is negative); one cent of
// tolerance for the return's rounding.
bool totalCabe(int historico, Moeda valor, Moeda parte) {
    const Moeda total = historico == kHistoricoDesconto ? -valor : valor;
    return Moeda{} < parte && !((total + Moeda{kUmCentavo}) < parte);
}

// Totals naming no document, below the mark, that could hold the row's settlement and
// were reversed in the cash book or left ambiguous there.
//  - The settlement by hand and the repurchase post one total into the row's account on
//    the settlement date.
//  - The bank return posts its totals into the account chosen in its window, whatever
//    the row names, dated on the latest payment date of its file. Used only when the
//    title's own totals are not known: any return total dated from the payment date to
//    kDiasRetornoSemLigacao days after it, in any account, as large as the row's part of
//    its kind.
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
        onde = QStringLiteral("e.cnab = 1 AND e.historico_id IN (25, 13, 17) AND c.data_lanc BETWEEN ? AND ?");
        valores << db::dataOuNulo(r.baixa) << db::dataOuNulo(r.baixa.addDays(kDiasRetornoSemLigacao));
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
        e.historico = q.value(7).toInt();
        // The file's totals hold the values, the late interest and the discounts (the
        // last negative) of its titles, each rounded to the cent.
        if (retorno && !totalCabe(e.historico, e.valor, parteDoRetorno(r, e.historico))) continue;
        lista.append(e);
    }
    return lista;
}

// The title's own return totals, through its row's cnab_id and the link the upgrade
// stored; the totals locked, so that the cash book cannot reverse one meanwhile. None when
// the upgrade found no such row.
std::optional<TotaisDoRetorno> totaisDoRetorno(qint64 digitacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT t.ligacao, COALESCE(t.conta_id, 0), COALESCE(t.caixa_valor_id, 0), "
                       "COALESCE(t.caixa_mora_id, 0), COALESCE(t.caixa_desconto_id, 0) FROM digitacao d JOIN "
                       "cnab_totais t ON t.cnab_id = d.cnab_id WHERE d.digitacao_id = ?"),
        {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TotaisDoRetorno t;
    t.ligacao = static_cast<LigacaoRetorno>(q.value(0).toInt());
    t.conta_id = q.value(1).toLongLong();
    QVariantList ids;
    for (int i = 2; i <= 4; ++i)
        if (q.value(i).toLongLong() != 0) ids << id64(q.value(i).toLongLong());
    q.finish();
    if (t.ligacao != LigacaoRetorno::Ligada || ids.isEmpty()) return t;
    QSqlQuery c = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id, c.conta_id, e.historico_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), "
                       "c.estornado, COALESCE(s.caixa_id, 0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED) FROM "
                       "caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id LEFT JOIN caixa_nova s ON "
                       "s.estorna_caixa_id = c.caixa_id AND s.caixa_id <> c.caixa_id WHERE c.caixa_id IN (") +
            QStringLiteral("?, ").repeated(ids.size()).chopped(2) + QStringLiteral(") ORDER BY c.caixa_id FOR UPDATE"),
        ids);
    while (c.next())
        t.totais.append({c.value(0).toLongLong(), c.value(1).toLongLong(), c.value(2).toInt(), c.value(3).toDate(),
                         Moeda{c.value(4).toLongLong()}, c.value(5).toInt(), c.value(6).toLongLong(),
                         Moeda{c.value(7).toLongLong()}});
    return t;
}

// The totals of the row's kinds of part, when its own totals hold each of them; none when
// they cannot (no link, or a part without a total as large as it).
std::optional<QList<TotalDoRetorno>> totaisDoTitulo(const std::optional<TotaisDoRetorno>& t,
                                                    const RegistroBaixaAntiga& r) {
    if (!t || t->ligacao != LigacaoRetorno::Ligada) return std::nullopt;
    QList<TotalDoRetorno> r2;
    for (int h : {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}) {
        const Moeda parte = parteDoRetorno(r, h);
        if (!(Moeda{} < parte)) continue;
        const auto total = std::find_if(t->totais.begin(), t->totais.end(),
                                        [&](const TotalDoRetorno& x) { return x.historico == h; });
        if (total == t->totais.end() || !totalCabe(h, total->valor, parte)) return std::nullopt;
        r2.append(*total);
    }
    if (r2.isEmpty()) return std::nullopt;
    return r2;
}

ResumoAntigoEstornado comoResumo(const TotalDoRetorno& t) {
    ResumoAntigoEstornado e;
    e.caixa_id = t.caixa_id;
    e.conta_id = t.conta_id;
    e.data = t.data;
    e.valor = t.valor;
    e.ambiguo = t.estornado == kEstornadoAmbiguo;
    e.estorno_caixa_id = t.estorno_caixa_id;
    e.estorno = t.estorno;
    e.historico = t.historico;
    return e;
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

LinhasAntigas LeLinhasAntigasDoTitulo(qint64 digitacao_id, qint64 marco, qint64 depoisDe) {
    return linhasAntigas(QStringLiteral("digitacao_id"), digitacao_id,
                         {kHistoricoBaixa, kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto}, marco, -1,
                         depoisDe);
}

FatosBaixaAntiga LeFatosBaixaAntiga(qint64 digitacao_id, const RegistroBaixaAntiga& r, qint64 marco) {
    FatosBaixaAntiga f;
    f.doProgramaAntigo = marco > 0;
    f.registro = r;
    // The bank return's own totals say where its money went: the ledger is searched by
    // dates only when they cannot.
    if (marco > 0 && r.origem == OrigemBaixaAntiga::RetornoBanco) f.retorno = totaisDoRetorno(digitacao_id);
    const auto totais = totaisDoTitulo(f.retorno, r);
    // The return settled only a title that stood open: lines naming it written before its
    // own file's totals belong to settlements undone before this one.
    qint64 depoisDe = 0;
    if (totais)
        for (const TotalDoRetorno& t : f.retorno->totais)
            if (depoisDe == 0 || t.caixa_id < depoisDe) depoisDe = t.caixa_id;
    f.linhas = LeLinhasAntigasDoTitulo(digitacao_id, marco, depoisDe);
    if (!totais) f.resumos = resumosEstornados(r, marco);
    QList<qint64> contas{r.conta_id};
    for (const LinhasAntigas::Conta& c : f.linhas.contas) contas << c.conta_id;
    for (const ResumoAntigoEstornado& e : f.resumos) contas << e.conta_id;
    if (f.retorno)
        for (const TotalDoRetorno& t : f.retorno->totais) contas << t.conta_id;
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
    // A return total (`qual`) of the bank return reversed or ambiguous in the cash book. The
    // return's totals stand in whatever account its window chose, on a date of their own:
    // both are given as they are.
    const auto recusaRetorno = [&](const QString& qual, const QList<ResumoAntigoEstornado>& totais) {
        const bool todosIncertos =
            std::all_of(totais.begin(), totais.end(), [](const ResumoAntigoEstornado& e) { return e.ambiguo; });
        return recusa(
            QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em ") +
            r.baixa.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", e ") + qual + u' ' +
            (todosIncertos
                 ? QStringLiteral("tem no livro caixa um estorno que não se pode ligar com certeza a um só lançamento: ")
                 : QStringLiteral("foi estornado no livro caixa: ")) +
            desfecho + QStringLiteral(". No título: ") + partes(r.valor, moraDoRegistro, r.desconto) +
            QStringLiteral("; no livro caixa: ") + descreveResumos(totais, f.nomesDasContas) + u'.');
    };
    // The value comes from the row: a total that could have held it, reversed in the cash
    // book or ambiguous there, may already have booked it back.
    const auto resumoEstornado = [&]() {
        if (r.origem == OrigemBaixaAntiga::RetornoBanco && f.doProgramaAntigo)
            return recusaRetorno(QStringLiteral("um total de retorno que o podia conter, lançado sem nomear título,"),
                                 f.resumos);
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
    // The older bank return's own totals: where its file posted the money, or refused when
    // the cash book reversed one of them.
    if (origem == OrigemBaixaAntiga::RetornoBanco) {
        if (const auto totais = totaisDoTitulo(f.retorno, r)) {
            QList<ResumoAntigoEstornado> estornados;
            for (const TotalDoRetorno& t : *totais)
                if (t.estornado == kEstornadoNoCaixa || t.estornado == kEstornadoAmbiguo) estornados << comoResumo(t);
            if (!estornados.isEmpty())
                return recusaRetorno(QStringLiteral("o total que o seu arquivo lançou"), estornados);
            // Booked back as the file posted it, unsigned into whatever account it chose.
            b.fim = FimBaixaAntiga::Clara;
            b.conta_id = totais->first().conta_id;
            for (const auto& [h, v] : {std::pair{kHistoricoBaixa, r.valor}, std::pair{kHistoricoMora, moraDoRegistro},
                                       std::pair{kHistoricoDesconto, -r.desconto}})
                if (v != Moeda{}) b.partes.append({h, v});
            return b;
        }
    }
    if (r.conta_id == 0)
        return recusa(QStringLiteral("Este título foi baixado") + como +
                      QStringLiteral(" antes da atualização do sistema e não diz em que conta a baixa entrou: ") +
                      desfecho + QStringLiteral(". No título: ") + partes(r.valor, moraDoRegistro, r.desconto) + u'.');
    if (!f.resumos.isEmpty()) return resumoEstornado();
    b.conta_id = r.conta_id;
    // The return posted its totals unsigned into whatever account, account 1 too.
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, r.valor}, std::pair{kHistoricoMora, moraDoRegistro},
                               std::pair{kHistoricoDesconto, -descontoLancado}})
        if (v != Moeda{})
            b.partes.append({h, origem == OrigemBaixaAntiga::RetornoBanco ? v : ComSinalDaConta(v, r.conta_id)});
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

namespace {

// Ids read per statement and rows written per transaction by the upgrade's link: a ledger
// write at another workstation waits at most for one batch.
constexpr qint64 kFaixaLigacao = 50000;
constexpr qsizetype kLoteLigacao = 1000;

const QString kSemDocumento = QStringLiteral(
    "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0");

// A return total as the upgrade reads it.
struct TotalLido {
    qint64 caixa_id = 0, conta_id = 0;
    QDateTime escrito;  // data_computer
    int historico = 0;
};

}  // namespace

LigacoesRetorno LigaRetornosAntigos(const AvancoAtualizacao& avanco) {
    LigacoesRetorno r;
    const qint64 marco = MarcoDasLinhas();
    const auto faixas = [](const QString& tabela, const QString& chave, qint64 ate) {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT MIN(%1), MAX(%1) FROM %2").arg(chave, tabela));
        // An empty table: no range.
        if (!q.next() || q.value(0).isNull()) return std::pair<qint64, qint64>{0, 0};
        const qint64 de = q.value(0).toLongLong(), maior = std::min(q.value(1).toLongLong() + 1, ate);
        return std::pair<qint64, qint64>{de, std::max(de, maior)};
    };
    const auto [caixaDe, caixaAte] = marco > 0 ? faixas(QStringLiteral("caixa_nova"), QStringLiteral("caixa_id"), marco)
                                               : std::pair<qint64, qint64>{0, 0};
    const auto [cnabDe, cnabAte] =
        faixas(QStringLiteral("cnab"), QStringLiteral("cnab_id"), std::numeric_limits<qint64>::max());
    const qint64 partesCaixa = (caixaAte - caixaDe + kFaixaLigacao - 1) / kFaixaLigacao;
    const qint64 partesCnab = (cnabAte - cnabDe + kFaixaLigacao - 1) / kFaixaLigacao;
    // The writes are counted once the rows are known: until then, one part per range.
    qint64 total = partesCaixa + 2 * partesCnab, feito = 0;
    const auto avanca = [&] {
        ++feito;
        if (avanco) avanco(feito, total);
    };
    if (avanco) avanco(0, total);

    // The return totals and the reversed totals naming no title, below the mark, range by range.
    QList<TotalLido> totais;
    for (qint64 de = caixaDe; de < caixaAte; de += kFaixaLigacao) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_computer, e.historico_id, e.cnab, c.estornado, "
                           "c.data_lanc, CAST(c.valor * 10000 AS SIGNED) FROM caixa_nova c JOIN entradas e ON "
                           "c.entrada_id = e.entrada_id WHERE c.caixa_id >= ? AND c.caixa_id < ? AND "
                           "e.historico_id IN (25, 13, 17) AND c.estorna_caixa_id IS NULL AND (e.cnab = 1 OR "
                           "c.estornado = ?) AND ") +
                kSemDocumento + QStringLiteral(" ORDER BY c.caixa_id"),
            {id64(de), id64(std::min(de + kFaixaLigacao, caixaAte)), kEstornadoNoCaixa});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong(), conta = q.value(1).toLongLong();
            const int historico = q.value(3).toInt();
            if (q.value(4).toInt() == 1 && !q.value(2).isNull())
                totais.append({id, conta, q.value(2).toDateTime(), historico});
            if (q.value(5).toInt() == kEstornadoNoCaixa) {
                ResumoAntigoEstornado e;
                e.caixa_id = id;
                e.conta_id = conta;
                e.data = q.value(6).toDate();
                e.valor = Moeda{q.value(7).toLongLong()};
                e.historico = historico;
                r.estornados.append(e);
            }
        }
        avanca();
    }
    // Each reversed total's reversal, through its key.
    for (qsizetype i = 0; i < r.estornados.size(); i += kLoteLigacao) {
        const qsizetype n = std::min<qsizetype>(kLoteLigacao, r.estornados.size() - i);
        QVariantList ids;
        std::map<qint64, ResumoAntigoEstornado*> porId;
        for (qsizetype k = i; k < i + n; ++k) {
            ids << id64(r.estornados[k].caixa_id);
            porId[r.estornados[k].caixa_id] = &r.estornados[k];
        }
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT estorna_caixa_id, caixa_id, CAST(valor * 10000 AS SIGNED) FROM "
                                                  "caixa_nova WHERE estorna_caixa_id IN (") +
                                       QStringLiteral("?, ").repeated(n).chopped(2) +
                                       QStringLiteral(") AND estorna_caixa_id <> caixa_id"),
                                   ids);
        while (q.next()) {
            ResumoAntigoEstornado* e = porId[q.value(0).toLongLong()];
            e->estorno_caixa_id = q.value(1).toLongLong();
            e->estorno = Moeda{q.value(2).toLongLong()};
        }
    }
    std::stable_sort(totais.begin(), totais.end(),
                     [](const TotalLido& a, const TotalLido& b) { return a.escrito < b.escrito; });

    // The applications' moments, and each paid occurrence.
    struct Pago {
        qint64 cnab_id;
        QDateTime momento;
    };
    QList<Pago> pagos;
    std::vector<QDateTime> momentos;
    for (qint64 de = cnabDe; de < cnabAte; de += kFaixaLigacao) {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT cnab_id, data_evento, retorno LIKE '06%' FROM cnab WHERE "
                                                  "cnab_id >= ? AND cnab_id < ? ORDER BY cnab_id"),
                                   {id64(de), id64(std::min(de + kFaixaLigacao, cnabAte))});
        while (q.next()) {
            const QDateTime m = q.value(1).isNull() ? QDateTime() : q.value(1).toDateTime();
            if (m.isValid()) momentos.push_back(m);
            if (q.value(2).toInt() == 1) pagos.append({q.value(0).toLongLong(), m});
        }
        avanca();
    }
    std::sort(momentos.begin(), momentos.end());
    momentos.erase(std::unique(momentos.begin(), momentos.end()), momentos.end());

    struct Linha {
        qint64 cnab_id;
        LigacaoRetorno ligacao;
        qint64 conta = 0, valor = 0, mora = 0, desconto = 0;
    };
    QList<Linha> linhas;
    const auto escritoAntes = [](const TotalLido& t, const QDateTime& m) { return t.escrito < m; };
    for (const Pago& p : pagos) {
        Linha l{p.cnab_id, LigacaoRetorno::SemTotais};
        if (!p.momento.isValid()) {
            l.ligacao = LigacaoRetorno::SemData;
        } else {
            // Its application's totals: written at or after its moment, before the next
            // application's. With none before it, one written in the very second the next
            // began could be either's; one of them written in that second is then counted
            // with the next, whose totals show a history twice.
            const auto proximo = std::upper_bound(momentos.begin(), momentos.end(), p.momento);
            const auto de = std::lower_bound(totais.begin(), totais.end(), p.momento, escritoAntes);
            const auto ate = proximo == momentos.end() ? totais.end()
                                                       : std::lower_bound(de, totais.end(), *proximo, escritoAntes);
            const bool noSegundoDoProximo = proximo != momentos.end() && ate != totais.end() && ate->escrito == *proximo;
            std::set<qint64> contas;
            std::set<int> historicos;
            bool repetido = false;
            for (auto t = de; t != ate; ++t) {
                contas.insert(t->conta_id);
                repetido = repetido || !historicos.insert(t->historico).second;
                qint64& id = t->historico == kHistoricoMora       ? l.mora
                             : t->historico == kHistoricoDesconto ? l.desconto
                                                                  : l.valor;
                id = t->caixa_id;
            }
            if (repetido || (de == ate && noSegundoDoProximo))
                l.ligacao = LigacaoRetorno::MesmoSegundo;
            else if (de == ate)
                l.ligacao = LigacaoRetorno::SemTotais;
            else if (contas.size() > 1)
                l.ligacao = LigacaoRetorno::DuasContas;
            else {
                l.ligacao = LigacaoRetorno::Ligada;
                l.conta = *contas.begin();
            }
        }
        if (l.ligacao != LigacaoRetorno::Ligada) l.conta = l.valor = l.mora = l.desconto = 0;
        switch (l.ligacao) {
        case LigacaoRetorno::Ligada: ++r.ligadas; break;
        case LigacaoRetorno::SemData: ++r.semData; break;
        case LigacaoRetorno::MesmoSegundo: ++r.mesmoSegundo; break;
        case LigacaoRetorno::DuasContas: ++r.duasContas; break;
        case LigacaoRetorno::SemTotais: ++r.semTotais; break;
        }
        linhas.append(l);
    }
    total = partesCaixa + partesCnab + (linhas.size() + kLoteLigacao - 1) / kLoteLigacao;
    // Each row replaced: a step cut short writes the same again.
    for (qsizetype i = 0; i < linhas.size(); i += kLoteLigacao) {
        const qsizetype n = std::min<qsizetype>(kLoteLigacao, linhas.size() - i);
        QVariantList valores;
        const auto idOuNulo = [](qint64 id) { return id != 0 ? id64(id) : QVariant(QMetaType(QMetaType::LongLong)); };
        for (qsizetype k = i; k < i + n; ++k) {
            const Linha& l = linhas[k];
            valores << id64(l.cnab_id) << static_cast<int>(l.ligacao) << idOuNulo(l.conta) << idOuNulo(l.valor)
                    << idOuNulo(l.mora) << idOuNulo(l.desconto);
        }
        db::Transacao t(strConn);
        db::executar(strConn,
                     QStringLiteral("REPLACE INTO cnab_totais (cnab_id, ligacao, conta_id, caixa_valor_id, caixa_mora_id, "
                                    "caixa_desconto_id) VALUES ") +
                         QStringLiteral("(?, ?, ?, ?, ?, ?), ").repeated(n).chopped(2),
                     valores);
        t.commit();
        avanca();
    }
    r.semRegistro = db::escalar(strConn,
                                QStringLiteral("SELECT COUNT(*) FROM digitacao d LEFT JOIN cnab c ON c.cnab_id = d.cnab_id "
                                               "WHERE d.tipo_baixa = 5 AND d.baixado <> 0 AND c.cnab_id IS NULL"))
                        .toLongLong();
    // Said only where the older bank return left something.
    if (!pagos.isEmpty() || r.semRegistro > 0)
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: %1 baixas pelo retorno do banco anteriores à atualização "
                                 "ligadas aos totais que o seu arquivo lançou; sem ligação: %2 sem data do retorno, %3 "
                                 "com outro retorno aplicado no mesmo segundo, %4 com os totais em duas contas, %5 sem "
                                 "totais lançados; %6 títulos baixados pelo retorno sem registro do retorno")
                      .arg(r.ligadas)
                      .arg(r.semData)
                      .arg(r.mesmoSegundo)
                      .arg(r.duasContas)
                      .arg(r.semTotais)
                      .arg(r.semRegistro));
    return r;
}

QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                                         const AvancoAtualizacao& avanco) {
    QList<TituloEstornadoDuasVezes> r;
    const qint64 marco = MarcoDasLinhas();
    if (marco <= 0) {
        if (avanco) avanco(0, 0);
        return r;
    }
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
    const qint64 total = static_cast<qint64>(desfeitos.size());
    qint64 feito = 0;
    if (avanco) avanco(0, total);
    for (const auto& [titulo, desfeito] : desfeitos) {
        if (avanco && ++feito % 100 == 0) avanco(feito, total);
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
        const auto junta = [&](const ResumoAntigoEstornado& e) {
            if (!vistos.contains(e.caixa_id)) {
                vistos.insert(e.caixa_id);
                t.resumos.append(e);
            }
        };
        // The row no longer says how it was settled: a title the bank return paid has its
        // paid occurrences in `cnab`, each with the totals of its application when linked.
        struct PagoNoRetorno {
            QDate pago;
            std::optional<TotaisDoRetorno> totais;
        };
        QList<PagoNoRetorno> pagamentos;
        {
            QSqlQuery p = db::executar(
                strConn,
                QStringLiteral("SELECT DATE(c.retorno_data), t.ligacao, COALESCE(t.conta_id, 0), "
                               "COALESCE(t.caixa_valor_id, 0), COALESCE(t.caixa_mora_id, 0), "
                               "COALESCE(t.caixa_desconto_id, 0) FROM cnab c LEFT JOIN cnab_totais t ON t.cnab_id = "
                               "c.cnab_id WHERE c.digitacao_id = ? AND c.retorno LIKE '06%' AND c.retorno_data IS NOT "
                               "NULL ORDER BY c.cnab_id"),
                {id64(titulo)});
            while (p.next()) {
                PagoNoRetorno n{p.value(0).toDate(), std::nullopt};
                if (!p.value(1).isNull()) {
                    TotaisDoRetorno tr;
                    tr.ligacao = static_cast<LigacaoRetorno>(p.value(1).toInt());
                    tr.conta_id = p.value(2).toLongLong();
                    for (const auto& [coluna, h] :
                         {std::pair{3, kHistoricoBaixa}, std::pair{4, kHistoricoMora}, std::pair{5, kHistoricoDesconto}})
                        if (const qint64 id = p.value(coluna).toLongLong(); id != 0) {
                            TotalDoRetorno x;
                            x.caixa_id = id;
                            x.conta_id = tr.conta_id;
                            x.historico = h;
                            tr.totais.append(x);
                        }
                    n.totais = tr;
                }
                pagamentos.append(n);
            }
        }
        for (const LinhasAntigas::Conta& c : estornado.contas) {
            const Moeda valor = absoluto(c.valor);
            if (valor == Moeda{}) continue;
            const Moeda parte[] = {valor, absoluto(c.mora), absoluto(c.desconto)};
            const auto parteDe = [&](int h) {
                return h == kHistoricoMora ? parte[1] : h == kHistoricoDesconto ? parte[2] : parte[0];
            };
            for (const PagoNoRetorno& p : pagamentos) {
                // Linked: its own totals that the cash book reversed, of the kinds it holds.
                if (p.totais && p.totais->ligacao == LigacaoRetorno::Ligada) {
                    for (const TotalDoRetorno& x : p.totais->totais) {
                        if (!(Moeda{} < parteDe(x.historico))) continue;
                        for (const ResumoAntigoEstornado& e : estornados)
                            if (e.caixa_id == x.caixa_id) junta(e);
                    }
                    continue;
                }
                // Not linked: any return total dated from the payment date, within the span.
                for (const ResumoAntigoEstornado& e : estornados)
                    if (e.data >= p.pago && e.data <= p.pago.addDays(kDiasRetornoSemLigacao) &&
                        totalCabe(e.historico, e.valor, parteDe(e.historico)))
                        junta(e);
            }
            if (!pagamentos.isEmpty()) continue;
            // By hand or by repurchase: a total of the account it was booked back from,
            // between the title's entry and its undo.
            const QDate de = entrada.isValid() ? entrada : QDate(1900, 1, 1), ate = desfeito.ate.at(c.conta_id);
            for (const ResumoAntigoEstornado& e : estornados)
                if (e.historico == kHistoricoBaixa && e.conta_id == c.conta_id && e.data >= de && e.data <= ate &&
                    !(absoluto(e.valor) + Moeda{kUmCentavo} < valor))
                    junta(e);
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
    if (avanco && total > 0) avanco(total, total);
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

QString AvisaTitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                        const AvancoAtualizacao& avanco) {
    const QList<TituloEstornadoDuasVezes> titulos = TitulosEstornadosDuasVezes(estornados, avanco);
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
