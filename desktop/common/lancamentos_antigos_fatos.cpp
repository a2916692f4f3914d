// The undo's facts about a title settled before the mark: its older lines, its return's
// totals (linked, or the files its row could be), the totals naming no title that could hold
// it, and the draws on those totals, read under their locks in ascending key.
#include "lancamentos_antigos_interno.h"
#include "partes_retorno.h"
#include "tiradas_antigas.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace quelvar {

using namespace antigos_interno;

namespace {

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
// How far from a file's known rows a purged one of it could lie: rows of other files written
// in between.
constexpr qint64 kLinhasAoRedor = 64;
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

// Per title of `titulos`, the last line below the mark that reopened it (the older Estornar's
// or returned cheque's): a settlement the title stands in now came after it, and its file's
// totals after that.
QHash<qint64, qint64> ultimosEstornos(const QList<qint64>& titulos, qint64 marco) {
    QHash<qint64, qint64> r;
    QList<qint64> ids = titulos;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.removeAll(0);
    db::EmLotes(ids, [&](const QList<qint64>& parte) {
        const QString sql = QStringLiteral("SELECT c.digitacao_id, MAX(c.caixa_id) FROM caixa_nova c JOIN entradas e ON "
                                           "e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                            db::Marcadores(parte.size()) +
                            QStringLiteral(") AND c.caixa_id < ? AND e.historico_id = ? GROUP BY c.digitacao_id");
        QSqlQuery q = db::executar(strConn, sql,
                                   QVariantList(parte.begin(), parte.end()) << id64(marco) << kHistoricoEstorno);
        while (q.next()) r.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    });
    return r;
}

// Per file of `arquivos` an unlinked row could be (its title's, `proprio`, of `valor`, last
// reopened at line `reaberto`), what the other rows proven its own still stand settled by,
// their undos to draw on it: a row the link left among files only (no row near it able to have
// posted nothing) whose title stands settled by it and whose other files cannot be its (posted
// before its title was last reopened, or smaller than its value).
struct OsDoArquivo {
    qint64 total = 0;     // its value total, unsigned
    qint64 proprios = 0;  // what its own rows still stand settled by
    qsizetype linhas = 0;
};
struct LugarNosArquivos {
    QMap<qint64, OsDoArquivo> arquivos;
    qint64 seu = 0;  // the one file this row can be, by the same rule; 0: several
};
LugarNosArquivos lugarNosArquivos(qint64 proprio, Moeda valor, qint64 reaberto, const QList<TotalDoRetorno>& arquivos,
                                  qint64 marco) {
    LugarNosArquivos r;
    for (const TotalDoRetorno& t : arquivos)
        if (t.historico == kHistoricoBaixa) r.arquivos[t.arquivo].total = absoluto(t.valor).dezmilesimos;
    if (r.arquivos.isEmpty() || marco <= 0) return r;
    QVariantList ids;
    for (auto i = r.arquivos.cbegin(); i != r.arquivos.cend(); ++i) ids << id64(i.key());
    struct Outro {
        qint64 arquivo = 0, cnab = 0, titulo = 0, valor = -1;
        bool candidato = false;  // left among files only, its title settled by it now
    };
    QList<Outro> outros;
    {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT a.caixa_valor_id, l.cnab_id, l.digitacao_id, COALESCE(CAST(d.valor * 10000 AS "
                           "SIGNED), -1), l.ligacao = ? AND COALESCE(d.cnab_id = l.cnab_id AND d.baixado = 5 AND "
                           "d.tipo_baixa = 5, 0) FROM cnab_arquivos a JOIN cnab_ligacoes l ON l.cnab_id = a.cnab_id "
                           "AND l.ligacao <> 0 LEFT JOIN digitacao d ON d.digitacao_id = l.digitacao_id AND "
                           "l.digitacao_id > 0 WHERE a.caixa_valor_id IN (") +
                db::Marcadores(ids.size()) + QStringLiteral(") AND a.cnab_id <> ?"),
            QVariantList{static_cast<int>(LigacaoRetorno::Ambigua)} << ids << id64(proprio));
        while (q.next())
            outros.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                           q.value(3).toLongLong(), q.value(4).toInt() != 0});
    }
    // The files each could be, with their value totals; when its title was last reopened.
    QList<qint64> titulos, cnabs;
    for (const Outro& o : outros)
        if (o.candidato) {
            titulos << o.titulo;
            cnabs << o.cnab;
        }
    const QHash<qint64, qint64> reabertos = ultimosEstornos(titulos, marco);
    QHash<qint64, QList<std::pair<qint64, qint64>>> arquivosDe;  // per row, its files and their value totals
    std::sort(cnabs.begin(), cnabs.end());
    cnabs.erase(std::unique(cnabs.begin(), cnabs.end()), cnabs.end());
    db::EmLotes(cnabs, [&](const QList<qint64>& parte) {
        const QVariantList v(parte.begin(), parte.end());
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT a.cnab_id, a.caixa_valor_id, CAST(ABS(c.valor) * 10000 AS SIGNED) FROM cnab_arquivos a "
                           "JOIN caixa_nova c ON c.caixa_id = a.caixa_valor_id WHERE a.cnab_id IN (") +
                db::Marcadores(v.size()) + u')',
            v);
        while (q.next()) arquivosDe[q.value(0).toLongLong()].append({q.value(1).toLongLong(), q.value(2).toLongLong()});
    });
    // The one file of `seus` a row of `v` reopened at `depois` can be; 0: none or several.
    const auto unico = [](const QList<std::pair<qint64, qint64>>& seus, qint64 v, qint64 depois) {
        qint64 so = 0;
        for (const auto& [a, t] : seus)
            if (a > depois && t + kUmCentavo >= v) {
                if (so != 0) return qint64{0};
                so = a;
            }
        return so;
    };
    for (const Outro& o : outros) {
        OsDoArquivo& a = r.arquivos[o.arquivo];
        const qint64 so = o.candidato ? unico(arquivosDe.value(o.cnab), o.valor, reabertos.value(o.titulo, 0)) : 0;
        if (so == o.arquivo) {
            a.proprios += o.valor;
            ++a.linhas;
        }
    }
    QList<std::pair<qint64, qint64>> dele;
    for (auto i = r.arquivos.cbegin(); i != r.arquivos.cend(); ++i) dele.append({i.key(), i.value().total});
    r.seu = unico(dele, valor.dezmilesimos, reaberto);
    return r;
}

}  // namespace

}  // namespace quelvar

