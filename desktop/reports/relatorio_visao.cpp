/*
 * Fills the one-page portfolio overview with texts the caller supplies box by box, then saves the
 * page and opens it. The print call loads the template and hands it to the text function, which
 * itself touches neither database nor window.
 */
#include "relatorio_visao.h"

#include "relatorios.h"

namespace quelvar {

QString TextoVisaoGeral(const ModeloRelatorio& modelo, const std::function<QString(const QString&)>& caixa) {
    // Each pair is a placeholder and the box that fills it; a null box name gives empty text
    // without calling `caixa`.
    static const char* const kCampos[][2] = {
        {"<#DTINICIO#>", "TxOperacao_data_2_ini"}, {"<#DTFIM#>", "TxOperacao_data_2_fim"},
        {"<#BRUTO#>", "txBruto"},                  {"<#ATIVENC#>", "txavenc"},
        {"<#LIQ#>", "txLiquido"},                  {"<#ATIVAVENC#>", "txvenc"},
        {"<#CUST#>", "txCustodia"},                {"<#ATITOT#>", "txativos"},
        {"<#MORA#>", "txMora"},                    {"<#ATILIQ#>", "txLiq"},
        {"<#DESC#>", "txDescontos"},               {"<#INDVENC#>", "txvencidos"},
        {"<#TXSERV#>", "txServicos"},              {"<#NUMOPER#>", "txOperacoes"},
        {"<#TOTCHEQ#>", "txCheques"},              {"<#TOTDUPL#>", "txDupli"},
        {"<#NUMDOC#>", "txDocs"},                  {"<#TOTOUTR#>", "txOutros"},
        {"<#TOTAPUR#>", "txApurado"},              {"<#DTBSE#>", "Label11"},
        {"<#DESP#>", "txDespesas"},                {"<#EMPR#>", nullptr},
        {"<#PZREAL#>", "txpmp"},                   {"<#RESULT#>", "txResultado"},
        {"<#TXEFEP#>", "txEfet"},                  {"<#TXEFEM#>", "txEfetmes"},
    };
    Preenchimentos valores;
    for (const auto& c : kCampos)
        valores.append({QLatin1String(c[0]), c[1] ? EscapaHtml(caixa(QLatin1String(c[1]))) : QString()});
    // Head, section and foot are joined before filling, so one pass serves a placeholder wherever
    // it stands.
    return Preenche(modelo.cabecalho + modelo.secao1 + modelo.rodape, valores);
}

void ImprimeVisaoGeral(const std::function<QString(const QString&)>& caixa) {
    const auto modelo = CarregaModelo(kModeloVisao, VarianteModelo::UmaSecaoComRodape);
    // A template that did not load ends the print before any file is written.
    if (!modelo) return;
    if (const auto caminho = GravaRelatorio(TextoVisaoGeral(*modelo, caixa))) AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
