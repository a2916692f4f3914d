// The registry query window against the fake registry: what is sent and when, the rows and
// the text it shows, rejected documents, an unreachable or unset service and HTTPS.
#include "alvos.h"
#include "certificado_teste.h"
#include "consulta_ccf.h"
#include "cpfcnpj.h"
#include "frmCCF.h"
#include "instala_risco.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "servidor_http_falso.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Both numbers carry valid check digits; the window sends nothing for a document that fails them.
const QString kCpf = QStringLiteral("12345678909");
const QString kCnpj = QStringLiteral("11222333000181");
const QString kRaiz = QStringLiteral("11222338");  // 1,1,2,2,2,3,3 weighted 2,1,...: digit sum 22, check 8

// Ten fields: 0 to 9.
QByteArray entrada(const QByteArray& banco, const QByteArray& agencia, const QByteArray& nome, const QByteArray& qtd,
                   const QByteArray& data, const QByteArray& motivo, const QByteArray& tipo) {
    // The grid shows fields 1, 2, 4 and 6 to 9; x and y fill fields 3 and 5, which appear in no
    // cell. The closing / is left to the caller, because a record without it is a case of its own.
    return "E#" + banco + "#" + agencia + "#x#" + nome + "#y#" + qtd + "#" + data + "#" + motivo + "#" + tipo;
}

using Linha = QStringList;

// Runs the real window against a local HTTP server. Each test starts with no window loaded and
// with the server's address saved where the window looks for it, so nothing carries over from the
// test before.
class FrmCcfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fatal checks first: without its folders or a listening server, a test would fail later
        // for a misleading reason.
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(servidor_.ativo()) << servidor_.erro().toStdString();
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        endereco(servidor_.base());
    }
    void TearDown() override {
        // Unload, then process, then clear: the windows' deferred deletions have to run before
        // their targets are dropped.
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // processEvents() alone does not deliver deferred deletions posted at this level, so they
        // are sent by hand; the second pass handles whatever the destructors post.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static void endereco(const QString& base) {
        SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, base);
    }
    // Opens the window by its registered name, as the program would. While it is loaded, the same
    // object comes back.
    static frmCCF& janela() {
        auto* w = qobject_cast<frmCCF*>(RegistroAlvos::janela(QStringLiteral("frmCCF")));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // One query asks both paths, so both answers are set together.
    void responde(const QByteArray& entradas, const QByteArray& info) {
        servidor_.responder(ccf::kCaminhoEntradas, entradas);
        servidor_.responder(ccf::kCaminhoInfo, info);
    }
    // setText() passes the document on exactly as given, spaces and punctuation included.
    static void busca(frmCCF& f, const QString& documento) {
        f.txcgc->setText(documento);
        QTest::mouseClick(f.cmdBusca, Qt::LeftButton);
        processa();
    }
    static QList<Linha> linhas(const QTableWidget* g) {
        QList<Linha> r;
        for (int i = 0; i < g->rowCount(); ++i) {
            Linha l;
            // A cell without an item reads as an empty text, so missing fields and empty ones
            // compare alike.
            for (int c = 0; c < g->columnCount(); ++c) l << (g->item(i, c) ? g->item(i, c)->text() : QString());
            r << l;
        }
        return r;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    ServidorHttpFalso servidor_;
};

}  // namespace

