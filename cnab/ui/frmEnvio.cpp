/*
 * Drives the sending of titles to the bank in three tabs: the request, the titles sent and the
 * report. Form_Load connects and lists the accounts; CmdProx1_Click checks the input, has Remessa
 * produce the file and fills the grid and the report. Command1_Click then adds the listing and the
 * total, reading them from the grid, and the last tab prints or saves the text of the report box.
 * The grid and that box are the state the steps share, so the steps build on each other in tab
 * order.
 */
#include "frmEnvio.h"

#include "FrmAltera.h"
#include "banco.h"
#include "conexao_cnab.h"
#include "campos.h"
#include "datas.h"
#include "formatos.h"
#include "grade_textos.h"
#include "mdl_rtf.h"
#include "numeros.h"
#include "prompter.h"
#include "registro.h"
#include "relogio.h"
#include "retorno.h"
#include "rtf.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar::cnab {

namespace {

constexpr int kMargemCaixa = 360;
constexpr int kMargemImpressao = 1440;
// Seven nines: the highest file number that CmdProx1_Click accepts.
constexpr qint64 kMaiorSequencial = 9999999;

QLineEdit* caixa(QWidget* pai, const char* nome, int largura = 90) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setFixedWidth(largura);
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QLabel* rotulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    return l;
}

// A whole number in the range, nothing else.
std::optional<qint64> inteiro(const QString& t, qint64 menor, qint64 maior) {
    bool ok = false;
    // toLongLong reports failure for an empty text, for trailing letters and for overflow alike.
    // Failure becomes nullopt and not 0, because 0 is a valid answer for the days of protest.
    const qint64 v = t.trimmed().toLongLong(&ok);
    if (!ok || v < menor || v > maior) return std::nullopt;
    return v;
}

QString pastaUsada() { return GetString(HKEY_CURRENT_USER, kChavePastaEnvio, QStringLiteral("pasta_envio")); }
void guardaPastaUsada(const QString& pasta) {
    SaveString(HKEY_CURRENT_USER, kChavePastaEnvio, QStringLiteral("pasta_envio"), pasta);
}

// A folder as the box holds it: absolute, with its final "/".
QString comBarra(QString pasta) {
    // "/envio" and "/envio/" both give "/envio/", so a file name can be appended without looking.
    if (!pasta.endsWith(u'/')) pasta += u'/';
    return pasta;
}

}  // namespace

