/*
 * Prints the purchase notice to one drawee. carrega_notificacao_compra gathers the operation,
 * heading and consent choice from the open windows, ImprimeCartaNotificacaoCompra builds the
 * letter from the database, and Imprimir sends it to the default printer or, without one, to a PDF
 * in the user's folder. The confirmation question is separate: nothing in the printing path asks
 * it, so a caller that wants it must ask first.
 */
#include "frm_notificacao_compra.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "documentos.h"
#include "estado.h"
#include "janelas.h"
#include "pastas.h"
#include "prompter.h"
#include "relatorios.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace quelvar {

// The name depends on the document alone, so a later letter to the same drawee replaces the
// earlier PDF.
QString ArquivoCartaNotificacaoCompra(const QString& documento) {
    return PastaUsuario() + QStringLiteral("/NotificacaoCompra_") + CPFCNPJDoCodigo(documento.trimmed()) +
           QStringLiteral(".pdf");
}

// Makes the same default-printer test as Imprimir, and the two must stay in step or the question
// would name a different destination. The drawee is not known here, hence the placeholder in the
// file name.
QString DestinoCartaNotificacaoCompra() {
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) return padrao.printerName();
    return PastaUsuario() + QStringLiteral("/NotificacaoCompra_<CPF/CNPJ>.pdf");
}

bool ConfirmaImpressoraNotificacaoCompra() {
    return Pergunta(QStringLiteral("A impressora que será utilizada é a : \r\n") + DestinoCartaNotificacaoCompra() +
                        QStringLiteral("\r\n\r\nConfirma?"),
                    Botoes::YesNo, Icone::Pergunta, QStringLiteral("Continuar?")) != Resposta::No;
}

bool DesenhaCartaNotificacaoCompra(QPagedPaintDevice& dispositivo, const CartaNotificacaoCompra& carta) {
    QPainter p;
    if (!p.begin(&dispositivo)) return false;
    QFont fonte = p.font();
    fonte.setPointSizeF(11);
    p.setFont(fonte);
    // Measured against the device, so line heights come out in its own pixels and not the
    // screen's.
    const QFontMetricsF medidas(fonte, &dispositivo);
    const double dpi = dispositivo.logicalDpiX();
    const double altura = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiY()).height();
    const double linha = medidas.lineSpacing();
    // Whole lines only: a height of 6500 with lines of 90 gives 72. The floor of 1 keeps the
    // layout from being given zero lines per page.
    const int porPagina = std::max(1, static_cast<int>(std::floor(altura / linha)));
    int pagina = 0;
    for (const LinhaCartaCompra& l : DispoeCartaNotificacaoCompra(carta, porPagina)) {
        // Pages count from 0 and the first exists once painting begins. Pages only move forward,
        // so the layout must deliver its lines in rising page order.
        while (pagina < l.pagina) {
            dispositivo.newPage();
            ++pagina;
        }
        const double y = l.linha * linha + medidas.ascent();
        // Left positions are in 1440ths of an inch: 720 at 600 dpi lands on pixel 300. drawText
        // takes the baseline, which is why y includes the ascent.
        for (const auto& [esquerda, texto] : l.textos) p.drawText(QPointF(esquerda * dpi / 1440.0, y), texto);
    }
    return p.end();
}

ResultadoCartaCompra frm_notificacao_compra::Imprimir(const CartaNotificacaoCompra& carta, const QString& documento) {
    QPrinter impressora(QPrinter::HighResolution);
    QString pdf;
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) {
        impressora.setPrinterName(padrao.printerName());
    } else {
        pdf = ArquivoCartaNotificacaoCompra(documento);
        // Removes the earlier PDF so that the size test after drawing cannot be satisfied by a
        // leftover file.
        QFile::remove(pdf);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf);
    }
    impressora.setDocName(QStringLiteral("Notificação de Compra"));
    const bool desenhou = DesenhaCartaNotificacaoCompra(impressora, carta);
    // A missing file also reports size 0, so this covers a PDF that was never created as well as
    // an empty one.
    if (!desenhou || impressora.printerState() == QPrinter::Error || (!pdf.isEmpty() && QFileInfo(pdf).size() == 0)) {
        AvisaResultadoRelatorio(ResultadoAbridor::Falhou);
        return ResultadoCartaCompra::Falhou;
    }
    return ResultadoCartaCompra::Impressa;
}

ResultadoCartaCompra ImprimeCartaNotificacaoCompra(qint64 operacao, const QString& documento,
                                                   const QString& cabecalho, bool anuencia) {
    std::optional<CartaNotificacaoCompra> carta;
    try {
        carta = MontaCartaNotificacaoCompra(strConn, operacao, documento, cabecalho, anuencia);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return ResultadoCartaCompra::Falhou;
    }
    // No message is shown here for this result, unlike the failures, which have already been
    // reported to the user when Falhou is returned.
    if (!carta) return ResultadoCartaCompra::SemTitulos;
    return frm_notificacao_compra::Imprimir(*carta, documento);
}

ResultadoCartaCompra frm_notificacao_compra::carrega_notificacao_compra(const QString& tipo_relat) {
    // The operation is the summary's, the heading and the consent choice the notices
    // window's, each read now.
    qint64 operacao = 0;
    if (QWidget* resumo = Janelas::achar(QStringLiteral("frm_resop")))
        if (auto* rotulo = resumo->findChild<QLabel*>(QStringLiteral("lboperacao_id")))
            operacao = rotulo->text().trimmed().toLongLong();
    QString cabecalho;
    bool anuencia = false;
    if (QWidget* notifica = Janelas::achar(QStringLiteral("frmNotifica"))) {
        if (auto* caixa = notifica->findChild<QLineEdit*>(QStringLiteral("txCabecalho"))) cabecalho = caixa->text();
        if (auto* marca = notifica->findChild<QCheckBox*>(QStringLiteral("Check1"))) anuencia = marca->isChecked();
    }
    return ImprimeCartaNotificacaoCompra(operacao, tipo_relat, cabecalho, anuencia);
}

}  // namespace quelvar
