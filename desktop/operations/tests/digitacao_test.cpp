// Title entry without its window: loading an operation, the typed totals and list, the
// completion question and the order-number matching.
#include "digitacao.h"

#include "digitacao_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Adds nothing to DigitacaoBanco but a suite name. The inherited SetUp empties the operation and
// title tables and zeroes the IDR_ globals before each test.
class DigitacaoTest : public DigitacaoBanco {};

TEST_F(DigitacaoTest, LoadingShowsThePricedFiguresAndSetsTheOperationGlobals) {
    // criaOperacao stores the total as given and does not add up the rows, so both must be kept in
    // step: 1000 + 234.56 + 500 = 1734.56.
    const qint64 op = criaOperacao(2,
                                   {{1, QDate(2026, 4, 10), 1000, kDelta},
                                    {2, QDate(2026, 4, 20), 234.56, kMaria},
                                    {3, QDate(2026, 5, 4), 500, 0}},
                                   1734.56, 32.5);
    const OperacaoDigitacao o = LeOperacao(strConn(), op);
    EXPECT_EQ(o.lbqtdtit, "3");
    EXPECT_EQ(o.lbpmc, "32,5");
    EXPECT_EQ(o.lbtotal_faturado, "R$ 1.734,56");
    EXPECT_EQ(o.lb_cliente, "DISTRIBUIDORA BETA S/A");
    EXPECT_EQ(o.cli_id, 2);
    // Loading has a side effect: besides returning the figures, it sets the globals that SetUp had
    // zeroed.
    EXPECT_EQ(IDR_OPERACAO, op);
    EXPECT_EQ(IDR_PLANILHA, o.planilha_id);
    EXPECT_EQ(IDR_CLIENTE_OPERACAO, 2);
    // Compared with the table itself, because the global and the returned field could agree on a
    // wrong number.
    EXPECT_EQ(o.planilha_id, valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong());
}

TEST_F(DigitacaoTest, AnOperationWithoutRowsKeepsTheDefaultFigures) {
    // SetUp emptied the operacao table, so this number matches nothing. The operation global still
    // takes the number asked for, while the client stays 0.
    const OperacaoDigitacao o = LeOperacao(strConn(), 987654);
    EXPECT_EQ(o.planilha_id, 0);
    EXPECT_EQ(o.lbqtdtit, "0");
    EXPECT_EQ(o.lbtotal_faturado, "R$ 0");
    EXPECT_EQ(o.lb_cliente, "");
    EXPECT_EQ(IDR_OPERACAO, 987654);
    EXPECT_EQ(IDR_CLIENTE_OPERACAO, 0);
}

TEST_F(DigitacaoTest, TheLateInterestRateIsShownWithADecimalComma) {
    // The setting may hold a point or a comma and outer blanks. An empty setting stays empty and
    // does not become "0".
    const struct {
        const char* config;
        const char* mora;
    } casos[] = {{"2.5", "2,5"}, {"2,5", "2,5"}, {"5", "5"}, {"", ""}, {" 1.25 ", "1,25"}};
    for (const auto& c : casos) EXPECT_EQ(MoraDaConfiguracao(c.config), c.mora) << c.config;
    EXPECT_EQ(MoraPadrao(strConn()), "5");  // the demo's configs_taxas.mora
    // The rate changes between two calls, so a value remembered from the first read would fail
    // here.
    executa("UPDATE configs_taxas SET mora = 1.75 WHERE configs_taxas_id = 1");
    EXPECT_EQ(MoraPadrao(strConn()), "1,75");
}

TEST_F(DigitacaoTest, TotalsCountEveryTitleAndSubtractCustody) {
    const qint64 op = criaOperacao(1, {{1, QDate(2026, 4, 10), 1000, kDelta}}, 1000);
    // With no titles the value is a bare "0", while LeOperacao's default is "R$ 0".
    // PerguntaConclusao has to read both forms as zero.
    EXPECT_EQ(LeTotais(strConn(), op).lbqtd, "0");
    EXPECT_EQ(LeTotais(strConn(), op).lbvalor, "0");

    titulo(op, kDelta, 1000, 200);
    titulo(op, 199999999999, 10.05);  // drawee not on file: counted, not listed
    // The amount singles out the second title. Its two flags must not take it out of the totals.
    executa("UPDATE digitacao SET baixado = 1, excluido = 1 WHERE valor = 10.05");
    const qint64 outra = criaOperacao(1, {}, 0);
    titulo(outra, kDelta, 5000);
    const TotaisDigitados t = LeTotais(strConn(), op);
    EXPECT_EQ(t.lbqtd, "2");
    // Custody comes off title by title: 1000 - 200 + 10.05 = 810.05. The 5000 belongs to the other
    // operation and stays out.
    EXPECT_EQ(t.lbvalor, "R$ 810,05");
    EXPECT_EQ(LeTitulosDigitados(strConn(), op).size(), 1);
}

