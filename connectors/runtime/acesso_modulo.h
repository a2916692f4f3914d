// The reader supervisor as a web module of the tarvos host: its entry and exit functions,
// its main loop on a thread of its own and its pages (reached only through the host's login).
#pragma once

#include "tarvos.h"

#include <atomic>

constexpr const char* VXA_CONF = "conf/acesso.ini";

// Reads conf/acesso.ini into acesso_config, makes the supervisor and its pages, and starts
// its loop; 0, or 1 when the configuration cannot be read.
int vx_tarvos_init(tarvos_module* module);
// Ends the loop and waits for it, then stops the drivers; 0.
int vx_tarvos_finalize();
// The folder whose "bin" holds the drivers (null: the running program's folder).
void vx_tarvos_set_program_folder(const char* folder);

// The supervisor's loop: the drivers watched, the reader list refreshed, until finalize.
int run_client(std::atomic<int>* state, int id, void* data);

// Pages; user is the process context.
int send_template(tarvos_module* module, vx_http* request, void* user);
int set_suspend(tarvos_module* module, vx_http* request, void* user);
int set_resume(tarvos_module* module, vx_http* request, void* user);
int web_list_readers2(tarvos_module* module, vx_http* request, void* user);
int web_list_readers3(tarvos_module* module, vx_http* request, void* user);
