/*
 * Turns the options into one service call: vxpdv_main merges the settings file and the command
 * line into fi_config, init_modules uses LIB from there to find the maker and its service table,
 * and the call is checked against that table before the service framework runs it. The load
 * tables, parameter lists, reply builders and text helpers are the common ground of the makers'
 * modules. fi_config must therefore be filled, and fi_log_level set, before a library is loaded.
 * Raw printing stands apart: the parallel path opens its device for each text, while the serial
 * one keeps its port between calls.
 */
#include "vxpdv.h"

#include "vx_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// The texts here are the defaults, which the settings file and then the command line replace. The
// row with a null name ends the table, and loops over it stop there. The default order of
// FORMAS_PAGAMENTO matches the ids of forma_pagamento_options, so that position and id agree until
// the option is changed.
vx_getopt_entry fi_config[] = {
    {0, 'l', 1, "LIB", "", 0, "Biblioteca da impressora fiscal."},
    {0, 's', 1, "PRINTER", "/dev/lp0", 0, "PATH da impressora (linux)."},
    {0, 'v', 2, "VERBOSITY", "4", 0, "Nivel do LOG de 1 a 5 (default 4)"},
    {0, 'p', 1, "PORTA", "COM1", 0, "Porta onde a impressora esta conectada."},
    {0, 'b', 2, "VELOCIDADE", "115200", 0, "Velocidade da porta serial."},
    {0, 'h', 0, "help", "", 0, "Mostra funcoes disponiveis."},
    {0, 'c', 1, "call", "", 0, "Executa funcao."},
    {0, 'j', 1, "json-call", "", 0, "Executa funcao (JSON)."},
    {0, 'f', 1, "FORMAS_PAGAMENTO", "Dinheiro;Credito;Debito;Cheque;Ticket;Outros;Troca;a menor;a maior", 0,
     "Formas de pagamento separadas por ';'"},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

// Equal to the default of VERBOSITY, for code that logs before vxpdv_main has read the options.
// Names and parameters of the library's calls appear only from 5 up.
int fi_log_level = 4;

// The service table stays null until a maker is recognised; the checks of a command-line call read
// it from here.
service_context fi_context = {"impressora fiscal", nullptr, nullptr};

// Payment methods, parameter dictionary and the lists the makers' services publish.

const service_option forma_pagamento_options[] = {
    {"1", "Dinheiro"}, {"2", "Credito"}, {"3", "Debito"},  {"4", "Cheque"},  {"5", "Ticket"},
    {"6", "Outros"},   {"7", "Troca"},   {"8", "a menor"}, {"9", "a maior"}, {nullptr, nullptr},
};

namespace {

const service_option tipo_acrescimo_desconto_options[] = {{"$", "valor"}, {"%", "percentual"}, {nullptr, nullptr}};
const service_option acrescimo_desconto_options[] = {{"D", "desconto"}, {"A", "acrescimo"}, {nullptr, nullptr}};
const service_option posicao_impressao_options[] = {
    {"0", "default"}, {"1", "nao imprime"}, {"2", "cabecalho"}, {"3", "rodape"}, {nullptr, nullptr}};
// The ids give the rate in hundredths of a percent, in four digits: "1250" is 12.5% and "0700" is
// 7%.
const service_option aliq_options[] = {{"0500", "5%"}, {"1250", "12.5%"}, {"0700", "7%"},
                                       {"1800", "18%"}, {"2500", "25%"},   {nullptr, nullptr}};
const service_option linhas_item_options[] = {{"1", "1 linha"}, {"2", "2 linhas"}, {nullptr, nullptr}};

constexpr int S = SERVICE_TYPE_STRING;
constexpr int I = SERVICE_TYPE_INTEGER;
constexpr int O = SERVICE_TYPE_OPTION;

// Each parameter is defined once, and the lists below point to it, so a change to a row reaches
// each service that lists it: qtd_casas_valor, for one, serves item sales, payments, coupon
// closing and cash withdrawals. The first field is the name by which the makers' modules ask for
// the value, so renaming it here means renaming it there.
const service_parameter numero_porta = {"numero_porta", "Numero da Porta", "Numero da porta serial utilizada.", I,
                                        "1", nullptr, nullptr};
const service_parameter velocidade_porta = {"velocidade_porta", "Velocidade da Porta",
                                            "Velocidade da porta serial utilizada.", I, "38400", nullptr, nullptr};
const service_parameter cpf_cnpj_consumidor = {"cpf_cnpj_consumidor", "CPF / CNPJ cliente", "Identificacao do cliente.",
                                               S, "", nullptr, nullptr};
const service_parameter nome_razao_consumidor = {"nome_razao_consumidor", "Nome cliente", "Identificacao do cliente.",
                                                 S, "", nullptr, nullptr};
const service_parameter nome_operador = {"nome_operador", "Nome operador", "Identificacao do operador.", S, "",
                                         nullptr, nullptr};
const service_parameter endereco1_consumidor = {"endereco1_consumidor", "Endereco cliente",
                                                "Identificacao do cliente.", S, "", nullptr, nullptr};
const service_parameter endereco2_consumidor = {"endereco2_consumidor", "Endereco cliente",
                                                "Identificacao do cliente.", S, "", nullptr, nullptr};
const service_parameter posicao_impressao_consumidor = {
    "posicao_impressao_consumidor", "Posicao impressao",
    "Posicao onde os dados do usuario serao impressos no cupom fiscal.", O, "2", posicao_impressao_options, nullptr};
const service_parameter codigo_item = {"codigo_item", "codigo", "Codigo do item / codigo de barras.", S, "", nullptr,
                                       nullptr};
const service_parameter numero_item = {"numero_item", "Número do item", "Numero (sequencia) do item no cupom.", I, "",
                                       nullptr, nullptr};
const service_parameter descricao_item = {"descricao_item", "descricao", "Descricao do item.", S, "", nullptr, nullptr};
const service_parameter qtd_item = {"qtd_item", "quantidade", "Quantidade do item.", I, "", nullptr, nullptr};
const service_parameter qtd_casas_qtd_item = {"qtd_casas_qtd_item", "qtd. casas unidade",
                                              "Quantidade de casas decimais. Default: 3", I, "3", nullptr, nullptr};
const service_parameter unidade_item = {"unidade_item", "unidade", "Unidade de medida utilizada na quantidade.", S,
                                        "UN", nullptr, nullptr};
const service_parameter preco_unit = {"preco_unit", "preco unitario", "Preco unitario.", S, "", nullptr, nullptr};
const service_parameter qtd_casas_valor = {"qtd_casas_valor", "qtd. casas preco", "Quantidade de casas decimais.", I,
                                           "2", nullptr, nullptr};
const service_parameter aliq_item = {"aliq_item", "aliquota",
                                     "Aliquota de imposto. Depende de configuracao da impressora.", O, "II",
                                     aliq_options, nullptr};
const service_parameter linhas_item = {"linhas_item", "qtd. de linhas",
                                       "Quantidade de linhas do item impressas no cupom fiscal.", O, "1",
                                       linhas_item_options, nullptr};
const service_parameter indice_pag = {"indice_pag", "forma pagamento", "Forma de pagamento pre-cadastrado.", O, "",
                                      forma_pagamento_options, nullptr};
const service_parameter valor_pag = {"valor_pag", "valor", "Valor pago.", S, "", nullptr, nullptr};
const service_parameter descr1_pag = {"descr1_pag", "descricao", "Primeira linha da descricao do pagamento.", S, "",
                                      nullptr, nullptr};
const service_parameter descr2_pag = {"descr2_pag", "descricao", "Segunda linha da descricao do pagamento.", S, "",
                                      nullptr, nullptr};
const service_parameter tipo_acrescimo_desconto = {"tipo_acrescimo_desconto", "Tipo do desconto",
                                                   "Tipo de desconto por percentual ou valor. Default: $", O, "$",
                                                   tipo_acrescimo_desconto_options, nullptr};
// Typed as text because the amount has a decimal comma, as in "0,00".
const service_parameter valor_acrescimo_desconto = {"valor_acrescimo_desconto", "Valor de acrescimo/desconto",
                                                    "Valor de acrescimo ou desconto.", S, "0,00", nullptr, nullptr};
const service_parameter acrescimo_desconto = {"acrescimo_desconto", "Acrescimo ou desconto",
                                              "Se havera acrescimo (A) ou desconto (D) no cupom. Default: 'D'", O, "D",
                                              acrescimo_desconto_options, nullptr};
const service_parameter forma_pagamento = {"forma_pagamento", "Forma de pagamento.",
                                           "Nome da forma de pagamento. Ex: Dinheiro.", S, "Dinheiro", nullptr,
                                           nullptr};
const service_parameter mensagem_cupom = {"mensagem_cupom", "Mensagem do cupom", "Mensagem do cupom.", S, "", nullptr,
                                          nullptr};
const service_parameter tipo_qtd_item = {"tipo_qtd_item", "Tipo Qtd. item",
                                         "Tipo da quantidade de itens - inteiro (I) - fracionado (F).", S, "I", nullptr,
                                         nullptr};
const service_parameter valor_sangria = {"valor_sangria", "Valor da Sangria", "Valor da Sangria.", S, "0,00", nullptr,
                                         nullptr};
const service_parameter data_z = {"data_z", "Data Redução Z", "Data de ajuste do relógio interno.", S, "", nullptr,
                                  nullptr};
const service_parameter hora_z = {"hora_z", "Hora Redução Z", "Hora de ajuste do relógio interno.", S, "", nullptr,
                                  nullptr};
const service_parameter hverao_z = {"hverao_z", "Horario de verão Redução Z",
                                    "Entra (1) ou sai (0) do horário de verão na Redução Z. (EPSON)", S, "", nullptr,
                                    nullptr};
const service_parameter corta_papel = {"corta_papel", "Corta Papel",
                                       "Corta (1) ou não (0) o papel após a impressão do cupom.", S, "1", nullptr,
                                       nullptr};
const service_parameter imprime_adicional = {"imprime_adicional", "Imprime Cupom Adicional",
                                             "Imprime (1) ou não (0) cupom adicional.", S, "0", nullptr, nullptr};

}  // namespace

// The lists hold pointers, and each ends with the address of this row, whose name is null, not
// with a null pointer. A list without it would be read past its end.
const service_parameter end_params = {nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr};

const service_parameter* const porta_params[] = {&numero_porta, &velocidade_porta, &end_params};
const service_parameter* const consumidor_params[] = {&cpf_cnpj_consumidor,  &nome_razao_consumidor,
                                                      &endereco1_consumidor, &endereco2_consumidor,
                                                      &posicao_impressao_consumidor, &end_params};
// A common set for all makers: a module reads by name the values its library takes and may leave
// the rest unread.
const service_parameter* const vende_item_params[] = {
    &codigo_item,     &descricao_item,          &aliq_item,  &unidade_item,       &tipo_qtd_item,
    &qtd_item,        &qtd_casas_qtd_item,      &qtd_casas_valor, &preco_unit,    &acrescimo_desconto,
    &tipo_acrescimo_desconto, &valor_acrescimo_desconto, &linhas_item, &end_params};
const service_parameter* const forma_pagamento_params[] = {&indice_pag,      &forma_pagamento, &valor_pag,
                                                           &qtd_casas_valor, &descr1_pag,      &descr2_pag,
                                                           &end_params};
const service_parameter* const fecha_cupom_params[] = {
    &indice_pag, &forma_pagamento, &acrescimo_desconto, &tipo_acrescimo_desconto, &valor_acrescimo_desconto,
    &valor_pag,  &qtd_casas_valor, &mensagem_cupom,     &corta_papel,             &imprime_adicional,
    &end_params};
const service_parameter* const cancela_item_params[] = {&numero_item, &end_params};
const service_parameter* const sangria_params[] = {&valor_sangria, &qtd_casas_valor, &end_params};
const service_parameter* const operador_params[] = {&nome_operador, &end_params};
// hverao_z is there for Epson's printers, as its description says; other modules may ignore it.
const service_parameter* const reducaoz_params[] = {&hora_z, &data_z, &hverao_z, &end_params};
const service_parameter* const config_forma_pagamento_params[] = {&forma_pagamento, &indice_pag, &end_params};

// Loading the maker's library.

void* load_lib(const char* name, fi_func* table) {
    if (!name || !table) return nullptr;
    // RTLD_NOW resolves the library's own references here, so one with a missing dependency fails
    // at loading and not in the middle of a coupon. RTLD_LOCAL keeps its names from satisfying
    // those of libraries loaded later.
    void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    for (fi_func* row = table; row->name; ++row) {
        void* fn = dlsym(lib, row->name);
        // One missing name refuses the whole library: this is how one maker's library is told from
        // another's.
        if (!fn) {
            verbose(stderr, "Erro ao tentar carregar funcao: '%s'.\n", row->name);
            // Rows before the missing one already hold addresses: if the fifth name is absent,
            // four are filled. They are cleared because dlclose may unmap the code they point to.
            for (fi_func* r = table; r->name; ++r) r->fn = nullptr;
            dlclose(lib);
            return nullptr;
        }
        row->fn = reinterpret_cast<fi_proc>(fn);
        verbose(stderr, "Funcao: '%s' OK\n", row->name);
    }
    // The table's addresses are good only while this handle stays open; a caller that closes it
    // must stop using the table.
    return lib;
}

// Null means either that the name is not in the table or that its row is not loaded; the caller
// cannot tell which.
fi_proc fi_get_func(const fi_func* table, const char* name) {
    if (!table || !name) return nullptr;
    for (const fi_func* row = table; row->name; ++row)
        if (std::strcmp(row->name, name) == 0) return row->fn;
    return nullptr;
}

const char* fi_get_func_and_log(fi_proc fn, const fi_func* table, const service_parameter_list* parameters) {
    if (!table || !fn) return nullptr;
    // Stops at the first row without an address, not without a name: a table not loaded ends the
    // search at once, and so does the closing row. If a library exports one function under two
    // names, the earlier row's name is reported.
    for (const fi_func* row = table; row->fn; ++row) {
        if (row->fn != fn) continue;
        verbose2(fi_log_level, 5, stderr, VXPDV_TAG, "%s\n", row->name);
        if (fi_log_level >= 5)
            for (const service_parameter_list* p = parameters; p && p->name; ++p)
                verbose2(fi_log_level, 5, stderr, VXPDV_TAG, "\t'%s':'%s'\n", p->name, vx_log_value(p->name, p->value));
        return row->name;
    }
    return nullptr;
}

// The makers present in this build, in the order they are tried.
const service* init_modules() {
    const char* lib = vx_getopt_getValue(fi_config, "LIB");
    // An empty LIB gives null without a log line; a library that no maker accepts is logged at the
    // end.
    if (!lib || !*lib) return nullptr;
    // The closing null keeps the array from being empty when none of the VXPDV_COM macros is
    // defined, and it stops the loop below.
    const service* (*const makers[])(const char*) = {
#ifdef VXPDV_COM_DARUMA
        get_daruma_services,
#endif
#ifdef VXPDV_COM_BEMATECH
        get_bematech_services,
#endif
#ifdef VXPDV_COM_EPSON
        get_epson_services,
#endif
        nullptr,
    };
    for (auto maker : makers) {
        if (!maker) break;
        // The first maker to accept the library wins, so the order of the array decides if two
        // would. Accepting can do more than load: Bematech's module also tries to open the
        // printer's port here, even when the run only lists the functions.
        if (const service* table = maker(lib)) return table;
    }
    verbose2(fi_log_level, 1, stderr, VXPDV_TAG, "Erro ao tentar carregar biblioteca \"%s\".\n", lib);
    return nullptr;
}

// Replies.

json_value* fi_make_json_response(int code, int success) {
    json_value* reply = json_parse_mem(success ? "{'sucess':1}" : "{'sucess':0}");
    json_object_add(reply, "return", json_integer_new(code));
    return reply;
}

// Code 1 gives {"sucess":1,"return":1}; code -27 gives {"sucess":0,"return":-27}. Zero is a
// failure here.
json_value* fi_get_retorno(int code) { return fi_make_json_response(code, code == 1); }

void fi_falha_comunicacao(const char* tag) {
    const char* texto = "Falha de comunicacao com a impressora.";
    if (tag)
        verbose2(1, 1, stderr, tag, "%s\n", texto);
    else
        verbose(stderr, "%s\n", texto);
    std::fprintf(stderr, "%s\n", texto);
}

void fi_cut_text(char* text, int max) {
    // max counts bytes, not letters. With max 29, a text of 40 bytes gets its end at text[29], and
    // one of 29 or fewer is not written to. A null text or a negative max changes nothing.
    if (text && max >= 0 && std::strlen(text) > static_cast<size_t>(max)) text[max] = '\0';
}

void fi_blank_control_chars(char* text) {
    for (char* c = text; c && *c; ++c)
        if (static_cast<signed char>(*c) <= 31) *c = ' ';
}

// Payment conversions.

const char* fi_get_forma_pagamento(const char* index) {
    // Compared as numbers, so "02" finds the same row as "2". A null, empty or non-numeric index
    // becomes 0, which no row has, and so gives "Outros".
    const int n = index ? std::atoi(index) : 0;
    for (const service_option* o = forma_pagamento_options; o->id; ++o)
        if (std::atoi(o->id) == n) return o->value;
    return "Outros";
}

// Goes from index to name and from name to place in the printer's own order. With FORMAS_PAGAMENTO
// "Dinheiro;Cheque;Credito", index "2" is "Credito", and the result is 3.
int fi_get_indice_forma_pagamento(const char* index) {
    const char* formas = vx_getopt_getValue(fi_config, "FORMAS_PAGAMENTO");
    // Only the first 1023 bytes count: a name cut at that edge no longer matches.
    const std::string lista = std::string(formas ? formas : "").substr(0, 1023);
    const char* nome = fi_get_forma_pagamento(index);
    size_t inicio = 0;
    // At most 50 names are looked at. After the last one inicio is size + 1, which ends the loop;
    // compare would throw for a start beyond the text.
    for (int posicao = 1; posicao <= 50 && inicio <= lista.size(); ++posicao) {
        size_t fim = lista.find(';', inicio);
        if (fim == std::string::npos) fim = lista.size();
        // The match is exact: case counts, and so does a blank after the ';'.
        if (lista.compare(inicio, fim - inicio, nome) == 0) return posicao;
        inicio = fim + 1;
    }
    return 1;
}

// The state is atomic because another thread has to change it while this one waits. The change is
// noticed up to a second late; a null state returns at once.
int fi_run(std::atomic<int>* state) {
    while (state && state->load() == 2) vx_sleep(1000);
    return 0;
}

// Raw text printing.

namespace {

// write may take only part of the text: of 100 bytes it may accept 60, and the next turn sends the
// other 40. A signal before any byte was taken (EINTR) is tried again; a result of 0 counts as
// failure, or the loop might never end. On false, part of the text may already be out.
bool escreveTudo(int fd, const char* text, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        text += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The serial port kept between calls, -1 when none is open; nomePortaSerial holds its name for the
// messages.
int portaSerial = -1;
std::string nomePortaSerial;
// Used as a format with one int argument, so it must hold one %d and no other conversion.
std::string padraoSerial = "/dev/ttyS%d";

}  // namespace

int print_paralela(const char* text) {
    const char* device = vx_getopt_getValue(fi_config, "PRINTER");
    // A device, or a plain file that grows with each text (made when missing). A missing
    // device is never made: as a file it would take the text as printed.
    const char* caminho = device ? device : "";
    const int criar = std::strncmp(caminho, "/dev/", 5) == 0 ? 0 : O_CREAT;
    // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal, and
    // O_CLOEXEC keeps the descriptor from programs started later. The mode 0600 matters only when
    // a plain file is made: its owner alone can read it.
    const int fd = open(caminho, O_WRONLY | criar | O_APPEND | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        verbose2(1, 1, stderr, VXPDV_TAG, "Erro ao tentar abrir: '%s'\n", device ? device : "");
        return -1;
    }
    // A null text counts as an empty one: the device is still opened, and the result is 0, not an
    // error.
    const size_t n = text ? std::strlen(text) : 0;
    const bool ok = escreveTudo(fd, text ? text : "", n);
    close(fd);
    // A write that stops half way gives -1, not the bytes sent, so printing the text again after
    // -1 may repeat its beginning.
    return ok ? static_cast<int>(n) : -1;
}

void fi_serial_pattern(const char* pattern) {
    // Without closing the kept port, print_serial would go on using it and never try the new
    // names.
    if (portaSerial >= 0) close(portaSerial);
    portaSerial = -1;
    padraoSerial = pattern ? pattern : "/dev/ttyS%d";
}

int print_serial(const char* text) {
    // The kept port is tested first, so the search runs only when none is open. It tries numbers 0
    // to 9 and stops at the first device that opens.
    for (int i = 0; portaSerial < 0 && i < 10; ++i) {
        char nome[256];
        std::snprintf(nome, sizeof nome, padraoSerial.c_str(), i);
        portaSerial = open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (portaSerial >= 0) nomePortaSerial = nome;
    }
    if (portaSerial < 0) {
        verbose2(1, 1, stderr, VXPDV_TAG, "Erro ao tentar abrir porta serial (COM1 a COM10).\n");
        return -1;
    }
    // After a failed write the port is still kept, and the next call writes to it again;
    // fi_serial_pattern makes the search start over. Success gives 0 here, not a count of bytes as
    // in print_paralela.
    if (!escreveTudo(portaSerial, text ? text : "", text ? std::strlen(text) : 0)) {
        verbose2(1, 1, stderr, VXPDV_TAG, "Erro ao tentar imprimir em '%s'.\n", nomePortaSerial.c_str());
        return -3;
    }
    // The port was found by trying them in turn: say which one printed.
    verbose2(1, 1, stderr, VXPDV_TAG, "Texto impresso na porta serial '%s'.\n", nomePortaSerial.c_str());
    return 0;
}

// The program.

namespace {

constexpr char kFormaJson[] =
    "'{\"name\":\"leituraX\"}', ou com parametros "
    "'{\"name\":\"<FUNCAO>\",\"parameters\":{\"<PARAMETRO>\":\"<VALOR>\"}}'";

// A JSON call the library's table cannot run, said on the standard error: false for it.
bool chamadaJsonConhecida(json_value* pedido) {
    // An element of a list may be a number or a text, so the type is tested before looking for
    // "name". nome belongs to pedido and must not be used once that is freed.
    json_value* nome = json_get_type(pedido) == JSON_TYPE_OBJECT ? json_object_find(pedido, "name") : nullptr;
    if (!nome || json_get_type(nome) != JSON_TYPE_STRING) {
        std::fprintf(stderr, "vxpdv: --json-call pede um objeto JSON com \"name\" (ou uma lista deles): %s.\n",
                     kFormaJson);
        return false;
    }
    // Needs the table of the recognised maker: vxpdv_main sets fi_context.services before coming
    // here.
    if (!service_find_func(fi_context.services, json_get_string(nome))) {
        std::fprintf(stderr, "vxpdv: funcao desconhecida: '%s' (vxpdv --help lista as funcoes da biblioteca).\n",
                     json_get_string(nome));
        return false;
    }
    return true;
}

// Why the command line's call cannot run, said on the standard error; true when it can. The
// pairs are those the call takes (the words without their "--", two by two).
bool chamadaPossivel(int argc, char** argv) {
    std::vector<char*> pares;
    // "--call leituraX" becomes the pair "call", "leituraX". Only a leading "--" is removed, so
    // the short "-c leituraX" is not found below and gets the message that asks for the long form.
    // The entries point into argv, so there is nothing to free.
    for (int i = 1; i < argc; ++i) pares.push_back(std::strncmp(argv[i], "--", 2) == 0 ? argv[i] + 2 : argv[i]);
    pares.push_back(nullptr);
    // With both --call and --json-call on the line, only --call is checked.
    if (const char* nome = get_value_from_list(pares.data(), "call")) {
        if (service_find_func(fi_context.services, nome)) return true;
        std::fprintf(stderr, "vxpdv: funcao desconhecida: '%s' (vxpdv --help lista as funcoes da biblioteca).\n", nome);
        return false;
    }
    const char* texto = get_value_from_list(pares.data(), "json-call");
    if (!texto) {
        std::fprintf(stderr,
                     "vxpdv: nenhuma funcao pedida: use --call <FUNCAO> ou --json-call <JSON> (na forma longa, cada "
                     "opcao seguida do seu valor).\n");
        return false;
    }
    // Parsed here for the check alone: service_cli_call gets the command line itself, and this
    // copy is freed before returning.
    json_value* pedido = json_parse_mem_quiet(texto);
    if (!pedido) {
        std::fprintf(stderr, "vxpdv: o texto de --json-call nao e JSON. Forma: --json-call %s.\n", kFormaJson);
        return false;
    }
    bool possivel = true;
    if (json_get_type(pedido) == JSON_TYPE_ARRAY) {
        // A list runs the calls it can; the others are named and left out of the answer. A
        // list none of whose calls can run has failed, as one such call alone does.
        bool algumaConhecida = json_array_length(pedido) == 0;
        // Goes through the whole list even after a known call, so that each unknown one is named.
        for (int i = 0; i < json_array_length(pedido); ++i)
            if (chamadaJsonConhecida(json_array_index(pedido, i))) algumaConhecida = true;
        possivel = algumaConhecida;
    } else {
        possivel = chamadaJsonConhecida(pedido);
    }
    json_value_free(pedido);
    return possivel;
}

}  // namespace

// Gives 0 when a reply was printed, even one with "sucess" 0: the status tells that the call ran,
// and the JSON tells how it went. 10 and 11 are failures before or without a reply, and other
// values come from reading the options.
int vxpdv_main(int argc, char** argv) {
    // The settings of the working folder's conf/vxpdv.ini, when it has one, as the host's module
    // reads them; the command line wins. A saved file lists the run's modes too (help=, call=):
    // those come only from the command line. The file's copies are given back on the way out.
    struct Devolve {
        // Runs on each return below, the early ones included, so no text taken from fi_config may
        // be used after this function ends.
        ~Devolve() { vx_getopt_release(fi_config); }
    } devolve;
    // The marks are cleared before the command line is read: done later, this would also wipe the
    // modes the user asked for. Testing access first lets a run without the file go on with the
    // defaults.
    if (access(VXPDV_CONF, R_OK) == 0 && vx_getopt_ini(VXPDV_CONF, fi_config) > 0)
        for (vx_getopt_entry* row = fi_config; row->name; ++row)
            if (std::strcmp(row->name, "help") == 0 || std::strcmp(row->name, "call") == 0 ||
                std::strcmp(row->name, "json-call") == 0)
                row->checked = 0;
    const int parsed = vx_getopt(fi_config, argc, argv);
    // Set before init_modules, whose closing message is logged at this level.
    fi_log_level = vx_verbosity(vx_getopt_getValue(fi_config, "VERBOSITY"), 5);
    const bool help = vx_getopt_isChecked(fi_config, "help");
    // A negative result from the options goes to the usage text below, even when a mode was given.
    if (parsed >= 0 && (help || vx_getopt_isChecked(fi_config, "call") || vx_getopt_isChecked(fi_config, "json-call"))) {
        fi_context.name = "impressora fiscal";
        fi_context.services = init_modules();
        if (!fi_context.services) {
            std::fprintf(stderr,
                         "vxpdv: nenhuma biblioteca de impressora fiscal reconhecida (LIB=\"%s\"); informe -l <biblioteca> "
                         "ou LIB em %s.\n",
                         vx_getopt_getValue(fi_config, "LIB"), VXPDV_CONF);
            return 10;
        }
        // Comes after the library is recognised because the list shown is that maker's table. When
        // --help and a call are given together, help wins and nothing is called.
        if (help) {
            std::fputs("\nFuncoes:\n", stdout);
            service_show_definitions(&fi_context);
            std::fflush(stdout);
            return 0;
        }
        // Checked before running, so that a mistyped name gets its reason on standard error and
        // standard output stays empty for a program that reads the JSON.
        if (!chamadaPossivel(argc, argv)) return 11;
        json_value* reply = service_cli_call(argc, argv, &fi_context);
        if (!reply) {
            std::fprintf(stderr, "vxpdv: a funcao nao deu resposta.\n");
            return 11;
        }
        char* text = json_serialize(reply);
        std::printf("%s\n", text);
        std::fflush(stdout);
        // The serialised text and the reply are separate allocations, each with its own release
        // function.
        vx_free(text);
        json_value_free(reply);
        return 0;
    }
    // Without a mode an option the table lacks is a mistyped one (with a mode, the call's
    // parameters come as such options).
    const int desconhecida = vx_getopt_unknown(fi_config, argc, argv);
    const char* program = argc > 0 ? argv[0] : "vxpdv";
    vx_help_header2(program, "Teste modulo impressora fiscal.", 3, 9, 1, 790, 1356633705);
    std::fputs("Ajuda:\n", stderr);
    vx_getopt_help(fi_config);
    std::fprintf(stderr, "\nUso:\n");
    std::fprintf(stderr, "\tshell$ %s --call <FUNCAO> --param1 <VALOR> ... --paramN <VALOR>\n", program);
    std::fprintf(stderr, "\tshell$ %s --json-call '{\"name\":\"<FUNCAO>\",\"parameters\":{\"param1\":\"<VALOR>\"}}'\n",
                 program);
    std::fprintf(stderr, "\nExemplos:\n");
    std::fprintf(stderr, "\tshell$ %s -l lib/libvxpdv_daruma.so --help\n", program);
    std::fprintf(stderr, "\tshell$ %s -l lib/libvxpdv_daruma.so --call leituraX\n", program);
    std::fprintf(stderr, "\tshell$ %s -l lib/libvxpdv_daruma.so --json-call '{\"name\":\"leituraX\"}'\n", program);
    std::fprintf(stderr, "\nSaida:\n");
    std::fprintf(stderr, "\t0   resposta JSON na saida padrao (com --help, a lista das funcoes)\n");
    std::fprintf(stderr, "\t10  nenhuma biblioteca de impressora fiscal reconhecida (LIB)\n");
    std::fprintf(stderr, "\t11  funcao desconhecida, texto de --json-call que nao e JSON ou funcao sem resposta\n");
    std::fprintf(stderr, "\t255 opcao desconhecida ou valor invalido\n");
    std::fprintf(stderr, "\tN   a palavra N da linha de comando nao e uma opcao\n\n");
    // Said after the usage text so that it is the last thing on the screen. When the options were
    // otherwise read without error, the result becomes -1, which the shell shows as 255.
    if (desconhecida > 0) {
        std::fprintf(stderr, "vxpdv: opcao desconhecida: '%s'.\n", argv[desconhecida]);
        if (parsed == 0) return -1;
    }
    return parsed;
}
