/*
 * Builds a list of lines, each from a standard line picked in a combo, a date and a value. The
 * combo is filled once, when the window is constructed, and carries the id of each standard line;
 * adding a line reads its text again by that id and appends a row to the grid model. The event
 * filter checks the keys typed in the two boxes and adjusts the date when its box is left. Closing
 * marks the window as closed, unloads it and emits a signal.
 */
#include "frmRU_manual.h"

#include "comportamento_janelas.h"
#include "janela_risco.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "banco.h"
#include "datas.h"
#include "demonstrativo_ru.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace quelvar {

// A closed window may still be found by name. It is unloaded before obter is asked, so that the
// caller does not get the closed one back with its old lines.
frmRU_manual& frmRU_manual::Aberta() {
    if (auto* w = qobject_cast<frmRU_manual*>(Janelas::achar(Janelas::nome<frmRU_manual>())); w && w->fechada())
        Janelas::descarregar<frmRU_manual>();
    return Janelas::obter<frmRU_manual>();
}

frmRU_manual::frmRU_manual() {
    preparaJanelaRisco(this, QStringLiteral("Entrada Manual na RU"));
    // A dialog of its own: no taskbar entry, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    cbHist = new QComboBox(this);
    cbHist->setObjectName(QStringLiteral("cbHist"));
    cbHist->setEditable(false);
    cbHist->setMinimumWidth(300);
    txData = new QLineEdit(this);
    txData->setObjectName(QStringLiteral("txData"));
    txData->setMaxLength(10);
    ValidaTeclas(txData, TeclasAceitas::Numeros);
    txValor = new QLineEdit(this);
    txValor->setObjectName(QStringLiteral("txValor"));
    ValidaTeclas(txValor, TeclasAceitas::Valores);
    cmdAdd = new QPushButton(QStringLiteral("Adicionar"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    Command2 = new QPushButton(QStringLiteral("Salvar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    g->addWidget(rotuloRisco(this, "Histórico"), 0, 0);
    g->addWidget(rotuloRisco(this, "Data Lanc"), 0, 1);
    g->addWidget(rotuloRisco(this, "Valor"), 0, 2);
    g->addWidget(cbHist, 1, 0);
    g->addWidget(txData, 1, 1);
    g->addWidget(txValor, 1, 2);
    g->addWidget(cmdAdd, 1, 3);

    grade_ = new GradeTextos(this);
    grade_->defineColunas({QStringLiteral("Histórico"), QStringLiteral("Data Lanc"), QStringLiteral("Valor")});
    grade_->alinhaColuna(2, Qt::AlignRight | Qt::AlignVCenter);
    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    // setModel takes no ownership; the model was given the window as its parent.
    vg1->setModel(grade_);
    vg1->setFont(FonteGrade());
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->verticalHeader()->hide();
    vg1->verticalHeader()->setDefaultSectionSize(18);
    vg1->horizontalHeader()->setStretchLastSection(true);
    vg1->setColumnWidth(0, 300);
    vg1->setColumnWidth(1, 100);
    vg1->setMinimumSize(560, 220);
    g->addWidget(vg1, 2, 0, 1, 4);
    g->addWidget(Command2, 3, 3);

    // A failed read is shown and the window still opens, with an empty combo; nothing can then be
    // chosen, so Adicionar returns at its first test.
    try {
        for (const LinhaPadraoRu& l : LinhasPadraoRu(strConn))
            cbHist->addItem(l.historico, id64(l.id));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Qt selects the first item added to an empty combo. Clearing that makes the user choose a
    // line, as Adicionar refuses an index below 0.
    cbHist->setCurrentIndex(-1);
    txData->setText(textoData(relogio().hoje()));

    connect(cmdAdd, &QPushButton::clicked, this, &frmRU_manual::Adicionar);
    // "Salvar" keeps nothing: the lines are only a list while the window is open.
    SemAcao(Command2, true, QStringLiteral("As linhas não são gravadas: valem enquanto a janela está aberta."));
    FiltraControles(this, this);
    EscFecha(this);
}

// A blank value is refused by its own test, whatever MoedaDoTexto makes of it. The line's text is
// read again by id, not taken from the combo, so a line renamed since the window opened enters
// with its present text. A database error adds no row and leaves the typed value for another try.
void frmRU_manual::Adicionar() {
    if (cbHist->currentIndex() < 0) return;
    const std::optional<QString> valor = MoedaDoTexto(txValor->text());
    if (txValor->text().trimmed().isEmpty() || !valor) return;
    const qint64 id = cbHist->currentData().toLongLong();
    std::optional<QString> texto;
    try {
        texto = TextoLinhaPadraoRu(strConn, id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // Drawing stays suspended until retomaDesenho, so a return added between the two would leave
    // the grid frozen.
    grade_->suspendeDesenho();
    // A line removed meanwhile leaves a blank row.
    if (texto)
        grade_->adiciona({*texto, txData->text(), *valor}, id);
    else
        grade_->adiciona({}, 0);
    grade_->retomaDesenho();
    // Only the value is reset; the chosen line and the date stay for the next entry.
    txValor->setText(QStringLiteral("0"));
}

bool frmRU_manual::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        if (codigo != 0 && o == txData && SoNumeros(codigo) == 0) return true;
        if (codigo != 0 && o == txValor && SoValores(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && o == txData && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // Keeps a second FocusOut that arrives while DiaUtil or setText is running from starting
        // the adjustment again.
        saindo_ = true;
        txData->setText(DiaUtil(txData->text()));
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

// The flag is set before hiding, so the FocusOut this can cause leaves the date alone. The signal
// comes last, when fechada() is already true and Aberta would give its listener a fresh window. It
// still uses this object, so the unloading call must leave the window alive until the handler
// returns.
void frmRU_manual::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
    emit encerrada();
}

}  // namespace quelvar
