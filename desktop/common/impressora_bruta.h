#pragma once
// Printers that take a plain character stream (pre-printed forms): the bytes go out as
// one raw job, with no driver formatting and no page eject. The real one sends to the
// default CUPS destination; tests install a fake that keeps the bytes.
#include <QByteArray>
#include <QString>

namespace quelvar {

struct DestinoBruto {
    QString nome;     // the queue's name; the file's path when there is no queue
    QString porta;    // the queue's device URI; the file's path when there is no queue
    QString arquivo;  // not empty when there is no queue: the stream is added to this file
};

class ImpressoraBruta {
public:
    virtual ~ImpressoraBruta() = default;
    // The default destination; `semDestino` is the file that stands for it when there is
    // none.
    virtual DestinoBruto padrao(const QString& semDestino) = 0;
    // Sends the bytes as one raw job named `titulo` (or adds them to the destination's
    // file); empty on success, else what went wrong.
    virtual QString enviar(const DestinoBruto& destino, const QString& titulo, const QByteArray& bytes) = 0;
};

// Through libcups: the default destination of the user's CUPS (lpoptions, then the
// server's), its "device-uri" as the port (a shared queue without one: its address).
class ImpressoraCups : public ImpressoraBruta {
public:
    DestinoBruto padrao(const QString& semDestino) override;
    QString enviar(const DestinoBruto& destino, const QString& titulo, const QByteArray& bytes) override;
};

// The printer in use; an ImpressoraCups until one is installed.
ImpressoraBruta& impressoraBruta();
// Installs p (not owned); nullptr restores the default.
void instalarImpressoraBruta(ImpressoraBruta* p);

}  // namespace quelvar
