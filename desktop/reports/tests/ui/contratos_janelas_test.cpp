// The client-contract windows as the menu loads them: the client's name and document,
// "Gerar Contrato" (the page, and for the zizuzedav contract its record), the keys, Esc;
// the uncalled rich-text generators filling the hidden preview window, and its "Salvar"
// and "Imprimir".
#include "frmGeraContrato.h"
#include "frmGeraContratoFundo.h"
#include "frmProcura.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "contratos.h"
#include "cp1252.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"
#include "rtf.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace contratos_janelas_teste {

// Exercises the two contract windows and the rich-text preview from loading a client to the
// finished document. SetUp seeds the tables, writes small page templates and copies the installed
// rich-text ones; abre then loads a client through RegistroAlvos and shows the window. Clicking
// the button writes Relatorio.htm, while the rich-text generators fill the hidden frmProcura.
// Client 70000 has a partner and a guarantor and client 71 has neither, which is how the refusals
// are reached. Questions to the user, opened pages and printed files are caught by the fakes, and
// the clock is fixed.
const char* const kDadosJanelas[] = {
    "DELETE FROM contratos",
    "DELETE FROM cli_dados_socios",
    "DELETE FROM cli_dados_fiador",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, cidade, uf) VALUES (1, 112345678000195, "
    "'Fomento Alfa Ltda', 'Curitiba', 'PR')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (70000, 'Ação & Cia <Ltda>', 101234567000189), (71, 'José "
    "da Silva', 112345678909)",
    "INSERT INTO cli_dados (cli_id, cidade, contrato_data_2, contrato_data_fundo) VALUES (70000, 'Londrina', "
    "'2024-03-05', '2024-03-05'), (71, 'Maringá', '2024-03-05', '2024-03-05')",
    "INSERT INTO cli_dados_fiador (cli_id, nome, cpf) VALUES (70000, 'Pedro Fiador', 112345678909)",
    "INSERT INTO cli_dados_socios (cli_id, nome, cpf, rg, oe, sexo) VALUES (70000, 'Ana Souza', 112345678909, '1', "
    "'SSP', 'F')",
};

