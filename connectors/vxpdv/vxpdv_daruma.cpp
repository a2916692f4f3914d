// Daruma printers: the names the maker's library must export, the port set at start, the
// services, and the judgement of every call (the printer's status and, on failure, its
// extended error code with the code's text).
#include "vxpdv.h"

#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTag = "DARUMA";

// Every name must be exported for a library to be taken as Daruma's, those not called too.
fi_func funcs[] = {
    {nullptr, "Daruma_Registry_Porta"},
    {nullptr, "Daruma_Registry_Velocidade"},
    {nullptr, "Daruma_FI_RetornoImpressora"},
    {nullptr, "Daruma_FI_RetornaErroExtendido"},
    {nullptr, "Daruma_FI_VersaoFirmware"},
    {nullptr, "Daruma_FI_LeituraX"},
    {nullptr, "Daruma_FI_AbreCupom"},
    {nullptr, "Daruma_FI_VendeItem"},
    {nullptr, "Daruma_FI_EfetuaFormaPagamento"},
    {nullptr, "Daruma_FI_EfetuaFormaPagamentoDescricaoForma"},
    {nullptr, "Daruma_FI_FechaCupom"},
    {nullptr, "Daruma_FI_NumeroCupom"},
    {nullptr, "Daruma_FI_IniciaFechamentoCupom"},
    {nullptr, "Daruma_FI_TerminaFechamentoCupom"},
    {nullptr, "Daruma_FI_FechaCupomResumido"},
    {nullptr, "Daruma_FI_CancelaCupom"},
    {nullptr, "Daruma_FI_ReducaoZ"},
    {nullptr, "Daruma_FI_Sangria"},
    {nullptr, "Daruma_FI_AcionaGaveta"},
    {nullptr, "Daruma_FI_VerificaEstadoImpressora"},
    {nullptr, "Daruma_FI_CancelaItemAnterior"},
    {nullptr, "Daruma_FI_CancelaItemGenerico"},
    {nullptr, "Daruma_FI_IdentificaConsumidor"},
    {nullptr, "Daruma_FI_StatusCupomFiscal"},
    {nullptr, "Daruma_FI_VerificaZPendente"},
    {nullptr, "Daruma_FI_VerificaXPendente"},
    {nullptr, "Daruma_FI_EnviarTextoCNF"},
    {nullptr, "Daruma_FI_ProgramaFormasPagamento"},
    {nullptr, "Daruma_FIMFD_AcionarGuilhotina"},
    {nullptr, "Daruma_FI_ProgramaOperador"},
    {nullptr, nullptr},
};

// The library's functions as called: texts in, out-texts filled, 1 for success.
using fn_void = int (*)();
using fn_texto = int (*)(const char*);
using fn_texto2 = int (*)(const char*, const char*);
using fn_texto3 = int (*)(const char*, const char*, const char*);
using fn_saida = int (*)(char*);
using fn_status = int (*)(int*, int*, int*);
using fn_vende = int (*)(const char*, const char*, const char*, const char*, const char*, short, const char*,
                         const char*, const char*);
using fn_fecha = int (*)(const char*, const char*, const char*, const char*, const char*, const char*);

// F must be the exact signature of the named entry point, since the table keeps no type to check
// it against: a text-filling function has to be asked for as fn_saida, not fn_void. The services
// call the result straight away without testing it, so the name must be one listed in funcs and
// the library must already be loaded.
template <typename F>
F func(const char* name) {
    return fi_get_func_as<F>(funcs, name);
}

// For reading only. A missing name gives the shared "", which is why the services can look at the
// first character or pass the result to atoi without a null test. To change a value, go through
// proprio.
const char* param(const service_parameter_list* p, const char* name) { return service_get_parameter_value(p, name); }

// The call's own copy of a value, to change in place (null for a name the list lacks, so the
// shared "" of a missing name is never touched).
char* proprio(const service_parameter_list* p, const char* name) {
    // The list ends at the entry with a null name, and a null list counts as empty. If a name
    // occurs twice, the first entry wins.
    for (; p && p->name; ++p)
        if (std::strcmp(p->name, name) == 0) return p->value;
    return nullptr;
}

