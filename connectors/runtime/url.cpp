/*
 * Splits a URL into its parts and runs HTTP requests on it through libcurl. url_new drives the
 * url_set_* functions from left to right: each stores its part and returns the position where the
 * next one starts, so their order matters. The request functions prepare a curl handle with a form
 * body, credentials or an upload, then meet in url_execute_in, which sets the common options and
 * gathers the reply in memory. The record owns its texts, while a successful reply passes to the
 * caller. The mix_ functions at the end forward to the socket helpers.
 */
#include "url.h"

#include "vx_log.h"
#include "vx_socket.h"
#include "vx_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// Copies exactly n bytes and adds the terminator, so text may go on past n. The caller owns the
// result and releases it with vx_free.
char* copia(const char* text, int n) {
    char* r = static_cast<char*>(vx_malloc(static_cast<size_t>(n) + 1));
    std::memcpy(r, text, static_cast<size_t>(n));
    r[n] = 0;
    return r;
}

// Takes ownership of novo and frees the previous text, so a setter can run again on the same
// record. The field must be null or a vx_ allocation, which is why url_new zeroes the record
// first.
void troca(char** campo, char* novo) {
    if (*campo) vx_free(*campo);
    *campo = novo;
}

int tamanho(const url* u) { return static_cast<int>(std::strlen(u->text)); }

// The comparison is case-sensitive, so "HTTP" has no default port and gives null.
const char* portaPadrao(const char* protocolo) {
    if (std::strcmp(protocolo, "http") == 0) return "80";
    if (std::strcmp(protocolo, "https") == 0) return "443";
    if (std::strcmp(protocolo, "ftp") == 0) return "21";
    return nullptr;
}

// Adds the PEM file of CURL_CA_BUNDLE to the authorities libcurl loaded from the system.
CURLcode acrescentaAutoridades(CURL*, void* contexto, void* arquivo) {
    X509_STORE* loja = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(contexto));
    // A file that cannot be loaded is only logged. Returning CURLE_OK lets the connection go on
    // with the authorities already in the store.
    if (loja && X509_STORE_load_file(loja, static_cast<const char*>(arquivo)) != 1)
        verbose(nullptr, "Falha ao tentar ler: '%s'\n", static_cast<const char*>(arquivo));
    return CURLE_OK;
}

}  // namespace

int url_set_protocol(url* u, int position) {
    const char* t = u->text;
    const char* dois = std::strchr(t + position, ':');
    if (tamanho(u) - position > 3 && dois && std::strncmp(dois + 1, "//", 2) == 0) {
        troca(&u->protocol, copia(t + position, static_cast<int>(dois - t) - position));
        return static_cast<int>(dois - t) + 3;
    }
    std::fputs("|URL| protocolo invalido.\n", stderr);
    troca(&u->protocol, vx_strdup(""));
    return 0;
}

int url_set_user(url* u, int position) {
    const char* t = u->text;
    const char* arroba = std::strchr(t + position, '@');
    // Without "@" nothing is consumed, and user and password both become empty texts.
    if (!arroba) {
        troca(&u->user, vx_strdup(""));
        troca(&u->password, vx_strdup(""));
        return position;
    }
    const int fim = static_cast<int>(arroba - t);
    const char* dois = static_cast<const char*>(std::memchr(t + position, ':', static_cast<size_t>(fim - position)));
    if (dois) {
        troca(&u->user, copia(t + position, static_cast<int>(dois - t) - position));
        troca(&u->password, copia(dois + 1, fim - static_cast<int>(dois - t) - 1));
    } else {
        troca(&u->user, copia(t + position, fim - position));
        // A user without a password leaves the password null, unlike the empty text stored when
        // there is no "@". Callers of url_get_pass must allow for both.
        if (u->password) vx_free(u->password);
        u->password = nullptr;
    }
    return fim + 1;
}

int url_set_host(url* u, int position) {
    const char* t = u->text;
    const int fim = position + static_cast<int>(std::strcspn(t + position, ":/"));
    // A host counts only when it is not empty and a ":" or "/" follows it. Otherwise it is stored
    // as empty text, and the position returned still marks where the scan stopped.
    if (t[fim] == 0 || fim == position) {
        std::fputs("|URL| host invalido.\n", stderr);
        troca(&u->host, vx_strdup(""));
    } else {
        troca(&u->host, copia(t + position, fim - position));
    }
    return fim;
}

int url_set_default_port(url* u, int position) {
    // Depends on the protocol, so url_set_protocol must have run before.
    const char* padrao = portaPadrao(u->protocol ? u->protocol : "");
    if (!padrao) std::fputs("|URL| porta default indeterminada.\n", stderr);
    troca(&u->port, vx_strdup(padrao ? padrao : ""));
    // Steps over the "/" so that the path is stored without it.
    return position + 1;
}

