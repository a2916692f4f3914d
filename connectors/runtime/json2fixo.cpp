/*
 * Turns JSON records into lines of fixed-width fields. The service callback parses both texts,
 * then walks the records: a record is matched against the layouts, and the chosen layout's fields
 * become padded texts in one inner array of the reply. The callbacks share state through the
 * context structs passed as the user pointer, and a non-zero return ends a walk. A record that
 * cannot be laid out therefore stops the run, while lines built before it stay in the reply.
 * json2fixo calls the service and joins the reply into one text.
 */
#include "json2fixo.h"

#include "vx_log.h"
#include "vx_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const service_parameter _par1{"json_data", "dados", "JSON com os dados.", 0, "", nullptr, nullptr};
const service_parameter _par2{"json_config", "configuracoes", "JSON de configuracao.", 0, "", nullptr, nullptr};
const service_parameter _parFim{};
const service_parameter* const _params[] = {&_par1, &_par2, &_parFim};

// The empty last entry ends the table, as _parFim ends the parameters; no count is passed with
// either.
const service _services[] = {
    {"execute", "Gera arquivo de posicao fixa.",
     "Gera arquivo de posicao fixa a partir de json de dados + json de configuracao.", nullptr, execute_json2fixo,
     _params, nullptr},
    {},
};

struct DataContext {
    json_value* config;
    json_value* reply;
    // Raised before a record is checked, so messages number records from 1.
    int counter;
};

struct LineContext {
    json_value* record;
    json_value* line;
};

struct KeyContext {
    // Outcome of the last key checked; as the walk ends at the first mismatch, true means that no
    // key failed.
    json_value* record;
    bool holds;
};

struct ConfigContext {
    json_value* record;
    json_value* found;
};

// Null covers both a text that does not parse and a root of another type; the latter is freed
// here.
json_value* parseArray(const char* text) {
    json_value* v = json_parse_mem(text);
    if (v && json_get_type(v) != JSON_TYPE_ARRAY) {
        json_value_free(v);
        v = nullptr;
    }
    return v;
}

// The member's text when the layout has it.
const char* memberText(json_value* object, const char* name) {
    json_value* v = json_object_find(object, name);
    return v ? json_get_string(v) : nullptr;
}

}  // namespace

int check_keys_iter(json_value* key, void* user) {
    auto* k = static_cast<KeyContext*>(user);
    json_value* field = json_object_find(key, "field");
    json_value* value = json_object_find(key, "value");
    json_value* member = field ? json_object_find(k->record, json_get_string(field)) : nullptr;
    // Texts are compared, not numbers: 1.0 in the record does not match a key value of 1. A
    // missing field, value or member is a mismatch.
    k->holds = value && member && std::strcmp(json_get_string(member), json_get_string(value)) == 0;
    return k->holds ? 0 : 1;
}

int get_config_iter(json_value* config, void* user) {
    auto* c = static_cast<ConfigContext*>(user);
    json_value* keys = json_object_find(config, "keys");
    if (!keys || json_get_type(keys) != JSON_TYPE_ARRAY) return 0;
    // Starting from true makes an empty keys array match any record, so such a layout hides those
    // after it.
    KeyContext k{c->record, true};
    json_array_iter(keys, check_keys_iter, &k);
    if (!k.holds) return 0;
    c->found = config;
    return 1;
}

// The result still belongs to config and must not be used once that is freed.
json_value* get_config(json_value* record, json_value* config) {
    ConfigContext c{record, nullptr};
    json_array_iter(config, get_config_iter, &c);
    return c.found;
}

