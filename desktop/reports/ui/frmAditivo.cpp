/*
 * Asks for an operation number through PedidoOperacao and passes it to one of two addendum
 * generators, chosen by the global Recebiveis when the document is generated.
 */
#include "frmAditivo.h"

#include "estado.h"
#include "frmRelatorioHTML.h"

namespace quelvar {

frmAditivo::frmAditivo()
    : PedidoOperacao(QStringLiteral("Aditivo"), QStringLiteral("Digite o número da operação que deseja gerar o aditivo"),
                     QStringLiteral("Gerar Aditivo")) {
    terminaMontagem();
}

void frmAditivo::gera(qint64 operacao) {
    if (Recebiveis)
        frmRelatorioHTML::GeraAditivoFundo(operacao);
    else
        frmRelatorioHTML::GeraAditivo(operacao);
}

}  // namespace quelvar