int url_set_port(url* u, int position) {
    const char* t = u->text;
    if (t[position] == '/') return url_set_default_port(u, position);
    // At ":": the port runs to the next "/".
    const char* barra = std::strchr(t + position + 1, '/');
    // With no "/" after the port, or nothing between ":" and "/", the port is empty. The first
    // case returns the end of the text, which makes path and query empty too.
    if (!barra || barra == t + position + 1) {
        std::fputs("|URL| port indeterminado.\n", stderr);
        troca(&u->port, vx_strdup(""));
        return barra ? static_cast<int>(barra - t) + 1 : tamanho(u);
    }
    troca(&u->port, copia(t + position + 1, static_cast<int>(barra - t) - position - 1));
    return static_cast<int>(barra - t) + 1;
}

int url_set_path(url* u, int position) {
    const char* t = u->text;
    const int fim = position + static_cast<int>(std::strcspn(t + position, "?"));
    troca(&u->path, copia(t + position, fim - position));
    // Skips the "?" when there is one; otherwise the position is the end of the text, and
    // url_set_query then stores an empty query.
    return t[fim] == '?' ? fim + 1 : fim;
}

int url_set_query(url* u, int position) {
    troca(&u->query, vx_strdup(u->text + position));
    return tamanho(u);
}

int url_set_file(url* u, int position) {
    // Reads the stored path and not the text, so it has to follow url_set_path. "a/b.txt" gives
    // "b.txt", and a path without "/" is the file name itself.
    const char* barra = std::strrchr(u->path, '/');
    troca(&u->file, vx_strdup(barra ? barra + 1 : u->path));
    return position;
}

url* url_new(const char* text) {
    if (!text) return nullptr;
    url* u = static_cast<url*>(vx_malloc(sizeof(url)));
    std::memset(u, 0, sizeof *u);
    u->text = vx_strdup(text);
    int p = url_set_protocol(u, 0);
    p = url_set_user(u, p);
    p = url_set_host(u, p);
    if (u->text[p] == 0) {
        // The text ended with the host: nothing follows it.
        u->port = vx_strdup("");
        u->path = vx_strdup("");
        u->file = vx_strdup("");
        u->query = vx_strdup("");
        return u;
    }
    p = url_set_port(u, p);
    p = url_set_path(u, p);
    p = url_set_query(u, p);
    url_set_file(u, p);
    return u;
}

url* url_make(const char* host, const char* port, const char* path) {
    char texto[128];
    std::snprintf(texto, sizeof texto, "%s://%s:%s/%s", std::strcmp(port, "443") == 0 ? "https" : "http", host,
                  port, path);
    return url_new(texto);
}

int url_free(url* u) {
    if (!u) return 0;
    // Fields may be null, as the password is when only a user was given.
    for (char* t : {u->text, u->protocol, u->user, u->password, u->host, u->port, u->path, u->file, u->query})
        if (t) vx_free(t);
    vx_free(u);
    return 0;
}

// The getters lend the record's own texts. A pointer is valid until that part is set again or the
// record is freed, and the caller must not free it.
const char* url_get_protocol(const url* u) { return u->protocol; }
const char* url_get_user(const url* u) { return u->user; }
const char* url_get_pass(const url* u) { return u->password; }
const char* url_get_host(const url* u) { return u->host; }
const char* url_get_port(const url* u) { return u->port; }
const char* url_get_path(const url* u) { return u->path; }
const char* url_get_file(const url* u) { return u->file; }
const char* url_get_query(const url* u) { return u->query; }

char* url_masked_text(const url* u) {
    const char* t = u->text;
    // Starts after "://" so that the protocol's colon is not taken for the one before the
    // password.
    const char* inicio = u->protocol && *u->protocol ? t + std::strlen(u->protocol) + 3 : t;
    const char* arroba = std::strchr(inicio, '@');
    const char* dois = arroba ? static_cast<const char*>(std::memchr(inicio, ':', static_cast<size_t>(arroba - inicio)))
                              : nullptr;
    if (!dois) return vx_strdup(t);
    const size_t antes = static_cast<size_t>(dois + 1 - t);
    char* r = static_cast<char*>(vx_malloc(antes + 3 + std::strlen(arroba) + 1));
    std::memcpy(r, t, antes);
    std::memcpy(r + antes, "***", 3);
    std::strcpy(r + antes + 3, arroba);
    return r;
}

