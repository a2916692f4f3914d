/*
 * Turns fixed-width text and CSV text into JSON documents under the control of a JSON template.
 * For fixed-width text, parser_process walks the lines, opens a new record when a line matches the
 * template's own keys, and hands the line to the data sources, whose first token decides whether a
 * value goes to the globals or to the open record. For CSV, the header line names the columns,
 * rows become objects, and the template's fields pick and rename their values. Both paths send
 * values through applyCalls, which needs the function modules installed first; fixo2json and
 * csv2json see to that.
 */
#include "parser.h"

#include "parser_funcs.h"
#include "vx_log.h"
#include "vx_util.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Room that formatting functions may grow a value by.
constexpr int kFolga = 4096;
// Size of Campos::v and the limit handed to tokenizer, so the two must change together.
constexpr int kMaxColunas = 128;
constexpr int kMaxNomeColuna = 139;

// A view into the caller's text, not a copy: texto has no terminator at the line's end, so reads
// must be bounded by tamanho.
struct Linha {
    const char* texto;
    int tamanho;  // line end included
    int numero;
};

// What a token handler needs to know. parser_process fills doc, tmpl, registro and linha;
// data_sourceIter adds fonte, nome and token on its own copy. registro stays null until a line
// matches the template's keys.
struct Contexto {
    json_value* doc;
    json_value* registro;
    json_value* tmpl;
    json_value* fonte;
    const char* nome;
    json_value* token;
    const Linha* linha;
};

// A line runs up to and including its line feed; a last line without one is read too.
bool runGetLine(const char* text, int length, int* pos, Linha* linha) {
    if (*pos >= length) return false;
    const char* inicio = text + *pos;
    const void* lf = std::memchr(inicio, '\n', static_cast<size_t>(length - *pos));
    // For "ab\ncd" the first call yields 3 bytes, line feed included, and the second yields the
    // remaining 2.
    const int n = lf ? static_cast<int>(static_cast<const char*>(lf) - inicio) + 1 : length - *pos;
    linha->texto = inicio;
    linha->tamanho = n;
    *pos += n;
    return true;
}

// Numbers and strings share one path here. The range test relies on the order of the JSON type
// constants, so a type placed between INTEGER and STRING would be accepted too.
const char* texto(json_value* v) {
    const int t = json_get_type(v);
    return v && t >= JSON_TYPE_INTEGER && t <= JSON_TYPE_STRING ? json_get_string(v) : nullptr;
}

// A number or a numeric text; -1 when absent or of another type.
int numero(json_value* v) {
    const char* t = texto(v);
    // A text that does not start with a number gives 0, which is why callers test for less than 1
    // and not just for -1.
    return t ? std::atoi(t) : -1;
}

// Tries the alternatives from left to right at one position: "01|02" matches a line that has
// either pair there. An empty alternative compares zero bytes and so matches any line.
bool checkLineMultiKey(const char* match, const Linha& l, int inicio) {
    // Up to 19 alternatives; the last one holds the rest of the text.
    const char* alt = match;
    for (int n = 1;; ++n) {
        const char* fim = n < 19 ? std::strchr(alt, '|') : nullptr;
        const size_t len = fim ? static_cast<size_t>(fim - alt) : std::strlen(alt);
        if (std::memcmp(l.texto + inicio, alt, len) == 0) return true;
        if (!fim) return false;
        alt = fim + 1;
    }
}

bool checkLineKeyIter(json_value* chave, const Linha& l) {
    const int ic = numero(json_object_find(chave, "initial_char"));
    const char* match = texto(json_object_find(chave, "match"));
    if (ic < 1 || !match) return false;
    // The whole match text, bars included, must fit in the line. It is at least as long as any one
    // alternative, so the memcmp in checkLineMultiKey cannot run past the line's end. "01|02" at
    // position 1 thus needs a line of 5 bytes or more.
    if (l.tamanho < ic - 1 + static_cast<int>(std::strlen(match))) return false;
    return checkLineMultiKey(match, l, ic - 1);
}

// All keys of the holder must match, while the bars inside one key mean "or". A holder without a
// key array matches no line; one with an empty array matches every line. The holder is the
// template when records are opened and the token when values are read.
bool checkLineKey(json_value* holder, const Linha& l) {
    json_value* chaves = json_object_find(holder, "positional_line_keys");
    if (json_get_type(chaves) != JSON_TYPE_ARRAY) return false;
    for (int i = 0; i < json_array_length(chaves); ++i)
        if (!checkLineKeyIter(json_array_index(chaves, i), l)) return false;
    return true;
}

