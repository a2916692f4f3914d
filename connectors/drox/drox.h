// drox: one registering time clock of the drox family served for the web system.
#pragma once

#include "acesso.h"
#include "json.h"

// The largest message a three-digit length announces (999 data bytes and 13 more) and the
// zero byte after it: what a receive buffer must hold.
constexpr int DROX_BUFFER = 999 + 13 + 1;

struct drox_reader {
    vxa_reader reader;
    json_value* drox_config;
};

// The employee line's layout for json2fixo: 91 characters.
extern const char drox_config_funcionario[];

int drox_checksum(char* text, int length);
int drox_connect(vxa_reader* reader);
int drox_close(vxa_reader* reader);
// text must have room for the checksum and its zero byte after length.
int drox_send(vxa_reader* reader, char* text, int length);
// buffer: DROX_BUFFER bytes.
int drox_recv(vxa_reader* reader, char* buffer);
int drox_setTime(vxa_reader* reader, int hours);
int drox_get_config(vxa_reader* reader);
int drox_coleta(vxa_reader* reader, int nsr);
int drox_send_funcionario(vxa_reader* reader, const char* line);
int drox_exclui_funcionario(vxa_reader* reader, const char* pis);
int drox_send_bio(vxa_reader* reader, const char* pis, json_value* templates);
int drox_send_bio_iter(json_value* tmpl, void* context);
int drox_process(vxa_reader* reader, char* text, int length);
int drox_process_coleta(vxa_reader* reader, const char* text);
int drox_process_coleta_nsr(const unsigned char* bytes, int width, afd_record* record);
int drox_process_coleta_data(const unsigned char* bytes, int width, afd_record* record);
int drox_process_coleta_hora(const unsigned char* bytes, int width, afd_record* record);
int drox_process_coleta_pis(const unsigned char* bytes, int width, afd_record* record);

// The program.
vxa_reader* vxa_reader_new(vx_getopt_entry* options);
vxa_reader* drox_new(vx_getopt_entry* options);
void drox_free(vxa_reader* reader);
int drox_run(vxa_reader* reader, int (*idle)(vxa_reader* reader, void* argument), void* argument);
int drox_load_list(vxa_reader* reader, json_value* list, void* argument);
int drox_main(int argc, char** argv);
