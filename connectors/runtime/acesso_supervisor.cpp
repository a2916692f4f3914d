/*
 * Keeps one driver process per reader in step with the list the web system supplies. On each
 * refresh idle_callback calls json_configure, which posts the readers' status and applies the
 * returned list: for each reader the command files are written and its driver is added, restarted
 * or left alone. vxa_process_files is the receiving end, where a reader's command files are
 * matched, handed to a handler and deleted. The single supervisor object and its recursive mutex
 * are shared by the loop and the web pages. vxa_supervisor_start must run first; look-ups that
 * return an entry need the mutex held for as long as the entry is used.
 */
#include "acesso_supervisor.h"

#include "vx_fs.h"
#include "vx_log.h"
#include "vx_socket.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* kTag = "ACESSO";
const char* kTagWeb = "ACESSO_WEB";

// Its context is null before the start and after the stop, which get_reader and
// vxa_supervisor_stop test.
vxa_supervisor supervisor{};
// Recursive because locked functions call others that lock: config_leitores holds it while
// make_args, further down, reads options through opcaoSup.
std::recursive_mutex travaContexto;

// The console hears once that the web system does not answer, until it answers again.
bool webCalado = false;

// Keeps apart command files written in the same second.
std::atomic<unsigned> discriminador{0};

// A copy, taken under the lock: the configuration page may replace the value meanwhile.
std::string opcaoSup(const char* nome) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    // Before the start there are no options, and a name then reads as empty, just like one that is
    // not configured.
    const char* v = supervisor.options ? vx_getopt_getValue(supervisor.options, nome) : "";
    return v ? v : "";
}

// Reads the option anew at each call, so a changed VERBOSITY counts from the next message on.
int nivel() { return vx_verbosity(opcaoSup("VERBOSITY").c_str(), VX_VERBOSITY_MAX); }

const char* valorDe(json_value* o, const char* nome) {
    json_value* v = json_object_find(o, nome);
    return v ? json_get_string(v) : nullptr;
}

std::string versao() {
    const time_t t = 1356534194;
    struct tm l {};
    // Local time, so the text depends on the time zone of the machine.
    localtime_r(&t, &l);
    char b[128];
    std::snprintf(b, sizeof b, "%d.%d.%d r%d (%02d/%02d/%d %02d:%02d)", 3, 8, 6, 786, l.tm_mday, l.tm_mon + 1,
                  l.tm_year + 1900, l.tm_hour, l.tm_min);
    return b;
}

// Written beside its final name and renamed: a driver never reads half a file. The user's
// alone: a list carries the people's keypad passwords.
bool gravaComando(const char* nome, const char* texto) {
    std::string tmp = std::string(nome) + ".part";
    // The mode given here applies only when the file is created, which is why fchmod repeats it
    // for one that already exists.
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) fchmod(fd, 0600);  // a part left behind by an older version
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    // Once fdopen succeeds, fclose closes the descriptor too; when it fails, the descriptor is
    // still ours to close.
    if (fd >= 0 && !f) close(fd);
    bool ok = f && std::fputs(texto, f) >= 0;
    // Buffered text may reach the disk only at the close, so an error such as a full disk can
    // first show here. It must stop the rename.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), nome) == 0) return true;
    std::remove(tmp.c_str());
    verbose(stderr, "|%s| Falha ao tentar gravar: '%s'\n", kTag, nome);
    return false;
}

// driver is the program's name under "bin"; nomes are the model names it serves. Unused slots are
// null, and the look-up skips them.
struct Modelo {
    const char* driver;
    const char* nomes[4];
};
const Modelo kModelos[] = {
    {"kelmo", {"Kelmo 7x"}},
    {"kelmo8x", {"Pelvar", "Sontra", "Quorel"}},
    {"bastrel", {"Bastrel"}},
    {"domari", {"Domari"}},
    {"drox", {"Drox"}},
    {"pendaro", {"Pendaro"}},
    {"nuvaro", {"Nuvaro"}},
};

}  // namespace

