// vxpdv with the Bematech stand-in: the listing, a whole sale through successive runs as the
// printer's library receives it, and the failures as the log reports them.
#include "vxpdv_teste.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vxpdv_bematech_teste {

using vxpdv_teste::Execucao;

// A run of vxpdv with the Bematech stand-in, its journal cleared before.
class Bematech : public vxpdv_teste::Vxpdv {
public:
    // The journal is emptied first, so what a test reads afterwards belongs to this run alone. The
    // library option goes in front, and callers pass only what differs.
    Execucao chama(std::vector<std::string> args) const {
        limpaDiario();
        args.insert(args.begin(), {"-l", vxpdv_teste::biblioteca("bematech")});
        return roda(args);
    }
    // The calls of the services: the journal without the port opening of the start-up and
    // the status query after each judged call.
    std::vector<std::string> pedidos() const {
        // Suits tests that care about what a service asked for. Those that check the exact
        // sequence, port opening and status queries included, read chamadas instead.
        std::vector<std::string> r;
        for (const auto& c : diario())
            if (c.funcao != "Bematech_FI_AbrePortaSerial" && c.funcao != "Bematech_FI_RetornoImpressora")
                r.push_back(c.texto());
        return r;
    }
};

std::string golden(const std::string& nome) {
    // Without the variable the path is relative to the working folder, so the tests then have to
    // run from the source root.
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return conector_teste::leArquivo(std::string(fonte ? fonte : ".") + "/connectors/vxpdv/tests/golden/" + nome);
}

int ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
}

TEST(VxpdvBematech, TheListingIsTheServiceTableByteForByte) {
    Bematech b;
    const auto r = b.chama({"-h"});
    EXPECT_EQ(r.codigo, 0);
    const std::string esperado = golden("bematech_funcoes.txt");
    // Stops the test if the expected listing came back empty; otherwise an empty output would pass
    // the comparison below.
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(r.saida, esperado);
    // Checks that this service is listed once, not repeated.
    EXPECT_EQ(ocorrencias(r.saida, "(cancelaCupom)"), 1);
    // Every name of the table loaded, the port opened at start-up.
    EXPECT_NE(b.log().find("Funcao: 'Bematech_FI_AbrePortaSerial' OK\n"), std::string::npos);
    EXPECT_NE(b.log().find("|BEMATECH| Porta OK.\n"), std::string::npos);
    // Listing the services must not run one: the start-up opens the port and nothing else reaches
    // the library.
    EXPECT_EQ(b.chamadas(), std::vector<std::string>{"Bematech_FI_AbrePortaSerial()"});
}

TEST(VxpdvBematech, APortThatDoesNotOpenIsLoggedAndTheServicesStillRun) {
    Bematech b;
    // The script line is used up by the one port opening of this run; the reading that follows has
    // no script and answers 1.
    b.roteiro("Bematech_FI_AbrePortaSerial retorno=-5\n");
    const auto r = b.chama({"--call", "leituraX"});
    // Neither the exit code nor the answer shows the failed opening. It is visible only in the
    // log.
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":1}\n");
    EXPECT_NE(b.log().find("|BEMATECH| Erro ao tentar abrir porta (-5) - Falha de inicializacao.\n"),
              std::string::npos)
        << b.log();
    EXPECT_EQ(b.log().find("Porta OK."), std::string::npos);
    // The service's call still reached the library, in spite of the failed port.
    EXPECT_EQ(b.pedidos(), std::vector<std::string>{"Bematech_FI_LeituraX()"});
}

// Each judged call is followed by the status query; the cancellation of a coupon left open is not.
TEST(VxpdvBematech, OpeningWhileACouponIsOpenCancelsItFirstAndAnswersTheNewNumber) {
    Bematech b;
    // The first run leaves its coupon open in the saved printer state, which is the situation the
    // second run needs.
    auto r = b.chama({"--call", "abreCupom", "--cpf_cnpj_consumidor", "12345678909"});
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":1,\"value\":\"000001\"}\n");
    EXPECT_EQ(b.chamadas(), (std::vector<std::string>{
                                "Bematech_FI_AbrePortaSerial()",
                                "Bematech_FI_FlagsFiscais()",
                                "Bematech_FI_RetornoImpressora()",
                                "Bematech_FI_AbreCupom(12345678909)",
                                "Bematech_FI_RetornoImpressora()",
                                "Bematech_FI_NumeroCupom()",
                                "Bematech_FI_RetornoImpressora()",
                            }));
    // The flags now show an open coupon, so a cancellation goes in between. Without a consumer
    // document the opening call carries no argument, and the cancelled number is not used again.
    r = b.chama({"--call", "abreCupom"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":1,\"value\":\"000002\"}\n");
    EXPECT_EQ(b.chamadas(), (std::vector<std::string>{
                                "Bematech_FI_AbrePortaSerial()",
                                "Bematech_FI_FlagsFiscais()",
                                "Bematech_FI_RetornoImpressora()",
                                "Bematech_FI_CancelaCupom()",
                                "Bematech_FI_AbreCupom()",
                                "Bematech_FI_RetornoImpressora()",
                                "Bematech_FI_NumeroCupom()",
                                "Bematech_FI_RetornoImpressora()",
                            }));
}

