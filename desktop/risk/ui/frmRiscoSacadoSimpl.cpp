/*
 * Shows one drawee's figures and contact data for reading, with the answer of a second lookup,
 * made by CCFlookup, below them; nothing here is written back. CarregaCNPJCliente turns an id into
 * a document, and CarregaRiscoSacado loads it and ends with the lookup, which reads the document
 * from txcnpj_cpf. A double click on a figure uses SacadoAtual to open the title list behind it.
 * Carregando stops a second load while events run during the reading. Closing brings the worksheet
 * window forward.
 */
#include "frmRiscoSacadoSimpl.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "banco.h"
#include "consulta_ccf.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "figuras_sacado.h"
#include "formatos.h"
#include "grade_ccf.h"
#include "janela_risco.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "relogio.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Window names and one call in RegistroAlvos; kPlanilha is the window that closeEvent brings
// forward.
const QString kLista = QStringLiteral("frm_risco_procura_tit");
const QString kTits = QStringLiteral("frm_risco_procura_tit.tits");
const QString kPlanilha = QStringLiteral("frm_tit_planilhamento");

}  // namespace

frmRiscoSacadoSimpl::frmRiscoSacadoSimpl() {
    preparaJanelaRisco(this, QStringLiteral("Risco"));

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    txcnpj_cpf = new QLineEdit(this);
    txcnpj_cpf->setObjectName(QStringLiteral("txcnpj_cpf"));
    txsacado = new QLineEdit(this);
    txsacado->setObjectName(QStringLiteral("txsacado"));
    topo->addWidget(rotuloRisco(this, "CNPJ/CPF:"));
    topo->addWidget(txcnpj_cpf);
    topo->addWidget(rotuloRisco(this, "Sacado"));
    topo->addWidget(txsacado, 1);
    raiz->addLayout(topo);

    const CaixasContato caixas = criaCaixasContato(this, LimitesContato{2, 60, 60});
    txEndereco = caixas.txEndereco;
    txCep = caixas.txCep;
    txCidade = caixas.txCidade;
    txUf = caixas.txUf;
    txBairro = caixas.txBairro;
    txFone = caixas.txFone;
    txFax = caixas.txFax;
    txContato = caixas.txContato;
    txContatoFone = caixas.txContatoFone;
    txObservacoes = caixas.txObservacoes;
    raiz->addLayout(caixas.grade);

    quadro_ = std::make_unique<QuadroRisco>(this, QStringLiteral("vgRisco1"), QStringLiteral("Frame1"));
    vgRisco1 = quadro_->grade;
    Frame1 = quadro_->moldura;
    vpb_dup = quadro_->vpb_dup;
    vpb_che = quadro_->vpb_che;
    vpb_venc = quadro_->vpb_venc;
    vpb_liq = quadro_->vpb_liq;
    QFont negrito(QStringLiteral("Arial"));
    negrito.setPointSize(9);
    negrito.setBold(true);
    vgRisco1->setFont(negrito);
    Label15 = rotuloRisco(this, "Dê um duplo clique para detalhar sua composição");
    Label15->setObjectName(QStringLiteral("Label15"));

    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(vgRisco1, 1);
    esquerda->addWidget(Label15);
    meio->addLayout(esquerda, 3);
    meio->addWidget(Frame1, 2, Qt::AlignTop);
    raiz->addLayout(meio, 3);

    // The registry's answer, below the figures.
    vgCCF1 = new QTableWidget(0, 0, this);
    vgCCF1->setObjectName(QStringLiteral("vgCCF1"));
    PreparaGradeCCF(vgCCF1);
    tx_result = new QPlainTextEdit(this);
    tx_result->setObjectName(QStringLiteral("tx_result"));
    PreparaTextoCCF(tx_result);
    tx_result->setReadOnly(true);
    auto* registro = new QHBoxLayout;
    registro->addWidget(vgCCF1, 4);
    registro->addWidget(tx_result, 1);
    raiz->addLayout(registro, 1);

    // 11865 x 7680 twips at 15 twips a pixel.
    setFixedSize(791, 512);

    connect(vgRisco1, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { duploCliqueVgRisco1(linha + 1); });
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    EscFecha(this);
    // A document typed in the box loads its drawee on Enter or on leaving the box.
    AoConfirmarDigitado(txcnpj_cpf, [this](const QString& documento) { CarregaRiscoSacado(documento); });
}

void frmRiscoSacadoSimpl::CarregaCNPJCliente(double sac_id) {
    // The id is rounded to the nearest whole number: 41.9999 loads 42, and 0.4 becomes 0, which
    // loads nothing.
    const qint64 id = static_cast<qint64>(std::llround(sac_id));
    if (id <= 0 || Carregando) return;
    QVariant cnpj;
    try {
        cnpj = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cnpj_cpf FROM sacados WHERE sacados_id = ?"),
                           {id});
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!cnpj.isValid()) return;
    CarregaRiscoSacado(CPFCNPJDoCodigo(cnpj.toString()));
    // Set once more after the load, so the id asked for stands even when the read failed before
    // the drawee was found.
    SacadoAtual = id;
}

