// The program without a maker: its usage, the exit codes when no library is recognised.
#include "vxpdv_teste.h"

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
    const std::string fim = "\nUso:\n\tshell$ " + prog + " --call <FUNCAO> --param1 <VALOR> ... --paramN <VALOR>\n\n";
    ASSERT_GE(r.erros.size(), fim.size());
    EXPECT_EQ(r.erros.substr(r.erros.size() - fim.size()), fim);
    EXPECT_NE(r.erros.find("Formas de pagamento separadas por ';'"), std::string::npos);
}

}  // namespace vxpdv_programa_teste
