// The kelmo program: the built program end to end (start, set-up, registering clock, CSV,
// command files), and its set-up, lists and idle step at library level against the fake
// terminal. Expected bytes are written from the layouts.
#include "kelmo_programa_teste.h"
#include "kelmo_teste.h"

#include "acesso_supervisor.h"
#include "vx_getopt.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kelmo_programa_teste {

// The time of now + horas, as the terminal's clock frame carries it: yy mm dd hh mi.
Bytes relogioDe(time_t instante) {
    // The fields are read in UTC, so the expected bytes do not depend on the time zone of the
    // machine running the tests.
    struct tm t {};
    gmtime_r(&instante, &t);
    // tm_year counts from 1900 and tm_mon from 0, so January 2024 (124 and 0) becomes 24 and 1.
    return {static_cast<uint8_t>(t.tm_year % 100), static_cast<uint8_t>(t.tm_mon + 1), static_cast<uint8_t>(t.tm_mday),
            static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min)};
}

// Gives one hex pair as many times as asked. With 384 the result is 768 hex digits, which is a
// template of 384 bytes; a count of zero gives an empty string.
std::string hexRepetido(const std::string& par, int vezes) {
    std::string r;
    for (int i = 0; i < vezes; ++i) r += par;
    return r;
}

// The employee frames (REP command 0x95) the terminal received, in order.
std::vector<Bytes> empregados(TerminalKelmoFalso& t) {
    std::vector<Bytes> r;
    // The REP command sits at index 3, after three leading bytes, so the size is tested before it
    // is read. Other REP requests, such as 0x93 and 0x94, share command 0x86 and are dropped here.
    for (const auto& q : t.recebidos(0x86))
        if (q.payload.size() > 3 && q.payload[3] == 0x95) r.push_back(q.payload);
    return r;
}

// Module packets (command 0x85) of one module command for one identifier coding; enrolments
// are the 399-byte frames.
int modulo(TerminalKelmoFalso& t, uint8_t comando, const Bytes& id) {
    int n = 0;
    // The command is at index 1 and the identifier at indexes 2 to 5. The size test comes first so
    // that the four-byte copy stays inside the frame. Callers compare the count with 1, so a
    // repeated delete or enrolment fails them as much as a missing one.
    for (const auto& q : t.recebidos(0x85))
        if (q.payload.size() >= 13 && q.payload[1] == comando && Bytes(q.payload.begin() + 2, q.payload.begin() + 6) == id)
            ++n;
    return n;
}


TEST_F(KelmoPrograma, SemHostMostraAAjudaEcoaOsArgumentosESaiComASuaContagem) {
    ExecucaoKelmo k({"--nro", "3", "-c"});
    const Saida s = k.espera();
    // The count includes the program's own name: the name, --nro, 3 and -c make 4.
    EXPECT_EQ(s.codigo, 4);
    const std::string programa = KELMO_PROGRAMA;
    // rfind with position 0 can match only at the start, so this is a starts-with test. The text
    // after "de " is left out of the comparison.
    EXPECT_EQ(s.erros.rfind(programa + " - Modulo 'standalone' para configuracao/operacao de equipamentos Kelmo 7x "
                                       "(Tessan 5/6, Ferro 5, Mirelo).\nVersao 3.9.1 (rev. 790) de ",
                            0),
              0u)
        << s.erros;
    EXPECT_NE(s.erros.find("\nAjuda:\n"), std::string::npos);
    const std::string fim = "\nUsos:\n\tshell$ " + programa + " -h <IP>\n\tshell$ " + programa +
                            " -h <IP> -f <ARQUIVO>\n\nExemplos:\n\tshell$ " + programa + " -h 192.168.0.200\n\tshell$ " +
                            programa + " -h 192.168.0.200 -f empregados.csv\n\tshell$ " + programa +
                            " -h 192.168.0.200 --WEBPATH tempix/empresaXYZ -c 2 -n 3\n\nOnde CSV:\n\tMATRICULA;PIS;NOME\n\n'" +
                            programa + "'\n'--nro'\n'3'\n'-c'\n";
    // Stops the test when the output is shorter than the expected ending; otherwise the unsigned
    // subtraction below would wrap and substr would throw.
    ASSERT_GE(s.erros.size(), fim.size());
    EXPECT_EQ(s.erros.substr(s.erros.size() - fim.size()), fim);
    // Nothing was contacted.
    EXPECT_EQ(terminal.conexoes(), 0);
}

// An option it does not know (here a mistyped --port): the help, the option named, the exit
// code of a bad command line, and nothing contacted.
TEST_F(KelmoPrograma, OpcaoDesconhecidaMostraAAjudaNomeiaAOpcaoENaoContataNada) {
    ExecucaoKelmo k({"-h", "127.0.0.1", "--prot", terminal.porta()});
    const Saida s = k.espera();
    // Here too the code equals the number of arguments with the program's name: name, -h, address,
    // --prot and port are 5.
    EXPECT_EQ(s.codigo, 5);
    EXPECT_NE(s.erros.find("\nAjuda:\n"), std::string::npos);
    const std::string fim = "'--prot'\n'" + terminal.porta() + "'\nkelmo: opcao desconhecida: '--prot'.\n";
    ASSERT_GE(s.erros.size(), fim.size());
    EXPECT_EQ(s.erros.substr(s.erros.size() - fim.size()), fim);
    EXPECT_EQ(terminal.conexoes(), 0);
}

