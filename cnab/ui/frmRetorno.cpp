/*
 * Takes a bank return file through a chain of pages: the records, their binding to titles, four
 * classified lists and a report, and finally applies it to the database. Each "Proximo" handler
 * works out the next page from what the earlier ones stored in registros_, vinculos_ and the class
 * lists, fills that page and then shows it, so the steps depend on running in order. AbreArquivo
 * empties all those results before it loads a file. A step that fails its checks returns before
 * changing the page.
 */
#include "frmRetorno.h"

#include "aplica_retorno.h"
#include "banco.h"
#include "conexao_cnab.h"
#include "frmAguarde.h"
#include "grade_textos.h"
#include "mdl_rtf.h"
#include "prompter.h"
#include "relogio.h"
#include "rtf.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace quelvar::cnab {

namespace {

constexpr int kMargemCaixa = 360;
constexpr int kMargemImpressao = 1440;
constexpr int kFolga = 12;

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// The stretch goes in first and takes the spare width, which pushes the buttons to the right. The
// layout is created without a parent; the caller's addLayout takes ownership of it.
QHBoxLayout* aDireita(std::initializer_list<QWidget*> ws) {
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (QWidget* w : ws) h->addWidget(w);
    return h;
}

// The orphan, sent and ignored lists use these headings as they are, and the paid list adds three
// after them. "Motivo" has to stay sixth, because mostraClasse puts the text of marker rows in the
// sixth cell.
const QStringList kCabecalhoClasse{QStringLiteral("ID Interno"), QStringLiteral("Docto"), QStringLiteral("Nosso Numero"),
                                   QStringLiteral("Valor"),      QStringLiteral("Venc."), QStringLiteral("Motivo")};

}  // namespace

