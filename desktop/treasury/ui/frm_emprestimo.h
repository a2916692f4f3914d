#pragma once
// "Pagamentos de Emprestimos" and "Pagamentos de Distribuição": a payment that belongs
// to no operation, posted on the account and, when one is chosen, on a second account
// with the same amount. Amounts are positive for a loan received (117) and negative for
// every other kind. The two windows are one design; the distribution window offers
// "DISTRIBUIÇÃO" first and checks less before issuing.
#include "janela_cheque.h"

namespace quelvar {

class JanelaEmprestimo : public JanelaCheque {
    Q_OBJECT
public:
    // Refills both account lists.
    void CarregaContas(qint64 preSELECT_conta);
    // Records the payment shown in the window; true when it was written.
    bool EmitirPag();

    QComboBox* cmbEmprestimos;

protected:
    explicit JanelaEmprestimo(bool distribuicao);

private:
    void emitir();
    void imprimir();
    bool completo() const;
    bool distribuicao_;
};

class frm_emprestimo : public JanelaEmprestimo {
    Q_OBJECT
public:
    frm_emprestimo() : JanelaEmprestimo(false) {}
};

class frm_Distribuicao : public JanelaEmprestimo {
    Q_OBJECT
public:
    frm_Distribuicao() : JanelaEmprestimo(true) {}
};

}  // namespace quelvar
