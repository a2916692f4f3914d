#pragma once
// A small HTTP(S) GET client on libcurl for the outside services the programs query
// (the bad-cheque registry and others). One blocking request per call, safe to call
// from any thread.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace quelvar::http {

struct PedidoGet {
    // "http://host[:port]" or "https://...", with or without a path prefix.
    QString base;
    // Joined to base with exactly one "/" between them.
    QString caminho;
    // Key and value pairs of the query string, percent-encoded when sent.
    QList<QPair<QString, QString>> consulta;
    QString agente;  // User-Agent; none sent when empty
    int tempoConexaoMs = 10000;
    int tempoTotalMs = 30000;
    // The answer's body is read to its end but kept only up to this many bytes.
    qsizetype limiteBytes = 100000;
    // Extra trusted certificates (PEM file) besides the system's; HTTPS is always verified.
    QString arquivoCA;
};

struct RespostaGet {
    bool ok = false;     // an HTTP answer came (whatever its status)
    long status = 0;     // HTTP status, 0 without an answer
    QByteArray corpo;    // at most limiteBytes
    bool cortada = false;  // the body was longer than limiteBytes
    QString erro;        // why there is no answer (never holds the query string)

    bool sucesso() const { return ok && status >= 200 && status < 300; }
};

// base + caminho + "?" + the encoded query (no "?" without pairs).
QString montarUrl(const PedidoGet& pedido);

// Only http and https are accepted; redirects are not followed and no proxy is used.
RespostaGet get(const PedidoGet& pedido);

}  // namespace quelvar::http
