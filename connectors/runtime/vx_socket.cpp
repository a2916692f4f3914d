/*
 * Moves bytes over IPv4 sockets with time-outs: poll tells whether a descriptor is ready, then a
 * single recv, send or accept does the work. The block and line functions loop over those single
 * steps and count their own pauses. In the single steps 0 means that the time ran out and a
 * negative value is an error, and a peer's orderly close is reported to a reader as an error, so
 * it cannot be taken for a time-out. The opening functions hand the caller a descriptor to close,
 * or a negative value.
 */
#include "vx_socket.h"

#include "vx_log.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Host-name look-ups one at a time.
std::mutex wmutex;

// Waits on one socket, whatever its number (select cannot watch one of FD_SETSIZE or more).
// An error or a hang-up counts as ready: the recv or send that follows reports it.
int waitFor(int sock, bool forWrite, int seconds, bool* ready, bool* exceptional) {
    // poll ignores a negative descriptor and would sleep out the whole time-out, so it is turned
    // into an error here.
    if (sock < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd p{sock, static_cast<short>(forWrite ? POLLOUT : (POLLIN | POLLPRI)), 0};
    // The product is taken in 64 bits and then capped, because poll takes an int: 3,000,000
    // seconds is 3,000,000,000 ms, which becomes INT_MAX (2,147,483,647).
    const long long ms = static_cast<long long>(seconds) * 1000;
    const int r = poll(&p, 1, static_cast<int>(std::min<long long>(ms, INT_MAX)));
    // poll reports a closed descriptor as a ready one, with a positive result, so this has to be
    // told apart before readiness is worked out.
    if (r > 0 && (p.revents & POLLNVAL)) {
        errno = EBADF;
        return -1;
    }
    const short go = forWrite ? (POLLOUT | POLLERR | POLLHUP) : (POLLIN | POLLERR | POLLHUP);
    *ready = r > 0 && (p.revents & go);
    if (exceptional) *exceptional = r > 0 && !forWrite && (p.revents & POLLPRI);
    return r;
}

}  // namespace

// Returns the bytes read, which may be fewer than size, 0 on a time-out and -1 on an error. recv
// gives 0 when the peer has closed, and that becomes -1 to keep 0 for the time-out.
int read_timeout(int sock, char* buffer, int size, int seconds) {
    bool ready = true;
    if (seconds >= 0) {
        const int r = waitFor(sock, false, seconds, &ready, nullptr);
        if (r <= 0) return r;
    }
    if (!ready) return 0;  // signalled only for an exceptional condition
    const ssize_t n = recv(sock, buffer, size, 0);
    return n <= 0 ? -1 : static_cast<int>(n);
}

// One send, which may take just part of the data; the count returned tells the caller where to go
// on. MSG_NOSIGNAL makes a closed peer show up as -1 instead of a SIGPIPE that would end the
// process.
int write_timeout(int sock, const char* data, int length, int seconds) {
    bool ready = true;
    if (seconds >= 0) {
        const int r = waitFor(sock, true, seconds, &ready, nullptr);
        if (r == 0) return 0;
        if (r < 0) return -1;
    }
    if (!ready) return 0;
    const ssize_t n = send(sock, data, length, MSG_NOSIGNAL);
    return n < 0 ? -1 : static_cast<int>(n);
}

namespace {
// Moves a whole block with 0-second steps and 100 ms pauses, until done or idle for
// about `seconds`; -1 on an error.
template <typename Step>
int wholeBlock(int length, int seconds, Step step) {
    int done = 0;
    int idle = 0;
    while (done < length) {
        const int n = step(done);
        if (n == 0) {
            vx_sleep(100);
            // Pauses are added up over the whole block and progress does not reset them. With
            // seconds = 2 the 21st pause ends the loop, after about 2.1 seconds of waiting, and
            // the partial count is returned.
            if (++idle > seconds * 10) break;
        }
        if (n < 0) return -1;
        done += n;
    }
    return done;
}
}  // namespace

// A result between 0 and length means that the time ran out with part of the block sent, so
// success is a result equal to length.
int send_bytes(int sock, const char* data, int length, int seconds) {
    if (length <= 0) return length;
    return wholeBlock(length, seconds, [&](int done) { return write_timeout(sock, data + done, length - done, 0); });
}

int read_bytes(int sock, char* buffer, int length, int seconds) {
    return wholeBlock(length, seconds, [&](int done) { return read_timeout(sock, buffer + done, length - done, 0); });
}

