/*
 * Lays out one payment window in two variants and records what it shows through the cheque code of
 * its base class. The constructor flag picks the variant and stays in distribuicao_, where it
 * later decides whether the fields must be complete before printing or issuing. Issuing goes from
 * emitir, which checks and reports, to EmitirPag, which reads the fields, writes the payment and
 * empties the boxes. The window closes only after a successful write.
 */
#include "frm_emprestimo.h"

#include "comportamento_janelas.h"

#include "banco.h"
#include "prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

// The base class is built before distribuicao_ is set, so the title and size come from the
// parameter. The flag also picks the window frame, one label, the tab order, the payment kinds and
// the control that gets the focus.
JanelaEmprestimo::JanelaEmprestimo(bool distribuicao)
    : JanelaCheque(distribuicao ? QStringLiteral("Pagamentos de Distribuição") : QStringLiteral("Pagamentos de Emprestimos"),
                   distribuicao ? 8775 : 8850, distribuicao ? 6015 : 5880),
      distribuicao_(distribuicao) {
    if (distribuicao)
        setWindowFlags(Qt::Window);
    else
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    rotulo("Label11", "Tipo:", 120, 120, 360, 195);
    cmbhistorico_id = lista("cmbhistorico_id", 1560, 120, 3255, 315);
    rotulo("Label2", "Conta: ", 120, 480, 510, 195);
    cmbContas = lista("cmbContas", 1560, 480, 4575, 315);
    if (distribuicao)
        rotulo("Label13", "Conta Distribiução: ", 120, 840, 1380, 195);
    else
        rotulo("Label13", "Conta Empréstimo: ", 120, 840, 1365, 195);
    cmbEmprestimos = lista("cmbEmprestimos", 1560, 840, 4575, 315);
    rotulo("Label12", "Numero Doc", 120, 1320, 975, 255);
    txnumero_doc = caixa("txnumero_doc", 1080, 1320, 1815, 375);
    rotulo("Label1", "Valor", 3240, 1320, 615, 255);
    txvalor = caixa("txvalor", 3720, 1320, 1455, 375);
    rotulo("Label3", "Pague por este cheque a quantia de:", 120, 1800, 1575, 495);
    txExt1 = caixa("txExt1", 1800, 1800, 6855, 375);
    txExt2 = caixa("txExt2", 120, 2280, 8535, 375);
    rotulo("Label4", "a", 120, 2880, 255, 255);
    txfavorecido = caixa("txfavorecido", 360, 2760, 8295, 375);
    rotulo("Label5", "Cabeçalho", 120, 3840, 765, 195);
    txCidade = caixa("txCidade", 960, 3720, 2655, 375);
    rotulo("Label6", ",", 3720, 3840, 135, 255);
    txDia = caixa("txDia", 3840, 3720, 375, 375);
    rotulo("Label7", "de", 4320, 3840, 375, 255);
    cmbMes = lista("cmbMes", 4680, 3720, 1575, 315);
    rotulo("Label8", "de", 6360, 3840, 375, 255);
    txAno = caixa("txAno", 6720, 3720, 615, 375);
    rotulo("Label9", "Verso", 120, 4680, 405, 195);
    txverso = caixa("txverso", 600, 4680, 2535, 285, 60);
    rotulo("Label10", "Observações", 120, 5040, 945, 195);
    txobservacao = caixa("txobservacao", 1200, 5040, 7455, 285, 50);
    cmdPrint = botao("cmdPrint", "Imprimir", 5160, 5400, 1695, 375);
    cmdEmitir = botao("cmdEmitir", "Emitir", 6960, 5400, 1695, 375);
    soNumeros_ = {txDia, txAno};
    // Each order begins with the control that receives the focus at the end of the constructor:
    // the second account for a distribution, the main account for a loan.
    if (distribuicao)
        ordemTab({cmbEmprestimos, txDia, cmbMes, txAno, cmdPrint, cmbhistorico_id, txnumero_doc, txobservacao,
                     txverso, cmbContas, cmdEmitir, txCidade, txfavorecido, txExt2, txExt1, txvalor});
    else
        ordemTab({cmbContas, cmbhistorico_id, txnumero_doc, txvalor, txExt1, txExt2, txfavorecido, txCidade, txDia,
                     cmbMes, txAno, txverso, txobservacao, cmdPrint, cmdEmitir, cmbEmprestimos});

    QList<TipoPagamento> antes;
    if (distribuicao) antes.append({QStringLiteral("DISTRIBUIÇÃO"), kHistoricoDistribuicao});
    antes.append({QStringLiteral("EMPRÉSTIMOS"), kHistoricoEmprestimos});
    antes.append({QStringLiteral("DEVOLUÇÃO DE EMPRÉSTIMOS"), kHistoricoDevolucaoEmprestimos});
    carregaTipos(antes);
    carregaDataECidade();
    // Both lists must already exist here, since the call fills cmbContas and cmbEmprestimos
    // together.
    CarregaContas(0);
    connect(cmdEmitir, &QPushButton::clicked, this, &JanelaEmprestimo::emitir);
    connect(cmdPrint, &QPushButton::clicked, this, &JanelaEmprestimo::imprimir);
    FiltraControles(this, this);
    (distribuicao ? cmbEmprestimos : cmbContas)->setFocus();
}

