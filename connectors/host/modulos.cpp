// The web modules linked into tarvos. A module of another area adds its row here (its path
// prefix and its entry and exit functions) and its library to the program's link.
#include "acesso_modulo.h"
#include "tarvos_host.h"
#include "vxpdv.h"

const tarvos_module_entry tarvos_modules[] = {
    {"acesso", vx_tarvos_init, [](tarvos_module*) { return vx_tarvos_finalize(); }},
    {"vxpdv", vxpdv_tarvos_init, vxpdv_tarvos_finalize},
    {nullptr, nullptr, nullptr},
};
