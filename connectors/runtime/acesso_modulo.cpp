/*
 * Ties the reader supervisor to the web host: it loads the configuration, starts the supervisor,
 * registers the pages and runs the main loop on a thread. The loop alternates a pass over the
 * driver processes with the supervisor's idle callback, which refreshes the reader list. The pages
 * run beside it, so both sides take the supervisor's mutex around the reader entries.
 * vx_tarvos_init must come before the pages and the loop, and vx_tarvos_finalize ends the loop
 * before it releases the supervisor that the loop uses.
 */
#include "acesso_modulo.h"

#include "acesso_supervisor.h"
#include "qeln.h"
#include "vx_log.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

const char* kTag = "ACESSO";

// Null outside the span from init to finalize, which is how finalize knows whether there is a
// thread to end.
vx_thread_list* threadsModulo = nullptr;
int proximoIdThread = 1;
// Read once, in vx_tarvos_init, so the folder has to be set before that call.
std::string pastaProgramas;

using Trava = std::lock_guard<std::recursive_mutex>;

// A managed reader by its code alone.
process* leitorPorCodigo(const char* codigo) {
    // The list holds no "nro", so get_reader goes straight to comparing codes, and as numbers:
    // "007" finds reader 7. Call it with the supervisor's mutex held and keep the lock while using
    // the entry.
    char nome[] = "codigo";
    std::string valor = codigo;
    char* params[] = {nome, valor.data(), nullptr};
    return get_reader(params);
}

// The first non-empty of the index-th values of "l" and "cod", body before query.
const char* codigoDaPagina(const vx_http* r, int i) {
    // The name decides before the place: body "l", query "l", body "cod", query "cod". With l=5 in
    // the query and cod=9 in the body, the result is 5.
    for (const char* nome : {"l", "cod"})
        for (param_list lista : {r->body_params, r->query_params}) {
            const char* v = vx_http_get_param(lista, nome, i);
            if (*v) return v;
        }
    return "";
}

const char* param(process* p, const char* nome) { return process_get_param(p->select_params, nome); }

// Suspend and resume walk the readers the query names, up to the first unknown one.
template <typename Passo>
void percorreLeitores(vx_http* request, const char* titulo, const char* feito, Passo passo) {
    vx_http_printf(request, "%s", titulo);
    for (int i = 0; i < 200; ++i) {
        // Taken anew for each reader, so the main loop can get in between, and held until the line
        // is printed, so the entry stays valid. The passo functions lock again, which the
        // recursive mutex allows.
        Trava trava(vxa_supervisor_mutex());
        process* p = get_reader_from_web(request, i);
        if (!p) break;
        passo(p);
        vx_http_printf(request, "\t(%s) %s |%s| %s. (cod: %s)\n", param(p, "nro"), param(p, "ip"), param(p, "nome"),
                       feito, param(p, "codigo"));
    }
}

}  // namespace

void vx_tarvos_set_program_folder(const char* folder) { pastaProgramas = folder ? folder : ""; }

int run_client(std::atomic<int>* state, int, void*) {
    verbose2(vxa_log_level, 4, stderr, kTag, "Inicia loop principal\n");
    process_context* ctx = vxa_supervisor_get()->context;
    int vivo = 2;
    // Two conditions keep the loop going, both with the value 2: the thread's own state, and what
    // the idle callback returns, which is supervisor.alive. A context without an idle callback
    // ends it through the 0 below.
    while (vivo == 2 && state->load() == 2) {
        {
            // The watch under the lock; the refresh outside it, since it waits and talks to the
            // web system, and takes the lock itself where it touches the readers.
            Trava trava(vxa_supervisor_mutex());
            // The callback is taken off the context for this pass, so process_run_once does not
            // find it there and run it under the lock. It must be put back, or the next line would
            // end the loop.
            process_idle_callback idle = ctx->idle;
            ctx->idle = nullptr;
            process_run_once(ctx);
            ctx->idle = idle;
        }
        vivo = ctx->idle ? ctx->idle(ctx) : 0;
    }
    verbose2(vxa_log_level, 4, stderr, kTag, "Finaliza loop principal\n");
    return 0;
}

