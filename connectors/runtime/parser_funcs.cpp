/*
 * Holds the value formatting functions that templates call by number, and the registry that finds
 * them. parser_init_modules compiles the table of definitions into a JSON list kept by a module;
 * parser_getFunc searches the installed modules for an id and returns the function pointer stored
 * there. The functions share one signature and rewrite the value in place within the given room,
 * reading their arguments through param_get_value. The module list is shared state, so the modules
 * must be installed before any lookup and are gone after parser_finalize_modules.
 */
#include "parser_funcs.h"

#include "boleto.h"
#include "vx_log.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#define BOLETO_DESC "'description':'Gera linha digitavel e codigo de barras.'"
// Relies on the joining of adjacent string literals, so n must itself be a literal.
#define P(n) "{'name':'" n "','type':'string','default':''}"

// Pairs each definition with its function. Templates refer to the id inside the text, so changing
// an id breaks the templates that use it. The row of nulls at the end stops
// parser_compile_json_funcs and must stay last.
const parser_func_row funcs[] = {
    {"{'id':1,'name':'aparar','description':'Retirar espacos no inicio e fim do texto.'}", parser_trim},
    {"{'id':2,'name':'data','description':'Ajusta formato de data.','params':["
     "{'name':'de','type':'string','default':'DDMMAAAA'},"
     "{'name':'para','default':'DD/MM/AAAA','options':['DD/MM/AAAA','DD/MM']}]}",
     parser_date},
    {"{'id':3,'name':'moeda','description':'Ajusta formato para MM.DDD,CC'}", parser_currency},
    {"{'id':4,'name':'numero','description':'Retira ZEROS a esquerda.'}", parser_integer},
    {"{'id':5,'name':'primeira','description':'Mantem somente a primeira palavra.'}", parser_primeira},
    {"{'id':6,'name':'retira_acentos','description':'Retira acentos.'}", parser_retira_acentos},
    {"{'id':7,'name':'prefixo_sufixo','description':'Acrescenta prefixo e sufixo.','params':[" P("prefixo") ","
     P("sufixo") "]}",
     parser_prefixo_sufixo},
    {"{'id':8,'name':'substring','description':'Substring.','params':[" P("inicio") "," P("tamanho") "]}",
     parser_substring},
    {"{'id':9,'name':'sem espaco','description':'Retira espacos e pontos em todo o conteudo.'}", parser_purge_spaces},
    {"{'id':10,'name':'case..when','description':'Substitui conforme chave.','params':[" P("campo") "," P("chave1") ","
     P("valor1") "," P("default") "]}",
     parser_se},
    {"{'id':100,'name':'bradesco'," BOLETO_DESC ",'params':[" P("agencia") "," P("conta") "," P("nosso_nro") ","
     P("carteira") "," P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_bradesco},
    {"{'id':101,'name':'santander'," BOLETO_DESC ",'params':[" P("cod_cedente") "," P("nosso_nro") "," P("carteira") ","
     P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_santander},
    {"{'id':102,'name':'bco_brasil'," BOLETO_DESC ",'params':[" P("nosso_nro") "," P("carteira") "," P("vencimento") ","
     P("valor") "," P("linha") "]}",
     parser_bb},
    {"{'id':103,'name':'Linha2Barras','description':'Gera codigo de barras a partir da linha digitavel.','params':["
     P("codigo_barras") "]}",
     parser_linha2barras},
    {"{'id':104,'name':'caixa'," BOLETO_DESC ",'params':[" P("agencia") "," P("cod_cedente") "," P("nosso_nro") ","
     P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_caixa},
    {"{'id':105,'name':'itau'," BOLETO_DESC ",'params':[" P("agencia") "," P("cod_cedente") "," P("nosso_nro") ","
     P("carteira") "," P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_itau},
    {"{'id':106,'name':'itau198'," BOLETO_DESC ",'params':[" P("nro_documento") "," P("cod_cedente") ","
     P("nosso_nro") "," P("carteira") "," P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_itau198},
    {"{'id':107,'name':'panamericano'," BOLETO_DESC ",'params':[" P("agencia") "," P("carteira") "," P("cod_cedente") ","
     P("nosso_nro") "," P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_panamericano},
    {"{'id':108,'name':'citibank'," BOLETO_DESC ",'params':[" P("carteira") "," P("cod_cedente") "," P("nosso_nro") ","
     P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_citi},
    {"{'id':109,'name':'CEF sigcb'," BOLETO_DESC ",'params':[" P("cod_cedente") "," P("nosso_nro") "," P("carteira") ","
     P("vencimento") "," P("valor") "," P("linha") "]}",
     parser_cef_sigcb},
    {nullptr, nullptr},
};

