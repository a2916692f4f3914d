#include "lancamentos_antigos.h"
#include "lancamentos_gravacao.h"
#include "partes_retorno.h"
#include "tiradas_antigas.h"

#include "banco.h"
#include "lotes.h"
#include "estado.h"
#include "formatos.h"
#include "log_geral.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <QStringList>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>
#include <utility>
#include <variant>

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
    QVariantList valores{kEstornadoNoCaixa, kEstornadoAmbiguo, kHistoricoEstorno, id64(kContaFechamento),
                         id64(documento), id64(marco)};
    QStringList marcas;
    for (int h : historicos) {
        marcas << QStringLiteral("?");
        valores << h;
    }
    QString sql = QStringLiteral(
        "SELECT c.conta_id, e.historico_id, CAST(SUM(c.valor) * 10000 AS SIGNED), MAX(c.estornado = ?), "
        "MAX(c.estornado = ?), MAX(e.historico_id = ? AND c.conta_id = ? AND c.valor < 0) FROM caixa_nova c JOIN "
        "entradas e ON c.entrada_id = e.entrada_id WHERE c.") +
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
        if (q.value(5).toInt() != 0) r.chequeNoCaixaGeral = true;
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
//    title's own totals are not known: any return total dated from the payment date, as
//    large as the row's part of its kind, that the upgrade did not link to other titles'
//    occurrences; in any account up to kDiasRetornoSemLigacao days after the payment
//    (`resumos`), in the row's account past them (`alemDoPrazo`). Read through the index
//    of the cash book's marks: only reversed or ambiguous lines are read.
// A reversed total as the searches read it: its line, account, date, amount and mark
// in the first five columns.
ResumoAntigoEstornado resumoLido(const QSqlQuery& q) {
    ResumoAntigoEstornado e;
    e.caixa_id = q.value(0).toLongLong();
    e.conta_id = q.value(1).toLongLong();
    e.data = q.value(2).toDate();
    e.valor = Moeda{q.value(3).toLongLong()};
    e.ambiguo = q.value(4).toInt() == kEstornadoAmbiguo;
    return e;
}
struct ResumosEstornados {
    QList<ResumoAntigoEstornado> resumos, alemDoPrazo;
};
ResumosEstornados resumosEstornados(qint64 digitacao_id, const RegistroBaixaAntiga& r, qint64 marco) {
    ResumosEstornados lista;
    if (marco <= 0 || !r.baixa.isValid()) return lista;
    const bool retorno = r.origem == OrigemBaixaAntiga::RetornoBanco;
    if (!retorno && r.conta_id == 0) return lista;
    const QString semDocumento = QStringLiteral(
        "COALESCE(%1.digitacao_id, 0) = 0 AND COALESCE(%1.operacao_id, 0) = 0 AND COALESCE(%1.credito_id, 0) = 0");
    const QString selecao =
        QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), c.estornado, "
                       "COALESCE(s.caixa_id, 0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED), e.historico_id FROM "
                       "caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id LEFT JOIN caixa_nova s ON "
                       "s.estorna_caixa_id = c.caixa_id AND s.caixa_id <> c.caixa_id WHERE c.caixa_id < ? AND "
                       "c.estornado IN (?, ?) AND ") +
        semDocumento.arg(QStringLiteral("c")) + QStringLiteral(" AND ");
    const QVariantList marcas{id64(marco), kEstornadoNoCaixa, kEstornadoAmbiguo};
    const QDate fimDoPrazo = r.baixa.addDays(kDiasRetornoSemLigacao);
    QSqlQuery q;
    if (retorno) {
        // A total is left out only where the occurrences of other titles linked to it make
        // it up whole: no history puts this title's money there.
        const QString naoInteira = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM cnab_ligacoes l WHERE l.ligacao = 0 AND l.inteira = 1 AND l.%1 = c.caixa_id AND "
            "l.digitacao_id <> ?)");
        const QString onde = QStringLiteral("e.cnab = 1 AND e.historico_id IN (25, 13, 17) AND ") +
                             naoInteira.arg(QStringLiteral("caixa_valor_id")) + QStringLiteral(" AND ") +
                             naoInteira.arg(QStringLiteral("caixa_mora_id")) + QStringLiteral(" AND ") +
                             naoInteira.arg(QStringLiteral("caixa_desconto_id"));
        const QVariantList titulo{id64(digitacao_id), id64(digitacao_id), id64(digitacao_id)};
        // In any account over the span of one file's payments; past it, in the row's own
        // account only. Each bounded in the statement, through the index of the marks.
        q = db::executar(strConn,
                         QStringLiteral("(") + selecao + onde +
                             QStringLiteral(" AND c.data_lanc >= ? AND c.data_lanc <= ?) UNION ALL (") + selecao +
                             onde + QStringLiteral(" AND c.conta_id = ? AND c.data_lanc > ?) ORDER BY 1"),
                         marcas + titulo + QVariantList{db::dataOuNulo(r.baixa), db::dataOuNulo(fimDoPrazo)} + marcas +
                             titulo + QVariantList{id64(r.conta_id), db::dataOuNulo(fimDoPrazo)});
    } else {
        q = db::executar(strConn,
                         selecao + QStringLiteral("e.historico_id = 25 AND c.conta_id = ? AND c.data_lanc = ? ORDER BY "
                                                  "c.caixa_id"),
                         marcas + QVariantList{id64(r.conta_id), db::dataOuNulo(r.baixa)});
    }
    while (q.next()) {
        ResumoAntigoEstornado e = resumoLido(q);
        e.estorno_caixa_id = q.value(5).toLongLong();
        e.estorno = Moeda{q.value(6).toLongLong()};
        e.historico = q.value(7).toInt();
        if (!retorno) {
            lista.resumos.append(e);
            continue;
        }
        // The title's amounts may have been edited since its file: any total of its dates
        // could hold it, whatever its amount.
        if (!(fimDoPrazo < e.data))
            lista.resumos.append(e);
        else if (e.conta_id == r.conta_id)
            lista.alemDoPrazo.append(e);
    }
    return lista;
}

// A link's shares of its file's late interest and discount, from column `de` of `q`:
// cnab_ligacoes.partes, mora_parte and desconto_parte in ten-thousandths.
const QString kPartesDaLigacao = QStringLiteral(
    "%1.partes, CAST(COALESCE(%1.mora_parte, 0) * 10000 AS SIGNED), CAST(COALESCE(%1.desconto_parte, 0) * 10000 AS "
    "SIGNED)");
void leParteDaLigacao(TotaisDoRetorno& t, const QSqlQuery& q, int de) {
    t.partes = q.value(de).toInt();
    t.moraParte = Moeda{q.value(de + 1).toLongLong()};
    t.descontoParte = Moeda{q.value(de + 2).toLongLong()};
}

// `antes` + one marker per id + `depois`, the ids bound.
QSqlQuery executaNaLista(const QString& antes, const QVariantList& ids, const QString& depois) {
    return db::executar(strConn, antes + db::Marcadores(ids.size()) + depois, ids);
}

// Return totals by their first lines, locked in ascending line, as the cash book stands.
// Only the lines themselves are locked, by their keys: the cash book marks a line reversed
// under that lock, so its mark is read as it stands; its reversing line, named in the
// messages, is read plainly (no lock on the index of what lines reverse, where a gap held
// would make two undos of different files wait on each other).
QList<TotalDoRetorno> leTotais(const QVariantList& ids) {
    QList<TotalDoRetorno> lista;
    QSqlQuery c = executaNaLista(
        QStringLiteral("SELECT c.caixa_id, c.conta_id, e.historico_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), "
                       "c.estornado FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE c.caixa_id "
                       "IN ("),
        ids, QStringLiteral(") ORDER BY c.caixa_id FOR UPDATE"));
    while (c.next())
        lista.append({c.value(0).toLongLong(), c.value(1).toLongLong(), c.value(2).toInt(), c.value(3).toDate(),
                      Moeda{c.value(4).toLongLong()}, c.value(5).toInt(), 0, Moeda{}});
    c.finish();
    if (lista.isEmpty()) return lista;
    QSqlQuery s = executaNaLista(QStringLiteral("SELECT estorna_caixa_id, caixa_id, CAST(valor * 10000 AS SIGNED) FROM "
                                                "caixa_nova WHERE estorna_caixa_id IN ("),
                                 ids, QStringLiteral(") AND caixa_id <> estorna_caixa_id"));
    while (s.next())
        for (TotalDoRetorno& t : lista)
            if (t.caixa_id == s.value(0).toLongLong()) {
                t.estorno_caixa_id = s.value(1).toLongLong();
                t.estorno = Moeda{s.value(2).toLongLong()};
            }
    return lista;
}

// The title's own return totals, through its row's cnab_id and the link the upgrade
// stored for that `cnab` row of the title's; the totals locked, so that the cash book
// cannot reverse one meanwhile. None when the upgrade found no such row.
std::optional<TotaisDoRetorno> totaisDoRetorno(qint64 digitacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT t.ligacao, COALESCE(t.conta_id, 0), COALESCE(t.caixa_valor_id, 0), "
                       "COALESCE(t.caixa_mora_id, 0), COALESCE(t.caixa_desconto_id, 0), ") +
            kPartesDaLigacao.arg(QStringLiteral("t")) +
            QStringLiteral(" FROM digitacao d JOIN cnab_ligacoes t ON t.cnab_id = d.cnab_id AND t.digitacao_id = "
                           "d.digitacao_id WHERE d.digitacao_id = ?"),
        {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TotaisDoRetorno t;
    t.ligacao = static_cast<LigacaoRetorno>(q.value(0).toInt());
    t.conta_id = q.value(1).toLongLong();
    leParteDaLigacao(t, q, 5);
    QVariantList ids;
    for (int i = 2; i <= 4; ++i)
        if (q.value(i).toLongLong() != 0) ids << id64(q.value(i).toLongLong());
    q.finish();
    if (t.ligacao != LigacaoRetorno::Ligada || ids.isEmpty()) return t;
    for (TotalDoRetorno& x : leTotais(ids)) {
        x.arquivo = ids.first().toLongLong();
        t.totais.append(x);
    }
    return t;
}

// The files the title's own occurrence, left unlinked, could belong to: each one's totals,
// locked in ascending line, as the cash book stands.
QList<TotalDoRetorno> arquivosDoPago(qint64 digitacao_id) {
    QVariantList ids;
    QHash<qint64, qint64> arquivoDe;
    {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT a.caixa_valor_id, COALESCE(a.caixa_mora_id, 0), COALESCE(a.caixa_desconto_id, 0) "
                           "FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = d.cnab_id AND l.digitacao_id = "
                           "d.digitacao_id JOIN cnab_arquivos a ON a.cnab_id = l.cnab_id WHERE d.digitacao_id = ? AND "
                           "l.ligacao <> ?"),
            {id64(digitacao_id), static_cast<int>(LigacaoRetorno::Ligada)});
        // Every part of each: the row's amounts may have been edited since.
        while (q.next()) {
            qint64 arquivo = 0;
            for (int i = 0; i < 3; ++i) {
                const qint64 id = q.value(i).toLongLong();
                if (id == 0) continue;
                if (arquivo == 0) arquivo = id;
                arquivoDe.insert(id, arquivo);
                ids << id64(id);
            }
        }
    }
    if (ids.isEmpty()) return {};
    QList<TotalDoRetorno> lista = leTotais(ids);
    for (TotalDoRetorno& t : lista) t.arquivo = arquivoDe.value(t.caixa_id);
    return lista;
}

// Per late-interest or discount total of `arquivos`, the shares of it that the other rows
// linked to it prove; none where one of them proves none (its part may be anything).
QMap<qint64, std::optional<Moeda>> partesDosOutros(qint64 digitacao_id, const QList<TotalDoRetorno>& arquivos) {
    QMap<qint64, std::optional<Moeda>> r;
    for (const TotalDoRetorno& t : arquivos) {
        if (t.historico == kHistoricoBaixa) continue;
        const bool mora = t.historico == kHistoricoMora;
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT CAST(COALESCE(SUM(l.%1), 0) * 10000 AS SIGNED), COALESCE(MIN((l.partes & ?) <> 0), 1) "
                           "FROM digitacao d JOIN cnab_ligacoes l ON l.ligacao = 0 AND l.%2 = ? AND l.cnab_id <> "
                           "COALESCE(d.cnab_id, 0) WHERE d.digitacao_id = ?")
                .arg(mora ? QStringLiteral("mora_parte") : QStringLiteral("desconto_parte"),
                     mora ? QStringLiteral("caixa_mora_id") : QStringLiteral("caixa_desconto_id")),
            {mora ? kMoraProvada : kDescontoProvado, id64(t.caixa_id), id64(digitacao_id)});
        const bool provadas = !q.next() || q.value(1).toInt() != 0;
        r.insert(t.caixa_id, provadas ? std::optional<Moeda>(Moeda{q.value(0).toLongLong()}) : std::nullopt);
    }
    return r;
}

// How far from a file's known rows a purged one of it could lie: rows of other files written
// in between.
constexpr qint64 kLinhasAoRedor = 64;

// Per file of `arquivos`, the parts of the other rows left unlinked that could be its; none
// where keys are missing near them (a purged row of that file could hold anything).
QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos> candidatosDosArquivos(qint64 digitacao_id,
                                                                           const QList<TotalDoRetorno>& arquivos) {
    QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos> r;
    QVariantList ids;
    for (const TotalDoRetorno& t : arquivos)
        if (!r.contains(t.arquivo)) {
            r.insert(t.arquivo, {});
            ids << id64(t.arquivo);
        }
    if (ids.isEmpty()) return r;
    const qint64 proprio =
        db::escalar(strConn, QStringLiteral("SELECT COALESCE(cnab_id, 0) FROM digitacao WHERE digitacao_id = ?"),
                    {id64(digitacao_id)})
            .toLongLong();
    QMap<qint64, std::pair<qint64, qint64>> faixa;  // per file, the keys of its rows known
    for (const QVariant& id : ids) faixa.insert(id.toLongLong(), {proprio, proprio});
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT a.caixa_valor_id, a.cnab_id, CAST(l.mora_parte * 10000 AS SIGNED), CAST(l.desconto_parte "
                       "* 10000 AS SIGNED) FROM cnab_arquivos a JOIN cnab_ligacoes l ON l.cnab_id = a.cnab_id WHERE "
                       "a.caixa_valor_id IN (") +
            db::Marcadores(ids.size()) + QStringLiteral(") AND a.cnab_id <> ?"),
        QVariantList(ids) << id64(proprio));
    while (q.next()) {
        const qint64 arquivo = q.value(0).toLongLong(), chave = q.value(1).toLongLong();
        auto& [de, ate] = faixa[arquivo];
        de = std::min(de, chave);
        ate = std::max(ate, chave);
        FatosBaixaAntiga::PartesDosCandidatos& c = r[arquivo];
        for (auto [lista, coluna] : {std::pair{&c.mora, 2}, std::pair{&c.desconto, 3}}) {
            if (q.value(coluna).isNull())
                lista->reset();
            else if (*lista)
                (*lista)->append(q.value(coluna).toLongLong());
        }
    }
    q.finish();
    // From the log's first key (1) to the older program's last row the upgrade read, every key
    // stands: this program's own rows come after, and a write of its rolled back leaves a key
    // unused there.
    const qint64 fimDoRegistro =
        db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(cnab_id), 0) FROM cnab_ligacoes")).toLongLong();
    for (auto i = faixa.cbegin(); i != faixa.cend(); ++i) {
        const auto [de, ate] = i.value();
        const qint64 primeiro = std::max<qint64>(1, de - kLinhasAoRedor);
        const qint64 ultimo = std::min(ate + kLinhasAoRedor, fimDoRegistro);
        const qint64 chaves =
            db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM cnab WHERE cnab_id BETWEEN ? AND ?"),
                        {id64(primeiro), id64(ultimo)})
                .toLongLong();
        if (de == 0 || chaves != ultimo - primeiro + 1) {
            r[i.key()].mora.reset();
            r[i.key()].desconto.reset();
        }
    }
    return r;
}

