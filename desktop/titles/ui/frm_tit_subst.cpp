/*
 * Chooses the titles to be replaced and passes them on to frm_tit_substituicao. The rows come
 * either from the base class's search or, for one known title, from carregasubstituicao.
 * cmdTranf_Click checks the choice, keeps the client in lbcliid and opens the entry window; no
 * title is settled in this class. The exchange continues afterwards: preenchePedido copies the
 * rows, date and account out of this window, and aposSubstituicao takes back a corrected date or
 * the request for an account.
 */
#include "frm_tit_subst.h"

#include "frm_tit_substituicao.h"
#include "lista_marcada.h"

#include "alvos.h"
#include "banco.h"
#include "campos_ficha.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "log_geral.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <iterator>

namespace quelvar {

namespace {

const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixar");

// Only the leading columns are named, as far as this window reads them; the positions must agree
// with the base's list.
enum Coluna { cMarca = 0, cTitulo, cValor, cVenc, cEsp, cCliente, cSacado };

JanelaListaTitulos::Opcoes opcoes() {
    JanelaListaTitulos::Opcoes o;
    o.titulo = QStringLiteral("Titulos - Substituir");
    o.botaoAcao = QStringLiteral("&Substituir Marcados");
    o.nomeValor = QStringLiteral("txvalor");
    o.lista = ListaTitulos::Substituicao;
    o.clienteTodos = false;
    return o;
}

// A label used as storage that callers can write to and is never displayed by this code. The
// parent owns and deletes it.
QLabel* oculto(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    l->hide();
    return l;
}

}  // namespace

frm_tit_subst::frm_tit_subst() : JanelaListaTitulos(opcoes()) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    lbcliid = oculto(this, "lbcliid");
    Label11 = oculto(this, "Label11");
    caixasNumeros_ << txOperacao << txdigitacao_id << txbaixa;
    caixasValores_ << txValor;
    // The 13 controls are chained in pairs, each one after its predecessor, so a new control only
    // needs its place in this array.
    QWidget* ordem[] = {cbTipoDoc, txData_Incial,  txData_final, txOperacao, txValorTipo, txValor, txdigitacao_id,
                        cbCliente, txDocto,        cmdBusca,     cmdTranf,   txbaixa,     cmbContas};
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    // Enter in a box moves on; it searches only from the search button.
    cmdBusca->setDefault(false);
    TamanhoInicial(this, 10005, 7005);
    // Runs after the initial size is set: the larger of that size and the layout's own need is
    // taken in each direction and then fixed, so no control is cut off.
    setFixedSize(sizeHint().expandedTo(size()));
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Label11 is read before it is cleared, and cleared so that the next set-up does not select the
// same client again. Empty or non-numeric text converts to 0, which means no particular client.
void frm_tit_subst::loadform() {
    vg1->setRowCount(0);
    const QString pedido = Label11->text().trimmed();
    carregaListas(pedido.toLongLong());
    Label11->clear();
    txbaixa->setText(textoData(relogio().hoje()));
}

// Titles are searched whether or not they are in an account, and part of a document number is
// enough.
FiltrosBaixa frm_tit_subst::filtros() const {
    FiltrosBaixa f = JanelaListaTitulos::filtros();
    f.orfaos = false;
    f.doctoParcial = true;
    return f;
}

void frm_tit_subst::voltaListas() {
    cbTipoDoc->setCurrentIndex(0);
    txValorTipo->setCurrentIndex(0);
}

// The title is looked up before anything on screen changes, so a missing title or a failed query
// leaves the list and the id box as they were. The row then goes through listaTitulos, which takes
// a list, here with a single title.
void frm_tit_subst::carregasubstituicao(qint64 iddotit) {
    if (preenchendo_) return;
    try {
        GravaLogGeral(QStringLiteral("Carrega Substituição >>> digitacao_id = ") + QString::number(iddotit));
        const std::optional<TituloBaixa> t = TituloBaixaPorId(strConn, iddotit);
        if (!t) {
            MsgBox(QStringLiteral("Título não encontrado ou excluído!"), Icone::Exclamacao, QStringLiteral("Atenção!"));
            return;
        }
        txdigitacao_id->setText(QString::number(t->digitacao_id));
        vg1->setRowCount(0);
        listaTitulos({*t});
        // "baixar", "tit", "vlr", "vnc", "esp", "cli", "Conta" and "Sac".
        for (int c : {0, 1, 2, 3, 4, 5, 7, 6}) vg1->resizeColumnToContents(c);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Counts a row only when its mark cell is exactly kSim; the id comes from the row's key, not from
// the visible title text.
QList<qint64> frm_tit_subst::marcados() const {
    QList<qint64> r;
    for (int i = 0; i < vg1->rowCount(); ++i)
        if (textoCelula(i, cMarca) == lista_marcada::kSim) r.append(chaveLinha(i));
    return r;
}

// ConfereEntrega judges three facts: the number of rows, whether an account is selected and how
// many rows are marked. Desistiu ends at once; the other outcomes still store the client, and only
// Entregue opens the entry window.
void frm_tit_subst::cmdTranf_Click() {
    if (preenchendo_) return;
    const FimEntrega fim = ConfereEntrega(vg1->rowCount(), cmbContas->currentIndex() >= 0,
                                          static_cast<int>(marcados().size()));
    if (fim == FimEntrega::Desistiu) return;
    if (cbCliente->currentIndex() >= 0) lbcliid->setText(QString::number(cbCliente->currentData().toLongLong()));
    if (fim == FimEntrega::SemConta) cmbContas->setFocus();
    if (fim != FimEntrega::Entregue) return;
    // A closed entry window can still be registered while it waits to be unloaded. It is dropped
    // here so that obter gives a fresh one instead of the window about to vanish.
    if (auto* velha = qobject_cast<frm_tit_substituicao*>(Janelas::achar(Janelas::nome<frm_tit_substituicao>()));
        velha && velha->fechada())
        Janelas::descarregar<frm_tit_substituicao>();
    auto& entrada = Janelas::obter<frm_tit_substituicao>();
    // Loaded with the client before it is shown, so it does not appear with empty or old contents.
    entrada.carregasubstituicao(lbcliid->text().toLongLong());
    entrada.show();
    entrada.raise();
    entrada.activateWindow();
}

// Reads the window at the moment of the call, so marks, date or account changed after the entry
// window was opened count. All rows are passed with their marks, and janelaAberta tells whether
// this window has been closed meanwhile.
void frm_tit_subst::preenchePedido(PedidoSubstituicao& p) const {
    p.janelaAberta = !fechada();
    p.cli_id = lbcliid->text().toLongLong();
    for (int i = 0; i < vg1->rowCount(); ++i)
        p.linhas.append({chaveLinha(i), textoCelula(i, cMarca), textoCelula(i, cTitulo), textoCelula(i, cSacado)});
    p.dataBaixa = txbaixa->text();
    if (cmbContas->currentIndex() >= 0) p.contaBaixa = cmbContas->currentData().toLongLong();
    p.textoTotal = lbTot->text();
}

// Other outcomes leave this window untouched.
void frm_tit_subst::aposSubstituicao(const ResultadoSubstituicao& r) {
    if (r.fim == FimSubstituicao::DataCorrigida) txbaixa->setText(textoData(r.hoje));
    if (r.fim == FimSubstituicao::SemConta) cmbContas->setFocus();
}

void frm_tit_subst::Imprimir() {
    if (RegistroAlvos::disponivel(kRelatorio)) RegistroAlvos::chamar(kRelatorio, {QStringLiteral("Títulos a baixar")});
}

// Returns true only when the key has been used up. Enter has a meaning of its own in three boxes,
// F11 goes to the base, and every other key is left to normal handling.
bool frm_tit_subst::teclaJanela(QObject* o, QKeyEvent* k) {
    // Widgets of another top-level window, such as the popup list of a combo box, keep their keys.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (!enter) return k->key() == Qt::Key_F11 ? JanelaListaTitulos::teclaJanela(o, k) : false;
    if (o == txData_Incial) {
        txData_Incial->setText(FormataData(txData_Incial->text()));
        // The start date is copied to the end date, so a search for one day needs a single entry;
        // a longer period is made by changing the second box, which gets the focus.
        txData_final->setText(txData_Incial->text());
        txData_final->setFocus();
        return true;
    }
    if (o == txData_final) {
        txData_final->setText(FormataData(txData_final->text()));
        txOperacao->setFocus();
        return true;
    }
    if (o == txValor) {
        // Jumps over txdigitacao_id, which the Tab key would visit next.
        cbCliente->setFocus();
        return true;
    }
    return false;
}

void frm_tit_subst::saiCampo(QObject* o) {
    JanelaListaTitulos::saiCampo(o);
    // Another client: the list no longer is its titles; the total line stays until the
    // next search or mark.
    if (o == cbCliente) vg1->setRowCount(0);
}

}  // namespace quelvar