TEST_F(FrmCcfTest, LooksAsTheQueryWindow) {
    frmCCF& f = janela();
    EXPECT_EQ(f.windowTitle(), "CCF");
    EXPECT_EQ(f.Frame1->title(), "CPF/CNPJ");
    EXPECT_EQ(f.cmdBusca->text(), "Buscar dados");
    QStringList titulos;
    for (int c = 0; c < f.vgCCF1->columnCount(); ++c) titulos << f.vgCCF1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titulos, QStringList({"Nome", "Banco", "Agencia", "Motivo", "Tipo Comando", QString::fromUtf8("Ocorrências"),
                                    QString::fromUtf8("Última Ocorrência")}));
    EXPECT_EQ(f.vgCCF1->rowCount(), 0);
    EXPECT_TRUE(f.tx_result->font().fixedPitch());
    // Neither button is offered in the title bar.
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(FrmCcfTest, SendsCpfCnpjAndRootUnchangedAndShowsTheAnswer) {
    // Checks the test's own data first: the eight-digit root has to pass as a CNPJ, or the loop
    // below would only meet the rejection message.
    ASSERT_TRUE(ValidaCNPJ(kRaiz));
    ASSERT_TRUE(ValidaCPF(kCpf));
    ASSERT_TRUE(ValidaCNPJ(kCnpj));
    // The answer is not in its displayed form: 007 becomes 7, 20090131 becomes 31/01/2009, and the
    // blanks and line break around the second text are dropped.
    responde(entrada("341", "0123", "MARIA DE SOUZA", "007", "20090131", "12", "INCLUSAO") + "/", "  Nada consta\r\n ");
    frmCCF& f = janela();
    for (const QString& documento : {kCpf, kCnpj, kRaiz}) {
        SCOPED_TRACE(documento.toStdString());
        // Requests pile up on the server, so they are cleared for the count of two to belong to
        // this document.
        servidor_.limparPedidos();
        busca(f, documento);
        const auto pedidos = servidor_.pedidos();
        // Fatal, as the requests are then read by index: the entries first, the free text second.
        ASSERT_EQ(pedidos.size(), 2);
        EXPECT_EQ(pedidos[0].caminho, "/ncr/AUTOCCF.ASP");
        EXPECT_EQ(pedidos[1].caminho, "/ncr/AUTOINFO.ASP");
        for (const auto& p : pedidos) {
            EXPECT_EQ(p.consulta, "cnpj_proc=" + documento);
            EXPECT_EQ(p.agente, "Quelvar CCF");
        }
        // Each query replaces the rows: one row, never piled up.
        EXPECT_EQ(linhas(f.vgCCF1),
                  QList<Linha>({{"MARIA DE SOUZA", "341", "0123", "12", "INCLUSAO", "7", "31/01/2009"}}));
        EXPECT_EQ(f.tx_result->toPlainText(), "Nada consta");
        EXPECT_TRUE(f.cmdBusca->isEnabled());
        // The box gets the focus back, ready for the next document.
        EXPECT_EQ(f.focusWidget(), f.txcgc);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Each column fitted to its contents, 15 pixels wider.
    EXPECT_GE(f.vgCCF1->columnWidth(0), f.vgCCF1->fontMetrics().horizontalAdvance("MARIA DE SOUZA") + 15);

    // Enter in the box runs the query too.
    servidor_.limparPedidos();
    f.txcgc->setText(kCpf);
    QTest::keyClick(f.txcgc, Qt::Key_Return);
    processa();
    EXPECT_EQ(servidor_.pedidos().size(), 2);
}

TEST_F(FrmCcfTest, RejectedDocumentsSendNothingAndKeepTheResults) {
    // An accepted query fills both results first; otherwise "kept" could not be told from "never
    // filled".
    responde("AVISO DO SERVICO/", "texto anterior");
    frmCCF& f = janela();
    busca(f, kCpf);
    ASSERT_EQ(f.vgCCF1->rowCount(), 1);
    servidor_.limparPedidos();
    // Punctuation and outer blanks are not stripped but refused. The rest are an empty box, a
    // wrong check digit, ten digits, all zeros, and the valid root with two digits too many.
    for (const char* documento : {"11.222.333/0001-81", "123.456.789-09", " 12345678909", "12345678909 ", "",
                                  "12345678900", "1234567890", "00000000", "1122233800"}) {
        SCOPED_TRACE(documento);
        // Cleared each time so that exactly one message belongs to each document.
        prompter_.mensagens.clear();
        busca(f, QString::fromLatin1(documento));
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8("Coloque um cpf ou cnpj válido!"));
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(linhas(f.vgCCF1), QList<Linha>({{"AVISO DO SERVICO", "", "", "", "", "", ""}}));
        EXPECT_EQ(f.tx_result->toPlainText(), "texto anterior");
        EXPECT_TRUE(f.cmdBusca->isEnabled());
    }
    // Checked after the loop, so it covers all the refused documents at once.
    EXPECT_TRUE(servidor_.pedidos().isEmpty());
}

