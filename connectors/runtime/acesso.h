// The reader agent that the time-clock programs share: the reader record and what the device
// programs hand it, the option table, the status file, event posts to the web system, the
// offline backlog, the callbacks, the AFD file, the NSR file and the record store.
#pragma once

#include "json.h"
#include "vx_getopt.h"
#include "vx_util.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct vxa_evento {
    char cartao[28];  // badge number in decimal digits
    int32_t estado;   // device state of the event; only logged
    int32_t sentido;  // 0 entry, 1 exit, other values undetermined
    uint32_t tipo_leitura;  // 4: `canal` holds the channel
    uint8_t canal;
    uint8_t dia, mes, ano, hora, minuto, segundo;  // ano in two digits
    // The state a kelmo frame carries where the year goes (100 to 127; 127: a read waiting for
    // a decision, or a stored event not carried out), the year then taken from the host's
    // clock; 0 when the frame held the year.
    uint8_t situacao;
    int32_t cod_acesso;
    int32_t cod_cartao;
    int32_t cod_pessoa;
    vxa_evento* next;  // used by the reader's offline queue only
};

struct vxa_reader {
    uint32_t codigo;
    uint8_t nro;
    int32_t socket;
    char host[128];
    char port[8];
    char webport[8];
    char display[64];
    char login[64];
    char pass[64];
    char descricao[152];
    vxa_evento* offline_queue;  // newest first
    uint64_t serial;
    char nome_razao[151];
    char cpf_cnpj[15];
    char cei[13];
    int32_t last_nsr;
    int32_t qty_online;
    int32_t qty_offline;
    int32_t last_status_time;
    uint8_t posicao;
    uint32_t cam;
    vx_getopt_entry* options;
    vx_slist* bio_ids;
    int32_t verbosity;
};

struct vxa_resposta {
    int32_t acao;  // 0 blocked, 1 entry, 2 exit, 129 undetermined direction, 4 idle
    char display[64];
    int32_t tempo;  // seconds on the display
};

struct afd_record {
    int32_t NSR;
    char datahora[13];  // ddmmyyyyhhmm
    char tipo_registro;
    char tipo_operacao;
    char tipo_doc;
    char cpf_cnpj[15];
    char cei[13];
    char local[101];
    char nome_razao[151];
    char pis[13];
    char datahora_ajustada[13];
};

struct vxa_callbacks {
    int (*idle)(vxa_reader* reader, vxa_resposta* resposta);
    int (*online)(vxa_reader* reader, vxa_evento* evento, vxa_resposta* resposta);
    int (*offline)(vxa_reader* reader, vxa_evento* evento, int index, int total);
    int (*confirmacao)(vxa_reader* reader, vxa_evento* evento);
    int (*biometria)(vxa_reader* reader, const unsigned char* modelo, char* cartao);
    int (*afd)(vxa_reader* reader, afd_record* record);
};

struct vxa_empregado {
    char nome[53];
    char pis[13];
    char texto[25];
    uint8_t flag_a;
    uint8_t flag_b;
};

// The option table of kelmo, drox and the reader supervisor.
extern vx_getopt_entry acesso_config[];
// The log level of the callbacks, set by the device program from its VERBOSITY option.
extern int vxa_log_level;

// The web call the agent goes through: url as text, the form fields (null: a GET), the reply
// (a runtime block, null when none came). Returns the transfer's result.
typedef int (*vxa_post_function)(const char* url, param_list fields, char** reply);
// Replaces the post (null restores the URL client's); returns the previous one.
vxa_post_function vxa_set_post(vxa_post_function post);
// "%s://%s:%s/%s" ("https" for port "443"), at most 127 characters, posted with the fields.
int vxa_web_post(const char* host, const char* port, const char* page, param_list fields, char** reply);
// The address vxa_web_post asks: https on port 443, http otherwise, the page after one slash.
const char* vxa_web_url(const char* host, const char* port, const char* page, char* out, int size);

// Reader record, status file, messages, backlog.
// The settings file of the reader supervisor and of the clock programs.
constexpr const char* VXA_DRIVER_CONF = "conf/acesso.ini";
// What a clock program takes from VXA_DRIVER_CONF: what the supervisor passes it from there on
// its command line (the web system, its pages, AFDPATH, VERBOSITY, ...; not TIMEDIFF, whose
// list the supervisor turns into the reader's hours, nor MODPORT, the host's own port), and the
// device login and password, which never stand on a command line.
constexpr const char* VXA_DRIVER_INI[] = {"WEBHOST", "WEBPORT", "WEBPATH", "ONLINE",  "OFFLINE",
                                          "READER_TIMEOUT", "AFDPATH", "NRO", "VERBOSITY", "RECHOST",
                                          "RECPORT", "RECPATH", "login", "pass"};