// Run alone, it posts to the web system that conf/acesso.ini names, and says which at start.
TEST_F(KelmoPrograma, SozinhoPostaNoSistemaWebDoIniEDizQualNoConsole) {
    // With the supervisor's port closed the program ends by itself at its first check. Left open,
    // it would go on looping and the wait below would not return.
    sonda.fecha();
    web.responder("empresa/offline.php", "OK");
    // The stream is a temporary, destroyed at the end of the statement, so the file is closed and
    // complete before the program starts. The same holds for the other one-statement files in
    // these tests.
    std::ofstream("conf/acesso.ini") << "WEBHOST=127.0.0.1\nWEBPORT=" << web.porta()
                                     << "\nWEBPATH=empresa\nVERBOSITY=5\n";
    // One pending event for the program to deliver. The 6 in the file name is the value of --nro,
    // which is how the program finds its own backlog.
    std::ofstream("offbkp6.csv") << "4;123;1;2013-05-02 08:00:00;E;\n";
    // No web address is given on the command line, so the port printed at start has to come from
    // the ini file.
    ExecucaoKelmo k({"-h", "127.0.0.1", "-p", terminal.porta(), "--nro", "6", "--codigo", "4", "--display", "Portaria",
                     "--MODPORT", sonda.porta()});
    const Saida s = k.espera();
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::string base = "http://127.0.0.1:" + web.porta() + "/empresa/";
    EXPECT_EQ(s.saida, "kelmo: envia ao sistema web " + base + "online.php (eventos) e " + base +
                           "offline.php (pendentes).\n");
    const auto posts = web.postsDe("empresa/offline.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].valor("events").find("\"nro\":\"123\""), std::string::npos) << posts[0].valor("events");
    // The backlog goes away once the web system has answered OK; a file left behind would be
    // posted again.
    EXPECT_FALSE(std::filesystem::exists("offbkp6.csv"));
}

TEST_F(KelmoPrograma, TerminalQueNaoRespondeTerminaCom11) {
    struct Caso {
        const char* nome;
        bool portaFechada;
    };
    for (const Caso c : {Caso{"nada escuta", true}, Caso{"conexao fechada", false}}) {
        SCOPED_TRACE(c.nome);
        // Both cases look for the same log line, so without clearing the log the second would pass
        // on the line left by the first.
        limpaLog();
        auto args = argumentos(7);
        // Index 3 of the list from argumentos() is the terminal's port. Several tests overwrite it
        // in place, so a change in the order of that list breaks them.
        if (c.portaFechada) args[3] = sistema_web_falso::SistemaWebFalso::portaFechada();
        else terminal.falha(0x91, Falha::Fecha);
        ExecucaoKelmo k(args);
        EXPECT_EQ(k.espera().codigo, 11);
        EXPECT_NE(log().find("(7) Erro ao tentar ler configuracao.\n"), std::string::npos);
    }
}

// The shipped program itself, whose pauses are not shortened (the twin's are): it says
// where it posts, and a clock that does not answer (nothing listening, or the connection
// closed at the first question) ends it with 11 before any long pause, the reason in its
// log.
TEST_F(KelmoPrograma, OProgramaEntregueSemRespostaDoTerminalTerminaCom11) {
    // The closed port has to come first: the terminal's connection count is not reset between the
    // cases, and the check at the end expects 0 and then 1.
    for (const bool portaFechada : {true, false}) {
        SCOPED_TRACE(portaFechada ? "nada escuta" : "conexao fechada");
        limpaLog();
        auto args = argumentos(7);
        if (portaFechada) args[3] = sistema_web_falso::SistemaWebFalso::portaFechada();
        else terminal.falha(0x91, Falha::Fecha);
        ExecucaoKelmo k(args, "", KELMO_ENTREGUE);
        const Saida s = k.espera();
        EXPECT_EQ(s.codigo, 11) << s.erros;
        const std::string base = "http://127.0.0.1:" + web.porta() + "/";
        // The whole standard output is compared, so any further line printed before the exit fails
        // the test.
        EXPECT_EQ(s.saida, "kelmo: envia ao sistema web " + base + "online.php (eventos) e " + base +
                               "offline.php (pendentes).\n");
        EXPECT_NE(log().find("(7) Erro ao tentar ler configuracao.\n"), std::string::npos) << log();
        // Exactly one connection in the second case shows that the program gives up at the first
        // closed connection instead of trying again.
        EXPECT_EQ(terminal.conexoes(), portaFechada ? 0 : 1);
    }
}

