// The fingerprint module behind the terminal: 13-byte module packets (0x40, command, parameter,
// size, flag, sum, 0x0A) carried by frames of command 0x85.
#include "kelmo.h"

#include "vx_log.h"
#include "vx_socket.h"
#include "vx_util.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char* const kTag = "KELMO";

// Least significant byte first, the order leLe32 reads back: 384 (0x180) is stored as 80 01 00 00.
void poeLe32(uint8_t* d, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t leLe32(const uint8_t* d) {
    return static_cast<uint32_t>(d[0]) | (static_cast<uint32_t>(d[1]) << 8) | (static_cast<uint32_t>(d[2]) << 16) |
           (static_cast<uint32_t>(d[3]) << 24);
}

uint8_t soma(const uint8_t* d, int n) {
    unsigned s = 0;
    for (int i = 0; i < n; ++i) s += d[i];
    return static_cast<uint8_t>(s);
}

// p must have room for 13 bytes. Parameter and size are copied as given, four bytes each, so
// numbers must already be little-endian. The sum is taken after the flag because it covers bytes 0
// to 10.
void pacote(uint8_t* p, uint8_t comando, const uint8_t* parametro, const uint8_t* tamanho, uint8_t flag) {
    p[0] = 0x40;
    p[1] = comando;
    std::memcpy(p + 2, parametro, 4);
    std::memcpy(p + 6, tamanho, 4);
    p[10] = flag;
    p[11] = soma(p, 11);
    p[12] = 0x0A;
}

int le(kelmo* leitor, uint8_t* d, int n, int segundos) {
    return read_bytes(leitor->socket, reinterpret_cast<char*>(d), n, segundos);
}

// Header 85 71 00 01 0D 00, the packet and the frame's XOR byte: 0 sent, -1 header, -2 packet.
int enviaPacote(kelmo* leitor, const uint8_t* p, int segundos) {
    uint8_t h[8] = {0xFE, 0x85, 0x71, 0x00, 0x01, 0x0D, 0x00, 0x00};
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    uint8_t q[14];
    std::memcpy(q, p, 13);
    q[13] = kelmo_checksum(p, 13);
    return send_bytes(leitor->socket, reinterpret_cast<const char*>(q), 14, segundos) < 14 ? -2 : 0;
}

// A packet with no reply data: 14 reply bytes after the header.
int comandoSimples(kelmo* leitor, uint8_t comando, const uint8_t* parametro) {
    if (!leitor) return -100;
    const uint8_t zero[4] = {};
    uint8_t p[13];
    pacote(p, comando, parametro, zero, 0);
    const int r = enviaPacote(leitor, p, 2);
    if (r < 0) return r;
    uint8_t h[8];
    if (kelmo_recebe_header(leitor, h) != 8) return -3;
    uint8_t resposta[14];
    if (le(leitor, resposta, 14, 20) < 14) return -4;
    return 97;
}

// Turns a four-byte code back into text, the reverse of kelmo_id2bio: the first three bytes are
// read as hex digits and the last holds twice a decimal value. 00 12 34 70 gives 0x70 / 2 = 56, so
// "00123456", and "123456" once leading zeros are dropped. An all-zero code ends as an empty text.
void bioText(const uint8_t* b, char* texto) {
    char t[16];
    std::snprintf(t, sizeof t, "%02X%02X%02X%02d", b[0], b[1], b[2], (b[3] >> 1) & 0x7F);
    const char* p = t;
    while (*p == '0') ++p;
    std::strcpy(texto, p);
}

}  // namespace