// The rows of the error table: code and text.
struct daruma_error {
    // Compared with the number parsed from the text that Daruma_FI_RetornaErroExtendido fills in.
    int code;
    const char* text;
};

// Rows are matched by equality, so gaps and order do not matter: 9, 33 or 34 have no row and get
// the general text. There is no closing row, because the loop takes its bounds from the array
// itself. Keep each code unique, as a second row with the same code would never be reached.
const daruma_error daruma_errors[] = {
    {0, "IF em modo Manutenção. Foi ligada sem o Jumper de Operação"},
    {1, "Método disponível somente em modo Manutenção"},
    {2, "Erro durante a gravação da Memória Fiscal"},
    {3, "Memória Fiscal esgotada"},
    {4, "Erro no relógio interno da IF"},
    {5, "Falha mecânica na IF"},
    {6, "Erro durante a leitura da Memória Fiscal"},
    {7, "Metodo permitido apenas em modo fiscal (IF sem jmper)"},
    {8, "Relatório Gerêncial não aberto"},
    {10, "Documento sendo emitido"},
    {11, "Documento não foi aberto"},
    {12, "Não existe documento a cancelar"},
    {13, "Dígito não numérico não esperado, foi encontrado nos Parâmetros do Método"},
    {14, "Não há mais memória disponível para esta operação/Não há nenhuma posição de méria disponível."},
    {15, "Item a cancelar não foi encontrado"},
    {16, "Erro de sintaxe no método"},
    {17, "Estouro de capacidade numérica (overflow)"},
    {18, "Selecionado totalizador tributado com alíquota de imposto não definida"},
    {19, "Memória Fiscal vazia"},
    {20, "Não existem campos que requerem atualização"},
    {21, "Detectado proximidade do final da bobina de papel"},
    {22, "Cupom de Redução Z já foi emitido. IF inoperante até 0:00h do próximo dia"},
    {23, "Redução Z do período anterior ainda pendente. IF inoperante"},
    {24, "Valor de desconto ou acréscimo inválido (limitado a 100%)"},
    {25, "Caráctere inválido foi encontrado nos Parâmetros do Métodos"},
    {26, "Médoto não pode ser executado"},
    {27, "Impressora fora de Linha/Nenhum periférico conectado a interface auxiliar"},
    {28, "Foi encontrado um campo em zero"},
    {29, "Documento anterior não foi Cupom Fiscal. Não pode emitir Cupom Adicional"},
    {30, "Acumulador Não Fiscal selecionado não é válido ou não está disponível"},
    {31, "Não pode autenticar. Excedeu 4 repetições ou não é permitida nesta fase"},
    {32, "Cupom adicional inibido por configuração"},
    {35, "Relógio Interno Inoperante"},
    {36, "Versão do firmware gravada na Memória Fiscal não é a esperada"},
    {37, "Alíquota de imposto informada já está carregada na memória"},
    {38, "Forma de pagamento selecionada não é válida"},
    {39, "Erro na seqüência de fechamento do Cupom Fiscal"},
    {40, "IF em Jornada Fiscal. Alteração da configuração não é permitida"},
    {41, "Data inválida. Data fornecida é inferior à última gravada na Memória Fiscal"},
    {42, "Leitura X inicial ainda não foi emitida"},
    {43, "Não pode emitir Comprovante Vinculado"},
    {44, "Cupom de Orçamento não permitido para este estabelecimento(Mensagem do Aplicativo Não Programada)"},
    {45, "Campo obrigatório em branco"},
    {48, "Não pode estornar"},
    {49, "Forma de pagamento indicada não encontrada"},
    {50, "Fim da bobina de papel"},
    {51, "Nenhum usuário cadastrado na MF"},
    {52, "MF não instalada ou não inicializada"},
    {56, "Documento já aberto"},
    {61, "Queda de energia durante a emissão de Cupom Fiscal"},
    {75, "Operação com ISS não permitida (se a sua impressora for uma FS600 ou FS2100T, então será preciso ter uma "
         "inscrição municipal gravada em sua impressora para que seja possível programar/utilizar alíquota de "
         "serviço)."},
    {76, "Desconto em ISS não permitido neste ECF (a programação deverá ser feita por meio de intervenção técnica e "
         "caso o Estado permita)"},
    {77, "Acréscimo em IOF inibido"},
    {80, "Periférico na interface auxiliar não pode ser reconhecido"},
    {81, "Solicitado preenchimento de cheque de banco desconhecido"},
    {82, "Solicitado transmissão de mensagem nula pela interface auxiliar"},
    {83, "Extenso do cheque não cabe no espaço disponível"},
    {84, "Erro na comunicação com a interface auxiliar"},
    {85, "Erro no dígito verificador durante comunicação com a PertoCheck"},
    {86, "Falha na carga de geometria de folha de cheque"},
    {87, "Parâmetros do Método: invállido para o campo de data do cheque"},
    {90, "Sequência de validação de número de série inválida"},
    {180, "Mensagem do aplicativo não programada"},
    {181, "Não é possivel realizar Redução Z entre 00:00am e 02:00am (Meia Noite e Duas da Manhã) nesta versao."},
    {999, "Impressora nao responde."},
};

