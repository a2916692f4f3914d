/*
 * Runs a small HTTP/1.1 server on loopback so that tests can see what a client sent and choose
 * what it gets back. The constructor opens the listening socket and then starts a thread in
 * laco(), which accepts one client at a time and hands it to atender(). There the request is read
 * through a Canal, split into head, query and body, decoded into fields and recorded, and the
 * handler registered for its page builds the reply. The handler table and the recorded posts are
 * shared between the test's threads and the server's, so both are touched under mutex_. The socket
 * and TLS context are set before the thread starts and released after it is joined.
 */
#include "sistema_web_falso.h"

#include "certificado_teste.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace sistema_web_falso {

namespace {

// A client that stops talking is dropped after this long.
constexpr int kEsperaSegundos = 10;
// Bodies above this are refused: the fake serves small test posts.
constexpr size_t kCorpoMaximo = 256u * 1024u * 1024u;

// Changes bytes in place and keeps the length, so a position found in the result is also valid in
// the original text; parametroDe() depends on that. The cast to unsigned char is needed because
// std::tolower is undefined for negative values.
std::string minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string apara(const std::string& s) {
    size_t i = 0, f = s.size();
    while (i < f && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    while (f > i && std::isspace(static_cast<unsigned char>(s[f - 1]))) --f;
    return s.substr(i, f - i);
}

// Returns a listening descriptor that the caller must close, or -1 with the reason in *erro and
// *porta left as it was. The error text is taken before close(), which could change errno.
int abrirEscuta(int* porta, std::string* erro) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *erro = std::strerror(errno);
        return -1;
    }
    const int um = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // The zeroed address leaves the port at 0, which asks the kernel for a free one; getsockname()
    // then reads back the number it chose.
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof end;
    if (::bind(s, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
        *erro = std::strerror(errno);
        ::close(s);
        return -1;
    }
    *porta = ntohs(end.sin_port);
    return s;
}

// One connection, plain or TLS.
class Canal {
public:
    // Takes over both the descriptor and the session and releases them in the destructor. A null
    // ssl means plain traffic.
    Canal(int descritor, SSL* ssl) : descritor_(descritor), ssl_(ssl) {}
    ~Canal() {
        // The TLS goodbye has to go out while the descriptor is still open, so the session is shut
        // down and freed before close().
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(descritor_);
    }
    // End of stream, a timeout and an error all come back as -1, so callers need only one test for
    // "no more data".
    long ler(char* b, size_t n) {
        if (ssl_) {
            const int r = SSL_read(ssl_, b, static_cast<int>(n));
            return r > 0 ? r : -1;
        }
        const ssize_t r = ::recv(descritor_, b, n, 0);
        return r > 0 ? r : -1;
    }
    bool escrever(const std::string& s) {
        size_t feito = 0;
        // A send may take just part of the text, so the loop goes on from what was accepted until
        // all of it is gone.
        while (feito < s.size()) {
            long r;
            if (ssl_)
                r = SSL_write(ssl_, s.data() + feito, static_cast<int>(s.size() - feito));
            else
                r = ::send(descritor_, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
            if (r <= 0) return false;
            feito += static_cast<size_t>(r);
        }
        return true;
    }
    // Reads into the buffer until it holds at least n bytes; false when the peer stops first.
    bool lerAte(std::string& buffer, size_t n) {
        char b[16384];
        // A read may bring more than was asked for. The surplus stays in the buffer, so callers
        // cut out the part they want by position.
        while (buffer.size() < n) {
            const long r = ler(b, sizeof b);
            if (r <= 0) return false;
            buffer.append(b, static_cast<size_t>(r));
        }
        return true;
    }
    // Reads until the buffer holds the text from position `de`; its position or npos.
    size_t lerAteTexto(std::string& buffer, const std::string& texto, size_t de, size_t limite) {
        char b[16384];
        for (;;) {
            // The search starts again from `de` after each read, so a text split between two reads
            // is still found.
            const size_t p = buffer.find(texto, de);
            if (p != std::string::npos) return p;
            // The limit is tested between reads, so the buffer can pass it by up to one block
            // before the search gives up.
            if (buffer.size() > limite) return std::string::npos;
            const long r = ler(b, sizeof b);
            if (r <= 0) return std::string::npos;
            buffer.append(b, static_cast<size_t>(r));
        }
    }

private:
    int descritor_;
    SSL* ssl_;
};

const char* textoStatus(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The value of a parameter (name="value" or name=value) inside a header value.
std::string parametroDe(const std::string& cabecalho, const std::string& nome) {
    // Names are looked up in the lower-case copy, so `nome` must be given in lower case. The value
    // is cut from the original, since a multipart boundary is case-sensitive.
    const std::string baixo = minusculas(cabecalho);
    size_t p = 0;
    while ((p = baixo.find(nome + "=", p)) != std::string::npos) {
        // A match counts only where a parameter begins. Looking for "name" in `form-data;
        // filename="a.txt"; name="b"` first hits the tail of "filename", which has an "e" before
        // it and is passed over, and the result is "b".
        if (p == 0 || baixo[p - 1] == ';' || baixo[p - 1] == ' ' || baixo[p - 1] == '\t') {
            size_t i = p + nome.size() + 1;
            if (i < cabecalho.size() && cabecalho[i] == '"') {
                const size_t f = cabecalho.find('"', i + 1);
                return cabecalho.substr(i + 1, f == std::string::npos ? std::string::npos : f - i - 1);
            }
            const size_t f = cabecalho.find(';', i);
            return apara(cabecalho.substr(i, f == std::string::npos ? std::string::npos : f - i));
        }
        p += nome.size();
    }
    return {};
}

std::string cabecalhoEm(const std::string& cabecalho, const std::string& nome) {
    const std::string procura = minusculas(nome);
    // The search begins after the first line break, so the request line is never taken for a
    // header. A block without such a line needs a "\n" put in front of it.
    size_t inicio = cabecalho.find('\n');
    while (inicio != std::string::npos && inicio + 1 < cabecalho.size()) {
        const size_t fim = cabecalho.find('\n', inicio + 1);
        const std::string linha =
            cabecalho.substr(inicio + 1, fim == std::string::npos ? std::string::npos : fim - inicio - 1);
        const size_t dois = linha.find(':');
        // The first header of that name wins. Lines are cut at "\n", and apara() removes the "\r"
        // left at the end of the value.
        if (dois != std::string::npos && minusculas(apara(linha.substr(0, dois))) == procura)
            return apara(linha.substr(dois + 1));
        inicio = fim;
    }
    return {};
}

}  // namespace

// Turns "a%2Bb+c" into "a+b c". A "%" without two hex digits after it is kept as it stands, so
// "100%" comes out unchanged.
std::string decodificaPercentual(const std::string& texto) {
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '+') {
            r += ' ';
        } else if (c == '%' && i + 2 < texto.size() && std::isxdigit(static_cast<unsigned char>(texto[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(texto[i + 2]))) {
            // Both digits were checked above, so std::stoi cannot throw here.
            r += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += c;
        }
    }
    return r;
}

// Pairs are split before they are decoded, so an encoded "&" or "=" stays inside its value.
// "a=1&&b" gives two fields, a with "1" and b with an empty value; the empty piece between the
// separators is skipped.
std::vector<Campo> decodificaFormulario(const std::string& corpo) {
    std::vector<Campo> campos;
    size_t i = 0;
    while (i < corpo.size()) {
        size_t f = corpo.find('&', i);
        if (f == std::string::npos) f = corpo.size();
        const std::string par = corpo.substr(i, f - i);
        if (!par.empty()) {
            const size_t igual = par.find('=');
            Campo c;
            c.nome = decodificaPercentual(par.substr(0, igual));
            if (igual != std::string::npos) c.valor = decodificaPercentual(par.substr(igual + 1));
            campos.push_back(std::move(c));
        }
        i = f + 1;
    }
    return campos;
}

// Walks from one boundary mark to the next, with p on a mark at the top of each turn. A part
// without a blank line after its headers, or without a following mark, ends the walk and is left
// out; the parts before it are kept.
std::vector<Campo> decodificaMultipart(const std::string& corpo, const std::string& fronteira) {
    std::vector<Campo> campos;
    const std::string marca = "--" + fronteira;
    size_t p = corpo.find(marca);
    while (p != std::string::npos) {
        p += marca.size();
        if (corpo.compare(p, 2, "--") == 0) break;  // the closing mark
        if (corpo.compare(p, 2, "\r\n") == 0) p += 2;
        const size_t fimCabeca = corpo.find("\r\n\r\n", p);
        if (fimCabeca == std::string::npos) break;
        // The added line breaks give the part's headers the shape cabecalhoEm() expects, with a
        // first line that it skips.
        const std::string cabeca = "\n" + corpo.substr(p, fimCabeca - p) + "\n";
        const size_t inicio = fimCabeca + 4;
        // The line break before a mark belongs to the mark and not to the content. With boundary
        // X, "hi\r\n--X--" yields the value "hi", and line breaks within the content are
        // preserved.
        const size_t proxima = corpo.find("\r\n" + marca, inicio);
        if (proxima == std::string::npos) break;
        const std::string disposicao = cabecalhoEm(cabeca, "Content-Disposition");
        Campo c;
        c.nome = parametroDe(disposicao, "name");
        c.arquivo = parametroDe(disposicao, "filename");
        c.tipo = cabecalhoEm(cabeca, "Content-Type");
        c.valor = corpo.substr(inicio, proxima - inicio);
        campos.push_back(std::move(c));
        // Skips that line break, so p is on the mark again for the next turn.
        p = proxima + 2;
    }
    return campos;
}

// An absent field and an empty one both give the empty text; tem() tells them apart.
std::string Post::valor(const std::string& nome) const {
    for (const Campo& c : campos)
        if (c.nome == nome) return c.valor;
    return {};
}

bool Post::tem(const std::string& nome) const {
    for (const Campo& c : campos)
        if (c.nome == nome) return true;
    return false;
}

std::vector<std::string> Post::nomes() const {
    std::vector<std::string> r;
    for (const Campo& c : campos) r.push_back(c.nome);
    return r;
}

std::string Post::cabecalhoDe(const std::string& nome) const { return cabecalhoEm(cabecalho, nome); }

std::string Post::valorConsulta(const std::string& nome) const {
    for (const Campo& c : decodificaFormulario(consulta))
        if (c.nome == nome) return c.valor;
    return {};
}

// Any failure leaves porta_ at 0 and starts no thread, which is how ativo() reports it.
SistemaWebFalso::SistemaWebFalso(Protocolo protocolo) : tls_(protocolo == Protocolo::https) {
    if (tls_) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        BIO* bc = BIO_new_mem_buf(quelvar::teste::kCertificadoTeste, -1);
        BIO* bk = BIO_new_mem_buf(quelvar::teste::kChaveTeste, -1);
        X509* cert = PEM_read_bio_X509(bc, nullptr, nullptr, nullptr);
        EVP_PKEY* chave = PEM_read_bio_PrivateKey(bk, nullptr, nullptr, nullptr);
        // The tests stop at the first failure, so OpenSSL is not handed a null context,
        // certificate or key.
        const bool ok = ctx && cert && chave && SSL_CTX_use_certificate(ctx, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(ctx, chave) == 1;
        // The context holds its own references to the certificate and key, so the local ones are
        // released whether or not setup worked.
        X509_free(cert);
        EVP_PKEY_free(chave);
        BIO_free(bc);
        BIO_free(bk);
        if (!ok) {
            erro_ = "TLS context";
            SSL_CTX_free(ctx);
            return;
        }
        contexto_ = ctx;
    }
    escuta_ = abrirEscuta(&porta_, &erro_);
    if (escuta_ < 0) return;
    // Started last because the thread uses the socket and the TLS context at once. Starting it in
    // the body also means the mutex and the lists, declared after thread_, already exist.
    thread_ = std::thread([this] { laco(); });
}

SistemaWebFalso::~SistemaWebFalso() {
    // The order matters: the flag lets laco() end, the join waits for a request still being
    // served, and only then can the socket and context it uses be released.
    parar_ = true;
    if (thread_.joinable()) thread_.join();
    if (escuta_ >= 0) ::close(escuta_);
    SSL_CTX_free(static_cast<SSL_CTX*>(contexto_));
}

std::string SistemaWebFalso::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
}

void SistemaWebFalso::responder(const std::string& pagina, const std::string& corpo, int status) {
    Resposta r;
    r.status = status;
    r.corpo = corpo;
    responder(pagina, r);
}

void SistemaWebFalso::responder(const std::string& pagina, const Resposta& resposta) {
    // A fixed reply is stored as a function that returns a copy of it, so atender() has a single
    // kind of entry to call.
    responder(pagina, Atendente([resposta](const Post&) { return resposta; }));
}

void SistemaWebFalso::responder(const std::string& pagina, Atendente atendente) {
    std::lock_guard trava(mutex_);
    // Registering a page again replaces its handler, so a test can change the answer between two
    // requests.
    for (auto& p : paginas_)
        if (p.first == pagina) {
            p.second = std::move(atendente);
            return;
        }
    paginas_.emplace_back(pagina, std::move(atendente));
}

std::vector<Post> SistemaWebFalso::posts() const {
    // Returns a copy made under the lock, so the caller can go through it while the server adds
    // more.
    std::lock_guard trava(mutex_);
    return posts_;
}

std::vector<Post> SistemaWebFalso::postsDe(const std::string& pagina) const {
    std::vector<Post> r;
    // posts() takes the lock itself, and the mutex is not recursive, so it must not be held here.
    // The items are moved out of the temporary copy, not out of the record.
    for (Post& p : posts())
        if (p.pagina == pagina) r.push_back(std::move(p));
    return r;
}

void SistemaWebFalso::limpar() {
    // Forgets the requests only; the registered pages go on answering.
    std::lock_guard trava(mutex_);
    posts_.clear();
}

std::string SistemaWebFalso::certificadoPem() {
    // The static is initialized once, even with several threads calling, so later calls return the
    // same path. A failure is kept too, as an empty path.
    static const std::string caminho = [] {
        // mkstemp() writes the final name over the X's, so this has to be a writable array and not
        // a literal.
        char modelo[] = "/tmp/sistema-web-falso.XXXXXX";
        const int fd = mkstemp(modelo);
        if (fd < 0) return std::string();
        const size_t n = std::strlen(quelvar::teste::kCertificadoTeste);
        const bool ok = ::write(fd, quelvar::teste::kCertificadoTeste, n) == static_cast<ssize_t>(n);
        ::close(fd);
        const std::string c = modelo;
        return ok ? c : std::string();
    }();
    return caminho;
}

std::string SistemaWebFalso::portaFechada() {
    int porta = 0;
    std::string erro;
    // Lets the kernel pick a free port, then closes the socket so that connections to it are
    // refused. The result is "0" if no socket could be opened.
    const int s = abrirEscuta(&porta, &erro);
    if (s >= 0) ::close(s);
    return std::to_string(porta);
}

void SistemaWebFalso::laco() {
    // A client that hangs up mid-reply makes writes fail here instead of ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask applies to this thread alone. TLS writes need it because SSL_write() has no
    // counterpart to MSG_NOSIGNAL.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        // The 50 ms wait is what makes an idle server notice parar_ soon after the destructor sets
        // it.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        atender(cliente);
    }
}

