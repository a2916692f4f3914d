#pragma once
// "Digite o Endereço": after a postal-code lookup, asks for the house number and the
// complement of the street found. The caller shows it modally and reads txNumero and
// txComplemento afterwards.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

class frmEndereco : public QDialog {
    Q_OBJECT
public:
    frmEndereco();

    // "Endereço: " and the street into lbEndereco; does not show the window.
    void CarregaEndereço(const QString& Endereco);

    // The whole prompt: loads it with the street, shows it modally and gives back what
    // its two boxes hold. "Confirmar" keeps them for the next prompt; Esc and the close
    // box give empty texts and the next prompt starts empty.
    static bool PerguntaEndereco(const QString& rua, QString* numero, QString* complemento);

    QLabel* lbEndereco;
    QLabel* Label1;
    QLineEdit* txNumero;
    QLabel* Label5;
    QLineEdit* txComplemento;
    QPushButton* Command1;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc and the close box.
    void reject() override;
};

}  // namespace quelvar
