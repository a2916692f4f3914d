// Fixed-width lines from a JSON array of records under a JSON layout, as a service.
#pragma once

#include "service.h"

// The lines, each ending in CR LF, as a new text (vx_free); empty when the call gives none.
char* json2fixo(const char* config, const char* data);
json_value* execute_json2fixo(service_context* context, const service* self, service_parameter_list* parameters);

// The first line layout that applies to the record, or null.
json_value* get_config(json_value* record, json_value* config);
int get_config_iter(json_value* config, void* user);
int check_keys_iter(json_value* key, void* user);
int data_iter(json_value* record, void* user);
int make_line_iter(json_value* field, void* user);
int string_iter(json_value* element, void* user);
int string_line_iter(json_value* field, void* user);
// The reply written to the standard output in the joined form.
int out_iter(json_value* element, void* user);
int out_line_iter(json_value* field, void* user);