int vx_tarvos_init(tarvos_module* module) {
    verbose(stderr, "Le configuracao: %s.\n", VXA_CONF);
    // Failing here, before a thread list or a supervisor exists, leaves finalize nothing to undo.
    if (vx_getopt_ini(VXA_CONF, acesso_config) <= 0) {
        verbose(stderr, "Falha ao tentar ler: %s\n", VXA_CONF);
        return 1;
    }
    vxa_log_level = vx_verbosity(vx_getopt_getValue(acesso_config, "VERBOSITY"), VX_VERBOSITY_MAX);
    verbose(stderr, "|%s| VERBOSITY = %d\n", kTag, vxa_log_level);
    if (vxa_log_level > 4) {
        verbose(stderr, "|%s| - %s\n", kTag, VXA_CONF);
        vx_getopt_verbose(acesso_config);
        verbose(stderr, "\n");
    }
    threadsModulo = vx_thread_list_new(nullptr);
    // Must precede the page registrations, which hand the context made here to the pages as their
    // user pointer.
    vxa_supervisor_start(acesso_config, pastaProgramas.empty() ? nullptr : pastaProgramas.c_str());
    // Every driver probes the host's own port.
    const char* portaWeb = module && module->options ? vx_getopt_getValue(module->options, "WEBPORT") : nullptr;
    {
        Trava trava(vxa_supervisor_mutex());
        // make_args passes MODPORT on to the drivers, so it is set before the loop can start one.
        // "0" stands for an unknown port, which vxa_check_module_alive answers with 1, so a
        // driver's probe does not take the host for gone.
        vx_getopt_setValue_copy(acesso_config, "MODPORT", portaWeb ? portaWeb : "0");
    }

    process_context* ctx = vxa_supervisor_get()->context;
    tarvos_define_func(module, "send_template", 1, send_template, ctx);
    tarvos_define_func(module, "suspend", 1, set_suspend, ctx);
    tarvos_define_func(module, "resume", 1, set_resume, ctx);
    tarvos_define_func(module, "list_readers3", 1, web_list_readers3, ctx);
    tarvos_define_func(module, "list_readers2", 0, web_list_readers2, ctx);
    // The loop reads the options under the supervisor's lock: the page changes them under it.
    tarvos_define_conf_locked(module, acesso_config, VXA_CONF, &vxa_supervisor_mutex());
    tarvos_define_info(module, "Kelmo", "Modulo de comunicacao para equipamentos kelmo.", "kelmo.png");
    tarvos_update_status(module, "Equipamentos", result_new());

    // Under the list's lock the manager cannot reap a refused entry before it is looked at.
    vx_thread_mutex_lock(threadsModulo);
    // Started last, once the options, the context and the pages are in place. run_client ignores
    // its id and data, hence the nullptr.
    const vx_thread* t = vx_thread_add(threadsModulo, run_client, proximoIdThread++, nullptr);
    // The add can return an entry whose thread did not start; a state of 0 marks that, so the
    // pointer alone is not enough.
    const bool partiu = t && t->state.load() != 0;
    vx_thread_mutex_unlock(threadsModulo);
    if (!partiu) {
        // A module without its loop would answer while supervising nothing: the host leaves it
        // out and finalizes it.
        verbose(stderr, "|%s| Falha ao iniciar a thread do supervisor.\n", kTag);
        return 1;
    }
    return 0;
}

int vx_tarvos_finalize() {
    // Order matters: run_client keeps a pointer to the context, so its thread is ended and waited
    // for before vxa_supervisor_stop frees it. After a failed init, or on a second call, there is
    // no list and the supervisor's stop returns at once.
    if (threadsModulo) {
        vx_thread_list_finalize(threadsModulo);
        vx_thread_list_wait(threadsModulo);
        vx_thread_list_free(threadsModulo);
        threadsModulo = nullptr;
    }
    // The drivers would end at their next probe of the host anyway.
    vxa_supervisor_stop();
    return 0;
}

