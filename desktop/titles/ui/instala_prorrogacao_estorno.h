#pragma once

namespace quelvar {

// Makes the title-action windows available to the title windows and the settlement: the
// extension ("frmProrroga", "frmProrroga.Prorroga"), the reversal ("frm_estorno",
// "frm_estorno.Carregadoc"), the returned cheque ("frm_devolvido",
// "frm_devolvido.CarregaCheque": digitacao_id) and the late interest received
// ("frm_mora", "frm_mora.Carregadoc": digitacao_id, account id, settlement date).
void InstalaProrrogacaoEstorno();

}  // namespace quelvar
