#pragma once
// Installs title entry: the window "frm_tit_digitacao" and its methods as navigation
// targets. Zizuzedav calls InstalaDigitacao after InstalaNavegacao.
#include <QtGlobal>

namespace quelvar {

// Registers "frm_tit_digitacao", "frm_tit_digitacao.CarregaPlanilha" (argument: the
// operation number; loads and shows title entry) and "frm_tit_digitacao.CarregaDigitacao".
void InstalaDigitacao();

// What the summary calls to open title entry: loads the operation and shows the window
// modeless, unless the completion question was answered Yes while loading (the summary
// is then back and title entry closed).
void AbreDigitacao(qint64 operacao_id);

}  // namespace quelvar