// Adds an entry of the form {field name: message, "line": number}. Parsing goes on afterwards, so
// one document can gather many of them.
void addException(const Contexto& c, const char* mensagem) {
    json_value* e = json_object_new(2);
    json_object_add(e, c.nome, json_string_new(mensagem));
    json_object_add(e, "line", json_integer_new(c.linha->numero));
    json_array_add(json_object_find(c.doc, "exceptions"), e);
}

// The latest value stands last.
void addGlobals(json_value* doc, const char* nome, const char* valor) {
    json_value* g = json_object_find(doc, "globals");
    json_object_remove(g, nome);
    json_object_add(g, nome, json_string_new(valor));
}

bool get_initial_and_length(json_value* token, int* inicio, int* tamanho) {
    *inicio = numero(json_object_find(token, "initial_char"));
    *tamanho = numero(json_object_find(token, "content_length"));
    return *inicio >= 1 && *tamanho >= 1;
}

// The field in a new buffer with room for the formatting functions; null when there is none.
char* get_line_value(const Contexto& c, int ic, int largura, int* room) {
    const int inicio = ic - 1;
    const int len = c.linha->tamanho;
    char msg[128];
    // A field that begins exactly at the line's length passes this test and comes out empty
    // through the cut below; only one that begins further on yields null.
    if (len < inicio) {
        std::snprintf(msg, sizeof msg, "Parametros inconsistentes: inicio (%d) eh maior que o tamanho linha (%d).", ic,
                      len);
        addException(c, msg);
        return nullptr;
    }
    // A short line still gives what it has. With initial position 5, width 10 and a line of 12
    // bytes, 4 + 10 exceeds 12, so the exception is noted and the width becomes 8.
    if (inicio + largura > len) {
        std::snprintf(msg, sizeof msg, "Campo truncado: inicio (%d) + tamanho (%d) eh maior que a linha (%d).", ic,
                      largura, len);
        addException(c, msg);
        largura = len - inicio;
    }
    *room = largura + kFolga;
    // room leaves out the terminator, hence the extra byte. The formatting functions count on this
    // rule when they write up to room characters.
    char* v = static_cast<char*>(vx_malloc(static_cast<size_t>(*room) + 1));
    std::memcpy(v, c.linha->texto + inicio, static_cast<size_t>(largura));
    v[largura] = '\0';
    return v;
}

// Runs the calls in template order, each working in place on what the one before left behind, so
// swapping two calls can change the result. Entries without an id or with an unknown one are
// passed over, and with no modules installed the value stays raw.
void applyCalls(char* valor, int room, json_value* doc, json_value* registro, json_value* tmpl, json_value* fonte,
                json_value* token) {
    json_value* chamadas = json_object_find(token, "formatting_function_calls");
    if (json_get_type(chamadas) != JSON_TYPE_ARRAY || !parser_modules()) return;
    for (int i = 0; i < json_array_length(chamadas); ++i) {
        json_value* ch = json_array_index(chamadas, i);
        json_value* id = json_object_find(ch, "function_definition_id");
        if (!texto(id)) continue;
        if (parser_func f = parser_getFunc(numero(id)))
            f(valor, room, doc, registro, tmpl, fonte, token, json_object_find(ch, "function_call_parameters"));
    }
}

// Keeps repeated fields of one record apart by numbering them. Values A, B and C for "obs" give
// obs = A, obs001 = A, obs002 = B and obs003 = C: the plain name keeps the first value, and the
// numbered copies start with the second one.
void processLocal_insert_multi(json_value* registro, const char* nome, const char* valor) {
    if (!json_object_find(registro, nome)) {
        json_object_add(registro, nome, json_string_new(valor));
        return;
    }
    const std::string base = nome;
    char sufixo[16];
    auto comNumero = [&](int n) {
        std::snprintf(sufixo, sizeof sufixo, "%03d", n);
        return base + sufixo;
    };
    if (!json_object_find(registro, comNumero(1).c_str()))
        json_object_add(registro, comNumero(1).c_str(),
                        json_string_new(json_get_string(json_object_find(registro, nome))));
    // 001 is always taken by now, so the search for a free number starts at 2.
    int n = 2;
    while (json_object_find(registro, comNumero(n).c_str())) ++n;
    json_object_add(registro, comNumero(n).c_str(), json_string_new(valor));
}

