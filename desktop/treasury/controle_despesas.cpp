#include "controle_despesas.h"

#include "banco.h"
#include "formatos.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "valores_sql.h"

#include <QSqlQuery>

#include <map>
#include <utility>

namespace quelvar {

namespace {

// One group's sum as the statement gives it: by history (or category) and account.
struct SomaGrupo {
    Moeda valor;
    qint64 chave = 0;
    qint64 conta = 0;
    QString texto;
};

// A grid built from its groups in order; the rows of one key follow each other.
class Grade {
public:
    explicit Grade(bool porHistorico) : porHistorico_(porHistorico) {}

    void soma(const SomaGrupo& g) {
        if (linhas_.isEmpty() || g.chave != grupo_) {
            fechaLinha();
            grupo_ = g.chave;
            linhas_.append({{QString(), QString(), QString(), QString()}, g.chave});
        }
        LinhaControleDespesas& l = linhas_.last();
        l.celulas[0] = g.texto;
        // Account 1 as stored; every other account reversed. The row keeps the stored sums:
        // a cell's text, rounded to the cent, is never read back into a sum.
        if (g.conta == 1) {
            caixa_ += g.valor;
            l.celulas[1] = MostraMoeda(caixa_);
        } else {
            manual_ -= g.valor;
            l.celulas[2] = MostraMoeda(manual_);
        }
        // The category grid adds the sums as read, the history grid its rows as they show.
        if (!porHistorico_) total_ += g.conta == 1 ? g.valor : -g.valor;
        l.celulas[3] = MostraMoeda(caixa_ + manual_);
    }

    QList<LinhaControleDespesas> fecha() {
        fechaLinha();
        linhas_.append({{QString(), QString(), QString(), MostraMoeda(total_)}, 0});
        return std::move(linhas_);
    }

private:
    void fechaLinha() {
        if (porHistorico_ && !linhas_.isEmpty()) total_ += ArredondaCentavos(caixa_ + manual_);
        caixa_ = manual_ = Moeda{};
    }

    bool porHistorico_;
    QList<LinhaControleDespesas> linhas_;
    qint64 grupo_ = 0;
    Moeda caixa_, manual_;
    Moeda total_;
};

// Both grids from one pass over the period's lines: a category's sum on an account is the
// exact sum of its histories' sums on that account, so the category grid needs no
// statement of its own.
ResultadoControleDespesas calcula(const QString& strConn, const QDate& inicio, const QDate& fim, qint64 historico_id) {
    QString sql = QStringLiteral(
        "SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, historico.historico_id As histID, caixa_nova.conta_id AS "
        "conta, historico_cat.categoria, historico.historico, historico.historico_cat_id FROM caixa_nova JOIN "
        "(entradas, historico, historico_cat) ON caixa_nova.entrada_id = entradas.entrada_id AND "
        "entradas.historico_id = historico.historico_id AND historico.historico_cat_id = "
        "historico_cat.historico_cat_id WHERE ");
    QVariantList valores;
    // An empty period box drops its bound.
    if (inicio.isValid()) {
        sql += QStringLiteral("caixa_nova.data_lanc >= ? AND ");
        valores << inicio;
    }
    if (fim.isValid()) {
        sql += QStringLiteral("caixa_nova.data_lanc <= ? AND ");
        valores << fim;
    }
    sql += QStringLiteral("historico_cat.historico_cat_id > 1 ");
    if (historico_id != 0) {
        sql += QStringLiteral("AND historico.historico_id = ? ");
        valores << id64(historico_id);
    }
    sql += QStringLiteral(
        "GROUP BY historico.historico_id, caixa_nova.conta_id ORDER BY historico.historico_cat_id, historico.historico");

    QSqlQuery q = db::executar(strConn, sql, valores);
    Grade historicos(true);
    // By category, then account: the order the category grid's rows and sums take.
    std::map<std::pair<qint64, qint64>, SomaGrupo> categorias;
    while (q.next()) {
        const Moeda valor = MoedaDoBanco(q.value(0)).value_or(Moeda{});
        const qint64 conta = q.value(2).toLongLong();
        const QString categoria = q.value(3).toString();
        historicos.soma({valor, q.value(1).toLongLong(), conta, categoria + QStringLiteral(" - ") + q.value(4).toString()});
        const qint64 cat = q.value(5).toLongLong();
        SomaGrupo& c = categorias[{cat, conta}];
        c.valor += valor;
        c.chave = cat;
        c.conta = conta;
        c.texto = categoria;
    }
    Grade porCategoria(false);
    for (const auto& [chave, g] : categorias) porCategoria.soma(g);
    return {porCategoria.fecha(), historicos.fecha()};
}

}  // namespace

const QStringList& CabecalhosDespesas() {
    static const QStringList c = {QStringLiteral("Despesa"), QStringLiteral("Lançados Caixa"),
                                  QStringLiteral("Lançados Manual"), QStringLiteral("Total")};
    return c;
}

ResultadoControleDespesas CalculaDespesas(const QString& strConn, const QDate& inicio, const QDate& fim,
                                          qint64 historico_id) {
    return calcula(strConn, inicio, fim, historico_id);
}

}  // namespace quelvar
