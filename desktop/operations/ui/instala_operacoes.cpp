/*
 * Registers the pricing worksheet so that navigation can open it.
 */
#include "instala_operacoes.h"

#include "frm_tit_planilhamento.h"
#include "navegacao.h"

namespace quelvar {

void InstalaOperacoes() { RegistraJanela<frm_tit_planilhamento>(); }

}  // namespace quelvar
