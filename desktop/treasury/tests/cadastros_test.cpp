// The account register, history codes and categories, the account lists and the titles of
// an account, against the test database.
#include "cadastro_historicos.h"
#include "caixa_teste.h"
#include "qt_gtest.h"
#include "contas_correntes.h"
#include "contas_lista.h"
#include "historicos.h"
#include "titulos_conta.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Gives these tests a suite name of their own over the three accounts that CaixaBanco sets up.
class Cadastros : public CaixaBanco {};

// Joins text and id as "COFRE=3", so one comparison covers the wording, the id and the order of
// the entries.
QStringList textos(const QList<EntradaConta>& l) {
    QStringList r;
    for (const EntradaConta& e : l) r << e.texto + "=" + QString::number(e.conta_id);
    return r;
}

TEST_F(Cadastros, ListasDeContasComPrimeiraEntradaEFiltro) {
    // An agency without an account number: the entry must fall back to the bare name, as COFRE
    // does with a number and no agency.
    executa("INSERT INTO contas (conta_id, nome, ag, cc, banco_cc) VALUES (4, 'AGENCIA SO', '1', '', 1)");
    // The order ignores case: "Caixa Geral" comes before "COFRE", while a comparison by character
    // code would swap them.
    EXPECT_EQ(textos(CarregaListaContas(strConn())),
              (QStringList{"AGENCIA SO=4", "BANCO ALFA Ag: 0123 C/C: 4567=2", "Caixa Geral=1", "COFRE=3"}));
    // The extra entry takes id 0 and stays on top, outside the sorting. The filter leaves the two
    // accounts with banco_cc = 1.
    EXPECT_EQ(textos(CarregaListaContas(strConn(), QStringLiteral("Todas"), FiltroContas::ContaCorrente)),
              (QStringList{"Todas=0", "AGENCIA SO=4", "BANCO ALFA Ag: 0123 C/C: 4567=2"}));
}

TEST_F(Cadastros, ContaNovaGravaTresColunasEDepoisOsDados) {
    DadosConta soNome;
    soNome.nome = QStringLiteral("BANCO BETA");
    const qint64 id = InsereConta(strConn(), soNome, QDate(2026, 3, 2));
    // Ids 1 to 3 belong to the fixture's accounts.
    EXPECT_GT(id, 3);
    // CONCAT_WS skips nulls, so without IFNULL a null banco would vanish from the text instead of
    // showing as "nulo".
    EXPECT_EQ(escalar(QStringLiteral("SELECT CONCAT_WS('|', nome, data_criacao, desabilitada, IFNULL(banco, 'nulo'), "
                                     "cnab, banco_cc) FROM contas WHERE conta_id = ?"),
                      {id})
                  .toString(),
              "BANCO BETA|2026-03-02|0|nulo|0|0");
    // Set directly in the table, so that the different value passed to the save below would show
    // if it were written.
    executa("UPDATE contas SET cnab_pasta_rem = 'REM' WHERE conta_id = ?", {id});
    DadosConta d = *CarregaConta(strConn(), id);
    // The apostrophe checks that the name reaches the table as a value and does not break the
    // statement.
    d.nome = QStringLiteral("BANCO BETA'S");
    d.ag = QStringLiteral("0001");
    d.cc = QStringLiteral("2");
    d.banco_cc = true;
    d.cnab_pasta_rem = QStringLiteral("OUTRA");
    ModificaConta(strConn(), id, d);
    const DadosConta lido = *CarregaConta(strConn(), id);
    EXPECT_EQ(lido.nome, "BANCO BETA'S");
    EXPECT_TRUE(lido.banco_cc);
    EXPECT_FALSE(lido.cnab);
    EXPECT_EQ(lido.cnab_pasta_rem, "REM");  // not written by a save
    // An id with no row gives an empty optional, which is why the calls above may dereference
    // theirs only for an account known to exist.
    EXPECT_FALSE(CarregaConta(strConn(), 999).has_value());
}

// What was typed before the account existed is part of its row.
TEST_F(Cadastros, ContaNovaGuardaOQueFoiDigitadoAntes) {
    DadosConta d;
    d.nome = QStringLiteral("BANCO GAMA");
    d.banco = QStringLiteral("BRADESCO");
    d.banco_numero = QStringLiteral("237");
    d.ag = QStringLiteral("1234");
    d.cc = QStringLiteral("56789");
    d.banco_cc = true;
    const qint64 id = InsereConta(strConn(), d, QDate(2026, 3, 2));
    EXPECT_EQ(escalar(QStringLiteral("SELECT CONCAT_WS('|', nome, banco, banco_numero, ag, cc, cnab, banco_cc, "
                                     "data_criacao, desabilitada) FROM contas WHERE conta_id = ?"),
                      {id})
                  .toString(),
              "BANCO GAMA|BRADESCO|237|1234|56789|0|1|2026-03-02|0");
    // The agency and number given at insertion must reach the list text too. The filter keeps the
    // entries containing the name, so the fixture's accounts do not matter here.
    EXPECT_EQ(textos(CarregaListaContas(strConn())).filter("BANCO GAMA"),
              QStringList{QStringLiteral("BANCO GAMA Ag: 1234 C/C: 56789=%1").arg(id)});
}

