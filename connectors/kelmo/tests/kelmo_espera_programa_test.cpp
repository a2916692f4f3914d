// The built kelmo's online loop end to end: a read decided by the web system, then stored
// events announced, collected, written to the backlog, erased and uploaded. The program
// prefixes its pages with WEBPATH and "/".
#include "kelmo_programa_teste.h"

namespace kelmo_espera_programa_teste {

using namespace kelmo_programa_teste;
using terminal_kelmo::anuncioRegistros;
using terminal_kelmo::codificaEvento;
using terminal_kelmo::codificaRelato;
using terminal_kelmo::Evento;
using terminal_kelmo::Relato;

TEST_F(KelmoPrograma, LeituraDecididaEEventosGuardadosColetadosEEnviados) {
    terminal.configuracao(15, 8);
    web.responder("/online.php", "x|77|L|S|A\xE7\xE3o liberada |JOS\xC9 DA SILVA|x|12|x|x|99");
    std::string noEnvio = "(nada)";
    web.responder("/offline.php", [&](const sistema_web_falso::Post&) {
        noEnvio = leArquivo(pasta.em("offbkp9.csv"));
        return sistema_web_falso::Resposta{200, "OK"};
    });
    Relato r;
    r.estado = 127;
    r.sentido = 1;
    r.tipoLeitura = 1;
    r.hora = 12;
    r.segundo = 30;
    r.cracha = "00012345";
    terminal.relatorio(codificaRelato(r));

    ExecucaoKelmo k(argumentos(9));
    ASSERT_TRUE(aguarda([&] { return !terminal.recebidos(0x80).empty(); }, 30)) << log();

    Evento e;
    e.sentido = 0;
    e.dia = 10;
    e.mes = 12;
    e.hora = 8;
    e.minuto = 1;
    e.segundo = 2;
    e.cracha = "12345";
    terminal.registros({codificaEvento(e, 16)}, 16);
    terminal.relatorio(anuncioRegistros());
    EXPECT_TRUE(aguarda([&] { return !web.postsDe("/offline.php").empty(); }, 30)) << log();
    EXPECT_TRUE(aguarda([&] { return !std::filesystem::exists("offbkp9.csv"); }, 10));
    sonda.fecha();
    const Saida s = k.espera();
    EXPECT_EQ(s.codigo, 0) << s.erros;

    std::vector<sistema_web_falso::Post> consultas;
    for (const auto& p : web.postsDe("/online.php"))
        if (p.tem("cartao")) consultas.push_back(p);
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].valor("sentido"), "S");
    EXPECT_EQ(consultas[0].valor("nro_leitor"), "9");
    EXPECT_EQ(consultas[0].valor("cartao"), "12345");
    EXPECT_EQ(consultas[0].valor("canal"), "2");
    EXPECT_EQ(consultas[0].valor("datahora"), "20127-12-15 12:00:30");

    const auto mensagens = terminal.recebidos(0x80);
    ASSERT_FALSE(mensagens.empty());
    EXPECT_EQ(mensagens[0].payload[0], 2);
    EXPECT_EQ(texto(mensagens[0].payload, 1, 32), "Acao liberada JOSE DA SILVA     ");
    EXPECT_EQ(mensagens[0].payload[33], 4);

    // The stored event: erased, written with the reader's code, uploaded, then deleted.
    const auto apaga = terminal.recebidos(0x89);
    ASSERT_EQ(apaga.size(), 1u);
    EXPECT_EQ(apaga[0].payload, (Bytes{1, 0}));
    EXPECT_EQ(terminal.registrosGuardados(), 0u);
    EXPECT_EQ(noEnvio, "4;12345;1;2024-12-10 08:01:02;E;\n");
    EXPECT_NE(log().find("Leitor: 9  -  1 registros coletados."), std::string::npos);
}

}  // namespace kelmo_espera_programa_teste
