#pragma once
// "Incluir Pagamento de Mora": the late interest received with an overdue title that is
// being settled, proposed up to the server's date, stored on the title and posted into
// the settlement's account. Shown modally by the settlement for each such title.
#include "janela_acao_titulo.h"

#include <QDate>

namespace quelvar {

class frm_mora : public JanelaAcaoTitulo {
    Q_OBJECT
public:
    frm_mora();

    // Fills the labels, the Tag (the title's id), the Tag of cmdSalva (`Conta_id`), the
    // date (`Data_baixa`) and the proposed amount. Without the title the window keeps what
    // it held. The observation stays as typed for the previous title.
    void Carregadoc(qint64 digitacao_id, qint64 Conta_id, const QDate& Data_baixa);
    // Checks, saves and hides (the window stays loaded for the next title).
    void cmdSalva_Click() override;

    QLineEdit* txmora;
};

}  // namespace quelvar
