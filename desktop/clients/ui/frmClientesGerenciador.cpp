/*
 * Keeps the record windows on one client and opens them one at a time. The client id lives as text
 * in txIDCLIENTE: identifica() writes it, clienteId() parses it, and the four buttons do nothing
 * while it is 0. A button first closes the three sibling windows, going by the shared "Aberto"
 * flags, then loads and shows its own. When the hub changes client, windows loaded for another id
 * are unloaded before the new name and id appear. Closing the hub first asks about open
 * sub-windows, and a refusal keeps it open.
 */
#include "frmClientesGerenciador.h"

#include "banco.h"
#include "estado.h"
#include "ficha_cliente.h"
#include "frmClientesCadastro.h"
#include "frmClientesFiador.h"
#include "frmClientesMaisInf.h"
#include "frmClientesSocios.h"
#include "frmHeader.h"
#include "janelas.h"
#include "prompter.h"

#include <QCloseEvent>
#include <algorithm>
#include <QVBoxLayout>

namespace quelvar {
namespace {

// Unloads the window of type T and clears its flag together, so the two agree. With the flag
// already off nothing happens, which lets the buttons call it for each sibling without asking
// first.
template <class T>
void fecha(bool& aberta) {
    if (!aberta) return;
    Janelas::descarregar<T>();
    aberta = false;
}

// A sub-window that shows another client than `id` goes, so that nothing of one
// client is ever saved under another.
template <class T>
void fechaSeOutro(qint64 id, bool& aberta) {
    // Goes by what is loaded, not by the flag. carregada() is asked before obter(), since obter()
    // also supplies a window when none is loaded, as mostra() needs. With id 9, a window loaded
    // for 7 goes and one loaded for 9 stays.
    if (!Janelas::carregada<T>() || Janelas::obter<T>().clienteId() == id) return;
    Janelas::descarregar<T>();
    aberta = false;
}

// T is deduced from the load method, so the argument alone picks the window. Loading runs before
// show(), so the fields are filled when the window appears; raise() and activateWindow() matter
// when it was already visible behind others.
template <class T>
T& mostra(void (T::*carrega)()) {
    T& w = Janelas::obter<T>();
    (w.*carrega)();
    w.show();
    w.raise();
    w.activateWindow();
    return w;
}

// Read-only matters beyond looks: clienteId() parses the text of one of these boxes, so typing
// there would change the client.
QLineEdit* caixaTravada(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFrame(false);
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmClientesGerenciador::frmClientesGerenciador() {
    setWindowTitle(QStringLiteral("Ficha Cadastral"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Escolha uma opção abaixo"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    raiz->addWidget(Label1);
    Command1 = botao(this, "Command1", QStringLiteral("Cadastro Geral"));
    Command1->setDefault(true);
    Command2 = botao(this, "Command2", QStringLiteral("Sócios"));
    Command3 = botao(this, "Command3", QStringLiteral("Fiador"));
    Command4 = botao(this, "Command4", QStringLiteral("Outras Informações"));
    for (QPushButton* b : {Command1, Command2, Command3, Command4}) raiz->addWidget(b);
    Label2 = new QLabel(QStringLiteral("Cliente:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    raiz->addWidget(Label2);
    txCLIENTE = caixaTravada(this, "txCLIENTE");
    raiz->addWidget(txCLIENTE);
    Label3 = new QLabel(QStringLiteral("Identificação do Cliente"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    raiz->addWidget(Label3);
    txIDCLIENTE = caixaTravada(this, "txIDCLIENTE");
    raiz->addWidget(txIDCLIENTE);
    raiz->addStretch();
    // The design size in twips, widened to what the texts need.
    txCLIENTE->setMinimumWidth(Twips(2055));
    // Has to follow the last addWidget(), because sizeHint() counts only what the layout already
    // holds. At 96 dpi a pixel is 15 twips, so the design size is 137 by 254 pixels; a hint 180
    // wide would win over the 137.
    setFixedSize(std::max(Twips(2055), sizeHint().width()), std::max(Twips(3810), sizeHint().height()));

    connect(Command1, &QPushButton::clicked, this, &frmClientesGerenciador::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmClientesGerenciador::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmClientesGerenciador::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmClientesGerenciador::Command4_Click);
    FichaClienteAberta = true;
}

// The flag follows the life of the object, not its visibility: a hidden hub still counts as open.
frmClientesGerenciador::~frmClientesGerenciador() { FichaClienteAberta = false; }

// toLongLong() gives 0 for empty or non-numeric text, so 0 means "no client" throughout this
// class.
qint64 frmClientesGerenciador::clienteId() const { return txIDCLIENTE->text().toLongLong(); }

// The old client's windows go before the boxes change, so none of them is left once the hub names
// the new client.
void frmClientesGerenciador::identifica(qint64 id, const QString& nome) {
    fechaOutrosClientes(id);
    txCLIENTE->setText(nome);
    txIDCLIENTE->setText(QString::number(id));
}

void frmClientesGerenciador::fechaOutrosClientes(qint64 id) {
    fechaSeOutro<frmClientesCadastro>(id, CadastroClienteAberto);
    fechaSeOutro<frmClientesSocios>(id, SociosClienteAberto);
    fechaSeOutro<frmClientesFiador>(id, FiadorClienteAberto);
    fechaSeOutro<frmClientesMaisInf>(id, MaisInfClienteAberto);
}

void frmClientesGerenciador::CarregaCliente(qint64 id) {
    FichaCliente f;
    try {
        f = CarregaClienteFicha(strConn, id);
    } catch (const db::Erro& e) {
        prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString());
        return;
    }
    // Returning before identifica() leaves the hub and the open sub-windows as they were.
    if (!f.achado) return;
    identifica(id, f.nome);
    if (Janelas::carregada<frmHeader>()) Janelas::obter<frmHeader>().lbcliente->setText(f.rotulo);
    if (f.listaNegra) AvisaListaNegra();
}

void frmClientesGerenciador::Acompanha() {
    // Runs at each show, so it leaves early when there is no current client or the hub already
    // names it. With an empty hub and current client 42, clienteId() is 0 and the record is read.
    if (IDR_CLIENTE <= 0 || clienteId() == IDR_CLIENTE) return;
    try {
        const FichaCliente f = LeFichaCliente(strConn, IDR_CLIENTE);
        if (!f.achado) return;
        IDR_NOME_CLIENTE = f.nome;
        IDR_CNPJ_CLIENTE = f.cpf_cnpj.toLongLong();
        identifica(IDR_CLIENTE, f.nome);
    } catch (const db::Erro& e) {
        prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString());
    }
}

// The button's own window is not among those closed: a second press runs its load method again on
// the window already there. The other three handlers follow the same pattern.
void frmClientesGerenciador::Command1_Click() {
    if (clienteId() == 0) return;
    fecha<frmClientesSocios>(SociosClienteAberto);
    fecha<frmClientesFiador>(FiadorClienteAberto);
    fecha<frmClientesMaisInf>(MaisInfClienteAberto);
    mostra(&frmClientesCadastro::CarregaCliente);
}

void frmClientesGerenciador::Command2_Click() {
    if (clienteId() == 0) return;
    fecha<frmClientesCadastro>(CadastroClienteAberto);
    fecha<frmClientesMaisInf>(MaisInfClienteAberto);
    fecha<frmClientesFiador>(FiadorClienteAberto);
    mostra(&frmClientesSocios::CarregaSociosFG);
}

void frmClientesGerenciador::Command3_Click() {
    if (clienteId() == 0) return;
    fecha<frmClientesCadastro>(CadastroClienteAberto);
    fecha<frmClientesMaisInf>(MaisInfClienteAberto);
    fecha<frmClientesSocios>(SociosClienteAberto);
    mostra(&frmClientesFiador::CarregaFiador);
}

void frmClientesGerenciador::Command4_Click() {
    if (clienteId() == 0) return;
    fecha<frmClientesCadastro>(CadastroClienteAberto);
    fecha<frmClientesFiador>(FiadorClienteAberto);
    fecha<frmClientesSocios>(SociosClienteAberto);
    mostra(&frmClientesMaisInf::Carregamaisinf);
}

void frmClientesGerenciador::Posiciona() {
    if (!isMinimized()) move(0, AlturaCabecalho());
}

bool frmClientesGerenciador::event(QEvent* e) {
    // Each activation puts the hub back under the header, even after it was dragged away. The base
    // call below must stay, as QDialog::event() is what dispatches showEvent() and closeEvent().
    if (e->type() == QEvent::WindowActivate) Posiciona();
    return QDialog::event(e);
}

void frmClientesGerenciador::showEvent(QShowEvent* e) {
    Acompanha();
    QDialog::showEvent(e);
}

void frmClientesGerenciador::closeEvent(QCloseEvent* e) {
    bool fica = false;
    // Each open window is asked about in turn, and one refusal does not stop the next question. If
    // the first stays and the second agrees, the second is closed and the hub remains.
    auto pergunta = [&](bool aberta, SubJanelaFicha qual, auto fechar) {
        if (!aberta) return;
        if (ConfirmaFechaSubJanela(qual))
            fechar();
        else
            fica = true;
    };
    pergunta(CadastroClienteAberto, SubJanelaFicha::Cadastro, [] { fecha<frmClientesCadastro>(CadastroClienteAberto); });
    pergunta(SociosClienteAberto, SubJanelaFicha::Socios, [] { fecha<frmClientesSocios>(SociosClienteAberto); });
    pergunta(FiadorClienteAberto, SubJanelaFicha::Fiador, [] { fecha<frmClientesFiador>(FiadorClienteAberto); });
    if (fica) {
        e->ignore();
        return;
    }
    e->accept();
    // Deletion waits for the event loop, because Qt is still using this object while its close
    // event runs. The destructor then clears FichaClienteAberta.
    deleteLater();
}

// Esc does nothing here.
void frmClientesGerenciador::reject() {}

}  // namespace quelvar
