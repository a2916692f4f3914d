// The online loop against the fake terminal and the fake web system, through the reader
// agent's own callbacks.
#include "kelmo_teste.h"
#include "sistema_web_falso.h"

#include <deque>
#include <functional>
#include <regex>
#include <set>

namespace kelmo_espera_teste {

using namespace kelmo_teste;
using sistema_web_falso::Post;
using sistema_web_falso::SistemaWebFalso;
using terminal_kelmo::anuncioRegistros;
using terminal_kelmo::codificaRelato;
using terminal_kelmo::Relato;

// The program's idle step as the tests need it: the display set from the test (empty by
// default), the backlog uploaded when asked, an end when the test's condition holds or after a
// bound of turns.
struct Ocioso {
    int turnos = 0;
    bool enviaBacklog = false;
    std::string display;
    std::function<bool()> fim;
};
Ocioso* ociosoAtual = nullptr;

int idleTeste(vxa_reader* reader, vxa_resposta* resposta) {
    Ocioso* o = ociosoAtual;
    std::snprintf(resposta->display, sizeof resposta->display, "%s", o->display.c_str());
    ++o->turnos;
    if (o->enviaBacklog) vxa_send_off(reader);
    return o->turnos >= 200 || (o->fim && o->fim()) ? 1 : 2;
}

const vxa_callbacks kCallbacks = {idleTeste, online_cb, off_cb, confirma_cb, nullptr, afd_cb};

// The runtime's clock held at a second the test sets; sleeps take a twentieth of their time for
// real and do not move it.
class RelogioParado {
public:
    explicit RelogioParado(time_t inicio) : agora_(inicio) {
        relogio_ = vx_clock{&RelogioParado::agoraDe, &RelogioParado::dormeDe, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioParado() { vx_clock_set(nullptr); }
    RelogioParado(const RelogioParado&) = delete;
    RelogioParado& operator=(const RelogioParado&) = delete;
    void em(time_t t) { agora_ = t; }

private:
    static time_t agoraDe(void* u) { return static_cast<RelogioParado*>(u)->agora_.load(); }
    static void dormeDe(void*, int ms) { std::this_thread::sleep_for(std::chrono::microseconds(ms * 50)); }
    std::atomic<time_t> agora_;
    vx_clock relogio_{};
};

std::string texto(const Quadro& q) { return std::string(q.payload.begin() + 1, q.payload.begin() + 33); }

std::string completa(std::string s) {
    s.resize(32, ' ');
    return s;
}

const std::vector<std::string> kCamposConsulta = {"sentido", "nro_leitor", "cartao", "canal", "datahora"};
const std::vector<std::string> kCamposConfirmacao = {"access_code", "cod_pessoa", "cod_unidade",
                                                     "cod_cartao",  "cod_cargo",  "sentido"};

class KelmoEspera : public KelmoQuadros {
protected:
    KelmoEspera() {
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) opcoes_.push_back(*e);
        opcoes_.push_back(vx_getopt_entry{0, 0, 0, nullptr, nullptr, 0, nullptr});
        opcao("WEBHOST", web.host());
        opcao("WEBPORT", web.porta());
        leitor->options = opcoes_.data();
        leitor->codigo = 7;
        nivelAnterior_ = vxa_log_level;
        vxa_log_level = 5;
        ociosoAtual = &ocioso;
        terminal.configuracao(15, 8);
    }
    ~KelmoEspera() override {
        vxa_log_level = nivelAnterior_;
        ociosoAtual = nullptr;
    }
    void opcao(const char* nome, const std::string& valor) {
        valores_.push_back(valor);
        vx_getopt_setValue(opcoes_.data(), nome, valores_.back().c_str());
    }
    // The loop as the program starts it: the terminal's block read first.
    void roda() {
        ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
        EXPECT_EQ(vxa_start(leitor, &kCallbacks), 0);
    }
    std::vector<Post> consultas() {
        std::vector<Post> r;
        for (const Post& p : web.postsDe("online.php"))
            if (p.tem("cartao")) r.push_back(p);
        return r;
    }
    std::vector<Post> confirmacoes() {
        std::vector<Post> r;
        for (const Post& p : web.postsDe("online.php"))
            if (p.tem("access_code")) r.push_back(p);
        return r;
    }

    SistemaWebFalso web;
    Ocioso ocioso;

private:
    std::vector<vx_getopt_entry> opcoes_;
    std::deque<std::string> valores_;
    int nivelAnterior_ = 4;
};

// Read type 1: a report whose byte 0 is 0 says that the terminal has nothing to report.
Relato leitura(int estado, int segundo, int sentido = 0, const std::string& cracha = "00012345") {
    Relato r;
    r.estado = estado;
    r.sentido = sentido;
    r.tipoLeitura = 1;
    r.hora = 12;
    r.minuto = 0;
    r.segundo = segundo;
    r.cracha = cracha;
    return r;
}

// A read waiting for a decision, each reply of the web system, and what the terminal shows.
struct CasoLeitura {
    const char* nome;
    std::string resposta;
    uint8_t acao;
    std::string display;
    bool backlog;
};

class KelmoEsperaLeitura : public KelmoEspera, public ::testing::WithParamInterface<CasoLeitura> {};

TEST_P(KelmoEsperaLeitura, ConsultaOSistemaWebEMostraAResposta) {
    const CasoLeitura& c = GetParam();
    web.responder("online.php", c.resposta);
    terminal.relatorio(codificaRelato(leitura(127, 30, 1)));
    ocioso.fim = [&] { return !terminal.recebidos(0x80).empty(); };
    roda();

    const auto posts = consultas();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].nomes(), kCamposConsulta);
    EXPECT_EQ(posts[0].valor("sentido"), "S");
    EXPECT_EQ(posts[0].valor("nro_leitor"), "5");
    EXPECT_EQ(posts[0].valor("cartao"), "12345");
    EXPECT_EQ(posts[0].valor("canal"), "2");
    // The year byte of a read carries its state: the year comes from the host's clock.
    EXPECT_EQ(posts[0].valor("datahora"), "2024-12-15 12:00:30");

