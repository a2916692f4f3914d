/*
 * Collects one drawee's figures by a series of queries, filling the result step by step. The
 * drawee's own row comes first and decides whether anything else runs. The title queries count
 * only titles not excluded and of closed operations; the open risk is then added up from the due
 * and overdue blocks, so those must be read before it. Amounts are kept in ten-thousandths but
 * rounded to the cent before they are added, so a total agrees with the parts displayed.
 */
#include "dados_sacado.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "figuras_risco.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

using figuras_risco::centavos;
using figuras_risco::valorDoSql;

FiguraDadosSacado figura(const figuras_risco::Figura& f) { return {f.dezmilesimos, f.qtd.value_or(0)}; }

// Rows of Total, esp and ValorTotal; every kind other than 1 and 2 adds to "Outros".
BlocoDadosSacado lerBlocoDados(QSqlQuery& q) {
    const figuras_risco::Bloco b = figuras_risco::lerBloco(q);
    BlocoDadosSacado r;
    r.cheques = figura(b.linhas[0]);
    r.duplicatas = figura(b.linhas[1]);
    r.outros = figura(b.linhas[2]);
    r.total.qtd = b.totalQtd.value_or(0);
    // Rounds each kind first and then returns to ten-thousandths. Two kinds of 12344 (1.2344) give
    // 123 + 123 = 246 cents, stored as 24600; adding first would give 24688, shown as 2.47 beside
    // two parts of 1.23.
    r.total.dezmilesimos =
        (centavos(r.cheques.dezmilesimos) + centavos(r.duplicatas.dezmilesimos) + centavos(r.outros.dezmilesimos)) *
        100;
    return r;
}

// Rounds each side to the cent for the same reason as the block total.
FiguraDadosSacado soma(const FiguraDadosSacado& a, const FiguraDadosSacado& b) {
    return {(centavos(a.dezmilesimos) + centavos(b.dezmilesimos)) * 100, a.qtd + b.qtd};
}

// The first row, when its count is above 0.
FiguraDadosSacado lerUnica(QSqlQuery& q, int colunaValor) {
    // A grouped query with no matching title returns no row, and the figure then stays at zero.
    // The count is always column 0; the amount's column depends on whether the query also selects
    // esp.
    FiguraDadosSacado f;
    if (q.next() && q.value(0).toLongLong() > 0) f = {valorDoSql(q.value(colunaValor)), q.value(0).toLongLong()};
    return f;
}

}  // namespace

void LeDadosSacado(const QString& strConn, qint64 documento, const QDate& hoje, const std::function<void()>& eventos,
                   DadosSacado& r) {
    // Clears what an earlier drawee left, so after a failure the result holds only this one's
    // figures.
    r = DadosSacado{};
    auto consultar = [&](const QString& sql, QVariantList valores = {}) {
        // The document is always the first value, so every statement passed here must have it as
        // its first placeholder.
        valores.prepend(documento);
        return db::executar(strConn, sql, valores);
    };

    QSqlQuery q = consultar(QStringLiteral("SELECT SQL_NO_CACHE sacado, cnpj_cpf FROM sacados WHERE cnpj_cpf = ?"));
    // An unknown drawee ends the read with encontrado false and without calling eventos.
    if (!q.next()) return;
    r.encontrado = true;
    r.sacado = q.value(0).toString();
    r.cnpj_cpf = CPFCNPJDoCodigo(q.value(1).toString());
    q.finish();
    if (eventos) eventos();

    const QString bloco = QStringLiteral(
        "SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE cnpj_cpf = ? AND "
        "excluido = 0 AND fechado = 1 %1GROUP BY esp");
    // The three conditions do not overlap. A title due on the day itself is still to fall due:
    // with 10 May as hoje, an open title of 10 May goes to aVencer and one of 9 May to vencidos.
    const std::pair<BlocoDadosSacado*, QString> blocos[] = {
        {&r.liquidados, QStringLiteral("AND baixado > 0 ")},
        {&r.aVencer, QStringLiteral("AND baixado = 0 AND vencimento >= ? ")},
        {&r.vencidos, QStringLiteral("AND baixado = 0 AND vencimento < ? ")},
    };
    for (const auto& [destino, condicao] : blocos) {
        // The settled condition has no date placeholder, so binding hoje there would give one
        // value too many.
        q = destino == &r.liquidados ? consultar(bloco.arg(condicao)) : consultar(bloco.arg(condicao), {hoje});
        *destino = lerBlocoDados(q);
    }
    // What is still open: to fall due and overdue, kind by kind.
    r.risco = {soma(r.aVencer.total, r.vencidos.total), soma(r.aVencer.cheques, r.vencidos.cheques),
               soma(r.aVencer.duplicatas, r.vencidos.duplicatas), soma(r.aVencer.outros, r.vencidos.outros)};

    // Without a start date the clearing figure stays at zero. Both ends of the period count, as
    // does a cheque of exactly 300.
    if (const auto inicio = figuras_risco::inicioCompensacao(hoje)) {
        q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                     "digitacao WHERE cnpj_cpf = ? AND excluido = 0 AND fechado = 1 AND baixado = 1 "
                                     "AND baixa <= ? AND "
                                     "baixa >= ? AND valor <= 300 AND esp = 1 GROUP BY esp"),
                      {hoje, *inicio});
        r.compensacao = lerUnica(q, 2);
    }

    const std::pair<FiguraDadosSacado*, const char*> flags[] = {
        {&r.protesto, "protesto"},
        {&r.recompra, "recompra"},
        {&r.prorrogado, "prorrogado"},
        {&r.atraso, "baixa_vencido"},
    };
    for (const auto& [destino, coluna] : flags) {
        // A column name cannot be bound as a value, so it is put into the text, and only from the
        // fixed list above; arg replaces both %1. A title with several flags counts under each of
        // them.
        q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao "
                                     "WHERE cnpj_cpf = ? AND excluido = 0 AND fechado = 1 AND %1 = 1 GROUP BY %1")
                          .arg(QLatin1String(coluna)));
        *destino = lerUnica(q, 1);
    }

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(mora_valor) As ValorTotal From digitacao "
                                 "WHERE cnpj_cpf = ? AND excluido = 0 AND fechado = 1 AND baixa_vencido = 1 AND "
                                 "mora_valor > 0 GROUP BY "
                                 "baixa_vencido"));
    // Only the amount is kept; the number of titles with late interest is dropped.
    r.multasDezmilesimos = lerUnica(q, 1).dezmilesimos;

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE primeira_op, ultima_op From sacados WHERE cnpj_cpf = ?"));
    if (q.next()) {
        r.primeiraOp = q.value(0).toDate();
        r.ultimaOp = q.value(1).toDate();
    }
    q.finish();
}

}  // namespace quelvar
