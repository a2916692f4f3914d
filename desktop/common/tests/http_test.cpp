/*
 * Checks how http::montarUrl builds an address and how http::get behaves against a local fake
 * server. A server test registers replies by path, sends a request made by pedidoPara, then checks
 * the answer and sometimes what the server recorded. Two outcomes must stay apart: an HTTP error
 * status is still an answer, with ok true and sucesso() false, while a refused connection, a
 * timeout or a rejected certificate gives ok false and an empty body.
 */
#include "http.h"

#include "qt_gtest.h"
#include "certificado_teste.h"
#include "servidor_http_falso.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::RespostaFalsa;
using quelvar::teste::ServidorHttpFalso;

namespace {


// The limits, 5 seconds to connect and 20 in all, leave room for a slow machine. A test about a
// limit lowers it on the returned request.
http::PedidoGet pedidoPara(const ServidorHttpFalso& s, const QString& caminho) {
    http::PedidoGet p;
    p.base = s.base();
    p.caminho = caminho;
    p.tempoConexaoMs = 5000;
    p.tempoTotalMs = 20000;
    return p;
}

// The letters run from a to z and start again, so byte 26 is 'a' once more. A lost or swapped
// piece then shows up as a difference, which a body of one repeated letter would hide.
QByteArray textoRepetido(qsizetype tamanho) {
    QByteArray b;
    b.reserve(tamanho);
    for (qsizetype i = 0; i < tamanho; ++i) b.append(static_cast<char>('a' + i % 26));
    return b;
}

}  // namespace

// Base and path are joined by exactly one slash, whether both, one or neither brings it. Names and
// values are percent-encoded as UTF-8, with a blank as %20 and not "+". An empty value keeps its
// "k=", and an empty list adds no "?".
TEST(HttpUrl, MontaCaminhoEConsulta) {
    struct Caso {
        QString base, caminho;
        // A list of pairs, not a map, so the query keeps the order in which it was given.
        QList<QPair<QString, QString>> consulta;
        QString esperado;
    };
    const Caso casos[] = {
        {"http://h:81", "/a/B.ASP", {{"k", "123"}}, "http://h:81/a/B.ASP?k=123"},
        {"http://h/", "a", {}, "http://h/a"},
        {"https://h/pre/", "/x", {{"a", "1"}, {"b", "2"}}, "https://h/pre/x?a=1&b=2"},
        {"http://h", "p", {{"c p", "1 2&3=4/5?é"}}, "http://h/p?c%20p=1%202%263%3D4%2F5%3F%C3%A9"},
        {"http://h", "p", {{"k", ""}}, "http://h/p?k="},
    };
    for (const Caso& c : casos) {
        http::PedidoGet p;
        p.base = c.base;
        p.caminho = c.caminho;
        p.consulta = c.consulta;
        EXPECT_EQ(http::montarUrl(p), c.esperado) << c.base.toStdString() << " " << c.caminho.toStdString();
    }
}

TEST(HttpGet, EnviaCaminhoConsultaEAgente) {
    ServidorHttpFalso s;
    ASSERT_TRUE(s.ativo()) << s.erro().toStdString();
    s.responder("/ncr/X.ASP", QByteArray("resposta\r\ncom linhas"));
    http::PedidoGet p = pedidoPara(s, "/ncr/X.ASP");
    // The blank, "&", "=", "/" and the accented letter each have to be encoded for the server to
    // decode the same value again.
    const QString valor = QStringLiteral("00 1&x=2/é");
    p.consulta = {{"cnpj_proc", valor}};
    p.agente = "Agente de Teste";

    const http::RespostaGet r = http::get(p);

    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.sucesso());
    EXPECT_EQ(r.corpo, QByteArray("resposta\r\ncom linhas"));
    EXPECT_FALSE(r.cortada);
    const auto pedidos = s.pedidos();
    // Must be an ASSERT: the lines below index the first request.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, "GET");
    EXPECT_EQ(pedidos[0].caminho, "/ncr/X.ASP");
    EXPECT_EQ(pedidos[0].valor("cnpj_proc"), valor);
    // Only one pair: an unencoded "&" or "=" would have split the value.
    EXPECT_FALSE(pedidos[0].consulta.contains('&'));
    EXPECT_EQ(pedidos[0].agente, "Agente de Teste");
}

// The body is read until its end or until limiteBytes. Reaching the cap exactly is not a cut:
// 100000 bytes give cortada false, while 100001 give the first 100000 and cortada true. The reader
// therefore has to notice that more data follows before it reports a cut.
TEST(HttpGet, LeOCorpoAteOFimDentroDoLimite) {
    struct Caso {
        const char* nome;
        RespostaFalsa resposta;
        qsizetype limite;
        qsizetype recebidos;
        bool cortada;
    };
    // Builds one reply: the size of its body, the number of pieces, the pause in milliseconds, and
    // whether the length goes unannounced, so that only the closing connection marks the end.
    auto resposta = [](qsizetype tamanho, int pedacos, int pausaMs, bool semTamanho) {
        RespostaFalsa r;
        r.corpo = textoRepetido(tamanho);
        r.pedacos = pedacos;
        r.pausaMs = pausaMs;
        r.semTamanho = semTamanho;
        return r;
    };
    const Caso casos[] = {
        {"in pieces arriving apart", resposta(30000, 6, 60, false), 100000, 30000, false},
        {"ended by the connection closing", resposta(50000, 4, 30, true), 100000, 50000, false},
        {"exactly the cap", resposta(100000, 3, 20, false), 100000, 100000, false},
        {"one byte over the cap", resposta(100001, 3, 20, false), 100000, 100000, true},
        {"far over the cap", resposta(1000000, 10, 0, false), 100000, 100000, true},
        {"empty body", resposta(0, 1, 0, false), 100000, 0, false},
    };
    for (const Caso& c : casos) {
        ServidorHttpFalso s;
        ASSERT_TRUE(s.ativo());
        s.responder("/r", c.resposta);
        http::PedidoGet p = pedidoPara(s, "/r");
        p.limiteBytes = c.limite;

        const http::RespostaGet r = http::get(p);

        // A cut body is still a successful answer; callers must look at cortada to learn that it
        // is incomplete.
        ASSERT_TRUE(r.ok) << c.nome << ": " << r.erro.toStdString();
        EXPECT_EQ(r.status, 200) << c.nome;
        // What is kept is the beginning of the body, byte for byte.
        EXPECT_EQ(r.corpo, c.resposta.corpo.left(c.recebidos)) << c.nome;
        EXPECT_EQ(r.corpo.size(), c.recebidos) << c.nome;
        EXPECT_EQ(r.cortada, c.cortada) << c.nome;
    }
}

