/*
 * Keeps two date boxes tidy from inside a window's event filter: key presses are swallowed or let
 * through, and a box that really loses the focus has its text rewritten by DiaUtil.
 */
#include "caixas_periodo.h"

#include "seletores_ui.h"
#include "teclas.h"

#include "datas.h"
#include "formatos.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quelvar {

bool CaixasPeriodo::filtra(QObject* o, QEvent* e, bool fechando) {
    if (o != inicio_ && o != fim_) return false;
    if (e->type() == QEvent::KeyPress) {
        qint16 codigo = codigoTecla(static_cast<QKeyEvent*>(e));
        // A key whose code is 0 passes.
        return codigo != 0 && SoNumeros(codigo) == 0;
    }
    if (e->type() == QEvent::FocusOut && !fechando && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        auto* caixa = static_cast<QLineEdit*>(o);
        caixa->setText(DiaUtil(caixa->text()));
        saindo_ = false;
    }
    return false;
}

}  // namespace quelvar
