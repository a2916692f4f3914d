#include "parser.h"
#include "parser_funcs.h"
#include "qeln_runtime.h"
#include "vx_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const char kVazioCnab[] = "";

// Background sends are listed under a number of their handle's own.
std::atomic<int> proximoId{1};

// The whole file in text mode; -1 (nothing read) when it cannot be opened.
int leTexto(const char* caminho, char** texto) {
    FILE* f = std::fopen(caminho, "r");
    if (!f) {
        std::fprintf(stderr, "Falha ao tentar abrir: '%s'\n", caminho);
        return -1;
    }
    const int n = vx_get_content(f, texto);
    std::fclose(f);
    return n;
}

}  // namespace

cnab_handle* cnab_new(json_value* data) {
    auto* h = static_cast<cnab_handle*>(vx_malloc(sizeof(cnab_handle)));
    std::memset(h, 0, sizeof *h);
    h->data = data;
    h->id = proximoId++;
    json_value* registros = json_object_find(data, "records");
    if (registros) h->records = result_new_json(registros);
    h->global_count = qeln_member_names(json_object_find(data, "globals"), h->global_names);
    return h;
}

cnab_handle* cnab_importFile(const char* data_path, const char* template_path) {
    if (!data_path || !template_path) return nullptr;
    // A template's formatting calls need the functions installed.
    if (!parser_modules()) parser_init_modules();
    FILE* f = std::fopen(template_path, "r");
    if (!f) {
        std::fprintf(stderr, "Falha ao tentar abrir: '%s'\n", template_path);
        return nullptr;
    }
    json_value* modelo = json_parse_file(f);
    std::fclose(f);
    if (!modelo) {
        std::fprintf(stderr, "Template '%s' invalido.\n", template_path);
        return nullptr;
    }
    char* texto = nullptr;
    const int n = leTexto(data_path, &texto);
    if (n < 0) {
        json_value_free(modelo);
        return nullptr;
    }
    json_value* dados = parser_process(modelo, texto, n);
    vx_free(texto);
    json_value_free(modelo);
    return cnab_new(dados);
}

int cnab_addMailing(cnab_handle* h, const char* csv_path, char separator, const char* key) {
    if (!h || !csv_path) return -1;
    char* texto = nullptr;
    if (leTexto(csv_path, &texto) < 0) return -2;
    json_value* linhas = parser_csv2json_in(texto, separator);
    vx_free(texto);
    if (!linhas || !key) {
        json_value_free(linhas);
        return -1;
    }
    const int casados = json_result_add_fields(h->data, linhas, key);
    json_value_free(linhas);
    // The merged columns are fields of the records from now on.
    if (casados > 0 && h->records)
        h->records->field_count = qeln_member_names(json_array_index(h->records->rows, 0), h->records->field_names);
    return casados;
}

result* cnab_getRecords(cnab_handle* h) { return h ? h->records : nullptr; }

int cnab_getGlobalCount(cnab_handle* h) { return h ? h->global_count : -1; }

const char* cnab_getGlobalName(cnab_handle* h, int index) {
    if (!h) return nullptr;
    return index < 0 || index >= h->global_count ? kVazioCnab : h->global_names[index];
}

const char* cnab_getGlobalValue(cnab_handle* h, int index) {
    if (!h) return nullptr;
    if (index < 0 || index >= h->global_count) return kVazioCnab;
    return qeln_value_text(json_object_find(json_object_find(h->data, "globals"), h->global_names[index]));
}

int conn_sendCNAB_in_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

// A send in the foreground may run beside one of the same handle in the background: the
// reply is replaced, read and freed under one lock. A text read from it stays valid until
// the handle's next send ends, as before.
static std::mutex& travaResposta() {
    static std::mutex m;
    return m;
}

int conn_sendCNAB(conn* c, cnab_handle* h) {
    if (!c || !h) return -1;
    char* dados = json_serialize(h->data);
    char** lista = qeln_flatten_fields(c, 1);
    int n = 0;
    while (lista[n]) ++n;
    lista[n] = const_cast<char*>("data");
    lista[n + 1] = dados;
    char* resposta = nullptr;
    const int r = url_execute_post(c->address, lista, &resposta, conn_sendCNAB_in_progress, nullptr);
    vx_free(lista);
    vx_free(dados);
    if (r <= 0 || !resposta) {
        if (resposta) vx_free(resposta);
        std::fprintf(stderr, "Erro ao tentar acessar: %s:%s\n", c->host, c->port);
        return -2;
    }
    json_value* valor = json_parse_mem(resposta);
    if (!valor) {
        valor = json_object_new(2);
        json_object_add(valor, "success", json_string_new("0"));
        json_object_add(valor, "info", json_string_new(resposta));
    }
    vx_free(resposta);
    {
        std::lock_guard<std::mutex> trava(travaResposta());
        json_value_free(h->reply);
        h->reply = valor;
    }
    return 0;
}

int th_sendCNAB(std::atomic<int>*, int, void* block) {
    auto* b = static_cast<cnab_background*>(block);
    conn_sendCNAB(b->target, b->handle);
    vx_free(b);
    return 0;
}

int conn_sendCNAB_background(conn* c, cnab_handle* h) {
    if (!c || !h) return -1;
    // Each send its own block: a second send must not rewrite what a running one reads.
    auto* b = static_cast<cnab_background*>(vx_malloc(sizeof(cnab_background)));
    b->target = c;
    b->handle = h;
    b->thread = nullptr;
    // Under the list's lock the manager cannot reap the entry before it is looked at: one whose
    // thread did not start (state 0) never runs the send, so its block is freed here and the
    // caller told, rather than left polling a send that never was and reading an older reply.
    vx_thread_mutex_lock(c->background);
    vx_thread* t = vx_thread_add(c->background, th_sendCNAB, h->id, b);
    const bool partiu = t && t->state.load() != 0;
    if (partiu) h->background.thread = t;
    vx_thread_mutex_unlock(c->background);
    if (!partiu) {
        vx_free(b);
        return -2;
    }
    return 0;
}

int cnab_getSendingState(conn* c, cnab_handle* h) {
    if (!c || !h) return -1;
    vx_thread_mutex_lock(c->background);
    vx_thread* t = vx_thread_get_id(c->background, h->id);
    const int estado = t ? t->state.load() : 0;
    vx_thread_mutex_unlock(c->background);
    return estado;
}

const char* cnab_getResponseParam(cnab_handle* h, const char* name) {
    if (!h || !name) return kVazioCnab;
    std::lock_guard<std::mutex> trava(travaResposta());
    if (json_get_type(h->reply) != JSON_TYPE_OBJECT) return kVazioCnab;
    return qeln_value_text(json_object_find(h->reply, name));
}

void cnab_close(cnab_handle* h) {
    if (!h) return;
    json_value_free(h->data);  // the records' rows with it
    if (h->records) {
        json_value_free(h->records->columns);
        vx_free(h->records);
    }
    {
        std::lock_guard<std::mutex> trava(travaResposta());
        json_value_free(h->reply);
    }
    vx_free(h);
}
