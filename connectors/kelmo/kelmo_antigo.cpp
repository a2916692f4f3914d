// The older wait and collection, kept beside the current ones: headers read by polling the
// socket without waiting, content lengths taken from the element count alone.
#include "kelmo.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <cstring>

namespace {

const char* const kTag = "KELMO";

// Empty attempts of a header read: nothing arrived yet, or a header arrived in part.
constexpr int kTentativas = 20;
constexpr int kTentativasIncompleto = 200;

void pausa(void (*pause)(int), int ms) {
    if (pause)
        pause(ms);
    else
        vx_sleep(ms);
}

// Bytes 4 and 5 as given; byte 0 and the check byte are set when it is sent.
void cabecalho(uint8_t* h, uint8_t comando, uint8_t b4, uint8_t b5) {
    const uint8_t modelo[8] = {0xFE, comando, 0x71, 0x00, b4, b5, 0x00, 0x00};
    std::memcpy(h, modelo, 8);
}

int le(kelmo* leitor, uint8_t* dados, int tamanho, int segundos) {
    return read_bytes(leitor->socket, reinterpret_cast<char*>(dados), tamanho, segundos);
}

bool pergunta(kelmo* leitor, uint8_t* h) {
    return kelmo_envia_header(leitor, h) == 8 && kelmo_recebe_header(leitor, h) == 8;
}

}  // namespace

int read_old(kelmo* leitor, uint8_t* buffer, void (*pause)(int)) {
    int n = 0;
    int vazias = 0;
    // A header that stopped half-way is waited for a while longer, never for ever.
    while (n < 8 && vazias < (n == 0 ? kTentativas : kTentativasIncompleto)) {
        const int r = read_timeout(leitor->socket, reinterpret_cast<char*>(buffer + n), 1, 0);
        if (r < 0) return r;
        if (r == 0) {
            ++vazias;
            pausa(pause, 100);
            continue;
        }
        n += r;
    }
    return n;
}

int kelmo_wait_old(kelmo* leitor, char* sentido, void (*pause)(int)) {
    for (;;) {
        uint8_t h[8];
        // Without a connection nothing can have come; the poll opens one.
        int n = leitor->socket >= 0 ? read_old(leitor, h, pause) : 0;
        if (n < 0) return -1;
        if (n == 0) {
            cabecalho(h, 0x90, 0x00, 0x00);
            if (kelmo_envia_header(leitor, h) != 8) return -1;
            // As long as a reply header is waited for elsewhere (about 20 seconds).
            for (int i = 0; i < 10 && n == 0; ++i) n = read_old(leitor, h, pause);
        }
        if (n != 8) return -1;

        const int tamanho = h[5] + 256 * h[6];
        auto* c = static_cast<uint8_t*>(vx_malloc(tamanho + 3));
        if (!c) return -1;
        std::memset(c, 0, tamanho + 3);
        const int lidos = le(leitor, c, tamanho + 1, 1);
        if (lidos < tamanho + 1) {
            verbose2(leitor->verbosity, 3, stderr, kTag, "Erro: read_bytes %d/%d\n", lidos, tamanho + 1);
            vx_free(c);
            return -1;
        }
        int resultado = -2;  // go on waiting
        if (c[0] == 0 || (c[2] & 0x7F) == 0x7F) {
            pausa(pause, 100);
        } else if (c[0] == 0x93) {
            resultado = 0;
        } else {
            if (sentido) *sentido = (c[0] & 0x01) ? 'S' : 'E';
            leitor->badge_text[0] = '\0';
            if (tamanho > 6)
                kelmo_badge(c + 6, tamanho - 6, leitor->badge_text, static_cast<int>(sizeof leitor->badge_text));
            if (c[2] & 0xF9) resultado = static_cast<int>(vx_atoll(leitor->badge_text));
        }
        vx_free(c);
        if (resultado != -2) return resultado;
    }
}

int kelmo_get_registros_old(kelmo* leitor, int (*callback)(vxa_evento* evento, const char* texto)) {
    uint8_t h[8];
    cabecalho(h, 0x99, 0x02, 0x00);
    if (!pergunta(leitor, h)) return -1;
    uint8_t contagem[3];
    if (le(leitor, contagem, 3, 5) < 3) return -1;
    if (contagem[0] + 256 * contagem[1] == 0) return 0;

    cabecalho(h, 0x93, 0x00, 0x00);
    if (!pergunta(leitor, h)) return -1;
    const int tamanho = h[4];
    const uint8_t baixo = h[5];
    const uint8_t alto = h[6];
    const int total = baixo + 256 * alto;
    if (total == 0) return 0;

    bool naoGuardado = false;  // the callback could not keep an event: nothing is erased
    for (int i = 1; i <= total; ++i) {
        uint8_t registro[256] = {};
        if (le(leitor, registro, tamanho, 5) < tamanho) return -1;
        vxa_evento evento{};
        evento.sentido = registro[0] & 0x01;
        evento.tipo_leitura = (registro[0] >> 2) & 0x03;
        evento.estado = (registro[0] & 0x20) ? 0 : 5;
        if (tamanho > 6) kelmo_badge(registro + 6, tamanho - 6, evento.cartao, sizeof evento.cartao);
        kelmo_get_datahora(&evento, registro);
        if (callback && callback(&evento, "") != 0) naoGuardado = true;
    }
    uint8_t fim;
    le(leitor, &fim, 1, 5);
    if (naoGuardado) return -1;

    cabecalho(h, 0x89, 0x02, 0x01);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    const uint8_t apaga[3] = {baixo, alto, static_cast<uint8_t>(baixo ^ alto)};
    int resultado = total;
    if (send_bytes(leitor->socket, reinterpret_cast<const char*>(apaga), 3, 1) <= 1) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Erro ao apagar registros (get_registros)\n");
        resultado = -1;
    }
    if (kelmo_recebe_header(leitor, h) != 8) return -1;
    return resultado;
}
