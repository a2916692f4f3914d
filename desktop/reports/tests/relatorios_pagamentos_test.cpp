// The payments listing and the cheque page made with the installed templates, byte for
// byte against pages written by hand; the cheque's row read from the database, with NULL
// columns and an id that has none.
#include "relatorios_pagamentos.h"
#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Builds report pages as text and compares them with expected ones. The listing tests hand a grid
// of cells and a template to TextoRelatorioPagamentos; the cheque tests hand a template and a
// DadosCheque to TextoImpressaoCheque, filled by hand or read by LeDadosCheque from a seeded
// database. Templates and expected pages come from disk through the same Windows-1252 decoding, so
// accents compare as characters. A file that can't be opened reads as the word ausente in angle
// brackets, which then shows up in the failed comparison. The globals IDR_EMPRESA and strConn must
// be set before a page or a row is asked for.
QString lePagina(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<ausente>");
    return DeCp1252(f.readAll());
}
// Expected pages are found relative to the templates folder, so moving either folder breaks the
// comparisons.
QString dados(const char* nome) { return lePagina(quelvar::teste::PastaModelos() + QStringLiteral("/../tests/dados/") + QLatin1String(nome)); }

// The eight cells follow the grid's column order, with the account fixed in the sixth. The
// renderer gets plain lists, so a change in the grid's columns has to be made here and in
// totalPagamentos too.
QStringList linhaPagamento(const char* data, const char* valor, const char* fav, const char* hist, const char* doc,
                  const char* oper, const char* obs = "") {
    return {QString::fromUtf8(data), QString::fromUtf8(valor), QString::fromUtf8(fav), QString::fromUtf8(hist),
            QString::fromUtf8(doc),  QStringLiteral("BANCO ALFA"), QString::fromUtf8(oper), QString::fromUtf8(obs)};
}
// The total row has the same eight cells with only the second filled. Its blank date tells it
// apart from a payment, and the tests put it last, as the grid does.
QStringList totalPagamentos(const char* valor) { return {QString(), QString::fromUtf8(valor), {}, {}, {}, {}, {}, {}}; }

class ListagemPagamentosTest : public ::testing::Test {
protected:
    // IDR_EMPRESA is a global, so TearDown empties it again to keep the name from leaking into
    // later tests.
    void SetUp() override { IDR_EMPRESA = QStringLiteral("Firma & Cia"); }
    void TearDown() override { IDR_EMPRESA.clear(); }
    // The date is passed in rather than taken from the clock, so the page is the same on whatever
    // day the test runs.
    static QString pagina(const CelulasGrade& g) {
        const ModeloRelatorio m =
            DivideModelo(lePagina(quelvar::teste::PastaModelos() + QStringLiteral("/Rel_pagto.html")), VarianteModelo::UmaSecaoComRodape);
        return TextoRelatorioPagamentos(m, g, QString(), QDate(2026, 12, 15));
    }
};

// The two rows of 10/05 come to 150,00 and the one of 11/05 to 30,00, together the 180,00 of the
// total row. The rows also bring in an empty document, a document with angle brackets, an
// ampersand in a name and texts too long for their column.
TEST_F(ListagemPagamentosTest, DuasDatasComSubtotaisETotal) {
    const CelulasGrade g = {
        linhaPagamento("10/05/2007", "R$ 100,00", "FORNECEDOR A", "CHEQUE", "101", "7", "obs"),
        linhaPagamento("10/05/2007", "R$ 50,00", "FORNECEDOR B & CIA COM NOME LONGO DEMAIS", "DOC", "", "0",
              "OBSERVACAO DE MAIS DE CINQUENTA CARACTERES, CORTADA AQUI"),
        linhaPagamento("11/05/2007", "R$ 30,00", "FORNECEDOR C", "TED", "<X>", "0"),
        totalPagamentos("R$ 180,00"),
    };
    EXPECT_EQ(pagina(g), dados("pagamentos_exemplo.htm"));
}

