#pragma once
// "Busca de Cep": looks up streets by part of their name, by one CEP or by a town, for
// reading only. Esc closes and unloads it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quelvar {

class frmBuscaCep : public QDialog {
    Q_OBJECT
public:
    frmBuscaCep();

    // Runs the search of the chosen mode with `texto` and fills the list and the count.
    void LocalizaCep(const QString& texto);

    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QLineEdit* txEndereco;
    QLineEdit* txCep;
    QLineEdit* txLoc;
    QPushButton* cmdBusca;
    QTableWidget* vg1;
    QLabel* lbEncontrados;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void busca();
    void descarrega();

    // Listings under way: the listing yields to events, Esc among them, and the window is
    // unloaded only once they are over.
    int listando_ = 0;
};

}  // namespace quelvar