// Fills the options from VXA_DRIVER_CONF when present; read before the command line, which wins.
void vxa_driver_ini(vx_getopt_entry* options);
// Says on the standard output, for a clock program at its start, where it posts: the web
// system's ONLINE and OFFLINE pages as asked.
void vxa_say_web_system(const char* program, const vx_getopt_entry* options);
// The page of ONLINE, OFFLINE or DB as the web system is asked for it: WEBPATH and the option's
// value joined by one slash (none after an empty WEBPATH), at most 127 characters, written to
// out (size bytes) and returned. Made at each use: the table keeps the configured values,
// which a saved configuration writes back.
const char* vxa_page(const vx_getopt_entry* options, const char* name, char* out, int size);
// The agent's fields of a device program's new reader, from the option table: connection closed,
// empty backlog queue, nro, codigo, cam, host, port,
// webport, display, login, pass, the table itself and the log level.
void vxa_reader_fill(vxa_reader* reader, vx_getopt_entry* options);
int vxa_sync_status(vxa_reader* reader);
json_value* vxa_get_status(int nro);
int vxa_save_status(vxa_reader* reader);
int vxa_sync_log();
int send_msg(vxa_reader* reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
int send_event(vxa_reader* reader, const char* host, const char* port, const char* page, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
char* make_msg_in(vxa_reader* reader, char** out, const char* format, va_list args);
int send_msg_in(int verbosity, const char* text, const char* host, const char* port, const char* page);
int save_off(FILE* stream, const vxa_evento* evento, uint32_t codigo);
int save_offs(vxa_reader* reader);
int afd_write_offbkp(FILE* stream, const afd_record* record, const char* codigo);
int vxa_send_off(vxa_reader* reader);
int send_off_in(vxa_reader* reader, const char* host, const char* port, const char* page);
int send_file_off(int verbosity, FILE* stream, const char* host, const char* port, const char* page, char** reply);
char* make_off(FILE* stream);
int sort_off(FILE* stream, vx_slist** lines);
int make_list(FILE* stream, vx_slist** lines);
void list_free(vx_slist* lines);
int limpa_off(char* line);
char get_char_sentido(int sentido);
int get_canal(const vxa_evento* evento);
int get_sentido(char letra);
int vxa_char2sentido(const char* text, int* sentidos);
vxa_empregado* vxa_empregado_new(const char* nome, const char* pis, const char* texto, uint8_t flag_a, uint8_t flag_b);
// "log/status_%d.json" and "offbkp%d.csv" of a reader number.
void vxa_status_path(int nro, char* out, int size);
void vxa_offbkp_path(int nro, char* out, int size);

// Callbacks.
int online_cb(vxa_reader* reader, vxa_evento* evento, vxa_resposta* resposta);
int confirma_cb(vxa_reader* reader, vxa_evento* evento);
int off_cb(vxa_reader* reader, vxa_evento* evento, int index, int total);
int afd_cb(vxa_reader* reader, afd_record* record);
int request_rec(vxa_reader* reader, vxa_evento* evento);
int save_noresponse(vxa_reader* reader, vxa_evento* evento, vxa_resposta* resposta);
int add_off_event(vxa_reader* reader, vxa_evento* evento, int index);
int retira_zeros_esquerda(char* text);

// AFD file, NSR file and record store.
struct vx_db {
    char name[128];
    struct sqlite3* db;
};

int afd_write_incremental(vxa_reader* reader, const afd_record* record);
FILE* afd_open(vxa_reader* reader, const afd_record* record);
int afd_write_header(vxa_reader* reader, const afd_record* record, FILE* stream);
int afd_write_final(vxa_reader* reader, const char* folder);
int afd_open_final(const char* temporary, const char* final_name, FILE** in, FILE** out);
int afd_get_nsr_conf(vxa_reader* reader);
int afd_save_nsr_conf(vxa_reader* reader, int nsr);
int afd_get_nsr(vxa_reader* reader);
int afd_callback(vxa_reader* reader, const afd_record* record);
int afd_export(vxa_reader* reader, const char* folder);
vx_db* afd_open_db(vxa_reader* reader);
int afd_init_db(const char* file);
int afd_insert_registro_empregador(uint64_t serial, vx_db* db, const afd_record* record);
int afd_insert_registro_ponto(uint64_t serial, vx_db* db, const afd_record* record);
int afd_insert_registro_datahora(uint64_t serial, vx_db* db, const afd_record* record);
int afd_insert_registro_empregado(uint64_t serial, vx_db* db, const afd_record* record);
vx_db* db_connect(const char* file);
int db_close(vx_db* db);
vx_db_result* db_query(vx_db* db, const char* statement, int* status);
int callback(void* result, int count, char** values, char** names);
