/*
 * Registers the operations search and the two representatives windows, with the methods that
 * navigation may call by name. Each method target gets its window when it is called, so nothing is
 * built at registration.
 */
#include "instala_gerenciador_operacoes.h"

#include "alvos.h"
#include "frm_procura_oper.h"
#include "frm_representantes.h"
#include "frm_representantes_atualiza.h"
#include "janelas.h"
#include "navegacao.h"

namespace quelvar {

void InstalaGerenciadorOperacoes() {
    RegistraJanela<frm_procura_oper>();
    RegistroAlvos::registrar(QStringLiteral("frm_procura_oper.AbreOperacao"),
                             [] { Janelas::obter<frm_procura_oper>().AbreOperacao(); });
    RegistraJanela<frm_representantes>();
    RegistroAlvos::registrar(QStringLiteral("frm_representantes.CarregaRepresentantes"),
                             [] { Janelas::obter<frm_representantes>().CarregaRepresentantes(); });
    RegistraJanela<frm_representantes_atualiza>();
}

}  // namespace quelvar
