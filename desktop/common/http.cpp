/*
 * Performs one blocking HTTP GET through libcurl and returns either an answer or an error text.
 * get joins the address with montarUrl and sets up a handle of its own; libcurl then hands the
 * body in pieces to receber, which fills the answer's body up to the cap. A body cut at the cap
 * still counts as an answer, while a failed transfer empties the body and leaves ok false. Calls
 * share only the one-time start of libcurl.
 */
#include "http.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace quelvar::http {

namespace {

// curl_global_init must run before the first handle is made; call_once makes threads that arrive
// together wait until that one start has finished.
void iniciarCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Recepcao {
    QByteArray* corpo;
    qsizetype limite;
    bool cortada = false;
};

// Called for every piece of the body until its end. Past the cap the transfer is
// stopped (a short count makes libcurl abort): nothing more would be kept anyway.
size_t receber(char* dados, size_t tamanho, size_t quantos, void* usuario) {
    auto* r = static_cast<Recepcao*>(usuario);
    const size_t total = tamanho * quantos;
    // Room left under the cap. With a cap of 100000, 99000 bytes kept and a piece of 4096, livre
    // is 1000: 1000 bytes are added, cortada is set and 0 is returned. A body that ends exactly at
    // the cap is not cut.
    const qsizetype livre = r->limite - r->corpo->size();
    const qsizetype n = qMin(qMax<qsizetype>(livre, 0), static_cast<qsizetype>(total));
    r->corpo->append(dados, n);
    if (n < static_cast<qsizetype>(total)) {
        r->cortada = true;
        return 0;
    }
    return total;
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

// A base ending in "api//" and the caminho "/x" give "api/x"; the pair "a b", "1&2" becomes
// "?a%20b=1%262". Only the pairs are encoded: base and caminho go in as they stand.
QString montarUrl(const PedidoGet& pedido) {
    QString url = pedido.base;
    while (url.endsWith(u'/')) url.chop(1);
    QString caminho = pedido.caminho;
    while (caminho.startsWith(u'/')) caminho.remove(0, 1);
    if (!caminho.isEmpty()) url += u'/' + caminho;
    QString consulta;
    for (const auto& [chave, valor] : pedido.consulta) {
        if (!consulta.isEmpty()) consulta += u'&';
        consulta += QString::fromLatin1(QUrl::toPercentEncoding(chave));
        consulta += u'=';
        consulta += QString::fromLatin1(QUrl::toPercentEncoding(valor));
    }
    if (!consulta.isEmpty()) url += u'?' + consulta;
    return url;
}

RespostaGet get(const PedidoGet& pedido) {
    iniciarCurl();
    RespostaGet resposta;
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) {
        resposta.erro = QStringLiteral("libcurl could not start a request");
        return resposta;
    }
    CURL* c = curl.get();
    const QByteArray url = montarUrl(pedido).toUtf8();
    const QByteArray agente = pedido.agente.toUtf8();
    const QByteArray ca = pedido.arquivoCA.toLocal8Bit();
    Recepcao recepcao{&resposta.corpo, qMax<qsizetype>(0, pedido.limiteBytes)};
    char mensagem[CURL_ERROR_SIZE] = {};
    // Always a fresh copy from the server, never one a cache kept.
    std::unique_ptr<curl_slist, LiberaLista> cabecalhos(curl_slist_append(nullptr, "Cache-Control: no-cache"));

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy disables the *_proxy environment: the request goes direct.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(pedido.tempoConexaoMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.tempoTotalMs));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!agente.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, agente.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recepcao);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, mensagem);

    const CURLcode rc = curl_easy_perform(c);
    resposta.cortada = recepcao.cortada;
    // receber's own stop comes back from libcurl as a write error; cortada tells it apart from a
    // real failure, so the kept bytes and the status are still returned.
    const bool paradaNoLimite = rc == CURLE_WRITE_ERROR && recepcao.cortada;
    if (rc != CURLE_OK && !paradaNoLimite) {
        // libcurl's own text; it names the host but never the query.
        resposta.erro = QString::fromLocal8Bit(mensagem[0] ? mensagem : curl_easy_strerror(rc));
        resposta.corpo.clear();
        resposta.cortada = false;
        return resposta;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.ok = true;
    resposta.status = status;
    return resposta;
}

}  // namespace quelvar::http
