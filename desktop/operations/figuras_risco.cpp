/*
 * Reads one debtor's register and title totals from the database and turns them into the rows,
 * colours and percentage bars of a risk panel. LeFigurasSacado drives the work: it finds the
 * debtor, fills the address details, reads the settled, upcoming and overdue blocks, then the
 * problem rows, and publishes the rows in stages. Amounts travel as integers in ten-thousandths
 * and are rounded to the cent for display and for the block totals. Row numbers start at 1 and tie
 * together figures, labels, colours and detail filters, so a change in their order touches all of
 * these.
 */
#include "figuras_risco.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"

#include <QSqlQuery>
#include <cmath>

namespace quelvar {

using namespace linha_risco;

// Gives the filter behind a row's detail list. The number follows the esp grouping of lerBloco (1
// cheques, 2 duplicatas, 3 others) and is 0 on the total rows; the flags stand for settled,
// upcoming and overdue, in that order. A row without a case here yields nullopt.
std::optional<DetalheLinhaRisco> detalheDaLinhaRisco(int linha) {
    switch (linha) {
    case chequesLiquidados: return DetalheLinhaRisco{1, true, false, false};
    case duplicatasLiquidadas: return DetalheLinhaRisco{2, true, false, false};
    case chequesAVencer: return DetalheLinhaRisco{1, false, true, false};
    case duplicatasAVencer: return DetalheLinhaRisco{2, false, true, false};
    case outrosAVencer: return DetalheLinhaRisco{3, false, true, false};
    case totalAVencer: return DetalheLinhaRisco{0, false, true, false};
    case chequesVencidos: return DetalheLinhaRisco{1, false, false, true};
    case duplicatasVencidas: return DetalheLinhaRisco{2, false, false, true};
    case outrosVencidos: return DetalheLinhaRisco{3, false, false, true};
    case totalVencidos: return DetalheLinhaRisco{0, false, false, true};
    default: return std::nullopt;
    }
}

// Adds two rows to the shared mapping, with codes 10 and 11 outside the esp range and no flag set;
// other rows fall through to detalheDaLinhaRisco.
std::optional<DetalheLinhaRisco> detalheDaLinhaRiscoCliente(int linha) {
    switch (linha) {
    case prorrogados: return DetalheLinhaRisco{10, false, false, false};
    case pagosEmAtraso: return DetalheLinhaRisco{11, false, false, false};
    default: return detalheDaLinhaRisco(linha);
    }
}

namespace figuras_risco {

// Returns ten-thousandths, so "1234.5000" becomes 12345000. NULL, which SUM gives when it has no
// values to add, counts as 0. A text that Moeda::deTexto does not accept falls through to the
// conversion by double.
qint64 valorDoSql(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return 0;
    // A DECIMAL may come as its text ("1234.5000"): read it without a double between.
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        t.replace(u'.', u',');
        if (const auto m = Moeda::deTexto(t)) return m->dezmilesimos;
    }
    return Moeda::deDouble(v.toDouble()).dezmilesimos;
}

// Ten-thousandths to cents, halves rounded away from zero: 12350 gives 124, 12349 gives 123 and
// -12350 gives -124. Negative values are mirrored because integer division truncates towards zero.
qint64 centavos(qint64 d) { return d >= 0 ? (d + 50) / 100 : -((-d + 50) / 100); }

// Goes through cents and back, so the formatter gets an amount already rounded by the same rule as
// the totals.
QString textoValor(qint64 dezmilesimos) { return MostraValor(Moeda{centavos(dezmilesimos) * 100}.paraDouble()); }

namespace {

// Rounds down, where C++ division truncates: -7 / 2 gives -3 with a remainder and unlike signs, so
// the result becomes -4. The divisor must not be zero.
qint64 divisaoParaBaixo(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

// The numerator comes already multiplied by 100, so the quotient is a percentage: 1234500 over
// 50000 gives indice 24.69 and valor 24. The denominator must not be zero, and nothing limits the
// result to the range 0 to 100.
BarraRisco barra(qint64 numerador, qint64 denominador) {
    BarraRisco b;
    b.indice = static_cast<double>(numerador) / static_cast<double>(denominador);
    b.valor = static_cast<int>(divisaoParaBaixo(numerador, denominador));
    b.texto = FormatarNumero(b.indice, 2, true) + u'%';
    return b;
}

BarraRisco barraZero() { return barra(0, 1); }
BarraRisco barraCem() { return barra(100, 1); }

// Expects the columns count, esp and sum, in that order. An esp other than 1 or 2 lands in the
// third line, which may therefore add up several groups. Counts stay unset until a group arrives,
// so an empty line shows a blank instead of 0.
Bloco lerBloco(QSqlQuery& q) {
    Bloco b;
    while (q.next()) {
        const qint64 total = q.value(0).toLongLong();
        const int esp = q.value(1).toInt();
        const qint64 valor = valorDoSql(q.value(2));
        Figura& f = b.linhas[esp == 1 ? 0 : esp == 2 ? 1 : 2];
        f.dezmilesimos += valor;
        f.qtd = f.qtd.value_or(0) + total;
        // Each group is rounded before it is added, so that the total agrees with the lines on
        // screen: cheques and duplicatas of 0.0050 each show as 0.01, and the total is 0.02, not
        // 0.01.
        b.totalCentavos += centavos(valor);
        b.totalQtd = b.totalQtd.value_or(0) + total;
    }
    return b;
}

// Takes the first record only. With no record, or a count of zero, the figure keeps what it had,
// which for a fresh one is a zero amount and a blank count.
void lerFigura(QSqlQuery& q, Figura& f, int colunaTotal, int colunaValor) {
    if (!q.next()) return;
    const qint64 total = q.value(colunaTotal).toLongLong();
    if (total <= 0) return;
    f.dezmilesimos = valorDoSql(q.value(colunaValor));
    f.qtd = total;
}

BarrasAVencer barrasAVencer(const Bloco& aVencer, const Bloco& vencidos) {
    // The bars take rows 4, 5, 7 and 11 as shown, to the cent.
    const qint64 cheques = centavos(aVencer.linhas[0].dezmilesimos);
    const qint64 duplicatas = centavos(aVencer.linhas[1].dezmilesimos);
    const qint64 totalVencer = aVencer.totalCentavos;
    const qint64 totalVencido = vencidos.totalCentavos;
    BarrasAVencer b;
    // The test for a positive total also keeps barra from dividing by zero.
    b.vpb_dup = duplicatas > 0 && totalVencer > 0 ? barra(duplicatas * 100, totalVencer) : barraZero();
    b.vpb_che = cheques > 0 && totalVencer > 0 ? barra(cheques * 100, totalVencer) : barraZero();
    // Overdue is measured against upcoming, not against their sum, so it can pass 100: 300.00
    // overdue with 200.00 upcoming gives 150%. With nothing upcoming there is no divisor, and any
    // overdue amount counts as 100%.
    if (totalVencido > 0 && totalVencer > 0)
        b.vpb_venc = barra(totalVencido * 100, totalVencer);
    else if (totalVencido > 0)
        b.vpb_venc = barraCem();
    else
        b.vpb_venc = barraZero();
    return b;
}

// Calls consulta with 0, 1 and 2 for settled, upcoming and overdue. The array f belongs to the
// caller and must reach at least to the totalRisco row.
BlocosRisco lerBlocos(const std::function<QSqlQuery(int bloco)>& consulta, Figura* f) {
    BlocosRisco b;
    Bloco* blocos[] = {&b.liquidados, &b.aVencer, &b.vencidos};
    const int primeira[] = {chequesLiquidados, chequesAVencer, chequesVencidos};
    for (int i = 0; i < 3; ++i) {
        QSqlQuery q = consulta(i);
        *blocos[i] = lerBloco(q);
        // The three lines of a block fill consecutive rows, so the row constants for cheques,
        // duplicatas and others must stay adjacent and in that order.
        for (int k = 0; k < 3; ++k) f[primeira[i] - 1 + k] = blocos[i]->linhas[static_cast<size_t>(k)];
    }
    f[totalAVencer - 1] = b.aVencer.total();
    f[totalVencidos - 1] = b.vencidos.total();
    // Built from the rounded block totals, scaled back to ten-thousandths. Its count is always
    // set, so this row shows 0 where an empty block line shows a blank.
    f[totalRisco - 1] = {(b.aVencer.totalCentavos + b.vencidos.totalCentavos) * 100,
                         b.aVencer.totalQtd.value_or(0) + b.vencidos.totalQtd.value_or(0)};
    b.barras = barrasAVencer(b.aVencer, b.vencidos);
    return b;
}

// The share of the settled total left after the problem amounts, both in ten-thousandths. With
// 1000.00 settled and 250.00 in problems, s is 10000000 and the bar is 75%; with 1500.00 in
// problems it goes down to -50%. When nothing is settled the caller's choice of bar is returned,
// which also avoids a zero divisor.
BarraRisco barraLiquidez(qint64 problemasDezmilesimos, qint64 liquidadoCentavos, const BarraRisco& semLiquidados) {
    const qint64 s = liquidadoCentavos * 100;
    if (s <= 0) return semLiquidados;
    if (problemasDezmilesimos <= 0) return barraCem();
    return barra(100 * s - 100 * problemasDezmilesimos, s);
}

// Goes back two weekdays, stepping over the weekend: Monday gives the previous Thursday, Tuesday
// the previous Friday, Wednesday the Monday before. Holidays are not considered. Saturday, Sunday
// and an invalid date, whose dayOfWeek is 0, give nullopt.
std::optional<QDate> inicioCompensacao(const QDate& hoje) {
    switch (hoje.dayOfWeek()) {
    case Qt::Monday:
    case Qt::Tuesday: return hoje.addDays(-4);
    case Qt::Wednesday:
    case Qt::Thursday:
    case Qt::Friday: return hoje.addDays(-2);
    default: return std::nullopt;
    }
}

// The table is indexed by row number minus one, so its order must match the linha_risco constants.
// A number outside the range gives an empty label.
QString rotulo(int linha) {
    static const char* const kRotulos[quantidade] = {
        "Cheques Liquidados", "Duplicatas Liquidadas", "Outros Liquidados",   "Cheques A vencer",
        "Duplicatas A vencer", "Outros A vencer",      "Total A vencer",      "Cheques Vencidos",
        "Duplicatas Vencidas", "Outros Vencidos",      "Total Vencidos",      "Total Risco",
        "Em Compensação",     "Protestados",          "Recomprados",         "Prorrogados",
        "Pagos em Atraso",    "Multas Pagas",         "Primeira Operação",   "Última Operação",
    };
    return linha >= 1 && linha <= quantidade ? QString::fromUtf8(kRotulos[linha - 1]) : QString();
}

LinhaRisco linha(int n, const Figura& f) {
    return {rotulo(n), textoValor(f.dezmilesimos), f.qtd ? QString::number(*f.qtd) : QString(), std::nullopt,
            std::nullopt};
}

// Takes the row number from the position in the list, so the list must start at row 1 and have no
// gaps. It may stop early, as it does when only the settled rows are present.
void aplicarCores(QList<LinhaRisco>& linhas, CorRgb corTotalRisco) {
    for (int r = 1; r <= linhas.size(); ++r) {
        LinhaRisco& l = linhas[r - 1];
        if ((r >= chequesLiquidados && r <= outrosLiquidados) || (r >= chequesVencidos && r <= totalVencidos))
            l.fundo = cor_risco::cinzaClaro;
        if (r == totalAVencer) l.texto = cor_risco::verde;
        if (r == totalVencidos) l.texto = cor_risco::vermelho;
        if (r == totalRisco) l.texto = corTotalRisco;
    }
}

}  // namespace figuras_risco

namespace {

QString textoColuna(const QSqlQuery& q, const char* coluna) {
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

void LeFigurasSacado(const QString& cpfcnpj, const QDate& hoje, const OpcoesFigurasSacado& opcoes,
                     const std::function<void()>& eventos, FigurasSacado& r) {
    using namespace figuras_risco;
    // The document is looked up as a whole number, so punctuation and leading zeros play no part
    // in the key.
    const qint64 documento = static_cast<qint64>(std::llround(CodigoCPFCNPJ(cpfcnpj)));
    // The document is always bound first, so each statement passed here must have cnpj_cpf = ? as
    // its first placeholder.
    auto consultar = [&](const QString& sql, QVariantList valores = {}) {
        valores.prepend(documento);
        return db::executar(strConn, sql, valores);
    };

    r = FigurasSacado{};
    r.txcnpj_cpf = cpfcnpj;
    // Keeps the three settled rows on the panel, with zero amounts and blank counts, even when no
    // debtor is found.
    if (opcoes.linhasLiquidadasSemSacado)
        for (int n = chequesLiquidados; n <= outrosLiquidados; ++n) r.linhas.append(linha(n, {}));

    QSqlQuery sacado = consultar(QStringLiteral("SELECT SQL_NO_CACHE * FROM sacados WHERE cnpj_cpf = ?"));
    if (!sacado.next()) {
        if (opcoes.linhasLiquidadasSemSacado) aplicarCores(r.linhas, cor_risco::laranja);
        if (eventos) eventos();
        return;
    }
    r.encontrado = true;
    r.documento = documento;
    r.sacadoId = sacado.value(QStringLiteral("sacados_id")).toLongLong();
    r.txcnpj_cpf = CPFCNPJDoCodigo(sacado.value(QStringLiteral("cnpj_cpf")).toString());
    DetalheSacado& d = r.detalhe;
    d.txsacado = textoColuna(sacado, "sacado");
    d.txEndereco = textoColuna(sacado, "endereco_cob");
    d.txCep = textoColuna(sacado, "cep");
    // Restores leading zeros: a stored 1310100 becomes 01310100. An empty code stays empty instead
    // of turning into eight zeros.
    if (opcoes.cepOitoDigitos && !d.txCep.isEmpty())
        d.txCep = QStringLiteral("%1").arg(d.txCep.toLongLong(), 8, 10, QLatin1Char('0'));
    d.txCidade = textoColuna(sacado, "praca_pagto");
    d.txBairro = textoColuna(sacado, "bairro");
    d.txUf = textoColuna(sacado, "uf");
    d.txFone = textoColuna(sacado, "telefone");
    d.txFax = textoColuna(sacado, "fax");
    d.txContato = textoColuna(sacado, "contato");
    d.txContatoFone = textoColuna(sacado, "telefone_contato");
    d.txObservacoes = textoColuna(sacado, "observacoes");
    sacado.finish();
    // Runs once the details are filled and before the title queries; the path for an unknown
    // debtor calls it too.
    if (eventos) eventos();

    std::array<Figura, multasPagas> f{};  // rows 1 to 18
    auto figura = [&f](int n) -> Figura& { return f[static_cast<size_t>(n - 1)]; };
    // What was read so far stays on the panel when a later query fails.
    auto publicar = [&](int ate) {
        // Rebuilds the list instead of appending, because publicar runs up to three times with a
        // growing range of rows.
        r.linhas.clear();
        for (int n = 1; n <= ate; ++n) r.linhas.append(linha(n, figura(n)));
        aplicarCores(r.linhas, cor_risco::laranja);
    };
    if (opcoes.linhasLiquidadasSemSacado) publicar(outrosLiquidados);

    // All three return the columns in the order lerBloco expects. A title due today counts as
    // upcoming, since overdue means strictly before today. Only the last two ask for fechado = 1;
    // the settled block does not.
    const QString blocos[] = {
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cnpj_cpf = ? AND excluido = 0 AND baixado > 0 GROUP BY esp"),
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cnpj_cpf = ? AND excluido = 0 AND baixado = 0 AND vencimento >= ? AND fechado = 1 GROUP BY "
                       "esp"),
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cnpj_cpf = ? AND excluido = 0 AND baixado = 0 AND vencimento < ? AND fechado = 1 GROUP BY esp"),
    };
    // The settled query has no date placeholder, so today is bound only for the other two.
    const BlocosRisco b = lerBlocos(
        [&](int i) { return i == 0 ? consultar(blocos[i]) : consultar(blocos[i], {hoje}); }, f.data());
    const Bloco& liquidados = b.liquidados;
    const Bloco& vencidos = b.vencidos;
    r.vpb_dup = b.barras.vpb_dup;
    r.vpb_che = b.barras.vpb_che;
    r.vpb_venc = b.barras.vpb_venc;
    publicar(totalRisco);

    QSqlQuery q;
    // On a weekend there is no window and the query is skipped, leaving the row at zero with a
    // blank count. On a Monday it covers cheques settled from the previous Thursday up to today.
    if (const auto inicio = inicioCompensacao(hoje)) {
        q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                     "digitacao WHERE cnpj_cpf = ? AND excluido = 0 AND baixado = 1 AND baixa <= ? "
                                     "AND baixa >= ? "
                                     "AND valor <= 300 AND esp = 1 GROUP BY esp"),
                      {hoje, *inicio});
        lerFigura(q, figura(emCompensacao), 0, 2);
    }