TEST_F(DigitacaoTest, TheListIsNewestFirstWithTheKindsTwoLetters) {
    const qint64 op = criaOperacao(1, {}, 0);
    const struct {
        int esp;
        const char* sigla;
    } especies[] = {{1, "CH"}, {2, "DU"}, {3, "NO"}, {4, "OU"}, {9, ""}};
    QList<qint64> ids;
    for (int n = 0; n < 5; ++n)
        ids << titulo(op, kMaria, 100 + n, 0, especies[n].esp, QStringLiteral("D%1").arg(n), n + 1,
                      QDate(2026, 4, 1 + n));
    const QList<TituloListado> l = LeTitulosDigitados(strConn(), op);
    ASSERT_EQ(l.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Newest first turns the order of insertion round: row 0 is the title made with n = 4,
        // whose kind 9 has no letters, and row 4 is the one made with n = 0.
        const int origem = 4 - i;
        EXPECT_EQ(l[i].digitacao_id, ids[origem]);
        EXPECT_EQ(l[i].esp, especies[origem].sigla);
        EXPECT_EQ(l[i].numero, QString::number(origem + 1));
        EXPECT_EQ(l[i].docto, QStringLiteral("D%1").arg(origem));
    }
    EXPECT_EQ(l[4].valor, "R$ 100,00");
    EXPECT_EQ(l[4].venc, "01/04/2026");
    EXPECT_EQ(l[4].sacado, "MARIA OLIVEIRA");
}

TEST_F(DigitacaoTest, LaterLoadsListOnlyTheTitlesSavedSince) {
    const qint64 op = criaOperacao(1, {}, 0);
    const qint64 a = titulo(op, kMaria, 10);
    // The object remembers between calls what it has already listed, so the same one must serve
    // the whole sequence below.
    CargaDigitacao carga(op);
    auto r = carga.carrega(strConn());
    EXPECT_TRUE(r.completa);
    ASSERT_EQ(r.novos.size(), 1);
    EXPECT_EQ(r.novos[0].digitacao_id, a);

    const qint64 b = titulo(op, kMaria, 20);
    const qint64 c = titulo(op, kDelta, 30, 5);
    r = carga.carrega(strConn());
    EXPECT_FALSE(r.completa);
    ASSERT_EQ(r.novos.size(), 2);
    EXPECT_EQ(r.novos[0].digitacao_id, c);
    EXPECT_EQ(r.novos[1].digitacao_id, b);
    // The rows are just the new ones, but the totals still cover the whole operation: 10 + 20 +
    // (30 - 5) = 55.
    EXPECT_EQ(r.totais.lbqtd, "3");
    EXPECT_EQ(r.totais.lbvalor, "R$ 55,00");

    EXPECT_TRUE(carga.carrega(strConn()).novos.isEmpty());
    // Forgets what was listed, so the next load is complete again and returns the three titles,
    // old ones included.
    carga.reinicia();
    r = carga.carrega(strConn());
    EXPECT_TRUE(r.completa);
    EXPECT_EQ(r.novos.size(), 3);
}

TEST_F(DigitacaoTest, TheCompletionQuestionComesOnlyWhenTheCountsAgree) {
    const char* const iguais = "Os Valores e a quantidade dos títulos coincide, finalizar?";
    const char* const diferentes = "A quantidade dos títulos coincide, porém os valores não. Finalizar?";
    // Counts decide first: when they differ there is no question, even with equal values. The
    // values then choose between the two texts and are compared as amounts in cents, so "R$ 0"
    // equals "0". Rounding 1,75495 once gives 1,75, whereas going through 1,7550 would give 1,76.
    const struct {
        const char *qtdtit, *qtd, *total, *valor, *pergunta;
    } casos[] = {
        {"3", "3", "R$ 1.734,56", "R$ 1.734,56", iguais},
        {"3", "3", "R$ 1.734,56", "R$ 1.734,55", diferentes},
        {"3", "3", "R$ 1.734,56", "R$ 1.734,57", diferentes},
        {"3", "2", "R$ 1.734,56", "R$ 1.734,56", nullptr},
        {"1", "0", "R$ 0", "0", nullptr},
        {"0", "0", "R$ 0", "0", iguais},
        {"2", "2", "1,75495", "R$ 1,75", iguais},  // to the cent once, not through 1,7550
        {"2", "2", "1,755", "R$ 1,75", diferentes},
    };
    for (const auto& c : casos) {
        // Messages pile up in the prompter, so without this the count of one below would fail from
        // the second question on.
        p_.mensagens.clear();
        // Empties the queue before filling it, so the answer left over from a case without a
        // question does not reach the next one.
        responde({Resposta::No});
        const Conclusao r = PerguntaConclusao(c.qtdtit, c.qtd, c.total, c.valor);
        if (!c.pergunta) {
            EXPECT_EQ(r, Conclusao::SemPergunta) << c.qtd << " " << c.valor;
            EXPECT_TRUE(p_.mensagens.isEmpty());
            continue;
        }
        EXPECT_EQ(r, Conclusao::Nao);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, QString::fromUtf8(c.pergunta)) << c.valor;
        EXPECT_EQ(p_.mensagens[0].titulo, "Concluir Digitação");
        EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    }
    responde({Resposta::Yes});
    EXPECT_EQ(PerguntaConclusao("2", "2", "R$ 10,00", "R$ 10,00"), Conclusao::Sim);
}