#undef P
#undef BOLETO_DESC

// Head of the list of installed modules; null before the first start and after
// parser_finalize_modules.
parser_module* modules = nullptr;

// Copies the text into the value, cut to its room.
void poe(char* value, int room, const char* text) { std::snprintf(value, static_cast<size_t>(room) + 1, "%s", text); }

// Line ends do not count as blanks, so a value cut up to the end of its line keeps them through
// parser_trim.
bool branco(char c) { return c == ' ' || c == '\t'; }

}  // namespace

parser_module* parser_modules() { return modules; }

parser_module* parser_module_new(const char* name) {
    auto* m = static_cast<parser_module*>(vx_malloc(sizeof(parser_module)));
    // Zeroing leaves next, funcs and the two callbacks null, which the walks over the list and
    // parser_finalize_modules depend on.
    std::memset(m, 0, sizeof *m);
    std::snprintf(m->name, sizeof m->name, "%s", name ? name : "");
    return m;
}

// The new list passes to the module's funcs, and parser_finalize_modules frees it.
json_value* parser_module_func_init() { return parser_compile_json_funcs(funcs); }
void parser_module_func_finalize() {}

int parser_init_modules() {
    // Afresh: the modules of an earlier start go first.
    parser_finalize_modules();
    parser_module* m = parser_module_new("core");
    m->init = parser_module_func_init;
    m->finalize = parser_module_func_finalize;
    m->funcs = m->init();
    // Set last, once funcs is filled, so that the list never holds a module that is still being
    // built.
    modules = m;
    return 1;
}

// Frees the modules from the head on and leaves the list empty, so a second call does nothing.
// Function pointers obtained earlier still work, but parser_getFunc finds nothing until the next
// start.
int parser_finalize_modules() {
    while (modules) {
        // Read before the module is freed, because next lives inside it.
        parser_module* next = modules->next;
        json_value_free(modules->funcs);
        // The function list is already gone at this point, so a finalize callback must not touch
        // it.
        if (modules->finalize) modules->finalize();
        vx_free(modules);
        modules = next;
    }
    return 0;
}

// Parses each definition and adds the function's address to it as the member "func". A row without
// a function is skipped silently and a bad definition is reported on stderr; in both cases the
// remaining rows are still compiled.
json_value* parser_compile_json_funcs(const parser_func_row* table) {
    json_value* list = json_array_new(16);
    for (; table && table->definition; ++table) {
        if (!table->func) continue;
        json_value* d = json_parse_mem(table->definition);
        if (!d) {
            std::fprintf(stderr, "compile json func invalida: '%s'.\n", table->definition);
            continue;
        }
        if (d->type != JSON_TYPE_OBJECT) {
            std::fprintf(stderr, "json func invalida deve ser um objeto: '%s'.\n", table->definition);
            json_value_free(d);
            continue;
        }
        // parser_getFunc looks for this name and this type; changing either here alone would make
        // every lookup fail.
        json_object_add(d, "func", json_value_new(JSON_TYPE_POINTER, reinterpret_cast<void*>(table->func)));
        json_array_add(list, d);
    }
    return list;
}

// Searches on after a match, so the last definition with an id wins, and a later row or module can
// replace an earlier function. An unknown id gives null.
parser_func parser_getFunc(int id) {
    parser_func found = nullptr;
    for (parser_module* m = modules; m; m = m->next)
        for (int i = 0; m->funcs && i < json_array_length(m->funcs); ++i) {
            json_value* d = json_array_index(m->funcs, i);
            json_value* f = json_object_find(d, "func");
            if (json_get_int(json_object_find(d, "id")) == id && f && f->type == JSON_TYPE_POINTER)
                found = reinterpret_cast<parser_func>(f->data);
        }
    return found;
}

