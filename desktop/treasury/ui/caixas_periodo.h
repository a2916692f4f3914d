#pragma once
// The two date boxes of a period as the treasury windows and report prompts keep them:
// only digits and backspace while typing; on leaving a box, its text becomes the business
// day DiaUtil makes of it (empty when unreadable).
class QEvent;
class QLineEdit;
class QObject;

namespace quelvar {

class CaixasPeriodo {
public:
    CaixasPeriodo(QLineEdit* inicio, QLineEdit* fim) : inicio_(inicio), fim_(fim) {}
    // For the window's event filter: true when the event is swallowed. `fechando`: the
    // window is on its way out, a box it leaves is not rewritten.
    bool filtra(QObject* o, QEvent* e, bool fechando);

private:
    QLineEdit* inicio_;
    QLineEdit* fim_;
    bool saindo_ = false;
};

}  // namespace quelvar
