/*
 * Fills "$name" markers in a text model from JSON objects, and lists a model's markers as a JSON
 * template. One scanner, proximo, finds the markers for both uses. Filling copies the model piece
 * by piece, looking each name up in the second object and then in the first; the result is
 * returned as text or, HTML-escaped, written to one numbered file per record. The template starts
 * from a fixed set of sources and gains one for each new marker name. The file numbers come from a
 * counter shared by all calls in the process.
 */
#include "modelo.h"

#include "vx_log.h"
#include "vx_util.h"

#include <cstring>
#include <string>

namespace {

// The longest name accepted: a run of 139 characters is a marker, one of 140 stays in the text.
constexpr int kMaxNome = 139;
// Sources present in each template; a marker with one of these names adds no second source.
const char* const fixos[] = {"remetente", "email_remetente", "reply", "assunto", "modelo"};

bool digito(char c) { return c >= '0' && c <= '9'; }

// Finds the next marker from p: its "$" and the end of its name; false when none is left.
bool proximo(const char* p, const char** cifrao, const char** fim) {
    while ((p = std::strchr(p, '$'))) {
        const char* n = p + 1;
        if (!*n) return false;
        // A digit after the "$" means an amount, not a marker: "$10" stays as text.
        if (digito(*n)) {
            p = n + 1;
            continue;
        }
        const char* e = n;
        while (isValidChar(static_cast<unsigned char>(*e))) ++e;
        if (e - n > kMaxNome) {
            // Too long for a name: the run is copied as it stands.
            p = e;
            continue;
        }
        if (e > n) {
            *cifrao = p;
            *fim = e;
            return true;
        }
        // Neither character starts a marker, so "$$nome" is left whole, without a replacement. The
        // second one is not the terminator, as checked above, so the step stays inside the text.
        p += 2;
    }
    return false;
}

const char* valorDe(json_value* objeto, const char* nome) {
    if (json_get_type(objeto) != JSON_TYPE_OBJECT) return nullptr;
    auto* m = static_cast<json_member*>(objeto->data);
    for (int i = 0; i < objeto->length; ++i) {
        // A member "x/nome" also answers to "nome", by what follows its first slash. Members are
        // tried in order, so an earlier "x/nome" wins over a later "nome".
        const char* barra = std::strchr(m[i].name, '/');
        if (std::strcmp(m[i].name, nome) == 0 || (barra && std::strcmp(barra + 1, nome) == 0))
            return json_get_string(m[i].value);
    }
    return nullptr;
}

// A single pass over the value, so the "&" of an entity just written is not escaped again: a<b
// gives a&lt;b. Other bytes, UTF-8 ones included, pass unchanged.
void escapaHtml(string* out, const char* v) {
    for (; *v; ++v) {
        switch (*v) {
        case '&': string_append(out, "&amp;"); break;
        case '<': string_append(out, "&lt;"); break;
        case '>': string_append(out, "&gt;"); break;
        case '"': string_append(out, "&quot;"); break;
        case '\'': string_append(out, "&#39;"); break;
        default: string_append_len(out, v, 1);
        }
    }
}

// The model with each marker replaced; escaped for HTML when asked.
string* preenche(json_value* first, json_value* second, const char* model, bool html) {
    string* out = string_new(nullptr);
    const char* copia = model;
    const char *cifrao, *fim;
    while (proximo(copia, &cifrao, &fim)) {
        string_append_len(out, copia, static_cast<int>(cifrao - copia));
        const std::string nome(cifrao + 1, fim);
        // A marker without a value disappears from the output.
        if (const char* v = find_value(first, second, nome.c_str())) {
            if (html)
                escapaHtml(out, v);
            else
                string_append(out, v);
        }
        // Scanning resumes in the model, not in the value, so a "$" inside a value is never
        // expanded. For "Ola $nome!" the pieces are "Ola ", the value and, after the loop, "!".
        copia = fim;
    }
    string_append(out, copia);
    return out;
}

char* entrega(string* s) {
    char* r = vx_strdup(s->text ? s->text : "");
    string_free(s);
    return r;
}

int sequencia = 0;

}  // namespace

bool isValidChar(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || digito(static_cast<char>(c)) || c == '_'; }

// Call it with the same position until it gives null; each name returned is the caller's to free
// with vx_free.
char* next_field(const char* model, const char** position) {
    if (!model || !position) return nullptr;
    const char *cifrao, *fim;
    if (!proximo(*position ? *position : model, &cifrao, &fim)) return nullptr;
    *position = fim;
    const std::string nome(cifrao + 1, fim);
    return vx_strdup(nome.c_str());
}

