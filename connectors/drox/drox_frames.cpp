/*
 * Builds, sends, receives and decodes the clock's messages. A message is a ten-byte head whose
 * bytes 6 to 8 give the data length in decimal, then the data, a comma and a two-digit checksum.
 * The request functions format the head and data and leave the checksum to drox_send;
 * registrations, deletions and templates also wait for one reply, while time and collection
 * requests return at once. Collection replies reach drox_process through the caller's receive
 * loop, are split into punches for afd_cb, and are acknowledged with a receipt. The socket in the
 * reader must be open before anything is sent or received.
 */
#include "drox.h"

#include "vx_log.h"
#include "vx_socket.h"
#include "vx_util.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr char kTag[] = "DROX";
constexpr char kSemBatidas[] = "!06,I,002,15,";
constexpr char kRecibo[] = "!06,I,002,06,";
constexpr int kTemplateBytes = 384;
constexpr int kTemplates = 3;

// The PIS right-aligned in twelve zero digits; false for one of 13 characters or more.
bool pisDoze(const char* pis, char out[13]) {
    // "12345678901" gets one zero in front. The n + 1 bytes copied bring the terminating zero
    // along, and an empty text gives twelve zeros.
    const size_t n = std::strlen(pis);
    if (n >= 13) return false;
    std::memset(out, '0', 12 - n);
    std::memcpy(out + 12 - n, pis, n + 1);
    return true;
}

// Sends the request and reads the one reply the clock gives to it.
int enviaEEspera(vxa_reader* reader, char* text, int length) {
    // A positive result means that a reply arrived, 0 that none came in time, and a negative one
    // that sending or receiving failed.
    const int sent = drox_send(reader, text, length);
    if (sent < 0) return sent;
    char reply[DROX_BUFFER];
    const int n = drox_recv(reader, reply);
    return n > 0 ? length : n;
}

// Carried from element to element by json_array_iter; numero is the number the next template will
// get, starting at 1.
struct BioContext {
    vxa_reader* reader;
    char pis[13];
    int numero;
};

}  // namespace

// The widths add up to the 91 the message head announces: 15 + 12 + six flags of 1 + 6 + 52.
const char drox_config_funcionario[] =
    "[{'keys':[], 'fields':[{'name':'cracha', 'length':'15', 'fill':'0', 'align':'right'},{'name':'pis', "
    "'length':'12', 'fill':'0', 'align':'right'},{'name':'config_barras', 'length':'1', 'default':'1'},{'name':"
    "'config_proximidade', 'length':'1', 'default':'1'},{'name':'verifica_bio', 'length':'1', 'default':'1'},{"
    "'name':'config_teclado', 'length':'1', 'default':'1'},{'name':'config_senha', 'length':'1', 'default':'0'},{"
    "'name':'config_modo_bio', 'length':'1', 'default':'1'},{'name':'senha', 'length':'6', 'fill':'0'},{'name':"
    "'nome', 'length':'52', 'align':'left'}]}]";

// Writes three bytes after length: two uppercase hex digits and the zero. For "!06,I,002,06," the
// bytes add up to 632, which leaves 120 modulo 256, written as 78.
int drox_checksum(char* text, int length) {
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
    sum %= 256;
    std::snprintf(text + length, 3, "%02X", sum);
    return static_cast<int>(sum);
}

int drox_connect(vxa_reader* reader) {
    if (!reader) return -1;
    reader->socket = openTCP(reader->host, reader->port);
    return reader->socket < 0 ? -1 : reader->socket;
}

// The socket is marked -1 once closed, so a second call returns 0 and does nothing.
int drox_close(vxa_reader* reader) {
    if (!reader) return -1;
    if (reader->socket < 0) return 0;
    const int r = vx_closesocket(reader->socket);
    reader->socket = -1;
    return r;
}

// length leaves the checksum out, the result counts it: 15 bytes given return 17. A partial send
// gives -2.
int drox_send(vxa_reader* reader, char* text, int length) {
    if (!reader || !text || length < 3) return -1;
    drox_checksum(text, length);
    return send_bytes(reader->socket, text, length + 2, 1) == length + 2 ? length + 2 : -2;
}

// Reads ten bytes first to learn the length, then the data plus three more for the comma and
// checksum. A result from 1 to 9 is a head that broke off, which drox_process recognises by its
// length.
int drox_recv(vxa_reader* reader, char* buffer) {
    if (!reader || !buffer) return -1;
    const int n = read_bytes(reader->socket, buffer, 10, 10);
    if (n < 10) return n;
    // Three digits, so the rest always fits the buffer; anything else is no message of the clock.
    int length = 0;
    for (int i = 6; i <= 8; ++i) {
        if (buffer[i] < '0' || buffer[i] > '9') return -2;
        length = length * 10 + (buffer[i] - '0');
    }
    if (read_bytes(reader->socket, buffer + 10, length + 3, 10) < length + 3) return -2;
    buffer[length + 13] = '\0';
    return length + 13;
}

