// The online loop: reports the terminal sends by itself or in answer to a poll, badge reads
// decided by the web system, passages confirmed, stored events collected when announced, and
// the program's idle step between them.
#include "kelmo.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const kTag = "KELMO";

// Wait results.
constexpr int kPendentes = 0;
constexpr int kFinaliza = 1;
constexpr int kPerdido = 2;

// Seconds between polls, chosen by byte 1 of the terminal's configuration; kelmo_wait_in also
// derives from it how much silence it tolerates. An unread, zeroed configuration gives 3.
int periodoDe(const kelmo* leitor) {
    switch (leitor->configuracao[1]) {
    case 0x82: return 10;
    case 0x83: return 120;
    default: return 3;
    }
}

bool registrador(const kelmo* leitor) { return leitor->configuracao[1] == 0x83; }

void solta(uint8_t** bloco) {
    if (*bloco) vx_free(*bloco);
    *bloco = nullptr;
}

// One batch of registering-clock records, from the stored resume point or, without one, from
// the terminal's first NSR of 2009.
void coleta1510(kelmo* leitor, const vxa_callbacks* callbacks) {
    int inicio = afd_get_nsr(leitor);
    if (inicio <= 1) inicio = kelmo_get_nsr(leitor, "010120090000");
    // A failed look-up is no NSR: nothing is asked this turn.
    if (inicio <= 0) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor %d - (%d) Erro ao tentar recuperar NSR.\n", leitor->nro,
                 inicio);
        return;
    }
    kelmo_get_registros_1510(leitor, inicio, 1, callbacks);
    leitor->last_nsr = inicio;
}

}  // namespace

// Alternates between waiting and collecting: a kPendentes from kelmo_wait leads to one
// kelmo_get_registros, and the other two results end the loop. mensagem is both the loop's end
// condition and the final log format, so each text needs exactly one %d.
int vxa_start(vxa_reader* reader, const vxa_callbacks* callbacks) {
    if (!reader) return 1;
    auto* leitor = static_cast<kelmo*>(reader);
    const int periodo = periodoDe(leitor);
    const char* mensagem = nullptr;
    while (!mensagem) {
        switch (kelmo_wait(leitor, callbacks, periodo)) {
        case kPerdido: mensagem = "Leitor %d - falha kelmo_wait.\n"; break;
        case kFinaliza: mensagem = "Leitor %d - finaliza.\n"; break;
        default: {
            const int n = kelmo_get_registros(leitor, callbacks ? callbacks->offline : nullptr);
            if (n > 0)
                verbose2(leitor->verbosity, 4, stderr, kTag, "Leitor: %d  -  %d registros coletados.\n", leitor->nro, n);
            else
                verbose2(leitor->verbosity, 1, stderr, kTag,
                         "Leitor: %d  -  (%d) Erro ao tentar recuperar registros OFF.\n", leitor->nro, n);
            break;
        }
        }
    }
    verbose2(leitor->verbosity, 1, stderr, kTag, mensagem, leitor->nro);
    return 0;
}

int kelmo_wait(kelmo* leitor, const vxa_callbacks* callbacks, int period) {
    return kelmo_wait_in(leitor, callbacks, period);
}

