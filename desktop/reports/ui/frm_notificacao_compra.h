#pragma once
// The purchase notice printed straight on the default printer, one print document per
// drawee; without a printer each letter becomes its own PDF in the user's folder. The
// notices window asks ConfirmaImpressoraNotificacaoCompra once, then calls
// frm_notificacao_compra::carrega_notificacao_compra (or ImprimeCartaNotificacaoCompra
// with its values) for each drawee of the operation, and stops at Falhou.
// The call is also the registered target "frm_notificacao_compra.carrega_notificacao_compra"
// (argument: the drawee's stored document as text).
#include "notificacao_compra.h"

#include <QString>

class QPagedPaintDevice;

namespace quelvar {

enum class ResultadoCartaCompra {
    Impressa,
    SemTitulos,  // only cheques, or nothing, for that drawee: nothing printed, no message
    Falhou,      // a database or printer failure, already shown: the run stops
};

// The default printer's name, or else where the letters go: the PDF of each drawee in
// the user's folder, "NotificacaoCompra_<CPF/CNPJ>.pdf".
QString DestinoCartaNotificacaoCompra();
// The PDF of one drawee's letter (its stored document) when there is no printer.
QString ArquivoCartaNotificacaoCompra(const QString& documento);
// "Continuar?": the printer the letters go to; false on No.
bool ConfirmaImpressoraNotificacaoCompra();

// Builds and prints one drawee's letter (`documento`: its stored number, "1" followed by
// the digits) for the operation, with the heading and the client's acknowledgement.
ResultadoCartaCompra ImprimeCartaNotificacaoCompra(qint64 operacao, const QString& documento,
                                                   const QString& cabecalho, bool anuencia);

// Draws the letter on the device from its painter's origin, each line at its edge in
// twips, in 11 pt; false when the painter could not start.
bool DesenhaCartaNotificacaoCompra(QPagedPaintDevice& dispositivo, const CartaNotificacaoCompra& carta);

class frm_notificacao_compra {
public:
    // The drawee's letter for the operation shown in frm_resop (lboperacao_id), with the
    // heading txCabecalho and the choice Check1 ("Anuência do Cliente") of frmNotifica.
    static ResultadoCartaCompra carrega_notificacao_compra(const QString& tipo_relat);
    // Prints the letter as one document on the default printer (or the drawee's PDF).
    static ResultadoCartaCompra Imprimir(const CartaNotificacaoCompra& carta, const QString& documento);
};

}  // namespace quelvar
