// The runtime's JSON tree: scalars keep the text they were written with, containers keep
// insertion order, and the serializer writes compact text, its strings escaped as RFC 8259 asks.
#pragma once

#include <cstdio>

enum json_type {
    JSON_TYPE_INTEGER = 0,
    JSON_TYPE_NUMBER = 1,
    JSON_TYPE_BOOLEAN = 2,
    JSON_TYPE_STRING = 3,
    JSON_TYPE_ARRAY = 4,
    JSON_TYPE_OBJECT = 5,
    JSON_TYPE_NULL = 6,
    JSON_TYPE_POINTER = 7,
};

struct json_value;

struct json_member {
    char* name;
    json_value* value;
};

// Name look-up table of a large object, beside its members.
struct json_index;

struct json_value {
    int type;
    void* data;  // the text, the pointer of a POINTER, or the item vector of a container
    int length;
    int capacity;
    json_index* index;
};

// A null-terminated array of texts: name, value, name, value, ...
typedef char** param_list;

json_value* json_value_new(int type, const void* data);
json_value* json_integer_new(int n);
json_value* json_number_new(double n);
json_value* json_string_new(const char* text);
json_value* json_array_new(int capacity);
json_value* json_object_new(int capacity);
json_value* json_object_new_list(param_list list);
json_value* json_clone(json_value* value);

int json_array_add(json_value* array, json_value* value);
int json_object_add(json_value* object, const char* name, json_value* value);
int json_object_remove(json_value* object, const char* name);
int json_value_free(json_value* value);

int json_get_type(const json_value* value);
int json_get_int(const json_value* value);
double json_get_double(const json_value* value);
int json_get_boolean(const json_value* value);
const char* json_get_string(const json_value* value);
json_value* json_object_find(json_value* object, const char* name);
json_value* json_array_index(const json_value* array, int index);
int json_array_length(const json_value* value);
int json_object_length(const json_value* value);
int json_object_iter(json_value* object, int (*fn)(const char* name, json_value* value, void* user), void* user);
int json_array_iter(json_value* array, int (*fn)(json_value* value, void* user), void* user);

char* json_serialize(json_value* value);
// The serializer writes UTF-8; a device takes single bytes. Rewrites the text in place as
// CP1252: each UTF-8 character as its byte, "?" for one CP1252 lacks, any other byte as it is.
// Returns the new length.
int json_text_to_cp1252(char* text);
int json_serialize_file(json_value* value, const char* path);
void json_show_value(const json_value* value);
const char* json_type2txt(int type);
// Doubles the caller's buffer when the text plus the addition would reach half of it.
char* json_serialize_realloc(char* buffer, int* capacity, int addition);

int json_make_list_param(json_value* object, param_list list);
const char* json_get_list_param(param_list list, const char* name);

// Parser.
json_value* json_parse_mem(const char* text);
// The same without the syntax error on the standard error stream: for a text that may not be JSON.
json_value* json_parse_mem_quiet(const char* text);
json_value* json_parse_file(FILE* stream);

// Where the scanner's characters come from.
struct json_input_source {
    int (*next_char)(json_input_source* source);
    const char* text;
    int position;
    FILE* stream;
};
int json_mem_next_char(json_input_source* source);
int json_fd_next_char(json_input_source* source);
// Rewrites a string token (quotes included) in place, its escapes decoded (\uXXXX as UTF-8);
// returns the length of its value.
int clean_string(char* token);

// Inside the runtime. A text block with room for a value record before it: the parser's
// scalars live in one block with their record, and member names are kept in such blocks.
char* json_text_block(const char* text, int n);
void json_text_free(char* text);
// Adds a member whose name (a text block) the object takes over.
int json_object_add_owned(json_value* object, char* name, json_value* value);
// The parser's way: members appended as they come, whatever their names, then, once the object
// is complete, each repeated name's last value put in the place of its first member (as adding
// them one by one does) with a single pass over the names.
int json_object_append_owned(json_value* object, char* name, json_value* value);
void json_object_merge_repeated(json_value* object);
// A scalar made in the record room of a text block.
json_value* json_scalar_take(int type, char* text);
