// A CGI program's request (environment, standard input, multipart body), whole streams
// read into memory, multipart replies read from a socket, and base64.
#pragma once

#include <cstdio>

struct cgi_param {
    int length;
    char* name;
    char* value;
    char* filename;
    cgi_param* next;
};

int cgi_get_content(FILE* stream, char** out);
const char* cgi_get_queryString();
int cgi_get_contentLength();
char* line_get_boundary(const char* text);
const char* cgi_get_boundary();

cgi_param* cgi_get_params(const char* body, const char* boundary, int length);
void cgi_params_free(cgi_param* list);
cgi_param* cgi_get_param(cgi_param* list, const char* name);
int cgi_params_count(const cgi_param* list);
int cgi_params_iter(cgi_param* list, int (*function)(cgi_param* param, void* data), void* data);
cgi_param* cgi_param_new(const char* name, const char* filename);
char* cgi_getParam(const char* text, const char* key, int limit);
int cgi_getStartData(const char* text, int from, int limit);
int cgi_getEndData(const char* text, int from, int limit, const char* boundary);
int cgi_getParamValue(const char* text, int from, int limit, const char* boundary, int* start, int* end);

typedef int (*cgi_stream_function)(char* data, int length, void* user);
void cgi_stream(const char* host, const char* port, const char* path, cgi_stream_function function, void* data);
void cgi_stream_auth(const char* host, const char* port, const char* path, cgi_stream_function function, void* data,
                     const char* user, const char* password);
void cgi_stream_recv(char* line, int sock, cgi_stream_function function, void* data);
// Header names are matched in any case, blanks after the colon skipped; a Content-Length or
// Content-Type with a blank before its colon ends the stream (-2 from subheader_content_length,
// as when the connection ends).
int subheader_content_length(int sock, char* line);
int get_content_part(int sock, const char* boundary, int boundary_length, char** data);

int base64_get_encodedLen(int n);
int base64_encode(const unsigned char* data, int length, char** out);