// The requested account applies to the first list only. The second is always refilled with 0 as
// its choice, so a refill does not keep a second account picked earlier.
void JanelaEmprestimo::CarregaContas(qint64 preSELECT_conta) {
    preencheContas(cmbContas, preSELECT_conta, false);
    preencheContas(cmbEmprestimos, 0, false, QStringLiteral("Nenhuma"));
}

// The second line of the amount in words, the payee, the back of the cheque and the remarks are
// not in the list, so they may stay empty.
bool JanelaEmprestimo::completo() const {
    return preenchidos(
        {cmbhistorico_id, cmbContas, cmbEmprestimos, txnumero_doc, txvalor, txExt1, txCidade, txDia, cmbMes, txAno});
}

// The loan variant refuses to print an incomplete cheque; the distribution variant goes straight
// to ImprimeCheque. Nothing here goes through EmitirPag.
void JanelaEmprestimo::imprimir() {
    if (!distribuicao_ && !completo()) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro!"));
        return;
    }
    ImprimeCheque();
}

// When EmitirPag returns false it has already told the user why, so this method just stops and
// leaves the window open with what was typed.
void JanelaEmprestimo::emitir() {
    if (!distribuicao_ && !completo()) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro!"));
        return;
    }
    // The index test keeps this message for a real clash. With no main account chosen the check is
    // passed over, and EmitirPag refuses the payment as incomplete.
    if (escolhido(cmbEmprestimos) == escolhido(cmbContas) && cmbContas->currentIndex() >= 0) {
        MsgBox(QStringLiteral("Escolha duas contas diferentes!"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    if (!EmitirPag()) return;
    MsgBox(QStringLiteral("Pagamento emitido com sucesso!"), Icone::Informacao, QStringLiteral("Parabéns!"));
    close();
}

bool JanelaEmprestimo::EmitirPag() {
    CamposCheque c;
    // An empty amount is a zero amount; a date or an account missing is refused.
    const bool semValor = txvalor->text().isEmpty();
    // The zero is in the box only while leCampos reads it and is removed whatever the result, so
    // the user sees the box still empty. In the loan window completo() has txvalor on its list, so
    // this matters for distributions and for direct calls to EmitirPag.
    if (semValor) txvalor->setText(QStringLiteral("0"));
    const bool lidos = leCampos(c);
    if (semValor) txvalor->clear();
    if (!lidos) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro!"));
        return false;
    }
    // Blocks a second click while the payment is being written, which could post it twice. The
    // failure path and the success path both enable the button again.
    cmdEmitir->setEnabled(false);
    qint64 credito = 0;
    try {
        credito = GravaPagamento(MontaPagamentoEmprestimo(c, escolhido(cmbEmprestimos)));
    } catch (const db::Erro& e) {
        cmdEmitir->setEnabled(true);
        MostraErroPagamento(e.texto());
        return false;
    }
    cmdEmitir->setEnabled(true);
    // Keeps the number returned by GravaPagamento as text; a failed write leaves the earlier value
    // in place.
    tag_ = QString::number(credito);
    // Clears what belongs to one payment. The kind, both accounts, the city and the date stay, so
    // a caller that keeps the window open can go on to the next payment.
    for (QLineEdit* e : {txnumero_doc, txvalor, txExt1, txExt2, txfavorecido, txverso, txobservacao}) e->clear();
    pagamentoGravado();
    return true;
}

}  // namespace quelvar
