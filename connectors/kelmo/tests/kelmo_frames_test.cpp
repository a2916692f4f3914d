// The terminal's frames and commands against the fake terminal on 127.0.0.1.
#include "kelmo_teste.h"

#include <functional>

namespace kelmo_quadros_teste {

using namespace kelmo_teste;
using terminal_kelmo::Evento;
using terminal_kelmo::Falha;

// One call has to produce one frame: the number of frames received is taken before the call and
// must grow by exactly one, so a command that sends an extra frame, or none, stops the test here.
TEST_F(KelmoQuadros, CadaComandoSaiComSeuCabecalhoEPayload) {
    ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
    struct Caso {
        const char* nome;
        std::function<int()> chama;
        int esperado;
        Bytes cabecalho;
        Bytes payload;
    };
    // The six header bytes shown are those between the leading FE and the check byte: the command,
    // 0x71, the length high byte first, then a count and a 0. What follows the header is length
    // times count. Setting the clock announces 0x000B with count 1 and carries 11 bytes, while
    // reading it announces the same 11 with count 0 and carries none. Values wider than a byte are
    // cut to their low one, so action 0x101 goes out as 0x01.
    const Caso casos[] = {
        {"relogio", [&] { int a, m, d, h, mi; return kelmo_get_data(leitor, &a, &m, &d, &h, &mi); }, 0,
         {0x92, 0x71, 0x00, 0x0B, 0x00, 0x00}, {}},
        {"acerta relogio", [&] { return kelmo_set_data(leitor, 24, 12, 15, 13, 5); }, 0,
         {0x82, 0x71, 0x00, 0x0B, 0x01, 0x00}, {0x18, 0x0C, 0x0F, 0x0D, 0x05, 0, 0, 0, 0, 0, 0}},
        {"catraca", [&] { return kelmo_set_catraca(leitor, 0x101, 2); }, 0, {0x86, 0x71, 0x00, 0x02, 0x01, 0x00},
         {0x01, 0x02}},
        {"memoria", [&] { uint8_t m[16]; return kelmo_get_memoria(leitor, m); }, 17,
         {0x98, 0x71, 0x00, 0x10, 0x00, 0x00}, {}},
        {"registros", [&] { return kelmo_get_registros(leitor, nullptr); }, 0, {0x99, 0x71, 0x00, 0x02, 0x00, 0x00},
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const size_t antes = terminal.recebidos().size();
        EXPECT_EQ(c.chama(), c.esperado);
        const auto quadros = terminal.recebidos();
        ASSERT_EQ(quadros.size(), antes + 1);
        const Quadro& q = quadros.back();
        EXPECT_TRUE(q.cabecalhoValido);
        EXPECT_EQ(cabecalhoDe(q), c.cabecalho);
        EXPECT_EQ(q.payload, c.payload);
        EXPECT_TRUE(q.payloadValido);
    }
    // A count of 0 asks for no records.
    EXPECT_TRUE(terminal.recebidos(0x93).empty());
}

// The sender fills bytes 0 and 7 in the caller's own buffer, whatever they held before. Zero bytes
// leave an XOR unchanged, so the check here is FE ^ 90 ^ 71 = 1F. The reply header then lands in
// the same buffer, which is why h is checked between the two calls.
TEST_F(KelmoQuadros, CabecalhoLevaFEEOXorDosSeteBytes) {
    uint8_t h[8] = {0x00, 0x90, 0x71, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(kelmo_envia_header(leitor, h), 8);
    EXPECT_EQ(h[0], 0xFE);
    EXPECT_EQ(h[7], 0xFE ^ 0x90 ^ 0x71);
    ASSERT_EQ(kelmo_recebe_header(leitor, h), 8);
    ASSERT_TRUE(terminal.esperaQuadros(1));
    const Quadro q = terminal.recebidos().front();
    EXPECT_EQ(q.cabecalho[0], 0xFE);
    EXPECT_EQ(q.cabecalho[7], 0xFE ^ 0x90 ^ 0x71);
}

TEST_F(KelmoQuadros, ConfiguracaoLidaValeDezMinutosEOsSettersGravamSuasPosicoes) {
    terminal.configuracao(1, 0x83);
    terminal.configuracao(15, 9);
    // The setters rewrite the terminal's block as a whole, so there must be a block read earlier
    // to start from. Without one the call gives -2 and sends no frame.
    EXPECT_EQ(kelmo_set_configuracao(leitor), -2);
    EXPECT_TRUE(terminal.recebidos().empty());

    ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
    EXPECT_EQ(leitor->configuracao[0], 2);
    EXPECT_EQ(leitor->configuracao[1], 0x83);
    EXPECT_EQ(leitor->configuracao[15], 9);
    // At 599 seconds the copy held in the reader still serves and no second 0x91 goes out; one
    // more second makes 600 and the block is fetched again.
    relogio.avanca(599);
    EXPECT_EQ(kelmo_get_configuracao(leitor), 0);
    EXPECT_EQ(terminal.recebidos(0x91).size(), 1u);
    relogio.avanca(1);
    EXPECT_EQ(kelmo_get_configuracao(leitor), 0);
    EXPECT_EQ(terminal.recebidos(0x91).size(), 2u);

    // The arguments do not follow the block's order. The fifth goes to byte 16, the sixth to byte
    // 4, the seventh to byte 17, the eighth to byte 5 and the ninth to byte 18. Each value differs
    // from the others so that two swapped positions would show.
    EXPECT_EQ(kelmo_set_configuracao_card(leitor, 0x10, 0x11, 0x12, 0x13, 0x16, 0x14, 0x17, 0x15, 0x18), 0);
    EXPECT_EQ(kelmo_set_configuracao_barras(leitor, 0x1E, 0x1F, 0x123456), 0);
    EXPECT_EQ(kelmo_set_configuracao_acesso(leitor, 0x107, 0x08, 0x0B, 0x0C), 0);
    const auto escritos = terminal.recebidos(0x81);
    ASSERT_EQ(escritos.size(), 3u);
    EXPECT_EQ(cabecalhoDe(escritos[0]), (Bytes{0x81, 0x71, 0x00, 0x40, 0x01, 0x00}));
    // The expected block is built up and not reset between the frames, because each setter starts
    // from what the one before it left. Byte 15 shows this: it keeps the 9 read from the terminal
    // in the first frame and becomes 0x1F only with the second.
    Bytes esperado(64, 0);
    esperado[1] = 0x83;
    esperado[15] = 9;
    for (int i : {0, 1, 2, 3, 4, 5}) esperado[i] = static_cast<uint8_t>(0x10 + i);
    esperado[16] = 0x16;
    esperado[17] = 0x17;
    esperado[18] = 0x18;
    EXPECT_EQ(escritos[0].payload, esperado);
    esperado[14] = 0x1E;
    esperado[15] = 0x1F;
    // The three-byte value is stored high byte first: 0x123456 becomes 12, 34, 56 in bytes 22 to
    // 24.
    esperado[22] = 0x12;
    esperado[23] = 0x34;
    esperado[24] = 0x56;
    EXPECT_EQ(escritos[1].payload, esperado);
    // 0x107 does not fit a byte and is stored as its low one, 0x07.
    esperado[7] = 0x07;
    esperado[8] = 0x08;
    esperado[11] = 0x0B;
    esperado[12] = 0x0C;
    EXPECT_EQ(escritos[2].payload, esperado);
    EXPECT_TRUE(escritos[2].payloadValido);
    const auto guardada = terminal.configuracaoAtual();
    EXPECT_EQ(Bytes(guardada.begin(), guardada.end()), esperado);
}

TEST_F(KelmoQuadros, RelogioLidoEAcertado) {
    terminal.relogio(24, 12, 15, 9, 41);
    int a = 0, m = 0, d = 0, h = 0, mi = 0;
    ASSERT_EQ(kelmo_get_data(leitor, &a, &m, &d, &h, &mi), 0);
    EXPECT_EQ(std::vector<int>({a, m, d, h, mi}), std::vector<int>({24, 12, 15, 9, 41}));
    ASSERT_EQ(kelmo_set_data(leitor, 2025, 1, 2, 3, 4), 0);
    const auto r = terminal.relogioAtual();
    // The year goes out as its low byte: 2025 is 0x7E9, so the terminal receives E9. A two-digit
    // year such as 24 fits and passes unchanged.
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 5), (Bytes{0xE9, 1, 2, 3, 4}));
}

TEST_F(KelmoQuadros, MensagemPadraoByteAByte) {
    // The call takes two numbers for three lines: 3 closes the second element and 4 the third,
    // while the first ends in 0. The header gives 0x21 = 33 bytes with count 3, hence the 99 bytes
    // checked below.
    ASSERT_EQ(kelmo_mensagem_padrao(leitor, "Portaria 1 Bloco A - Entrada de pessoal", "Registro OK ", 3,
                                    "S\xE3o Jo\xE3o", 4),
              0);
    const auto q = terminal.recebidos(0x84);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(cabecalhoDe(q[0]), (Bytes{0x84, 0x71, 0x00, 0x21, 0x03, 0x00}));
    // Three 33-byte elements, each line ending at the last byte of its 31-character area.
    std::string esperado;
    // The bytes are added one char at a time because the payload holds a 0, at which a C string
    // literal would end. The padding makes up 31 characters: 19 blanks with the 12 of "Registro OK
    // ", its final blank included, and 23 with the 8 of "Sao Joao".
    esperado += '\xA9';
    esperado += "Portaria 1 Bloco A - Entrada de";  // the first 31 of 39 characters
    esperado += '\0';
    esperado += '\xBD';
    esperado += std::string(19, ' ') + "Registro OK ";
    esperado += '\x03';
    esperado += '\xBD';
    esperado += std::string(23, ' ') + "Sao Joao";
    esperado += '\x04';
    ASSERT_EQ(esperado.size(), 99u);
    EXPECT_EQ(q[0].payload, Bytes(esperado.begin(), esperado.end()));
    EXPECT_TRUE(q[0].payloadValido);
}

TEST_F(KelmoQuadros, MensagemOnlineCortadaFiltradaESemResposta) {
    vxa_resposta r{};
    r.acao = 0x101;
    std::strcpy(r.display, "A\xE7\xE3o liberada para a catraca principal");
    r.tempo = 5;
    // The result counts bytes: one for the action, 32 of text, one for the time and the check
    // byte, 35 in all. The cut to 32 characters is made in the caller's struct, but the accents
    // are removed just in what is sent, so r.display still holds them afterwards.
    EXPECT_EQ(kelmo_msg_online(leitor, &r), 35);
    EXPECT_STREQ(r.display, "A\xE7\xE3o liberada para a catraca pri");
    ASSERT_TRUE(terminal.esperaQuadros(1));
    const Quadro q = terminal.recebidos().front();
    EXPECT_EQ(cabecalhoDe(q), (Bytes{0x80, 0x71, 0x00, 0x22, 0x01, 0x00}));
    const std::string texto = "Acao liberada para a catraca pri";  // 32 characters
    Bytes esperado{0x01};
    esperado.insert(esperado.end(), texto.begin(), texto.end());
    esperado.push_back(0x05);
    ASSERT_EQ(esperado.size(), 34u);
    EXPECT_EQ(q.payload, esperado);
    EXPECT_TRUE(q.payloadValido);
}

TEST(KelmoFiltro, LetrasAcentuadasDobradasEOutrosCodigosEmBranco) {
    std::string latin1;
    for (int c = 192; c <= 255; ++c) latin1 += static_cast<char>(c);
    latin1 += "az09\x80";
    // The text is changed in place, one character for one, so its length and the fixed areas of a
    // frame stay as they were. Not every accented letter has a plain form here: 202 gives E, but
    // 196, 206 and 219 give a blank.
    filtraASCII(latin1.data(), static_cast<int>(latin1.size()));
    // 192..255 then the plain characters, which stay.
    EXPECT_EQ(latin1, "AAAA   CEEE II "   // 192-206
                      "   OOOO   UU   "   // 207-221 (209, the N with tilde, is a blank)
                      "  aaaa   ceee ii"  // 222-237
                      "    oooo   uu   "  // 238-253
                      "  az09 ");         // 254, 255, plain, 0x80
}

TEST(KelmoDataHora, BitsCompactadosDeDataEHora) {
    struct Caso {
        int dia, mes, ano, hora, minuto, segundo;
    };
    // The cases exercise the split fields from both sides. Day 16, hour 16 and second 16 have
    // their low four bits at 0 and depend on the separate 16s bits alone; day 15 and hour 15 are
    // the reverse. Second 32 needs just the top bit of byte 2, and 31/12/99 23:59:59 fills nearly
    // everything at once.
    for (const Caso c : {Caso{1, 1, 9, 0, 0, 0}, Caso{31, 12, 99, 23, 59, 59}, Caso{16, 7, 24, 16, 30, 16},
                         Caso{15, 8, 25, 15, 45, 32}}) {
        Evento e;
        e.dia = c.dia;
        e.mes = c.mes;
        e.ano = c.ano;
        e.hora = c.hora;
        e.minuto = c.minuto;
        e.segundo = c.segundo;
        const Bytes b = terminal_kelmo::codificaEvento(e, 16);
        vxa_evento ev{};
        kelmo_get_datahora(&ev, b.data());
        EXPECT_EQ(std::vector<int>({ev.dia, ev.mes, ev.ano, ev.hora, ev.minuto, ev.segundo}),
                  std::vector<int>({c.dia, c.mes, c.ano, c.hora, c.minuto, c.segundo}));
    }
    // Bytes 1 to 5 written by hand: second 59 = 11 + 16 (b1 bit 7) + 32 (b2 bit 7), day 31 and hour 23
    // with their 16s in b5 bits 6 and 7.
    const uint8_t conteudo[6] = {0x00, 0x80, 0x80 | 24, 0xB0 | 12, 0x7F, 0xC0 | 59};
    // The rest of the layout in these bytes: the low seven bits of byte 2 are the year, 24. Byte 3
    // holds 11 of the seconds in its high half and month 12 in its low half. Byte 4, 7F, gives 7
    // for the hour and 15 for the day, each completed by its 16. The low six bits of byte 5 are
    // the minute, 59.
    vxa_evento ev{};
    kelmo_get_datahora(&ev, conteudo);
    EXPECT_EQ(std::vector<int>({ev.dia, ev.mes, ev.ano, ev.hora, ev.minuto, ev.segundo}),
              std::vector<int>({31, 12, 24, 23, 59, 59}));
}

// What the offline slot received. Like the agent's slot it queues each event and writes the
// queue to the backlog with the last one, unless told to report the backlog unwritten.
struct AgenteGravado {
    std::vector<vxa_evento> eventos;
    std::vector<std::pair<int, int>> indices;
    // A value other than 0 is returned with the last record, before save_offs is reached, so the
    // backlog stays unwritten as far as this slot goes.
    int respostaOffline = 0;
};
// The callback has no parameter for the test's own data, so it finds its recorder here. The
// fixture must have set the pointer before the callback runs.
AgenteGravado* agenteAtual = nullptr;

int offlineGravado(vxa_reader* r, vxa_evento* e, int i, int total) {
    // The event is copied, so the checks made after the call do not depend on the caller's
    // storage.
    agenteAtual->eventos.push_back(*e);
    agenteAtual->indices.emplace_back(i, total);
    add_off_event(r, e, i);
    // Positions count from 1, so i equal to total marks the last record. When that last record is
    // one that is not delivered, this point is not passed and the writing is left to
    // kelmo_get_registros.
    if (i < total) return 0;
    if (agenteAtual->respostaOffline != 0) return agenteAtual->respostaOffline;
    return save_offs(r) < 0 ? 1 : 0;
}

class KelmoRegistros : public KelmoQuadros {
protected:
    // The body runs once gravado exists, and the destructor's body runs before it is destroyed, so
    // the pointer does not outlive its target.
    KelmoRegistros() { agenteAtual = &gravado; }
    ~KelmoRegistros() override { agenteAtual = nullptr; }
    // Year and time are fixed at 24 and 17:03:48, so tests vary just what they check. The size
    // given here must agree with the one passed to terminal.registros.
    static Bytes evento(int dia, int mes, const std::string& cracha, int sentido = 0, int tipo = 0,
                        bool estadoZero = true, int tamanho = 16) {
        Evento e;
        e.dia = dia;
        e.mes = mes;
        e.ano = 24;
        e.hora = 17;
        e.minuto = 3;
        e.segundo = 48;
        e.cracha = cracha;
        e.sentido = sentido;
        e.tipoLeitura = tipo;
        e.estadoZero = estadoZero;
        return terminal_kelmo::codificaEvento(e, tamanho);
    }
    std::string backlog() { return conector_teste::leArquivo(pasta.em("offbkp5.csv")); }
    AgenteGravado gravado;
};

TEST_F(KelmoRegistros, LidosEntreguesEApagadosUmDiaZeroLidoEApagadoSemChegarAoAgente) {
    terminal.registros({evento(31, 12, "12345", 1, 2, false), evento(0, 5, "777"), evento(2, 1, "98765432109876")},
                       16);
    // The result counts the skipped record too, and the positions keep their gaps: the slot sees 1
    // of 3 and 3 of 3. The erase must also cover all three, or the day-0 record would remain in
    // the terminal.
    EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), 3);
    ASSERT_EQ(gravado.eventos.size(), 2u);
    EXPECT_EQ(gravado.indices, (std::vector<std::pair<int, int>>{{1, 3}, {3, 3}}));
    const vxa_evento& a = gravado.eventos[0];
    // A 16-byte record leaves bytes 6 to 15 for the badge, ten bytes of two digits, so the text
    // has 20 digits with leading zeros. The backlog line drops those zeros.
    EXPECT_STREQ(a.cartao, "00000000000000012345");
    EXPECT_EQ(a.sentido, 1);
    EXPECT_EQ(a.tipo_leitura, 2u);
    EXPECT_EQ(a.estado, 5);
    EXPECT_EQ(std::vector<int>({a.dia, a.mes, a.ano, a.hora, a.minuto, a.segundo}),
              std::vector<int>({31, 12, 24, 17, 3, 48}));
    EXPECT_STREQ(gravado.eventos[1].cartao, "00000098765432109876");
    EXPECT_EQ(gravado.eventos[1].estado, 0);
    const std::string b = backlog();
    EXPECT_NE(b.find(";12345;"), std::string::npos) << b;
    EXPECT_NE(b.find(";98765432109876;"), std::string::npos) << b;
    EXPECT_EQ(b.find("777"), std::string::npos) << b;

    const auto apaga = terminal.recebidos(0x89);
    ASSERT_EQ(apaga.size(), 1u);
    EXPECT_EQ(cabecalhoDe(apaga[0]), (Bytes{0x89, 0x71, 0x00, 0x02, 0x01, 0x00}));
    // The number of records to erase goes low byte first, the opposite of the length in the
    // header.
    EXPECT_EQ(apaga[0].payload, (Bytes{0x03, 0x00}));
    EXPECT_TRUE(apaga[0].payloadValido);
    EXPECT_EQ(terminal.registrosGuardados(), 0u);
}

