/*
 * Fills a grid with the titles that match a risk request and colours the total line of each due
 * date. The rows come from RiscoTitulosLidos through two callbacks, one for titles and one for
 * totals, and go into modelo_, which the grid displays. Since events are handled during a fill,
 * tits can be entered again before it returns; geracao_ tells the newest fill from older ones, and
 * preenchendo_ tells the title menu and the closing code that one is running. Keys released over
 * the window or its controls give the column sum, the report and the printout.
 */
#include "frm_risco_procura_tit.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "estado.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "menu_acoes_titulo.h"
#include "relogio.h"
#include "risco_titulos.h"
#include "teclas_lista.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTableView>

namespace quelvar {

namespace {

const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_risco_titulos_vencimento");

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

}  // namespace

// modelo_ is made in the initializer list and vg1 before Form_Load is called, because Form_Load
// joins the two. The menu comes after the grid for the same reason: MenuAcoesTitulo receives both
// pointers.
frm_risco_procura_tit::frm_risco_procura_tit() : modelo_(new GradeTextos(this)) {
    setWindowTitle(QStringLiteral("Gerenciador de Títulos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    // In pixels this is 779 by 447.
    resize(px(11685), px(6705));

    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setGeometry(px(120), px(120), px(11535), px(6495));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    vg1->setFont(arial);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    Form_Load();
    mnuTitulo = new QMenu(this);
    acoes = new MenuAcoesTitulo(MenuAcoesTitulo::Lista::Risco, mnuTitulo, vg1, this, [this] { return preenchendo_; });

    // The window sees every key first.
    installEventFilter(this);
    FiltraControles(this, this);
    EscFecha(this);
}

void frm_risco_procura_tit::Form_Load() {
    modelo_->defineColunas(CabecalhosRisco(), ColunasRisco());
    // The value and kind columns aligned as in the title manager's list.
    modelo_->alinhaColuna(1, Qt::AlignCenter);
    modelo_->alinhaColuna(3, Qt::AlignRight | Qt::AlignVCenter);
    vg1->setModel(modelo_);
}

qint64 frm_risco_procura_tit::chaveLinha(int linha) const { return modelo_->chave(linha); }

void frm_risco_procura_tit::AbreTIT() { acoes->AbreTIT(); }

// A second call may arrive while the first is still reading. The newer one empties the model and
// takes over; the older one stops at its next row and leaves the columns and the drawing alone.
void frm_risco_procura_tit::tits(qint16 esp, bool liquidado, bool avencer, bool vencido, double Cliente_id,
                                 double sacado_id, const QDate& data_idx) {
    // Example: the first fill gets 1; a call made during one of its pauses raises geracao_ to 2,
    // so the first finds 1 != 2 and stops.
    const quint64 minha = ++geracao_;
    const PedidoRiscoTitulos pedido{esp, liquidado, avencer, vencido, Cliente_id, sacado_id, data_idx};
    modelo_->limpa();
    modelo_->suspendeDesenho();
    // The earlier value is restored at the end instead of a plain false: when this fill runs
    // inside another one, the outer one is still on the stack and the window must not be unloaded
    // yet.
    const bool antes = preenchendo_;
    preenchendo_ = true;
    // Read once, so that all totals of one fill are compared with the same day even if midnight
    // passes meanwhile.
    const QDate hoje = relogio().hoje();
    PausasDoPreenchimento pausas;
    // Lets the list repaint and other windows answer during a long fill; a fill started
    // meanwhile, or closing the window, ends this one.
    auto segue = [&] {
        pausas.linha();
        return minha == geracao_ && !fechada_;
    };
    try {
        RiscoTitulosLidos(
            strConn, pedido,
            [&](const CampoLido* campos, int n, qint64 chave, const QDate&) {
                // The check comes before the row is added; otherwise an outdated fill would put
                // one of its rows into the newer list.
                if (!segue()) return false;
                modelo_->adicionaCampos(campos, n, chave);
                return true;
            },
            [&](const LinhaRiscoTitulos& l) {
                if (!segue()) return false;
                EstiloLinha total;
                // Red for a date before today, blue from today on: a total due today is still
                // blue.
                total.texto = l.vencimento < hoje ? QColor(255, 0, 0) : QColor(0, 0, 255);
                total.fundo = QColor(224, 224, 224);
                total.colunas = 3;
                modelo_->adiciona(l.celulas, l.chave, total);
                return true;
            });
    } catch (const db::Erro& e) {
        // The lines already read stay.
        MostraErroBanco(e);
    }
    preenchendo_ = antes;
    // A fill started meanwhile has sized the columns and turned the drawing on.
    if (minha != geracao_) return;
    // Reached after a database error or a close as well, so the drawing suspended above does not
    // stay off.
    modelo_->retomaDesenho();
    for (int c = 0; c < kColunasRisco; ++c) {
        vg1->resizeColumnToContents(c);
        // 15 pixels of slack beyond the widest content.
        vg1->setColumnWidth(c, vg1->columnWidth(c) + 15);
    }
}

bool frm_risco_procura_tit::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyRelease) {
        switch (TeclaDaLista(static_cast<QKeyEvent*>(e))) {
        case TeclaLista::Nenhuma: break;
        case TeclaLista::SomaColuna: {
            double total = 0;
            // With no parts to add, the total stays 0 and is still shown.
            if (const std::optional<QList<double>> parcelas = ParcelasDaColuna(vg1))
                for (double p : *parcelas) total += p;
            MostraTotalColuna(total);
            return true;
        }
        case TeclaLista::Relatorio:
            // The key counts as handled even when the report is not available.
            if (RegistroAlvos::disponivel(kRelatorio)) RegistroAlvos::chamar(kRelatorio, {QString()});
            return true;
        case TeclaLista::Imprime: ImprimeLista(vg1); return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frm_risco_procura_tit::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Outer width, as the window manager gives it; in twips 9000 is 600 pixels.
    const int largura = frameGeometry().width();
    if (isMinimized() || largura <= px(9000)) return;
    // The width follows the window less 25 pixels, so an outer width of 1000 gives a grid of 975;
    // the height stays as it was. At 600 pixels or less the grid keeps its last width.
    vg1->resize(largura - px(375), vg1->height());
}

void frm_risco_procura_tit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Centred on the first showing only, so a window that is hidden and shown again stays where
    // the user moved it.
    if (centrada_) return;
    centrada_ = true;
    if (const QScreen* tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void frm_risco_procura_tit::closeEvent(QCloseEvent* e) {
    e->accept();
    // Besides telling openers to take a fresh window, this makes a running fill stop at its next
    // row.
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