// Tells whether something answers on the given local port. A missing, zero or non-numeric port
// gives 1, so an unconfigured port does not look like a dead host. A refused connection or a reply
// shorter than 17 bytes gives 0; the reply's content is not examined.
int vxa_check_module_alive(const char* port) {
    if (!port || std::atoi(port) <= 0) return 1;
    const int s = openTCP("127.0.0.1", port);
    if (s < 0) return 0;
    const char pedido[] = "GET / HTTP1.1\r\n\r\n";
    char buf[17];
    const bool vivo = send_bytes(s, pedido, 17, 1) == 17 && read_timeout(s, buf, 17, 1) == 17;
    vx_closesocket(s);
    return vivo ? 1 : 0;
}

// Runs over the folder once and returns how many files were handled, or -1 when an argument is
// null or the folder cannot be opened. The handler table ends at the entry whose handler is null.
int vxa_process_files(vxa_reader* reader, const char* folder, const vxa_file_handler* handlers, void* argument) {
    if (!reader || !folder || !handlers) return -1;
    fs_dir* d = fs_dir_new(folder);
    if (!d) return -1;
    // The iteration takes a plain function and one pointer, so the lambda captures nothing and
    // finds what it needs in this struct.
    struct Passo {
        vxa_reader* reader;
        const vxa_file_handler* handlers;
        void* argument;
        int tratados;
    } passo{reader, handlers, argument, 0};
    fs_dir_iter(
        d,
        [](fs_dir*, fs_file* f, void* u) {
            auto* p = static_cast<Passo*>(u);
            for (const vxa_file_handler* h = p->handlers; h->handler; ++h) {
                if (!fs_file_check(f, h->prefixo, h->sufixo)) continue;
                // The reader's number must follow the prefix directly. With prefix "p_", the name
                // "p_12_2024" is read as 12, so it matches reader 12 but neither 1 nor 122.
                const char* numero = f->name + std::strlen(h->prefixo);
                char* fim = nullptr;
                const long nro = std::strtol(numero, &fim, 10);
                // The first test catches a name without digits there, which strtol would otherwise
                // report as 0 and so give to a reader numbered 0.
                if (fim == numero || nro != p->reader->nro) continue;
                FILE* arq = std::fopen(f->path, "rb");
                if (!arq) {
                    verbose(stderr, "|%s| (%d) Falha ao tentar abrir arquivo de dados: '%s'\n", kTag, p->reader->nro,
                            f->path);
                    continue;
                }
                json_value* v = json_parse_file(arq);
                std::fclose(arq);
                // A file that cannot be parsed is neither counted nor removed, so it stays in the
                // folder.
                if (!v) {
                    verbose(stderr, "|%s| (%d) Arquivo JSON invalido: '%s'\n", kTag, p->reader->nro, f->path);
                    continue;
                }
                // The parsed value is freed right after the call, so a handler must not free it or
                // keep a pointer into it.
                h->handler(p->reader, v, p->argument);
                json_value_free(v);
                ++p->tratados;
                // Removed after the handler has run: if the process ends in between, the command
                // is still there for the next pass.
                std::remove(f->path);
                // The file is gone now, so no further handler may try it.
                break;
            }
            return 0;
        },
        &passo);
    fs_dir_free(d);
    return passo.tratados;
}

vxa_supervisor* vxa_supervisor_get() { return &supervisor; }

std::recursive_mutex& vxa_supervisor_mutex() { return travaContexto; }

int start_callback(process*, void*) { return 0; }
int end_callback(process*, void*) { return 0; }
int log_callback(const char* text) {
    if (text) verbose(stderr, "%s", text);
    return 0;
}
int logerr_callback(const char* text) { return log_callback(text); }

