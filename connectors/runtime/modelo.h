// The record template engine: "$name" markers of a text model (a mailing's HTML body) are
// filled with the members of parsed records.
#pragma once

#include "json.h"

#include <cstdio>

bool isValidChar(int c);
// The next marker from *position (the model's start when it is null): a new text with its
// name, *position moved past the name; null when no marker is left.
char* next_field(const char* model, const char** position);
// The text of the first matching member of the second object, else of the first; null if none.
const char* find_value(json_value* first, json_value* second, const char* name);
char* process_model(json_value* first, json_value* second, const char* model);
char* processa_dados_modelo(const char* first, const char* second, const char* model);
void print_interval(FILE* stream, const char* from, const char* to);
// One record's file: the record first, then the globals; values HTML-escaped.
void process_record(FILE* stream, const char* model, json_value* record, json_value* globals);
int process_result(const char* model, FILE* document, const char* folder);
bool check_duplicatation(json_value* sources, const char* name);
json_value* template_init();
void generate_template(const char* model);
