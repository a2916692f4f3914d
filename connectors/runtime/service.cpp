/*
 * Finds a service by name in a table, fills its parameters from the caller's input and runs its
 * callback. Command line, CGI and name-value input are all reduced to a list of alternating names
 * and values; a JSON request is parsed instead, alone or as an array of calls. Either way the
 * parameter list starts from the declared defaults, is overwritten by the values given, and is
 * freed as soon as the callback returns. The rest describes the table, as printed text or as JSON.
 */
#include "service.h"

#include "cgi.h"
#include "query_params.h"
#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A CGI body beyond this is refused rather than read into memory whole.
constexpr size_t kCgiBodyLimit = 1024 * 1024;

const service_parameter* const* parametersOf(const service* svc) { return svc ? svc->parameters : nullptr; }

// The parameter references up to the one that ends the list.
int parameterCount(const service* svc) {
    const service_parameter* const* p = parametersOf(svc);
    int n = 0;
    while (p && p[n] && p[n]->name) ++n;
    return n;
}

// The old value is freed before the new one is copied, so value must not point into it.
void replaceValue(service_parameter_list* row, const char* value) {
    vx_free(row->value);
    row->value = vx_strdup(value);
}

// Takes over the list and frees it, so a callback must copy any value it wants to keep. A service
// without a callback gives null.
json_value* runService(service_context* context, const service* svc, service_parameter_list* list) {
    json_value* reply = svc->callback ? svc->callback(context, svc, list) : nullptr;
    service_parameters_free(list);
    return reply;
}

// Reads the standard input up to the limit; false when it holds more.
bool readBoundedBody(FILE* in, char** out, size_t* length) {
    size_t room = 4096;
    size_t used = 0;
    auto* buf = static_cast<char*>(std::malloc(room));
    for (;;) {
        if (used == room) {
            // The room doubles from 4096 and is exactly the limit after eight doublings. It must
            // grow once more to tell a body of just that size from a longer one, so at most 2 MiB
            // are read before the loop gives up.
            if (room > kCgiBodyLimit) break;
            room *= 2;
            buf = static_cast<char*>(std::realloc(buf, room + 1));
        }
        const size_t n = std::fread(buf + used, 1, room - used, in);
        if (n == 0) break;
        used += n;
    }
    if (used > kCgiBodyLimit) {
        std::free(buf);
        return false;
    }
    // Trims the buffer to its contents and makes sure of one byte for the closing zero, which is
    // not counted in the length.
    buf = static_cast<char*>(std::realloc(buf, used + 1));
    buf[used] = '\0';
    *out = static_cast<char*>(vx_adopt(buf));
    *length = used;
    return true;
}

}  // namespace

char service_type(int type) {
    switch (type) {
    case SERVICE_TYPE_INTEGER: return 'I';
    case SERVICE_TYPE_NUMBER: return 'N';
    case SERVICE_TYPE_BOOLEAN: return 'B';
    case SERVICE_TYPE_OPTION: return 'O';
    default: return 'S';
    }
}

// Resolves dotted names level by level: "a.b" matches row "a", then looks for "b" in that row's
// services. A row whose name is just a prefix is passed over: "get" does not answer for "getAll",
// since the next character is neither a dot nor the end.
const service* service_find_func(const service* table, const char* name) {
    if (!table || !name) return nullptr;
    // The search ends at the first row without a callback, so a row that merely groups other
    // services needs one as well to be found.
    for (const service* row = table; row->callback; ++row) {
        const size_t n = std::strlen(row->name);
        if (std::strncmp(name, row->name, n) != 0) continue;
        if (name[n] == '.') return service_find_func(row->services, name + n + 1);
        if (name[n] == '\0') return row;
    }
    return nullptr;
}

// The first of several equal names wins. Null means absent, which callers must tell from an empty
// value, since an empty value replaces a default.
const char* get_value_from_list(param_list list, const char* name) {
    if (!list || !name) return nullptr;
    // The name is looked at first: an odd list ends with its name slot's null.
    for (int i = 0; list[i] && list[i + 1]; i += 2)
        if (std::strcmp(list[i], name) == 0) return list[i + 1];
    return nullptr;
}

