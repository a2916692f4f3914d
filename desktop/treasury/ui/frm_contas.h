#pragma once
// "Contas Correntes": creates accounts (on Enter in the name while "Nova Conta" is chosen,
// with what the other boxes hold) and edits their bank and CNAB data. A change of any field but the name raises the save
// question when the list is entered or the window closes.
#include "contas_correntes.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quelvar {

class frm_contas : public QWidget {
    Q_OBJECT
public:
    frm_contas();

    // Refills both lists and chooses the account `preSELECT_conta` (0 "Nova Conta", -1
    // none), loading it into the fields when `carrega`.
    Q_INVOKABLE void CarregaContas(qint64 preSELECT_conta, bool carrega = true);
    // Loads the chosen entry into the fields.
    Q_INVOKABLE void Carrega_dados();
    // Creates an account named by txNome, with the bank and CNAB data as typed, after the
    // question.
    Q_INVOKABLE void InsereConta();
    // Saves the fields into the chosen account; false when the save failed (the fields
    // keep what was typed).
    Q_INVOKABLE bool ModificaDados();

    bool alterado() const { return alterado_; }
    bool fechada() const { return fechada_; }

    QTabWidget* SSTab1;
    QComboBox* cmbContas;
    QLineEdit* txNome;
    QLineEdit* txBanco_Numero;
    QLineEdit* txBanco;
    QLineEdit* txAg;
    QLineEdit* txCc;
    QCheckBox* ckCnab;
    QCheckBox* ckbanco_cc;
    QLineEdit* txCnab_banco;
    QLineEdit* txConvenio;
    QLineEdit* txCnab_empresa;
    QLineEdit* txCnab_cnpj;
    QLineEdit* txcnab_pasta_rem;
    QLineEdit* txcnab_pasta_ret;
    QComboBox* cmbContasDsb;
    QPushButton* cmdDesab;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The boxes and check boxes as they stand.
    DadosConta dados() const;
    void monta();
    void ativada();
    // The save question; false when the answer was Cancel.
    bool perguntaSalvar(bool aoFechar);
    qint64 escolhida() const;

    bool alterado_ = false;
    bool carregando_ = false;
    bool fechada_ = false;
    bool perguntando_ = false;
    bool fechandoComResposta_ = false;
};

}  // namespace quelvar