// What the undos since the upgrade drew on each of `totais` (already locked): the draws
// locked too, so that none is added meanwhile, then the titles that made them named.
// A draw whose line lies below `marco` is the older program's own reversal.
QMap<qint64, FatosBaixaAntiga::Devolvido> devolvidosDe(const QList<qint64>& totais, qint64 marco) {
    QMap<qint64, FatosBaixaAntiga::Devolvido> r;
    if (totais.isEmpty()) return r;
    QVariantList ids;
    for (qint64 t : totais) ids << id64(t);
    // The sums, locked by their keys (each total's row exists from the upgrade on: no gap is
    // locked); every draw on a total is written under its lock, so these are all of them.
    {
        QSqlQuery q = executaNaLista(QStringLiteral("SELECT caixa_total_id, CAST(valor * 10000 AS SIGNED) FROM "
                                                    "cnab_totais_devolvidos WHERE caixa_total_id IN ("),
                                     ids, QStringLiteral(") ORDER BY caixa_total_id FOR UPDATE"));
        while (q.next())
            if (const Moeda v{q.value(1).toLongLong()}; v != Moeda{}) r[q.value(0).toLongLong()].valor = v;
    }
    if (r.isEmpty()) return r;
    // Plain read: the names of the titles that drew, for the messages.
    QList<std::pair<qint64, qint64>> titulos;  // per draw, its total and its title
    QSet<std::pair<qint64, qint64>> antigos;    // those the older program's reversals drew
    {
        QSqlQuery q = executaNaLista(
            QStringLiteral("SELECT caixa_total_id, digitacao_id, caixa_estorno_id FROM cnab_devolvidos WHERE "
                           "caixa_total_id IN ("),
            ids, QStringLiteral(") AND valor > 0 ORDER BY caixa_total_id, caixa_estorno_id"));
        while (q.next()) {
            titulos.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
            if (q.value(2).toLongLong() < marco) antigos.insert(titulos.last());
        }
    }
    if (titulos.isEmpty()) return r;
    QVariantList quais;
    for (const auto& [total, titulo] : titulos) quais << id64(titulo);
    QHash<qint64, QString> docto;
    // Plain read: only their names.
    QSqlQuery d = executaNaLista(
        QStringLiteral("SELECT digitacao_id, TRIM(COALESCE(docto, '')) FROM digitacao WHERE digitacao_id IN ("), quais,
        QStringLiteral(")"));
    while (d.next()) docto.insert(d.value(0).toLongLong(), d.value(1).toString());
    for (const auto& [total, titulo] : titulos) {
        const QString nome = docto.value(titulo);
        const QString t = QString::number(titulo) + (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')');
        if (!r[total].titulos.contains(t)) r[total].titulos << t;
        if (antigos.contains({total, titulo}) && !r[total].antigos.contains(t)) r[total].antigos << t;
    }
    return r;
}

// `totais` and the totals the draws the program chose reach from them, their sums locked in
// ascending key; a draw written meanwhile that reaches further, locked too.
QList<qint64> travaTotais(const QList<qint64>& totais, qint64 marco, QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos) {
    QList<qint64> r = TotaisDasTiradas(totais);
    devolvidos = devolvidosDe(r, marco);
    for (int vez = 0; vez < 8; ++vez) {
        const QList<qint64> mais = TotaisDasTiradas(r);
        QList<qint64> novos;
        for (const qint64 t : mais)
            if (!r.contains(t)) novos << t;
        if (novos.isEmpty()) break;
        devolvidos.insert(devolvidosDe(novos, marco));
        r = mais;
    }
    return r;
}

// The totals of the row's kinds of part, when its own totals hold each of them; none when
// they cannot (no link, or a part without a total as large as it).
std::optional<QList<TotalDoRetorno>> totaisDoTitulo(const std::optional<TotaisDoRetorno>& t,
                                                    const RegistroBaixaAntiga& r) {
    if (!t || t->ligacao != LigacaoRetorno::Ligada) return std::nullopt;
    QList<TotalDoRetorno> r2;
    for (int h : {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}) {
        // Its share as the link proved it, whatever the row says now; not proven, the row's
        // part, or where it says none, what the total may still hold of it.
        Moeda parte = parteDoRetorno(r, h);
        if (h != kHistoricoBaixa) {
            const Moeda doArquivo = h == kHistoricoMora ? t->moraParte : t->descontoParte;
            if (t->partes & (h == kHistoricoMora ? kMoraProvada : kDescontoProvado))
                parte = doArquivo;
            else if (parte == Moeda{})
                parte = doArquivo;
        }
        if (h != kHistoricoBaixa && !(Moeda{} < parte)) continue;
        const auto total = std::find_if(t->totais.begin(), t->totais.end(),
                                        [&](const TotalDoRetorno& x) { return x.historico == h; });
        // An application stopped between its totals posted nothing of the rest.
        if (total == t->totais.end()) {
            if (h == kHistoricoBaixa) return std::nullopt;
            continue;
        }
        if (!totalCabe(h, total->valor, parte)) return std::nullopt;
        r2.append(*total);
    }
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

// Whether an asked row's late interest (or discount) `parte` was posted, from the files it
// could belong to (`arquivos`, each by its `arquivo`). A file that wrote a total of that kind
// wrote every row's part in it, so the part was posted where every such file wrote one that
// can hold it beside the shares its linked rows prove (`outros`), and not where none did.
// Between the two, only a file whose total the other rows that could be its
// (`candidatos`) cannot make up without it says the row is there.
enum class ParteDoPerguntado { Lancada, NaoLancada, Incerta };
ParteDoPerguntado parteDoPerguntado(const QList<TotalDoRetorno>& arquivos,
                                    const QMap<qint64, std::optional<Moeda>>& outros,
                                    const QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos>& candidatos, int h,
                                    Moeda parte) {
    QMap<qint64, const TotalDoRetorno*> totalDe;  // per file, its total of that kind
    for (const TotalDoRetorno& t : arquivos)
        if (t.historico == h)
            totalDe.insert(t.arquivo, &t);
        else if (!totalDe.contains(t.arquivo))
            totalDe.insert(t.arquivo, nullptr);
    // A linked row's share not known: that total may hold the part or not.
    qsizetype naoCabem = 0, exigem = 0, desconhecidos = 0;
    for (auto i = totalDe.cbegin(); i != totalDe.cend(); ++i) {
        const TotalDoRetorno* t = i.value();
        const std::optional<Moeda> deles = t ? outros.value(t->caixa_id, Moeda{}) : std::nullopt;
        if (!t || absoluto(t->valor) - deles.value_or(Moeda{}) + Moeda{kUmCentavo} < parte) {
            ++naoCabem;
            continue;
        }
        if (!deles) {
            ++desconhecidos;
            continue;
        }
        const auto c = candidatos.find(i.key());
        const std::optional<QList<qint64>> seus =
            c == candidatos.end() ? std::nullopt : (h == kHistoricoMora ? c->mora : c->desconto);
        if (!seus) continue;
        // The others cannot make the rest up, and with the part they can.
        const qint64 resto = (absoluto(t->valor) - *deles).dezmilesimos;
        QList<qint64> comEla = *seus;
        comEla.append(parte.dezmilesimos);
        if (!AlgumasSomam(*seus, resto) && AlgumasSomam(comEla, resto)) ++exigem;
    }
    if (naoCabem == totalDe.size()) return ParteDoPerguntado::NaoLancada;
    if (naoCabem == 0 && desconhecidos == 0) return ParteDoPerguntado::Lancada;
    return exigem == 1 ? ParteDoPerguntado::Lancada : ParteDoPerguntado::Incerta;
}

// Whether the draws `novas` fit beside every draw on the totals the facts locked: some
// attribution of the draws the program chose keeps each total within what it posted (a cent
// of slack), the fixed ones where they are.
bool cabem(const FatosBaixaAntiga& f, const QList<TiradaMovel>& novas) {
    return CabemAsTiradas(f.folga, f.moveis, novas);
}
// A part drawn on one total, or on any of `totais`.
TiradaMovel tiradaDe(Moeda parte, const QList<qint64>& totais) {
    return TiradaMovel{0, (parte < Moeda{} ? -parte : parte).dezmilesimos, totais};
}
// What one more draw over `totais` could still take, the slack left out (none below zero).
Moeda aindaCabe(const FatosBaixaAntiga& f, const QList<qint64>& totais) {
    return Moeda{std::max<qint64>(QuantoCabe(f.folga, f.moveis, totais) - kUmCentavo * totais.size(), 0)};
}

QString nomeDaParte(int historico) {
    return historico == kHistoricoMora       ? QStringLiteral("mora")
           : historico == kHistoricoDesconto ? QStringLiteral("desconto")
                                             : QStringLiteral("valor");
}

// "o arquivo de 10/03/2026 na conta 4 (BANCO C) lançou R$ 1.770,00 de valor (lançamento 7) e
// já devolveu R$ 1.000,00, pelo título 5 (X)".
QString descreveDevolvido(const TotalDoRetorno& t, const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos,
                          const QMap<qint64, QString>& nomes) {
    const FatosBaixaAntiga::Devolvido d = devolvidos.value(t.caixa_id);
    QString r = QStringLiteral("o arquivo de ") + t.data.toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(" na ") + nomeDaConta(nomes, t.conta_id) + QStringLiteral(" lançou ") +
                MostraMoeda(absoluto(t.valor)) + QStringLiteral(" de ") + nomeDaParte(t.historico) +
                QStringLiteral(" (lançamento %1) e ").arg(t.caixa_id);
    if (d.titulos.isEmpty()) return r + QStringLiteral("nada devolveu");
    r += QStringLiteral("já devolveu ") + MostraMoeda(d.valor) +
         (d.titulos.size() == 1 ? QStringLiteral(", pelo título ") : QStringLiteral(", pelos títulos ")) +
         d.titulos.join(QStringLiteral(", "));
    if (d.antigos.size() == 1)
        r += QStringLiteral(" (") + (d.titulos.size() == 1 ? QStringLiteral("foi") : QStringLiteral("o do título ") + d.antigos.first() + QStringLiteral(" foi")) +
             QStringLiteral(" o estorno do programa anterior, antes da atualização, e não um título estornado desde então)");
    else if (d.antigos.size() > 1)
        r += QStringLiteral(" (os dos títulos ") + d.antigos.join(QStringLiteral(", ")) +
             QStringLiteral(" foram estornos do programa anterior, antes da atualização, e não títulos estornados desde "
                            "então)");
    return r;
}

// How many files a question names; the rest are counted.
constexpr qsizetype kArquivosNaPergunta = 12;

// "o de 12/03/2026 na conta 2 (BANCO A), total R$ 1.500,00 (lançamento 7); o de ...", by
// their value totals, the first kArquivosNaPergunta, then how many more.
QString listaArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                      const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos = {}) {
    QStringList r;
    qsizetype mais = 0;
    for (const TotalDoRetorno& t : arquivos) {
        if (t.historico != kHistoricoBaixa) continue;
        if (r.size() == kArquivosNaPergunta) {
            ++mais;
            continue;
        }
        r << QStringLiteral("o de ") + t.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" na ") +
                 nomeDaConta(nomes, t.conta_id) + QStringLiteral(", total ") + MostraMoeda(t.valor) +
                 QStringLiteral(" (lançamento %1").arg(t.caixa_id) +
                 // What the undos since the upgrade gave back from it, where any did.
                 (devolvidos.contains(t.caixa_id)
                      ? QStringLiteral(", do qual já foram devolvidos ") + MostraMoeda(devolvidos[t.caixa_id].valor)
                      : QString()) +
                 u')';
    }
    if (mais == 1) r << QStringLiteral("e mais um arquivo");
    if (mais > 1) r << QStringLiteral("e mais %1 arquivos").arg(mais);
    return r.join(QStringLiteral("; "));
}

// "O seu registro do retorno podia ser de qualquer destes arquivos: ... . ", empty where none.
QString descreveArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                         const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos = {}) {
    const QString lista = listaArquivos(arquivos, nomes, devolvidos);
    if (lista.isEmpty()) return QString();
    return QStringLiteral("O seu registro do retorno podia ser de qualquer destes arquivos: ") + lista +
           QStringLiteral(". ");
}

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
    if (!totais && f.retorno) {
        if (f.retorno->ligacao == LigacaoRetorno::Ligada)
            f.arquivos = f.retorno->totais;  // its file, whose totals do not hold its parts as they stand
        else
            f.arquivos = arquivosDoPago(digitacao_id);
    }
    if (!totais) {
        f.partesDosOutros = partesDosOutros(digitacao_id, f.arquivos);
        // Weighed only for a part to book.
        if (Moeda{} < parteDoRetorno(r, kHistoricoMora) || Moeda{} < r.desconto)
            f.candidatos = candidatosDosArquivos(digitacao_id, f.arquivos);
    }
    // The return settled only a title that stood open: lines naming it written before the
    // totals of its own file, or of the first file it could belong to, belong to settlements
    // undone before this one.
    qint64 depoisDe = 0;
    for (const TotalDoRetorno& t : totais ? f.retorno->totais : f.arquivos)
        if (depoisDe == 0 || t.caixa_id < depoisDe) depoisDe = t.caixa_id;
    f.linhas = LeLinhasAntigasDoTitulo(digitacao_id, marco, depoisDe);
    // A share not proven: the titles of its file whose parts are not known, named.
    if (totais && (f.retorno->partes & (kMoraProvada | kDescontoProvado)) != (kMoraProvada | kDescontoProvado)) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT o.digitacao_id, TRIM(COALESCE(d.docto, '')) FROM digitacao t JOIN cnab_ligacoes l ON "
                           "l.cnab_id = t.cnab_id JOIN cnab_ligacoes o ON o.caixa_valor_id = l.caixa_valor_id AND "
                           "o.ligacao = 0 AND o.cnab_id <> l.cnab_id AND (o.partes & ?) <> 0 LEFT JOIN digitacao d ON "
                           "d.digitacao_id = o.digitacao_id WHERE t.digitacao_id = ? AND l.ligacao = 0 ORDER BY "
                           "o.digitacao_id"),
            {kParteDesconhecida, id64(digitacao_id)});
        while (q.next())
            f.partesDesconhecidas << QString::number(q.value(0).toLongLong()) +
                                         (q.value(1).toString().isEmpty() ? QString()
                                                                          : QStringLiteral(" (") + q.value(1).toString() + u')');
    }
    if (!totais) {
        ResumosEstornados e = resumosEstornados(digitacao_id, r, marco);
        f.resumos = std::move(e.resumos);
        f.alemDoPrazo = std::move(e.alemDoPrazo);
    }
    {
        QList<qint64> lidos;
        if (f.retorno)
            for (const TotalDoRetorno& t : f.retorno->totais) lidos << t.caixa_id;
        for (const TotalDoRetorno& t : f.arquivos)
            if (!lidos.contains(t.caixa_id)) lidos << t.caixa_id;
        const TiradasLidas t = LeTiradas(travaTotais(lidos, marco, f.devolvidos));
        f.folga = t.folga;
        f.moveis = t.moveis;
    }
    QList<qint64> contas{r.conta_id};
    for (const LinhasAntigas::Conta& c : f.linhas.contas) contas << c.conta_id;
    for (const ResumoAntigoEstornado& e : f.resumos) contas << e.conta_id;
    for (const ResumoAntigoEstornado& e : f.alemDoPrazo) contas << e.conta_id;
    if (f.retorno)
        for (const TotalDoRetorno& t : f.retorno->totais) contas << t.conta_id;
    for (const TotalDoRetorno& t : f.arquivos) contas << t.conta_id;
    f.nomesDasContas = nomesDasContas(contas);
    if (r.origem == OrigemBaixaAntiga::RetornoBanco && r.conta_id != 0 && r.baixa.isValid())
        f.contaDepoisDaBaixa =
            db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ? AND data_tr > ?"),
                        {id64(digitacao_id), r.baixa})
                .toLongLong() > 0;
    return f;
}

namespace {
// How a question that asks for a file ends.
const QString kDigiteOArquivo =
    QStringLiteral("Digite o número do arquivo em que o título foi pago, ou deixe em branco se não foi em nenhum deles "
                   "(nada será gravado).");
}  // namespace

const QString kNumeroDeNenhumArquivo =
    QStringLiteral("O número digitado não é o de nenhum dos arquivos listados.");

QString EscolhaDeArquivo(const QString& pergunta, const QString& numero) {
    // Answered after a number that was no file's: the question itself is what was asked.
    const QString aviso = kNumeroDeNenhumArquivo + u'\n';
    return (pergunta.startsWith(aviso) ? pergunta.mid(aviso.size()) : pergunta) + u'\n' + numero.trimmed();
}

