/*
 * Sends HTTP requests over one fresh connection each and collects the reply's body in a buffer
 * that becomes the caller's. The GET and POST functions, and the upload, which first builds its
 * multipart body in a temporary file, all end in receive_http. That reads the header and picks one
 * of three body readers: chunked, declared length, or until the peer goes quiet. Failures are
 * negative and leave the reply pointer null. Two unrelated services follow, a UDP broadcast and
 * the setting of the system clock through a replaceable function.
 */
#include "http_socket.h"

#include "url.h"
#include "vx_log.h"
#include "vx_socket.h"
#include "vx_util.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Null stands for realTimeSetter. Being atomic, it can be replaced while another thread sets the
// time.
std::atomic<vx_time_setter> timeSetter{nullptr};

int realTimeSetter(const struct timespec* when) { return clock_settime(CLOCK_REALTIME, when); }

int sendText(int sock, const std::string& text, int seconds) {
    return mix_send_bytes(sock, text.data(), static_cast<int>(text.size()), seconds);
}

// A body read to its end: the buffer handed to the caller, or -1 with nothing handed.
int handOver(char* buffer, int length, char** reply) {
    // The closing zero lies outside the length, so each reader allocates one byte more than the
    // body.
    buffer[length] = '\0';
    *reply = buffer;
    return length;
}

// The reply pointer is not touched here; receive_http has already set it to null.
int failRead(char* buffer) {
    vx_free(buffer);
    return -1;
}

// Reads until the peer goes quiet for a second or closes.
int readToQuiet(int sock, char** reply) {
    int capacity = 4096;
    auto* buffer = static_cast<char*>(vx_malloc(capacity));
    std::memset(buffer, 0, capacity);
    int received = 0;
    for (;;) {
        // Checked before growing, so a peer that keeps sending cannot make the buffer double
        // without end.
        if (received > HTTP_SOCKET_MAX_BODY) return failRead(buffer);
        // Doubling at half full always leaves room for a read and the closing zero: at 2048 bytes
        // received the capacity goes from 4096 to 8192.
        if (received >= capacity / 2) {
            capacity *= 2;
            buffer = static_cast<char*>(std::realloc(buffer, capacity));
        }
        const int n = mix_read_timeout(sock, buffer + received, capacity - received - 1, 1);
        // Silence, a close and an error all end the body alike, and what has come so far is the
        // reply, even if that is nothing.
        if (n <= 0) break;
        received += n;
    }
    if (received > HTTP_SOCKET_MAX_BODY) return failRead(buffer);
    return handOver(buffer, received, reply);
}

// The length comes from receive_http, already held to HTTP_SOCKET_MAX_BODY. A body shorter than
// declared fails as a whole rather than being handed over in part.
int readDeclared(int sock, long long length, char** reply) {
    auto* buffer = static_cast<char*>(vx_malloc(length + 1));
    // Nothing is due, so the socket is not read and no timeout can be spent.
    if (length == 0) return handOver(buffer, 0, reply);
    const int n = mix_read_bytes(sock, buffer, static_cast<int>(length), HTTP_SOCKET_STALL_SECONDS);
    if (n != length) return failRead(buffer);
    return handOver(buffer, static_cast<int>(length), reply);
}

