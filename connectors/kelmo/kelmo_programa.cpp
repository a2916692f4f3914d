// The kelmo program: one Kelmo 7x terminal served for the web system. Start, the terminal's
// set-up, the employee CSV, the idle step of the online loop and the command files it runs.
#include "kelmo.h"

#include "acesso_supervisor.h"
#include "vx_getopt.h"
#include "vx_log.h"
#include "vx_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The one terminal of the process. kelmo_main sets it before the set-up and clears it after
// kelmo_free. tessan6_handler and send_empregados take no reader and use this pointer without a
// test, so they may run only in between.
kelmo* leitor = nullptr;

const vxa_callbacks callbacks = {idle_cb, online_cb, off_cb, confirma_cb, nullptr, afd_cb};

namespace {

const char* const kTag = "KELMO";
// Value of configuracao[1] that marks a registering clock. It is 131 in decimal, so the set-up log
// shows it as model 131 - 125 = 6.
constexpr uint8_t kRegistrador = 0x83;

// Each row ties a file name's start and ending to the function that runs it. The row of nulls has
// to stay last, since vxa_send_json_data is given no length.
const vxa_json_handler tabelaComandos[] = {
    {"bio_", ".json", bio_restore},
    {"list_", ".json", send_REP_list},
    {nullptr, nullptr, nullptr},
};

// Turns an absent option into an empty text, so callers can hand the result to atoi or look at its
// first character without a null test.
const char* opcao(const vx_getopt_entry* options, const char* nome) {
    const char* v = vx_getopt_getValue(options, nome);
    return v ? v : "";
}

// A text that does not fit is cut to tamanho - 1 characters and still terminated; a null origem
// leaves an empty text.
void copia(char* destino, size_t tamanho, const char* origem) {
    std::snprintf(destino, tamanho, "%s", origem ? origem : "");
}

// Gives a meaningful answer only once kelmo_get_configuracao has filled configuracao. The cast
// relies on the vxa_reader part lying at the start of kelmo.
bool registrador(const vxa_reader* reader) {
    return reinterpret_cast<const kelmo*>(reader)->configuracao[1] == kRegistrador;
}

// Carries two values through the single context pointer of json_array_iter. Both pointers are
// borrowed, and the object lives on the stack of kelmo7x_send_bio for the length of the walk.
struct BioContexto {
    vxa_reader* reader;
    const char* badge;
};

}  // namespace

// Gives null when kelmo_new does. The options are filled in before the status is synchronised, and
// the caller gives the reader back with kelmo_free.
vxa_reader* vxa_reader_new(vx_getopt_entry* options) {
    kelmo* k = kelmo_new();
    if (!k) return nullptr;
    vxa_reader_fill(k, options);
    vxa_sync_status(k);
    return k;
}

// Configuration comes first, because the later choice between clock and ordinary terminal reads
// configuracao[1]. The result names the step that failed: 1 configuration, 2 standard message, 3
// reading the clock, 4 setting it, 5 serial number. kelmo_main turns each of them into exit code
// 11.
int vxa_config_timediff(vxa_reader* reader, int hours) {
    auto* k = reinterpret_cast<kelmo*>(reader);
    const unsigned v = static_cast<unsigned>(k->verbosity);
    verbose2(v, 4, stderr, kTag, "(%d) - Configura: '%s'\n", k->nro, k->display);
    if (kelmo_get_configuracao(k) != 0) {
        verbose(stderr, "(%d) Erro ao tentar ler configuracao.\n", k->nro);
        return 1;
    }
    verbose2(v, 4, stderr, kTag, "(%d) - Modelo: %d\n", k->nro, k->configuracao[1] - 125);
    // Written only when the mode differs, so a terminal already set up is spared the write.
    if (k->configuracao[0] != 2) {
        verbose2(v, 4, stderr, kTag, "(%d) - Configura: %s para ON/OFF\n", k->nro, k->display);
        k->configuracao[0] = 2;
        kelmo_set_configuracao(k);
    }

    vx_sleep(2000);
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0;
    if (kelmo_get_data(k, &ano, &mes, &dia, &hora, &minuto) != 0) {
        verbose(stderr, "(%d) Erro ao tentar ler data/hora\n", k->nro);
        return 3;
    }
    verbose2(v, 4, stderr, kTag, "(%d) Lido: %02d/%02d/20%02d %02d:%02d\n", k->nro, dia, mes, ano, hora, minuto);
    vx_sleep(2000);

    // Only hour and minute are compared: a terminal on another date is left alone.
    const time_t alvo = vx_now() + static_cast<time_t>(hours) * 3600;
    // The shift is made in seconds before the split into fields, so the date moves along: 23:30
    // with hours = 1 becomes 00:30 of the next day.
    struct tm t {};
    localtime_r(&alvo, &t);
    // The terminal was read before the pause, so a minute that turned over meanwhile also counts
    // as a difference and sets the clock again.
    if (hora != t.tm_hour || minuto != t.tm_min) {
        verbose2(v, 4, stderr, kTag, "(%d) Ajusta data/hora: %02d/%02d/20%02d %02d:%02d\n", k->nro, t.tm_mday,
                 t.tm_mon + 1, t.tm_year % 100, t.tm_hour, t.tm_min);
        // struct tm counts years from 1900 and months from 0, while the terminal takes two-digit
        // years and months from 1: tm_year 124 becomes 24, tm_mon 0 becomes 1.
        if (kelmo_set_data(k, t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min) != 0) {
            verbose(stderr, "(%d) Erro ao tentar ajustar data/hora.\n", k->nro);
            return 4;
        }
    }
    vx_sleep(2000);

    if (registrador(k)) {
        k->serial = kelmo_get_serial(k);
        // kelmo_get_serial has no separate error code; 0 stands for every failure.
        if (k->serial == 0) {
            verbose(stderr, "(%d) - Erro ao tentar recuperar nro. serial.\n", k->nro);
            return 5;
        }
        verbose2(v, 4, stderr, kTag, "(%d) - Serial: '%017llu'\n", k->nro, static_cast<unsigned long long>(k->serial));
        vx_sleep(2000);
        // An employer that cannot be read does not fail the set-up; the fields then keep what they
        // held.
        kelmo_get_empregador(k);
        vx_sleep(2000);
        return 0;
    }
    verbose2(v, 4, stderr, kTag, "(%d) - Ajusta Mensagem: '%s'\n", k->nro, k->display);
    if (kelmo_mensagem_padrao(k, k->display, "Registro OK ", 3, "Registro OK ", 3) != 0) {
        verbose(stderr, "(%d) Erro ao tentar ajustar mensagem padrao.\n", k->nro);
        return 2;
    }
    vx_sleep(2000);
    return 0;
}