std::optional<qsizetype> ArquivoDigitado(const QString& numero, qsizetype arquivos) {
    bool ok = false;
    const qlonglong n = numero.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > arquivos) return std::nullopt;
    return static_cast<qsizetype>(n - 1);
}

bool PerguntaDeArquivo(const QString& pergunta) { return pergunta.endsWith(kDigiteOArquivo); }

BaixaAntiga DecideBaixaAntigaRespondida(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, const QString& confirmado) {
    BaixaAntiga b = DecideBaixaAntiga(f, acao);
    if (b.fim != FimBaixaAntiga::Pergunta || b.arquivos.isEmpty() || !confirmado.startsWith(b.mensagem + u'\n'))
        return b;
    const std::optional<qsizetype> i = ArquivoDigitado(confirmado.mid(b.mensagem.size() + 1), b.arquivos.size());
    if (!i) {
        b.mensagem = kNumeroDeNenhumArquivo + u'\n' + b.mensagem;
        return b;
    }
    return DecideBaixaAntiga(f, acao, b.arquivos[*i]);
}

bool BaixaAntigaConfirmada(const BaixaAntiga& b, const QString& confirmado) {
    return b.fim == FimBaixaAntiga::Clara ||
           (b.fim == FimBaixaAntiga::Pergunta && b.arquivos.isEmpty() && confirmado == b.mensagem);
}

std::optional<QString> RespondePerguntaAntiga(const QString& pergunta) {
    if (!PerguntaDeArquivo(pergunta)) {
        if (Pergunta(pergunta, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção!")) != Resposta::Yes)
            return std::nullopt;
        return pergunta;
    }
    const std::optional<QString> numero = prompter().entrada(pergunta, QStringLiteral("Atenção!"));
    if (!numero || numero->trimmed().isEmpty()) return std::nullopt;
    return EscolhaDeArquivo(pergunta, *numero);
}

namespace {

// What every step of the decision reads: the facts, the action, and the texts its refusals
// share.
struct Decisao {
    const FatosBaixaAntiga& f;
    const RegistroBaixaAntiga& r;
    bool estorno;
    QString desfecho;
    Moeda moraDoRegistro;

    Decisao(const FatosBaixaAntiga& fatos, AcaoBaixaAntiga acao)
        : f(fatos), r(fatos.registro), estorno(acao == AcaoBaixaAntiga::Estornar),
          desfecho(estorno ? QStringLiteral("nada foi gravado") : QStringLiteral("a mora não foi gravada")),
          moraDoRegistro(r.moraViva ? Moeda{} : r.mora) {}

    QString conta(qint64 id) const { return nomeDaConta(f.nomesDasContas, id); }
    // "No título: valor R$ ...", as the row says.
    QString doRegistro() const { return partes(r.valor, moraDoRegistro, r.desconto); }
    // How the texts of the bank return start.
    QString pagoPeloRetorno() const {
        return QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em ") +
               r.baixa.toString(QStringLiteral("dd/MM/yyyy"));
    }
    static BaixaAntiga recusa(MotivoBaixaAntiga motivo, const QString& mensagem) {
        BaixaAntiga b;
        b.fim = FimBaixaAntiga::Recusada;
        b.motivo = motivo;
        b.mensagem = mensagem;
        return b;
    }
    static BaixaAntiga termina(BaixaAntiga b, FimBaixaAntiga fim, MotivoBaixaAntiga motivo) {
        b.fim = fim;
        b.motivo = motivo;
        return b;
    }
    QString lancado() const {
        return QStringLiteral(". Lançado por conta: ") + porConta(f.linhas, f.nomesDasContas) + u'.';
    }
    QString naoDizem() const {
        return QStringLiteral("Este título foi baixado antes da atualização do sistema e os seus lançamentos não dizem ") +
               (estorno ? QStringLiteral("o que estornar: ") : QStringLiteral("em que conta a baixa está: ")) + desfecho +
               lancado();
    }
    // A return total (`qual`) of the bank return reversed or ambiguous in the cash book. The
    // return's totals stand in whatever account its window chose, on a date of their own:
    // both are given as they are.
    BaixaAntiga recusaRetorno(MotivoBaixaAntiga motivo, const QString& qual,
                              const QList<ResumoAntigoEstornado>& totais) const {
        const bool todosIncertos =
            std::all_of(totais.begin(), totais.end(), [](const ResumoAntigoEstornado& e) { return e.ambiguo; });
        return recusa(
            motivo,
            pagoPeloRetorno() + QStringLiteral(", e ") + qual + u' ' +
                (todosIncertos
                     ? QStringLiteral("tem no livro caixa um estorno que não se pode ligar com certeza a um só lançamento: ")
                     : QStringLiteral("foi estornado no livro caixa: ")) +
                desfecho + QStringLiteral(". No título: ") + doRegistro() + QStringLiteral("; no livro caixa: ") +
                descreveResumos(totais, f.nomesDasContas) + u'.');
    }
    // An undo that would take more from an older return total than it posted.
    QString maisQueOLancado(const QString& quais, qint64 contaDoArquivo) const {
        return pagoPeloRetorno() + QStringLiteral(", e nenhum arquivo devolve mais do que lançou: ") + quais +
               QStringLiteral(": ") + desfecho + QStringLiteral(". No título: ") + doRegistro() +
               QStringLiteral(". Confira no extrato da ") + conta(contaDoArquivo) +
               QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta.");
    }
    // The value comes from the row: a total that could have held it, reversed in the cash
    // book or ambiguous there, may already have booked it back.
    BaixaAntiga resumoEstornado() const {
        if (r.origem == OrigemBaixaAntiga::RetornoBanco && f.doProgramaAntigo)
            return recusaRetorno(MotivoBaixaAntiga::TotalSemTituloEstornado,
                                 QStringLiteral("um total de retorno que o podia conter, lançado sem nomear título,"),
                                 f.resumos);
        return recusa(MotivoBaixaAntiga::TotalSemTituloEstornado,
                      QStringLiteral("Este título foi baixado antes da atualização do sistema por um lançamento que não "
                                     "o nomeia, e um lançamento assim da sua conta na data da baixa foi estornado no "
                                     "livro caixa: ") +
                          desfecho + QStringLiteral(". No título: ") + doRegistro() + QStringLiteral("; no livro caixa: ") +
                          descreveResumos(f.resumos, f.nomesDasContas) + u'.');
    }
};

// The facts first: a line of the title's reversed in the cash book, or whose reversal the
// upgrade could not pair, may already have booked it back.
std::optional<BaixaAntiga> linhaEstornada(const Decisao& d) {
    if (d.f.linhas.ambigua)
        return d.recusa(MotivoBaixaAntiga::LinhaAmbigua,
                        QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, tem no livro "
                                       "caixa um estorno que não se pode ligar com certeza a um só lançamento: ") +
                            d.desfecho + d.lancado());
    if (d.f.linhas.estornadaNoCaixa)
        return d.recusa(MotivoBaixaAntiga::LinhaEstornada,
                        QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, já foi estornado "
                                       "no livro caixa: ") +
                            d.desfecho + d.lancado());
    return std::nullopt;
}

// Lines that name the title say what its settlement posted, where one account holds it:
// booked back as they stand. None where no line names it.
std::optional<BaixaAntiga> pelasLinhas(const Decisao& d) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const LinhasAntigas& linhas = f.linhas;
    // The older returned cheque's line stands among them with a settlement's sign: what they
    // hold there is no settlement.
    if (linhas.chequeNoCaixaGeral) return d.recusa(MotivoBaixaAntiga::ChequeNoCaixaGeral, d.naoDizem());
    QList<const LinhasAntigas::Conta*> comSaldo;
    for (const LinhasAntigas::Conta& c : linhas.contas)
        if (!c.vazia()) comSaldo << &c;
    // Lines that hold nothing but name the title (a settlement and a reversal) do not say
    // which settlement stands.
    if (comSaldo.size() > 1) return d.recusa(MotivoBaixaAntiga::LinhasEmVariasContas, d.naoDizem());
    if (comSaldo.isEmpty() && !linhas.contas.isEmpty()) return d.recusa(MotivoBaixaAntiga::LinhasSemSaldo, d.naoDizem());
    if (comSaldo.isEmpty()) return std::nullopt;
    const LinhasAntigas::Conta& c = *comSaldo[0];
    BaixaAntiga b;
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
        if (!f.resumos.isEmpty()) return d.resumoEstornado();
        b.conta_id = c.conta_id;
        for (const auto& [h, v] : {std::pair{kHistoricoBaixa, ComSinalDaConta(r.valor, c.conta_id)},
                                   std::pair{kHistoricoMora, c.mora}, std::pair{kHistoricoDesconto, c.desconto}})
            if (v != Moeda{}) b.partes.append({h, v});
        return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ValorDoRegistroComAsLinhas);
    }
    // What the settlement posts, as it moves the account: the row's value and late
    // interest in, and its discount out where the lines hold one.
    const Moeda lancadoNaConta = ComSinalDaConta(c.soma(), c.conta_id);
    const Moeda esperado = r.valor + d.moraDoRegistro - (c.desconto != Moeda{} ? r.desconto : Moeda{});
    if (c.conta_id == 0 || !(Moeda{} < lancadoNaConta) || kUmCentavo < absoluto(lancadoNaConta - esperado).dezmilesimos)
        return d.recusa(MotivoBaixaAntiga::LinhasNaoSomamABaixa, d.naoDizem());
    b.conta_id = c.conta_id;
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, c.valor}, std::pair{kHistoricoMora, c.mora},
                               std::pair{kHistoricoDesconto, c.desconto}})
        if (v != Moeda{}) b.partes.append({h, v});
    return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::LinhasDoTitulo);
}

// No line names the title (the older programs' totals named none): the row is all there
// is. Where it is to be booked back, as the link or the question leaves it.
struct Proposta {
    // On a database created under these rules every settlement wrote its lines: a row
    // without them has no older program to doubt.
    OrigemBaixaAntiga origem = OrigemBaixaAntiga::Comum;
    // The account the question proposes: the row's, or for a bank return row left unlinked,
    // the one account its files went into.
    qint64 conta = 0;
    bool dosArquivos = false;  // a bank return row the upgrade read in the log
    // The account the remittance sent it from, the title's second witness.
    qint64 contaDaRemessa = 0;
    // The file the user picked, where its files went into several accounts.
    std::optional<QList<TotalDoRetorno>> daConta;
    bool escolhido = false;
};
Proposta propostaDoRegistro(const Decisao& d) {
    Proposta p;
    p.origem = d.f.doProgramaAntigo ? d.r.origem : OrigemBaixaAntiga::Comum;
    p.conta = d.r.conta_id;
    p.dosArquivos = p.origem == OrigemBaixaAntiga::RetornoBanco && d.f.retorno.has_value();
    p.contaDaRemessa = d.f.contaDepoisDaBaixa ? 0 : d.r.conta_id;
    return p;
}

// Linked: the older bank return's own totals say where its file posted the money, or it is
// refused when the cash book reversed one of them, when that file would give back more than
// it posted, or when its share of them is not proven. None where they cannot hold it.
std::optional<BaixaAntiga> pelaLigacao(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const auto totais = totaisDoTitulo(f.retorno, r);
    if (!totais) return std::nullopt;
    QList<ResumoAntigoEstornado> estornados;
    for (const TotalDoRetorno& t : *totais)
        if (t.estornado == kEstornadoNoCaixa || t.estornado == kEstornadoAmbiguo) estornados << comoResumo(t);
    if (!estornados.isEmpty())
        return d.recusaRetorno(MotivoBaixaAntiga::TotalDoArquivoEstornado, QStringLiteral("o total que o seu arquivo lançou"),
                               estornados);
    // Booked back as the file posted it, unsigned into whatever account it chose: of
    // its late interest and discount, only what the file's totals hold.
    const auto temTotal = [&](int h) {
        return std::any_of(totais->begin(), totais->end(), [h](const TotalDoRetorno& t) { return t.historico == h; });
    };
    BaixaAntiga b;
    b.conta_id = totais->first().conta_id;
    // Of those, its share as the link proved it, whatever its row says now. A share no
    // row proves is booked for no one, asked or not: the undo is refused, naming the
    // total and the titles whose part is not known.
    const TotaisDoRetorno& ligado = *f.retorno;
    QList<const TotalDoRetorno*> naoProvados;
    const auto parte = [&](int h, int provada, Moeda doArquivo) {
        if (!temTotal(h)) return Moeda{};
        if (ligado.partes & provada) return doArquivo;
        for (const TotalDoRetorno& t : *totais)
            if (t.historico == h) naoProvados << &t;
        return Moeda{};
    };
    const Moeda mora = parte(kHistoricoMora, kMoraProvada, ligado.moraParte);
    const Moeda desconto = parte(kHistoricoDesconto, kDescontoProvado, ligado.descontoParte);
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, r.valor}, std::pair{kHistoricoMora, mora},
                               std::pair{kHistoricoDesconto, -desconto}})
        if (v != Moeda{}) {
            const auto t =
                std::find_if(totais->begin(), totais->end(), [h](const TotalDoRetorno& x) { return x.historico == h; });
            b.partes.append({h, v, t == totais->end() ? 0 : t->caixa_id});
        }
    if (!naoProvados.isEmpty() && d.estorno) {
        QStringList quais;
        for (const TotalDoRetorno* t : naoProvados)
            quais << QStringLiteral("no total de ") +
                         (t->historico == kHistoricoMora ? QStringLiteral("mora") : QStringLiteral("desconto")) +
                         QStringLiteral(" que o seu arquivo lançou (lançamento %1 de %2 na ")
                             .arg(t->caixa_id)
                             .arg(t->data.toString(QStringLiteral("dd/MM/yyyy"))) +
                         d.conta(t->conta_id) + QStringLiteral(", ") + MostraMoeda(absoluto(t->valor)) + u')';
        const qsizetype n = f.partesDesconhecidas.size();
        return d.recusa(
            MotivoBaixaAntiga::ParteNaoProvada,
            d.pagoPeloRetorno() + QStringLiteral(", e a sua parte ") + quais.join(QStringLiteral(" e ")) +
                QStringLiteral(" não se pode provar: ") +
                (n == 0 ? QStringLiteral("as partes que os títulos desse arquivo dizem hoje não o somam")
                        : (n == 1 ? QStringLiteral("esse total também tem a parte do título ")
                                  : QStringLiteral("esse total também tem as partes dos títulos ")) +
                              f.partesDesconhecidas.join(QStringLiteral(", ")) +
                              (n == 1 ? QStringLiteral(", reaberto ou com mora recebida depois da baixa, e ela não se sabe")
                                      : QStringLiteral(", reabertos ou com mora recebida depois da baixa, e elas não se "
                                                       "sabem"))) +
                QStringLiteral(": ") + d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() +
                QStringLiteral(". Confira no extrato da ") + d.conta(b.conta_id) +
                QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta."));
    }
    // No file gives back more than it posted, whatever the link says.
    if (d.estorno) {
        QStringList alem;
        QList<TiradaMovel> novas;
        for (const ParteAntiga& pa : b.partes)
            if (pa.total != 0) novas << tiradaDe(pa.lancado, {pa.total});
        const bool todas = cabem(f, novas);
        for (const ParteAntiga& pa : b.partes)
            for (const TotalDoRetorno& t : *totais)
                if (!todas && t.caixa_id == pa.total && !cabem(f, {tiradaDe(pa.lancado, {pa.total})}))
                    alem << descreveDevolvido(t, f.devolvidos, f.nomesDasContas) +
                                QStringLiteral(", e este título devolveria mais ") + MostraMoeda(absoluto(pa.lancado));
        if (!alem.isEmpty())
            return d.recusa(MotivoBaixaAntiga::ArquivoJaDevolveu,
                            d.maisQueOLancado(alem.join(QStringLiteral("; ")), b.conta_id));
    }
    // The title's own account is a second witness: the remittance sent it from the
    // account its row names, and a file went, in ordinary use, into the account its
    // titles were sent from. Where the two differ only the link says where the money
    // went: asked, naming the file and both accounts.
    if (p.contaDaRemessa == 0 || p.contaDaRemessa == b.conta_id)
        return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::Ligado);
    b.mensagem =
        QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, e o "
                       "seu registro do retorno está ligado ao seu arquivo: ") +
        listaArquivos(*totais, f.nomesDasContas) + QStringLiteral(". Mas o título é da ") + d.conta(r.conta_id) +
        QStringLiteral(", pela qual a remessa o enviou, e esse arquivo lançou o total na ") + d.conta(b.conta_id) +
        QStringLiteral(": só a ligação diz em que conta a baixa entrou. ") +
        (d.estorno ? QStringLiteral("Estornar da ") + d.conta(b.conta_id) +
                         QStringLiteral(", a conta em que esse arquivo lançou o total: ") +
                         partes(r.valor, mora, desconto) + u'?'
                   : QStringLiteral("Lançar a mora na ") + d.conta(b.conta_id) +
                         QStringLiteral(", a conta em que esse arquivo lançou o total?"));
    return Decisao::termina(b, FimBaixaAntiga::Pergunta, MotivoBaixaAntiga::LigadoContaDaRemessaOutra);
}

