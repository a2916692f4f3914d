/*
 * Runs the popup menu of actions on the title selected in a grid. One static table ties each
 * action to its member pointer, captions, target window and target method: the constructor builds
 * the items from it, atualiza enables them by it, and acao looks the triggered item up in it. The
 * event filter catches the right click and the menu key and shows the popup. A triggered item then
 * reads the selected row afresh, and opens its window and calls its method through RegistroAlvos.
 * Whether the window is shown before or after the call depends on the action, and that order
 * matters.
 */
#include "menu_acoes_titulo.h"

#include "alvos.h"
#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "grade_textos.h"
#include "menu.h"
#include "navegacao.h"
#include "prompter.h"
#include "relogio.h"
#include "selecao_baixa.h"
#include "titulo_detalhe.h"
#include "valores_sql.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

namespace quelvar {

namespace {

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

// Cells the items read, from 0: the kind's name and, in the title manager, the id.
constexpr int kColunaEspecie = 3;
// Read only for the substitution, which takes the id from this cell's text instead of the row key.
constexpr int kColunaIdInterno = 29;

const QString kRelatorio = QStringLiteral("frm_procura_tit_aux");
const QString kSubstituicao = QStringLiteral("frm_tit_subst");

// One row of the action table. The pointer to member lets a single static table serve each menu
// object, which reaches its own action through this->*i.acao.
struct Item {
    QAction* MenuAcoesTitulo::*acao;
    const char* nome;
    const char* legenda;
    const char* legendaRisco;
    const char* janela;   // empty: no window in this list
    const char* metodo;
};

// The order of the rows is the order of the items in the menu. The list is built on the first
// call, so it does not depend on the initialisation order of other globals.
const QList<Item>& itens() {
    static const QList<Item> i = {
        {&MenuAcoesTitulo::mnuAltera, "mnuAltera", "Alterar", "Alterar", "frm_titulos", "frm_titulos.CarregaTit"},
        {&MenuAcoesTitulo::mnuBaixar, "mnuBaixar", "Baixar", "Baixar", "frm_tit_baixas",
         "frm_tit_baixas.CarregaTitulo"},
        {&MenuAcoesTitulo::mnutranf, "mnutranf", "Transferir", "Transferir", "frm_transferir",
         "frm_transferir.CarregaTitulo"},
        {&MenuAcoesTitulo::mnuprorroga, "mnuprorroga", "Prorrogar", "Prorrogar", "frmProrroga",
         "frmProrroga.Prorroga"},
        {&MenuAcoesTitulo::mnuportestar, "mnuportestar", "Entrada em Cartório", "Protestar", "frm_protesto",
         "frm_protesto.CarregaDados"},
        {&MenuAcoesTitulo::mnuchecar, "mnuchecar", "Checagem", "Checagem", "frm_checagem",
         "frm_checagem.Carregachecagem"},
        {&MenuAcoesTitulo::mnuSubstituir, "mnuSubstituir", "Substituir", "Substituir", "frm_tit_subst",
         "frm_tit_subst.carregasubstituicao"},
        {&MenuAcoesTitulo::mnurecompra, "mnurecompra", "Recomprar", "Recomprar", "frmRecompra",
         "frmRecompra.CarregaTit"},
        {&MenuAcoesTitulo::mnuchdevolv, "mnuchdevolv", "Cheque Devolvido", "Cheque Devolvido", "frm_devolvido",
         "frm_devolvido.CarregaCheque"},
        {&MenuAcoesTitulo::mnuestornar, "mnuestornar", "Estornar", "Estornar", "frm_estorno",
         "frm_estorno.Carregadoc"},
        {&MenuAcoesTitulo::mnuAcertos, "mnuAcertos", "Acertos para o Cliente", "Acertos para o Cliente",
         "frm_acertos", "frm_acertos.CarregaAcertos"},
        {&MenuAcoesTitulo::mnuriscoclie, "mnuriscoclie", "Risco deste Cliente", "Risco deste Cliente",
         "frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente"},
        {&MenuAcoesTitulo::mnuriscosacado, "mnuriscosacado", "Risco deste Sacado", "Risco deste Sacado",
         "frmRiscoSacado", "frmRiscoSacado.CarregaCNPJCliente"},
    };
    return i;
}

// The kind's position in the settlement window's kind list, from its name in the grid.
qint16 posicaoDaEspecie(const QString& nome) {
    // Tries kinds 1 to 4 until the displayed name matches. A negative position is raised to 0, and
    // a name that matches none of them gives 0 as well.
    for (int esp = 1; esp <= 4; ++esp)
        if (NomeEspecie(static_cast<qint16>(esp)) == nome)
            return static_cast<qint16>(std::max(0, PosicaoEspecieBaixa(esp)));
    return 0;
}

const QString kSemResultados = QStringLiteral(
    "Deve exitir resultados antes de solicitar um relatório.\r\n"
    "Tente uma das opções: \r\n"
    " - Clique em títulos em aberto, ou Vencidos para caracterizar uma busca\r\n"
    " - Caso buscou e não apareceu nada, tente ser menos específico na busca Ex:\r\n"
    "    - Não procurando pelo valor exato, ou por um determinado sacado ou cliente");

}  // namespace

// The object is a child of janela and is deleted with it. The grid must not be null, since its
// viewport is read in the initialiser list.
MenuAcoesTitulo::MenuAcoesTitulo(Lista lista, QMenu* menu, QTableView* vg1, QWidget* janela,
                                 std::function<bool()> ocupada)
    : QObject(janela),
      mnuTitulo(menu),
      lista_(lista),
      vg1_(vg1),
      vista_(vg1->viewport()),
      janela_(janela),
      ocupada_(std::move(ocupada)) {
    mnuTitulo->setObjectName(QStringLiteral("mnuTitulo"));
    mnuTitulo->setTitle(QStringLiteral("Titulo"));
    for (const Item& i : itens()) {
        QAction* a = mnuTitulo->addAction(QString::fromUtf8(lista == Lista::Risco ? i.legendaRisco : i.legenda));
        a->setObjectName(QLatin1String(i.nome));
        // Fills the member that the table row names, mnuAltera for the first one. These members
        // have no initial value, so atualiza must not run before this loop has ended.
        this->*i.acao = a;
        connect(a, &QAction::triggered, this, [this, a] { acao(a); });
    }
    if (lista_ == Lista::Gerenciador) {
        mnuTitulo->addSeparator()->setObjectName(QStringLiteral("mnulinha"));
        mnuGerarRelat = mnuTitulo->addAction(QStringLiteral("Gerar Relatório"));
        mnuGerarRelat->setObjectName(QStringLiteral("mnuGerarRelat"));
        mnuGerarRelat->setShortcut(QKeySequence(Qt::Key_F11));
        mnuGerarRelat->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the window too, so that F11 works there without the popup being
        // open.
        janela_->addAction(mnuGerarRelat);
        connect(mnuGerarRelat, &QAction::triggered, this, &MenuAcoesTitulo::gerarRelatorio);
        // The report follows the rows: the message on an empty list, the chooser otherwise.
        // Tied to the item, which a closing window may destroy before the grid's model.
        if (QAbstractItemModel* m = vg1_->model()) {
            // Only the model the grid has at construction is followed, so it must be set before
            // this object is made.
            const auto segue = [this] { atualizaRelatorio(); };
            for (auto sinal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(m, sinal, mnuGerarRelat, segue);
            connect(m, &QAbstractItemModel::modelReset, mnuGerarRelat, segue);
            connect(m, &QAbstractItemModel::layoutChanged, mnuGerarRelat, segue);
        }
    }
    // The two popup methods refresh the items themselves; this covers any other way the menu is
    // opened.
    connect(mnuTitulo, &QMenu::aboutToShow, this, &MenuAcoesTitulo::atualiza);
    // Bold only for the popup of the right click.
    connect(mnuTitulo, &QMenu::aboutToHide, this, [this] { mnuTitulo->setDefaultAction(nullptr); });
    connect(vg1_, &QAbstractItemView::doubleClicked, this, [this] {
        // Without an ocupada_ function the list counts as never busy. While it is busy a double
        // click does nothing.
        if (!ocupada_ || !ocupada_()) AbreTIT();
    });
    // Keys arrive at the view and mouse presses at its viewport, so both need the filter.
    vg1_->installEventFilter(this);
    vista_->installEventFilter(this);
    atualiza();
}

// A grid without a model counts as having no rows, which is why selecionado may use the model
// unchecked after its first test.
int MenuAcoesTitulo::linhas() const { return vg1_->model() ? vg1_->model()->rowCount() : 0; }

QString MenuAcoesTitulo::celula(int linha, int coluna) const {
    const QAbstractItemModel* m = vg1_->model();
    return m ? m->index(linha, coluna).data(Qt::DisplayRole).toString() : QString();
}

std::optional<MenuAcoesTitulo::Selecao> MenuAcoesTitulo::selecionado() const {
    if (linhas() < 1) return std::nullopt;
    const int linha = LinhaSelecionada(vg1_);
    if (linha < 0 || linha >= linhas()) return std::nullopt;
    // The key sits on column 0 of the row. A cell without one converts to 0, which acao treats as
    // no title.
    return Selecao{linha, vg1_->model()->index(linha, 0).data(Qt::UserRole).toLongLong()};
}

void MenuAcoesTitulo::atualiza() {
    for (const Item& i : itens()) {
        const QString janela = QLatin1String(i.janela);
        // Both must hold: the window is known and the method that loads it is available.
        bool pronto = RegistroAlvos::ehJanela(janela) && RegistroAlvos::disponivel(QLatin1String(i.metodo));
        // The substitution also needs its set-up; the risk list's item has no action.
        if (i.acao == &MenuAcoesTitulo::mnuSubstituir)
            pronto = pronto && lista_ == Lista::Gerenciador &&
                     RegistroAlvos::disponivel(kSubstituicao + QStringLiteral(".loadform"));
        (this->*i.acao)->setEnabled(pronto);
    }
    atualizaRelatorio();
}

void MenuAcoesTitulo::atualizaRelatorio() {
    // Null in the risk list, where the constructor makes no report item.
    if (!mnuGerarRelat) return;
    const bool buscando = ocupada_ && ocupada_();
    // With 0 rows the item stays enabled so that gerarRelatorio can explain why there is no
    // report; with 5 rows it also needs the chooser window. A running fill disables it in both
    // cases.
    mnuGerarRelat->setEnabled(!buscando && (linhas() < 1 || RegistroAlvos::ehJanela(kRelatorio)));
}

// Integer division makes this 33 pixels right and 6 pixels down from the view's top left corner.
QPoint MenuAcoesTitulo::pontoTecla() const { return vg1_->mapToGlobal(QPoint(px(500), px(100))); }

void MenuAcoesTitulo::popupMouse(const QPoint& global) {
    // Without a selected row no menu appears, for instance after a right click on an empty grid.
    if (!selecionado()) return;
    atualiza();
    mnuTitulo->setDefaultAction(mnuAltera);
    mnuTitulo->popup(global);
}

// Opens even without a selected row, unlike the mouse popup; acao then finds no selection and does
// nothing, while the report item still works.
void MenuAcoesTitulo::popupTecla() {
    atualiza();
    mnuTitulo->setDefaultAction(nullptr);
    mnuTitulo->popup(pontoTecla());
}

void MenuAcoesTitulo::abre(const QString& janela, bool modal) const {
    MostraJanelaMenu(RegistroAlvos::janela(janela), modal);
}

void MenuAcoesTitulo::AbreTIT() {
    const std::optional<Selecao> s = selecionado();
    const QString janela = QStringLiteral("frm_titulos");
    if (!s || !RegistroAlvos::ehJanela(janela)) return;
    // The title is loaded first and the window shown afterwards; the mnuAltera branch of acao does
    // it the other way round. A TOTAL row passes here too, with id 0.
    RegistroAlvos::chamar(QStringLiteral("frm_titulos.CarregaTit"), {id64(s->id)});
    abre(janela);
}

// Finds the table row of the item and gives up when the item is disabled or no row is selected.
// mnuAltera comes first because it accepts id 0; the other actions stop there. An item without a
// branch of its own, such as mnutranf or mnuchecar, falls to the last else: show the window, then
// hand it the id.
void MenuAcoesTitulo::acao(QAction* item) {
    const Item* it = nullptr;
    for (const Item& i : itens())
        if (this->*i.acao == item) it = &i;
    if (!it || !item->isEnabled()) return;
    const std::optional<Selecao> s = selecionado();
    if (!s) return;
    const QString janela = QLatin1String(it->janela);
    const QString metodo = QLatin1String(it->metodo);
    const QVariant id = id64(s->id);
    if (item == mnuAltera) {
        // A TOTAL row hands 0 over: the title window asks for the document.
        abre(janela);
        RegistroAlvos::chamar(metodo, {id});
        return;
    }
    // A TOTAL row is no title.
    if (s->id <= 0) return;
    // A database error in a lookup or in a called method ends the action with a message. Nothing
    // here closes a window that was already opened.
    try {
        if (item == mnuBaixar) {
            abre(janela);
            RegistroAlvos::chamar(metodo, {id, QVariant::fromValue<qint16>(
                                                   posicaoDaEspecie(celula(s->linha, kColunaEspecie)))});
        } else if (item == mnuprorroga) {
            // The list waits until the extension window is closed.
            RegistroAlvos::chamar(metodo, {id, relogio().hoje()});
            // Loading has to come first: a call placed after the modal opening would wait until
            // the user had closed the window.
            abre(janela, true);
        } else if (item == mnuportestar) {
            abre(janela);
            // This target takes the id as text, where the others get it through id64.
            RegistroAlvos::chamar(metodo, {QString::number(s->id)});
        } else if (item == mnuSubstituir) {
            const QString idTexto = celula(s->linha, kColunaIdInterno);
            const std::optional<qint64> cliente = ClienteDoTitulo(strConn, idTexto);
            // Returning here leaves the window untouched, because the client is looked up before
            // anything is set or shown.
            if (!cliente) return;
            QObject* w = RegistroAlvos::janela(janela);
            // The caption hands the client over to the window's set-up.
            if (auto* l = w ? w->findChild<QLabel*>(QStringLiteral("Label11")) : nullptr)
                l->setText(QString::number(*cliente));
            // The steps build on each other: caption, set-up, title, and only then the window is
            // shown.
            RegistroAlvos::chamar(kSubstituicao + QStringLiteral(".loadform"));
            RegistroAlvos::chamar(metodo, {id64(idTexto.toLongLong())});
            abre(janela);
        } else if (item == mnuAcertos) {
            // Looked up before opening, so a title without a client opens no window. The two risk
            // items below open theirs first.
            const std::optional<qint64> cliente = ClienteDoTitulo(strConn, QString::number(s->id));
            if (!cliente) return;
            abre(janela);
            RegistroAlvos::chamar(metodo, {id64(*cliente)});
        } else if (item == mnuriscoclie || item == mnuriscosacado) {
            abre(janela);
            const std::optional<qint64> alvo = item == mnuriscoclie ? ClienteDoTitulo(strConn, QString::number(s->id))
                                                                    : SacadoDoTitulo(strConn, QString::number(s->id));
            // Without a row the panel stays open as it was.
            if (alvo) RegistroAlvos::chamar(metodo, {id64(*alvo)});
        } else {
            abre(janela);
            RegistroAlvos::chamar(metodo, {id});
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void MenuAcoesTitulo::gerarRelatorio() {
    // Asked again because the item's enabled state dates from the last refresh, and a fill may
    // have begun since.
    if (ocupada_ && ocupada_()) return;
    if (linhas() < 1) {
        MsgBox(kSemResultados, Icone::Exclamacao, QStringLiteral("Atenção caro usuário"));
        return;
    }
    if (RegistroAlvos::ehJanela(kRelatorio)) abre(kRelatorio);
}

bool MenuAcoesTitulo::eventFilter(QObject* o, QEvent* e) {
    if (o == vg1_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Menu) {
        popupTecla();
        return true;
    }
    if (o == vista_ && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Other buttons go on to the view, which keeps its normal selection and double click.
        if (m->button() != Qt::RightButton) return false;
        // The row under the mouse becomes the selected one, as a left click makes it.
        if (const QModelIndex i = vg1_->indexAt(m->position().toPoint()); i.isValid()) vg1_->selectRow(i.row());
        // Runs after the selection, since popupMouse reads the selected row. A press below the
        // last row selects nothing new, so the menu then serves the row selected before.
        popupMouse(m->globalPosition().toPoint());
        return true;
    }
    // The menu comes from the events above, once.
    if ((o == vg1_ || o == vista_) && e->type() == QEvent::ContextMenu) return true;
    return QObject::eventFilter(o, e);
}

}  // namespace quelvar