// A terminal of another model: mode, clock and standard message; the loop that follows ends at
// its first status save, the supervisor's port being closed.
TEST_F(KelmoPrograma, ConfiguraModoRelogioEMensagemDeUmTerminalNaoRegistrador) {
    struct Caso {
        const char* nome;
        uint8_t modo;
        int horasDoTerminal;  // the terminal's clock against the server's
        bool outraData;
        const char* timediff;
        bool relogioAjustado;
    };
    // The clock is set only when its hour and minute differ from the server's time plus TIMEDIFF.
    // A different date alone changes nothing (first case); a terminal at 10:30 with TIMEDIFF -2 is
    // set to 08:30 (second); one already at 08:30 is left alone (third).
    const Caso casos[] = {
        {"modo 1, mesma hora em outra data", 1, 0, true, "0", false},
        {"modo 2, TIMEDIFF -2 num terminal na hora do servidor", 2, 0, false, "-2", true},
        {"terminal ja duas horas antes", 2, -2, false, "-2", false},
    };
    sonda.fecha();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpaLog();
        // Each case has its own terminal, so the counts of received frames start from zero.
        TerminalKelmoFalso t;
        t.configuracao(0, c.modo);
        // A second non-zero byte in the configuration, there to show that the write of the mode
        // carries over what was read and does not blank it.
        t.configuracao(15, 8);
        // Must come before the time is read. The comparison works on minutes, so a minute turning
        // between this reading and the program's own would change whether the clock is set, and to
        // what.
        longeDaViradaDoMinuto();
        const time_t agora = std::time(nullptr);
        Bytes r = relogioDe(agora + c.horasDoTerminal * 3600);
        // Only the date is replaced. Hour and minute stay those of the server, which is what makes
        // this the case of a clock needing no setting.
        if (c.outraData) r = {19, 3, 4, r[3], r[4]};
        t.relogio(r[0], r[1], r[2], r[3], r[4]);
        auto args = argumentos(6, {"--TIMEDIFF", c.timediff});
        args[3] = t.porta();
        ExecucaoKelmo k(args);
        const Saida s = k.espera();
        EXPECT_EQ(s.codigo, 0) << s.erros;

        const auto escritas = t.recebidos(0x81);
        // A terminal already in mode 2 gets no configuration write. One in mode 1 gets the full
        // 64-byte block back with byte 0 changed to 2.
        if (c.modo == 2) {
            EXPECT_TRUE(escritas.empty());
        } else {
            ASSERT_EQ(escritas.size(), 1u);
            Bytes bloco(64, 0);
            bloco[0] = 2;
            bloco[15] = 8;
            EXPECT_EQ(escritas[0].payload, bloco);
        }
        const auto ajustes = t.recebidos(0x82);
        if (c.relogioAjustado) {
            ASSERT_EQ(ajustes.size(), 1u);
            // Two hours are taken from the whole instant, not from the hour field, so at 01:30 the
            // expected date is the day before. The frame has 11 bytes: five of date and time, then
            // six zeros.
            Bytes esperado = relogioDe(agora - 2 * 3600);
            esperado.resize(11, 0);
            EXPECT_EQ(ajustes[0].payload, esperado);
        } else {
            EXPECT_TRUE(ajustes.empty());
        }
        const auto mensagens = t.recebidos(0x84);
        ASSERT_EQ(mensagens.size(), 1u);
        std::string esperado = "\xA9" + std::string(23, ' ') + "Portaria";
        // Added as a single char because appending a C string stops at its first zero byte, and
        // this terminator would be lost.
        esperado += '\0';
        esperado += "\xBD" + std::string(19, ' ') + "Registro OK \x03";
        esperado += "\xBD" + std::string(19, ' ') + "Registro OK \x03";
        EXPECT_EQ(mensagens[0].payload, Bytes(esperado.begin(), esperado.end()));
        EXPECT_TRUE(mensagens[0].payloadValido);
        EXPECT_NE(log().find("|KELMO| (6) - Modelo: -125\n"), std::string::npos);
        EXPECT_NE(log().find("|KELMO| Leitor: 6 - Encerra processo.\n"), std::string::npos);
    }
}

TEST_F(KelmoPrograma, RelogioQueNaoSeAjustaTerminaCom11) {
    // The date is far off on purpose, but as only hour and minute are compared it would not by
    // itself cause the setting this test needs to fail.
    terminal.relogio(19, 3, 4, 0, 0);
    terminal.falha(0x82, Falha::Fecha);
    longeDaViradaDoMinuto();
    // At 00:00 the terminal is set unless the server reads 00:00 too: then an hour ahead.
    struct tm t {};
    const time_t agora = std::time(nullptr);
    gmtime_r(&agora, &t);
    // With the server at 13:20, TIMEDIFF 0 already differs from the terminal's 00:00. With the
    // server at 00:00, TIMEDIFF 1 asks for 01:00. Either way the program sends command 0x82 and
    // meets the closed connection.
    ExecucaoKelmo k(argumentos(6, {"--TIMEDIFF", t.tm_hour == 0 && t.tm_min == 0 ? "1" : "0"}));
    EXPECT_EQ(k.espera().codigo, 11);
    EXPECT_NE(log().find("(6) Erro ao tentar ajustar data/hora.\n"), std::string::npos);
    // The standard message is sent after the clock, so a failed setting means that no message
    // reaches the terminal.
    EXPECT_TRUE(terminal.recebidos(0x84).empty());
}


