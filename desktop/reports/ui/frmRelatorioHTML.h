#pragma once
// The holder of the report methods that other windows call by name. Each reads the grid
// of the calling window, found by the window's name and the grid's object name, so this
// area needs none of those windows' headers.
#include <QString>

namespace quelvar {

class frmRelatorioHTML {
public:
    // frm_acertos.vg1: "Valor", "Data", "Historico", "Observação"; tipo_relat is the
    // caption of frm_acertos.lbCliente.
    static void Relatorio_acertos(const QString& tipo_relat);
    // frm_transferir.vg1: "Transf" ("Sim" when ticked), "Titulo", "Valor", "Venc.",
    // "Esp", "Cliente", "Sacado"; the ticked rows grouped by due date.
    static void Relatorio_transferir_titulos_vencimento(const QString& tipo_relat);
};

}  // namespace quelvar
