// Command files between the reader supervisor and the device programs, the supervisor's
// liveness probe, and the supervisor's core: the reader list from the web system, one
// driver program per reader, suspension and the readers' status list.
#pragma once

#include "acesso.h"
#include "vx_http.h"
#include "vx_process.h"

#include <mutex>

struct vxa_file_handler {
    const char* prefixo;
    const char* sufixo;
    int (*handler)(vxa_reader* reader, json_value* valor, void* argumento);
};

// Used by the device programs.
int vxa_check_module_alive(const char* port);
int vxa_process_files(vxa_reader* reader, const char* folder, const vxa_file_handler* handlers, void* argument);

// The supervisor's state: one per host process.
struct vxa_supervisor {
    vx_getopt_entry* options;
    process_context* context;
    time_t last_refresh;
    int alive;
    char program_folder[4096];
};
vxa_supervisor* vxa_supervisor_get();
// Takes the option table (pages already prefixed) and the folder whose "bin" holds the
// drivers (null: the folder of the running program); makes the process context.
int vxa_supervisor_start(vx_getopt_entry* options, const char* program_folder);
// Stops every driver and frees the context.
void vxa_supervisor_stop();

int start_callback(process* entry, void* user);
int end_callback(process* entry, void* user);
int idle_callback(process_context* context);
int log_callback(const char* text);
int logerr_callback(const char* text);

json_value* json_configure();
json_value* vxa_get_jsondb(process_context* context);
int make_request_db(process_context* context, char* buffer);
int config_leitores(json_value* array);
int json_leitores_iter(json_value* reader, int* counter);
int save_json_conf(json_value* reader, param_list params);
int get_jsonfile_name(char* buffer, const char* format, param_list params, unsigned discriminator);
constexpr const char* VXA_LIST_FILE = "log/list_%d_%04d%02d%02d_%02d%02d%02d_%X.json";
constexpr const char* VXA_BIO_FILE = "log/bio_%d_%04d%02d%02d_%02d%02d%02d_%X.json";
constexpr const char* VXA_CMD_FILE = "log/cmd_%d_%04d%02d%02d_%02d%02d%02d_%X.json";
// Writes the text to a new command file of the reader named by the format (name: 128 bytes,
// the file's name); false, logged, when it cannot be written.
bool vxa_save_command(param_list params, const char* format, const char* text, char* name);

// The options of conf/acesso.ini that the supervisor passes to every driver it starts, after
// the reader's own arguments.
constexpr const char* VXA_DRIVER_OPTIONS[] = {"ONLINE", "OFFLINE", "READER_TIMEOUT", "AFDPATH",
                                              "NRO",    "RECHOST", "RECPORT",        "RECPATH"};

int add_update_reader(param_list params);
process* get_reader(param_list params);
int diff_reader(param_list a, param_list b);
char** make_args(param_list params);
int free_args(char** list);
const char* get_model(param_list params);
const char* get_model_by_name(const char* name);
const char* get_model_by_port(const char* port);
int get_timediff(int nro);
// The readers' status objects, a suspended one "EM MANUTENCAO": {"itens":[...]}.
json_value* make_list_readers(process_context* context);
// Held around every use of the process context: the supervisor's loop and the host's page
// threads share it. Recursive: the supervisor's functions take it again inside.
std::recursive_mutex& vxa_supervisor_mutex();
// The managed reader named by the request's index-th query value "l" (else "cod") as its
// code and "nro" as its number; null when none. Call with the lock held.
process* get_reader_from_web(const vx_http* request, int index);
// Suspends or resumes the managed reader of that code (else number); the entry or null.
process* vxa_suspend_reader(const char* codigo, const char* nro);
process* vxa_resume_reader(const char* codigo, const char* nro);
// The same for an entry already found (null: nothing); the entry.
process* vxa_suspend(process* entry);
process* vxa_resume(process* entry);
// The bio command text of send_template: [{"nro":id,"template":template}].
char* make_json_template(const char* templ, const char* id);

constexpr int VXA_SUSPENSO = 3;
