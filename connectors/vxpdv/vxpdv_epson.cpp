// Epson fiscal printers through Epson's library: success is code 0, and after every call the
// printer's 20-digit state text is read and, at level 5, decoded into the log.
#include "vxpdv.h"

#include "vx_log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTag = "EPSON";

// Functions are found here by name, so a name passed to func or fi_get_func needs a row in this
// table. The pointers start out null and get_epson_services hands the table to load_lib before any
// service can run. The row with a null name ends the table and must stay last.
fi_func funcs[] = {
    {nullptr, "EPSON_RelatorioFiscal_LeituraX"},
    {nullptr, "EPSON_Serial_Abrir_Porta"},
    {nullptr, "EPSON_RelatorioFiscal_Abrir_Dia"},
    {nullptr, "EPSON_Serial_Abrir_PortaEx"},
    {nullptr, "EPSON_Serial_Obter_Estado_Com"},
    {nullptr, "EPSON_Fiscal_Abrir_Cupom"},
    {nullptr, "EPSON_Fiscal_Vender_Item"},
    {nullptr, "EPSON_Fiscal_Pagamento"},
    {nullptr, "EPSON_Fiscal_Desconto_Acrescimo_Subtotal"},
    {nullptr, "EPSON_Fiscal_Fechar_Cupom"},
    {nullptr, "EPSON_Fiscal_Fechar_CupomEx"},
    {nullptr, "EPSON_Fiscal_Cancelar_Cupom"},
    {nullptr, "EPSON_RelatorioFiscal_RZ"},
    {nullptr, "EPSON_NaoFiscal_Sangria"},
    {nullptr, "EPSON_Impressora_Abrir_Gaveta"},
    {nullptr, "EPSON_Obter_Estado_Impressora"},
    {nullptr, "EPSON_Fiscal_Cancelar_Ultimo_Item"},
    {nullptr, "EPSON_Fiscal_Cancelar_Item"},
    {nullptr, "EPSON_Fiscal_Dados_Usuario"},
    {nullptr, "EPSON_Obter_Estado_Cupom"},
    {nullptr, "EPSON_Config_Operador"},
    {nullptr, "EPSON_Config_Forma_Pagamento"},
    {nullptr, "EPSON_Obter_Tabela_Pagamentos"},
    // Not called, but part of what makes a library Epson's.
    {nullptr, "EPSON_Obter_Dados_Arquivos_MF_MFD"},
    {nullptr, nullptr},
};

// The library's functions as this module calls them.
using semArgs = int (*)();
using abrePortaFn = int (*)(int velocidade, short porta);
using umTextoFn = int (*)(char* texto);
using consumidorFn = int (*)(char* cpf, char* nome, char* endereco1, char* endereco2, int posicao);
using vendeItemFn = int (*)(char* codigo, char* descricao, char* qtd, int casasQtd, char* tipoQtd, char* preco,
                            int casasValor, char* aliquota, int linhas);
using pagamentoFn = int (*)(char* posicao, char* valor, int casas, char* descr1, char* descr2);
using descontoFn = int (*)(char* valor, int casas, int desconto, int percentual);
using fechaCupomFn = int (*)(int cortaPapel, int adicional);
using reducaoZFn = int (*)(char* data, char* hora, int horarioVerao, char* saida);
using sangriaFn = int (*)(char* valor, int casas);
using configPagamentoFn = int (*)(int flag, char* indice, char* nome);

// F cannot be checked against the library by the compiler: it must be the alias above whose
// arguments match the function's real ones, or the call passes garbage. Callers use the result at
// once without a null test, so the name must be in funcs and the library must already be loaded.
template <typename F>
F func(const char* name) {
    return fi_get_func_as<F>(funcs, name);
}

// Errors are written whatever the level.
void logErro(const char* format, int code) { verbose2(1, 1, stderr, kTag, format, code); }

