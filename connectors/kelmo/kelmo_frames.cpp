/*
 * Speaks the terminal's framed protocol: an eight-byte header ending in an XOR byte, then any
 * payload with an XOR byte of its own. Commands build a header, send it through
 * kelmo_envia_header, which connects when there is no connection, and read replies from the same
 * stream, so a reply has to be consumed before the next command. They share the reader's socket,
 * its queue of offline events and a configuration copy that must be read before it can be written.
 * The date and badge decoders serve both online reports and stored events.
 */
#include "kelmo.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

const char* const kTag = "KELMO";

// A request header; byte 0 and the check byte are set when it is sent.
void monta(uint8_t* h, uint8_t comando, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6) {
    h[0] = 0xFE;
    h[1] = comando;
    h[2] = b2;
    h[3] = b3;
    // The payload size is byte 4 times the 16-bit value in bytes 5 and 6, as kelmo_get_content
    // computes it: 0x21, 3, 0 is 99 bytes, and zeros in 5 and 6 mean no payload.
    h[4] = b4;
    h[5] = b5;
    h[6] = b6;
    h[7] = 0;
}

int envia(kelmo* leitor, const uint8_t* dados, int tamanho, int segundos) {
    return send_bytes(leitor->socket, reinterpret_cast<const char*>(dados), tamanho, segundos);
}

int le(kelmo* leitor, uint8_t* dados, int tamanho, int segundos) {
    return read_bytes(leitor->socket, reinterpret_cast<char*>(dados), tamanho, segundos);
}

// Header, then the payload and its XOR byte, the payload sent without waiting.
int enviaComPayload(kelmo* leitor, uint8_t* header, const uint8_t* payload, int tamanho) {
    const int r = kelmo_envia_header(leitor, header);
    if (r != 8) return r;
    uint8_t quadro[512];
    std::memcpy(quadro, payload, tamanho);
    quadro[tamanho] = kelmo_checksum(payload, tamanho);
    return envia(leitor, quadro, tamanho + 1, -1);
}

// A command without payload whose reply header must come within 20 seconds.
bool pergunta(kelmo* leitor, uint8_t* header) {
    return kelmo_envia_header(leitor, header) == 8 && kelmo_recebe_header(leitor, header) == 8;
}

// Right-aligned in its 31-character area, cut to 31 characters and folded for the display.
void linhaPadrao(uint8_t* area, const char* linha) {
    char texto[32] = {};
    if (linha) std::strncpy(texto, linha, 31);
    // area must already hold spaces, because only its tail is written: "ABC" lands in positions 28
    // to 30, and a null line leaves the area blank.
    const int n = static_cast<int>(std::strlen(texto));
    filtraASCII(texto, n);
    std::memcpy(area + 31 - n, texto, n);
}

}  // namespace

kelmo* kelmo_new() {
    auto* leitor = static_cast<kelmo*>(vx_malloc(sizeof(kelmo)));
    if (!leitor) return nullptr;
    std::memset(static_cast<void*>(leitor), 0, sizeof(kelmo));
    // The zero left by memset would pass for an open connection, since the other methods test for
    // socket >= 0.
    leitor->socket = -1;
    return leitor;
}

void kelmo_free(kelmo* leitor) {
    if (!leitor) return;
    kelmo_bio_ids_free(leitor);
    for (vxa_evento* e = leitor->offline_queue; e;) {
        vxa_evento* seguinte = e->next;
        vx_free(e);
        e = seguinte;
    }
    if (leitor->socket >= 0) vx_closesocket(leitor->socket);
    vx_free(leitor);
}

// XOR of the bytes, 0 when there are none. The configuration request FE 91 71 00 40 00 00 gives
// 5E.
uint8_t kelmo_checksum(const uint8_t* dados, int tamanho) {
    uint8_t x = 0;
    for (int i = 0; i < tamanho; ++i) x ^= dados[i];
    return x;
}

int kelmo_envia_header(kelmo* leitor, uint8_t* header) {
    if (leitor->socket < 0) {
        const int s = openTCP(leitor->host, leitor->port);
        if (s <= 0) {
            verbose2(leitor->verbosity, 1, stderr, kTag, "Erro ao tentar conectar: %s:%s.\n", leitor->host, leitor->port);
            if (s == 0) verbose2(leitor->verbosity, 1, stderr, kTag, "timeout.\n");
            // Back to -1 for a timeout as well as an error, so the next frame tries to connect
            // again.
            leitor->socket = -1;
            vx_sleep(1000);
            return leitor->socket;
        }
        leitor->socket = s;
    }
    header[0] = 0xFE;
    header[7] = kelmo_checksum(header, 7);
    const int n = envia(leitor, header, 8, 1);
    if (n < 8) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Envia Header erro. (%d) (%d/%d)\n", leitor->socket, n, 8);
        return -1;
    }
    return 8;
}

