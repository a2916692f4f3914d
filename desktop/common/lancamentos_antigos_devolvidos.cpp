// The upgrade's recording of what the undos since it, and the older program's own reversals
// before it, drew on each older return total; and its report of the titles an earlier release
// undid after asking which account.
#include "lancamentos_antigos_interno.h"
#include "log_geral.h"
#include "tiradas_antigas.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <QElapsedTimer>
#include <functional>
#include <tuple>

namespace quelvar {

using namespace antigos_interno;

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
// `ids` sorted, without repeats, a statement's worth at a time.
void emPartes(QList<qint64> ids, const std::function<void(const QVariantList&)>& faz) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    db::EmLotes(ids, [&](const QList<qint64>& parte) {
        QVariantList v;
        for (const qint64 id : parte) v << id64(id);
        faz(v);
    });
}

class TotaisLidos {
public:
    // Those of `ids` not read yet, read in sets.
    void leMuitos(QList<qint64> ids) {
        ids.removeIf([&](qint64 id) { return id == 0 || lidos.contains(id); });
        emPartes(ids, [&](const QVariantList& v) {
            for (const QVariant& id : v) lidos[id.toLongLong()].reset();  // none where caixa_nova has none
            QSqlQuery q = db::executar(strConn,
                                       QStringLiteral("SELECT caixa_id, conta_id, CAST(ABS(valor) * 10000 AS SIGNED) FROM "
                                                      "caixa_nova WHERE caixa_id IN (") +
                                           db::Marcadores(v.size()) + u')',
                                       v);
            while (q.next())
                lidos[q.value(0).toLongLong()] = std::pair{q.value(1).toLongLong(), Moeda{q.value(2).toLongLong()}};
        });
    }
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

// The files each occurrence could be, in the order of their value totals, read in sets.
class ArquivosLidos {
public:
    struct Arquivo {
        qint64 conta = 0;
        qint64 totais[3] = {0, 0, 0};  // value, late interest, discount; 0: none
    };
    void leMuitos(QList<qint64> cnabs) {
        cnabs.removeIf([&](qint64 c) { return c == 0 || lidos.contains(c); });
        emPartes(cnabs, [&](const QVariantList& v) {
            for (const QVariant& c : v) lidos.insert(c.toLongLong(), {});
            QSqlQuery a = db::executar(
                strConn,
                QStringLiteral("SELECT cnab_id, conta_id, caixa_valor_id, COALESCE(caixa_mora_id, 0), "
                               "COALESCE(caixa_desconto_id, 0) FROM cnab_arquivos WHERE cnab_id IN (") +
                    db::Marcadores(v.size()) + QStringLiteral(") ORDER BY cnab_id, caixa_valor_id"),
                v);
            while (a.next()) {
                Arquivo r;
                r.conta = a.value(1).toLongLong();
                for (int k = 0; k < 3; ++k) r.totais[k] = a.value(2 + k).toLongLong();
                lidos[a.value(0).toLongLong()].append(r);
            }
        });
    }
    // The totals of kind `coluna` of the occurrence's files that went into `conta`, in the
    // order of their value totals. Read by leMuitos first.
    QList<qint64> totais(qint64 cnab, qint64 conta, int coluna) const {
        QList<qint64> r;
        for (const Arquivo& a : lidos.value(cnab))
            if (a.conta == conta && a.totais[coluna] != 0) r << a.totais[coluna];
        return r;
    }
    // Those posted before the reversal line `linha` (ids in the cash book's order): a file
    // applied after it cannot be what it gave back, whichever row the title's key reads now.
    QList<qint64> totaisAntes(qint64 cnab, qint64 conta, int coluna, qint64 linha) const {
        QList<qint64> r = totais(cnab, conta, coluna);
        r.removeIf([&](qint64 t) { return t >= linha; });
        return r;
    }

private:
    QHash<qint64, QList<Arquivo>> lidos;
};

// The occurrence of the older return an undo read, as cnab_ligacoes has it.
struct Ocorrencia {
    qint64 cnab = 0;
    int ligacao = 0;
    qint64 totais[3] = {0, 0, 0};
};

// The occurrences a set of reversals read, in sets: through the one each names, else through
// its title's row, else the title's last one the older log kept.
struct OcorrenciasLidas {
    QHash<qint64, Ocorrencia> daOcorrencia, doTitulo, ultimaDoTitulo;