// The several-accounts question: every file its row could be, in every account, each with
// what it still holds of the kinds the title has; answered by a file's number, or none.
BaixaAntiga perguntaDeVariasContas(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    BaixaAntiga b;
    QStringList itens;
    for (const TotalDoRetorno& t : f.arquivos) {
        if (t.historico != kHistoricoBaixa) continue;
        b.arquivos << t.arquivo;
        // Each of its totals of the kinds the title has, with what it still holds.
        // What a pick of it could still take, the draws the program chose moved where
        // they can; an over-drawn total has nothing left.
        const auto ainda = [&](const TotalDoRetorno& o) {
            const Moeda resta = aindaCabe(f, {o.caixa_id});
            if (resta == Moeda{} && f.devolvidos.contains(o.caixa_id))
                return QStringLiteral(" (lançamento %1), sem nada mais para devolver: já devolveu ").arg(o.caixa_id) +
                       MostraMoeda(f.devolvidos.value(o.caixa_id).valor);
            return QStringLiteral(" (lançamento %1), ainda com ").arg(o.caixa_id) + MostraMoeda(resta) +
                   QStringLiteral(" para devolver");
        };
        QString item = QStringLiteral("%1. o de ").arg(b.arquivos.size()) + t.data.toString(QStringLiteral("dd/MM/yyyy")) +
                       QStringLiteral(" na ") + d.conta(t.conta_id) + QStringLiteral(", total ") + MostraMoeda(t.valor) +
                       ainda(t);
        for (const TotalDoRetorno& o : f.arquivos)
            if (o.arquivo == t.arquivo && o.historico != kHistoricoBaixa && parteDoRetorno(r, o.historico) != Moeda{})
                item += QStringLiteral("; ") + nomeDaParte(o.historico) + u' ' + MostraMoeda(absoluto(o.valor)) + ainda(o);
        itens << item;
    }
    b.mensagem =
        d.pagoPeloRetorno() +
        QStringLiteral(", e o seu registro do retorno podia ser de qualquer destes arquivos, lançados em contas "
                       "diferentes:\n") +
        itens.join(u'\n') + QStringLiteral("\nNo título: ") + d.doRegistro() + QStringLiteral(". ") +
        (p.contaDaRemessa != 0 ? QStringLiteral("O título é da ") + d.conta(r.conta_id) +
                                     QStringLiteral(", a conta pela qual a remessa o enviou: ela não diz em que conta o "
                                                    "dinheiro entrou. ")
                               : QString()) +
        QStringLiteral("Confira no extrato do banco em que conta e em que arquivo o título foi pago. ") +
        (d.estorno ? QStringLiteral("O estorno sai da conta do arquivo escolhido, com a mora e o desconto só como esse "
                                    "arquivo os lançou. ")
                   : QStringLiteral("A mora é lançada na conta do arquivo escolhido. ")) +
        kDigiteOArquivo;
    return Decisao::termina(b, FimBaixaAntiga::Pergunta, MotivoBaixaAntiga::QualArquivo);
}

// Not linked: the files its row could be. A total of any of them reversed may already have
// booked it back; only an account one of them went into can hold the money; where they
// went into several, the user picks one (`arquivo`), or none. Sets the account (and the
// file picked) where it goes on.
std::optional<BaixaAntiga> pelosArquivos(const Decisao& d, Proposta& p, qint64 arquivo) {
    const FatosBaixaAntiga& f = d.f;
    QList<ResumoAntigoEstornado> estornados;
    for (const TotalDoRetorno& t : f.arquivos)
        if (t.estornado == kEstornadoNoCaixa || t.estornado == kEstornadoAmbiguo) estornados << comoResumo(t);
    if (!estornados.isEmpty())
        return d.recusaRetorno(MotivoBaixaAntiga::TotalDeArquivoPossivelEstornado,
                               QStringLiteral("o total de um arquivo a que o seu registro do retorno podia pertencer"),
                               estornados);
    if (!f.retorno) return std::nullopt;
    QList<qint64> contas;
    for (const TotalDoRetorno& t : f.arquivos)
        if (!contas.contains(t.conta_id)) contas << t.conta_id;
    if (contas.isEmpty())
        return d.recusa(MotivoBaixaAntiga::NenhumArquivo,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e nenhum total de retorno lançado perto do seu registro o pode conter (o "
                                           "seu arquivo pode ter parado antes de lançar): ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    // Files of several accounts: the account its row names is only the one the
    // remittance sent it from. Where nothing else refuses it, the user picks one of
    // them, every one listed, or none; the title is then that file's alone.
    if (contas.size() > 1 && arquivo != 0 &&
        std::any_of(f.arquivos.begin(), f.arquivos.end(), [&](const TotalDoRetorno& t) { return t.arquivo == arquivo; })) {
        p.daConta.emplace();
        for (const TotalDoRetorno& t : f.arquivos)
            if (t.arquivo == arquivo) p.daConta->append(t);
        contas = {p.daConta->first().conta_id};
        p.escolhido = true;
    }
    qsizetype nArquivos = 0;
    for (const TotalDoRetorno& t : f.arquivos) nArquivos += t.historico == kHistoricoBaixa;
    if (contas.size() > 1 && f.retorno->ligacao != LigacaoRetorno::SemTotais && f.resumos.isEmpty() &&
        nArquivos <= kArquivosNaPergunta)
        return perguntaDeVariasContas(d, p);
    // The title's own file may well stand: only which of those accounts holds it is
    // not known, and the bank's statement says it.
    if (contas.size() > 1)
        return d.recusa(MotivoBaixaAntiga::ArquivosDeVariasContas,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno podia ser de arquivos lançados em contas "
                                           "diferentes: ") +
                            listaArquivos(f.arquivos, f.nomesDasContas) + QStringLiteral(": ") + d.desfecho +
                            QStringLiteral(". No título: ") + d.doRegistro() +
                            QStringLiteral(". O arquivo do título pode estar de pé, mas nada diz em qual dessas contas "
                                           "ele entrou: confira no extrato do banco em que conta o título foi pago e, "
                                           "para desfazer a baixa, lance o estorno no livro caixa dessa conta."));
    if (f.retorno->ligacao == LigacaoRetorno::SemTotais)
        return d.recusa(MotivoBaixaAntiga::EntreRegistrosSemTotais,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno está entre registros que nenhum arquivo "
                                           "lançou: podia ser de uma aplicação do retorno que parou antes de lançar os "
                                           "totais, ou de qualquer destes arquivos: ") +
                            listaArquivos(f.arquivos, f.nomesDasContas) + QStringLiteral(": ") + d.desfecho +
                            QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    p.conta = contas.first();
    return std::nullopt;
}

// The account proposed must be a real one, no total naming no title that could hold the
// settlement reversed, and a bank return's row still in the log.
std::optional<BaixaAntiga> contaDaProposta(const Decisao& d, const Proposta& p) {
    const QString como = p.origem == OrigemBaixaAntiga::RetornoBanco ? QStringLiteral(" pelo retorno do banco")
                         : p.origem == OrigemBaixaAntiga::Recompra   ? QStringLiteral(" por recompra")
                                                                     : QString();
    if (p.conta == 0)
        return d.recusa(MotivoBaixaAntiga::SemConta,
                        QStringLiteral("Este título foi baixado") + como +
                            QStringLiteral(" antes da atualização do sistema e não diz em que conta a baixa entrou: ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    if (!d.f.resumos.isEmpty()) return d.resumoEstornado();
    // Settled by the return, its row gone from the log: no file says where its money went,
    // nor whether its application posted at all.
    if (p.origem == OrigemBaixaAntiga::RetornoBanco && !d.f.retorno)
        return d.recusa(MotivoBaixaAntiga::SemRegistroDoRetorno,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno não está mais no registro do programa do "
                                           "banco: nenhum arquivo diz em que conta a baixa entrou, nem se a sua "
                                           "aplicação lançou os totais: ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    return std::nullopt;
}

// The parts of the row to book back. A row of the return asked about: of its late interest
// and discount, only what a total of some file it could belong to can hold beside the shares
// that file's other rows prove (an application stopped between its totals wrote none of the
// rest); none where no total can. A part some of those files can hold and others cannot is
// refused on an undo: booked or left out, either may leave the account wrong by it.
struct PartesDoRegistro {
    Moeda mora, desconto;
    QString deixadas;  // the parts left out, said in the question
};
std::variant<PartesDoRegistro, BaixaAntiga> partesDoRegistro(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    const auto algumArquivoLancou = [&](int h) {
        return !p.dosArquivos || std::any_of(propostos.begin(), propostos.end(),
                                             [h](const TotalDoRetorno& t) { return t.historico == h; });
    };
    PartesDoRegistro pr;
    QStringList incertas;  // parts some of those files can hold and others cannot
    const auto deixada = [&](int h, Moeda parte) {
        if (parte == Moeda{} || !p.dosArquivos) return parte;
        const ParteDoPerguntado c = parteDoPerguntado(propostos, f.partesDosOutros, f.candidatos, h, parte);
        if (c == ParteDoPerguntado::Lancada || (c == ParteDoPerguntado::Incerta && !d.estorno)) return parte;
        const bool mora = h == kHistoricoMora;
        const QString nome = mora ? QStringLiteral("mora") : QStringLiteral("desconto");
        const QString aParte = (mora ? QStringLiteral("a mora de ") : QStringLiteral("o desconto de ")) +
                               MostraMoeda(parte) + QStringLiteral(" do título");
        if (c == ParteDoPerguntado::Incerta) {
            incertas << aParte;
            return Moeda{};
        }
        const QString naoVolta = mora ? QStringLiteral("não é estornada. ") : QStringLiteral("não é estornado. ");
        pr.deixadas += algumArquivoLancou(h)
                           ? QStringLiteral("Nenhum total de ") + nome + QStringLiteral(" desses arquivos pode conter ") +
                                 aParte + QStringLiteral(" além das partes que os outros títulos do arquivo provam: ") +
                                 (mora ? QStringLiteral("ela ") : QStringLiteral("ele ")) + naoVolta
                           : QStringLiteral("Nenhum desses arquivos lançou total de ") + nome + QStringLiteral(": ") +
                                 aParte + u' ' + naoVolta;
        return Moeda{};
    };
    pr.mora = deixada(kHistoricoMora, d.moraDoRegistro);
    // The older settlement by hand posted a discount only as a pair naming the title: with
    // no such line the discount was declined, and nothing of it is booked back.
    pr.desconto = deixada(kHistoricoDesconto,
                          f.doProgramaAntigo && r.origem == OrigemBaixaAntiga::Comum ? Moeda{} : r.desconto);
    if (incertas.isEmpty()) return pr;
    return d.recusa(
        MotivoBaixaAntiga::ParteIncerta,
        d.pagoPeloRetorno() +
            // Linked, its own file's total holds other titles' shares that are not known.
            (f.retorno->ligacao == LigacaoRetorno::Ligada
                 ? QStringLiteral(", e o seu registro do retorno está ligado ao seu arquivo: ") +
                       listaArquivos(propostos, f.nomesDasContas) + QStringLiteral(". O total desse arquivo pode conter ") +
                       incertas.join(QStringLiteral(" e ")) +
                       QStringLiteral(", mas as partes dos outros títulos nele não se sabem")
                 : QStringLiteral(", e o seu registro do retorno podia ser de qualquer destes arquivos: ") +
                       listaArquivos(propostos, f.nomesDasContas) +
                       QStringLiteral(". Só alguns deles lançaram um total que pode conter ") +
                       incertas.join(QStringLiteral(" e "))) +
            (incertas.size() == 1 ? QStringLiteral(", e nada diz se a baixa lançou essa parte: ")
                                  : QStringLiteral(", e nada diz se a baixa lançou essas partes: ")) +
            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + QStringLiteral(". Confira no extrato da ") +
            d.conta(p.conta) +
            QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta."));
}

// The draws as a matching. A Yes draws on the files it names that wrote a total of each kind
// it books, any of them (a pick on that file alone): what the program chose may stand on
// any, and is refused only where no attribution of every such draw keeps each file within
// what it posted. Sets each part's totals; `juntos`, what those files still hold together
// where something was given back from them.
std::optional<BaixaAntiga> tiradasDosArquivos(const Decisao& d, const Proposta& p, const PartesDoRegistro& pr,
                                              BaixaAntiga& b, QString& juntos) {
    const FatosBaixaAntiga& f = d.f;
    if (!d.estorno || !p.dosArquivos) return std::nullopt;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    QList<qint64> ordem;
    for (const TotalDoRetorno& t : propostos)
        if (!ordem.contains(t.arquivo)) ordem << t.arquivo;
    std::sort(ordem.begin(), ordem.end());
    const auto totalDe = [&](qint64 arquivo, int h) -> const TotalDoRetorno* {
        for (const TotalDoRetorno& t : propostos)
            if (t.arquivo == arquivo && t.historico == h) return &t;
        return nullptr;
    };
    QList<qint64> comTodos;  // the files with a total of every kind it books
    for (const qint64 arquivo : ordem)
        if (std::all_of(b.partes.begin(), b.partes.end(),
                        [&](const ParteAntiga& pa) { return totalDe(arquivo, pa.historico) != nullptr; }))
            comTodos << arquivo;
    QList<TiradaMovel> novas;
    for (ParteAntiga& pa : b.partes) {
        pa.possiveis.clear();
        for (const qint64 arquivo : comTodos) pa.possiveis << totalDe(arquivo, pa.historico)->caixa_id;
        novas << tiradaDe(pa.lancado, pa.possiveis);
    }
    const auto juntas = [&] {
        QStringList r;
        for (const ParteAntiga& pa : b.partes) r << nomeDaParte(pa.historico) + u' ' + MostraMoeda(aindaCabe(f, pa.possiveis));
        return r.join(QStringLiteral(", "));
    };
    if (comTodos.isEmpty() || !cabem(f, novas)) {
        QStringList quais;
        for (const qint64 arquivo : ordem)
            for (const ParteAntiga& pa : b.partes)
                if (const TotalDoRetorno* t = totalDe(arquivo, pa.historico))
                    quais << descreveDevolvido(*t, f.devolvidos, f.nomesDasContas);
        // A pick: that file alone, and the bank's statement may show another.
        if (p.escolhido)
            return d.recusa(MotivoBaixaAntiga::EscolhidoJaDevolveu,
                            d.pagoPeloRetorno() +
                                QStringLiteral(", e o arquivo escolhido já devolveu o que lançou: não tem mais para "
                                               "devolver este título, e nenhum arquivo devolve mais do que lançou: ") +
                                quais.join(QStringLiteral("; ")) + QStringLiteral(": ") + d.desfecho +
                                QStringLiteral(". No título: ") + partes(d.r.valor, pr.mora, pr.desconto) +
                                QStringLiteral(". Se o extrato do banco mostrar que o título foi pago em outro dos "
                                               "arquivos da lista, escolha esse arquivo de novo."));
        return d.recusa(MotivoBaixaAntiga::NemJuntosCabem,
                        d.maisQueOLancado(QStringLiteral("nem juntos os arquivos a que o seu registro do retorno podia "
                                                         "pertencer têm ainda ") +
                                              partes(d.r.valor, pr.mora, pr.desconto) +
                                              QStringLiteral(" para devolver: têm ") + juntas() + QStringLiteral(" (") +
                                              quais.join(QStringLiteral("; ")) + u')',
                                          p.conta));
    }
    // One total it can be on: as fixed as a pick.
    for (ParteAntiga& pa : b.partes)
        if (pa.possiveis.size() == 1) pa.total = pa.possiveis.takeFirst();
    // Something already given back from them: the question says what they hold together.
    const bool algoDevolvido = std::any_of(b.partes.begin(), b.partes.end(), [&](const ParteAntiga& pa) {
        return std::any_of(pa.possiveis.begin(), pa.possiveis.end(), [&](qint64 t) { return f.devolvidos.contains(t); });
    });
    if (algoDevolvido && !p.escolhido)
        juntos = QStringLiteral("Juntos, esses arquivos têm ainda para devolver: ") + juntas() + QStringLiteral(". ");
    return std::nullopt;
}

// The older bank return and repurchase left the row's account as it was: the user says
// whether it holds the money.
BaixaAntiga perguntaDaConta(const Decisao& d, const Proposta& p, const PartesDoRegistro& pr, BaixaAntiga b,
                            const QString& juntos) {
    const FatosBaixaAntiga& f = d.f;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    const QString como = p.origem == OrigemBaixaAntiga::RetornoBanco ? QStringLiteral(" pelo retorno do banco")
                         : p.origem == OrigemBaixaAntiga::Recompra   ? QStringLiteral(" por recompra")
                                                                     : QString();
    qsizetype arquivos = 0;
    for (const TotalDoRetorno& t : propostos) arquivos += t.historico == kHistoricoBaixa;
    const QString deQuem = !p.dosArquivos   ? QStringLiteral(", a conta do título")
                           : arquivos == 1 ? QStringLiteral(", a conta em que esse arquivo lançou o total")
                                           : QStringLiteral(", a conta em que esses arquivos lançaram o total");
    b.mensagem = QStringLiteral("Este título foi baixado") + como +
                 QStringLiteral(" antes da atualização do sistema, e os lançamentos dessa baixa não dizem em que conta "
                                "ela entrou. ") +
                 descreveArquivos(f.arquivos, f.nomesDasContas, f.devolvidos) + juntos +
                 // Past the span of a file's payments, a reversed total of that account is
                 // not taken to hold it, but the user is told before saying Yes.
                 (d.estorno && !f.alemDoPrazo.isEmpty()
                      ? QStringLiteral("Atenção: no livro caixa, um total de retorno da ") + d.conta(p.conta) +
                            QStringLiteral(" lançado mais de %1 dias depois do pagamento, que podia conter esta baixa, "
                                           "já foi estornado: ")
                                .arg(kDiasRetornoSemLigacao) +
                            descreveResumos(f.alemDoPrazo, f.nomesDasContas) + QStringLiteral(". ")
                      : QString()) +
                 (d.estorno ? pr.deixadas + QStringLiteral("Estornar da ") + d.conta(p.conta) + deQuem +
                                  QStringLiteral(": ") + partes(d.r.valor, pr.mora, pr.desconto) + u'?'
                            : QStringLiteral("Lançar a mora na ") + d.conta(p.conta) + deQuem + u'?');
    return Decisao::termina(b, FimBaixaAntiga::Pergunta,
                            p.origem == OrigemBaixaAntiga::Recompra ? MotivoBaixaAntiga::PerguntaDaRecompra
                                                                    : MotivoBaixaAntiga::PerguntaDaConta);
}

}  // namespace

BaixaAntiga DecideBaixaAntiga(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, qint64 arquivo) {
    const Decisao d(f, acao);
    // The facts: the title's own lines, reversed, or saying what it posted.
    if (auto b = linhaEstornada(d)) return *b;
    if (auto b = pelasLinhas(d)) return *b;
    // Link or question: the row is all there is; a bank return's link says where its money
    // went, or the files it could be are asked about.
    Proposta p = propostaDoRegistro(d);
    if (p.origem == OrigemBaixaAntiga::RetornoBanco) {
        if (auto b = pelaLigacao(d, p)) return *b;
        if (auto b = pelosArquivos(d, p, arquivo)) return *b;
    }
    if (auto b = contaDaProposta(d, p)) return *b;
    // The parts: what of the row's late interest and discount to book back.
    auto partesOuRecusa = partesDoRegistro(d, p);
    if (auto* recusa = std::get_if<BaixaAntiga>(&partesOuRecusa)) return *recusa;
    const PartesDoRegistro& pr = std::get<PartesDoRegistro>(partesOuRecusa);
    BaixaAntiga b;
    b.conta_id = p.conta;
    // The return posted its totals unsigned into whatever account, account 1 too.
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, d.r.valor}, std::pair{kHistoricoMora, pr.mora},
                               std::pair{kHistoricoDesconto, -pr.desconto}})
        if (v != Moeda{})
            b.partes.append({h, p.origem == OrigemBaixaAntiga::RetornoBanco ? v : ComSinalDaConta(v, p.conta)});
    if (p.origem == OrigemBaixaAntiga::Comum) return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ValorDoRegistro);
    // The draws as a matching over the files it could be.
    QString juntos;
    if (auto recusa = tiradasDosArquivos(d, p, pr, b, juntos)) return *recusa;
    // The booking: a pick among files of several accounts was the question; else the user
    // says whether the account holds it.
    if (p.escolhido) return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ArquivoEscolhido);
    return perguntaDaConta(d, p, pr, b, juntos);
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
    // The older total it draws on (or the totals it could be on), locked by the caller with
    // the totals the draws the program chose reach from them: those draws attributed again
    // with it, and the sums written.
    if (e.totalAntigo != 0 || !e.totaisPossiveis.isEmpty()) {
        const qint64 onde = e.totalAntigo != 0 ? e.totalAntigo : e.totaisPossiveis.first();
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, valor) "
                                    "VALUES (?, ?, ?, ?)"),
                     {id64(g.primeiraLinha), id64(onde), id64(e.digitacao_id), quantia(absoluto(linha))});
        // Its sum with it, as the draws now read: they are read again only where the two differ.
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_totais_devolvidos (caixa_total_id, valor) VALUES (?, ?) ON "
                                    "DUPLICATE KEY UPDATE valor = valor + VALUES(valor)"),
                     {id64(onde), quantia(absoluto(linha))});
        if (e.totalAntigo == 0) {
            // Every total it could be on, once, in one statement.
            QVariantList v;
            QStringList marcas;
            QSet<qint64> vistos;
            for (const qint64 t : e.totaisPossiveis)
                if (!vistos.contains(t)) {
                    vistos.insert(t);
                    v << id64(g.primeiraLinha) << id64(t);
                    marcas << QStringLiteral("(?, ?)");
                }
            db::executar(strConn,
                         QStringLiteral("INSERT INTO cnab_devolvidos_possiveis (caixa_estorno_id, caixa_total_id) VALUES ") +
                             marcas.join(QStringLiteral(", ")),
                         v);
        }
        AtribuiTiradasDeNovo(TotaisDasTiradas(e.totalAntigo != 0 ? QList<qint64>{e.totalAntigo} : e.totaisPossiveis));
    }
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

