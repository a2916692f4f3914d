// The generated data set is stamped with the schema version this program reads: the
// program's first start on a fresh benchmark data set upgrades nothing.
#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"
#include "gerador_dados.h"

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

class GeradorVersaoTest : public teste::BancoTeste {};

TEST_F(GeradorVersaoTest, GeneratedDataSetIsAtTheProgramsVersion) {
    // A tenth of the smallest profile: the version row is the point, not the volume.
    teste::PerfilDados p = teste::PerfilMinimo();
    p.sacados /= 10;
    p.operacoes /= 10;
    p.titulos /= 10;
    p.linhasCaixa /= 10;
    p.acertos /= 10;
    p.titulosSacadoMaior /= 10;
    p.anos = 1;
    db::fecharConexoes();
    teste::CarregaPerfil(servidor(), nomeBanco(), p);
    const std::optional<qint64> versao = VersaoDoBanco(strConn());
    ASSERT_TRUE(versao.has_value());
    EXPECT_EQ(*versao, kVersaoBanco);
    EXPECT_EQ(MensagemVersaoBanco(versao), QString());
    EXPECT_GT(db::escalar(strConn(), "SELECT COUNT(*) FROM digitacao").toInt(), 0);
}

}  // namespace