    explicit OcorrenciasLidas(const QList<EstornoLido>& parte) {
        static const QString colunas = QStringLiteral(
            "l.cnab_id, l.ligacao, COALESCE(l.caixa_valor_id, 0), COALESCE(l.caixa_mora_id, 0), "
            "COALESCE(l.caixa_desconto_id, 0)");
        const auto le = [](const QSqlQuery& q, int de) {
            Ocorrencia o;
            o.cnab = q.value(de).toLongLong();
            o.ligacao = q.value(de + 1).toInt();
            for (int k = 0; k < 3; ++k) o.totais[k] = q.value(de + 2 + k).toLongLong();
            return o;
        };
        QList<qint64> cnabs, titulos;
        for (const EstornoLido& l : parte)
            if (!l.perdida) {
                if (l.cnab != 0)
                    cnabs << l.cnab;
                else
                    titulos << l.titulo;
            }
        emPartes(cnabs, [&](const QVariantList& v) {
            QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT ") + colunas +
                                                    QStringLiteral(" FROM cnab_ligacoes l WHERE l.cnab_id IN (") +
                                                    db::Marcadores(v.size()) + u')',
                                       v);
            while (q.next()) daOcorrencia.insert(q.value(0).toLongLong(), le(q, 0));
        });
        emPartes(titulos, [&](const QVariantList& v) {
            QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT d.digitacao_id, ") + colunas +
                                                    QStringLiteral(" FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = "
                                                                   "d.cnab_id AND l.digitacao_id = d.digitacao_id WHERE "
                                                                   "d.digitacao_id IN (") +
                                                    db::Marcadores(v.size()) + u')',
                                       v);
            while (q.next()) doTitulo.insert(q.value(0).toLongLong(), le(q, 1));
        });
        QList<qint64> semRegistro;
        for (const qint64 t : titulos)
            if (!doTitulo.contains(t)) semRegistro << t;
        emPartes(semRegistro, [&](const QVariantList& v) {
            QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT k.digitacao_id, ") + colunas +
                                                    QStringLiteral(" FROM cnab k JOIN cnab_ligacoes l ON l.cnab_id = "
                                                                   "k.cnab_id AND l.digitacao_id = k.digitacao_id WHERE "
                                                                   "k.digitacao_id IN (") +
                                                    db::Marcadores(v.size()) +
                                                    QStringLiteral(") ORDER BY k.digitacao_id, l.cnab_id DESC"),
                                       v);
            while (q.next())
                if (const qint64 t = q.value(0).toLongLong(); !ultimaDoTitulo.contains(t))
                    ultimaDoTitulo.insert(t, le(q, 1));
        });
    }
    std::optional<Ocorrencia> de(const EstornoLido& l) const {
        if (l.cnab != 0) {
            if (const auto i = daOcorrencia.constFind(l.cnab); i != daOcorrencia.cend()) return *i;
            return std::nullopt;
        }
        if (const auto i = doTitulo.constFind(l.titulo); i != doTitulo.cend()) return *i;
        if (const auto i = ultimaDoTitulo.constFind(l.titulo); i != ultimaDoTitulo.cend()) return *i;
        return std::nullopt;
    }
    // Every occurrence read, and the totals of those linked.
    void paraLer(QList<qint64>& ocorrencias, QList<qint64>& ligados) const {
        for (const auto* m : {&daOcorrencia, &doTitulo, &ultimaDoTitulo})
            for (const Ocorrencia& o : *m) {
                ocorrencias << o.cnab;
                if (o.ligacao == static_cast<int>(LigacaoRetorno::Ligada))
                    ligados << o.totais[0] << o.totais[1] << o.totais[2];
            }
    }
};

// The draws version 15 made where the program chose the file (an asked row whose files
// went into one account, or an older reversal of an unlinked row): kept on every file of
// that account the row could be, as those made from here on. Gives the totals whose draws
// are to be attributed again.
QList<qint64> abreAsEscolhasAnteriores(qint64 marco, QHash<qint64, Moeda>& tirado, ArquivosLidos& arquivos) {
    QList<qint64> tocados;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT DISTINCT v.caixa_estorno_id, v.caixa_total_id, a.cnab_id, a.conta_id, CASE WHEN "
                       "a.caixa_valor_id = v.caixa_total_id THEN 0 WHEN a.caixa_mora_id = v.caixa_total_id THEN 1 "
                       "ELSE 2 END, (SELECT COUNT(DISTINCT o.conta_id) FROM cnab_arquivos o WHERE o.cnab_id = "
                       "a.cnab_id), v.caixa_estorno_id >= ? AND a.cnab_id <> d.cnab_id AS outra, CASE WHEN "
                       "v.caixa_estorno_id < ? THEN CAST(a.cnab_id AS SIGNED) ELSE -CAST(a.cnab_id AS SIGNED) END AS "
                       "ordem, (SELECT CAST(SUM(s.valor) * 10000 AS SIGNED) FROM cnab_devolvidos s WHERE s.caixa_estorno_id = "
                       "v.caixa_estorno_id AND s.caixa_total_id = v.caixa_total_id) FROM cnab_devolvidos v JOIN digitacao d ON d.digitacao_id = v.digitacao_id JOIN "
                       "cnab_ligacoes l ON l.digitacao_id = v.digitacao_id AND l.ligacao <> 0 JOIN cnab_arquivos a ON "
                       "a.cnab_id = l.cnab_id AND v.caixa_total_id IN (a.caixa_valor_id, a.caixa_mora_id, "
                       "a.caixa_desconto_id) WHERE NOT EXISTS (SELECT 1 FROM cnab_devolvidos_possiveis p WHERE "
                       "p.caixa_estorno_id = v.caixa_estorno_id) ORDER BY v.caixa_estorno_id, outra, ordem"),
        {id64(marco), id64(marco)});
    // line, total, occurrence, account, kind, drawn there
    QList<std::tuple<qint64, qint64, qint64, qint64, int, qint64>> escolhidas;
    qint64 anterior = 0;
    while (q.next()) {
        const qint64 linha = q.value(0).toLongLong();
        // Each draw judged by the occurrence its undo read: the title's row's, else its latest (an
        // older reversal, its first). A pick among files of several accounts is the user's: it stays.
        if (linha == anterior) continue;
        anterior = linha;
        if (linha >= marco && q.value(5).toLongLong() > 1) continue;
        escolhidas.append({linha, q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                           q.value(4).toInt(), q.value(8).toLongLong()});
    }
    q.finish();
    QList<qint64> cnabs;
    for (const auto& e : escolhidas) cnabs << std::get<2>(e);
    arquivos.leMuitos(cnabs);
    TiradasAEscrever escritas;
    for (const auto& [linha, t, cnab, conta, coluna, tiradoAli] : escolhidas) {
        QList<qint64> possiveis = arquivos.totaisAntes(cnab, conta, coluna, linha);
        std::sort(possiveis.begin(), possiveis.end());
        if (possiveis.size() < 2) continue;
        for (const qint64 p : possiveis) escritas.possivel(linha, p);
        tirado[t] -= Moeda{tiradoAli};
        tocados << possiveis;
    }
    escritas.escreve();
    return tocados;
}