const QString kSemDocumento = QStringLiteral(
    "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0");

}  // namespace

QList<ResumoAntigoEstornado> TotaisAntigosEstornados(const AvancoAtualizacao& avanco) {
    QList<ResumoAntigoEstornado> r;
    const qint64 marco = std::max<qint64>(MarcoDasLinhas(), 0);
    if (avanco) avanco(0, marco);
    if (marco == 0) return r;
    // In ranges of the lines below the mark, each through the index of the marks: a loaded
    // server leaves the window told within a range.
    db::FaixasPorTempo faixas(0, marco, 50000);
    for (qint64 de, ate; faixas.proxima(de, ate);) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), "
                           "e.historico_id, COALESCE(s.caixa_id, 0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED), "
                           "e.cnab = 1, TRIM(COALESCE(e.docto, '')) FROM caixa_nova c JOIN entradas e ON c.entrada_id "
                           "= e.entrada_id LEFT JOIN caixa_nova s ON s.estorna_caixa_id = c.caixa_id AND s.caixa_id "
                           "<> c.caixa_id WHERE c.estornado = ? AND c.caixa_id >= ? AND c.caixa_id < ? AND "
                           "c.estorna_caixa_id IS NULL AND e.historico_id IN (25, 13, 17) AND ") +
                kSemDocumento + QStringLiteral(" ORDER BY c.caixa_id"),
            {kEstornadoNoCaixa, id64(de), id64(ate)});
        while (q.next()) {
            ResumoAntigoEstornado e;
            e.caixa_id = q.value(0).toLongLong();
            e.conta_id = q.value(1).toLongLong();
            e.data = q.value(2).toDate();
            e.valor = Moeda{q.value(3).toLongLong()};
            e.historico = q.value(4).toInt();
            e.estorno_caixa_id = q.value(5).toLongLong();
            e.estorno = Moeda{q.value(6).toLongLong()};
            e.doRetorno = q.value(7).toInt() != 0;
            e.docto = q.value(8).toString();
            r.append(e);
        }
        if (avanco) avanco(ate, marco);
    }
    return r;
}

namespace {

// A stored link as a row gives it, from column `de`: its kind, account and the keys of its
// totals of value, late interest and discount (0: none).
TotaisDoRetorno ligacaoLida(const QSqlQuery& q, int de) {
    TotaisDoRetorno t;
    t.ligacao = static_cast<LigacaoRetorno>(q.value(de).toInt());
    t.conta_id = q.value(de + 1).toLongLong();
    for (const auto& [coluna, h] :
         {std::pair{de + 2, kHistoricoBaixa}, std::pair{de + 3, kHistoricoMora}, std::pair{de + 4, kHistoricoDesconto}})
        if (const qint64 id = q.value(coluna).toLongLong(); id != 0) {
            TotalDoRetorno x;
            x.caixa_id = id;
            x.conta_id = t.conta_id;
            x.historico = h;
            t.totais.append(x);
        }
    return t;
}

} // namespace

QMap<qint64, TotaisDoRetorno> LigacoesAnteriores(const QString& tabela) {
    QMap<qint64, TotaisDoRetorno> r;
    if (db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                            "DATABASE() AND table_name = ?"),
                    {tabela})
            .toLongLong() == 0)
        return r;
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT cnab_id, ligacao, COALESCE(conta_id, 0), COALESCE(caixa_valor_id, "
                                              "0), COALESCE(caixa_mora_id, 0), COALESCE(caixa_desconto_id, 0) FROM ") +
                                   tabela + QStringLiteral(" WHERE ligacao = 0"));
    while (q.next()) r.insert(q.value(0).toLongLong(), ligacaoLida(q, 1));
    return r;
}

QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                                         const QMap<qint64, TotaisDoRetorno>& anteriores,
                                                         const AvancoAtualizacao& avanco, const QString& comoLigadas,
                                                         bool perguntavaPelaConta) {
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
    // Return totals that some titles' certain links make up whole hold no other title.
    QMap<qint64, QSet<qint64>> ligados;  // total -> the titles linked to it
    {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT COALESCE(caixa_valor_id, 0), COALESCE(caixa_mora_id, 0), "
                                                           "COALESCE(caixa_desconto_id, 0), digitacao_id FROM "
                                                           "cnab_ligacoes WHERE ligacao = 0 AND inteira = 1"));
        while (q.next())
            for (int i = 0; i < 3; ++i)
                if (q.value(i).toLongLong() != 0) ligados[q.value(i).toLongLong()].insert(q.value(3).toLongLong());
    }
    // A day's totals by hand of an account could hold a title undone since only where the
    // titles still settled by hand there on that day do not make up all of them.
    std::map<std::pair<qint64, qint64>, Moeda> faltaNoDia;
    const auto falta = [&](qint64 conta, const QDate& dia) {
        const auto chave = std::pair{conta, dia.toJulianDay()};
        if (auto f = faltaNoDia.find(chave); f != faltaNoDia.end()) return f->second;
        const Moeda totais{db::escalar(strConn,
                                       QStringLiteral("SELECT CAST(COALESCE(SUM(ABS(c.valor)), 0) * 10000 AS SIGNED) FROM "
                                                      "caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                                                      "c.conta_id = ? AND c.data_lanc = ? AND c.caixa_id < ? AND "
                                                      "c.estorna_caixa_id IS NULL AND e.historico_id = 25 AND e.cnab = 0 "
                                                      "AND TRIM(e.docto) = 'AUTO' AND ") +
                                           kSemDocumento,
                                       {id64(conta), dia, id64(marco)})
                               .toLongLong()};
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED), COUNT(*) FROM digitacao WHERE "
                           "conta_id = ? AND baixa = ? AND baixado <> 0 AND tipo_baixa NOT IN (0, 3, 4, 5)"),
            {id64(conta), dia});
        q.next();
        // A cent of rounding per title still settled there.
        const Moeda f = totais - Moeda{q.value(0).toLongLong()} + Moeda{q.value(1).toLongLong() * kUmCentavo};
        faltaNoDia[chave] = f;
        return f;
    };
    const qint64 total = static_cast<qint64>(desfeitos.size());
    qint64 feito = 0;
    if (avanco) avanco(0, total);
    QElapsedTimer desdeOAviso;
    desdeOAviso.start();
    for (const auto& [titulo, desfeito] : desfeitos) {
        ++feito;
        // Told by time: a busy server answers a hundred titles slower than a quiet one.
        if (avanco && desdeOAviso.elapsed() >= db::FaixasPorTempo::kAlvoMs) {
            avanco(feito, total);
            desdeOAviso.restart();
        }
        const LinhasAntigas& estornado = desfeito.linhas;
        TituloEstornadoDuasVezes t;
        t.digitacao_id = titulo;
        t.estornado = estornado;
        QDate entrada;
        qint64 cnabDoTitulo = 0;  // the row its undo went by
        qint64 contaDoTitulo = 0;  // the account the remittance sent it from
        {
            QSqlQuery d = db::executar(
                strConn, QStringLiteral("SELECT docto, data_digitacao, COALESCE(cnab_id, 0), COALESCE(conta_id, 0) FROM "
                                        "digitacao WHERE digitacao_id = ?"),
                {id64(titulo)});
            if (d.next()) {
                t.docto = d.value(0).toString().trimmed();
                entrada = d.value(1).toDate();
                cnabDoTitulo = d.value(2).toLongLong();
                contaDoTitulo = d.value(3).toLongLong();
            }
        }
        QSet<qint64> vistos;
        const auto junta = [&](QList<ResumoAntigoEstornado>& em, const ResumoAntigoEstornado& e) {
            if (!vistos.contains(e.caixa_id)) {
                vistos.insert(e.caixa_id);
                em.append(e);
            }
        };
        // The row no longer says how it was settled: a title the bank return paid has its
        // paid occurrences in `cnab`, each with the totals the sums linked it to.
        struct PagoNoRetorno {
            qint64 cnab_id = 0;
            QDate pago;
            std::optional<TotaisDoRetorno> totais;
        };
        QList<PagoNoRetorno> pagamentos;
        {
            QSqlQuery p = db::executar(
                strConn,
                QStringLiteral("SELECT c.cnab_id, DATE(c.retorno_data), l.ligacao, COALESCE(l.conta_id, 0), "
                               "COALESCE(l.caixa_valor_id, 0), COALESCE(l.caixa_mora_id, 0), "
                               "COALESCE(l.caixa_desconto_id, 0), ") +
                    kPartesDaLigacao.arg(QStringLiteral("l")) +
                    QStringLiteral(" FROM cnab c LEFT JOIN cnab_ligacoes l ON l.cnab_id = c.cnab_id AND l.digitacao_id "
                                   "= c.digitacao_id WHERE c.digitacao_id = ? AND c.retorno LIKE '06%' AND "
                                   "c.retorno_data IS NOT NULL ORDER BY c.cnab_id"),
                {id64(titulo)});
            while (p.next()) {
                PagoNoRetorno n{p.value(0).toLongLong(), p.value(1).toDate(), std::nullopt};
                if (!p.value(2).isNull()) {
                    n.totais = ligacaoLida(p, 2);
                    leParteDaLigacao(*n.totais, p, 7);
                }
                pagamentos.append(n);
            }
        }
        const auto ids = [](const TotaisDoRetorno& x) {
            QList<qint64> r;
            for (const TotalDoRetorno& t : x.totais) r << t.caixa_id;
            std::sort(r.begin(), r.end());
            return r;
        };
        QList<qint64> contasDaOutra;  // the file's account and the title's, for outraConta
        // The row the undo went by, as the rule as it is now decides it: linked, or the files
        // it could belong to (each by its accounts and totals, through the keys of its lines).
        for (const PagoNoRetorno& p : pagamentos) {
            if (p.cnab_id != cnabDoTitulo) continue;
            const bool ligadoAgora = p.totais && p.totais->ligacao == LigacaoRetorno::Ligada;
            QSet<qint64> contasAgora;
            bool estornadoAgora = false, moraAgora = false, descontoAgora = false;
            if (ligadoAgora) {
                contasAgora.insert(p.totais->conta_id);
            } else if (p.totais) {
                QSqlQuery a = db::executar(
                    strConn,
                    QStringLiteral("SELECT a.conta_id, COALESCE(MAX(v.estornado IN (?, ?) OR m.estornado IN (?, ?) OR "
                                   "d.estornado IN (?, ?)), 0), MAX(a.caixa_mora_id IS NOT NULL), "
                                   "MAX(a.caixa_desconto_id IS NOT NULL) FROM cnab_arquivos a LEFT JOIN caixa_nova v ON "
                                   "v.caixa_id = a.caixa_valor_id LEFT JOIN caixa_nova m ON m.caixa_id = "
                                   "a.caixa_mora_id LEFT JOIN caixa_nova d ON d.caixa_id = a.caixa_desconto_id WHERE "
                                   "a.cnab_id = ? GROUP BY a.conta_id"),
                    {kEstornadoNoCaixa, kEstornadoAmbiguo, kEstornadoNoCaixa, kEstornadoAmbiguo, kEstornadoNoCaixa,
                     kEstornadoAmbiguo, id64(p.cnab_id)});
                while (a.next()) {
                    contasAgora.insert(a.value(0).toLongLong());
                    estornadoAgora = estornadoAgora || a.value(1).toInt() != 0;
                    moraAgora = moraAgora || a.value(2).toInt() != 0;
                    descontoAgora = descontoAgora || a.value(3).toInt() != 0;
                }
            }
            // What its undo booked of its late interest and discount, where the rule as it is
            // now would not book that: linked, its share of its file's total as proven (not
            // proven, it asks), or none where the file wrote no such total; not linked, none
            // that no file it could belong to wrote.
            Moeda mora, desconto;
            std::optional<QList<TotalDoRetorno>> arquivosAgora;  // its files' totals, read where needed
            QMap<qint64, std::optional<Moeda>> outrosAgora;
            QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos> candidatosAgora;
            for (const LinhasAntigas::Conta& c : estornado.contas) {
                mora += absoluto(c.mora);
                desconto += absoluto(c.desconto);
            }
            for (const auto& [h, estornadaAssim] : {std::pair{kHistoricoMora, mora}, std::pair{kHistoricoDesconto, desconto}}) {
                if (!p.totais) break;
                const QString nome = h == kHistoricoMora ? QStringLiteral("mora") : QStringLiteral("desconto");
                const QString estornada = QStringLiteral("estornado com %1 de ").arg(nome) + MostraMoeda(estornadaAssim);
                if (!ligadoAgora) {
                    if (estornadaAssim == Moeda{}) continue;
                    if (!(h == kHistoricoMora ? moraAgora : descontoAgora)) {
                        t.partesNaoConfirmadas << estornada +
                                                      QStringLiteral(", e nenhum arquivo a que o seu registro do retorno "
                                                                     "podia pertencer lançou total de ") +
                                                      nome;
                        continue;
                    }
                    if (!arquivosAgora) {
                        arquivosAgora = arquivosDoPago(titulo);
                        outrosAgora = partesDosOutros(titulo, *arquivosAgora);
                        candidatosAgora = candidatosDosArquivos(titulo, *arquivosAgora);
                    }
                    const ParteDoPerguntado c =
                        parteDoPerguntado(*arquivosAgora, outrosAgora, candidatosAgora, h, estornadaAssim);
                    const QString essa =
                        (h == kHistoricoMora ? QStringLiteral("essa ") : QStringLiteral("esse ")) + nome;
                    if (c == ParteDoPerguntado::NaoLancada)
                        t.partesNaoConfirmadas << estornada + QStringLiteral(", e nenhum total de ") + nome +
                                                      QStringLiteral(" dos arquivos a que o seu registro do retorno "
                                                                     "podia pertencer pode conter ") +
                                                      essa +
                                                      QStringLiteral(" além das partes que os outros títulos do arquivo "
                                                                     "provam");
                    else if (c == ParteDoPerguntado::Incerta)
                        t.partesNaoConfirmadas << estornada + QStringLiteral(", e só alguns dos arquivos a que o seu "
                                                                             "registro do retorno podia pertencer "
                                                                             "lançaram um total de ") +
                                                      nome + QStringLiteral(" que pode conter ") + essa +
                                                      (h == kHistoricoMora ? QStringLiteral(": nada diz se o seu arquivo a lançou")
                                                                           : QStringLiteral(": nada diz se o seu arquivo o lançou"));
                    continue;
                }
                const bool temTotal = std::any_of(p.totais->totais.begin(), p.totais->totais.end(),
                                                  [h](const TotalDoRetorno& x) { return x.historico == h; });
                const bool provada = p.totais->partes & (h == kHistoricoMora ? kMoraProvada : kDescontoProvado);
                const Moeda doArquivo = h == kHistoricoMora ? p.totais->moraParte : p.totais->descontoParte;
                if (!temTotal) {
                    if (estornadaAssim != Moeda{})
                        t.partesNaoConfirmadas << estornada + QStringLiteral(", e o seu arquivo não lançou total de ") + nome;
                } else if (!provada) {
                    t.partesNaoConfirmadas << estornada +
                                                  QStringLiteral(", e a sua parte no total de %1 do seu arquivo não se "
                                                                 "pode provar")
                                                      .arg(nome);
                } else if (estornadaAssim != doArquivo) {
                    t.partesNaoConfirmadas << estornada +
                                                  QStringLiteral(", e a sua parte no total de %1 do seu arquivo é ")
                                                      .arg(nome) +
                                                  MostraMoeda(doArquivo);
                }
            }
            // An earlier link of it, where the rule as it is now would not have booked the title
            // back from the account it was booked back from: linked to totals of another
            // account, or not linked and its files of other accounts (or of several, or none),
            // or one of them reversed. Its totals, as the ledger has them.
            // Linked, its value booked back with no question from its file's account while its
            // row names another: the title's own account now makes that a question. A release
            // that asked so already booked it back so only on a Yes.
            if (!perguntavaPelaConta && ligadoAgora && contaDoTitulo != 0 && contaDoTitulo != p.totais->conta_id &&
                std::any_of(estornado.contas.begin(), estornado.contas.end(), [&](const LinhasAntigas::Conta& c) {
                    return c.conta_id == p.totais->conta_id && c.valor != Moeda{};
                })) {
                t.outraConta = QStringLiteral("desfeito sem pergunta da %1, pela ligação ao seu arquivo, e o título é da "
                                              "%2, pela qual a remessa o enviou");
                contasDaOutra = {p.totais->conta_id, contaDoTitulo};
            }
            const auto antes = anteriores.find(p.cnab_id);
            if (antes == anteriores.end()) continue;
            if (ligadoAgora && ids(*p.totais) == ids(*antes)) continue;
            QSet<qint64> daUndo;
            for (const LinhasAntigas::Conta& c : estornado.contas)
                if (c.valor != Moeda{}) daUndo.insert(c.conta_id);
            if (!estornadoAgora && daUndo.size() == 1 && contasAgora == daUndo) continue;
            const QList<qint64> deles = ids(*antes);
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT caixa_id, conta_id, data_lanc, CAST(valor * 10000 AS SIGNED), estornado FROM "
                               "caixa_nova WHERE caixa_id IN (") +
                    db::Marcadores(deles.size()) + QStringLiteral(") ORDER BY caixa_id"),
                QVariantList(deles.begin(), deles.end()));
            while (q.next()) t.ligacaoNaoConfirmada.append(resumoLido(q));
            t.comoLigado = comoLigadas;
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
                            if (e.caixa_id == x.caixa_id) junta(t.resumos, e);
                    }
                    continue;
                }
                // Not linked: a return total no other titles' links make up whole, dated from
                // the payment date, within the span in any account, past it in the account it
                // was booked back from.
                const auto deOutros = [&](qint64 total) {
                    const auto l = ligados.find(total);
                    return l != ligados.end() && !l->contains(titulo);
                };
                for (const ResumoAntigoEstornado& e : estornados)
                    if (e.doRetorno && !deOutros(e.caixa_id) && e.data >= p.pago &&
                        (e.data <= p.pago.addDays(kDiasRetornoSemLigacao) || e.conta_id == c.conta_id) &&
                        totalCabe(e.historico, e.valor, parteDe(e.historico)))
                        junta(t.resumos, e);
            }
            if (!pagamentos.isEmpty()) continue;
            // By hand or by repurchase: a total of the account it was booked back from,
            // between the title's entry and its undo. A repurchase's total names the title;
            // totals by hand hold it only on a day whose titles still settled there fall
            // short of them.
            const QDate de = entrada.isValid() ? entrada : QDate(1900, 1, 1), ate = desfeito.ate.at(c.conta_id);
            for (const ResumoAntigoEstornado& e : estornados) {
                if (e.doRetorno || e.historico != kHistoricoBaixa || e.conta_id != c.conta_id || e.data < de ||
                    ate < e.data)
                    continue;
                if (e.docto.compare(QStringLiteral("AUTO"), Qt::CaseInsensitive) != 0) {
                    if (!t.docto.isEmpty() && e.docto == t.docto) junta(t.resumos, e);
                    continue;
                }
                if (!(absoluto(e.valor) + Moeda{kUmCentavo} < valor) && !(falta(e.conta_id, e.data) < valor))
                    junta(t.resumos, e);
            }
        }
        if (t.resumos.isEmpty() && t.ligacaoNaoConfirmada.isEmpty() && t.partesNaoConfirmadas.isEmpty() &&
            t.outraConta.isEmpty())
            continue;
        const auto porId = [](const ResumoAntigoEstornado& a, const ResumoAntigoEstornado& b) {
            return a.caixa_id < b.caixa_id;
        };
        std::sort(t.resumos.begin(), t.resumos.end(), porId);
        std::sort(t.ligacaoNaoConfirmada.begin(), t.ligacaoNaoConfirmada.end(), porId);
        QList<qint64> contas;
        for (const LinhasAntigas::Conta& c : estornado.contas) contas << c.conta_id;
        for (const ResumoAntigoEstornado& e : t.resumos) contas << e.conta_id;
        for (const ResumoAntigoEstornado& e : t.ligacaoNaoConfirmada) contas << e.conta_id;
        contas << contasDaOutra;
        t.nomesDasContas = nomesDasContas(contas);
        if (!t.outraConta.isEmpty())
            t.outraConta = t.outraConta.arg(nomeDaConta(t.nomesDasContas, contasDaOutra[0]),
                                            nomeDaConta(t.nomesDasContas, contasDaOutra[1]));
        r.append(t);
    }
    if (avanco && total > 0) avanco(total, total);
    return r;
}

QString DescreveTituloEstornadoDuasVezes(const TituloEstornadoDuasVezes& t) {
    QStringList contas;
    for (const LinhasAntigas::Conta& c : t.estornado.contas)
        contas << nomeDaConta(t.nomesDasContas, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
    QString d = QStringLiteral("título %1").arg(t.digitacao_id) +
                (t.docto.isEmpty() ? QString() : QStringLiteral(" (") + t.docto + u')') +
                QStringLiteral(": estornado da ") + contas.join(QStringLiteral("; da "));
    if (!t.resumos.isEmpty())
        d += QStringLiteral("; no livro caixa: ") + descreveResumos(t.resumos, t.nomesDasContas);
    if (!t.ligacaoNaoConfirmada.isEmpty()) {
        QStringList totais;
        for (const ResumoAntigoEstornado& e : t.ligacaoNaoConfirmada)
            totais << QStringLiteral("lançamento %1 de %2 na ")
                              .arg(e.caixa_id)
                              .arg(e.data.toString(QStringLiteral("dd/MM/yyyy"))) +
                          nomeDaConta(t.nomesDasContas, e.conta_id) + QStringLiteral(", ") + MostraMoeda(e.valor);
        d += QStringLiteral("; ligado ") + t.comoLigado + QStringLiteral(" aos totais ") +
             totais.join(QStringLiteral(", ")) +
             QStringLiteral(", que a ordem em que o retorno os gravou não confirma");
    }
    if (!t.partesNaoConfirmadas.isEmpty()) d += QStringLiteral("; ") + t.partesNaoConfirmadas.join(QStringLiteral("; "));
    if (!t.outraConta.isEmpty()) d += QStringLiteral("; ") + t.outraConta;
    return d;
}

QString ComoFoiEstornado(const TituloEstornadoDuasVezes& t) {
    QStringList como;
    if (!t.resumos.isEmpty()) como << QStringLiteral("duas vezes");
    if (!t.ligacaoNaoConfirmada.isEmpty())
        como << QStringLiteral("pelos totais de um arquivo que a ordem do retorno não confirma");
    const auto com = [&](const QString& nome) {
        return std::any_of(t.partesNaoConfirmadas.begin(), t.partesNaoConfirmadas.end(), [&](const QString& p) {
            return p.startsWith(QStringLiteral("estornado com ") + nome + u' ');
        });
    };
    const bool mora = com(QStringLiteral("mora")), desconto = com(QStringLiteral("desconto"));
    if (mora || desconto)
        como << QStringLiteral("com ") +
                    (mora && desconto ? QStringLiteral("mora e desconto")
                     : mora           ? QStringLiteral("mora")
                                      : QStringLiteral("desconto")) +
                    QStringLiteral(" que o seu arquivo não confirma");
    if (!t.outraConta.isEmpty()) como << QStringLiteral("sem pergunta da conta do seu arquivo, e o título é de outra conta");
    return QStringLiteral("baixa estornada ") + como.join(QStringLiteral(" e "));
}

QString AvisaTitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                        const QMap<qint64, TotaisDoRetorno>& anteriores,
                                        const AvancoAtualizacao& avanco,
                                        const QString& comoLigadas, bool perguntavaPelaConta) {
    const QList<TituloEstornadoDuasVezes> titulos =
        TitulosEstornadosDuasVezes(estornados, anteriores, avanco, comoLigadas, perguntavaPelaConta);
    if (titulos.isEmpty()) return {};
    QStringList linhas;
    for (const TituloEstornadoDuasVezes& t : titulos) {
        const QString d = DescreveTituloEstornadoDuasVezes(t);
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: ") + ComoFoiEstornado(t) + QStringLiteral(", ") + d);
        if (linhas.size() < kDuasVezesNaMensagem) linhas << d + u'.';
    }
    const qsizetype n = titulos.size();
    QString texto =
        QStringLiteral("Estes títulos foram estornados pelos dados do título depois da atualização anterior, mas um "
                       "lançamento que podia conter a sua baixa já tinha sido estornado no livro caixa antes dela, ou "
                       "foram estornados dos totais de um arquivo do retorno aos quais uma versão anterior os ligou ") +
        comoLigadas +
        QStringLiteral(": a baixa pode ter voltado duas vezes, ou de uma conta que não a recebeu, ou com mora ou "
                       "desconto que o seu arquivo não lançou. Confira cada um e corrija com um lançamento no livro "
                       "caixa:\n") +
        linhas.join(u'\n');
    // A screenful: the rest is in the activity log, one line a title.
    if (n > linhas.size())
        texto += QStringLiteral("\n... e mais %1 títulos. A lista completa, com os %2, está no log de atividades: "
                                "Acessórios › Gravar Log em arquivo, pedindo pelo menos %3 transações.")
                     .arg(n - linhas.size())
                     .arg(n)
                     .arg(n + 50);
    return texto;
}

}  // namespace quelvar

namespace quelvar {

namespace {

// The return totals of `conta` of kind `historico` written before `antes` and dated by
// `data` (the file that paid it was applied before the reversal), the latest 64, each as
// large as `valor`, not reversed in the cash book: where an older reversal of a row the
// older log lost could have drawn.
QList<qint64> totaisDoPeriodo(qint64 conta, int historico, const QDate& data, qint64 antes, Moeda valor) {
    QList<qint64> r;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                       "e.cnab = 1 AND e.historico_id = ? AND c.conta_id = ? AND c.digitacao_id = 0 AND c.caixa_id < ? "
                       "AND c.data_lanc <= ? AND CAST(ABS(c.valor) * 10000 AS SIGNED) + ? >= ? AND "
                       "c.estornado NOT IN (?, ?) ORDER BY c.caixa_id DESC LIMIT 64"),
        {historico == kHistoricoEstorno ? kHistoricoBaixa : historico, id64(conta), id64(antes),
         data, kUmCentavo, valor.dezmilesimos, kEstornadoNoCaixa,
         kEstornadoAmbiguo});
    while (q.next()) r.prepend(q.value(0).toLongLong());
    return r;
}