TEST(HttpGet, StatusDeErroChegaComoResposta) {
    ServidorHttpFalso s;
    ASSERT_TRUE(s.ativo());
    RespostaFalsa erro;
    erro.status = 500;
    erro.corpo = "falhou";
    s.responder("/erro", erro);

    // No reply was registered for this path, and the fake server answers that with 404.
    const http::RespostaGet semCaminho = http::get(pedidoPara(s, "/nada"));
    const http::RespostaGet comErro = http::get(pedidoPara(s, "/erro"));

    ASSERT_TRUE(semCaminho.ok);
    EXPECT_EQ(semCaminho.status, 404);
    EXPECT_FALSE(semCaminho.sucesso());
    ASSERT_TRUE(comErro.ok);
    EXPECT_EQ(comErro.status, 500);
    EXPECT_EQ(comErro.corpo, QByteArray("falhou"));
    EXPECT_FALSE(comErro.sucesso());
}

TEST(HttpGet, SemServidorFalhaSemCorpo) {
    http::PedidoGet p;
    // Nothing listens on this port, so the connection is refused and no status is ever received;
    // that is why status stays 0.
    p.base = QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpFalso::portaFechada());
    p.caminho = "/x";
    p.consulta = {{"cnpj_proc", "12345678909"}};
    p.tempoConexaoMs = 2000;
    p.tempoTotalMs = 5000;

    const http::RespostaGet r = http::get(p);

    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.sucesso());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.corpo.isEmpty());
    EXPECT_FALSE(r.erro.isEmpty());
    // The document queried never reaches an error text.
    EXPECT_FALSE(r.erro.contains("12345678909")) << r.erro.toStdString();
}

// The connection itself succeeds, so only the total limit can end this request: the reply pauses
// for 10 seconds against 300 ms allowed. With the 20 seconds set by pedidoPara it could still
// arrive.
TEST(HttpGet, TempoTotalEsgotadoFalha) {
    ServidorHttpFalso s;
    ASSERT_TRUE(s.ativo());
    RespostaFalsa lenta;
    lenta.corpo = "tarde demais";
    lenta.pausaMs = 10000;
    s.responder("/lenta", lenta);
    http::PedidoGet p = pedidoPara(s, "/lenta");
    p.tempoTotalMs = 300;

    const http::RespostaGet r = http::get(p);

    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.corpo.isEmpty());
    EXPECT_FALSE(r.erro.isEmpty());
}

// The environment names a proxy on a closed port, so a request that followed it would fail.
// Success shows that the server was reached directly.
TEST(HttpGet, IgnoraProxyDoAmbiente) {
    ServidorHttpFalso s;
    ASSERT_TRUE(s.ativo());
    s.responder("/d", QByteArray("direto"));
    const QString proxy = QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpFalso::portaFechada());
    const QByteArray antes = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.toLatin1());
    // A no_proxy entry could exempt the local address, and the test would then pass without
    // proving anything.
    qunsetenv("no_proxy");

    const http::RespostaGet r = http::get(pedidoPara(s, "/d"));

    // Restored before the ASSERT, because a failing ASSERT leaves the test and the dead proxy
    // would stay set for later ones.
    if (antes.isEmpty()) qunsetenv("http_proxy"); else qputenv("http_proxy", antes);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.corpo, QByteArray("direto"));
}

// The same server is asked twice, first without and then with its certificate as the trusted
// authority. Only the second request may receive the body.
TEST(HttpGet, HttpsVerificaOCertificado) {
    ServidorHttpFalso s{QByteArray(quelvar::teste::kCertificadoTeste), QByteArray(quelvar::teste::kChaveTeste)};
    ASSERT_TRUE(s.ativo());
    s.responder("/seguro", QByteArray("cifrado"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivoCA = dir.filePath("ca.pem");
    {
        // The inner block closes the file, so its content is on disk before http::get reads it.
        QFile f(arquivoCA);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(quelvar::teste::kCertificadoTeste);
    }
    ASSERT_TRUE(s.base().startsWith("https://"));

    const http::RespostaGet recusada = http::get(pedidoPara(s, "/seguro"));
    http::PedidoGet confiando = pedidoPara(s, "/seguro");
    confiando.arquivoCA = arquivoCA;
    const http::RespostaGet aceita = http::get(confiando);

    EXPECT_FALSE(recusada.ok);
    EXPECT_TRUE(recusada.corpo.isEmpty());
    ASSERT_TRUE(aceita.ok) << aceita.erro.toStdString();
    EXPECT_EQ(aceita.corpo, QByteArray("cifrado"));
    // The refused handshake never got as far as a request.
    EXPECT_EQ(s.pedidosDe("/seguro").size(), 1);
}
