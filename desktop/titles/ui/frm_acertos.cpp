/*
 * Builds a window that lists one client's adjustments and collects new ones. CarregaAcertos sets
 * the client and fills vg1; Filtrar reloads the same client for a period. The other two loaders
 * only propose an amount and a note in the entry boxes. Incluir turns those boxes into a table row
 * with key 0, and Salvar sends the key 0 rows to the database together, then writes the returned
 * ids back as their keys. That key, held in the table itself, is what saving and the question
 * before closing go by.
 */
#include "frm_acertos.h"

#include "comportamento_janelas.h"
#include "acertos.h"
#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"
#include "seletores_ui.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Key under which the report is looked up in RegistroAlvos. While no target is registered under
// it, imprime does nothing.
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_acertos");

// The order must match both the header labels set in monta and the celulas array in poeLinha,
// because cells are placed by index.
enum Coluna { cValor = 0, cData = 1, cHistorico = 2, cObservacao = 3 };

// Appends one row at the end. Stored rows come with their own key from mostraLinhas; Incluir
// passes 0 to mark a line that still has to be saved.
void poeLinha(QTableWidget* vg, qint64 chave, const QString& valor, const QString& data, const QString& historico,
              const QString& observacao) {
    const int i = vg->rowCount();
    vg->insertRow(i);
    const QString celulas[] = {valor, data, historico, observacao};
    for (int c = 0; c < 4; ++c) vg->setItem(i, c, new QTableWidgetItem(celulas[c]));
    // The key sits behind the amount cell, out of sight, and chaveLinha reads it back from there.
    // The table takes ownership of the items set above.
    vg->item(i, cValor)->setData(Qt::UserRole, id64(chave));
}

}  // namespace

frm_acertos::frm_acertos() {
    setWindowTitle(QStringLiteral("Acertos e Reembolsos"));
    // CustomizeWindowHint turns off the default title bar buttons, so only the title and the close
    // button named here remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    monta();
    // Has to follow monta, which creates the cbDesp combo that this call fills.
    carregaHistoricos();
}