char* char2http(const char* text) {
    static const char hexa[] = "0123456789ABCDEF";
    const size_t n = std::strlen(text);
    // A byte can grow to three characters, so three times the length is the worst case, with room
    // left for the terminator.
    char* r = static_cast<char*>(vx_malloc(n * 3 + 3));
    char* o = r;
    // Unsigned bytes keep the shift and the table index within 0 to 15 for values above 127.
    // Anything but ASCII letters and digits is escaped, so "a b" becomes "a%20b".
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
            *o++ = static_cast<char>(*c);
        } else {
            *o++ = '%';
            *o++ = hexa[*c >> 4];
            *o++ = hexa[*c & 15];
        }
    }
    *o = 0;
    return r;
}

// Even entries are names and odd ones values, up to a null. Each value is followed by "&", the
// last one too: "a", "1" gives "a=1&" and returns 4. A null or empty list returns 0 and leaves the
// body null; otherwise the caller frees it.
int url_make_post(param_list params, char** body) {
    *body = nullptr;
    if (!params || !params[0]) return 0;
    string* s = string_new("");
    for (int i = 0; params[i]; ++i) {
        char* codificado = char2http(params[i]);
        string_append(s, codificado);
        string_append(s, i % 2 == 0 ? "=" : "&");
        vx_free(codificado);
    }
    const int n = s->length;
    *body = vx_strdup(string_get_text(s));
    string_free(s);
    return n;
}

size_t url_read_cb(char* buffer, size_t size, size_t count, void* source) {
    auto* b = static_cast<url_body*>(source);
    const size_t resta = static_cast<size_t>(b->length - b->position);
    // Hands out the smaller of the room offered and what is left. Returning 0 tells libcurl that
    // the body has ended.
    const size_t n = size * count < resta ? size * count : resta;
    if (n == 0) return 0;
    std::memcpy(buffer, b->text + b->position, n);
    b->position += static_cast<int>(n);
    return n;
}

int url_seek_cb(void* source, curl_off_t offset, int origin) {
    auto* b = static_cast<url_body*>(source);
    // Only absolute positions within the body are accepted, the end included. The next read
    // continues from the position set here.
    if (origin != SEEK_SET || offset < 0 || offset > b->length) return CURL_SEEKFUNC_CANTSEEK;
    b->position = static_cast<int>(offset);
    return CURL_SEEKFUNC_OK;
}

size_t url_write_cb(char* data, size_t size, size_t count, void* reply) {
    auto* r = static_cast<url_reply*>(reply);
    const size_t n = size * count;
    // Checked before anything is copied, so the stored reply never exceeds URL_REPLY_MAX.
    if (r->length + static_cast<long long>(n) > URL_REPLY_MAX) {
        r->too_large = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    if (r->length + static_cast<long long>(n) + 1 > r->capacity) {
        // Doubling keeps a large reply from being copied once per piece.
        long long capacidade = r->capacity ? r->capacity : 4096;
        while (capacidade < r->length + static_cast<long long>(n) + 1) capacidade *= 2;
        char* maior = static_cast<char*>(r->text ? std::realloc(r->text, static_cast<size_t>(capacidade))
                                                 : vx_malloc(static_cast<size_t>(capacidade)));
        // Returning 0 for a non-empty piece aborts the transfer. The old block is still in
        // r->text, and url_execute_in frees it on the error path.
        if (!maior) return 0;
        r->text = maior;
        r->capacity = capacidade;
    }
    std::memcpy(r->text + r->length, data, n);
    r->length += static_cast<long long>(n);
    r->text[r->length] = 0;
    return n;
}

// Returns the reply's length, or -3 when the transfer fails. The handle stays with the caller, who
// must clean it up in both cases. No option here turns HTTP error statuses into failures, so a 404
// page comes back as an ordinary reply.
int url_execute_in(CURL* curl, url* u, char** reply, url_progress progress, void* progress_data) {
    curl_easy_setopt(curl, CURLOPT_URL, u->text);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    const char* autoridades = std::getenv("CURL_CA_BUNDLE");
    if (autoridades && *autoridades) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, acrescentaAutoridades);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, autoridades);
    }
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, URL_CONNECT_TIMEOUT);
    // Gives up when less than one byte per second arrives for URL_IDLE_TIMEOUT seconds. There is
    // no limit on the total time, so a slow transfer that keeps moving may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, URL_IDLE_TIMEOUT);
    // Refuses a reply whose announced size is too large; url_write_cb covers replies that announce
    // none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(URL_REPLY_MAX));
    if (progress) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progress_data);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    url_reply resposta{nullptr, 0, 0, false};
    *reply = nullptr;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, url_write_cb);
    // resposta is a local, so this pointer is good only until the function returns, and the handle
    // must not run another transfer with it.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta);

    const CURLcode codigo = curl_easy_perform(curl);
    if (codigo != CURLE_OK) {
        if (resposta.text) vx_free(resposta.text);
        char* mascarada = url_masked_text(u);
        verbose(nullptr, "(%d) %s - '%s'\n", static_cast<int>(codigo), curl_easy_strerror(codigo), mascarada);
        vx_free(mascarada);
        return -3;
    }
    *reply = resposta.text;
    // A reply without a body can leave *reply null with a length of 0, so a caller should test the
    // pointer before reading it.
    return static_cast<int>(resposta.length);
}

