// Frames and commands of the Kelmo 7x terminals: an 8-byte header with its own XOR byte,
// an optional payload followed by the payload's XOR byte, little-endian element counts.
#pragma once

#include "acesso.h"

#include <cstdio>
#include <ctime>

// The reader agent's record followed by the terminal's own fields; a kelmo is passed wherever
// the agent asks for a vxa_reader.
struct kelmo : vxa_reader {
    uint8_t configuracao[64];    // the terminal's block as last read
    int32_t configuracao_lida;   // when it was read; 0 = never
    char badge_text[28];
};

// A fingerprint identifier and one template of it.
struct kelmo_bio {
    char id[26];
    uint8_t modelo[384];
};

kelmo* kelmo_new();
void kelmo_free(kelmo* leitor);

// Frame primitives.
int kelmo_envia_header(kelmo* leitor, uint8_t* header);
int kelmo_recebe_header_timeout(kelmo* leitor, uint8_t* header, int segundos);
int kelmo_recebe_header(kelmo* leitor, uint8_t* header);
uint8_t kelmo_checksum(const uint8_t* dados, int tamanho);
int kelmo_get_content(kelmo* leitor, const uint8_t* header, uint8_t** content);
void kelmo_get_datahora(vxa_evento* evento, const uint8_t* content);
// Of the host's year and the two beside it, the one that puts the day and month nearest the
// host's date (a read of 31/12 handled after midnight is of the year before).
int kelmo_ano_mais_proximo(int dia, int mes, const struct tm& agora);
// Packed-decimal badge bytes as digits, stopping when `tamanho` - 1 digits are written.
void kelmo_badge(const uint8_t* bytes, int quantidade, char* texto, int tamanho);

// Commands.
int kelmo_get_configuracao(kelmo* leitor);
int kelmo_set_configuracao(kelmo* leitor);
int kelmo_set_configuracao_card(kelmo* leitor, int b0, int b1, int b2, int b3, int b16, int b4, int b17, int b5,
                                int b18);
int kelmo_set_configuracao_barras(kelmo* leitor, int b14, int b15, int numero);
int kelmo_set_configuracao_acesso(kelmo* leitor, int b7, int b8, int b11, int b12);
int kelmo_get_data(kelmo* leitor, int* ano, int* mes, int* dia, int* hora, int* minuto);
int kelmo_set_data(kelmo* leitor, int ano, int mes, int dia, int hora, int minuto);
int kelmo_mensagem_padrao(kelmo* leitor, const char* linha1, const char* linha2, int numero2, const char* linha3,
                          int numero3);
int kelmo_msg_online(kelmo* leitor, vxa_resposta* resposta);
int kelmo_set_catraca(kelmo* leitor, int primeiro, int segundo);
int kelmo_get_memoria(kelmo* leitor, uint8_t* memoria);
// Stored events to the offline slot; the backlog is written (`save_offs`) before the erase.
int kelmo_get_registros(kelmo* leitor, int (*offline)(vxa_reader* reader, vxa_evento* evento, int index, int total));
// Folds accented Latin-1 letters for the display; other codes of 128 and above become blanks.
void filtraASCII(char* texto, int tamanho);

// The older wait and collection; `pause` (milliseconds; null: the runtime's sleep) runs between
// empty reads.
int read_old(kelmo* leitor, uint8_t* buffer, void (*pause)(int));
int kelmo_wait_old(kelmo* leitor, char* sentido, void (*pause)(int));
// Every record, whatever its date, to callback(event, ""); nothing is erased when one is refused.
int kelmo_get_registros_old(kelmo* leitor, int (*callback)(vxa_evento* evento, const char* texto));

// Registering clocks.
int kelmo_get_lote_1510(kelmo* leitor, const char* nsr, uint8_t** content);
// Records to the AFD slot; the resume point is stored with `afd_save_nsr_conf`.
int kelmo_get_registros_1510(kelmo* leitor, int nsr, int lotes, const vxa_callbacks* callbacks);
int afd_decode(const uint8_t* content, int posicao, afd_record* registro);
int afd_registro(const uint8_t* content, int posicao, afd_record* registro);
int afd_datahora(const uint8_t* content, int posicao, afd_record* registro);
int afd_empregado(const uint8_t* content, int posicao, afd_record* registro);
int afd_empregador(const uint8_t* content, int posicao, afd_record* registro);
int kelmo_get_nsr(kelmo* leitor, const char* datahora);
int kelmo_get_empregador(kelmo* leitor);
uint64_t kelmo_get_serial(kelmo* leitor);
// The name is rewritten in place: characters below "0" or above "z" become blanks.
int kelmo_send_empregado(kelmo* leitor, char operacao, int verificacao, const char* cracha, const char* pis,
                         char* nome);