// Looks at no line key, so it runs for every line and sets the same global again each time. A text
// without lines therefore gets no fixed values.
void processFixed(const Contexto& c) {
    if (const char* v = texto(json_object_find(c.token, "value"))) addGlobals(c.doc, c.nome, v);
}

void processGlobal(const Contexto& c) {
    if (!checkLineKey(c.token, *c.linha)) return;
    int ic, largura, room;
    if (!get_initial_and_length(c.token, &ic, &largura)) {
        addException(c, "parametros incorretos: inicio, tamanho.");
        return;
    }
    char* v = get_line_value(c, ic, largura, &room);
    if (!v) return;
    // Must come before addGlobals: the functions rewrite v itself, and the global takes its text
    // from there.
    applyCalls(v, room, c.doc, c.registro, c.tmpl, c.fonte, c.token);
    addGlobals(c.doc, c.nome, v);
    vx_free(v);
}

void processLocal(const Contexto& c) {
    if (!checkLineKey(c.token, *c.linha)) return;
    int ic, largura, room;
    if (!get_initial_and_length(c.token, &ic, &largura)) {
        std::fprintf(stderr, "parametros incorretos: inicio, tamanho.\n");
        return;
    }
    // Lines ahead of the first one that matches the template's keys have no record to write to;
    // their local fields are reported on stderr and dropped.
    if (!c.registro) {
        std::fprintf(stderr, "registro nao inicializado\n");
        return;
    }
    char* v = get_line_value(c, ic, largura, &room);
    if (!v) return;
    applyCalls(v, room, c.doc, c.registro, c.tmpl, c.fonte, c.token);
    processLocal_insert_multi(c.registro, c.nome, v);
    vx_free(v);
}

// This type and the next are known to the table but add nothing to the document.
void processGenerated(const Contexto&) {}
void processReference(const Contexto&) {}

// Maps a token's type text to its handler. No name here is the beginning of another, and a new one
// must keep to that, or two handlers would run for one token.
const struct {
    const char* nome;
    void (*handler)(const Contexto&);
} token_types[] = {
    {"FixedDataToken", processFixed},         {"LocalDataToken", processLocal},
    {"GlobalDataToken", processGlobal},       {"GeneratedDataToken", processGenerated},
    {"ReferenceDataToken", processReference},
};

// Takes the context by value, so the source, name and token set here do not leak into the next
// data source. Only the first entry of data_tokens is used.
void data_sourceIter(Contexto c, json_value* fonte) {
    const char* nome = texto(json_object_find(fonte, "name"));
    json_value* tokens = json_object_find(fonte, "data_tokens");
    if (!nome || json_get_type(tokens) != JSON_TYPE_ARRAY) return;
    json_value* token = json_array_index(tokens, 0);
    const char* tipo = texto(json_object_find(token, "type"));
    if (json_get_type(token) != JSON_TYPE_OBJECT || !tipo) return;
    c.fonte = fonte;
    c.nome = nome;
    c.token = token;
    for (const auto& t : token_types)
        if (std::strncmp(tipo, t.nome, std::strlen(t.nome)) == 0) t.handler(c);
}

void processLine(const Contexto& c) {
    json_value* fontes = json_object_find(c.tmpl, "data_sources");
    if (json_get_type(fontes) != JSON_TYPE_ARRAY) return;
    for (int i = 0; i < json_array_length(fontes); ++i) data_sourceIter(c, json_array_index(fontes, i));
}

// The three containers have to exist before the first line is read, because addGlobals,
// addException and add_record look them up by name and do not create them.
json_value* parser_init_result() { return json_parse_mem("{'globals':{'_':0}, 'exceptions':[], 'records':[]}"); }

json_value* add_record(json_value* doc) {
    json_value* r = json_object_new(4);
    json_array_add(json_object_find(doc, "records"), r);
    return r;
}

// The text of a row's member (borrowed), or null.
const char* membro(json_value* linha, const char* nome) { return nome ? texto(json_object_find(linha, nome)) : nullptr; }

// Header names or row values of one line, split in a copy of it.
struct Campos {
    char* copia = nullptr;
    char* v[kMaxColunas];
    int n = 0;
    // v holds pointers for the first n columns, meant to be used only while this object lives,
    // since the destructor frees the copy. Copying is disabled because two objects would then free
    // the same buffer.
    Campos(const Linha& l, char sep) {
        copia = static_cast<char*>(vx_malloc(static_cast<size_t>(l.tamanho) + 1));
        std::memcpy(copia, l.texto, static_cast<size_t>(l.tamanho));
        copia[l.tamanho] = '\0';
        n = tokenizer(sep, copia, v, kMaxColunas);
    }
    ~Campos() { vx_free(copia); }
    Campos(const Campos&) = delete;
    Campos& operator=(const Campos&) = delete;
};

