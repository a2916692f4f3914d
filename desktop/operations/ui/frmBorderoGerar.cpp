/*
 * Adds an expense option to the operation-number prompt of PedidoOperacao and, in gera, starts the
 * bordero report that fits the program's mode.
 */
#include "frmBorderoGerar.h"

#include "alvos.h"
#include "estado.h"
#include "valores_sql.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quelvar {

frmBorderoGerar::frmBorderoGerar()
    : PedidoOperacao(QStringLiteral("Gerar Borderô"), QStringLiteral("Digite o número da operação que deseja gerar o borderô"),
                     QStringLiteral("Gerar Borderô")) {
    Check2 = new QCheckBox(QStringLiteral("Omitir despesas"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    corpo()->addWidget(Check2);
    terminaMontagem();
}

void frmBorderoGerar::gera(qint64 operacao) {
    // Check2 is not among the arguments, so the window has to stay loaded until chamar returns.
    RegistroAlvos::chamar(Recebiveis ? QStringLiteral("frmRelatorioHTML.GerarBorderoFundo")
                                     : QStringLiteral("frmRelatorioHTML.GerarBordero"),
                          {id64(operacao)});
}

}  // namespace quelvar