// Looks the code up row by row: 39 gives the text about the closing sequence, 9 gives "Erro
// desconhecido.". The result is a string constant and never null, so it can go straight into a
// "%s" and must not be freed.
const char* daruma_fi_get_error(int code) {
    for (const daruma_error& e : daruma_errors)
        if (e.code == code) return e.text;
    return "Erro desconhecido.";
}

// Judges a call of the entry point fn that returned code: the printer's status (a failed
// query means the printer cannot be reached) and, when the call failed, its extended error.
template <typename F>
int daruma_fi_log(F fn, int code, const service_parameter_list* parameters) {
    // The entry is found again from the pointer, so callers must pass the very pointer they
    // called, or the log names another function. The call itself has already run by now, being
    // evaluated as an argument or kept in a variable beforehand.
    const char* name = fi_get_func_and_log(fn, funcs, parameters);
    // Without a name the call is not judged at all: neither the status nor the extended error is
    // asked for, and the code goes back as it came.
    if (!name) return code;
    int ack = 0, st1 = 0, st2 = 0;
    // Asked after successful calls too, so a lost printer is noticed even when the call itself
    // returned 1. The three values are also what the failure line below prints, so the query has
    // to come before it.
    if (func<fn_status>("Daruma_FI_RetornoImpressora")(&ack, &st1, &st2) != 1) fi_falha_comunicacao(nullptr);
    // Only 1 is success; 0, negative numbers and any other value go on to the extended error.
    if (code == 1) return code;
    char erro[20] = {};
    // The library gives the error as text, not as a number. A text of "39" becomes 39 through
    // atoi, and the log line then carries that row's message after the function's name and the
    // status values.
    func<fn_saida>("Daruma_FI_RetornaErroExtendido")(erro);
    verbose2(fi_log_level, 1, stderr, kTag, "%s - Ack: %d, ST1: %d, ST2: %d - \"%s\".\n", name, ack, st1, st2,
             daruma_fi_get_error(std::atoi(erro)));
    // The code is handed back unchanged, so the reply is built from the library's own result. The
    // error's text goes to the log only.
    return code;
}

// A call of no arguments, judged, as the reply.
json_value* chamada(const char* name, const service_parameter_list* p) {
    // The pointer is looked up once and used twice, to make the call and to name it in the
    // judgement. The call, being an argument, is complete before daruma_fi_log starts, so the
    // status it reads is the one after this call.
    const fn_void fn = func<fn_void>(name);
    return fi_get_retorno(daruma_fi_log(fn, fn(), p));
}

// A call that fills a 20-byte text, judged; the text as the reply's "value".
json_value* leitura(const char* name, const service_parameter_list* p) {
    const fn_saida fn = func<fn_saida>(name);
    // Zeroed, so that a call that writes nothing leaves an empty text rather than stray bytes.
    char texto[20] = {};
    // This statement must stay ahead of the next one, because the call inside it is what fills
    // texto. The "value" is added whatever the call returned, so a failed reading still has one.
    json_value* reply = fi_get_retorno(daruma_fi_log(fn, fn(texto), p));
    json_object_add(reply, "value", json_string_new(texto));
    return reply;
}