// Describes the modules as JSON text: one object per module with its name and its definitions. The
// caller owns the text.
char* show_json_funcs(parser_module* list) {
    json_value* out = json_array_new(2);
    for (parser_module* m = list; m; m = m->next) {
        json_value* o = json_object_new(2);
        json_object_add(o, "name", json_string_new(m->name));
        // A copy: the module keeps its own list, and the function pointers come out as numbers.
        json_value* copia = json_clone(m->funcs);
        json_object_add(o, "funcs", copia ? copia : json_array_new(0));
        json_array_add(out, o);
    }
    char* text = json_serialize(out);
    json_value_free(out);
    return text;
}

// Looks up a call's argument in an array of {name, value} objects and returns the first match. An
// absent one gives an empty text; the defaults written in the function definitions are not
// consulted. The text still belongs to params, so it must not be freed or changed.
const char* param_get_value(json_value* params, const char* name) {
    if (!params || params->type != JSON_TYPE_ARRAY || !name) return "";
    for (int i = 0; i < json_array_length(params); ++i) {
        json_value* p = json_array_index(params, i);
        json_value* n = json_object_find(p, "name");
        if (n && n->type == JSON_TYPE_STRING && std::strcmp(json_get_string(n), name) == 0) {
            json_value* v = json_object_find(p, "value");
            return v ? json_get_string(v) : "";
        }
    }
    return "";
}

// Removes dots, spaces and tabs in place and returns the new length: "1.234 5" becomes "12345" and
// gives 5. The write position never passes the read position, so no second buffer is needed.
int core_purge_spaces(char* text) {
    char* w = text;
    for (const char* r = text; *r; ++r)
        if (*r != '.' && !branco(*r)) *w++ = *r;
    *w = '\0';
    return static_cast<int>(w - text);
}

// Cuts the text in place and returns the number of lines, with pointers into the text itself,
// which must outlive them. "a\r\nb" gives "a" and "b"; a line feed at the very end adds one more,
// empty line.
int parser_get_lines(char* text, char*** lines) {
    if (!text || !lines) return -1;
    int room = 2, n = 1;
    auto** v = static_cast<char**>(vx_malloc(sizeof(char*) * room));
    v[0] = text;
    v[1] = nullptr;
    for (char* p = text; *p; ++p) {
        if (*p == '\r') {
            *p = '\0';
        } else if (*p == '\n') {
            *p = '\0';
            // Grows early enough that the new line and the null after it both fit: with room 2 and
            // one line, the array goes to 4 before the second is stored.
            if (n * 2 >= room) {
                auto** w = static_cast<char**>(vx_malloc(sizeof(char*) * room * 2));
                std::memcpy(w, v, sizeof(char*) * room);
                vx_free(v);
                v = w;
                room *= 2;
            }
            v[n++] = p + 1;
            v[n] = nullptr;
        }
    }
    *lines = v;
    return n;
}

void parser_lines_free(char**) {}

void parser_trim(char* value, int, json_value*, json_value*, json_value*, json_value*, json_value*, json_value*) {
    char* s = value;
    while (branco(*s)) ++s;
    size_t n = std::strlen(s);
    while (n && branco(s[n - 1])) --n;
    // Source and target overlap when leading blanks are dropped, so memcpy would not do here.
    std::memmove(value, s, n);
    value[n] = '\0';
}

// Rewrites a date in the layout named by "de" with slashes, choosing the characters by position
// without checking that they are digits. From AAAAMMDD, "20231225" becomes "25/12/2023"; from
// DDMMAA, "251223" gives the same, with the century fixed at 20.
void parser_date(char* value, int room, json_value*, json_value*, json_value*, json_value*, json_value*,
                 json_value* params) {
    const char* de = param_get_value(params, "de");
    const size_t n = std::strlen(value);
    const char* v = value;
    char out[128];
    // The year is copied with everything after it, so characters beyond the eighth are kept.
    if (std::strcmp(de, "DDMMAAAA") == 0 && n >= 8)
        std::snprintf(out, sizeof out, "%c%c/%c%c/%s", v[0], v[1], v[2], v[3], v + 4);
    else if (std::strcmp(de, "DDMMAA") == 0 && n >= 6)
        std::snprintf(out, sizeof out, "%c%c/%c%c/20%c%c", v[0], v[1], v[2], v[3], v[4], v[5]);
    else if (std::strcmp(de, "AAAAMMDD") == 0 && n >= 8)
        std::snprintf(out, sizeof out, "%c%c/%c%c/%c%c%c%c", v[6], v[7], v[4], v[5], v[0], v[1], v[2], v[3]);
    else if (std::strcmp(de, "DDMMAAAAHHMI") == 0 && n >= 12)
        std::snprintf(out, sizeof out, "%c%c/%c%c/%c%c%c%c %c%c:%c%c", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                      v[7], v[8], v[9], v[10], v[11]);
    else
        return;  // an unknown format or a short value is left as it is
    poe(value, room, out);
}

