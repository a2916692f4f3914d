/*
 * Sends a byte stream unformatted to a CUPS queue or, when there is no default queue, appends it
 * to a file. padrao picks the destination and enviar follows its arquivo field: a path there means
 * the file, an empty one means the queue in nome. Callers reach the printer through
 * impressoraBruta, which gives the installed one or else the CUPS one.
 */
#include "impressora_bruta.h"

#include <QFile>
#include <cups/cups.h>

namespace quelvar {
namespace {

ImpressoraCups g_cups;
ImpressoraBruta* g_instalada = nullptr;

QString ultimoErroCups() {
    const char* t = cupsLastErrorString();
    return t && *t ? QString::fromUtf8(t) : QStringLiteral("Erro de impressão");
}

}  // namespace

DestinoBruto ImpressoraCups::padrao(const QString& semDestino) {
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    // The path goes into arquivo too, and that is what sends enviar to the file; with a queue,
    // arquivo stays empty.
    if (!d) return {semDestino, semDestino, semDestino};
    DestinoBruto r;
    r.nome = QString::fromUtf8(d->name);
    r.porta = QString::fromUtf8(cupsGetOption("device-uri", d->num_options, d->options));
    // A queue shared by another server shows no device; its address says where it is.
    if (r.porta.isEmpty())
        r.porta = QString::fromUtf8(cupsGetOption("printer-uri-supported", d->num_options, d->options));
    cupsFreeDests(1, d);
    return r;
}

QString ImpressoraCups::enviar(const DestinoBruto& destino, const QString& titulo, const QByteArray& bytes) {
    if (!destino.arquivo.isEmpty()) {
        QFile f(destino.arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return f.errorString();
        // QFile buffers its writes, so without the flush a full disk could go unnoticed here.
        if (f.write(bytes) != bytes.size() || !f.flush()) return f.errorString();
        return {};
    }
    const QByteArray fila = destino.nome.toUtf8();
    const QByteArray nome = titulo.toUtf8();
    const int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), nome.constData(), 0, nullptr);
    if (trabalho == 0) return ultimoErroCups();
    // The stream as it is: the raw format keeps the queue's filters away from it.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, nome.constData(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) !=
            HTTP_STATUS_CONTINUE) {
        // The job already exists, so it is cancelled rather than left incomplete in the queue. The
        // error text is taken first because the two calls below would replace CUPS's last error.
        const QString erro = ultimoErroCups();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, 0);
        return erro;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) != IPP_STATUS_OK) return ultimoErroCups();
    return {};
}

// The choice is made at each call. An installed printer must outlive its use, or be removed with
// nullptr before it is destroyed.
ImpressoraBruta& impressoraBruta() { return g_instalada ? *g_instalada : g_cups; }
void instalarImpressoraBruta(ImpressoraBruta* p) { g_instalada = p; }

}  // namespace quelvar
