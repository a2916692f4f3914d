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

enum Coluna { cMarca = 0, cTitulo, cValor, cVenc, cEsp, cCliente, cSacado, cConta, cRecompra, cProtesto, cProrrog,
              cVencido, cColunas };

// The list's design width, in twips; the load-time widths are fractions of it.
constexpr double kLarguraListaTwips = 13590;
constexpr double kTwipsPorPixel = 15.1;

QString zeroEmDinheiro() { return MostraValor(0); }

}  // namespace

frm_tit_baixas::frm_tit_baixas() : descendente_(cColunas, false) {
    setWindowTitle(QStringLiteral("Titulos - Baixas"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    GravaLogGeral(kLogCarga);
    monta();
    carregaListas();
    const QString hoje = textoData(relogio().hoje());
    txbaixa->setText(hoje);
    GravaLogGeral(kLogCarga + QStringLiteral("txbaixa.Text ") + hoje);
    adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void frm_tit_baixas::monta() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 6, 13, 6);

    Procurar = new QGroupBox(QStringLiteral("Procurar"), this);
    Procurar->setObjectName(QStringLiteral("Procurar"));
    auto* g = new QGridLayout(Procurar);
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(Procurar);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(largura);
        return e;
    };
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(Procurar);
        c->setObjectName(QLatin1String(nome));
        c->setEditable(false);
        return c;
    };
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), Procurar); };

    cbTipoDoc = lista("cbTipoDoc");
    txData_Incial = caixa("txData_Incial", 90);
    txData_final = caixa("txData_final", 90);
    txOperacao = caixa("txOperacao", 90);
    txValorTipo = lista("txValorTipo");
    txValor = caixa("txValor", 120);
    txdigitacao_id = caixa("txdigitacao_id", 90);
    cbCliente = lista("cbCliente");
    cbCliente->setMinimumWidth(260);
    txDocto = caixa("txDocto", 120);
    ckOrfaos = new QCheckBox(QStringLiteral("Apenas Títulos Órfãos"), Procurar);
    ckOrfaos->setObjectName(QStringLiteral("ckOrfaos"));
    ckOrfaos->setChecked(true);
    cmd_crec = new QPushButton(QStringLiteral("Gerar carta de recompra"), Procurar);
    cmd_crec->setObjectName(QStringLiteral("cmd_crec"));
    cmd_crec->setEnabled(false);
    cmbContas = lista("cmbContas");
    cmbContas->setMinimumWidth(360);
    txbaixa = caixa("txbaixa", 90);
    cmdBusca = new QPushButton(QStringLiteral("(&P) Buscar Títulos"), Procurar);
    cmdBusca->setObjectName(QStringLiteral("cmdBusca"));
    cmdTranf = new QPushButton(QStringLiteral("&Baixar Marcados"), Procurar);
    cmdTranf->setObjectName(QStringLiteral("cmdTranf"));

    g->addWidget(rotulo("Tipo de DOC"), 0, 0);
    g->addWidget(cbTipoDoc, 0, 1);
    g->addWidget(rotulo("Venc Inicial"), 0, 2);
    g->addWidget(txData_Incial, 0, 3);
    g->addWidget(rotulo("Venc Final"), 0, 4);
    g->addWidget(txData_final, 0, 5);
    g->addWidget(rotulo("Operação"), 0, 6);
    g->addWidget(txOperacao, 0, 7);
    g->addWidget(rotulo("Valor"), 1, 0);
    auto* valor = new QHBoxLayout;
    valor->addWidget(txValorTipo);
    valor->addWidget(txValor);
    g->addLayout(valor, 1, 1);
    g->addWidget(rotulo("Id Interno"), 1, 2);
    g->addWidget(txdigitacao_id, 1, 3);
    g->addWidget(rotulo("Cliente"), 1, 4);
    g->addWidget(cbCliente, 1, 5, 1, 3);
    g->addWidget(rotulo("Documento"), 2, 0);
    g->addWidget(txDocto, 2, 1);
    g->addWidget(ckOrfaos, 2, 2, 1, 3);
    g->addWidget(cmd_crec, 2, 5);
    g->addWidget(cmdBusca, 2, 6, 1, 2);
    g->addWidget(rotulo("Transferir para:"), 3, 0);
    g->addWidget(cmbContas, 3, 1, 1, 2);
    g->addWidget(rotulo("Data Baixa"), 3, 3);
    g->addWidget(txbaixa, 3, 4);
    g->addWidget(cmdTranf, 3, 6, 1, 2);
    raiz->addWidget(Procurar);

    vg1 = new QTableWidget(0, cColunas, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    const char* cabecalhos[cColunas] = {"Baixar", "Titulo",     "Valor",      "Venc.",      "Esp",    "Cliente",
                                        "Sacado", "Conta",      "Recomprado", "Protestado", "Prorrogado", "Vencido"};
    const char* chaves[cColunas] = {"baixar", "tit", "vlr", "vnc", "esp", "cli", "Sac", "Conta", "9", "10", "11", "12"};
    for (int c = 0; c < cColunas; ++c) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(cabecalhos[c]));
        h->setData(Qt::UserRole, QString::fromLatin1(chaves[c]));
        vg1->setHorizontalHeaderItem(c, h);
    }
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    const double fatores[cColunas] = {0, 0.2, 0.2, 0.12, 0.08, 0.2, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12};
    for (int c = cTitulo; c < cColunas; ++c)
        vg1->setColumnWidth(c, static_cast<int>(std::lround(kLarguraListaTwips / kTwipsPorPixel * fatores[c])));
    vg1->setMinimumWidth(static_cast<int>(std::lround(kLarguraListaTwips / 15)));
    vg1->setFixedHeight(300);
    vg1->horizontalHeader()->setSectionsClickable(true);
    raiz->addWidget(vg1);

    lbTot = new QLabel(this);
    lbTot->setObjectName(QStringLiteral("lbTot"));
    lbTot->setAlignment(Qt::AlignCenter);
    QFont negrito = lbTot->font();
    negrito.setBold(true);
    lbTot->setFont(negrito);
    raiz->addWidget(lbTot);
    raiz->addStretch(1);

    // A focused button takes Enter itself; anywhere else Enter searches.
    cmdBusca->setAutoDefault(true);
    cmdTranf->setAutoDefault(true);
    cmd_crec->setAutoDefault(true);
    cmdBusca->setDefault(true);
    connect(cmdBusca, &QPushButton::clicked, this, &frm_tit_baixas::cmdBusca_Click);
    connect(cmdTranf, &QPushButton::clicked, this, &frm_tit_baixas::cmdTranf_Click);
    connect(cmd_crec, &QPushButton::clicked, this, &frm_tit_baixas::cmd_crec_Click);
    connect(vg1, &QTableWidget::cellDoubleClicked, this, &frm_tit_baixas::marca);
    connect(vg1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frm_tit_baixas::ordena);

    // The window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txData_Incial, txData_final}) ValidaTeclas(e, TeclasAceitas::Numeros);
}