json_value* serv_leituraX(service_context*, const service*, service_parameter_list* p) {
    return chamada("Daruma_FI_LeituraX", p);
}

// An open coupon is cancelled first; the new coupon's number comes back as "value".
json_value* serv_abrir_cupom(service_context*, const service*, service_parameter_list* p) {
    // The state is asked before anything else, since the decision to cancel depends on it. This
    // call is judged like the others, but its result does not enter the reply.
    const fn_saida status = func<fn_saida>("Daruma_FI_StatusCupomFiscal");
    char texto[16] = {};
    daruma_fi_log(status, status(texto), p);
    // Only a text that reads as 1 leads to a cancel; "0" or an empty text goes straight on to the
    // opening. The cancel is neither judged nor logged here, and the opening is tried whatever it
    // returned.
    if (std::atoi(texto) == 1) func<fn_void>("Daruma_FI_CancelaCupom")();
    const fn_texto abre = func<fn_texto>("Daruma_FI_AbreCupom");
    // The reply's result comes from the opening alone; the calls before and after it only add log
    // lines and, for the number, the "value".
    json_value* reply = fi_get_retorno(daruma_fi_log(abre, abre(param(p, "cpf_cnpj_consumidor")), p));
    // Read after the opening, because before it the printer would still report the earlier coupon.
    const fn_saida numero = func<fn_saida>("Daruma_FI_NumeroCupom");
    char numeroCupom[20] = {};
    daruma_fi_log(numero, numero(numeroCupom), p);
    json_object_add(reply, "value", json_string_new(numeroCupom));
    return reply;
}

json_value* serv_vende_item(service_context*, const service*, service_parameter_list* p) {
    // Both changes are made in the list's own value and must come before param reads it below.
    // Moved after the call, they would no longer affect what is printed. The limit of 30 applies
    // to the description alone.
    fi_cut_text(proprio(p, "descricao_item"), 30);
    fi_blank_control_chars(proprio(p, "descricao_item"));
    const fn_vende fn = func<fn_vende>("Daruma_FI_VendeItem");
    // The number of decimal places is the only argument passed as a number: "2" becomes 2, and a
    // missing value becomes 0. The rest are texts in the library's fixed order, and as most share
    // one type, the compiler would not notice two of them swapped.
    const int code = fn(param(p, "codigo_item"), param(p, "descricao_item"), param(p, "aliq_item"),
                        param(p, "tipo_qtd_item"), param(p, "qtd_item"),
                        static_cast<short>(std::atoi(param(p, "qtd_casas_valor"))), param(p, "preco_unit"),
                        param(p, "tipo_acrescimo_desconto"), param(p, "valor_acrescimo_desconto"));
    return fi_get_retorno(daruma_fi_log(fn, code, p));
}

json_value* serv_efetua_forma_pagamento(service_context*, const service*, service_parameter_list* p) {
    // Shortened in place first, so that descricao below already sees the cut text.
    fi_cut_text(proprio(p, "descr1_pag"), 46);
    char posicao[16];
    // The library wants the position as decimal text, so the converted index is printed into a
    // buffer. Sixteen bytes hold any 32-bit int, whose longest form, "-2147483648", takes 11
    // characters and the ending zero.
    std::snprintf(posicao, sizeof posicao, "%d", fi_get_indice_forma_pagamento(param(p, "indice_pag")));
    verbose2(fi_log_level, 5, stderr, kTag, "Indice convertido: %s\n", posicao);
    const fn_texto2 simples = func<fn_texto2>("Daruma_FI_EfetuaFormaPagamento");
    const char* descricao = param(p, "descr1_pag");
    // A description that is present and not empty selects the function with three arguments;
    // otherwise the one with two is used. Only one of them runs, so the payment is registered
    // once.
    const int code = *descricao ? func<fn_texto3>("Daruma_FI_EfetuaFormaPagamentoDescricaoForma")(
                                      posicao, param(p, "valor_pag"), descricao)
                                : simples(posicao, param(p, "valor_pag"));
    // Both are judged under the simple call's name.
    return fi_get_retorno(daruma_fi_log(simples, code, p));
}

