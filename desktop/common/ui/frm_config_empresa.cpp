/*
 * Runs the general settings dialog: builds its three tabs from tables, fills them from the
 * database and writes them back on F12. Boxes are found by object name, and the same tables
 * create, fill and read them, so a name must agree in all three. Loading writes the stored values,
 * runs Substitue_ponto over the rates and then insists on the base rates, which may show the
 * window and wait inside the constructor. The window also serves as a settings source for other
 * code, loaded hidden when needed. Two members, espera_ and descarregando_, tell the close and Esc
 * handling which of these situations it is in.
 */
#include "frm_config_empresa.h"

#include "comportamento_janelas.h"

#include "banco.h"
#include "estado.h"
#include "frm_impostos_config.h"
#include "janelas.h"
#include "prompter.h"
#include "registro.h"
#include "teclas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quelvar {
namespace {

// Ties an edit box to a field of CamposEmpresa. The pointer to member lets one loop fill all the
// boxes and another read them, without naming the fields.
struct CampoEmpresa {
    const char* nome;
    const char* rotulo;
    QString CamposEmpresa::*membro;
    int limite;  // 0: none
};

// The order is the row order on the tab. txCep, txRep_cpf and txRep_legal are also looked up by
// these names further down, where a missing box is not checked for.
const CampoEmpresa kCamposEmpresa[] = {
    {"txCNPJ", "CNPJ", &CamposEmpresa::cnpj, 64},
    {"txEmpresa", "Empresa", &CamposEmpresa::empresa, 0},
    {"txCep", "CEP", &CamposEmpresa::cep, 0},
    {"TxEndereco", "Endereço", &CamposEmpresa::endereco, 0},
    {"txbairro", "Bairro", &CamposEmpresa::bairro, 0},
    {"txCidade", "Cidade", &CamposEmpresa::cidade, 0},
    {"txUf", "UF", &CamposEmpresa::uf, 0},
    {"txRep_legal", "Representante Legal", &CamposEmpresa::rep_legal, 0},
    {"txRep_cpf", "Rep. CPF", &CamposEmpresa::rep_cpf, 11},
    {"txRep_rg", "Rep. RG", &CamposEmpresa::rep_rg, 15},
    {"txTelefone", "Telefone (empresa)", &CamposEmpresa::telefone, 0},
    {"txFax", "Fax (empresa)", &CamposEmpresa::fax, 0},
    {"txEmail", "E-mail", &CamposEmpresa::email, 0},
};

// Row labels of the charges, in kImpostos order; the first five go to the left block.
const char* const kRotulosImpostos[] = {"Pis", "Cofins", "ISS", "IRRF", "CSLL", "IOF.PJ.aa", "IOF.PF.aa", "CPMF", "AdV"};

// The same scheme for the general rates; here the label also names the box in the message about a
// rate that is not a number.
struct CampoTaxa {
    const char* nome;
    const char* rotulo;
    QString CamposTaxas::*membro;
};

const CampoTaxa kCamposTaxas[] = {
    {"txFator", "Fator Padrão", &CamposTaxas::fator},
    {"txmora", "Taxa de Mora", &CamposTaxas::mora},
    {"txfloat_padrao", "Float Padrão", &CamposTaxas::float_padrao},
    {"txtempo_adic", "Aumento de Float (dias)", &CamposTaxas::tempo_adic},
};

// A base "X" with the suffix "_ret" gives "txX_ret"; the empty suffix gives "txX", the box of the
// plain rate.
QString nomeImposto(const char* base, const char* sufixo) {
    return QStringLiteral("tx") + QLatin1String(base) + QLatin1String(sufixo);
}

void mostraErroBanco(const db::Erro& e) {
    prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString());
}

// A failed save says first, in the users' words, what was not written.
void mostraErroAoSalvar(const db::Erro& e) {
    prompter().mensagem(QStringLiteral("As configurações não foram salvas.") + QLatin1Char('\n') + e.texto(),
                        Botoes::Ok, Icone::Critico, QString());
}

