// Bematech printers: payment methods go by name and the coupon state comes from the
// printer's fiscal flags.
#include "vxpdv.h"

#include "json.h"
#include "service.h"
#include "vx_log.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const kTag = "BEMATECH";

// Flag bits of Bematech_FI_FlagsFiscais.
constexpr int kCupomAberto = 1 << 0;
// Flags are tested one bit at a time: a flags value of 9 (8 + 1) means a pending Z reduction and
// an open coupon at once.
constexpr int kReducaoZPendente = 1 << 3;

// Every name must be exported for a library to be taken as Bematech's, also those no
// service calls.
fi_func funcs[] = {
    {nullptr, "Bematech_FI_RetornoImpressora"},
    {nullptr, "Bematech_FI_VersaoFirmware"},
    {nullptr, "Bematech_FI_LeituraX"},
    {nullptr, "Bematech_FI_AbreCupom"},
    {nullptr, "Bematech_FI_VendeItem"},
    {nullptr, "Bematech_FI_CancelaItemAnterior"},
    {nullptr, "Bematech_FI_CancelaItemGenerico"},
    {nullptr, "Bematech_FI_EfetuaFormaPagamento"},
    {nullptr, "Bematech_FI_EfetuaFormaPagamentoDescricaoForma"},
    {nullptr, "Bematech_FI_FechaCupom"},
    {nullptr, "Bematech_FI_FechaCupomResumido"},
    {nullptr, "Bematech_FI_NumeroCupom"},
    {nullptr, "Bematech_FI_IniciaFechamentoCupom"},
    {nullptr, "Bematech_FI_TerminaFechamentoCupom"},
    {nullptr, "Bematech_FI_CancelaCupom"},
    {nullptr, "Bematech_FI_ReducaoZ"},
    {nullptr, "Bematech_FI_VerificaReducaoZAutomatica"},
    {nullptr, "Bematech_FI_Sangria"},
    {nullptr, "Bematech_FI_AcionaGaveta"},
    {nullptr, "Bematech_FI_FlagsFiscais"},
    {nullptr, "Bematech_FI_AbrePortaSerial"},
    {nullptr, nullptr},
};

// The library's calls as this module makes them.
typedef int (*bema_void)();
// The table holds each entry point as a bare fi_proc, and bema casts it to one of these types. The
// compiler cannot check that cast, so a type that disagrees with the library's real function still
// builds and then passes wrong arguments.
typedef int (*bema_text)(const char*);
typedef int (*bema_text2)(const char*, const char*);
typedef int (*bema_text3)(const char*, const char*, const char*);
// No size goes with the buffer: the caller must bring one large enough, as le_numero_cupom does
// with its 20 bytes.
typedef int (*bema_out_text)(char*);
typedef int (*bema_out_int)(int*);
typedef int (*bema_status)(int*, int*, int*);
typedef int (*bema_vende_item)(const char* codigo, const char* descricao, const char* aliquota,
                               const char* tipo_quantidade, const char* quantidade, int casas_decimais,
                               const char* valor_unitario, const char* tipo_desconto, const char* desconto);

// Looks the name up in funcs at each call. The name must stand in the table and the table must be
// loaded, since the services call the result without testing it. get_bematech_services gives out
// the service table only after load_lib has filled every row.
template <typename F>
F bema(const char* name) {
    return fi_get_func_as<F>(funcs, name);
}

// Declared ahead because julga and serv_vende_item use these two, whose bodies stand after the
// service table.
int bematech_fi_log(fi_proc fn, int code, const service_parameter_list* list);
const char* bematech_convert_aliq(const char* aliq);

// The services read the result at once (through *, std::atoi or std::strcmp), so they count on a
// text, empty at worst, for the names they ask for.
const char* param(const service_parameter_list* list, const char* name) {
    return service_get_parameter_value(list, name);
}