TEST_F(KelmoRegistros, CrachaLongoNuncaPassaDoSeuEspaco) {
    // 22-byte records: the badge is read up to byte 19, 28 digits, of which 27 fit.
    terminal.registros({evento(3, 3, "1234567890123456789012345678901234", 0, 0, true, 22)}, 22);
    // The badge starts at byte 6, so reading to byte 19 takes 14 bytes, or 28 digits. Losing the
    // last one is not an error: the record still counts and the result is 1.
    EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), 1);
    ASSERT_EQ(gravado.eventos.size(), 1u);
    EXPECT_STREQ(gravado.eventos[0].cartao, "123456789012345678901234567");
}

TEST_F(KelmoRegistros, BacklogNaoGravadoNadaSeApaga) {
    struct Caso {
        const char* nome;
        std::vector<Bytes> registros;
        int respostaOffline;
        bool backlogBloqueado;
    };
    // The backlog can fail in two places. In the first case the slot itself reports it with the
    // last event. In the second the last record has day 0, the slot is not called for it, and the
    // write made by kelmo_get_registros fails. Nothing in the loop removes the folder, so a case
    // added after this one would find the backlog blocked too.
    const Caso casos[] = {
        {"ultimo entregue", {evento(1, 2, "1"), evento(2, 2, "2")}, 1, false},
        {"ultimo com dia zero", {evento(1, 2, "1"), evento(0, 2, "2")}, 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Assigning to the object keeps its address, so agenteAtual remains valid while the events
        // of the previous case are dropped.
        gravado = AgenteGravado{};
        gravado.respostaOffline = c.respostaOffline;
        // A folder where the backlog file should be: it cannot be opened for writing.
        if (c.backlogBloqueado) std::filesystem::create_directory(pasta.em("offbkp5.csv"));
        terminal.registros(c.registros, 16);
        EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), -1);
        // Erasing destroys the terminal's copy, so it may come only after the backlog is on disk.
        // On failure both records must still be there for a later collection.
        EXPECT_TRUE(terminal.recebidos(0x89).empty());
        EXPECT_EQ(terminal.registrosGuardados(), 2u);
    }
}