// One reversal recorded: a linked row's on its file's total of that kind (the older
// program's taking no more than the total still holds); an asked row's, or an older
// reversal of an unlinked row or of one the log lost, as a draw the program chose over every
// total it could be on; none where no total can take it. Written by `escritas`; what it reads,
// read before in sets.
void registraEstorno(const EstornoLido& l, const OcorrenciasLidas& ocorrencias, const ArquivosLidos& arquivos,
                     TotaisLidos& total, QHash<qint64, Moeda>& tirado, QList<qint64>& tocados,
                     TiradasAEscrever& escritas) {
    const int coluna = l.historico == kHistoricoMora ? 1 : l.historico == kHistoricoDesconto ? 2 : 0;
    qint64 escolhido = 0;
    QList<qint64> possiveis;
    if (!l.perdida) {
        // The occurrence of the older return its undo read: through the row's cnab_id, as the
        // undo reads it; where the row was paid again since, its last one of the older log.
        const std::optional<Ocorrencia> o = ocorrencias.de(l);
        if (!o) return;
        if (o->ligacao == static_cast<int>(LigacaoRetorno::Ligada)) {
            // Linked: its file's total of that kind, where it was booked back from the file's account.
            const qint64 id = o->totais[coluna];
            if (id != 0)
                if (const auto t = total(id); t && t->first == l.conta) escolhido = id;
        }
        // Asked, or an older reversal of an unlinked row: any file it could belong to that
        // went into the account it was booked back from.
        if (escolhido == 0) possiveis = arquivos.totaisAntes(o->cnab, l.conta, coluna, l.caixa_id);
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
        escritas.tirada(l.caixa_id, escolhido, l.titulo, valor);
        tocados << escolhido;
        return;
    }
    if (possiveis.isEmpty()) return;
    // A draw the program chose: on any of them, attributed below with the others.
    for (const qint64 p : possiveis) escritas.possivel(l.caixa_id, p);
    escritas.tirada(l.caixa_id, possiveis.first(), l.titulo, l.valor);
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
        // A total no draw the program chose could be on holds only fixed draws: its sum is
        // written by escreveAsSomas with every other.
        if (feitos.contains(r) || !grupos.contains(r)) continue;
        feitos.insert(r);
        QList<qint64> componente = grupos.value(r);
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
    ArquivosLidos arquivos;
    QList<qint64> tocados = abreAsEscolhasAnteriores(marco, tirado, arquivos);
    qint64 feitas = 0;
    const qint64 aFazer = linhas.size();
    // The draws written many to a statement, before the attribution reads them.
    TiradasAEscrever escritas;
    constexpr qsizetype kLinhasPorVez = 500;
    for (qsizetype de = 0; de < linhas.size(); de += kLinhasPorVez) {
        const QList<EstornoLido> parte = linhas.mid(de, kLinhasPorVez);
        const OcorrenciasLidas ocorrencias(parte);
        QList<qint64> cnabs, ligados;
        ocorrencias.paraLer(cnabs, ligados);
        arquivos.leMuitos(cnabs);
        total.leMuitos(ligados);
        for (const EstornoLido& l : parte) {
            avisa(aFazer + feitas, aFazer * 2);
            ++feitas;
            registraEstorno(l, ocorrencias, arquivos, total, tirado, tocados, escritas);
        }
    }
    escritas.escreve();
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