int kelmo_recebe_header_timeout(kelmo* leitor, uint8_t* header, int segundos) {
    if (leitor->socket < 0) return -1;
    int lidos = 0;
    int vazios = 0;
    while (lidos < 8) {
        // One byte at a time, waiting up to a second for each. vazios is not reset when a byte
        // arrives, so segundos limits the silence over the whole header: with 20, the twentieth
        // empty second gives up.
        const int n = le(leitor, header + lidos, 1, 1);
        if (n < 0) return -1;
        if (n == 0) {
            if (++vazios >= segundos) return -1;
            continue;
        }
        ++lidos;
    }
    return 8;
}

int kelmo_recebe_header(kelmo* leitor, uint8_t* header) { return kelmo_recebe_header_timeout(leitor, header, 20); }

// On a positive result the caller owns *content and frees it with vx_free; on 0 or -1 it is null.
int kelmo_get_content(kelmo* leitor, const uint8_t* header, uint8_t** content) {
    *content = nullptr;
    const int tamanho = header[4] * (header[5] + 256 * header[6]);
    if (tamanho == 0) return 0;
    // Ten seconds plus one per 50 bytes, at most 30: 384 bytes get 17 seconds, 1000 or more get
    // 30.
    const int segundos = std::min(tamanho / 50 + 10, 30);
    auto* buffer = static_cast<uint8_t*>(vx_malloc(tamanho + 1));
    if (!buffer) return -1;
    const int n = le(leitor, buffer, tamanho + 1, segundos);
    if (n < tamanho + 1) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor %d - Erro ao receber dados: %d/%d\n", leitor->nro, n,
                 tamanho);
        vx_free(buffer);
        return -1;
    }
    const uint8_t calculado = kelmo_checksum(buffer, tamanho);
    if (calculado != buffer[tamanho])
        verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor %d - Erro checksum. (%02X / %02X)\n", leitor->nro,
                 calculado, buffer[tamanho]);
    *content = buffer;
    return tamanho;
}

// Only day and month are known, so the year before the host's, the host's and the next are tried.
// On 2 January 2025 an event of 31 December is 2 days away in 2024 and 363 in 2025, so 2024 wins.
// Dates that do not exist, such as 29 February in a common year, are passed over; if none of the
// three is valid, the host's year stands.
int kelmo_ano_mais_proximo(int dia, int mes, const struct tm& agora) {
    using namespace std::chrono;
    const int anoHost = agora.tm_year + 1900;
    const sys_days hoje{year{anoHost} / (agora.tm_mon + 1) / agora.tm_mday};
    int melhor = anoHost;
    long menor = -1;
    for (int a = anoHost - 1; a <= anoHost + 1; ++a) {
        const year_month_day data{year{a}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(dia)}};
        if (!data.ok()) continue;
        const long distancia = std::labs((sys_days{data} - hoje).count());
        if (menor < 0 || distancia < menor) {
            menor = distancia;
            melhor = a;
        }
    }
    return melhor;
}

// Needs six bytes. Values too wide for their field have their upper bits elsewhere: for c[1] to
// c[5] = 00 98 A3 29 C5 the day is 9 + 16 = 25, the month 3, the year 0x18 = 24, and the time 2 +
// 16 = 18 hours, 5 minutes and 10 + 32 = 42 seconds. Day and month are filled first because the
// year look-up uses them.
void kelmo_get_datahora(vxa_evento* evento, const uint8_t* c) {
    evento->dia = static_cast<uint8_t>((c[4] & 0x0F) + ((c[5] & 0x40) ? 16 : 0));
    evento->mes = static_cast<uint8_t>(c[3] & 0x0F);
    const int ano = c[2] & 0x7F;
    evento->situacao = static_cast<uint8_t>(ano >= 100 ? ano : 0);
    // A report that waits for a decision carries its state where the year goes: the year is
    // the host's, or the one beside it when the clock's day is across New Year from the host's.
    evento->ano = static_cast<uint8_t>(
        ano >= 100 ? kelmo_ano_mais_proximo(evento->dia, evento->mes, vx_localtime()) - 2000 : ano);
    evento->hora = static_cast<uint8_t>((c[4] >> 4) + ((c[5] & 0x80) ? 16 : 0));
    evento->minuto = static_cast<uint8_t>(c[5] & 0x3F);
    evento->segundo = static_cast<uint8_t>((c[3] >> 4) + ((c[1] & 0x80) ? 16 : 0) + ((c[2] & 0x80) ? 32 : 0));
}

