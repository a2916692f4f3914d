#pragma once
// A page as a browser prints it: headless Chromium to PDF, read back by pdftotext. With
// QUELVAR_CAPTURAS set, a picture of the first page, named after the PDF, goes there too.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace quelvar::teste {

inline bool HaNavegador() { return !QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty(); }

// The printed text, blanks simplified; "<sem chromium>", "<sem pdf>" or "<sem texto>" when
// a step cannot run, so an assertion on the text fails saying which.
inline QString TextoImpressoPeloNavegador(const QString& pagina, const QString& pdf) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) return QStringLiteral("<sem chromium>");
    QProcess c;
    c.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--no-pdf-header-footer"),
                       QStringLiteral("--user-data-dir=") + QFileInfo(pdf).path() + QStringLiteral("/perfil"),
                       QStringLiteral("--print-to-pdf=") + pdf, QUrl::fromLocalFile(pagina).toString()});
    if (!c.waitForFinished(120000) || !QFile::exists(pdf)) return QStringLiteral("<sem pdf>");
    const QString capturas = qEnvironmentVariable("QUELVAR_CAPTURAS");
    if (!capturas.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                           capturas + QLatin1Char('/') + QFileInfo(pdf).completeBaseName()});
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!t.waitForFinished(60000)) return QStringLiteral("<sem texto>");
    return QString::fromUtf8(t.readAllStandardOutput()).simplified();
}

}  // namespace quelvar::teste
