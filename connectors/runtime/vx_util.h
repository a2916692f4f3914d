// Small containers and text helpers of the connector runtime. None of them locks.
#pragma once

#include <cstdint>

struct vx_slist {
    void* data;
    vx_slist* next;
};

vx_slist* vx_slist_append(vx_slist* list, void* data);
vx_slist* vx_slist_prepend(vx_slist* list, void* data);
int vx_slist_length(const vx_slist* list);
vx_slist* vx_slist_remove_data(vx_slist* list, void* data);
vx_slist* vx_slist_remove_all(vx_slist* list);
vx_slist* vx_slist_sort(vx_slist* list, int (*compare)(const void* a, const void* b));

struct vetor {
    int capacity;
    int length;
    void** items;
};

vetor* vetor_new();
void vetor_free(vetor* v);
int vetor_push(vetor* v, void* item);
void* vetor_pop(vetor* v);
void* vetor_get_index(const vetor* v, int index);
void* vetor_remove_index(vetor* v, int index);
int vetor_remove(vetor* v, void* item);
int vetor_remove_all(vetor* v);
int vetor_prepend(vetor* v, void* item);
int vetor_insert(vetor* v, int index, void* item);
int vetor_length(const vetor* v);
int vetor_iter(vetor* v, int (*function)(vetor* v, int index, void* item, void* user), void* user);
int vetor_resize(vetor* v);

// Growable text.
struct string {
    int capacity;
    int length;
    char* text;
};

string* string_new(const char* text);
int string_append(string* s, const char* text);
// The same with the length of the text given (the text need not end there).
int string_append_len(string* s, const char* text, int n);
int string_prepend(string* s, const char* text);
char* string_get_text(const string* s);
void string_free(string* s);
int string_resize(string* s, int n);
void string_init(string* s, const char* text);

int tokenizer(char separator, char* text, char** fields, int max);
uint64_t vx_atoll(const char* text);
unsigned char* hex2bin(const char* text);
// The value of one hexadecimal digit (either case); -1 for any other character.
int vx_hex_value(char c);
int vx_encode(const char* text, char* out);
int isNumber(const char* text);
// The number of a length header's value: digits, then only blanks or line ends; -1 for any
// other text or a number above `max`.
long long vx_length_text(const char* text, long long max);

// A query result as rows of value texts.
struct vx_db_result {
    int nfields;
    char** fields;
    vx_slist* rows;
    void* blocks[4];
};

const char* vx_db_get_value(const vx_db_result* result, int row, const char* field);
int vx_db_free_result(vx_db_result* result);
