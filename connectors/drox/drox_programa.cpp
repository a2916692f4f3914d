/*
 * Runs one clock from the command line: parses the options, connects, sets the time and then
 * serves the clock until the connection fails, the idle callback ends it or the supervisor no
 * longer answers. drox_run handles incoming messages first and does its own work when a receive
 * brings nothing: status and backlog, employee list files, the supervisor probe and the next
 * collection request. List files come back through drox_load_list, which turns each element into a
 * fixed-width line and sends it as a registration or a deletion. The reader made by drox_new has
 * to be given back to drox_free.
 */
#include "drox.h"

#include "acesso_supervisor.h"
#include "json.h"
#include "json2fixo.h"
#include "parser_funcs.h"
#include "vx_getopt.h"
#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kTag[] = "DROX";
constexpr char kLogFolder[] = "log";
// An employee line is 91 characters; anything this short is an error text of the layout.
constexpr size_t kLinhaCurta = 89;

// File name start, ending and handler for vxa_process_files; the null row closes the table.
vxa_file_handler tabelaArquivos[] = {
    {"list_", ".json", drox_load_list},
    {nullptr, nullptr, nullptr},
};

const char* opcao(vxa_reader* reader, const char* nome) {
    const char* v = vx_getopt_getValue(reader->options, nome);
    return v ? v : "";
}

void avisa(vxa_reader* reader, const char* mensagem) {
    send_msg(reader, "%s", mensagem);
    verbose2(reader->verbosity, 4, stderr, kTag, "(%d) %s\n", reader->nro, mensagem);
}

// One element of a list: its line, or its deletion, and its templates.
void processaFuncionario(vxa_reader* reader, json_value* elemento, const char* linha) {
    // Name and value alternate in nomes up to the null. The names are writable arrays because the
    // list holds char pointers.
    char codigo[] = "codigo", cracha[] = "cracha", verifica[] = "verifica_bio", nome[] = "nome", pis[] = "pis",
         tipo[] = "tipo_operacao", vazio[] = "";
    // Each element on its own: a member it lacks is empty, never the previous element's.
    char* nomes[] = {codigo, vazio, cracha, vazio, verifica, vazio, nome, vazio, pis, vazio, tipo, vazio, nullptr};
    json_make_list_param(elemento, nomes);
    const char* valorCracha = json_get_list_param(nomes, "cracha");
    const char* valorNome = json_get_list_param(nomes, "nome");
    const char* valorPis = json_get_list_param(nomes, "pis");
    char mensagem[512];
    // The text "2" deletes; another value, or a missing one, registers.
    if (std::strcmp(json_get_list_param(nomes, "tipo_operacao"), "2") == 0) {
        drox_exclui_funcionario(reader, valorPis);
        std::snprintf(mensagem, sizeof mensagem, "Cartao excluido: %s - (%s)", valorCracha, valorNome);
    } else {
        const int r = drox_send_funcionario(reader, linha);
        std::snprintf(mensagem, sizeof mensagem, r > 0 ? "Cartao cadastrado: %s - (%s)" : "Falha no cadastro: %s - (%s)",
                      valorCracha, valorNome);
        // Sent whatever became of the registration. An element without templates passes null here,
        // which drox_send_bio refuses before sending anything.
        drox_send_bio(reader, valorPis, json_object_find(elemento, "templates"));
    }
    // Comes last, so the notices about templates precede the one about the card.
    avisa(reader, mensagem);
}

}  // namespace

vxa_reader* vxa_reader_new(vx_getopt_entry* options) {
    auto* drox = static_cast<drox_reader*>(vx_malloc(sizeof(drox_reader)));
    // Zeroed so that drox_config is null until drox_get_config fills it.
    std::memset(drox, 0, sizeof *drox);
    vxa_reader* r = &drox->reader;
    vxa_reader_fill(r, options);
    verbose2(r->verbosity, 4, stderr, kTag, "(%d) Configura '%s'\n", r->nro, r->display);
    vxa_sync_status(r);
    // Points to the first member of the block, which lets drox_free cast it back and release the
    // whole.
    return r;
}

vxa_reader* drox_new(vx_getopt_entry* options) { return vxa_reader_new(options); }

void drox_free(vxa_reader* reader) {
    if (!reader) return;
    auto* drox = reinterpret_cast<drox_reader*>(reader);
    json_value_free(drox->drox_config);
    vx_free(drox);
}

// Line i and element i describe the same employee: the line supplies the message, the element the
// PIS, the operation and the templates. A short line is passed over without shifting the others.
int drox_load_list(vxa_reader* reader, json_value* list, void*) {
    if (!reader || !list) return -1;
    char* texto = json_serialize(list);
    // The clock's records are single-byte text.
    json_text_to_cp1252(texto);
    char* linhas = json2fixo(drox_config_funcionario, texto);
    char** v = nullptr;
    const int n = parser_get_lines(linhas, &v);
    for (int i = 0; i < n; ++i) {
        if (std::strlen(v[i]) <= kLinhaCurta) continue;
        processaFuncionario(reader, json_array_index(list, i), v[i]);
    }
    vx_free(v);
    vx_free(linhas);
    vx_free(texto);
    return 0;
}

