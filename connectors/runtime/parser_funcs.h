// Formatting functions of the template-driven file parser: each edits an extracted value in
// place, never past the room of its buffer.
#pragma once

#include "json.h"

// value: the text to edit; room: the characters it may hold (its zero byte not counted).
// The other arguments may be null; the delimited path hands the field definition as token.
typedef void (*parser_func)(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                            json_value* source, json_value* token, json_value* params);

struct parser_func_row {
    const char* definition;  // JSON object, single quotes
    parser_func func;
};

struct parser_module {
    char name[128];
    json_value* (*init)();
    void (*finalize)();
    json_value* funcs;  // compiled definitions
    parser_module* next;
};

int parser_init_modules();
int parser_finalize_modules();
// The installed modules; null while none is.
parser_module* parser_modules();
parser_module* parser_module_new(const char* name);
json_value* parser_module_func_init();
void parser_module_func_finalize();
json_value* parser_compile_json_funcs(const parser_func_row* table);
parser_func parser_getFunc(int id);
char* show_json_funcs(parser_module* modules);

const char* param_get_value(json_value* params, const char* name);
int core_purge_spaces(char* text);
int parser_get_lines(char* text, char*** lines);
void parser_lines_free(char** lines);

void parser_trim(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                 json_value* source, json_value* token, json_value* params);
void parser_date(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                 json_value* source, json_value* token, json_value* params);
void parser_currency(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                     json_value* source, json_value* token, json_value* params);
void parser_integer(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                    json_value* source, json_value* token, json_value* params);
void parser_primeira(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                     json_value* source, json_value* token, json_value* params);
void parser_retira_acentos(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                           json_value* source, json_value* token, json_value* params);
void parser_prefixo_sufixo(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                           json_value* source, json_value* token, json_value* params);
void parser_substring(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                      json_value* source, json_value* token, json_value* params);
void parser_purge_spaces(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                         json_value* source, json_value* token, json_value* params);
void parser_se(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
               json_value* source, json_value* token, json_value* params);