// The code is the index into the texts, so their order is fixed: code 7 gives "Range inválido."
// and a text inserted in the middle would shift the ones after it.
const char* textoRetorno(int code) {
    static const char* const textos[] = {
        "OK\n",
        "Campo deve ser um ponteiro para string\n",
        "String com data inválida\n",
        "String com hora inválida\n",
        "String não está vazia ou contém data inválida\n",
        "String não está vazia ou contém hora inválida\n",
        "String não pode ser vazia\n",
        "Range inválido.\n",
        "Nome de Arquivo Invalido\n",
        "Ponteiro Nulo\n",
        "String maior que o limite\n",
        "Arquivos da MF e MFD não consistem entre si\n",
        "Arquivo da MF invalido\n",
        "Arquivo da MFD invalido\n",
    };
    // The fourteen texts cover codes 0 to 13. The -1 that hexstr2int returns for a short state
    // text falls out of the range and gets the undocumented message instead of reading before the
    // array.
    if (code < 0 || code >= static_cast<int>(sizeof textos / sizeof textos[0]))
        return "Erro do ultimo comando nao documentado.\n";
    return textos[code];
}

// The port codes have gaps (3, and 6 to 14), hence a switch and not an indexed table. The -1 of a
// failed hexstr2int ends in the default.
const char* textoPorta(int code) {
    switch (code) {
    case 0: return "Porta aberta com sucesso\n";
    case 1: return "Porta já está aberta\n";
    case 2: return "Porta usada por outra aplicação\n";
    case 4: return "Número de porta inválido\n";
    case 5: return "Velocidade inválida\n";
    case 15: return "Erro interno da biblioteca\n";
    default: return "Erro de comunicacao nao documentado.\n";
    }
}

// The list's own value text of a parameter (rewritable in place); an empty text of ours when
// the list lacks it.
char* valor(service_parameter_list* list, const char* name) {
    // One static character shared by the parameters that are missing, so two of them yield the
    // same pointer. It has room for the terminator alone: callers may shorten the text in place
    // but must never write a longer one into it.
    static char vazio[1];
    // The list ends at the entry with a null name. An entry whose value is null is passed over, so
    // it counts as missing.
    for (service_parameter_list* p = list; p && p->name; ++p)
        if (std::strcmp(p->name, name) == 0 && p->value) return p->value;
    // The terminator is written again on each use because callers receive a writable pointer and
    // may have changed it.
    vazio[0] = '\0';
    return vazio;
}

// A missing parameter reads as 0, since atoi gives 0 for the empty text, and so does a text that
// does not begin with a number. Handlers cannot tell these from a real 0.
int inteiro(service_parameter_list* list, const char* name) { return std::atoi(valor(list, name)); }

// Keeps the characters the test accepts, in place.
void filtra(char* texto, int (*aceita)(int)) {
    // The write position never passes the read position, so the same buffer serves for both and
    // the text can only shrink. With digito, "1.234,56" becomes "123456".
    char* out = texto;
    // The test gets the character as unsigned char: an accented byte may be negative as a plain
    // char, and isalnum is undefined for such values.
    for (const char* in = texto; *in; ++in)
        if (aceita(static_cast<unsigned char>(*in))) *out++ = *in;
    *out = '\0';
}

// The limit of 128 keeps accented letters out even when the current locale makes isalnum accept
// them.
int digitoOuLetraAscii(int c) { return c < 128 && std::isalnum(c); }
int digito(int c) { return c >= '0' && c <= '9'; }

// The coupon number: characters 3 to 8 of the coupon state.
std::string numeroDoCupom(const char* estado) {
    const std::string e = estado;
    // The size test comes first because substr throws when its start lies past the end. "01000123"
    // gives "000123", a shorter "010012" gives "0012", and two characters or fewer give an empty
    // text.
    return e.size() > 2 ? e.substr(2, 6) : std::string();
}