// Each byte gives two characters, high nibble first: 0x12 becomes "12". A nibble above 9 yields
// the characters that follow '9', such as ':' for 10. The text is cut to tamanho - 1 characters
// and terminated.
void kelmo_badge(const uint8_t* bytes, int quantidade, char* texto, int tamanho) {
    int n = 0;
    for (int i = 0; i < quantidade && n < tamanho - 1; ++i) {
        texto[n++] = static_cast<char>((bytes[i] >> 4) + 0x30);
        if (n < tamanho - 1) texto[n++] = static_cast<char>((bytes[i] & 0x0F) + 0x30);
    }
    if (tamanho > 0) texto[n] = '\0';
}

int kelmo_get_configuracao(kelmo* leitor) {
    // The copy serves for 600 seconds; a configuracao_lida of 0 means it was never read. It is
    // replaced only once all 65 bytes, 64 and the XOR, have arrived.
    if (leitor->configuracao_lida != 0 && vx_now() - leitor->configuracao_lida < 600) return 0;
    uint8_t h[8];
    monta(h, 0x91, 0x71, 0x00, 0x40, 0x00, 0x00);
    if (!pergunta(leitor, h)) return -1;
    uint8_t bloco[65];
    if (le(leitor, bloco, 65, 5) <= 64) return -1;
    std::memcpy(leitor->configuracao, bloco, 64);
    leitor->configuracao_lida = static_cast<int32_t>(vx_now());
    return 0;
}

int kelmo_set_configuracao(kelmo* leitor) {
    // The whole 64-byte block is written, so the copy must come from the terminal first; otherwise
    // the bytes a setter does not touch would go out as zeros.
    if (leitor->configuracao_lida == 0) return -2;
    uint8_t h[8];
    monta(h, 0x81, 0x71, 0x00, 0x40, 0x01, 0x00);
    if (enviaComPayload(leitor, h, leitor->configuracao, 64) < 0) return -1;
    if (kelmo_recebe_header(leitor, h) != 8) return -1;
    vx_sleep(3000);
    return 0;
}

// The parameters are not in index order: bytes 16, 17 and 18 come right after 3, 4 and 5.
int kelmo_set_configuracao_card(kelmo* leitor, int b0, int b1, int b2, int b3, int b16, int b4, int b17, int b5,
                                int b18) {
    uint8_t* c = leitor->configuracao;
    c[0] = static_cast<uint8_t>(b0);
    c[1] = static_cast<uint8_t>(b1);
    c[2] = static_cast<uint8_t>(b2);
    c[3] = static_cast<uint8_t>(b3);
    c[16] = static_cast<uint8_t>(b16);
    c[4] = static_cast<uint8_t>(b4);
    c[17] = static_cast<uint8_t>(b17);
    c[5] = static_cast<uint8_t>(b5);
    c[18] = static_cast<uint8_t>(b18);
    return kelmo_set_configuracao(leitor);
}

int kelmo_set_configuracao_barras(kelmo* leitor, int b14, int b15, int numero) {
    uint8_t* c = leitor->configuracao;
    c[14] = static_cast<uint8_t>(b14);
    c[15] = static_cast<uint8_t>(b15);
    // 24 bits, high byte first: 70000 is 0x011170 and is stored as 01 11 70.
    c[22] = static_cast<uint8_t>(numero >> 16);
    c[23] = static_cast<uint8_t>(numero >> 8);
    c[24] = static_cast<uint8_t>(numero);
    return kelmo_set_configuracao(leitor);
}

int kelmo_set_configuracao_acesso(kelmo* leitor, int b7, int b8, int b11, int b12) {
    uint8_t* c = leitor->configuracao;
    c[7] = static_cast<uint8_t>(b7);
    c[8] = static_cast<uint8_t>(b8);
    c[11] = static_cast<uint8_t>(b11);
    c[12] = static_cast<uint8_t>(b12);
    return kelmo_set_configuracao(leitor);
}