void frm_acertos::monta() {
    auto* raiz = new QVBoxLayout(this);

    lbCliente = new QLabel(QStringLiteral("Cliente:"), this);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    QFont negrito = lbCliente->font();
    negrito.setBold(true);
    lbCliente->setFont(negrito);
    raiz->addWidget(lbCliente);

    auto* periodo = new QHBoxLayout;
    auto novaData = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        // Ten characters are just enough for a full date such as 10/06/2024.
        e->setMaxLength(10);
        e->setFixedWidth(90);
        return e;
    };
    TxOperacao_data_2_ini = novaData("TxOperacao_data_2_ini");
    TxOperacao_data_2_fim = novaData("TxOperacao_data_2_fim");
    cmdFilter = new QPushButton(QStringLiteral("Filtrar"), this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    periodo->addWidget(new QLabel(QStringLiteral("Exbir de:"), this));
    periodo->addWidget(TxOperacao_data_2_ini);
    periodo->addWidget(new QLabel(QStringLiteral("Até"), this));
    periodo->addWidget(TxOperacao_data_2_fim);
    periodo->addWidget(cmdFilter);
    periodo->addStretch(1);
    raiz->addLayout(periodo);

    vg1 = new QTableWidget(0, 4, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Valor"), QStringLiteral("Data"), QStringLiteral("Historico"),
                                    QStringLiteral("Observação")});
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be edited by the user. Salvar depends on this: it parses the amount back from
    // the cell text that Incluir had already checked.
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->verticalHeader()->hide();
    vg1->horizontalHeader()->setStretchLastSection(true);
    // Three widths serve four columns, since the last one stretches over whatever space is left.
    const int larguras[] = {110, 80, 220};
    for (int c = 0; c < 3; ++c) vg1->setColumnWidth(c, larguras[c]);
    vg1->setMinimumSize(640, 240);
    raiz->addWidget(vg1, 1);

    lbtot = new QLabel(TextoTotal(Moeda{}), this);
    lbtot->setObjectName(QStringLiteral("lbtot"));
    lbtot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbtot->setFont(negrito);
    raiz->addWidget(lbtot);

    auto* entrada = new QGridLayout;
    txvalor = new QLineEdit(this);
    txvalor->setObjectName(QStringLiteral("txvalor"));
    txvalor->setFixedWidth(130);
    cbDesp = new QComboBox(this);
    cbDesp->setObjectName(QStringLiteral("cbDesp"));
    cbDesp->setMinimumWidth(320);
    txobservacoes = new QPlainTextEdit(this);
    txobservacoes->setObjectName(QStringLiteral("txobservacoes"));
    // Without this, Tab would insert a tab character in the note instead of moving on to the next
    // control.
    txobservacoes->setTabChangesFocus(true);
    txobservacoes->setFixedHeight(60);
    entrada->addWidget(new QLabel(QStringLiteral("Valor"), this), 0, 0);
    entrada->addWidget(txvalor, 0, 1, Qt::AlignLeft);
    entrada->addWidget(new QLabel(QStringLiteral("Histórico"), this), 0, 2);
    entrada->addWidget(cbDesp, 0, 3);
    entrada->addWidget(new QLabel(QStringLiteral("Observações"), this), 1, 0, Qt::AlignTop);
    entrada->addWidget(txobservacoes, 1, 1, 1, 3);
    entrada->setColumnStretch(3, 1);
    raiz->addLayout(entrada);

    auto* botoes = new QHBoxLayout;
    cmdIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    cmdIncluir->setObjectName(QStringLiteral("cmdIncluir"));
    cmdSalva = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    botoes->addStretch(1);
    botoes->addWidget(cmdIncluir);
    botoes->addWidget(cmdSalva);
    raiz->addLayout(botoes);

    for (QPushButton* b : {cmdFilter, cmdIncluir, cmdSalva}) b->setAutoDefault(false);
    connect(cmdFilter, &QPushButton::clicked, this, &frm_acertos::Filtrar);
    connect(cmdIncluir, &QPushButton::clicked, this, &frm_acertos::Incluir);
    connect(cmdSalva, &QPushButton::clicked, this, &frm_acertos::Salvar);

    // The window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {TxOperacao_data_2_ini, TxOperacao_data_2_fim}) ValidaTeclas(e, TeclasAceitas::Numeros);
    ValidaTeclas(txvalor, TeclasAceitas::Valores);
    EscFecha(this);
    // Lines included but not yet saved are work too, even once the entry boxes are cleared.
    PerguntaAntesDeFechar(this, kPerguntaDescartar, [this] {
        // Typed text is enough to ask. Otherwise one row with key 0 decides it; once Salvar has
        // written real ids into the rows, they no longer count as unsaved.
        if (TemDigitacao(this)) return true;
        for (int i = 0; i < vg1->rowCount(); ++i)
            if (chaveLinha(i) == 0) return true;
        return false;
    });
}

