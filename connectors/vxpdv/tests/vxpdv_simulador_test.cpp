// The stand-ins' shared harness: the script of the next answers, the journal, the state file.
#include "simulador.h"
#include "vxpdv_teste.h"

#include <gtest/gtest.h>

namespace vxpdv_simulador_teste {

namespace sim = vxpdv_simulador;
using vxpdv_teste::Vxpdv;

TEST(VxpdvSimulador, TheScriptAnswersTheNextCallsInOrder) {
    Vxpdv v;
    v.roteiro("# comentario\n\nFuncao_A retorno=0 texto=\"com espaco\\t e \\\"aspas\\\"\"\n"
              "Funcao_B retorno=-27 ack=6\nFuncao_A retorno=5\nFuncao_C retorno=9 vezes=2\nFuncao_D retorno=2 vezes=0\n");
    sim::Resposta a = sim::resposta("Funcao_A");
    ASSERT_TRUE(a.existe());
    EXPECT_EQ(a.retorno(1), 0);
    EXPECT_EQ(a.texto("texto", ""), "com espaco\t e \"aspas\"");
    EXPECT_EQ(a.texto("falta", "padrao"), "padrao");
    EXPECT_EQ(sim::resposta("Funcao_A").retorno(1), 5);
    EXPECT_FALSE(sim::resposta("Funcao_A").existe());
    EXPECT_EQ(sim::resposta("Funcao_A").retorno(1), 1);
    sim::Resposta b = sim::resposta("Funcao_B");
    EXPECT_EQ(b.retorno(1), -27);
    EXPECT_EQ(b.inteiro("ack", 0), 6);
    EXPECT_EQ(b.inteiro("st1", 3), 3);
    EXPECT_TRUE(b.tem("ack"));
    EXPECT_FALSE(b.tem("st1"));
    EXPECT_EQ(sim::resposta("Funcao_C").retorno(1), 9);
    EXPECT_EQ(sim::resposta("Funcao_C").retorno(1), 9);
    EXPECT_FALSE(sim::resposta("Funcao_C").existe());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sim::resposta("Funcao_D").retorno(1), 2);
    EXPECT_FALSE(sim::resposta("Funcao").existe());
}

TEST(VxpdvSimulador, TheJournalKeepsEveryArgumentsBytes) {
    Vxpdv v;
    sim::registra("Funcao_A", {"simples", "", "tab\there|barra\\", std::string("nul\0x", 5), "a\xe7\xe3o\n"});
    sim::registra("Funcao_B", {});
    sim::registra("Funcao_C", {sim::arg(nullptr)});
    const auto d = v.diario();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].funcao, "Funcao_A");
    EXPECT_EQ(d[0].args, (std::vector<std::string>{"simples", "", "tab\there|barra\\", std::string("nul\0x", 5),
                                                    "a\xe7\xe3o\n"}));
    EXPECT_EQ(d[1].texto(), "Funcao_B()");
    EXPECT_EQ(d[2].texto(), "Funcao_C((null))");
    EXPECT_EQ(conector_teste::leArquivo(v.em("diario.txt")),
              "Funcao_A\tsimples\t\ttab\\there|barra\\\\\tnul\\x00x\ta\\xE7\\xE3o\\n\nFuncao_B\nFuncao_C\t(null)\n");
    v.limpaDiario();
    EXPECT_TRUE(v.diario().empty());
}

TEST(VxpdvSimulador, ThePrinterStateOutlivesTheRun) {
    Vxpdv v;
    {
        sim::Estado e("daruma");
        EXPECT_EQ(e.inteiro("cupom", 0), 0);
        e.poe("cupom", 123);
        e.poe("texto", "linha 1\nlinha 2");
        e.grava();
    }
    sim::Estado e("daruma");
    EXPECT_EQ(e.inteiro("cupom", 0), 123);
    EXPECT_EQ(e.texto("texto", ""), "linha 1\nlinha 2");
    EXPECT_EQ(sim::Estado("epson").inteiro("cupom", 7), 7);
    EXPECT_TRUE(std::filesystem::exists(v.em("daruma.estado")));
}

TEST(VxpdvSimulador, CopyCutsToTheBuffer) {
    char b[5] = "xxxx";
    sim::copia(b, sizeof b, "123456");
    EXPECT_STREQ(b, "1234");
    sim::copia(b, sizeof b, "");
    EXPECT_STREQ(b, "");
}

}  // namespace vxpdv_simulador_teste
