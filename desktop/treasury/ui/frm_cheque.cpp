/*
 * Builds the window that pays an operation, loads what is still owed and records the payment. An
 * operation number reaches Carregaop from Carregapagamento, from Enter in its box or through
 * saiuDe. Carregaop fills in the amount and payee and keeps the number and its total paid in
 * operacaoCarregada_ and totalCarregado_. EmitirPag records nothing until that pair belongs to the
 * operation on screen, then passes the total along so that a change in it can be reported back. A
 * recorded payment invalidates the pair, so the next one has to load again.
 */
#include "frm_cheque.h"

#include "comportamento_janelas.h"

#include "banco.h"
#include "formatos.h"
#include "livro_caixa.h"
#include "prompter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quelvar {

frm_cheque::frm_cheque() : JanelaCheque(QStringLiteral("Pagamentos de Operações"), 8775, 5160) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    rotulo("Label2", "Conta: ", 120, 120, 510, 195);
    cmbContas = lista("cmbContas", 720, 120, 5415, 315);
    rotulo("Label11", "Tipo:", 6240, 120, 360, 195);
    cmbhistorico_id = lista("cmbhistorico_id", 6720, 120, 1935, 315);
    rotulo("Label13", "Vinculado a Operação", 120, 600, 1815, 255);
    txoperacao_id = caixa("txoperacao_id", 1800, 600, 1455, 375);
    rotulo("Label12", "Numero Doc", 3360, 600, 975, 255);
    txnumero_doc = caixa("txnumero_doc", 4320, 600, 1815, 375);
    rotulo("Label1", "Valor", 6240, 600, 615, 255);
    txvalor = caixa("txvalor", 6840, 600, 1815, 375);
    rotulo("Label3", "Pague por este cheque a quantia de:", 120, 1080, 1575, 495);
    txExt1 = caixa("txExt1", 1800, 1080, 6855, 375);
    txExt2 = caixa("txExt2", 120, 1560, 8535, 375);
    rotulo("Label4", "a", 120, 2160, 255, 255);
    txfavorecido = caixa("txfavorecido", 360, 2040, 8295, 375);
    Option1 = opcao("Option1", "Pagamento de Operação", 120, 2640, 2775, 255);
    rotulo("Label5", "Cabeçalho", 120, 3120, 765, 195);
    txCidade = caixa("txCidade", 960, 3000, 2655, 375);
    rotulo("Label6", ",", 3720, 3120, 135, 255);
    txDia = caixa("txDia", 3840, 3000, 375, 375);
    rotulo("Label7", "de", 4320, 3120, 375, 255);
    cmbMes = lista("cmbMes", 4680, 3000, 1575, 315);
    rotulo("Label8", "de", 6360, 3120, 375, 255);
    txAno = caixa("txAno", 6720, 3000, 615, 375);
    rotulo("Label16", "Banco Fav", 120, 3480, 780, 195);
    cbfav_banco_id = lista("cbfav_banco_id", 960, 3480, 2415, 315);
    rotulo("Label15", "AG Favorecido", 3480, 3600, 1065, 195);
    txfav_ag = caixa("txfav_ag", 4680, 3480, 1095, 375);
    rotulo("Label14", "C/C Favorecido", 6240, 3600, 1125, 195);
    txfav_cc = caixa("txfav_cc", 7440, 3480, 1095, 375);
    rotulo("Label9", "Verso", 120, 3960, 405, 195);
    txverso = caixa("txverso", 600, 3960, 2535, 285, 60);
    rotulo("Label10", "Observações", 120, 4320, 945, 195);
    txobservacao = caixa("txobservacao", 1200, 4320, 7455, 285, 50);
    cmdPrint = botao("cmdPrint", "Imprimir", 5160, 4680, 1695, 375);
    cmdEmitir = botao("cmdEmitir", "Emitir", 6960, 4680, 1695, 375);
    soNumeros_ = {txoperacao_id, txDia, txAno, txfav_ag, txfav_cc};
    ordemTab({cmbContas, cmbhistorico_id, txoperacao_id, txnumero_doc, txvalor, txExt1, txExt2, txfavorecido,
                 Option1, txCidade, txDia, cmbMes, txAno, cbfav_banco_id, txfav_ag, txfav_cc, txverso, txobservacao,
                 cmdPrint, cmdEmitir});

    // The lists are filled once all the controls exist. The data 0 on "Nenhum" is the entry
    // selected until the user picks another.
    carregaTipos();
    cbfav_banco_id->addItem(QStringLiteral("Nenhum"), 0);
    cbfav_banco_id->setCurrentIndex(0);
    carregaDataECidade();
    CarregaContas(0);
    connect(cmdEmitir, &QPushButton::clicked, this, &frm_cheque::emitir);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_cheque::ImprimeCheque);
    FiltraControles(this, this);
    cmbContas->setFocus();
}

void frm_cheque::CarregaContas(qint64 preSELECT_conta) { preencheContas(cmbContas, preSELECT_conta, false); }

// Setting the text from code sends no key event, which is what tecla waits for, so the load is
// called explicitly.
void frm_cheque::Carregapagamento(const QString& operacao) {
    txoperacao_id->setText(operacao);
    Carregaop();
}