// A rate box holds a number or nothing (stored as NULL).
bool taxaLegivel(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// Answers settings requests from the windows themselves: the values are what the boxes hold now,
// typed edits included, and not a fresh read of the database.
class FonteJanelas final : public FonteConfiguracoes {
public:
    Configuracoes carregaConfig() override { return Janelas::obter<frm_config_empresa>().campos(); }
    void descarregaConfig() override {
        // Goes through Descarregar and not straight to Janelas, so that the check of the base
        // rates runs before the window goes.
        if (Janelas::carregada<frm_config_empresa>()) frm_config_empresa::Descarregar();
    }
    CamposTaxasOperacao carregaTaxasOperacao() override { return Janelas::obter<frm_impostos_config>().campos(); }
    void descarregaTaxasOperacao() override {
        // A closing window takes itself away once its close event is over.
        if (Janelas::carregada<frm_impostos_config>() && !Janelas::obter<frm_impostos_config>().fechando())
            Janelas::descarregar<frm_impostos_config>();
    }
};

}  // namespace

void instalarJanelasConfiguracoes() {
    // Static because its address is handed out and must stay valid after this call; calling again
    // installs the same object.
    static FonteJanelas fonte;
    instalarFonteConfiguracoes(&fonte);
}

frm_config_empresa::frm_config_empresa(QWidget* parent) : QDialog(parent) {
    instalarJanelasConfiguracoes();
    montaTela();
    // Esc is the dialog's own (reject: the edits dropped, the window loaded again
    // hidden), not a close; both ask first about typed, unsaved edits.
    PerguntaAntesDeFechar(this);
    // Comes last because it fills boxes that montaTela creates. A db::Erro from the read leaves
    // the constructor and reaches whoever asked for the window.
    carregar();
}

