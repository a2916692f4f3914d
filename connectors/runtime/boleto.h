// Boleto bar codes (44 digits) and typeable lines (47 digits, shown with points and blanks)
// for ten bank layouts, as direct calls and as formatting functions of the file parser.
#pragma once

#include "json.h"

// One field of a bank layout; length 0 accepts any length. The tables are made per call.
struct barras_campo {
    const char* name;
    int length;
    char value[64];
    bool set;
};

constexpr int BARRAS_MAX_CAMPOS = 8;

struct barras_tabela {
    int banco;  // index counted from 1
    int count;  // fields, `banco` included
    barras_campo campos[BARRAS_MAX_CAMPOS];
};

// Number of bank layouts.
int barras_bancos();
const char* barras_banco_nome(int index);
// A fresh table of the bank's fields, `banco` holding the bank's code; 0 for a wrong index.
int barras_tabela_init(barras_tabela* tabela, int index);
const char* barras_get_value(const barras_tabela* tabela, const char* name);
int barras_set_value(barras_tabela* tabela, const char* name, const char* value);
// Builds the 44 digits into out (room 45) from a filled table; 0, or -5 when the amount does
// not fit its ten digits.
int barras_build(const barras_tabela* tabela, char* out);

int barras_make(char* out, int count, const char* const* args);
char* barras_bb_sem_registro(const char* agencia, const char* conta, const char* nosso_nro, const char* vencimento,
                             const char* valor);
char* barras_bb(const char* nosso_nro, const char* carteira, const char* vencimento, const char* valor);
char* barras_bradesco(const char* agencia, const char* conta, const char* nosso_nro, const char* carteira,
                      const char* vencimento, const char* valor);
char* barras_santander(const char* cod_cedente, const char* nosso_nro, const char* carteira, const char* vencimento,
                       const char* valor);
char* barras_cef(const char* agencia, const char* cod_cedente, const char* nosso_nro, const char* vencimento,
                 const char* valor);
char* barras_itau(const char* agencia, const char* cod_cedente, const char* nosso_nro, const char* carteira,
                  const char* vencimento, const char* valor);
char* barras_itau_198(const char* carteira, const char* nosso_nro, const char* nro_documento,
                      const char* cod_cedente, const char* vencimento, const char* valor);
char* barras_panamericano(const char* agencia, const char* carteira, const char* cod_cedente, const char* nosso_nro,
                          const char* vencimento, const char* valor);
char* barras_citi(const char* carteira, const char* cod_cedente, const char* nosso_nro, const char* vencimento,
                  const char* valor);
char* barras_cef_sigcb(const char* cod_cedente, const char* nosso_nro, const char* carteira, const char* vencimento,
                       const char* valor);

char* barras2linha(const char* barras);
char* linha2barras(const char* linha);
char* barras_DAC10(const char* text);
char* barras_DAC11(const char* text);

// Check digits over text[start, end); blank when the text is too short (modulo 11).
char calc_DAC10(const char* text, int start, int end);
char calc_DAC11(const char* text, int start, int end);
char calc_DAC11_cef(const char* text, int start, int end);
// Four digits of the due-date factor into out (room 5).
void calc_fator(const char* date, char* out);
// Amount in cents; -1 when it does not fit ten digits.
long long calc_valor(const char* text);

void parser_bradesco(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                     json_value* source, json_value* token, json_value* params);
void parser_santander(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                      json_value* source, json_value* token, json_value* params);
void parser_bb(char* value, int room, json_value* result, json_value* record, json_value* tmpl, json_value* source,
               json_value* token, json_value* params);
void parser_linha2barras(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                         json_value* source, json_value* token, json_value* params);
void parser_caixa(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                  json_value* source, json_value* token, json_value* params);
void parser_itau(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                 json_value* source, json_value* token, json_value* params);
void parser_itau198(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                    json_value* source, json_value* token, json_value* params);
void parser_panamericano(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                         json_value* source, json_value* token, json_value* params);
void parser_citi(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                 json_value* source, json_value* token, json_value* params);
void parser_cef_sigcb(char* value, int room, json_value* result, json_value* record, json_value* tmpl,
                      json_value* source, json_value* token, json_value* params);