// Reuses the line buffer of receive_http for the size lines, since the header is done with by
// then. The buffer grows by exactly one chunk at a time.
int readChunked(int sock, char* line, char** reply) {
    auto* buffer = static_cast<char*>(vx_malloc(1));
    long long total = 0;
    for (;;) {
        const int n = mix_readLine(sock, line, 4095);
        if (n <= 0) return failRead(buffer);  // a size line that never came is a stalled body too
        // A bare line end before a size line is passed over.
        if (n <= 2) continue;
        long long size = 0;
        // The size is hexadecimal, and the line end is skipped as it holds no digit: 1A gives 1 *
        // 16 + 10 = 26.
        for (const char* p = line; *p; ++p) {
            int digit = -1;
            if (*p >= '0' && *p <= '9') digit = *p - '0';
            else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
            else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
            if (digit < 0) continue;
            size = size * 16 + digit;
            // Checked at each digit, so a long row of digits is turned down before the number can
            // overflow.
            if (size > HTTP_SOCKET_MAX_BODY) return failRead(buffer);
        }
        // Each chunk may be within the limit while their sum is not.
        if (total + size > HTTP_SOCKET_MAX_BODY) return failRead(buffer);
        buffer = static_cast<char*>(std::realloc(buffer, total + size + 1));
        if (size > 0 &&
            mix_read_bytes(sock, buffer + total, static_cast<int>(size), HTTP_SOCKET_STALL_SECONDS) != size)
            return failRead(buffer);
        total += size;
        buffer[total] = '\0';
        // Takes the line end behind the chunk's data. After the last chunk, of size 0, its absence
        // is tolerated because the body is already complete.
        if (mix_readLine(sock, line, 4095) < 0 && size > 0) return failRead(buffer);
        if (size == 0) break;
    }
    return handOver(buffer, static_cast<int>(total), reply);
}

int openFor(const char* host, const char* port, int timeout) {
    const int sock = mix_openTCP(host, port, timeout);
    if (sock < 0) verbose(stderr, "Erro ao tentar acessar: %s:%s\n", host, port);
    return sock;
}

}  // namespace

// Returns the body's length, or -1. The status line is read like any other header line and not
// examined, so the body of an error reply comes back as a normal result.
int receive_http(int sock, char** reply) {
    if (!reply) return -1;
    *reply = nullptr;
    long long declared = -1;
    bool chunked = false;
    char line[4096];
    for (;;) {
        const int n = mix_readLine(sock, line, sizeof line - 1);
        if (n < 0) return -1;
        if (n <= 3) break;
        if (std::strncmp(line, "Content-Length: ", 16) == 0) {
            declared = vx_length_text(line + 16, HTTP_SOCKET_MAX_BODY);
            if (declared < 0) return -1;
        } else if (std::strncmp(line, "Transfer-Encoding: chunked", 26) == 0) {
            chunked = true;
        }
    }
    // Chunked coding goes before a declared length when a reply carries both.
    if (chunked) return readChunked(sock, line, reply);
    if (declared >= 0) return readDeclared(sock, declared, reply);
    return readToQuiet(sock, reply);
}

int send_http_get(const char* host, const char* port, const char* path, char** reply) {
    return send_http_get_timeout(host, port, path, reply, 10);
}

// The timeout covers only the opening of the connection, a negative one becoming 1; sending has
// its own 10 seconds. The path is given without its leading slash, which is added here.
int send_http_get_timeout(const char* host, const char* port, const char* path, char** reply, int timeout) {
    if (reply) *reply = nullptr;
    if (!host || !port || !path || !reply) return -1;
    if (timeout < 0) timeout = 1;
    const int sock = openFor(host, port, timeout);
    if (sock < 0) return -1;
    sendText(sock, std::string("GET /") + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 10);
    const int r = receive_http(sock, reply);
    mix_closesocket(sock);
    return r;
}

int send_http_post(const char* host, const char* port, const char* path, const char* body, char** reply) {
    return send_http_post_timeout(host, port, path, body, reply, 120);
}

