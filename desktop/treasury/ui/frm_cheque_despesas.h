#pragma once
// "Pagamentos de despesas gerais": a payment that belongs to no operation, split into
// expense lines. "Emitir" checks the fields and opens frmDespesa with the amount, the
// account and the date; the payment is recorded when frmDespesa saves its lines, in the
// same transaction.
#include "janela_cheque.h"

namespace quelvar {

class frm_cheque_despesas : public JanelaCheque {
    Q_OBJECT
public:
    frm_cheque_despesas();

    void CarregaContas(qint64 preSELECT_conta);

    // The payment as the fields stand now, when its amount, account and date are still
    // those frmDespesa received; nullopt otherwise.
    std::optional<Pagamento> PagamentoAEmitir(Moeda valor, qint64 conta, const QDate& data) const;
    // After the save committed: the new credito_id into the tag and the number, amount,
    // words and note emptied.
    void EmitirPag(qint64 credito_id);

    QRadioButton* Option2;

private:
    void emitir();
    void imprimir();
    bool completo() const;
};

}  // namespace quelvar