void frmRiscoSacadoSimpl::CarregaRiscoSacado(const QString& cpfcnpj) {
    if (Carregando) return;
    {
        MarcaRisco m(Carregando);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The rows are emptied before the reading, which lets the window repaint: the old figures
        // would otherwise stand beside the new document.
        quadro_->mostraLinhas({});
        // Written before the search because CCFlookup takes the document from this box, also when
        // no drawee is found.
        txcnpj_cpf->setText(cpfcnpj);
        FigurasSacado f;
        try {
            // A text that is no document finds no drawee; the registry is still asked.
            bool documento = true;
            // Only the exception matters here, so the code is dropped. It is caught on the spot
            // because the outer catch takes db::Erro alone and would let it out of the load.
            try {
                (void)CodigoCPFCNPJ(cpfcnpj);
            } catch (const std::invalid_argument&) {
                documento = false;
            }
            if (documento)
                LeFigurasSacado(cpfcnpj, relogio().hoje(), OpcoesPainelSimplificado(),
                                [] { QApplication::processEvents(); }, f);
        } catch (const db::Erro& e) {
            // The message is shown under the normal cursor; setting the wait cursor again keeps
            // the restore at the end paired.
            QApplication::restoreOverrideCursor();
            MostraErroBanco(e);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        if (f.encontrado) {
            SacadoAtual = f.sacadoId;
            const DetalheSacado& d = f.detalhe;
            const std::pair<QLineEdit*, const QString*> caixas[] = {
                {txsacado, &d.txsacado}, {txEndereco, &d.txEndereco}, {txCep, &d.txCep},
                {txCidade, &d.txCidade}, {txBairro, &d.txBairro},     {txUf, &d.txUf},
                {txFone, &d.txFone},     {txFax, &d.txFax},           {txContato, &d.txContato},
                {txContatoFone, &d.txContatoFone},
            };
            for (const auto& [caixa, texto] : caixas) caixa->setText(*texto);
            txObservacoes->setPlainText(d.txObservacoes);
            // The document as loaded replaces the text passed in, and the lookup below then uses
            // it.
            txcnpj_cpf->setText(f.txcnpj_cpf);
        }
        // What was read before a failure stays shown.
        quadro_->mostraLinhas(f.linhas);
        if (f.encontrado) quadro_->mostraBarras(f.vpb_dup, f.vpb_che, f.vpb_venc, f.vpb_liq);
        // Runs whatever came of the figures: found, not found, no document or a database error.
        CCFlookup();
        QApplication::restoreOverrideCursor();
        if (f.encontrado) {
            raise();
            activateWindow();
        }
    }
}

void frmRiscoSacadoSimpl::CCFlookup() {
    // Each answer replaces the one shown: rows of an earlier drawee never stay.
    const ResultadoCCF r = CCFlookupComo(ccf::kAgentePainel, txcnpj_cpf->text());
    vgCCF1->setRowCount(0);
    MostraResultadoCCF(vgCCF1, tx_result, r);
}

// The panel hides while the list is opened and filled, then returns behind it. With no detail or
// no registered list, lista stays null and the panel just comes back lowered.
void frmRiscoSacadoSimpl::duploCliqueVgRisco1(int linha) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    QObject* lista = nullptr;
    const std::optional<DetalheLinhaRisco> d = detalheDaLinhaRisco(linha);
    if (d && RegistroAlvos::ehJanela(kLista) && RegistroAlvos::disponivel(kTits)) {
        lista = RegistroAlvos::janela(kLista);
        // The per-kind rows show the list before it loads, the total rows after.
        const bool antes = linha <= linha_risco::outrosAVencer;
        if (antes) MostraJanelaMenu(lista, false);
        RegistroAlvos::chamar(kTits, {QVariant::fromValue<qint16>(d->esp), QVariant(d->liquidado),
                                      QVariant(d->avencer), QVariant(d->vencido), id64(0),
                                      id64(SacadoAtual), QVariant(relogio().hoje())});
        if (!antes) MostraJanelaMenu(lista, false);
    }
    QApplication::restoreOverrideCursor();
    // The order matters: the panel reappears and goes to the back before the list is raised, so
    // the list ends in front.
    show();
    lower();
    if (auto* w = qobject_cast<QWidget*>(lista); w && w->isVisible()) {
        w->raise();
        w->activateWindow();
    }
}

bool frmRiscoSacadoSimpl::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == txcnpj_cpf) {
            // A key with code 0 passes; one for which SoNumeros gives 0 is dropped before the box
            // sees it.
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmRiscoSacadoSimpl::showEvent(QShowEvent* e) {
    // Centred on the screen the first time it is shown.
    if (!centrada_) {
        // duploCliqueVgRisco1 hides and shows the panel, which brings this event again; the flag
        // keeps the place the user moved it to.
        centrada_ = true;
        // On a free area of 1920 x 1040 at 0,0 the centres are 959,519 and, for this 791 x 512
        // window, 395,255, so it moves to 564,264.
        if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(e);
}

void frmRiscoSacadoSimpl::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // The lambda reports a load still on the stack, which a close delivered by processEvents can
    // interrupt.
    Janelas::esconderEDescarregar(this, [this] { return Carregando; });
    // The worksheet comes forward, loaded if it was not; its entry box takes the focus.
    if (!RegistroAlvos::ehJanela(kPlanilha)) return;
    auto* planilha = qobject_cast<QWidget*>(RegistroAlvos::janela(kPlanilha));
    if (!planilha) return;
    planilha->show();
    planilha->raise();
    planilha->activateWindow();
    // The box gets the focus after its window is active, so typing can go on there at once;
    // without such a child the window alone comes forward.
    if (auto* txtEdit = planilha->findChild<QWidget*>(QStringLiteral("txtEdit"))) {
        txtEdit->raise();
        txtEdit->setFocus();
    }
}

}  // namespace quelvar