int kelmo_get_data(kelmo* leitor, int* ano, int* mes, int* dia, int* hora, int* minuto) {
    uint8_t h[8];
    monta(h, 0x92, 0x71, 0x00, 0x0B, 0x00, 0x00);
    if (!pergunta(leitor, h)) return -1;
    uint8_t d[12];
    const int n = le(leitor, d, 12, 5);
    if (n <= 11) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Recebe Dados erro (getDataHora)(%d/%d bytes)\n", n, 11);
        return -1;
    }
    *ano = d[0];
    *mes = d[1];
    *dia = d[2];
    *hora = d[3];
    *minuto = d[4];
    return 0;
}

// Each value is cut to one byte, so the year must already fit: 2024 would go out as 232.
int kelmo_set_data(kelmo* leitor, int ano, int mes, int dia, int hora, int minuto) {
    uint8_t h[8];
    monta(h, 0x82, 0x71, 0x00, 0x0B, 0x01, 0x00);
    const uint8_t p[11] = {static_cast<uint8_t>(ano), static_cast<uint8_t>(mes), static_cast<uint8_t>(dia),
                           static_cast<uint8_t>(hora), static_cast<uint8_t>(minuto), 0, 0, 0, 0, 0, 0};
    if (enviaComPayload(leitor, h, p, 11) < 0) return -1;
    return kelmo_recebe_header(leitor, h) == 8 ? 0 : -1;
}

int kelmo_mensagem_padrao(kelmo* leitor, const char* linha1, const char* linha2, int numero2, const char* linha3,
                          int numero3) {
    uint8_t h[8];
    monta(h, 0x84, 0x71, 0x00, 0x21, 0x03, 0x00);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    uint8_t p[100];
    // Three rows of 33 bytes, each a mark, 31 characters and a number, make the 99 announced as
    // 0x21 * 3. The spaces are the padding that linhaPadrao counts on.
    std::memset(p, ' ', sizeof p);
    p[0] = 0xA9;
    linhaPadrao(p + 1, linha1);
    p[32] = 0x00;
    p[33] = 0xBD;
    linhaPadrao(p + 34, linha2);
    p[65] = static_cast<uint8_t>(numero2);
    p[66] = 0xBD;
    linhaPadrao(p + 67, linha3);
    p[98] = static_cast<uint8_t>(numero3);
    p[99] = kelmo_checksum(p, 99);
    envia(leitor, p, 100, -1);
    return kelmo_recebe_header(leitor, h) == 8 ? 0 : -1;
}

int kelmo_msg_online(kelmo* leitor, vxa_resposta* resposta) {
    resposta->display[sizeof resposta->display - 1] = '\0';
    // Shortens the caller's own text to the 32 characters the frame holds, while the accents are
    // folded in a copy.
    if (std::strlen(resposta->display) > 32) resposta->display[32] = '\0';
    uint8_t h[8];
    monta(h, 0x80, 0x71, 0x00, 0x22, 0x01, 0x00);
    const int r = kelmo_envia_header(leitor, h);
    if (r != 8) return r;
    uint8_t p[35];
    std::memset(p, ' ', sizeof p);
    p[0] = static_cast<uint8_t>(resposta->acao);
    char texto[33] = {};
    const int n = static_cast<int>(std::strlen(resposta->display));
    std::memcpy(texto, resposta->display, n);
    filtraASCII(texto, n);
    std::memcpy(p + 1, texto, n);
    p[33] = static_cast<uint8_t>(resposta->tempo);
    p[34] = kelmo_checksum(p, 34);
    return envia(leitor, p, 35, -1);
}

int kelmo_set_catraca(kelmo* leitor, int primeiro, int segundo) {
    uint8_t h[8];
    monta(h, 0x86, 0x71, 0x00, 0x02, 0x01, 0x00);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    const uint8_t a = static_cast<uint8_t>(primeiro);
    const uint8_t b = static_cast<uint8_t>(segundo);
    const uint8_t x = static_cast<uint8_t>(a ^ b);
    envia(leitor, &a, 1, -1);
    envia(leitor, &b, 1, -1);
    envia(leitor, &x, 1, -1);
    return kelmo_recebe_header(leitor, h) == 8 ? 0 : -1;
}

int kelmo_get_memoria(kelmo* leitor, uint8_t* memoria) {
    // Cleared first so that a failure leaves zeros; success returns 17, the 16 bytes and their
    // XOR.
    std::memset(memoria, 0, 16);
    uint8_t h[8];
    monta(h, 0x98, 0x71, 0x00, 0x10, 0x00, 0x00);
    uint8_t bloco[17];
    if (kelmo_envia_header(leitor, h) == 8) {
        kelmo_recebe_header(leitor, h);
        if (le(leitor, bloco, 17, 5) == 17) {
            std::memcpy(memoria, bloco, 16);
            return 17;
        }
    }
    verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor: %d - Erro ao tentar recuperar formatacao da memoria.\n",
             leitor->nro);
    return -1;
}

