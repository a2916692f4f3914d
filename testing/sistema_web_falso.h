#pragma once
// A fake of the web system the connectors post to, in plain C++ (no Qt), for the
// connector runtime's tests: HTTP or HTTPS on 127.0.0.1 on a free port, served by one thread
// from the constructor to the destructor, one connection at a time, "Connection: close".
//
// Every request is recorded as a Post: method, page, query, head, raw body and the body's
// fields decoded in the order sent (application/x-www-form-urlencoded, or multipart/form-data
// with the file name and type of each part). Each page answers with a fixed reply or with a
// function of the post; a page without either gets 404 and an empty body.
//
//   sistema_web_falso::SistemaWebFalso web(sistema_web_falso::Protocolo::https);
//   web.responder("dados.php", R"([{"a":"1"}])");
//   web.responder("eco.php", [](const sistema_web_falso::Post& p) {
//       return sistema_web_falso::Resposta{200, p.valor("x")};
//   });
//   setenv("CURL_CA_BUNDLE", sistema_web_falso::SistemaWebFalso::certificadoPem().c_str(), 1);
//   ... post to web.base() + "/dados.php" ...
//   web.postsDe("dados.php")[0].valor("qeln") == "1"
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sistema_web_falso {

struct Campo {
    std::string nome;
    std::string valor;    // decoded; a file part's bytes
    std::string arquivo;  // multipart: the part's filename (empty for a plain field)
    std::string tipo;     // multipart: the part's Content-Type (empty when none)
};

struct Post {
    std::string metodo;     // "POST", "GET", ...
    std::string pagina;     // the path without its leading "/" and without the query
    std::string consulta;   // the query as sent, still percent-encoded
    std::string cabecalho;  // the whole request head, blank line included
    std::string corpo;      // the body as received (chunked coding removed)
    std::vector<Campo> campos;

    // The first field of that name; the empty text when absent.
    std::string valor(const std::string& nome) const;
    bool tem(const std::string& nome) const;
    // Field names in the order sent.
    std::vector<std::string> nomes() const;
    // A header's value (name compared without case); empty when absent.
    std::string cabecalhoDe(const std::string& nome) const;
    // A query value, decoded; empty when absent.
    std::string valorConsulta(const std::string& nome) const;
};

struct Resposta {
    Resposta() = default;
    Resposta(int s, std::string c, std::string t = "application/json", std::string h = "")
        : status(s), corpo(std::move(c)), tipo(std::move(t)), cabecalhos(std::move(h)) {}
    int status = 200;
    std::string corpo;
    std::string tipo = "application/json";
    std::string cabecalhos;  // further header lines, each ending in "\r\n"
};

using Atendente = std::function<Resposta(const Post&)>;

enum class Protocolo { http, https };

class SistemaWebFalso {
public:
    // HTTPS presents the test certificate of certificado_teste.h (subject 127.0.0.1).
    explicit SistemaWebFalso(Protocolo protocolo = Protocolo::http);
    ~SistemaWebFalso();
    SistemaWebFalso(const SistemaWebFalso&) = delete;
    SistemaWebFalso& operator=(const SistemaWebFalso&) = delete;

    // False (reason in erro()) when the socket or the TLS context could not be set up.
    bool ativo() const { return porta_ != 0; }
    const std::string& erro() const { return erro_; }
    std::string host() const { return "127.0.0.1"; }
    std::string porta() const { return std::to_string(porta_); }
    // "http://127.0.0.1:<port>" or "https://...".
    std::string base() const;

    void responder(const std::string& pagina, const std::string& corpo, int status = 200);
    void responder(const std::string& pagina, const Resposta& resposta);
    // The function runs on the server's thread, outside the server's lock.
    void responder(const std::string& pagina, Atendente atendente);

    std::vector<Post> posts() const;
    std::vector<Post> postsDe(const std::string& pagina) const;
    void limpar();

    // A PEM file holding the test certificate (written once per process), to be trusted
    // through CURL_CA_BUNDLE.
    static std::string certificadoPem();
    // A port of 127.0.0.1 on which nothing listens.
    static std::string portaFechada();

private:
    struct Pagina;
    void laco();
    void atender(int descritor);

    bool tls_ = false;
    void* contexto_ = nullptr;  // SSL_CTX
    int escuta_ = -1;
    int porta_ = 0;
    std::string erro_;
    std::atomic<bool> parar_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Atendente>> paginas_;
    std::vector<Post> posts_;
};

// Decoders, exposed for tests that check a body by hand.
std::string decodificaPercentual(const std::string& texto);
std::vector<Campo> decodificaFormulario(const std::string& corpo);
std::vector<Campo> decodificaMultipart(const std::string& corpo, const std::string& fronteira);

}  // namespace sistema_web_falso