// Reads `count` hexadecimal digits from `offset`; -1 (logged) when they are not all there.
int hexstr2int(const char* text, int offset, int count) {
    // At most 9 digits fit in the buffer below with their terminator. The negative offset and
    // count are ruled out before the sum is turned into a size_t, where a negative number would
    // become a huge one.
    if (!text || count > 9 || offset < 0 || count < 0 || static_cast<size_t>(offset + count) > std::strlen(text)) {
        verbose2(1, 1, stderr, kTag, "Erro ao tentar decodificar estado.\n");
        return -1;
    }
    char digits[10] = {};
    std::memcpy(digits, text + offset, static_cast<size_t>(count));
    // The callers ask for 2 or 4 digits, so the value is at most FFFF, 65535, and a -1 cannot be
    // confused with a value that was read. "0011" gives 17.
    return static_cast<int>(std::strtol(digits, nullptr, 16));
}

// Writes the low 16 bits with the highest first: 0x8001 prints as 1000000000000001. A -1 from
// hexstr2int prints as sixteen ones.
void show_bits(int value) {
    char bits[17];
    for (int i = 0; i < 16; ++i) bits[i] = (value >> (15 - i)) & 1 ? '1' : '0';
    bits[16] = '\0';
    verbose(stderr, "\t%s\n", bits);
}

// Splits the state by fixed positions, in hexadecimal: 2 digits of return code, 2 of parameter, 4
// of port state, 4 of printer bits, 4 of fiscal bits and 4 of last command. In
// "07030000800000010402" the return code is 7, the parameter 3, the port code 0, the printer bits
// 8000, the fiscal bits 0001 and the last command 0402.
void decode_estado(const char* estado) {
    const int retorno = hexstr2int(estado, 0, 2);
    verbose(stderr, "%s", textoRetorno(retorno));
    // The parameter is printed only beside a return code other than 0. A text too short for the
    // code also comes here, as -1.
    if (retorno != 0) verbose(stderr, "parametro: %d\n", hexstr2int(estado, 2, 2));
    verbose(stderr, "%s", textoPorta(hexstr2int(estado, 4, 4)));
    verbose(stderr, "Bits estado impressora:\n");
    show_bits(hexstr2int(estado, 8, 4));
    verbose(stderr, "Bits estado fiscal:\n");
    show_bits(hexstr2int(estado, 12, 4));
    verbose(stderr, "Codigo ultimo comando: %04X\n", static_cast<unsigned>(hexstr2int(estado, 16, 4)));
}

// Drops the separators, and with them any sign or currency mark: "12,50" becomes "1250". The
// library learns where the decimals begin from a separate count, such as qtd_casas_valor, so the
// text must carry as many decimals as that count says.
void adjust_value(char* text) {
    if (text) filtra(text, digito);
}

// Epson's rate codes: F1, N1 and I1 are sent as their letter.
void EPSON_convert_aliq(char* aliq) {
    // The match is on the whole text, so a rate such as "0700" or a longer code such as "F10" is
    // left as it is. Cutting at the second character turns "F1" into "F".
    if (!aliq) return;
    if (std::strcmp(aliq, "F1") == 0 || std::strcmp(aliq, "N1") == 0 || std::strcmp(aliq, "I1") == 0) aliq[1] = '\0';
}

// Builds the reply for a library call that has already been made: code is its result, and fn
// serves to identify the function in the table for the log. The caller owns the reply returned.
json_value* epson_get_retorno(fi_proc fn, int code, const service_parameter_list* parameters) {
    // Success depends on this code alone. A failure to read the printer's state further down is
    // logged and does not change the reply.
    json_value* reply = fi_make_json_response(code, code == 0);
    // A function that the table does not identify gets its plain reply, without the state being
    // read.
    if (!fi_get_func_and_log(fn, funcs, parameters)) return reply;
    // Room for the 20 digits and a terminator. Being zeroed, it stays a valid text even if the
    // library writes no terminator after the digits.
    char estado[21] = {};
    const int r = func<umTextoFn>("EPSON_Obter_Estado_Impressora")(estado);
    if (r != 0) {
        logErro("Erro: %d\n", r);
    } else if (fi_log_level >= 5) {
        verbose2(fi_log_level, 5, stderr, kTag, "(%d) Estado: '%s'\n", code, estado);
        decode_estado(estado);
    }
    return reply;
}

