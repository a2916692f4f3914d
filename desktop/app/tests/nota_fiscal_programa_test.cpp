// "Operações › Documentos › Emitir NF" in the running program: the item opens "Nota
// Fiscal" modeless, and a reduced run over the demo firm's whole history prints one form
// per client with operations and further data, on a fake raw printer.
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
    int trabalhos = 0;
    DestinoBruto padrao(const QString&) override { return {QStringLiteral("Matricial"), QStringLiteral("usb://x"), {}}; }
    QString enviar(const DestinoBruto&, const QString&, const QByteArray&) override {
        ++trabalhos;
        return {};
    }
};

class NotaFiscalProgramaTest : public ProgramaTeste {
protected:
    ImpressoraDoPrograma impressora_;
};

TEST_F(NotaFiscalProgramaTest, EmitirNfAbreANotaFiscalEImprime) {
    frm_nf_Aux* w = abrePeloMenu<frm_nf_Aux>(QStringLiteral("mnu_nf"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "Nota Fiscal");
    EXPECT_EQ(w->Text2->text(), "02/03/2026");
    QTest::keyClicks(w->Text1, QStringLiteral("123"));
    QTest::keyClicks(w->Text3, QStringLiteral("5,00"));
    w->Text4->setText(QStringLiteral("01/01/2000"));
    w->Text5->setText(QStringLiteral("31/12/2030"));
    captura(w, "nota_fiscal.png");
    w->ckNotaRdz->setChecked(true);
    clica(w->Command1);
    const qint64 clientes =
        valor("SELECT COUNT(DISTINCT operacao.cli_id) FROM operacao JOIN clientes ON clientes.cli_id = "
              "operacao.cli_id JOIN cli_dados ON cli_dados.cli_id = clientes.cli_id WHERE operacao.data_2 BETWEEN "
              "'2000-01-01' AND '2030-12-31'")
            .toLongLong();
    EXPECT_GT(clientes, 0);
    EXPECT_EQ(impressora_.trabalhos, clientes);
    EXPECT_TRUE(w->isVisible());
}

}  // namespace nota_fiscal_programa_teste