// The values are copies, so they can be replaced one by one, while the names stay borrowed from
// the service table. Free the list with service_parameters_free.
service_parameter_list* service_get_parameter_list(const service* svc) {
    const int n = parameterCount(svc);
    auto* list = static_cast<service_parameter_list*>(vx_malloc(sizeof(service_parameter_list) * (n + 1)));
    // The zeroed extra row has a null name, which is what ends each walk over the list.
    std::memset(list, 0, sizeof(service_parameter_list) * (n + 1));
    for (int i = 0; i < n; ++i) {
        const service_parameter* p = svc->parameters[i];
        list[i].type = p->type;
        list[i].name = p->name;
        list[i].value = vx_strdup(p->default_value ? p->default_value : "");
    }
    return list;
}

const char* service_get_parameter_value(const service_parameter_list* list, const char* name) {
    if (!list || !name) return "";
    for (; list->name; ++list)
        if (std::strcmp(list->name, name) == 0) return list->value ? list->value : "";
    return "";
}

int service_parameters_free(service_parameter_list* list) {
    if (!list) return 0;
    for (service_parameter_list* row = list; row->name; ++row) vx_free(row->value);
    vx_free(list);
    return 0;
}

// A "call" entry takes precedence over "json-call". Parameters missing from the input keep their
// defaults, and names the service does not declare are ignored.
json_value* service_name_value_call(param_list list, service_context* context) {
    if (!list || !context) return nullptr;
    const char* name = get_value_from_list(list, "call");
    if (!name) {
        const char* request = get_value_from_list(list, "json-call");
        return request ? service_json_call(request, context) : nullptr;
    }
    const service* svc = service_find_func(context->services, name);
    if (!svc) return nullptr;
    service_parameter_list* parameters = service_get_parameter_list(svc);
    for (service_parameter_list* row = parameters; row->name; ++row) {
        const char* given = get_value_from_list(list, row->name);
        if (given) replaceValue(row, given);
    }
    return runService(context, svc, parameters);
}

json_value* service_cli_call(int argc, char** argv, service_context* context) {
    if (argc < 1 || !argv) return nullptr;
    // The program name is skipped, so argc slots hold the other arguments and the closing null.
    // For "prog --call sum --x 2", argc is 5 and the list is "call", "sum", "x", "2", null.
    auto* list = static_cast<char**>(vx_malloc(sizeof(char*) * argc));
    int n = 0;
    for (int i = 1; i < argc; ++i) list[n++] = std::strncmp(argv[i], "--", 2) == 0 ? argv[i] + 2 : argv[i];
    list[n] = nullptr;
    json_value* reply = service_name_value_call(list, context);
    vx_free(list);
    return reply;
}

namespace {

int parameter_iter(const char* name, json_value* value, void* user) {
    auto* list = static_cast<service_parameter_list*>(user);
    for (; list->name; ++list) {
        if (std::strcmp(list->name, name) != 0) continue;
        const int type = json_get_type(value);
        const bool scalar = type == JSON_TYPE_INTEGER || type == JSON_TYPE_NUMBER || type == JSON_TYPE_BOOLEAN ||
                            type == JSON_TYPE_STRING;
        // A container or a null still counts as given: it overwrites the default with an empty
        // text.
        replaceValue(list, scalar ? json_get_string(value) : "");
        break;
    }
    return 0;
}

// Gives null when the request is not an object, has no name or names an unknown service; otherwise
// an object, even if the callback returned nothing.
json_value* service_json_call_in(json_value* request, service_context* context) {
    if (!request || json_get_type(request) != JSON_TYPE_OBJECT) return nullptr;
    json_value* name = json_object_find(request, "name");
    if (!name) return nullptr;
    const service* svc = service_find_func(context->services, json_get_string(name));
    if (!svc) return nullptr;
    service_parameter_list* parameters = service_get_parameter_list(svc);
    json_value* given = json_object_find(request, "parameters");
    if (given && json_get_type(given) == JSON_TYPE_OBJECT) json_object_iter(given, parameter_iter, parameters);
    json_value* reply = runService(context, svc, parameters);
    json_value* answer = json_object_new(2);
    // The name is copied because the caller frees the request before it returns the answer.
    json_object_add(answer, "name", json_string_new(json_get_string(name)));
    json_object_add(answer, "response", reply ? reply : json_string_new(""));
    return answer;
}

struct JsonArrayCall {
    service_context* context;
    json_value* answers;
};

// A request that yields no answer leaves no gap in the array, so two requests with one unknown
// service give one answer. Answers are to be matched by name, not by position.
int func_iter(json_value* request, void* user) {
    auto* call = static_cast<JsonArrayCall*>(user);
    if (json_value* answer = service_json_call_in(request, call->context)) json_array_add(call->answers, answer);
    return 0;
}

}  // namespace