// Here the timeout serves both for opening the connection and for sending the body. The body is
// text measured up to its zero byte, and null counts as empty.
int send_http_post_timeout(const char* host, const char* port, const char* path, const char* body, char** reply,
                           int timeout) {
    if (reply) *reply = nullptr;
    if (!host || !port || !path || !reply) return -1;
    if (!body) body = "";
    const int sock = openFor(host, port, timeout);
    if (sock < 0) return -1;
    const int length = static_cast<int>(std::strlen(body));
    sendText(sock,
             std::string("POST /") + path + " HTTP/1.1\r\nHost: " + host +
                 "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(length) +
                 "\r\n\r\n",
             10);
    const int sent = mix_send_bytes(sock, body, length, timeout);
    // The server would go on waiting for the missing bytes, so no reply is read after a partial
    // send.
    if (sent < length) {
        verbose(stderr, "Erro ao tentar enviar %d bytes para %s:%s\n", length, host, port);
        mix_closesocket(sock);
        return -1;
    }
    const int r = receive_http(sock, reply);
    mix_closesocket(sock);
    return r;
}

int send_http_post_list(const char* host, const char* port, const char* path, param_list list, char** reply) {
    return send_http_post_list_timeout(host, port, path, list, reply, 120);
}

// Turns the list into a form body through url_make_post and sends it as an ordinary POST; the body
// is freed here whatever the outcome.
int send_http_post_list_timeout(const char* host, const char* port, const char* path, param_list list, char** reply,
                                int timeout) {
    if (reply) *reply = nullptr;
    if (!list) return -1;
    char* body = nullptr;
    url_make_post(list, &body);
    const int r = send_http_post_timeout(host, port, path, body ? body : "", reply, timeout);
    if (body) vx_free(body);
    return r;
}

namespace {

// Writes the multipart body into the open temporary file; -1 when the file to send
// cannot be opened.
int writeUpload(FILE* tmp, const std::string& boundary, const char* directory, const char* file, const char* field,
                va_list pairs) {
    std::fprintf(tmp, "--%s\r\n", boundary.c_str());
    std::fprintf(tmp, "Content-Disposition: form-data; name=\"MAX_FILE_SIZE\"\r\n\r\n5000000\r\n");
    // The pairs end at a null name; a null value ends them as well, and its name is then dropped.
    for (;;) {
        const char* name = va_arg(pairs, const char*);
        if (!name) break;
        const char* value = va_arg(pairs, const char*);
        if (!value) break;
        std::fprintf(tmp, "--%s\r\n", boundary.c_str());
        std::fprintf(tmp, "Content-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n", name, value);
    }
    std::fprintf(tmp, "--%s\r\n", boundary.c_str());
    std::fprintf(tmp, "Content-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n", field, file);
    std::fprintf(tmp, "Content-Type: application/octet-stream\r\n\r\n");
    const std::string source = std::string(directory) + "/" + file;
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) {
        verbose(stderr, "Erro ao tentar abrir: '%s'.\n", source.c_str());
        // The temporary file is left half written, which does no harm since send_http_file skips
        // the sending and removes it.
        return -1;
    }
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) std::fwrite(block, 1, n, tmp);
    std::fclose(in);
    std::fprintf(tmp, "\r\n\r\n--%s--\r\n", boundary.c_str());
    return 0;
}

// The body was written to a file first because its size has to stand in the header before the
// first byte of it is sent. The position after the last write is that size.
int sendUpload(FILE* tmp, const char* host, const char* port, const char* path, const std::string& boundary,
               char** reply) {
    std::fflush(tmp);
    const long size = std::ftell(tmp);
    const int sock = openFor(host, port, 10);
    if (sock < 0) return -1;
    sendText(sock,
             std::string("POST /") + path + " HTTP/1.1\r\nHost: " + host +
                 "\r\nUser-Agent: Vexilo TARVOS/2.0\r\n"
                 "Accept: text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.1\r\n"
                 "Accept-Language: pt-br,en;q=0.7,en-us;q=0.3\r\n"
                 "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
                 "Keep-Alive: 300\nConnection: keep-alive\n"
                 "Content-Type: multipart/form-data; boundary=" +
                 boundary + "\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n",
             10);
    // Needed both to start from the first byte and to switch the stream from writing to reading.
    std::rewind(tmp);
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, tmp)) > 0) {
        // A failed send only ends the loop; the reply is still read, as the server may have
        // answered before taking the whole body.
        if (mix_send_bytes(sock, block, static_cast<int>(n), 10) != static_cast<int>(n)) break;
    }
    const int r = receive_http(sock, reply);
    mix_closesocket(sock);
    return r;
}

}  // namespace

