/*
 * Lays plain text out for the printer's page and prints it page by page with a page number on each
 * page but the last. The margins arrive in twips and corpo turns them into a rectangle in device
 * pixels, which both the on-screen box and the printed document use, so the lines break at
 * matching widths. PreparaImpressora chooses where the output goes and belongs before the other
 * two calls, because the rectangle depends on the resolution and paper of the chosen printer.
 */
#include "mdl_rtf.h"

#include "abridor_qt.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextEdit>

namespace quelvar::cnab {

namespace {

// At 600 dpi a margin of 720 twips, half an inch, gives 300 pixels.
double emPixels(int twips, int dpi) { return twips * dpi / 1440.0; }

QFont fonteCaixa() {
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// The page in twips and the rectangle the margins leave, measured from the paper's edge
// (the unprintable border does not move the text).
QRectF corpo(QPrinter& impressora, int esquerda, int topo, int direita, int base) {
    const int dpi = impressora.resolution();
    const QRectF papel = impressora.paperRect(QPrinter::DevicePixel);
    return QRectF(emPixels(esquerda, dpi), emPixels(topo, dpi),
                  papel.width() - emPixels(esquerda, dpi) - emPixels(direita, dpi),
                  papel.height() - emPixels(topo, dpi) - emPixels(base, dpi));
}

}  // namespace

// The margins come here as left, right, top, base, while PrintRtfBox takes left, top, right, base;
// four ints in the wrong order still compile. Either output pointer may be null.
void SetRtfTargetDevice(QTextEdit* box, QPrinter& impressora, int esquerda, int direita, int topo, int base,
                        int* largura, int* altura) {
    impressora.setPageOrientation(QPageLayout::Portrait);
    impressora.setFullPage(true);
    const QRectF c = corpo(impressora, esquerda, topo, direita, base);
    const int dpi = impressora.resolution();
    if (largura) *largura = qRound(c.width() * 1440.0 / dpi);
    if (altura) *altura = qRound(c.height() * 1440.0 / dpi);
    box->setFont(fonteCaixa());
    box->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Scales printer pixels to screen pixels: 4800 at 600 dpi become 768 on a 96 dpi screen.
    box->setLineWrapColumnOrWidth(qRound(c.width() * box->logicalDpiX() / dpi));
}

bool PrintRtfBox(const QString& texto, QPrinter& impressora, int esquerda, int topo, int direita, int base) {
    impressora.setFullPage(true);
    QTextDocument doc;
    doc.setDefaultFont(fonteCaixa());
    doc.setDocumentMargin(0);
    // Set before the page size, so that fonts are measured at the printer's resolution and the
    // document shares the pixel unit of the rectangle.
    doc.documentLayout()->setPaintDevice(&impressora);
    doc.setPlainText(texto);
    const QRectF c = corpo(impressora, esquerda, topo, direita, base);
    doc.setPageSize(c.size());
    // An empty text still prints one page.
    const int paginas = qMax(1, doc.pageCount());

    QPainter p;
    if (!p.begin(&impressora)) return false;
    p.setFont(fonteCaixa());
    const double recuoNumero = emPixels(360, impressora.resolution());
    for (int i = 0; i < paginas; ++i) {
        if (i > 0 && !impressora.newPage()) return false;
        p.save();
        // Moves the document up by the pages already printed: for i = 2 and a height of 1000, its
        // line at 2000 lands on the top margin.
        p.translate(c.left(), c.top() - i * c.height());
        doc.drawContents(&p, QRectF(0, i * c.height(), c.width(), c.height()));
        p.restore();
        // Every page that another follows carries its number at the top right.
        if (i < paginas - 1) {
            const QString numero = QStringLiteral("- ") + QString::number(i + 1) + QStringLiteral(" -");
            const QRectF faixa(c.left(), recuoNumero, c.width(), p.fontMetrics().height());
            p.drawText(faixa, Qt::AlignRight | Qt::AlignTop, numero);
        }
    }
    return p.end() && impressora.printerState() != QPrinter::Error;
}

// With a default printer *pdf comes back empty; otherwise it holds the path, which is how a caller
// tells the two outcomes apart.
void PreparaImpressora(QPrinter& impressora, const QString& nome, QString* pdf) {
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) {
        impressora.setPrinterName(padrao.printerName());
        if (pdf) pdf->clear();
        return;
    }
    const QString arquivo = AbridorQt::ArquivoPdf(nome);
    QFile::remove(arquivo);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    if (pdf) *pdf = arquivo;
}

}  // namespace quelvar::cnab
