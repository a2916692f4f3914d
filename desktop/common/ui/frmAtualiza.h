#pragma once
// The update prompt: offers to start the updating program now. Shown without waiting;
// closing it in any way unloads it.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace quelvar {

class frmAtualiza : public QDialog {
    Q_OBJECT
public:
    frmAtualiza();

    // Shows the prompt (again, when it is open) and brings it to the front.
    void Mostra();

    void cmdUpdate_Click();
    void Command2_Click();

    QLabel* imgBanner;
    QFrame* Line1;
    QLabel* Label1;
    QPushButton* Command2;   // "&Não"
    QPushButton* cmdUpdate;  // "&Sim (recomendado)", the default button
};

}  // namespace quelvar