// hours may be negative and is added before the split into fields, so day, month and year roll
// over with it.
int drox_setTime(vxa_reader* reader, int hours) {
    if (!reader) return -1;
    const time_t alvo = vx_now() + static_cast<time_t>(hours) * 3600;
    struct tm t {};
    localtime_r(&alvo, &t);
    const int ano = (t.tm_year + 1900 - 2000) % 100;
    char msg[32];
    const int n = std::snprintf(msg, sizeof msg - 3, "%s014,%02d%02d20%02d%02d%02d%02d,", "!02,S,", t.tm_mday,
                                t.tm_mon + 1, ano, t.tm_hour, t.tm_min, t.tm_sec);
    const int r = drox_send(reader, msg, n);
    if (r >= 0)
        verbose2(reader->verbosity, 4, stderr, kTag, "(%d) Ajusta: %02d/%02d/20%02d %02d:%02d:%02d (%d)\n", reader->nro,
                 t.tm_mday, t.tm_mon + 1, ano, t.tm_hour, t.tm_min, t.tm_sec, hours);
    return r;
}

// The cast holds because reader is the first member of drox_reader. The former object is freed
// first, so repeated calls do not pile up.
int drox_get_config(vxa_reader* reader) {
    if (!reader) return -1;
    auto* drox = reinterpret_cast<drox_reader*>(reader);
    json_value_free(drox->drox_config);
    drox->drox_config = json_object_new(1);
    json_object_add(drox->drox_config, "serial", json_string_new(""));
    return 0;
}

