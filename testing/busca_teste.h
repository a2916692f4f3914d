#pragma once
// What the window tests do with the pickers: let queued events and deletions run, click a
// row, act on a picker once it is up.
#include "seletores_ui.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quelvar::teste {

inline void processa() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void clicaLinha(JanelaBusca& f, int linha, bool duplo = false) {
    const QPoint p = f.vg1->visualRect(f.vg1->model()->index(linha, 1)).center();
    if (duplo) {
        // The double-click event alone, as it arrives after the press.
        QTest::mousePress(f.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
    } else
        QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
}

// Acts on the modal picker once it is up; a picker the action leaves open is closed so
// that the test never waits forever.
inline void naJanelaModal(std::function<void(JanelaBusca&)> acao) {
    QTimer::singleShot(0, [acao] {
        auto* f = qobject_cast<JanelaBusca*>(QApplication::activeModalWidget());
        if (!f) {
            ADD_FAILURE() << "no modal picker";
            return;
        }
        acao(*f);
        if (f->isVisible()) {
            ADD_FAILURE() << "the picker is still open";
            f->hide();
        }
    });
}

}  // namespace quelvar::teste