int idle_callback(process_context*) {
    // The interval is counted from the end of the last refresh, since last_refresh is set after
    // json_configure returns, its waiting included. A failed refresh also waits out the interval.
    if (vx_now() - supervisor.last_refresh > 90) {
        json_value_free(json_configure());
        supervisor.last_refresh = vx_now();
    }
    // run_client goes on for as long as this is 2.
    return supervisor.alive;
}

int vxa_supervisor_start(vx_getopt_entry* options, const char* program_folder) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    supervisor.options = options;
    supervisor.alive = 2;
    // Zero makes the first idle pass refresh at once instead of waiting out the interval.
    supervisor.last_refresh = 0;
    webCalado = false;
    if (program_folder) {
        std::snprintf(supervisor.program_folder, sizeof supervisor.program_folder, "%s", program_folder);
    } else {
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        // readlink writes no terminator, hence the byte kept free above. On failure n is -1 and
        // the text becomes empty, and "." is used below.
        exe[n > 0 ? n : 0] = '\0';
        char* barra = std::strrchr(exe, '/');
        // Cuts off the program's name: "/opt/x/host" leaves "/opt/x", to which make_args adds
        // "/bin/" and the driver.
        if (barra) *barra = '\0';
        std::snprintf(supervisor.program_folder, sizeof supervisor.program_folder, "%s", n > 0 ? exe : ".");
    }
    supervisor.context = process_context_new(
        [](process* p, void* u) { start_callback(p, u); }, [](process* p, void* u) { end_callback(p, u); },
        idle_callback, [](const char* t) { log_callback(t); }, [](const char* t) { logerr_callback(t); }, 0, options,
        &supervisor);
    return 0;
}

// Kills the drivers, then takes the entries off and frees the context. The loop's thread must have
// ended, because it works with the same context. Without a context it returns at once, so a second
// call does nothing.
void vxa_supervisor_stop() {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    if (!supervisor.context) return;
    process_kill_all(supervisor.context);
    // Takes the first entry until none is left, so no index has to follow a shrinking list.
    while (vetor_length(supervisor.context->entries) > 0)
        process_remove(supervisor.context, static_cast<process*>(vetor_get_index(supervisor.context->entries, 0)));
    vetor_free(supervisor.context->entries);
    vx_free(supervisor.context);
    supervisor.context = nullptr;
}

// TIMEDIFF is a list of number:difference pairs, of which the first 127 characters are read. With
// "3:-1,7:2", reader 7 gets 2, reader 3 gets -1 and reader 5, not listed, gets 0.
int get_timediff(int nro) {
    char texto[128];
    std::snprintf(texto, sizeof texto, "%s", opcaoSup("TIMEDIFF").c_str());
    char* itens[200] = {};
    const int n = tokenizer(',', texto, itens, 200);
    for (int i = 0; i < n; ++i) {
        const char* dois = std::strchr(itens[i], ':');
        if (dois && std::atoi(itens[i]) == nro) return std::atoi(dois + 1);
    }
    return 0;
}

// The comparison is exact, upper and lower case included, and an unknown name gives null.
const char* get_model_by_name(const char* name) {
    if (!name) return nullptr;
    for (const Modelo& m : kModelos)
        for (const char* n : m.nomes)
            if (n && std::strcmp(n, name) == 0) return m.driver;
    return nullptr;
}

// Stands in for the model name where a port is tied to one driver. With another port the reader
// needs a "modelo".
const char* get_model_by_port(const char* port) {
    if (!port) return nullptr;
    if (std::strcmp(port, "3000") == 0) return "kelmo";
    if (std::strcmp(port, "3001") == 0) return "kelmo8x";
    if (std::strcmp(port, "2051") == 0) return "bastrel";
    if (std::strcmp(port, "7000") == 0) return "domari";
    return nullptr;
}

// A model that is given but unknown gives null; the port is consulted only when the model is
// empty.
const char* get_model(param_list params) {
    const char* modelo = process_get_param(params, "modelo");
    return *modelo ? get_model_by_name(modelo) : get_model_by_port(process_get_param(params, "porta"));
}

