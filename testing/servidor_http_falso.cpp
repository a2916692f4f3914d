/*
 * Serves canned HTTP or HTTPS answers on a loopback port from one background thread and records
 * what was asked. Construction opens the listening socket and starts the accept loop, which
 * handles one connection from start to finish before taking the next. Each handled connection
 * yields one request, looked up by path without its query, and one answer, after which the
 * connection closes. The test's thread and the server's share the answers and the recorded
 * requests under one mutex, and a stop flag ends the loop when the object is destroyed.
 */
#include "servidor_http_falso.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvar::teste {

namespace {

// Bounds each single wait on a client, not the whole exchange. These socket waits do not watch
// parar_, so the destructor's join can last as long as one of them.
constexpr int kEsperaLeituraMs = 5000;

// Binds a TCP socket to 127.0.0.1 on a free port; -1 on failure.
int abrirEscuta(quint16* porta, QString* erro) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *erro = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose a free port; getsockname below reads the choice back into
    // `end`.
    end.sin_port = 0;
    socklen_t tam = sizeof end;
    if (::bind(s, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
        *erro = QString::fromLocal8Bit(std::strerror(errno));
        ::close(s);
        return -1;
    }
    *porta = ntohs(end.sin_port);
    return s;
}

QByteArray textoStatus(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

QString PedidoRecebido::valor(const QString& chave) const {
    // Decoding comes after the split into pairs, so an escaped separator stays in its value:
    // "a=1%262" gives "1&2" for "a".
    return QUrlQuery(consulta).queryItemValue(chave, QUrl::FullyDecoded);
}

ServidorHttpFalso::ServidorHttpFalso() { iniciar(); }

ServidorHttpFalso::ServidorHttpFalso(const QByteArray& certificadoPem, const QByteArray& chavePem)
    : certificado_(certificadoPem), chave_(chavePem), tls_(true) {
    iniciar();
}

void ServidorHttpFalso::iniciar() {
    // On failure porta_ stays 0, which is what ativo() tests, and no thread starts. The thread
    // reads escuta_, so it is started only once that is set.
    escuta_ = abrirEscuta(&porta_, &erro_);
    if (escuta_ < 0) return;
    thread_ = std::thread([this] { laco(); });
}

ServidorHttpFalso::~ServidorHttpFalso() {
    parar_ = true;
    sinal_.notify_all();
    // Joined before the listening socket closes, so that laco never polls a descriptor already
    // closed.
    if (thread_.joinable()) thread_.join();
    if (escuta_ >= 0) ::close(escuta_);
}

QString ServidorHttpFalso::base() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? u"https" : u"http").arg(porta_);
}

void ServidorHttpFalso::responder(const QString& caminho, const RespostaFalsa& resposta) {
    std::lock_guard trava(mutex_);
    respostas_.insert(caminho, resposta);
}

void ServidorHttpFalso::responder(const QString& caminho, const QByteArray& corpo) {
    RespostaFalsa r;
    r.corpo = corpo;
    responder(caminho, r);
}

// Returns a copy, since the server thread may append as soon as the lock is released.
QList<PedidoRecebido> ServidorHttpFalso::pedidos() const {
    std::lock_guard trava(mutex_);
    return pedidos_;
}

QList<PedidoRecebido> ServidorHttpFalso::pedidosDe(const QString& caminho) const {
    QList<PedidoRecebido> r;
    for (const PedidoRecebido& p : pedidos())
        if (p.caminho == caminho) r.append(p);
    return r;
}

void ServidorHttpFalso::limparPedidos() {
    std::lock_guard trava(mutex_);
    pedidos_.clear();
}

quint16 ServidorHttpFalso::portaFechada() {
    quint16 porta = 0;
    QString erro;
    const int s = abrirEscuta(&porta, &erro);
    if (s >= 0) ::close(s);
    return porta;
}

// Waiting on the condition releases mutex_, so a test can still call responder or pedidos during a
// pause. The caller must not hold the lock.
bool ServidorHttpFalso::esperar(int ms) {
    std::unique_lock trava(mutex_);
    sinal_.wait_for(trava, std::chrono::milliseconds(ms), [this] { return parar_.load(); });
    return !parar_;
}

