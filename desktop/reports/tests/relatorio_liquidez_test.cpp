// The liquidity of the operations of a period, on the test database: its own query, the
// template file, Relatorio.htm and the report opener, compared with golden pages.
#include "relatorio_liquidez.h"

#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace liquidez_teste {

// Header rows from the first section, every other row from the second, which also
// carries a plain "R$".
const QString kModelo = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H[<#OPER#>|<#CLIENT#>]\r\n"
    "<#ENDRECORD1#><#RECORD2#>D[<#CLIENT#>|<#TIT#>|<#VENC#>|<#E#>|<#SAC#>|<#VAL#>|R$]\r\n"
    "<#ENDRECORD2#>fim\r\n");

class Liquidez : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/relatorios/HTML")));
        QFile f(pastas_.caminho("programa/relatorios/HTML/") + kModeloLiquidez);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(kModelo));
        f.close();
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
        db::executar(strConn(), "DELETE FROM digitacao");
        db::executar(strConn(), "DELETE FROM operacao");
        db::executar(strConn(), "DELETE FROM clientes WHERE cli_id >= 9001");
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome) VALUES (9001, 'Cliente & Um'), (9002, 'Beta')");
    }
    void TearDown() override { IDR_EMPRESA.clear(); }

    void operacao(qint64 id, qint64 cli, const char* data, const char* bruto, int invalida = 0) {
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, bruto, invalida) VALUES (?, ?, ?, ?, ?)",
                     {id, cli, QString::fromLatin1(data), QString::fromLatin1(bruto), invalida});
    }
    void titulo(qint64 id, qint64 op, const char* docto, int esp, const char* valor, const char* venc, int baixado = 0,
                int excluido = 0) {
        db::executar(strConn(),
                     "INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, esp, valor, vencimento, baixado, "
                     "excluido) VALUES (?, ?, 9001, ?, ?, ?, ?, ?, ?)",
                     {id, op, QString::fromLatin1(docto), esp, QString::fromLatin1(valor), QString::fromLatin1(venc),
                      baixado, excluido});
    }
    QByteArray lido() const { return LeBytes(pastas_.caminho("data/Quelvar/Relatorio.htm")); }
    void confere(const QString& inicio, const QDate& fim, const char* ouro) {
        abridor_.abertos.clear();
        ImprimeLiquidez(strConn(), inicio, fim);
        EXPECT_EQ(lido(), Ouro(ouro)) << ouro;
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// Gross 1.000,00 with two open titles of 100,00: 80,00 % and 200,00 open.
TEST_F(Liquidez, UmaOperacao) {
    operacao(201, 9001, "2026-03-05", "1000");
    titulo(2011, 201, "X", 2, "100", "2026-04-10");
    titulo(2012, 201, "X", 2, "100", "2026-04-10");
    confere("01/03/2026", QDate(2026, 3, 31), "liquidez_uma.htm");
}

// Two operations: 500,00 open of 1.000,00 (one of its titles deleted, still listed) and,
// marked invalid, 100,00 of 1.000,00. A settled title, an operation with every title
// settled and one dated after the period stay out.
TEST_F(Liquidez, DuasOperacoesEAsQueFicamDeFora) {
    operacao(101, 9001, "2026-03-01", "1000");
    titulo(1011, 101, "A-1", 2, "250", "2026-04-01");
    titulo(1012, 101, "A-1", 2, "250", "2026-04-01", 0, 1);
    titulo(1013, 101, "A-3", 2, "500", "2026-04-20", 1);
    operacao(102, 9002, "2026-03-31", "1000", 1);
    titulo(1021, 102, "B-1", 3, "100", "2026-05-01");
    operacao(103, 9001, "2026-03-10", "800");
    titulo(1031, 103, "C-1", 1, "800", "2026-04-01", 1);
    operacao(104, 9002, "2026-04-01", "300");
    titulo(1041, 104, "D-1", 1, "300", "2026-05-01");
    confere("01/03/2026", QDate(2026, 3, 31), "liquidez_duas.htm");
    // The start as typed in six figures reads the same.
    confere("010326", QDate(2026, 3, 31), "liquidez_duas.htm");
}

TEST_F(Liquidez, PeriodoSemTituloEmAberto) {
    operacao(101, 9001, "2026-03-01", "1000");
    titulo(1011, 101, "A-1", 2, "250", "2026-04-01", 1);
    confere("01/03/2026", QDate(2026, 3, 31), "liquidez_vazio.htm");
}

// A first title of 0,00 leaves the open value at 0: the next title gets a header too. A
// gross value of 0 shows 0,00 with no division.
TEST_F(Liquidez, TituloZeroEBrutoZero) {
    operacao(105, 9002, "2026-03-02", "500");
    titulo(1051, 105, "Z", 4, "0", "2026-04-01");
    titulo(1052, 105, "Z", 4, "0", "2026-04-01");
    operacao(106, 9002, "2026-03-03", "0");
    titulo(1061, 106, "G", 9, "50", "2026-04-01");
    abridor_.abertos.clear();
    ImprimeLiquidez(strConn(), "01/03/2026", QDate(2026, 3, 31));
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray r = lido();
    EXPECT_EQ(r.count("H[<b>105</b>|<b>Beta</b>]"), 2) << r.toStdString();
    EXPECT_EQ(r.count("H[<b>106</b>|<b>Beta</b>]"), 1) << r.toStdString();
    EXPECT_TRUE(r.contains("D[|Z|01/04/2026|O||R$ 0,00|R$]"));
    // A kind without a letter leaves its cell empty, as the other rows' cells the title
    // row does not fill.
    EXPECT_TRUE(r.contains("D[|G|01/04/2026|||R$ 50,00|R$]"));
    // Nothing open in the first: no subtotal before the next operation's header.
    EXPECT_FALSE(r.contains("100,00 %"));
    EXPECT_TRUE(r.contains("D[|<b>Total</b>|<b>0,00 %</b>|||<b>R$ 50,00</b>|R$]"));
    EXPECT_TRUE(r.contains("D[<b>Total</b>||<b>90,00%</b>||<b>3 t\xedtulos</b>|<b>R$ 50,00</b>|R$]"));
}

// The shipped template, with every kind of row (two operations, a kind without a letter):
// no placeholder left, the total row's label and count and the title rows' cells shown.
TEST_F(Liquidez, ModeloInstaladoPreenchido) {
    const QString destino = pastas_.caminho("programa/relatorios/HTML/") + kModeloLiquidez;
    ASSERT_TRUE(QFile::remove(destino));
    ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + "/" + kModeloLiquidez, destino));
    operacao(101, 9001, "2026-03-01", "1000");
    titulo(1011, 101, "A-1", 2, "250", "2026-04-01");
    titulo(1012, 101, "A-2", 9, "250", "2026-04-02");
    operacao(102, 9002, "2026-03-31", "1000");
    titulo(1021, 102, "B-1", 3, "100", "2026-05-01");
    abridor_.abertos.clear();
    ImprimeLiquidez(strConn(), "01/03/2026", QDate(2026, 3, 31));
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray r = lido();
    EXPECT_FALSE(r.contains("<#")) << r.toStdString();
    EXPECT_EQ(r.count("\r\n"), r.count("\n"));
    for (const char* v : {"Firma &amp; Cia", "Opera\xe7\xe3o <b>101</b> &nbsp; <b>Cliente &amp; Um</b>", "<td>A-1</td>",
                          "<td>01/04/2026</td>", "<td>D</td>", "<td><b>50,00 %</b></td>", "<td><b>Total</b></td>",
                          "<td></td>", "<td><b>70,00%</b></td>", "<td><b>3 t\xedtulos</b></td>",
                          "<b>R$ 600,00</b>"})
        EXPECT_TRUE(r.contains(v)) << v;
    // The kind without a letter: an empty cell.
    EXPECT_TRUE(r.contains("<td>A-2</td><td>02/04/2026</td><td></td>")) << r.toStdString();
}

TEST_F(Liquidez, PeriodoInvalidoNaoDaRelatorio) {
    const struct {
        const char* inicio;
        QDate fim;
    } casos[] = {{"", QDate(2026, 3, 31)}, {"32/03/2026", QDate(2026, 3, 31)}, {"01/03/2026", QDate()}};
    QFile::remove(pastas_.caminho("data/Quelvar/Relatorio.htm"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicio);
        prompter_.mensagens.clear();
        ImprimeLiquidez(strConn(), QString::fromLatin1(c.inicio), c.fim);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Preencha o período da busca (Op. Realizada em / Até).");
    }
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(pastas_.caminho("data/Quelvar/Relatorio.htm")));
}

}  // namespace liquidez_teste
