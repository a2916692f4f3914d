// The data-exchange interface: through the static runtime for its edge cases, and through
// libqeln.so by a C program against the fake web system over HTTPS.
#include "conector_teste.h"
#include "qeln_runtime.h"
#include "sistema_web_falso.h"
#include "vx_log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

using conector_teste::leArquivo;
using conector_teste::toma;
using sistema_web_falso::Post;
using sistema_web_falso::Protocolo;
using sistema_web_falso::Resposta;
using sistema_web_falso::SistemaWebFalso;

namespace qeln_teste {

std::string golden(const std::string& nome) {
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return std::string(fonte ? fonte : ".") + "/connectors/runtime/tests/golden/" + nome;
}

std::string serializa(json_value* v) { return toma(json_serialize(v)); }

// A page that holds each reply until the test lets it go, then answers with its count.
class PaginaPresa {
public:
    Resposta atende(const Post&) {
        std::unique_lock trava(mutex_);
        const int n = ++chegadas_;
        sinal_.wait_for(trava, std::chrono::seconds(60), [&] { return liberadas_ >= n; });
        return Resposta(200, R"({"success":"1","n":")" + std::to_string(n) + R"("})");
    }
    void libera() {
        std::lock_guard trava(mutex_);
        ++liberadas_;
        sinal_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable sinal_;
    int chegadas_ = 0;
    int liberadas_ = 0;
};

// Runs the C program in the folder; its output lines, with `aoLer` called on each.
std::vector<std::string> rodaCliente(const std::string& pasta, const std::string& ambiente, const std::string& args,
                                     const std::function<void(const std::string&)>& aoLer) {
    const char* programa = std::getenv("QELN_CLIENTE");
    const std::string comando = "cd '" + pasta + "' && " + ambiente + " exec '" + (programa ? programa : "qeln_cliente") +
                                "' " + args + " 2>erros.txt";
    FILE* p = popen(comando.c_str(), "r");
    std::vector<std::string> linhas;
    char buffer[4096];
    while (p && std::fgets(buffer, sizeof buffer, p)) {
        linhas.emplace_back(buffer);
        aoLer(linhas.back());
    }
    if (p) {
        EXPECT_EQ(pclose(p), 0);
    }
    return linhas;
}

std::string junta(const std::vector<std::string>& linhas) {
    std::string r;
    for (const auto& l : linhas) r += l;
    return r;
}

std::string logsDe(const std::string& pasta) {
    std::string r;
    for (const auto& e : std::filesystem::directory_iterator(pasta + "/log")) r += leArquivo(e.path().string());
    return r;
}

// Thread starts the thread list is to refuse next, as a system out of threads would.
std::atomic<int> partidasRecusadas{0};

}  // namespace qeln_teste

int vx_thread_start_refused() {
    int n = qeln_teste::partidasRecusadas.load();
    while (n > 0 && !qeln_teste::partidasRecusadas.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

TEST(Qeln, ExportsExactlyTheInterface) {
    const char* biblioteca = std::getenv("QELN_BIBLIOTECA");
    ASSERT_NE(biblioteca, nullptr);
    FILE* p = popen(("nm -D --defined-only '" + std::string(biblioteca) + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> nomes;
    char linha[1024];
    while (std::fgets(linha, sizeof linha, p)) {
        char endereco[64], tipo[8], nome[512];
        if (std::sscanf(linha, "%63s %7s %511s", endereco, tipo, nome) == 3) nomes.insert(nome);
    }
    EXPECT_EQ(pclose(p), 0);
    const std::set<std::string> esperados = {
        "qeln_version", "conn_create", "conn_create_url", "conn_addParam", "conn_getData", "conn_sendData",
        "conn_close", "result_new", "result_new_json", "result_importCSV", "result_column_add", "result_row_add",
        "result_row_set_value", "result_count", "result_getFieldCount", "result_getFieldName",
        "result_getFieldIndex", "result_getValue", "result_getErrParam", "result_close", "qeln_getParam",
        "cnab_importFile", "cnab_addMailing", "cnab_getRecords", "cnab_getGlobalCount", "cnab_getGlobalName",
        "cnab_getGlobalValue", "conn_sendCNAB", "conn_sendCNAB_background", "cnab_getSendingState",
        "cnab_getResponseParam", "cnab_close"};
    EXPECT_EQ(esperados.size(), 32u);
    EXPECT_EQ(nomes, esperados);
}

TEST(Qeln, CProgramRunsTheCallingOrderOverHttps) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    SistemaWebFalso web(Protocolo::https);
    ASSERT_TRUE(web.ativo()) << web.erro();
    web.responder("dados.php", R"([{"cod":"1","nome":"Ana"},{"cod":"2","cidade":"Natal"}])");
    web.responder("objeto.php", R"({"success":"true","info":"ok"})");
    web.responder("vazio.php", "");
    web.responder("texto.php", "isto nao e JSON");
    web.responder("tabela.php", R"([{"ok":"1"}])");
    web.responder("cnab.php", R"({"success":"1","n":"1"})");
    qeln_teste::PaginaPresa presa;
    web.responder("lento.php", [&presa](const Post& p) { return presa.atende(p); });
    const std::string fechada = SistemaWebFalso::portaFechada();

    const std::string golden = qeln_teste::golden("");
    const auto linhas = qeln_teste::rodaCliente(
        pasta.caminho().string(), "CURL_CA_BUNDLE='" + SistemaWebFalso::certificadoPem() + "'",
        "confia '" + web.base() + "' '" + golden + "' " + fechada, [&](const std::string& l) {
            if (l == "estado: 2\n" || l == "fechando\n") presa.libera();
        });
    const std::string p = web.porta();
    EXPECT_EQ(qeln_teste::junta(linhas),
              "versao: 3.8.6 r786 (26/12/2012 15:03)\n"
              "campo cliente: 3\n"
              "campo tipo: 4\n"
              "campo cliente de novo: 4\n"
              "campo nulo: 0\n"
              "dados: linhas 2 campos 2\n"
              " [cod] [nome]\n"
              " 1| Ana|\n"
              " 2| |\n"
              "indice cidade: -1\n"
              "erro em tabela: ''\n"
              "objeto: linhas -1 success=true info=ok message=|\n"
              "vazio: linhas -1 success=false info=NO DATA message=Erro ao tentar acessar: 'https://127.0.0.1:" +
                  p +
                  "/vazio.php'\n|\n"
                  "texto: linhas -1 success=false info=NO DATA message=JSON invalido.|\n"
                  "coluna a: 1\n"
                  "coluna b: 2\n"
                  "coluna a de novo: 2\n"
                  "tabela: linhas 1 success= info= message=|\n"
                  "globais: 2\n"
                  "global 0: _ = 0\n"
                  "global 1: banco = 237\n"
                  "global 2: '' = ''\n"
                  "mala: 2\n"
                  "registros: linhas 3 campos 4\n"
                  " [nosso_numero] [valor] [sacado] [cidade]\n"
                  " 1001| 100,00| Ana Lima| Natal|\n"
                  " 123456| 1.234,56| Maria Souza| Recife|\n"
                  " 98765432| 0,05| | |\n"
                  "resposta antes: ''\n"
                  "envio: 0\n"
                  "resposta: success=1 n=1\n"
                  "envio texto: 0\n"
                  "resposta: success=0 info=isto nao e JSON\n"
                  "fundo: 0\n"
                  "fundo de novo: -2\n"
                  "estado: 2\n"
                  "estado depois: 1 ou 0\n"
                  "resposta: success=1 n=1\n"
                  "fundo outra vez: 0\n"
                  "fechando\n"
                  "resposta: success=1 n=2\n"
                  "envio sem servidor: -2\n"
                  "param: 2 |\n");
    // Besides the JSON parser's own lines for the text replies.
    const std::string erros = leArquivo(pasta.em("erros.txt"));
    EXPECT_TRUE(erros.ends_with("\nErro ao tentar acessar: 127.0.0.1:" + fechada + "\n")) << erros;

    // What the web system received.
    const auto dados = web.postsDe("dados.php");
    ASSERT_EQ(dados.size(), 1u);
    EXPECT_EQ(dados[0].metodo, "POST");
    EXPECT_EQ(dados[0].nomes(), (std::vector<std::string>{"qeln", "version", "cliente", "tipo"}));
    EXPECT_EQ(dados[0].valor("qeln"), "1");
    EXPECT_EQ(dados[0].valor("version"), "3.8.6 r786 (26/12/2012 15:03)");
    EXPECT_EQ(dados[0].valor("cliente"), "Jos\xe9");
    EXPECT_EQ(dados[0].valor("tipo"), "1&2");
    const auto tabela = web.postsDe("tabela.php");
    ASSERT_EQ(tabela.size(), 2u);
    EXPECT_EQ(tabela[0].nomes(), (std::vector<std::string>{"qeln", "version", "data"}));
    EXPECT_EQ(tabela[0].valor("data"), R"([{"a":"","b":"2"}])");
    EXPECT_EQ(tabela[1].valor("data"), R"([{"a":"","b":"2"}])");
    const auto cnab = web.postsDe("cnab.php");
    ASSERT_EQ(cnab.size(), 1u);
    EXPECT_EQ(cnab[0].nomes(), (std::vector<std::string>{"qeln", "version", "lote", "data"}));
    EXPECT_EQ(nlohmann::json::parse(cnab[0].valor("data")), nlohmann::json::parse(R"({
        "globals": {"_": 0, "banco": "237"},
        "exceptions": [],
        "records": [
            {"nosso_numero": "1001", "valor": "100,00", "sacado": "Ana Lima", "cidade": "Natal"},
            {"nosso_numero": "123456", "valor": "1.234,56", "sacado": "Maria Souza", "cidade": "Recife"},
            {"nosso_numero": "98765432", "valor": "0,05"}],
        "details": {"length": 2010, "lines_qty": 5, "records_qty": 3}})"));
    EXPECT_EQ(web.postsDe("lento.php").size(), 2u);
    EXPECT_EQ(web.postsDe("lento.php")[0].valor("data"), cnab[0].valor("data"));
}

TEST(Qeln, CProgramRefusesAnUntrustedCertificateAndHidesThePassword) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    SistemaWebFalso web(Protocolo::https);
    web.responder("dados.php", "[]");
    const std::string alvo = "https://joao:segredo@127.0.0.1:" + web.porta() + "/dados.php";
    const auto linhas = qeln_teste::rodaCliente(pasta.caminho().string(), "unset CURL_CA_BUNDLE;",
                                                "recusa '" + alvo + "'", [](const std::string&) {});
    EXPECT_EQ(qeln_teste::junta(linhas),
              "recusa: linhas -1 success=false info=NO DATA message=Erro ao tentar acessar: "
              "'https://joao:***@127.0.0.1:" +
                  web.porta() + "/dados.php'\n|\n");
    EXPECT_TRUE(web.posts().empty());
    const std::string log = qeln_teste::logsDe(pasta.caminho().string());
    EXPECT_NE(log.find(": (60) "), std::string::npos) << log;
    EXPECT_NE(log.find("joao:***@127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
}

TEST(Qeln, ConnAddressesAndFields) {
    const int blocos = vx_mem_count();
    conn* c = conn_create(nullptr, nullptr, "p/a.php");
    EXPECT_STREQ(c->address->text, "http://localhost:80/p/a.php");
    EXPECT_STREQ(c->host, "localhost");
    EXPECT_STREQ(c->port, "80");
    EXPECT_EQ(qeln_teste::serializa(c->fields), R"j({"qeln":"1","version":"3.8.6 r786 (26/12/2012 15:03)"})j");
    EXPECT_EQ(conn_addParam(c, "qeln", "2"), 2);
    EXPECT_EQ(qeln_teste::serializa(c->fields), R"j({"qeln":"2","version":"3.8.6 r786 (26/12/2012 15:03)"})j");
    conn_close(c);
    c = conn_create("web", "443", "b.php");
    EXPECT_STREQ(c->address->text, "https://web:443/b.php");
    conn_close(c);
    c = conn_create(std::string(200, 'h').c_str(), "123456789", "c");
    EXPECT_EQ(std::string(c->host).size(), 127u);
    EXPECT_STREQ(c->port, "1234567");
    conn_close(c);
    EXPECT_EQ(conn_create("web", "80", nullptr), nullptr);
    EXPECT_EQ(conn_create_url(nullptr), nullptr);
    testing::internal::CaptureStderr();
    c = conn_create_url("https://u:s@web:8443/a/b.php?x=1");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(c->address->text, "https://u:s@web:8443/a/b.php?x=1");
    EXPECT_STREQ(c->host, "web");
    EXPECT_STREQ(c->port, "8443");
    EXPECT_STREQ(c->path, "a/b.php");
    conn_close(c);
    conn_close(nullptr);
    EXPECT_EQ(conn_getData(nullptr), nullptr);
    EXPECT_EQ(conn_sendData(nullptr, nullptr), nullptr);
    EXPECT_EQ(vx_mem_count(), blocos);
}

TEST(Qeln, EveryFieldIsPostedBeyondTheTable) {
    SistemaWebFalso web;
    web.responder("muitos.php", "[]");
    conn* c = conn_create_url((web.base() + "/muitos.php").c_str());
    for (int i = 0; i < 200; ++i) conn_addParam(c, ("c" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    result* r = conn_getData(c);
    EXPECT_EQ(result_count(r), 0);
    EXPECT_EQ(result_getFieldCount(r), 0);
    result_close(r);
    conn_close(c);
    const auto posts = web.postsDe("muitos.php");
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_EQ(posts[0].campos.size(), 202u);
    EXPECT_EQ(posts[0].campos[201].nome, "c199");
    EXPECT_EQ(posts[0].campos[201].valor, "199");
}

TEST(Qeln, CsvReplyBecomesRows) {
    SistemaWebFalso web;
    web.responder("lista.csv", "a;b\r\n1;2\r\n3;4\r\n");
    conn* c = conn_create_url((web.base() + "/lista.csv").c_str());
    result* r = conn_getData_CSV(c, ';');
    EXPECT_EQ(result_count(r), 2);
    EXPECT_STREQ(result_getValue(r, 1, 1), "4");
    result_close(r);
    conn_close(c);
}

TEST(Qeln, BuiltTableAndItsBounds) {
    result* r = result_new();
    EXPECT_EQ(result_count(r), 0);
    EXPECT_EQ(result_getFieldCount(r), 0);
    EXPECT_EQ(result_column_add(r, "a"), 1);
    EXPECT_EQ(result_column_add(r, "b"), 2);
    result_row_add(r);
    result_row_set_value(r, "b", "x");
    result_row_set_value(r, "extra", "y");
    EXPECT_EQ(qeln_teste::serializa(r->rows), R"([{"a":"","b":"x","extra":"y"}])");
    EXPECT_EQ(result_getFieldIndex(r, "b"), 1);
    EXPECT_EQ(result_getFieldIndex(r, "extra"), -1);
    EXPECT_EQ(result_getFieldIndex(r, nullptr), -2);
    EXPECT_STREQ(result_getFieldName(r, 2), "");
    EXPECT_STREQ(result_getFieldName(r, -1), "");
    EXPECT_STREQ(result_getValue(r, 0, 1), "x");
    EXPECT_STREQ(result_getValue(r, 1, 0), "");
    EXPECT_STREQ(result_getValue(r, 0, 2), "");
    EXPECT_STREQ(result_getErrParam(r, "a"), "");
    result_close(r);

    // 130 columns: 128 are taken, 64 pre-filled; a value past them is appended.
    r = result_new();
    int n = 0;
    for (int i = 0; i < 130; ++i) n = result_column_add(r, ("k" + std::to_string(i)).c_str());
    EXPECT_EQ(n, 128);
    result_row_add(r);
    json_value* linha = json_array_index(r->rows, 0);
    EXPECT_EQ(json_object_length(linha), 64);
    result_row_set_value(r, "k64", "v");
    EXPECT_EQ(json_object_length(linha), 65);
    EXPECT_STREQ(result_getValue(r, 0, 64), "v");
    result_close(r);

    EXPECT_EQ(result_new_json(nullptr), nullptr);
    EXPECT_EQ(result_count(nullptr), -1);
    EXPECT_EQ(result_getFieldCount(nullptr), -1);
    EXPECT_EQ(result_close(nullptr), 0);
    result_row_add(nullptr);
    // A row added before any column: an empty object.
    r = result_new();
    result_row_set_value(r, "a", "1");
    EXPECT_EQ(qeln_teste::serializa(r->rows), "[]");
    result_row_add(r);
    result_row_set_value(r, "a", "1");
    EXPECT_EQ(qeln_teste::serializa(r->rows), R"([{"a":"1"}])");
    result_close(r);
}

TEST(Qeln, ObjectAndScalarValues) {
    result* r = result_new_json(json_parse_mem(R"([{"n":12,"f":1.5,"b":true,"o":{"x":"1"},"z":null}])"));
    EXPECT_STREQ(result_getValue(r, 0, 0), "12");
    EXPECT_STREQ(result_getValue(r, 0, 1), "1.5");
    EXPECT_STREQ(result_getValue(r, 0, 2), "1");
    EXPECT_STREQ(result_getValue(r, 0, 3), "");
    EXPECT_STREQ(result_getValue(r, 0, 4), "");
    result_close(r);
    r = result_new_json(json_parse_mem(R"({"success":"0","n":7})"));
    EXPECT_EQ(result_count(r), -1);
    EXPECT_STREQ(result_getErrParam(r, "n"), "7");
    EXPECT_STREQ(result_getErrParam(r, "falta"), "");
    result_close(r);
}

TEST(Qeln, ImportedCsvTable) {
    result* r = result_importCSV(qeln_teste::golden("mala_qeln.csv").c_str(), ';');
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(result_count(r), 3);
    EXPECT_EQ(result_getFieldCount(r), 3);
    EXPECT_STREQ(result_getValue(r, 2, 1), "Outra Pessoa");
    result_close(r);
    testing::internal::CaptureStderr();
    EXPECT_EQ(result_importCSV("/nao/existe.csv", ';'), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Falha ao tentar abrir: '/nao/existe.csv'\n");
}

TEST(Qeln, ParamList) {
    char* lista[] = {const_cast<char*>("a"), const_cast<char*>("1"), const_cast<char*>("b"), const_cast<char*>("2"),
                     const_cast<char*>("c"), nullptr};
    EXPECT_EQ(qeln_findKey(lista, "a"), 1);
    EXPECT_EQ(qeln_findKey(lista, "b"), 3);
    EXPECT_EQ(qeln_findKey(lista, "c"), -2);  // its value position is past the list
    EXPECT_EQ(qeln_findKey(nullptr, "a"), -1);
    EXPECT_STREQ(qeln_getParam(lista, "b"), "2");
    EXPECT_STREQ(qeln_getParam(lista, "z"), "");
    char novo[] = "9";
    EXPECT_EQ(qeln_setParam(lista, "b", novo), 3);
    EXPECT_EQ(lista[3], novo);
    EXPECT_EQ(qeln_setParam(lista, "z", novo), -2);
}

TEST(Qeln, CnabImportFailuresAndEdges) {
    conector_teste::PastaDeTrabalho pasta;
    const std::string ret = qeln_teste::golden("retorno_cnab400.ret");
    const std::string modelo = qeln_teste::golden("retorno_cnab400_modelo.json");
    const std::string mala = qeln_teste::golden("mala_qeln.csv");
    std::ofstream(pasta.em("ruim.json")) << "{ nao e json";
    std::ofstream(pasta.em("vazio.ret")) << "linha sem registro\r\n";
    struct Caso {
        std::string dados, modelo, mensagem;
    } casos[] = {
        {ret, pasta.em("falta.json"), "Falha ao tentar abrir: '" + pasta.em("falta.json") + "'\n"},
        {ret, pasta.em("ruim.json"), "Template '" + pasta.em("ruim.json") + "' invalido.\n"},
        {pasta.em("falta.ret"), modelo, "Falha ao tentar abrir: '" + pasta.em("falta.ret") + "'\n"},
    };
    for (const Caso& c : casos) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(cnab_importFile(c.dados.c_str(), c.modelo.c_str()), nullptr);
        EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with(c.mensagem));
    }
    EXPECT_EQ(cnab_importFile(nullptr, modelo.c_str()), nullptr);

    cnab_handle* h = cnab_importFile(pasta.em("vazio.ret").c_str(), modelo.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(result_count(cnab_getRecords(h)), 0);
    EXPECT_EQ(cnab_addMailing(h, mala.c_str(), ';', "nosso_numero"), 0);
    cnab_close(h);

    const int blocos = vx_mem_count();
    h = cnab_importFile(ret.c_str(), modelo.c_str());
    EXPECT_EQ(cnab_getGlobalCount(h), 2);
    EXPECT_STREQ(cnab_getGlobalName(h, 2), "");
    EXPECT_STREQ(cnab_getGlobalValue(h, -1), "");
    EXPECT_EQ(cnab_getGlobalName(nullptr, 0), nullptr);
    EXPECT_EQ(cnab_getGlobalCount(nullptr), -1);
    EXPECT_EQ(cnab_addMailing(h, mala.c_str(), ';', "cidade_ausente"), 0);
    EXPECT_EQ(cnab_addMailing(h, mala.c_str(), ';', nullptr), -1);
    EXPECT_EQ(cnab_addMailing(nullptr, mala.c_str(), ';', "x"), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cnab_addMailing(h, pasta.em("falta.csv").c_str(), ';', "nosso_numero"), -2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Falha ao tentar abrir: '" + pasta.em("falta.csv") + "'\n");
    // Nothing merged: the records are as the parser made them.
    EXPECT_EQ(qeln_teste::serializa(json_object_find(h->data, "records")),
              R"([{"nosso_numero":"1001","valor":"100,00"},{"nosso_numero":"123456","valor":"1.234,56"},)"
              R"({"nosso_numero":"98765432","valor":"0,05"}])");
    EXPECT_STREQ(cnab_getResponseParam(h, "success"), "");
    EXPECT_EQ(conn_sendCNAB(nullptr, h), -1);
    EXPECT_EQ(conn_sendCNAB_background(nullptr, h), -1);
    EXPECT_EQ(cnab_getSendingState(nullptr, h), -1);
    cnab_close(h);
    cnab_close(nullptr);
    EXPECT_EQ(vx_mem_count(), blocos);
}

// A background send whose thread cannot start is refused at once: nothing is posted, its block
// is given back, the reply of the send before stays unread as this one's, and a later send runs.
TEST(Qeln, BackgroundSendWhoseThreadCannotStartIsRefused) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    std::atomic<int> respostas{0};
    SistemaWebFalso web;
    web.responder("cnab.php", [&respostas](const Post&) {
        return Resposta(200, R"({"success":"1","n":")" + std::to_string(++respostas) + R"("})");
    });
    conn* c = conn_create_url((web.base() + "/cnab.php").c_str());
    cnab_handle* h = cnab_importFile(qeln_teste::golden("retorno_cnab400.ret").c_str(),
                                     qeln_teste::golden("retorno_cnab400_modelo.json").c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(conn_sendCNAB(c, h), 0);
    const int blocos = vx_mem_count();
    // Until the list has reaped the handle's entry, a refused one (state 0) included.
    auto esperaSair = [&] {
        while (vx_thread_get_id(c->background, h->id)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    qeln_teste::partidasRecusadas = 1;
    EXPECT_EQ(conn_sendCNAB_background(c, h), -2);
    esperaSair();
    EXPECT_EQ(web.postsDe("cnab.php").size(), 1u);
    EXPECT_EQ(vx_mem_count(), blocos);
    EXPECT_NE(qeln_teste::logsDe(pasta.caminho().string()).find("Qtd. de thread excedida."), std::string::npos);

    EXPECT_EQ(conn_sendCNAB_background(c, h), 0);
    esperaSair();
    EXPECT_EQ(web.postsDe("cnab.php").size(), 2u);
    EXPECT_STREQ(cnab_getResponseParam(h, "n"), "2");
    EXPECT_EQ(vx_mem_count(), blocos);
    cnab_close(h);
    conn_close(c);
}
