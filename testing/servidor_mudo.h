#pragma once
// A database port that takes connections and never says a word: a hung server, or
// another service on the port. Also a port where nothing listens (PortaLivre). Listens on 127.0.0.1 at a free port and accepts each
// connection without sending anything. A client that never gives up is let go after
// kLimiteMudo seconds (its connections are closed), so a test of a program without a
// bounded wait fails instead of hanging.
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quelvar::teste {

inline constexpr int kLimiteMudo = 30;

class ServidorMudo {
public:
    ServidorMudo() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        porta_ = ntohs(a.sin_port);
        fio_ = std::thread([this] { aceita(); });
    }
    ~ServidorMudo() {
        parar_ = true;
        if (fio_.joinable()) fio_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;

    bool valido() const { return porta_ != 0; }
    QString porta() const { return QString::number(porta_); }

private:
    // Accepts until stopped or past the limit, in slices of 100 ms; then closes what it took.
    void aceita() {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(kLimiteMudo);
        std::vector<int> clientes;
        while (!parar_ && std::chrono::steady_clock::now() < fim) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0) clientes.push_back(c);
            }
        }
        for (int c : clientes) ::close(c);
    }

    int fd_ = -1;
    quint16 porta_ = 0;
    std::atomic<bool> parar_{false};
    std::thread fio_;
};

// A port of 127.0.0.1 where nothing listens: the system gives a free one, which is closed
// again at once, so a connection to it is refused. Empty when none could be had.
inline QString PortaLivre() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    quint16 porta = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(fd);
    return porta ? QString::number(porta) : QString();
}

}  // namespace quelvar::teste