// The query returns its whole list before the first item is added, so a database error leaves the
// combo empty rather than half filled.
void frm_acertos::carregaHistoricos() {
    cbDesp->clear();
    try {
        for (const HistoricoAcerto& h : CarregaHistoricos(strConn))
            cbDesp->addItem(h.texto, id64(h.historico_id));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // findData gives -1 when the default entry isn't in the list, which leaves the combo with no
    // selection. Incluir treats that as no histórico chosen.
    cbDesp->setCurrentIndex(cbDesp->findData(id64(kHistoricoMora)));
}

// Empty text converts to 0, so an empty cliente_ and "0" both mean that there is no client.
qint64 frm_acertos::clienteId() const { return cliente_.toLongLong(); }

// A row that doesn't exist also gives 0, the same answer as an unsaved line, so callers should
// pass a row within rowCount.
qint64 frm_acertos::chaveLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, cValor);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// Only lines added by Incluir carry an id in this column. Rows loaded from the database have none
// there and give 0.
qint64 frm_acertos::historicoLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, cHistorico);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// Only the two entry boxes change: the client and the list stay as they are, and the user still
// has to press Incluir. When there is nothing to propose, or the query fails, the boxes keep their
// text.
void frm_acertos::Carregadoc(qint64 digitacao_id) {
    try {
        if (const auto a = PreparaAcertoMora(strConn, digitacao_id)) {
            txvalor->setText(a->valor);
            txobservacoes->setPlainText(a->observacoes);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Works like Carregadoc, but the proposal is computed from the old and the new due date.
void frm_acertos::CarregadocProrrog(qint64 digitacao_id, const QString& Data_antiga, const QString& Data_nova) {
    try {
        if (const auto a = PreparaAcertoProrrogacao(strConn, digitacao_id, Data_antiga, Data_nova)) {
            txvalor->setText(a->valor);
            txobservacoes->setPlainText(a->observacoes);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_acertos::CarregaAcertos(qint64 Cliente_selec_acertos) {
    if (Cliente_selec_acertos == 0) {
        MsgBox(QStringLiteral("Deve ter um cliente selecionado para utilizar os acertos!"), Icone::Informacao,
               QStringLiteral("Informação"));
        // Cleared before closing so that no earlier client stays behind as the one Filtrar and
        // Salvar would work on.
        cliente_.clear();
        close();
        return;
    }
    try {
        // Both queries run before anything on screen changes. If either fails, the previous name,
        // client and rows stay together instead of mixing two clients.
        const QString nome = NomeCliente(strConn, Cliente_selec_acertos);
        const QList<LinhaAcerto> linhas = CarregaLinhasAcertos(strConn, Cliente_selec_acertos);
        lbCliente->setText(nome);
        cliente_ = QString::number(Cliente_selec_acertos);
        mostraLinhas(linhas);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Rebuilds the table from zero with the given rows, for both CarregaAcertos and Filtrar.
void frm_acertos::mostraLinhas(const QList<LinhaAcerto>& linhas) {
    // closeEvent hands this flag to the unload as a condition. The loop below lets events run and
    // then goes on using vg1, so the window must not be destroyed before it ends.
    preenchendo_ = true;
    // Holds back repainting while rows are added one by one; it must be turned on again after the
    // loop or the table would stay frozen.
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    for (const LinhaAcerto& l : linhas) {
        // Paints and timers only: a click started now would act on a half-filled list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        poeLinha(vg1, l.acertos_id, MostraValor(l.valor.paraDouble()), textoData(l.data_lanc), l.historico,
                 l.observacoes);
    }
    vg1->setUpdatesEnabled(true);
    // Summed from the rows passed in, so with a filter applied it is the total of the filtered
    // period.
    lbtot->setText(TextoTotal(TotalAcertos(linhas)));
    preenchendo_ = false;
}

void frm_acertos::Filtrar() {
    const qint64 cli = clienteId();
    if (cli == 0) return;
    try {
        // As in CarregaAcertos, the reads come first, so a database error leaves the current list
        // and total on screen.
        const QString nome = NomeCliente(strConn, cli);
        const QList<LinhaAcerto> linhas =
            CarregaLinhasAcertos(strConn, cli,
                                 PeriodoAcertos{lerDataDigitada(TxOperacao_data_2_ini->text()),
                                                lerDataDigitada(TxOperacao_data_2_fim->text())});
        lbCliente->setText(nome);
        mostraLinhas(linhas);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Adds a line to the table only; nothing is stored until Salvar. The amount is checked first, then
// the histórico, and the first failure puts the focus on its box.
void frm_acertos::Incluir() {
    if (!ValorAcerto(txvalor->text())) {
        MsgBox(QStringLiteral("Entre com um valor!"), Icone::Critico, QStringLiteral("Erro!"));
        txvalor->setFocus();
        return;
    }
    const qint64 historico = cbDesp->currentIndex() < 0 ? 0 : cbDesp->currentData().toLongLong();
    // Disabled during the lookup so a second click can't add the line twice. Each way out below
    // has to enable it again.
    cmdIncluir->setEnabled(false);
    std::optional<QString> textoHistorico;
    try {
        if (historico != 0) textoHistorico = TextoHistorico(strConn, historico);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        cmdIncluir->setEnabled(true);
        return;
    }
    // Still without a value when historico is 0, because the lookup is then skipped.
    if (!textoHistorico) {
        cmdIncluir->setEnabled(true);
        MsgBox(QStringLiteral("Escolha um histórico!"), Icone::Critico, QStringLiteral("Erro!"));
        cbDesp->setFocus();
        return;
    }
    poeLinha(vg1, 0, TextoValorAcerto(txvalor->text()), textoData(relogio().hoje()), *textoHistorico,
             txobservacoes->toPlainText());
    // poeLinha takes no histórico id, so it is attached here to the row just appended, the last
    // one. Salvar reads it through historicoLinha.
    vg1->item(vg1->rowCount() - 1, cHistorico)->setData(Qt::UserRole, id64(historico));
    cmdIncluir->setEnabled(true);
    // The histórico stays selected, so several lines of the same kind can be entered in a row.
    txvalor->clear();
    txobservacoes->clear();
}

void frm_acertos::Salvar() {
    const qint64 cli = clienteId();
    // Without a client there is no one to store the lines for.
    if (cli != 0 && Pergunta(QStringLiteral("Deseja Salvar os acertos ao Cliente?"), Botoes::YesNo, Icone::Pergunta,
                             QStringLiteral("Salvar")) == Resposta::Yes) {
        // Parallel lists: novos[k] was read from table row linhas[k]. With row keys 15, 0, 0,
        // linhas becomes {1, 2} and the first new id belongs to row 1.
        QList<int> linhas;
        QList<NovoAcerto> novos;
        for (int i = 0; i < vg1->rowCount(); ++i) {
            if (chaveLinha(i) != 0) continue;
            linhas.append(i);
            novos.append({ValorAcerto(vg1->item(i, cValor)->text()).value_or(Moeda{}), historicoLinha(i),
                          vg1->item(i, cObservacao)->text()});
        }
        QList<qint64> ids;
        try {
            ids = LancaAcertosDigitados(cli, novos);
        } catch (const db::Erro& e) {
            // Rolled back whole: the lines stay, unsaved, for another try.
            MostraErroBanco(e);
            return;
        }
        // Real keys replace the zeros before close() runs, so the question about unsaved lines
        // doesn't count them. Checking both sizes keeps the index within the shorter list.
        for (int k = 0; k < linhas.size() && k < ids.size(); ++k)
            vg1->item(linhas[k], cValor)->setData(Qt::UserRole, id64(ids[k]));
    }
    // Also reached without a client or when the answer isn't Yes. Added lines then still have key
    // 0, and the check set up in monta sees them as unsaved.
    close();
}

void frm_acertos::imprime() {
    if (RegistroAlvos::disponivel(kRelatorio)) RegistroAlvos::chamar(kRelatorio, {lbCliente->text()});
}

// Shared by eventFilter and keyPressEvent, so F11 works whether or not a control has the focus.
// True means the key was used and must go no further.
bool frm_acertos::teclaJanela(QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_F11: imprime(); return true;
    default: return false;
    }
}

// Tidies a box once the user leaves it. The end date copies the adjusted start date only while it
// is empty: a start of 10/06/2024 then gives a period of that single day.
void frm_acertos::saiCampo(QObject* o) {
    if (o == txvalor) {
        if (!txvalor->text().isEmpty()) txvalor->setText(TextoValorAcerto(txvalor->text()));
    } else if (o == TxOperacao_data_2_ini) {
        TxOperacao_data_2_ini->setText(DiaUtil(TxOperacao_data_2_ini->text()));
        if (TxOperacao_data_2_fim->text().isEmpty()) TxOperacao_data_2_fim->setText(TxOperacao_data_2_ini->text());
    } else if (o == TxOperacao_data_2_fim) {
        TxOperacao_data_2_fim->setText(DiaUtil(TxOperacao_data_2_fim->text()));
    }
}

// Returning true swallows the key before the control sees it. Keys for which codigoTecla gives 0
// skip the character checks. Focus changes after closing has begun are ignored, so a disappearing
// window doesn't adjust dates or show messages.
bool frm_acertos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaJanela(k)) return true;
        qint16 codigo = codigoTecla(k);
        if (codigo != 0) {
            if ((o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim) && SoNumeros(codigo) == 0) return true;
            if (o == txvalor && SoValores(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        saiCampo(o);
        saindo_ = false;
    }
    // Focus events are passed on even after saiCampo has run, because the control still needs them
    // for its own state.
    return QWidget::eventFilter(o, e);
}

// Keys that reach the window itself (no control has the focus).
void frm_acertos::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(e)) QWidget::keyPressEvent(e);
}

void frm_acertos::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is hidden, since hiding can take the focus from a box and eventFilter
    // checks this flag.
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