// A parameter's value cut to `max` characters in the list's own copy, so the call's log shows
// what was sent; null when the list lacks it.
char* cut_param(service_parameter_list* list, const char* name, int max) {
    // A row of that name whose value is null is passed over, and the search goes on to the list's
    // closing null name.
    for (service_parameter_list* p = list; p && p->name; ++p)
        if (std::strcmp(p->name, name) == 0 && p->value) {
            fi_cut_text(p->value, max);
            // The pointer belongs to the list: it must not be freed, and it lives no longer than
            // the list.
            return p->value;
        }
    return nullptr;
}

// Judges a call of entry point `fn` that returned `code`; the code.
template <typename F>
int julga(F fn, int code, const service_parameter_list* list) {
    // The cast loses the function's type, which does no harm here: the log compares the address
    // with the table's rows and never calls through it.
    return bematech_fi_log(reinterpret_cast<fi_proc>(fn), code, list);
}

// The judged call's reply: {"sucess", "return"}.
template <typename F>
json_value* retorno(F fn, int code, const service_parameter_list* list) {
    // Callers write retorno(fn, fn(...), list): the inner call is an argument, so the printer has
    // already acted when julga starts, and the status it reads is the one that call left.
    return fi_get_retorno(julga(fn, code, list));
}

json_value* serv_leituraX(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_void>("Bematech_FI_LeituraX");
    return retorno(fn, fn(), list);
}

// Reads the fiscal flags (a judged call); the reply with "value" 1 when `bit` is set.
json_value* flags_reply(service_parameter_list* list, int bit) {
    auto fn = bema<bema_out_int>("Bematech_FI_FlagsFiscais");
    // Starts at 0, so a failed call that writes nothing gives "value" 0 too; "sucess" tells that
    // case from a bit that is really clear.
    int flags = 0;
    json_value* reply = retorno(fn, fn(&flags), list);
    // Reduced to 0 or 1: with flags 40 (32 + 8) and bit 8 the mask gives 8, and the reply carries
    // 1.
    json_object_add(reply, "value", json_integer_new((flags & bit) ? 1 : 0));
    return reply;
}

// The number of the last coupon into `numero` (20 bytes); the judged code.
int le_numero_cupom(char* numero, service_parameter_list* list) {
    auto fn = bema<bema_out_text>("Bematech_FI_NumeroCupom");
    // Cleared first so that a failed call leaves an empty text, and closed at byte 19 afterwards
    // so that the text ends inside the buffer even if the library fills all of it.
    std::memset(numero, 0, 20);
    const int code = julga(fn, fn(numero), list);
    numero[19] = '\0';
    return code;
}

// Order matters: read the flags, cancel a coupon still open, open the new one, then ask for its
// number. The reply's "sucess" and "return" are those of the opening call; failures of the flags
// and number calls go to the log but not to the reply.
json_value* serv_abrir_cupom(service_context*, const service*, service_parameter_list* list) {
    auto flagsFn = bema<bema_out_int>("Bematech_FI_FlagsFiscais");
    int flags = 0;
    julga(flagsFn, flagsFn(&flags), list);
    // A coupon left open would refuse the new one.
    if (flags & kCupomAberto) bema<bema_void>("Bematech_FI_CancelaCupom")();
    auto fn = bema<bema_text>("Bematech_FI_AbreCupom");
    json_value* reply = retorno(fn, fn(param(list, "cpf_cnpj_consumidor")), list);
    char numero[20];
    // Asked for after the opening, also when that failed; "value" is then whatever number the
    // library gives, or empty, so a caller must look at "sucess" first.
    le_numero_cupom(numero, list);
    json_object_add(reply, "value", json_string_new(numero));
    return reply;
}

json_value* serv_programa_operador(service_context*, const service*, service_parameter_list*) {
    // The printer is not called, so the reply has no "return" and nothing is logged.
    return json_parse_mem("{'sucess':1}");
}