// Makes sure the port and the fiscal day are open; what fails is only logged.
void epson_init() {
    // A 0 from the library is taken as the port being open, and then neither opening is tried.
    if (func<semArgs>("EPSON_Serial_Obter_Estado_Com")() == 0) return;
    if (const int r = func<semArgs>("EPSON_Serial_Abrir_PortaEx")(); r != 0)
        logErro("Erro ao tentar abrir porta: %d\n", r);
    // The day is tried even when opening the port has just failed. Nothing is returned, so the
    // caller learns of either failure only through the code of its own call that follows.
    if (const int r = func<semArgs>("EPSON_RelatorioFiscal_Abrir_Dia")(); r != 0)
        logErro("Erro ao tentar abrir dia: %d\n", r);
}

// One library call without arguments, its reply.
json_value* chamaSemArgs(const char* name, service_parameter_list* p) {
    const auto fn = func<semArgs>(name);
    // fn() is evaluated as an argument, hence before epson_get_retorno starts. The state read
    // there is therefore the one left by this command; the other services rely on the same order.
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(), p);
}

// A call whose code alone matters (logged at level 5); false, and logged, when it fails.
bool chamaAuxiliar(fi_proc fn, int code) {
    // The code parameter already holds the result of the call; fn is here only to recover the name
    // for the messages. No reply is built and the printer's state is not read.
    const char* name = fi_get_func_and_log(fn, funcs, nullptr);
    if (code != 0) verbose2(1, 1, stderr, kTag, "%s: %d\n", name ? name : "?", code);
    return code == 0;
}

// Reads the coupon state; false when the printer does not answer it.
bool estadoCupom(char* estado, int* code) {
    // The buffer must be zeroed by the caller, because it is later read as a terminated text. The
    // code is stored on failure too, so that the caller can log it or put it in a reply.
    const auto fn = func<umTextoFn>("EPSON_Obter_Estado_Cupom");
    *code = fn(estado);
    return *code == 0;
}

// The payment services open the port themselves; false (message on standard error) when it fails.
bool abrePortaParaTabela() {
    // Goes straight to the opening, without the state query of epson_init and without opening the
    // fiscal day. A failure here ends the service, where epson_init would carry on.
    const int r = func<semArgs>("EPSON_Serial_Abrir_PortaEx")();
    if (r == 0) return true;
    std::fprintf(stderr, "|%s| Erro ao tentar abrir porta: %d\n", kTag, r);
    return false;
}