const char* find_value(json_value* first, json_value* second, const char* name) {
    const char* v = valorDe(second, name);
    // Only null falls through to the first object; an empty text in the second still hides the
    // first's value.
    return v ? v : valorDe(first, name);
}

char* process_model(json_value* first, json_value* second, const char* model) {
    if (!model) return vx_strdup("");
    return entrega(preenche(first, second, model, false));
}

char* processa_dados_modelo(const char* first, const char* second, const char* model) {
    // A text that does not parse counts as an empty object.
    json_value* a = first ? json_parse_mem(first) : nullptr;
    json_value* b = second ? json_parse_mem(second) : nullptr;
    char* r = process_model(a, b, model);
    // The result is a text of its own, so both trees can go before it is returned.
    json_value_free(a);
    json_value_free(b);
    return r;
}

void print_interval(FILE* stream, const char* from, const char* to) {
    if (to > from) std::fwrite(from, 1, static_cast<size_t>(to - from), stream);
}

void process_record(FILE* stream, const char* model, json_value* record, json_value* globals) {
    // The record goes second because find_value prefers the second object, letting it override a
    // global of the same name.
    string* s = preenche(globals, record, model, true);
    if (s->text) print_interval(stream, s->text, s->text + s->length);
    string_free(s);
}

int process_result(const char* model, FILE* document, const char* folder) {
    json_value* doc = document ? json_parse_file(document) : nullptr;
    json_value* globals = json_object_find(doc, "globals");
    json_value* records = json_object_find(doc, "records");
    // An empty records array passes this test and also returns 0; only the message tells the two
    // apart.
    if (!model || !folder || !globals || json_get_type(records) != JSON_TYPE_ARRAY) {
        std::fprintf(stderr, "JSON invalido.\n");
        json_value_free(doc);
        return 0;
    }
    int escritos = 0;
    for (int i = 0; i < json_array_length(records); ++i) {
        const std::string nome = std::string(folder) + "/PROC_" + [] {
            char n[16];
            // Counted before the file is opened, so a file that cannot be created leaves a gap in
            // the numbers. The first is PROC_000001.html, and a later call goes on from the last
            // number.
            std::snprintf(n, sizeof n, "%06d", ++sequencia);
            return std::string(n);
        }() + ".html";
        FILE* f = std::fopen(nome.c_str(), "wb");
        if (!f) {
            verbose(stderr, "Arquivo nao criado: %s\n", nome.c_str());
            continue;
        }
        process_record(f, model, json_array_index(records, i), globals);
        std::fclose(f);
        ++escritos;
    }
    json_value_free(doc);
    return escritos;
}

// Exact, case-sensitive comparison; sources without a name are passed over.
bool check_duplicatation(json_value* sources, const char* name) {
    for (int i = 0; i < json_array_length(sources); ++i) {
        json_value* n = json_object_find(json_array_index(sources, i), "name");
        if (n && std::strcmp(json_get_string(n), name) == 0) return true;
    }
    return false;
}

json_value* template_init() {
    json_value* t = json_parse_mem("{'positional_line_keys':[{'initial_char':'1','match':'1'}],'data_sources':[]}");
    json_value* fontes = json_object_find(t, "data_sources");
    for (const char* f : fixos) {
        json_value* token = json_object_new(2);
        json_object_add(token, "value", json_string_new(""));
        json_object_add(token, "type", json_string_new("FixedDataToken"));
        json_value* tokens = json_array_new(1);
        json_array_add(tokens, token);
        json_value* fonte = json_object_new(2);
        json_object_add(fonte, "name", json_string_new(f));
        json_object_add(fonte, "data_tokens", tokens);
        json_array_add(fontes, fonte);
    }
    return t;
}

void generate_template(const char* model) {
    json_value* t = template_init();
    json_value* fontes = json_object_find(t, "data_sources");
    const char* pos = nullptr;
    while (char* nome = next_field(model, &pos)) {
        // Checked against the growing list, so a marker used twice gives one source. The name is
        // freed below in either case.
        if (!check_duplicatation(fontes, nome)) {
            json_value* token = json_object_new(3);
            json_object_add(token, "type", json_string_new("LocalDataToken"));
            json_object_add(token, "initial_char", json_string_new(""));
            json_object_add(token, "content_length", json_string_new(""));
            json_value* tokens = json_array_new(1);
            json_array_add(tokens, token);
            json_value* fonte = json_object_new(2);
            json_object_add(fonte, "name", json_string_new(nome));
            json_object_add(fonte, "data_tokens", tokens);
            json_array_add(fontes, fonte);
        }
        vx_free(nome);
    }
    char* texto = json_serialize(t);
    std::fputs(texto, stdout);
    std::fflush(stdout);
    vx_free(texto);
    json_value_free(t);
}