// Confirms that the CSV has the columns the template names as keys. Checking the first row is
// enough, as parser_csv2json_in gives each row all the header names. No rows means failure; a
// template without keys accepts any columns.
bool parser_csv2json_check_keys(json_value* tmpl, json_value* rows) {
    if (!rows || json_array_length(rows) < 1) return false;
    json_value* primeira = json_array_index(rows, 0);
    json_value* chaves = json_object_find(tmpl, "keys");
    if (!chaves) return true;
    if (json_get_type(chaves) != JSON_TYPE_ARRAY) return false;
    for (int i = 0; i < json_array_length(chaves); ++i) {
        const char* k = texto(json_array_index(chaves, i));
        if (!k || !json_object_find(primeira, k)) return false;
    }
    return true;
}

void parser_csv2json_iter(json_value* linha, json_value* campos, json_value* registros) {
    json_value* registro = json_object_new(4);
    // The record joins the list before it is filled, so a template without a fields array still
    // yields one empty record per row.
    json_array_add(registros, registro);
    if (json_get_type(campos) != JSON_TYPE_ARRAY) return;
    char valor[kFolga];
    for (int i = 0; i < json_array_length(campos); ++i) {
        json_value* def = json_array_index(campos, i);
        const char* nome = texto(json_object_find(def, "name"));
        if (json_get_type(def) != JSON_TYPE_OBJECT || !nome) continue;
        const char* v = membro(linha, texto(json_object_find(def, "csv_name")));
        std::snprintf(valor, sizeof valor, "%s", v ? v : "");
        // The buffer has kFolga bytes, so its room is one less. Document, template and source are
        // null here, and the record holds just the fields listed before this one, so parser_se can
        // refer only to those.
        applyCalls(valor, kFolga - 1, nullptr, registro, nullptr, nullptr, def);
        json_object_add(registro, nome, json_string_new(valor));
    }
}

// parser_init_modules discards the installed modules and compiles the table again, so it is called
// only when there are none.
void instalaFuncoes() {
    if (!parser_modules()) parser_init_modules();
}

}  // namespace

json_value* parser_process(json_value* tmpl, const char* text, int length) {
    json_value* doc = parser_init_result();
    json_value* details = json_object_new(3);
    json_object_add(details, "length", json_integer_new(length));
    // Counts line feeds, not lines read: "a\nb" gives lines_qty 1 although two lines are
    // processed.
    int lf = 0;
    for (int i = 0; text && i < length; ++i) lf += text[i] == '\n';
    json_object_add(details, "lines_qty", json_integer_new(lf));
    json_object_add(doc, "details", details);
    Contexto c{doc, nullptr, tmpl, nullptr, nullptr, nullptr, nullptr};
    Linha l{nullptr, 0, 1};
    int pos = 0;
    while (text && runGetLine(text, length, &pos, &l)) {
        // The record is opened before processLine, so the matching line's own fields land in the
        // new record and not in the previous one. Later lines keep filling it until another line
        // matches.
        if (checkLineKey(tmpl, l)) c.registro = add_record(doc);
        c.linha = &l;
        processLine(c);
        ++l.numero;
    }
    // The document already holds details, but the count is known only after the last line, so it
    // is added through the kept pointer.
    json_object_add(details, "records_qty", json_integer_new(json_array_length(json_object_find(doc, "records"))));
    return doc;
}

namespace {
// Control and high bytes in the values and names become blanks before the text is written,
// as every such byte of the text does after: one blank each (the serializer would otherwise
// escape a control byte, and write a high one as a character of two or three bytes).
void blankBytes(char* p) {
    for (; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x80) *p = ' ';
}

// Walks the tree and edits strings and member names in place. One byte replaces one byte, so no
// length changes; numbers and other scalars are left alone.
void blankValues(json_value* v) {
    switch (json_get_type(v)) {
    case JSON_TYPE_STRING:
        blankBytes(static_cast<char*>(v->data));
        break;
    case JSON_TYPE_ARRAY:
        for (int i = 0; i < json_array_length(v); ++i) blankValues(json_array_index(v, i));
        break;
    case JSON_TYPE_OBJECT: {
        auto* m = static_cast<json_member*>(v->data);
        for (int i = 0; i < v->length; ++i) {
            blankBytes(m[i].name);
            blankValues(m[i].value);
        }
        break;
    }
    default: break;
    }
}
}  // namespace