// Fingerprint module: 97 on success.
int kelmo_id2bio(const char* id, uint8_t* bio);
int bio_sort(const void* a, const void* b);
const char* suprema_flag_msg(const uint8_t* pacote);
void kelmo_bio_ids_free(kelmo* leitor);
int kelmo_suprema_list(kelmo* leitor, int* numero);
int kelmo_suprema_get_bio(kelmo* leitor, kelmo_bio* bio, int indice);
int kelmo_suprema_send_bio(kelmo* leitor, kelmo_bio* bio);
int kelmo_suprema_delete_id(kelmo* leitor, const char* id);
int kelmo_suprema_delete_all(kelmo* leitor);

// Fingerprint backup, restore and delete.
int bio_list(kelmo* leitor);
int bio_backup(kelmo* leitor);
// Handler of "bio_" command files: a JSON array of {"nro", "template"}.
int bio_restore(vxa_reader* reader, FILE* stream);
// The context of one file's entries: the terminal and the "#" identifier deleted last.
struct kelmo_bio_restauro {
    kelmo* leitor;
    char excluido[26];
};
int bio_restore_iter(json_value* entry, void* context);
int bio_delete(kelmo* leitor, int argc, char** argv);
// A template given in hexadecimal into its 384 bytes: 0; a text of fewer than 768 hexadecimal
// digits is logged with its length under the identifier and gives -1.
int kelmo_template_hex(const vxa_reader* reader, const char* hex, const char* id, uint8_t* modelo);

// Command files the supervisor drops in "log": rows of prefix, suffix and the handler that
// reads the open file; the table ends at a row without a prefix.
struct vxa_json_handler {
    const char* prefix;
    const char* suffix;
    int (*handler)(vxa_reader* reader, FILE* stream);
};
int check_filename(vxa_reader* reader, const char* name, const char* prefix, const char* suffix);
int vxa_send_json_data(vxa_reader* reader, const vxa_json_handler* table);

// The online loop.
int vxa_start(vxa_reader* reader, const vxa_callbacks* callbacks);
int kelmo_wait(kelmo* leitor, const vxa_callbacks* callbacks, int period);
int kelmo_wait_in(kelmo* leitor, const vxa_callbacks* callbacks, int period);
int kelmo_wait_header(kelmo* leitor, uint8_t* header, int period, uint8_t** content);
int kelmo_pooling(kelmo* leitor, uint8_t* header, uint8_t** content);
int kelmo_wait_idle(kelmo* leitor, vxa_resposta* resposta, const vxa_callbacks* callbacks);
void kelmo_wait_online(kelmo* leitor, const uint8_t* header, const uint8_t* content, int length, vxa_evento* evento,
                       vxa_resposta* resposta, const vxa_callbacks* callbacks, int* last);

// The program.
vxa_reader* vxa_reader_new(vx_getopt_entry* options);
int vxa_config_timediff(vxa_reader* reader, int hours);
int vxa_config(vxa_reader* reader);
int tessan6_handler();
void send_empregados(const char* path, char operacao, int verificacao);
void limpa_csv(char* text);
int idle_cb(vxa_reader* reader, vxa_resposta* resposta);
int send_REP_list(vxa_reader* reader, FILE* stream);
// One list under way: its reader, the elements handled and the list's length.
struct kelmo_lista {
    vxa_reader* reader;
    int done;
    int total;
};
int send_REP_list_iter(json_value* element, void* context);
// The fields as name/value pairs: tipo_operacao, verifica_bio, cracha, pis, nome.
int send_empregado(vxa_reader* reader, param_list campos);
int kelmo7x_send_bio(vxa_reader* reader, json_value* templates, const char* badge);
int kelmo7x_send_bio_iter(json_value* entry, void* context);
int kelmo_main(int argc, char** argv);
// The program's one reader and the callbacks its online loop runs with.
extern kelmo* leitor;
extern const vxa_callbacks callbacks;