namespace quelvar::antigos_interno {

// The older lines of one document (`coluna` names its kind in caixa_nova) of the given
// histories, with the undos of them written since; only `conta` when not negative.
LinhasAntigas linhasAntigas(const QString& coluna, qint64 documento, const QList<int>& historicos, qint64 marco,
                            qint64 conta, qint64 depoisDe) {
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
}  // namespace quelvar::antigos_interno

namespace quelvar {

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
    qint64 reaberto = 0;  // the line that last reopened the title, where unlinked
    if (!totais && f.retorno) {
        if (f.retorno->ligacao == LigacaoRetorno::Ligada)
            f.arquivos = f.retorno->totais;  // its file, whose totals do not hold its parts as they stand
        else
            f.arquivos = arquivosDoPago(digitacao_id);
        if (f.retorno->ligacao != LigacaoRetorno::Ligada && !f.arquivos.isEmpty()) {
            // Settled now by its row, after the title was last reopened: no file posted before
            // that is its.
            reaberto = ultimosEstornos({digitacao_id}, marco).value(digitacao_id, 0);
            const qint64 proprio =
                db::escalar(strConn, QStringLiteral("SELECT COALESCE(cnab_id, 0) FROM digitacao WHERE digitacao_id = ?"),
                            {id64(digitacao_id)})
                    .toLongLong();
            QSet<qint64> fora;
            for (const TotalDoRetorno& t : f.arquivos)
                if (t.arquivo < reaberto) fora.insert(t.arquivo);
            // Where no row near it could have posted nothing, what a file's own rows will draw
            // on it is theirs: no other title's draw, this one's or one the program chose, takes it.
            if (f.retorno->ligacao == LigacaoRetorno::Ambigua) {
                const LugarNosArquivos l = lugarNosArquivos(proprio, r.valor, reaberto, f.arquivos, marco);
                const qint64 v = r.valor.dezmilesimos;
                for (auto i = l.arquivos.cbegin(); i != l.arquivos.cend(); ++i) {
                    const OsDoArquivo& a = i.value();
                    // Its own rows alone over what it posted: one of them posted nothing, and
                    // none is taken as proven.
                    if (a.proprios == 0 || a.proprios > a.total + kUmCentavo * a.linhas) continue;
                    // No place beside them: not its file where another could be. Where none
                    // other can, it or one of them posted nothing, and theirs is not proven.
                    if (!fora.contains(i.key()) && a.proprios + v > a.total + kUmCentavo * (a.linhas + 1)) {
                        if (i.key() == l.seu) continue;
                        fora.insert(i.key());
                    }
                    // Kept for them from any draw of another title.
                    f.reservas.insert(i.key(), a.proprios);
                }
            }
            QList<TotalDoRetorno> ficam;
            for (const TotalDoRetorno& t : f.arquivos) (fora.contains(t.arquivo) ? f.semLugar : ficam).append(t);
            f.arquivos = std::move(ficam);
        }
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
    for (const QList<TotalDoRetorno>* l : {totais ? &f.retorno->totais : &f.arquivos, &f.semLugar})
        for (const TotalDoRetorno& t : *l)
            if (depoisDe == 0 || t.caixa_id < depoisDe) depoisDe = t.caixa_id;
    // And those up to the line that last reopened it (the late interest and discount that
    // reversal gave back after it still count).
    depoisDe = std::max(depoisDe, reaberto);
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
        // A row the link left among files only, with its files known: its money is in one of
        // them, and a total of none of them holds nothing of it. Its files' own totals
        // reversed refuse it all the same (pelosArquivos).
        if (f.retorno && f.retorno->ligacao == LigacaoRetorno::Ambigua &&
            !(f.arquivos.isEmpty() && f.semLugar.isEmpty())) {
            QSet<qint64> seus;
            for (const QList<TotalDoRetorno>* l : {&f.arquivos, &f.semLugar})
                for (const TotalDoRetorno& t : *l) seus.insert(t.caixa_id);
            const auto deOutro = [&](const ResumoAntigoEstornado& x) { return !seus.contains(x.caixa_id); };
            f.resumos.removeIf(deOutro);
            f.alemDoPrazo.removeIf(deOutro);
        }
    }
    {
        QList<qint64> lidos;
        if (f.retorno)
            for (const TotalDoRetorno& t : f.retorno->totais) lidos << t.caixa_id;
        for (const TotalDoRetorno& t : f.arquivos)
            if (!lidos.contains(t.caixa_id)) lidos << t.caixa_id;
        f.travados = travaTotais(lidos, marco, f.devolvidos);
        const TiradasLidas t = LeTiradas(f.travados);
        f.folga = t.folga;
        f.moveis = t.moveis;
    }
    QList<qint64> contas{r.conta_id};
    for (const LinhasAntigas::Conta& c : f.linhas.contas) contas << c.conta_id;
    for (const ResumoAntigoEstornado& e : f.resumos) contas << e.conta_id;
    for (const ResumoAntigoEstornado& e : f.alemDoPrazo) contas << e.conta_id;
    if (f.retorno)
        for (const TotalDoRetorno& t : f.retorno->totais) contas << t.conta_id;
    for (const QList<TotalDoRetorno>* l : {&f.arquivos, &f.semLugar})
        for (const TotalDoRetorno& t : *l) contas << t.conta_id;
    f.nomesDasContas = nomesDasContas(contas);
    if (r.origem == OrigemBaixaAntiga::RetornoBanco && r.conta_id != 0 && r.baixa.isValid())
        f.contaDepoisDaBaixa =
            db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ? AND data_tr > ?"),
                        {id64(digitacao_id), r.baixa})
                .toLongLong() > 0;
    return f;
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