// Builds the driver's command line as a null-terminated array for free_args to release, or returns
// null when no driver fits the reader.
char** make_args(param_list params) {
    const char* driver = get_model(params);
    if (!driver) {
        verbose2(nivel(), 5, stderr, kTag, "Modelo nao identificado.\n");
        return nullptr;
    }
    char programa[4200];
    std::snprintf(programa, sizeof programa, "%s/bin/%s", supervisor.program_folder, driver);
    char horas[16];
    // The one option worked out per reader: the driver gets its own difference, not the whole
    // TIMEDIFF list.
    std::snprintf(horas, sizeof horas, "%d", get_timediff(std::atoi(process_get_param(params, "nro"))));
    // Every driver option of conf/acesso.ini goes along too (pages as configured: the driver
    // puts WEBPATH before them); the device login and password the drivers read from the file
    // themselves, so that they never stand on a command line.
    std::vector<std::string> lista = {programa,
                                      "--nro", process_get_param(params, "nro"),
                                      "--host", process_get_param(params, "ip"),
                                      "--codigo", process_get_param(params, "codigo"),
                                      "--WEBHOST", opcaoSup("WEBHOST"),
                                      "--WEBPORT", opcaoSup("WEBPORT"),
                                      "--WEBPATH", opcaoSup("WEBPATH"),
                                      "--port", process_get_param(params, "porta"),
                                      "--display", process_get_param(params, "nome"),
                                      "--cam", process_get_param(params, "cam"),
                                      "--TIMEDIFF", horas,
                                      "--VERBOSITY", opcaoSup("VERBOSITY"),
                                      "--MODPORT", opcaoSup("MODPORT")};
    for (const char* nome : VXA_DRIVER_OPTIONS) {
        lista.push_back(std::string("--") + nome);
        lista.push_back(opcaoSup(nome));
    }
    const int n = static_cast<int>(lista.size());
    auto** args = static_cast<char**>(vx_malloc((n + 1) * sizeof(char*)));
    // The strings in lista end with this function, so the array gets copies of its own; the extra
    // slot allocated above holds the closing null.
    for (int i = 0; i < n; ++i) args[i] = vx_strdup(lista[i].c_str());
    args[n] = nullptr;
    return args;
}

// Expects an array that ends in null, as make_args builds it. Returns the number of strings freed,
// or -1 for null.
int free_args(char** list) {
    if (!list) return -1;
    int n = 0;
    for (; list[n]; ++n) vx_free(list[n]);
    vx_free(list);
    return n;
}

// Compares position by position up to the end of the shorter list, so both must name their values
// in the same order; json_leitores_iter sees to that. A "cam" of "1" against "2" gives 1, equal
// lists give 0.
int diff_reader(param_list a, param_list b) {
    if (!a || !b) return 0;
    for (int i = 0; a[i] && b[i]; ++i)
        if (std::strcmp(a[i], b[i]) != 0) return 1;
    return 0;
}

// Searches the entries by number first and by code only if that finds nothing. For nro 3 and
// codigo 5, an entry numbered 3 wins over another whose code is 5. Values are compared as
// integers, so "03" equals "3".
process* get_reader(param_list params) {
    if (!supervisor.context) return nullptr;
    vetor* v = supervisor.context->entries;
    for (const char* nome : {"nro", "codigo"}) {
        // A look-up without this value does not match entries numbered 0 by it.
        if (!*process_get_param(params, nome)) continue;
        const int valor = std::atoi(process_get_param(params, nome));
        for (int i = 0; i < vetor_length(v); ++i) {
            auto* p = static_cast<process*>(vetor_get_index(v, i));
            if (std::atoi(process_get_param(p->select_params, nome)) == valor) return p;
        }
    }
    return nullptr;
}

