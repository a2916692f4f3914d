#include "controle_despesas.h"

#include "banco.h"
#include "formatos.h"
#include "lancamentos.h"
#include "livro_caixa.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

// A money cell read back as its amount; empty or unreadable counts as zero.
Moeda daCelula(const QString& texto) {
    if (texto.isEmpty()) return {};
    try {
        return Moeda::deTexto(texto).value_or(Moeda{});
    } catch (const std::overflow_error&) {
        return {};
    }
}

enum class Agrupamento { Categoria, Historico };

QList<LinhaControleDespesas> calcula(const QString& strConn, Agrupamento a, const QDate& inicio, const QDate& fim,
                                     qint64 historico_id) {
    const bool porHistorico = a == Agrupamento::Historico;
    QString sql = porHistorico
                      ? QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, historico.historico_id As "
                                       "histID, caixa_nova.conta_id AS conta, historico_cat.categoria, "
                                       "historico.historico ")
                      : QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, historico.historico_cat_id "
                                       "As histID, caixa_nova.conta_id AS conta, historico_cat.categoria ");
    sql += QStringLiteral(
        "FROM caixa_nova JOIN (entradas, historico, historico_cat) ON caixa_nova.entrada_id = entradas.entrada_id AND "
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
    sql += porHistorico ? QStringLiteral("GROUP BY historico.historico_id, caixa_nova.conta_id ORDER BY "
                                         "historico.historico_cat_id, historico.historico")
                        : QStringLiteral("GROUP BY historico.historico_cat_id, caixa_nova.conta_id ORDER BY "
                                         "historico.historico_cat_id");

    QSqlQuery q = db::executar(strConn, sql, valores);
    QList<LinhaControleDespesas> linhas;
    qint64 grupo = 0;
    Moeda total;
    while (q.next()) {
        const Moeda valor = MoedaDoBanco(q.value(0)).value_or(Moeda{});
        const qint64 chave = q.value(1).toLongLong();
        const qint64 conta = q.value(2).toLongLong();
        if (linhas.isEmpty() || chave != grupo) {
            grupo = chave;
            linhas.append({{QString(), QString(), QString(), QString()}, chave});
        }
        LinhaControleDespesas& l = linhas.last();
        l.celulas[0] = porHistorico ? q.value(3).toString() + QStringLiteral(" - ") + q.value(4).toString()
                                    : q.value(3).toString();
        // Account 1 as stored; every other account reversed.
        const Moeda parte = conta == 1 ? valor : -valor;
        if (conta == 1)
            l.celulas[1] = MostraMoeda(valor);
        else
            l.celulas[2] = MostraMoeda(daCelula(l.celulas[2]) - valor);
        // The category grid adds the sums as read, the history grid as its cells show them.
        total += porHistorico ? ArredondaCentavos(parte) : parte;
        l.celulas[3] = MostraMoeda(daCelula(l.celulas[1]) + daCelula(l.celulas[2]));
    }
    linhas.append({{QString(), QString(), QString(), MostraMoeda(total)}, 0});
    return linhas;
}

}  // namespace

const QStringList& CabecalhosDespesas() {
    static const QStringList c = {QStringLiteral("Despesa"), QStringLiteral("Lançados Caixa"),
                                  QStringLiteral("Lançados Manual"), QStringLiteral("Total")};
    return c;
}

ResultadoControleDespesas CalculaDespesas(const QString& strConn, const QDate& inicio, const QDate& fim,
                                          qint64 historico_id) {
    ResultadoControleDespesas r;
    r.categorias = calcula(strConn, Agrupamento::Categoria, inicio, fim, historico_id);
    r.historicos = calcula(strConn, Agrupamento::Historico, inicio, fim, historico_id);
    return r;
}

}  // namespace quelvar
