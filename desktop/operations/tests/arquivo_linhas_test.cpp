/*
 * Tests how the title grid is saved and loaded again, through the registry key
 * kChaveUltimaPlanilha and through a semicolon-separated text file. A pricing pass
 * (CalculaPlanilha) leaves four columns of each row in the key, as a1, b1, c1, d1, a2 and so on,
 * with the row count in Rows. Carregaplan reads the key back when given "0", and otherwise reads
 * the file at the path it is given, which Salva_plan writes. The key outlives the grid that filled
 * it, so the order of passes, deletions and loads within a test decides what the next load finds.
 */
#include "arquivo_linhas.h"

#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "planilha_teste.h"
#include "precificacao.h"
#include "qt_gtest.h"
#include "registro.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class ArquivoLinhasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
    }
    // TaxasPadrao is global and outlives the fixture, so it is emptied here; rates set for one
    // test would otherwise price the next one.
    void TearDown() override { TaxasPadrao = {}; }

    // Three titles with drawees, the way the entry leaves them.
    static void tresTitulos(PlanilhaModelo& m) {
        preencherExemplo(m);
        // preencherExemplo has supplied row 1, so these two become rows 2 and 3, the row numbers
        // that the cells set below depend on.
        adicionarTitulo(m, baseExemplo().addDays(45), QStringLiteral("R$ 2.500,50"));
        adicionarTitulo(m, baseExemplo().addDays(60), QStringLiteral("R$ 731,07"));
        m.vg1().definirCelula(1, coluna::cnpj, "11222333000181");
        m.vg1().definirCelula(3, coluna::cnpj, "12345678909");
    }

    // A missing value and a stored empty one both read as an empty text here, so a test that must
    // tell them apart counts the key's values instead.
    QString ultima(const QString& nome) const { return GetString(HKEY_CURRENT_USER, kChaveUltimaPlanilha, nome); }

    // Gives 0 when the file cannot be examined, so a caller must rule out 0 before comparing two
    // results, or two failures would pass as "the same file".
    static ino_t inode(const QString& caminho) {
        struct stat st {};
        return ::stat(caminho.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    }

    PastasTeste pastas_;
    std::shared_ptr<FonteMemoria> fonte_ = std::make_shared<FonteMemoria>();
};