int vxa_config(vxa_reader* reader) { return vxa_config_timediff(reader, 0); }

// Without a file it returns 0 and kelmo_main goes on to the online loop. With one it uploads the
// employees and never returns.
int tessan6_handler() {
    kelmo_get_empregador(leitor);
    std::printf("CPF/CNPJ: '%s'\n", leitor->cpf_cnpj);
    std::printf("CEI: '%s'\n", leitor->cei);
    std::printf("NOME: '%s'\n", leitor->nome_razao);
    const char* arquivo = opcao(leitor->options, "file");
    if (!*arquivo) return 0;
    send_empregados(arquivo, '1', vx_getopt_isChecked(leitor->options, "bio") ? 1 : 0);
    // Ends the whole process, so a run with a CSV is a single upload and vxa_start is not reached.
    std::exit(0);
}

// Goes on past the first mark it clears: in "abc\r\n" the \r becomes the terminator, the next step
// clears \n, and the old terminator stops the loop. A null text is accepted.
void limpa_csv(char* text) {
    for (; text && *text; ++text)
        if (*text == '\r' || *text == '\n') *text = '\0';
}

// The path "-" reads standard input, which is left open at the end. Lines that yield fewer than
// three fields, such as blank ones, are passed over.
void send_empregados(const char* path, char operacao, int verificacao) {
    const bool entrada = std::strcmp(path, "-") == 0;
    FILE* f = entrada ? stdin : std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "Erro ao tentar ler: '%s'\n", path);
        return;
    }
    char linha[4096];
    while (std::fgets(linha, sizeof linha, f)) {
        limpa_csv(linha);
        char* campos[3] = {};
        if (tokenizer(';', linha, campos, 3) < 3) continue;
        vx_sleep(300);
        // Logged before the upload because kelmo_send_empregado rewrites the name in campos[2].
        verbose(stderr, "Envia: (%s) PIS: %s - %s\n", campos[0], campos[1], campos[2]);
        kelmo_send_empregado(leitor, operacao, verificacao, campos[0], campos[1], campos[2]);
    }
    if (!entrada) std::fclose(f);
}

// Returns 0 without a reader, 1 when the module no longer answers and the process is to end, and 2
// after an ordinary turn.
int idle_cb(vxa_reader* reader, vxa_resposta* resposta) {
    if (!reader) return 0;
    if (resposta) resposta->display[0] = '\0';
    vxa_send_off(reader);
    // Limits the status save and the module check to once in more than 5 seconds: after a save at
    // 100, a turn at 105 skips them and one at 106 does them.
    if (vx_now() - reader->last_status_time > 5) {
        reader->last_status_time = static_cast<int32_t>(vx_now());
        vxa_save_status(reader);
        if (!vxa_check_module_alive(opcao(reader->options, "MODPORT"))) {
            verbose2(static_cast<unsigned>(reader->verbosity), 4, stderr, kTag, "Leitor: %d - Encerra processo.\n",
                     reader->nro);
            return 1;
        }
    }
    vxa_send_json_data(reader, tabelaComandos);
    return 2;
}

