// Registering time clocks: the records from an NSR, the NSR of a date, employer, serial number
// and employee upload, each inside the REP envelope 0x02 0x00 length command data check 0x03.
#include "kelmo.h"

#include "json.h"
#include "vx_log.h"
#include "vx_socket.h"
#include "vx_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kTag = "KELMO";

// quantidade is the size of the envelope without the closing XOR byte: 0x0F for 15 bytes, 0x12 for
// 18, 0x5E for 94. It must change together with the array it announces.
void montaRep(uint8_t* h, uint8_t quantidade) {
    const uint8_t v[8] = {0xFE, 0x86, 0x72, 0x00, 0x01, quantidade, 0x00, 0x00};
    std::memcpy(h, v, 8);
}

// Header of a read request that has no envelope after it; b4 and b5 choose what is read, the
// employer or the serial number.
void montaLeitura97(uint8_t* h, uint8_t b4, uint8_t b5) {
    const uint8_t v[8] = {0xFE, 0x97, 0x00, 0x01, b4, b5, 0x00, 0x00};
    std::memcpy(h, v, 8);
}

// Header, then the envelope (`segundos`) and the frame's XOR byte (1 second).
int enviaEnvelope(kelmo* leitor, uint8_t* h, const uint8_t* envelope, int tamanho, int segundos) {
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    const int n = send_bytes(leitor->socket, reinterpret_cast<const char*>(envelope), tamanho, segundos);
    // The XOR covers the envelope alone, not the header sent before it.
    const char x = static_cast<char>(kelmo_checksum(envelope, tamanho));
    send_bytes(leitor->socket, &x, 1, 1);
    return n;
}

// A field of `largura` characters as a complete text.
int campo(const uint8_t* c, int pos, char* destino, int largura) {
    // destino needs room for largura + 1 characters, and c must hold the whole field. The position
    // returned is that of the next field, which lets the decoders chain their calls.
    std::memcpy(destino, c + pos, largura);
    destino[largura] = '\0';
    return pos + largura;
}

// Nine decimal digits with leading zeros, "000000123" giving 123; the largest, 999999999, still
// fits an int.
int numero9(const uint8_t* c, int pos) {
    char t[10];
    campo(c, pos, t, 9);
    return std::atoi(t);
}

// Gives back a block that may be absent (the runtime counts every call).
void solta(void* bloco) {
    if (bloco) vx_free(bloco);
}

// Characters of a whole record after NSR and type; 0 for an unknown type.
int camposDoTipo(char tipo) {
    // These sizes must equal what the decoders consume: 12+1+14+12+150+100 = 289 for '2', 12+12 =
    // 24 for '3' and '4', 12+1+12+52 = 77 for '5'.
    switch (tipo) {
    case '2': return 289;
    case '3':
    case '4': return 24;
    case '5': return 77;
    default: return 0;
    }
}

}  // namespace

int afd_registro(const uint8_t* c, int pos, afd_record* r) {
    pos = campo(c, pos, r->datahora, 12);
    return campo(c, pos, r->pis, 12);
}

int afd_datahora(const uint8_t* c, int pos, afd_record* r) {
    pos = campo(c, pos, r->datahora, 12);
    return campo(c, pos, r->datahora_ajustada, 12);
}

int afd_empregado(const uint8_t* c, int pos, afd_record* r) {
    pos = campo(c, pos, r->datahora, 12);
    r->tipo_operacao = static_cast<char>(c[pos++]);
    pos = campo(c, pos, r->pis, 12);
    return campo(c, pos, r->nome_razao, 52);
}

int afd_empregador(const uint8_t* c, int pos, afd_record* r) {
    pos = campo(c, pos, r->datahora, 12);
    r->tipo_doc = static_cast<char>(c[pos++]);
    pos = campo(c, pos, r->cpf_cnpj, 14);
    pos = campo(c, pos, r->cei, 12);
    pos = campo(c, pos, r->nome_razao, 150);
    return campo(c, pos, r->local, 100);
}