// Returns -1 when no connection was made and 0 however a started run ended. idle may be null;
// otherwise it must return 2 for the loop to go on.
int drox_run(vxa_reader* reader, int (*idle)(vxa_reader* reader, void* argument), void* argument) {
    if (drox_connect(reader) <= 0) return -1;
    drox_setTime(reader, std::atoi(opcao(reader, "TIMEDIFF")));
    int ocioso = 0;
    time_t ultimoStatus = 0;
    char buffer[DROX_BUFFER];
    for (;;) {
        const int n = drox_recv(reader, buffer);
        if (n > 0) {
            drox_process(reader, buffer, n);
            // Whatever the clock has waiting is handled before the idle work below gets a turn.
            continue;
        }
        if (n < 0) {
            verbose2(reader->verbosity, 4, stderr, kTag, "(%d) '%s' falhou.\n", reader->nro, reader->display);
            break;
        }
        if (ocioso == 0) verbose2(reader->verbosity, 4, stderr, kTag, "(%d) '%s' iniciado.\n", reader->nro, reader->display);
        // ultimoStatus starts at 0, so the first idle turn reports at once and later ones after
        // more than 30 seconds.
        if (vx_now() - ultimoStatus > 30) {
            vxa_save_status(reader);
            vxa_send_off(reader);
            ultimoStatus = vx_now();
        }
        if (idle && idle(reader, argument) != 2) break;
        vx_sleep(1000);
        // True on idle turns 1, 4, 7 and so on, as ocioso counts from 0. Files go first, then the
        // probe, then the collection, so a lost supervisor ends the run before another request is
        // sent.
        if (ocioso % 3 == 0) {
            const int arquivos = vxa_process_files(reader, kLogFolder, tabelaArquivos, nullptr);
            if (arquivos > 0)
                verbose2(reader->verbosity, 4, stderr, kTag, "(%d) arquivos processados: %d\n", reader->nro, arquivos);
            else if (arquivos == -1)
                verbose2(reader->verbosity, 1, stderr, kTag, "Leitor: %d - falha ao tentar ler diretorio: '%s'.\n",
                         reader->nro, kLogFolder);
            else if (arquivos == 0)
                verbose2(reader->verbosity, 5, stderr, kTag, "Leitor: %d - nenhum arquivo processado.\n", reader->nro);
            if (!vxa_check_module_alive(opcao(reader, "MODPORT"))) {
                verbose2(reader->verbosity, 4, stderr, kTag, "Leitor: %d - Encerra processo.\n", reader->nro);
                break;
            }
            const int nsr = afd_get_nsr_conf(reader);
            // Asks from the last saved number; without a positive one it asks from 0.
            drox_coleta(reader, nsr > 0 ? nsr : 0);
        }
        ++ocioso;
    }
    drox_close(reader);
    return 0;
}

int drox_main(int argc, char** argv) {
    vxa_driver_ini(acesso_config);
    int r = vx_getopt(acesso_config, argc, argv);
    // An option it does not know is a mistyped one: the help, and no run on what was meant.
    const int desconhecida = vx_getopt_unknown(acesso_config, argc, argv);
    // A parse that stopped at a stray word keeps that position as its result; a parse that went
    // through turns from 0 into -1, so both skip the run and print the help.
    if (desconhecida > 0 && r == 0) r = -1;
    if (r == 0 && vx_getopt_isChecked(acesso_config, "host")) {
        vxa_log_level = vx_verbosity(vx_getopt_getValue(acesso_config, "VERBOSITY"), VX_VERBOSITY_MAX);
        vxa_say_web_system("drox", acesso_config);
        vxa_reader* reader = drox_new(acesso_config);
        // With no idle callback, the run ends by a receive error or the supervisor probe.
        const int r = drox_run(reader, nullptr, nullptr);
        if (r < 0) {
            // Said in the log and on the console: the supervisor logs a driver's output too.
            verbose2(reader->verbosity, 1, stderr, kTag, "(%d) Falha ao tentar conectar ao relogio %s:%s.\n",
                     reader->nro, reader->host, reader->port);
            std::fprintf(stderr, "drox: falha ao tentar conectar ao relogio %s:%s.\n", reader->host, reader->port);
        }
        drox_free(reader);
        return r < 0 ? 1 : 0;
    }
    vx_help_header2(argv[0], "Modulo 'standalone' para configuracao/operacao de equipamentos Drox REP.", 3, 9, 1, 790,
                    1356633617);
    std::fprintf(stderr, "Ajuda:\n");
    vx_getopt_help(acesso_config);
    std::fprintf(stderr, "\nUso:\n");
    std::fprintf(stderr, "\tshell$ %s -h <IP> -p <PORT> --nro <NRO do Equipamento>\n", argv[0]);
    std::fprintf(stderr, "\nExemplo:\n");
    std::fprintf(stderr, "\tshell$ %s -h 192.168.0.201 -p 80 --nro 23\n", argv[0]);
    std::fprintf(stderr, "\n");
    if (desconhecida > 0) std::fprintf(stderr, "drox: opcao desconhecida: '%s'.\n", argv[desconhecida]);
    // The help leaves with the parse result, so 0 when there was simply no host.
    return r;
}