// Returns how many elements were processed, or -1 when the content is no JSON array. Elements
// lacking a required field are not counted, so the result can be below the array's length.
int send_REP_list(vxa_reader* reader, FILE* stream) {
    json_value* lista = json_parse_file(stream);
    if (!lista || json_get_type(lista) != JSON_TYPE_ARRAY) {
        std::fprintf(stderr, "Arquivo JSON invalido.\n");
        if (lista) json_value_free(lista);
        return -1;
    }
    kelmo_lista contexto{reader, 0, json_array_length(lista)};
    json_array_iter(lista, send_REP_list_iter, &contexto);
    json_value_free(lista);
    // The percentage belongs to this run only; left at 100 it would show up in later status saves.
    reader->posicao = 0;
    return contexto.done;
}

int send_REP_list_iter(json_value* element, void* context) {
    auto* c = static_cast<kelmo_lista*>(context);
    vxa_reader* reader = c->reader;
    // Name, default (null: required).
    const char* const campos[][2] = {
        {"tipo_operacao", "1"}, {"verifica_bio", "1"}, {"cracha", nullptr}, {"pis", nullptr}, {"nome", nullptr},
    };
    // Five name and value pairs fill slots 0 to 9 and slot 10 stays null as the end mark;
    // "cracha", with i = 2, takes slots 4 and 5. A sixth field needs a larger array.
    char* lista[11] = {};
    for (int i = 0; i < 5; ++i) {
        json_value* membro = json_object_find(element, campos[i][0]);
        // The default serves only an absent member. One that is present but yields no string
        // counts as missing and drops the element.
        const char* valor = membro ? json_get_string(membro) : campos[i][1];
        if (!valor) {
            verbose(stderr, "Leitor %d - Erro ao tentar incluir empregado. Campo '%s' nao localizado.\n", reader->nro,
                    campos[i][0]);
            return 0;
        }
        lista[2 * i] = const_cast<char*>(campos[i][0]);
        lista[2 * i + 1] = const_cast<char*>(valor);
    }
    const char* cracha = json_get_list_param(lista, "cracha");
    // The employee goes to registering clocks only, while templates below go to either kind of
    // terminal.
    if (registrador(reader)) send_empregado(reader, lista);
    json_value* templates = json_object_find(element, "templates");
    if (templates && json_get_type(templates) == JSON_TYPE_ARRAY && json_array_length(templates) > 0) {
        // Templates already stored for the badge are removed first, so the array replaces them. An
        // absent or empty array leaves them untouched.
        kelmo_suprema_delete_id(reinterpret_cast<kelmo*>(reader), cracha);
        kelmo7x_send_bio(reader, templates, cracha);
    }
    ++c->done;
    // Multiplied before dividing to keep the integer percentage: 3 of 8 gives 300 / 8 = 37.
    reader->posicao = static_cast<uint8_t>(c->total > 0 ? c->done * 100 / c->total : 0);
    vxa_save_status(reader);
    return 0;
}

// Tries up to four times and returns 0 even if all fail; the outcome reaches the web system
// through send_msg, once per failed try.
int send_empregado(vxa_reader* reader, param_list campos) {
    auto* k = reinterpret_cast<kelmo*>(reader);
    const unsigned v = static_cast<unsigned>(reader->verbosity);
    const char operacao = *json_get_list_param(campos, "tipo_operacao");
    const int verificacao = std::atoi(json_get_list_param(campos, "verifica_bio"));
    const char* cracha = json_get_list_param(campos, "cracha");
    const char* pis = json_get_list_param(campos, "pis");
    // The terminal's rule rewrites the name; the messages carry what was sent.
    char nome[128];
    copia(nome, sizeof nome, json_get_list_param(campos, "nome"));
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        int a = kelmo_send_empregado(k, operacao, verificacao, cracha, pis, nome);
        // For '1' the same employee is sent again as '2' and this answer replaces the first, so an
        // inclusion that was refused does not count as a failure by itself.
        if (operacao == '1') a = kelmo_send_empregado(k, '2', verificacao, cracha, pis, nome);
        if (a == 0 && operacao == '3') {
            verbose2(v, 4, stderr, kTag, "Leitor: %d - Exclui empregado '%s'\n", reader->nro, nome);
            send_msg(reader, "Empregado '%s' (%s) - Excluido.", nome, cracha);
            kelmo_suprema_delete_id(k, cracha);
            send_msg(reader, "Biometria excluida: %s", cracha);
            return 0;
        }
        if (a == 0) {
            verbose2(v, 4, stderr, kTag, "Leitor: %d - Envia empregado: '%s'\n", reader->nro, nome);
            send_msg(reader, "Empregado '%s' (%s) - Atualizado.", nome, cracha);
            return 0;
        }
        verbose2(v, 1, stderr, kTag, "Leitor: %d - (%d) Provavel erro ao tentar atualizarar empregado: '%s'\n",
                 reader->nro, a, nome);
        send_msg(reader, "Falha ao tentar atualizar empregado '%s' (%s).", nome, cracha);
    }
    return 0;
}