class ContratosJanelas : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        // Page templates and rich-text templates are read from two different folders, and both
        // must exist before files are put in them.
        ASSERT_TRUE(QDir().mkpath(pasta()));
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/arquivos")));
        quelvar::strConn = strConn();
        for (const char* s : kDadosJanelas) db::executar(strConn(), QString::fromUtf8(s));
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRelatorios();
        // The page templates are short stand-alone ones that begin with their own file name, so a
        // page shows which one was used and how three markers were filled.
        for (const QString& m : {kModeloContratoZizuzedav, kModeloContratoRecebiveis}) {
            QFile f(pasta() + QLatin1Char('/') + m);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ParaCp1252(m + QStringLiteral(" <#empresa#>|<#empresacnpj#>|<#socios#>\r\n")));
        }
        // The rich-text templates are the installed ones, since the preview tests look for wording
        // of the real contracts. QFile::copy refuses to overwrite, so the target folder must not
        // hold them yet.
        for (const QString& m : {kModeloContratoRtfFundo, kModeloContratoRtfZizuzedav})
            ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QStringLiteral("/../arquivos/") + m,
                                    pastas_.caminho("programa/arquivos/") + m));
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
    }
    // Sends deferred deletions explicitly, because processEvents leaves them waiting and a window
    // closed with Esc would still be found.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    QString pagina() const { return DeCp1252(LeBytes(relatorio())); }
    // Counts only client 70000 and 5 March 2024, so a record filed under another client or day
    // would leave the number short.
    qint64 contratos() const {
        return db::escalar(strConn(), QStringLiteral("SELECT COUNT(*) FROM contratos WHERE cli_id = 70000 AND "
                                                     "data_emissao = '2024-03-05'"))
            .toLongLong();
    }
    // The call goes through the name under which the window registers ProcuraCliente, so a changed
    // registration fails here. The id is a double, the type in which it is handed to the registry.
    template <class T>
    T& abre(double id) {
        // As the menu does: the loader, then the window.
        EXPECT_TRUE(RegistroAlvos::chamar(Janelas::nome<T>() + QStringLiteral(".ProcuraCliente"), {id}));
        T& w = Janelas::obter<T>();
        w.show();
        processa();
        return w;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
    // The day matches the contract dates seeded in cli_dados and the date contratos() looks for.
    RelogioFixo hoje_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

TEST_F(ContratosJanelas, ContratoDeZizuzedavGeraERegistraCadaClique) {
    auto& w = abre<frmGeraContrato>(70000);
    EXPECT_EQ(u8(w.windowTitle()), "Gerar Contrato de Fomento Mercantil");
    EXPECT_EQ(u8(w.txNome->text()), "Ação & Cia <Ltda>");
    // The stored number is the document with a 1 in front: 101234567000189 loses the 1 and leaves
    // 01234567000189, which the mask turns into 01.234.567/0001-89. The extra digit is what keeps
    // the leading zero in a number.
    EXPECT_EQ(u8(w.txCpf_cnpj->text()), "01.234.567/0001-89");
    EXPECT_TRUE(w.txNome->isReadOnly());
    // Clicking twice must file two records and open two pages; an earlier contract of the same day
    // doesn't stop a new one.
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    processa();
    EXPECT_EQ(contratos(), 2);
    ASSERT_EQ(abridor_.abertos.size(), 2);
    // The client's name is escaped where it fills a marker and again in the signature block. That
    // block starts with a rule of 41 underscores and lists the partner from cli_dados_socios with
    // CPF and RG, the CPF also freed of its leading 1.
    EXPECT_EQ(u8(pagina()), "contrato_fomento_mercantil.htm Ação &amp; Cia &lt;Ltda&gt;|01.234.567/0001-89|<br>" +
                                std::string(41, '_') + "<br>\r\nAna Souza\r\n<br>CPF: 123.456.789-09<BR>Ação &amp; Cia "
                                                       "&lt;Ltda&gt;<BR>\r\nRG: 1<BR>\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    // Keys: a letter in the document box is swallowed and empties the name; a key in the
    // name empties the document; the click still issues the client loaded at opening.
    QTest::keyClicks(w.txCpf_cnpj, QStringLiteral("a1"));
    EXPECT_EQ(w.txNome->text(), "");
    EXPECT_EQ(w.txCpf_cnpj->text().size(), 19);
    EXPECT_FALSE(w.txCpf_cnpj->text().contains(QLatin1Char('A'), Qt::CaseInsensitive));
    // The name box is read-only, yet its key handling still runs and clears the document.
    QTest::keyClick(w.txNome, Qt::Key_X);
    EXPECT_EQ(w.txCpf_cnpj->text(), "");
    // Neither box describes the client any more, so a third record for 70000 shows that the click
    // relies on the id kept from loading.
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    EXPECT_EQ(contratos(), 3);

    // A client without partners: the message, no page, no record.
    abridor_.abertos.clear();
    w.ProcuraCliente(71);
    EXPECT_EQ(u8(w.txCpf_cnpj->text()), "123.456.789-09");
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Não existem sócios cadastrados!");
    // This count covers the whole table, so a record wrongly filed for client 71 would show as a
    // fourth.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM contratos").toLongLong(), 3);
    EXPECT_TRUE(abridor_.abertos.isEmpty());

    // Esc is sent to a text box rather than to the window, as it would arrive while the user is in
    // a field.
    QTest::keyClick(w.txNome, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::achar(QStringLiteral("frmGeraContrato")));
}

TEST_F(ContratosJanelas, ProcuraPelasCaixasENomeEditavelDoFundo) {
    auto& w = abre<frmGeraContratoFundo>(71);
    EXPECT_EQ(u8(w.windowTitle()), "Gerar Contrato de Cessão de Direitos Creditórios");
    // A CPF through the CNPJ mask.
    EXPECT_EQ(u8(w.txCpf_cnpj->text()), "  . 12.345/6789-09");
    EXPECT_EQ(w.Cliente_contrato, 71);
    // Typed letters in capitals.
    w.txNome->clear();
    QTest::keyClicks(w.txNome, QStringLiteral("novo"));
    EXPECT_EQ(w.txNome->text(), "NOVO");
    // A look-up by the boxes: the name, else the document.
    const struct {
        const char* nome;
        const char* documento;
        qint64 achado;
    } casos[] = {{"Ação & Cia <Ltda>", "", 70000}, {"", "12345678909", 71}, {"x", "1", 71}, {"Ninguém", "", 71}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starting again from 71 keeps one case's result out of the next and gives the failed
        // look-ups a value to hold on to.
        w.Cliente_contrato = 71;
        w.txNome->setText(QString::fromUtf8(c.nome));
        w.txCpf_cnpj->setText(QString::fromUtf8(c.documento));
        // An id of 0 asks for the look-up by the boxes; any other id in these tests loads that
        // client directly.
        w.ProcuraCliente(0);
        EXPECT_EQ(w.Cliente_contrato, c.achado);
    }
    // The button asks for Cliente_contrato's contract, with the name the box holds.
    w.ProcuraCliente(70000);
    // The edit changes only the box. In the page the empresa marker still has the name from the
    // database, and EDITADO appears in the signature block.
    w.txNome->setText(QStringLiteral("EDITADO"));
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    EXPECT_TRUE(pagina().startsWith(QStringLiteral("contrato_recebiveis.html Ação &amp; Cia &lt;Ltda&gt;|01.234.567/0001-89|")));
    EXPECT_TRUE(pagina().contains(QStringLiteral("<BR>EDITADO<BR>")));
    // This window makes the page without filing a record, unlike frmGeraContrato.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM contratos").toLongLong(), 0);
    // A client without a guarantor: the document routine's message.
    w.ProcuraCliente(71);
    QTest::mouseClick(w.cmdGeraContrato, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Sem data de contrato!");
}

// The uncalled generators fill the hidden preview; its menu saves and prints.
TEST_F(ContratosJanelas, GeradoresRtfEAPrevia) {
    // Opened on 71 and then asked for 70000, so the boxes checked below can only have been filled
    // by the generator.
    auto& z = abre<frmGeraContrato>(71);
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmGeraContrato.GerarContratoOLD"), {70000}));
    // The preview is loaded without being shown, so it is looked up by name among the loaded
    // windows.
    auto* previa = qobject_cast<frmProcura*>(Janelas::achar(QStringLiteral("frmProcura")));
    ASSERT_NE(previa, nullptr);
    EXPECT_FALSE(previa->isVisible());
    EXPECT_EQ(u8(previa->windowTitle()), "Pré Visualização de Relatórios");
    // Loaded, nothing replaced; the boxes hold the client through the CNPJ mask.
    EXPECT_TRUE(previa->TextoRtb().contains(QStringLiteral("CONTRATO DE FOMENTO MERCANTIL\r\n")));
    // This generator only loads the template, so its markers are still in the text.
    EXPECT_TRUE(previa->TextoRtb().contains(QStringLiteral("<#cabecalho#>")));
    EXPECT_EQ(u8(z.txNome->text()), "Ação & Cia <Ltda>");
    EXPECT_EQ(u8(z.txCpf_cnpj->text()), "01.234.567/0001-89");

    auto& f = abre<frmGeraContratoFundo>(71);
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmGeraContratoFundo.GerarContrato"), {70000}));
    // The second generator fills the same preview window, replacing the first contract. The text
    // is kept to be compared with the saved file.
    const QString texto = previa->TextoRtb();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("CONTRATO DE CESSÃO DE DIREITOS CREDITÓRIOS\r\n"))) << u8(texto);
    // No opening of a marker may be left once the contract has been filled.
    EXPECT_FALSE(texto.contains(QStringLiteral("<#"))) << u8(texto);
    EXPECT_TRUE(texto.contains(QStringLiteral("Curitiba, 5 de Março de 2024")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Como DEVEDOR SOLIDÁRIO: Pedro Fiador, ")));
    EXPECT_EQ(u8(f.txCpf_cnpj->text()), "01.234.567/0001-89");
    EXPECT_FALSE(previa->isVisible());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // A picture of the filled preview into $QUELVAR_CAPTURAS, when that names a folder.
    const QString capturas = qEnvironmentVariable("QUELVAR_CAPTURAS");
    if (!capturas.isEmpty()) {
        // The window is shown just for the picture and hidden again, so the steps below run the
        // same with or without it.
        previa->show();
        processa();
        EXPECT_TRUE(previa->grab().save(capturas + QStringLiteral("/pre_visualizacao.png")));
        previa->hide();
    }

    // "Salvar" writes the text as rich text, which reads back the same.
    const QString salvo = pastas_.caminho("salvo.rtf");
    // The file name must be queued before the action runs, because the prompter hands it out as
    // the answer to the save question.
    prompter_.arquivos.enqueue(salvo);
    previa->findChild<QAction*>(QStringLiteral("mnuSalvar"))->trigger();
    const LeituraRtf lido = LeTextoRtf(LeBytes(salvo));
    ASSERT_TRUE(lido.ok) << u8(lido.erro);
    // The comparison covers the full text, so accents and line breaks must survive the writing and
    // the reading.
    EXPECT_EQ(lido.texto, texto);
    // Cancelled: nothing written.
    QFile::remove(salvo);
    // The queue was used up by the first save, so this question gets no name, as when the user
    // cancels. The earlier file was removed first so that a new one would be noticed.
    previa->Salvar();
    EXPECT_FALSE(QFile::exists(salvo));
    // "Imprimir" hands a page with the text to the printer.
    previa->findChild<QAction*>(QStringLiteral("mnuImprimir"))->trigger();
    ASSERT_EQ(abridor_.impressos.size(), 1);
    // The printed page is read as UTF-8, while Relatorio.htm is read as Windows-1252.
    EXPECT_TRUE(QString::fromUtf8(LeBytes(abridor_.impressos[0])).contains(QStringLiteral("Curitiba, 5 de Março de 2024")));

    // No guarantor: the message and the text as loaded.
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmGeraContratoFundo.GerarContrato"), {71}));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Sem data de contrato!");
    EXPECT_TRUE(previa->TextoRtb().contains(QStringLiteral("<#cabecalho#>")));
    // A missing or broken template: a message, the box as it was.
    prompter_.mensagens.clear();
    // Without its template the generator must stop before it touches the preview.
    QFile::remove(pastas_.caminho("programa/arquivos/") + kModeloContratoRtfFundo);
    f.GerarContrato(70000);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith(QStringLiteral("Modelo de contrato não encontrado: ")));
    QFile quebrado(pastas_.caminho("programa/arquivos/") + kModeloContratoRtfFundo);
    ASSERT_TRUE(quebrado.open(QIODevice::WriteOnly));
    // Two braces are opened and none closed, which the reader must report instead of loading half
    // a text.
    quebrado.write("{\\rtf1 {sem fim");
    // Closing writes the buffered bytes to disk before the generator opens the same file.
    quebrado.close();
    f.GerarContrato(70000);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_TRUE(prompter_.mensagens[1].texto.startsWith(QStringLiteral("O arquivo RTF tem chaves desbalanceadas.")));
    // The markers are those loaded for client 71 above, so neither failed attempt changed the box.
    EXPECT_TRUE(previa->TextoRtb().contains(QStringLiteral("<#cabecalho#>")));
}

}  // namespace contratos_janelas_teste