int kelmo_wait_in(kelmo* leitor, const vxa_callbacks* callbacks, int period) {
    uint8_t* content = nullptr;
    int vazios = 0;
    int ultimo = 0;
    // These outlive a single turn: evento carries the access code from a decision to the passage
    // that follows it, and resposta keeps the last answer so that it can be repeated for a
    // duplicate. A cod_acesso of -1 means no decision is pending.
    vxa_evento evento{};
    evento.cod_acesso = -1;
    vxa_resposta resposta{};
    int resultado = kPerdido;
    for (;;) {
        solta(&content);
        uint8_t header[8] = {};
        const int n = kelmo_wait_header(leitor, header, period, &content);
        if (n < 0) {
            verbose2(leitor->verbosity, 1, stderr, kTag, "Leitor: %d  -  espera erro pooling.\n", leitor->nro);
            resultado = kPerdido;
            break;
        }
        if (n == 0) {
            // With period 3 the limit is 12: the 14th empty turn in a row finds vazios at 13 and
            // gives the connection up. content is null whenever n is 0, so the payload may only be
            // looked at below this block.
            if (vazios > 4 * period) {
                verbose2(leitor->verbosity, 1, stderr, kTag, "Leitor: %d  -  passing %d.\n", leitor->nro, vazios);
                resultado = kPerdido;
                break;
            }
            // 2 is the value that keeps the loop going; any other idle result ends the wait, and
            // with it vxa_start.
            if (kelmo_wait_idle(leitor, &resposta, callbacks) != 2) {
                resultado = kFinaliza;
                break;
            }
            ++vazios;
            continue;
        }
        // A zero first byte means there is nothing to report, yet the terminal did answer, so the
        // count of silent turns starts again.
        if (content[0] == 0) {
            if (kelmo_wait_idle(leitor, &resposta, callbacks) != 2) {
                resultado = kFinaliza;
                break;
            }
            vazios = 0;
            continue;
        }
        if (content[0] == 0x93) {
            resultado = kPendentes;
            break;
        }
        if (header[1] == 0x90) {
            kelmo_wait_online(leitor, header, content, n, &evento, &resposta, callbacks, &ultimo);
            vazios = 0;
        }
    }
    solta(&content);
    return resultado;
}

// Listens for a second for a report the terminal sends by itself and polls only if none came.
// *content is null unless the result is positive; then it is the caller's to free.
int kelmo_wait_header(kelmo* leitor, uint8_t* header, int period, uint8_t** content) {
    *content = nullptr;
    int n = 0;
    if (leitor->socket >= 0) {
        n = read_bytes(leitor->socket, reinterpret_cast<char*>(header), 8, 1);
    } else {
        // No connection (dropped by a module retry): the poll below reopens it; the turn still
        // lasts its second.
        vx_sleep(1000);
    }
    int r;
    if (n < 0) {
        r = -1;
    } else if (n > 0) {
        // A header cut at the second's end: the rest follows at once or the stream is lost.
        if (n < 8 && read_bytes(leitor->socket, reinterpret_cast<char*>(header) + n, 8 - n, 1) < 8 - n)
            r = -1;
        else
            r = kelmo_get_content(leitor, header, content);
    } else if (period > 0 && vx_now() % period != 0) {
        // Polls only in seconds divisible by the period: with 3, second 9 polls while 10 and 11
        // return here. A period of 0 polls on every silent turn, and the test before the % keeps
        // it from dividing by zero.
        return 0;
    } else {
        r = kelmo_pooling(leitor, header, content);
    }
    if (r < 0) verbose2(leitor->verbosity, 1, stderr, kTag, "Leitor: %d  -  espera read_bytes.\n", leitor->nro);
    return r;
}