json_value* serv_vende_item(service_context*, const service*, service_parameter_list* list) {
    // The printer takes plain ASCII: control characters and every byte from 128 up go blank.
    char* descricao = cut_param(list, "descricao_item", 29);
    // A missing description comes as null, which both text helpers accept; the call below then
    // sends an empty text. Both change the list's copy, so the log shows the text as printed.
    fi_blank_control_chars(descricao);
    auto fn = bema<bema_vende_item>("Bematech_FI_VendeItem");
    // unidade_item, qtd_casas_qtd_item, linhas_item and acrescimo_desconto are in the published
    // list too, but this library's function has no argument for them.
    const int code = fn(param(list, "codigo_item"), descricao ? descricao : "",
                        bematech_convert_aliq(param(list, "aliq_item")), param(list, "tipo_qtd_item"),
                        param(list, "qtd_item"), std::atoi(param(list, "qtd_casas_valor")), param(list, "preco_unit"),
                        param(list, "tipo_acrescimo_desconto"), param(list, "valor_acrescimo_desconto"));
    return retorno(fn, code, list);
}

json_value* serv_efetua_forma_pagamento(service_context*, const service*, service_parameter_list* list) {
    const char* descricao = cut_param(list, "descr1_pag", 78);
    if (!descricao) descricao = "";
    const char* indice = param(list, "indice_pag");
    // A given index wins over the name: "2" is sent as "Credito", and an index outside 1 to 9 as
    // "Outros". With an empty index the text of forma_pagamento goes to the printer as it came.
    const char* forma = *indice ? fi_get_forma_pagamento(indice) : param(list, "forma_pagamento");
    const char* valor = param(list, "valor_pag");
    // The entry point with a description is used only when there is one; descr2_pag is not read
    // here.
    if (!*descricao) {
        auto fn = bema<bema_text2>("Bematech_FI_EfetuaFormaPagamento");
        return retorno(fn, fn(forma, valor), list);
    }
    auto fn = bema<bema_text3>("Bematech_FI_EfetuaFormaPagamentoDescricaoForma");
    return retorno(fn, fn(forma, valor, descricao), list);
}

json_value* serv_inicia_fechamento_cupom(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_text3>("Bematech_FI_IniciaFechamentoCupom");
    // The order is the library's, not the published list's: "D" or "A", then "$" or "%", then the
    // amount, as in "D", "$", "0,00".
    const int code = fn(param(list, "acrescimo_desconto"), param(list, "tipo_acrescimo_desconto"),
                        param(list, "valor_acrescimo_desconto"));
    return retorno(fn, code, list);
}

// Sends the message alone. The payment and discount fields of the shared list are not read here:
// they go through formaPagamento and iniciaFechaCupom.
json_value* serv_termina_fechamento_cupom(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_text>("Bematech_FI_TerminaFechamentoCupom");
    return retorno(fn, fn(param(list, "mensagem_cupom")), list);
}

// Closes in a single call, with no amount. The payment comes by name from forma_pagamento;
// indice_pag is not consulted, unlike in serv_efetua_forma_pagamento.
json_value* serv_fecha_cupom_resumido(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_text2>("Bematech_FI_FechaCupomResumido");
    return retorno(fn, fn(param(list, "forma_pagamento"), param(list, "mensagem_cupom")),
                   list);
}

json_value* serv_cancela_cupom(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_void>("Bematech_FI_CancelaCupom");
    return retorno(fn, fn(), list);
}

json_value* serv_verificaZ(service_context*, const service*, service_parameter_list* list) {
    return flags_reply(list, kReducaoZPendente);
}

// The library has no query for a pending X reading.
json_value* serv_verificaX(service_context*, const service*, service_parameter_list*) {
    return json_parse_mem("{'sucess':0}");
}

json_value* serv_cancela_item(service_context*, const service*, service_parameter_list* list) {
    const char* numero = param(list, "numero_item");
    // With a number, say "3", that item is cancelled; with an empty one the library cancels the
    // item sold last.
    if (*numero) {
        auto fn = bema<bema_text>("Bematech_FI_CancelaItemGenerico");
        return retorno(fn, fn(numero), list);
    }
    auto fn = bema<bema_void>("Bematech_FI_CancelaItemAnterior");
    return retorno(fn, fn(), list);
}