void frm_cheque::Carregaop() {
    if (txoperacao_id->text().isEmpty()) return;
    const qint64 n = txoperacao_id->text().toLongLong();
    try {
        const std::optional<Moeda> total = TotalPagoOperacao(n);
        Moeda pago;
        if (total) {
            MsgBox(QStringLiteral("Esta operação aparentemente já foi paga\nTotal Pago: ") + MostraMoeda(*total),
                   Icone::Informacao, QStringLiteral("Apenas um aviso."));
            // Rounded for the test and the subtraction below; totalCarregado_ keeps the total
            // exactly as it was read. Without a total, pago stays zero and the question about the
            // difference is skipped.
            pago = ArredondaCentavos(*total);
        }
        // Set before the operation itself is read, so the pair is valid even if there turns out to
        // be nothing to fill in. If the total could not be read, the exception skips this and the
        // previous pair stays.
        operacaoCarregada_ = n;
        totalCarregado_ = total.value_or(Moeda{});
        const std::optional<OperacaoAPagar> op = LeOperacaoAPagar(n);
        if (!op) return;
        const Moeda liquido = ArredondaCentavos(op->liquido);
        // Without a positive net value the amount, payee and date keep what they show.
        if (liquido <= Moeda{}) return;
        // The full net value is the default, and a Yes reduces it to the remainder: with a net
        // value of 1000.00 and 400.00 already paid, Yes gives 600.00 and any other answer gives
        // 1000.00.
        Moeda valor = liquido;
        if (pago > Moeda{} &&
            Pergunta(QStringLiteral("Por uma parte da Operação já ter sido paga, posso apenas colocar o valor que falta "
                                    "pagar?\nValor Pago: ") +
                         MostraMoeda(pago) + QStringLiteral(" - Valor da Operação: ") + MostraMoeda(liquido) +
                         QStringLiteral("\nValor da diferença: ") + MostraMoeda(liquido - pago),
                     Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção")) == Resposta::Yes)
            valor = liquido - pago;
        txvalor->setText(MostraMoeda(valor));
        txfavorecido->setText(op->nome);
        if (op->data.isValid()) mostraData(op->data);
        AtualizaExtenso();
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
}

void frm_cheque::emitir() {
    if (txoperacao_id->text().isEmpty()) {
        MsgBox(QStringLiteral("Coloque o número da operação."), Icone::Exclamacao, QStringLiteral("Atenção"));
        return;
    }
    EmitirPag();
}

void frm_cheque::EmitirPag() {
    CamposCheque c;
    if (!leCampos(c)) {
        MsgBox(kPreenchaDados, Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    c.operacao_id = txoperacao_id->text().toLongLong();
    c.fav_banco_id = escolhido(cbfav_banco_id);
    c.fav_ag = txfav_ag->text();
    c.fav_cc = txfav_cc->text();
    try {
        if (c.historico_id == kHistoricoCheque) {
            // A cheque without a number is recorded as "0", in the box as well as in the data, and
            // skips the search for an earlier cheque. With a number already issued on this
            // account, any answer but Yes stops here with nothing recorded.
            if (c.numero_doc.isEmpty()) {
                txnumero_doc->setText(QStringLiteral("0"));
                c.numero_doc = QStringLiteral("0");
            } else if (const std::optional<ChequeEmitido> d = ProcuraChequeEmitido(c.numero_doc, c.conta_id);
                       d && Pergunta(TextoChequeEmitido(*d), Botoes::YesNo, Icone::Informacao,
                                     QStringLiteral("Cheque Já Emitido")) != Resposta::Yes) {
                return;
            }
        }
    } catch (const db::Erro& e) {
        MostraErroPagamento(e.texto());
        return;
    }
    // The total paid was read for another operation (or for none): load this one first.
    if (operacaoCarregada_ != c.operacao_id) {
        // Returns even after a successful load, because the load may have changed the amount and
        // payee. With operation 15 loaded and 20 in the box, the first press loads 20 and a second
        // one pays it.
        Carregaop();
        return;
    }
    // Disabled during the write so that a second click cannot start the same payment; both the
    // error path and the normal one enable it again.
    cmdEmitir->setEnabled(false);
    qint64 credito = 0;
    ResultadoPagamentoOperacao r;
    try {
        r = EmitePagamentoOperacao(MontaPagamentoOperacao(c), totalCarregado_, &credito);
    } catch (const db::Erro& e) {
        cmdEmitir->setEnabled(true);
        MostraErroPagamento(e.texto());
        return;
    }
    cmdEmitir->setEnabled(true);
    if (r == ResultadoPagamentoOperacao::OperacaoAlterada) {
        MsgBox(kMsgOperacaoAlteradaPagamento, Icone::Exclamacao, QStringLiteral("Atenção"));
        return;
    }
    if (r == ResultadoPagamentoOperacao::TotalAlterado) {
        // The total paid is no longer the one loaded. Reloading shows the new figures and the user
        // has to press Emitir again.
        Carregaop();
        return;
    }
    tag_ = QString::number(credito);
    // No longer matches the operation just paid, so paying the same one again goes through
    // Carregaop and a fresh total first.
    operacaoCarregada_ = -1;
    // Account, type, city, date and the payee's bank are left as they are for a following payment.
    for (QLineEdit* e : {txoperacao_id, txnumero_doc, txvalor, txExt1, txExt2, txfavorecido, txfav_ag, txfav_cc, txverso,
                         txobservacao})
        e->clear();
    pagamentoGravado();
}

void frm_cheque::saiuDe(QObject* o) {
    if (o == txoperacao_id) Carregaop();
}

// Enter in the operation box loads it and is reported as handled; other keys and other controls
// return false.
bool frm_cheque::tecla(QObject* o, QKeyEvent* k) {
    if (o == txoperacao_id && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        Carregaop();
        return true;
    }
    return false;
}

}  // namespace quelvar