int drox_coleta(vxa_reader* reader, int nsr) {
    // The four dots are places for the number, lowest byte first: 258 becomes 2, 1, 0, 0. Those
    // bytes may be zero, so the length 15 is given outright and not measured as a string.
    char msg[20] = "!06,R,004,....,";
    const auto n = static_cast<uint32_t>(nsr);
    for (int i = 0; i < 4; ++i) msg[10 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return drox_send(reader, msg, 15);
}

int drox_send_funcionario(vxa_reader* reader, const char* line) {
    if (!reader || !line) return -1;
    char msg[DROX_BUFFER];
    const int n = std::snprintf(msg, sizeof msg - 3, "%s091,%s,", "!03,S,", line);
    // A cut-off line is refused, as the message would lack its closing comma.
    if (n >= static_cast<int>(sizeof msg) - 3) return -2;
    return enviaEEspera(reader, msg, n);
}

int drox_exclui_funcionario(vxa_reader* reader, const char* pis) {
    if (!reader || !pis) return -1;
    char doze[13];
    if (!pisDoze(pis, doze)) return -2;
    char msg[32];
    const int n = std::snprintf(msg, sizeof msg - 3, "%s013,%s1,", "!04,S,", doze);
    return enviaEEspera(reader, msg, n);
}

// 0 moves on to the next element; 1 (three templates already sent), 2 (no template member) or a
// negative error ends the walk.
int drox_send_bio_iter(json_value* tmpl, void* context) {
    auto* c = static_cast<BioContext*>(context);
    if (c->numero > kTemplates) return 1;
    json_value* texto = json_object_find(tmpl, "template");
    if (!texto) return 2;
    const char* hex = json_get_string(texto);
    // A shorter text would have the message read past its bytes.
    if (std::strlen(hex) < 2 * kTemplateBytes) {
        verbose2(c->reader->verbosity, 3, stderr, kTag, "(%d) Pis: %s - template com menos de %d digitos ignorado.\n",
                 c->reader->nro, c->pis, 2 * kTemplateBytes);
        return 0;
    }
    char msg[10 + 12 + 1 + kTemplateBytes + 1 + 3];
    int n = std::snprintf(msg, sizeof msg, "%s397,%s%d", "!05,S,", c->pis, c->numero);
    // Counted after the length check, so a skipped template leaves no gap in the numbers.
    ++c->numero;
    unsigned char* bytes = hex2bin(hex);
    // Raw bytes, zeros included, hence the copy by size and not as text.
    std::memcpy(msg + n, bytes, kTemplateBytes);
    vx_free(bytes);
    n += kTemplateBytes;
    msg[n++] = ',';
    const int sent = drox_send(c->reader, msg, n);
    if (sent < 0) return sent;
    char reply[DROX_BUFFER];
    const int r = drox_recv(c->reader, reply);
    if (r < 0) return r;
    char aviso[64];
    std::snprintf(aviso, sizeof aviso, "Pis: %s (%d) cadastrado.", c->pis, c->numero);
    verbose2(c->reader->verbosity, 4, stderr, kTag, "(%d) %s\n", c->reader->nro, aviso);
    send_msg(c->reader, "%s", aviso);
    return 0;
}

int drox_send_bio(vxa_reader* reader, const char* pis, json_value* templates) {
    if (!reader || !pis || !templates) return -1;
    BioContext c{reader, {}, 1};
    if (!pisDoze(pis, c.pis)) return -2;
    return json_array_iter(templates, drox_send_bio_iter, &c);
}

// Walks from the highest byte down, the reverse of drox_coleta: 2, 1, 0, 0 gives 258.
int drox_process_coleta_nsr(const unsigned char* bytes, int width, afd_record* record) {
    uint32_t n = 0;
    for (int i = width - 1; i >= 0; --i) n = n * 256 + bytes[i];
    record->NSR = static_cast<int32_t>(n);
    return 0;
}

// The bytes are binary numbers, not digits: 1, 5, 13 becomes "01052013".
int drox_process_coleta_data(const unsigned char* bytes, int, afd_record* record) {
    char d[16];
    std::snprintf(d, sizeof d, "%02d%02d20%02d", bytes[0], bytes[1], bytes[2] % 100);
    std::memcpy(record->datahora, d, 8);
    return 0;
}

int drox_process_coleta_hora(const unsigned char* bytes, int, afd_record* record) {
    char h[16];
    std::snprintf(h, sizeof h, "%02d%02d%02d", bytes[0] % 100, bytes[1] % 100, bytes[2] % 100);
    // ddmmyyyy then hhmm: the seconds have no place in the record.
    std::memcpy(record->datahora + 8, h, 4);
    record->datahora[12] = '\0';
    return 0;
}

int drox_process_coleta_pis(const unsigned char* bytes, int width, afd_record* record) {
    std::memcpy(record->pis, bytes, width);
    record->pis[width] = '\0';
    return 0;
}

// The data starts at byte 10 with the punch count; punches of 22 bytes (4 NSR, 3 date, 3 time, 12
// PIS) start at byte 19, and the serial follows the last one. Two punches need at least 61 data
// bytes; with fewer, the reader is left untouched.
int drox_process_coleta(vxa_reader* reader, const char* text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    const int length = (text[6] - '0') * 100 + (text[7] - '0') * 10 + (text[8] - '0');
    const int n = b[10];
    if (length < 22 * n + 17) return 0;
    reader->serial = vx_atoll(text + 19 + 22 * n);
    afd_record record;
    std::memset(&record, 0, sizeof record);
    record.tipo_registro = '3';
    for (int i = 0; i < n; ++i) {
        const unsigned char* p = b + 19 + 22 * i;
        drox_process_coleta_nsr(p, 4, &record);
        drox_process_coleta_data(p + 4, 3, &record);
        drox_process_coleta_hora(p + 7, 3, &record);
        drox_process_coleta_pis(p + 10, 12, &record);
        afd_cb(reader, &record);
    }
    reader->last_nsr = n > 0 ? record.NSR : 0;
    afd_save_nsr_conf(reader, reader->last_nsr);
    return 0;
}

int drox_process(vxa_reader* reader, char* text, int length) {
    if (!reader || !text || length < 3) return 0;
    // A fragment that stopped short of a whole message holds no reply to decode.
    if (length < 13) return length;
    // Tested ahead of the general "!06" case, which it also matches: this answer has no punches to
    // decode and gets no receipt.
    if (length >= 13 && std::strncmp(text, kSemBatidas, 13) == 0) {
        verbose2(reader->verbosity, 5, stderr, kTag, "(%d) Nenhuma batida nova.\n", reader->nro);
        return length;
    }
    if (std::strncmp(text, "!06", 3) == 0) {
        drox_process_coleta(reader, text);
        // A writable copy with room for the checksum that drox_send appends.
        char recibo[sizeof kRecibo + 3];
        std::memcpy(recibo, kRecibo, sizeof kRecibo);
        return drox_send(reader, recibo, sizeof kRecibo - 1);
    }
    if (std::strncmp(text, "!07", 3) == 0)
        verbose2(reader->verbosity, 5, stderr, kTag, "(%d) Evento executado.\n", reader->nro);
    return length;
}
