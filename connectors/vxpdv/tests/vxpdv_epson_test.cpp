// The Epson services through the real program and the stand-in Epson library: the listing,
// a whole sale over successive runs, failures, the state decoding and the payment table.
#include "vxpdv_teste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vxpdv_epson_teste {

using vxpdv_teste::Execucao;
using vxpdv_teste::Vxpdv;

// The whole reply of a service that succeeded and has no value to give. Tests compare it by
// equality, so the closing newline counts; services that answer a number or a status add a "value"
// field and are written out in full.
const char* const kOk = "{\"sucess\":1,\"return\":0}\n";

std::string epson() { return vxpdv_teste::biblioteca("epson"); }

// One run of a service with the Epson library; the journal holds only this run's calls.
Execucao chama(const Vxpdv& v, const std::string& servico, std::vector<std::string> params = {}) {
    // The journal alone is emptied. The log and the printer's state go on from the run before, so
    // coupon numbers keep rising on the same Vxpdv and a test that needs the log of one run must
    // cut it out itself.
    v.limpaDiario();
    std::vector<std::string> args = {"-l", epson(), "--call", servico};
    args.insert(args.end(), params.begin(), params.end());
    return v.roda(args);
}

// The journal without the state reads that follow every call and the port check.
std::vector<std::string> comandos(const Vxpdv& v) {
    std::vector<std::string> r;
    // The match is on the exact text of a call, so reads of the coupon state and the opening of
    // port and day stay in the result. A test about the port check or the state reads has to
    // compare v.chamadas() instead.
    for (const auto& c : v.chamadas())
        if (c != "EPSON_Obter_Estado_Impressora()" && c != "EPSON_Serial_Obter_Estado_Com()") r.push_back(c);
    return r;
}

// Counts matches that do not overlap, since the search goes on after the end of each one. parte
// must not be empty: the position would then stop advancing and the loop would not end.
size_t ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + parte.size())) ++n;
    return n;
}

using Lista = std::vector<std::string>;

TEST(VxpdvEpson, ListingMatchesTheServiceTableByteForByte) {
    Vxpdv v;
    const auto r = v.roda({"-l", epson(), "-h"});
    EXPECT_EQ(r.codigo, 0);
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    // Stops the test before a null pointer reaches the std::string built below. The variable has
    // to hold the root of the source tree.
    ASSERT_NE(fonte, nullptr);
    const std::string golden =
        conector_teste::leArquivo(std::string(fonte) + "/connectors/vxpdv/tests/golden/epson_funcoes.txt");
    // An empty golden text would match an empty listing, so it ends the test here.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(r.saida, golden);
    // Independent of the golden text: a service listed twice in both would pass the comparison
    // above but fail here.
    EXPECT_EQ(ocorrencias(r.saida, "(cancelaCupom)"), 1u);
}

