// A library of two names for the loader's tests: each call is journaled and answers the
// scripted return code (1 by default).
#include "simulador.h"

VXPDV_EXPORTA int Teste_Um(const char* texto) {
    vxpdv_simulador::registra("Teste_Um", {vxpdv_simulador::arg(texto)});
    return vxpdv_simulador::resposta("Teste_Um").retorno(1);
}

VXPDV_EXPORTA int Teste_Dois() {
    vxpdv_simulador::registra("Teste_Dois", {});
    return vxpdv_simulador::resposta("Teste_Dois").retorno(1);
}
