/*
 * Computes the portfolio at a date by running one grouped statement per condition and appending
 * the results to a list whose order is the row numbering. The condition texts decide how many
 * dates are bound, so a group is changed by editing its text alone. Rows are appended first; later
 * steps then reach back through the linha_posicao constants to fill in terms and colours, so an
 * append that is moved or left out would shift every row after it. The to-come and overdue blocks
 * stay at hand until the end, because the portfolio total and the bars are derived from them.
 */
#include "posicao_carteira.h"

#include "banco.h"
#include "numeros.h"

#include <QSqlQuery>

namespace quelvar {

using namespace figuras_risco;
using namespace linha_posicao;

namespace {

// A deleted title is in no figure, as in no list behind one.
const QString kJuncao =
    QStringLiteral("From digitacao JOIN operacao ON digitacao.operacao_id = operacao.operacao_id AND "
                   "digitacao.excluido = 0 ");
// The column order count, kind, sum is relied on: blocoComPrazos reads the open variant below by
// index and adds two columns after these.
const QString kContaESoma = QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal");
// The titles still open at the date are few beside the settled ones: read them from the
// settlement-date index first rather than walking every operation up to the date.
const QString kContaESomaEmAberto =
    QStringLiteral("SELECT STRAIGHT_JOIN SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal");

// The conditions of the groups; every "?" is the position date.
const QString kLiquidados = QStringLiteral("WHERE operacao.data_2 <= ? AND baixa <= ? ");
// Has no WHERE of its own, because blocoComPrazos supplies it. A title settled after the position
// date still counts as open: settled on 10 March, it is in the position of 5 March.
const QString kAVencer = QStringLiteral(
    "operacao.data_2 <= ?  AND vencimento >= ? AND (baixa > ? OR baixa IS NULL)  AND (custodia = 0 OR custodia = "
    "Null) AND fechado = 1 ");
// Strictly before the date, where the to-come group starts at the date itself, so no title is in
// both: at 5 March one due on the 4th is here and one due on the 5th is there.
const QString kVencidos = QStringLiteral(
    "operacao.data_2 <= ? AND (baixa > ? OR baixa IS NULL) AND vencimento < ?  AND (custodia = 0 OR custodia = "
    "Null) AND fechado = 1 ");
// The custody conditions carry their own WHERE, since bloco puts them straight after the join.
const QString kCustodiaVencidos = QStringLiteral(
    "WHERE  operacao.data_2 <= ? AND (baixa > ? OR baixa IS NULL) AND vencimento < ?  AND custodia > 0 AND "
    "fechado = 1 ");
const QString kCustodiaAVencer = QStringLiteral(
    "WHERE  operacao.data_2 <= ? AND (baixa > ? OR baixa IS NULL) AND vencimento > ?  AND custodia > 0 AND "
    "fechado = 1 ");

// One copy of the date per placeholder, since each positional "?" takes a value of its own.
QVariantList datas(const QDate& d, int n) { return QVariantList(n, QVariant(d)); }

// `condicao` must begin with WHERE and end with a space, because GROUP BY is glued directly to it.
// `emAberto` changes only the join order, not the columns or the figures.
Bloco bloco(const QString& strConn, const QString& condicao, const QDate& d, bool emAberto) {
    QSqlQuery q = db::executar(strConn,
                               (emAberto ? kContaESomaEmAberto : kContaESoma) + u' ' + kJuncao + condicao +
                                   QStringLiteral("GROUP BY esp"),
                               datas(d, static_cast<int>(condicao.count(u'?'))));
    return lerBloco(q);
}

// A to-come or overdue group by kind with the weighted days of its cheques, trade bills and
// all its titles, from one pass over the group's titles.
struct BlocoPrazos {
    Bloco bloco;
    QString cheques, duplicatas, total;
};
// Reads the rows itself because of the two extra sums. A kind without titles keeps an empty
// quantity and an empty term text.
BlocoPrazos blocoComPrazos(const QString& strConn, const QString& condicao, const QDate& d) {
    // The first date belongs to DATEDIFF, whose placeholder stands in the select list ahead of
    // those of the condition.
    QVariantList v{d};
    v += datas(d, static_cast<int>(condicao.count(u'?')));
    QSqlQuery q = db::executar(strConn,
                               kContaESomaEmAberto +
                                   QStringLiteral(", SUM(DATEDIFF(vencimento, ?) * valor), SUM(ROUND(valor, 4)) ") +
                                   kJuncao + QStringLiteral("WHERE  ") + condicao + QStringLiteral("GROUP BY esp"),
                               v);
    BlocoPrazos b;
    double dias[3] = {}, valores[3] = {};
    while (q.next()) {
        const qint64 total = q.value(0).toLongLong();
        const int esp = q.value(1).toInt();
        const qint64 valor = valorDoSql(q.value(2));
        // Kinds other than 1 and 2 share the last slot. Kinds 3 and 4 arrive as separate rows,
        // which is why everything below adds up instead of assigning.
        const int k = esp == 1 ? 0 : esp == 2 ? 1 : 2;
        Figura& f = b.bloco.linhas[k];
        f.dezmilesimos += valor;
        // The quantity is created by the first row, so "no titles" stays distinct from a count.
        f.qtd = f.qtd.value_or(0) + total;
        // Cents are converted row by row, so the total is a sum of converted amounts and not a
        // conversion of the sum.
        b.bloco.totalCentavos += centavos(valor);
        b.bloco.totalQtd = b.bloco.totalQtd.value_or(0) + total;
        // Days are already multiplied by value here, and are negative for titles due before the
        // date.
        dias[k] += q.value(3).toDouble();
        valores[k] += q.value(4).toDouble();
    }
    const auto& L = b.bloco.linhas;
    if (L[0].qtd) b.cheques = TextoPrazoMedio(dias[0], valores[0]);
    if (L[1].qtd) b.duplicatas = TextoPrazoMedio(dias[1], valores[1]);
    // Weighted over the sums of all kinds; averaging the three means would ignore how much each
    // kind is worth.
    if (b.bloco.totalQtd)
        b.total = TextoPrazoMedio(dias[0] + dias[1] + dias[2], valores[0] + valores[1] + valores[2]);
    return b;
}

// For statements that yield a single number.
qint64 contagem(const QString& strConn, const QString& sql, const QVariantList& v) {
    return db::escalar(strConn, sql, v).toLongLong();
}

// An absent quantity leaves its cell blank, unlike linhaTotal, which prints 0.
LinhaPosicaoCarteira linhaFigura(const QString& rotulo, const Figura& f) {
    return {rotulo, textoValor(f.dezmilesimos), f.qtd ? QString::number(*f.qtd) : QString(), {}, {}, {}};
}

// Totals are kept in cents while textoValor takes ten-thousandths, hence the factor: 1,670.75 is
// 167075 cents and goes in as 16707500.
LinhaPosicaoCarteira linhaTotal(const QString& rotulo, qint64 centavosTotal, qint64 qtd) {
    return {rotulo, textoValor(centavosTotal * 100), QString::number(qtd), {}, {}, {}};
}

}  // namespace

// With 1000 due in 30 days and 500 due in 60, the sums are 60000 and 1500 and the mean is 40.
// Longer numbers are cut, not rounded.
QString TextoPrazoMedio(double diasVezesValor, double valores) {
    // Guards the division, also when amounts cancel each other out.
    if (valores == 0) return {};
    return TextoNumero(diasVezesValor / valores).left(6);
}

PosicaoCarteira CalculaPosicaoCarteira(const QString& strConn, const QDate& d, const PartesPosicao& partes) {
    PosicaoCarteira p;
    auto& L = p.linhas;
    const auto soRotulo = [](const QString& rotulo) { return LinhaPosicaoCarteira{rotulo, {}, {}, {}, {}, {}}; };

    if (partes.liquidados) {
        const Bloco liq = bloco(strConn, kLiquidados, d, false);
        L << linhaFigura(QStringLiteral("Cheques Liquidados"), liq.linhas[0])
          << linhaFigura(QStringLiteral("Duplicatas Liquidadas"), liq.linhas[1])
          << linhaFigura(QStringLiteral("Outros Liquidados"), liq.linhas[2]);
    } else {
        // The labels must still be appended, or the fixed row numbers below would point at the
        // wrong rows.
        L << soRotulo(QStringLiteral("Cheques Liquidados")) << soRotulo(QStringLiteral("Duplicatas Liquidadas"))
          << soRotulo(QStringLiteral("Outros Liquidados"));
    }

    const BlocoPrazos pav = blocoComPrazos(strConn, kAVencer, d);
    const Bloco& av = pav.bloco;
    L << linhaFigura(QStringLiteral("Cheques A vencer"), av.linhas[0])
      << linhaFigura(QStringLiteral("Duplicatas A vencer"), av.linhas[1])
      << linhaFigura(QStringLiteral("Outros A vencer"), av.linhas[2])
      << linhaTotal(QStringLiteral("Total A vencer"), av.totalCentavos, av.totalQtd.value_or(0));
    // The second block is empty, so the to-come group alone feeds these two bars.
    const BarrasAVencer barras = barrasAVencer(av, Bloco{});
    p.vpb_dup = barras.vpb_dup;
    p.vpb_che = barras.vpb_che;
    // Row constants count from 1 and the list from 0. The rows must already be appended here.
    L[chequesAVencer - 1].prazo = pav.cheques;
    L[duplicatasAVencer - 1].prazo = pav.duplicatas;
    L[totalAVencer - 1].prazo = pav.total;

    const BlocoPrazos pve = blocoComPrazos(strConn, kVencidos, d);
    const Bloco& ve = pve.bloco;
    L << linhaFigura(QStringLiteral("Cheques Vencidos"), ve.linhas[0])
      << linhaFigura(QStringLiteral("Duplicatas Vencidas"), ve.linhas[1])
      << linhaFigura(QStringLiteral("Outros Vencidos"), ve.linhas[2])
      << linhaTotal(QStringLiteral("Total Vencidos"), ve.totalCentavos, ve.totalQtd.value_or(0));
    L[chequesVencidos - 1].prazo = pve.cheques;
    L[duplicatasVencidas - 1].prazo = pve.duplicatas;
    L[totalVencidos - 1].prazo = pve.total;

    // The two groups share no title, so adding them counts nothing twice; titles in custody are in
    // neither.
    const qint64 carteira = av.totalCentavos + ve.totalCentavos;
    L << linhaTotal(QStringLiteral("Total em Carteira"), carteira,
                    av.totalQtd.value_or(0) + ve.totalQtd.value_or(0));

    // Appends exactly one row whether or not the part was asked for, so the order of the two calls
    // below fixes rows 13 and 14.
    const auto custodia = [&](const QString& rotulo, const QString& condicao) {
        LinhaPosicaoCarteira l = soRotulo(rotulo);
        if (!partes.custodia) {
            L << l;
            return;
        }
        const Bloco b = bloco(strConn, condicao, d, true);
        // Without titles both cells stay blank. Otherwise the value is summed from the kinds in
        // ten-thousandths, not taken from the total in cents.
        if (b.totalQtd) {
            qint64 soma = 0;
            for (const Figura& f : b.linhas) soma += f.dezmilesimos;
            l.valor = textoValor(soma);
            l.qtd = QString::number(*b.totalQtd);
        }
        L << l;
    };
    custodia(QStringLiteral("Em Custódia Vencidos"), kCustodiaVencidos);
    custodia(QStringLiteral("Em Custódia a Vencer"), kCustodiaAVencer);

    // Registered up to the end of the position date.
    const QDate fimDoDia = d.addDays(1);
    const qint64 clis = contagem(strConn,
                                 QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Clientes FROM clientes JOIN cli_dados ON "
                                                "clientes.cli_id = cli_dados.cli_id WHERE cli_dados.data_cadastro <= "
                                                "?"),
                                 {fimDoDia});
    L << LinhaPosicaoCarteira{QStringLiteral("Numero Total de Clientes"), QString::number(clis), {}, {}, {}, {}};
    // DISTINCT counts a client once however many unsettled titles it has.
    const qint64 ativos = contagem(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(DISTINCT cli_dados.cli_id) As CLIS FROM digitacao JOIN cli_dados ON "
                       "digitacao.cli_id = cli_dados.cli_id  WHERE cli_dados.data_cadastro <= ? AND digitacao.baixado "
                       "= 0 "
                       "AND digitacao.excluido = 0"),
        {fimDoDia});
    L << LinhaPosicaoCarteira{QStringLiteral("Numero de Clientes Ativos"), QString::number(ativos), {}, {}, {}, {}};
    // The test keeps a zero divisor out of barra. With 30 active clients of 120 it is given 3000
    // and 120.
    p.vpb_clis = clis > 0 ? barra(ativos * 100, clis) : barraZero();

    // The month of the position date, in that date's year.
    const QDate inicioMes(d.year(), d.month(), 1);
    // An exclusive upper bound that also rolls over the year: for 15 December 2025 the range runs
    // from 1 December up to, but not including, 1 January 2026.
    const QDate proximoMes = inicioMes.addMonths(1);
    const qint64 ops = contagem(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Ops FROM operacao WHERE data_2 >= ? AND data_2 < ?"),
        {inicioMes, proximoMes});
    L << LinhaPosicaoCarteira{QStringLiteral("Numero de Operações (mês)"), QString::number(ops), {}, {}, {}, {}};
    // Titles count by the date of their operation, and the shared join leaves out deleted ones.
    const qint64 docs = contagem(strConn,
                                 QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Ops ") + kJuncao +
                                     QStringLiteral("WHERE operacao.data_2 >= ? AND operacao.data_2 < ?"),
                                 {inicioMes, proximoMes});
    L << LinhaPosicaoCarteira{QStringLiteral("Numero de Documentos (mês)"), QString::number(docs), {}, {}, {}, {}};

    // With 250.00 overdue and 750.00 to come, barra is given 2500000 and 100000.
    if (ve.totalCentavos > 0) p.vpb_venc = barra(ve.totalCentavos * 100, carteira);
    else p.vpb_venc = barraZero();
    if (av.totalCentavos == 0) p.vpb_venc = barraCem();

    // Colouring comes last because it indexes rows that must all exist by now.
    for (int r : {chequesLiquidados, duplicatasLiquidadas, outrosLiquidados, chequesVencidos, duplicatasVencidas,
                  outrosVencidos, totalVencidos})
        L[r - 1].fundo = cor_risco::cinzaClaro;
    L[totalAVencer - 1].texto = cor_risco::verde;
    L[totalVencidos - 1].texto = cor_risco::vermelho;
    return p;
}

std::optional<DetalheLinhaRisco> detalheDaLinhaPosicao(int linha) {
    // Rows 1 to 11 are the risk panels' rows and list the same titles; the others nothing.
    return linha <= totalVencidos ? detalheDaLinhaRisco(linha) : std::nullopt;
}

}  // namespace quelvar