// Reads the value as a whole number of cents: "123456789" becomes "1.234.567,89" and "-150"
// becomes "-1,50". A value with no leading number reads as 0 and comes out as "0,00".
void parser_currency(char* value, int room, json_value*, json_value*, json_value*, json_value*, json_value*,
                     json_value*) {
    long long lido = std::strtoll(value, nullptr, 10);
    // Values beyond the int range stop at its limits, so a longer number comes out as
    // "21.474.836,47". This also bounds the digits that out has to hold.
    if (lido > INT_MAX) lido = INT_MAX;
    if (lido < INT_MIN) lido = INT_MIN;
    const bool negativo = lido < 0;
    const long long n = negativo ? -lido : lido;
    char out[32];
    char* p = out;
    if (negativo) *p++ = '-';
    // One or two digits need the zeros written out, as the general branch expects at least one
    // digit before the cents: 5 gives "0,05" and 45 gives "0,45".
    if (n < 10) {
        std::snprintf(p, 8, "0,0%lld", n);
    } else if (n < 100) {
        std::snprintf(p, 8, "0,%lld", n);
    } else {
        char d[24];
        const int len = std::snprintf(d, sizeof d, "%lld", n);
        const int inteiros = len - 2;
        for (int i = 0; i < inteiros; ++i) {
            // A dot goes in wherever the digits still to come form whole groups of three. With
            // seven integer digits, that is before the second and before the fifth.
            if (i && (inteiros - i) % 3 == 0) *p++ = '.';
            *p++ = d[i];
        }
        *p++ = ',';
        *p++ = d[len - 2];
        *p++ = d[len - 1];
        *p = '\0';
    }
    poe(value, room, out);
}

void parser_purge_spaces(char* value, int, json_value*, json_value*, json_value*, json_value*, json_value*,
                         json_value*) {
    core_purge_spaces(value);
}

// Blanks and dots go first, so zeros behind them count as leading: " 00.120" turns into "00120"
// and then "120". A value made only of zeros ends up empty.
void parser_integer(char* value, int, json_value*, json_value*, json_value*, json_value*, json_value*, json_value*) {
    core_purge_spaces(value);
    const char* s = value;
    while (*s == '0') ++s;
    std::memmove(value, s, std::strlen(s) + 1);
}

void parser_primeira(char* value, int room, json_value* r, json_value* rec, json_value* t, json_value* s,
                     json_value* k, json_value* p) {
    // Without this trim a leading blank would be taken for the end of the first word and the value
    // would become empty.
    parser_trim(value, room, r, rec, t, s, k, p);
    if (char* b = std::strchr(value, ' ')) *b = '\0';
}

void parser_retira_acentos(char* value, int, json_value*, json_value*, json_value*, json_value*, json_value*,
                           json_value*) {
    // ISO 8859-1 letters with marks and their plain letters.
    static const struct {
        const char* letras;
        char plana;
    } pares[] = {
        {"\xe3\xe0\xe1\xe2\xe4\xe5", 'a'}, {"\xe7", 'c'},          {"\xe8\xe9\xea\xeb", 'e'},
        {"\xec\xed\xee\xef", 'i'},         {"\xf1", 'n'},          {"\xf2\xf3\xf4\xf5\xf6", 'o'},
        {"\xf9\xfc\xfa", 'u'},             {"\xff", 'y'},          {"\xc0\xc1\xc2\xc3\xc4\xc5", 'A'},
        {"\xc7", 'C'},                     {"\xc8\xc9\xca\xcb", 'E'}, {"\xcc\xcd\xce\xcf", 'I'},
        {"\xd1", 'N'},                     {"\xd2\xd3\xd4\xd5\xd6", 'O'}, {"\xd9\xdc\xda", 'U'},
    };
    // Works byte by byte, so it fits text with one byte per character. Control bytes and high
    // bytes not in the list become a blank, and the length never changes.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(value); *p; ++p) {
        if (*p >= 0x20 && *p < 0x80) continue;
        char troca = ' ';
        for (const auto& par : pares)
            if (std::strchr(par.letras, static_cast<char>(*p))) troca = par.plana;
        *p = static_cast<unsigned char>(troca);
    }
}