// Returns null when an argument is missing or the template does not parse, unlike csv2json, which
// answers with an empty text. Otherwise the caller owns the returned text.
char* fixo2json(const char* tmpl_text, const char* data) {
    if (!tmpl_text || !data) return nullptr;
    instalaFuncoes();
    json_value* tmpl = json_parse_mem(tmpl_text);
    if (!tmpl) return nullptr;
    json_value* doc = parser_process(tmpl, data, static_cast<int>(std::strlen(data)));
    // Has to run before json_serialize; afterwards one source byte could already have become
    // several characters, and fixed positions would shift.
    blankValues(doc);
    char* out = json_serialize(doc);
    json_value_free(doc);
    json_value_free(tmpl);
    for (unsigned char* p = reinterpret_cast<unsigned char*>(out); *p; ++p)
        if (*p < 0x20 || *p >= 0x80) *p = ' ';
    return out;
}

// Returns an array of objects keyed by the header names, owned by the caller. It is null when
// there is no header or nothing follows it, and can be an empty array when no row is complete.
json_value* parser_csv2json_in(const char* text, char separator) {
    if (!text) return nullptr;
    const int length = static_cast<int>(std::strlen(text));
    int pos = 0;
    Linha l{nullptr, 0, 0};
    // csv2json_header: bare line feeds before the header are passed over.
    do {
        if (!runGetLine(text, length, &pos, &l)) return nullptr;
    } while (l.tamanho < 2);
    if (pos >= length) return nullptr;
    Campos cabecalho(l, separator);
    json_value* rows = json_array_new(16);
    while (runGetLine(text, length, &pos, &l)) {
        Campos valores(l, separator);
        // A row with fewer values than the header is skipped whole; surplus values in a longer row
        // are ignored.
        if (valores.n < cabecalho.n) continue;
        json_value* row = json_object_new(cabecalho.n);
        for (int i = 0; i < cabecalho.n; ++i) json_object_add(row, cabecalho.v[i], json_string_new(valores.v[i]));
        json_array_add(rows, row);
    }
    return rows;
}

// Without a template the plain rows are handed back as they are. With one, the rows are only an
// intermediate step and are freed on both ways out.
json_value* parser_csv2json(const char* text, char separator, json_value* tmpl) {
    json_value* rows = parser_csv2json_in(text, separator);
    if (!tmpl || !rows) return rows;
    if (!parser_csv2json_check_keys(tmpl, rows)) {
        verbose(stderr, "Chave nao confirmada.\n");
        json_value_free(rows);
        return nullptr;
    }
    json_value* doc = json_object_new(2);
    json_value* g = json_object_find(tmpl, "globals");
    // A globals object in the template is cloned, so the document and the template can be freed
    // separately. The default source is added only when the template has no globals entry at all;
    // an entry of another type leaves the object empty.
    json_value* globals = json_get_type(g) == JSON_TYPE_OBJECT ? json_clone(g) : nullptr;
    if (!globals) {
        globals = json_object_new(2);
        if (!g) json_object_add(globals, "source", json_string_new("parser_csv2json"));
    }
    json_object_add(doc, "globals", globals);
    json_value* registros = json_array_new(json_array_length(rows));
    json_object_add(doc, "records", registros);
    json_value* campos = json_object_find(tmpl, "fields");
    for (int i = 0; i < json_array_length(rows); ++i) parser_csv2json_iter(json_array_index(rows, i), campos, registros);
    json_value_free(rows);
    return doc;
}

char* csv2json(const char* csv, char separator, const char* tmpl_text) {
    if (!csv || !tmpl_text) return vx_strdup("");
    json_value* tmpl = json_parse_mem(tmpl_text);
    if (!tmpl) return vx_strdup("");
    instalaFuncoes();
    json_value* r = parser_csv2json(csv, separator, tmpl);
    char* out = json_serialize(r);
    json_value_free(r);
    json_value_free(tmpl);
    return out;
}