// For "123456" the last two digits give 2 * 56 = 0x70 in bio[3], and 4, 3, 2, 1 fill nibbles 5
// down to 2, so bio becomes 00 12 34 70. bio needs four bytes; it is cleared first, so it holds
// zeros after a failure.
int kelmo_id2bio(const char* id, uint8_t* bio) {
    std::memset(bio, 0, 4);
    const int n = static_cast<int>(std::strlen(id));
    // Six packed digits and two in the last byte: a longer identifier cannot be coded.
    if (n == 0 || n > 8) {
        verbose(stderr, "|%s| Identificador biometrico invalido: %s\n", kTag, id);
        return -1;
    }
    for (int i = 0; i < n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) {
            verbose(stderr, "|%s| Identificador biometrico invalido: %s\n", kTag, id);
            return -1;
        }
    // A one-digit identifier has no tens digit to read: "7" gives 7 and bio[3] = 14.
    const int ultimos = n >= 2 ? (id[n - 2] - '0') * 10 + (id[n - 1] - '0') : id[n - 1] - '0';
    bio[3] = static_cast<uint8_t>(2 * ultimos);
    // The digits before them, right-aligned in six nibbles.
    int nibble = 5;
    for (int i = n - 3; i >= 0; --i, --nibble) {
        const uint8_t d = static_cast<uint8_t>(id[i] - '0');
        bio[nibble / 2] |= (nibble % 2) ? d : static_cast<uint8_t>(d << 4);
    }
    return 0;
}

// Compares as text, so "10" comes before "9". Numeric order does not matter: bio_backup only needs
// entries with the same identifier next to each other.
int bio_sort(const void* a, const void* b) {
    return std::strncmp(static_cast<const kelmo_bio*>(a)->id, static_cast<const kelmo_bio*>(b)->id, 25);
}

// Needs at least 11 bytes, since the flag is at offset 10. Values up to 0x62 give null, which
// kelmo_suprema_send_bio takes as success. The texts are string literals, so the caller must not
// free them.
const char* suprema_flag_msg(const uint8_t* p) {
    const uint8_t f = p[10];
    if (f <= 0x62) return nullptr;
    switch (f) {
    case 0x63: return "Sensor or fingerprint input has failed.";
    case 0x69: return "There is no requested data found.";
    case 0x6A: return "Fingerprint does not match.";
    case 0x6B: return "Fingerprint image is not good.";
    case 0x6C: return "Timeout for fingerprint input.";
    case 0x6D: return "Maximum template capacity exceeded.";
    case 0x6E: return "The requested user ID exists.";
    case 0x72: return "The number of fingerprints enrolled in same ID exceeds its limit (10).";
    case 0x74: return "There is more data to be sent.";
    case 0x75: return "Template corrompido.";
    case 0x76: return "The requested user ID is invalid or missing.";
    case 0x7A: return "Timeout for matching in identification.";
    case 0x80: return "Module is processing another command.";
    default: return "Flag desconhecida, provalvel erro de sincronizacao.";
    }
}

void kelmo_bio_ids_free(kelmo* leitor) {
    leitor->bio_ids = vx_slist_remove_all(leitor->bio_ids);
}

// Refills leitor->bio_ids in batches of up to 128 codes. The old list is dropped only after the
// first exchange succeeds, and a failure in a later batch leaves the part already gathered. numero
// may be null.
int kelmo_suprema_list(kelmo* leitor, int* numero) {
    if (!leitor) return -100;
    const uint8_t zero[4] = {};
    uint8_t p[13];
    pacote(p, 0x03, zero, zero, 0x74);
    int r = enviaPacote(leitor, p, 2);
    if (r < 0) return r;
    uint8_t h[8];
    if (kelmo_recebe_header(leitor, h) != 8) return -3;
    uint8_t resposta[14];
    if (le(leitor, resposta, 14, 20) < 14) return -4;
    // The first reply carries the total in the packet's size field, at offset 6, while the batch
    // replies below carry their count in the parameter field, at offset 2.
    if (numero) *numero = static_cast<int>(leLe32(resposta + 6));

    kelmo_bio_ids_free(leitor);
    for (int lote = 0;; ++lote) {
        vx_sleep(2000);
        const uint8_t parametro[4] = {static_cast<uint8_t>(lote), 0, 0, 0};
        uint8_t tamanho[4];
        poeLe32(tamanho, 128);
        pacote(p, 0x18, parametro, tamanho, 0);
        r = enviaPacote(leitor, p, 2);
        // Shifts enviaPacote's -1 and -2 to -5 and -6, which keeps them apart from a failure of
        // the first exchange.
        if (r < 0) return r - 4;
        if (kelmo_recebe_header(leitor, h) != 8) return -7;
        // Thirteen bytes and not fourteen: the codes follow the packet directly, and two closing
        // bytes are read after them.
        if (le(leitor, resposta, 13, 40) < 13) return -8;
        const int n = static_cast<int>(leLe32(resposta + 2));
        verbose2(leitor->verbosity, 5, stderr, kTag, "Lote: %d (%d)\n", lote, n);
        for (int i = 0; i < n; ++i) {
            auto* bio = static_cast<kelmo_bio*>(vx_malloc(sizeof(kelmo_bio)));
            std::memset(bio, 0, sizeof *bio);
            leitor->bio_ids = vx_slist_append(leitor->bio_ids, bio);
            uint8_t codigo[4];
            if (le(leitor, codigo, 4, 3) < 4) return -9;
            bioText(codigo, bio->id);
        }
        leitor->bio_ids = vx_slist_sort(leitor->bio_ids, bio_sort);
        uint8_t fim[2];
        if (le(leitor, fim, 2, 1) < 2) return -10;
        // A batch that is not full is the last. With exactly 256 codes, batches 0 and 1 are full
        // and a third one with a count of 0 ends the loop.
        if (n < 128) return 97;
    }
}

