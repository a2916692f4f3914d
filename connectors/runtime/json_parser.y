/* The runtime's JSON grammar. Its value stack holds the values under construction, so an
   error frees every part built so far; it starts at 200 entries and doubles up to 10,000. */
%require "3.8"
%define api.pure full
%define api.prefix {json_yy}
%define parse.error custom
%param {void* scanner}
%parse-param {json_parse_context* ctx}

%code requires {
#include "json.h"
struct json_parse_context;
struct json_property {
    char* key;
    json_value* value;
};
}

%code provides {
int json_yylex(JSON_YYSTYPE* value, void* scanner);
int json_parse_line(void* scanner);
}

%code {
#include "json_parse.h"
#include "vx_log.h"

static void json_yyerror(void* scanner, json_parse_context* ctx, const char* message) {
    if (!ctx->quiet) std::fprintf(stderr, "%d - %s\n", json_parse_line(scanner), message);
}
}

%union {
    char* text;
    json_value* value;
    json_property property;
}

%token <text> JSON_INTEGER JSON_NUMBER JSON_BOOLEAN JSON_STRING JSON_NULL
%token '{' '}' ',' ':' '[' ']'
%type <value> value primitive object properties array elements
%type <property> property

%destructor { json_text_free($$); } <text>
%destructor { json_value_free($$); } <value>
%destructor { json_text_free($$.key); json_value_free($$.value); } <property>

%%

input: value { ctx->result = $1; }
     ;

value: primitive
     | object
     | array
     ;

primitive: JSON_INTEGER { $$ = json_scalar_take(JSON_TYPE_INTEGER, $1); }
         | JSON_NUMBER  { $$ = json_scalar_take(JSON_TYPE_NUMBER, $1); }
         | JSON_BOOLEAN { $$ = json_scalar_take(JSON_TYPE_BOOLEAN, $1); }
         | JSON_STRING  { $$ = json_scalar_take(JSON_TYPE_STRING, $1); }
         | JSON_NULL    { $$ = json_scalar_take(JSON_TYPE_NULL, $1); }
         ;

object: '{' properties '}' { $$ = $2; json_object_merge_repeated($$); }
      | '{' '}' { $$ = json_object_new(2); }
      ;

properties: property { $$ = json_object_new(2); json_object_append_owned($$, $1.key, $1.value); }
          | properties ',' property { $$ = $1; json_object_append_owned($$, $3.key, $3.value); }
          ;

property: JSON_STRING ':' value { $$.key = $1; $$.value = $3; }
        ;

array: '[' elements ']' { $$ = $2; }
     ;

elements: %empty { $$ = json_array_new(2); }
        | value { $$ = json_array_new(2); json_array_add($$, $1); }
        | elements ',' value { $$ = $1; json_array_add($$, $3); }
        ;

%%

/* The offending token, then the expected ones when there are at most four. */
static const char* json_token_name(yysymbol_kind_t kind) {
    if (kind == YYSYMBOL_YYEOF) return "$end";
    if (kind == YYSYMBOL_YYUNDEF) return "$undefined";
    return yysymbol_name(kind);
}

static int yyreport_syntax_error(const yypcontext_t* context, void* scanner, json_parse_context* ctx) {
    if (ctx->quiet) return 0;
    char message[256];
    int n = std::snprintf(message, sizeof message, "syntax error, unexpected %s",
                          json_token_name(yypcontext_token(context)));
    yysymbol_kind_t expected[4];
    const int count = yypcontext_expected_tokens(context, expected, 4);
    for (int i = 0; i < count && n < static_cast<int>(sizeof message); ++i)
        n += std::snprintf(message + n, sizeof message - n, i == 0 ? ", expecting %s" : " or %s",
                           json_token_name(expected[i]));
    std::fprintf(stderr, "%d - %s\n", json_parse_line(scanner), message);
    return 0;
}
