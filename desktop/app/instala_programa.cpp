/*
 * Gathers the installers of the program's areas behind one call, so that the normal start and the
 * smoke run work with the same set of windows and targets.
 */
#include "instala_programa.h"

#include "frm_cadastrados.h"
#include "instala_ficha.h"
#include "instala_operacoes.h"
#include "instala_relatorios.h"
#include "instala_resumo.h"
#include "instala_digitacao.h"
#include "instala_titulos.h"
#include "instala_tesouraria.h"
#include "instala_transferencia.h"
#include "instala_feriados.h"
#include "instala_gerenciador_operacoes.h"
#include "frm_mod_op_clie.h"
#include "instala_baixa.h"
#include "instala_gerenciador_titulos.h"
#include "instala_prorrogacao_estorno.h"
#include "instala_risco.h"
#include "instala_risco_titulos.h"
#include "instala_protesto.h"
#include "instala_substituicao.h"
#include "instala_recompra.h"
#include "instala_titulos_operacao.h"
#include "alvos.h"
#include "navegacao.h"
#include "seletores_ui.h"

namespace quelvar {

// Both start paths install a prompter and a report opener first, then call this, then Main, so the
// areas are in place before the start-up runs. A new area needs its header above and its call
// here; otherwise neither path installs it.
void InstalaAreas() {
    InstalaNavegacao();
    InstalaSeletores();
    InstalaSeletorClientes();
    InstalaFichaCliente();
    InstalaOperacoes();
    InstalaResumoOperacao();
    InstalaDigitacao();
    InstalaTitulos();
    InstalaMudancaCliente();
    InstalaTitulosOperacao();
    InstalaBaixa();
    InstalaGerenciadorTitulos();
    InstalaProrrogacaoEstorno();
    InstalaRiscoTitulos();
    InstalaRisco();
    InstalaProtesto();
    InstalaSubstituicao();
    InstalaRecompra();
    InstalaTransferencia();
    InstalaTesouraria();
    InstalaFeriados();
    InstalaGerenciadorOperacoes();
    InstalaRelatorios();
    // The bank program is built with this one (cnab/cnab beside it); its menu item starts it.
    RegistroAlvos::registrar(QStringLiteral("programa:cnab"), [] {});
}

}  // namespace quelvar