// A batch of records of types 2, 3, 4, 5 and 9 from NSR 120.
std::vector<std::string> lote120() {
    // Each record starts with a nine-digit NSR and one digit of type. Text fields are padded to a
    // fixed width: ACME to 150, SEDE to 100, JOSE to 52. Only the type 3 record is a punch, so it
    // alone appears in the AFD file and the backlog, while the resume point still moves past 124,
    // to 125.
    return {
        "000000120" "2" "150120241000" "1" "12345678000199" "123456789012" + std::string("ACME") +
            std::string(146, ' ') + "SEDE" + std::string(96, ' '),
        "000000121" "3" "150120241005" "012345678901",
        "000000122" "4" "150120241010" "150120241012",
        "000000123" "5" "150120241015" "I" "098765432109" + std::string("JOSE") + std::string(48, ' '),
        "000000124" "9",
    };
}

// The delivered AFD file as written from the layout: header, the one punch, the trailer.
// The header's time of generation is the moment of writing; `geracao` stands in for it.
std::string afdEsperado(const std::string& geracao) {
    // Lines end in CR LF. The trailer counts the records written by type, not those received: 0,
    // 1, 0 and 0, because the batch's types 2, 4 and 5 are not copied to the file.
    return "0000000001" "1" "12345678000199" "123456789012" + std::string(150, ' ') + "00000000000012345" "15012024"
           "31122020" + geracao + "\r\n"
           "000000121" "3" "150120241005" "012345678901" "\r\n"
           "999999999" "000000000" "000000001" "000000000" "000000000" "9\r\n";
}