void frm_tit_baixas::carregaListas() {
    txValor->setText(zeroEmDinheiro());
    for (const ItemLista& i : ItensTipoDocBaixa()) cbTipoDoc->addItem(i.texto, static_cast<int>(i.dado));
    for (const ItemLista& i : ItensComparacaoValor()) txValorTipo->addItem(i.texto, static_cast<int>(i.dado));
    cbCliente->addItem(QStringLiteral("Todos"), QVariant::fromValue<qlonglong>(0));
    cmbContas->clear();
    try {
        for (const ItemLista& c : CarregaClientesTransferencia(strConn))
            cbCliente->addItem(c.texto, QVariant::fromValue<qlonglong>(c.dado));
        for (const ItemLista& c : CarregaContasDestino(strConn))
            cmbContas->addItem(c.texto, QVariant::fromValue<qlonglong>(c.dado));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    voltaListas();
    cmbContas->setCurrentIndex(-1);
}

void frm_tit_baixas::voltaListas() {
    cbTipoDoc->setCurrentIndex(0);
    txValorTipo->setCurrentIndex(0);
    cbCliente->setCurrentIndex(0);
}

qint64 frm_tit_baixas::chaveLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, cMarca);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

FiltrosBaixa frm_tit_baixas::filtros() const {
    FiltrosBaixa f;
    f.tipoDoc = cbTipoDoc->currentIndex();
    f.vencInicial = txData_Incial->text();
    f.vencFinal = txData_final->text();
    f.operacao = txOperacao->text();
    f.comparacao = txValorTipo->currentData().toInt();
    f.valor = txValor->text();
    f.digitacao_id = txdigitacao_id->text();
    f.cli_id = cbCliente->currentIndex() < 0 ? 0 : cbCliente->currentData().toLongLong();
    f.docto = txDocto->text();
    f.orfaos = ckOrfaos->isChecked();
    return f;
}

void frm_tit_baixas::CarregaTitulo(double digitacao_id, qint16 tipo_doc) {
    txdigitacao_id->setText(QString::number(static_cast<qint64>(digitacao_id)));
    ckOrfaos->setChecked(false);
    // A position outside the list leaves none selected, and the search finds nothing.
    cbTipoDoc->setCurrentIndex(tipo_doc >= 0 && tipo_doc < cbTipoDoc->count() ? tipo_doc : -1);
    txData_Incial->clear();
    txData_final->clear();
    txOperacao->clear();
    txValor->setText(zeroEmDinheiro());
    cbCliente->setCurrentIndex(0);
    txDocto->clear();
    cmbContas->setFocus();
    cmdBusca_Click();
}