int kelmo7x_send_bio(vxa_reader* reader, json_value* templates, const char* badge) {
    BioContexto c{reader, badge};
    return json_array_iter(templates, kelmo7x_send_bio_iter, &c);
}

// An entry without "template", or whose text kelmo_template_hex does not accept, is skipped
// without a message and returns 0 like the others.
int kelmo7x_send_bio_iter(json_value* entry, void* context) {
    auto* c = static_cast<BioContexto*>(context);
    vxa_reader* reader = c->reader;
    json_value* membro = json_object_find(entry, "template");
    if (!membro) return 0;
    const char* texto = json_get_string(membro);
    const unsigned v = static_cast<unsigned>(reader->verbosity);
    kelmo_bio bio{};
    if (kelmo_template_hex(reader, texto, c->badge, bio.modelo) != 0) return 0;
    copia(bio.id, sizeof bio.id, c->badge);
    if (kelmo_suprema_send_bio(reinterpret_cast<kelmo*>(reader), &bio) < 0) {
        verbose2(v, 3, stderr, kTag, "(%d) Erro ao tentar cadastrar biometria - ID: '%s'\n", reader->nro, c->badge);
        send_msg(reader, "Falha ao tentar enviar biometria: - ID: %s", c->badge);
    } else {
        send_msg(reader, "Biometria cadastrada: %s", c->badge);
    }
    return 0;
}

int kelmo_main(int argc, char** argv) {
    vxa_driver_ini(acesso_config);
    const int r = vx_getopt(acesso_config, argc, argv);
    // An option it does not know is a mistyped one: the help, and no run on what was meant.
    const int desconhecida = vx_getopt_unknown(acesso_config, argc, argv);
    // desconhecida is an index into argv. 0 can mean "none" because argv[0] is the program's name.
    if (r == 0 && !desconhecida && vx_getopt_isChecked(acesso_config, "host")) {
        vxa_log_level = vx_verbosity(opcao(acesso_config, "VERBOSITY"), VX_VERBOSITY_MAX);
        vxa_say_web_system("kelmo", acesso_config);
        leitor = reinterpret_cast<kelmo*>(vxa_reader_new(acesso_config));
        if (!leitor) return 11;
        const int horas = std::atoi(opcao(acesso_config, "TIMEDIFF"));
        if (vxa_config_timediff(leitor, horas) != 0) return 11;
        // Needs leitor set and configured, and does not come back when a file was given.
        if (leitor->configuracao[1] == kRegistrador) tessan6_handler();
        vx_sleep(1000);
        vxa_start(leitor, &callbacks);
        kelmo_free(leitor);
        leitor = nullptr;
        return 0;
    }
    vx_help_header2(argv[0],
                    "Modulo 'standalone' para configuracao/operacao de equipamentos Kelmo 7x (Tessan 5/6, Ferro 5, "
                    "Mirelo).",
                    3, 9, 1, 790, 1356633599);
    std::fprintf(stderr, "Ajuda:\n");
    vx_getopt_help(acesso_config);
    std::fprintf(stderr, "\nUsos:\n");
    std::fprintf(stderr, "\tshell$ %s -h <IP>\n", argv[0]);
    std::fprintf(stderr, "\tshell$ %s -h <IP> -f <ARQUIVO>\n", argv[0]);
    std::fprintf(stderr, "\nExemplos:\n");
    std::fprintf(stderr, "\tshell$ %s -h 192.168.0.200\n", argv[0]);
    std::fprintf(stderr, "\tshell$ %s -h 192.168.0.200 -f empregados.csv\n", argv[0]);
    std::fprintf(stderr, "\tshell$ %s -h 192.168.0.200 --WEBPATH tempix/empresaXYZ -c 2 -n 3\n", argv[0]);
    std::fprintf(stderr, "\nOnde CSV:\n\tMATRICULA;PIS;NOME\n");
    std::fprintf(stderr, "\n");
    for (int i = 0; i < argc; ++i) std::fprintf(stderr, "'%s'\n", argv[i]);
    if (desconhecida) std::fprintf(stderr, "kelmo: opcao desconhecida: '%s'.\n", argv[desconhecida]);
    vx_sleep(30000);
    // At least 1 in an ordinary start, so the help ends with a non-zero status.
    return argc;
}