// Reads one template into bio->modelo; indice starts at 0 and chooses among those under the same
// identifier. A failed read may leave modelo partly filled, so its content counts only when the
// result is 97.
int kelmo_suprema_get_bio(kelmo* leitor, kelmo_bio* bio, int indice) {
    if (!leitor) return -100;
    uint8_t codigo[4];
    if (kelmo_id2bio(bio->id, codigo) < 0) return -2;
    // The size field is split: its low two bytes are 0x0180 = 384, the template's size, and the
    // third carries the index.
    const uint8_t tamanho[4] = {0x80, 0x01, static_cast<uint8_t>(indice), 0x00};
    uint8_t p[13];
    pacote(p, 0x89, codigo, tamanho, 0x01);
    const int r = enviaPacote(leitor, p, 5);
    if (r < 0) return r;
    uint8_t h[8];
    if (kelmo_recebe_header(leitor, h) != 8) return -3;
    uint8_t resposta[13];
    if (le(leitor, resposta, 13, 20) < 13) return -4;
    if (le(leitor, resposta, 13, 20) < 13) return -5;
    if (le(leitor, bio->modelo, 384, 60) < 384) return -6;
    uint8_t fim[5];
    if (le(leitor, fim, 5, 1) < 3) return -7;
    return 97;
}

// Sends the template and waits for the module's verdict. The frame is 13 packet bytes, 384
// template bytes and 3 closing ones, 400 in all; a non-null text from suprema_flag_msg turns the
// reply into -7.
int kelmo_suprema_send_bio(kelmo* leitor, kelmo_bio* bio) {
    if (!leitor) return -100;
    uint8_t codigo[4];
    if (kelmo_id2bio(bio->id, codigo) < 0) return -2;
    uint8_t tamanho[4];
    poeLe32(tamanho, 384);
    uint8_t q[400];
    pacote(q, 0x07, codigo, tamanho, 0x71);
    std::memcpy(q + 13, bio->modelo, 384);
    q[397] = q[11];
    q[398] = 0x0A;
    q[399] = kelmo_checksum(q, 399);
    // 0x018F is 399: the announced length counts everything except the final XOR byte.
    uint8_t h[8] = {0xFE, 0x85, 0x71, 0x00, 0x01, 0x8F, 0x01, 0x00};
    if (kelmo_envia_header(leitor, h) != 8) return -1;
    const char* d = reinterpret_cast<const char*>(q);
    if (send_bytes(leitor->socket, d, 13, 2) < 13) return -2;
    if (send_bytes(leitor->socket, d + 13, 384, 20) < 384) return -3;
    if (send_bytes(leitor->socket, d + 397, 3, 2) < 3) return -4;
    if (kelmo_recebe_header(leitor, h) != 8) return -5;
    uint8_t resposta[14];
    if (le(leitor, resposta, 14, 20) < 14) return -6;
    if (const char* erro = suprema_flag_msg(resposta)) {
        std::fprintf(stderr, "suprema_send_bio - Erro: '%s'\n", erro);
        return -7;
    }
    return 97;
}