int kelmo_pooling(kelmo* leitor, uint8_t* header, uint8_t** content) {
    *content = nullptr;
    const uint8_t poll[8] = {0xFE, 0x90, 0x71, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(header, poll, 8);
    // kelmo_envia_header connects and sets the check byte itself; on an open connection the poll
    // goes out directly, with a limit of 7 seconds in place of that method's 1. The check byte
    // comes to FE ^ 90 ^ 71 = 1F.
    if (leitor->socket < 0) {
        if (kelmo_envia_header(leitor, header) != 8) return -1;
    } else {
        header[7] = kelmo_checksum(header, 7);
        if (send_bytes(leitor->socket, reinterpret_cast<const char*>(header), 8, 7) < 8) return -1;
    }
    // Without a complete header the turn counts as silent; kelmo_wait_in decides when there have
    // been too many.
    if (read_bytes(leitor->socket, reinterpret_cast<char*>(header), 8, 7) != 8) return 0;
    return kelmo_get_content(leitor, header, content);
}

int kelmo_wait_idle(kelmo* leitor, vxa_resposta* resposta, const vxa_callbacks* callbacks) {
    resposta->tempo = 2;
    resposta->acao = 4;
    if (registrador(leitor)) {
        // Gives each reader three seconds in every 17, shifted by its number so that neighbours do
        // not collect together: reader 1 collects when the time modulo 17 is 15, 16 or 0, reader 2
        // when it is 12, 13 or 14.
        const long long passo = (static_cast<long long>(vx_now()) + 3LL * leitor->nro) % 17;
        if (passo >= 1 && passo <= 3) coleta1510(leitor, callbacks);
    }
    const int r = callbacks && callbacks->idle ? callbacks->idle(leitor, resposta) : 2;
    if (resposta->display[0]) kelmo_msg_online(leitor, resposta);
    return r;
}

void kelmo_wait_online(kelmo* leitor, const uint8_t* header, const uint8_t* content, int length, vxa_evento* evento,
                       vxa_resposta* resposta, const vxa_callbacks* callbacks, int* last) {
    (void)header;
    if (length < 6) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor %d - evento curto (%d bytes).\n", leitor->nro, length);
        return;
    }
    evento->sentido = content[0] & 0x01;
    evento->tipo_leitura = (content[0] >> 2) & 0x03;

    // A template starts after six fixed bytes and half the value of configuration byte 15: with 14
    // there, t is 13 and a report of 397 bytes or more is a fingerprint to look up.
    const int t = (leitor->configuracao[15] >> 1) + 6;
    if (length >= t + 384) {
        verbose2(leitor->verbosity, 4, stderr, kTag, "Leitor %d - consulta biometria no servidor.\n", leitor->nro);
        if (callbacks && callbacks->biometria) {
            leitor->badge_text[0] = '\0';
            callbacks->biometria(leitor, content + t, leitor->badge_text);
            leitor->badge_text[sizeof leitor->badge_text - 1] = '\0';
        } else {
            std::strcpy(leitor->badge_text, "0");
        }
    } else {
        // Byte 15 may ask for more than the report holds or the text can take: both bound it.
        const int bytes = std::max(0, std::min<int>(length - 6, leitor->configuracao[15]));
        kelmo_badge(content + 6, bytes, leitor->badge_text, sizeof leitor->badge_text);
    }

    kelmo_get_datahora(evento, content);
    // Hour, minute and second as one number, 13:05:09 becoming 130509. The same value as the last
    // event's is taken as a repeat: the previous answer is sent again and no new decision is asked
    // for.
    const int agora = evento->hora * 10000 + evento->minuto * 100 + evento->segundo;
    if (agora == *last) {
        verbose2(leitor->verbosity, 4, stderr, kTag, "############# Duplicacao ##############\n");
        kelmo_msg_online(leitor, resposta);
        return;
    }
    if (*last > agora)
        verbose2(leitor->verbosity, 4, stderr, kTag, "%02d/%02d/20%02d %02d:%02d:%02d - BUG KELMO (segundos)\n",
                 evento->dia, evento->mes, evento->ano, evento->hora, evento->minuto, evento->segundo);
    *last = agora;
    // The event's text has the room of the reader's: the badge goes whole.
    static_assert(sizeof evento->cartao >= sizeof leitor->badge_text);
    std::snprintf(evento->cartao, sizeof evento->cartao, "%s", leitor->badge_text);

    resposta->acao = evento->sentido == 1 ? 2 : 1;
    resposta->tempo = 3;
    const int estado = evento->situacao;
    if (estado >= 100 && estado <= 126) {
        verbose2(leitor->verbosity, 1, stderr, kTag, "Leitor %d  -  (%d) Situacao nao tratada.\n", leitor->nro, estado);
        return;
    }
    // A passage without a decision pending is asked for like a read.
    if (estado == 127 || evento->cod_acesso < 0) {
        if (callbacks && callbacks->online) callbacks->online(leitor, evento, resposta);
        kelmo_msg_online(leitor, resposta);
    } else if (callbacks && callbacks->confirmacao) {
        callbacks->confirmacao(leitor, evento);
    }
    // A report in state 127 keeps whatever code evento now holds for the passage that follows. A
    // passage uses it up, so the next one without a new decision is asked for again.
    if (estado != 127) evento->cod_acesso = -1;
    if (leitor->configuracao[1] == 5) vx_sleep(4000);
    std::fflush(stdout);
}
