// Between the JSON scanner, grammar and entry points.
#pragma once

#include "json.h"

#include <cstdio>

struct json_parse_context {
    json_value* result;
    json_input_source input;
    // No syntax error on the standard error stream (a log that only looks whether a text is JSON).
    bool quiet;
    // Times the scanner asked for input.
    int reads;
};

// Parses what the context's input gives; the entry points fill a context and call it.
json_value* json_parse_context_run(json_parse_context* context);

// The scanner's read hook: fills up to max filtered characters; 0 at the end.
int json_input(char* buffer, int max, json_parse_context* context);
int lex_init(json_parse_context* context, void** scanner);
