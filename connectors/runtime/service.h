// Named services with documented parameters, called from the command line, from name and
// value pairs, from a JSON request or as a CGI program, and described as text or JSON.
#pragma once

#include "json.h"

struct vx_thread_list;
struct service;
struct service_context;

enum service_parameter_type {
    SERVICE_TYPE_STRING = 0,
    SERVICE_TYPE_INTEGER = 1,
    SERVICE_TYPE_NUMBER = 2,
    SERVICE_TYPE_BOOLEAN = 3,
    SERVICE_TYPE_OPTION = 4,
};

struct service_option {
    const char* id;  // null ends a table of options
    const char* value;
};

struct service_parameter {
    const char* name;  // null in the record that ends a parameter list
    const char* label;
    const char* description;
    int type;
    const char* default_value;
    const service_option* options;
    const char* style;  // JSON text
};

// One row of the list built for a call; the row whose name is null ends it.
struct service_parameter_list {
    int type;
    const char* name;  // the parameter's own text
    char* value;       // owned by the list
};

// Returns a new value the caller frees, or null when the service has no reply.
typedef json_value* (*service_function)(service_context* context, const service* self,
                                        service_parameter_list* parameters);

struct service {
    const char* name;  // null (with a null callback) ends a table
    const char* label;
    const char* description;
    const service* services;
    service_function callback;
    const service_parameter* const* parameters;
    const char* style;
};

struct service_context {
    const char* name;
    const service* services;
    vx_thread_list* lock;
};

char service_type(int type);
const service* service_find_func(const service* table, const char* name);
const char* get_value_from_list(param_list list, const char* name);
service_parameter_list* service_get_parameter_list(const service* svc);
const char* service_get_parameter_value(const service_parameter_list* list, const char* name);
int service_parameters_free(service_parameter_list* list);

json_value* service_name_value_call(param_list list, service_context* context);
json_value* service_cli_call(int argc, char** argv, service_context* context);
json_value* service_json_call(const char* request, service_context* context);
json_value* service_cgi_call(service_context* context);

int service_show_definitions(const service_context* context);
int service_show_parameters(const service* svc);
char* service_json_definition(const service_context* context);
// The definition's arrays, each a new value.
json_value* service_json_definition_services(const service* table);
json_value* service_json_definition_parameters(const service* svc);
json_value* service_json_definition_options(const service_option* options);
