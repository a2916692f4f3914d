/*
 * Exposes the fiscal services and a plain text printout as functions of the Tarvos HTTP server.
 * call_FI and call_FIJS both go through call_FI_base, which turns the request's name and value
 * pairs into a service call and its reply into a text or a 0/1 result; they differ in how they
 * wrap it. Fiscal calls and call_NF share the lock in fi_context, so the printer serves one
 * request at a time. vxpdv_tarvos_init must succeed first, since it loads the configuration and
 * the service table, and vxpdv_tarvos_finalize releases the lock.
 */
#include "vxpdv.h"

#include "vx_log.h"
#include "vx_socket.h"
#include "vx_thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSaida = 4096;
constexpr int kCorpoJs = 2048000;
const char* kRegua = "#########################################\n";

// The list is a flat array of name, value, name, value, closed by a null. A null first entry means
// an empty list.
bool temPares(param_list lista) { return lista && lista[0]; }

// Headers and body of a flag-0 handler.
void enviaCorpo(vx_http* request, const char* body) {
    const int n = static_cast<int>(std::strlen(body));
    call_FI_send_RespHeaders(request->socket, n);
    send_bytes(request->socket, body, n, 2);
}

}  // namespace

int call_FI_base(vx_http* request, char** output) {
    // The buffer is handed over before any early return, so the caller gets a terminated text in
    // every case and has to free it. An empty text means that only the returned number counts.
    char* saida = static_cast<char*>(vx_malloc(kSaida));
    saida[0] = '\0';
    *output = saida;
    if (!request) return 0;
    // Parameters in the body win; those of the query are used only when the body has none. The two
    // are not merged.
    param_list pares = temPares(request->body_params) ? request->body_params : request->query_params;
    if (!temPares(pares)) return 0;
    if (fi_log_level >= 5) {
        verbose2(fi_log_level, 5, stderr, VXPDV_TAG, "Params:\n");
        // A JSON argument (a JSON call's text too) shows its members masked by the same rule.
        for (int i = 0; pares[i] && pares[i + 1]; i += 2)
            verbose2(fi_log_level, 5, stderr, VXPDV_TAG, "\t'%s':'%s'\n", pares[i], vx_log_value(pares[i], pares[i + 1]));
    }
    if (fi_context.lock) vx_thread_mutex_lock(fi_context.lock);
    json_value* reply = service_name_value_call(pares, &fi_context);
    if (fi_context.lock) vx_thread_mutex_unlock(fi_context.lock);
    if (!reply) return 0;
    int result;
    // The key is spelled "sucess" and has to match the replies exactly. A reply without it is
    // passed on whole as JSON, cut to 4095 characters, and counts as a success.
    json_value* sucess = json_object_find(reply, "sucess");
    if (!sucess) {
        char* texto = json_serialize(reply);
        std::snprintf(saida, kSaida, "%s", texto);
        vx_free(texto);
        result = 1;
    } else {
        result = json_get_int(sucess) != 0 ? 1 : 0;
        // 4093 characters plus two quotes and the terminator fill the 4096 of the buffer, so a
        // long value is cut but keeps its closing quote. A value 000123 goes out as "000123" in
        // quotes.
        if (json_value* value = json_object_find(reply, "value"))
            std::snprintf(saida, kSaida, "\"%.4093s\"", json_get_string(value));
    }
    json_value_free(reply);
    return result;
}

int call_FI(tarvos_module*, vx_http* request, void*) {
    char* saida = nullptr;
    const int result = call_FI_base(request, &saida);
    // The text takes precedence over the number: a failed reply that has a "value" is sent as that
    // value, and 0 or 1 goes out only when there is no text.
    if (*saida) {
        enviaCorpo(request, saida);
    } else {
        char corpo[32];
        std::snprintf(corpo, sizeof corpo, "%d", result);
        enviaCorpo(request, corpo);
    }
    vx_free(saida);
    return 0;
}

int call_FIJS(tarvos_module*, vx_http* request, void*) {
    char* saida = nullptr;
    const int result = call_FI_base(request, &saida);
    // Two megabytes are too much for a thread's stack, so the buffer lives on the heap and frees
    // itself.
    std::vector<char> corpo(kCorpoJs);
    if (*saida)
        std::snprintf(corpo.data(), corpo.size(), "RET_SERVER = %s;\n", saida);
    else
        std::snprintf(corpo.data(), corpo.size(), "RET_SERVER = %d;\n", result);
    enviaCorpo(request, corpo.data());
    vx_free(saida);
    return 0;
}

int call_FI_send_RespHeaders(int socket, int length) {
    char cabecalho[128];
    const int n = std::snprintf(cabecalho, sizeof cabecalho, "Content-Length: %d\r\nContent-Type: %s\r\n\r\n", length,
                                "text/plain");
    send_bytes(socket, cabecalho, n, 20);
    return n;
}

int call_NF(tarvos_module*, vx_http* request, void*) {
    if (!request) return 0;
    const char* text = vx_http_get_param(request->query_params, "text", 0);
    if (!*text) text = vx_http_get_param(request->body_params, "text", 0);
    vx_http_printf(request, "%s%s\n", kRegua, text);
    vx_http_printf(request, "%s", kRegua);
    // The printer and the serial port's handle are shared with the fiscal calls.
    if (fi_context.lock) vx_thread_mutex_lock(fi_context.lock);
    // The serial port is tried only when the parallel print returns a negative number.
    if (print_paralela(text) < 0) print_serial(text);
    if (fi_context.lock) vx_thread_mutex_unlock(fi_context.lock);
    return 0;
}

int vxpdv_define_funcs(tarvos_module* module) {
    // The makers' libraries drive one printer and are not reentrant: one call at a time.
    if (!fi_context.lock) fi_context.lock = vx_thread_list_new(nullptr);
    tarvos_define_func(module, "call_FI", 0, call_FI, nullptr);
    tarvos_define_func(module, "call_FIJS", 0, call_FIJS, nullptr);
    tarvos_define_func(module, "call_NF", 1, call_NF, nullptr);
    return 0;
}

// The order matters: the configuration gives the log level and what the modules need, and the
// functions are registered only once a service table exists. A result of 1 therefore leaves
// nothing registered.
int vxpdv_tarvos_init(tarvos_module* module) {
    verbose(stderr, "Le configuracao: %s.\n", VXPDV_CONF);
    if (vx_getopt_ini(VXPDV_CONF, fi_config) <= 0) {
        verbose(stderr, "Falha ao tentar ler: %s\n", VXPDV_CONF);
        return 1;
    }
    fi_log_level = vx_verbosity(vx_getopt_getValue(fi_config, "VERBOSITY"), 5);
    fi_context.name = "impressora fiscal";
    fi_context.services = init_modules();
    if (!fi_context.services) {
        const char* lib = vx_getopt_getValue(fi_config, "LIB");
        // With LIB empty the recognition itself says nothing.
        if (!lib || !*lib) verbose2(1, 1, stderr, VXPDV_TAG, "Erro ao tentar carregar biblioteca \"%s\".\n", "");
        return 1;
    }
    return vxpdv_define_funcs(module);
}

int vxpdv_tarvos_finalize(tarvos_module*) {
    if (fi_context.lock) {
        vx_thread_list_finalize(fi_context.lock);
        vx_thread_list_wait(fi_context.lock);
        vx_thread_list_free(fi_context.lock);
        // With the pointer null, later calls skip the lock and a new start creates another one.
        fi_context.lock = nullptr;
    }
    return 0;
}
