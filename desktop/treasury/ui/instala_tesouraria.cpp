/*
 * Registers the treasury windows, and a few actions on them, under names by which RegistroAlvos
 * can call them. Nothing is opened at registration: each entry holds a function that fetches its
 * window when the target is called. Most go through aberta(), which replaces a window already
 * closed.
 */
#include "instala_tesouraria.h"

#include "alvos.h"
#include "frm_CaixaNovo.h"
#include "frm_conta_corrente.h"
#include "frmDespesa.h"
#include "frmPagamentos.h"
#include "frm_cheque.h"
#include "frm_cheque_despesas.h"
#include "frm_cnab.h"
#include "frm_contas.h"
#include "frm_emprestimo.h"
#include "frm_despesasDescr.h"
#include "frm_historico.h"
#include "frm_relat_acertos.h"
#include "frm_relat_fluxo.h"
#include "frmRUperiodo.h"
#include "frm_transferencias.h"
#include "frmReceitas.h"
#include "frmReceitasVincular.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
template <class T>
T& aberta() {
    // A closed window may still be found by name until its unloading is done. It has to go before
    // obter() runs, or the caller could be handed the window that is about to vanish. With nothing
    // found, or an object of another type, the cast gives null and this step is skipped.
    if (auto* w = qobject_cast<T*>(Janelas::achar(Janelas::nome<T>())); w && w->fechada()) Janelas::descarregar<T>();
    return Janelas::obter<T>();
}

// T needs a fechada() method, because the opener registered here goes through aberta().
template <class T>
void registraJanela() {
    RegistroAlvos::registrarJanela(Janelas::nome<T>(), [] { return static_cast<QObject*>(&aberta<T>()); });
}

}  // namespace

void InstalaTesouraria() {
    registraJanela<frm_CaixaNovo>();
    registraJanela<frm_contas>();
    registraJanela<frm_transferencias>();
    registraJanela<frmReceitas>();
    registraJanela<frmReceitasVincular>();
    registraJanela<frmPagamentos>();
    registraJanela<frm_cheque>();
    registraJanela<frm_cheque_despesas>();
    registraJanela<frm_emprestimo>();
    registraJanela<frm_Distribuicao>();
    registraJanela<frm_cnab>();
    RegistroAlvos::registrarJanela(Janelas::nome<frmDespesa>(), [] { return static_cast<QObject*>(&frmDespesa::Aberta()); });
    RegistroAlvos::registrar(QStringLiteral("frm_cheque.Carregapagamento"), [](const QVariantList& a) {
        // value(0) of an empty argument list is an invalid QVariant, so a call without arguments
        // passes an empty string.
        aberta<frm_cheque>().Carregapagamento(a.value(0).toString());
    });
    registraJanela<frm_despesasDescr>();
    registraJanela<frmRUperiodo>();
    registraJanela<frm_relat_acertos>();
    registraJanela<frm_relat_fluxo>();
    RegistroAlvos::registrar(QStringLiteral("frm_despesasDescr.cmdExibir_Click"),
                             [] { aberta<frm_despesasDescr>().cmdExibir_Click(); });
    // frm_historico has no fechada(), so it cannot go through aberta() and is fetched directly.
    RegistroAlvos::registrarJanela(Janelas::nome<frm_historico>(),
                                   [] { return static_cast<QObject*>(&Janelas::obter<frm_historico>()); });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_conta_corrente>(),
                                   [] { return static_cast<QObject*>(&Janelas::obter<frm_conta_corrente>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_CaixaNovo.CarregaCaixa"), [] { aberta<frm_CaixaNovo>().CarregaCaixa(); });
    RegistroAlvos::registrar(QStringLiteral("frm_conta_corrente.CarregaCaixa"), [](const QVariantList& a) {
        // A missing argument arrives here as account id 0.
        Janelas::obter<frm_conta_corrente>().CarregaCaixa(a.value(0).toLongLong());
    });
}

}  // namespace quelvar
