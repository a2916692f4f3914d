// The built kelmo's online loop end to end: a read decided by the web system, then stored
// events announced, collected, written to the backlog, erased and uploaded. The program
// prefixes its pages with WEBPATH and "/".
#include "kelmo_programa_teste.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>

namespace kelmo_espera_programa_teste {

using namespace kelmo_programa_teste;

// A read's frame carries its state where the year goes: the program takes the year from the
// host's clock, the rest from the frame.
std::string dataHoraDaLeitura(const std::string& resto) {
    const time_t agora = std::time(nullptr);
    struct tm t {};
    localtime_r(&agora, &t);
    return std::to_string(t.tm_year + 1900) + resto;
}
// The backlog as the web system received it: written on the fake's thread, read on the test's.
class BacklogRecebido {
public:
    void guarda(std::string texto) {
        std::lock_guard trava(mutex_);
        texto_ = std::move(texto);
    }
    std::string texto() const {
        std::lock_guard trava(mutex_);
        return texto_;
    }

private:
    mutable std::mutex mutex_;
    std::string texto_;
};

using terminal_kelmo::anuncioRegistros;
using terminal_kelmo::codificaEvento;
using terminal_kelmo::codificaRelato;
using terminal_kelmo::Evento;
using terminal_kelmo::Relato;

TEST_F(KelmoPrograma, LeituraDecididaEEventosGuardadosColetadosEEnviados) {
    terminal.configuracao(15, 8);
    web.responder("online.php", "x|77|L|S|A\xE7\xE3o liberada |JOS\xC9 DA SILVA|x|12|x|x|99");
    std::string noEnvio = "(nada)";
    web.responder("offline.php", [&](const sistema_web_falso::Post&) {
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
    EXPECT_TRUE(aguarda([&] { return !web.postsDe("offline.php").empty(); }, 30)) << log();
    EXPECT_TRUE(aguarda([&] { return !std::filesystem::exists("offbkp9.csv"); }, 10));
    sonda.fecha();
    const Saida s = k.espera();
    EXPECT_EQ(s.codigo, 0) << s.erros;

    std::vector<sistema_web_falso::Post> consultas;
    for (const auto& p : web.postsDe("online.php"))
        if (p.tem("cartao")) consultas.push_back(p);
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0].valor("sentido"), "S");
    EXPECT_EQ(consultas[0].valor("nro_leitor"), "9");
    EXPECT_EQ(consultas[0].valor("cartao"), "12345");
    EXPECT_EQ(consultas[0].valor("canal"), "2");
    EXPECT_EQ(consultas[0].valor("datahora"), dataHoraDaLeitura("-12-15 12:00:30"));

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

// Reads of read type 1 at 12:00:<segundo> for badge 12345.
Relato leituraPrograma(int estado, int segundo) {
    Relato r;
    r.estado = estado;
    r.tipoLeitura = 1;
    r.hora = 12;
    r.segundo = segundo;
    r.cracha = "00012345";
    return r;
}

TEST_F(KelmoPrograma, BloqueioDuplicadaPassagemSituacaoNaoTratadaESemResposta) {
    terminal.configuracao(15, 8);
    // Reads are answered in turn: blocked, released with access code 77, then a reply too short
    // to be one; the passage's confirmation gets "OK".
    std::atomic<int> consultas{0};
    web.responder("online.php", [&](const sistema_web_falso::Post& p) {
        if (p.tem("access_code")) return sistema_web_falso::Resposta{200, "OK"};
        switch (consultas++) {
        case 0: return sistema_web_falso::Resposta{200, "x|77|B|E|Acesso negado||x|12|x|x|99"};
        case 1: return sistema_web_falso::Resposta{200, "x|77|L|E|Bem-vindo||x|12|x|x|99"};
        default: return sistema_web_falso::Resposta{200, "x|1"};
        }
    });
    auto recebido = std::make_shared<BacklogRecebido>();
    web.responder("offline.php", [this, recebido](const sistema_web_falso::Post&) {
        recebido->guarda(leArquivo(pasta.em("offbkp9.csv")));
        return sistema_web_falso::Resposta{200, "OK"};
    });
    for (const auto& r : {leituraPrograma(127, 30), leituraPrograma(127, 30), leituraPrograma(127, 33),
                          leituraPrograma(24, 35), leituraPrograma(110, 40), leituraPrograma(127, 41)})
        terminal.relatorio(codificaRelato(r));

    ExecucaoKelmo k(argumentos(9));
    EXPECT_TRUE(aguarda([&] { return terminal.relatoriosPendentes() == 0 && !web.postsDe("offline.php").empty(); },
                        60))
        << log();
    sonda.fecha();
    EXPECT_EQ(k.espera().codigo, 0);

    std::vector<sistema_web_falso::Post> leituras, confirmacoes;
    for (const auto& p : web.postsDe("online.php")) {
        if (p.tem("cartao")) leituras.push_back(p);
        if (p.tem("access_code")) confirmacoes.push_back(p);
    }
    // The duplicate and the state of 110 reach no callback.
    ASSERT_EQ(leituras.size(), 3u);
    EXPECT_EQ(leituras[0].valor("datahora"), dataHoraDaLeitura("-12-15 12:00:30"));
    EXPECT_EQ(leituras[1].valor("datahora"), dataHoraDaLeitura("-12-15 12:00:33"));
    EXPECT_EQ(leituras[2].valor("datahora"), dataHoraDaLeitura("-12-15 12:00:41"));
    for (const auto& p : leituras) EXPECT_EQ(p.valor("cartao"), "12345");
    ASSERT_EQ(confirmacoes.size(), 1u);
    EXPECT_EQ(confirmacoes[0].valor("access_code"), "77");
    EXPECT_EQ(confirmacoes[0].valor("cod_pessoa"), "12");
    EXPECT_EQ(confirmacoes[0].valor("sentido"), "E");

    // Blocked; the duplicate answered with the idle step's blank answer; released; no reply.
    const auto m = terminal.recebidos(0x80);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].payload[0], 0);
    EXPECT_EQ(texto(m[0].payload, 1, 32), "Acesso negado" + std::string(19, ' '));
    EXPECT_EQ(m[1].payload[0], 4);
    EXPECT_EQ(texto(m[1].payload, 1, 32), std::string(32, ' '));
    EXPECT_EQ(m[2].payload[0], 1);
    EXPECT_EQ(texto(m[2].payload, 1, 32), "Bem-vindo" + std::string(23, ' '));
    EXPECT_EQ(m[3].payload[0], 1);
    EXPECT_EQ(texto(m[3].payload, 1, 32), "REGISTRO OK" + std::string(21, ' '));
    // The read without a reply went to the backlog, which the idle step uploaded.
    const std::string enviado = recebido->texto();
    EXPECT_TRUE(std::regex_match(enviado, std::regex(R"(4;12345;\d;\d{4}-\d\d-\d\d \d\d:\d\d:\d\d;E;\n)"))) << enviado;