// A reversal of a title's part to record as a draw.
struct EstornoLido {
    qint64 caixa_id = 0, titulo = 0, conta = 0;
    int historico = 0;
    Moeda valor;      // unsigned
    qint64 cnab = 0;  // the occurrence it undid; 0: read through the title's key
    QDate data;
    bool perdida = false;  // the older program's reversal of an occurrence the older log lost
};
using Avisa = std::function<void(qint64 feito, qint64 total)>;

// The older program's own reversals of the value of a title its return settled (the
// Estornar and the returned cheque, 28 naming the title): each gave that occurrence's
// money back from the account, as an undo since does. Per occurrence, the first live
// one after its file's first total and before the title's next occurrence's, with the
// late interest and discount the same Estornar reversed (the row's then: late interest
// received since may have grown it, so each takes no more than its totals hold); before
// the title's first occurrence the log kept, each live one, of an occurrence it lost. Not
// yet recorded. The titles' lines read in sets.
QList<EstornoLido> estornosDoProgramaAnterior(qint64 marco, const Avisa& avisa) {
    QList<EstornoLido> linhas;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT l.digitacao_id, l.cnab_id, COALESCE(l.caixa_valor_id, (SELECT MIN(a.caixa_valor_id) "
                       "FROM cnab_arquivos a WHERE a.cnab_id = l.cnab_id), 0) AS primeiro FROM cnab_ligacoes l "
                       "WHERE l.digitacao_id > 0 AND EXISTS (SELECT 1 FROM caixa_nova c JOIN entradas e ON "
                       "e.entrada_id = c.entrada_id WHERE c.digitacao_id = l.digitacao_id AND c.caixa_id < ? AND "
                       "e.historico_id = ?) HAVING primeiro > 0 ORDER BY l.digitacao_id, primeiro"),
        {id64(marco), kHistoricoEstorno});
    QList<std::tuple<qint64, qint64, qint64>> ocorrencias;  // title, occurrence, its first total
    while (q.next())
        ocorrencias.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
    q.finish();
    // A title the older return settled (its row names a `cnab` row) none of whose
    // occurrences the log kept: every reversal of it is of one the log lost.
    q = db::executar(strConn,
                     QStringLiteral("SELECT d.digitacao_id FROM digitacao d WHERE d.cnab_id > 0 AND NOT EXISTS "
                                    "(SELECT 1 FROM cnab_ligacoes l WHERE l.digitacao_id = d.digitacao_id) AND "
                                    "EXISTS (SELECT 1 FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                                    "c.entrada_id WHERE c.digitacao_id = d.digitacao_id AND c.caixa_id < ? AND "
                                    "e.historico_id = ?)"),
                     {id64(marco), kHistoricoEstorno});
    while (q.next()) ocorrencias.append({q.value(0).toLongLong(), 0, marco});
    q.finish();
    std::sort(ocorrencias.begin(), ocorrencias.end(), [](const auto& a, const auto& b) {
        return std::pair{std::get<0>(a), std::get<2>(a)} < std::pair{std::get<0>(b), std::get<2>(b)};
    });
    struct LinhaDoTitulo {
        qint64 caixa_id = 0, conta = 0;
        int historico = 0;
        Moeda valor;  // signed, as it moved the account
        QDate data;
        bool viva = false, registrada = false;
    };
    constexpr qsizetype kTitulosPorVez = 256;
    for (qsizetype de = 0; de < ocorrencias.size();) {
        QVariantList ids;
        qsizetype ate = de;
        while (ate < ocorrencias.size() && ids.size() < kTitulosPorVez) {
            const qint64 t = std::get<0>(ocorrencias[ate]);
            ids << id64(t);
            while (ate < ocorrencias.size() && std::get<0>(ocorrencias[ate]) == t) ++ate;
        }
        QHash<qint64, QList<LinhaDoTitulo>> doTitulo;
        {
            ids << id64(marco) << kEstornadoNoCaixa << kEstornadoAmbiguo;
            QSqlQuery r = db::executar(
                strConn,
                QStringLiteral("SELECT c.digitacao_id, c.caixa_id, c.conta_id, e.historico_id, CAST(c.valor * 10000 "
                               "AS SIGNED), c.data_lanc, c.estornado NOT IN (?, ?), EXISTS (SELECT 1 FROM "
                               "cnab_devolvidos v WHERE v.caixa_estorno_id = c.caixa_id) OR EXISTS (SELECT 1 FROM "
                               "cnab_devolvidos_possiveis p WHERE p.caixa_estorno_id = c.caixa_id) FROM caixa_nova c "
                               "JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                    db::Marcadores(ids.size() - 3) +
                    QStringLiteral(") AND c.caixa_id < ? ORDER BY c.digitacao_id, c.caixa_id"),
                [&] {
                    // The markers' order: the two marks first, then the titles and the mark.
                    QVariantList v{kEstornadoNoCaixa, kEstornadoAmbiguo};
                    v.append(ids.mid(0, ids.size() - 3));
                    v << id64(marco);
                    return v;
                }());
            while (r.next())
                doTitulo[r.value(0).toLongLong()].append({r.value(1).toLongLong(), r.value(2).toLongLong(),
                                                           r.value(3).toInt(), Moeda{r.value(4).toLongLong()},
                                                           r.value(5).toDate(), r.value(6).toInt() != 0,
                                                           r.value(7).toInt() != 0});
        }
        // The late interest and discount the same Estornar reversed: the lines naming the
        // title right after it (no more than two, before `limite`), on its day and account,
        // of a reversal's sign.
        const auto partesDoEstorno = [&](const QList<LinhaDoTitulo>& ls, qsizetype k, qint64 limite, qint64 titulo,
                                         qint64 cnab, bool perdida) {
            const LinhaDoTitulo& estorno = ls[k];
            int anterior = kHistoricoEstorno;
            for (qsizetype m = k + 1; m < ls.size() && m <= k + 2 && ls[m].caixa_id < limite; ++m) {
                const LinhaDoTitulo& p = ls[m];
                const int h = p.historico;
                const Moeda v = ComSinalDaConta(p.valor, estorno.conta);
                // It writes the value, then the late interest, then the discount.
                const bool naOrdem = h == kHistoricoDesconto ? anterior != kHistoricoDesconto
                                                             : h == kHistoricoMora && anterior == kHistoricoEstorno;
                const bool doEstorno = naOrdem && p.conta == estorno.conta && p.data == estorno.data &&
                                       (h == kHistoricoMora ? v < Moeda{} : Moeda{} < v);
                if (!doEstorno) break;
                anterior = h;
                if (p.viva && !p.registrada)
                    linhas.append({p.caixa_id, titulo, estorno.conta, h, absoluto(v), cnab, estorno.data, perdida});
            }
        };
        for (qsizetype i = de; i < ate; ++i) {
            const auto& [titulo, cnab, primeiro] = ocorrencias[i];
            const QList<LinhaDoTitulo> ls = doTitulo.value(titulo);
            const bool primeiraDoTitulo = i == de || std::get<0>(ocorrencias[i - 1]) != titulo;
            // Before the first occurrence the log kept: occurrences it lost.
            if (primeiraDoTitulo)
                for (qsizetype k = 0; k < ls.size() && ls[k].caixa_id < primeiro; ++k) {
                    const LinhaDoTitulo& l = ls[k];
                    if (l.historico != kHistoricoEstorno || !l.viva) continue;
                    if (!l.registrada)
                        linhas.append({l.caixa_id, titulo, l.conta, kHistoricoEstorno, absoluto(l.valor), 0, l.data,
                                       true});
                    partesDoEstorno(ls, k, primeiro, titulo, 0, true);
                }
            if (cnab == 0) continue;
            const qint64 limite =
                i + 1 < ate && std::get<0>(ocorrencias[i + 1]) == titulo ? std::get<2>(ocorrencias[i + 1]) : marco;
            const auto k = std::find_if(ls.begin(), ls.end(), [&](const LinhaDoTitulo& l) {
                return l.historico == kHistoricoEstorno && l.caixa_id > primeiro && l.caixa_id < limite && l.viva;
            });
            if (k == ls.end()) continue;
            if (!k->registrada)
                linhas.append({k->caixa_id, titulo, k->conta, kHistoricoEstorno, absoluto(k->valor), cnab, k->data});
            partesDoEstorno(ls, k - ls.begin(), limite, titulo, cnab, false);
        }
        de = ate;
        avisa(de, ocorrencias.size() * 2);
    }
    return linhas;
}

// The pairs the undos of older settlements wrote since the upgrade naming a title (they
// name themselves), not yet recorded, in the order they were written.
void estornosDesdeAAtualizacao(qint64 marco, QList<EstornoLido>& linhas) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id, c.digitacao_id, c.conta_id, e.historico_id, CAST(ABS(c.valor) * 10000 AS "
                       "SIGNED) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.caixa_id >= ? "
                       "AND c.estorna_caixa_id = c.caixa_id AND c.digitacao_id > 0 AND e.historico_id IN (?, ?, ?) AND "
                       "NOT EXISTS (SELECT 1 FROM cnab_devolvidos v WHERE v.caixa_estorno_id = c.caixa_id) AND NOT "
                       "EXISTS (SELECT 1 FROM cnab_devolvidos_possiveis p WHERE p.caixa_estorno_id = c.caixa_id) "
                       "ORDER BY c.caixa_id"),
        {id64(marco), kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto});
    while (q.next())
        linhas.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toInt(),
                       Moeda{q.value(4).toLongLong()}});
}

// What the draws fixed on a total took, as recorded (this step adds what it records).
QHash<qint64, Moeda> tiradoFixo() {
    QHash<qint64, Moeda> tirado;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT v.caixa_total_id, CAST(SUM(v.valor) * 10000 AS SIGNED) FROM cnab_devolvidos v "
                                "WHERE NOT EXISTS (SELECT 1 FROM cnab_devolvidos_possiveis p WHERE "
                                "p.caixa_estorno_id = v.caixa_estorno_id) GROUP BY v.caixa_total_id"));
    while (q.next()) tirado.insert(q.value(0).toLongLong(), Moeda{q.value(1).toLongLong()});
    return tirado;
}

// A total's account and amount, unsigned, each read once.
class TotaisLidos {
public:
    std::optional<std::pair<qint64, Moeda>> operator()(qint64 id) {
            if (const auto i = lidos.constFind(id); i != lidos.cend()) return *i;
            QSqlQuery q = db::executar(
                strConn, QStringLiteral("SELECT conta_id, CAST(ABS(valor) * 10000 AS SIGNED) FROM caixa_nova WHERE caixa_id = ?"),
                {id64(id)});
            std::optional<std::pair<qint64, Moeda>> r;
            if (q.next()) r = std::pair{q.value(0).toLongLong(), Moeda{q.value(1).toLongLong()}};
            lidos.insert(id, r);
            return r;
    }

private:
    QHash<qint64, std::optional<std::pair<qint64, Moeda>>> lidos;
};

// The draws version 15 made where the program chose the file (an asked row whose files
// went into one account, or an older reversal of an unlinked row): kept on every file of
// that account the row could be, as those made from here on. Gives the totals whose draws
// are to be attributed again.
QList<qint64> abreAsEscolhasAnteriores(qint64 marco, QHash<qint64, Moeda>& tirado) {
    QList<qint64> tocados;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT DISTINCT v.caixa_estorno_id, v.caixa_total_id, a.cnab_id, a.conta_id, CASE WHEN "
                       "a.caixa_valor_id = v.caixa_total_id THEN 0 WHEN a.caixa_mora_id = v.caixa_total_id THEN 1 "
                       "ELSE 2 END, (SELECT COUNT(DISTINCT o.conta_id) FROM cnab_arquivos o WHERE o.cnab_id = "
                       "a.cnab_id) FROM cnab_devolvidos v JOIN cnab_ligacoes l ON l.digitacao_id = v.digitacao_id "
                       "AND l.ligacao <> 0 JOIN cnab_arquivos a ON a.cnab_id = l.cnab_id AND v.caixa_total_id IN "
                       "(a.caixa_valor_id, a.caixa_mora_id, a.caixa_desconto_id) WHERE NOT EXISTS (SELECT 1 FROM "
                       "cnab_devolvidos_possiveis p WHERE p.caixa_estorno_id = v.caixa_estorno_id) ORDER BY "
                       "v.caixa_estorno_id, a.cnab_id"));
    QList<std::tuple<qint64, qint64, qint64, qint64, int>> escolhidas;  // line, total, occurrence, account, kind
    qint64 anterior = 0;
    while (q.next()) {
        const qint64 linha = q.value(0).toLongLong();
        // A pick among files of several accounts is the user's: it stays.
        if (linha == anterior || (linha >= marco && q.value(5).toLongLong() > 1)) continue;
        anterior = linha;
        escolhidas.append({linha, q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                           q.value(4).toInt()});
    }
    q.finish();
    for (const auto& [linha, t, cnab, conta, coluna] : escolhidas) {
        static const char* const colunas[] = {"caixa_valor_id", "caixa_mora_id", "caixa_desconto_id"};
        QSqlQuery a = db::executar(
            strConn, QStringLiteral("SELECT %1 FROM cnab_arquivos WHERE cnab_id = ? AND conta_id = ? AND %1 IS NOT "
                                    "NULL ORDER BY %1")
                         .arg(QLatin1String(colunas[coluna])),
            {id64(cnab), id64(conta)});
        QList<qint64> possiveis;
        while (a.next()) possiveis << a.value(0).toLongLong();
        if (possiveis.size() < 2) continue;
        for (const qint64 p : possiveis)
            db::executar(strConn, QStringLiteral("INSERT IGNORE INTO cnab_devolvidos_possiveis (caixa_estorno_id, "
                                                 "caixa_total_id) VALUES (?, ?)"),
                         {id64(linha), id64(p)});
        tirado[t] -= Moeda{db::escalar(strConn,
                                       QStringLiteral("SELECT CAST(SUM(valor) * 10000 AS SIGNED) FROM cnab_devolvidos "
                                                      "WHERE caixa_estorno_id = ? AND caixa_total_id = ?"),
                                       {id64(linha), id64(t)})
                               .toLongLong()};
        tocados << possiveis;
    }
    return tocados;
}