// ddmmyyyyhhmm of a moment.
std::string carimbo(time_t instante) {
    struct tm t {};
    gmtime_r(&instante, &t);
    // Twelve digits are expected, but five ints can print up to 55 characters with signs, so the
    // larger buffer rules out truncation.
    char b[64];
    std::snprintf(b, sizeof b, "%02d%02d%04d%02d%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return b;
}

TEST_F(KelmoPrograma, RegistradorColetaUmLoteParaOArquivoAfdOBacklogEOPontoDeRetomada) {
    registrador(terminal);
    terminal.nsrDaData(120);
    terminal.memoriaRep(lote120());
    const int nro = nroComColetaEm(2);
    // Taken before the start, and paired with a second reading after the exit, to bracket the
    // moment at which the program writes the AFD header.
    const time_t inicio = std::time(nullptr);
    ExecucaoKelmo k(argumentos(nro));
    // The reader number is worked out at run time, so the names of the resume file and of the
    // backlog are built from it.
    const std::string nsr = "conf/" + std::to_string(nro) + ".nsr";
    // 125 is the last NSR of the batch, 124, plus one. The wait has to come before the
    // supervisor's port is closed, since closing it earlier could end the program before it
    // collects.
    EXPECT_TRUE(aguarda([&] { return leArquivo(nsr) == "125\n"; }));
    sonda.fecha();
    const Saida s = k.espera();
    const time_t fim = std::time(nullptr);
    EXPECT_EQ(s.codigo, 0) << s.erros;
    // Where it posts, said at start; employer and serial read at the set-up; a name of blanks is empty.
    const std::string web = "http://127.0.0.1:" + this->web.porta() + "/";
    // The local web hides the fixture's server of the same name from here on, which is why the
    // port is read through this->web.
    EXPECT_EQ(s.saida, "kelmo: envia ao sistema web " + web + "online.php (eventos) e " + web +
                           "offline.php (pendentes).\nCPF/CNPJ: '12345678000199'\nCEI: '123456789012'\nNOME: ''\n");
    EXPECT_NE(log().find("- Serial: '00000000000012345'\n"), std::string::npos);
    // No standard message on a registering clock.
    EXPECT_TRUE(terminal.recebidos(0x84).empty());

    // Without a resume point the NSR of 1 January 2009 is asked for, and the batch from it.
    const auto rep = terminal.recebidos(0x86);
    // At least two, not exactly two: the program may ask again before it notices that the
    // supervisor is gone.
    ASSERT_GE(rep.size(), 2u);
    // The literal is split after \x93 because a hex escape takes in every hex digit that follows,
    // and the date's digits would become part of it. The 13 bytes are the command and twelve
    // digits, ddmmyyyyhhmm.
    EXPECT_EQ(texto(rep[0].payload, 3, 13), "\x93" "010120090000");
    EXPECT_EQ(texto(rep[1].payload, 3, 10), "\x94" "000000120");

    const std::string afd = leArquivo(pasta.em("afd/00000000000012345.txt"));
    ASSERT_EQ(afd.size(), afdEsperado("000000000000").size()) << afd;
    // The header fields before the time of generation take 10 + 1 + 14 + 12 + 150 + 17 + 8 + 8 =
    // 220 characters.
    const std::string geracao = afd.substr(220, 12);
    bool noIntervalo = false;
    // Steps one minute at a time, the resolution of the stamp. The margin matters: from 10:05:50
    // to 10:06:10 the steps would otherwise try only 10:05 and miss a file written at 10:06.
    for (time_t t = inicio - 60; t <= fim + 60 && !noIntervalo; t += 60) noIntervalo = carimbo(t) == geracao;
    EXPECT_TRUE(noIntervalo) << geracao;
    EXPECT_EQ(afd, afdEsperado(geracao));
    // The punch 150120241005 is rewritten as 2024-01-15 10:05 and its NSR loses the leading zeros.
    EXPECT_EQ(leArquivo("offbkp" + std::to_string(nro) + ".csv"), "P4;012345678901;121;2024-01-15 10:05;I;\n");
}

TEST_F(KelmoPrograma, RegistradorComLoteDeCheckErradoNaoColetaENaoAvanca) {
    registrador(terminal);
    terminal.memoriaRep(lote120());
    const int nro = nroComColetaEm(2);
    const std::string nsr = "conf/" + std::to_string(nro) + ".nsr";
    // With a resume point on file the program skips the search by date, so its first REP request
    // is already the batch from 121.
    std::ofstream(nsr) << "121\n";
    terminal.falha(0x86, Falha::CheckErrado);
    ExecucaoKelmo k(argumentos(nro));
    // The point reaches 125 only through a later, good batch, so this wait also shows that the
    // program recovers from the bad one without a restart.
    EXPECT_TRUE(aguarda([&] { return leArquivo(nsr) == "125\n"; }));
    sonda.fecha();
    EXPECT_EQ(k.espera().codigo, 0);
    // The batch with the wrong check byte gave nothing: the next one asked from the same NSR.
    const auto rep = terminal.recebidos(0x86);
    ASSERT_GE(rep.size(), 2u);
    EXPECT_EQ(texto(rep[0].payload, 3, 10), "\x94" "000000121");
    EXPECT_EQ(texto(rep[1].payload, 3, 10), "\x94" "000000121");
    EXPECT_NE(log().find("Erro checksum AFD.\n"), std::string::npos);
    // A single line: the refused batch left nothing in the backlog, so asking again from 121 did
    // not duplicate the punch.
    EXPECT_EQ(leArquivo("offbkp" + std::to_string(nro) + ".csv"), "P4;012345678901;121;2024-01-15 10:05;I;\n");
}

TEST_F(KelmoPrograma, ArquivoCsvEnviaOsEmpregadosETerminaComZero) {
    registrador(terminal);
    // Four rows, two frames. The second has a PIS of 12 digits and is logged but not sent; the
    // third has only two fields and is skipped without a log line; the hyphen in the fourth
    // reaches the terminal as a space. The first ends in CR LF to show that the CR does not stay
    // in the name.
    std::ofstream("empregados.csv") << "1234;12345678901;Jose da Silva\r\n"
                                       "77;123456789012;Pis Longo\n"
                                       "88;Dois Campos\n"
                                       "99;98765432109;Ana-Maria\n";
    ExecucaoKelmo k(argumentos(8, {"-f", "empregados.csv", "-b"}));
    const Saida s = k.espera();
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const auto e = empregados(terminal);
    ASSERT_EQ(e.size(), 2u);
    // The text is the operation, the badge padded to 20 digits, the name padded to 52 characters
    // and the 11-digit PIS, with fixed separators between them.
    const std::string textos[] = {
        "1" "00000000000000001234" "0" "," "Jose da Silva" + std::string(39, ' ') + ",0" "12345678901",
        "1" "00000000000000000099" "0" "," "Ana Maria" + std::string(43, ' ') + ",0" "98765432109",
    };
    // Each check byte is the XOR of the command byte and the text. The first text gives 0x52, and
    // 0x52 ^ 0x95 is 0xC7; the second gives 0x11, hence 0x84. The leading 0x02 and the length are
    // not included.
    const uint8_t checks[] = {0xC7, 0x84};
    for (int i = 0; i < 2; ++i) {
        // 0x59 is 89, the command byte plus the 88 characters of text.
        Bytes esperado = {0x02, 0x00, 0x59, 0x95};
        esperado.insert(esperado.end(), textos[i].begin(), textos[i].end());
        esperado.push_back(checks[i]);
        esperado.push_back(0x03);
        EXPECT_EQ(e[static_cast<size_t>(i)], esperado);
    }
    for (const auto& q : terminal.recebidos(0x86)) EXPECT_TRUE(q.payloadValido);
    EXPECT_NE(log().find("Envia: (77) PIS: 123456789012 - Pis Longo\n"), std::string::npos);
    EXPECT_EQ(log().find("Envia: (88)"), std::string::npos);
    // Ended before the online loop: the supervisor was never probed.
    EXPECT_FALSE(std::filesystem::exists("log/status_8.json"));
}

TEST_F(KelmoPrograma, ArquivosDeComandoDoLeitorSaoExecutadosEApagados) {
    registrador(terminal);
    const std::string modelo = hexRepetido("AB", 384);
    // The first element has no pis and must be refused without stopping the second one, which also
    // carries a template.
    std::ofstream("log/list_12_20241215_100000_1A.json")
        << "[{\"tipo_operacao\":\"1\",\"cracha\":\"1234\",\"nome\":\"Sem Pis\"},"
           "{\"tipo_operacao\":\"1\",\"cracha\":\"1234\",\"pis\":\"12345678901\",\"nome\":\"Jose\","
           "\"templates\":[{\"template\":\"" + modelo + "\"}]}]";
    // The first element has no tipo_operacao and is handled as operation 1, as the frames checked
    // below show.
    std::ofstream("log/list_12_20241215_100000_2B.json")
        << "[{\"cracha\":\"501\",\"pis\":\"11111111111\",\"nome\":\"Um\"},"
           "{\"tipo_operacao\":\"2\",\"cracha\":\"502\",\"pis\":\"22222222222\",\"nome\":\"Dois\"}]";
    std::ofstream("log/bio_12_20241215_100000_3C.json")
        << "[{\"nro\":\"#55\",\"template\":\"" + hexRepetido("00", 384) + "\"},"
           "{\"nro\":\"55\",\"template\":\"" + modelo + "\"}]";
    // Near misses that must stay: a reader number that merely starts with 12, another extension,
    // and another reader's file.
    for (const char* outro : {"log/list_120_x.json", "log/list_12_x.txt", "log/bio_3.json"})
        std::ofstream(outro) << "[]";
    // While the second employee of the two-element list is posted, the status file is read.
    std::string statusDurante;
    // The status file is rewritten as the list advances, so the value halfway through can be seen
    // only from inside the reply, while the program waits for it. The handler must be in place
    // before the program starts.
    web.responder("online.php", [&](const sistema_web_falso::Post& p) {
        // Posts to online.php carry their text in the field eventos, while those to offline.php
        // use events.
        if (p.valor("eventos").find("Empregado 'Dois' (502)") != std::string::npos)
            statusDurante = leArquivo(pasta.em("log/status_12.json"));
        return sistema_web_falso::Resposta{200, "OK"};
    });
    ExecucaoKelmo k(argumentos(12));
    // The disappearance of the files is the sign that all three were handled, so the supervisor's
    // port is closed only afterwards.
    EXPECT_TRUE(aguarda([&] {
        return !std::filesystem::exists("log/list_12_20241215_100000_1A.json") &&
               !std::filesystem::exists("log/list_12_20241215_100000_2B.json") &&
               !std::filesystem::exists("log/bio_12_20241215_100000_3C.json");
    }));
    sonda.fecha();
    EXPECT_EQ(k.espera().codigo, 0);

    EXPECT_NE(log().find("Leitor 12 - Erro ao tentar incluir empregado. Campo 'pis' nao localizado.\n"),
              std::string::npos);
    // Operation 1 goes as 1 and then as 2; operation 2 once.
    std::vector<std::string> enviados;
    // 21 characters from index 4: the operation digit and the 20 digits of the badge.
    for (const auto& e : empregados(terminal)) enviados.push_back(texto(e, 4, 21));
    // The order in which the list files are picked up is not part of what is tested, so the frames
    // are compared sorted.
    std::sort(enviados.begin(), enviados.end());
    EXPECT_EQ(enviados, (std::vector<std::string>{"100000000000000000501", "100000000000000001234",
                                                  "200000000000000000501", "200000000000000000502",
                                                  "200000000000000001234"}));
    // The badge's templates deleted, then the list's one enrolled.
    const Bytes id1234 = {0x00, 0x00, 0x12, 68};
    EXPECT_EQ(modulo(terminal, 0x16, id1234), 1);
    EXPECT_EQ(modulo(terminal, 0x07, id1234), 1);
    // Positions among all module packets. The counts above are needed too: a delete that never
    // came would leave its position at -1 and pass the comparison of order.
    int apagaEm = -1, cadastraEm = -1, i = 0;
    for (const auto& q : terminal.recebidos(0x85)) {
        if (Bytes(q.payload.begin() + 2, q.payload.begin() + 6) == id1234) {
            if (q.payload[1] == 0x16) apagaEm = i;
            if (q.payload[1] == 0x07) cadastraEm = i;
        }
        ++i;
    }
    EXPECT_LT(apagaEm, cadastraEm);
    // #55 with a zero template and 55: one delete, one enrolment.
    const Bytes id55 = {0x00, 0x00, 0x00, 110};
    EXPECT_EQ(modulo(terminal, 0x16, id55), 1);
    EXPECT_EQ(modulo(terminal, 0x07, id55), 1);

    // One of two elements done when the second is posted, hence 50%.
    EXPECT_NE(statusDurante.find("\"msg\":\"(50%) transferindo...\""), std::string::npos) << statusDurante;
    for (const char* outro : {"log/list_120_x.json", "log/list_12_x.txt", "log/bio_3.json"})
        EXPECT_TRUE(std::filesystem::exists(outro)) << outro;
}

// At library level, in the test's process: the set-up's result codes, a list on a terminal
// that registers nothing, and the idle step.

class KelmoProgramaBiblioteca : public kelmo_teste::KelmoQuadros {
protected:
    KelmoProgramaBiblioteca() {
        // acesso_config is a global table ended by an entry without a name. It has to be copied
        // before the first change, or the destructor would put this test's values back.
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) original_.push_back(*e);
        vx_getopt_setValue(acesso_config, "WEBHOST", "127.0.0.1");
        porta_ = web.porta();
        // The port's text is kept in a member, so the pointer passed here stays valid until the
        // destructor's body has restored the table.
        vx_getopt_setValue(acesso_config, "WEBPORT", porta_.c_str());
        leitor->options = acesso_config;
        web.responder("online.php", "OK");
    }
    ~KelmoProgramaBiblioteca() override {
        // Without this the web address and MODPORT set by one test would carry over to the next
        // one in the same process.
        for (size_t i = 0; i < original_.size(); ++i) acesso_config[i] = original_[i];
    }
    std::vector<std::string> eventos() {
        std::vector<std::string> r;
        for (const auto& p : web.postsDe("online.php")) r.push_back(p.valor("eventos"));
        return r;
    }
    sistema_web_falso::SistemaWebFalso web;
    std::vector<vx_getopt_entry> original_;
    std::string porta_;
};

