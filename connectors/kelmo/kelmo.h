// Frames and commands of the Kelmo 7x terminals: an 8-byte header with its own XOR byte,
// an optional payload followed by the payload's XOR byte, little-endian element counts.
#pragma once

#include <cstdint>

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
