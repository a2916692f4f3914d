/*
 * Registers the holiday window so that navigation can open it.
 */
#include "instala_feriados.h"

#include "frm_feriados.h"
#include "navegacao.h"

namespace quelvar {

void InstalaFeriados() { RegistraJanela<frm_feriados>(); }

}  // namespace quelvar