// The printer needs a pause before a cash movement.
json_value* serv_sangria(service_context*, const service*, service_parameter_list* list) {
    // The wait holds the calling thread, and with it the context's lock when an HTTP handler made
    // the call. julga adds its own 200 ms after the call.
    vx_sleep(1500);
    auto fn = bema<bema_text>("Bematech_FI_Sangria");
    return retorno(fn, fn(param(list, "valor_sangria")), list);
}

json_value* serv_aciona_gaveta(service_context*, const service*, service_parameter_list* list) {
    vx_sleep(1500);
    auto fn = bema<bema_void>("Bematech_FI_AcionaGaveta");
    return retorno(fn, fn(), list);
}

json_value* serv_flags_fiscais(service_context*, const service*, service_parameter_list* list) {
    return flags_reply(list, kCupomAberto);
}

json_value* serv_reducaoz(service_context*, const service*, service_parameter_list* list) {
    auto fn = bema<bema_text2>("Bematech_FI_ReducaoZ");
    // The date goes first although the shared list names the time first; values are found by name,
    // so the list's order does not matter. hverao_z is not read here.
    return retorno(fn, fn(param(list, "data_z"), param(list, "hora_z")), list);
}

json_value* serv_numero_cupom(service_context*, const service*, service_parameter_list* list) {
    char numero[20];
    // fi_get_retorno and not retorno: le_numero_cupom has already judged the call, and judging it
    // again would repeat the pause, the status query and the log.
    json_value* reply = fi_get_retorno(le_numero_cupom(numero, list));
    json_object_add(reply, "value", json_string_new(numero));
    return reply;
}