TEST_F(KelmoRegistros, UltimoComDiaZeroGravaOsAnterioresAntesDeApagar) {
    // The third record has day 3 and month 0, and is passed over just like one with day 0. Two
    // events reach the slot, neither as the last of three, yet both must be in the file and the
    // queue emptied before the erase.
    terminal.registros({evento(1, 2, "1"), evento(2, 2, "2"), evento(3, 0, "3")}, 16);
    EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), 3);
    EXPECT_EQ(gravado.eventos.size(), 2u);
    const std::string b = backlog();
    EXPECT_NE(b.find(";1;"), std::string::npos) << b;
    EXPECT_NE(b.find(";2;"), std::string::npos) << b;
    EXPECT_EQ(leitor->offline_queue, nullptr);
    EXPECT_EQ(terminal.registrosGuardados(), 0u);
}

TEST_F(KelmoRegistros, RegistroCurtoDeixaTudoNoTerminal) {
    terminal.registros({evento(1, 2, "1"), evento(2, 2, "2")}, 16);
    // 0x93 is the command that fetches records, so the count arrives intact and the failure falls
    // on the records themselves. A short reply gives -1 and no erase.
    terminal.falha(0x93, Falha::Curto);
    EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), -1);
    EXPECT_TRUE(terminal.recebidos(0x89).empty());
    EXPECT_EQ(terminal.registrosGuardados(), 2u);
}