// With no payment there is no date to group by or to take the period from, and the page must still
// come out whole.
TEST_F(ListagemPagamentosTest, SoALinhaDeTotal) { EXPECT_EQ(pagina({totalPagamentos("R$ 0,00")}), dados("pagamentos_vazio.htm")); }

// The period runs from the earlier to the later of the first and last rows, in the grid's order.
TEST_F(ListagemPagamentosTest, PeriodoNaOrdemDaGrade) {
    // A template of just the two period markers keeps the rest of the page out of the comparison.
    const ModeloRelatorio m = DivideModelo(QStringLiteral("<#STVENC#>-<#ENDVENC#>\r\n"), VarianteModelo::UmaSecaoComRodape);
    const CelulasGrade g = {linhaPagamento("05/02/2007", "R$ 1,00", "", "", "", ""), linhaPagamento("31/01/2007", "R$ 1,00", "", "", "", ""),
                            totalPagamentos("R$ 2,00")};
    // The first row is the later one here, so the ends are swapped. The total row has no date, so
    // the last row that counts is the payment before it.
    EXPECT_EQ(TextoRelatorioPagamentos(m, g, QString(), QDate(2026, 1, 1)), "31/01/2007-05/02/2007\r\n");
}

// A payment the list marks as not standing shows as listed and is left out of its date's
// sum, as the grid leaves it out of the total.
TEST_F(ListagemPagamentosTest, PagamentoMarcadoForaDaSomaDoDia) {
    // The template is put together by hand with only secao1, so the text holds little beyond the
    // payment rows and the day's sum.
    ModeloRelatorio m;
    m.secao1 = QStringLiteral("<#LANC#>|<#VAL#>|<#OBS#>\r\n");
    const CelulasGrade g = {linhaPagamento("10/05/2007", "R$ 100,00", "A", "CHEQUE", "1", "0"),
                            linhaPagamento("10/05/2007", "R$ 40,00 (ESTORNADO)", "B", "CHEQUE", "2", "0"),
                            linhaPagamento("10/05/2007", "R$ 7,50 (SEM LANÇAMENTO)", "C", "CHEQUE", "3", "0"),
                            totalPagamentos("R$ 100,00")};
    const QString t = TextoRelatorioPagamentos(m, g, QString(), QDate(2026, 1, 1));
    EXPECT_TRUE(t.contains(QStringLiteral("10/05/2007|R$ 40,00 (ESTORNADO)|\r\n"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QString::fromUtf8("10/05/2007|R$ 7,50 (SEM LANÇAMENTO)|\r\n"))) << t.toStdString();
    // The row with the day's sum reuses the payment markers: the date in bold under LANC, nothing
    // under VAL and the sum in bold under OBS, hence the two bars side by side.
    EXPECT_TRUE(t.contains(Negrito(QStringLiteral("10/05/2007")) + QStringLiteral("||") +
                           Negrito(QStringLiteral("R$ 100,00")) + QStringLiteral("\r\n")))
        << t.toStdString();
    // 140,00 would be 100,00 plus the first marked payment, and 147,50 would add the second one as
    // well.
    EXPECT_FALSE(t.contains(QStringLiteral("R$ 140,00"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("R$ 147,50"))) << t.toStdString();
}

// valor takes a decimal comma and must be a text Moeda::deTexto can read, since the result is
// dereferenced at once. The number, payee, note and back text stay at their defaults for the test
// to fill.
DadosCheque cheque(const char* valor, const QDate& data) {
    DadosCheque d;
    d.valor = *Moeda::deTexto(QString::fromLatin1(valor));
    d.emitido_em = data;
    d.conta = QStringLiteral("BANCO ALFA");
    d.cidade = QStringLiteral("Curitiba");
    return d;
}

TEST(ImpressaoChequeTest, PaginasDoCheque) {
    const QString modelo = lePagina(quelvar::teste::PastaModelos() + QStringLiteral("/Rel_impressao_cheques.html"));
    DadosCheque um = cheque("1", QDate(2007, 3, 5));
    // The trailing space and the markup characters in the payee match the row ChequeBanco inserts,
    // because both tests compare with the same expected page.
    um.numero_doc = QStringLiteral("000123 ");
    um.favorecido = QStringLiteral("JOÃO & FILHOS <LTDA>");
    EXPECT_EQ(TextoImpressaoCheque(modelo, um), dados("cheque_um_real.htm"));
    DadosCheque mil = cheque("1234,5", QDate(2026, 12, 31));
    mil.numero_doc = QStringLiteral("9");
    mil.favorecido = QStringLiteral("MARIA");
    mil.cidade = QStringLiteral("Porto Alegre");
    mil.conta = QStringLiteral("BANCO BETA");
    mil.observacao = QStringLiteral("ALUGUEL ");
    mil.verso = QStringLiteral("NOMINAL ");
    EXPECT_EQ(TextoImpressaoCheque(modelo, mil), dados("cheque_mil.htm"));
    // A short template shows the derived fields alone: 2,5 gains its second decimal, the amount is
    // spelled out, the day has no leading zero and the month is a name.
    const QString curto = QStringLiteral("<#VALORNUM#>|<#VALOREXT#>|<#DIA#>|<#MES#>|<#ANO#>");
    EXPECT_EQ(TextoImpressaoCheque(curto, cheque("2,5", QDate(2007, 3, 5))),
              QStringLiteral("2,50|Dois reais e Cinqüenta Centavos|5|Março|2007"));
}

class ChequeBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the statements below would still run.
        if (HasFatalFailure()) return;
        // LeDadosCheque and ImprimeCheque take no connection, so the global has to point at the
        // test database before they are called.
        quelvar::strConn = strConn();
        // creditos is emptied before contas because its rows carry a conta_id. Account 1 is left
        // in place and the test adds its own as 2.
        db::executar(strConn(), "DELETE FROM creditos");
        db::executar(strConn(), "DELETE FROM configs_empresa");
        db::executar(strConn(), "DELETE FROM contas WHERE conta_id > 1");
        db::executar(strConn(), "INSERT INTO contas (conta_id, nome, banco_cc) VALUES (2, 'BANCO ALFA', 1)");
        db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, cidade) VALUES (1, 'Curitiba')");
        // The note and back text columns are left out of the insert, so they are NULL in the row
        // the test reads.
        db::executar(strConn(), "INSERT INTO creditos (credito_id, historico_id, emitido_em, valor, conta_id, "
                                "numero_doc, favorecido) VALUES (41, 20, '2007-03-05', 1.0000, 2, '000123 ', "
                                "'JOÃO & FILHOS <LTDA>')");
    }
    PastasTeste pastas;
    PrompterRoteiro prompter;
    AbridorFalso abridor;
};

TEST_F(ChequeBanco, LeOPagamentoComNulosComoVazios) {
    const std::optional<DadosCheque> d = LeDadosCheque(41);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->observacao.isEmpty());
    EXPECT_TRUE(d->verso.isEmpty());
    EXPECT_EQ(d->cidade, "Curitiba");
    // Matching the page of the hand-filled cheque shows that the account's name and the city were
    // also picked up from their own tables.
    EXPECT_EQ(TextoImpressaoCheque(lePagina(quelvar::teste::PastaModelos() + QStringLiteral("/Rel_impressao_cheques.html")), *d),
              dados("cheque_um_real.htm"));
    EXPECT_FALSE(LeDadosCheque(42));
}

TEST_F(ChequeBanco, PagamentoInexistenteSemPagina) {
    // 42 has no row, so the one message is the whole outcome and nothing reaches the opener.
    ImprimeCheque(42);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, "Pagamento não encontrado.");
    EXPECT_TRUE(abridor.abertos.isEmpty());
}

}  // namespace
