#pragma once
// The contact saves of the risk panels: one UPDATE with every value bound, in autocommit.
#include "figuras_cliente.h"
#include "figuras_risco.h"

namespace quelvar {

// The ten contact columns of cli_dados of the client `cli_id`. The CEP's digits go as a
// number (none: NULL). Throws db::Erro when the server refuses a value; nothing is written then.
void SalvaContatoCliente(qint64 cli_id, const ContatoCliente& c);
// The name and the ten contact columns of the drawee with the stored document `documento`.
void SalvaContatoSacado(qint64 documento, const QString& nome, const DetalheSacado& d);

}  // namespace quelvar