TEST_F(KelmoRegistros, ContagemSemRegistrosDevolveZeroSemApagar) {
    // The terminal announces 4 records but holds none. The first empty answer ends the collection:
    // one 0x93 goes out instead of four, and with nothing read there is nothing to erase.
    terminal.contagemInformada(4);
    EXPECT_EQ(kelmo_get_registros(leitor, &offlineGravado), 0);
    EXPECT_EQ(terminal.recebidos(0x93).size(), 1u);
    EXPECT_TRUE(terminal.recebidos(0x89).empty());
}

TEST_F(KelmoQuadros, ConteudoComCheckErradoEntregueERegistradoNoLog) {
    terminal.relatorio({0x21, 0x05, 0x18});
    terminal.falha(0x90, Falha::CheckErrado);
    uint8_t h[8] = {0, 0x90, 0x71, 0, 0, 0, 0, 0};
    ASSERT_EQ(kelmo_envia_header(leitor, h), 8);
    ASSERT_EQ(kelmo_recebe_header(leitor, h), 8);
    uint8_t* conteudo = nullptr;
    // A wrong check does not discard the content: the three bytes are returned and the mismatch is
    // just logged. 3C is the XOR of the content, 21 ^ 05 ^ 18, and 66 is what came in its place.
    // The buffer belongs to the caller, who releases it with vx_free.
    ASSERT_EQ(kelmo_get_content(leitor, h, &conteudo), 3);
    ASSERT_NE(conteudo, nullptr);
    EXPECT_EQ(Bytes(conteudo, conteudo + 3), (Bytes{0x21, 0x05, 0x18}));
    vx_free(conteudo);
    EXPECT_NE(log().find("Leitor 5 - Erro checksum. (3C / 66)"), std::string::npos) << log();

    // An empty poll: no content.
    const uint8_t poll[8] = {0, 0x90, 0x71, 0, 0, 0, 0, 0};
    // The header is written again because the last reply overwrote it.
    std::memcpy(h, poll, 8);
    ASSERT_EQ(kelmo_envia_header(leitor, h), 8);
    ASSERT_EQ(kelmo_recebe_header(leitor, h), 8);
    EXPECT_EQ(kelmo_get_content(leitor, h, &conteudo), 0);
    // After vx_free the pointer still held the old address, so this also shows that an empty reply
    // sets it to null.
    EXPECT_EQ(conteudo, nullptr);
}

