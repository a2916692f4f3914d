/*
 * Posts a connection's form fields to a web address and turns the reply, JSON or CSV, into a table
 * read by row and field. conn_create or conn_create_url sets up the address and the first fields,
 * conn_addParam adds more, and conn_getData posts them all. A failed post or an unreadable reply
 * becomes an object instead of an array, which gives a row count of -1 and is read through
 * result_getErrParam. Tables can also be built by hand: columns first, then a row, then its
 * values.
 */
#include "qeln_runtime.h"

#include "parser.h"
#include "vx_log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char kVazio[] = "";

// 26/12/2012 15:03:14 UTC, shown in local time.
constexpr time_t kMomentoDaVersao = 1356534194;

// The thread list of a conn is created with this callback, which ignores its events.
int semEvento(vx_thread_list*, vx_thread_event*) { return 0; }

void copiaCortada(char* destino, size_t tamanho, const char* texto) {
    std::snprintf(destino, tamanho, "%s", texto);
}

// An object, not an array, so that result_new_json marks the result as having no rows and
// result_getErrParam can find these members.
json_value* objetoDeErro(const char* mensagem) {
    json_value* erro = json_object_new(3);
    json_object_add(erro, "success", json_string_new("false"));
    json_object_add(erro, "info", json_string_new("NO DATA"));
    json_object_add(erro, "message", json_string_new(mensagem));
    return erro;
}

json_value* semResposta(conn* c) {
    char* mascarada = url_masked_text(c->address);
    char mensagem[128];
    std::snprintf(mensagem, sizeof mensagem, "Erro ao tentar acessar: '%s'\n", mascarada);
    vx_free(mascarada);
    return objetoDeErro(mensagem);
}

// Posts the conn's fields; the reply text (null when none came or it was empty).
char* postaCampos(conn* c) {
    char** lista = qeln_flatten_fields(c, 0);
    char* resposta = nullptr;
    const int n = url_execute_post(c->address, lista, &resposta, nullptr, nullptr);
    vx_free(lista);
    // A reply that came with a count of zero or less is dropped here, so callers need to test just
    // the pointer.
    if (n <= 0 && resposta) {
        vx_free(resposta);
        resposta = nullptr;
    }
    return resposta;
}

}  // namespace

// The text is the value's own storage, for numbers and booleans too, so it lives no longer than
// the value.
const char* qeln_value_text(const json_value* v) {
    if (!v) return kVazio;
    switch (v->type) {
    case JSON_TYPE_INTEGER:
    case JSON_TYPE_NUMBER:
    case JSON_TYPE_BOOLEAN:
    case JSON_TYPE_STRING:
        return static_cast<const char*>(v->data);
    default:
        return kVazio;
    }
}

int qeln_member_names(json_value* object, const char** names) {
    if (json_get_type(object) != JSON_TYPE_OBJECT) return 0;
    const int n = json_object_length(object) < QELN_MAX_FIELDS ? json_object_length(object) : QELN_MAX_FIELDS;
    auto* membros = static_cast<json_member*>(object->data);
    for (int i = 0; i < n; ++i) names[i] = membros[i].name;
    return n;
}

// The buffer must hold 128 bytes. In a UTC zone the text is "3.8.6 r786 (26/12/2012 15:03)":
// tm_mon counts from 0 and tm_year from 1900, hence the two additions.
void qeln_make_version_string(char* buffer) {
    struct tm t {};
    localtime_r(&kMomentoDaVersao, &t);
    std::snprintf(buffer, 128, "%d.%d.%d r%d (%02d/%02d/%d %02d:%02d)", 3, 8, 6, 786, t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min);
}

const char* qeln_version(void) {
    // Made once: every call would write the same text into a buffer other threads may read.
    static char texto[128] = {};
    // The initializer of a local static runs once even when threads race to it, so the text is
    // complete before a caller gets it.
    static const bool feito = (qeln_make_version_string(texto), true);
    (void)feito;
    return texto;
}

