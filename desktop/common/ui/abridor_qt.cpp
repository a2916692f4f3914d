/*
 * Prints an HTML report or a window to the default printer or, where there is none, to a PDF in
 * the user's folder. Both go the same way: preparaImpressora sets the target and gives the PDF's
 * path, empty for a real printer; the content is drawn; resultadoImpressao then judges the outcome
 * by the printer's state and that path.
 */
#include "abridor_qt.h"

#include "pastas.h"

#include <QFile>
#include <QPainter>
#include <QWidget>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

namespace quelvar {
namespace {

// Report files are written in CP1252; anything that is valid UTF-8 is taken as such.
QString textoDoRelatorio(const QByteArray& bytes) {
    // Stateless, so that a sequence cut off at the end of the file counts as an error instead of
    // being held for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8.decode(bytes);
    if (!utf8.hasError()) return t;
    // 0x80..0x9F are where CP1252 differs from Latin-1.
    static constexpr char16_t k80a9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString r;
    r.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Outside 0x80..0x9F the byte is already its own Unicode value; 0x80 itself gives 0x20AC,
        // the euro sign.
        r.append(b >= 0x80 && b <= 0x9F ? QChar(k80a9F[b - 0x80]) : QChar(b));
    }
    return r;
}

}  // namespace

namespace {

// The default printer, or a PDF named after `nome` when there is none; gives that PDF.
QString preparaImpressora(QPrinter& impressora, const QString& nome) {
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) {
        impressora.setPrinterName(padrao.printerName());
        return {};
    }
    const QString pdf = AbridorQt::ArquivoPdfLivre(nome);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    return pdf;
}

ResultadoAbridor resultadoImpressao(const QPrinter& impressora, const QString& pdf) {
    if (impressora.printerState() == QPrinter::Error) return ResultadoAbridor::Falhou;
    // A PDF that is missing also has size 0 here, so both a missing and an empty file count as
    // failed.
    if (!pdf.isEmpty() && QFileInfo(pdf).size() == 0) return ResultadoAbridor::Falhou;
    return ResultadoAbridor::Ok;
}

}  // namespace

void AbridorQt::DesenhaJanela(QPainter& p, QWidget* janela, double dpi) {
    // A pixel of the window is 15 twips (1/96 inch) unless the window says otherwise.
    const QVariant t = janela->property("twipsPorPixel");
    const double twipsPorPixel = t.isValid() ? t.toDouble() : 15.0;
    // An inch has 1440 twips. At 600 dpi and 15 twips a pixel the scale is 6.25, so a window 96
    // pixels wide prints one inch wide.
    const double escala = dpi * twipsPorPixel / 1440.0;
    p.save();
    p.scale(escala, escala);
    // Without DrawChildren the controls would be left out of the print.
    janela->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    p.restore();
}

ResultadoAbridor AbridorQt::imprimirJanela(QWidget* janela, const QString& nome) {
    QPrinter impressora(QPrinter::HighResolution);
    const QString pdf = preparaImpressora(impressora, nome);
    impressora.setDocName(nome);
    // Puts the painter's origin at the corner of the paper instead of inside the printer's
    // margins.
    impressora.setFullPage(true);
    QPainter p;
    if (!p.begin(&impressora)) return ResultadoAbridor::Falhou;
    DesenhaJanela(p, janela, impressora.resolution());
    // The painter must be finished before the result is judged, as the PDF is completed only then.
    p.end();
    return resultadoImpressao(impressora, pdf);
}

QString AbridorQt::ArquivoPdf(const QString& arquivo) {
    // Only the last extension is replaced: "lista.01.html" gives "lista.01.pdf".
    return PastaUsuario() + QLatin1Char('/') + QFileInfo(arquivo).completeBaseName() + QStringLiteral(".pdf");
}

QString AbridorQt::ArquivoPdfLivre(const QString& arquivo) {
    const QString primeiro = ArquivoPdf(arquivo);
    if (!QFileInfo::exists(primeiro)) return primeiro;
    // Takes off ".pdf", so the number goes before it. With "lista.pdf" and "lista (2).pdf" there,
    // the loop gives "lista (3).pdf".
    const QString base = primeiro.chopped(4);
    for (int n = 2;; ++n) {
        const QString nome = base + QStringLiteral(" (%1).pdf").arg(n);
        if (!QFileInfo::exists(nome)) return nome;
    }
}

ResultadoAbridor AbridorQt::imprimir(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return ResultadoAbridor::Falhou;
    const QFileInfo info(arquivo);

    QTextDocument doc;
    // Pictures of the report are beside it.
    doc.setBaseUrl(QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/')));
    // Given as decoded text. The base address is set before it, so that relative picture names can
    // be resolved.
    doc.setHtml(textoDoRelatorio(f.readAll()));

    QPrinter impressora(QPrinter::HighResolution);
    const QString pdf = preparaImpressora(impressora, arquivo);
    impressora.setDocName(info.fileName());
    doc.print(&impressora);
    return resultadoImpressao(impressora, pdf);
}

}  // namespace quelvar
