/*
 * Lets the user pick one of four spreadsheet printouts and runs it by target name.
 * MostraEscolhaPlanilha puts its text into the hidden Label2 and shows the window modally; a
 * button then calls imprime, which runs the printout and unloads the window. Label2 is the channel
 * between the caller and the printout, so it must be filled before the window is shown and must
 * live until the printout returns.
 */
#include "frm_print_planilha.h"

#include "comportamento_janelas.h"
#include "frmHeader.h"

#include "alvos.h"
#include "janelas.h"
#include "navegacao.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace quelvar {

namespace {
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.");
}

frm_print_planilha::frm_print_planilha() {
    setWindowTitle(QStringLiteral("Tipo de planilha"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Positions and sizes are given in twips and converted by Twips, as there is no layout to
    // place the controls.
    const auto rotulo = [this](const char* nome, const QString& texto, int x, int y, int largura) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nome));
        l->setGeometry(Twips(x), Twips(y), Twips(largura), Twips(255));
        return l;
    };
    const auto botao = [this](const char* nome, const QString& texto, const char* metodo, int x, int y) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setGeometry(Twips(x), Twips(y), Twips(2280), Twips(405));
        const QString alvo = kRelatorio + QLatin1String(metodo);
        // A printout not installed leaves its button disabled, never silently dead.
        b->setEnabled(RegistroAlvos::disponivel(alvo));
        // The target's name is captured by value: alvo is a local of this lambda and is gone when
        // the click comes.
        connect(b, &QPushButton::clicked, this, [this, alvo] { imprime(alvo); });
        return b;
    };
    Label1 = rotulo("Label1", QStringLiteral("Qual o tipo de planilha que deseja imprimir?"), 120, 120, 4680);
    cmdSimples = botao("cmdSimples", QStringLiteral("&Simples (Padrao 1)"), "planilha_simples", 120, 480);
    cmdCompleta = botao("cmdCompleta", QStringLiteral("&Completa (Padrao 1)"), "planilha_completa_std1", 120, 960);
    Label3 = rotulo("Label3", QStringLiteral("Padrão Novo"), 120, 1440, 2280);
    cmdSimplesStd2 = botao("cmdSimplesStd2", QStringLiteral("S&imples (Padrao 2)"), "planilha_simples", 2520, 480);
    cmdCompletaStd2 = botao("cmdCompletaStd2", QStringLiteral("C&ompleta (Padrao 2)"), "planilha_completa", 2520, 960);
    Label4 = rotulo("Label4", QStringLiteral("Padrão Anterior"), 2520, 1440, 2280);
    for (QLabel* l : {Label3, Label4}) l->setAlignment(Qt::AlignHCenter);
    // Never seen by the user, it just holds the caller's text. Its object name matters, because
    // MostraEscolhaPlanilha finds it by that name.
    Label2 = rotulo("Label2", QString(), 120, 1800, 600);
    Label2->hide();
    EscFecha(this);
    // The right-hand column ends at 2520 + 2280 = 4800, which leaves the same 120 margin as on the
    // left. The height stops at 1800, where the hidden label begins.
    setFixedSize(Twips(4920), Twips(1800));
}

// Takes the full target name, prefix included, as botao built it. Unloading comes second because
// it takes Label2 away.
void frm_print_planilha::imprime(const QString& metodo) {
    // The printout reads Label2 while the chooser is still loaded.
    RegistroAlvos::chamar(metodo, {QString()});
    Janelas::esconderEDescarregar(this);
}

void frm_print_planilha::closeEvent(QCloseEvent* e) {
    e->accept();
    // Closing by the box unloads the window too, so the next choice starts without the previous
    // text in Label2.
    Janelas::esconderEDescarregar(this);
}

void MostraEscolhaPlanilha(const QString& rotulo) {
    // The window is obtained by name from the registry. When that gives no widget, nothing is
    // shown and the caller gets no sign of it; when just the label is missing, the chooser still
    // opens.
    auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(QStringLiteral("frm_print_planilha")));
    if (!w) return;
    if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label2"))) l->setText(rotulo);
    MostraModal(w);
}

}  // namespace quelvar