// One run of the program: its arguments, the exact output expected, and the library calls that
// pedidos should give back.
struct Passo {
    std::vector<std::string> args;
    std::string saida;
    std::vector<std::string> pedidos;
};

// The value is put in as raw JSON, so a text must bring its own quotes: ok("0") gives a number,
// ok("\"000001\"") a string. An empty value leaves the field out.
std::string ok(const std::string& valor = "") {
    return "{\"sucess\":1,\"return\":1" + (valor.empty() ? "" : ",\"value\":" + valor) + "}\n";
}

TEST(VxpdvBematech, AWholeSaleThroughSuccessiveRuns) {
    // Counting digits make the place of a cut visible: the 40 characters end up as 29 in an item
    // description, and the 80 below as 78 in a payment description.
    const std::string quarenta = "0123456789012345678901234567890123456789";
    const std::string oitenta = quarenta + quarenta;
    // The order matters, because each step works on the printer as the previous ones left it. The
    // item steps cover the tax codes: none given and I1 both reach the library as II, F1 as FF, N1
    // as NN, and 1800 unchanged. The payment steps cover the form by index, 2 giving Credito and
    // 12 Outros, by name, and by neither, which gives Dinheiro.
    const std::vector<Passo> passos = {
        {{"--call", "statusCupom"}, ok("0"), {"Bematech_FI_FlagsFiscais()"}},
        {{"--call", "abreCupom", "--cpf_cnpj_consumidor", "12345678909", "--nome_razao_consumidor", "Maria"},
         ok("\"000001\""),
         {"Bematech_FI_FlagsFiscais()", "Bematech_FI_AbreCupom(12345678909)", "Bematech_FI_NumeroCupom()"}},
        {{"--call", "statusCupom"}, ok("1"), {"Bematech_FI_FlagsFiscais()"}},
        // Cut to 29 bytes, then the accented letters' bytes and the tab made blanks.
        {{"--call", "vendeItem", "--codigo_item", "789", "--descricao_item",
          "A\xC3\xA7" "a\xC3\xAD\tna tigela com granola e banana",
          "--qtd_item", "2", "--preco_unit", "3,50"},
         ok(),
         {"Bematech_FI_VendeItem(789|A  a   na tigela com granola |II|I|2|2|3,50|$|0,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "790", "--descricao_item", quarenta, "--aliq_item", "F1",
          "--tipo_qtd_item", "F", "--qtd_item", "1,5", "--qtd_casas_valor", "3", "--preco_unit", "10,000",
          "--tipo_acrescimo_desconto", "%", "--valor_acrescimo_desconto", "1,00"},
         ok(),
         {"Bematech_FI_VendeItem(790|01234567890123456789012345678|FF|F|1,5|3|10,000|%|1,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "791", "--descricao_item", "Suco", "--aliq_item", "1800",
          "--qtd_item", "1", "--preco_unit", "4,00"},
         ok(),
         {"Bematech_FI_VendeItem(791|Suco|1800|I|1|2|4,00|$|0,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "792", "--descricao_item", "Agua", "--aliq_item", "N1",
          "--qtd_item", "1", "--preco_unit", "2,00"},
         ok(),
         {"Bematech_FI_VendeItem(792|Agua|NN|I|1|2|2,00|$|0,00)"}},
        {{"--call", "vendeItem", "--codigo_item", "793", "--descricao_item", "Pao", "--aliq_item", "I1",
          "--qtd_item", "1", "--preco_unit", "1,00"},
         ok(),
         {"Bematech_FI_VendeItem(793|Pao|II|I|1|2|1,00|$|0,00)"}},
        {{"--call", "cancelaItem", "--numero_item", "2"}, ok(), {"Bematech_FI_CancelaItemGenerico(2)"}},
        {{"--call", "cancelaItem"}, ok(), {"Bematech_FI_CancelaItemAnterior()"}},
        {{"--call", "iniciaFechaCupom", "--acrescimo_desconto", "D", "--tipo_acrescimo_desconto", "%",
          "--valor_acrescimo_desconto", "5,00"},
         ok(),
         {"Bematech_FI_IniciaFechamentoCupom(D|%|5,00)"}},
        {{"--call", "formaPagamento", "--indice_pag", "2", "--valor_pag", "10,00"},
         ok(),
         {"Bematech_FI_EfetuaFormaPagamento(Credito|10,00)"}},
        {{"--call", "formaPagamento", "--indice_pag", "12", "--valor_pag", "1,00"},
         ok(),
         {"Bematech_FI_EfetuaFormaPagamento(Outros|1,00)"}},
        {{"--call", "formaPagamento", "--valor_pag", "2,00"},
         ok(),
         {"Bematech_FI_EfetuaFormaPagamento(Dinheiro|2,00)"}},
        {{"--call", "formaPagamento", "--forma_pagamento", "Cheque", "--valor_pag", "3,00", "--descr1_pag", oitenta},
         ok(),
         {"Bematech_FI_EfetuaFormaPagamentoDescricaoForma(Cheque|3,00|" + oitenta.substr(0, 78) + ")"}},
        {{"--call", "terminaFechaCupom", "--mensagem_cupom", "Obrigado"},
         ok(),
         {"Bematech_FI_TerminaFechamentoCupom(Obrigado)"}},
        {{"--call", "statusCupom"}, ok("0"), {"Bematech_FI_FlagsFiscais()"}},
        // A closed coupon is not cancelled before the next one opens.
        {{"--call", "abreCupom"}, ok("\"000002\""),
         {"Bematech_FI_FlagsFiscais()", "Bematech_FI_AbreCupom()", "Bematech_FI_NumeroCupom()"}},
        {{"--call", "vendeItem", "--codigo_item", "794", "--descricao_item", "Cafe", "--qtd_item", "1",
          "--preco_unit", "5,00"},
         ok(),
         {"Bematech_FI_VendeItem(794|Cafe|II|I|1|2|5,00|$|0,00)"}},
        {{"--call", "fechaCupomResumido", "--forma_pagamento", "Debito", "--mensagem_cupom", "Volte sempre"},
         ok(),
         {"Bematech_FI_FechaCupomResumido(Debito|Volte sempre)"}},
        {{"--call", "cancelaCupom"}, ok(), {"Bematech_FI_CancelaCupom()"}},
        {{"--call", "sangria", "--valor_sangria", "50,00"}, ok(), {"Bematech_FI_Sangria(50,00)"}},
        {{"--call", "acionaGaveta"}, ok(), {"Bematech_FI_AcionaGaveta()"}},
        {{"--call", "numeroCupom"}, ok("\"000002\""), {"Bematech_FI_NumeroCupom()"}},
        {{"--call", "leituraX"}, ok(), {"Bematech_FI_LeituraX()"}},
        {{"--call", "verificaZ"}, ok("0"), {"Bematech_FI_FlagsFiscais()"}},
        {{"--call", "reducaoZ", "--data_z", "15/12/26", "--hora_z", "23:59:00", "--hverao_z", "1"},
         ok(),
         {"Bematech_FI_ReducaoZ(15/12/26|23:59:00)"}},
        // No library call: fixed answers.
        {{"--call", "verificaX"}, "{\"sucess\":0}\n", {}},
        {{"--call", "defineOperador", "--nome_operador", "Operador de caixa numero um"}, "{\"sucess\":1}\n", {}},
    };
    // Made once, outside the loop, so that all the steps share one simulated printer. A new one
    // for each step would lose the open coupon and its number.
    Bematech b;
    for (const auto& p : passos) {
        // The arguments after the service come in pairs, so a list longer than two has at least
        // four entries and the index 3 is valid. The first pair tells apart steps that call the
        // same service.
        SCOPED_TRACE(p.args[1] + (p.args.size() > 2 ? " " + p.args[2] + " " + p.args[3] : ""));
        const auto r = b.chama(p.args);
        // The exit code is 0 also for verificaX, whose answer says sucess 0.
        EXPECT_EQ(r.codigo, 0);
        EXPECT_EQ(r.saida, p.saida);
        EXPECT_EQ(b.pedidos(), p.pedidos);
    }
    // The status line is expected only for failed calls, so a sale without failures must leave
    // none in the log.
    EXPECT_EQ(b.log().find("Ack:"), std::string::npos) << b.log();
}

