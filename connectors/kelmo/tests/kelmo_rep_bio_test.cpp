// Registering clocks' commands and the fingerprint module's packets against the fake terminal;
// the expected bytes are written from the layouts.
#include "kelmo_teste.h"

#include "vx_util.h"

#include <algorithm>

namespace kelmo_rep_bio_teste {

using namespace kelmo_teste;

// What the AFD and resume-point slots received, in order.
struct ColetaGravada {
    // Copies, so the assertions can read them after the collection has ended.
    std::vector<afd_record> registros;
    std::vector<std::string> ordem;
};
// The afd callback receives the reader and the record but no pointer of the test's, so it finds
// the running test's storage here.
ColetaGravada* coletaAtual = nullptr;

// Each record with the resume point stored when it arrived.
int afdGravado(vxa_reader* leitor, afd_record* r) {
    coletaAtual->registros.push_back(*r);
    // Reading the resume point inside the callback is what shows the order: "afd 77 com nsr -1"
    // means record 77 arrived while no resume point was stored yet. Had the point been advanced
    // first, the text would end in 78.
    coletaAtual->ordem.push_back("afd " + std::to_string(r->NSR) + " com nsr " +
                                 std::to_string(afd_get_nsr_conf(leitor)));
    return 0;
}

Bytes texto(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Pads on the right to a fixed column. The text must not be longer than `largura`: the subtraction
// is unsigned and would wrap to a huge length.
std::string brancos(const std::string& s, size_t largura) { return s + std::string(largura - s.size(), ' '); }

// Adds the record callback to the fake terminal's fixture. The constructor points the global at
// this test's storage and the destructor clears it, so one test's records cannot reach the next.
// The other slots of `agente` stay null.
class KelmoRep : public KelmoQuadros {
protected:
    KelmoRep() { coletaAtual = &coleta; }
    ~KelmoRep() override { coletaAtual = nullptr; }
    ColetaGravada coleta;
    vxa_callbacks agente{};
    void SetUp() override { agente.afd = &afdGravado; }
};

// The 34 characters of the punch are NSR 000000077, type 3, date and time 150120240830 and the
// twelve digits of the PIS. Asking for two batches yields two requests, the second finding nothing
// more to deliver.
TEST_F(KelmoRep, LoteDeUmNsrEntregaCadaRegistroAntesDeAvancarOPontoDeRetomada) {
    terminal.memoriaRep({"0000000773150120240830012345678901"});
    EXPECT_EQ(kelmo_get_registros_1510(leitor, 77, 2, &agente), 0);
    const auto pedidos = terminal.recebidos(0x86);
    ASSERT_EQ(pedidos.size(), 2u);
    // The last two header bytes are the payload length, low byte first: 0x0F is 15, made of 0x02,
    // two length bytes, ten bytes of content, the check and 0x03. The inner length, 0x000A, comes
    // high byte first and counts 0x94 plus nine digits.
    EXPECT_EQ(cabecalhoDe(pedidos[0]), (Bytes{0x86, 0x72, 0x00, 0x01, 0x0F, 0x00}));
    EXPECT_EQ(pedidos[0].payload, (Bytes{0x02, 0x00, 0x0A, 0x94, '0', '0', '0', '0', '0', '0', '0', '7', '7', 0xA3, 0x03}));
    EXPECT_TRUE(pedidos[0].payloadValido);
    // The second batch starts after the last record.
    EXPECT_EQ(Bytes(pedidos[1].payload.begin() + 4, pedidos[1].payload.begin() + 13), texto("000000078"));
    ASSERT_EQ(coleta.registros.size(), 1u);
    const afd_record& r = coleta.registros[0];
    EXPECT_EQ(r.NSR, 77);
    EXPECT_EQ(r.tipo_registro, '3');
    EXPECT_STREQ(r.datahora, "150120240830");
    EXPECT_STREQ(r.pis, "012345678901");
    // Delivery comes first and the resume point after it, so an interruption between the two
    // repeats a record instead of losing it. Both counters then hold 78, the next NSR to ask for.
    EXPECT_EQ(coleta.ordem, (std::vector<std::string>{"afd 77 com nsr -1"}));
    EXPECT_EQ(afd_get_nsr_conf(leitor), 78);
    EXPECT_EQ(leitor->last_nsr, 78);
}

// Records have no separator, so the decoder must know the length of each type to find the next
// one. A wrong length for one type would spoil the records after it, which is why the five are
// sent in a single batch.
TEST_F(KelmoRep, CadaTipoDeRegistroDecodificadoEOTipoDesconhecidoPulaDez) {
    const std::string empregador = "0000001002010120240800112345678000199123456789012" +
                                   brancos("EMPRESA TESTE LTDA", 150) + brancos("RUA DAS FLORES 10", 100);
    const std::string ajuste = "0000001024020120240900020120240915";
    const std::string empregado = "0000001035030120241000I012345678901" + brancos("JOSE DA SILVA", 52);
    // NSR 104 and type 9, with nothing after them. The decoder can skip just these ten characters,
    // and the punch that follows shows that it landed in the right place.
    const std::string desconhecido = "0000001049";
    const std::string ponto = "0000001063040120241100012345678901";
    // The widths add up as 9 + 1 + 12 + 1 + 14 + 12 + 150 + 100 = 299, and for the employee 9 + 1
    // + 12 + 1 + 12 + 52 = 87.
    ASSERT_EQ(empregador.size(), 299u);
    ASSERT_EQ(empregado.size(), 87u);
    terminal.memoriaRep({empregador, ajuste, empregado, desconhecido, ponto});
    EXPECT_EQ(kelmo_get_registros_1510(leitor, 100, 1, &agente), 0);
    ASSERT_EQ(coleta.registros.size(), 5u);
    const afd_record& e = coleta.registros[0];
    EXPECT_EQ(e.tipo_registro, '2');
    EXPECT_STREQ(e.datahora, "010120240800");
    EXPECT_EQ(e.tipo_doc, '1');
    EXPECT_STREQ(e.cpf_cnpj, "12345678000199");
    EXPECT_STREQ(e.cei, "123456789012");
    EXPECT_EQ(std::string(e.nome_razao), brancos("EMPRESA TESTE LTDA", 150));
    EXPECT_EQ(std::string(e.local), brancos("RUA DAS FLORES 10", 100));
    EXPECT_STREQ(coleta.registros[1].datahora_ajustada, "020120240915");
    const afd_record& p = coleta.registros[2];
    EXPECT_EQ(p.tipo_operacao, 'I');
    EXPECT_STREQ(p.pis, "012345678901");
    EXPECT_EQ(std::string(p.nome_razao), brancos("JOSE DA SILVA", 52));
    EXPECT_EQ(coleta.registros[3].tipo_registro, '9');
    EXPECT_EQ(coleta.registros[4].NSR, 106);
    EXPECT_STREQ(coleta.registros[4].datahora, "040120241100");
    // The numbers sent have gaps, with 101 and 105 absent. The next NSR is the last one read plus
    // one, 107; counting five records from 100 would give 105.
    EXPECT_EQ(leitor->last_nsr, 107);
}

// A batch that fails its check delivers nothing and moves neither counter, yet the call still
// returns 0, so a caller cannot tell it from an empty batch by the result. The log line is the
// sign of it.
TEST_F(KelmoRep, LoteComCheckErradoOuRegistroCortadoNaoAvanca) {
    // Set beforehand so that an unchanged 77 can be told from a counter that was never written.
    leitor->last_nsr = 77;
    terminal.memoriaRep({"0000000773150120240830012345678901"});
    terminal.falha(0x86, Falha::CheckErrado);
    EXPECT_EQ(kelmo_get_registros_1510(leitor, 77, 1, &agente), 0);
    EXPECT_TRUE(coleta.ordem.empty());
    EXPECT_EQ(afd_get_nsr_conf(leitor), -1);
    EXPECT_EQ(leitor->last_nsr, 77);
    EXPECT_NE(log().find("Leitor 5 - Erro checksum AFD."), std::string::npos);

    // A punch cut short at the end of the content waits for the next batch.
    terminal.memoriaRep({"0000000773150120240830012345678901", "00000007831501202408"});
    // The second record has 20 of its 34 characters. Record 77 is delivered and the resume point
    // stops at 78, so the cut punch is requested again from its start.
    EXPECT_EQ(kelmo_get_registros_1510(leitor, 77, 1, &agente), 0);
    EXPECT_EQ(coleta.ordem, (std::vector<std::string>{"afd 77 com nsr -1"}));
    EXPECT_EQ(afd_get_nsr_conf(leitor), 78);
}

// The date goes as day, month, year, hour and minute in twelve digits. The inner length 0x0D
// counts 0x93 plus those digits, and the byte before the closing 0x03 is expected as zero, unlike
// the employee envelope, where it is computed.
TEST_F(KelmoRep, NsrDaData) {
    terminal.nsrDaData(4242);
    EXPECT_EQ(kelmo_get_nsr(leitor, "010120090000"), 4242);
    const auto q = terminal.recebidos(0x86);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(cabecalhoDe(q[0]), (Bytes{0x86, 0x72, 0x00, 0x01, 0x12, 0x00}));
    Bytes esperado{0x02, 0x00, 0x0D, 0x93};
    for (char c : std::string("010120090000")) esperado.push_back(static_cast<uint8_t>(c));
    esperado.push_back(0x00);
    esperado.push_back(0x03);
    EXPECT_EQ(q[0].payload, esperado);
    EXPECT_TRUE(q[0].payloadValido);

    terminal.falha(0x86, Falha::Silencio);
    // Silence gives a negative result, which cannot be confused with an NSR.
    EXPECT_EQ(kelmo_get_nsr(leitor, "010120090000"), -2);
}

TEST_F(KelmoRep, EmpregadorESerial) {
    struct Caso {
        const char* nome;
        std::string nomeNoTerminal;
        size_t tamanho;
        int esperado;
        const char* nomeGuardado;
    };
    // The order of the rows matters, since one reader serves them all: the short answer must leave
    // the name stored by the row before it. The fixed fields take 1 + 14 + 12 + 150 = 177 bytes,
    // so 177 is accepted and 176 gives -5.
    const Caso casos[] = {
        {"nome", "EMPRESA TESTE LTDA", 177, 0, "EMPRESA TESTE LTDA"},
        {"curto", "OUTRA", 176, -5, "EMPRESA TESTE LTDA"},
        {"so brancos", "", 200, 0, ""},
    };
    std::strcpy(leitor->nome_razao, "x");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string conteudo = std::string(1, '\x01') + "12345678000199" + "123456789012" + brancos(c.nomeNoTerminal, 150);
        // Filler after the 177 bytes. `resize` cuts it away in the first two cases; the third
        // keeps it, showing that bytes past the name do not end up in it and that a name of blanks
        // is stored as empty text.
        conteudo += std::string(23, 'z');
        conteudo.resize(c.tamanho);
        terminal.empregador(texto(conteudo));
        EXPECT_EQ(kelmo_get_empregador(leitor), c.esperado);
        EXPECT_STREQ(leitor->nome_razao, c.nomeGuardado);
        EXPECT_STREQ(leitor->cpf_cnpj, "12345678000199");
        EXPECT_STREQ(leitor->cei, "123456789012");
    }
    EXPECT_EQ(cabecalhoDe(terminal.recebidos(0x97).front()), (Bytes{0x97, 0x00, 0x01, 0xFF, 0x80, 0x00}));

    // Eight bytes, the most significant first, read as one number. Zero is also what a silent
    // terminal gives, so a caller must take 0 as no serial.
    terminal.serial({0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
    EXPECT_EQ(kelmo_get_serial(leitor), 0x0102030405ULL);
    EXPECT_EQ(cabecalhoDe(terminal.recebidos(0x97).back()), (Bytes{0x97, 0x00, 0x01, 0x08, 0x2A, 0x00}));
    EXPECT_TRUE(terminal.recebidos(0x97).back().payload.empty());
    terminal.falha(0x97, Falha::Silencio);
    EXPECT_EQ(kelmo_get_serial(leitor), 0u);
}

TEST_F(KelmoRep, EmpregadoNoEnvelopeDeOitentaEOitoCaracteres) {
    struct Caso {
        const char* nome;
        std::string nomeEmpregado;
        int verificacao;
        std::string texto;
    };
    // The 88 characters are the operation, a 20-digit registration, one digit for the
    // verification, a comma, 52 of name, a comma and 12 of PIS. The verification digit is
    // inverted: 1 is sent as '0' and 0 as '1'. The accented byte and the hyphen each become one
    // blank, and an 11-digit PIS gains a leading zero.
    const Caso casos[] = {
        {"nome com acento e hifen", "Jos\xE9 Silva-Jr", 1,
         "I000000000000000001230," + brancos("Jos  Silva Jr", 52) + ",012345678901"},
        {"nome de 60 caracteres", std::string(60, 'N'), 0,
         "I000000000000000001231," + std::string(52, 'N') + ",012345678901"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(c.texto.size(), 88u);
        // The fake keeps the frames of earlier cases, so the count is compared with the one before
        // the call.
        const size_t antes = terminal.recebidos(0x86).size();
        // The parameter is a writable `char*`, so the call gets a copy and not the text of the
        // const table.
        std::string nome = c.nomeEmpregado;
        EXPECT_EQ(kelmo_send_empregado(leitor, 'I', c.verificacao, "000123", "12345678901", nome.data()), 0);
        const auto q = terminal.recebidos(0x86);
        ASSERT_EQ(q.size(), antes + 1);
        EXPECT_EQ(cabecalhoDe(q.back()), (Bytes{0x86, 0x72, 0x00, 0x01, 0x5E, 0x00}));
        Bytes esperado{0x02, 0x00, 0x59, 0x95};
        // The check starts from the command byte 0x95 and is XORed with the 88 characters; the
        // 0x02 and the length stay out of it. The inner length 0x59 is 89, the command plus the
        // text.
        uint8_t x = 0x95;
        for (char ch : c.texto) {
            esperado.push_back(static_cast<uint8_t>(ch));
            x ^= static_cast<uint8_t>(ch);
        }
        esperado.push_back(x);
        esperado.push_back(0x03);
        EXPECT_EQ(q.back().payload, esperado);
        EXPECT_TRUE(q.back().payloadValido);
    }
    std::string nome = "Maria";
    const size_t antes = terminal.recebidos().size();
    // Twelve digits of PIS are refused before anything is sent, as the unchanged frame count
    // shows.
    EXPECT_EQ(kelmo_send_empregado(leitor, 'I', 1, "1", "123456789012", nome.data()), -10);
    EXPECT_EQ(terminal.recebidos().size(), antes);
}

// The number is taken as eight digits with zeros on the left. The first three pairs are packed two
// digits to a byte and the last pair is stored as twice its value: 12345678 gives 0x12, 0x34, 0x56
// and 2 x 78 = 156.
TEST(KelmoBiometria, IdentificadorEmQuatroBytes) {
    struct Caso {
        const char* id;
        int resultado;
        std::array<uint8_t, 4> bytes;
    };
    const Caso casos[] = {
        {"12345678", 0, {0x12, 0x34, 0x56, 156}},
        {"1234", 0, {0x00, 0x00, 0x12, 68}},
        {"55", 0, {0x00, 0x00, 0x00, 110}},
        {"7", 0, {0x00, 0x00, 0x00, 14}},
        {"123456789", -1, {0, 0, 0, 0}},
        {"12a4", -1, {0, 0, 0, 0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        // Filled with nines so that the refused identifiers, one too long and one with a letter,
        // are seen to clear the output and not merely leave it alone.
        uint8_t b[4] = {9, 9, 9, 9};
        EXPECT_EQ(kelmo_id2bio(c.id, b), c.resultado);
        EXPECT_EQ(0, std::memcmp(b, c.bytes.data(), 4));
    }
}

TEST(KelmoBiometria, TextosDasFlags) {
    const struct {
        uint8_t flag;
        const char* texto;
    } casos[] = {{0x61, nullptr},
                 {0x62, nullptr},
                 {0x63, "Sensor or fingerprint input has failed."},
                 {0x6E, "The requested user ID exists."},
                 {0x80, "Module is processing another command."},
                 {0x99, "Flag desconhecida, provalvel erro de sincronizacao."}};
    for (const auto& c : casos) {
        uint8_t p[13] = {};
        // The flag is the eleventh byte of the 13-byte packet. A null text means there is no error
        // to report, as for 0x61 and 0x62; a flag outside the table gets the text about lost
        // synchronism.
        p[10] = c.flag;
        const char* t = suprema_flag_msg(p);
        if (c.texto) {
            ASSERT_NE(t, nullptr);
            EXPECT_STREQ(t, c.texto);
        } else {
            EXPECT_EQ(t, nullptr);
        }
    }
}

// Identifier k, for k up to 399, coded by hand: hundreds in byte 2, the last two digits doubled in byte 3.
std::array<uint8_t, 4> codigoDe(int k) {
    // For example, 128 gives 0x01 and 56. A hundreds digit is its own packed form, and twice 99 is
    // 198, which still fits a byte.
    return {0x00, 0x00, static_cast<uint8_t>(k / 100), static_cast<uint8_t>(2 * (k % 100))};
}

std::vector<std::string> idsListados(kelmo* leitor) {
    std::vector<std::string> r;
    for (vx_slist* l = leitor->bio_ids; l; l = l->next) r.push_back(static_cast<kelmo_bio*>(l->data)->id);
    return r;
}

TEST_F(KelmoQuadros, ListaEmLotesDeCentoEVinteEOito) {
    // 300 needs batches of 128, 128 and 44. With exactly 128 the first batch is full and one more
    // request finds the end. The opening request, with code 0x03, makes the totals four and three.
    for (int total : {300, 128}) {
        SCOPED_TRACE(total);
        TerminalKelmoFalso modulo;
        std::strcpy(leitor->port, modulo.porta().c_str());
        // The reader may still be connected to the previous round's module. Closing the socket and
        // marking it -1 makes the next command connect to the new port.
        if (leitor->socket >= 0) vx_closesocket(leitor->socket);
        leitor->socket = -1;
        for (int k = 1; k <= total; ++k) modulo.digital(codigoDe(k), Bytes(384, 0));
        int numero = -1;
        ASSERT_EQ(kelmo_suprema_list(leitor, &numero), 97);
        EXPECT_EQ(numero, total);
        const auto ids = idsListados(leitor);
        ASSERT_EQ(ids.size(), static_cast<size_t>(total));
        // The order is that of text, so "10" comes before "2" and the highest number is not the
        // last item. That is why `total` is searched for and not compared with the back of the
        // list.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(ids.front(), "1");
        EXPECT_NE(std::find(ids.begin(), ids.end(), std::to_string(total)), ids.end());

        const auto q = modulo.recebidos(0x85);
        ASSERT_EQ(q.size(), total == 300 ? 4u : 3u);
        EXPECT_EQ(q[0].payload, terminal_kelmo::pacoteModulo(0x03, 0, 0, 0x74));
        for (size_t i = 1; i < q.size(); ++i) {
            // Byte 2 is the batch index, counted from zero, and 0x80 is the batch size. The
            // twelfth byte is the low byte of the sum of those before it: 0xD8 for the first
            // batch, 0xD9 for the second.
            EXPECT_EQ(cabecalhoDe(q[i]), (Bytes{0x85, 0x71, 0x00, 0x01, 0x0D, 0x00}));
            EXPECT_EQ(q[i].payload,
                      (Bytes{0x40, 0x18, static_cast<uint8_t>(i - 1), 0, 0, 0, 0x80, 0, 0, 0, 0,
                             static_cast<uint8_t>(0x40 + 0x18 + (i - 1) + 0x80), 0x0A}));
            EXPECT_TRUE(q[i].payloadValido);
        }
    }
}

// The reverse of the coding: 0x5A is 90, half of it is 45, and 00012345 loses its leading zeros.
// The count pointer may be null.
TEST_F(KelmoQuadros, IdentificadorListadoLidoDeVolta) {
    terminal.digital({0x00, 0x01, 0x23, 0x5A}, Bytes(384, 0));
    ASSERT_EQ(kelmo_suprema_list(leitor, nullptr), 97);
    EXPECT_EQ(idsListados(leitor), std::vector<std::string>{"12345"});
}

TEST_F(KelmoQuadros, ModeloLidoCadastradoEExcluido) {
    Bytes modelo(384);
    // Neighbouring bytes differ, so a template that arrives shifted or cut does not compare equal,
    // as one full of zeros could.
    for (size_t i = 0; i < modelo.size(); ++i) modelo[i] = static_cast<uint8_t>(i * 7);
    terminal.digital({0x12, 0x34, 0x56, 0x9C}, modelo);
    kelmo_bio bio{};
    std::strcpy(bio.id, "12345678");
    // 97 is 0x61, one of the flags without an error text. In the request, 0x80 0x01 is the
    // template size of 384, low byte first.
    ASSERT_EQ(kelmo_suprema_get_bio(leitor, &bio, 0), 97);
    EXPECT_EQ(Bytes(bio.modelo, bio.modelo + 384), modelo);
    EXPECT_EQ(terminal.recebidos(0x85).back().payload,
              (Bytes{0x40, 0x89, 0x12, 0x34, 0x56, 0x9C, 0x80, 0x01, 0x00, 0x00, 0x01, 0x83, 0x0A}));

    kelmo_bio nova{};
    std::strcpy(nova.id, "55");
    std::memcpy(nova.modelo, modelo.data(), 384);
    ASSERT_EQ(kelmo_suprema_send_bio(leitor, &nova), 97);
    const auto cadastro = terminal.recebidos(0x85).back();
    // The length 0x018F is 399: the 13-byte packet, the 384 bytes of the template and two closing
    // bytes, which repeat the packet's own check 0xA7 and end mark 0x0A.
    EXPECT_EQ(cabecalhoDe(cadastro), (Bytes{0x85, 0x71, 0x00, 0x01, 0x8F, 0x01}));
    Bytes esperado{0x40, 0x07, 0x00, 0x00, 0x00, 0x6E, 0x80, 0x01, 0x00, 0x00, 0x71, 0xA7, 0x0A};
    esperado.insert(esperado.end(), modelo.begin(), modelo.end());
    esperado.push_back(0xA7);
    esperado.push_back(0x0A);
    EXPECT_EQ(cadastro.payload, esperado);
    EXPECT_TRUE(cadastro.payloadValido);
    EXPECT_EQ(terminal.digitais(), 2u);

    ASSERT_EQ(kelmo_suprema_delete_id(leitor, "55"), 97);
    EXPECT_EQ(terminal.recebidos(0x85).back().payload,
              (Bytes{0x40, 0x16, 0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC4, 0x0A}));
    EXPECT_EQ(terminal.digitais(), 1u);
    ASSERT_EQ(kelmo_suprema_delete_all(leitor), 97);
    EXPECT_EQ(terminal.recebidos(0x85).back().payload,
              (Bytes{0x40, 0x17, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x57, 0x0A}));
    EXPECT_EQ(terminal.digitais(), 0u);
    // An identifier of nine digits cannot be coded, so the call fails with -2.
    EXPECT_EQ(kelmo_suprema_delete_id(leitor, "123456789"), -2);
}

// A refusal by the module becomes -7, with the flag's text on standard error, the unknown flag
// included. The whole captured output is compared, so an additional message there would also fail
// the test.
TEST_F(KelmoQuadros, CadastroRecusadoPelaFlag) {
    const struct {
        uint8_t flag;
        const char* texto;
    } casos[] = {{0x6E, "suprema_send_bio - Erro: 'The requested user ID exists.'\n"},
                 {0x99, "suprema_send_bio - Erro: 'Flag desconhecida, provalvel erro de sincronizacao.'\n"}};
    for (const auto& c : casos) {
        terminal.flagCadastro(c.flag);
        kelmo_bio bio{};
        std::strcpy(bio.id, "55");
        testing::internal::CaptureStderr();
        EXPECT_EQ(kelmo_suprema_send_bio(leitor, &bio), -7);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.texto);
    }
    // Neither refused template was stored.
    EXPECT_EQ(terminal.digitais(), 0u);
}

}  // namespace kelmo_rep_bio_teste
