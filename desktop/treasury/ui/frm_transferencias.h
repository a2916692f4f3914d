#pragma once
// "Transferir": moves an amount from one account to another as one posting of history
// 24 with four cash lines. One window books one transfer and is unloaded after it.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_transferencias : public QWidget {
    Q_OBJECT
public:
    frm_transferencias();

    // "&Salvar".
    void Salvar();
    bool fechada() const { return fechada_; }

    QLineEdit* tx_valor;
    QLineEdit* Text1;
    QComboBox* cmbContas;
    QComboBox* cmbContas2;
    QLineEdit* txobserva;
    QPushButton* Command1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void saiValor();
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