int make_line_iter(json_value* field, void* user) {
    auto* l = static_cast<LineContext*>(user);
    const char* name = memberText(field, "name");
    const char* lengthText = memberText(field, "length");
    if (!name || !lengthText) return 0;
    // A text that does not start with a number gives 0, so the field is skipped and takes no
    // columns.
    const int length = std::atoi(lengthText);
    if (length < 1) return 0;
    const char* fillText = memberText(field, "fill");
    const char* alignText = memberText(field, "align");
    const char* defaultText = memberText(field, "default");
    // An empty fill or align counts as absent: blanks, left.
    const char fill = fillText && *fillText ? *fillText : ' ';
    const bool right = alignText && *alignText == 'r';
    const char* value = memberText(l->record, name);
    // The default covers a missing member only; an empty text in the record becomes all fill.
    if (!value) value = defaultText ? defaultText : "";
    const int n = std::min(static_cast<int>(std::strlen(value)), length);
    // A double quote never goes into a fixed-width line: a blank takes its place.
    std::string cut(value, n);
    std::replace(cut.begin(), cut.end(), '"', ' ');
    std::string text(length, fill);
    // With length 5, fill 0 and align r, the value 42 has n = 2 and lands at offset 3: 00042.
    // ABCDEFG is cut to ABCDE under either alignment.
    text.replace(right ? length - n : 0, n, cut);
    json_array_add(l->line, json_string_new(text.c_str()));
    return 0;
}

int data_iter(json_value* record, void* user) {
    auto* d = static_cast<DataContext*>(user);
    ++d->counter;
    if (json_get_type(record) != JSON_TYPE_OBJECT) {
        verbose(stderr, "Regitro (%d) - deveria ser um objeto.\n", d->counter);
        return 1;
    }
    json_value* config = get_config(record, d->config);
    if (!config) {
        verbose(stderr, "Regitro (%d) - nenhuma chave encontrada.\n", d->counter);
        return 1;
    }
    json_value* fields = json_object_find(config, "fields");
    if (!fields) {
        verbose(stderr, "Regitro (%d) - configuracao de campos nao encontrada.\n", d->counter);
        return 1;
    }
    if (json_get_type(fields) != JSON_TYPE_ARRAY) {
        verbose(stderr, "Regitro (%d) - configuracao de campos invalida.\n", d->counter);
        return 1;
    }
    LineContext l{record, json_array_new(json_array_length(fields))};
    // Added before its fields are made, so a layout whose fields are all skipped still gives an
    // empty line.
    json_array_add(d->reply, l.line);
    json_array_iter(fields, make_line_iter, &l);
    return 0;
}

json_value* execute_json2fixo(service_context*, const service*, service_parameter_list* parameters) {
    json_value* data = parseArray(service_get_parameter_value(parameters, "json_data"));
    // Errors come back as a string instead of an array, which is how json2fixo tells them from
    // lines and returns an empty text.
    if (!data) return json_string_new("json de dados invalido.");
    json_value* config = parseArray(service_get_parameter_value(parameters, "json_config"));
    if (!config) {
        json_value_free(data);
        return json_string_new("json de configuracao invalido.");
    }
    DataContext d{config, json_array_new(json_array_length(data)), 0};
    json_array_iter(data, data_iter, &d);
    json_value_free(config);
    json_value_free(data);
    return d.reply;
}

int string_line_iter(json_value* field, void* user) {
    string_append(static_cast<string*>(user), json_get_string(field));
    return 0;
}

int string_iter(json_value* element, void* user) {
    auto* s = static_cast<string*>(user);
    if (json_get_type(element) != JSON_TYPE_ARRAY) {
        string_append(s, json_get_string(element));
        return 1;
    }
    json_array_iter(element, string_line_iter, s);
    string_append(s, "\r\n");
    return 0;
}

int out_line_iter(json_value* field, void*) {
    std::fputs(json_get_string(field), stdout);
    return 0;
}

int out_iter(json_value* element, void* user) {
    if (json_get_type(element) != JSON_TYPE_ARRAY) {
        std::printf("%s\n", json_get_string(element));
        return 1;
    }
    json_array_iter(element, out_line_iter, user);
    std::fputs("\r\n", stdout);
    return 0;
}

char* json2fixo(const char* config, const char* data) {
    char call[] = "call", execute[] = "execute", configName[] = "json_config", dataName[] = "json_data";
    // A null entry would end the list early, so an absent text is passed as an empty one.
    char* list[] = {call, execute, configName, const_cast<char*>(config ? config : ""), dataName,
                    const_cast<char*>(data ? data : ""), nullptr};
    service_context context{"json2fixo", _services, nullptr};
    json_value* reply = service_name_value_call(list, &context);
    string* s = string_new("");
    if (reply && json_get_type(reply) == JSON_TYPE_ARRAY) json_array_iter(reply, string_iter, s);
    json_value_free(reply);
    char* text = vx_strdup(string_get_text(s));
    string_free(s);
    return text;
}
