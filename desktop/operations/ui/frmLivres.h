#pragma once
// "Operações Livres": the operation numbers not in use below the highest one, so that
// F12 can fill a gap. Enter accepts a free number and hides the window, which keeps it.
#include <QDialog>

class QComboBox;

namespace quelvar {

class frmLivres : public QDialog {
    Q_OBJECT
public:
    // Builds the list of free numbers.
    frmLivres();

    // Enter in cmdOper: hides the window when the typed number is free.
    void ConfereNumero();
    // True once the close box was used: the window is on its way out.
    bool fechadaPelaCaixa() const { return fechada_; }

    QComboBox* cmdOper;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
};

// What F12 reads: frmLivres shown modally and the text left in cmdOper; an empty text
// when the close box closed (and unloaded) it.
QString EscolheNumeroLivre();

}  // namespace quelvar