json_value* serv_abrir_porta(service_context*, const service*, service_parameter_list* p) {
    const auto fn = func<abrePortaFn>("EPSON_Serial_Abrir_Porta");
    // The port number is narrowed to the short that the library takes. Speed and port both become
    // 0 when their parameter is missing.
    const int r = fn(inteiro(p, "velocidade_porta"), static_cast<short>(inteiro(p, "numero_porta")));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_leituraX(service_context*, const service*, service_parameter_list* p) {
    epson_init();
    return chamaSemArgs("EPSON_RelatorioFiscal_LeituraX", p);
}

// Opens a coupon in three steps: read the coupon state, cancel a coupon still open, then open the
// new one. If either of the first two fails the service stops with a null reply and nothing is
// opened; once the opening is tried, a reply carries its code.
json_value* serv_abrir_cupom(service_context*, const service*, service_parameter_list* p) {
    epson_init();
    char estado[64] = {};
    int code = 0;
    estadoCupom(estado, &code);
    if (!chamaAuxiliar(fi_get_func(funcs, "EPSON_Obter_Estado_Cupom"), code)) return nullptr;
    // A state beginning with "01" is taken as a coupon still open, the same test that statusCupom
    // reports as 1. It is cancelled here, so calling this service in the middle of a sale discards
    // that sale.
    if (std::strncmp(estado, "01", 2) == 0) {
        const auto cancela = func<semArgs>("EPSON_Fiscal_Cancelar_Cupom");
        if (!chamaAuxiliar(reinterpret_cast<fi_proc>(cancela), cancela())) return nullptr;
    }
    const auto fn = func<consumidorFn>("EPSON_Fiscal_Abrir_Cupom");
    const int r = fn(valor(p, "cpf_cnpj_consumidor"), valor(p, "nome_razao_consumidor"),
                     valor(p, "endereco1_consumidor"), valor(p, "endereco2_consumidor"),
                     inteiro(p, "posicao_impressao_consumidor"));
    json_value* reply = epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
    // A number read after a failed opening would be the previous coupon's.
    char novo[64] = {};
    // The state is read again into a buffer of its own, since estado still describes the coupon
    // before this one. If this second read fails the reply is still a success, only without
    // "value".
    if (r == 0 && estadoCupom(novo, &code))
        json_object_add(reply, "value", json_string_new(numeroDoCupom(novo).c_str()));
    return reply;
}

// Cleans the item's texts in place and then sells it. The texts belong to the parameter list, so
// the later calls to valor return the cleaned versions and the cleaning must come before the sale.
// The port is not opened here, so abreCupom or abrePorta has to come first; the payment and
// closing services have the same need.
json_value* serv_vende_item(service_context*, const service*, service_parameter_list* p) {
    char* descricao = valor(p, "descricao_item");
    fi_cut_text(descricao, 230);
    // The printer prints plain ASCII.
    fi_blank_control_chars(descricao);
    // "1,500" becomes "1500", and qtd_casas_qtd_item has to be 3 for the library to take it as one
    // and a half.
    adjust_value(valor(p, "qtd_item"));
    adjust_value(valor(p, "preco_unit"));
    // "789-10.A" becomes "78910A". Letters are kept here, unlike in the quantity and the price.
    filtra(valor(p, "codigo_item"), digitoOuLetraAscii);
    char* aliq = valor(p, "aliq_item");
    // "II" goes through two steps: it becomes "I1" here and EPSON_convert_aliq then cuts it to
    // "I". Without this line it would reach the library as "II". Writing the second character is
    // possible because the match proves that the text has two.
    if (std::strcmp(aliq, "II") == 0) aliq[1] = '1';
    EPSON_convert_aliq(aliq);
    const auto fn = func<vendeItemFn>("EPSON_Fiscal_Vender_Item");
    const int r = fn(valor(p, "codigo_item"), descricao, valor(p, "qtd_item"), inteiro(p, "qtd_casas_qtd_item"),
                     valor(p, "tipo_qtd_item"), valor(p, "preco_unit"), inteiro(p, "qtd_casas_valor"), aliq,
                     inteiro(p, "linhas_item"));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_efetua_forma_pagamento(service_context*, const service*, service_parameter_list* p) {
    fi_cut_text(valor(p, "descr1_pag"), 38);
    fi_cut_text(valor(p, "descr2_pag"), 38);
    adjust_value(valor(p, "valor_pag"));
    // The library takes the position as a text, while the conversion yields an int. Sixteen
    // characters hold any int with its sign and terminator.
    char posicao[16];
    std::snprintf(posicao, sizeof posicao, "%d", fi_get_indice_forma_pagamento(valor(p, "indice_pag")));
    verbose2(fi_log_level, 5, stderr, kTag, "Indice convertido: %s\n", posicao);
    const auto fn = func<pagamentoFn>("EPSON_Fiscal_Pagamento");
    const int r = fn(posicao, valor(p, "valor_pag"), inteiro(p, "qtd_casas_valor"), valor(p, "descr1_pag"),
                     valor(p, "descr2_pag"));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_inicia_fechamento_cupom(service_context*, const service*, service_parameter_list* p) {
    // Must come before the call, which fetches the same text again: "10,00" goes out as "1000"
    // with qtd_casas_valor saying 2.
    adjust_value(valor(p, "valor_acrescimo_desconto"));
    const auto fn = func<descontoFn>("EPSON_Fiscal_Desconto_Acrescimo_Subtotal");
    // Both flags look at the first character only. A kind starting with 'D' sends 1 and a type
    // starting with '%' sends 1; anything else, a missing parameter included, sends 0. So "D" and
    // "%" with "10,00" make the call ("1000", 2, 1, 1).
    const int r = fn(valor(p, "valor_acrescimo_desconto"), inteiro(p, "qtd_casas_valor"),
                     valor(p, "acrescimo_desconto")[0] == 'D' ? 1 : 0,
                     valor(p, "tipo_acrescimo_desconto")[0] == '%' ? 1 : 0);
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_fecha_cupom(service_context*, const service*, service_parameter_list* p) {
    const auto fn = func<fechaCupomFn>("EPSON_Fiscal_Fechar_Cupom");
    const int r = fn(inteiro(p, "corta_papel"), inteiro(p, "imprime_adicional"));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_termina_fechamento_cupom(service_context* c, const service* s, service_parameter_list* p) {
    // Both service names end the sale with the same library call and the same parameters, so a
    // change to serv_fecha_cupom affects both.
    return serv_fecha_cupom(c, s, p);
}

json_value* serv_fecha_cupom_resumido(service_context*, const service*, service_parameter_list* p) {
    const auto fn = func<umTextoFn>("EPSON_Fiscal_Fechar_CupomEx");
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(valor(p, "valor_pag")), p);
}

json_value* serv_cancela_cupom(service_context*, const service*, service_parameter_list* p) {
    return chamaSemArgs("EPSON_Fiscal_Cancelar_Cupom", p);
}

json_value* serv_cancela_item(service_context*, const service*, service_parameter_list* p) {
    char* numero = valor(p, "numero_item");
    // With no item number, or an empty one, the last item sold is cancelled. A caller that forgets
    // the number therefore still cancels something.
    if (!*numero) return chamaSemArgs("EPSON_Fiscal_Cancelar_Ultimo_Item", p);
    const auto fn = func<umTextoFn>("EPSON_Fiscal_Cancelar_Item");
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(numero), p);
}

json_value* serv_verificaZ(service_context*, const service*, service_parameter_list*) {
    char estado[21] = {};
    func<umTextoFn>("EPSON_Obter_Estado_Impressora")(estado);
    std::printf("verificaZ():\n");
    for (int i = 0; i < 20; ++i) std::printf("%02X ", static_cast<unsigned char>(estado[i]));
    std::printf("\n");
    return nullptr;
}

json_value* serv_sangria(service_context*, const service*, service_parameter_list* p) {
    epson_init();
    adjust_value(valor(p, "valor_sangria"));
    const auto fn = func<sangriaFn>("EPSON_NaoFiscal_Sangria");
    const int r = fn(valor(p, "valor_sangria"), inteiro(p, "qtd_casas_valor"));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_programa_operador(service_context*, const service*, service_parameter_list* p) {
    epson_init();
    const auto fn = func<umTextoFn>("EPSON_Config_Operador");
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(valor(p, "nome_operador")), p);
}

json_value* serv_identifica_consumidor(service_context*, const service*, service_parameter_list* p) {
    // Takes the same five arguments as the opening of the coupon, so both use consumidorFn and an
    // alias changed for one changes the other.
    const auto fn = func<consumidorFn>("EPSON_Fiscal_Dados_Usuario");
    const int r = fn(valor(p, "cpf_cnpj_consumidor"), valor(p, "nome_razao_consumidor"),
                     valor(p, "endereco1_consumidor"), valor(p, "endereco2_consumidor"),
                     inteiro(p, "posicao_impressao_consumidor"));
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_aciona_gaveta(service_context*, const service*, service_parameter_list* p) {
    vx_sleep(1000);
    epson_init();
    return chamaSemArgs("EPSON_Impressora_Abrir_Gaveta", p);
}

// The coupon state's reply; "value" only when the printer answered it.
json_value* respostaEstadoCupom(service_parameter_list* p, bool numero) {
    // The port has to be open before the state is asked for, and this query may be the first
    // service called.
    epson_init();
    char estado[64] = {};
    int code = 0;
    const bool lido = estadoCupom(estado, &code);
    // The reply is built even when the read failed, and then carries the library's code without
    // "value". The state read inside epson_get_retorno is the printer's and goes to another
    // buffer, so estado still holds the coupon's.
    json_value* reply = epson_get_retorno(fi_get_func(funcs, "EPSON_Obter_Estado_Cupom"), code, p);
    if (!lido) return reply;
    // The number goes out as a text, which keeps its leading zeros; the status goes out as an
    // integer, 1 for a state beginning with "01" and 0 for any other.
    if (numero)
        json_object_add(reply, "value", json_string_new(numeroDoCupom(estado).c_str()));
    else
        json_object_add(reply, "value", json_integer_new(std::strncmp(estado, "01", 2) == 0 ? 1 : 0));
    return reply;
}

json_value* serv_status_cupom_fiscal(service_context*, const service*, service_parameter_list* p) {
    return respostaEstadoCupom(p, false);
}

json_value* serv_numero_cupom(service_context*, const service*, service_parameter_list* p) {
    return respostaEstadoCupom(p, true);
}

json_value* serv_reducaoz(service_context*, const service*, service_parameter_list* p) {
    epson_init();
    // Filled by the library during the call. Its contents are not put in the reply.
    char saida[28] = {};
    const auto fn = func<reducaoZFn>("EPSON_RelatorioFiscal_RZ");
    const int r = fn(valor(p, "data_z"), valor(p, "hora_z"), inteiro(p, "hverao_z"), saida);
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), r, p);
}

json_value* serv_mostra_formas_pagamento(service_context*, const service*, service_parameter_list* p) {
    if (!abrePortaParaTabela()) return nullptr;
    // Twenty entries of 44 characters take 880, so the table fits with its terminator. The zeros
    // also make the loop below skip every entry when the library leaves the buffer untouched.
    char tabela[1024] = {};
    const auto fn = func<umTextoFn>("EPSON_Obter_Tabela_Pagamentos");
    // The listing goes to standard output; the reply carries only the code. The listing continues
    // after a failed read, with whatever entries the buffer holds.
    json_value* reply = epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(tabela), p);
    std::printf("Formas de pagamento cadastradas na impressora:\n");
    constexpr int kEntrada = 44;
    for (int i = 0; i < 20; ++i) {
        const char* e = tabela + i * kEntrada;
        // An entry past the end of the text is as empty as one whose name is blank.
        if (std::strlen(e) < 3 || e[2] == ' ') continue;
        // The two digits are copied apart so that atoi stops after them: in "012a via" it would
        // otherwise read 12 instead of 1. An entry "01Dinheiro" prints as "1 - Dinheiro", with at
        // most 15 characters of the name.
        const char numero[3] = {e[0], e[1], '\0'};
        std::printf("\t%d - %.15s\n", std::atoi(numero), e + 2);
    }
    std::printf("\n\nFormas de pagamento previstas no sistema Vexilo:\n");
    for (const service_option* o = forma_pagamento_options; o->id; ++o) std::printf("\t%s - %s\n", o->id, o->value);
    std::printf("\n\n");
    return reply;
}

json_value* serv_define_forma_pagamento(service_context*, const service*, service_parameter_list* p) {
    if (!abrePortaParaTabela()) return nullptr;
    const char* indice = valor(p, "indice_pag");
    const char* nome = valor(p, "forma_pagamento");
    // The name "Dinheiro" is not sent as given: it is replaced by the system's own name for the
    // index received. Any other name goes to the library unchanged.
    if (std::strcmp(nome, "Dinheiro") == 0) {
        nome = nullptr;
        // Indexes are compared as numbers, so "01" and "1" are the same. The first match wins, and
        // the option with a null id ends the search.
        for (const service_option* o = forma_pagamento_options; o->id; ++o)
            if (std::atoi(o->id) == std::atoi(indice)) {
                nome = o->value;
                break;
            }
        // An index unknown to the system ends the service before the library is called, so the
        // printer's table is untouched.
        if (!nome) return nullptr;
    }
    // The library takes texts it does not change; ours are copies.
    std::string i = indice, n = nome;
    const auto fn = func<configPagamentoFn>("EPSON_Config_Forma_Pagamento");
    // The copies i and n outlive the call, and data() gives the writable pointers that the
    // function's type demands.
    return epson_get_retorno(reinterpret_cast<fi_proc>(fn), fn(0, i.data(), n.data()), p);
}

// The row ties a service's public name to its handler and to its parameters, null for a service
// that declares none. The four closing services share fecha_cupom_params. The row of nulls ends
// the table.
const service epson_services[] = {
    {"abrePorta", "Abrir Porta", "Inicia a comunicação com a porta serial informada.", nullptr, serv_abrir_porta,
     porta_params, nullptr},
    {"leituraX", "Imprime leitura X", "Imprime leitura X.", nullptr, serv_leituraX, nullptr, nullptr},
    {"abreCupom", "Abrir Cupom", "Funcao para iniciar uma venda na impressora fiscal.", nullptr, serv_abrir_cupom,
     consumidor_params, nullptr},
    {"vendeItem", "Vende Item", "Funcao para vender um item na impressora fiscal.", nullptr, serv_vende_item,
     vende_item_params, nullptr},
    {"formaPagamento", "Efetua forma de pagamento", "Efetua a forma de pagamento.", nullptr,
     serv_efetua_forma_pagamento, forma_pagamento_params, nullptr},
    {"iniciaFechaCupom", "Inicia Fechamento do Cupom", "Funcao iniciar o fechamento da venda na impressora fiscal.",
     nullptr, serv_inicia_fechamento_cupom, fecha_cupom_params, nullptr},
    {"terminaFechaCupom", "Termina Fechamento do Cupom",
     "Funcao para terminar o fechamento da venda na impressora fiscal.", nullptr, serv_termina_fechamento_cupom,
     fecha_cupom_params, nullptr},
    {"fechaCupomResumido", "Fecha Cupom Resumido", "Funcao para finalizar a venda resumidamente na impressora fiscal.",
     nullptr, serv_fecha_cupom_resumido, fecha_cupom_params, nullptr},
    {"fechaCupom", "Fecha Cupom", "Funcao para finalizar a venda na impressora fiscal.", nullptr, serv_fecha_cupom,
     fecha_cupom_params, nullptr},
    {"cancelaCupom", "Cancela Cupom", "Cancela o último cupom.", nullptr, serv_cancela_cupom, nullptr, nullptr},
    {"cancelaItem", "Cancela Item", "Cancela o item da venda.", nullptr, serv_cancela_item, cancela_item_params,
     nullptr},
    {"verificaZ", "Verifica Z pendente", "Verifica se há uma redução Z pendente.", nullptr, serv_verificaZ, nullptr,
     nullptr},
    {"sangria", "Sangria", "Funcao para realizar a sangria.", nullptr, serv_sangria, sangria_params, nullptr},
    {"defineOperador", "Define Operador", "Define o operador da venda.", nullptr, serv_programa_operador,
     operador_params, nullptr},
    {"defineConsumidor", "Define Consumidor", "Define o consumidor da venda.", nullptr, serv_identifica_consumidor,
     consumidor_params, nullptr},
    {"acionaGaveta", "Aciona Gaveta", "Aciona a gaveta.", nullptr, serv_aciona_gaveta, nullptr, nullptr},
    {"statusCupom", "Status do Cupom Fiscal", "Verifica o status do ultimo cupom fiscal.", nullptr,
     serv_status_cupom_fiscal, nullptr, nullptr},
    {"reducaoZ", "Redução Z", "Executa a Redução Z.", nullptr, serv_reducaoz, reducaoz_params, nullptr},
    {"numeroCupom", "Numero do Cupom", "Obtem o número do último cupom.", nullptr, serv_numero_cupom, nullptr,
     nullptr},
    {"mostraFormasPagamento", "Mostra as formas de pagamento",
     "Mostra as formas de pagamento cadastradas na impressora.", nullptr, serv_mostra_formas_pagamento, nullptr,
     nullptr},
    {"defineFormaPagamento", "Acrescenta forma de pagamento", "Acrescenta forma de pagamento a tabela.", nullptr,
     serv_define_forma_pagamento, config_forma_pagamento_params, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// A null return means that load_lib did not accept this library. The handlers call through funcs
// without testing the pointers, so they may run only after this function has returned the table.
const service* get_epson_services(const char* lib) { return load_lib(lib, funcs) ? epson_services : nullptr; }
