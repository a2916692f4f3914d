/*
 * Handles what a reader driver reports: a card shown at the reader, a turn confirmed, events
 * stored offline and AFD records. online_cb posts the card to the ONLINE page, turns the answer
 * into an action for the device, and falls back to save_noresponse when the answer is incomplete.
 * confirma_cb later posts to the same page the codes that online_cb left in the event. Stored
 * events pass through off_cb, which queues them on the reader and saves the batch at its last
 * event. The reader's counters and its offline queue are the state these callbacks share.
 */
#include "acesso.h"

#include "vx_log.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* kTagCb = "ACESSO_CALLBACKS";

// Falls back to the global acesso_config when the reader has no options of its own, and turns a
// missing option into "", so callers can pass the result straight to atoi or test its first
// character.
const char* opcaoCb(const vxa_reader* r, const char* nome) {
    const char* v = vx_getopt_getValue(r && r->options ? r->options : acesso_config, nome);
    return v ? v : "";
}

// The ONLINE page of the reader's options, in a buffer of 128 bytes.
const char* paginaOnline(const vxa_reader* r, char* out) {
    return vxa_page(r && r->options ? r->options : acesso_config, "ONLINE", out, 128);
}

// save_noresponse and afd_cb both take their path from here, so one reader's records from either
// source are appended to the same file. The reader must not be null.
void caminhoOff(const vxa_reader* r, char* out, int size) { vxa_offbkp_path(r->nro, out, size); }

}  // namespace

// Strips the zeros in place and returns how many went, or -1 for null. "000123" becomes "123" and
// gives 3; a text of zeros alone becomes empty.
int retira_zeros_esquerda(char* text) {
    if (!text) return -1;
    int n = 0;
    while (text[n] == '0') ++n;
    // Source and target overlap, hence memmove; the + 1 brings the terminator along.
    if (n) std::memmove(text, text + n, std::strlen(text + n) + 1);
    return n;
}

int save_noresponse(vxa_reader* reader, vxa_evento* evento, vxa_resposta* resposta) {
    // Set before the file is opened, so the display has its text even when 1 is returned.
    std::snprintf(resposta->display, sizeof resposta->display, "REGISTRO OK");
    char path[64];
    caminhoOff(reader, path, sizeof path);
    FILE* f = std::fopen(path, "a");
    if (!f) {
        verbose2(vxa_log_level, 1, stderr, kTagCb, "Erro ao tentar abrir: '%s'.", path);
        return 1;
    }
    const struct tm t = vx_localtime();
    // The year is kept as two digits in one byte: a tm_year of 124 gives 24, which the "20%02d"
    // formats in this file print as 2024.
    evento->ano = static_cast<uint8_t>(t.tm_year + 1900 - 2000);
    evento->mes = static_cast<uint8_t>(t.tm_mon + 1);
    evento->dia = static_cast<uint8_t>(t.tm_mday);
    evento->hora = static_cast<uint8_t>(t.tm_hour);
    evento->minuto = static_cast<uint8_t>(t.tm_min);
    evento->segundo = static_cast<uint8_t>(t.tm_sec);
    save_off(f, evento, reader->codigo);
    std::fclose(f);
    return 0;
}

// Asks for a recording tied to the access, so cod_acesso must already hold the web system's code.
// Returns 1 without posting when an option is missing or the reader has no camera; once posted it
// returns 0 whether or not an answer came, since the answer goes to the log alone.
int request_rec(vxa_reader* reader, vxa_evento* evento) {
    const char* host = opcaoCb(reader, "RECHOST");
    const char* port = opcaoCb(reader, "RECPORT");
    const char* base = opcaoCb(reader, "RECPATH");
    if (!*host || !*port || !*base || reader->cam == 0) return 1;
    char path[128];
    // RECPATH must bring the start of its own query, as the rest is joined with '&': "/rec?a=1"
    // with access 57 and camera 3 gives "/rec?a=1&id=acesso_57&nro=3".
    std::snprintf(path, sizeof path, "%s&id=acesso_%d&nro=%d", base, evento->cod_acesso, static_cast<int>(reader->cam));
    verbose2(vxa_log_level, 5, stderr, kTagCb, "REC req -->%s:%s/%s<--\n", host, port, path);
    char* resposta = nullptr;
    vxa_web_post(host, port, path, nullptr, &resposta);
    if (resposta) {
        if (vxa_log_level >= 4)
            verbose2(vxa_log_level, 4, stderr, kTagCb, "REC resp -->%s<--\n", vx_log_text(resposta));
        vx_free(resposta);
    }
    verbose2(vxa_log_level, 5, stderr, kTagCb, "REC fim\n");
    return 0;
}

