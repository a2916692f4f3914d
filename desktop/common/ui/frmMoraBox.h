#pragma once
// The three-answer question box of the late-interest and extension questions. Each
// button writes its letter into RespostaMora and RespostaProrrogacao and hides the box,
// which ends its modal display; the close box leaves both answers as they were.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace quelvar {

class frmMoraBox : public QDialog {
    Q_OBJECT
public:
    frmMoraBox();

    QLabel* lbAviso;
    QPushButton* Command1;  // "Sim"  -> "S"
    QPushButton* Command2;  // "Não"  -> "N"
    QPushButton* Command3;  // "Cargo do Cliente" -> "C"

private:
    void responde(const QString& letra);
};

}  // namespace quelvar
