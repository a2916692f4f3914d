// The core in the test's own process: loading a library by a table of names, the look-ups,
// the replies, the payment conversions, the wait word and the raw printers.
#include "vxpdv.h"
#include "vxpdv_teste.h"

#include "vx_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <dlfcn.h>

namespace vxpdv_core_teste {

using conector_teste::leArquivo;
using vxpdv_teste::Vxpdv;

// Sets an option of fi_config for the life of the object.
class OpcaoTemporaria {
public:
    // The old pointer is read before the new one is stored, since it could not be had afterwards.
    // valor must not be null, because a std::string is built from it.
    OpcaoTemporaria(const char* nome, const char* valor) : nome_(nome), valor_(valor) {
        anterior_ = vx_getopt_getValue(fi_config, nome);
        vx_getopt_setValue(fi_config, nome, valor_.c_str());
    }
    // This body runs before valor_ is destroyed, so the table is off that buffer before it goes.
    // Two objects for the same option must end in reverse order, which nested scopes give.
    ~OpcaoTemporaria() { vx_getopt_setValue(fi_config, nome_, anterior_); }
    // A copy would put the old value back a second time, perhaps after a later change.
    OpcaoTemporaria(const OpcaoTemporaria&) = delete;
    OpcaoTemporaria& operator=(const OpcaoTemporaria&) = delete;

private:
    // Kept as a pointer only, so the name must outlive the object; the tests pass literals.
    const char* nome_;
    std::string valor_;  // the table keeps the pointer
    const char* anterior_;
};

// Changes fi_log_level for one scope and restores it in the destructor, so an ASSERT that leaves
// the test early cannot leak the level into the next one.
class NivelDeLog {
public:
    explicit NivelDeLog(int nivel) : anterior_(fi_log_level) { fi_log_level = nivel; }
    ~NivelDeLog() { fi_log_level = anterior_; }
    NivelDeLog(const NivelDeLog&) = delete;
    NivelDeLog& operator=(const NivelDeLog&) = delete;

private:
    int anterior_;
};

// Takes over the value: it is freed here, after its text is copied to r, so a reply can be built
// and compared in one expression. The caller must not use v again.
std::string texto(json_value* v) {
    std::string r = conector_teste::toma(json_serialize(v));
    json_value_free(v);
    return r;
}

TEST(VxpdvCarga, EveryNameOfTheTableIsBoundOrTheLibraryIsLetGo) {
    Vxpdv v;
    const std::string lib = vxpdv_teste::biblioteca("teste");
    // A row with a null name ends the table. The fn fields start null, so a non-null one after the
    // load was put there by load_lib.
    fi_func completa[] = {{nullptr, "Teste_Um"}, {nullptr, "Teste_Dois"}, {nullptr, nullptr}};
    void* h = load_lib(lib.c_str(), completa);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(completa[0].fn, nullptr);
    ASSERT_NE(completa[1].fn, nullptr);
    // The look-up gives back the same pointer the table holds, only cast to the real signature; it
    // is cast back to fi_proc to compare the two.
    auto um = fi_get_func_as<int (*)(const char*)>(completa, "Teste_Um");
    EXPECT_EQ(reinterpret_cast<fi_proc>(um), completa[0].fn);
    // The scripted answer serves one call: the first returns -4, and the next falls back to the
    // library's usual 1.
    v.roteiro("Teste_Um retorno=-4\n");
    EXPECT_EQ(um("abc"), -4);
    EXPECT_EQ(um("def"), 1);
    EXPECT_EQ(v.chamadas(), (std::vector<std::string>{"Teste_Um(abc)", "Teste_Um(def)"}));
    EXPECT_EQ(fi_get_func(completa, "Teste_Tres"), nullptr);
    // A prefix of a bound name is no match: names are compared whole.
    EXPECT_EQ(fi_get_func(completa, "Teste_U"), nullptr);

    // One name missing: nothing stays bound.
    fi_func falta[] = {{nullptr, "Teste_Um"}, {nullptr, "Teste_Tres"}, {nullptr, "Teste_Dois"}, {nullptr, nullptr}};
    // The missing name sits between two good ones, so the row bound before the failure has to be
    // cleared again and the row after it must not stay bound.
    EXPECT_EQ(load_lib(lib.c_str(), falta), nullptr);
    for (const fi_func* f = falta; f->name; ++f) EXPECT_EQ(f->fn, nullptr) << f->name;
    // A name that cannot be loaded gives null without a line.
    EXPECT_EQ(load_lib(v.em("nao_existe.so").c_str(), completa), nullptr);
    // The temporary stream closes at the end of this statement, so the file is complete when
    // load_lib opens it.
    std::ofstream(v.em("texto.so")) << "nao e uma biblioteca\n";
    EXPECT_EQ(load_lib(v.em("texto.so").c_str(), completa), nullptr);

    const std::string log = v.log();
    EXPECT_NE(log.find(" Funcao: 'Teste_Um' OK\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Funcao: 'Teste_Dois' OK\n"), std::string::npos);
    EXPECT_NE(log.find(" Erro ao tentar carregar funcao: 'Teste_Tres'.\n"), std::string::npos);
    // A file that will not load leaves no trace in the log, unlike a missing function, which is
    // named there. Callers have only the null result to go by.
    EXPECT_EQ(log.find("nao_existe"), std::string::npos);
    EXPECT_EQ(log.find("texto.so"), std::string::npos);
    // The handle belongs to the caller. Pointers taken from the table, such as um, must not be
    // called after this.
    dlclose(h);
}

TEST(VxpdvCarga, TheNameOfAnEntryPointIsLoggedWithTheCallAtLevelFive) {
    Vxpdv v;
    fi_func tabela[] = {{nullptr, "Teste_Um"}, {nullptr, "Teste_Dois"}, {nullptr, nullptr}};
    void* h = load_lib(vxpdv_teste::biblioteca("teste").c_str(), tabela);
    ASSERT_NE(h, nullptr);
    // Used only as a key for the reverse search from address to name; it is not called in this
    // test.
    auto dois = fi_get_func_as<int (*)()>(tabela, "Teste_Dois");
    char nome[] = "numero_item", valor[] = "3";
    service_parameter_list params[] = {{SERVICE_TYPE_INTEGER, nome, valor}, {0, nullptr, nullptr}};
    {
        NivelDeLog nivel(4);
        EXPECT_STREQ(fi_get_func_and_log(dois, tabela, params), "Teste_Dois");
    }
    // Has to be read before the level 5 block, whose lines carry the same tag. At level 4 the name
    // is still returned, only not logged.
    EXPECT_EQ(v.log().find("|VXPDV|"), std::string::npos);
    {
        NivelDeLog nivel(5);
        EXPECT_STREQ(fi_get_func_and_log(dois, tabela, params), "Teste_Dois");
        // A null parameter list is accepted: the name is logged alone.
        EXPECT_STREQ(fi_get_func_and_log(tabela[0].fn, tabela, nullptr), "Teste_Um");
        // An entry point the table does not hold is not named.
        EXPECT_EQ(fi_get_func_and_log(reinterpret_cast<fi_proc>(&vxpdv_main), tabela, params), nullptr);
    }
    const std::string log = v.log();
    EXPECT_NE(log.find(" |VXPDV| Teste_Dois\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" |VXPDV| \t'numero_item':'3'\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" |VXPDV| Teste_Um\n"), std::string::npos) << log;
    // The search starts at the Teste_Um line, so the parameter logged earlier for Teste_Dois does
    // not count. The check above makes sure that this starting point exists.
    EXPECT_EQ(log.find("'3'\n", log.find("|VXPDV| Teste_Um")), std::string::npos) << log;
    dlclose(h);
}

TEST(VxpdvRespostas, ReplyObjects) {
    // The first argument becomes "return" and the second "sucess". The key is spelled with one c
    // in the output, and whoever reads the replies depends on that spelling.
    EXPECT_EQ(texto(fi_make_json_response(1, 1)), "{\"sucess\":1,\"return\":1}");
    EXPECT_EQ(texto(fi_make_json_response(0, 1)), "{\"sucess\":1,\"return\":0}");
    EXPECT_EQ(texto(fi_make_json_response(7, 0)), "{\"sucess\":0,\"return\":7}");
    // Here success is worked out from the code: 1 counts as success, while 0 and a negative such
    // as -4 give "sucess":0 with the code kept.
    EXPECT_EQ(texto(fi_get_retorno(1)), "{\"sucess\":1,\"return\":1}");
    EXPECT_EQ(texto(fi_get_retorno(0)), "{\"sucess\":0,\"return\":0}");
    EXPECT_EQ(texto(fi_get_retorno(-4)), "{\"sucess\":0,\"return\":-4}");
    json_value* r = fi_get_retorno(1);
    EXPECT_EQ(json_get_type(json_object_find(r, "return")), JSON_TYPE_INTEGER);
    json_value_free(r);
}

TEST(VxpdvRespostas, CommunicationFailureGoesToStandardErrorAndTheLog) {
    Vxpdv v;
    testing::internal::CaptureStderr();
    fi_falha_comunicacao("DARUMA");
    // A null name is allowed and prints the same text on standard error.
    fi_falha_comunicacao(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Falha de comunicacao com a impressora.\nFalha de comunicacao com a impressora.\n");
    const std::string log = v.log();
    EXPECT_NE(log.find(" |DARUMA| Falha de comunicacao com a impressora.\n"), std::string::npos) << log;
    // The message straight after the colon, with no name between bars.
    EXPECT_NE(log.find(": Falha de comunicacao com a impressora.\n"), std::string::npos) << log;
}

TEST(VxpdvTextos, CutAndBlankedInPlace) {
    char descricao[] = "Feij\xc3\xa3o\tpreto 1kg";
    // The limit counts bytes, not letters: "Feij" is 4, the accented letter 2, then "o", the tab
    // and "pret" make 12.
    fi_cut_text(descricao, 12);
    EXPECT_STREQ(descricao, "Feij\xc3\xa3o\tpret");
    // Each unwanted byte becomes one blank, so the length stays: the two-byte letter gives two
    // blanks and the tab one. Byte 0x7f is left alone, as the next case shows.
    fi_blank_control_chars(descricao);
    EXPECT_STREQ(descricao, "Feij  o pret");
    char curto[] = "abc\x7f";
    fi_cut_text(curto, 30);
    fi_blank_control_chars(curto);
    EXPECT_STREQ(curto, "abc\x7f");
    char vazio[] = "";
    fi_cut_text(vazio, 0);
    EXPECT_STREQ(vazio, "");
    // Both functions take null and do nothing.
    fi_cut_text(nullptr, 3);
    fi_blank_control_chars(nullptr);
}

TEST(VxpdvPagamentos, MethodNamesAndPrinterPositions) {
    struct Caso {
        const char* formas;  // null: the default
        const char* indice;
        const char* nome;
        int posicao;
    };
    // The name depends on the index alone, the position on where that name stands in the
    // configured list. Index 4 is "Cheque", second in "Dinheiro;Cheque", so 2. A name not in the
    // list gives 1, and so does "debito" for "Debito", since case counts. Empty entries hold a
    // place: ";;Cheque" gives 3. "4x" is read as 4; an index with no known name gives "Outros".
    const Caso casos[] = {
        {nullptr, "1", "Dinheiro", 1},
        {nullptr, "3", "Debito", 3},
        {nullptr, "9", "a maior", 9},
        {nullptr, "", "Outros", 6},
        {nullptr, "12", "Outros", 6},
        {nullptr, "abc", "Outros", 6},
        {nullptr, "4x", "Cheque", 4},
        {"Dinheiro;Cheque", "4", "Cheque", 2},
        {"Dinheiro;Cheque", "1", "Dinheiro", 1},
        {"Dinheiro;Cheque", "3", "Debito", 1},
        {"Dinheiro;Debito", "3", "Debito", 2},
        {"Dinheiro;Debito", "4", "Cheque", 1},
        {"Cheque", "4", "Cheque", 1},
        {";;Cheque", "4", "Cheque", 3},
        {"Dinheiro;debito", "3", "Debito", 1},
        {"", "1", "Dinheiro", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formas ? c.formas : "(padrao)") + " / " + c.indice);
        // Read before the override, so that a row with null formas sets the default again. The
        // empty list is a separate case.
        const char* padrao = vx_getopt_getValue(fi_config, "FORMAS_PAGAMENTO");
        OpcaoTemporaria formas("FORMAS_PAGAMENTO", c.formas ? c.formas : padrao);
        EXPECT_STREQ(fi_get_forma_pagamento(c.indice), c.nome);
        EXPECT_EQ(fi_get_indice_forma_pagamento(c.indice), c.posicao);
    }
    EXPECT_STREQ(vx_getopt_getValue(fi_config, "FORMAS_PAGAMENTO"),
                 "Dinheiro;Credito;Debito;Cheque;Ticket;Outros;Troca;a menor;a maior");
}

TEST(VxpdvPagamentos, OnlyTheFirstFiftyNamesCount) {
    std::string muitas;
    // X0 to X49 fill all fifty places, so "Cheque" is the 51st name, goes unseen and gives the
    // fallback 1.
    for (int i = 0; i < 50; ++i) muitas += "X" + std::to_string(i) + ";";
    OpcaoTemporaria formas("FORMAS_PAGAMENTO", (muitas + "Cheque").c_str());
    EXPECT_EQ(fi_get_indice_forma_pagamento("4"), 1);
    std::string quarenta;
    // Forty-nine names here, so "Cheque" is the fiftieth and still counts.
    for (int i = 0; i < 49; ++i) quarenta += "X" + std::to_string(i) + ";";
    OpcaoTemporaria formas2("FORMAS_PAGAMENTO", (quarenta + "Cheque").c_str());
    EXPECT_EQ(fi_get_indice_forma_pagamento("4"), 50);
}

// A clock whose third sleep ends the run.
struct EstadoQueAcaba {
    std::atomic<int> estado{2};
    int sonos = 0;
};

TEST(VxpdvEspera, RunsWhileTheStateWordIsTwo) {
    EstadoQueAcaba e;
    // Lambdas without captures turn into plain function pointers, so the state reaches the sleep
    // function through the last field, which is handed in as u.
    vx_clock relogio{[](void*) -> time_t { return 0; },
                     [](void* u, int ms) {
                         auto* x = static_cast<EstadoQueAcaba*>(u);
                         EXPECT_EQ(ms, 1000);
                         if (++x->sonos == 3) x->estado = 1;
                     },
                     &e};
    vx_clock_set(&relogio);
    EXPECT_EQ(fi_run(&e.estado), 0);
    // relogio is a local, so the clock must be let go before the test returns.
    vx_clock_set(nullptr);
    EXPECT_EQ(e.sonos, 3);
    // A word that is not 2 at the start gives the same result, 0.
    std::atomic<int> parado{0};
    EXPECT_EQ(fi_run(&parado), 0);
}

TEST(VxpdvImpressao, ParallelWritesTheWholeTextToThePrinterDevice) {
    Vxpdv v;
    const std::string dispositivo = v.em("lp0");
    // An empty file stands for the device. The call returns the bytes written: two lines of 8 make
    // 16.
    std::ofstream(dispositivo).close();
    OpcaoTemporaria printer("PRINTER", dispositivo.c_str());
    EXPECT_EQ(print_paralela("linha 1\nlinha 2\n"), 16);
    EXPECT_EQ(leArquivo(dispositivo), "linha 1\nlinha 2\n");
    // A plain file path works too: made when missing, the texts appended.
    std::filesystem::remove(dispositivo);
    EXPECT_EQ(print_paralela("x"), 1);
    EXPECT_EQ(print_paralela("y"), 1);
    EXPECT_EQ(leArquivo(dispositivo), "xy");
    // A folder that does not exist cannot take it.
    const std::string semPasta = v.em("falta/lp0");
    OpcaoTemporaria outra("PRINTER", semPasta.c_str());
    EXPECT_EQ(print_paralela("x"), -1);
    EXPECT_NE(v.log().find("|VXPDV| Erro ao tentar abrir: '" + semPasta + "'\n"), std::string::npos) << v.log();
    // A device that is not there is not made as a file, which would take the text as printed.
    const std::string semDispositivo = "/dev/quelvar-lp-ausente";
    OpcaoTemporaria ausente("PRINTER", semDispositivo.c_str());
    EXPECT_EQ(print_paralela("x"), -1);
    EXPECT_FALSE(std::filesystem::exists(semDispositivo));
    // Clears the path in case the check above failed, so that a file made by mistake does not
    // spoil the next run.
    std::filesystem::remove(semDispositivo);
}

TEST(VxpdvImpressao, SerialTakesTheFirstPortThatOpensAndKeepsIt) {
    Vxpdv v;
    const std::string padrao = v.em("ttyS%d");
    // %d is replaced by the port number, so the ports become plain files in the test's folder.
    fi_serial_pattern(padrao.c_str());
    // With no port file present the call fails, and the missing files are not created.
    EXPECT_EQ(print_serial("nada"), -1);
    EXPECT_NE(v.log().find("|VXPDV| Erro ao tentar abrir porta serial (COM1 a COM10).\n"), std::string::npos);
    // The higher number is made first, so the choice of ttyS3 cannot come from the order of
    // creation.
    std::ofstream(v.em("ttyS9")).close();
    std::ofstream(v.em("ttyS3")).close();
    EXPECT_EQ(print_serial("um "), 0);
    EXPECT_NE(v.log().find("|VXPDV| Texto impresso na porta serial '" + v.em("ttyS3") + "'.\n"), std::string::npos)
        << v.log();
    // A lower port turning up later is not taken: the next text still goes to ttyS3, which was
    // opened by the first print.
    std::ofstream(v.em("ttyS1")).close();
    EXPECT_EQ(print_serial("dois"), 0);
    EXPECT_EQ(leArquivo(v.em("ttyS3")), "um dois");
    EXPECT_EQ(leArquivo(v.em("ttyS1")), "");
    EXPECT_EQ(leArquivo(v.em("ttyS9")), "");
    // A port that takes no bytes.
    fi_serial_pattern("/dev/full");
    EXPECT_EQ(print_serial("cheio"), -3);
    EXPECT_NE(v.log().find("|VXPDV| Erro ao tentar imprimir em '/dev/full'.\n"), std::string::npos) << v.log();
    // Null lets go of this test's pattern, so that later tests do not print to it.
    fi_serial_pattern(nullptr);
}

}  // namespace vxpdv_core_teste