void parser_prefixo_sufixo(char* value, int room, json_value*, json_value*, json_value*, json_value*, json_value*,
                           json_value* params) {
    // An empty value stays empty, so no prefix or suffix appears for a field that was not filled
    // in.
    if (!*value) return;
    const char* pre = param_get_value(params, "prefixo");
    const char* suf = param_get_value(params, "sufixo");
    const size_t n = std::strlen(pre) + std::strlen(value) + std::strlen(suf);
    // The pieces are joined in a separate buffer because the value is one of the sources and would
    // be overwritten while being read. If the result exceeds the room, poe cuts it at the end, so
    // the suffix suffers first.
    char* out = static_cast<char*>(vx_malloc(n + 1));
    std::snprintf(out, n + 1, "%s%s%s", pre, value, suf);
    poe(value, room, out);
    vx_free(out);
}

// Positions count from 1: start 3 and length 2 turn "ABCDE" into "CD". A missing or non-positive
// start leaves the value as it is, and a start past the end empties it.
void parser_substring(char* value, int, json_value*, json_value*, json_value*, json_value*, json_value*,
                      json_value* params) {
    const int inicio = std::atoi(param_get_value(params, "inicio"));
    int tamanho = std::atoi(param_get_value(params, "tamanho"));
    const int len = static_cast<int>(std::strlen(value));
    if (inicio <= 0 || !len) return;
    if (inicio > len) {
        value[0] = '\0';
        return;
    }
    // A missing length, or one that reaches past the end, means the rest of the text: start 4 and
    // length 5 on "ABCDE" give 5 - 4 + 1 = 2 characters, "DE".
    if (inicio + tamanho > len || tamanho < 1) tamanho = len - inicio + 1;
    std::memmove(value, value + inicio - 1, static_cast<size_t>(tamanho));
    value[tamanho] = '\0';
}

// Replaces the value by a choice made on another field of the record; the old value itself is not
// looked at. With campo "tipo" holding "02", chave1 "01", valor1 "A", chave2 "02" and valor2 "B",
// the result is "B". With no matching key the default is used.
void parser_se(char* value, int room, json_value*, json_value* record, json_value*, json_value*, json_value*,
               json_value* params) {
    // Lets valorN and the default name a field: if the record has one by that name, its content is
    // used, otherwise the text stands for itself. Keys are always compared literally.
    auto campo = [record](const char* nome) -> json_value* { return *nome ? json_object_find(record, nome) : nullptr; };
    const char* result = param_get_value(params, "default");
    if (json_value* v = campo(result)) result = json_get_string(v);
    json_value* s = campo(param_get_value(params, "campo"));
    const char* assunto = s ? json_get_string(s) : "";
    for (int n = 1;; ++n) {
        char nk[24], nv[24];
        std::snprintf(nk, sizeof nk, "chave%d", n);
        std::snprintf(nv, sizeof nv, "valor%d", n);
        const char* chave = param_get_value(params, nk);
        const char* valor = param_get_value(params, nv);
        // The first number with neither key nor value ends the list, so pairs must be numbered
        // without gaps. A pair with only a value is still tested, and it matches an empty or
        // absent field.
        if (!*chave && !*valor) break;
        if (json_value* v = campo(valor)) valor = json_get_string(v);
        if (std::strcmp(assunto, chave) == 0) {
            result = valor;
            break;
        }
    }
    // The result may be the value's own text: copy through a buffer.
    char* copia = vx_strdup(result);
    poe(value, room, copia);
    vx_free(copia);
}
