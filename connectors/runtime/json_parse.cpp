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

constexpr size_t kBlock = 65536;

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

json_value* parse(json_parse_context* context) {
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

}  // namespace

int json_mem_next_char(json_input_source* source) { return memNext(source); }
int json_fd_next_char(json_input_source* source) { return streamNext(source); }

// Fills a block at a time; the characters are those the source's function gives one by one.
int json_input(char* buffer, int max, json_parse_context* context) {
    json_input_source* s = &context->input;
    int n = 0;
    if (s->next_char == json_mem_next_char) {
        const char* from = s->text + s->position;
        const size_t len = strnlen(from, static_cast<size_t>(max));
        std::memcpy(buffer, from, len);
        s->position += static_cast<int>(len);
        n = static_cast<int>(len);
    } else if (s->next_char == json_fd_next_char) {
        auto fill = [context]() {
            if (context->blockPosition < context->blockLength) return true;
            context->blockLength = std::fread(context->block, 1, kBlock, context->input.stream);
            context->blockPosition = 0;
            return context->blockLength > 0;
        };
        while (n < max && fill()) {
            const size_t take = std::min(context->blockLength - context->blockPosition, static_cast<size_t>(max - n));
            std::memcpy(buffer + n, context->block + context->blockPosition, take);
            n += static_cast<int>(take);
            context->blockPosition += take;
        }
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
    return parse(&context);
}

json_value* json_parse_mem_quiet(const char* text) {
    if (!text) return nullptr;
    json_parse_context context{};
    context.input.next_char = json_mem_next_char;
    context.input.text = text;
    context.quiet = true;
    return parse(&context);
}

json_value* json_parse_file(FILE* stream) {
    if (!stream) return nullptr;
    json_parse_context context{};
    context.input.next_char = json_fd_next_char;
    context.input.stream = stream;
    context.block = static_cast<char*>(std::malloc(kBlock));
    json_value* v = parse(&context);
    std::free(context.block);
    return v;
}
