// The purchase notice as printed with no printer: one PDF per drawee, read back with
// pdftotext -bbox: the texts, the edges in twips from the printable area and the four
// columns on the same lines. The operation comes from the summary window's label, the
// heading and the consent choice from the notices window (a stand-in with its controls).
#include "frm_notificacao_compra.h"

#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "frm_resop.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace notificacao_pdf_teste {

// The notices window as far as the letter reads it.
class frmNotifica : public QWidget {
    Q_OBJECT
public:
    // The controls are children of the window and die with it. Their object names repeat the field
    // names, so they can be found by name as well as through the members.
    frmNotifica() {
        txCabecalho = new QLineEdit(this);
        txCabecalho->setObjectName(QStringLiteral("txCabecalho"));
        Check1 = new QCheckBox(QStringLiteral("Anuência do Cliente"), this);
        Check1->setObjectName(QStringLiteral("Check1"));
    }
    QLineEdit* txCabecalho;
    QCheckBox* Check1;
};

// Operation 300 gives each drawee its own case. 111111111000111 has a cheque (esp 1), which stays
// off the letter, and two titles that go on it. 122222222000122 has a NULL address and a zero CEP.
// 144444444000144 has one cheque and no row in sacados. Operation 301 repeats the first drawee
// with DP-7, to show that titles are picked by operation too. CPF/CNPJ numbers are stored with a 1
// in front, so 198765432000110 prints as 98765432000110 and keeps any leading zero.
const char* const kDadosPdf[] = {
    "DELETE FROM digitacao",
    "DELETE FROM sacados",
    "DELETE FROM contas",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, empresa, endereco, cidade, uf, cep, telefone) VALUES (1, "
    "'Fomento Alfa Ltda', 'Rua das Flores, 100', 'Curitiba', 'PR', 80010000, '(41) 3333-4444')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Comércio Sete & Cia', 198765432000110)",
    "INSERT INTO cli_dados (cli_id, fone) VALUES (7, '(41) 9999-0000')",
    "INSERT INTO contas (conta_id, nome) VALUES (1, 'Banco Itaú'), (2, 'BB')",
    "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, cep, praca_pagto, uf) VALUES (111111111000111, 'Comercial "
    "Beta', 'Rua do Sacado, 5', 1234567, 'Maringá', 'PR'), (122222222000122, 'Mercado Gama', NULL, 0, 'Curitiba', "
    "'PR')",
    "INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, esp, conta_id) VALUES "
    "(300, 7, 'CH-1', 50, '2024-04-01', 111111111000111, 1, 1), "
    "(300, 7, 'DP-1', 1234.56, '2024-04-10', 111111111000111, 2, 1), "
    "(300, 7, 'NF-2', 99.9, '2024-05-02', 111111111000111, 3, 2), "
    "(300, 7, 'DP-9', 500, '2024-04-10', 122222222000122, 2, 1), "
    "(300, 7, 'CH-2', 10, '2024-04-10', 144444444000144, 1, 1), "
    "(301, 7, 'DP-7', 70, '2024-04-10', 111111111000111, 2, 1)",
};

// One word as pdftotext splits the page. The coordinates count from the page's top left corner, so
// y grows downwards.
struct Palavra {
    QString texto;
    double x, y;
};

// The words of the PDF's first page with their left edge and top, in points.
QList<Palavra> palavras(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // A tool that can't start, or runs past 60 seconds, gives an empty list. The lookups then find
    // nothing and the position checks fail, instead of the test hanging.
    if (!p.waitForFinished(60000)) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The captures are xMin, yMin and the text. The text can be matched up to the next "<" because
    // the tool writes that character as an entity inside a word.
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<Palavra> r;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(3);
        // This is the one entity turned back into its character; others stay as the tool wrote
        // them.
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        r.append({t, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return r;
}

// Finds the vez-th word, counting from 1, whose whole text is equal, so "Curitiba," with its comma
// differs from "Curitiba". The count drops only on a match, because && skips --vez otherwise: with
// vez 2 the first match leaves 1 and the second returns. The pointer aims into ps, so the list
// must outlive it and stay unchanged.
const Palavra* acha(const QList<Palavra>& ps, const QString& texto, int vez = 1) {
    for (const Palavra& p : ps)
        if (p.texto == texto && --vez == 0) return &p;
    return nullptr;
}

// Reads the text of the whole document, not just the first page. Callers pass it through
// simplified(), which turns line breaks and column padding into single spaces, so a sentence
// wrapped over two lines still matches.
QString textoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class NotificacaoCompraPdf : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        for (const char* s : kDadosPdf) db::executar(strConn(), QString::fromUtf8(s));
        // Windows and registered targets outlive a test, so both are emptied before this one
        // registers the reports and loads its own windows.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRelatorios();
        Janelas::obter<frm_resop>().lboperacao_id->setText(QStringLiteral("300"));
        frmNotifica& n = Janelas::obter<frmNotifica>();
        n.txCabecalho->setText(QStringLiteral("Curitiba, 05 de Março de 2010"));
        // Ticked by default, which is what puts "Ciente:" on the letter; the test without consent
        // unticks it.
        n.Check1->setChecked(true);
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        quelvar::strConn.clear();
    }
    // Calls the letter through its registered name and drops the ResultadoCartaCompra, which the
    // failure test gets by calling the method directly. A failed ASSERT here leaves this helper,
    // not the test that called it.
    static void imprime(const char* documento) {
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frm_notificacao_compra.carrega_notificacao_compra"),
                                          {QString::fromLatin1(documento)}));
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
};

