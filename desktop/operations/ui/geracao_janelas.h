#pragma once
// The window side of F12: the pickers and the print chooser that GeraOperacao asks
// through its hooks, and what follows the commit.
#include "gera_operacao.h"

#include <Qt>
#include <functional>

class QWidget;

namespace quelvar {

class PlanilhaModelo;

// frmLivres, the client picker in selection mode, CarregaFichaCliente and, when one is
// installed, the print chooser "frm_print_planilha". `calcula`: the worksheet's pass.
GanchosGeracao GanchosDasJanelas(std::function<void()> calcula);

// After the commit: loads the summary on the new operation, closes the current client
// and shows the summary modeless.
void AposGerarOperacao(qint64 operacaoId);

// The whole F12 of the worksheet window: generates (Shift, Ctrl or Alt ask for a free
// number), then hides the worksheet, opens the summary and closes the worksheet; after
// a question answered other than Yes it only closes it.
ResultadoGeracao TeclaF12(QWidget* planilha, PlanilhaModelo& modelo, Qt::KeyboardModifiers modificadores,
                          std::function<void()> calcula);

}  // namespace quelvar