// A pending Z reduction shows in the flags, refuses a new coupon and is cleared by the reduction.
TEST(VxpdvBematech, APendingReductionZIsReadFromTheFlags) {
    Bematech b;
    b.roteiro("Bematech_FI_AbrePortaSerial z_pendente=1\n");
    EXPECT_EQ(b.chama({"--call", "verificaZ"}).saida, ok("1"));
    // Both answers come from the same flags call; the pending reduction must not be taken for an
    // open coupon.
    EXPECT_EQ(b.chama({"--call", "statusCupom"}).saida, ok("0"));
    // The refusal keeps its own code in the answer, and the number that follows is still asked
    // for: no coupon was opened yet, hence 000000.
    EXPECT_EQ(b.chama({"--call", "abreCupom"}).saida, "{\"sucess\":0,\"return\":-27,\"value\":\"000000\"}\n");
    EXPECT_NE(b.log().find("|BEMATECH| Bematech_FI_AbreCupom: Status da impressora diferente de 6,0,0 (ACK, ST1 e "
                           "ST2).\n"),
              std::string::npos);
    EXPECT_EQ(b.chama({"--call", "reducaoZ"}).saida, ok());
    // Date and time were not given and reach the library as two empty arguments.
    EXPECT_EQ(b.pedidos(), std::vector<std::string>{"Bematech_FI_ReducaoZ(|)"});
    // Closes the circle: the reduction itself cleared the condition, with no new script line.
    EXPECT_EQ(b.chama({"--call", "verificaZ"}).saida, ok("0"));
}

