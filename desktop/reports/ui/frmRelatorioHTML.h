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
    // frm_procura_tit.vg1: "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", ...;
    // every row, the total counting them.
    static void Relatorio_titulos_vencimento(const QString& tipo_relat);
    // frm_procura_tit.vg1 (every row, the total counting them) grouped by "Venc." with the
    // late interest of "Mora" (column 15), only values above zero in its sums.
    static void Relatorio_titulos_vencimento_mora(const QString& tipo_relat);
    // frm_procura_tit.vg1 grouped by "Baixado em:" (column 12), every late interest summed.
    static void Relatorio_titulos_baixa(const QString& tipo_relat);
    // The settlement grid of the calling window, frm_tit_baixas.vg1 or frm_tit_subst.vg1:
    // "Baixar" ("Sim" when ticked), "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado";
    // the ticked rows. The caller is the active one of the two, else the one loaded.
    static void Relatorio_titulos_baixar(const QString& tipo_relat);
    // frm_tit_baixas.vg1, every row.
    static void Relatorio_titulos_transferir(const QString& tipo_relat);
    // frm_risco_procura_tit.vg1, laid out as frm_procura_tit.vg1; its TOTAL rows left out.
    static void Relatorio_risco_titulos_vencimento(const QString& tipo_relat);
};

}  // namespace quelvar