// An array of requests gives an array, possibly empty; a single request gives an object or null.
// The caller owns the outcome.
json_value* service_json_call(const char* request, service_context* context) {
    if (!request || !context) return nullptr;
    json_value* parsed = json_parse_mem(request);
    if (!parsed) return nullptr;
    json_value* answer;
    if (json_get_type(parsed) == JSON_TYPE_ARRAY) {
        JsonArrayCall call{context, json_array_new(json_array_length(parsed))};
        json_array_iter(parsed, func_iter, &call);
        answer = call.answers;
    } else {
        answer = service_json_call_in(parsed, context);
    }
    json_value_free(parsed);
    return answer;
}

namespace {

struct CgiPairs {
    char** list;
    int at;
};

// The body's parts come last first; the pairs are laid out in the order of the body.
int cgi_call_iter(cgi_param* part, void* user) {
    auto* pairs = static_cast<CgiPairs*>(user);
    // Filling runs backwards from the end: with two parts, at starts at 4, the first part visited
    // goes to slots 2 and 3, the second to 0 and 1.
    pairs->at -= 2;
    pairs->list[pairs->at] = part->name;
    pairs->list[pairs->at + 1] = part->value;
    return 0;
}

char** get_list_from_cgifile(cgi_param* parts) {
    const int n = cgi_params_count(parts);
    auto* list = static_cast<char**>(vx_malloc(sizeof(char*) * (2 * n + 2)));
    list[2 * n] = nullptr;
    list[2 * n + 1] = nullptr;
    CgiPairs pairs{list, 2 * n};
    cgi_params_iter(parts, cgi_call_iter, &pairs);
    return list;
}

}  // namespace

json_value* service_cgi_call(service_context* context) {
    // The header goes out before the body is read, so it is sent even when the body is refused or
    // no service answers.
    std::fputs("Content-Type: text/plain\r\n\r\n", stdout);
    std::fflush(stdout);
    char* body = nullptr;
    size_t length = 0;
    if (!readBoundedBody(stdin, &body, &length)) return nullptr;
    const char* boundary = cgi_get_boundary();
    cgi_param* parts = nullptr;
    char** list;
    char* form = body;
    // A boundary means a multipart body, whose names and values live in the parts; without one the
    // body is a plain form text.
    if (*boundary) {
        parts = cgi_get_params(body, boundary, static_cast<int>(length));
        list = get_list_from_cgifile(parts);
    } else {
        if (length == 0) {
            vx_free(body);
            // An empty body falls back to the query string. It is copied because tokenizer_params
            // cuts its text in place.
            form = body = vx_strdup(cgi_get_queryString());
        }
        list = tokenizer_params(form);
    }
    // The list borrows its texts from the body or the parts, so all of them are kept until the
    // call is over.
    json_value* reply = service_name_value_call(list, context);
    vx_free(list);
    vx_free(body);
    cgi_params_free(parts);
    // With a content type the boundary is a copy of the runtime's; without one, a literal.
    if (std::getenv("CONTENT_TYPE")) vx_free(const_cast<char*>(boundary));
    return reply;
}