char** qeln_flatten_fields(conn* c, int extra) {
    const int n = json_object_length(c->fields);
    // Two slots per pair and one for the closing null: 2 fields and 1 extra give 7 slots, 4 filled
    // and 3 null. A caller can therefore append its pair at the first null and still have an end
    // mark.
    auto** lista = static_cast<char**>(vx_malloc(sizeof(char*) * static_cast<size_t>(2 * (n + extra) + 1)));
    auto* membros = static_cast<json_member*>(c->fields->data);
    for (int i = 0; i < n; ++i) {
        lista[2 * i] = membros[i].name;
        lista[2 * i + 1] = const_cast<char*>(qeln_value_text(membros[i].value));
    }
    for (int i = 2 * n; i < 2 * (n + extra) + 1; ++i) lista[i] = nullptr;
    return lista;
}

conn* conn_create(const char* host, const char* port, const char* path) {
    if (!path) return nullptr;
    auto* c = static_cast<conn*>(vx_malloc(sizeof(conn)));
    std::memset(c, 0, sizeof *c);
    // Host, port and path are cut to their fixed arrays, the port to 7 characters, and the address
    // is built from these cut copies.
    copiaCortada(c->host, sizeof c->host, host ? host : QELN_DEFAULT_HOST);
    copiaCortada(c->port, sizeof c->port, port ? port : "80");
    copiaCortada(c->path, sizeof c->path, path);
    c->address = url_make(c->host, c->port, c->path);
    c->fields = json_object_new(4);
    json_object_add(c->fields, "qeln", json_string_new("1"));
    json_object_add(c->fields, "version", json_string_new(qeln_version()));
    c->background = vx_thread_list_new(semEvento);
    return c;
}

conn* conn_create_url(const char* url_text) {
    if (!url_text) return nullptr;
    url* u = url_new(url_text);
    conn* c = conn_create(url_get_host(u), url_get_port(u), url_get_path(u));
    // The address built from the cut copies gives way to the one parsed from the full text. The
    // conn owns it from here on, and conn_close frees it.
    url_free(c->address);
    c->address = u;
    return c;
}

int conn_addParam(conn* c, const char* name, const char* value) {
    if (!c || !name || !value) return 0;
    return json_object_add(c->fields, name, json_string_new(value));
}

// For a non-null conn the outcome is a result in each case, so the caller tells failure by
// result_count being -1, not by a null.
result* conn_getData(conn* c) {
    if (!c) return nullptr;
    char* resposta = postaCampos(c);
    json_value* valor;
    if (!resposta) {
        valor = semResposta(c);
    } else {
        valor = json_parse_mem(resposta);
        if (!valor) valor = objetoDeErro("JSON invalido.");
        vx_free(resposta);
    }
    return result_new_json(valor);
}

result* conn_getData_CSV(conn* c, char separator) {
    if (!c) return nullptr;
    char* resposta = postaCampos(c);
    json_value* valor = resposta ? parser_csv2json_in(resposta, separator) : semResposta(c);
    if (resposta) {
        vx_free(resposta);
        if (!valor) valor = objetoDeErro("CSV invalido.");
    }
    return result_new_json(valor);
}

result* conn_sendData(conn* c, result* r) {
    if (!c || !r) return nullptr;
    // The rows travel as an ordinary field named data, which stays among the conn's fields after
    // the post.
    char* dados = json_serialize(r->rows);
    conn_addParam(c, "data", dados);
    vx_free(dados);
    return conn_getData(c);
}

// The thread list is shut down before the fields and the address are freed, because a running send
// reads both.
void conn_close(conn* c) {
    if (!c) return;
    // Background sends still running end first.
    vx_thread_list_finalize(c->background);
    vx_thread_list_wait(c->background);
    vx_thread_list_free(c->background);
    json_value_free(c->fields);
    url_free(c->address);
    vx_free(c);
}

result* result_new(void) { return result_new_json(json_array_new(4)); }

// Takes over the value, which result_close frees. The field names are pointers into the first row,
// so they last as long as that row, and members found only in later rows are not listed as fields.
result* result_new_json(json_value* value) {
    if (!value) return nullptr;
    auto* r = static_cast<result*>(vx_malloc(sizeof(result)));
    std::memset(r, 0, sizeof *r);
    r->rows = value;
    if (value->type == JSON_TYPE_ARRAY) {
        r->row_count = json_array_length(value);
        r->field_count = qeln_member_names(json_array_index(value, 0), r->field_names);
    } else {
        r->row_count = -1;
        verbose(nullptr, "JSON invalido... Sem dados.\n");
    }
    return r;
}

