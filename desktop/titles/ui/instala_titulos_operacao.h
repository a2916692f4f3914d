#pragma once
// Installs as navigation targets the operation's title list, "frm_resop_tits" (the
// window) and "frm_resop_tits.Carrega_tits" (argument: operation number), and the
// checklist editor, "frm_checagem" and "frm_checagem.Carregachecagem" (argument:
// digitacao_id). Zizuzedav calls it after InstalaNavegacao.
namespace quelvar {

void InstalaTitulosOperacao();

}  // namespace quelvar