    const auto quadros = terminal.recebidos(0x80);
    ASSERT_EQ(quadros.size(), 1u);
    const Quadro& q = quadros[0];
    EXPECT_TRUE(q.payloadValido);
    ASSERT_EQ(q.payload.size(), 34u);
    EXPECT_EQ(q.payload[0], c.acao);
    EXPECT_EQ(texto(q), completa(c.display));
    EXPECT_EQ(q.payload[33], 4);  // READER_TIMEOUT

    const std::string backlog = conector_teste::leArquivo(pasta.em("offbkp5.csv"));
    if (c.backlog)
        EXPECT_TRUE(std::regex_match(backlog, std::regex(R"(7;12345;2;2024-12-15 12:00:\d\d;S;\n)"))) << backlog;
    else
        EXPECT_EQ(backlog, "");
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, KelmoEsperaLeitura,
    ::testing::Values(
        CasoLeitura{"liberada", "x|77|L|S|A\xE7\xE3o liberada |JOS\xC9 DA SILVA SAURO NETO|x|12|x|x|99", 2,
                    "Acao liberada JOSE DA SILVA SAUR", false},
        CasoLeitura{"bloqueada", "x|77|B|E|Acesso negado||x|12|x|x|99", 0, "Acesso negado", false},
        CasoLeitura{"sem_resposta", "x|77|L|E", 2, "REGISTRO OK", true}),
    [](const ::testing::TestParamInfo<CasoLeitura>& i) { return std::string(i.param.nome); });

