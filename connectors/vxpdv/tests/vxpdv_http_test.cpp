// The HTTP handlers inside the host, behind its login, over a service table of the test's own.
#include "vxpdv.h"

#include "conector_teste.h"
#include "host_teste.h"
#include "tarvos_host.h"
#include "vx_log.h"
#include "vx_thread.h"

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vxpdv_http_teste {

using conector_teste::leArquivo;
using conector_teste::PastaDeTrabalho;

std::atomic<int> chamadas{0};
std::atomic<int> semTrava{0};

// Whether another thread could take the context's lock now.
bool travaLivre() {
    bool livre = false;
    std::thread t([&] {
        livre = fi_context.lock->mutex->try_lock();
        if (livre) fi_context.lock->mutex->unlock();
    });
    t.join();
    return livre;
}

json_value* numero(service_context*, const service*, service_parameter_list*) {
    ++chamadas;
    if (!fi_context.lock || travaLivre()) ++semTrava;
    json_value* r = fi_get_retorno(1);
    json_object_add(r, "value", json_string_new("000123"));
    return r;
}

json_value* falha(service_context*, const service*, service_parameter_list*) {
    ++chamadas;
    return fi_get_retorno(-27);
}

json_value* eco(service_context*, const service*, service_parameter_list* p) {
    ++chamadas;
    json_value* r = fi_get_retorno(1);
    json_object_add(r, "value", json_string_new(service_get_parameter_value(p, "texto")));
    return r;
}

json_value* nada(service_context*, const service*, service_parameter_list*) {
    ++chamadas;
    return nullptr;
}

const service_parameter texto = {"texto", "Texto", "Texto.", SERVICE_TYPE_STRING, "padrao", nullptr, nullptr};
const service_parameter* const textoParams[] = {&texto, &end_params};

const service tabela[] = {
    {"numero", "Numero", "Numero.", nullptr, numero, nullptr, nullptr},
    {"falha", "Falha", "Falha.", nullptr, falha, nullptr, nullptr},
    {"eco", "Eco", "Eco.", nullptr, eco, textoParams, nullptr},
    {"nada", "Nada", "Nada.", nullptr, nada, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const tarvos_module_entry modulos[] = {
    {"vxpdv",
     [](tarvos_module* m) {
         fi_context.services = tabela;
         return vxpdv_define_funcs(m);
     },
     vxpdv_tarvos_finalize},
    {nullptr, nullptr, nullptr},
};

const std::string kInicio = "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n";
const std::string kLogin = "Authorization: Basic YWRtaW46c2VncmVkbw==\r\n";

// The reply of a flag-0 handler with that body.
std::string resposta(const std::string& corpo) {
    return kInicio + "Content-Length: " + std::to_string(corpo.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + corpo;
}

// The body of a chunked reply, its chunks joined.
std::string semPedacos(const std::string& r) {
    size_t p = r.find("\r\n\r\n");
    if (p == std::string::npos) return "(sem corpo)";
    p += 4;
    std::string corpo;
    for (;;) {
        const size_t fim = r.find("\r\n", p);
        if (fim == std::string::npos) return "(pedaco incompleto)";
        const size_t n = std::stoul(r.substr(p, fim - p), nullptr, 16);
        if (n == 0) return corpo;
        corpo += r.substr(fim + 2, n);
        p = fim + 2 + n + 2;
    }
}

using conector_teste::pede;

class VxpdvHttp : public ::testing::Test {
protected:
    void SetUp() override {
        chamadas = 0;
        semTrava = 0;
        std::filesystem::create_directory(pasta_.em("log"));
        std::filesystem::create_directory(pasta_.em("www"));
        opcoes_ = std::make_unique<conector_teste::OpcoesHost>(pasta_.em("www"));
        printerAnterior_ = vx_getopt_getValue(fi_config, "PRINTER");
        impressora_ = pasta_.em("lp0");
        vx_getopt_setValue(fi_config, "PRINTER", impressora_.c_str());
        host_ = tarvos_host_start(opcoes_->dados(), modulos);
        ASSERT_NE(host_, nullptr);
        porta_ = tarvos_host_port(host_);
        ASSERT_NE(fi_context.lock, nullptr);
    }
    void TearDown() override {
        if (host_) tarvos_host_stop(host_);
        vx_getopt_setValue(fi_config, "PRINTER", printerAnterior_);
        fi_serial_pattern(nullptr);
        fi_context.services = nullptr;
    }
    std::string get(const std::string& caminho) { return pede(porta_, "GET " + caminho + " HTTP/1.1\r\n" + kLogin + "\r\n"); }
    std::string post(const std::string& caminho, const std::string& corpo) {
        return pede(porta_, "POST " + caminho + " HTTP/1.1\r\n" + kLogin + "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo);
    }

    PastaDeTrabalho pasta_;
    std::string impressora_;
    const char* printerAnterior_ = nullptr;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes_;
    tarvos_host* host_ = nullptr;
    int porta_ = 0;
};

TEST_F(VxpdvHttp, CallFIAnswersTheValueInQuotesOrTheResult) {
    EXPECT_EQ(get("/vxpdv/call_FI?call=numero"), resposta("\"000123\""));
    EXPECT_EQ(get("/vxpdv/call_FI?call=falha"), resposta("0"));
    EXPECT_EQ(get("/vxpdv/call_FI?call=nada"), resposta("0"));
    EXPECT_EQ(get("/vxpdv/call_FI?call=desconhecido"), resposta("0"));
    EXPECT_EQ(get("/vxpdv/call_FI"), resposta("0"));
    // A JSON request's answer has no "sucess": it goes out whole.
    EXPECT_EQ(get("/vxpdv/call_FI?json-call=%7B'name':'numero'%7D"),
              resposta("{\"name\":\"numero\",\"response\":{\"sucess\":1,\"return\":1,\"value\":\"000123\"}}"));
    EXPECT_EQ(chamadas, 4);
    EXPECT_EQ(semTrava, 0);
}

TEST_F(VxpdvHttp, TheBodysPairsComeBeforeTheQuerys) {
    EXPECT_EQ(post("/vxpdv/call_FI?call=eco&texto=da+query", "call=eco&texto=do+corpo"), resposta("\"do corpo\""));
    EXPECT_EQ(get("/vxpdv/call_FI?call=eco&texto=da+query"), resposta("\"da query\""));
    EXPECT_EQ(get("/vxpdv/call_FI?call=eco"), resposta("\"padrao\""));
    EXPECT_EQ(post("/vxpdv/call_FIJS", "call=eco&texto=ola"), resposta("RET_SERVER = \"ola\";\n"));
}

TEST_F(VxpdvHttp, CallFIJSAnswersAScriptLine) {
    EXPECT_EQ(get("/vxpdv/call_FIJS?call=numero"), resposta("RET_SERVER = \"000123\";\n"));
    EXPECT_EQ(get("/vxpdv/call_FIJS?call=falha"), resposta("RET_SERVER = 0;\n"));
    EXPECT_EQ(semTrava, 0);
}

TEST_F(VxpdvHttp, CallNFEchoesTheTextAndPrintsIt) {
    std::ofstream(impressora_).close();
    const std::string regua(41, '#');
    std::string r = get("/vxpdv/call_NF?text=Cupom+nao+fiscal%0Alinha+2");
    EXPECT_EQ(r.rfind(kInicio + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n", 0), 0u) << r;
    EXPECT_EQ(semPedacos(r), regua + "\nCupom nao fiscal\nlinha 2\n" + regua + "\n");
    EXPECT_EQ(leArquivo(impressora_), "Cupom nao fiscal\nlinha 2");
    // From the body when the query has none.
    r = post("/vxpdv/call_NF", "text=Segundo");
    EXPECT_EQ(semPedacos(r), regua + "\nSegundo\n" + regua + "\n");
    EXPECT_EQ(leArquivo(impressora_), "Cupom nao fiscal\nlinha 2Segundo");
    // A plain file named by PRINTER is made and takes the text.
    std::filesystem::remove(impressora_);
    get("/vxpdv/call_NF?text=Arquivo");
    EXPECT_EQ(leArquivo(impressora_), "Arquivo");
    // Without a printer to open the serial port prints it, and the log says which port.
    const std::string semPasta = pasta_.em("falta/lp0");
    vx_getopt_setValue(fi_config, "PRINTER", semPasta.c_str());
    fi_serial_pattern(pasta_.em("ttyS%d").c_str());
    std::ofstream(pasta_.em("ttyS0")).close();
    r = get("/vxpdv/call_NF?text=Serial");
    EXPECT_EQ(semPedacos(r), regua + "\nSerial\n" + regua + "\n");
    EXPECT_EQ(leArquivo(pasta_.em("ttyS0")), "Serial");
    std::string log;
    for (const auto& f : std::filesystem::directory_iterator(pasta_.em("log"))) log += leArquivo(f.path());
    EXPECT_NE(log.find("|VXPDV| Erro ao tentar abrir: '" + semPasta + "'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| Texto impresso na porta serial '" + pasta_.em("ttyS0") + "'.\n"), std::string::npos)
        << log;
}

TEST_F(VxpdvHttp, NothingRunsWithoutTheLogin) {
    for (const char* caminho : {"/vxpdv/call_FI?call=numero", "/vxpdv/call_FIJS?call=numero", "/vxpdv/call_NF?text=x"})
        EXPECT_EQ(pede(porta_, std::string("GET ") + caminho + " HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 401 ", 0), 0u)
            << caminho;
    EXPECT_EQ(chamadas, 0);
    EXPECT_FALSE(std::filesystem::exists(impressora_));
}

TEST_F(VxpdvHttp, TheCallsParametersAreLoggedAtLevelFive) {
    const int anterior = fi_log_level;
    fi_log_level = 5;
    get("/vxpdv/call_FI?call=eco&texto=abc");
    fi_log_level = anterior;
    std::string log;
    for (const auto& f : std::filesystem::directory_iterator(pasta_.em("log"))) log += leArquivo(f.path());
    EXPECT_NE(log.find("|VXPDV| Params:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| \t'call':'eco'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|VXPDV| \t'texto':'abc'\n"), std::string::npos) << log;
}

TEST_F(VxpdvHttp, TheLockIsLetGoWhenTheModuleEnds) {
    tarvos_host_stop(host_);
    host_ = nullptr;
    EXPECT_EQ(fi_context.lock, nullptr);
}

}  // namespace vxpdv_http_teste
