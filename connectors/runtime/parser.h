// The template-driven file parser: fixed-width files (bank return files) and CSV files
// become JSON documents of globals, records and exceptions.
#pragma once

#include "json.h"

#include <cstdio>

json_value* parser_process(json_value* tmpl, const char* text, int length);
char* fixo2json(const char* tmpl_text, const char* data);

json_value* parser_csv2json_in(const char* text, char separator);
json_value* parser_csv2json(const char* text, char separator, json_value* tmpl);
char* csv2json(const char* csv, char separator, const char* tmpl_text);
int json_result_add_fields(json_value* document, json_value* rows, const char* key);
char* result_add_fields(const char* document_text, const char* csv, char separator, const char* key);
char* csv2json_generate_template(json_value* rows);

// Reads the whole stream into a new text without a leading UTF-8 mark; its length, or -1.
int vx_get_content(FILE* stream, char** out);