int online_cb(vxa_reader* reader, vxa_evento* evento, vxa_resposta* resposta) {
    if (!reader || !evento || !resposta) return -1;
    retira_zeros_esquerda(evento->cartao);
    int tempo = std::atoi(opcaoCb(reader, "READER_TIMEOUT"));
    // At least 3: a missing option reads as 0 and becomes 3, as does 2, while 5 stays 5.
    resposta->tempo = tempo <= 2 ? 3 : tempo;
    // The direction letter is taken here, before the answer may change evento->sentido, so the
    // post carries what the reader reported.
    char nro[16], sentido[2] = {get_char_sentido(evento->sentido), 0}, canal[16], datahora[32];
    std::snprintf(nro, sizeof nro, "%d", reader->nro);
    std::snprintf(canal, sizeof canal, "%d", get_canal(evento));
    std::snprintf(datahora, sizeof datahora, "20%02d-%02d-%02d %02d:%02d:%02d", evento->ano, evento->mes, evento->dia,
                  evento->hora, evento->minuto, evento->segundo);
    // Names and values alternate, and the closing nullptr ends the list.
    const char* campos[] = {"sentido", sentido, "nro_leitor", nro, "cartao", evento->cartao,
                            "canal",   canal,   "datahora",   datahora, nullptr};
    char* resposta_web = nullptr;
    char pagina[128];
    vxa_web_post(opcaoCb(reader, "WEBHOST"), opcaoCb(reader, "WEBPORT"), paginaOnline(reader, pagina),
                 const_cast<param_list>(campos), &resposta_web);
    // With no answer an empty text stands in, so logging, splitting and freeing below take one
    // path.
    char* texto = resposta_web ? resposta_web : vx_strdup("");
    if (vxa_log_level >= 4) verbose2(vxa_log_level, 4, stderr, kTagCb, "ONLINE - resp: -->%s<--\n", vx_log_text(texto));
    // The split works on a copy, which leaves texto whole for the log line of the failure branch.
    char* copia = vx_strdup(texto);
    char* f[11] = {};
    const int n = tokenizer('|', copia, f, 11);
    // Fewer than 11 fields count as no answer, which also keeps the reads up to f[10] within what
    // was filled.
    if (n >= 11) {
        ++reader->qty_online;
        std::snprintf(resposta->display, sizeof resposta->display, "%s%s", f[4], f[5]);
        // 'E' and 'S' also overwrite the event's direction, so a later confirma_cb reports the one
        // the web system chose. Another letter leaves acao as the caller set it.
        switch (f[3][0]) {
        case 'I': resposta->acao = 129; break;
        case 'E':
            resposta->acao = 1;
            evento->sentido = 0;
            break;
        case 'S':
            resposta->acao = 2;
            evento->sentido = 1;
            break;
        default: break;
        }
        // Comes after the switch so that 'B' overrides its action: 'E' with 'B' ends as 0, not 1.
        if (f[2][0] == 'B') resposta->acao = 0;
        evento->cod_acesso = std::atoi(f[1]);
        evento->cod_pessoa = std::atoi(f[7]);
        evento->cod_cartao = std::atoi(f[10]);
        // Needs the cod_acesso assigned just above, which goes into the recording's id.
        request_rec(reader, evento);
    } else {
        evento->cod_acesso = 0;
        if (vxa_log_level >= 3)
            verbose2(vxa_log_level, 3, stderr, kTagCb, "resp: -->%s<-- (SEM RESPOSTA)\n", vx_log_text(texto));
        save_noresponse(reader, evento, resposta);
        ++reader->qty_offline;
    }
    vx_free(copia);
    vx_free(texto);
    return 0;
}

