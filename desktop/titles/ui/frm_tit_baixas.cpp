/*
 * Settles the marked titles of a list into an account on a given date. The search, the list and
 * the marks belong to JanelaListaTitulos; this class adds the orphan filter, the repurchase letter
 * button and the settling itself. cmdTranf_Click copies the grid and the fields into a request,
 * BaixaMarcados decides and does the work, and its outcome tells which field to correct or whether
 * to search again. Other windows can bring up one title through CarregaTitulo, which sets the
 * filters and runs the same search.
 */
#include "frm_tit_baixas.h"

#include "comportamento_janelas.h"
#include "lista_marcada.h"

#include "alvos.h"
#include "baixa_titulos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "log_geral.h"
#include "menu.h"
#include "numeros.h"
#include "perguntas.h"
#include "planilha_modelo.h"
#include "relogio.h"
#include "selecao_baixa.h"
#include "seletores_ui.h"
#include "teclas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quelvar {

namespace {

const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixar");
const QString kCartaRecompra = QStringLiteral("frm_rec_aux");
using lista_marcada::kNao;
using lista_marcada::kSim;
const QString kLogCarga = QStringLiteral("frmtitbaixas Form_Load >>> ");

// Column positions in the list that the base class fills. They are used to read cells by number,
// so their order must stay equal to that of the base.
enum Coluna { cMarca = 0, cTitulo, cValor, cVenc, cEsp, cCliente, cSacado, cConta, cRecompra, cProtesto, cProrrog,
              cVencido };

// A free function, because its result is needed as the argument of the base constructor, before
// this object's own members can be used.
JanelaListaTitulos::Opcoes opcoes() {
    JanelaListaTitulos::Opcoes o;
    o.titulo = QStringLiteral("Titulos - Baixas");
    o.botaoAcao = QStringLiteral("&Baixar Marcados");
    o.nomeValor = QStringLiteral("txValor");
    o.lista = ListaTitulos::Baixa;
    o.clienteTodos = true;
    o.logCarga = kLogCarga;
    return o;
}

}  // namespace

frm_tit_baixas::frm_tit_baixas() : JanelaListaTitulos(opcoes()) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Procurar and grade() are already there at this point, as the base constructor has run; the
    // two extra controls join its frame.
    ckOrfaos = new QCheckBox(QStringLiteral("Apenas Títulos Órfãos"), Procurar);
    ckOrfaos->setObjectName(QStringLiteral("ckOrfaos"));
    ckOrfaos->setChecked(true);
    cmd_crec = new QPushButton(QStringLiteral("Gerar carta de recompra"), Procurar);
    cmd_crec->setObjectName(QStringLiteral("cmd_crec"));
    // Stays disabled until saiCampo finds a single client chosen.
    cmd_crec->setEnabled(false);
    cmd_crec->setAutoDefault(true);
    grade()->addWidget(ckOrfaos, 2, 2, 1, 3);
    grade()->addWidget(cmd_crec, 2, 5);
    // Puts the two new controls between the document box and the search button; without this they
    // would come last in the tab order, having been created last.
    setTabOrder(txDocto, ckOrfaos);
    setTabOrder(ckOrfaos, cmd_crec);
    setTabOrder(cmd_crec, cmdBusca);
    connect(cmd_crec, &QPushButton::clicked, this, &frm_tit_baixas::cmd_crec_Click);
    ckOrfaos->installEventFilter(this);
    cmd_crec->installEventFilter(this);
    carregaListas();
    const QString hoje = textoData(relogio().hoje());
    txbaixa->setText(hoje);
    GravaLogGeral(kLogCarga + QStringLiteral("txbaixa.Text ") + hoje);
    adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

FiltrosBaixa frm_tit_baixas::filtros() const {
    FiltrosBaixa f = JanelaListaTitulos::filtros();
    f.orfaos = ckOrfaos->isChecked();
    return f;
}

// Replaces the filters of any earlier search, so that old dates, operation or document cannot hide
// the title asked for. The search comes last because it works from these fields.
void frm_tit_baixas::CarregaTitulo(double digitacao_id, qint16 tipo_doc) {
    // The cast to an integer matters: QString::number on a double keeps six significant digits, so
    // 1234567 would become 1.23457e+06.
    txdigitacao_id->setText(QString::number(static_cast<qint64>(digitacao_id)));
    // With the box checked, a title that is already in an account would not be listed.
    ckOrfaos->setChecked(false);
    // A position outside the list leaves none selected, and the search finds nothing.
    cbTipoDoc->setCurrentIndex(tipo_doc >= 0 && tipo_doc < cbTipoDoc->count() ? tipo_doc : -1);
    txData_Incial->clear();
    txData_final->clear();
    txOperacao->clear();
    txValor->setText(MostraValor(0));
    cbCliente->setCurrentIndex(0);
    txDocto->clear();
    cmbContas->setFocus();
    cmdBusca_Click();
}

// Sends every row, marked or not, each with its mark; BaixaMarcados picks from them and asks about
// late charges through PerguntaMora. Nothing is done while the list is still being filled, since
// the request would hold only part of it.
void frm_tit_baixas::cmdTranf_Click() {
    if (preenchendo_) return;
    PedidoBaixaTitulos p;
    for (int i = 0; i < vg1->rowCount(); ++i)
        p.linhas.append({chaveLinha(i), textoCelula(i, cMarca), textoCelula(i, cTitulo), textoCelula(i, cValor),
                         textoCelula(i, cSacado), textoCelula(i, cProtesto), textoCelula(i, cProrrog),
                         textoCelula(i, cVencido), textoCelula(i, cVenc)});
    p.dataBaixa = txbaixa->text();
    // With no account selected conta_id keeps its initial value, and the SemConta outcome below
    // leads the user to the box.
    if (cmbContas->currentIndex() >= 0) p.conta_id = cmbContas->currentData().toLongLong();
    p.textoTotal = lbTot->text();
    const ResultadoBaixaTitulos r = BaixaMarcados(p, PerguntaMora);
    switch (r.fim) {
    // Only the date is replaced; the user has to press the button again to settle.
    case FimBaixaTitulos::DataCorrigida: txbaixa->setText(textoData(r.hoje)); break;
    case FimBaixaTitulos::SemConta: cmbContas->setFocus(); break;
    case FimBaixaTitulos::Baixada:
        // The late charges are opened from the result before the new search rebuilds the list.
        AbreMoraDaBaixa(r);
        cmdBusca_Click();
        break;
    default: break;
    }
}

void frm_tit_baixas::Imprimir() {
    if (RegistroAlvos::disponivel(kRelatorio))
        RegistroAlvos::chamar(kRelatorio, {QStringLiteral("Baixas: ") + lbTot->text()});
}

void frm_tit_baixas::cmd_crec_Click() {
    if (!RegistroAlvos::disponivel(kCartaRecompra)) return;
    // A target that is available but is not a widget is left alone: the cast gives null and
    // nothing is shown.
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kCartaRecompra))) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

// The base handles the field first; after that only leaving the client box changes the letter
// button. A client entry whose data is 0 stands for no single client and disables it.
void frm_tit_baixas::saiCampo(QObject* o) {
    JanelaListaTitulos::saiCampo(o);
    // Only for one client, and only once the letter chooser exists.
    if (o == cbCliente)
        cmd_crec->setEnabled(RegistroAlvos::ehJanela(kCartaRecompra) && cbCliente->currentIndex() >= 0 &&
                             cbCliente->currentData().toLongLong() != 0);
}

}  // namespace quelvar