int send_template(tarvos_module*, vx_http* request, void*) {
    if (!request) return 1;
    // The place where "id" is found decides for both values: with an id in the body, a template in
    // the query is not looked at.
    const bool doCorpo = *vx_http_get_param(request->body_params, "id", 0);
    param_list origem = doCorpo ? request->body_params : request->query_params;
    const char* id = vx_http_get_param(origem, "id", 0);
    const char* modelo = vx_http_get_param(origem, "template", 0);
    if (!*id || !*modelo) {
        vx_http_printf(request, "Faltam parametros: 'template' e/ou 'id'.\n");
        return 1;
    }
    char* texto = make_json_template(modelo, id);
    vx_http_printf(request, "BIO: %s\n", texto);
    if (vxa_log_level >= 5) verbose2(vxa_log_level, 5, stderr, kTag, "BIO JSON: --->%s<---\n", vx_log_text(texto));
    vx_http_printf(request, "Leitores destino: ");
    // Ends at the first index without a code. An unknown reader is skipped, whereas suspend and
    // resume stop there.
    for (int i = 0;; ++i) {
        const char* codigo = codigoDaPagina(request, i);
        if (!*codigo) break;
        // The entry's parameters may be replaced by a list refresh, so the lock covers the look-up
        // and the writing of the file.
        Trava trava(vxa_supervisor_mutex());
        process* p = leitorPorCodigo(codigo);
        if (!p) {
            verbose2(vxa_log_level, 4, stderr, kTag, "Leitor codigo %s nao encontrado.\n", codigo);
            continue;
        }
        vx_http_printf(request, "%s, ", codigo);
        // get_jsonfile_name writes up to 128 bytes into this buffer.
        char nome[128];
        if (vxa_save_command(p->select_params, VXA_BIO_FILE, texto, nome))
            verbose2(vxa_log_level, 5, stderr, kTag, "Leitor: %s - 'send_template' - ID: %s  Arquivo '%s' gerado.\n",
                     codigo, id, nome);
    }
    vx_free(texto);
    return 0;
}

int set_suspend(tarvos_module*, vx_http* request, void*) {
    percorreLeitores(request, "Suspende leitores.\n", "suspenso", vxa_suspend);
    return 0;
}

int set_resume(tarvos_module*, vx_http* request, void*) {
    percorreLeitores(request, "Reabilita leitores.\n", "reabilitado", vxa_resume);
    return 0;
}

int web_list_readers3(tarvos_module*, vx_http* request, void* user) {
    // make_list_readers takes the lock itself and returns a tree of its own, so nothing is held
    // while it is serialized and sent.
    json_value* lista = make_list_readers(static_cast<process_context*>(user));
    char* texto = json_serialize(lista);
    json_value_free(lista);
    vx_http_printf(request, "%s", texto);
    vx_free(texto);
    return 0;
}

int web_list_readers2(tarvos_module*, vx_http* request, void* user) {
    // This page sends its own header block; the length leaves out the string's terminator.
    const char cabecalho[] = "Content-Type: text/plain\r\n\r\n";
    vx_http_send(request, cabecalho, sizeof cabecalho - 1);
    auto* ctx = static_cast<process_context*>(user);
    if (!ctx) {
        vx_http_send(request, "[]", 2);
        return 0;
    }
    json_value* lista = make_list_readers(ctx);
    json_value* itens = json_object_find(lista, "itens");
    json_value* linhas = json_array_new(8);
    // Turns each reader's object into a row read by position: eight named values, then four fixed
    // fillers, twelve columns in all. A value without text becomes "", so later columns do not
    // shift.
    for (int i = 0; i < json_array_length(itens); ++i) {
        json_value* s = json_array_index(itens, i);
        json_value* linha = json_array_new(12);
        for (const char* nome : {"codigo", "nro", "nome", "host", "port", "qty_online", "qty_offline", "msg"}) {
            json_value* v = json_object_find(s, nome);
            const char* t = v ? json_get_string(v) : nullptr;
            json_array_add(linha, json_string_new(t ? t : ""));
        }
        json_array_add(linha, json_string_new(""));
        json_array_add(linha, json_integer_new(0));
        json_array_add(linha, json_string_new(""));
        json_array_add(linha, json_integer_new(0));
        json_array_add(linhas, linha);
    }
    // The rows were filled from texts inside lista, so it stays until the last one is built.
    json_value_free(lista);
    char* texto = json_serialize(linhas);
    json_value_free(linhas);
    vx_http_send(request, texto, static_cast<int>(std::strlen(texto)));
    vx_free(texto);
    return 0;
}
