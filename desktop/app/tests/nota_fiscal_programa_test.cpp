// "Operações › Documentos › Emitir NF" in the running program: the item opens "Nota
// Fiscal" modeless, and a reduced run prints one form per client with operations in the
// period, in name order, on a fake raw printer.
#include "frm_nf_Aux.h"
#include "impressora_bruta.h"
#include "programa_teste.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace nota_fiscal_programa_teste {

class ImpressoraDoPrograma : public ImpressoraBruta {
public:
    ImpressoraDoPrograma() { instalarImpressoraBruta(this); }
    ~ImpressoraDoPrograma() override { instalarImpressoraBruta(nullptr); }
    QList<QByteArray> trabalhos;
    DestinoBruto padrao(const QString&) override {
        return {QStringLiteral("Matricial"), QStringLiteral("usb://x"), {}};
    }
    QString enviar(const DestinoBruto&, const QString&, const QByteArray& bytes) override {
        trabalhos.append(bytes);
        return {};
    }
};

class NotaFiscalProgramaTest : public ProgramaTeste {
protected:
    ImpressoraDoPrograma impressora_;
};

TEST_F(NotaFiscalProgramaTest, EmitirNfAbreANotaFiscalEImprime) {
    // Two of the demo firm's clients with an operation in February.
    db::executar(strConn(), "INSERT INTO operacao (cli_id, data_2, adval) VALUES (1, '2026-02-10', 100), "
                            "(3, '2026-02-27', 50.5), (2, '2026-03-02', 70)");
    frm_nf_Aux* w = abrePeloMenu<frm_nf_Aux>(QStringLiteral("mnu_nf"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "Nota Fiscal");
    EXPECT_EQ(w->Text2->text(), "02/03/2026");
    QTest::keyClicks(w->Text1, QStringLiteral("123"));
    QTest::keyClicks(w->Text3, QStringLiteral("5,00"));
    QTest::keyClicks(w->Text4, QStringLiteral("02022026"));
    QTest::keyClicks(w->Text5, QStringLiteral("27/02/2026"));
    captura(w, "nota_fiscal.png");
    w->ckNotaRdz->setChecked(true);
    clica(w->Command1);
    ASSERT_EQ(impressora_.trabalhos.size(), 2);
    EXPECT_TRUE(impressora_.trabalhos[0].contains("COMERCIAL ALFA LTDA\r\n"));
    EXPECT_TRUE(impressora_.trabalhos[0].contains(" 100,00\r\n"));
    EXPECT_TRUE(impressora_.trabalhos[1].contains("JOAO DA SILVA\r\n"));
    EXPECT_TRUE(impressora_.trabalhos[1].contains("ISS aliquota 5,00% = R$ 2,53\r\n"));
    EXPECT_TRUE(w->isVisible());
}

}  // namespace nota_fiscal_programa_teste
