/*
 * Shows and rewrites the registry binding behind one overview figure. The key under
 * HKEY_CURRENT_USER is picked by Tag, so Tag has to be set before the window is activated. A
 * binding holds "Modo" 1 with a true or false value for each account id, or "Modo" 2 with an
 * amount in "Valor". Form_Activate reads it into the list and the box, either button replaces it
 * and closes, and the close makes an open overview run again.
 */
#include "frmReceitasVincular.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "contas_lista.h"
#include "estado.h"
#include "formatos.h"
#include "frmReceitas.h"
#include "janelas.h"
#include "menu.h"
#include "registro.h"
#include "teclas.h"
#include "valores_sql.h"
#include "visao_geral.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

// Builds the controls only. The accounts and the stored binding are read on activation, because
// Tag is still empty here.
frmReceitasVincular::frmReceitasVincular() {
    setWindowTitle(QStringLiteral("Vincular Contas"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    lstContas = new QListWidget(this);
    lstContas->setObjectName(QStringLiteral("lstContas"));
    lstContas->setFixedSize(380, 200);
    Check1 = new QCheckBox(QStringLiteral("Inverter sinal do saldo"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    cmdVincular = new QPushButton(QStringLiteral("Vincular"), this);
    cmdVincular->setObjectName(QStringLiteral("cmdVincular"));
    auto* linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    txvalor = new QLineEdit(this);
    txvalor->setObjectName(QStringLiteral("txvalor"));
    cmdSalvar = new QPushButton(QStringLiteral("Salvar apenas valor"), this);
    cmdSalvar->setObjectName(QStringLiteral("cmdSalvar"));
    raiz->addWidget(lstContas);
    raiz->addWidget(Check1);
    raiz->addWidget(new QLabel(QStringLiteral("Selecione uma ou mais contas que compõe o histórico"), this));
    raiz->addWidget(cmdVincular);
    raiz->addWidget(linha);
    auto* aviso = new QLabel(
        QStringLiteral("Caso não deseje indicar uma conta para o histórico, pode informar apenas o valor a ser exibido:"),
        this);
    aviso->setWordWrap(true);
    raiz->addWidget(aviso);
    auto* valor = new QHBoxLayout;
    valor->addWidget(txvalor);
    valor->addWidget(cmdSalvar);
    raiz->addLayout(valor);
    connect(cmdVincular, &QPushButton::clicked, this, &frmReceitasVincular::cmdVincular_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &frmReceitasVincular::cmdSalvar_Click);
    // Routes the amount box through eventFilter, which restricts its keys and rewrites its text on
    // focus.
    txvalor->installEventFilter(this);
    // A value typed and not saved is asked about; either button saves and closes.
    PerguntaAntesDeFechar(this);
}

// Rebuilds the list from the accounts in the database and the ticks from the registry. After a
// database error the list stays empty, but a fixed amount is still shown.
void frmReceitasVincular::Form_Activate() {
    lstContas->clear();
    const int modo = ModoVinculo(Tag);
    const ChaveRegistro chave = AbreChave(HKEY_CURRENT_USER, ChaveVinculoVisao(Tag));
    QList<EntradaConta> contas;
    try {
        contas = CarregaListaContas(strConn);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    for (const EntradaConta& c : contas) {
        auto* item = new QListWidgetItem(c.texto, lstContas);
        // The id travels with the row, and cmdVincular_Click reads it back to name the registry
        // value.
        item->setData(Qt::UserRole, id64(c.conta_id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Account values are named by the bare id, so account 12 is looked up as "12". Outside
        // mode 1 nothing is read and no stored tick applies.
        const QString marca = modo == 1 ? LeValorRegistro(chave, QString::number(c.conta_id)) : QString();
        item->setCheckState(marca.compare(kVerdadeiro, Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked);
    }
    if (modo == 2) {
        // An amount that can't be read as a number shows as zero. In the other modes the box keeps
        // what it had.
        const auto valor = LerNumero(LeValorRegistro(chave, QStringLiteral("Valor")));
        txvalor->setText(MostraMoeda(Moeda::deDouble(valor.value_or(0))));
    }
}

// Writes one value per listed account, ticked or not, after "Modo" = 1. With accounts 3 and 7
// listed and only 7 ticked, "3" gets kFalso and "7" gets kVerdadeiro.
void frmReceitasVincular::cmdVincular_Click() {
    QList<QPair<QString, QString>> valores{{QStringLiteral("Modo"), QStringLiteral("1")}};
    bool algum = false;
    for (int i = 0; i < lstContas->count(); ++i) {
        const QListWidgetItem* item = lstContas->item(i);
        const bool marcado = item->checkState() == Qt::Checked;
        algum = algum || marcado;
        valores.append({QString::number(item->data(Qt::UserRole).toLongLong()), marcado ? kVerdadeiro : kFalso});
    }
    // The old key goes first, so that a former "Valor" or an account no longer listed doesn't
    // linger beside the new values. With nothing ticked the deletion is all that happens, and the
    // figure is left without a binding.
    DeleteKey(HKEY_CURRENT_USER, ChaveVinculoVisao(Tag));
    if (algum) SaveStrings(HKEY_CURRENT_USER, ChaveVinculoVisao(Tag), valores);
    close();
}

// Stores the text as typed; it is parsed when the dialog is next filled. An empty box changes
// nothing in the registry and just closes.
void frmReceitasVincular::cmdSalvar_Click() {
    if (!txvalor->text().isEmpty()) {
        DeleteKey(HKEY_CURRENT_USER, ChaveVinculoVisao(Tag));
        SaveStrings(HKEY_CURRENT_USER, ChaveVinculoVisao(Tag),
                    {{QStringLiteral("Modo"), QStringLiteral("2")}, {QStringLiteral("Valor"), txvalor->text()}});
    }
    close();
}

bool frmReceitasVincular::event(QEvent* e) {
    // Ticks changed and not saved are lost when the dialog is left and entered again; a
    // value typed and not saved is not (the close question answered No comes back here).
    if (e->type() == QEvent::WindowActivate && !Tag.isEmpty() && !TemDigitacao(this)) Form_Activate();
    return QWidget::event(e);
}

bool frmReceitasVincular::eventFilter(QObject* o, QEvent* e) {
    if (o == txvalor) {
        if (e->type() == QEvent::KeyPress) {
            qint16 codigo = codigoTecla(static_cast<QKeyEvent*>(e));
            // A code of 0 passes through untouched; for the others, a 0 from SoValores means the
            // key is refused, and returning true swallows it.
            if (codigo != 0 && SoValores(codigo) == 0) return true;
        } else if (e->type() == QEvent::FocusIn) {
            // The plain number the box holds, four decimals at most, then all of it selected.
            const auto n = LerNumero(Formata4Casas(txvalor->text()));
            txvalor->setText(TextoNumero(n.value_or(0)));
            // The filter runs before the box handles its own focus event, so the selection waits
            // for the event loop; made at once, it could be undone by that handling or by the
            // mouse click that gave the focus.
            QTimer::singleShot(0, txvalor, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(o, e);
}

// Both buttons get here through close() after writing the registry, so the rerun reads the new
// binding. If no overview is found, the cast gives null and nothing is rerun.
void frmReceitasVincular::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
    // The overview shows the binding as now stored.
    if (auto* r = qobject_cast<frmReceitas*>(Janelas::achar(Janelas::nome<frmReceitas>()))) r->cmdExibir_Click();
}

}  // namespace quelvar