TEST_F(DigitacaoTest, OrderMatchingProposesThePricedRow) {
    const qint64 op = criaOperacao(1,
                                   {{1, QDate(2026, 4, 10), 1000, kDelta},
                                    {2, QDate(2026, 4, 20), 1234.5, 0},
                                    {3, QDate(2026, 5, 4), 500, 10}},
                                   2734.5);
    // criaOperacao writes the tables but leaves the globals alone, so the worksheet number is read
    // back from the operation.
    const qint64 planilha = IDR_PLANILHA = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong();
    // Takes order number 1, which is why "1" gives JaDigitada below although a priced row 1
    // exists: typed titles win over priced ones.
    titulo(op, kDelta, 1000, 0, 2, "NF1", 1);
    using Tipo = ConfereOrdemResultado::Tipo;
    const struct {
        const char* ordem;
        Tipo tipo;
        const char *cpfcnpj, *valor, *venc;
    } casos[] = {
        {"", Tipo::Vazia, "", "", ""},
        {"0", Tipo::Nada, "", "", ""},
        {"00", Tipo::Nada, "", "", ""},
        {"1", Tipo::JaDigitada, "", "", ""},
        {"2", Tipo::Planilhado, "", "R$ 1.234,50", "20/04/2026"},
        {"3", Tipo::Planilhado, "", "R$ 500,00", "04/05/2026"},  // a stored "10" is no document
        {"9", Tipo::Nada, "", "", ""},
    };
    for (const auto& c : casos) {
        const ConfereOrdemResultado r = ConfereOrdem(strConn(), c.ordem, op, planilha);
        EXPECT_EQ(r.tipo, c.tipo) << c.ordem;
        // Outside Planilhado the proposed fields stay empty, so tipo has to be looked at before
        // they are used.
        EXPECT_EQ(r.titulo.cpfcnpj, c.cpfcnpj) << c.ordem;
        EXPECT_EQ(r.titulo.valor, c.valor) << c.ordem;
        EXPECT_EQ(r.titulo.vencimento, c.venc) << c.ordem;
    }
    // The same order number in another operation is free.
    const qint64 outra = criaOperacao(1, {{1, QDate(2026, 4, 10), 77, kMaria}}, 77);
    const qint64 planilha2 = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {outra}).toLongLong();
    const ConfereOrdemResultado r = ConfereOrdem(strConn(), "1", outra, planilha2);
    EXPECT_EQ(r.tipo, Tipo::Planilhado);
    // The stored number 198765432100 carries a 1 in front of the document, which is dropped for
    // display.
    EXPECT_EQ(r.titulo.cpfcnpj, "98765432100");
    EXPECT_EQ(r.titulo.valor, "R$ 77,00");
    // Matching only reports its result; the questions and the warning come from separate
    // functions.
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(DigitacaoTest, TheMatchingsQuestionsAndWarning) {
    // Answers are handed out in order, so this list must follow the calls below: No to viewing,
    // Yes to the value, No to the due date.
    responde({Resposta::No, Resposta::Yes, Resposta::No, Resposta::Yes});
    EXPECT_FALSE(PerguntaVerPlanilhados());
    EXPECT_TRUE(ConfirmaValorPlanilhado("R$ 1.234,50"));
    EXPECT_FALSE(ConfirmaVencimentoPlanilhado("20/04/2026"));
    AvisaOrdemJaDigitada();
    const struct {
        const char *texto, *titulo;
        Botoes botoes;
        Icone icone;
    } esperadas[] = {
        {"Deseja visualizar os títulos planilhados?", "Visualizar", Botoes::YesNo, Icone::Pergunta},
        {"O Valor do Título é de: R$ 1.234,50?", "Confirmação", Botoes::YesNo, Icone::Pergunta},
        {"O VENCIMENTO do Título é: 20/04/2026?", "Confirmação", Botoes::YesNo, Icone::Pergunta},
        {"Este número de ordem já foi digitado", "Atenção", Botoes::Ok, Icone::Exclamacao},
    };
    // Stops the test before the loop can index past the recorded messages.
    ASSERT_EQ(p_.mensagens.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p_.mensagens[i].texto, QString::fromUtf8(esperadas[i].texto));
        EXPECT_EQ(p_.mensagens[i].titulo, QString::fromUtf8(esperadas[i].titulo));
        EXPECT_EQ(p_.mensagens[i].botoes, esperadas[i].botoes);
        EXPECT_EQ(p_.mensagens[i].icone, esperadas[i].icone);
    }
}

}  // namespace
