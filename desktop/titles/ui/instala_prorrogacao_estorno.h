#pragma once

namespace quelvar {

// Makes the extension window ("frmProrroga", "frmProrroga.Prorroga") and the reversal
// window ("frm_estorno", "frm_estorno.Carregadoc") available to the title windows.
void InstalaProrrogacaoEstorno();

}  // namespace quelvar