int kelmo_suprema_delete_id(kelmo* leitor, const char* id) {
    uint8_t codigo[4];
    if (kelmo_id2bio(id, codigo) < 0) return -2;
    return comandoSimples(leitor, 0x16, codigo);
}

int kelmo_suprema_delete_all(kelmo* leitor) {
    const uint8_t zero[4] = {};
    return comandoSimples(leitor, 0x17, zero);
}

int bio_list(kelmo* leitor) {
    // With a null leitor kelmo_suprema_list returns -100, so the error branch is taken and the
    // list below is not reached.
    if (kelmo_suprema_list(leitor, nullptr) != 97) {
        std::fprintf(stderr, "Leitor: %d - Erro ao tentar recuperar lista.\n", leitor ? leitor->nro : 0);
        return -1;
    }
    return vx_slist_length(leitor->bio_ids);
}

namespace {

// After a failed attempt the connection is dropped; the next frame opens a new one.
void reconecta(kelmo* leitor, int tentativa, int resultado) {
    std::fprintf(stderr, "closesocket - Tentativa %d - ret: %d\n", tentativa + 1, resultado);
    if (leitor->socket >= 0) vx_closesocket(leitor->socket);
    leitor->socket = -1;
    vx_sleep(2000);
}

}  // namespace

int bio_backup(kelmo* leitor) {
    if (!leitor) return 0;
    bio_list(leitor);
    const int total = vx_slist_length(leitor->bio_ids);
    char ultimo[26] = "";  // the identifier last read successfully
    int indice = 0;
    int n = 0;
    for (vx_slist* l = leitor->bio_ids; l; l = l->next) {
        auto* bio = static_cast<kelmo_bio*>(l->data);
        ++n;
        // Sorting has put equal identifiers together, so the position within a run is the template
        // index: with three successful reads, "12", "12", "12" ask for indices 0, 1 and 2.
        if (std::strcmp(bio->id, ultimo) != 0) indice = 0;
        std::fprintf(stderr, "%d/%d (%d) - %s\n", n, total, indice + 1, bio->id);
        int r = 0;
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            r = kelmo_suprema_get_bio(leitor, bio, indice);
            if (r == 97) break;
            reconecta(leitor, tentativa, r);
        }
        ++indice;
        if (r == 97) std::snprintf(ultimo, sizeof ultimo, "%s", bio->id);
    }
    return n;
}

int bio_restore(vxa_reader* reader, FILE* stream) {
    json_value* v = json_parse_file(stream);
    if (!v || json_get_type(v) != JSON_TYPE_ARRAY) {
        std::fprintf(stderr, "Arquivo JSON invalido.\n");
        json_value_free(v);
        return -1;
    }
    vx_sleep(1000);
    // One context serves the whole array, which is how a deletion made for one entry is known to
    // the next.
    kelmo_bio_restauro contexto{};
    contexto.leitor = static_cast<kelmo*>(reader);
    const int n = json_array_iter(v, bio_restore_iter, &contexto);
    json_value_free(v);
    return n;
}

// Only the leading run of hex digits counts, and it must hold at least 768 digits for the 384
// bytes; further ones are ignored. A null hex counts as 0 digits. On -1 modelo is left untouched.
int kelmo_template_hex(const vxa_reader* reader, const char* hex, const char* id, uint8_t* modelo) {
    const int digitos = hex ? static_cast<int>(std::strspn(hex, "0123456789abcdefABCDEF")) : 0;
    if (digitos < 2 * 384) {
        verbose2(static_cast<unsigned>(reader->verbosity), 3, stderr, kTag,
                 "(%d) Template - tamanho invalido: %d/%d - ID: '%s'\n", reader->nro, digitos / 2, 384, id);
        return -1;
    }
    unsigned char* bytes = hex2bin(hex);
    if (!bytes) return -1;
    std::memcpy(modelo, bytes, 384);
    vx_free(bytes);
    return 0;
}

