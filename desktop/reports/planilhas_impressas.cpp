/*
 * Turns a snapshot of the worksheet into an HTML page and shows it. ImprimePlanilha picks the
 * template through ModeloPlanilhaImpressa and has TextoPlanilhaImpressa fill it from the snapshot.
 * The boxes arrive as the texts on screen: some are copied as they are, others are parsed,
 * combined and formatted again. They are looked up by name, and a name that is absent counts as an
 * empty box, without an error.
 */
#include "planilhas_impressas.h"

#include "cpfcnpj.h"
#include "documentos.h"
#include "formatos.h"

namespace quelvar {
namespace {

const QString kSimples = QStringLiteral("planilha_simples.html");
const QString kCompleta = QStringLiteral("planilha_completa.html");
const QString kCompletaHide = QStringLiteral("planilha_completa_hide.html");
const QString kStd1 = QStringLiteral("planilha_completa_std1.htm");
const QString kStd1Hide = QStringLiteral("planilha_completa_std1_hide.htm");

// A box read as a number: money and number texts alike; empty or no number counts as 0.
double numero(const QString& texto) {
    QString t = texto.trimmed();
    // Moves the sign next to the digits by dropping the currency sign after it: "-R$5,00" becomes
    // "-5,00".
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    return LerNumero(t).value_or(0);
}

QString casas(double valor, int n) { return FormatarNumero(valor, n, true); }

}  // namespace

// These names are the keys TextoPlanilhaImpressa looks up, and case matters: "txSubtot_serv" but
// "txsubtot_iof". A box newly used there belongs in this list too.
const QStringList& CaixasPlanilhaImpressa() {
    static const QStringList r = {
        QStringLiteral("txSubtot_serv"), QStringLiteral("txDespesas"), QStringLiteral("txSubtot_reemb"),
        QStringLiteral("txAdv"),         QStringLiteral("tx_liquido"), QStringLiteral("txBruto"),
        QStringLiteral("txData_2"),      QStringLiteral("txsubtot_iof"), QStringLiteral("txCpmf"),
        QStringLiteral("txPis"),         QStringLiteral("txCofins"),   QStringLiteral("txIss"),
        QStringLiteral("txFator"),       QStringLiteral("txPrazo"),    QStringLiteral("txF_float"),
        QStringLiteral("txaf"),          QStringLiteral("txEfet"),     QStringLiteral("txpmc")};
    return r;
}

QString ModeloPlanilhaImpressa(LayoutPlanilha layout, const QString& Label2) {
    const bool esconde = Label2 == QStringLiteral("n");
    switch (layout) {
    // The simple layout has no reduced template, so Label2 makes no difference to it.
    case LayoutPlanilha::Simples: return kSimples;
    case LayoutPlanilha::Completa: return esconde ? kCompletaHide : kCompleta;
    case LayoutPlanilha::CompletaStd1: return esconde ? kStd1Hide : kStd1;
    }
    // Reached only with a value outside the enumeration.
    return kSimples;
}

QString TextoPlanilhaImpressa(const ModeloRelatorio& modelo, const CamposPlanilha& campos, LayoutPlanilha layout) {
    // A missing key gives empty text, which numero then turns into 0.
    const auto caixa = [&](const char* nome) { return campos.caixas.value(QLatin1String(nome)); };
    const auto e = [](const QString& t) { return EscapaHtml(t); };
    const bool completa = layout != LayoutPlanilha::Simples;
    const bool std1 = layout == LayoutPlanilha::CompletaStd1;

    const double S = numero(caixa("txSubtot_serv"));
    const double D = numero(caixa("txDespesas"));
    const double A = numero(caixa("txSubtot_reemb"));
    const double V = numero(caixa("txAdv"));
    const double N = numero(caixa("tx_liquido"));
    const double G = numero(caixa("txBruto"));
    // Added in the order the printouts add them.
    const double encargos = std1 ? V : ((S + D) + A) + V;

    QString texto = modelo.cabecalho;
    // Index 0 of a row is its number and is not printed; the cells start at index 1 with the due
    // date. A row that is too short gives empty cells.
    for (const QStringList& linha : campos.vg1) {
        Preenchimentos p = {{QStringLiteral("<#VENC#>"), e(linha.value(1))}, {QStringLiteral("<#VALOR#>"), e(linha.value(2))}};
        if (completa) p.append({QStringLiteral("<#PRAZO#>"), e(linha.value(3))});
        if (std1) p.append({QStringLiteral("<#LIQ#>"), e(linha.value(4))});
        texto += Preenche(modelo.secao1, p);
    }
    texto += modelo.rodape;
    texto = ApagaMarcadores(std::move(texto), false);

    const QString cnpj =
        campos.cnpjCliente == 0 ? QString() : CPFCNPJDoCodigo(QString::number(campos.cnpjCliente));
    // Labels such as "Cliente - " are part of the value, so without a client or an operation
    // number the label goes as well. The FATFAC figure is the gross box less the net one: 1000 and
    // 900 give 100, with R$ in front.
    Preenchimentos d = {
        {QStringLiteral("<#EMPRESA#>"), e(campos.empresa)},
        {QStringLiteral("<#CLIENT#>"), campos.nomeCliente.isEmpty() ? QString() : e(QStringLiteral("Cliente - ") + campos.nomeCliente)},
        {QStringLiteral("<#CLICNPJ#>"), campos.cnpjCliente == 0 ? QString() : e(QStringLiteral("CNPJ nº - ") + cnpj)},
        {QStringLiteral("<#DTBASE#>"), e(caixa("txData_2"))},
        {QStringLiteral("<#BRTIT#>"), e(caixa("txBruto"))},
        {QStringLiteral("<#FATFAC#>"), e(QStringLiteral("R$") + casas(G - N, 2))},
        {QStringLiteral("<#IOF#>"), e(caixa("txsubtot_iof"))},
        {QStringLiteral("<#PREVSER#>"), e(QStringLiteral("R$") + TextoNumero(encargos))},
        {QStringLiteral("<#OP#>"), campos.Label13.isEmpty() ? QString() : e(QStringLiteral("operação nº ") + campos.Label13)},
    };
    // This layout shows the charges apart. With boxes of 10 for services, 5 for expenses, 3 for
    // refunds and 2 for txAdv, the others print 20 under PREVSER; here PREVSER is 2, ACERTOS 3 and
    // DESPESAS 15.
    if (std1) {
        d.append({QStringLiteral("<#ACERTOS#>"), e(MostraMoeda(Moeda::deDouble(A)))});
        d.append({QStringLiteral("<#DESPESAS#>"), e(MostraMoeda(Moeda::deDouble(S + D)))});
    }
    d.append({QStringLiteral("<#LIQPREV#>"), e(caixa("tx_liquido"))});
    // Boxes that pass through numero print as a zero when empty, while those copied directly stay
    // empty. The factor keeps three decimals, the other reformatted figures two.
    if (completa) {
        d.append({QStringLiteral("<#ADVAL#>"), e(casas(V, 2))});
        d.append({QStringLiteral("<#CPMF#>"), e(casas(numero(caixa("txCpmf")), 2))});
        if (std1) d.append({QStringLiteral("<#ISS#>"), e(casas(numero(caixa("txIss")), 2))});
        d.append({QStringLiteral("<#PIS#>"), e(casas(numero(caixa("txPis")), 2))});
        d.append({QStringLiteral("<#COFINS#>"), e(casas(numero(caixa("txCofins")), 2))});
        d.append({QStringLiteral("<#FAT#>"), e(casas(numero(caixa("txFator")), 3))});
        d.append({QStringLiteral("<#PR#>"), e(casas(numero(caixa("txPrazo")), 2))});
        d.append({QStringLiteral("<#FLO#>"), e(caixa("txF_float"))});
        d.append({QStringLiteral("<#AF#>"), e(caixa("txaf"))});
        d.append({QStringLiteral("<#TXEFT#>"), e(casas(numero(caixa("txEfet")), 2))});
        d.append({QStringLiteral("<#PZMC#>"), e(casas(numero(caixa("txpmc")), 2))});
    }
    return Preenche(std::move(texto), d);
}

void ImprimePlanilha(const CamposPlanilha& campos, LayoutPlanilha layout) {
    // Label2 acts only through the choice of template: the text builder fills in the same values
    // either way, and the reduced page simply has no place for some of them.
    const auto modelo = CarregaModelo(ModeloPlanilhaImpressa(layout, campos.Label2), VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    GravaEMostraDocumento(TextoPlanilhaImpressa(*modelo, campos, layout));
}

}  // namespace quelvar
