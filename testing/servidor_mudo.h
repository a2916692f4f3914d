#pragma once
// A database port that takes connections and never says a word: a hung server, or
// another service on the port. Listens on 127.0.0.1 at a free port; the kernel completes
// each connection into the backlog, so a client is connected and waits for a greeting
// that never comes.
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvar::teste {

class ServidorMudo {
public:
    ServidorMudo() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        porta_ = ntohs(a.sin_port);
    }
    ~ServidorMudo() {
        if (fd_ >= 0) ::close(fd_);
    }
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;

    bool valido() const { return porta_ != 0; }
    QString porta() const { return QString::number(porta_); }

private:
    int fd_ = -1;
    quint16 porta_ = 0;
};

}  // namespace quelvar::teste
