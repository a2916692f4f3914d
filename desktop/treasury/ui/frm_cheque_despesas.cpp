/*
 * Collects a general expense payment and passes it to frmDespesa instead of recording it here.
 * emitir validates the fields, asks about a cheque number already issued and opens frmDespesa with
 * amount, account and date. PagamentoAEmitir later rebuilds the payment from the fields and
 * refuses if those three have changed, and EmitirPag resets the window with the new id. The fields
 * therefore stay the source of the payment until the expense lines are saved.
 */
#include "frm_cheque_despesas.h"

#include "comportamento_janelas.h"
#include "frmDespesa.h"

#include "banco.h"
#include "janelas.h"
#include "prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quelvar {

frm_cheque_despesas::frm_cheque_despesas() : JanelaCheque(QStringLiteral("Pagamentos de despesas gerais"), 8805, 4305) {
    setWindowFlags(Qt::Window);
    rotulo("Label2", "Conta: ", 120, 120, 510, 195);
    cmbContas = lista("cmbContas", 720, 120, 5415, 315);
    rotulo("Label11", "Tipo:", 6240, 120, 360, 195);
    cmbhistorico_id = lista("cmbhistorico_id", 6720, 120, 1935, 315);
    rotulo("Label12", "Numero Doc", 120, 600, 975, 255);
    txnumero_doc = caixa("txnumero_doc", 1080, 600, 1815, 375);
    rotulo("Label1", "Valor", 3000, 600, 615, 255);
    txvalor = caixa("txvalor", 3600, 600, 1815, 375);
    rotulo("Label3", "Pague por este cheque a quantia de:", 120, 1080, 1575, 495);
    txExt1 = caixa("txExt1", 1800, 1080, 6855, 375);
    txExt2 = caixa("txExt2", 120, 1560, 8535, 375);
    rotulo("Label4", "a", 120, 2160, 255, 255);
    txfavorecido = caixa("txfavorecido", 360, 2040, 8295, 375);
    Option2 = opcao("Option2", "Pagamento de Despesa", 360, 2520, 2775, 255);
    rotulo("Label10", "Observações", 120, 2880, 945, 195);
    txobservacao = caixa("txobservacao", 1200, 2880, 7455, 285, 50);
    rotulo("Label5", "Cabeçalho", 120, 3480, 765, 195);
    txCidade = caixa("txCidade", 960, 3360, 2655, 375);
    rotulo("Label6", ",", 3720, 3480, 135, 255);
    txDia = caixa("txDia", 3840, 3360, 375, 375);
    rotulo("Label7", "de", 4320, 3480, 375, 255);
    cmbMes = lista("cmbMes", 4680, 3360, 1575, 315);
    rotulo("Label8", "de", 6360, 3480, 375, 255);
    txAno = caixa("txAno", 6720, 3360, 615, 375);
    cmdPrint = botao("cmdPrint", "Imprimir", 5160, 3840, 1695, 375);
    cmdEmitir = botao("cmdEmitir", "Emitir", 6960, 3840, 1695, 375);
    soNumeros_ = {txDia, txAno};
    // Emitir comes before Imprimir in the tab order, the reverse of the order in which they are
    // created.
    ordemTab({cmbContas, cmbhistorico_id, txnumero_doc, txvalor, txExt1, txExt2, txfavorecido, Option2, txobservacao,
                 txCidade, txDia, cmbMes, txAno, cmdEmitir, cmdPrint});

    carregaTipos();
    carregaDataECidade();
    CarregaContas(0);
    connect(cmdEmitir, &QPushButton::clicked, this, &frm_cheque_despesas::emitir);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_cheque_despesas::imprimir);
    FiltraControles(this, this);
    cmbContas->setFocus();
}

void frm_cheque_despesas::CarregaContas(qint64 preSELECT_conta) { preencheContas(cmbContas, preSELECT_conta, true); }

// txExt2, txfavorecido and txobservacao are not in the list, so a payment may go on with these
// empty. Both printing and issuing depend on this check.
bool frm_cheque_despesas::completo() const {
    return preenchidos({txAno, cmbMes, txDia, txCidade, txExt1, txnumero_doc, txvalor, cmbhistorico_id, cmbContas});
}

void frm_cheque_despesas::imprimir() {
    if (!completo()) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    ImprimeCheque();
}

void frm_cheque_despesas::emitir() {
    CamposCheque c;
    if (!completo() || !leCampos(c)) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    try {
        // completo() has already asked for a document number, so no "0" is filled in here as the
        // operation window does. Any answer but Yes leaves before frmDespesa is touched.
        if (c.historico_id == kHistoricoCheque)
            if (const std::optional<ChequeEmitido> d = ProcuraChequeEmitido(c.numero_doc, c.conta_id);
                d && Pergunta(TextoChequeEmitido(*d), Botoes::YesNo, Icone::Informacao,
                              QStringLiteral("Cheque Já Emitido")) != Resposta::Yes)
                return;
    } catch (const db::Erro& e) {
        MostraErroPagamento(e.texto());
        return;
    }
    frmDespesa& d = frmDespesa::Aberta();
    // Old lines are cleared before the new cheque is handed over, so they do not mix with its
    // expenses.
    d.LimpaLinhas();
    d.CarregaCheque(c.valor, c.conta_id, c.data);
    d.show();
    // show() alone does not bring forward a window that is already visible behind others.
    d.raise();
}

std::optional<Pagamento> frm_cheque_despesas::PagamentoAEmitir(Moeda valor, qint64 conta, const QDate& data) const {
    CamposCheque c;
    // fechada() is tested first, so a closed window gives no payment whatever its fields hold. If
    // frmDespesa was opened for 500.00 and the amount here now reads 550.00, the result is nullopt
    // and the lines cannot be saved against a different cheque. Changes to other fields, such as
    // the payee, are accepted and go into the payment.
    if (fechada() || !leCampos(c) || c.valor != valor || c.conta_id != conta || c.data != data) return std::nullopt;
    return MontaPagamentoDespesa(c);
}

void frm_cheque_despesas::EmitirPag(qint64 credito_id) {
    tag_ = QString::number(credito_id);
    // Payee, account, type, city and date stay for the next payment. The amount must be typed
    // again.
    for (QLineEdit* e : {txnumero_doc, txvalor, txExt1, txExt2, txobservacao}) e->clear();
    pagamentoGravado();
}

}  // namespace quelvar