int kelmo_get_registros(kelmo* leitor, int (*offline)(vxa_reader* reader, vxa_evento* evento, int index, int total)) {
    uint8_t h[8];
    monta(h, 0x99, 0x71, 0x00, 0x02, 0x00, 0x00);
    if (!pergunta(leitor, h)) return -1;
    uint8_t contagem[3];
    if (le(leitor, contagem, 3, 5) < 3) return -1;
    if (contagem[0] + 256 * contagem[1] == 0) return 0;

    monta(h, 0x93, 0x71, 0x00, 0x00, 0x00, 0x00);
    if (!pergunta(leitor, h)) return -1;
    if (h[1] != 0x93) return -2;
    // The reply header announces the records that follow: the size of each in h[4] and how many in
    // h[5] and h[6], low byte first, so 2C 01 is 300. They are read one by one from the stream
    // instead of through kelmo_get_content.
    const int tamanho = h[4];
    const uint8_t baixo = h[5];
    const uint8_t alto = h[6];
    const int total = baixo + 256 * alto;
    if (total == 0) return 0;

    bool semBacklog = false;  // the agent could not write what it was given
    for (int i = 1; i <= total; ++i) {
        uint8_t registro[256] = {};
        if (le(leitor, registro, tamanho, 15) < tamanho) return -1;
        vxa_evento evento{};
        evento.sentido = registro[0] & 0x01;
        evento.tipo_leitura = (registro[0] >> 2) & 0x03;
        evento.estado = (registro[0] & 0x20) ? 0 : 5;
        if (tamanho > 6) kelmo_badge(registro + 6, std::min(tamanho, 20) - 6, evento.cartao, sizeof evento.cartao);
        kelmo_get_datahora(&evento, registro);
        // A record without a day or a month is passed over; its bytes are already off the stream,
        // so the next record still starts in the right place.
        if (evento.dia == 0 || evento.mes == 0) continue;
        // A failed callback does not stop the loop: the remaining records must still leave the
        // stream, and the flag then prevents the erase, so the terminal is not told to drop them.
        if (offline && offline(leitor, &evento, i, total) != 0) semBacklog = true;
    }
    uint8_t fim;
    le(leitor, &fim, 1, 5);

    // The last record was skipped: what was queued before it is written before the erase.
    if (!semBacklog && leitor->offline_queue && save_offs(leitor) < 0) semBacklog = true;
    if (semBacklog) return -1;

    monta(h, 0x89, 0x71, 0x00, 0x02, 0x01, 0x00);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    const uint8_t apaga[3] = {baixo, alto, static_cast<uint8_t>(baixo ^ alto)};
    int resultado = total;
    if (envia(leitor, apaga, 3, 1) <= 1) {
        verbose2(leitor->verbosity, 3, stderr, kTag, "Erro ao apagar registros (get_registros)\n");
        resultado = -1;
    }
    if (kelmo_recebe_header(leitor, h) != 8) return -1;
    return resultado;
}

// Expects one-byte Latin-1 codes: 231 becomes 'c', and codes from 128 up that have no letter
// listed become spaces. Each byte is replaced by exactly one, so the length holds, but a UTF-8 ç
// (195, 167) would come out as 'A' and a space.
void filtraASCII(char* texto, int tamanho) {
    for (int i = 0; i < tamanho; ++i) {
        const unsigned c = static_cast<unsigned char>(texto[i]);
        if (c < 128) continue;
        char novo = ' ';
        if (c >= 192 && c <= 195) novo = 'A';
        else if (c == 199) novo = 'C';
        else if (c >= 200 && c <= 202) novo = 'E';
        else if (c == 204 || c == 205) novo = 'I';
        else if (c >= 210 && c <= 213) novo = 'O';
        else if (c == 217 || c == 218) novo = 'U';
        else if (c >= 224 && c <= 227) novo = 'a';
        else if (c == 231) novo = 'c';
        else if (c >= 232 && c <= 234) novo = 'e';
        else if (c == 236 || c == 237) novo = 'i';
        else if (c >= 242 && c <= 245) novo = 'o';
        else if (c == 249 || c == 250) novo = 'u';
        texto[i] = novo;
    }
}