TEST_F(KelmoProgramaBiblioteca, ConfiguracaoDevolveOPassoQueFalhou) {
    struct Caso {
        const char* nome;
        uint8_t modelo;
        uint8_t comando;  // the command that meets a closed connection; 0: none
        bool semSerial;
        int esperado;
        const char* linha;
    };
    // The result codes do not follow the order of the steps: the message has code 2, yet it is
    // sent after the clock is read and set, codes 3 and 4. Model 0 takes the path with a message,
    // 0x83 the one with a serial number.
    const Caso casos[] = {
        {"configuracao", 0, 0x91, false, 1, "(5) Erro ao tentar ler configuracao.\n"},
        {"mensagem", 0, 0x84, false, 2, "(5) Erro ao tentar ajustar mensagem padrao.\n"},
        {"leitura do relogio", 0, 0x92, false, 3, "(5) Erro ao tentar ler data/hora\n"},
        {"ajuste do relogio", 0, 0x82, false, 4, "(5) Erro ao tentar ajustar data/hora.\n"},
        {"serial", 0x83, 0, true, 5, "(5) - Erro ao tentar recuperar nro. serial.\n"},
        {"registrador", 0x83, 0, false, 0, "|KELMO| (5) - Serial: '00000000000012345'\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalKelmoFalso t;
        registrador(t);
        // Must follow registrador(), whose choice of model it replaces for the cases that need a
        // terminal that does not register.
        t.configuracao(1, c.modelo);
        if (c.semSerial) t.serial({});
        if (c.comando) t.falha(c.comando, Falha::Fecha);
        kelmo* k = kelmo_new();
        k->nro = 5;
        k->verbosity = 5;
        std::strcpy(k->host, "127.0.0.1");
        std::strcpy(k->port, t.porta().c_str());
        EXPECT_EQ(vxa_config_timediff(k, 0), c.esperado);
        EXPECT_NE(log().find(c.linha), std::string::npos) << log();
        if (c.esperado == 0) {
            // The seventeen digits of the serial are also kept as a number, without the leading
            // zeros.
            EXPECT_EQ(k->serial, 12345u);
            EXPECT_STREQ(k->nome_razao, "");
        }
        // The checks above are EXPECT and not ASSERT, so a failed case still gets here and
        // releases its object.
        kelmo_free(k);
    }
}

TEST_F(KelmoProgramaBiblioteca, ListaNumTerminalQueNaoRegistraSoTrocaAsDigitais) {
    const std::string modelo = hexRepetido("CD", 384);
    // Of the three templates only the first is usable: ABCD is 2 bytes instead of 384 and the
    // third element lacks the key. The second employee has neither templates nor pis.
    const std::string lista = "[{\"cracha\":\"1234\",\"pis\":\"12345678901\",\"nome\":\"Jose\",\"templates\":["
                              "{\"template\":\"" + modelo + "\"},{\"template\":\"ABCD\"},{\"outro\":\"x\"}]},"
                              "{\"cracha\":\"77\",\"nome\":\"Sem Pis\"}]";
    // The stream is opened for reading only, so the constant string behind the cast is not written
    // to.
    FILE* f = fmemopen(const_cast<char*>(lista.data()), lista.size(), "r");
    EXPECT_EQ(send_REP_list(leitor, f), 1);
    std::fclose(f);
    EXPECT_EQ(leitor->posicao, 0);
    EXPECT_TRUE(terminal.recebidos(0x86).empty());
    // One delete for the badge, not one for each template, and one enrolment: the short template
    // is logged and left out.
    EXPECT_EQ(modulo(terminal, 0x16, {0x00, 0x00, 0x12, 68}), 1);
    EXPECT_EQ(modulo(terminal, 0x07, {0x00, 0x00, 0x12, 68}), 1);
    EXPECT_NE(log().find("|KELMO| (5) Template - tamanho invalido: 2/384 - ID: '1234'\n"), std::string::npos);
    EXPECT_EQ(eventos(), (std::vector<std::string>{"[{\"cod_leitor\":0,\"nro_leitor\":\"5\",\"sentido\":\"I\","
                                                   "\"descricao\":\"Biometria cadastrada: 1234\"}]"}));
    // The status of the list's last step: half of it.
    EXPECT_NE(leArquivo("log/status_5.json").find("\"posicao\":50"), std::string::npos);

    // A single object instead of an array is refused as a whole with -1.
    const std::string invalido = "{\"cracha\":\"1\"}";
    f = fmemopen(const_cast<char*>(invalido.data()), invalido.size(), "r");
    EXPECT_EQ(send_REP_list(leitor, f), -1);
    std::fclose(f);
}

TEST_F(KelmoProgramaBiblioteca, EmpregadoRecusadoETentadoQuatroVezesEExclusaoApagaAsDigitais) {
    // Marks the reader as a registering model, without which no employee frame would be sent and
    // the test would prove nothing.
    leitor->configuracao[1] = 0x83;
    char n1[] = "tipo_operacao", v1[] = "2", n2[] = "verifica_bio", v2[] = "1", n3[] = "cracha", v3[] = "55", n4[] = "pis",
         v4[] = "123456789012", n5[] = "nome", v5[] = "Rui";
    // Names and values alternate, so values sit at odd indexes, and the null pointer ends the
    // list. The second half of the test relies on this when it replaces indexes 1 and 7.
    char* campos[] = {n1, v1, n2, v2, n3, v3, n4, v4, n5, v5, nullptr};
    EXPECT_EQ(send_empregado(leitor, campos), 0);
    // The 12-digit PIS is turned down before anything goes to the terminal; the four attempts show
    // only as four events at the web system.
    EXPECT_TRUE(empregados(terminal).empty());
    EXPECT_EQ(eventos().size(), 4u);
    EXPECT_NE(log().find("Leitor: 5 - (-10) Provavel erro ao tentar atualizarar empregado: 'Rui'\n"), std::string::npos);

    char op3[] = "3", pis[] = "12345678901";
    campos[1] = op3;
    campos[7] = pis;
    // Drops the four posts of the refused employee, so that the count below covers the removal
    // alone.
    web.limpar();
    EXPECT_EQ(send_empregado(leitor, campos), 0);
    ASSERT_EQ(empregados(terminal).size(), 1u);
    // Index 4, right after the REP command, is the operation digit.
    EXPECT_EQ(empregados(terminal)[0][4], '3');
    EXPECT_EQ(modulo(terminal, 0x16, {0x00, 0x00, 0x00, 110}), 1);
    const auto e = eventos();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NE(e[0].find("\"descricao\":\"Empregado 'Rui' (55) - Excluido.\""), std::string::npos);
    EXPECT_NE(e[1].find("\"descricao\":\"Biometria excluida: 55\""), std::string::npos);
}

TEST_F(KelmoProgramaBiblioteca, PassoOciosoGravaOStatusSondaOSupervisorELimpaOTexto) {
    // A null reader is accepted and gives 0, apart from the 2 for carry on and the 1 for end seen
    // below.
    EXPECT_EQ(idle_cb(nullptr, nullptr), 0);
    vxa_resposta r{};
    std::strcpy(r.display, "texto");
    // With MODPORT at 0 the program runs on its own.
    EXPECT_EQ(idle_cb(leitor, &r), 2);
    EXPECT_STREQ(r.display, "");
    EXPECT_TRUE(std::filesystem::exists("log/status_5.json"));
    // Within 5 seconds nothing is probed.
    static std::string porta;
    // Static, so the text whose pointer is given to the global table outlives the body of the
    // test.
    porta = sistema_web_falso::SistemaWebFalso::portaFechada();
    vx_getopt_setValue(acesso_config, "MODPORT", porta.c_str());
    // The port is already closed, yet the answer is still 2, because the last check is too recent
    // for a new one.
    EXPECT_EQ(idle_cb(leitor, nullptr), 2);
    // Moves the test's clock past the 5 seconds without waiting, so the next call does probe the
    // port and asks for the end.
    relogio.avanca(6);
    EXPECT_EQ(idle_cb(leitor, nullptr), 1);
    EXPECT_NE(log().find("|KELMO| Leitor: 5 - Encerra processo.\n"), std::string::npos);
}

TEST(KelmoCsv, LimpaCsvTerminaNoPrimeiroFimDeLinha) {
    // A writable array, because the text is cut in place. The CR comes first, so the cut falls
    // there and takes the LF and the rest with it.
    char t[] = "1;2;3\r\nresto";
    limpa_csv(t);
    EXPECT_STREQ(t, "1;2;3");
}

}  // namespace kelmo_programa_teste