int add_update_reader(param_list params) {
    char** args = make_args(params);
    // Without a driver nothing is changed: an existing entry keeps its old parameters and its
    // process.
    if (!args) return -1;
    process* p = get_reader(params);
    if (!p) {
        p = process_add(supervisor.context, params, args, ".", nullptr);
    } else if (diff_reader(p->select_params, params)) {
        process_update(p, params, args, ".", nullptr);
        // A driver gets its values on the command line, so a change reaches it only through a new
        // process. A suspended reader has its parameters updated but keeps its state, so the
        // change waits for its resumption.
        if (p->state != VXA_SUSPENSO) process_kill(p);
    }
    // State 0 means free to start, as vxa_resume also leaves it. An unchanged running reader and a
    // suspended one pass by untouched.
    if (p->state == 0) process_start(p);
    free_args(args);
    return 0;
}

// The format has to take eight values in this order: reader number, year, month, day, hour,
// minute, second and discriminator. buffer needs 128 bytes.
int get_jsonfile_name(char* buffer, const char* format, param_list params, unsigned discriminator) {
    const struct tm t = vx_localtime();
    const int n = std::snprintf(buffer, 128, format, std::atoi(process_get_param(params, "nro")), t.tm_year + 1900,
                                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, discriminator);
    // snprintf returns the length it wanted, so a cut name is reported as the 127 characters
    // really stored: 140 becomes 127.
    return n < 128 ? n : 127;
}

bool vxa_save_command(param_list params, const char* format, const char* text, char* name) {
    // The counter is atomic because pages and the supervisor's loop can ask for names at the same
    // time.
    get_jsonfile_name(name, format, params, ++discriminador);
    return gravaComando(name, text);
}

// Writes one command file for each of the three members that is a non-empty array, and returns how
// many were written. A missing or empty member leaves no file, so the driver gets no empty
// command.
int save_json_conf(json_value* reader, param_list params) {
    static const struct {
        const char* membro;
        const char* formato;
    } tipos[] = {{"pessoas", VXA_LIST_FILE}, {"templates", VXA_BIO_FILE}, {"configuracoes", VXA_CMD_FILE}};
    int n = 0;
    for (const auto& t : tipos) {
        json_value* a = json_object_find(reader, t.membro);
        if (!a || json_get_type(a) != JSON_TYPE_ARRAY || json_array_length(a) == 0) continue;
        char nome[128];
        char* texto = json_serialize(a);
        if (vxa_save_command(params, t.formato, texto, nome)) ++n;
        vx_free(texto);
    }
    return n;
}

int json_leitores_iter(json_value* reader, int* counter) {
    // Counts the item before checking it, so rejected ones are included in the total that
    // config_leitores logs.
    if (counter) ++*counter;
    if (!reader || json_get_type(reader) != JSON_TYPE_OBJECT) return 0;
    // Without its number a reader would match every entry numbered 0.
    if (!valorDe(reader, "nro")) {
        verbose(stderr, "|%s| Leitor sem 'nro' na lista: nao iniciado.\n", kTag);
        return 0;
    }
    std::vector<std::string> textos;
    // These six are put in even when absent, as "", which keeps their positions fixed for
    // diff_reader. The two optional names come after them for the same reason.
    for (const char* nome : {"nro", "nome", "descricao", "ip", "porta", "cam"}) {
        const char* v = valorDe(reader, nome);
        textos.emplace_back(nome);
        textos.emplace_back(v ? v : "");
    }
    // The model names the driver where the port alone cannot; the code is what the pages and
    // the drivers' posts name the reader by.
    for (const char* nome : {"modelo", "codigo"}) {
        if (const char* v = valorDe(reader, nome)) {
            textos.emplace_back(nome);
            textos.emplace_back(v);
        }
    }
    std::vector<char*> params;
    // The pointers are taken only now that textos is complete: a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (std::string& t : textos) params.push_back(t.data());
    params.push_back(nullptr);
    // Done before the driver is started or restarted, so its command files are already written by
    // then.
    save_json_conf(reader, params.data());
    add_update_reader(params.data());
    return 0;
}