// One reversal recorded: a linked row's on its file's total of that kind (the older
// program's taking no more than the total still holds); an asked row's, or an older
// reversal of an unlinked row or of one the log lost, as a draw the program chose over every
// total it could be on; none where no total can take it.
void registraEstorno(const EstornoLido& l, TotaisLidos& total, QHash<qint64, Moeda>& tirado, QList<qint64>& tocados) {
    const int coluna = l.historico == kHistoricoMora ? 1 : l.historico == kHistoricoDesconto ? 2 : 0;
    qint64 escolhido = 0;
    QList<qint64> possiveis;
    if (!l.perdida) {
        // The occurrence of the older return its undo read: through the row's cnab_id, as the
        // undo reads it; where the row was paid again since, its last one of the older log.
        const QString colunas = QStringLiteral(
            "SELECT l.cnab_id, l.ligacao, COALESCE(l.caixa_valor_id, 0), COALESCE(l.caixa_mora_id, 0), "
            "COALESCE(l.caixa_desconto_id, 0) FROM ");
        QSqlQuery q =
            l.cnab != 0
                ? db::executar(strConn, colunas + QStringLiteral("cnab_ligacoes l WHERE l.cnab_id = ?"), {id64(l.cnab)})
                : db::executar(strConn,
                               colunas + QStringLiteral("digitacao d JOIN cnab_ligacoes l ON l.cnab_id = d.cnab_id AND "
                                                        "l.digitacao_id = d.digitacao_id WHERE d.digitacao_id = ?"),
                               {id64(l.titulo)});
        if (!q.next()) {
            if (l.cnab != 0) return;
            q = db::executar(strConn,
                             colunas + QStringLiteral("cnab k JOIN cnab_ligacoes l ON l.cnab_id = k.cnab_id AND "
                                                      "l.digitacao_id = k.digitacao_id WHERE k.digitacao_id = ? ORDER "
                                                      "BY l.cnab_id DESC LIMIT 1"),
                             {id64(l.titulo)});
            if (!q.next()) return;
        }
        const qint64 cnab = q.value(0).toLongLong();
        if (q.value(1).toInt() == static_cast<int>(LigacaoRetorno::Ligada)) {
            // Linked: its file's total of that kind, where it was booked back from the file's account.
            const qint64 id = q.value(2 + coluna).toLongLong();
            if (id != 0)
                if (const auto t = total(id); t && t->first == l.conta) escolhido = id;
        }
        q.finish();
        if (escolhido == 0) {
            // Asked, or an older reversal of an unlinked row: any file it could belong to that
            // went into the account it was booked back from.
            QSqlQuery a = db::executar(
                strConn,
                QStringLiteral("SELECT caixa_valor_id, COALESCE(caixa_mora_id, 0), COALESCE(caixa_desconto_id, 0) "
                               "FROM cnab_arquivos WHERE cnab_id = ? AND conta_id = ? ORDER BY caixa_valor_id"),
                {id64(cnab), id64(l.conta)});
            while (a.next())
                if (const qint64 id = a.value(coluna).toLongLong(); id != 0) possiveis << id;
        }
        // Given back from an account none of its files went into (a row reopened from another
        // account), it draws on none: no file's account gave that money back.
    } else {
        possiveis = totaisDoPeriodo(l.conta, l.historico, l.data, l.caixa_id, l.valor);
    }
    if (possiveis.size() == 1 && l.cnab == 0 && !l.perdida) escolhido = possiveis.takeFirst();
    if (escolhido != 0) {
        // The older program's reversal takes what the total still holds, no more: what it
        // gave back beyond is the older program's, and no undo since is named for it.
        Moeda valor = l.valor;
        if (l.cnab != 0) {
            const auto t = total(escolhido);
            const Moeda resta = t ? t->second - tirado.value(escolhido) : Moeda{};
            if (!(Moeda{} < resta)) return;
            if (resta < valor) valor = resta;
        }
        tirado[escolhido] += valor;
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, "
                                    "valor) VALUES (?, ?, ?, ?)"),
                     {id64(l.caixa_id), id64(escolhido), id64(l.titulo), quantia(valor)});
        tocados << escolhido;
        return;
    }
    if (possiveis.isEmpty()) return;
    // A draw the program chose: on any of them, attributed below with the others.
    for (const qint64 p : possiveis)
        db::executar(strConn, QStringLiteral("INSERT IGNORE INTO cnab_devolvidos_possiveis (caixa_estorno_id, "
                                             "caixa_total_id) VALUES (?, ?)"),
                     {id64(l.caixa_id), id64(p)});
    db::executar(strConn,
                 QStringLiteral("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, valor) "
                                "VALUES (?, ?, ?, ?)"),
                 {id64(l.caixa_id), id64(possiveis.first()), id64(l.titulo), quantia(l.valor)});
    tocados << possiveis;
}

// The draws the program chose, attributed again where any was added: by the totals that
// reach each other through them.
void atribuiDeNovoOsTocados(const QList<qint64>& tocados, qint64 marco, const std::function<void()>& passo) {
    QHash<qint64, qint64> pai;
    const std::function<qint64(qint64)> raiz = [&](qint64 t) {
        qint64 r = t;
        while (pai.value(r, r) != r) r = pai.value(r);
        while (pai.value(t, t) != r) {
            const qint64 p = pai.value(t);
            pai[t] = r;
            t = p;
        }
        return r;
    };
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT caixa_estorno_id, caixa_total_id FROM "
                                                       "cnab_devolvidos_possiveis ORDER BY caixa_estorno_id"));
    qint64 linha = -1, primeiro = 0;
    QSet<qint64> todos;
    while (q.next()) {
        const qint64 t = q.value(1).toLongLong();
        todos.insert(t);
        if (q.value(0).toLongLong() != linha) {
            linha = q.value(0).toLongLong();
            primeiro = t;
        }
        const qint64 a = raiz(primeiro), b = raiz(t);
        if (a != b) pai[b] = a;
    }
    q.finish();
    QMap<qint64, QList<qint64>> grupos;
    for (const qint64 t : todos) grupos[raiz(t)] << t;
    QSet<qint64> feitos;
    for (const qint64 t : tocados) {
        const qint64 r = raiz(t);
        if (feitos.contains(r)) continue;
        feitos.insert(r);
        QList<qint64> componente = grupos.value(r, {t});
        std::sort(componente.begin(), componente.end());
        AtribuiTiradasDeNovo(componente, marco);
        passo();
    }
}

// A row for every total a link or a question can draw on, and the sums of the draws.
void escreveAsSomas() {
    for (const char* coluna : {"caixa_valor_id", "caixa_mora_id", "caixa_desconto_id"})
        for (const char* tabela : {"cnab_ligacoes", "cnab_arquivos"})
            db::executar(strConn, QStringLiteral("INSERT IGNORE INTO cnab_totais_devolvidos (caixa_total_id) SELECT "
                                                 "DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                      .arg(QLatin1String(coluna), QLatin1String(tabela)));
    db::executar(strConn, QStringLiteral("INSERT IGNORE INTO cnab_totais_devolvidos (caixa_total_id) SELECT DISTINCT "
                                         "caixa_total_id FROM cnab_devolvidos_possiveis"));
    db::executar(strConn, QStringLiteral("INSERT IGNORE INTO cnab_totais_devolvidos (caixa_total_id) SELECT DISTINCT "
                                         "caixa_total_id FROM cnab_devolvidos"));
    db::executar(strConn, QStringLiteral("UPDATE cnab_totais_devolvidos s SET valor = COALESCE((SELECT SUM(v.valor) FROM "
                                         "cnab_devolvidos v WHERE v.caixa_total_id = s.caixa_total_id), 0)"));
}

// Every total given back more than it posted, with the titles that drew on it: each in the
// activity log, and the closing message's text (empty when none).
QString nomeiaOsExcedidos(qint64 marco) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_lanc, e.historico_id, CAST(ABS(c.valor) * 10000 AS SIGNED), "
                       "CAST(SUM(v.valor) * 10000 AS SIGNED) FROM cnab_devolvidos v JOIN caixa_nova c ON c.caixa_id = "
                       "v.caixa_total_id JOIN entradas e ON e.entrada_id = c.entrada_id GROUP BY c.caixa_id, c.conta_id, "
                       "c.data_lanc, e.historico_id, c.valor HAVING SUM(v.valor) > ABS(c.valor) + 0.01 ORDER BY c.caixa_id"));
    QList<std::tuple<TotalDoRetorno, Moeda>> excedidos;
    QList<qint64> contas;
    while (q.next()) {
        TotalDoRetorno t;
        t.caixa_id = q.value(0).toLongLong();
        t.conta_id = q.value(1).toLongLong();
        t.data = q.value(2).toDate();
        t.historico = q.value(3).toInt();
        t.valor = Moeda{q.value(4).toLongLong()};
        excedidos.append({t, Moeda{q.value(5).toLongLong()}});
        contas << t.conta_id;
    }
    q.finish();
    if (excedidos.isEmpty()) return {};
    QList<qint64> ids;
    for (const auto& [t, v] : excedidos) ids << t.caixa_id;
    db::Transacao leitura(strConn);
    const QMap<qint64, FatosBaixaAntiga::Devolvido> devolvidos = devolvidosDe(ids, marco);
    leitura.commit();
    const QMap<qint64, QString> nomes = nomesDasContas(contas);
    QStringList lista;
    for (const auto& [t, v] : excedidos) {
        const QString d = descreveDevolvido(t, devolvidos, nomes);
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: arquivo do retorno que devolveu mais do que lançou, ") +
                      d);
        if (lista.size() < kDuasVezesNaMensagem) lista << d + u'.';
    }
    QString texto = QStringLiteral("Os estornos feitos desde a atualização devolveram destes totais do retorno do banco "
                                   "anterior a ela mais do que eles lançaram: confira cada um no extrato da sua conta e "
                                   "corrija com um lançamento no livro caixa:\n") +
                    lista.join(u'\n');
    if (excedidos.size() > lista.size())
        texto += QStringLiteral("\n... e mais %1. A lista completa está no log de atividades: Acessórios › Gravar Log em "
                                "arquivo.")
                     .arg(excedidos.size() - lista.size());
    return texto;
}

}  // namespace

QString RegistraDevolvidosDosTotaisAntigos(const AvancoAtualizacao& avanco, bool nomeiaExcedidos) {
    const qint64 marco = std::max<qint64>(MarcoDasLinhas(), 0);
    if (marco == 0) {
        if (avanco) avanco(0, 0);
        return {};
    }
    // The window is told at least every quarter of a second, however the work is shared.
    QElapsedTimer relogio;
    relogio.start();
    qint64 avisado = -1000;
    const Avisa avisa = [&](qint64 feito, qint64 total) {
        if (!avanco || relogio.elapsed() - avisado < 250) return;
        avisado = relogio.elapsed();
        avanco(feito, total);
    };
    // One transaction: a start cut short records nothing, and the next records it all.
    db::Transacao tr(strConn);
    // The reversals not yet recorded: the older program's, then the undos' since.
    QList<EstornoLido> linhas = estornosDoProgramaAnterior(marco, avisa);
    estornosDesdeAAtualizacao(marco, linhas);
    QHash<qint64, Moeda> tirado = tiradoFixo();
    TotaisLidos total;
    QList<qint64> tocados = abreAsEscolhasAnteriores(marco, tirado);
    qint64 feitas = 0;
    const qint64 aFazer = linhas.size();
    for (const EstornoLido& l : linhas) {
        avisa(aFazer + feitas, aFazer * 2);
        ++feitas;
        registraEstorno(l, total, tirado, tocados);
    }
    atribuiDeNovoOsTocados(tocados, marco, [&] { avisa(aFazer * 2 - 1, aFazer * 2); });
    escreveAsSomas();
    tr.commit();
    if (avanco) avanco(aFazer * 2, aFazer * 2);
    if (!nomeiaExcedidos) return {};
    return nomeiaOsExcedidos(marco);
}

QString AvisaEstornadosDepoisDaPerguntaDeVariasContas(const QString& anteriores) {
    const qint64 marco = MarcoDasLinhas();
    if (marco <= 0) return {};
    struct Estornado {
        qint64 titulo = 0;
        QString docto;
        qint64 cnab_id = 0;
        bool ligadoAgora = false;
        qint64 totalAgora = 0;
    };
    QList<Estornado> estornados;
    {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT d.digitacao_id, TRIM(COALESCE(d.docto, '')), d.cnab_id, COALESCE(n.ligacao, 1), "
                           "COALESCE(n.caixa_valor_id, 0) FROM ") +
                anteriores +
                QStringLiteral(" v JOIN digitacao d ON d.digitacao_id = v.digitacao_id AND d.cnab_id = v.cnab_id LEFT "
                               "JOIN cnab_ligacoes n ON n.cnab_id = v.cnab_id AND n.digitacao_id = v.digitacao_id WHERE "
                               "v.ligacao <> 0 AND EXISTS (SELECT 1 FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                               "c.entrada_id WHERE c.digitacao_id = d.digitacao_id AND c.estorna_caixa_id = c.caixa_id "
                               "AND c.caixa_id >= ? AND e.historico_id = ?) ORDER BY d.digitacao_id"),
            {id64(marco), kHistoricoEstorno});
        while (q.next())
            estornados.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(),
                               q.value(3).toInt() == static_cast<int>(LigacaoRetorno::Ligada), q.value(4).toLongLong()});
    }
    QStringList linhas;
    qsizetype n = 0;
    for (const Estornado& e : estornados) {
        // What its undos of older lines booked back, by account.
        LinhasAntigas desfeito;
        {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT c.conta_id, e.historico_id, CAST(SUM(c.valor) * 10000 AS SIGNED) FROM caixa_nova c "
                               "JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id = ? AND "
                               "c.estorna_caixa_id = c.caixa_id AND c.caixa_id >= ? AND e.historico_id IN (?, ?, ?) "
                               "GROUP BY c.conta_id, e.historico_id ORDER BY c.conta_id"),
                {id64(e.titulo), id64(marco), kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto});
            while (q.next()) {
                const qint64 conta = q.value(0).toLongLong();
                if (desfeito.contas.isEmpty() || desfeito.contas.last().conta_id != conta)
                    desfeito.contas.append(LinhasAntigas::Conta{conta});
                LinhasAntigas::Conta& c = desfeito.contas.last();
                const Moeda v = absoluto(Moeda{q.value(2).toLongLong()});
                switch (q.value(1).toInt()) {
                case kHistoricoMora: c.mora += v; break;
                case kHistoricoDesconto: c.desconto += v; break;
                default: c.valor += v; break;
                }
            }
        }
        // Its files as the links now say: linked, its own; else every one it could be.
        QList<TotalDoRetorno> arquivos;
        {
            QSqlQuery q = e.ligadoAgora
                              ? db::executar(strConn,
                                             QStringLiteral("SELECT caixa_id, conta_id, data_lanc, CAST(valor * 10000 AS "
                                                            "SIGNED) FROM caixa_nova WHERE caixa_id = ?"),
                                             {id64(e.totalAgora)})
                              : db::executar(strConn,
                                             QStringLiteral("SELECT c.caixa_id, a.conta_id, c.data_lanc, CAST(c.valor * "
                                                            "10000 AS SIGNED) FROM cnab_arquivos a JOIN caixa_nova c ON "
                                                            "c.caixa_id = a.caixa_valor_id WHERE a.cnab_id = ? ORDER BY "
                                                            "c.caixa_id"),
                                             {id64(e.cnab_id)});
            while (q.next()) {
                TotalDoRetorno t;
                t.caixa_id = q.value(0).toLongLong();
                t.conta_id = q.value(1).toLongLong();
                t.data = q.value(2).toDate();
                t.valor = Moeda{q.value(3).toLongLong()};
                arquivos.append(t);
            }
        }
        QSet<qint64> contasDosArquivos;
        for (const TotalDoRetorno& t : arquivos) contasDosArquivos.insert(t.conta_id);
        const bool deOutraConta =
            e.ligadoAgora && std::any_of(desfeito.contas.begin(), desfeito.contas.end(), [&](const LinhasAntigas::Conta& c) {
                return c.valor != Moeda{} && !contasDosArquivos.contains(c.conta_id);
            });
        if (e.ligadoAgora ? !deOutraConta : contasDosArquivos.size() < 2) continue;
        QList<qint64> contas(contasDosArquivos.begin(), contasDosArquivos.end());
        for (const LinhasAntigas::Conta& c : desfeito.contas) contas << c.conta_id;
        const QMap<qint64, QString> nomes = nomesDasContas(contas);
        QStringList de;
        for (const LinhasAntigas::Conta& c : desfeito.contas)
            de << nomeDaConta(nomes, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
        const QString d = QStringLiteral("título %1").arg(e.titulo) +
                          (e.docto.isEmpty() ? QString() : QStringLiteral(" (") + e.docto + u')') +
                          QStringLiteral(": estornado da ") + de.join(QStringLiteral("; da ")) +
                          (e.ligadoAgora ? QStringLiteral("; ligado agora ao seu arquivo: ")
                                         : QStringLiteral("; podia ser de qualquer destes arquivos: ")) +
                          listaArquivos(arquivos, nomes);
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: estornado depois da pergunta sobre a conta, com "
                                     "arquivos de várias contas, ") +
                      d);
        ++n;
        if (linhas.size() < kDuasVezesNaMensagem) linhas << d + u'.';
    }
    if (linhas.isEmpty()) return {};
    QString texto = QStringLiteral("Estes títulos foram estornados depois da pergunta sobre a conta, e o seu registro do "
                                   "retorno podia ser de arquivos de várias contas: a baixa pode ter voltado de uma conta "
                                   "em que o dinheiro do título não entrou. Confira no extrato de cada conta em que "
                                   "arquivo o título foi pago e, se não foi na conta de que foi estornado, corrija com um "
                                   "lançamento no livro caixa:\n") +
                    linhas.join(u'\n');
    if (n > linhas.size())
        texto += QStringLiteral("\n... e mais %1 títulos. A lista completa está no log de atividades: Acessórios › "
                                "Gravar Log em arquivo.")
                     .arg(n - linhas.size());
    return texto;
}

}  // namespace quelvar
