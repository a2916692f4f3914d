// Frames and commands of the Kelmo 7x terminals: an 8-byte header with its own XOR byte,
// an optional payload followed by the payload's XOR byte, little-endian element counts.
#pragma once

#include <cstdint>

struct vx_slist;

// Until the reader agent is part of the runtime, the terminal layer carries the fields of the
// agent's reader record, event, answer and AFD record that it uses, under the same field names,
// and reaches the agent through `kelmo_agente`.
struct kelmo_evento {
    char cartao[28];  // badge number in decimal digits
    int32_t estado;
    int32_t sentido;  // 0 entry, 1 exit
    uint32_t tipo_leitura;
    uint8_t canal;
    uint8_t dia, mes, ano, hora, minuto, segundo;  // ano in two digits
    int32_t cod_acesso;
    int32_t cod_cartao;
    int32_t cod_pessoa;
    kelmo_evento* next;
};

struct kelmo_resposta {
    int32_t acao;
    char display[64];
    int32_t tempo;  // seconds on the display
};

// A record of the registering clock's memory; each field a complete text of its width.
struct kelmo_afd {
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

struct kelmo_leitor_base {
    uint32_t codigo;
    uint8_t nro;
    int32_t socket;  // -1 while closed
    char host[128];
    char port[8];
    char display[64];
    uint64_t serial;
    char nome_razao[151];
    char cpf_cnpj[15];
    char cei[13];
    int32_t last_nsr;
    vx_slist* bio_ids;  // kelmo_bio records
    int32_t verbosity;
};

struct kelmo : kelmo_leitor_base {
    uint8_t configuracao[64];    // the terminal's block as last read
    int32_t configuracao_lida;   // when it was read; 0 = never
    char badge_text[28];
};

// What the terminal layer hands to the reader agent.
struct kelmo_agente {
    // A stored event, `indice` of `total`; nonzero when the backlog could not be written.
    int (*offline)(kelmo* leitor, kelmo_evento* evento, int indice, int total);
    // Writes the events queued so far to the backlog; negative when it could not.
    int (*grava_fila)(kelmo* leitor);
    // A record collected from a registering clock.
    int (*afd)(kelmo* leitor, kelmo_afd* registro);
    // Stores the point from which collection resumes.
    int (*salva_nsr)(kelmo* leitor, int nsr);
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
void kelmo_get_datahora(kelmo_evento* evento, const uint8_t* content);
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
int kelmo_msg_online(kelmo* leitor, kelmo_resposta* resposta);
int kelmo_set_catraca(kelmo* leitor, int primeiro, int segundo);
int kelmo_get_memoria(kelmo* leitor, uint8_t* memoria);
int kelmo_get_registros(kelmo* leitor, const kelmo_agente* agente);
// Folds accented Latin-1 letters for the display; other codes of 128 and above become blanks.
void filtraASCII(char* texto, int tamanho);

// Registering clocks.
int kelmo_get_lote_1510(kelmo* leitor, const char* nsr, uint8_t** content);
int kelmo_get_registros_1510(kelmo* leitor, int nsr, int lotes, const kelmo_agente* agente);
int afd_decode(const uint8_t* content, int posicao, kelmo_afd* registro);
int afd_registro(const uint8_t* content, int posicao, kelmo_afd* registro);
int afd_datahora(const uint8_t* content, int posicao, kelmo_afd* registro);
int afd_empregado(const uint8_t* content, int posicao, kelmo_afd* registro);
int afd_empregador(const uint8_t* content, int posicao, kelmo_afd* registro);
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
