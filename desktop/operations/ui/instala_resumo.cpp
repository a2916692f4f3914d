/*
 * Registers the summary's windows and the routines that other code calls by name. The targets with
 * arguments unpack a QVariantList by position and pass the values on to the window, which is
 * obtained at the time of the call.
 */
#include "instala_resumo.h"

#include "alvos.h"
#include "frmBorderoGerar.h"
#include "frmLivres.h"
#include "frmNotifica.h"
#include "frm_print_planilha.h"
#include "frm_resop.h"
#include "frm_tit_digitacao_tits.h"
#include "frm_titulos_aux.h"
#include "geracao_janelas.h"
#include "janelas.h"
#include "navegacao.h"

namespace quelvar {

void InstalaResumoOperacao() {
    RegistraJanela<frm_resop>();
    RegistroAlvos::registrar(QStringLiteral("frm_resop.CarregaPlanilha"), [](const QVariantList& a) {
        // value(0) gives an invalid QVariant for an empty list, so a call without arguments asks
        // for operation 0 and does not fail.
        Janelas::obter<frm_resop>().CarregaPlanilha(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(QStringLiteral("frm_resop.CalculaPlanilha"),
                             [] { Janelas::obter<frm_resop>().CalculaPlanilha(); });
    RegistraJanela<frm_tit_digitacao_tits>();
    RegistroAlvos::registrar(QStringLiteral("frm_tit_digitacao_tits.CarregaPlanilhaSequencial"), [](const QVariantList& a) {
        Janelas::obter<frm_tit_digitacao_tits>().CarregaPlanilhaSequencial(a.value(0).toLongLong());
    });
    RegistraJanela<frmLivres>();
    RegistraJanela<frm_print_planilha>();
    RegistraJanela<frmBorderoGerar>();
    RegistraJanela<frmNotifica>();
    RegistroAlvos::registrar(QStringLiteral("frmNotifica.GerarNot"), [](const QVariantList& a) {
        // The operation travels as a double here, unlike the other targets, and a missing option
        // text arrives as an empty string.
        Janelas::obter<frmNotifica>().GerarNot(a.value(0).toDouble(), a.value(1).toString());
    });
    RegistraJanela<frm_titulos_aux>();
    RegistroAlvos::registrar(QStringLiteral("AposGerarOperacao"),
                             [](const QVariantList& a) { AposGerarOperacao(a.value(0).toLongLong()); });
}

}  // namespace quelvar