// Reports the turn with the codes online_cb stored. A missing answer is logged and still gives 0,
// so the caller cannot tell it from a confirmed one; -1 means a null argument.
int confirma_cb(vxa_reader* reader, vxa_evento* evento) {
    if (!reader || !evento) return -1;
    const char sentido = get_char_sentido(evento->sentido);
    verbose2(vxa_log_level, 5, stderr, kTagCb, "Operacao: %d Leitor: %d (%c)\n", evento->cod_acesso, reader->nro, sentido);
    char acesso[16], pessoa[16], cartao[16], letra[2] = {sentido, 0};
    std::snprintf(acesso, sizeof acesso, "%d", evento->cod_acesso);
    std::snprintf(pessoa, sizeof pessoa, "%d", evento->cod_pessoa);
    std::snprintf(cartao, sizeof cartao, "%d", evento->cod_cartao);
    const char* campos[] = {"access_code", acesso, "cod_pessoa", pessoa, "cod_unidade", "0", "cod_cartao", cartao,
                            "cod_cargo",   "0",    "sentido",    letra,  nullptr};
    char* resposta = nullptr;
    char pagina[128];
    vxa_web_post(opcaoCb(reader, "WEBHOST"), opcaoCb(reader, "WEBPORT"), paginaOnline(reader, pagina),
                 const_cast<param_list>(campos), &resposta);
    if (resposta) {
        vx_free(resposta);
        return 0;
    }
    verbose2(vxa_log_level, 3, stderr, kTagCb, "Confirmacao de Giro SEM RESPOSTA. (%d) Leitor: %d Sentido: %c\n",
             evento->cod_acesso, reader->nro, sentido);
    return 0;
}

int add_off_event(vxa_reader* reader, vxa_evento* evento, int index) {
    if (!reader || !evento) return -1;
    // Index 1 opens a new batch, so what is left of the previous one is freed first. The next
    // pointer is read before its node goes.
    if (index == 1) {
        for (vxa_evento* e = reader->offline_queue; e;) {
            vxa_evento* seguinte = e->next;
            vx_free(e);
            e = seguinte;
        }
        reader->offline_queue = nullptr;
    }
    retira_zeros_esquerda(evento->cartao);
    auto* copia = static_cast<vxa_evento*>(vx_malloc(sizeof(vxa_evento)));
    *copia = *evento;
    // The whole event was copied, including its next pointer, so that is replaced here. Adding at
    // the head reverses the order: events 1, 2, 3 are queued as 3, 2, 1.
    copia->next = reader->offline_queue;
    reader->offline_queue = copia;
    return 0;
}

int off_cb(vxa_reader* reader, vxa_evento* evento, int index, int total) {
    if (!reader || !evento) return 0;
    add_off_event(reader, evento, index);
    ++reader->qty_offline;
    int r = 0;
    // The queue holds the complete batch only at its last event, so the save happens once, there;
    // earlier events return 0.
    if (index == total) {
        const int n = save_offs(reader);
        if (n < 0) {
            send_msg(reader, "Erro ao tentar salvar arquivo OFF.");
            // The device keeps the events it was about to erase.
            r = 1;
        } else {
            send_msg(reader, "Gera arquivo de registros OFF. %d registro(s).", n);
        }
    }
    verbose2(vxa_log_level, 4, stderr, kTagCb, "(%d) --> (%d/%d) ;%u;%s;%d;%d;%d;%02d/%02d/20%02d %02d:%02d:%02d\n",
             reader->nro, index, total, reader->codigo, evento->cartao, evento->sentido, evento->estado, evento->canal,
             evento->dia, evento->mes, evento->ano, evento->hora, evento->minuto, evento->segundo);
    if (evento->situacao == 127) verbose2(vxa_log_level, 5, stderr, kTagCb, " NAO REALIZADO\n");
    return r;
}

int afd_cb(vxa_reader* reader, afd_record* record) {
    if (!reader || !record) return 0;
    const char* afdpath = opcaoCb(reader, "AFDPATH");
    // A path of fewer than two characters, an empty one included, turns the AFD files off.
    if (std::strlen(afdpath) >= 2) {
        afd_write_incremental(reader, record);
        afd_write_final(reader, afdpath);
    }
    // The type is compared as a character, not a number. Records of other types go no further than
    // the AFD files; type '3' is also appended to the offline file and counted.
    if (record->tipo_registro != '3') return 0;
    char path[64];
    caminhoOff(reader, path, sizeof path);
    FILE* f = std::fopen(path, "a");
    if (!f) {
        verbose2(vxa_log_level, 1, stderr, kTagCb, "Erro ao tentar abrir: %s.", path);
        return 0;
    }
    char codigo[16];
    std::snprintf(codigo, sizeof codigo, "%u", reader->codigo);
    afd_write_offbkp(f, record, codigo);
    ++reader->qty_offline;
    std::fclose(f);
    return 0;
}
