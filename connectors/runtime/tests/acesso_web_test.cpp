// The reader agent's web calls through the URL client, against the fake web system.
#include "acesso.h"
#include "acesso_teste.h"
#include "conector_teste.h"
#include "sistema_web_falso.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace teste_acesso_web {

using acesso_teste::LeitorTeste;
using conector_teste::leArquivo;

// The constructor body runs after the members are built, so log is created once the working folder
// is in place.
struct AmbienteWeb {
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio{conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0)};
    AmbienteWeb() { std::filesystem::create_directory("log"); }
};

// The ids show up in the expected texts: codigo 1 as cod_leitor, nro 44 as nro_leitor and in the
// name offbkp44.csv.
void apontaPara(LeitorTeste& l, const std::string& porta) {
    l.opcao("WEBHOST", "127.0.0.1");
    l.opcao("WEBPORT", porta);
    l.r.codigo = 1;
    l.r.nro = 44;
}

vxa_evento leitura123() {
    vxa_evento e{};
    std::snprintf(e.cartao, sizeof e.cartao, "000123");
    // Year 13 goes out as 2013; minutes and seconds stay zero from the initialiser, which gives
    // 2013-05-02 08:00:00.
    e.ano = 13;
    e.mes = 5;
    e.dia = 2;
    e.hora = 8;
    return e;
}

}  // namespace teste_acesso_web

using namespace teste_acesso_web;

TEST(LeitorWeb, BacklogMessagesAndBadgeQueryReachTheWebSystem) {
    AmbienteWeb a;
    sistema_web_falso::SistemaWebFalso web;
    ASSERT_TRUE(web.ativo()) << web.erro();
    LeitorTeste l;
    apontaPara(l, web.porta());
    // An empty WEBPATH adds no slash: the page as the web system sees it, after the one slash.
    web.responder("offline.php", "OKAY");
    // The second field returns as cod_acesso 321, and the fifth and sixth are joined, "ATE " plus
    // "LOGO", into the display text.
    web.responder("online.php", "1|321|L|S|ATE |LOGO|x|45|x|x|67");

    // Two kinds of backlog line. The P1 line carries pis and NSR, and its 77 is sent both as canal
    // and as nsr. It stands first in the file but second in the request expected below.
    std::ofstream("offbkp44.csv") << "P1;012345678901;77;2013-05-02 08:00;I;\n1;123;1;2013-05-02 08:00:00;E;\n";
    // The 0 goes with the OKAY reply, and the file is removed once its lines are delivered.
    EXPECT_EQ(vxa_send_off(&l.r), 0);
    EXPECT_FALSE(std::filesystem::exists("offbkp44.csv"));
    const auto off = web.postsDe("offline.php");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].metodo, "POST");
    EXPECT_EQ(off[0].cabecalhoDe("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(off[0].nomes(), std::vector<std::string>{"events"});
    EXPECT_EQ(off[0].valor("events"),
              "[{\"canal\":\"1\",\"datahora\":\"2013-05-02 08:00:00\",\"sentido\":\"E\",\"cod_leitor\":\"1\",\"nro\":\"123\"},"
              "{\"canal\":\"77\",\"datahora\":\"2013-05-02 08:00\",\"sentido\":\"I\",\"cod_leitor\":\"1\","
              "\"pis\":\"012345678901\",\"nsr\":\"77\"}]");

    send_msg(&l.r, "Leitor %d conectado.", 44);
    vxa_evento e = leitura123();
    vxa_resposta r{4, "", 0};
    online_cb(&l.r, &e, &r);
    EXPECT_EQ(r.acao, 2);
    EXPECT_STREQ(r.display, "ATE LOGO");
    EXPECT_EQ(e.cod_acesso, 321);
    const auto on = web.postsDe("online.php");
    // The message was sent first, as one JSON field; the badge query follows with a separate form
    // field for each value.
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].nomes(), std::vector<std::string>{"eventos"});
    EXPECT_EQ(on[0].valor("eventos"),
              "[{\"cod_leitor\":1,\"nro_leitor\":\"44\",\"sentido\":\"I\",\"descricao\":\"Leitor 44 conectado.\"}]");
    EXPECT_EQ(on[1].nomes(), (std::vector<std::string>{"sentido", "nro_leitor", "cartao", "canal", "datahora"}));
    // The leading zeros of the card 000123 are dropped on the way out.
    EXPECT_EQ(on[1].valor("cartao"), "123");
    EXPECT_EQ(on[1].valor("datahora"), "2013-05-02 08:00:00");
    // A usable reply leaves no backlog behind.
    EXPECT_FALSE(std::filesystem::exists("offbkp44.csv"));
}

TEST(LeitorWeb, AnUnreachableWebSystemKeepsTheBacklogAndFallsBackOnIt) {
    AmbienteWeb a;
    LeitorTeste fora;
    apontaPara(fora, sistema_web_falso::SistemaWebFalso::portaFechada());
    std::ofstream("offbkp44.csv") << "1;5;1;2013-05-02 08:00:00;E;\n";
    // A failed delivery returns -2 and must leave the backlog as it was, or the stored reads would
    // be lost.
    EXPECT_EQ(vxa_send_off(&fora.r), -2);
    EXPECT_EQ(leArquivo("offbkp44.csv"), "1;5;1;2013-05-02 08:00:00;E;\n");
    vxa_evento e = leitura123();
    vxa_resposta r{1, "", 0};
    online_cb(&fora.r, &e, &r);
    // Without an answer the reader still shows a confirmation, and the read is kept for a later
    // delivery.
    EXPECT_STREQ(r.display, "REGISTRO OK");
    EXPECT_EQ(r.acao, 1);
    // The read joins the backlog with the time it happened here.
    EXPECT_EQ(leArquivo("offbkp44.csv"), "1;5;1;2013-05-02 08:00:00;E;\n1;123;1;2026-12-15 10:30:00;E;\n");
}