TEST_F(Cadastros, CategoriaDeCincoRecusadaDeSeisAceitaECodigosComDebitoOuCredito) {
    // The seed has categories of its own, so the checks compare with this count and not with a
    // fixed number.
    const int antes = contagem("historico_cat");
    // "LUCRO" has five letters and is refused without a row; "LUCROS" has six and is the shortest
    // length accepted here.
    EXPECT_FALSE(InsereCategoria(strConn(), QStringLiteral("LUCRO")));
    EXPECT_EQ(contagem("historico_cat"), antes);
    EXPECT_TRUE(InsereCategoria(strConn(), QStringLiteral("LUCROS")));
    EXPECT_EQ(contagem("historico_cat"), antes + 1);
    // The category just inserted has the highest id.
    const qint64 cat = escalar(QStringLiteral("SELECT MAX(historico_cat_id) FROM historico_cat")).toLongLong();
    // The third argument is the debit or credit flag: 0 is listed as "(Débito)" and 1 as
    // "(Crédito)".
    InsereHistorico(strConn(), cat, 0, QStringLiteral("ALUGUEL"));
    InsereHistorico(strConn(), cat, 1, QStringLiteral("JUROS"));
    QStringList listados;
    for (const HistoricoCadastrado& h : CarregaHistoricosCadastro(strConn()))
        if (h.texto.startsWith("LUCROS")) listados << h.texto;
    EXPECT_EQ(listados, (QStringList{"LUCROS - ALUGUEL (Débito)", "LUCROS - JUROS (Crédito)"}));
}

// Works on plain strings, so it needs no database fixture. In the first case the history's leading
// "01" moves behind the category's "4.1" to form "4.1.01"; when either side lacks its code, the
// texts are joined unchanged as category, dash, history.
TEST(TextoHistorico, RegraDaListaDeEscolha) {
    const struct {
        const char* hist;
        const char* cat;
        const char* texto;
    } casos[] = {
        {"01ALUGUEL", "4.1DESPESAS", "4.1.01DESPESAS - ALUGUEL"},
        {"ALUGUEL", "4.1DESPESAS", "4.1DESPESAS - ALUGUEL"},
        {"01ALUGUEL", "AB", "AB - 01ALUGUEL"},  // a category too short for the code form
        {"01ALUGUEL", "", " - 01ALUGUEL"},
        {"1A", "OPERACIONAL", "OPERACIONAL - 1A"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoEntradaHistorico(QString::fromUtf8(c.hist), QString::fromUtf8(c.cat)), QString::fromUtf8(c.texto))
            << c.hist;
}

TEST_F(Cadastros, TitulosDeUmaContaDoMaisNovoParaOMaisAntigo) {
    // Title 12 belongs to account 3 and must stay out of the list. Title 11 has no transfer date,
    // which must come out as an empty cell.
    executa("INSERT INTO digitacao (digitacao_id, valor, vencimento, esp, operacao_id, baixado, data_tr, conta_id, cli_id) "
            "VALUES (10, 100.125, '2026-04-01', 2, 7, 0, '2026-03-01', 2, 1), (11, 50, '2026-05-01', 1, 8, 1, NULL, 2, 1), "
            "(12, 9, '2026-05-01', 1, 8, 0, NULL, 3, 1)");
    const QList<TituloConta> t = CarregaTitulosConta(strConn(), 2);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].digitacao_id, 11);
    EXPECT_EQ(t[0].celulas, (QStringList{"01/05/2026", "CHEQUE", "R$ 50,00", "8", "1", ""}));
    EXPECT_EQ(t[1].celulas, (QStringList{"01/04/2026", "DUPLICATA", "R$ 100,13", "7", "0", "01/03/2026"}));
    // Moeda counts ten-thousandths: 50.00 + 100.13 = 150.13, or 1501300. The value carried is thus
    // the rounded one of the cell, not 100.125.
    EXPECT_EQ(t[0].valor + t[1].valor, Moeda{1501300});
    EXPECT_TRUE(CarregaTitulosConta(strConn(), 1).isEmpty());
}

}  // namespace