void frm_config_empresa::montaTela() {
    setWindowTitle(QStringLiteral("Configurações Gerais"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    auto* paginas = new QTabWidget(this);
    raiz->addWidget(paginas);

    auto* dados = new QWidget;
    auto* gd = new QGridLayout(dados);
    int linha = 0;
    for (const CampoEmpresa& c : kCamposEmpresa) {
        auto* e = new QLineEdit(dados);
        e->setObjectName(QLatin1String(c.nome));
        if (c.limite > 0) e->setMaxLength(c.limite);
        gd->addWidget(new QLabel(QString::fromUtf8(c.rotulo), dados), linha, 0);
        gd->addWidget(e, linha, 1);
        ++linha;
    }
    paginas->addTab(dados, QStringLiteral("Dados da Empresa"));

    auto* impostos = new QWidget;
    auto* hi = new QHBoxLayout(impostos);
    const char* const cabecalhos[] = {"%", "RET%", "R.Maior", "ME,EPP", "RET ME"};
    QGridLayout* bloco = nullptr;
    for (size_t i = 0; i < kImpostos.size(); ++i) {
        // Charges 0 to 4 fill the left block and the rest the right one; each block starts with
        // its own row of headings.
        if (i == 0 || i == 5) {
            bloco = new QGridLayout;
            hi->addLayout(bloco);
            for (int col = 0; col < 5; ++col)
                bloco->addWidget(new QLabel(QString::fromUtf8(cabecalhos[col]), impostos), 0, col + 1);
        }
        // Row 0 holds the headings, so charge 6 lands in row 6 - 5 + 1 = 2 of the right block.
        const int lin = static_cast<int>(i < 5 ? i : i - 5) + 1;
        const char* base = kImpostos[i].first;
        bloco->addWidget(new QLabel(QString::fromUtf8(kRotulosImpostos[i]), impostos), lin, 0);
        int col = 1;
        for (const char* sufixo : {"", "_ret", "_maior"}) {
            auto* e = new QLineEdit(impostos);
            e->setObjectName(nomeImposto(base, sufixo));
            // This property marks the box as one that must hold a number, and names it in the
            // message, as in "Pis RET%". taxaIlegivel looks for it.
            e->setProperty("rotuloTaxa", QString::fromUtf8(kRotulosImpostos[i]) + QLatin1Char(' ') +
                                             QString::fromUtf8(cabecalhos[col - 1]));
            bloco->addWidget(e, lin, col++);
        }
        for (const char* sufixo : {"_ME", "_MeRet"}) {
            auto* cb = new QComboBox(impostos);
            cb->setObjectName(nomeImposto(base, sufixo));
            // carregar gives the Sim/Não list to the combos that carry this tag.
            cb->setProperty("tag", QStringLiteral("cmb"));
            // Editable: an empty stored flag shows "0", which is not in the list.
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert);
            bloco->addWidget(cb, lin, col++);
        }
    }
    paginas->addTab(impostos, QStringLiteral("Impostos"));

    auto* taxas = new QWidget;
    auto* gt = new QGridLayout(taxas);
    linha = 0;
    for (const CampoTaxa& c : kCamposTaxas) {
        auto* e = new QLineEdit(taxas);
        e->setObjectName(QLatin1String(c.nome));
        e->setProperty("rotuloTaxa", QString::fromUtf8(c.rotulo));
        gt->addWidget(new QLabel(QString::fromUtf8(c.rotulo), taxas), linha, 0);
        gt->addWidget(e, linha, 1);
        ++linha;
    }
    paginas->addTab(taxas, QStringLiteral("Taxas"));

    raiz->addWidget(new QLabel(QStringLiteral("F12 - Salvar dados"), this));

    // The window sees every key of every field first (F12, upper case).
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
}

// Returns the inner line edit for a combo, so callers treat flags and rates alike as text. An
// unknown name gives null, which the table loops do not expect.
QLineEdit* frm_config_empresa::edit(const QString& nome) const {
    if (auto* e = findChild<QLineEdit*>(nome)) return e;
    auto* cb = findChild<QComboBox*>(nome);
    return cb ? cb->lineEdit() : nullptr;
}

// The lists are filled before the values are written, since clearing and refilling a combo changes
// its text.
void frm_config_empresa::carregar() {
    for (QComboBox* cb : findChildren<QComboBox*>()) {
        if (cb->property("tag").toString() != QLatin1String("cmb")) continue;
        cb->clear();
        cb->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    }
    escreve(LeConfiguracoes(strConn));
    GravaDebug(QStringLiteral("frm_config_empresa Form_Load() Substitue_ponto"));
    Substitue_ponto();
    GravaDebug(QStringLiteral("frm_config_empresa Form_Load() CarregaPrimeira"));
    CarregaPrimeira();
}

void frm_config_empresa::escreve(const Configuracoes& c) {
    for (const CampoEmpresa& f : kCamposEmpresa) edit(QLatin1String(f.nome))->setText(c.empresa.*(f.membro));
    escreveTaxas(c.taxas);
}

// A flag is written as text into the combo's line edit, so a stored value that is not in the list
// still shows as it is.
void frm_config_empresa::escreveTaxas(const CamposTaxas& t) {
    for (const auto& [base, membro] : kImpostos) {
        const CamposImposto& c = t.*membro;
        edit(nomeImposto(base, ""))->setText(c.taxa);
        edit(nomeImposto(base, "_ret"))->setText(c.ret);
        edit(nomeImposto(base, "_maior"))->setText(c.maior);
        edit(nomeImposto(base, "_ME"))->setText(c.me);
        edit(nomeImposto(base, "_MeRet"))->setText(c.meRet);
    }
    for (const CampoTaxa& f : kCamposTaxas) edit(QLatin1String(f.nome))->setText(t.*(f.membro));
}

// The reverse of escreve: it reads the boxes as they stand and changes nothing.
Configuracoes frm_config_empresa::campos() const {
    Configuracoes c;
    for (const CampoEmpresa& f : kCamposEmpresa) c.empresa.*(f.membro) = edit(QLatin1String(f.nome))->text();
    for (const auto& [base, membro] : kImpostos) {
        CamposImposto& i = c.taxas.*membro;
        i.taxa = edit(nomeImposto(base, ""))->text();
        i.ret = edit(nomeImposto(base, "_ret"))->text();
        i.maior = edit(nomeImposto(base, "_maior"))->text();
        i.me = edit(nomeImposto(base, "_ME"))->text();
        i.meRet = edit(nomeImposto(base, "_MeRet"))->text();
    }
    for (const CampoTaxa& f : kCamposTaxas) c.taxas.*(f.membro) = edit(QLatin1String(f.nome))->text();
    return c;
}

void frm_config_empresa::Substitue_ponto() {
    CamposTaxas t = campos().taxas;
    // The qualified name is needed: inside the class, the member of the same name hides the
    // function that does the work.
    quelvar::Substitue_ponto(t);
    escreveTaxas(t);
}

void frm_config_empresa::CarregaPrimeira() { verificaPrimeira(); }

// False when the window must stay open: the user closes it on screen with a base rate
// still empty and answers Yes. Hidden, Yes shows it and waits; the check then repeats,
// so only the answer No (which ends the program) leaves the rates empty.
bool frm_config_empresa::verificaPrimeira() {
    while (FaltamImpostosBasicos(campos().taxas)) {
        PerguntaCadastroImpostos();
        // On screen the user can type the rates right away, so closeEvent refuses the close and no
        // nested wait starts.
        if (isVisible()) return false;
        mostraEEspera();
    }
    return true;
}

// Blocks its caller, but not the user, until the window is hidden. hideEvent ends the loop through
// espera_, which points to a local object and so must be null again before this returns.
void frm_config_empresa::mostraEEspera() {
    QEventLoop loop;
    espera_ = &loop;
    // Set before show(), because a change of modality has no effect on a window already visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    loop.exec();
    espera_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void frm_config_empresa::Salvar() {
    // Runs before the boxes are read, so the rates are checked and stored in their converted form.
    Substitue_ponto();
    const Configuracoes c = campos();
    // The Rep. CPF check runs only on leaving the field; F12 may come first.
    if (!RepCpfArmazenado(c.empresa.rep_cpf)) {
        confereRepCpf();
        return;
    }
    if (QLineEdit* e = taxaIlegivel()) {
        prompter().mensagem(QStringLiteral("A taxa \"") + e->property("rotuloTaxa").toString() +
                                QStringLiteral("\" não é um número. As configurações não foram salvas."),
                            Botoes::Ok, Icone::Exclamacao, QStringLiteral("Configurações Gerais"));
        // The tab is changed first: a box on a hidden page cannot take the focus. The parent of a
        // rate box is its page.
        if (auto* paginas = findChild<QTabWidget*>()) paginas->setCurrentWidget(e->parentWidget());
        e->setFocus();
        e->selectAll();
        return;
    }
    try {
        SalvaConfiguracoes(strConn, c);
    } catch (const db::Erro& e) {
        mostraErroAoSalvar(e);
        return;
    }
    // Reached once the database has accepted the values; after a refused or failed save the edits
    // still count as unsaved.
    DigitacaoSalva(this);
}

QLineEdit* frm_config_empresa::taxaIlegivel() const {
    // The inner line edits of the combos lack the property, so the flags are not tested as
    // numbers.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->property("rotuloTaxa").isValid() && !taxaLegivel(e->text())) return e;
    return nullptr;
}

// True when the window is gone or was not loaded, false when the close was refused. close() sends
// its event to a hidden window too, so the base rates are checked here and the call may wait for
// the user.
bool frm_config_empresa::Descarregar() {
    if (!Janelas::carregada<frm_config_empresa>()) return true;
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    // Keeps closeEvent from scheduling a deletion of its own, since the window is unloaded right
    // below.
    w.descarregando_ = true;
    const bool fechou = w.close();
    w.descarregando_ = false;
    if (fechou) Janelas::descarregar<frm_config_empresa>();
    return fechou;
}

void frm_config_empresa::esc() {
    if (espera_) {
        // The interrupted load or unload goes on, with the stored values back.
        try {
            Configuracoes c = LeConfiguracoes(strConn);
            quelvar::Substitue_ponto(c.taxas);
            escreve(c);
        } catch (const db::Erro& e) {
            mostraErroBanco(e);
        }
        // hideEvent now ends the wait and verificaPrimeira tests the rates again, so Esc with
        // stored rates still empty brings the question back. A failed read leaves the typed values
        // in the boxes.
        hide();
        return;
    }
    hide();
    // Unloaded and loaded again hidden once this key event is over: unsaved edits go.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            try {
                // Loads again only if the old window went; after a refused close that window stays
                // in use.
                if (Descarregar()) Janelas::obter<frm_config_empresa>();
            } catch (const db::Erro& e) {
                mostraErroBanco(e);
            }
        },
        Qt::QueuedConnection);
}