// Takes over the handle and cleans it up whatever the outcome. Without parameters the POST options
// are not set, and a fresh handle sends a GET.
int url_execute_post_in(CURL* curl, url* u, param_list params, char** reply, url_progress progress,
                        void* progress_data) {
    // libcurl reads the body through this address during the transfer, so it has to live, and its
    // text stay allocated, until url_execute_in has returned.
    url_body corpo{nullptr, 0, 0};
    if (params) corpo.length = url_make_post(params, &corpo.text);
    if (corpo.length > 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, url_read_cb);
        curl_easy_setopt(curl, CURLOPT_READDATA, &corpo);
        // An authentication round sends the body again.
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, url_seek_cb);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &corpo);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.length));
    }
    const int r = url_execute_in(curl, u, reply, progress, progress_data);
    curl_easy_cleanup(curl);
    if (corpo.text) vx_free(corpo.text);
    return r;
}

// Returns -1 without a URL, -2 when libcurl gives no handle, and otherwise the result of the
// transfer.
int url_execute_post_auth(url* u, param_list params, char** reply, url_progress progress, void* progress_data,
                          const char* user, const char* password) {
    if (reply) *reply = nullptr;
    if (!u) return -1;
    CURL* curl = curl_easy_init();
    if (!curl) {
        verbose(nullptr, "Falha ao tentar iniciar libCurl.\n");
        return -2;
    }
    if (user || password) {
        char credenciais[128];
        std::snprintf(credenciais, sizeof credenciais, "%s:%s", user ? user : "", password ? password : "");
        // libcurl copies the string, so the local buffer may go away before the transfer starts.
        curl_easy_setopt(curl, CURLOPT_USERPWD, credenciais);
        // With CURLAUTH_ANY libcurl first asks the server which methods it accepts and then picks
        // one, so a request may take more than one round.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    return url_execute_post_in(curl, u, params, reply, progress, progress_data);
}

int url_execute_post(url* u, param_list params, char** reply, url_progress progress, void* progress_data) {
    return url_execute_post_auth(u, params, reply, progress, progress_data, nullptr, nullptr);
}

// files holds pairs of field name and file path, fields pairs of name and value, both ended by
// null. A last entry without its partner is ignored. fields may be null, but files may not.
int url_execute_upload(url* u, param_list fields, param_list files, char** reply, url_progress progress,
                       void* progress_data) {
    if (reply) *reply = nullptr;
    if (!u || !files) return -1;
    CURL* curl = curl_easy_init();
    if (!curl) {
        verbose(nullptr, "Falha ao tentar iniciar libCurl.\n");
        return -2;
    }
    curl_mime* formulario = curl_mime_init(curl);
    for (int i = 0; files[i] && files[i + 1]; i += 2) {
        curl_mimepart* parte = curl_mime_addpart(formulario);
        curl_mime_name(parte, files[i]);
        curl_mime_filedata(parte, files[i + 1]);
    }
    for (int i = 0; fields && fields[i] && fields[i + 1]; i += 2) {
        curl_mimepart* parte = curl_mime_addpart(formulario);
        curl_mime_name(parte, fields[i]);
        curl_mime_data(parte, fields[i + 1], CURL_ZERO_TERMINATED);
    }
    // No interim "100 Continue" awaited.
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, formulario);
    const int r = url_execute_in(curl, u, reply, progress, progress_data);
    // The handle still refers to the form and the header list, neither of which libcurl copies, so
    // both are freed after it.
    curl_easy_cleanup(curl);
    curl_mime_free(formulario);
    curl_slist_free_all(cabecalhos);
    return r;
}

// The third argument is accepted for the signature and ignored.
int mix_openTCP(const char* host, const char* port, int) { return openTCP(host, port); }
int mix_read_timeout(int sock, char* buffer, int size, int seconds) { return read_timeout(sock, buffer, size, seconds); }
int mix_send_bytes(int sock, const char* data, int length, int seconds) {
    return send_bytes(sock, data, length, seconds);
}
int mix_read_bytes(int sock, char* buffer, int length, int seconds) { return read_bytes(sock, buffer, length, seconds); }
int mix_closesocket(int sock) { return vx_closesocket(sock); }
// Takes no time limit from the caller; every read uses 60.
int mix_readLine(int sock, char* buffer, int size) { return readln_timeout(sock, buffer, size, 60); }
