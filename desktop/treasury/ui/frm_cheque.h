#pragma once
// "Pagamentos de Operações": pays an operation's net value to its client and prints the
// window as the cheque. The operations manager shows it and calls Carregapagamento.
#include "janela_cheque.h"

namespace quelvar {

class frm_cheque : public JanelaCheque {
    Q_OBJECT
public:
    frm_cheque();

    // Puts the number into txoperacao_id and loads the operation.
    Q_INVOKABLE void Carregapagamento(const QString& operacao);
    // Loads the operation named in txoperacao_id: the amount already paid, the net value,
    // the payee and the date.
    void Carregaop();
    // Records the payment shown in the window.
    void EmitirPag();
    // Fills the account list, selecting the id given or the last complete account.
    void CarregaContas(qint64 preSELECT_conta);

    QLineEdit* txoperacao_id;
    QComboBox* cbfav_banco_id;
    QLineEdit* txfav_ag;
    QLineEdit* txfav_cc;
    QRadioButton* Option1;

protected:
    void saiuDe(QObject* o) override;
    bool tecla(QObject* o, QKeyEvent* k) override;

private:
    void emitir();
    // The operation and its total paid as last loaded; -1 when none is.
    qint64 operacaoCarregada_ = -1;
    Moeda totalCarregado_;
};

}  // namespace quelvar