result* result_importCSV(const char* path, char separator) {
    if (!path) return nullptr;
    FILE* f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "Falha ao tentar abrir: '%s'\n", path);
        return nullptr;
    }
    char* texto = nullptr;
    vx_get_content(f, &texto);
    std::fclose(f);
    json_value* linhas = parser_csv2json_in(texto, separator);
    vx_free(texto);
    return result_new_json(linhas);
}

// The field list is rebuilt from the columns object at each call, so a repeated name leaves the
// count as it was. The count stops at QELN_MAX_FIELDS.
int result_column_add(result* r, const char* name) {
    if (!r || !name) return 0;
    if (!r->columns) r->columns = json_object_new(8);
    if (!json_object_find(r->columns, name)) json_object_add(r->columns, name, json_string_new(""));
    r->field_count = qeln_member_names(r->columns, r->field_names);
    return r->field_count;
}

void result_row_add(result* r) {
    if (!r) return;
    if (!r->rows) r->rows = json_array_new(4);
    if (r->rows->type != JSON_TYPE_ARRAY) return;
    // With 70 columns the new row gets the first 64 as empty texts; the other six are absent until
    // set, and result_getValue reads them as empty too.
    const int n = r->field_count < QELN_ROW_PREFILL ? r->field_count : QELN_ROW_PREFILL;
    json_value* linha = json_object_new(n);
    for (int i = 0; i < n; ++i) json_object_add(linha, r->field_names[i], json_string_new(""));
    json_array_add(r->rows, linha);
    r->row_count = json_array_length(r->rows);
    r->current_row = linha;
}

// Writes to the row added last; the name is not checked against the columns.
void result_row_set_value(result* r, const char* name, const char* value) {
    if (!r || !name || !value || !r->current_row) return;
    json_object_add(r->current_row, name, json_string_new(value));
}

int result_count(result* r) { return r ? r->row_count : -1; }

int result_getFieldCount(result* r) { return r ? r->field_count : -1; }

const char* result_getFieldName(result* r, int index) {
    if (!r || index < 0 || index >= r->field_count) return kVazio;
    return r->field_names[index];
}

// Returns -2 for a null argument and -1 for a name that is not a field.
int result_getFieldIndex(result* r, const char* name) {
    if (!r || !name) return -2;
    for (int i = 0; i < r->field_count; ++i)
        if (std::strcmp(r->field_names[i], name) == 0) return i;
    return -1;
}

const char* result_getValue(result* r, int row, int field) {
    // A result without rows has a row count of -1, so each row index fails here and a non-array
    // value is not indexed.
    if (!r || row < 0 || field < 0 || field >= r->field_count || row >= r->row_count) return kVazio;
    return qeln_value_text(json_object_find(json_array_index(r->rows, row), r->field_names[field]));
}

const char* result_getErrParam(result* r, const char* name) {
    if (!r || !name || json_get_type(r->rows) != JSON_TYPE_OBJECT) return kVazio;
    return qeln_value_text(json_object_find(r->rows, name));
}

int result_close(result* r) {
    if (!r) return 0;
    json_value_free(r->rows);
    json_value_free(r->columns);
    vx_free(r);
    return 0;
}

// Returns the index of the value, not of the name, so a hit is at least 1. A last name without a
// value is passed over: for "a", "1", "b" the count is 3, the loop ends after index 0, and "b"
// gives -2.
int qeln_findKey(param_list list, const char* name) {
    if (!list) return -1;
    if (!name) return -2;
    int n = 0;
    while (list[n]) ++n;
    for (int i = 0; i + 1 < n; i += 2)
        if (std::strcmp(list[i], name) == 0) return i + 1;
    return -2;
}

const char* qeln_getParam(param_list list, const char* name) {
    const int at = qeln_findKey(list, name);
    return at < 0 ? kVazio : list[at];
}

int qeln_setParam(param_list list, const char* name, const char* value) {
    const int at = qeln_findKey(list, name);
    // The pointer itself is stored, so the value must outlive its use in the list.
    if (at > 0) list[at] = const_cast<char*>(value);
    return at;
}