    // These statements have no esp column, so the sum is column 1 here and column 2 above. The
    // fines row adds up mora_valor, not the value of the titles.
    const std::pair<int, const char*> problemas[] = {
        {protestados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND excluido = 0 AND protesto = 1 GROUP BY protesto"},
        {recomprados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND excluido = 0 AND recompra = 1 GROUP BY recompra"},
        {prorrogados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND excluido = 0 AND prorrogado = 1 GROUP BY prorrogado"},
        {pagosEmAtraso, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                        "cnpj_cpf = ? AND excluido = 0 AND baixa_vencido = 1 GROUP BY baixa_vencido"},
        {multasPagas, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(mora_valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND excluido = 0 AND baixa_vencido = 1 AND mora_valor > 0 GROUP BY baixa_vencido"},
    };
    for (const auto& [n, sql] : problemas) {
        q = consultar(QString::fromLatin1(sql));
        lerFigura(q, figura(n), 0, 1);
    }
    // Rows 13 to 18 appear together here; if one of their queries throws, the panel keeps what was
    // published up to the total risk.
    publicar(multasPagas);

    // The base: row 11 as shown plus rows 14 to 17 as the queries return them, against the
    // settled total.
    qint64 base = vencidos.totalCentavos * 100;
    // Fines stay out of the base. The rows are summed independently, so a title both protested and
    // repurchased weighs in once for each.
    for (int n : {protestados, recomprados, prorrogados, pagosEmAtraso}) base += figura(n).dezmilesimos;
    r.vpb_liq = barraLiquidez(base, liquidados.totalCentavos,
                              opcoes.liquidezZeroSemLiquidados ? barraZero() : barraCem());

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE primeira_op, ultima_op From sacados WHERE cnpj_cpf = ?"));
    // Appended after the last publicar, which would otherwise clear these two rows. They carry
    // dates in the value column and no count.
    if (q.next()) {
        r.linhas.append({rotulo(primeiraOperacao), textoData(q.value(0).toDate()), QString(), std::nullopt,
                         std::nullopt});
        r.linhas.append({rotulo(ultimaOperacao), textoData(q.value(1).toDate()), QString(), std::nullopt,
                         std::nullopt});
    }
    q.finish();
}

}  // namespace quelvar