void frm_config_empresa::buscaCep() {
    try {
        const auto e = BuscaCep(strConn, edit(QStringLiteral("txCep"))->text());
        // No address found, or one the user turns down, leaves the boxes as they were.
        if (!e || !ConfirmaEndereco(*e)) return;
        QString numero, complemento;
        // The prompt is optional: without one, numero and complemento go on empty.
        if (promptEndereco()) promptEndereco()(e->logradouro, &numero, &complemento);
        Configuracoes c = campos();
        AplicaEndereco(c.empresa, *e, numero, complemento);
        // Only the company boxes are written back; the rates on the other tabs stay as typed.
        for (const CampoEmpresa& f : kCamposEmpresa) edit(QLatin1String(f.nome))->setText(c.empresa.*(f.membro));
        edit(QStringLiteral("txRep_legal"))->setFocus();
    } catch (const db::Erro& e) {
        mostraErroBanco(e);
    }
}

void frm_config_empresa::confereRepCpf() {
    // The message box and the setFocus below can move the focus and bring this check in again; the
    // flag drops such a nested call.
    if (conferindoCpf_) return;
    QLineEdit* cpf = edit(QStringLiteral("txRep_cpf"));
    // An empty field passes here, so the user can leave it without a message.
    if (cpf->text().isEmpty() || RepCpfArmazenado(cpf->text())) return;
    conferindoCpf_ = true;
    AvisaRepCpfInvalido();
    cpf->clear();
    cpf->setFocus();
    conferindoCpf_ = false;
}