// Nine digits of NSR and one type character make the ten skipped before the fields. Returns the
// position after the record; an unknown type consumes just those ten, matching the 0 of
// camposDoTipo.
int afd_decode(const uint8_t* c, int pos, afd_record* r) {
    r->NSR = numero9(c, pos);
    r->tipo_registro = static_cast<char>(c[pos + 9]);
    pos += 10;
    switch (r->tipo_registro) {
    case '3': return afd_registro(c, pos, r);
    case '4': return afd_datahora(c, pos, r);
    case '5': return afd_empregado(c, pos, r);
    case '2': return afd_empregador(c, pos, r);
    default:
        verbose(stderr, "|%s| Tipo de registro desconhecido. (%d)\n", kTag, r->tipo_registro);
        return pos;
    }
}

// nsr must have nine digits. The third envelope byte, 0x0A, counts the command and those digits.
// On success the caller owns *content and releases it; on a negative result it is null.
int kelmo_get_lote_1510(kelmo* leitor, const char* nsr, uint8_t** content) {
    *content = nullptr;
    uint8_t h[8];
    montaRep(h, 0x0F);
    uint8_t e[15] = {0x02, 0x00, 0x0A, 0x94};
    std::memcpy(e + 4, nsr, 9);
    e[13] = 0xA3;
    e[14] = 0x03;
    if (enviaEnvelope(leitor, h, e, 15, 2) < 0) return -1;
    if (kelmo_recebe_header_timeout(leitor, h, 30) != 8) return -2;
    const int c = kelmo_get_content(leitor, h, content);
    if (c <= 0) {
        solta(*content);
        *content = nullptr;
        return -3;
    }
    return c;
}

// Asks for at most lotes batches, each starting after the last record decoded, and stops early at
// an answer too short to use. Returns 0 either way.
int kelmo_get_registros_1510(kelmo* leitor, int nsr, int lotes, const vxa_callbacks* callbacks) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%09d", nsr);
    for (int lote = 0; lote < lotes; ++lote) {
        uint8_t* c = nullptr;
        const int n = kelmo_get_lote_1510(leitor, texto, &c);
        if (n < 7) {
            solta(c);
            break;
        }
        // The check byte lies right after the n counted bytes. When it does not match, texto stays
        // as it was, so the next batch asks for the same NSR again.
        if (kelmo_checksum(c, n) != c[n]) {
            verbose2(leitor->verbosity, 3, stderr, kTag, "Leitor %d - Erro checksum AFD.\n", leitor->nro);
        } else {
            // Skips the envelope's 0x02, 0x00, length and command. A type '3' record starting here
            // ends at 4 + 10 + 24 = 38.
            int pos = 4;
            while (n - pos > 9) {
                // A record cut short by the end of the content is left for the next batch.
                const int campos = camposDoTipo(static_cast<char>(c[pos + 9]));
                if (pos + 10 + campos > n) break;
                afd_record registro{};
                pos = afd_decode(c, pos, &registro);
                // The record reaches the AFD file before the resume point passes it.
                if (callbacks && callbacks->afd) callbacks->afd(leitor, &registro);
                // The resume point is the following NSR, saved after each record so that an
                // interruption does not repeat the whole batch: after 120 the next request carries
                // "000000121".
                leitor->last_nsr = registro.NSR + 1;
                afd_save_nsr_conf(leitor, leitor->last_nsr);
                std::snprintf(texto, sizeof texto, "%09d", leitor->last_nsr);
            }
        }
        solta(c);
    }
    return 0;
}

// datahora fills 12 characters, and a shorter text is padded with zero bytes. Returns the NSR, or
// a negative number for the step that failed.
int kelmo_get_nsr(kelmo* leitor, const char* datahora) {
    uint8_t h[8];
    montaRep(h, 0x12);
    uint8_t e[18] = {0x02, 0x00, 0x0D, 0x93};
    std::strncpy(reinterpret_cast<char*>(e + 4), datahora, 12);
    e[16] = 0x00;
    e[17] = 0x03;
    if (enviaEnvelope(leitor, h, e, 18, 2) < 0) return -1;
    if (kelmo_recebe_header_timeout(leitor, h, 30) != 8) return -2;
    uint8_t dados[256];
    const int n = h[5];
    // n comes from one byte, so it cannot exceed the buffer. At least 13 are needed: four of
    // envelope start and nine digits.
    if (read_bytes(leitor->socket, reinterpret_cast<char*>(dados), n, 10) < n || n < 13) return -3;
    uint8_t fim;
    // Takes the frame's last byte off the socket, where it would otherwise come ahead of the next
    // answer.
    if (read_bytes(leitor->socket, reinterpret_cast<char*>(&fim), 1, 10) < 1) return -4;
    return numero9(dados, 4);
}