    const std::string l = log();
    EXPECT_NE(l.find("############# Duplicacao ##############"), std::string::npos);
    EXPECT_NE(l.find("Leitor 9  -  (110) Situacao nao tratada."), std::string::npos);
}

TEST_F(KelmoPrograma, EventosGuardadosComUltimoDeDiaZeroOuBacklogQueNaoSeGrava) {
    auto evento = [](int dia, int segundo, const std::string& cracha) {
        Evento e;
        e.dia = dia;
        e.mes = 12;
        e.ano = 24;
        e.hora = 8;
        e.minuto = 1;
        e.segundo = segundo;
        e.cracha = cracha;
        return codificaEvento(e, 16);
    };
    struct Caso {
        const char* nome;
        bool backlogBloqueado;
    };
    for (const Caso c : {Caso{"backlog que nao se grava", true}, Caso{"ultimo de dia zero", false}}) {
        SCOPED_TRACE(c.nome);
        // A folder, not empty so that the idle step's clean-up cannot remove it, where the
        // backlog file should be: it cannot be opened for writing.
        if (c.backlogBloqueado) {
            std::filesystem::create_directory(pasta.em("offbkp9.csv"));
            std::ofstream(pasta.em("offbkp9.csv/x")) << "x";
        }
        // Shared with the page, which outlives this turn.
        auto recebido = std::make_shared<BacklogRecebido>();
        web.responder("offline.php", [this, recebido](const sistema_web_falso::Post&) {
            recebido->guarda(leArquivo(pasta.em("offbkp9.csv")));
            return sistema_web_falso::Resposta{200, "OK"};
        });
        terminal.registros({evento(10, 1, "111"), evento(10, 2, "222"), evento(0, 3, "333")}, 16);
        terminal.relatorio(anuncioRegistros());
        limpaLog();

        ExecucaoKelmo k(argumentos(9));
        if (c.backlogBloqueado) {
            const char* erro = "Erro ao tentar recuperar registros OFF.";
            EXPECT_TRUE(aguarda([&] { return log().find(erro) != std::string::npos; }, 30)) << log();
            sonda.fecha();
        } else {
            EXPECT_TRUE(aguarda([&] { return !recebido->texto().empty(); }, 30)) << log();
        }
        // Left alone, the program ends by itself: with nothing more to report the terminal answers
        // each poll with an empty header, and the 14th empty turn of period 3 takes it as lost.
        EXPECT_EQ(k.espera(60).codigo, 0);
        if (!c.backlogBloqueado) {
            EXPECT_NE(log().find("Leitor: 9  -  passing 13."), std::string::npos) << log();
            EXPECT_NE(log().find("Leitor 9 - falha kelmo_wait."), std::string::npos);
        }
        sonda = SondaSupervisor();

        if (c.backlogBloqueado) {
            EXPECT_TRUE(terminal.recebidos(0x89).empty());
            EXPECT_EQ(terminal.registrosGuardados(), 3u);
            std::filesystem::remove_all(pasta.em("offbkp9.csv"));
        } else {
            // All three erased; the two dated events written, newest first, and uploaded.
            ASSERT_EQ(terminal.recebidos(0x89).size(), 1u);
            EXPECT_EQ(terminal.registrosGuardados(), 0u);
            EXPECT_EQ(recebido->texto(), "4;222;1;2024-12-10 08:01:02;E;\n4;111;1;2024-12-10 08:01:01;E;\n");
        }
    }
}

}  // namespace kelmo_espera_programa_teste