// The arguments after reply are pairs of name and value strings, closed by a null pointer. Returns
// the reply's length, -2 when the temporary file cannot be made, and -1 for a null argument, a
// file that cannot be opened or a failed exchange.
int send_http_file(const char* host, const char* port, const char* path, const char* directory, const char* file,
                   const char* field, char** reply, ...) {
    if (reply) *reply = nullptr;
    if (!host || !port || !path || !directory || !file || !field || !reply) return -1;
    const std::string boundary = std::to_string(static_cast<long>(vx_now())) + "-1";
    // A name of its own for every upload, in the user's folder rather than the working one.
    std::string name = std::string(vx_data_folder()) + "/upload_" + boundary + "_XXXXXX.tmp";
    // The 4 is the length of the .tmp ending, which mkstemps leaves alone. It writes the chosen
    // name back into the string, and unlink relies on that later.
    const int fd = mkstemps(name.data(), 4);
    FILE* tmp = fd >= 0 ? fdopen(fd, "wb+") : nullptr;
    if (!tmp) {
        // The descriptor may be open although fdopen failed; then the file exists already and has
        // to be closed and removed here.
        if (fd >= 0) {
            close(fd);
            unlink(name.c_str());
        }
        verbose(stderr, "arquivo %s invalido.\n", name.c_str());
        return -2;
    }
    va_list pairs;
    va_start(pairs, reply);
    int r = writeUpload(tmp, boundary, directory, file, field, pairs);
    va_end(pairs);
    if (r == 0) r = sendUpload(tmp, host, port, path, boundary, reply);
    // Closes the descriptor along with the stream, and the file is removed whether or not the
    // upload worked.
    std::fclose(tmp);
    unlink(name.c_str());
    return r;
}

int send_http_post_form() { return -1; }

// Sends the data as a single datagram to the local network. The results -1 to -4 tell which step
// failed: socket, option, address or sending.
int vx_broadcast(const char* port, const char* data, int length) {
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        verbose(stderr, "Falha ao tentar iniciar broadcast\n");
        return -1;
    }
    // Without this option the system refuses to send to a broadcast address.
    const int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        verbose(stderr, "ERROR: set SO_BROADCAST\n");
        close(sock);
        return -2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port ? port : "0")));
    if (inet_pton(AF_INET, "255.255.255.255", &address.sin_addr) != 1) {
        verbose(stderr, "Erro gethostbyname\n");
        close(sock);
        return -3;
    }
    if (sendto(sock, data, length, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        verbose(stderr, "Erro no envio de broadcast.\n");
        close(sock);
        return -4;
    }
    close(sock);
    return 0;
}

// Passing null brings back the real clock setter.
void vx_set_time_setter(vx_time_setter setter) { timeSetter.store(setter); }

// Takes local time with the month from 1 and the full year. When the clock already shows that very
// second, nothing is set.
int vx_set_time(int day, int month, int year, int hour, int minute, int second) {
    struct tm t = vx_localtime();
    if (t.tm_mday == day && t.tm_mon + 1 == month && t.tm_year + 1900 == year && t.tm_hour == hour &&
        t.tm_min == minute && t.tm_sec == second)
        return 0;
    t.tm_mday = day;
    // The tm structure counts months from 0 and years from 1900, so March 2024 is stored as 2 and
    // 124.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // The structure still holds the daylight saving flag of the present moment; -1 makes mktime
    // work it out for the new date, which could otherwise be an hour off.
    t.tm_isdst = -1;
    const struct timespec when{mktime(&t), 0};
    const vx_time_setter setter = timeSetter.load();
    (setter ? setter : realTimeSetter)(&when);
    return 0;
}