// Starts a closing done in steps, which serv_termina_fechamento_cupom ends. serv_fecha_cupom and
// serv_fecha_cupom_resumido are the ways to close with a single call.
json_value* serv_inicia_fechamento_cupom(service_context*, const service*, service_parameter_list* p) {
    const fn_texto3 fn = func<fn_texto3>("Daruma_FI_IniciaFechamentoCupom");
    const int code =
        fn(param(p, "acrescimo_desconto"), param(p, "tipo_acrescimo_desconto"), param(p, "valor_acrescimo_desconto"));
    return fi_get_retorno(daruma_fi_log(fn, code, p));
}

// Shares its parameter list with the other closing services but passes on only the message;
// discount and payment values sent here have no effect.
json_value* serv_termina_fechamento_cupom(service_context*, const service*, service_parameter_list* p) {
    const fn_texto fn = func<fn_texto>("Daruma_FI_TerminaFechamentoCupom");
    return fi_get_retorno(daruma_fi_log(fn, fn(param(p, "mensagem_cupom")), p));
}

json_value* serv_fecha_cupom_resumido(service_context*, const service*, service_parameter_list* p) {
    // The short form takes the payment method and the message only. A discount, surcharge or paid
    // amount in the list is not passed on; serv_fecha_cupom is the service that sends them.
    const fn_texto2 fn = func<fn_texto2>("Daruma_FI_FechaCupomResumido");
    return fi_get_retorno(daruma_fi_log(fn, fn(param(p, "forma_pagamento"), param(p, "mensagem_cupom")), p));
}

json_value* serv_fecha_cupom(service_context*, const service*, service_parameter_list* p) {
    const fn_fecha fn = func<fn_fecha>("Daruma_FI_FechaCupom");
    // All six arguments are texts, so their order is the only thing that tells them apart and a
    // swap would compile without a warning.
    const int code = fn(param(p, "forma_pagamento"), param(p, "acrescimo_desconto"), param(p, "tipo_acrescimo_desconto"),
                        param(p, "valor_acrescimo_desconto"), param(p, "valor_pag"), param(p, "mensagem_cupom"));
    return fi_get_retorno(daruma_fi_log(fn, code, p));
}

json_value* serv_cancela_cupom(service_context*, const service*, service_parameter_list* p) {
    return chamada("Daruma_FI_CancelaCupom", p);
}

json_value* serv_cancela_item(service_context*, const service*, service_parameter_list* p) {
    const char* numero = param(p, "numero_item");
    // Without an item number the previous item is cancelled; with one, say "3", that text goes
    // unchanged to the function that cancels a given item.
    if (!*numero) return chamada("Daruma_FI_CancelaItemAnterior", p);
    const fn_texto fn = func<fn_texto>("Daruma_FI_CancelaItemGenerico");
    return fi_get_retorno(daruma_fi_log(fn, fn(numero), p));
}

json_value* serv_verificaZ(service_context*, const service*, service_parameter_list* p) {
    return leitura("Daruma_FI_VerificaZPendente", p);
}

json_value* serv_verificaX(service_context*, const service*, service_parameter_list* p) {
    return leitura("Daruma_FI_VerificaXPendente", p);
}

json_value* serv_sangria(service_context*, const service*, service_parameter_list* p) {
    const fn_texto fn = func<fn_texto>("Daruma_FI_Sangria");
    return fi_get_retorno(daruma_fi_log(fn, fn(param(p, "valor_sangria")), p));
}

json_value* serv_programa_operador(service_context*, const service*, service_parameter_list* p) {
    // Cut to 19 in place before the name is read for the call below.
    fi_cut_text(proprio(p, "nome_operador"), 19);
    vx_sleep(1500);
    const fn_texto fn = func<fn_texto>("Daruma_FI_ProgramaOperador");
    return fi_get_retorno(daruma_fi_log(fn, fn(param(p, "nome_operador")), p));
}