// The steps share one Vxpdv and lean on each other: open coupon, items sold, items cancelled and
// coupon number all carry over. A step added or moved in the middle changes what later ones must
// expect.
TEST(VxpdvEpson, WholeSaleThroughSuccessiveRuns) {
    Vxpdv v;
    // A printer just switched on: the first command opens the port and the fiscal day.
    auto r = chama(v, "abreCupom", {"--cpf_cnpj_consumidor", "123.456.789-09"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":0,\"value\":\"000001\"}\n");
    // The coupon state is read twice: first to learn whether a coupon is already open, then, after
    // the opening, to get the number for the reply. The document is passed with its punctuation.
    EXPECT_EQ(v.chamadas(), (Lista{"EPSON_Serial_Obter_Estado_Com()", "EPSON_Serial_Abrir_PortaEx()",
                                   "EPSON_RelatorioFiscal_Abrir_Dia()", "EPSON_Obter_Estado_Cupom()",
                                   "EPSON_Fiscal_Abrir_Cupom(123.456.789-09||||2)", "EPSON_Obter_Estado_Impressora()",
                                   "EPSON_Obter_Estado_Cupom()"}));

    // A coupon left open is cancelled before the new one; the port stays open between runs.
    r = chama(v, "abreCupom");
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":0,\"value\":\"000002\"}\n");
    // The port check succeeds this time, so neither port nor day is opened again. The cancelled
    // coupon has used up 000001, hence 000002 in the reply.
    EXPECT_EQ(v.chamadas(), (Lista{"EPSON_Serial_Obter_Estado_Com()", "EPSON_Obter_Estado_Cupom()",
                                   "EPSON_Fiscal_Cancelar_Cupom()", "EPSON_Fiscal_Abrir_Cupom(||||2)",
                                   "EPSON_Obter_Estado_Impressora()", "EPSON_Obter_Estado_Cupom()"}));

    // Description cut to 230 bytes, accents and tabs blanked; code and amounts cleaned; rates.
    const std::string descricao = "Pão\tde queijo " + std::string(240, 'x');
    // "P  o de queijo " is 15 bytes: the accented letter takes two bytes in UTF-8 and becomes two
    // spaces, the tab becomes one. That leaves 230 - 15 = 215 of the 240 x's.
    const std::string enviada = "P  o de queijo " + std::string(230 - 15, 'x');
    r = chama(v, "vendeItem",
              {"--codigo_item", "78-91.2A", "--descricao_item", descricao, "--qtd_item", "1,000", "--preco_unit",
               "1.234,50"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Vender_Item(78912A|" + enviada + "|1000|3|I|123450|2|I|1)"}));
    struct {
        const char* aliquota;
        // The rate expected in the journal, next to last in the call. I1 and N1 are cut to their
        // letter, while a numeric rate such as 1800 goes through whole.
        const char* enviada;
    } aliquotas[] = {{"I1", "I"}, {"N1", "N"}, {"1800", "1800"}};
    for (const auto& a : aliquotas) {
        r = chama(v, "vendeItem",
                  {"--codigo_item", "7", "--descricao_item", "Suco", "--aliq_item", a.aliquota, "--qtd_item", "2,000",
                   "--preco_unit", "5,00", "--linhas_item", "2"});
        EXPECT_EQ(r.saida, kOk) << a.aliquota;
        EXPECT_EQ(comandos(v), (Lista{std::string("EPSON_Fiscal_Vender_Item(7|Suco|2000|3|I|500|2|") + a.enviada +
                                      "|2)"}))
            << a.aliquota;
    }

    r = chama(v, "cancelaItem", {"--numero_item", "1"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Cancelar_Item(1)"}));
    // Without --numero_item a different library function is called, which cancels the last item.
    r = chama(v, "cancelaItem");
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Cancelar_Ultimo_Item()"}));
    // The same item twice is the printer's error.
    r = chama(v, "cancelaItem", {"--numero_item", "1"});
    EXPECT_EQ(r.saida, "{\"sucess\":0,\"return\":260}\n");

    // The status is a bare number, 1 while the coupon is open and 0 once closed; the coupon number
    // is a quoted string, which keeps its leading zeros.
    r = chama(v, "statusCupom");
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":0,\"value\":1}\n");
    r = chama(v, "numeroCupom");
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":0,\"value\":\"000002\"}\n");

    // Index 3 is Debito, the third of the default methods; descriptions cut to 38.
    r = chama(v, "formaPagamento",
              {"--indice_pag", "3", "--valor_pag", "15,00", "--descr1_pag", std::string(40, 'a'), "--descr2_pag", "b"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Pagamento(3|1500|2|" + std::string(38, 'a') + "|b)"}));
    // With only Dinheiro and Cheque, Cheque (4) is the printer's second method.
    r = chama(v, "formaPagamento", {"--FORMAS_PAGAMENTO", "Dinheiro;Cheque", "--indice_pag", "4", "--valor_pag", "5,00"});
    EXPECT_EQ(r.saida, kOk);
    // The index picks a name in our own table, and the place of that name in FORMAS_PAGAMENTO is
    // what is sent: 4 is Cheque, second in "Dinheiro;Cheque", so 2 goes out. The printer's own
    // table is not read for this.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Pagamento(2|500|2||)"}));

    r = chama(v, "iniciaFechaCupom", {"--valor_acrescimo_desconto", "1,50"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Desconto_Acrescimo_Subtotal(150|2|1|0)"}));
    r = chama(v, "terminaFechaCupom");
    EXPECT_EQ(r.saida, kOk);
    // Both closing services end in this library function. With no parameters the paper cut is 1
    // and the additional print 0; fechaCupom below passes the opposite of both and gets (0|1).
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Fechar_Cupom(1|0)"}));
    r = chama(v, "statusCupom");
    EXPECT_EQ(r.saida, "{\"sucess\":1,\"return\":0,\"value\":0}\n");

    // Two more coupons, closed the other two ways.
    EXPECT_EQ(chama(v, "abreCupom").saida, "{\"sucess\":1,\"return\":0,\"value\":\"000003\"}\n");
    EXPECT_EQ(chama(v, "vendeItem", {"--descricao_item", "Agua", "--qtd_item", "1", "--qtd_casas_qtd_item", "0",
                                     "--preco_unit", "3,00", "--aliq_item", "F1"})
                  .saida,
              kOk);
    // With 0 decimals the quantity 1 is sent as 1|0, not scaled to 1000. The item code was left
    // out and travels as an empty field.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Vender_Item(|Agua|1|0|I|300|2|F|1)"}));
    EXPECT_EQ(chama(v, "formaPagamento", {"--indice_pag", "1", "--valor_pag", "3,00"}).saida, kOk);
    r = chama(v, "fechaCupom", {"--corta_papel", "0", "--imprime_adicional", "1"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Fechar_Cupom(0|1)"}));
    EXPECT_EQ(chama(v, "abreCupom").saida, "{\"sucess\":1,\"return\":0,\"value\":\"000004\"}\n");
    r = chama(v, "fechaCupomResumido", {"--valor_pag", "0,00"});
    EXPECT_EQ(r.saida, kOk);
    // Here the amount is handed over as typed, comma included, unlike the payments and the cash
    // withdrawal, which are turned into digits and decimals.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Fiscal_Fechar_CupomEx(0,00)"}));

    r = chama(v, "sangria", {"--valor_sangria", "1.050,00"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_NaoFiscal_Sangria(105000|2)"}));
    r = chama(v, "acionaGaveta");
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Impressora_Abrir_Gaveta()"}));
    r = chama(v, "reducaoZ", {"--data_z", "15/12/2026", "--hora_z", "23:59:00", "--hverao_z", "1"});
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_RelatorioFiscal_RZ(15/12/2026|23:59:00|1)"}));
    r = chama(v, "leituraX");
    EXPECT_EQ(r.saida, kOk);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_RelatorioFiscal_LeituraX()"}));
    // Withdrawal, drawer and the two reports have left the coupon number as it was.
    EXPECT_EQ(chama(v, "numeroCupom").saida, "{\"sucess\":1,\"return\":0,\"value\":\"000004\"}\n");
}

TEST(VxpdvEpson, OtherServicesPassTheirParameters) {
    Vxpdv v;
    // The first of args is the service, the rest its parameters. The full journal is compared,
    // which shows that defineOperador checks the port first while cancelaCupom and
    // defineConsumidor do not, and that abrePorta sends the speed before the port number.
    struct {
        std::vector<std::string> args;
        Lista journal;
    } casos[] = {
        {{"abrePorta", "--numero_porta", "2", "--velocidade_porta", "9600"},
         {"EPSON_Serial_Abrir_Porta(9600|2)", "EPSON_Obter_Estado_Impressora()"}},
        {{"defineOperador", "--nome_operador", "Maria da Silva Sauro Junior"},
         {"EPSON_Serial_Obter_Estado_Com()", "EPSON_Config_Operador(Maria da Silva Sauro Junior)",
          "EPSON_Obter_Estado_Impressora()"}},
        {{"cancelaCupom"}, {"EPSON_Fiscal_Cancelar_Cupom()", "EPSON_Obter_Estado_Impressora()"}},
        {{"defineConsumidor", "--cpf_cnpj_consumidor", "1", "--nome_razao_consumidor", "Ana",
          "--endereco1_consumidor", "Rua A", "--endereco2_consumidor", "Centro", "--posicao_impressao_consumidor",
          "3"},
         {"EPSON_Fiscal_Dados_Usuario(1|Ana|Rua A|Centro|3)", "EPSON_Obter_Estado_Impressora()"}},
    };
    for (const auto& c : casos) {
        const auto r = chama(v, c.args[0], std::vector<std::string>(c.args.begin() + 1, c.args.end()));
        // Holds for cancelaCupom too, though no coupon is open: a printer's error is told in the
        // reply, not in the exit code.
        EXPECT_EQ(r.codigo, 0) << c.args[0];
        EXPECT_EQ(v.chamadas(), c.journal) << c.args[0];
    }
    // With no coupon open, cancelling one is the printer's error.
    EXPECT_EQ(chama(v, "cancelaCupom").saida, "{\"sucess\":0,\"return\":258}\n");
}

TEST(VxpdvEpson, FailuresAnswerTheCodeAndLogWhatWentWrong) {
    Vxpdv v;
    // Leaves a coupon open for the steps below, so the test ends here if that fails.
    ASSERT_EQ(chama(v, "abreCupom").saida, "{\"sucess\":1,\"return\":0,\"value\":\"000001\"}\n");

    // The printer's code comes back as it is, and no number is answered for a coupon not opened.
    v.roteiro("EPSON_Fiscal_Vender_Item retorno=2305\nEPSON_Fiscal_Abrir_Cupom retorno=17\n");
    auto r = chama(v, "vendeItem", {"--descricao_item", "x", "--qtd_item", "1", "--preco_unit", "1"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "{\"sucess\":0,\"return\":2305}\n");
    r = chama(v, "abreCupom");
    EXPECT_EQ(r.saida, "{\"sucess\":0,\"return\":17}\n");

    // A state that cannot be read is logged with its code; the reply stands.
    v.roteiro("EPSON_Obter_Estado_Impressora retorno=9\n");
    r = chama(v, "leituraX");
    EXPECT_EQ(r.saida, kOk);
    EXPECT_NE(v.log().find("|EPSON| Erro: 9\n"), std::string::npos) << v.log();

    // Start-up failures are only logged.
    v.roteiro("EPSON_Serial_Obter_Estado_Com retorno=1\nEPSON_Serial_Abrir_PortaEx retorno=5\n"
              "EPSON_RelatorioFiscal_Abrir_Dia retorno=6\n");
    // The failed port check (1) makes the run try to open the port. The day is still tried after
    // that fails (5), and the report goes out after both failures.
    r = chama(v, "leituraX");
    EXPECT_EQ(r.saida, kOk);
    EXPECT_NE(v.log().find("|EPSON| Erro ao tentar abrir porta: 5\n"), std::string::npos);
    EXPECT_NE(v.log().find("|EPSON| Erro ao tentar abrir dia: 6\n"), std::string::npos);

    // abreCupom answers nothing when the coupon state is unknown or an open coupon stays open.
    v.roteiro("EPSON_Obter_Estado_Cupom retorno=3\n");
    r = chama(v, "abreCupom");
    // Exit code 11 goes with a run that gives no JSON reply. A printer's error, in contrast, ends
    // with 0 and a reply with sucess 0.
    EXPECT_EQ(r.codigo, 11);
    EXPECT_EQ(r.saida, "");
    // With the coupon state unknown, nothing is cancelled or opened.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Obter_Estado_Cupom()"}));
    v.roteiro("EPSON_Obter_Estado_Cupom estado=01000009\nEPSON_Fiscal_Cancelar_Cupom retorno=4\n");
    // The state 01000009 is taken as an open coupon, so the cancelling comes first; its code 4
    // ends the run before a new coupon is opened.
    r = chama(v, "abreCupom");
    EXPECT_EQ(r.codigo, 11);
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Obter_Estado_Cupom()", "EPSON_Fiscal_Cancelar_Cupom()"}));

    // A coupon state that cannot be read gives no number and no status.
    v.roteiro("EPSON_Obter_Estado_Cupom retorno=3 vezes=2\n");
    // vezes=2 makes the scripted failure last for both runs, this one and statusCupom.
    EXPECT_EQ(chama(v, "numeroCupom").saida, "{\"sucess\":0,\"return\":3}\n");
    EXPECT_EQ(chama(v, "statusCupom").saida, "{\"sucess\":0,\"return\":3}\n");
    // The number is characters 3 to 8 of whatever the printer answers.
    v.roteiro("EPSON_Obter_Estado_Cupom estado=0000012399\n");
    // Counting from 1, 0000012399 loses its first two characters and the 99 at the end, which
    // leaves 000123.
    EXPECT_EQ(chama(v, "numeroCupom").saida, "{\"sucess\":1,\"return\":0,\"value\":\"000123\"}\n");
}

// The state is read as five fields of four characters. In 00000001800100020012, 0000 gives OK,
// 0001 the port already open, 8001 the printer bits, 0002 the fiscal bits and 0012 the last
// command, each of the bit fields written as 16 binary digits.
TEST(VxpdvEpson, StateDecodedIntoTheLogAtLevelFive) {
    Vxpdv v;
    v.roteiro("EPSON_Obter_Estado_Impressora estado=00000001800100020012\n");
    auto r = chama(v, "cancelaCupom", {"--VERBOSITY", "5"});
    EXPECT_EQ(r.codigo, 0);
    const std::string log = v.log();
    const char* linhas[] = {
        "|VXPDV| EPSON_Fiscal_Cancelar_Cupom\n",
        "|EPSON| (257) Estado: '00000001800100020012'\n",
        ": OK\n",
        ": Porta já está aberta\n",
        ": Bits estado impressora:\n",
        ": \t1000000000000001\n",
        ": Bits estado fiscal:\n",
        ": \t0000000000000010\n",
        ": Codigo ultimo comando: 0012\n",
    };
    size_t desde = 0;
    for (const char* l : linhas) {
        // Each search starts from the previous match, so the lines must come in this order, though
        // others may stand between them.
        const size_t i = log.find(l, desde);
        EXPECT_NE(i, std::string::npos) << l << "\n" << log;
        if (i != std::string::npos) desde = i;
    }
    // The first field, 0000, points at no parameter; 0A05 below does, and logs parameter 5.
    EXPECT_EQ(log.find("parametro:"), std::string::npos);

    // A short state: the fields past its end are decoding errors read as undocumented values.
    v.roteiro("EPSON_Obter_Estado_Impressora estado=0A05\n");
    // The log grows from run to run, so its length before the run marks where the new text starts.
    const std::string antes = v.log();
    r = chama(v, "cancelaCupom", {"--VERBOSITY", "5"});
    const std::string curto = v.log().substr(antes.size());
    EXPECT_NE(curto.find(": String maior que o limite\n"), std::string::npos) << curto;
    EXPECT_NE(curto.find(": parametro: 5\n"), std::string::npos);
    // 0A05 fills the first field and leaves the other four past the end, one decoding error for
    // each.
    EXPECT_EQ(ocorrencias(curto, "|EPSON| Erro ao tentar decodificar estado.\n"), 4u) << curto;
    EXPECT_NE(curto.find(": Erro de comunicacao nao documentado.\n"), std::string::npos);
    // The printer and fiscal fields, when missing, are shown with all 16 bits set.
    EXPECT_EQ(ocorrencias(curto, ": \t1111111111111111\n"), 2u);

    // Below level 5 the state is neither logged nor decoded.
    v.roteiro("EPSON_Obter_Estado_Impressora estado=00000001800100020012\n");
    const std::string antes4 = v.log();
    // No --VERBOSITY is passed, so the default level applies.
    chama(v, "cancelaCupom");
    const std::string nivel4 = v.log().substr(antes4.size());
    EXPECT_EQ(nivel4.find("Estado:"), std::string::npos) << nivel4;
    EXPECT_EQ(nivel4.find("Bits estado"), std::string::npos);
}

TEST(VxpdvEpson, VerificaZDumpsTheStateInHexadecimalAndAnswersNothing) {
    Vxpdv v;
    // Two answers for the same function are used in order, one for each of the runs below.
    v.roteiro("EPSON_Obter_Estado_Impressora estado=0000000180010008000C\nEPSON_Obter_Estado_Impressora estado=0A\n");
    auto r = chama(v, "verificaZ");
    EXPECT_EQ(r.codigo, 11);
    // Each character is shown as its byte: '0' is 30, '8' is 38 and 'C' is 43, with a space after
    // every byte, the last included.
    EXPECT_EQ(r.saida, "verificaZ():\n30 30 30 30 30 30 30 31 38 30 30 31 30 30 30 38 30 30 30 43 \n");
    r = chama(v, "verificaZ");
    EXPECT_EQ(r.codigo, 11);
    // The dump has 20 bytes whatever the length of the state; 0A fills two and the rest are zeros.
    EXPECT_EQ(r.saida, "verificaZ():\n30 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n");
    // One read of the state is the whole run, with no port check before it and no second read
    // after.
    EXPECT_EQ(v.chamadas(), (Lista{"EPSON_Obter_Estado_Impressora()"}));
}

TEST(VxpdvEpson, PaymentTablesShownAndChequeRegisteredAtPositionFour) {
    Vxpdv v;
    // Our own table, printed after the printer's and before the JSON reply. Its names are not
    // padded, while those read from the printer fill 15 characters.
    const std::string sistema =
        "\n\nFormas de pagamento previstas no sistema Vexilo:\n\t1 - Dinheiro\n\t2 - Credito\n\t3 - Debito\n"
        "\t4 - Cheque\n\t5 - Ticket\n\t6 - Outros\n\t7 - Troca\n\t8 - a menor\n\t9 - a maior\n\n\n";
    auto r = chama(v, "mostraFormasPagamento");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "Formas de pagamento cadastradas na impressora:\n\t1 - Dinheiro       \n"
                       "\t2 - Credito        \n\t3 - Debito         \n" +
                           sistema + kOk);
    // The port is opened outright, without the check that other services make first.
    EXPECT_EQ(v.chamadas(), (Lista{"EPSON_Serial_Abrir_PortaEx()", "EPSON_Obter_Tabela_Pagamentos()",
                                   "EPSON_Obter_Estado_Impressora()"}));

    r = chama(v, "defineFormaPagamento", {"--indice_pag", "4"});
    EXPECT_EQ(r.saida, kOk);
    // No name was given, so index 4 takes Cheque from our table.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Serial_Abrir_PortaEx()", "EPSON_Config_Forma_Pagamento(0|4|Cheque)"}));
    r = chama(v, "defineFormaPagamento", {"--forma_pagamento", "Vale refeicao", "--indice_pag", "7"});
    // A name that is given wins over our table, where 7 is Troca.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Serial_Abrir_PortaEx()", "EPSON_Config_Forma_Pagamento(0|7|Vale refeicao)"}));
    r = chama(v, "mostraFormasPagamento");
    // Positions 5 and 6 hold no method and are left out, so the list goes from 4 to 7 and keeps
    // the printer's numbering.
    EXPECT_EQ(r.saida, "Formas de pagamento cadastradas na impressora:\n\t1 - Dinheiro       \n"
                       "\t2 - Credito        \n\t3 - Debito         \n\t4 - Cheque         \n"
                       "\t7 - Vale refeicao  \n" +
                           sistema + kOk);

    // An index with no method of ours and the default name: nothing is registered.
    r = chama(v, "defineFormaPagamento", {"--indice_pag", "12"});
    EXPECT_EQ(r.codigo, 11);
    // The port has already been opened by the time the index turns out to have no name.
    EXPECT_EQ(comandos(v), (Lista{"EPSON_Serial_Abrir_PortaEx()"}));

    // A port that does not open: the message on standard error and no reply, for both.
    for (const char* servico : {"mostraFormasPagamento", "defineFormaPagamento"}) {
        // Scripted inside the loop because each service needs its own failure to open the port.
        v.roteiro("EPSON_Serial_Abrir_PortaEx retorno=2\n");
        r = chama(v, servico, {"--indice_pag", "4"});
        EXPECT_EQ(r.codigo, 11) << servico;
        EXPECT_EQ(r.saida, "") << servico;
        EXPECT_NE(r.erros.find("|EPSON| Erro ao tentar abrir porta: 2\n"), std::string::npos) << servico;
        // The run ends at the failed opening: no table is read, no method registered and no
        // printer state asked for.
        EXPECT_EQ(v.chamadas(), (Lista{"EPSON_Serial_Abrir_PortaEx()"})) << servico;
    }
}

}  // namespace vxpdv_epson_teste