TEST_F(KelmoEspera, DuplicadaConfirmacaoSituacaoNaoTratadaENovaPassagem) {
    web.responder("online.php", "x|77|L|E|Bem-vindo||x|12|x|x|99");
    // The first read comes unasked; the others answer polls.
    terminal.espontaneo(codificaRelato(leitura(127, 30)));
    terminal.relatorio(codificaRelato(leitura(127, 30)));
    terminal.relatorio(codificaRelato(leitura(24, 35)));
    terminal.relatorio(codificaRelato(leitura(110, 40)));
    terminal.relatorio(codificaRelato(leitura(24, 45)));
    ocioso.fim = [&] { return terminal.relatoriosPendentes() == 0 && terminal.recebidos(0x80).size() >= 3; };
    roda();

    const auto posts = web.postsDe("online.php");
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].nomes(), kCamposConsulta);
    EXPECT_EQ(posts[0].valor("datahora"), "2024-12-15 12:00:30");
    // The passage of the released read: confirmed with the codes of the reply.
    EXPECT_EQ(posts[1].nomes(), kCamposConfirmacao);
    EXPECT_EQ(posts[1].valor("access_code"), "77");
    EXPECT_EQ(posts[1].valor("cod_pessoa"), "12");
    EXPECT_EQ(posts[1].valor("cod_cartao"), "99");
    EXPECT_EQ(posts[1].valor("cod_unidade"), "0");
    EXPECT_EQ(posts[1].valor("cod_cargo"), "0");
    EXPECT_EQ(posts[1].valor("sentido"), "E");
    // The code was used: the next passage is asked for like a read.
    EXPECT_EQ(posts[2].nomes(), kCamposConsulta);
    EXPECT_EQ(posts[2].valor("datahora"), "2024-12-15 12:00:45");

    // The read, its duplicate (answered with the idle step's resposta) and the last passage.
    const auto quadros = terminal.recebidos(0x80);
    ASSERT_EQ(quadros.size(), 3u);
    EXPECT_EQ(quadros[0].payload[0], 1);
    EXPECT_EQ(texto(quadros[0]), completa("Bem-vindo"));
    EXPECT_EQ(quadros[1].payload[0], 4);
    EXPECT_EQ(texto(quadros[1]), completa(""));
    EXPECT_EQ(quadros[1].payload[33], 2);
    EXPECT_EQ(quadros[2].payload[0], 1);

    const std::string log = this->log();
    EXPECT_NE(log.find("############# Duplicacao ##############"), std::string::npos);
    EXPECT_NE(log.find("Leitor 5  -  (110) Situacao nao tratada."), std::string::npos);
    EXPECT_NE(log.find("Leitor 5 - finaliza."), std::string::npos);
}

TEST_F(KelmoEspera, CrachaNuncaPassaDoSeuEspacoEModeloBiometricoSegueComZero) {
    web.responder("online.php", "x|77|L|E|Ok||x|12|x|x|99");
    // Byte 15 asks for 20 badge bytes: the 32 digits sent stop at the text's room (27 digits),
    // and the event takes all of them.
    terminal.configuracao(15, 20);
    Relato longo = leitura(127, 10, 0, "12345678901234567890123456789012");
    longo.bytesCracha = 16;
    terminal.relatorio(codificaRelato(longo));
    ocioso.fim = [&] { return !terminal.recebidos(0x80).empty(); };
    roda();
    auto posts = consultas();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].valor("cartao"), "123456789012345678901234567");

    // A report long enough to carry a template at byte 6 + byte 15 / 2: no look-up is set, so
    // the read goes on with badge "0" (posted without its zeros).
    terminal.configuracao(15, 0);
    leitor->configuracao_lida = 0;
    Relato bio = leitura(127, 20, 0, "");
    bio.bytesCracha = 384;
    terminal.relatorio(codificaRelato(bio));
    ocioso.turnos = 0;
    ocioso.fim = [&] { return terminal.recebidos(0x80).size() >= 2; };
    roda();
    posts = consultas();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].valor("cartao"), "");
    EXPECT_NE(log().find("Leitor 5 - consulta biometria no servidor."), std::string::npos);
}

// Stored events: the records given to the terminal and the backlog lines expected from them.
struct CasoRegistros {
    const char* nome;
    std::vector<Evento> eventos;
};

Evento evento(int sentido, int dia, int hora, int minuto, int segundo, const std::string& cracha) {
    Evento e;
    e.sentido = sentido;
    e.dia = dia;
    e.mes = 12;
    e.ano = 24;
    e.hora = hora;
    e.minuto = minuto;
    e.segundo = segundo;
    e.cracha = cracha;
    return e;
}

class KelmoEsperaRegistros : public KelmoEspera, public ::testing::WithParamInterface<CasoRegistros> {};

