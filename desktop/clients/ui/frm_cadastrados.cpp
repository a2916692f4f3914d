/*
 * Runs the picker that finds a client by name or document, and creates one when a valid document
 * has no owner. Whether a row is chosen or a client is created, the id ends in abreNoHub, which
 * stores it in IDR_CLIENTE and has the hub load it. ModoSelecao is the shared switch: while
 * SelecionaClienteModal has it on, choosing a row loads the hub without showing it.
 */
#include "frm_cadastrados.h"

#include "alvos.h"
#include "banco.h"
#include "cadastrados.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace quelvar {

namespace {

const QString kHub = QStringLiteral("frmClientesGerenciador");

DesenhoBusca desenho() {
    DesenhoBusca d;
    d.legenda = QStringLiteral("Selecione um cliente");
    d.rotuloNome = QStringLiteral("Razão Social");
    d.rotuloDocumento = QStringLiteral("CNPJ:");
    d.cabecalhoDocumento = QStringLiteral("CNPJ");
    d.chaveNome = QStringLiteral("Nome do Cliente");
    return d;
}

void mostraErro(const db::Erro& e) {
    prompter().mensagem(QString::number(e.numero()) + QStringLiteral(" - ") + e.texto(), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Erro"));
}

QWidget* hub() { return qobject_cast<QWidget*>(RegistroAlvos::janela(kHub)); }

// Hides and closes the open hub; its own closing questions may keep it.
void fechaHub() {
    QWidget* h = hub();
    if (!h) return;
    h->hide();
    // A refused close ends the function here: the hub stays loaded and FichaClienteAberta stays
    // true.
    if (!h->close()) return;
    // Unloaded now, so that the next CarregaCliente makes a new hub.
    if (Janelas::achar(h->objectName()) == h) Janelas::descarregar(h->objectName());
    FichaClienteAberta = false;
}

}  // namespace

frm_cadastrados::frm_cadastrados() : JanelaBusca(desenho(), TabelaCadastrados()) {
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txNome->setMaxLength(35);
    // At 15 twips a pixel, 8160 / 15 = 544 and 3840 / 15 = 256.
    setFixedSize(544, 256);  // 8160 x 3840 twips
}

void frm_cadastrados::showEvent(QShowEvent* ev) {
    // Only a show asked for by the program centres the window; one that comes from the window
    // system, such as a restore, leaves it where the user put it.
    if (!ev->spontaneous()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    }
    JanelaBusca::showEvent(ev);
}

void frm_cadastrados::ZeraTudo() {
    txCpf_cnpj->clear();
    txNome->clear();
}

void frm_cadastrados::abreNoHub(qint64 id, bool mostrar) {
    // Set before the hub is called and whatever mostrar says, because SelecionaClienteModal
    // returns this variable.
    IDR_CLIENTE = id;
    RegistroAlvos::chamar(kHub + QStringLiteral(".CarregaCliente"), {id64(id)});
    if (!mostrar) return;
    if (QWidget* h = hub()) {
        h->show();
        h->raise();
        h->activateWindow();
    }
}

void frm_cadastrados::AbreCliente() {
    const int n = linhaSelecionada();
    // Without a row nothing opens, and "Ficha Cadastral" stays as it was.
    if (n < 0) return;
    // The key is read while the rows are still there, before the window is hidden and unloaded.
    const qint64 id = chaveDaLinha(n);
    hide();
    if (FichaClienteAberta) fechaHub();
    abreNoHub(id, !ModoSelecao);
    descarrega();
    HabilitaItemMenu(QStringLiteral("mnuclieFicha"), true);
}

// Any answer but Yes, or a database error, returns with the picker still open and both boxes as
// typed. Only a successful insert hides and unloads it.
void frm_cadastrados::CadastroRapido() {
    const QString nome = txNome->text();
    if (Pergunta(PerguntaCadastroRapido(nome), Botoes::YesNo, Icone::Pergunta, QStringLiteral("Cadastrar Cliente")) !=
        Resposta::Yes)
        return;
    qint64 id = 0;
    try {
        id = CadastraClienteRapido(strConn, nome, txCpf_cnpj->text());
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    // On the Enter path teclaDocumento has already called agendaTab, so that is cancelled before
    // the window goes away.
    cancelaTab();
    hide();
    // An open hub is refilled for the new client, and shown even in selection mode.
    abreNoHub(id, true);
    descarrega();
}

// Returns true for the keys it has dealt with, false for the others. On Enter the list is first
// reloaded by name, then AcaoEnterDocumento decides what the document adds to that.
bool frm_cadastrados::teclaDocumento(int tecla) {
    if (tecla == Qt::Key_Down) {
        vaiParaGrade();
        return true;
    }
    if (tecla == Qt::Key_F11) {
        CadastroRapido();
        return true;
    }
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
    nomeMaiusculo();
    CarregaClientes(txNome->text());
    agendaTab();
    const QString documento = txCpf_cnpj->text();
    switch (AcaoEnterDocumento(documento, txNome->text())) {
        case EnterDocumento::Recarrega:
            CarregaClientes(documento);
            // This case places the focus itself, so the tab scheduled above must not move it
            // afterwards.
            cancelaTab();
            txNome->setFocus();
            txNome->selectAll();
            break;
        // An invalid document or a failed query stops here. A document already in use lists its
        // client; an unknown one leads to CadastroRapido, which still asks before it creates
        // anything.
        case EnterDocumento::Valida: {
            if (!DocumentoCadastroValido(documento)) {
                MsgBox(QStringLiteral("CPF ou CNPJ inválido"), Icone::Critico, QStringLiteral("Atenção!"));
                break;
            }
            bool existe = false;
            try {
                existe = ClienteComDocumento(strConn, documento);
            } catch (const db::Erro& e) {
                mostraErro(e);
                break;
            }
            if (existe)
                CarregaClientes(documento);
            else
                CadastroRapido();
            break;
        }
        case EnterDocumento::Nada: break;
    }
    return true;
}

qint64 SelecionaClienteModal() {
    ModoSelecao = true;
    frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
    // A picker already open from the menu is shown again, now modally.
    if (f.isVisible()) f.hide();
    f.exec();
    ModoSelecao = false;
    Janelas::descarregar<frm_cadastrados>();
    // Closing the picker without a choice does not touch IDR_CLIENTE here, so the result is then
    // the client that was current before, not zero.
    return IDR_CLIENTE;
}

void InstalaSeletorClientes() {
    // A function is registered, not a window: the picker is obtained only when somebody asks for
    // it by name.
    RegistroAlvos::registrarJanela(QStringLiteral("frm_cadastrados"),
                                   [] { return static_cast<QObject*>(&Janelas::obter<frm_cadastrados>()); });
}

}  // namespace quelvar