TEST_F(ArquivoLinhasTest, UltimaPlanilhaSalvaERestauradaPeloRegistro) {
    PlanilhaModelo m;
    tresTitulos(m);
    Precificacao(m, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
    EXPECT_EQ(ultima("Rows"), "3");
    EXPECT_EQ(ultima("a2"), "2");
    EXPECT_EQ(ultima("b3"), m.vg1().celula(3, coluna::venc));
    EXPECT_EQ(ultima("c2"), "R$ 2.500,50");
    EXPECT_EQ(ultima("d1"), "11222333000181");

    // The grid starts with a leftover row, so a load that appended would end with four rows, and
    // one that reused the row would keep "sobra".
    PlanilhaModelo outra;
    outra.vg1().adicionarLinha();
    outra.vg1().definirCelula(1, coluna::prazo, "sobra");
    Carregaplan(outra, "0");
    ASSERT_EQ(outra.vg1().linhas(), 3);
    for (int i = 1; i <= 3; ++i)
        for (int c = 1; c <= coluna::total; ++c) {
            // Only these four columns travel through the key; every other cell of a restored row
            // must come back empty.
            const bool salva = c == coluna::numero || c == coluna::venc || c == coluna::valor || c == coluna::cnpj;
            EXPECT_EQ(outra.vg1().celula(i, c), salva ? m.vg1().celula(i, c) : QString()) << i << "," << c;
        }
    // Priced again, the restored worksheet gives the same figures.
    preencherExemplo(outra);
    // preencherExemplo also puts its own title in the grid, so the saved rows are loaded once more
    // over it before pricing.
    Carregaplan(outra, "0");
    Precificacao(outra, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
    EXPECT_EQ(outra.texto(campo::tx_liquido), m.texto(campo::tx_liquido));
    EXPECT_EQ(outra.vg1().celula(2, coluna::liq), m.vg1().celula(2, coluna::liq));
}

TEST_F(ArquivoLinhasTest, PlanilhaMaisCurtaIgnoraValoresAntigos) {
    PlanilhaModelo m;
    tresTitulos(m);
    Precificacao motor(m, OpcoesPrecificacao::planilhamento(), fonte_);
    motor.CalculaPlanilha();
    // Removed from the end: with row 2 taken out first, the old row 3 would become row 2 and the
    // index 3 would no longer exist.
    m.vg1().removerLinha(3);
    m.vg1().removerLinha(2);
    motor.CalculaPlanilha();
    EXPECT_EQ(ultima("Rows"), "1");
    // The rows beyond the saved worksheet are gone from the key: Rows and row 1 remain.
    EXPECT_EQ(ultima("c3"), QString());
    EXPECT_EQ(ultima("a2"), QString());
    EXPECT_EQ(ultima("c1"), m.vg1().celula(1, coluna::valor));
    // Five values are Rows, a1, b1, c1 and d1. The count catches old entries that were blanked
    // instead of deleted, which the reads above cannot show.
    EXPECT_EQ(AbreChave(HKEY_CURRENT_USER, kChaveUltimaPlanilha).valores.size(), 5);
    PlanilhaModelo outra;
    Carregaplan(outra, "0");
    EXPECT_EQ(outra.vg1().linhas(), 1);
}

TEST_F(ArquivoLinhasTest, QuandoSalvaEQuandoPedeOutroPasse) {
    // `salva` is read off the key and `reprecifica` is what Checksum_plan returns; the two are
    // independent. A gross of R$ 11,00 against 4,00 + 6,00 is saved and also asks for another
    // pass, while 0,40 + 0,50 = 0,90 against R$ 5,00 is saved without one, because the total is
    // below R$ 1,00.
    const struct {
        const char* nome;
        const char* bruto;
        QStringList valores;
        bool salva;
        bool reprecifica;
    } casos[] = {
        {"bruto vazio", "", {"R$ 10,00"}, false, false},
        {"bruto numérico zero", "0", {"R$ 10,00"}, false, false},
        {"bruto em moeda que confere", "R$ 10,00", {"R$ 4,00", "R$ 6,00"}, true, false},
        {"bruto em moeda que não confere", "R$ 11,00", {"R$ 4,00", "R$ 6,00"}, true, true},
        {"bruto numérico positivo que confere", "10", {"R$ 10,00"}, true, false},
        // "0-5" is no number, so a negative plain gross does not stop the save.
        {"bruto numérico negativo", "-5", {"R$ 10,00"}, true, true},
        {"total abaixo de R$ 1,00", "R$ 5,00", {"R$ 0,40", "R$ 0,50"}, true, false},
        // Each value rounded to the cent: 1,01 + 0,01, where their sum would show 1,01.
        {"arredondado ao centavo", "R$ 1,02", {"1,005", "0,005"}, true, false},
        {"soma sem arredondar não confere", "R$ 1,01", {"1,005", "0,005"}, true, true},
        {"célula sem valor nada soma", "R$ 2,00", {"R$ 2,00", "abc"}, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this, the Rows left by an earlier case would make a case that saves nothing look
        // saved.
        DeleteKey(HKEY_CURRENT_USER, kChaveUltimaPlanilha);
        // A model without the money form on change, so that the gross keeps a plain text.
        PlanilhaModelo m(PlanilhaModelo::Janela::ResumoOperacao);
        m.definirTexto(campo::txBruto, QString::fromLatin1(c.bruto));
        for (const QString& v : c.valores) adicionarTitulo(m, baseExemplo(), v);
        EXPECT_EQ(Checksum_plan(m), c.reprecifica);
        EXPECT_EQ(!ultima("Rows").isEmpty(), c.salva);
    }
}

TEST_F(ArquivoLinhasTest, SemMudancaNadaSeRegrava) {
    PlanilhaModelo m;
    tresTitulos(m);
    Precificacao motor(m, OpcoesPrecificacao::planilhamento(), fonte_);
    motor.CalculaPlanilha();
    // Writing the registry replaces its file, which gives a new inode. An unchanged inode
    // therefore shows that no write took place, which comparing the contents could not, since a
    // rewrite of equal values leaves them equal.
    const ino_t antes = inode(ArquivoRegistro());
    ASSERT_NE(antes, 0u);
    motor.CalculaPlanilha();
    EXPECT_EQ(inode(ArquivoRegistro()), antes);
    // One changed cell: that value alone is written.
    m.vg1().definirCelula(2, coluna::cnpj, "99");
    motor.CalculaPlanilha();
    // Shows that the inode does move on a write; without this check the equality above would prove
    // little.
    EXPECT_NE(inode(ArquivoRegistro()), antes);
    EXPECT_EQ(ultima("d2"), "99");
}

TEST_F(ArquivoLinhasTest, F8ApagaAChaveEOPasseSeguinteDeixaUmaLinhaVazia) {
    PlanilhaModelo m;
    tresTitulos(m);
    Precificacao motor(m, OpcoesPrecificacao::planilhamento(), fonte_);
    motor.CalculaPlanilha();
    LimpaPlanilha(m);
    EXPECT_FALSE(AbreChave(HKEY_CURRENT_USER, kChaveUltimaPlanilha).existe);
    EXPECT_EQ(m.vg1().linhas(), 0);
    // Pricing the emptied grid saves one blank row, so Rows is "1" and not "0".
    motor.CalculaPlanilha();
    EXPECT_EQ(ultima("Rows"), "1");
    EXPECT_EQ(ultima("c1"), QString());
    EXPECT_EQ(ultima("c2"), QString());
}

TEST_F(ArquivoLinhasTest, ArquivoDeLinhasByteAByte) {
    PlanilhaModelo m;
    GradeTitulos& g = m.vg1();
    g.adicionarLinha();
    g.definirCelula(1, coluna::numero, "1");
    g.definirCelula(1, coluna::venc, "05/02/2025");
    g.definirCelula(1, coluna::valor, "R$ 10.000,00");
    g.definirCelula(1, coluna::cnpj, "11222333000181");
    g.definirCelula(1, coluna::prazo, "30");  // not written
    g.adicionarLinha();
    g.definirCelula(2, coluna::numero, "2º");  // CP1252: one byte, 0xBA
    g.adicionarLinha();                        // the empty row the entry keeps at the end
    const QString nome = pastas_.caminho("planilha.txt");
    {
        // The old content is longer than the new, so a save that did not truncate the file would
        // leave a tail and fail the byte comparison.
        QFile antigo(nome);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("conteudo antigo muito mais longo que o novo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    }
    ASSERT_TRUE(Salva_plan(m, nome));
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each row is four fields with three semicolons and CRLF. The empty last row is still written,
    // as ";;;", and that keeps the row count at 3 when the file is read back.
    const QByteArray esperado = QByteArray("1;05/02/2025;R$ 10.000,00;11222333000181\r\n") + "2\xBA;;;\r\n" + ";;;\r\n";
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, esperado);

    // F6 reads it back into columns 1, 2, 3 and 6, and F5 writes the same bytes again.
    PlanilhaModelo outra;
    ASSERT_TRUE(Carregaplan(outra, nome));
    ASSERT_EQ(outra.vg1().linhas(), 3);
    EXPECT_EQ(outra.vg1().celula(2, coluna::numero), "2º");
    EXPECT_EQ(outra.vg1().celula(1, coluna::cnpj), "11222333000181");
    EXPECT_EQ(outra.vg1().celula(1, coluna::prazo), QString());
    const QString copia = pastas_.caminho("copia.txt");
    ASSERT_TRUE(Salva_plan(outra, copia));
    QFile f2(copia);
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), bytes);
}

TEST_F(ArquivoLinhasTest, ArquivoIlegivelOuChaveAusente) {
    PlanilhaModelo m;
    tresTitulos(m);
    EXPECT_FALSE(Carregaplan(m, pastas_.caminho("nao_existe.txt")));
    // A file that cannot be read leaves the grid as it was, unlike a missing key, which empties it
    // and still returns true.
    EXPECT_EQ(m.vg1().linhas(), 3);
    // No key, or Rows that is no 16-bit number: an empty grid.
    for (const char* rows : {"", "abc", "40000"}) {
        DeleteKey(HKEY_CURRENT_USER, kChaveUltimaPlanilha);
        // For "" no Rows is written at all, which is the missing case. 40000 is a number but lies
        // above 32767, the signed 16-bit limit. The a1 saved next must not bring a row back by
        // itself.
        if (*rows) SaveString(HKEY_CURRENT_USER, kChaveUltimaPlanilha, "Rows", rows);
        SaveString(HKEY_CURRENT_USER, kChaveUltimaPlanilha, "a1", "1");
        EXPECT_TRUE(Carregaplan(m, "0"));
        EXPECT_EQ(m.vg1().linhas(), 0) << rows;
    }
    // A missing value leaves its cell empty.
    SaveString(HKEY_CURRENT_USER, kChaveUltimaPlanilha, "Rows", "2");
    // a1 is still there from the last turn of the loop, and a2 was never written, so row 1 has its
    // number and row 2 is blank.
    Carregaplan(m, "0");
    ASSERT_EQ(m.vg1().linhas(), 2);
    EXPECT_EQ(m.vg1().celula(1, coluna::numero), "1");
    EXPECT_EQ(m.vg1().celula(2, coluna::numero), QString());
}

}  // namespace
