// The records behind the handles of qeln.h, and the functions of the data-exchange interface
// that only the runtime calls (the record store, the reader callbacks, the module host).
#pragma once

#include "json.h"
#include "qeln.h"
#include "url.h"
#include "vx_thread.h"

// Posts of a conn made without host go here.
constexpr const char* QELN_DEFAULT_HOST = "localhost";
constexpr int QELN_MAX_FIELDS = 128;
// result_row_add pre-fills this many columns.
constexpr int QELN_ROW_PREFILL = 64;

struct conn {
    url* address;  // the posting address
    char host[128];
    char port[8];
    char path[128];
    json_value* fields;  // object of string members, in order of first addition
    vx_thread_list* background;
    void* database;  // the record store's handle; null elsewhere
};

struct result {
    json_value* rows;
    int field_count;
    int row_count;
    const char* field_names[QELN_MAX_FIELDS];
    json_value* columns;
    json_value* current_row;
};

struct cnab_background {
    conn* target;
    cnab_handle* handle;
    vx_thread* thread;
};

struct cnab_handle {
    json_value* data;
    result* records;
    int global_count;
    const char* global_names[QELN_MAX_FIELDS];
    json_value* reply;
    cnab_background background;
    int id;  // the handle's background send in the conn's thread list
};

void qeln_make_version_string(char* buffer);
// A scalar's text; the empty text for containers, nulls and absent values.
const char* qeln_value_text(const json_value* v);
// The first QELN_MAX_FIELDS member names of an object (pointers into it); their count.
int qeln_member_names(json_value* object, const char** names);
int qeln_findKey(param_list list, const char* name);
int qeln_setParam(param_list list, const char* name, const char* value);
// The conn's fields as name, value, ..., null (texts borrowed from the conn), with room for
// `extra` more pairs before the null. Free the array with vx_free.
char** qeln_flatten_fields(conn* c, int extra);
result* conn_getData_CSV(conn* c, char separator);
cnab_handle* cnab_new(json_value* data);
int th_sendCNAB(std::atomic<int>* state, int id, void* block);
int conn_sendCNAB_in_progress(void* data, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                              curl_off_t ulnow);
