// vxpdv with the Daruma stand-in: the listing, a whole sale through successive runs with what
// each call handed to the library, the judgement of failed calls, and the HTTP handlers in
// the host.
#include "host_teste.h"
#include "tarvos_host.h"
#include "url.h"
#include "vxpdv.h"
#include "vxpdv_teste.h"

#include <gtest/gtest.h>
#include <memory>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vxpdv_daruma_teste {

using vxpdv_teste::Execucao;

// The calls that judge every command (status and extended error) and the port set at start.
bool deJulgamento(const std::string& funcao) {
    // Whole names are compared. A leituraX run, for example, leaves the port, the command and the
    // status query in the journal, and only Daruma_FI_LeituraX passes this filter.
    return funcao == "Daruma_FI_RetornoImpressora" || funcao == "Daruma_FI_RetornaErroExtendido" ||
           funcao == "Daruma_Registry_Porta";
}

class Daruma : public ::testing::Test {
protected:
    // One run with the Daruma stand-in; the journal emptied before it.
    Execucao roda(std::vector<std::string> args) {
        // Without this the journal would still hold the calls of earlier runs, and comandos() and
        // todas() would mix them in.
        v_.limpaDiario();
        // The library goes in front, so the test's own options keep their order after it. args is
        // a copy, so the caller's list, such as a row of a table, is not changed.
        args.insert(args.begin(), {"-l", vxpdv_teste::biblioteca("daruma")});
        return v_.roda(args);
    }
    // The commands the run handed to the library, without the judging calls.
    std::vector<std::string> comandos() const {
        // The order of the journal is kept, so comparing with a list also checks the sequence of
        // the commands.
        std::vector<std::string> r;
        for (const auto& c : v_.diario())
            if (!deJulgamento(c.funcao)) r.push_back(c.texto());
        return r;
    }
    // Keeps the port and status calls too, for the tests that check when those are made.
    std::vector<std::string> todas() const { return v_.chamadas(); }

    vxpdv_teste::Vxpdv v_;
};

TEST_F(Daruma, HelpListsTheServicesAsTheGoldenText) {
    const Execucao r = roda({"-h"});
    EXPECT_EQ(r.codigo, 0);
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    // Has to stop the test: building a std::string from a null pointer is undefined.
    ASSERT_NE(fonte, nullptr);
    const std::string golden =
        conector_teste::leArquivo(std::string(fonte) + "/connectors/vxpdv/tests/golden/daruma_funcoes.txt");
    // An empty golden text would equal an empty listing and let the comparison pass for nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(r.saida, golden);
    // The first and the last hit at the same place mean that the service is not listed twice.
    EXPECT_EQ(r.saida.find("(cancelaCupom)"), r.saida.rfind("(cancelaCupom)"));
}