void frm_tit_baixas::cmdBusca_Click() {
    if (preenchendo_) return;
    QList<TituloBaixa> titulos;
    try {
        titulos = BuscaTitulosBaixa(strConn, filtros());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    preenchendo_ = true;
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    try {
        for (const TituloBaixa& t : titulos) {
            // Paints and timers only: a click handled now would act on a half-filled list.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!ContinuaBuscaBaixa(vg1->rowCount())) break;
            const QStringList celulas = CelulasBaixa(t, NomeContaBaixa(strConn, t.conta_id), IDR_DATA_SERVIDOR);
            const int i = vg1->rowCount();
            vg1->insertRow(i);
            for (int c = 0; c < cColunas; ++c) {
                auto* item = new QTableWidgetItem(celulas.value(c));
                if (c == cMarca || c == cEsp) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                vg1->setItem(i, c, item);
            }
            vg1->item(i, cMarca)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(t.digitacao_id));
        }
    } catch (const db::Erro& e) {
        // The rows already listed stay, as after a No.
        MostraErroBanco(e);
    }
    if (vg1->rowCount() > 0)
        for (int c : {cMarca, cTitulo, cValor, cVenc, cEsp, cCliente, cConta, cSacado}) vg1->resizeColumnToContents(c);
    vg1->setUpdatesEnabled(true);
    preenchendo_ = false;
    Recalc();
}

void frm_tit_baixas::Recalc() {
    // The unload waits while the walk serves events.
    const bool antes = preenchendo_;
    preenchendo_ = true;
    const lista_marcada::Marcados m = lista_marcada::Soma(vg1);
    preenchendo_ = antes;
    lbTot->setText(TextoTotalBaixa(m.quantidade, m.total));
}

void frm_tit_baixas::marca(int linha, int coluna) {
    if (coluna != cMarca || preenchendo_) return;
    if (lista_marcada::Alterna(vg1, linha)) Recalc();
}

void frm_tit_baixas::ordena(int coluna) {
    if (coluna < 0 || coluna >= cColunas || preenchendo_) return;
    bool desc = descendente_[coluna];
    lista_marcada::Ordena(vg1, coluna, desc);
    descendente_[coluna] = desc;
}

void frm_tit_baixas::cmdTranf_Click() {
    if (preenchendo_) return;
    PedidoBaixaTitulos p;
    auto texto = [this](int linha, int coluna) {
        const QTableWidgetItem* i = vg1->item(linha, coluna);
        return i ? i->text() : QString();
    };
    for (int i = 0; i < vg1->rowCount(); ++i)
        p.linhas.append({chaveLinha(i), texto(i, cMarca), texto(i, cTitulo), texto(i, cValor), texto(i, cSacado),
                         texto(i, cProtesto), texto(i, cProrrog), texto(i, cVencido)});
    p.dataBaixa = txbaixa->text();
    if (cmbContas->currentIndex() >= 0) p.conta_id = cmbContas->currentData().toLongLong();
    p.textoTotal = lbTot->text();
    const ResultadoBaixaTitulos r = BaixaMarcados(p, PerguntaMora);
    switch (r.fim) {
    case FimBaixaTitulos::DataCorrigida: txbaixa->setText(textoData(r.hoje)); break;
    case FimBaixaTitulos::SemConta: cmbContas->setFocus(); break;
    case FimBaixaTitulos::Baixada:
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
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kCartaRecompra))) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

bool frm_tit_baixas::teclaJanela(QObject* o, QKeyEvent* k) {
    // Keys of a list's open popup belong to the popup.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    switch (k->key()) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F11: Imprimir(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QPushButton*>(o)) return false;
        // The fields as they stand: a date not yet left is not normalised.
        cmdBusca_Click();
        return true;
    default: return false;
    }
}

void frm_tit_baixas::saiCampo(QObject* o) {
    for (QLineEdit* e : {txData_Incial, txData_final})
        if (o == e && !e->text().isEmpty()) e->setText(DiaUtil(e->text()));
    if (o == txbaixa) txbaixa->setText(DiaUtil(txbaixa->text()));
    // Only for one client, and only once the letter chooser exists.
    if (o == cbCliente)
        cmd_crec->setEnabled(RegistroAlvos::ehJanela(kCartaRecompra) && cbCliente->currentIndex() >= 0 &&
                             cbCliente->currentData().toLongLong() != 0);
}

bool frm_tit_baixas::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaJanela(o, k)) return true;
        qint16 codigo = codigoTecla(k);
        if ((o == txData_Incial || o == txData_final) && codigo != 0 && SoNumeros(codigo) == 0) return true;
        if (o == txValor) {
            // Each key first puts what is there into money form, when it reads as a number.
            if (const std::optional<double> n = LerNumero(txValor->text())) txValor->setText(MostraValor(*n));
        }
    } else if (e->type() == QEvent::FocusIn && o == txbaixa) {
        QTimer::singleShot(0, txbaixa, [this] { txbaixa->selectAll(); });
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        saiCampo(o);
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

// Keys that reach the window itself (no control has the focus).
void frm_tit_baixas::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(this, e)) QWidget::keyPressEvent(e);
}

bool frm_tit_baixas::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) voltaListas();
    return QWidget::event(e);
}

void frm_tit_baixas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (preenchendo_) return;
    // "vnc" and "Conta" keep their width.
    for (int c : {cMarca, cTitulo, cEsp, cCliente, cValor, cSacado, cRecompra, cProtesto, cProrrog, cVencido}) {
        vg1->resizeColumnToContents(c);
        vg1->setColumnWidth(c, vg1->columnWidth(c) + (c == cMarca ? 15 : 10));
    }
}

void frm_tit_baixas::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