int config_leitores(json_value* array) {
    // One lock for the whole list, so a page never sees it half applied. Entries that the list
    // does not mention are left as they are.
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    int n = 0;
    for (int i = 0; i < json_array_length(array); ++i) json_leitores_iter(json_array_index(array, i), &n);
    verbose2(nivel(), 5, stderr, kTag, "leitores: %d\n", n);
    return n;
}

// buffer needs 128 bytes. With READERS set to "1,2" the DB page gets "&nros=%5B1,2%5D" added, the
// brackets written in URL encoding; without READERS the page stands alone.
int make_request_db(process_context*, char* buffer) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    const std::string leitores = opcaoSup("READERS");
    char db[128];
    vxa_page(supervisor.options, "DB", db, sizeof db);
    if (!leitores.empty()) return std::snprintf(buffer, 128, "%s&nros=%%5B%s%%5D", db, leitores.c_str());
    return std::snprintf(buffer, 128, "%s", db);
}

// Returns {"itens": [...]}, a new tree the caller frees. A null context gives an empty list, and a
// reader without a status is left out.
json_value* make_list_readers(process_context* context) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    json_value* itens = json_array_new(8);
    for (int i = 0; context && i < vetor_length(context->entries); ++i) {
        auto* p = static_cast<process*>(vetor_get_index(context->entries, i));
        json_value* s = vxa_get_status(std::atoi(process_get_param(p->select_params, "nro")));
        if (!s) continue;
        if (p->state == VXA_SUSPENSO) json_object_add(s, "msg", json_string_new("EM MANUTENCAO"));
        json_array_add(itens, s);
    }
    json_value* o = json_object_new(1);
    json_object_add(o, "itens", itens);
    return o;
}

// No lock is held here: the two helpers below lock for themselves and the post runs outside, so a
// slow web system does not block the pages. Returns null without an answer; otherwise the parsed
// tree is the caller's to free.
json_value* vxa_get_jsondb(process_context* context) {
    char pagina[128];
    make_request_db(context, pagina);
    json_value* lista = make_list_readers(context);
    char* status = json_serialize(lista);
    json_value_free(lista);
    const std::string v = versao();
    char nomeVersao[] = "version", nomeStatus[] = "status";
    char* campos[] = {nomeVersao, const_cast<char*>(v.c_str()), nomeStatus, status, nullptr};
    // The lists go to the log only through the masking (read only when the level shows them).
    if (nivel() >= 6)
        verbose2(nivel(), 6, stderr, kTagWeb, "vxa_get_jsondb - Req: GET-->%s<--\nPOST-->%s=%s<--\n", pagina, "status",
                 vx_log_text(status));
    char* resposta = nullptr;
    const std::string host = opcaoSup("WEBHOST"), porta = opcaoSup("WEBPORT");
    vxa_web_post(host.c_str(), porta.c_str(), pagina, campos, &resposta);
    // campos points into status, so it can be freed only after the post.
    vx_free(status);
    if (!resposta) {
        verbose(stderr, "Erro ao tentar acessar servidor.\n");
        if (!webCalado) {
            char url[128];
            std::fprintf(stderr, "acesso: o sistema web nao responde em %s; os leitores seguem com a ultima lista.\n",
                         vxa_web_url(host.c_str(), porta.c_str(), pagina, url, sizeof url));
            webCalado = true;
        }
        return nullptr;
    }
    // An answer arms the console message again, so the next outage is reported once more.
    webCalado = false;
    if (nivel() >= 6) verbose2(nivel(), 6, stderr, kTagWeb, "vxa_get_jsondb - Resp: -->%s<--\n", vx_log_text(resposta));
    json_value* r = json_parse_mem(resposta);
    vx_free(resposta);
    return r;
}

