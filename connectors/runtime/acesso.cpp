/*
 * Gives the access connectors their common options, the exchange with the web system, the status
 * file and the handling of events while offline. Options start in a table of defaults, may be
 * overlaid from a configuration file and are then copied into a reader, which keeps a pointer to
 * them. Live messages become a JSON array posted at once. Events that could not be sent wait in
 * the reader's queue, are appended to a CSV file, and later go as one sorted JSON post; the file
 * is removed when the reply begins with OK. Posts share one replaceable function.
 */
#include "acesso.h"

#include "url.h"
#include "vx_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Defaults and help texts, also the fallback for a reader that has no options of its own. Lookups
// receive just a pointer to the table, so the row of nulls must stay last to mark its end.
vx_getopt_entry acesso_config[] = {
    {0, 'x', 1, "WEBHOST", "localhost", 0, "IP do Sistema Vexilo."},
    {0, 'x', 2, "WEBPORT", "443", 0, "PORT (WEB) do Sistema Vexilo."},
    {0, 'x', 1, "WEBPATH", "", 0, "diretorio do cliente."},
    {0, 'x', 1, "OFFLINE", "offline.php", 0, "PATH para o envio de arquivos OFFBKP."},
    {0, 'x', 1, "ONLINE", "online.php", 0, "PATH para o envio de eventos/mensagens."},
    {0, 'x', 1, "DB", "json_db.php?leitores=1", 0, "PATH para configuracao dos leitores. (json)"},
    {0, 'x', 1, "READERS", "", 0,
     "Lista de leitores a serem inicializados. A lista deve conter os numeros dos leitores separados por virgula."},
    {0, 'x', 1, "READER_TIMEOUT", "4", 0, "Tempo de espera da catraca / porta."},
    {0, 'x', 1, "AFDPATH", "", 0, "PATH para arquivos AFD."},
    {0, 'x', 2, "NRO", "1", 0, "Numero do equipamento (Domari / Ostrel)."},
    {0, 'x', 2, "VERBOSITY", "4", 0, "Nivel do LOG de 1 a 6 (default 4)"},
    {0, 'x', 1, "RECHOST", "", 0, "IP do Sistema Zorvide."},
    {0, 'x', 2, "RECPORT", "9000", 0, "PORT do Sistema Zorvide."},
    {0, 'x', 1, "RECPATH", "modipcam/rec?posrec=5", 0, "PATH para solicitacao de gravacao."},
    {0, 'x', 1, "TIMEDIFF", "", 0,
     "Diferenca em horas em relacao ao servidor. Ex: 1:-2,3:1  (Leitor nro 1 : -2 horas, nro 3: +1 hora)"},
    {0, 'h', 1, "host", "", 0, "IP do relogio."},
    {0, 'p', 2, "port", "3000", 0, "Porta do relogio."},
    {0, 'w', 2, "webport", "80", 0, "Porta WEB do relogio."},
    {0, 'c', 2, "codigo", "1", 0, "Codigo do relogio no sistema."},
    {0, 'n', 2, "nro", "1", 0, "Numero do relogio."},
    {0, 'd', 1, "display", "    Vexilo", 0, "Mensagem do display."},
    {0, 'l', 1, "login", "sontraAcesso", 0, "Login do equipamento."},
    {0, 's', 1, "pass", "09273", 0, "Senha."},
    {0, 'r', 2, "cam", "", 0, "Numero da camera relacionada."},
    {0, 'f', 1, "file", "", 0, "Arquivo com lista de empregados. (VIDE CSV)"},
    {0, 'b', 0, "bio", "", 0, "Torna biometria obrigatoria."},
    {0, 'v', 1, "version", "3", 0, "Versao do protocolo."},
    {0, 'x', 2, "MODPORT", "0", 0, "Porta do modulo."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

int vxa_log_level = 4;

namespace {

const char* kTagWeb = "ACESSO_WEB";

// Through the URL client: a form post, or a GET without fields.
int postUrl(const char* texto, param_list campos, char** resposta) {
    url* u = url_new(texto);
    const int r = url_execute_post(u, campos, resposta, nullptr, nullptr);
    url_free(u);
    return r;
}

// The posts made here reach the network through this pointer, by way of `vxa_web_post`. It is a
// plain global without a lock, so set it before other threads start posting.
vxa_post_function postAtual = postUrl;

// An option without a value comes back as empty text, so callers can hand the result to string
// functions without testing for null.
const char* opcao(const vxa_reader* r, const char* nome) {
    const char* v = vx_getopt_getValue(r && r->options ? r->options : acesso_config, nome);
    return v ? v : "";
}

// Read from the options at each call, unlike `reader->verbosity`, which `vxa_reader_fill` sets
// once.
int verbosidade(const vxa_reader* r) { return vx_verbosity(opcao(r, "VERBOSITY"), VX_VERBOSITY_MAX); }

}  // namespace

// Null puts the URL client back. The previous function is returned so that a caller can restore it
// afterwards.
vxa_post_function vxa_set_post(vxa_post_function post) {
    vxa_post_function anterior = postAtual;
    postAtual = post ? post : postUrl;
    return anterior;
}

const char* vxa_web_url(const char* host, const char* port, const char* page, char* out, int size) {
    // One slash after the port, whatever the page begins with.
    while (page && *page == '/') ++page;
    std::snprintf(out, size, "%s://%s:%s/%s", std::strcmp(port ? port : "", "443") == 0 ? "https" : "http",
                  host ? host : "", port ? port : "", page ? page : "");
    return out;
}

// The reply is cleared before anything else, so after a failed post the caller finds null and not
// an old pointer. A reply that is handed over belongs to the caller, to be released with
// `vx_free`; with a null `reply` it is released here.
int vxa_web_post(const char* host, const char* port, const char* page, param_list fields, char** reply) {
    if (reply) *reply = nullptr;
    // Holds an address of up to 127 characters; the rest is cut.
    char texto[128];
    vxa_web_url(host, port, page, texto, sizeof texto);
    char* r = nullptr;
    const int n = postAtual(texto, fields, &r);
    if (reply)
        *reply = r;
    else if (r)
        vx_free(r);
    return n;
}

// Relative to the working folder, which must already have a log folder: opening the file does not
// create it. The reader number in the name keeps the readers of one folder apart.
void vxa_status_path(int nro, char* out, int size) { std::snprintf(out, size, "log/status_%d.json", nro); }
void vxa_offbkp_path(int nro, char* out, int size) { std::snprintf(out, size, "offbkp%d.csv", nro); }

// Overlays the options with the values of the driver's configuration file. Call it before
// `vxa_reader_fill`, which copies most options into the reader and would miss a later change.
void vxa_driver_ini(vx_getopt_entry* options) {
    constexpr size_t n = std::size(VXA_DRIVER_INI);
    // What the file lacks stays this text of ours; the rest are copies to free.
    static const char faltou[] = "";
    // One position more than the names, left null to mark the end of the list.
    const char* nomes[n + 1] = {};
    const char* valores[n + 1] = {};
    for (size_t i = 0; i < n; ++i) {
        nomes[i] = VXA_DRIVER_INI[i];
        valores[i] = faltou;
    }
    // When the file cannot be read, the options stay as they were.
    if (get_config_ini(VXA_DRIVER_CONF, nomes, valores) != 0) return;
    for (size_t i = 0; i < n; ++i) {
        // Compares addresses, not texts. A key present with an empty value also reads as "", but
        // through another pointer, and must still reach the rule below.
        if (valores[i] == faltou) continue;
        // An empty login or password keeps the program's own, as before; any other empty value
        // is taken as the supervisor would pass it.
        const bool credencial = std::strcmp(nomes[i], "login") == 0 || std::strcmp(nomes[i], "pass") == 0;
        // The value is released right after this line, so the options need the copying setter; a
        // plain pointer would be left dangling.
        if (*valores[i] || !credencial) vx_getopt_setValue_copy(options, nomes[i], valores[i]);
        vx_free(const_cast<char*>(valores[i]));
    }
}

void vxa_say_web_system(const char* program, const vx_getopt_entry* options) {
    const char* host = vx_getopt_getValue(options, "WEBHOST");
    const char* porta = vx_getopt_getValue(options, "WEBPORT");
    // The two addresses need a buffer each: both calls finish before printf reads its arguments,
    // so a shared one would show the same address twice.
    char online[128], offline[128], urlOnline[128], urlOffline[128];
    vxa_page(options, "ONLINE", online, sizeof online);
    vxa_page(options, "OFFLINE", offline, sizeof offline);
    std::printf("%s: envia ao sistema web %s (eventos) e %s (pendentes).\n", program,
                vxa_web_url(host, porta, online, urlOnline, sizeof urlOnline),
                vxa_web_url(host, porta, offline, urlOffline, sizeof urlOffline));
    // When standard output is a pipe or a file it is buffered, and without the flush the line
    // could stay unseen while the program runs.
    std::fflush(stdout);
}

// Prepares a reader from the options. The texts are copied and cut to their fields, but `options`
// is kept as a pointer, so the table must outlive the reader. An option that is absent or not a
// number gives zero in the numeric fields.
void vxa_reader_fill(vxa_reader* r, vx_getopt_entry* options) {
    if (!r) return;
    auto valor = [options](const char* nome) {
        const char* v = vx_getopt_getValue(options, nome);
        return v ? v : "";
    };
    auto copia = [](char* destino, size_t tamanho, const char* origem) {
        std::snprintf(destino, tamanho, "%s", origem);
    };
    r->socket = -1;
    // The pointer is overwritten without releasing a queue, so call this before events are stored
    // in the reader.
    r->offline_queue = nullptr;
    r->options = options;
    // Kept in eight bits, so the number must lie between 0 and 255; 300 would become 44 and share
    // the files of reader 44.
    r->nro = static_cast<uint8_t>(std::atoi(valor("nro")));
    r->codigo = static_cast<uint32_t>(std::atoi(valor("codigo")));
    r->cam = static_cast<uint32_t>(std::atoi(valor("cam")));
    copia(r->host, sizeof r->host, valor("host"));
    copia(r->port, sizeof r->port, valor("port"));
    copia(r->webport, sizeof r->webport, valor("webport"));
    copia(r->display, sizeof r->display, valor("display"));
    copia(r->login, sizeof r->login, valor("login"));
    copia(r->pass, sizeof r->pass, valor("pass"));
    r->verbosity = vx_verbosity(valor("VERBOSITY"), VX_VERBOSITY_MAX);
}

// Puts the customer's folder before the page named by the option: WEBPATH "cliente" and ONLINE
// "online.php" give "cliente/online.php", and "cliente/" gives the same. Without options the
// result is empty text.
const char* vxa_page(const vx_getopt_entry* options, const char* name, char* out, int size) {
    const char* path = options ? vx_getopt_getValue(options, "WEBPATH") : "";
    const char* valor = options ? vx_getopt_getValue(options, name) : "";
    // Joined by one slash: an empty WEBPATH, or one that ends with a slash, adds none.
    const bool barra = path && *path && path[std::strlen(path) - 1] != '/';
    // At most 128 bytes are written, even when the caller's buffer is larger.
    std::snprintf(out, std::min(size, 128), "%s%s%s", path ? path : "", barra ? "/" : "", valor ? valor : "");
    return out;
}

// Takes the event counters back from the last saved status, so they go on counting after a
// restart. Returns 0 when a status was read and 1 when there was none to use.
int vxa_sync_status(vxa_reader* reader) {
    if (!reader) return 1;
    char path[64];
    vxa_status_path(reader->nro, path, sizeof path);
    FILE* f = std::fopen(path, "rb");
    json_value* o = f ? json_parse_file(f) : nullptr;
    if (f) std::fclose(f);
    // A missing file and one that does not parse both end here, and the reader goes on with the
    // counters it has.
    if (!o) {
        verbose(stderr, "(%d) Inicia arquivo de status.\n", reader->nro);
        return 1;
    }
    if (json_get_type(o) != JSON_TYPE_OBJECT) {
        verbose(stderr, "(%d) Arquivo de status invalido.\n", reader->nro);
        json_value_free(o);
        return 1;
    }
    // A counter absent from the file leaves the reader's value alone.
    if (json_value* v = json_object_find(o, "qty_online")) reader->qty_online = json_get_int(v);
    if (json_value* v = json_object_find(o, "qty_offline")) reader->qty_offline = json_get_int(v);
    json_value_free(o);
    return 0;
}

// Reads the saved status and adds how long ago it was written. The caller must release the object;
// null means that no status could be read. Without `unixtime` the object is returned as it was
// saved.
json_value* vxa_get_status(int nro) {
    char path[64];
    vxa_status_path(nro, path, sizeof path);
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    json_value* o = json_parse_file(f);
    std::fclose(f);
    if (!o) return nullptr;
    if (json_value* u = json_object_find(o, "unixtime")) {
        const long d = static_cast<long>(vx_now() - std::atoll(json_get_string(u)));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld", d);
        json_object_add(o, "segundos_offline", json_value_new(JSON_TYPE_INTEGER, buf));
        // A status of up to two minutes counts as current. The division drops the remainder: 150
        // seconds gives "2 min OFFLINE".
        if (d > 120) {
            std::snprintf(buf, sizeof buf, "%ld min OFFLINE", d / 60);
            json_object_add(o, "msg", json_string_new(buf));
        }
    }
    return o;
}

// Writes the state that `vxa_get_status` and `vxa_sync_status` read, so the key names must match
// theirs. A failure to write is logged and the result is still 0.
int vxa_save_status(vxa_reader* reader) {
    if (!reader) return 0;
    char msg[64];
    char serial[32] = "";
    // A transfer in progress takes precedence over the NSR: a `posicao` of 40 gives "(40%)
    // transferindo..." even when `last_nsr` is set. The serial is filled in just for a reader with
    // an NSR and outside a transfer, as 17 digits with zeros on the left.
    if (reader->posicao) {
        std::snprintf(msg, sizeof msg, "(%d%%) transferindo...", reader->posicao);
    } else if (reader->last_nsr) {
        std::snprintf(msg, sizeof msg, "ONLINE nsr: %d", reader->last_nsr);
        std::snprintf(serial, sizeof serial, "%017llu", static_cast<unsigned long long>(reader->serial));
    } else {
        std::snprintf(msg, sizeof msg, "ONLINE");
    }
    char agora[32];
    // The moment of writing, from which `vxa_get_status` later works out the age of the status.
    std::snprintf(agora, sizeof agora, "%lld", static_cast<long long>(vx_now()));
    json_value* o = json_object_new(12);
    // Goes through text so that the whole unsigned 32-bit range is kept.
    json_object_add(o, "codigo", json_value_new(JSON_TYPE_INTEGER, std::to_string(reader->codigo).c_str()));
    json_object_add(o, "nro", json_integer_new(reader->nro));
    json_object_add(o, "nome", json_string_new(reader->display));
    json_object_add(o, "host", json_string_new(reader->host));
    json_object_add(o, "port", json_string_new(reader->port));
    json_object_add(o, "qty_online", json_integer_new(reader->qty_online));
    json_object_add(o, "qty_offline", json_integer_new(reader->qty_offline));
    json_object_add(o, "msg", json_string_new(msg));
    json_object_add(o, "posicao", json_integer_new(reader->posicao));
    json_object_add(o, "descricao", json_string_new(reader->descricao));
    json_object_add(o, "unixtime", json_value_new(JSON_TYPE_INTEGER, agora));
    json_object_add(o, "serial", json_string_new(serial));
    char path[64];
    vxa_status_path(reader->nro, path, sizeof path);
    if (json_serialize_file(o, path) < 0) verbose(stderr, "Falha ao tentar salvar: '%s'\n", path);
    json_value_free(o);
    return 0;
}

int vxa_sync_log() { return 0; }

// Builds an array with a single event object. `out` and the return value are the same text, so
// release it once, with `vx_free`.
char* make_msg_in(vxa_reader* reader, char** out, const char* format, va_list args) {
    va_list copia;
    // The first formatting, which just measures, uses up the list it is given. The copy leaves
    // `args` intact for the second.
    va_copy(copia, args);
    const int n = std::vsnprintf(nullptr, 0, format, copia);
    va_end(copia);
    // A formatting error gives a negative length and leaves the description empty.
    std::string descricao(n > 0 ? n : 0, '\0');
    // The size of n + 1 includes the closing null, which falls on the one the string already has.
    if (n > 0) std::vsnprintf(descricao.data(), n + 1, format, args);
    // Through the serializer: a long message or one holding a quote still makes valid JSON.
    json_value* o = json_object_new(4);
    json_object_add(o, "cod_leitor", json_value_new(JSON_TYPE_INTEGER, std::to_string(reader->codigo).c_str()));
    json_object_add(o, "nro_leitor", json_string_new(std::to_string(reader->nro).c_str()));
    json_object_add(o, "sentido", json_string_new("I"));
    json_object_add(o, "descricao", json_string_new(descricao.c_str()));
    json_value* a = json_array_new(1);
    // The array takes over the object, so releasing the array below releases both.
    json_array_add(a, o);
    char* texto = json_serialize(a);
    json_value_free(a);
    if (out) *out = texto;
    return texto;
}

int send_msg_in(int verbosity, const char* text, const char* host, const char* port, const char* page) {
    // What goes to the log of a JSON text or a reply goes through the masking.
    if (verbosity >= 5)
        verbose2(verbosity, 5, stderr, kTagWeb, "send_msg req: -->'%s'='%s'<--\n", "eventos", vx_log_text(text));
    // A post takes writable texts in name and value pairs, closed by a null.
    char nome[] = "eventos";
    char* campos[] = {nome, const_cast<char*>(text), nullptr};
    char* resposta = nullptr;
    const int r = vxa_web_post(host, port, page, campos, &resposta);
    if (resposta) {
        if (verbosity >= 5) verbose2(verbosity, 5, stderr, kTagWeb, "send_msg resp: -->%s<--\n", vx_log_text(resposta));
        vx_free(resposta);
    }
    return r;
}

namespace {
// Returns 0 whatever the post gave, so `send_msg` and `send_event` do not tell their callers about
// a failed delivery. Code that must know can use the result of `send_msg_in`.
int enviaEvento(vxa_reader* reader, const char* host, const char* port, const char* page, const char* format,
                va_list args) {
    char* texto = make_msg_in(reader, nullptr, format, args);
    send_msg_in(verbosidade(reader), texto, host, port, page);
    vx_free(texto);
    return 0;
}
}  // namespace

// Takes the address from the reader's options, or from the default table when it has none. The
// format and its arguments follow the rules of printf.
int send_msg(vxa_reader* reader, const char* format, ...) {
    if (!reader) return -1;
    va_list args;
    va_start(args, format);
    char pagina[128];
    vxa_page(reader->options ? reader->options : acesso_config, "ONLINE", pagina, sizeof pagina);
    const int r = enviaEvento(reader, opcao(reader, "WEBHOST"), opcao(reader, "WEBPORT"), pagina, format, args);
    va_end(args);
    return r;
}

// Like `send_msg`, but to the address given; the log level still comes from the reader's options.
int send_event(vxa_reader* reader, const char* host, const char* port, const char* page, const char* format, ...) {
    if (!reader) return -1;
    va_list args;
    va_start(args, format);
    const int r = enviaEvento(reader, host, port, page, format, args);
    va_end(args);
    return r;
}

char get_char_sentido(int sentido) { return sentido == 0 ? 'E' : sentido == 1 ? 'S' : 'I'; }

// Channel 1 is an entry, 2 an exit and 3 anything undecided, a missing event included. Reading
// type 4 brings its own channel, while types 0 and 1 derive it from the direction.
int get_canal(const vxa_evento* e) {
    if (!e) return 3;
    if (e->tipo_leitura == 4) return e->canal;
    if (e->tipo_leitura == 0 || e->tipo_leitura == 1) return e->sentido == 0 ? 1 : e->sentido == 1 ? 2 : 3;
    return 3;
}

// Undoes `get_char_sentido` for 'E' and 'S'. 'C' gives 3, which that function would write as 'I',
// so the round trip does not keep it.
int get_sentido(char letra) { return letra == 'E' ? 0 : letra == 'S' ? 1 : letra == 'C' ? 3 : 2; }

// Needs at least six letters and reads the first six: "AESxAA" gives 2, 0, 1, 5, 2, 2, where 5
// marks an unknown letter. Shorter text gives -1 and leaves the output untouched.
int vxa_char2sentido(const char* text, int* sentidos) {
    if (!text || !sentidos || std::strlen(text) < 6) return -1;
    for (int i = 0; i < 6; ++i) sentidos[i] = text[i] == 'A' ? 2 : text[i] == 'E' ? 0 : text[i] == 'S' ? 1 : 5;
    return 0;
}

vxa_empregado* vxa_empregado_new(const char* nome, const char* pis, const char* texto, uint8_t flag_a, uint8_t flag_b) {
    auto* e = static_cast<vxa_empregado*>(vx_malloc(sizeof(vxa_empregado)));
    // The copies below do not write a closing null when the source fills the limit; the zeros
    // placed here end the shorter ones.
    std::memset(e, 0, sizeof *e);
    if (nome) std::strncpy(e->nome, nome, 52);
    if (pis) std::strncpy(e->pis, pis, 12);
    if (texto) std::memcpy(e->texto, texto, strnlen(texto, sizeof e->texto));
    e->flag_a = flag_a;
    e->flag_b = flag_b;
    return e;
}

// Writes one line of the pending file in the columns that `make_off` splits. Reader code 4, card
// 123 and an entry of reading type 0 give "4;123;1;2024-01-15 08:30:00;E;". The year is kept in
// two digits and 20 is put before it. A card that is not a number is refused with -2.
int save_off(FILE* stream, const vxa_evento* e, uint32_t codigo) {
    if (!stream || !e) return -1;
    if (!isNumber(e->cartao)) return -2;
    std::fprintf(stream, "%u;%s;%d;20%02d-%02d-%02d %02d:%02d:%02d;%c;\n", codigo, e->cartao, get_canal(e), e->ano,
                 e->mes, e->dia, e->hora, e->minuto, e->segundo, get_char_sentido(e->sentido));
    return 0;
}

// Moves the queue to the pending file and returns how many events were written. If the file does
// not open, the queue stays in memory for another attempt.
int save_offs(vxa_reader* reader) {
    if (!reader) return -1;
    char path[64];
    vxa_offbkp_path(reader->nro, path, sizeof path);
    FILE* f = std::fopen(path, "a");
    if (!f) {
        verbose2(verbosidade(reader), 1, stderr, kTagWeb, "Erro ao tentar abrir: %s.", path);
        return -1;
    }
    int n = 0;
    for (vxa_evento* e = reader->offline_queue; e; e = e->next)
        if (e->situacao != 127 && save_off(f, e, reader->codigo) == 0) ++n;
    std::fclose(f);
    // Releases the whole queue, including the events left out of the file: those with situation
    // 127 and those whose card is not a number.
    for (vxa_evento* e = reader->offline_queue; e;) {
        vxa_evento* seguinte = e->next;
        vx_free(e);
        e = seguinte;
    }
    reader->offline_queue = nullptr;
    return n;
}

// The P at the start tells `make_off` that the line holds a PIS and an NSR instead of a card and a
// channel. The date is turned from day first to year first: 150120240830 becomes "2024-01-15
// 08:30". `datahora` must therefore hold twelve characters.
int afd_write_offbkp(FILE* stream, const afd_record* r, const char* codigo) {
    if (!stream || !r || !codigo) return -1;
    const char* d = r->datahora;
    return std::fprintf(stream, "P%s;%s;%d;%c%c%c%c-%c%c-%c%c %c%c:%c%c;I;\n", codigo, r->pis, r->NSR, d[4], d[5], d[6],
                        d[7], d[2], d[3], d[0], d[1], d[8], d[9], d[10], d[11]);
}

// Replaces in place what lies outside the range from blank to 'z', and both kinds of quote, and
// returns how many were replaced. The length and the separators stay the same, so the columns
// still split correctly. A final newline is left alone.
int limpa_off(char* line) {
    if (!line) return 0;
    int n = 0;
    size_t fim = std::strlen(line);
    if (fim && line[fim - 1] == '\n') --fim;
    for (size_t i = 0; i < fim; ++i) {
        // Unsigned, so that accented bytes compare above 'z' and not as negative numbers.
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < ' ' || c > 'z' || c == '\'' || c == '"') {
            line[i] = ' ';
            ++n;
        }
    }
    return n;
}

// Reads the lines into a list in file order, each node owning its text. `*lines` must be null on
// entry, because an empty stream does not write to it. A line longer than the buffer is split over
// several nodes.
int make_list(FILE* stream, vx_slist** lines) {
    if (!stream || !lines) return -1;
    char buf[4096];
    vx_slist* fim = nullptr;
    int n = 0;
    while (std::fgets(buf, sizeof buf, stream)) {
        if (limpa_off(buf)) verbose(stderr, "offbkp - possivel perda de evento: '%s'\n", buf);
        // Prepending to null makes a list of one node; the tail pointer then links it without
        // walking the list for each line.
        vx_slist* no = vx_slist_prepend(nullptr, vx_strdup(buf));
        if (fim)
            fim->next = no;
        else
            *lines = no;
        fim = no;
        ++n;
    }
    return n;
}

// Sorts by exchanging the texts between the nodes, whose links stay as they are. The comparison
// begins at the reader code, so clock lines, which start with P, come after those that start with
// a digit.
int sort_off(FILE* stream, vx_slist** lines) {
    const int n = make_list(stream, lines);
    if (n <= 1) return n;
    // Ascending byte order of the whole line; a long outage's backlog sorts in n log n.
    std::vector<char*> v;
    v.reserve(n);
    for (vx_slist* l = *lines; l; l = l->next) v.push_back(static_cast<char*>(l->data));
    std::stable_sort(v.begin(), v.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    int i = 0;
    for (vx_slist* l = *lines; l; l = l->next) l->data = v[i++];
    return n;
}

// The list's texts go with its nodes.
void list_free(vx_slist* lines) { vx_slist_remove_all(lines); }

// Turns the pending lines into a JSON array. The caller releases the text with `vx_free`.
char* make_off(FILE* stream) {
    vx_slist* linhas = nullptr;
    sort_off(stream, &linhas);
    json_value* a = json_array_new(16);
    for (vx_slist* l = linhas; l; l = l->next) {
        auto* linha = static_cast<char*>(l->data);
        const size_t n = std::strlen(linha);
        if (n && linha[n - 1] == '\n') linha[n - 1] = '\0';
        char* f[6] = {};
        // The line is cut in place and the fields point into it. One with fewer than five fields,
        // such as a line broken in the middle of a write, is left out of the array.
        if (tokenizer(';', linha, f, 6) < 5) continue;
        json_value* o = json_object_new(6);
        json_object_add(o, "canal", json_string_new(f[2]));
        json_object_add(o, "datahora", json_string_new(f[3]));
        json_object_add(o, "sentido", json_string_new(f[4]));
        // On a clock's line the code follows the P, so "P4" sends 4. The third column is then the
        // NSR, which goes out under both `canal` and `nsr`.
        if (f[0][0] == 'P') {
            json_object_add(o, "cod_leitor", json_string_new(f[0] + 1));
            json_object_add(o, "pis", json_string_new(f[1]));
            json_object_add(o, "nsr", json_string_new(f[2]));
        } else {
            json_object_add(o, "cod_leitor", json_string_new(f[0]));
            json_object_add(o, "nro", json_string_new(f[1]));
        }
        json_array_add(a, o);
    }
    // The lines are released before the array is serialized, which requires the JSON strings to
    // hold their own copies.
    list_free(linhas);
    char* texto = json_serialize(a);
    json_value_free(a);
    return texto;
}

int send_file_off(int verbosity, FILE* stream, const char* host, const char* port, const char* page, char** reply) {
    char* json = make_off(stream);
    if (verbosity >= 5) verbose2(verbosity, 5, stderr, kTagWeb, "JSON OFF -->%s<--\n", vx_log_text(json));
    // Pending events travel in the field "events", while `send_msg_in` uses "eventos".
    char nome[] = "events";
    char* campos[] = {nome, json, nullptr};
    const int r = vxa_web_post(host, port, page, campos, reply);
    vx_free(json);
    return r;
}

// Sends the reader's pending file. Returns -1 when there is no file to open, -2 when no reply came
// and 0 when one did, whatever it says; 0 alone does not mean that the events were accepted.
int send_off_in(vxa_reader* reader, const char* host, const char* port, const char* page) {
    if (!reader) return -1;
    char path[64];
    vxa_offbkp_path(reader->nro, path, sizeof path);
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    const int verb = verbosidade(reader);
    char* resposta = nullptr;
    send_file_off(verb, f, host, port, page, &resposta);
    std::fclose(f);
    if (!resposta) {
        verbose2(verb, 1, stderr, kTagWeb, "Erro ao tentar enviar arquivo OFF (%s).\n", path);
        return -2;
    }
    if (verb >= 5) verbose2(verb, 5, stderr, kTagWeb, "Retorno OFF: -->%s<--\n", vx_log_text(resposta));
    // The file is removed only on a reply that begins with OK. After another answer it stays, and
    // the next call sends the same lines again along with the newer ones.
    if (std::strncmp(resposta, "OK", 2) == 0) {
        verbose2(verb, 4, stderr, kTagWeb, "Apaga arquivo de offs. (%s)\n", path);
        if (std::remove(path) != 0) verbose2(verb, 1, stderr, kTagWeb, "Erro ao tentar apagar arquivo: '%s'.\n", path);
    }
    vx_free(resposta);
    return 0;
}

// Sends to the OFFLINE page of the reader's options, or of the default table, and returns the
// results of `send_off_in`.
int vxa_send_off(vxa_reader* reader) {
    if (!reader) return -1;
    char pagina[128];
    vxa_page(reader->options ? reader->options : acesso_config, "OFFLINE", pagina, sizeof pagina);
    return send_off_in(reader, opcao(reader, "WEBHOST"), opcao(reader, "WEBPORT"), pagina);
}
