/* The data-exchange interface that libqeln.so exports for programs written in C or any
 * language with a C call: connections on pages of the web system, form fields, posts whose
 * JSON replies come back as tables, tables built by the caller, fixed-width bank files read
 * through a template and sent whole.
 *
 * Handles are opaque. Texts are 8-bit and NUL-terminated; a text a function returns belongs
 * to its handle (to the library for qeln_version) and lives until the handle is closed or
 * the value replaced. Integers are 32-bit. */
#ifndef QELN_H
#define QELN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct conn conn;
typedef struct result result;
typedef struct cnab_handle cnab_handle;
typedef struct json_value json_value;
typedef char** param_list;

const char* qeln_version(void);

conn* conn_create(const char* host, const char* port, const char* path);
conn* conn_create_url(const char* url_text);
int conn_addParam(conn* c, const char* name, const char* value);
result* conn_getData(conn* c);
result* conn_sendData(conn* c, result* r);
void conn_close(conn* c);

result* result_new(void);
result* result_new_json(json_value* value);
result* result_importCSV(const char* path, char separator);
int result_column_add(result* r, const char* name);
void result_row_add(result* r);
void result_row_set_value(result* r, const char* name, const char* value);
int result_count(result* r);
int result_getFieldCount(result* r);
const char* result_getFieldName(result* r, int index);
int result_getFieldIndex(result* r, const char* name);
const char* result_getValue(result* r, int row, int field);
const char* result_getErrParam(result* r, const char* name);
int result_close(result* r);

const char* qeln_getParam(param_list list, const char* name);

cnab_handle* cnab_importFile(const char* data_path, const char* template_path);
int cnab_addMailing(cnab_handle* h, const char* csv_path, char separator, const char* key);
result* cnab_getRecords(cnab_handle* h);
int cnab_getGlobalCount(cnab_handle* h);
const char* cnab_getGlobalName(cnab_handle* h, int index);
const char* cnab_getGlobalValue(cnab_handle* h, int index);
int conn_sendCNAB(conn* c, cnab_handle* h);
int conn_sendCNAB_background(conn* c, cnab_handle* h);
int cnab_getSendingState(conn* c, cnab_handle* h);
const char* cnab_getResponseParam(cnab_handle* h, const char* name);
void cnab_close(cnab_handle* h);

#ifdef __cplusplus
}
#endif

#endif
