#pragma once
// A fake HTTP (or HTTPS) server on 127.0.0.1 for tests of the outside services: canned
// answers per path, every request recorded. It runs on a thread of its own from the
// constructor to the destructor, on a free port.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quelvar::teste {

struct RespostaFalsa {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "text/plain";
    // The body is written in this many pieces, with pausaMs before each one, so that a
    // client that reads only once gets part of it.
    int pedacos = 1;
    int pausaMs = 0;
    // No Content-Length: the body ends when the connection closes.
    bool semTamanho = false;
};

struct PedidoRecebido {
    QString metodo;
    QString caminho;   // without the query
    QString consulta;  // as sent, still percent-encoded
    QString agente;    // User-Agent header
    QByteArray cabecalho;  // the whole request head
    // A query value, decoded; empty when absent.
    QString valor(const QString& chave) const;
};

class ServidorHttpFalso {
public:
    // Plain HTTP.
    ServidorHttpFalso();
    // HTTPS with this certificate and private key (PEM).
    ServidorHttpFalso(const QByteArray& certificadoPem, const QByteArray& chavePem);
    ~ServidorHttpFalso();
    ServidorHttpFalso(const ServidorHttpFalso&) = delete;
    ServidorHttpFalso& operator=(const ServidorHttpFalso&) = delete;

    // False (with a reason) when the socket could not be opened.
    bool ativo() const { return porta_ != 0; }
    const QString& erro() const { return erro_; }
    quint16 porta() const { return porta_; }
    // "http://127.0.0.1:<port>" (https for the HTTPS server).
    QString base() const;

    // The answer for a path; a path without one gets 404 and an empty body.
    void responder(const QString& caminho, const RespostaFalsa& resposta);
    void responder(const QString& caminho, const QByteArray& corpo);

    QList<PedidoRecebido> pedidos() const;
    QList<PedidoRecebido> pedidosDe(const QString& caminho) const;
    void limparPedidos();

    // A port of 127.0.0.1 on which nothing listens (taken free and released).
    static quint16 portaFechada();

private:
    void iniciar();
    void laco();
    void atender(int descritor);
    // Sleeps up to ms; false when the server is stopping.
    bool esperar(int ms);

    QByteArray certificado_;
    QByteArray chave_;
    bool tls_ = false;
    int escuta_ = -1;
    quint16 porta_ = 0;
    QString erro_;
    std::atomic<bool> parar_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable sinal_;
    QHash<QString, RespostaFalsa> respostas_;
    QList<PedidoRecebido> pedidos_;
};

}  // namespace quelvar::teste