// Waits before it asks, so it must not be called with the supervisor's mutex held; config_leitores
// takes the mutex for the changes alone. Without a usable list the readers stay as they are. The
// result is the caller's to free, also when it is not an object.
json_value* json_configure() {
    vx_sleep(10000);
    json_value* v = vxa_get_jsondb(supervisor.context);
    if (!v) {
        verbose(stderr, "Erro ao tentar ler configuracao.\n");
        return nullptr;
    }
    if (json_get_type(v) != JSON_TYPE_OBJECT) {
        verbose(stderr, "Erro ao tentar ler configuracao: JSON invalido.\n");
        return v;
    }
    json_value* leitores = json_object_find(v, "leitores");
    if (leitores && json_get_type(leitores) == JSON_TYPE_ARRAY) config_leitores(leitores);
    return v;
}

namespace {
// Null when both values are missing or empty. With both given, get_reader tries the number first,
// whatever their order in the list. The caller holds the mutex, since the result points into the
// shared entries.
process* achaPorCodigoOuNumero(const char* codigo, const char* nro) {
    char nomeNro[] = "nro", nomeCodigo[] = "codigo";
    std::string c = codigo ? codigo : "", n = nro ? nro : "";
    // A parameter list holds writable char pointers, hence the local arrays and string copies;
    // they need to live only as long as the look-up.
    char* params[] = {nomeCodigo, c.data(), nomeNro, n.data(), nullptr};
    return (codigo && *codigo) || (nro && *nro) ? get_reader(params) : nullptr;
}
}  // namespace

process* get_reader_from_web(const vx_http* request, int index) {
    if (!request) return nullptr;
    // Takes the values at the same index from the query: "l", or "cod" where that is empty,
    // together with "nro". For "l=5&l=6", index 1 looks up 6 and index 2 gives null, which ends
    // the caller's walk.
    const char* codigo = vx_http_get_param(request->query_params, "l", index);
    if (!*codigo) codigo = vx_http_get_param(request->query_params, "cod", index);
    return achaPorCodigoOuNumero(codigo, vx_http_get_param(request->query_params, "nro", index));
}

process* vxa_suspend(process* entry) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    if (!entry) return nullptr;
    process_kill(entry);
    // Set after the kill, so the entry ends up suspended whatever state the kill leaves.
    // add_update_reader starts an entry only in state 0, so a list refresh does not bring it back.
    entry->state = VXA_SUSPENSO;
    return entry;
}

process* vxa_resume(process* entry) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    // Only lifts the mark: nothing is started here, the entry merely becomes startable again. One
    // that is not suspended keeps its state, so a running driver is not disturbed.
    if (entry && entry->state == VXA_SUSPENSO) entry->state = 0;
    return entry;
}

process* vxa_suspend_reader(const char* codigo, const char* nro) {
    // Held over both the look-up and the change, so the entry cannot be removed in between;
    // vxa_suspend then locks a second time.
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    return vxa_suspend(achaPorCodigoOuNumero(codigo, nro));
}

process* vxa_resume_reader(const char* codigo, const char* nro) {
    std::lock_guard<std::recursive_mutex> trava(travaContexto);
    return vxa_resume(achaPorCodigoOuNumero(codigo, nro));
}

// Gives an array with one object, such as [{"nro":"12","template":"..."}], because template files
// written by save_json_conf are arrays too. The caller frees the text with vx_free.
char* make_json_template(const char* templ, const char* id) {
    json_value* o = json_object_new(2);
    json_object_add(o, "nro", json_string_new(id ? id : ""));
    json_object_add(o, "template", json_string_new(templ ? templ : ""));
    json_value* a = json_array_new(1);
    json_array_add(a, o);
    char* texto = json_serialize(a);
    // The object belongs to the array by now, so this one call frees both.
    json_value_free(a);
    return texto;
}