// verificaZ and statusCupom make the same library call and differ in the bit they test. The three
// closing services share one parameter list, and each reads its own part of it. The all-null row
// ends the table.
const service bematech_services[] = {
    {"leituraX", "Imprime leitura X", "Imprime leitura X.", nullptr, serv_leituraX, nullptr, nullptr},
    {"abreCupom", "Abrir Cupom", "Funcao para iniciar uma venda na impressora fiscal.", nullptr, serv_abrir_cupom,
     consumidor_params, nullptr},
    {"defineOperador", "Define Operador", "Define o operador da venda. (Não implementado)", nullptr,
     serv_programa_operador, operador_params, nullptr},
    {"vendeItem", "Vende Item", "Funcao para vender um item na impressora fiscal.", nullptr, serv_vende_item,
     vende_item_params, nullptr},
    {"formaPagamento", "Efetua forma de pagamento", "Efetua a forma de pagamento.", nullptr,
     serv_efetua_forma_pagamento, forma_pagamento_params, nullptr},
    {"iniciaFechaCupom", "Inicia Fechamento do Cupom", "Funcao iniciar o fechamento da venda na impressora fiscal.",
     nullptr, serv_inicia_fechamento_cupom, fecha_cupom_params, nullptr},
    {"terminaFechaCupom", "Termina Fechamento do Cupom",
     "Funcao para terminar o fechamento da venda na impressora fiscal.", nullptr, serv_termina_fechamento_cupom,
     fecha_cupom_params, nullptr},
    {"fechaCupomResumido", "Fecha Cupom Resumido",
     "Funcao para finalizar a venda resumidamente na impressora fiscal.", nullptr, serv_fecha_cupom_resumido,
     fecha_cupom_params, nullptr},
    {"cancelaCupom", "Cancela Cupom", "Cancela o último cupom.", nullptr, serv_cancela_cupom, nullptr, nullptr},
    {"verificaZ", "Verifica Z pendente", "Verifica se ha uma reducao Z pendente.", nullptr, serv_verificaZ, nullptr,
     nullptr},
    {"verificaX", "Verifica X pendente", "Verifica se ha uma reducao X pendente.", nullptr, serv_verificaX, nullptr,
     nullptr},
    {"cancelaItem", "Cancela Item", "Cancela o item da venda.", nullptr, serv_cancela_item, cancela_item_params,
     nullptr},
    {"sangria", "Sangria", "Funcao para realizar a sangria.", nullptr, serv_sangria, sangria_params, nullptr},
    {"acionaGaveta", "Aciona Gaveta", "Aciona a gaveta.", nullptr, serv_aciona_gaveta, nullptr, nullptr},
    {"statusCupom", "Status do Cupom Fiscal", "Verifica o status do ultimo cupom fiscal.", nullptr,
     serv_flags_fiscais, nullptr, nullptr},
    {"reducaoZ", "Redução Z", "Executa a Redução Z.", nullptr, serv_reducaoz, reducaoz_params, nullptr},
    {"numeroCupom", "Numero do Cupom", "Obtem o número do último cupom.", nullptr, serv_numero_cupom, nullptr,
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Turns three codes into the printer's own, "F1" into "FF" for one; other texts, such as "1800" or
// "II", pass unchanged. The result is a literal or the caller's own pointer, so there is nothing
// to free.
const char* bematech_convert_aliq(const char* aliq) {
    if (std::strcmp(aliq, "F1") == 0) return "FF";
    if (std::strcmp(aliq, "N1") == 0) return "NN";
    if (std::strcmp(aliq, "I1") == 0) return "II";
    return aliq;
}

// Each judged call ends here: pause, find the entry point's name, read the printer's status, and
// log the failure if there was one. The code comes back unchanged, so callers can build the reply
// from it.
int bematech_fi_log(fi_proc fn, int code, const service_parameter_list* list) {
    // The printer needs a moment before it answers for its status.
    vx_sleep(200);
    const char* name = fi_get_func_and_log(fn, funcs, list);
    if (!name) return code;
    int ack = 0, st1 = 0, st2 = 0;
    // Called directly and not through julga, which would come back here without end. It runs for
    // successful calls too, before the test of the code.
    bema<bema_status>("Bematech_FI_RetornoImpressora")(&ack, &st1, &st2);
    if (code == 1) return code;
    verbose(stderr, "|%s| %s - Ack: %d, ST1: %d, ST2: %d.\n", kTag, name, ack, st1, st2);
    // A code without a case here still has the line above, with its status bytes, in the log.
    switch (code) {
    case 0:
        verbose(stderr, "|%s| %s: Erro comunicacao.\n", kTag, name);
        break;
    case -2:
        verbose(stderr, "|%s| %s: Parametro invalido.\n", kTag, name);
        break;
    case -4:
        verbose(stderr, "|%s| %s: O arquivo de inicialização BemaFI32.ini não foi encontrado.\n", kTag, name);
        break;
    case -5:
        verbose(stderr, "|%s| %s: Erro ao abrir porta.\n", kTag, name);
        break;
    case -27:
        verbose(stderr, "|%s| %s: Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).\n", kTag, name);
        break;
    default:
        break;
    }
    if (ack != 6 && st1 != 0 && st2 != 0) fi_falha_comunicacao(nullptr);
    return code;
}

}  // namespace

// The handle load_lib returns is only tested: nothing closes the library, so the addresses in
// funcs stay good until the process ends.
const service* get_bematech_services(const char* lib) {
    if (!load_lib(lib, funcs)) return nullptr;
    // The port is opened once, before any service can run. A failure is only logged: the library
    // is still recognised as this maker's, and init_modules tries no other.
    const int code = bema<bema_void>("Bematech_FI_AbrePortaSerial")();
    if (code == 1)
        verbose(stderr, "|%s| Porta OK.\n", kTag);
    else
        verbose(stderr, "|%s| Erro ao tentar abrir porta (%d) - Falha de inicializacao.\n", kTag, code);
    return bematech_services;
}