json_value* serv_identifica_consumidor(service_context*, const service*, service_parameter_list* p) {
    const fn_texto3 fn = func<fn_texto3>("Daruma_FI_IdentificaConsumidor");
    // Name, address and document number, in that order. serv_abrir_cupom is offered with the same
    // parameter list but uses only the document number.
    const int code =
        fn(param(p, "nome_razao_consumidor"), param(p, "endereco1_consumidor"), param(p, "cpf_cnpj_consumidor"));
    return fi_get_retorno(daruma_fi_log(fn, code, p));
}

json_value* serv_aciona_gaveta(service_context*, const service*, service_parameter_list* p) {
    vx_sleep(800);
    return chamada("Daruma_FI_AcionaGaveta", p);
}

json_value* serv_status_cupom_fiscal(service_context*, const service*, service_parameter_list* p) {
    const fn_saida fn = func<fn_saida>("Daruma_FI_StatusCupomFiscal");
    char texto[20] = {};
    json_value* reply = fi_get_retorno(daruma_fi_log(fn, fn(texto), p));
    // Given as a number, unlike the text values of leitura: "1" becomes 1 and an empty text 0. It
    // is the same reading in which serv_abrir_cupom takes 1 as the sign to cancel first.
    json_object_add(reply, "value", json_integer_new(std::atoi(texto)));
    return reply;
}

json_value* serv_reducaoz(service_context*, const service*, service_parameter_list* p) {
    // Date and time go to the library as the texts received; a missing one is sent as "".
    const fn_texto2 fn = func<fn_texto2>("Daruma_FI_ReducaoZ");
    return fi_get_retorno(daruma_fi_log(fn, fn(param(p, "data_z"), param(p, "hora_z")), p));
}

json_value* serv_numero_cupom(service_context*, const service*, service_parameter_list* p) {
    return leitura("Daruma_FI_NumeroCupom", p);
}

// The printer's payment methods in the order of the payment table.
json_value* serv_define_formas_pagamento(service_context*, const service*, service_parameter_list* p) {
    std::string formas;
    // The options end at the entry with a null id. The separator is put in front of a value only
    // once the text has content, so values A, B and C give "A;B;C" with no semicolon at either
    // end. Reordering the options changes the order sent to the printer.
    for (const service_option* o = forma_pagamento_options; o->id; ++o)
        formas += (formas.empty() ? "" : ";") + std::string(o->value);
    verbose2(fi_log_level, 1, stderr, kTag, "Define formas pagamento: '%s'\n", formas.c_str());
    const fn_texto fn = func<fn_texto>("Daruma_FI_ProgramaFormasPagamento");
    // The text belongs to formas, which lives until the function returns and so outlasts the call.
    return fi_get_retorno(daruma_fi_log(fn, fn(formas.c_str()), p));
}

// Each row ties a service's id and texts to its handler and parameter list. Handlers that read no
// parameters have a null list, so one that starts reading them needs a list here as well. The row
// of nulls closes the table and must stay last.
const service daruma_services[] = {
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
    {"verificaX", "Verifica X pendente", "Verifica se há uma redução X pendente.", nullptr, serv_verificaX, nullptr,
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
    {"numeroCupom", "Numero do Cupom", "Obtem o número do último cupom.", nullptr, serv_numero_cupom, nullptr, nullptr},
    {"defineFormasPagamento", "Configura as formas de pagamento",
     "Configura os indices para formas de pagamento em impressoras Daruma.", nullptr, serv_define_formas_pagamento,
     nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The port the library talks through; its answer is not examined.
void daruma_init() {
    // Null when the configuration has no PORTA, and then COM1 is used.
    const char* porta = vx_getopt_getValue(fi_config, "PORTA");
    func<fn_texto>("Daruma_Registry_Porta")(porta ? porta : "COM1");
}

}  // namespace

const service* get_daruma_services(const char* lib) {
    // Loading comes first because daruma_init already calls through funcs. A null result means the
    // library was not accepted as Daruma's, and in that case no port is set. The table returned is
    // a constant of this module, so the caller does not free it.
    if (!load_lib(lib, funcs)) return nullptr;
    daruma_init();
    return daruma_services;
}
