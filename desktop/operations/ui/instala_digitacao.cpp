/*
 * Registers title entry with the navigation and opens it on an operation, replacing a window that
 * has already finished with its own.
 */
#include "instala_digitacao.h"

#include "alvos.h"
#include "frm_tit_digitacao.h"
#include "janelas.h"
#include "navegacao.h"

#include <QPointer>

namespace quelvar {

void AbreDigitacao(qint64 operacao_id) {
    // One that has handed its operation back is on its way out: start afresh.
    if (Janelas::carregada<frm_tit_digitacao>() && Janelas::obter<frm_tit_digitacao>().concluida())
        Janelas::descarregar<frm_tit_digitacao>();
    // CarregaPlanilha can end with this window unloaded, so the guarded pointer is tested before
    // it is used again.
    QPointer<frm_tit_digitacao> w = &Janelas::obter<frm_tit_digitacao>();
    w->CarregaPlanilha(operacao_id);
    if (w && !w->concluida()) MostraJanelaMenu(w, false);
}

void InstalaDigitacao() {
    RegistraJanela<frm_tit_digitacao>();
    RegistroAlvos::registrar(QStringLiteral("frm_tit_digitacao.CarregaPlanilha"),
                             [](const QVariantList& a) { AbreDigitacao(a.value(0).toLongLong()); });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_digitacao.CarregaDigitacao"), [] {
        // obter would create the window, so the call is dropped when none is loaded.
        if (Janelas::carregada<frm_tit_digitacao>()) Janelas::obter<frm_tit_digitacao>().CarregaDigitacao();
    });
}

}  // namespace quelvar