// Reads byte by byte, so nothing beyond the line feed is taken from the socket. A full line
// returns its length including the line feed, 0 is a time-out and a negative value is an error or
// a full buffer. The terminator can land at buffer[size], so the buffer needs size + 1 bytes.
int readln_timeout(int sock, char* buffer, int size, int seconds) {
    int stored = 0;
    int sleeps = 0;
    for (;;) {
        if (stored >= size) {
            // Full before the line feed: not a line (callers would take it for the end of a header block).
            buffer[stored] = '\0';
            return -1;
        }
        char c;
        const int r = read_timeout(sock, &c, 1, 0);
        if (r < 0) return r;
        if (r == 0) {
            // With seconds = 1 the 102nd empty read gives up, after 101 pauses of 10 ms. Bytes
            // already taken from the socket stay in the buffer without a terminator.
            if (++sleeps >= seconds * 100 + 2) return 0;
            vx_sleep(10);
            continue;
        }
        // The carriage return is kept as a blank, so "OK\r\n" is stored as "OK \n" and gives 4.
        if (c == '\r') c = ' ';
        buffer[stored++] = c;
        if (c == '\n') {
            buffer[stored] = '\0';
            return stored;
        }
    }
}

int readLine(int sock, char* buffer, int size) {
    int stored = 0;
    for (;;) {
        if (stored >= size) return -1;
        char c;
        const int r = read_timeout(sock, &c, 1, 1);
        if (r < 0) return -1;
        // A quiet second is no reason to stop: this reader waits until a line feed, an error or a
        // full buffer ends it.
        if (r == 0) continue;
        if (c == '\r') c = ' ';
        buffer[stored++] = c;
        if (c == '\n') {
            buffer[stored] = '\0';
            return stored;
        }
    }
}

int connectTCP(int* sock, const char* host, const char* port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port)));
    // A dotted address is parsed directly and needs neither the resolver nor its lock; a name
    // takes the first IPv4 address found.
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        std::lock_guard<std::mutex> lock(wmutex);
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
            std::fprintf(stderr, "Erro: gethostbyname(\"%s\")\n", host);
            *sock = -1;
            errno = EHOSTUNREACH;
            return -1;
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        std::fprintf(stderr, "Invalid Socket\n");
        *sock = -1;
        return -1;
    }
    *sock = s;
    // The descriptor is already in *sock when connect fails, so closing it is the caller's job, as
    // openTCP does.
    return connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

// Connects on the caller's thread: the wait for a connect thread had no limit either.
int openTCP(const char* host, const char* port) {
    int sock = -1;
    errno = 0;
    const int r = connectTCP(&sock, host, port);
    if (r != 0 || sock < 0) {
        // Saved first because the printing and the close below may change errno, which the caller
        // reads after the -1.
        const int code = errno ? errno : -1;
        std::fprintf(stderr, "Winsock error: %d\n", code);
        if (sock > 0) vx_closesocket(sock);
        errno = code;
        return -1;
    }
    return sock;
}

int accept_timeout(int sock, int seconds, struct sockaddr* address, socklen_t* length) {
    if (seconds >= 0) {
        bool ready = false;
        const int r = waitFor(sock, false, seconds, &ready, nullptr);
        if (r == 0) return 0;
        if (r < 0) return -1;
    }
    // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts. A
    // negative time-out comes straight here and blocks on a blocking socket.
    return accept4(sock, address, length, SOCK_CLOEXEC);
}

// Returns the listening socket, or a code for the step that failed: -1 socket, -2 option, -3 bind,
// -4 listen.
int openServerTCP(const char* port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        verbose(stderr, "socket error: %d\n", errno);
        return -1;
    }
    const int on = 1;
    // Has to come before bind: it lets a restarted server take the port while old connections are
    // still in TIME_WAIT.
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        verbose(stderr, "setsockopt error: %d\n", errno);
        close(s);
        return -2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port)));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        verbose(stderr, "bind error: %d\n", errno);
        close(s);
        return -3;
    }
    if (listen(s, SOMAXCONN) != 0) {
        verbose(stderr, "listen error: %d\n", errno);
        close(s);
        return -4;
    }
    return s;
}

int openServerUDP(const char* port) {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        std::fprintf(stderr, "Erro ao tentar abrir UDP PORT:%s\n", port);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(port)));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "Erro ao tentar 'bind' UDP.\n");
        close(s);
        return -2;
    }
    return s;
}

int vx_closesocket(int sock) {
    // 0 is refused because it is normally standard input, and it is also what accept_timeout
    // returns on a time-out.
    if (sock == 0) return -1;
    const int r = close(sock);
    if (r != 0) {
        if (errno == EINTR)
            verbose(stderr, "closesocket - The (blocking) Windows Socket 1.1 call was canceled through "
                            "WSACancelBlockingCall.\n");
        else if (errno == EBADF || errno == ENOTSOCK)
            verbose(stderr, "closesocket - The descriptor is not a socket.\n");
    }
    return r;
}
