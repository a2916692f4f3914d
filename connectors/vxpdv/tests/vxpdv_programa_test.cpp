// The program without a maker: its usage, the exit codes when no library is recognised.
#include "vxpdv_teste.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vxpdv_programa_teste {

using vxpdv_teste::Vxpdv;

TEST(VxpdvPrograma, WithoutArgumentsWritesTheUsageToStandardErrorAndExitsZero) {
    ASSERT_FALSE(vxpdv_teste::programa().empty());
    Vxpdv v;
    const auto r = v.roda({});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "");
    const std::string prog = vxpdv_teste::programa();
    EXPECT_EQ(r.erros.rfind(prog + " - Teste modulo impressora fiscal.\nVersao 3.9.1 (rev. 790) de 27/12/2012 18:41:45\n\n"
                                   "Ajuda:\n",
                            0),
              0u)
        << r.erros;
    // The two forms of a call, with examples, and what each exit code means.
    const std::string fim = "\nUso:\n\tshell$ " + prog + " --call <FUNCAO> --param1 <VALOR> ... --paramN <VALOR>\n"
                            "\tshell$ " + prog +
                            R"( --json-call '{"name":"<FUNCAO>","parameters":{"param1":"<VALOR>"}}')" "\n"
                            "\nExemplos:\n"
                            "\tshell$ " + prog + " -l lib/libvxpdv_daruma.so --help\n"
                            "\tshell$ " + prog + " -l lib/libvxpdv_daruma.so --call leituraX\n"
                            "\tshell$ " + prog + R"( -l lib/libvxpdv_daruma.so --json-call '{"name":"leituraX"}')" "\n"
                            "\nSaida:\n"
                            "\t0   resposta JSON na saida padrao (com --help, a lista das funcoes)\n"
                            "\t10  nenhuma biblioteca de impressora fiscal reconhecida (LIB)\n"
                            "\t11  funcao desconhecida, texto de --json-call que nao e JSON ou funcao sem resposta\n"
                            "\t255 opcao desconhecida ou valor invalido\n"
                            "\tN   a palavra N da linha de comando nao e uma opcao\n\n";
    ASSERT_GE(r.erros.size(), fim.size());
    EXPECT_EQ(r.erros.substr(r.erros.size() - fim.size()), fim);
    EXPECT_NE(r.erros.find("Formas de pagamento separadas por ';'"), std::string::npos);
}

TEST(VxpdvPrograma, WithoutARecognisedLibraryItExitsTen) {
    Vxpdv v;
    std::ofstream(v.em("texto.so")) << "nao e uma biblioteca\n";
    struct Caso {
        const char* nome;
        std::vector<std::string> args;
    };
    const std::string semNomes = vxpdv_teste::biblioteca("teste");
    const Caso casos[] = {
        {"help, LIB empty", {"-h"}},
        {"call, LIB empty", {"--call", "leituraX"}},
        {"json-call, LIB empty", {"--json-call", "{'name':'leituraX'}"}},
        {"no such file", {"-l", v.em("nao_ha.so"), "-h"}},
        {"not a library", {"-l", v.em("texto.so"), "--call", "leituraX"}},
        {"no maker's names", {"--LIB", semNomes, "-h"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = v.roda(c.args);
        EXPECT_EQ(r.codigo, 10);
        EXPECT_EQ(r.saida, "");
    }
    const std::string log = v.log();
    EXPECT_NE(log.find("|VXPDV| Erro ao tentar carregar biblioteca \"" + v.em("nao_ha.so") + "\".\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("|VXPDV| Erro ao tentar carregar biblioteca \"" + v.em("texto.so") + "\".\n"),
              std::string::npos);
    EXPECT_NE(log.find("|VXPDV| Erro ao tentar carregar biblioteca \"" + semNomes + "\".\n"), std::string::npos);
    // LIB empty is no attempt: nothing said about it.
    EXPECT_EQ(log.find("biblioteca \"\""), std::string::npos);
}

TEST(VxpdvPrograma, WithoutAModeOrWithABadOptionItExitsWithTheParsersResultAndNamesTheOption) {
    Vxpdv v;
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        std::string aviso;
    };
    // An option the table lacks is named at the end of the usage; with nothing else amiss, the run
    // ends with 255.
    const Caso casos[] = {
        {{"-l", "x.so"}, 0, ""},
        {{"--VERBOSITY", "5", "sobra", "-h"}, 3, ""},
        {{"-x", "-h"}, 255, "vxpdv: opcao desconhecida: '-x'.\n"},
        {{"--nao_ha", "1", "-h"}, 2, "vxpdv: opcao desconhecida: '--nao_ha'.\n"},
        {{"--VERBOSITY", "cinco", "-h"}, 255, ""},
        {{"--cal"}, 255, "vxpdv: opcao desconhecida: '--cal'.\n"},
        // The unknown option takes no value: the parse stops at the word after it.
        {{"--cal", "leituraX"}, 2, "vxpdv: opcao desconhecida: '--cal'.\n"},
        {{"-l", "x.so", "--json_call", "{}"}, 4, "vxpdv: opcao desconhecida: '--json_call'.\n"},
    };
    for (const Caso& c : casos) {
        const auto r = v.roda(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.args[0];
        EXPECT_EQ(r.saida, "");
        EXPECT_NE(r.erros.find("\nUso:\n"), std::string::npos);
        const std::string fim = "nao e uma opcao\n\n" + c.aviso;
        ASSERT_GE(r.erros.size(), fim.size()) << c.args[0];
        EXPECT_EQ(r.erros.substr(r.erros.size() - fim.size()), fim) << c.args[0];
    }
}

// Run from the connectors' folder, the program takes LIB and the other settings from
// conf/vxpdv.ini; the command line wins, and the run's mode never comes from the file. With no
// library recognised it says why on standard error.
TEST(VxpdvPrograma, SettingsFromTheConfFolderAndTheCommandLineWins) {
    Vxpdv v;
    std::filesystem::create_directory(v.em("conf"));
    // As a saved configuration writes it: every row, the modes included.
    std::ofstream(v.em("conf/vxpdv.ini")) << "# Gerado em 15/12/2026 10:30:00\n\nLIB=" << vxpdv_teste::biblioteca("epson")
                                          << "\nPRINTER=/dev/lp0\nVERBOSITY=4\nhelp=\ncall=\njson-call=\n";
    auto r = v.roda({"--help"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida.rfind("\nFuncoes:\n", 0), 0u) << r.saida;
    EXPECT_NE(r.saida.find("(cancelaCupom)"), std::string::npos);

    r = v.roda({});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, "");
    EXPECT_NE(r.erros.find("\nUso:\n"), std::string::npos);

    r = v.roda({"-l", v.em("nao_ha.so"), "-h"});
    EXPECT_EQ(r.codigo, 10);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, "vxpdv: nenhuma biblioteca de impressora fiscal reconhecida (LIB=\"" + v.em("nao_ha.so") +
                           "\"); informe -l <biblioteca> ou LIB em conf/vxpdv.ini.\n");
}

}  // namespace vxpdv_programa_teste