// A code that the scripted call returns, and how the log should explain it.
struct Falha {
    int codigo;
    std::string linha;  // after "|BEMATECH| Bematech_FI_LeituraX"; empty for none
};

TEST(VxpdvBematech, AFailedCallAnswersItsCodeAndLogsTheStatusAndTheCodesLine) {
    // The last case is a code without an explanation of its own: it is still answered and its
    // status logged, but no text follows.
    const std::vector<Falha> falhas = {
        {-4, ": O arquivo de inicialização BemaFI32.ini não foi encontrado.\n"},
        {0, ": Erro comunicacao.\n"},
        {-2, ": Parametro invalido.\n"},
        {-5, ": Erro ao abrir porta.\n"},
        {-27, ": Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).\n"},
        {-8, ""},
    };
    // One fragment of each explanation. Counting them all shows that the right line appeared and
    // also that no other did.
    const std::vector<std::string> textos = {"BemaFI32.ini", "Erro comunicacao", "Parametro invalido",
                                             "Erro ao abrir porta", "diferente de 6,0,0"};
    for (const auto& f : falhas) {
        SCOPED_TRACE(f.codigo);
        // A new one for each case, so the counts below see the log of a single failure.
        Bematech b;
        b.roteiro("Bematech_FI_LeituraX retorno=" + std::to_string(f.codigo) + "\n");
        const auto r = b.chama({"--call", "leituraX"});
        // A failed service does not fail the program: the code travels in the JSON and the exit
        // code stays 0.
        EXPECT_EQ(r.codigo, 0);
        EXPECT_EQ(r.saida, "{\"sucess\":0,\"return\":" + std::to_string(f.codigo) + "}\n");
        const std::string log = b.log();
        // The status query after the failure has no script here and answers 6, 0, 0, which also
        // means that the communication line checked further down must be absent.
        EXPECT_EQ(ocorrencias(log, "|BEMATECH| Bematech_FI_LeituraX - Ack: 6, ST1: 0, ST2: 0.\n"), 1) << log;
        int linhas = 0;
        for (const auto& t : textos) linhas += ocorrencias(log, t);
        if (f.linha.empty()) {
            // Covers the code without a text: none of the known explanations may be used for it.
            EXPECT_EQ(linhas, 0) << log;
        } else {
            EXPECT_EQ(linhas, 1) << log;
            // The count proves a single explanation, this search that it is the whole expected
            // line with the function's name in front.
            EXPECT_NE(log.find("|BEMATECH| Bematech_FI_LeituraX" + f.linha), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Falha de comunicacao"), std::string::npos);
    }
}

// A pair of scripted answers, the service's own and the status query's, with the verdict expected
// from the two together.
struct Status {
    int retorno;
    std::string palavras;  // ack= st1= st2= of the status query
    bool falhaComunicacao;
};

// The printer is unreachable when a failed call's status has no ACK and both status bytes set.
TEST(VxpdvBematech, AFailedStatusQueryLogsTheCommunicationLine) {
    // The first case meets every condition. Each of the others changes just one: the first status
    // byte is zero, the acknowledgement is 6, or the call itself succeeded.
    const std::vector<Status> casos = {
        {0, "ack=21 st1=128 st2=64", true},
        {0, "ack=21 st1=0 st2=64", false},
        {0, "ack=6 st1=128 st2=64", false},
        {1, "ack=21 st1=128 st2=64", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.retorno) + " " + c.palavras);
        Bematech b;
        // Two script lines in one file. Each is taken by the function it names, so the first sets
        // the result of the call and the second the status read after it.
        b.roteiro("Bematech_FI_AcionaGaveta retorno=" + std::to_string(c.retorno) + "\nBematech_FI_RetornoImpressora " +
                  c.palavras + "\n");
        const auto r = b.chama({"--call", "acionaGaveta"});
        // The cases use only 0 and 1 as return codes, so the same number serves for both fields of
        // the answer.
        EXPECT_EQ(r.saida, "{\"sucess\":" + std::to_string(c.retorno) + ",\"return\":" + std::to_string(c.retorno) +
                               "}\n");
        const std::string log = b.log();
        const std::string linha = "Falha de comunicacao com a impressora.\n";
        EXPECT_EQ(ocorrencias(log, linha), c.falhaComunicacao ? 1 : 0) << log;
        // The line goes to the error output as well as to the log, the same number of times.
        EXPECT_EQ(ocorrencias(r.erros, linha), c.falhaComunicacao ? 1 : 0) << r.erros;
        // The success case is left out, since the status line is expected after failures only.
        if (c.retorno != 1) {
            // Cuts the number out of the case's text: in "ack=21 st1=128 st2=64" the blank is at
            // 6, so two characters from position 4 give 21.
            const std::string ack =
                "|BEMATECH| Bematech_FI_AcionaGaveta - Ack: " + c.palavras.substr(4, c.palavras.find(' ') - 4);
            EXPECT_NE(log.find(ack), std::string::npos) << log;
        }
    }
}

TEST(VxpdvBematech, AtLevelFiveEachJudgedCallIsLoggedWithItsParameters) {
    Bematech b;
    // Only the amount is given on the command line. The number of decimal places checked at the
    // end is filled in by the program, and the log shows it too.
    const auto r = b.chama({"-v", "5", "--call", "sangria", "--valor_sangria", "12,34"});
    EXPECT_EQ(r.saida, ok());
    const std::string log = b.log();
    EXPECT_NE(log.find("|VXPDV| Bematech_FI_Sangria\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| \t'valor_sangria':'12,34'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| \t'qtd_casas_valor':'2'\n"), std::string::npos) << log;
}

// Daruma is tried first: its table fails at the missing name, is cleared and its library let go.
TEST(VxpdvBematech, TheDarumaNamesLessOnePlusEveryBematechNameAreTakenAsBematech) {
    Bematech b;
    const std::string lib = vxpdv_teste::biblioteca("daruma_bematech");
    // Uses roda directly, because chama would put the plain Bematech library in front.
    auto r = b.roda({"-l", lib, "-h"});
    EXPECT_EQ(r.codigo, 0);
    // The same listing as with the plain library shows which maker was chosen in the end.
    EXPECT_EQ(r.saida, golden("bematech_funcoes.txt"));
    const std::string log = b.log();
    // These two lines show the attempt on the first table: one name loads, and a missing one ends
    // it.
    EXPECT_NE(log.find("Funcao: 'Daruma_FI_EnviarTextoCNF' OK\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Erro ao tentar carregar funcao: 'Daruma_FI_ProgramaOperador'.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|BEMATECH| Porta OK.\n"), std::string::npos) << log;
    // The listing run has already journaled its port opening, and roda does not go through chama,
    // so the journal is cleared by hand to hold only the next run.
    b.limpaDiario();
    r = b.roda({"-l", lib, "--call", "leituraX"});
    EXPECT_EQ(r.saida, ok());
    // Nothing of Daruma's start-up ran.
    EXPECT_EQ(b.chamadas(), (std::vector<std::string>{"Bematech_FI_AbrePortaSerial()", "Bematech_FI_LeituraX()",
                                                      "Bematech_FI_RetornoImpressora()"}));
}

}  // namespace vxpdv_bematech_teste