TEST_F(FrmCcfTest, AnswerShapesAsRows) {
    // The cut falls after 26 letters, a space and the three accented ones, 30 in all, so the
    // digits are lost. The bytes are CP1252, where UTF-8 would take two for each accent. The space
    // after \xC3 also matters to the compiler: a hex escape would swallow the digits after it.
    const QByteArray nome40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ \xC9\xC7\xC3 0123456789";
    // Text without # fields is a notice, trimmed and put in the name column. A record counts only
    // once its / arrives. With two notices both rows carry the first one's text. In the last case
    // the name is field 4, the last one present, and fields 6 to 9 come out empty.
    const struct {
        const char* caso;
        QByteArray resposta;
        QList<Linha> esperado;
    } casos[] = {
        {"a notice", "  NADA CONSTA  /", {{"NADA CONSTA", "", "", "", "", "", ""}}},
        {"two notices show the first", "AVISO 1/AVISO 2/",
         {{"AVISO 1", "", "", "", "", "", ""}, {"AVISO 1", "", "", "", "", "", ""}}},
        {"no /", "E#1#2#x#ANA#y#1#20200101#M#T", {}},
        {"a name over 30 characters, in CP1252", entrada("1", "2", nome40, "0", "20200101", "M", "T") + "/",
         {{QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVWXYZ ÉÇÃ"), "1", "2", "M", "T", "0", "01/01/2020"}}},
        {"five fields: the missing ones empty", "E#237#0001#x#JOAO/", {{"JOAO", "237", "0001", "", "", "", ""}}},
    };
    // One window serves all the cases, so each answer must also replace the rows of the one
    // before.
    frmCCF& f = janela();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        responde(c.resposta, "info");
        busca(f, kCpf);
        EXPECT_EQ(linhas(f.vgCCF1), c.esperado);
        EXPECT_EQ(f.tx_result->toPlainText(), "info");
    }
}

TEST_F(FrmCcfTest, UnreachableOrUnsetServiceLeavesBothEmpty) {
    responde("AVISO/", "texto");
    frmCCF& f = janela();
    busca(f, kCpf);
    // There has to be a row beforehand, so that the empty grid below is the work of the failed
    // query.
    ASSERT_EQ(f.vgCCF1->rowCount(), 1);

    // Nothing listens on this port, so the connection itself fails.
    endereco(QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpFalso::portaFechada()));
    busca(f, kCpf);
    EXPECT_EQ(f.vgCCF1->rowCount(), 0);
    EXPECT_EQ(f.tx_result->toPlainText(), "");

    busca(f, kCpf);  // the rows again, then no address at all
    endereco(servidor_.base());
    busca(f, kCpf);
    ASSERT_EQ(f.vgCCF1->rowCount(), 1);
    // Cleared after the last good query: the empty list below then proves that no request went out
    // without an address.
    servidor_.limparPedidos();
    endereco(QString());
    busca(f, kCpf);
    EXPECT_EQ(f.vgCCF1->rowCount(), 0);
    EXPECT_EQ(f.tx_result->toPlainText(), "");
    EXPECT_TRUE(servidor_.pedidos().isEmpty());
    // Neither failure shows a message; the emptied results are the only sign.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_TRUE(f.cmdBusca->isEnabled());
}

TEST_F(FrmCcfTest, HttpsIsVerifiedAgainstTheTrustedCertificates) {
    // A second server with its own certificate and key; the fixture's plain HTTP one stays up but
    // unused once the address changes.
    ServidorHttpFalso seguro{QByteArray(kCertificadoTeste), QByteArray(kChaveTeste)};
    ASSERT_TRUE(seguro.ativo()) << seguro.erro().toStdString();
    seguro.responder(ccf::kCaminhoEntradas, QByteArray("SEGURO/"));
    seguro.responder(ccf::kCaminhoInfo, QByteArray("cifrado"));
    endereco(seguro.base());
    frmCCF& f = janela();

    // Not trusted: no answer is taken.
    busca(f, kCpf);
    EXPECT_EQ(f.vgCCF1->rowCount(), 0);
    EXPECT_EQ(f.tx_result->toPlainText(), "");

    const QString ca = pastas_.caminho(QStringLiteral("ca.pem"));
    {
        // The inner block closes the file, and so flushes it, before the query reads it.
        QFile arquivo(ca);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(kCertificadoTeste);
    }
    // The server's own certificate is named as the CA file. The window is already open, so the
    // setting is read for each query and not just on loading.
    SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorArquivoCA, ca);
    busca(f, kCpf);
    EXPECT_EQ(linhas(f.vgCCF1), QList<Linha>({{"SEGURO", "", "", "", "", "", ""}}));
    EXPECT_EQ(f.tx_result->toPlainText(), "cifrado");
    // Fatal, as last() needs a request to return.
    ASSERT_FALSE(seguro.pedidosDe(ccf::kCaminhoInfo).isEmpty());
    EXPECT_EQ(seguro.pedidosDe(ccf::kCaminhoInfo).last().agente, "Quelvar CCF");
}

TEST_F(FrmCcfTest, EscUnloadsAndTheNextOpeningStartsEmpty) {
    responde("AVISO/", "texto");
    frmCCF& f = janela();
    busca(f, kCpf);
    ASSERT_EQ(f.vgCCF1->rowCount(), 1);
    // Shown again while loaded: the same window with its results.
    EXPECT_EQ(&janela(), &f);
    EXPECT_EQ(f.vgCCF1->rowCount(), 1);

    // Esc goes to the grid and not to the window, so it has to work with the focus on a child.
    QTest::keyClick(f.vgCCF1, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmCCF>());
    // From here on only g may be used: f refers to the window that was unloaded. The new one has
    // its seven columns again but no rows and no document.
    frmCCF& g = janela();
    EXPECT_EQ(g.vgCCF1->rowCount(), 0);
    EXPECT_EQ(g.vgCCF1->columnCount(), 7);
    EXPECT_EQ(g.txcgc->text(), "");
}
