#include "instala_relatorios.h"

#include "alvos.h"
#include "frmRelatorioHTML.h"

#include <utility>

namespace quelvar {

void InstalaRelatorios() {
    const std::pair<const char*, void (*)(const QString&)> metodos[] = {
        {"Relatorio_acertos", &frmRelatorioHTML::Relatorio_acertos},
        {"Relatorio_transferir_titulos_vencimento", &frmRelatorioHTML::Relatorio_transferir_titulos_vencimento},
        {"Relatorio_titulos_vencimento", &frmRelatorioHTML::Relatorio_titulos_vencimento},
        {"Relatorio_titulos_vencimento_mora", &frmRelatorioHTML::Relatorio_titulos_vencimento_mora},
        {"Relatorio_titulos_baixa", &frmRelatorioHTML::Relatorio_titulos_baixa},
        {"Relatorio_titulos_baixar", &frmRelatorioHTML::Relatorio_titulos_baixar},
        {"Relatorio_titulos_transferir", &frmRelatorioHTML::Relatorio_titulos_transferir},
        {"Relatorio_risco_titulos_vencimento", &frmRelatorioHTML::Relatorio_risco_titulos_vencimento},
    };
    for (const auto& [nome, metodo] : metodos)
        RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.") + QLatin1String(nome),
                                 [metodo](const QVariantList& a) { metodo(a.value(0).toString()); });
}

}  // namespace quelvar
