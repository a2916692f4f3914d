// Entry points of the JSON parser and its input: every byte reaches the scanner, which reads
// the escapes inside strings.
#include "json_parse.h"

#include "json_parser.hpp"
#include "vx_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int json_yylex_destroy(void* scanner);

namespace {

inline int memNext(json_input_source* s) {
    const unsigned char c = static_cast<unsigned char>(s->text[s->position]);
    if (c == 0) return -1;
    ++s->position;
    return c;
}

inline int streamNext(json_input_source* s) {
    const int c = getc_unlocked(s->stream);
    return c == EOF ? -1 : c;
}

}  // namespace

json_value* json_parse_context_run(json_parse_context* context) {
    void* scanner = nullptr;
    if (lex_init(context, &scanner) != 0) return nullptr;
    const int failed = json_yyparse(scanner, context);
    json_yylex_destroy(scanner);
    if (failed) {
        // A whole value followed by more than the end.
        json_value_free(context->result);
        return nullptr;
    }
    return context->result;
}

int json_mem_next_char(json_input_source* source) { return memNext(source); }
int json_fd_next_char(json_input_source* source) { return streamNext(source); }

// Fills the scanner's buffer; the characters are those the source's function gives one by one.
int json_input(char* buffer, int max, json_parse_context* context) {
    json_input_source* s = &context->input;
    ++context->reads;
    int n = 0;
    if (s->next_char == json_mem_next_char) {
        const char* from = s->text + s->position;
        const size_t len = strnlen(from, static_cast<size_t>(max));
        std::memcpy(buffer, from, len);
        s->position += static_cast<int>(len);
        n = static_cast<int>(len);
    } else if (s->next_char == json_fd_next_char) {
        // As much as the scanner has room for: it asks again only when a token fills its buffer.
        n = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(max), s->stream));
    } else {
        while (n < max) {
            const int c = s->next_char(s);
            if (c < 0) break;
            buffer[n++] = static_cast<char>(c);
        }
    }
    return n;
}

json_value* json_parse_mem(const char* text) {
    if (!text) return nullptr;
    json_parse_context context{};
    context.input.next_char = json_mem_next_char;
    context.input.text = text;
    return json_parse_context_run(&context);
}

json_value* json_parse_mem_quiet(const char* text) {
    if (!text) return nullptr;
    json_parse_context context{};
    context.input.next_char = json_mem_next_char;
    context.input.text = text;
    context.quiet = true;
    return json_parse_context_run(&context);
}

json_value* json_parse_file(FILE* stream) {
    if (!stream) return nullptr;
    json_parse_context context{};
    context.input.next_char = json_fd_next_char;
    context.input.stream = stream;
    return json_parse_context_run(&context);
}