// Joins rows to records on the text of key and returns how many records found a row, -1 for a
// missing argument or -2 when the document has no records array. With records of id 1 and 2 and
// one row of id 2, the second record gains the row's other columns and the result is 1.
int json_result_add_fields(json_value* document, json_value* rows, const char* key) {
    if (!document || !rows || !key) return -1;
    json_value* registros = json_object_find(document, "records");
    if (json_get_type(registros) != JSON_TYPE_ARRAY) return -2;
    int casados = 0;
    for (int i = 0; i < json_array_length(registros); ++i) {
        json_value* reg = json_array_index(registros, i);
        const char* k = membro(reg, key);
        if (!k) continue;
        for (int j = 0; j < json_array_length(rows); ++j) {
            json_value* row = json_array_index(rows, j);
            const char* rk = membro(row, key);
            if (!rk || std::strcmp(rk, k) != 0) continue;
            auto* m = static_cast<json_member*>(row->data);
            for (int n = 0; n < row->length; ++n)
                if (std::strcmp(m[n].name, key) != 0) {
                    const int t = json_get_type(m[n].value);
                    json_value* copia = t == JSON_TYPE_ARRAY || t == JSON_TYPE_OBJECT
                                            ? json_clone(m[n].value)
                                            : json_value_new(t, m[n].value->data);
                    json_object_add(reg, m[n].name, copia);
                }
            ++casados;
            // The first matching row wins; later rows with the same key add nothing to this
            // record.
            break;
        }
    }
    return casados;
}

char* result_add_fields(const char* document_text, const char* csv, char separator, const char* key) {
    if (!document_text || !csv) return vx_strdup("");
    json_value* doc = json_parse_mem(document_text);
    if (!doc) return vx_strdup("");
    json_value* rows = parser_csv2json_in(csv, separator);
    if (!rows || json_array_length(rows) == 0) {
        json_value_free(rows);
        json_value_free(doc);
        return vx_strdup("");
    }
    // The count is not used: when no record matches, the document is still written out, just
    // without new fields.
    json_result_add_fields(doc, rows, key);
    char* out = json_serialize(doc);
    json_value_free(rows);
    json_value_free(doc);
    return out;
}

// Drafts a template from the first row's names. "Valor Total" becomes csv_name 'Valor Total' and
// name 'valor_total', with function 1, the trim, attached. Without a usable first row, keys and
// fields come out empty.
char* csv2json_generate_template(json_value* rows) {
    json_value* primeira = json_get_type(rows) == JSON_TYPE_ARRAY ? json_array_index(rows, 0) : nullptr;
    std::string chaves, campos;
    if (json_get_type(primeira) == JSON_TYPE_OBJECT) {
        auto* m = static_cast<json_member*>(primeira->data);
        for (int i = 0; i < primeira->length; ++i) {
            const std::string coluna = std::string(m[i].name).substr(0, kMaxNomeColuna);
            if (coluna.empty()) continue;
            std::string campo;
            for (unsigned char ch : coluna) {
                // Bytes outside ASCII are dropped from the output name only; csv_name keeps them,
                // since it has to equal the header's column.
                if (ch >= 0x80) continue;
                campo += ch == ' ' ? '_' : static_cast<char>(std::tolower(ch));
            }
            if (!chaves.empty()) chaves += ",", campos += ",\n";
            chaves += "'" + coluna + "'";
            campos += "\t\t\t{\n\t\t\t\t'csv_name':'" + coluna + "',\n\t\t\t\t'name':'" + campo +
                      "',\n\t\t\t\t'formatting_function_calls':[{'function_definition_id':1}]\n\t\t\t}";
        }
    }
    const std::string t = "{\n\t'globals':{'source':'parser_csv2json'},\n\t'keys':[" + chaves +
                          "],\n\t'fields':[\n" + campos + "\n\t\t]\n}\n";
    return vx_strdup(t.c_str());
}

// Reads until fread delivers nothing, which ends the loop on a read error just as at the end of
// the stream.
int vx_get_content(FILE* stream, char** out) {
    if (!stream || !out) return -1;
    size_t room = 4096, n = 0;
    char* buf = static_cast<char*>(std::malloc(room));
    for (;;) {
        // Doubling once more than half is used keeps the size asked of fread above zero, so a zero
        // result really means there is no more data. The one byte held back in that size is for
        // the terminator.
        if (n * 2 > room) {
            room *= 2;
            buf = static_cast<char*>(std::realloc(buf, room));
        }
        const size_t lido = std::fread(buf + n, 1, room - n - 1, stream);
        if (!lido) break;
        n += lido;
    }
    buf[n] = '\0';
    size_t de = n >= 3 && std::memcmp(buf, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    char* r = static_cast<char*>(vx_malloc(n - de + 1));
    // The extra byte copies the terminator along with the text.
    std::memcpy(r, buf + de, n - de + 1);
    std::free(buf);
    *out = r;
    return static_cast<int>(n - de);
}
