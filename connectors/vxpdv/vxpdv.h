// vxpdv: one fiscal-printer command per run. The maker's library named by LIB is loaded, the
// maker recognised by the whole set of names it exports (Daruma, then Bematech, then Epson),
// and that maker's services are published through the service framework: called from the
// command line (one JSON reply on standard output), or from a web-module host through the
// handlers below. The makers' modules (vxpdv_<maker>.cpp) share what is declared here.
#pragma once

#include "json.h"
#include "service.h"
#include "tarvos.h"
#include "vx_fs.h"
#include "vx_getopt.h"
#include "vx_http.h"

#include <atomic>
#include <ctime>

constexpr const char* VXPDV_TAG = "VXPDV";
// The module's options when it runs inside the host (read from the host's working folder).
constexpr const char* VXPDV_CONF = "conf/vxpdv.ini";

// The options: LIB, PRINTER, VERBOSITY, PORTA, VELOCIDADE, help, call, json-call, FORMAS_PAGAMENTO.
extern vx_getopt_entry fi_config[];
// The log level of the program and of the makers' modules (set from VERBOSITY).
extern int fi_log_level;
// The context the services run in: "impressora fiscal", the recognised maker's table, and
// the lock the HTTP handlers hold around each call (null on the command line).
extern service_context fi_context;

// An entry point of a maker's library. The makers cast it to the function's own type.
using fi_proc = void (*)();

// One row of a maker's load table; the row whose name is null ends the table.
struct fi_func {
    fi_proc fn;  // null until loaded
    const char* name;
};

// The service table of the recognised maker, or null (LIB empty, or no maker's table loads).
const service* init_modules();
// Loads the library and fills every row; null (the rows cleared, the library unloaded) when
// it cannot be loaded or lacks a name of the table.
void* load_lib(const char* name, fi_func* table);
fi_proc fi_get_func(const fi_func* table, const char* name);
// The exported name of an entry point of the table (null when absent); at level 5 logs it
// and the call's parameters.
const char* fi_get_func_and_log(fi_proc fn, const fi_func* table, const service_parameter_list* parameters);

// The entry point of a name as the function type the caller calls it with.
template <typename F>
F fi_get_func_as(const fi_func* table, const char* name) {
    return reinterpret_cast<F>(fi_get_func(table, name));
}
template <typename F>
const char* fi_get_func_and_log(F fn, const fi_func* table, const service_parameter_list* parameters) {
    return fi_get_func_and_log(reinterpret_cast<fi_proc>(fn), table, parameters);
}

// The reply {"sucess": 0|1, "return": code}; fi_get_retorno sets "sucess" for code 1.
json_value* fi_make_json_response(int code, int success);
json_value* fi_get_retorno(int code);

// The printer cannot be reached: the message goes to standard error and, with the tag (null
// for none), to the log. A console program has nobody to close a message box for it.
void fi_falha_comunicacao(const char* tag);

// Texts of a call's parameter list, changed in place: cut to at most max characters; every
// character whose code read as a signed byte is 31 or less (control characters and every byte
// from 128 up) made a blank.
void fi_cut_text(char* text, int max);
void fi_blank_control_chars(char* text);

// Payment methods: the table of the parameter indice_pag ("1" Dinheiro ... "9" a maior).
extern const service_option forma_pagamento_options[];
// The name for an index text; "Outros" for an index the table lacks.
const char* fi_get_forma_pagamento(const char* index);
// The printer's position (from 1) of that name in FORMAS_PAGAMENTO; 1 when absent.
int fi_get_indice_forma_pagamento(const char* index);

// The shared parameter lists of the makers' services (each ends with end_params).
extern const service_parameter end_params;
extern const service_parameter* const porta_params[];
extern const service_parameter* const consumidor_params[];
extern const service_parameter* const vende_item_params[];
extern const service_parameter* const forma_pagamento_params[];
extern const service_parameter* const fecha_cupom_params[];
extern const service_parameter* const cancela_item_params[];
extern const service_parameter* const sangria_params[];
extern const service_parameter* const operador_params[];
extern const service_parameter* const reducaoz_params[];
extern const service_parameter* const config_forma_pagamento_params[];

// The makers' modules: library name -> their service table, or null.
const service* get_daruma_services(const char* lib);
const service* get_bematech_services(const char* lib);
const service* get_epson_services(const char* lib);

// Sleeps a second at a time while the state word is 2; then 0.
int fi_run(std::atomic<int>* state);

// Raw text to the printer: print_paralela writes to the device named by PRINTER (bytes
// written, -1 when it cannot be opened); print_serial to the first of /dev/ttyS0..9 that
// opens, kept for later calls (0, -1 when none opens, -3 when the write fails).
int print_paralela(const char* text);
int print_serial(const char* text);
// The serial device names as a printf pattern with one %d (null: "/dev/ttyS%d"); closes the
// port kept so far.
void fi_serial_pattern(const char* pattern);

// The program.
int vxpdv_main(int argc, char** argv);

// HTTP handlers for the web-module host. call_FI_base runs the call of the request's pairs
// (body, else query) under the context's lock: 1 for a reply that succeeded (or one without
// "sucess"), else 0; *output is a new 4096-byte text the caller frees.
int call_FI_base(vx_http* request, char** output);
int call_FI(tarvos_module* module, vx_http* request, void* user);
int call_FIJS(tarvos_module* module, vx_http* request, void* user);
int call_NF(tarvos_module* module, vx_http* request, void* user);
int call_FI_send_RespHeaders(int socket, int length);

// The module "vxpdv" of the host: reads VXPDV_CONF into fi_config, recognises the maker and
// defines the handlers; 1 (nothing defined) without a maker.
int vxpdv_tarvos_init(tarvos_module* module);
// Defines call_FI, call_FIJS (flag 0) and call_NF (flag 1) over fi_context, whose lock it makes.
int vxpdv_define_funcs(tarvos_module* module);
// Frees the context's lock; 0.
int vxpdv_tarvos_finalize(tarvos_module* module);

// Old-file cleanup.
typedef void (*delete_callback)(const char* folder, const char* name, void* user_data);

struct delete_context {
    const char* prefix;  // "" matches every name
    const char* suffix;  // "" matches every name
    int min_age_days;
    int recursive;
    int count;  // deleted so far, sub-folders included
    delete_callback callback;
    void* user_data;
};

// Deletes the files of the folder (and of its sub-folders when recursive) whose names begin
// with prefix and end with suffix and that are at least min_age_days whole days old: the
// number deleted; -1 when prefix and suffix are both empty, -2 when the folder cannot be opened.
int execute_delete(const char* folder, const char* prefix, const char* suffix, int min_age_days, int recursive,
                   delete_callback callback, void* user_data);
int execute_delete_in(const char* folder, delete_context* context);
int delete_fs(fs_dir* dir, fs_file* entry, void* context);
// Creation times of the newest and oldest matching files (0 and now when none); 1 when the
// folder cannot be opened.
int delete_get_new_old(const char* folder, const char* prefix, const char* suffix, time_t* newest, time_t* oldest);
