#include "instala_relatorios.h"

#include "alvos.h"
#include "frmRelatorioHTML.h"

namespace quelvar {

void InstalaRelatorios() {
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_acertos"), [](const QVariantList& a) {
        frmRelatorioHTML::Relatorio_acertos(a.value(0).toString());
    });
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_transferir_titulos_vencimento"),
                             [](const QVariantList& a) {
                                 frmRelatorioHTML::Relatorio_transferir_titulos_vencimento(a.value(0).toString());
                             });
}

}  // namespace quelvar