void ServidorHttpFalso::laco() {
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        // The short time-out lets an idle loop see parar_ within about 50 ms.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        // One connection at a time: the clients under test send one request each.
        atender(cliente);
    }
}

void ServidorHttpFalso::atender(int descritor) {
    std::unique_ptr<QTcpSocket> socket;
    if (tls_) {
        auto ssl = std::make_unique<QSslSocket>();
        // Once this succeeds the socket object owns the descriptor and closes it on every later
        // return.
        if (!ssl->setSocketDescriptor(descritor)) {
            ::close(descritor);
            return;
        }
        ssl->setLocalCertificate(QSslCertificate(certificado_, QSsl::Pem));
        ssl->setPrivateKey(QSslKey(chave_, QSsl::Rsa, QSsl::Pem));
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        // A client that refuses the certificate ends here.
        if (!ssl->waitForEncrypted(kEsperaLeituraMs)) return;
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        if (!socket->setSocketDescriptor(descritor)) {
            ::close(descritor);
            return;
        }
    }

    QByteArray cabecalho;
    // TLS may already hold the request after the handshake: read before waiting.
    for (cabecalho += socket->readAll(); !cabecalho.contains("\r\n\r\n"); cabecalho += socket->readAll())
        if (parar_ || !socket->waitForReadyRead(kEsperaLeituraMs)) return;
    // Keeps the blank line that ends the head and drops any body bytes read along with it.
    cabecalho.truncate(cabecalho.indexOf("\r\n\r\n") + 4);

    PedidoRecebido pedido;
    pedido.cabecalho = cabecalho;
    const QList<QByteArray> linhas = cabecalho.split('\n');
    // value() gives an empty array for a missing part, so a malformed request line leaves empty
    // fields instead of reading out of range.
    const QList<QByteArray> partes = linhas.value(0).trimmed().split(' ');
    pedido.metodo = QString::fromLatin1(partes.value(0));
    const QByteArray alvo = partes.value(1);
    // "/a?x=1" gives the path "/a" and the query "x=1".
    const qsizetype interrogacao = alvo.indexOf('?');
    pedido.caminho = QString::fromLatin1(interrogacao < 0 ? alvo : alvo.left(interrogacao));
    if (interrogacao >= 0) pedido.consulta = QString::fromLatin1(alvo.mid(interrogacao + 1));
    for (const QByteArray& l : linhas.mid(1)) {
        const qsizetype dois = l.indexOf(':');
        if (dois > 0 && l.left(dois).trimmed().toLower() == "user-agent")
            pedido.agente = QString::fromUtf8(l.mid(dois + 1).trimmed());
    }

    RespostaFalsa resposta;
    {
        // Recorded before answering, so a client that has its reply is already in pedidos(). The
        // answer is copied because esperar takes this same mutex later.
        std::lock_guard trava(mutex_);
        pedidos_.append(pedido);
        const auto it = respostas_.constFind(pedido.caminho);
        if (it != respostas_.constEnd()) {
            resposta = *it;
        } else {
            resposta.status = 404;
        }
    }

    QByteArray cabeca = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + textoStatus(resposta.status) +
                        "\r\nContent-Type: " + resposta.tipo + "\r\nConnection: close\r\n";
    if (!resposta.semTamanho) cabeca += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\n";
    cabeca += "\r\n";
    socket->write(cabeca);
    socket->waitForBytesWritten(kEsperaLeituraMs);

    const int pedacos = qMax(1, resposta.pedacos);
    // Rounded up so that no byte is left over: 10 bytes in 4 pieces go as 3, 3, 3 and 1. With 5
    // bytes the size is 2, and the fourth piece is empty and skipped, though its pause still runs.
    const qsizetype tamanho = (resposta.corpo.size() + pedacos - 1) / pedacos;
    for (int i = 0; i < pedacos; ++i) {
        if (resposta.pausaMs > 0 && !esperar(resposta.pausaMs)) return;
        const QByteArray pedaco = resposta.corpo.mid(i * tamanho, tamanho);
        if (pedaco.isEmpty()) continue;
        socket->write(pedaco);
        while (socket->bytesToWrite() > 0)
            if (!socket->waitForBytesWritten(kEsperaLeituraMs)) return;
        if (socket->state() != QAbstractSocket::ConnectedState) return;
    }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(1000);
}

}  // namespace quelvar::teste