TEST_F(Daruma, ACallRunsTheServiceAndTheShortOptionFindsNoCall) {
    Execucao r = roda({"--call", "leituraX"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":1}\n");
    // The port goes to the library at start; each command is followed by the status query.
    EXPECT_EQ(todas(), (std::vector<std::string>{"Daruma_Registry_Porta(COM1)", "Daruma_FI_LeituraX()",
                                                 "Daruma_FI_RetornoImpressora()"}));

    // Exit code 11 means that no call could be run. Standard output stays empty, so a caller that
    // reads JSON gets no reply at all.
    r = roda({"-c", "leituraX"});
    EXPECT_EQ(r.codigo, 11);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(comandos(), std::vector<std::string>{});

    // A known name with a letter added must not match: service names are compared whole.
    r = roda({"--call", "leituraXY"});
    EXPECT_EQ(r.codigo, 11);
    EXPECT_EQ(comandos(), std::vector<std::string>{});

    // The option is named after the setting and replaces the default COM1 seen above.
    r = roda({"--PORTA", "COM3", "--call", "leituraX"});
    EXPECT_EQ(r.codigo, 0);
    // Guards the access to the first element below.
    ASSERT_FALSE(todas().empty());
    EXPECT_EQ(todas()[0], "Daruma_Registry_Porta(COM3)");
}

// A call that cannot run says why on standard error, naming the call; the library is asked nothing.
TEST_F(Daruma, AnUnknownCallOrATextThatIsNotJsonIsNamedOnStandardError) {
    // The usage text both JSON errors end with. The raw string keeps its quotes and braces as the
    // user sees them.
    const std::string forma = R"('{"name":"leituraX"}', ou com parametros )"
                              R"('{"name":"<FUNCAO>","parameters":{"<PARAMETRO>":"<VALOR>"}}')";
    // Starts with the quote that closes the name, so each expected message is the fixed opening,
    // the name and then this.
    const std::string desconhecida = "' (vxpdv --help lista as funcoes da biblioteca).\n";
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        std::string saida;
        std::string erros;
    };
    // The rows separate three failures of --json-call: text that does not parse, JSON without
    // "name", and a name the library lacks. Text in single quotes gets as far as the third, so it
    // is accepted as JSON. A list whose only call is unknown gives code 11, like a single unknown
    // call.
    const Caso casos[] = {
        {{"--call", "leituraY"}, 11, "", "vxpdv: funcao desconhecida: 'leituraY" + desconhecida},
        {{"--json-call", "leituraX"}, 11, "",
         "vxpdv: o texto de --json-call nao e JSON. Forma: --json-call " + forma + ".\n"},
        {{"--json-call", "{'name':'leituraY'}"}, 11, "", "vxpdv: funcao desconhecida: 'leituraY" + desconhecida},
        {{"--json-call", "[{'name':'leituraY'}]"}, 11, "", "vxpdv: funcao desconhecida: 'leituraY" + desconhecida},
        {{"--json-call", R"({"nome":"leituraX"})"}, 11, "",
         "vxpdv: --json-call pede um objeto JSON com \"name\" (ou uma lista deles): " + forma + ".\n"},
        {{"-c", "leituraX"}, 11, "",
         "vxpdv: nenhuma funcao pedida: use --call <FUNCAO> ou --json-call <JSON> (na forma longa, cada opcao seguida "
         "do seu valor).\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args[1]);
        const Execucao r = roda(c.args);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_EQ(r.saida, c.saida);
        EXPECT_EQ(r.erros, c.erros);
        // The judging calls are filtered out here, so a port set at start does not count as a
        // command.
        EXPECT_EQ(comandos(), std::vector<std::string>{});
    }
    // The JSON form runs; in a list, the calls that can run do and the others are named.
    Execucao r = roda({"--json-call", R"({"name":"leituraX"})"});
    // Unlike --call, the JSON form wraps the reply in an object that repeats the name.
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"name\":\"leituraX\",\"response\":{\"sucess\":1,\"return\":1}}\n");
    EXPECT_EQ(r.erros, "");
    // The unknown call gets no entry in the output list and is told only on standard error. One
    // call that runs is enough for exit code 0, so a caller must compare names, not positions.
    r = roda({"--json-call", R"([{"name":"leituraY"},{"name":"leituraX"}])"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "[{\"name\":\"leituraX\",\"response\":{\"sucess\":1,\"return\":1}}]\n");
    EXPECT_EQ(r.erros, "vxpdv: funcao desconhecida: 'leituraY" + desconhecida);
    // The journal was emptied before the last run, so this shows that the known call of the list
    // ran once.
    EXPECT_EQ(comandos(), std::vector<std::string>{"Daruma_FI_LeituraX()"});
}

// One run of the program: its arguments, the exact standard output with its newline, and the
// commands expected in the journal, in order.
struct Passo {
    std::vector<std::string> args;
    std::string saida;
    std::vector<std::string> comandos;
};

// The expected texts also fix the defaults. A sale without a rate goes out with "II", without a
// number of decimals with 2, and without a discount with $ and 0,00. Options the library call has
// no argument for, such as endereco2_consumidor and hverao_z, are accepted and dropped. "value" is
// a number for statusCupom but a string for numeroCupom, verificaZ and verificaX.
TEST_F(Daruma, AWholeSaleThroughSuccessiveRuns) {
    // The cut at 30 bytes falls inside "tradicional": "P", two bytes for the letter and "o" make
    // 4, " de queijo" 14, the tab 15, "mineiro " 23, and "tradici" 30.
    const std::string descricao = "P\xC3\xA3o de queijo\tmineiro tradicional grande";
    // Cut to 19 bytes on its way to the library, which leaves "Maria Aparecida dos".
    const std::string operador = "Maria Aparecida dos Santos";  // 26 characters
    // Longer than the 46 bytes that go to the library: the cut falls inside "autorizacao", after
    // "autoriz".
    const std::string descr1 = "Cartao de debito bandeira Elo aprovado autorizacao 123456";
    // The order of the rows matters, because each run starts from the printer state the one before
    // it left. The first opening gives 000001, the second finds that coupon open, cancels it and
    // gives 000002. The pending readings go from 1 to 0 only because reducaoZ or leituraX runs in
    // between. A row added or moved changes the coupon numbers and the status values after it.
    const std::vector<Passo> passos = {
        {{"--call", "abreCupom", "--cpf_cnpj_consumidor", "12345678909"},
         "{\"sucess\":1,\"return\":1,\"value\":\"000001\"}\n",
         {"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_AbreCupom(12345678909)", "Daruma_FI_NumeroCupom()"}},
        // A coupon left open is cancelled before the new one opens.
        {{"--call", "abreCupom"},
         "{\"sucess\":1,\"return\":1,\"value\":\"000002\"}\n",
         {"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_CancelaCupom()", "Daruma_FI_AbreCupom()",
          "Daruma_FI_NumeroCupom()"}},
        // 30 bytes of the description; the accented letter's two bytes and the tab as blanks.
        {{"--call", "vendeItem", "--codigo_item", "7891234", "--descricao_item", descricao, "--aliq_item", "F1",
          "--qtd_item", "2", "--preco_unit", "1,50"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_VendeItem(7891234|P  o de queijo mineiro tradici|F1|I|2|2|1,50|$|0,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "12", "--descricao_item", "Agua", "--qtd_item", "1", "--preco_unit",
          "3,00", "--qtd_casas_valor", "3", "--tipo_acrescimo_desconto", "%", "--valor_acrescimo_desconto", "10,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_VendeItem(12|Agua|II|I|1|3|3,00|%|10,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "13", "--descricao_item", "Suco", "--qtd_item", "1", "--preco_unit",
          "4,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_VendeItem(13|Suco|II|I|1|2|4,00|$|0,00)"}},
        {{"--call", "cancelaItem", "--numero_item", "1"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_CancelaItemGenerico(1)"}},
        {{"--call", "cancelaItem"}, "{\"sucess\":1,\"return\":1}\n", {"Daruma_FI_CancelaItemAnterior()"}},
        {{"--call", "formaPagamento", "--indice_pag", "3", "--valor_pag", "10,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_EfetuaFormaPagamento(3|10,00)"}},
        {{"--FORMAS_PAGAMENTO", "Dinheiro;Cheque", "--call", "formaPagamento", "--indice_pag", "4", "--valor_pag",
          "5,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_EfetuaFormaPagamento(2|5,00)"}},
        // No index: "Outros", sixth of the default list.
        {{"--call", "formaPagamento", "--valor_pag", "1,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_EfetuaFormaPagamento(6|1,00)"}},
        {{"--call", "formaPagamento", "--indice_pag", "1", "--valor_pag", "2,00", "--descr1_pag", descr1},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_EfetuaFormaPagamentoDescricaoForma(1|2,00|" + descr1.substr(0, 46) + ")"}},
        {{"--call", "iniciaFechaCupom", "--acrescimo_desconto", "A", "--valor_acrescimo_desconto", "1,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_IniciaFechamentoCupom(A|$|1,00)"}},
        {{"--call", "terminaFechaCupom", "--mensagem_cupom", "Obrigado e volte sempre"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_TerminaFechamentoCupom(Obrigado e volte sempre)"}},
        {{"--call", "statusCupom"}, "{\"sucess\":1,\"return\":1,\"value\":0}\n", {"Daruma_FI_StatusCupomFiscal()"}},
        {{"--call", "numeroCupom"},
         "{\"sucess\":1,\"return\":1,\"value\":\"000002\"}\n",
         {"Daruma_FI_NumeroCupom()"}},
        // Two more coupons, with the other closings.
        {{"--call", "abreCupom"},
         "{\"sucess\":1,\"return\":1,\"value\":\"000003\"}\n",
         {"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_AbreCupom()", "Daruma_FI_NumeroCupom()"}},
        {{"--call", "statusCupom"}, "{\"sucess\":1,\"return\":1,\"value\":1}\n", {"Daruma_FI_StatusCupomFiscal()"}},
        {{"--call", "fechaCupomResumido", "--forma_pagamento", "Cheque", "--mensagem_cupom", "Volte"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_FechaCupomResumido(Cheque|Volte)"}},
        {{"--call", "abreCupom"},
         "{\"sucess\":1,\"return\":1,\"value\":\"000004\"}\n",
         {"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_AbreCupom()", "Daruma_FI_NumeroCupom()"}},
        {{"--call", "defineConsumidor", "--nome_razao_consumidor", "Joao", "--endereco1_consumidor", "Rua A, 1",
          "--endereco2_consumidor", "Centro", "--cpf_cnpj_consumidor", "98765432100"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_IdentificaConsumidor(Joao|Rua A, 1|98765432100)"}},
        {{"--call", "fechaCupom", "--valor_pag", "20,00", "--mensagem_cupom", "Fim", "--indice_pag", "4"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_FechaCupom(Dinheiro|D|$|0,00|20,00|Fim)"}},
        {{"--call", "cancelaCupom"}, "{\"sucess\":1,\"return\":1}\n", {"Daruma_FI_CancelaCupom()"}},
        {{"--call", "sangria", "--valor_sangria", "50,00"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_Sangria(50,00)"}},
        {{"--call", "acionaGaveta"}, "{\"sucess\":1,\"return\":1}\n", {"Daruma_FI_AcionaGaveta()"}},
        {{"--call", "verificaZ"}, "{\"sucess\":1,\"return\":1,\"value\":\"1\"}\n", {"Daruma_FI_VerificaZPendente()"}},
        {{"--call", "reducaoZ", "--data_z", "15/12/26", "--hora_z", "23:10:00", "--hverao_z", "1"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_ReducaoZ(15/12/26|23:10:00)"}},
        {{"--call", "verificaZ"}, "{\"sucess\":1,\"return\":1,\"value\":\"0\"}\n", {"Daruma_FI_VerificaZPendente()"}},
        {{"--call", "verificaX"}, "{\"sucess\":1,\"return\":1,\"value\":\"1\"}\n", {"Daruma_FI_VerificaXPendente()"}},
        {{"--call", "leituraX"}, "{\"sucess\":1,\"return\":1}\n", {"Daruma_FI_LeituraX()"}},
        {{"--call", "verificaX"}, "{\"sucess\":1,\"return\":1,\"value\":\"0\"}\n", {"Daruma_FI_VerificaXPendente()"}},
        {{"--call", "defineOperador", "--nome_operador", operador},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_ProgramaOperador(" + operador.substr(0, 19) + ")"}},
        {{"--call", "defineFormasPagamento"},
         "{\"sucess\":1,\"return\":1}\n",
         {"Daruma_FI_ProgramaFormasPagamento(Dinheiro;Credito;Debito;Cheque;Ticket;Outros;Troca;a menor;a maior)"}},
    };
    for (const Passo& p : passos) {
        // The service name labels the step. It is the second argument when --call comes first, and
        // the fourth when an option and its value stand before it.
        SCOPED_TRACE(p.args[p.args[0] == "--call" ? 1 : 3]);
        const Execucao r = roda(p.args);
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.saida, p.saida);
        // Checks the library's side as well as the reply, since a wrong argument could still be
        // answered with success.
        EXPECT_EQ(comandos(), p.comandos);
    }
    const std::string log = v_.log();
    EXPECT_NE(log.find("|DARUMA| Define formas pagamento: "
                       "'Dinheiro;Credito;Debito;Cheque;Ticket;Outros;Troca;a menor;a maior'\n"),
              std::string::npos);
    // Every call of the sale succeeded: nothing judged a failure.
    EXPECT_EQ(log.find(" - Ack: "), std::string::npos) << log;
}

TEST_F(Daruma, AtLevelFiveTheCallsAreLoggedWithTheirParameters) {
    // A description is given, so the longer payment call is used. Index 2 is "Credito", second in
    // the default list, hence the converted index 2 in the log.
    const Execucao r = roda({"-v", "5", "--call", "formaPagamento", "--indice_pag", "2", "--descr1_pag", "Visa"});
    // Code 0 says that the service ran. Whether the printer accepted it is told by the reply.
    EXPECT_EQ(r.codigo, 0);
    const std::string log = v_.log();
    EXPECT_NE(log.find("|DARUMA| Indice convertido: 2\n"), std::string::npos) << log;
    // The call with a description is judged under the name of the simple payment call.
    EXPECT_NE(log.find("|VXPDV| Daruma_FI_EfetuaFormaPagamento\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("|VXPDV| Daruma_FI_EfetuaFormaPagamentoDescricaoForma\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| \t'descr1_pag':'Visa'\n"), std::string::npos) << log;

    // A service the first run did not use, so its name cannot be found in lines left by that run.
    // Without -v 5 the call goes unlogged.
    roda({"--call", "leituraX"});
    EXPECT_EQ(v_.log().find("|VXPDV| Daruma_FI_LeituraX\n"), std::string::npos);
}

struct Falha {
    const char* nome;
    std::string roteiro;
    std::vector<std::string> args;
    std::string saida;
    std::string linhaLog;  // "" when no judgement line is due
    // True when the communication message is due, both on standard error and in the log.
    bool comunicacao;
};

TEST_F(Daruma, FailedCallsAnswerTheirCodeAndLogThePrintersError) {
    const std::vector<Falha> falhas = {
        {"extended error 999", "Daruma_FI_LeituraX retorno=0 erro=999\n", {"--call", "leituraX"},
         "{\"sucess\":0,\"return\":0}\n",
         "|DARUMA| Daruma_FI_LeituraX - Ack: 6, ST1: 0, ST2: 0 - \"Impressora nao responde.\".\n", false},
        {"code not in the table", "Daruma_FI_Sangria retorno=-1 erro=9\nDaruma_FI_RetornoImpressora ack=21 st1=128 st2=4\n",
         {"--call", "sangria", "--valor_sangria", "1,00"}, "{\"sucess\":0,\"return\":-1}\n",
         "|DARUMA| Daruma_FI_Sangria - Ack: 21, ST1: 128, ST2: 4 - \"Erro desconhecido.\".\n", false},
        {"the printer's own refusal", "", {"--call", "vendeItem", "--codigo_item", "1"},
         "{\"sucess\":0,\"return\":0}\n",
         "|DARUMA| Daruma_FI_VendeItem - Ack: 6, ST1: 0, ST2: 0 - \"Documento não foi aberto\".\n", false},
        // The status query fails: the call's own result stands.
        {"status query fails", "Daruma_FI_RetornoImpressora retorno=0\n", {"--call", "acionaGaveta"},
         "{\"sucess\":1,\"return\":1}\n", "", true},
        {"status query and call fail", "Daruma_FI_RetornoImpressora retorno=0\nDaruma_FI_ReducaoZ retorno=0 erro=22\n",
         {"--call", "reducaoZ"}, "{\"sucess\":0,\"return\":0}\n",
         "|DARUMA| Daruma_FI_ReducaoZ - Ack: 6, ST1: 0, ST2: 0 - \"Cupom de Redução Z já foi emitido. IF inoperante "
         "até 0:00h do próximo dia\".\n",
         true},
    };
    for (const Falha& f : falhas) {
        SCOPED_TRACE(f.nome);
        // Takes away the script of the row before, so that no answer left in it reaches this run.
        std::filesystem::remove(v_.em("roteiro.txt"));
        // The log is searched whole, also for lines that must be missing, so it has to hold this
        // row only. The folder is made again for the run to write in.
        std::filesystem::remove_all(v_.em("log"));
        std::filesystem::create_directory(v_.em("log"));
        v_.roteiro(f.roteiro);
        const Execucao r = roda(f.args);
        // A refusal by the printer does not change the exit code; it shows only in "sucess" and
        // "return".
        EXPECT_EQ(r.codigo, 0);
        EXPECT_EQ(r.saida, f.saida);
        const std::string log = v_.log();
        if (f.linhaLog.empty())
            EXPECT_EQ(log.find(" - Ack: "), std::string::npos) << log;
        else
            EXPECT_NE(log.find(f.linhaLog), std::string::npos) << log;
        const std::string comunicacao = "Falha de comunicacao com a impressora.\n";
        // Comparing the two truth values checks both ways: the message must be there when due and
        // missing when not.
        EXPECT_EQ(r.erros.find(comunicacao) != std::string::npos, f.comunicacao) << r.erros;
        EXPECT_EQ(log.find(": " + comunicacao) != std::string::npos, f.comunicacao) << log;
        // The extended error is asked only after a failed call.
        int erros = 0;
        // Each comparison adds 0 or 1, so this counts the queries for the extended error in this
        // run's journal.
        for (const auto& c : v_.diario()) erros += c.funcao == "Daruma_FI_RetornaErroExtendido";
        // An empty linhaLog marks the row whose command succeeded, so no query is expected there.
        // A failed command asks once, not more.
        EXPECT_EQ(erros, f.linhaLog.empty() ? 0 : 1);
    }
}

// The printer refuses a sale of no quantity or no price with its own codes.
TEST_F(Daruma, ASaleWithoutQuantityOrPriceIsRefused) {
    // A coupon must be open first, or every sale below would be refused for that reason and not
    // for its fields.
    roda({"--call", "abreCupom"});
    struct Venda {
        const char* qtd;
        const char* preco;
        std::string saida;
        std::string linhaLog;
    };
    // An empty field and a zero one are refused with different messages, and "00" counts as zero
    // just like "0". The last row marks the limit: a price of 0,00 is accepted, and only an empty
    // price is refused.
    const Venda vendas[] = {
        {"", "1,00", "{\"sucess\":0,\"return\":0}\n", "\"Campo obrigatório em branco\""},
        {"0", "1,00", "{\"sucess\":0,\"return\":0}\n", "\"Foi encontrado um campo em zero\""},
        {"00", "1,00", "{\"sucess\":0,\"return\":0}\n", "\"Foi encontrado um campo em zero\""},
        {"1", "", "{\"sucess\":0,\"return\":0}\n", "\"Campo obrigatório em branco\""},
        {"2", "0,00", "{\"sucess\":1,\"return\":1}\n", ""},
    };
    for (const Venda& v : vendas) {
        SCOPED_TRACE(std::string(v.qtd) + " / " + v.preco);
        // Starts each sale with an empty log; otherwise the lines of the refused sales would break
        // the last row, which expects none.
        std::filesystem::remove_all(v_.em("log"));
        std::filesystem::create_directory(v_.em("log"));
        const Execucao r = roda({"--call", "vendeItem", "--codigo_item", "1", "--descricao_item", "Pao", "--qtd_item",
                                 v.qtd, "--preco_unit", v.preco});
        EXPECT_EQ(r.saida, v.saida);
        const std::string log = v_.log();
        if (v.linhaLog.empty())
            EXPECT_EQ(log.find(" - Ack: "), std::string::npos) << log;
        else
            EXPECT_NE(log.find("|DARUMA| Daruma_FI_VendeItem - Ack: 6, ST1: 0, ST2: 0 - " + v.linhaLog + ".\n"),
                      std::string::npos)
                << log;
    }
}

TEST_F(Daruma, OpeningGoesOnWhenTheStatusOrTheCancellationFails) {
    // Leaves coupon 000001 open for the next run to find.
    roda({"--call", "abreCupom"});
    // The scripted failure keeps the coupon open, so the opening that follows is bound to be
    // refused.
    v_.roteiro("Daruma_FI_CancelaCupom retorno=0 erro=12\n");
    // The run goes on to AbreCupom and then still asks for the number, so a failed opening also
    // carries a "value": that of the coupon already open.
    Execucao r = roda({"--call", "abreCupom", "--cpf_cnpj_consumidor", "1"});
    // The stand-in refuses a second coupon while the first is open: the opening's code is the reply.
    EXPECT_EQ(r.saida, "{\"sucess\":0,\"return\":0,\"value\":\"000001\"}\n");
    EXPECT_EQ(comandos(), (std::vector<std::string>{"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_CancelaCupom()",
                                                    "Daruma_FI_AbreCupom(1)", "Daruma_FI_NumeroCupom()"}));
    // The cancellation is not judged; the refused opening is.
    EXPECT_EQ(v_.log().find("Daruma_FI_CancelaCupom - Ack"), std::string::npos);
    EXPECT_NE(v_.log().find("Daruma_FI_AbreCupom - Ack: 6, ST1: 0, ST2: 0 - \"Documento já aberto\".\n"),
              std::string::npos);

    // No failure is scripted for this cancellation, so the coupon really closes and the opening
    // below can succeed.
    roda({"--call", "cancelaCupom"});
    // With the status unknown no cancellation is tried: the run goes straight to the opening.
    v_.roteiro("Daruma_FI_StatusCupomFiscal retorno=0 erro=999\n");
    r = roda({"--call", "abreCupom"});
    // The number is 000002, so the opening refused earlier did not use one up.
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":1,\"value\":\"000002\"}\n");
    EXPECT_EQ(comandos(), (std::vector<std::string>{"Daruma_FI_StatusCupomFiscal()", "Daruma_FI_AbreCupom()",
                                                    "Daruma_FI_NumeroCupom()"}));
    // Unlike the failed cancellation, a failed status query is judged and logged, even though the
    // reply reports success.
    EXPECT_NE(v_.log().find("|DARUMA| Daruma_FI_StatusCupomFiscal - Ack: 6, ST1: 0, ST2: 0 - \"Impressora nao "
                            "responde.\".\n"),
              std::string::npos);
}

// The host serving the module "vxpdv" with the Daruma stand-in, behind its login.
class DarumaNoHospedeiro : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are copied by value up to the one with a null name, because starting the module
        // changes fi_config for the whole test process.
        for (const vx_getopt_entry* e = fi_config; e->name; ++e) configOriginal_.push_back(*e);
        std::filesystem::create_directory("conf");
        // Written before the host starts. The temporary stream closes with the statement, so the
        // file is complete by then.
        std::ofstream("conf/vxpdv.ini") << "LIB=" << vxpdv_teste::biblioteca("daruma") << "\nPRINTER="
                                        << v_.em("impressora.txt") << "\nVERBOSITY=4\n";
        // Makes the printer's file empty, so that what is read from it later came from the
        // handlers.
        std::ofstream(v_.em("impressora.txt"));
        opcoes_ = std::make_unique<conector_teste::OpcoesHost>(v_.em("www"));
        host_ = tarvos_host_start(opcoes_->dados(), modulos_);
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // host_ for null.
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        // The host stops first, so that no handler is still using the table or the services while
        // they are put back.
        if (host_) tarvos_host_stop(host_);
        vx_getopt_release(fi_config);  // the module's copies go before the rows are put back
        // The rows go back by position, each to the place it was copied from.
        for (size_t i = 0; i < configOriginal_.size(); ++i) fi_config[i] = configOriginal_[i];
        // Leaves no service table behind for the tests that follow in this process.
        fi_context.services = nullptr;
    }
    // campos is a flat list of names and values in turn, such as {"call", "numeroCupom"}. When it
    // is empty the parameters travel in the address itself. The port is asked of the running host.
    std::string pagina(const std::string& caminho, bool login, std::vector<std::string> campos = {}) {
        const std::string porta = std::to_string(tarvos_host_port(host_));
        return conector_teste::paginaComLogin("http://127.0.0.1:" + porta + "/vxpdv/" + caminho, login,
                                              std::move(campos));
    }

    // Declared first, so it is destroyed last: its folder outlives the options, which point into
    // it.
    vxpdv_teste::Vxpdv v_;
    // The row of nulls ends the list of modules.
    const tarvos_module_entry modulos_[2] = {{"vxpdv", vxpdv_tarvos_init, vxpdv_tarvos_finalize},
                                             {nullptr, nullptr, nullptr}};
    std::vector<vx_getopt_entry> configOriginal_;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes_;
    // Stays null until the host has started.
    tarvos_host* host_ = nullptr;
};

TEST_F(DarumaNoHospedeiro, HandlersAnswerTheServicesBehindTheLogin) {
    EXPECT_EQ(pagina("call_FI?call=leituraX", false), "Nao Autorizado.\n");
    EXPECT_EQ(pagina("call_NF?text=Recibo", false), "Nao Autorizado.\n");
    // The host may have called the library for other reasons at start, so only the refused command
    // is looked for.
    for (const auto& c : v_.diario()) EXPECT_NE(c.funcao, "Daruma_FI_LeituraX");

    // vezes=2 makes the scripted number serve two calls, one for each of the two requests below.
    v_.roteiro("Daruma_FI_NumeroCupom texto=000123 vezes=2\n");
    // The page gives only the "value" of the reply, as JSON, so a string keeps its quotes.
    // call_FIJS puts the same text in an assignment a script can run.
    EXPECT_EQ(pagina("call_FI", true, {"call", "numeroCupom"}), "\"000123\"");
    EXPECT_EQ(pagina("call_FIJS?call=numeroCupom", true), "RET_SERVER = \"000123\";\n");
    // A service without a "value" answers its return code.
    EXPECT_EQ(pagina("call_FI?call=leituraX", true), "1");
    v_.roteiro("Daruma_FI_LeituraX retorno=0 erro=999\n");
    EXPECT_EQ(pagina("call_FI?call=leituraX", true), "0");
    // Scripted again, since the answer above was used up by one call.
    v_.roteiro("Daruma_FI_LeituraX retorno=0 erro=999\n");
    EXPECT_EQ(pagina("call_FIJS?call=leituraX", true), "RET_SERVER = 0;\n");
    // A service the table lacks.
    EXPECT_EQ(pagina("call_FI?call=leituraXY", true), "0");
    EXPECT_NE(v_.log().find("|DARUMA| Daruma_FI_LeituraX - Ack: 6, ST1: 0, ST2: 0 - \"Impressora nao responde.\".\n"),
              std::string::npos);

    // A form's fields reach the library as given.
    v_.limpaDiario();
    EXPECT_EQ(pagina("call_FI", true, {"call", "sangria", "valor_sangria", "12,34"}), "1");
    // All the calls are gathered, not just the first, so a command sent twice would show.
    std::vector<std::string> sangrias;
    for (const auto& c : v_.diario())
        if (c.funcao == "Daruma_FI_Sangria") sangrias.push_back(c.texto());
    EXPECT_EQ(sangrias, std::vector<std::string>{"Daruma_FI_Sangria(12,34)"});

    const std::string regua = "#########################################\n";
    // The address is decoded before printing: %20 becomes a blank. The page shows the text between
    // two rules.
    EXPECT_EQ(pagina("call_NF?text=Recibo%20n%201", true), regua + "Recibo n 1\n" + regua);
    // The printer gets the bare text, without the rules or a line end. It lands in the file named
    // by PRINTER in the module's configuration.
    EXPECT_EQ(conector_teste::leArquivo(v_.em("impressora.txt")), "Recibo n 1");
}

}  // namespace vxpdv_daruma_teste