TEST_P(KelmoEsperaRegistros, AnuncioColetaGravaApagaEEnviaOBacklog) {
    std::vector<Bytes> registros;
    for (const Evento& e : GetParam().eventos) registros.push_back(terminal_kelmo::codificaEvento(e, 16));
    terminal.registros(registros, 16);
    std::string noEnvio = "(nada)";
    web.responder("offline.php", [&](const Post&) {
        noEnvio = conector_teste::leArquivo(pasta.em("offbkp5.csv"));
        return sistema_web_falso::Resposta{200, "OK"};
    });
    terminal.espontaneo(anuncioRegistros());
    ocioso.enviaBacklog = true;
    ocioso.fim = [&] { return !web.postsDe("offline.php").empty(); };
    roda();

    // Read, erased all three (the day-0 record with them), written newest first, sent, deleted.
    const auto apaga = terminal.recebidos(0x89);
    ASSERT_EQ(apaga.size(), 1u);
    EXPECT_EQ(apaga[0].payload, (Bytes{3, 0}));
    EXPECT_EQ(terminal.registrosGuardados(), 0u);
    EXPECT_EQ(noEnvio, "7;987;2;2024-12-11 17:30:59;S;\n7;12345;1;2024-12-10 08:01:02;E;\n");
    const auto envios = web.postsDe("offline.php");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_NE(envios[0].valor("events").find("\"nro\":\"12345\""), std::string::npos) << envios[0].valor("events");
    EXPECT_NE(envios[0].valor("events").find("\"nro\":\"987\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta.em("offbkp5.csv")));
    EXPECT_NE(log().find("Leitor: 5  -  3 registros coletados."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    DiaZero, KelmoEsperaRegistros,
    ::testing::Values(CasoRegistros{"no_meio",
                                    {evento(0, 10, 8, 1, 2, "12345"), evento(0, 0, 9, 0, 0, "555"),
                                     evento(1, 11, 17, 30, 59, "987")}},
                      CasoRegistros{"por_ultimo",
                                    {evento(0, 10, 8, 1, 2, "12345"), evento(1, 11, 17, 30, 59, "987"),
                                     evento(0, 0, 9, 0, 0, "555")}}),
    [](const ::testing::TestParamInfo<CasoRegistros>& i) { return std::string(i.param.nome); });

TEST_F(KelmoEspera, BacklogQueNaoSeGravaNadaSeApaga) {
    std::filesystem::create_directory(pasta.em("offbkp5.csv"));
    terminal.registros({terminal_kelmo::codificaEvento(evento(0, 10, 8, 1, 2, "12345"), 16)}, 16);
    terminal.espontaneo(anuncioRegistros());
    ocioso.fim = [&] { return !terminal.recebidos(0x93).empty(); };
    roda();

    EXPECT_EQ(terminal.recebidos(0x93).size(), 1u);
    EXPECT_TRUE(terminal.recebidos(0x89).empty());
    EXPECT_EQ(terminal.registrosGuardados(), 1u);
    EXPECT_NE(log().find("Leitor: 5  -  (-1) Erro ao tentar recuperar registros OFF."), std::string::npos);
    bool avisou = false;
    for (const Post& p : web.postsDe("online.php"))
        avisou = avisou || p.valor("eventos").find("Erro ao tentar salvar arquivo OFF.") != std::string::npos;
    EXPECT_TRUE(avisou);
}

TEST_F(KelmoEspera, TerminalMudoPerdidoNoDecimoQuartoTurnoVazio) {
    ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
    terminal.silencio(true);
    EXPECT_EQ(vxa_start(leitor, &kCallbacks), 0);
    EXPECT_EQ(ocioso.turnos, 13);
    const std::string log = this->log();
    EXPECT_NE(log.find("Leitor: 5  -  passing 13."), std::string::npos);
    EXPECT_NE(log.find("Leitor 5 - falha kelmo_wait."), std::string::npos);
    // Polls went out and nothing came back.
    EXPECT_FALSE(terminal.recebidos(0x90).empty());
}

TEST_F(KelmoEspera, TerminalSemNadaAReportarNaoSePerde) {
    terminal.nadaAReportar(true);
    ocioso.fim = [&] { return ocioso.turnos >= 30; };
    roda();
    EXPECT_EQ(ocioso.turnos, 30);
    const std::string log = this->log();
    EXPECT_EQ(log.find("passing"), std::string::npos);
    EXPECT_NE(log.find("Leitor 5 - finaliza."), std::string::npos);
}

TEST_F(KelmoEspera, PassoOciosoMostraOTextoDoAgente) {
    ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
    vxa_resposta resposta{};
    ocioso.display = "Bom dia";
    EXPECT_EQ(kelmo_wait_idle(leitor, &resposta, &kCallbacks), 2);
    ASSERT_TRUE(terminal.esperaQuadros(2));
    ocioso.display.clear();
    EXPECT_EQ(kelmo_wait_idle(leitor, &resposta, &kCallbacks), 2);
    ocioso.fim = [] { return true; };
    EXPECT_EQ(kelmo_wait_idle(leitor, &resposta, &kCallbacks), 1);
    const auto quadros = terminal.recebidos(0x80);
    ASSERT_EQ(quadros.size(), 1u);
    EXPECT_EQ(quadros[0].payload[0], 4);
    EXPECT_EQ(texto(quadros[0]), completa("Bom dia"));
    EXPECT_EQ(quadros[0].payload[33], 2);
    // Not a registering clock: no collection.
    EXPECT_TRUE(terminal.recebidos(0x86).empty());
}

// Registering clocks collect a batch in three turns out of seventeen, spread by reader number.
struct CasoAgenda {
    const char* nome;
    int nro;
    bool pontoGuardado;    // conf/<nro>.nsr holds 78
    bool nsrDaDataFalha;   // the terminal does not answer the look-up by date
    std::set<int> turnos;  // seconds after 12:00:00 that collect
    std::string nsrDoLote;
};

class KelmoEsperaAgenda : public KelmoEspera, public ::testing::WithParamInterface<CasoAgenda> {};

TEST_P(KelmoEsperaAgenda, Lote1510NosTurnosDoLeitor) {
    const CasoAgenda& c = GetParam();
    leitor->nro = static_cast<uint8_t>(c.nro);
    terminal.configuracao(1, 0x83);
    terminal.nsrDaData(40);
    ASSERT_EQ(kelmo_get_configuracao(leitor), 0);
    if (c.pontoGuardado) {
        std::filesystem::create_directory(pasta.em("conf"));
        std::ofstream(pasta.em("conf/" + std::to_string(c.nro) + ".nsr")) << "78\n";
    }
    const time_t meioDia = conector_teste::instanteUtc(2024, 12, 15, 12, 0, 0);
    RelogioParado parado(meioDia);
    std::set<int> coletaram;
    for (int s = 0; s < 17; ++s) {
        SCOPED_TRACE(s);
        parado.em(meioDia + s);
        if (c.nsrDaDataFalha) terminal.falha(0x86, Falha::Silencio);
        const size_t antes = terminal.recebidos(0x86).size();
        vxa_resposta resposta{};
        EXPECT_EQ(kelmo_wait_idle(leitor, &resposta, &kCallbacks), 2);
        const auto rep = terminal.recebidos(0x86);
        for (size_t i = antes; i < rep.size(); ++i) {
            const Bytes& p = rep[i].payload;
            ASSERT_GE(p.size(), 13u);
            const std::string dado(p.begin() + 4, p.begin() + 13);
            if (p[3] == 0x93) {
                EXPECT_EQ(std::string(p.begin() + 4, p.begin() + 16), "010120090000");
            } else {
                EXPECT_EQ(p[3], 0x94);
                EXPECT_EQ(dado, c.nsrDoLote);
                coletaram.insert(s);
            }
        }
        if (!c.nsrDaDataFalha && rep.size() > antes) {
            EXPECT_EQ(leitor->last_nsr, std::stoi(c.nsrDoLote));
        }
    }
    EXPECT_EQ(coletaram, c.turnos);
    // Without a resume point the terminal is asked for the NSR of 1 January 2009 in each turn.
    size_t perguntas = 0;
    for (const Quadro& q : terminal.recebidos(0x86)) perguntas += q.payload[3] == 0x93;
    EXPECT_EQ(perguntas, c.pontoGuardado ? 0u : 3u);
}

// 12:00:00 is 1734264000, 7 modulo 17: (t + 3 x nro) mod 17 is 1 to 3 at 13-15 s for reader 5
// and at 8-10 s for reader 1.
INSTANTIATE_TEST_SUITE_P(
    Agenda, KelmoEsperaAgenda,
    ::testing::Values(CasoAgenda{"leitor5_ponto_guardado", 5, true, false, {13, 14, 15}, "000000078"},
                      CasoAgenda{"leitor1_nsr_da_data", 1, false, false, {8, 9, 10}, "000000040"},
                      CasoAgenda{"nsr_da_data_falha", 5, false, true, {}, ""}),
    [](const ::testing::TestParamInfo<CasoAgenda>& i) { return std::string(i.param.nome); });

}  // namespace kelmo_espera_teste