TEST_F(NotificacaoCompraPdf, UmPdfPorSacadoComAsColunasAlinhadas) {
    // With no printer the question names where the letters go.
    ASSERT_TRUE(ConfirmaImpressoraNotificacaoCompra());
    // value(0) yields an empty message when none was shown, so a missing question fails the
    // comparison rather than reading past the list.
    EXPECT_EQ(prompter_.mensagens.value(0).texto, "A impressora que será utilizada é a : \r\n" +
                                                      pastas_.caminho("data/Quelvar/NotificacaoCompra_<CPF/CNPJ>.pdf") +
                                                      "\r\n\r\nConfirma?");
    EXPECT_EQ(prompter_.mensagens.value(0).titulo, "Continuar?");
    // Cleared so that the isEmpty check below speaks for the three print calls alone.
    prompter_.mensagens.clear();

    imprime("111111111000111");
    imprime("122222222000122");
    imprime("144444444000144");  // cheques only: no letter
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    const QString pdf = ArquivoCartaNotificacaoCompra(QStringLiteral("111111111000111"));
    // The file name drops the leading 1 of the stored number: 111111111000111 becomes
    // 11111111000111.
    EXPECT_EQ(pdf, pastas_.caminho("data/Quelvar/NotificacaoCompra_11111111000111.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(ArquivoCartaNotificacaoCompra(QStringLiteral("122222222000122"))));
    EXPECT_FALSE(QFile::exists(ArquivoCartaNotificacaoCompra(QStringLiteral("144444444000144"))));

    // A picture of the page, when QUELVAR_CAPTURAS names a folder to keep it in.
    const QString capturas = qEnvironmentVariable("QUELVAR_CAPTURAS");
    // The exit code is ignored, so a missing pdftoppm doesn't fail the test.
    if (!capturas.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {"-png", "-r", "80", "-singlefile", pdf, capturas + "/notificacao_compra"});
    const QString texto = textoPdf(pdf).simplified();
    // The CEP is stored as the number 1234567 and must come out padded to eight digits, 01234567.
    for (const char* t : {"Curitiba, 05 de Março de 2010", "Comercial Beta", "CEP: 01234567", "Maringá - PR",
                          "Prezado(a) Senhor(a),", "Comércio Sete & Cia, CNPJ nº 98765432000110, Fone (41) 9999-0000,",
                          "Ciente:", "Atenciosamente:", "Fomento Alfa Ltda", "subscrevemos-nos."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // CH-1 belongs to this drawee and operation but is a cheque; DP-7 is a duplicate of the same
    // drawee in operation 301.
    EXPECT_FALSE(texto.contains(QStringLiteral("CH-1")));
    EXPECT_FALSE(texto.contains(QStringLiteral("DP-7")));

    // Edges from the printable area: 1440 twips to the inch, 20 to the point.
    QPrinter referencia(QPrinter::HighResolution);
    referencia.setOutputFormat(QPrinter::PdfFormat);
    // pdftotext measures from the edge of the paper while the expected columns count from the
    // printable area, so this left margin is subtracted from each x.
    const double margem = referencia.pageLayout().paintRect(QPageLayout::Point).left();
    const QList<Palavra> ps = palavras(pdf);
    const auto x = [&](const char* t, int vez = 1) {
        const Palavra* p = acha(ps, QString::fromUtf8(t), vez);
        // A word that isn't found gives -1, far from the expected edges, the smallest of which is
        // 25 points.
        return p ? p->x - margem : -1.0;
    };
    const auto y = [&](const char* t, int vez = 1) {
        const Palavra* p = acha(ps, QString::fromUtf8(t), vez);
        return p ? p->y : -1.0;
    };
    // 3000 twips / 20 = 150 points. The tolerance of 0.6 point is 12 twips.
    EXPECT_NEAR(x("Curitiba,"), 3000 / 20.0, 0.6);
    EXPECT_NEAR(x("Prezado(a)"), 500 / 20.0, 0.6);
    EXPECT_NEAR(x("Título"), 500 / 20.0, 0.6);
    EXPECT_NEAR(x("Valor"), 2000 / 20.0, 0.6);
    EXPECT_NEAR(x("Banco"), 4000 / 20.0, 0.6);
    EXPECT_NEAR(x("Vencimento"), 6000 / 20.0, 0.6);
    for (const char* t : {"Valor", "Banco", "Vencimento"}) EXPECT_NEAR(y(t), y("Título"), 0.01) << t;
    // Each title's four cells on one line, under the headers.
    EXPECT_NEAR(x("DP-1"), 500 / 20.0, 0.6);
    // The stored 1234.56 is looked up as it prints, with a dot for thousands and a comma for
    // decimals.
    EXPECT_NEAR(y("1.234,56"), y("DP-1"), 0.01);
    EXPECT_NEAR(y("10/04/2024"), y("DP-1"), 0.01);
    EXPECT_NEAR(x("1.234,56"), 2000 / 20.0, 0.6);
    EXPECT_NEAR(x("10/04/2024"), 6000 / 20.0, 0.6);
    EXPECT_NEAR(y("99,90"), y("NF-2"), 0.01);
    // "BB" is too short a bank name: "-" in the bank column of that title's line.
    bool traco = false;
    // The city line "Maringá - PR" also holds a "-", so searching by text could find the wrong
    // one. The dash must share NF-2's line and start at 4000 / 20 = 200 points.
    for (const Palavra& p : ps)
        if (p.texto == "-" && std::abs(p.y - y("NF-2")) < 0.01 && std::abs(p.x - margem - 4000 / 20.0) < 0.6)
            traco = true;
    EXPECT_TRUE(traco);
    // Lines of an 11-point font: one line from the headers to the first title.
    const double passo = std::min(y("DP-1"), y("NF-2")) - y("Título");
    EXPECT_GT(passo, 11.0);
    EXPECT_LT(passo, 16.0);
}

TEST_F(NotificacaoCompraPdf, SemAnuenciaESemEnderecoECabecalhoEditado) {
    frmNotifica& n = Janelas::obter<frmNotifica>();
    n.Check1->setChecked(false);
    n.txCabecalho->setText(QStringLiteral("Londrina, 1º de abril"));
    // This drawee has neither address nor CEP: the letter still lists DP-9 but leaves out the name
    // Mercado Gama.
    imprime("122222222000122");
    const QString texto = textoPdf(ArquivoCartaNotificacaoCompra(QStringLiteral("122222222000122"))).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Londrina, 1º de abril"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("DP-9")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Ciente:")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Mercado Gama")));
    // The summary's operation, read at the call.
    Janelas::obter<frm_resop>().lboperacao_id->setText(QStringLiteral("301"));
    // Same drawee as in the other test, now under operation 301, so DP-7 takes the place of DP-1.
    imprime("111111111000111");
    const QString outra = textoPdf(ArquivoCartaNotificacaoCompra(QStringLiteral("111111111000111"))).simplified();
    EXPECT_TRUE(outra.contains(QStringLiteral("DP-7")));
    EXPECT_FALSE(outra.contains(QStringLiteral("DP-1")));
}

TEST_F(NotificacaoCompraPdf, FalhaDoBancoMostradaENadaImpresso) {
    // Renaming the bank name column makes the letter's query fail while the connection stays good.
    db::executar(strConn(), "ALTER TABLE contas CHANGE nome nome_antigo VARCHAR(255) NULL");
    EXPECT_EQ(frm_notificacao_compra::carrega_notificacao_compra(QStringLiteral("111111111000111")),
              ResultadoCartaCompra::Falhou);
    // The column goes back before the ASSERT below, which could end the test early and leave the
    // table altered. The last two calls need it as well.
    db::executar(strConn(), "ALTER TABLE contas CHANGE nome_antigo nome VARCHAR(255) NULL");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_FALSE(QFile::exists(ArquivoCartaNotificacaoCompra(QStringLiteral("111111111000111"))));
    // With the table restored, the three outcomes can be told apart: a database failure, a drawee
    // with cheques alone, and a printed letter.
    EXPECT_EQ(frm_notificacao_compra::carrega_notificacao_compra(QStringLiteral("144444444000144")),
              ResultadoCartaCompra::SemTitulos);
    EXPECT_EQ(frm_notificacao_compra::carrega_notificacao_compra(QStringLiteral("111111111000111")),
              ResultadoCartaCompra::Impressa);
}

}  // namespace notificacao_pdf_teste

#include "notificacao_compra_pdf_test.moc"