void SistemaWebFalso::atender(int descritor) {
    // With one thread serving everybody, a silent client would hold up the others and the
    // destructor. The limit covers each wait for data, not the whole request.
    timeval espera{kEsperaSegundos, 0};
    ::setsockopt(descritor, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    ::setsockopt(descritor, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(contexto_));
        SSL_set_fd(ssl, descritor);
        // A client that refuses the certificate ends here.
        if (SSL_accept(ssl) != 1) {
            // OpenSSL's error queue belongs to the thread, so entries left here could be mistaken
            // for errors of the next connection.
            ERR_clear_error();
            SSL_free(ssl);
            ::close(descritor);
            return;
        }
    }
    // From here on every return closes the connection through the destructor of canal.
    Canal canal(descritor, ssl);

    std::string dados;
    const size_t fimCabeca = canal.lerAteTexto(dados, "\r\n\r\n", 0, 1024 * 1024);
    if (fimCabeca == std::string::npos) return;
    Post post;
    post.cabecalho = dados.substr(0, fimCabeca + 4);
    // The read that found the end of the head may already have brought the start of the body, so
    // those bytes are carried over.
    std::string resto = dados.substr(fimCabeca + 4);

    const std::string linha = post.cabecalho.substr(0, post.cabecalho.find('\n'));
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?x=1", the query
    // "x=1" and the page "a".
    const size_t b1 = linha.find(' ');
    const size_t b2 = b1 == std::string::npos ? b1 : linha.find(' ', b1 + 1);
    post.metodo = linha.substr(0, b1);
    std::string alvo = b1 == std::string::npos ? "" : linha.substr(b1 + 1, b2 - b1 - 1);
    const size_t interrogacao = alvo.find('?');
    if (interrogacao != std::string::npos) {
        post.consulta = alvo.substr(interrogacao + 1);
        alvo.resize(interrogacao);
    }
    post.pagina = !alvo.empty() && alvo[0] == '/' ? alvo.substr(1) : alvo;

    // Such a client holds its body back until it gets this line, so it must go out before the body
    // is read.
    if (minusculas(post.cabecalhoDe("Expect")) == "100-continue") canal.escrever("HTTP/1.1 100 Continue\r\n\r\n");

    const std::string tamanho = post.cabecalhoDe("Content-Length");
    // Chunked coding is tested first and wins over a Content-Length sent with it.
    if (minusculas(post.cabecalhoDe("Transfer-Encoding")).find("chunked") != std::string::npos) {
        size_t p = 0;
        for (;;) {
            const size_t fimLinha = canal.lerAteTexto(resto, "\r\n", p, 4096 + p);
            if (fimLinha == std::string::npos) return;
            const size_t n = std::strtoul(resto.substr(p, fimLinha - p).c_str(), nullptr, 16);
            // The two 2s are the line breaks after the size and after the data. In
            // "4\r\nabcd\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and the next
            // size line at 9. The size is checked before it enters the sum, so the sum cannot
            // overflow.
            if (n > kCorpoMaximo || !canal.lerAte(resto, fimLinha + 2 + n + 2)) return;
            post.corpo.append(resto, fimLinha + 2, n);
            p = fimLinha + 2 + n + 2;
            if (n == 0) break;
        }
    } else if (!tamanho.empty()) {
        const size_t n = std::strtoul(tamanho.c_str(), nullptr, 10);
        // A body shorter than announced drops the request before it is recorded.
        if (n > kCorpoMaximo || !canal.lerAte(resto, n)) return;
        post.corpo = resto.substr(0, n);
    }

    // The type is compared without case, but the boundary is taken from the header as sent. Any
    // other non-empty body goes through the form decoder whatever its type; corpo keeps the raw
    // bytes.
    const std::string tipo = post.cabecalhoDe("Content-Type");
    if (minusculas(tipo).rfind("multipart/form-data", 0) == 0)
        post.campos = decodificaMultipart(post.corpo, parametroDe(tipo, "boundary"));
    else if (!post.corpo.empty())
        post.campos = decodificaFormulario(post.corpo);

    // The handler is copied under the lock and called after its release, so it may itself call
    // posts() or responder() without a deadlock.
    Atendente atendente;
    {
        std::lock_guard trava(mutex_);
        // Recorded before the reply is sent, so a client that has its answer can count on finding
        // its request in posts().
        posts_.push_back(post);
        for (const auto& p : paginas_)
            if (p.first == post.pagina) atendente = p.second;
    }
    Resposta resposta;
    resposta.status = 404;
    resposta.tipo = "text/html";
    if (atendente) resposta = atendente(post);

    // The extra header lines come just before the blank line, so each must bring its own line
    // break. The result of the write is ignored: if the client has left, the request is still on
    // record.
    canal.escrever("HTTP/1.1 " + std::to_string(resposta.status) + ' ' + textoStatus(resposta.status) +
                   "\r\nContent-Type: " + resposta.tipo + "\r\nContent-Length: " +
                   std::to_string(resposta.corpo.size()) + "\r\nConnection: close\r\n" + resposta.cabecalhos + "\r\n" +
                   resposta.corpo);
}

}  // namespace sistema_web_falso
