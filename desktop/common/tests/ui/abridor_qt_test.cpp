// The real report printer without a printer: every printout leaves its own PDF, so a batch
// of three prints leaves three files and none replaces another.
#include "abridor_qt.h"
#include "pastas.h"
#include "pastas_teste.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <gtest/gtest.h>

using namespace quelvar;

namespace abridor_qt_teste {

TEST(AbridorQtSemImpressora, CadaImpressaoGuardaOSeuPdf) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    quelvar::teste::PastasTeste pastas;
    ASSERT_TRUE(pastas.valida());
    ASSERT_TRUE(QDir().mkpath(PastaUsuario()));
    const QString html = PastaUsuario() + "/Relatorio.htm";
    AbridorQt abridor;
    for (const char* corpo : {"primeira", "segunda", "terceira"}) {
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<html><body><p>") + corpo + "</p></body></html>\r\n");
        f.close();
        EXPECT_EQ(abridor.imprimir(html), ResultadoAbridor::Ok) << corpo;
    }
    const QStringList pdfs = QDir(PastaUsuario()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    EXPECT_EQ(pdfs, QStringList({"Relatorio (2).pdf", "Relatorio (3).pdf", "Relatorio.pdf"}));
    for (const QString& p : pdfs) {
        QFile f(PastaUsuario() + "/" + p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF")) << p.toStdString();
    }
    EXPECT_EQ(AbridorQt::ArquivoPdfLivre(html), PastaUsuario() + "/Relatorio (4).pdf");
    // A file taken out of the middle is used again before a new number.
    QFile::remove(PastaUsuario() + "/Relatorio.pdf");
    EXPECT_EQ(AbridorQt::ArquivoPdfLivre(html), PastaUsuario() + "/Relatorio.pdf");
}

}  // namespace abridor_qt_teste