bool frm_config_empresa::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_F12) {
            Salvar();
            // Consumed here: a line edit passes F12 on to its parent, and keyPressEvent would then
            // save a second time.
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            obj == edit(QStringLiteral("txCep"))) {
            buscaCep();
            return true;
        }
        if (enviaMaiuscula(obj, k)) return true;
    } else if (ev->type() == QEvent::FocusOut && obj == edit(QStringLiteral("txRep_cpf"))) {
        // A message box or a popup taking the focus is not leaving the field.
        const auto motivo = static_cast<QFocusEvent*>(ev)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) confereRepCpf();
    }
    return QDialog::eventFilter(obj, ev);
}

// Takes F12 when the focus is on something without the filter, such as the tab bar.
void frm_config_empresa::keyPressEvent(QKeyEvent* ev) {
    if (ev->key() == Qt::Key_F12) {
        Salvar();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void frm_config_empresa::reject() { esc(); }

// Does not call QDialog::closeEvent, which would go through reject() and so through esc(),
// dropping the edits and loading the window again.
void frm_config_empresa::closeEvent(QCloseEvent* ev) {
    if (!verificaPrimeira()) {
        ev->ignore();
        return;
    }
    ev->accept();
    // During a wait the interrupted step decides; Descarregar deletes at once.
    if (!descarregando_ && !espera_) deleteLater();
}

void frm_config_empresa::hideEvent(QHideEvent* ev) {
    QDialog::hideEvent(ev);
    // Any way of hiding the window, by Esc or by a close, lets mostraEEspera return.
    if (espera_) espera_->quit();
}

void frm_config_empresa::showEvent(QShowEvent* ev) {
    // Placed on the first show only; shown again, the window keeps the position it had.
    if (!posicionada_) {
        CentraNaDona(this);
        posicionada_ = true;
    }
    QDialog::showEvent(ev);
}

}  // namespace quelvar