// Builds the tabs in the order that the handlers' fixed page numbers expect: 0 for the file, 1 to
// 6 for the lists and 7 for the report. Adding or moving a tab means changing those numbers too.
frmRetorno::frmRetorno() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmRetorno"));
    setWindowTitle(QStringLiteral("Retorno do CNAB"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages are walked with the "Proximo" buttons only.
    SSTab1->tabBar()->installEventFilter(this);
    // Keeps keyboard focus off the bar, so that the Tab key doesn't stop there.
    SSTab1->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Page 0 "Abrir Arquivo"
    auto* p0 = new QWidget;
    auto* v0 = new QVBoxLayout(p0);
    txArquiv = new QLineEdit(p0);
    txArquiv->setObjectName(QStringLiteral("txArquiv"));
    txArquiv->setReadOnly(true);
    cmdAbrir = botao(p0, "cmdAbrir", QStringLiteral("Abrir"));
    cmbContas = new QComboBox(p0);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    lsHeader = new QListWidget(p0);
    lsHeader->setObjectName(QStringLiteral("lsHeader"));
    CmdProx1 = botao(p0, "CmdProx1", QStringLiteral("Proximo"));
    v0->addWidget(new QLabel(QStringLiteral("Nome do Arquivo:"), p0));
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(txArquiv);
    linhaArquivo->addWidget(cmdAbrir);
    v0->addLayout(linhaArquivo);
    v0->addWidget(new QLabel(QStringLiteral("Conta Corrente a ser Creditada:"), p0));
    v0->addWidget(cmbContas);
    v0->addWidget(lsHeader);
    v0->addLayout(aDireita({CmdProx1}));
    SSTab1->addTab(p0, QStringLiteral("Abrir Arquivo"));

    // Pages 1 to 6: one list each.
    const auto pagina = [this](const char* nomeGrade, GradeTextos** grade, QTableView** vista, const char* nomeBotao,
                               QPushButton** proximo, const QString& legenda, const QStringList& cabecalhos) {
        // Builds one list page and hands its grid, view and button back through the pointers,
        // since the handlers reach them later as fields. The grid belongs to the dialog, while the
        // view and the button belong to the page. The headings are set here only; the handlers
        // replace just the rows.
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        *grade = new GradeTextos(this);
        *vista = new QTableView(p);
        (*vista)->setObjectName(QLatin1String(nomeGrade));
        (*vista)->setModel(*grade);
        (*vista)->verticalHeader()->hide();
        (*vista)->setWordWrap(false);
        (*vista)->setFont(FonteGrade());
        (*grade)->suspendeDesenho();
        (*grade)->limpa();
        (*grade)->defineColunas(cabecalhos);
        (*grade)->retomaDesenho();
        *proximo = botao(p, nomeBotao, QStringLiteral("Proximo"));
        v->addWidget(*vista);
        v->addLayout(aDireita({*proximo}));
        SSTab1->addTab(p, legenda);
    };
    // The number in a button's name is the page it leads to, not the one it sits on: CmdProx2 is
    // on page 1 and opens page 2.
    pagina("vg1", &grade1, &vg1, "CmdProx2", &CmdProx2, QStringLiteral("Titulos"),
           {QStringLiteral("Nº"), QStringLiteral("Docto"), QStringLiteral("Nosso Numero"), QStringLiteral("Valor"),
            QStringLiteral("Venc."), QStringLiteral("Entrada"), QStringLiteral("Ocorrencia"), QStringLiteral("Valor Pago"),
            QStringLiteral("Mora"), QStringLiteral("Desconto"), QStringLiteral("Outros"), QStringLiteral("Despesas"),
            QStringLiteral("Data Credito"), QStringLiteral("Cobranca")});
    pagina("vg2", &grade2, &vg2, "CmdProx3", &CmdProx3, QStringLiteral("Vinculacao"),
           {QStringLiteral("ID Interno"), QStringLiteral("Docto"), QStringLiteral("Nosso Numero"), QStringLiteral("Valor"),
            QStringLiteral("Venc."), QStringLiteral("Status")});
    pagina("vgOrf", &gradeOrf, &vgOrf, "cmdprox4", &cmdprox4, QStringLiteral("Orfanato"), kCabecalhoClasse);
    pagina("vgPay", &gradePay, &vgPay, "cmdprox5", &cmdprox5, QStringLiteral("Pagos"),
           kCabecalhoClasse + QStringList{QStringLiteral("Mora"), QStringLiteral("Desc"), QStringLiteral("Data Pagamento")});
    pagina("vgEnv", &gradeEnv, &vgEnv, "cmdprox6", &cmdprox6, QStringLiteral("Enviados"), kCabecalhoClasse);
    pagina("vgIgn", &gradeIgn, &vgIgn, "cmdprox7", &cmdprox7, QStringLiteral("Ignorados"), kCabecalhoClasse);

    // Page 7 "Relatorio"
    auto* p7 = new QWidget;
    auto* v7 = new QVBoxLayout(p7);
    TxRelat = new QTextEdit(p7);
    TxRelat->setObjectName(QStringLiteral("TxRelat"));
    // Printing and saving both take the box's plain text, so pasted formatting would be lost there
    // anyway.
    TxRelat->setAcceptRichText(false);
    cmdPrint = botao(p7, "cmdPrint", QStringLiteral("Imprimir"));
    Command2 = botao(p7, "Command2", QStringLiteral("Salvar como..."));
    cmdConcluir = botao(p7, "cmdConcluir", QStringLiteral("Concluir"));
    v7->addWidget(TxRelat);
    v7->addLayout(aDireita({cmdPrint, Command2, cmdConcluir}));
    SSTab1->addTab(p7, QStringLiteral("Relatorio"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(SSTab1);
    setFixedSize(760, 520);

    connect(cmdAbrir, &QPushButton::clicked, this, [this] { cmdAbrir_Click(); });
    connect(CmdProx1, &QPushButton::clicked, this, [this] { CmdProx1_Click(); });
    connect(CmdProx2, &QPushButton::clicked, this, [this] { CmdProx2_Click(); });
    connect(CmdProx3, &QPushButton::clicked, this, [this] { CmdProx3_Click(); });
    connect(cmdprox4, &QPushButton::clicked, this, [this] { cmdprox4_Click(); });
    connect(cmdprox5, &QPushButton::clicked, this, [this] { cmdprox5_Click(); });
    connect(cmdprox6, &QPushButton::clicked, this, [this] { cmdprox6_Click(); });
    connect(cmdprox7, &QPushButton::clicked, this, [this] { cmdprox7_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cmdConcluir, &QPushButton::clicked, this, [this] { cmdConcluir_Click(); });

    // The report box breaks its lines where the printer will.
    QPrinter impressora;
    int largura = 0, altura = 0;
    // This printer and the two sizes serve this call only; cmdPrint_Click sets up a printer of its
    // own.
    SetRtfTargetDevice(TxRelat, impressora, kMargemCaixa, kMargemCaixa, kMargemCaixa, kMargemCaixa, &largura, &altura);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

bool frmRetorno::eventFilter(QObject* o, QEvent* e) {
    // Returning true stops the event before the bar sees it. Painting, resizing and the rest go on
    // as usual, and setCurrentIndex still works because it doesn't depend on these events.
    if (o == SSTab1->tabBar()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmRetorno::Form_Load(const QStringList& tags) {
    // The connection comes first because the query below runs on strConnCnab.
    Conecta(tags);
    cmbContas->clear();
    QSqlQuery q = db::executar(strConnCnab, QStringLiteral("SELECT conta_id, nome, ag, cc FROM contas WHERE cnab = 1 ORDER BY nome"));
    while (q.next()) {
        const QString ag = q.value(2).toString(), cc = q.value(3).toString();
        // A null column also reads as an empty string, so accounts with either value missing are
        // left out of the list.
        if (ag.isEmpty() || cc.isEmpty()) continue;
        // The account's id travels as the item's data; cmdConcluir_Click reads it back as the
        // account to pass to AplicaRetorno.
        cmbContas->addItem(q.value(1).toString() + QStringLiteral(" Ag: ") + ag + QStringLiteral(" C/C: ") + cc,
                           q.value(0).toLongLong());
    }
    // Adding the first item to an empty combo box selects it. Going back to -1 makes the user
    // choose, and it is the state temConta tests for.
    cmbContas->setCurrentIndex(-1);
}

void frmRetorno::AbreArquivo(const QString& caminho) {
    // Everything derived from the earlier file goes before the new one is read, so a failed load
    // leaves empty pages and not the old results.
    registros_.clear();
    vinculos_.clear();
    orfaos_.clear();
    pagos_.clear();
    enviados_.clear();
    ignorados_.clear();
    for (GradeTextos* g : {grade1, grade2, gradeOrf, gradePay, gradeEnv, gradeIgn}) g->limpa();
    TxRelat->clear();
    lsHeader->clear();
    arquivoLido_ = false;
    const ResultadoCarga c = CarregaRetorno(caminho, &arquivo_, true);
    if (c.situacao == CargaRetorno::GrandeDemais) {
        MsgBox(c.erro, Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    if (c.situacao == CargaRetorno::NaoAbriu) {
        MsgBox(QStringLiteral("Não foi possível abrir o arquivo ") + QDir::toNativeSeparators(caminho) +
                   QStringLiteral(": ") + c.erro,
               Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    // Reached only after a good load; CmdProx1_Click checks the file's contents only when this is
    // set.
    arquivoLido_ = true;
    lsHeader->addItems(arquivo_.cabecalho);
}

void frmRetorno::cmdAbrir_Click() {
    const QString nome = prompter().abrirArquivo(QStringLiteral("Abrir"), QString(), QStringLiteral("Todos os arquivos (*.*)"));
    if (nome.isEmpty()) return;
    AbreArquivo(nome);
    txArquiv->setText(QDir::toNativeSeparators(nome));
}

// Tells whether an account is chosen and, when none is, shows the message and puts the focus on
// the list. It guards both the first step and the last, where the current item supplies the
// account id.
bool frmRetorno::temConta() {
    if (cmbContas->currentIndex() >= 0) return true;
    MsgBox(kMsgSelecioneConta, Icone::Critico, QStringLiteral("Selecionar Conta"));
    cmbContas->setFocus();
    return false;
}

void frmRetorno::CmdProx1_Click() {
    // With no file read there is nothing to check here, and the bank test below decides alone.
    if (arquivoLido_) {
        const QString problema = ConfereArquivoRetorno(arquivo_);
        if (!problema.isEmpty()) {
            MsgBox(problema, Icone::Critico, QStringLiteral("Atencao"));
            return;
        }
    }
    if (!BancoSuportado(arquivo_.BancoArquivo)) {
        MsgBox(kMsgBancoNaoSuportado, Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    if (!temConta()) return;
    // The records are read only once the file, the bank and the account have passed, so a refused
    // step leaves registros_ as it was.
    registros_ = LeRegistros(arquivo_);
    grade1->suspendeDesenho();
    grade1->limpa();
    PausasDoPreenchimento pausas;
    for (qsizetype i = 0; i < registros_.size(); ++i) {
        // The second argument here is the record's index in registros_; the later grids pass a
        // title id in its place.
        grade1->adiciona(registros_[i].textos(), i);
        pausas.linha();
    }
    grade1->retomaDesenho();
    // The widths are fitted after the rows are in, since they depend on the texts.
    AjustaColunas(vg1, *grade1, kFolga);
    SSTab1->setCurrentIndex(1);
}

void frmRetorno::CmdProx2_Click() {
    try {
        // When this throws, the assignment doesn't happen: vinculos_ and the grid stay as they
        // were, the page doesn't change, and the button can be pressed again.
        vinculos_ = Vincula(strConnCnab, registros_);
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    grade2->suspendeDesenho();
    grade2->limpa();
    PausasDoPreenchimento pausas;
    for (qsizetype i = 0; i < vinculos_.size(); ++i) {
        // Bindings and records are matched by position: vinculos_[i] belongs to registros_[i].
        // Vincula must keep the order and return no more entries than it was given, or the
        // registros_[i] below would be out of range.
        const Vinculo& v = vinculos_[i];
        // A bound row shows the title's id in the first column; an unbound one shows the number
        // that came in the record.
        grade2->adiciona({v.ok ? QString::number(v.id) : registros_[i].numero, v.docto, v.nossoNumero, v.valor,
                          v.vencimento, v.ok ? kStatusOk : kStatusIgnorado},
                         v.id);
        pausas.linha();
    }
    grade2->retomaDesenho();
    AjustaColunas(vg2, *grade2, kFolga);
    SSTab1->setCurrentIndex(2);
}

// Shared step of the four class pages. It classifies the records again from registros_, vinculos_
// and the file's bank, and keeps the result in *lista, which the report reads later. It therefore
// needs CmdProx2_Click to have filled vinculos_ first.
void frmRetorno::mostraClasse(Classe classe, QList<LinhaClasse>* lista, GradeTextos* g, QTableView* v, int pagina) {
    *lista = Classifica(classe, registros_, vinculos_, arquivo_.BancoArquivo);
    g->suspendeDesenho();
    g->limpa();
    PausasDoPreenchimento pausas;
    for (const LinhaClasse& l : *lista) {
        // A marker row has five blank cells and its reason in the sixth, under "Motivo". Other
        // rows supply their own cells, and the flag is true only for the paid list, whose grid has
        // the three extra columns. An id that yields no key is stored as 0.
        g->adiciona(l.marcador ? QStringList{{}, {}, {}, {}, {}, l.motivo} : l.textos(classe == Classe::Pagos),
                    ChaveTitulo(l.id).value_or(0));
        pausas.linha();
    }
    g->retomaDesenho();
    AjustaColunas(v, *g, kFolga);
    SSTab1->setCurrentIndex(pagina);
}

void frmRetorno::CmdProx3_Click() { mostraClasse(Classe::Orfaos, &orfaos_, gradeOrf, vgOrf, 3); }
void frmRetorno::cmdprox4_Click() { mostraClasse(Classe::Pagos, &pagos_, gradePay, vgPay, 4); }
void frmRetorno::cmdprox5_Click() { mostraClasse(Classe::Enviados, &enviados_, gradeEnv, vgEnv, 5); }
// ignorados_ goes to the report only; cmdConcluir_Click doesn't pass it on.
void frmRetorno::cmdprox6_Click() { mostraClasse(Classe::Ignorados, &ignorados_, gradeIgn, vgIgn, 6); }

void frmRetorno::cmdprox7_Click() {
    const QStringList linhas = RelatorioRetorno(registros_, orfaos_, pagos_, enviados_, ignorados_);
    // join() puts breaks only between the lines, so one more closes the last: A and B become
    // "A\nB\n". The box stays editable, and printing and saving use its text as the user leaves
    // it.
    TxRelat->setPlainText(linhas.join(u'\n') + u'\n');
    SSTab1->setCurrentIndex(7);
}

// Prints what the box holds at that moment, with margins other than those used to break its lines
// on screen.
bool frmRetorno::Imprime(QPrinter& impressora) {
    return PrintRtfBox(TxRelat->toPlainText(), impressora, kMargemImpressao, kMargemImpressao, kMargemImpressao,
                       kMargemImpressao);
}

void frmRetorno::cmdPrint_Click() {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Portrait);
    QString pdf;
    PreparaImpressora(impressora, QStringLiteral("Retorno"), &pdf);
    // A failure returns here, so the message below about the PDF appears only after the report was
    // really written.
    if (!Imprime(impressora)) {
        MsgBox(QStringLiteral("Não foi possível imprimir o relatório."), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    // The path is still empty when the output went to a printer, and then nothing more is said.
    if (!pdf.isEmpty())
        MsgBox(QStringLiteral("Nenhuma impressora instalada: o relatório foi gravado em ") + QDir::toNativeSeparators(pdf),
               Icone::Informacao, QStringLiteral("Imprimir"));
}

void frmRetorno::Command2_Click() {
    // The suggested name carries the day's date, with hyphens because a slash can't be part of a
    // file name: 5 March 2024 gives "Retorno 05-03-2024".
    const QString nome = prompter().salvarArquivo(
        QStringLiteral("Salvar como..."),
        QStringLiteral("Retorno ") + relogio().hoje().toString(QStringLiteral("dd-MM-yyyy")),
        QStringLiteral("Arquivo de Texto (*.rtf)"));
    // A cancelled dialog saves nothing.
    if (nome.isEmpty()) return;
    // Names of one or two characters are refused: "ab" stops here, while "a.b" goes on.
    if (nome.size() < 3) {
        MsgBox(QStringLiteral("Selecione um local para salvar o arquivo"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    QSaveFile f(nome);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any of the three steps leaves an existing file as it was. The || stops at the first step
    // that fails, and errorString() then describes that one.
    if (!f.open(QIODevice::WriteOnly) || f.write(TextoParaRtf(TxRelat->toPlainText())) < 0 || !f.commit())
        MsgBox(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(nome) + QStringLiteral(": ") +
                   f.errorString(),
               Icone::Critico, QStringLiteral("Atenção"));
}

void frmRetorno::cmdConcluir_Click() {
    if (!temConta()) return;
    frmAguarde salvando;
    salvando.setWindowTitle(QStringLiteral(" Aguarde..."));
    salvando.mostrar(QStringLiteral("Salvando dados\nAguarde um Momento Por Favor..."));
    // Applies the orphan, paid and sent lists built by the earlier pages to the chosen account,
    // along with the file's bank code and name.
    const ResultadoAplicacao r = AplicaRetorno(strConnCnab, {cmbContas->currentData().toLongLong(), orfaos_, pagos_,
                                                             enviados_, arquivo_.BancoArquivo, arquivo_.NomeBancoArquivo});
    // The waiting window goes before any message box opens, so the two are never on screen
    // together.
    salvando.hide();
    if (!r.aplicado) {
        // A cancelled run ends without a message. In both cases the button stays enabled, so the
        // user can try again.
        if (!r.cancelado) MsgBox(r.erro, Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    // A return is applied once per window.
    cmdConcluir->setEnabled(false);
}

}  // namespace quelvar::cnab