// Builds the tabs and wires the buttons without touching the database; the account list stays
// empty until Form_Load runs.
frmEnvio::frmEnvio() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmEnvio"));
    setWindowTitle(QStringLiteral("Envio de Arquivos"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Tab 0 "Dados de Envio"
    auto* t0 = new QWidget;
    auto* g = new QGridLayout(t0);
    cmbContas = new QComboBox(t0);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    cmbContas->setEditable(false);
    txData = caixa(t0, "txData");
    txDatafim = caixa(t0, "txDatafim");
    TXop = caixa(t0, "TXop");
    TXopFim = caixa(t0, "TXopFim");
    txSeq = caixa(t0, "txSeq");
    ckProtesto = new QCheckBox(QStringLiteral("Protesto Automático (Bradesco)"), t0);
    ckProtesto->setObjectName(QStringLiteral("ckProtesto"));
    txDias = caixa(t0, "txDias", 40);
    txDias->setText(QStringLiteral("0"));
    txDias->setAlignment(Qt::AlignCenter);
    txPasta = caixa(t0, "txPasta", 360);
    Command3 = botao(t0, "Command3", QStringLiteral("..."));
    txArquivo = caixa(t0, "txArquivo", 200);
    txExt = caixa(t0, "txExt", 50);
    txExt->setText(QStringLiteral("txt"));
    CmdProx1 = botao(t0, "CmdProx1", QStringLiteral("Proximo"));

    // Puts widgets side by side, with the stretch pushing them to the left. The layout is created
    // without a parent; the addLayout call that receives it takes ownership.
    const auto linha = [](std::initializer_list<QWidget*> ws) {
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch();
        return h;
    };
    int r = 0;
    g->addWidget(rotulo(QStringLiteral("Conta Corrente a ser Processada:"), t0), r++, 0);
    g->addWidget(cmbContas, r++, 0);
    g->addWidget(rotulo(QStringLiteral("Qual o intervalo de data de TRANSFERÊNCIA que deseja enviar?"), t0), r++, 0);
    g->addLayout(linha({rotulo(QStringLiteral("de:"), t0), txData, rotulo(QStringLiteral("ate:"), t0), txDatafim}), r++, 0);
    g->addWidget(rotulo(QStringLiteral("Deseja enviar apenas titulos que foram digitados em um intervalo de datas "
                                       "especifico. Ex: Apenas operações digitadas entre ontem e Hoje. (recomendavel "
                                       "para não ir um titulo em duplicidade para o banco)"),
                        t0),
                 r++, 0);
    g->addLayout(linha({rotulo(QStringLiteral("de:"), t0), TXop, rotulo(QStringLiteral("ate:"), t0), TXopFim}), r++, 0);
    g->addLayout(linha({rotulo(QStringLiteral("Numero Sequencial do arquivo:"), t0), txSeq}), r++, 0);
    g->addLayout(linha({ckProtesto, txDias, rotulo(QStringLiteral("dias"), t0)}), r++, 0);
    g->addWidget(rotulo(QStringLiteral("Informe a pasta que deseja salvar o arquivo de envio:"), t0), r++, 0);
    g->addLayout(linha({txPasta, Command3}), r++, 0);
    auto* ponto = rotulo(QStringLiteral("."), t0);
    QFont fp = ponto->font();
    fp.setPointSize(fp.pointSize() * 2);
    fp.setBold(true);
    ponto->setFont(fp);
    g->addLayout(linha({rotulo(QStringLiteral("Nome do Arquivo"), t0), txArquivo, ponto, txExt}), r++, 0);
    g->addLayout(linha({CmdProx1}), r++, 0);
    SSTab1->addTab(t0, QStringLiteral("Dados de Envio"));

    // Tab 1 "Titulos"
    auto* t1 = new QWidget;
    auto* v1 = new QVBoxLayout(t1);
    // A view does not own its model, so the dialog is made the parent.
    grade = new GradeTextos(this);
    vg1 = new QTableView(t1);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setModel(grade);
    vg1->verticalHeader()->hide();
    vg1->setWordWrap(false);
    vg1->horizontalHeader()->setStretchLastSection(true);
    Command1 = botao(t1, "Command1", QStringLiteral("Proximo"));
    v1->addWidget(vg1);
    v1->addLayout(linha({Command1}));
    SSTab1->addTab(t1, QStringLiteral("Titulos"));

    // Tab 2 "Relatorio"
    auto* t2 = new QWidget;
    auto* v2 = new QVBoxLayout(t2);
    txEnvio = new QTextEdit(t2);
    txEnvio->setObjectName(QStringLiteral("txEnvio"));
    // Printing and saving work from the plain text, so formatting pasted into the box would be
    // lost anyway.
    txEnvio->setAcceptRichText(false);
    cmdPrint = botao(t2, "cmdPrint", QStringLiteral("Imprimir"));
    Command2 = botao(t2, "Command2", QStringLiteral("Salvar como..."));
    cmdClose = botao(t2, "cmdClose", QStringLiteral("Fechar"));
    v2->addWidget(txEnvio);
    v2->addLayout(linha({cmdPrint, Command2, cmdClose}));
    SSTab1->addTab(t2, QStringLiteral("Relatorio"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(SSTab1);
    resize(640, 560);

    // eventFilter treats any QLineEdit on this list as a date box and rewrites its text when it
    // loses the focus, so boxes for numbers or names must stay off it.
    for (QWidget* w : {static_cast<QWidget*>(cmbContas), static_cast<QWidget*>(txData),
                       static_cast<QWidget*>(txDatafim), static_cast<QWidget*>(TXop), static_cast<QWidget*>(TXopFim)})
        w->installEventFilter(this);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(CmdProx1, &QPushButton::clicked, this, [this] { CmdProx1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Remessa receives the shortening step as a callable and need not know the dialog; whoever
    // replaces this member decides how a text that is too long gets cut.
    encurtador = [](int limite, const QString& legenda, const QString& texto) {
        return LimitaTamanho(limite, legenda, texto);
    };

    // The report box breaks its lines where the printer will.
    QPrinter impressora;
    int largura = 0, altura = 0;
    SetRtfTargetDevice(txEnvio, impressora, kMargemCaixa, kMargemCaixa, kMargemCaixa, kMargemCaixa, &largura, &altura);

    grade->suspendeDesenho();
    // The order matters: CmdProx1_Click adds its rows in it, and Command1_Click reads columns 0,
    // 1, 3 and 4 by number.
    grade->defineColunas({QStringLiteral("ID Interno"), QStringLiteral("Docto"), QStringLiteral("Sacado"),
                          QStringLiteral("Valor"), QStringLiteral("Venc.")});
    grade->retomaDesenho();
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void frmEnvio::Form_Load(const QStringList& tags) {
    // Comes before the query, which already uses strConnCnab.
    Conecta(tags);
    cmbContas->clear();
    QSqlQuery q = db::executar(strConnCnab, QStringLiteral("SELECT conta_id, nome, ag, cc FROM contas WHERE cnab = 1 ORDER BY nome"));
    while (q.next()) {
        const QString ag = q.value(2).toString(), cc = q.value(3).toString();
        // An account without branch or number is not offered. A NULL turns into an empty string,
        // so it is left out too.
        if (ag.isEmpty() || cc.isEmpty()) continue;
        // The account's id travels as the item's data; the other methods find the account by it
        // and never by the text shown.
        cmbContas->addItem(q.value(1).toString() + QStringLiteral(" Ag: ") + ag + QStringLiteral(" C/C: ") + cc,
                           q.value(0).toLongLong());
    }
    // A combo box selects its first item by itself as items are added. Clearing that forces a
    // deliberate choice, since CmdProx1_Click refuses an index below 0.
    cmbContas->setCurrentIndex(-1);
}

bool frmEnvio::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == cmbContas) cmbContas_LostFocus();
        else if (auto* l = qobject_cast<QLineEdit*>(o)) txData_LostFocus(l);
    }
    // The event is passed on even when it was handled here, so the widgets still do their own work
    // on losing the focus.
    return QDialog::eventFilter(o, e);
}

void frmEnvio::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F11) {
        cmdPrint_Click();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

// Proposes the number after the stored one: 41 in the table puts 42 in the box. It runs each time
// the list loses the focus with an account chosen, and so replaces a number typed earlier. Nothing
// is reserved in the database at this point.
void frmEnvio::cmbContas_LostFocus() {
    if (cmbContas->currentIndex() < 0) return;
    const QVariant seq = db::escalar(strConnCnab, QStringLiteral("SELECT seq FROM contas WHERE conta_id = ?"),
                                     {cmbContas->currentData().toLongLong()});
    // An invalid value leaves the box as it is. It differs from a stored NULL, which is a valid
    // QVariant and is dealt with below.
    if (!seq.isValid()) return;
    // A number never stored proposes the first remittance.
    txSeq->setText(QString::number(seq.isNull() ? 1 : seq.toLongLong() + 1));
}

void frmEnvio::txData_LostFocus(QLineEdit* caixa) {
    // An empty box stays empty, because the typing dates are optional.
    if (!caixa->text().isEmpty()) caixa->setText(AjustaData(caixa->text()));
}

void frmEnvio::Command3_Click() {
    // A relative path is refused because its meaning would change with the current directory of
    // the program.
    const auto existe = [](const QString& p) { return QDir::isAbsolutePath(p) && QFileInfo(p).isDir(); };
    QString inicial = txPasta->text().trimmed();
    // Two fallbacks in turn: the folder in the box, then the last one used, then the home folder.
    // Each is tested again, since a remembered folder may have been removed.
    if (!existe(inicial)) inicial = pastaUsada();
    if (!existe(inicial)) inicial = QDir::homePath();
    const QString pasta = prompter().escolherPasta(QStringLiteral("Selecione uma Pasta"), inicial);
    if (pasta.isEmpty()) return;
    txPasta->setText(comBarra(pasta));
    guardaPastaUsada(pasta);
}

// Checks the boxes roughly in the order they appear and stops at the first problem, so the user
// sees one message at a time. Only a remittance that was produced reaches the grid, the report,
// the remembered folder and the stored number; every other outcome returns before them.
void frmEnvio::CmdProx1_Click() {
    // Incomplete input: says what is missing and where, and nothing is written.
    const auto falta = [](QWidget* caixa, const QString& texto) {
        MsgBox(texto, Icone::Exclamacao, QStringLiteral("Atenção"));
        // Follows the message because that is modal: once it closes, the cursor is in the box to
        // be corrected.
        caixa->setFocus();
    };
    if (cmbContas->currentIndex() < 0) return falta(cmbContas, kMsgSelecioneConta);
    const QDate de = lerDataDigitada(txData->text()), ate = lerDataDigitada(txDatafim->text());
    if (!de.isValid()) return falta(txData, kMsgFaltaDataTransferencia);
    if (!ate.isValid()) return falta(txDatafim, kMsgFaltaDataTransferencia);
    // The typing interval may be left out: an empty box gives an invalid date, which goes into the
    // request as it is. Only a text that is there but cannot be read is refused.
    const QDate op = lerDataDigitada(TXop->text()), opFim = lerDataDigitada(TXopFim->text());
    if (!TXop->text().isEmpty() && !op.isValid()) return falta(TXop, kMsgDataDigitacaoInvalida);
    if (!TXopFim->text().isEmpty() && !opFim.isValid()) return falta(TXopFim, kMsgDataDigitacaoInvalida);
    const auto seq = inteiro(txSeq->text(), 1, kMaiorSequencial);
    if (!seq) return falta(txSeq, kMsgFaltaSequencial);
    // A typed folder is taken as typed, when it is an existing folder given from the root.
    const QString pasta = txPasta->text().trimmed();
    if (pasta.isEmpty()) return falta(txPasta, kMsgFaltaPasta);
    if (!QDir::isAbsolutePath(pasta) || !QFileInfo(pasta).isDir()) return falta(txPasta, kMsgPastaInexistente.arg(pasta));
    if (txArquivo->text().isEmpty()) return falta(txArquivo, kMsgFaltaNomeArquivo);
    if (txExt->text().isEmpty()) return falta(txExt, kMsgFaltaExtensao);
    // The days are demanded only with automatic protest ticked. Otherwise an unreadable text is
    // let through here and becomes 0 in the request.
    const auto dias = inteiro(txDias->text(), 0, 99);
    if (ckProtesto->isChecked() && !dias) return falta(txDias, kMsgFaltaDiasProtesto);

    const qint64 id = cmbContas->currentData().toLongLong();
    // The values are fetched by position below, so a column inserted in the middle of this list
    // would shift the ones after it.
    QSqlQuery q = db::executar(strConnCnab,
                               QStringLiteral("SELECT conta_id, banco_numero, ag, cc, cnab, convenio, cnab_empresa, "
                                              "cnab_cnpj, cnab_banco, cnab_pasta_rem, cnab_pasta_ret FROM contas WHERE "
                                              "conta_id = ?"),
                               {id});
    // Deleted on another workstation since the list was filled.
    if (!q.next())
        return falta(cmbContas, QStringLiteral("A conta escolhida não foi encontrada: o arquivo de remessa não foi "
                                               "gerado."));
    PedidoRemessa p;
    p.conta.conta_id = id;
    p.conta.banco_numero = q.value(1).toString();
    p.conta.ag = q.value(2).toString();
    p.conta.cc = q.value(3).toString();
    p.conta.convenio = q.value(5).toString();
    p.conta.cnab_empresa = q.value(6).toString();
    p.conta.cnab_cnpj = q.value(7).toString();
    p.conta.cnab_banco = q.value(8).toString();
    p.data = de;
    p.dataFim = ate;
    p.op = op;
    p.opFim = opFim;
    p.protesto = ckProtesto->isChecked();
    p.diasProtesto = dias.value_or(0);
    // The folder "/envio", the name "rem01" and the extension "txt" give "/envio/rem01.txt".
    p.arquivo = comBarra(pasta) + txArquivo->text() + QLatin1Char('.') + txExt->text();
    p.sequencial = *seq;

    // The time is passed in from relogio(), so a fixed clock also governs the remittance.
    const ResultadoRemessa r = Remessa(strConnCnab, p, encurtador, relogio().agora());
    // This and the next two outcomes end the method with the user still on the first tab and the
    // input untouched, ready for another attempt.
    if (r.situacao == SituacaoRemessa::BancoNaoSuportado) {
        MsgBox(r.mensagem, Icone::Critico, QStringLiteral("Atencao"));
        return;
    }
    if (r.situacao == SituacaoRemessa::Recusada) {
        MsgBox(QStringLiteral("Arquivo não gerado.\r\n") + r.mensagem, Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    // Nothing to send: no file, and the number stays for the next remittance.
    if (r.situacao == SituacaoRemessa::SemTitulos) {
        MsgBox(r.mensagem, Icone::Exclamacao, QStringLiteral("Atenção"));
        return;
    }
    grade->suspendeDesenho();
    for (const LinhaEnviada& l : r.linhas)
        grade->adiciona({QString::number(l.id), l.docto, l.sacado, l.valor, l.vencimento}, l.id);
    grade->retomaDesenho();
    vg1->resizeColumnsToContents();
    for (const QString& l : r.relatorio) acrescentaLinha(l);
    guardaPastaUsada(pasta);
    MsgBox(QStringLiteral("Concluido!"), Icone::Informacao, QStringLiteral("Finalizado"));
    // Stores the number actually used, even one typed over the proposal: after 50 is sent, the
    // list proposes 51.
    db::executarComando(strConnCnab, QStringLiteral("UPDATE contas SET seq = ? WHERE conta_id = ?"), {*seq, id});
    SSTab1->setCurrentIndex(1);
}

// Writes through a cursor of its own, so lines land at the end wherever the user has clicked, and
// the user's own cursor is not the one being moved. Since each call ends its line, the next one
// starts on a fresh line.
void frmEnvio::acrescentaLinha(const QString& linha) {
    QTextCursor c(txEnvio->document());
    c.movePosition(QTextCursor::End);
    // Every line ends with its line end; the box's text keeps them as they come.
    c.insertText(linha + QLatin1Char('\n'));
}

// Adds the list of titles and their total below the lines that Remessa reported. All of it comes
// from the grid, so the report matches what the second tab shows.
void frmEnvio::Command1_Click() {
    const QString tracos(42, u'-');
    acrescentaLinha(tracos);
    acrescentaLinha(QStringLiteral("Títulos Enviados"));
    acrescentaLinha(tracos);
    int n = 0;
    Moeda total;
    for (int i = 0; i < grade->linhas(); ++i) {
        // Leaves out column 2, the Sacado: a row reads like "101 - 12/345-6 - R$ 1.234,56 -
        // 15/07/2024 - ".
        acrescentaLinha(grade->texto(i, 0) + QStringLiteral(" - ") + grade->texto(i, 1) + QStringLiteral(" - ") +
                        grade->texto(i, 3) + QStringLiteral(" - ") + grade->texto(i, 4) + QStringLiteral(" - "));
        ++n;
        // The amount is parsed back from the text in the grid, since the rows keep it only in that
        // form here.
        total += Moeda::deTexto(grade->texto(i, 3), 2).value_or(Moeda{});
    }
    acrescentaLinha(QString());
    acrescentaLinha(tracos);
    acrescentaLinha(QStringLiteral("TOTAL DE ") + QString::number(n) + QStringLiteral(" TÍTULOS ENVIADOS NO VALOR DE ") +
                    MostraMoeda(total));
    acrescentaLinha(tracos);
    SSTab1->setCurrentIndex(2);
}

void frmEnvio::Command2_Click() {
    // The proposed name carries the date with hyphens, as in "Envio 10-03-2026", because a slash
    // would be taken as a folder separator.
    const QString nome = prompter().salvarArquivo(
        QStringLiteral("Salvar como..."), QStringLiteral("Envio ") + relogio().hoje().toString(QStringLiteral("dd-MM-yyyy")),
        QStringLiteral("Arquivo de Texto (*.rtf)"));
    // An empty name ends here as well, before any file is opened.
    if (nome.size() < 3) {
        MsgBox(QStringLiteral("Selecione um local para salvar o arquivo"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    QSaveFile f(nome);
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
    // leaves an earlier report of that name intact. The conditions run in order: commit is reached
    // only after opening and writing have succeeded.
    if (!f.open(QIODevice::WriteOnly) || f.write(TextoParaRtf(txEnvio->toPlainText())) < 0 ||
        !f.commit())
        MsgBox(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(nome) + QStringLiteral(": ") +
                   f.errorString(),
               Icone::Critico, QStringLiteral("Atenção"));
}

// Takes the printer from its caller, so the same report can go to any QPrinter, with the text as
// it stands in the box, the user's edits included.
bool frmEnvio::Imprime(QPrinter& impressora) {
    return PrintRtfBox(txEnvio->toPlainText(), impressora, kMargemImpressao, kMargemImpressao, kMargemImpressao,
                       kMargemImpressao);
}

void frmEnvio::cmdPrint_Click() {
    QPrinter impressora(QPrinter::HighResolution);
    QString pdf;
    // pdf stays empty when a real printer is used; a path in it means that the output goes to that
    // file.
    PreparaImpressora(impressora, QStringLiteral("Envio"), &pdf);
    if (!Imprime(impressora)) {
        MsgBox(QStringLiteral("Não foi possível imprimir o relatório."), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    // The path is announced only after printing has succeeded, because it is the printing that
    // writes the file.
    if (!pdf.isEmpty())
        MsgBox(QStringLiteral("Nenhuma impressora instalada: o relatório foi gravado em ") + QDir::toNativeSeparators(pdf),
               Icone::Informacao, QStringLiteral("Imprimir"));
}

}  // namespace quelvar::cnab