int service_show_parameters(const service* svc) {
    const int n = parameterCount(svc);
    for (int i = 0; i < n; ++i) {
        const service_parameter* p = svc->parameters[i];
        std::printf("\t\t(%c) %-10s - %-15s - %s\n", service_type(p->type), p->name, p->label, p->description);
        for (const service_option* o = p->options; o && o->id && o->value; ++o)
            std::printf("\t\t\t(%s) - %s\n", o->id, o->value);
    }
    return n;
}

// Prints the top level of the table; services nested in a row are not shown. Returns the number of
// rows, or -1 without a table.
int service_show_definitions(const service_context* context) {
    if (!context || !context->services) return -1;
    int n = 0;
    for (const service* row = context->services; row->name; ++row, ++n) {
        std::printf("\n\tFuncao: \"%s\" (%s)\n", row->label, row->name);
        std::printf("\tDescricao: %s\n", row->description);
        std::printf("\tParametros:\n");
        service_show_parameters(row);
    }
    std::fflush(stdout);
    return n;
}

// The list must not be null, and it ends at the first option without an id. A missing value is
// written as an empty text.
json_value* service_json_definition_options(const service_option* options) {
    json_value* array = json_array_new(4);
    for (const service_option* o = options; o->id; ++o) {
        json_value* item = json_object_new(2);
        json_object_add(item, "id", json_string_new(o->id));
        json_object_add(item, "value", json_string_new(o->value ? o->value : ""));
        json_array_add(array, item);
    }
    return array;
}

json_value* service_json_definition_parameters(const service* svc) {
    const int n = parameterCount(svc);
    json_value* array = json_array_new(n);
    for (int i = 0; i < n; ++i) {
        const service_parameter* p = svc->parameters[i];
        json_value* item = json_object_new(6);
        json_object_add(item, "name", json_string_new(p->name));
        json_object_add(item, "label", json_string_new(p->label));
        json_object_add(item, "description", json_string_new(p->description));
        // The type goes out as its number, not as the letter that service_show_parameters prints.
        json_object_add(item, "type", json_integer_new(p->type));
        // A parameter's style is itself JSON and is embedded as a value; text that does not parse
        // is left out.
        if (p->style)
            if (json_value* style = json_parse_mem(p->style)) json_object_add(item, "style", style);
        if (p->options) json_object_add(item, "options", service_json_definition_options(p->options));
        json_array_add(array, item);
    }
    return array;
}

// Calls itself for nested services, so the output follows the depth of the table. Unlike the
// lookup, it ends at a row without a name, and a row's style is passed on as plain text.
json_value* service_json_definition_services(const service* table) {
    json_value* array = json_array_new(4);
    for (const service* row = table; row->name; ++row) {
        json_value* item = json_object_new(6);
        json_object_add(item, "name", json_string_new(row->name));
        json_object_add(item, "label", json_string_new(row->label));
        json_object_add(item, "description", json_string_new(row->description));
        if (row->style) json_object_add(item, "style", json_string_new(row->style));
        if (row->parameters) json_object_add(item, "parameters", service_json_definition_parameters(row));
        // A nested table that starts with its end row is left out rather than written as an empty
        // array.
        if (row->services && row->services->name)
            json_object_add(item, "services", service_json_definition_services(row->services));
        json_array_add(array, item);
    }
    return array;
}

// The caller frees the text with vx_free in both cases. Without services it is an empty array,
// otherwise an object with the context's name and its services.
char* service_json_definition(const service_context* context) {
    if (!context || !context->services) return vx_strdup("[]");
    json_value* definition = json_object_new(2);
    json_object_add(definition, "name", json_string_new(context->name ? context->name : ""));
    json_object_add(definition, "services", service_json_definition_services(context->services));
    char* text = json_serialize(definition);
    json_value_free(definition);
    return text;
}