int bio_restore_iter(json_value* entry, void* context) {
    auto* c = static_cast<kelmo_bio_restauro*>(context);
    kelmo* leitor = c->leitor;
    const json_value* nro = json_object_find(entry, "nro");
    const json_value* modelo = json_object_find(entry, "template");
    // An entry lacking either key returns 1 before anything reaches the module; the later exits
    // return 0, failed sends included.
    if (!nro || !modelo) return 1;

    kelmo_bio bio{};
    std::snprintf(bio.id, sizeof bio.id, "%s", json_get_string(nro));
    const char* hex = json_get_string(modelo);

    // "#id" first clears what the module holds for id, once for a run of such entries.
    if (bio.id[0] == '#' && std::strcmp(bio.id, c->excluido) != 0) {
        std::printf("Exclui ID: %s\n", bio.id);
        vx_sleep(500);
        const int r = kelmo_suprema_delete_id(leitor, bio.id + 1);
        if (r != 97)
            verbose2(leitor->verbosity, 3, stderr, kTag, "(%d) Erro ao tentar excluir biometria - ID: '%s' (%d)\n",
                     leitor->nro, bio.id, r);
        // Remembered with its mark, and even when the deletion failed: "#12", "#12", "#15" deletes
        // 12 once and 15 once. Entries of one identifier must therefore be adjacent, because
        // another "#12" after "#15" would delete the templates just stored.
        std::snprintf(c->excluido, sizeof c->excluido, "%s", bio.id);
        send_msg(leitor, "Exclui biometria: %s.", bio.id);
    }

    // The deletion above has already been requested, so a "#id" entry with a short or all-zero
    // template only deletes.
    if (kelmo_template_hex(leitor, hex, bio.id, bio.modelo) != 0) return 0;
    bool vazio = true;
    for (uint8_t b : bio.modelo) vazio = vazio && b == 0;
    if (vazio) return 0;

    kelmo_bio envio = bio;
    if (envio.id[0] == '#') std::memmove(envio.id, envio.id + 1, std::strlen(envio.id));
    std::printf("Envia biometria: %s\n", bio.id);
    vx_sleep(500);
    int r = 0;
    uint8_t codigo[4];
    // An identifier the module cannot hold is not worth three attempts.
    if (kelmo_id2bio(envio.id, codigo) == 0) {
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            r = kelmo_suprema_send_bio(leitor, &envio);
            if (r == 97 || tentativa == 2) break;
            reconecta(leitor, tentativa, r);
            std::printf("Envia biometria: %s\n", bio.id);
        }
    }
    // r is still 0 when the identifier could not be coded, so that case reports the error too.
    if (r == 97)
        send_msg(leitor, "Biometria cadastrada: %s.", bio.id);
    else
        send_msg(leitor, "Erro ao tentar cadastrar biometria: %s.", bio.id);
    return 0;
}

// Identifiers start at argv[6]. The result is the index of the first argument not consumed.
int bio_delete(kelmo* leitor, int argc, char** argv) {
    int i = 6;
    if (!leitor || argc <= i) return i;
    // A first argument that starts with '0' stands for the whole module, and just that argument is
    // consumed. Otherwise the rest of the line is taken as identifiers, and a failed one does not
    // stop the others.
    if (argv[i][0] == '0') {
        if (kelmo_suprema_delete_all(leitor) == 97)
            std::printf("Leitor %d - Todas as digitais foram excluidas.\n", leitor->nro);
        else
            std::fprintf(stderr, "Leitor %d - Erro ao tentar deletar %s.\n", leitor->nro, argv[i]);
        return i + 1;
    }
    for (; i < argc; ++i) {
        vx_sleep(500);
        if (kelmo_suprema_delete_id(leitor, argv[i]) == 97)
            std::printf("Leitor %d - delete: %s realizado.\n", leitor->nro, argv[i]);
        else
            std::fprintf(stderr, "Leitor %d - Erro ao tentar deletar %s.\n", leitor->nro, argv[i]);
    }
    return i;
}
