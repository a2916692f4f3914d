// Form and query texts: percent decoding and the split into name and value pairs.
#pragma once

#include "json.h"

// Decodes in place and returns the text.
char* query_decode(char* text);
// A new array over the text, which it cuts in place; ends with two nulls. The caller frees
// the array (vx_free); its texts belong to the text.
param_list tokenizer_params(char* text);