int kelmo_get_empregador(kelmo* leitor) {
    uint8_t h[8];
    montaLeitura97(h, 0xFF, 0x80);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    if (kelmo_recebe_header(leitor, h) != 8) return -2;
    uint8_t* c = nullptr;
    const int n = kelmo_get_content(leitor, h, &c);
    if (n < 0) return -3;
    if (n == 0) return -4;
    // The last field starts at 27 and is 150 wide, so bytes up to index 176 must be there.
    if (n <= 176) {
        solta(c);
        return -5;
    }
    campo(c, 1, leitor->cpf_cnpj, 14);
    campo(c, 15, leitor->cei, 12);
    campo(c, 27, leitor->nome_razao, 150);
    // Strips the padding from the right; a name of blanks only ends up empty.
    for (int i = 149; i >= 0 && leitor->nome_razao[i] == ' '; --i) leitor->nome_razao[i] = '\0';
    solta(c);
    return 0;
}

uint64_t kelmo_get_serial(kelmo* leitor) {
    uint8_t h[8];
    montaLeitura97(h, 0x08, 0x2A);
    if (kelmo_envia_header(leitor, h) != 8 || kelmo_recebe_header(leitor, h) != 8) return 0;
    uint8_t* c = nullptr;
    const int n = kelmo_get_content(leitor, h, &c);
    uint64_t serial = 0;
    // Most significant byte first: final bytes 0x01 0x02 after zeros give 258. A shorter answer
    // leaves 0, which the set-up takes as an error.
    if (n >= 8)
        for (int i = 0; i < 8; ++i) serial = (serial << 8) | c[i];
    solta(c);
    return serial;
}

// Rewrites nome in place, so it must be writable. Any non-empty answer counts as success. A PIS
// that is not 11 characters long gives -10 before anything is sent.
int kelmo_send_empregado(kelmo* leitor, char operacao, int verificacao, const char* cracha, const char* pis,
                         char* nome) {
    if (!pis || std::strlen(pis) != 11) return -10;
    // A name from a command file is UTF-8: one character, one blank.
    json_text_to_cp1252(nome);
    // Blanks, punctuation below '0' and accented letters all become blanks: "JOSÉ D'ARC" turns
    // into "JOS  D ARC".
    for (char* p = nome; *p; ++p)
        if (*p < '0' || *p > 'z') *p = ' ';
    // The parts add up to 1 + 20 + 1 + 1 + 52 + 2 + 11 = 88, which holds only because the PIS
    // length was checked above. A non-zero verificacao is written as '0', zero as '1'.
    char texto[128];
    // The envelope is fixed at 88 characters: a longer name is cut to its 52.
    std::snprintf(texto, sizeof texto, "%c%020llu%c,%-52.52s,0%s", operacao,
                  static_cast<unsigned long long>(vx_atoll(cracha)), verificacao ? '0' : '1', nome, pis);
    uint8_t e[94] = {0x02, 0x00, 0x59, 0x95};
    std::memcpy(e + 4, texto, 88);
    // The inner check covers the command and the 88 characters; the outer one below covers all 94
    // bytes, this check included.
    e[92] = kelmo_checksum(e + 3, 89);
    e[93] = 0x03;
    uint8_t quadro[95];
    std::memcpy(quadro, e, 94);
    quadro[94] = kelmo_checksum(e, 94);
    uint8_t h[8];
    montaRep(h, 0x5E);
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    // Envelope and outer check go in one send, so the comparison with 95 covers both.
    if (send_bytes(leitor->socket, reinterpret_cast<const char*>(quadro), 95, 4) < 95) return -2;
    if (kelmo_recebe_header_timeout(leitor, h, 100) != 8) return -3;
    uint8_t* c = nullptr;
    if (kelmo_get_content(leitor, h, &c) <= 0) {
        solta(c);
        return -4;
    }
    solta(c);
    return 0;
}