TEST_F(KelmoQuadros, SilencioConexaoFechadaERespostaCurtaSaoFalhas) {
    struct Caso {
        const char* nome;
        uint8_t comando;
        Falha falha;
        std::function<int()> chama;
        int esperado;
    };
    uint8_t memoria[16];
    // Commands that write are included because they too wait for an answer: with silence or a
    // closed connection they give -1, even though the frame may have reached the terminal.
    const Caso casos[] = {
        {"relogio em silencio", 0x92, Falha::Silencio,
         [&] { int a, m, d, h, mi; return kelmo_get_data(leitor, &a, &m, &d, &h, &mi); }, -1},
        {"configuracao fechada", 0x91, Falha::Fecha, [&] { return kelmo_get_configuracao(leitor); }, -1},
        {"memoria curta", 0x98, Falha::Curto, [&] { return kelmo_get_memoria(leitor, memoria); }, -1},
        {"acerto sem resposta", 0x82, Falha::Silencio, [&] { return kelmo_set_data(leitor, 24, 1, 1, 0, 0); }, -1},
        {"mensagem fechada", 0x84, Falha::Fecha,
         [&] { return kelmo_mensagem_padrao(leitor, "a", "b", 3, "c", 3); }, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case on a connection of its own: a silence leaves the stream out of step.
        if (leitor->socket >= 0) vx_closesocket(leitor->socket);
        // With the socket at -1 the next command opens a new connection by itself.
        leitor->socket = -1;
        terminal.falha(c.comando, c.falha);
        EXPECT_EQ(c.chama(), c.esperado);
    }
    EXPECT_NE(log().find("Leitor: 5 - Erro ao tentar recuperar formatacao da memoria."), std::string::npos);
    // The array was not initialised by the test, so finding zeros means that a failed read clears
    // the caller's buffer and leaves no part of the short reply in it.
    const std::array<uint8_t, 16> vazio{};
    EXPECT_EQ(0, std::memcmp(memoria, vazio.data(), 16));
}

TEST_F(KelmoQuadros, MemoriaLidaEmDezesseisBytes) {
    std::array<uint8_t, 16> bloco{};
    for (int i = 0; i < 16; ++i) bloco[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
    terminal.memoria(bloco);
    uint8_t lida[16];
    // The 17 is the 16 bytes of the block and the check byte after them.
    EXPECT_EQ(kelmo_get_memoria(leitor, lida), 17);
    EXPECT_EQ(0, std::memcmp(lida, bloco.data(), 16));
}

TEST_F(KelmoQuadros, SemTerminalNadaSaiEAProximaChamadaReconecta) {
    // With no listener on this port the connection fails, and the socket must stay at -1 so that a
    // later call tries again.
    std::strcpy(leitor->port, conector_teste::portaLivre().c_str());
    EXPECT_EQ(kelmo_get_configuracao(leitor), -1);
    EXPECT_EQ(leitor->socket, -1);
    EXPECT_NE(log().find("Erro ao tentar conectar: 127.0.0.1:"), std::string::npos);

    std::strcpy(leitor->port, terminal.porta().c_str());
    EXPECT_EQ(kelmo_get_configuracao(leitor), 0);
    // The terminal closed the connection: the next frame fails, the one after reconnects.
    terminal.falha(0x92, Falha::Fecha);
    int a, m, d, h, mi;
    EXPECT_EQ(kelmo_get_data(leitor, &a, &m, &d, &h, &mi), -1);
    vx_closesocket(leitor->socket);
    leitor->socket = -1;
    EXPECT_EQ(kelmo_get_data(leitor, &a, &m, &d, &h, &mi), 0);
    // The attempt on the free port did not reach this terminal and is not counted. The two are the
    // one opened when the port was put right and the one after the close.
    EXPECT_EQ(terminal.conexoes(), 2);
}

// A report waiting for a decision carries no year: it takes the year that puts the clock's day
// nearest the host's date, across New Year both ways.
TEST(KelmoDataHora, AnoDaLeituraSemAnoEOMaisProximoDaDataDoHost) {
    struct Caso {
        int dia, mes;                            // stamped by the clock
        int anoHost, mesHost, diaHost, horaHost;  // the host when it handles the report
        int ano;
    };
    const Caso casos[] = {
        {31, 12, 2027, 1, 1, 0, 2026},    // read 23:59 on 31/12, handled after the host's midnight
        {1, 1, 2026, 12, 31, 23, 2027},   // the clock already past midnight, the host not yet
        {15, 6, 2026, 6, 15, 12, 2026},   // an ordinary day
        {30, 12, 2027, 1, 2, 8, 2026},    // a backlog of a few days
        {29, 2, 2028, 3, 1, 9, 2028},     // a leap day
    };
    for (const Caso& c : casos) {
        // The host's date is fixed before decoding, since the year is worked out from it. For
        // 31/12 with the host on 1/1/2027, the 2026 date is one day away and the 2027 one 364, so
        // 2026 is taken.
        conector_teste::RelogioManual relogio(conector_teste::instanteUtc(c.anoHost, c.mesHost, c.diaHost, c.horaHost, 0, 0));
        Evento e;
        e.dia = c.dia;
        e.mes = c.mes;
        // A value of 127 in the year's place is a state, not a year: it comes back in situacao,
        // and ano is filled from the host's date as two digits, hence the 2000 added in the check.
        e.ano = 127;
        e.hora = 23;
        e.minuto = 59;
        e.segundo = 30;
        const Bytes b = terminal_kelmo::codificaEvento(e, 16);
        vxa_evento ev{};
        kelmo_get_datahora(&ev, b.data());
        EXPECT_EQ(ev.situacao, 127);
        EXPECT_EQ(std::vector<int>({ev.dia, ev.mes, 2000 + ev.ano}), std::vector<int>({c.dia, c.mes, c.ano}))
            << c.dia << "/" << c.mes << " handled on " << c.diaHost << "/" << c.mesHost << "/" << c.anoHost;
    }
}

}  // namespace kelmo_quadros_teste
