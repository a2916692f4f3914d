// Between the JSON scanner, grammar and entry points.
#pragma once

#include "json.h"

#include <cstdio>

struct json_parse_context {
    json_value* result;
    json_input_source input;
    // A stream is read ahead in blocks: the parse reads it to its end anyway.
    char* block;
    size_t blockLength;
    size_t blockPosition;
    // No syntax error on the standard error stream (a log that only looks whether a text is JSON).
    bool quiet;
};

// The scanner's read hook: fills up to max filtered characters; 0 at the end.
int json_input(char* buffer, int max, json_parse_context* context);
int lex_init(json_parse_context* context, void** scanner);
