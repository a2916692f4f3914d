/*
 * Tests the modal prompt that asks for the number and complement of a street, both on its own and
 * as used by the company settings. The call blocks while the prompt is open, so pergunta()
 * arranges the user's actions beforehand and collects the two texts afterwards. Confirmed texts
 * are offered again at the next prompt, while leaving by Esc or the close box empties them.
 */
#include "frmEndereco.h"

#include "ficha_janelas.h"
#include "frm_config_empresa.h"

#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmEnderecoTest : public FichaJanelas {
protected:
    struct Digitado {
        QString numero, complemento;
    };
    // One prompt: `acao` runs on the shown window.
    static Digitado pergunta(const QString& rua, std::function<void(frmEndereco&)> acao) {
        // Must be arranged before PerguntaEndereco is called, as that call does not return until
        // the window has been dealt with.
        naJanelaModal([acao](QWidget* m) {
            auto* w = qobject_cast<frmEndereco*>(m);
            ASSERT_NE(w, nullptr);
            acao(*w);
        });
        Digitado r;
        // True is expected even when the action cancels; a cancelled prompt is recognised by its
        // two empty texts.
        EXPECT_TRUE(frmEndereco::PerguntaEndereco(rua, &r.numero, &r.complemento));
        return r;
    }
};

TEST_F(FrmEnderecoTest, ConfirmarKeepsTheTextsForTheNextPrompt) {
    QString rotulo;
    Digitado r = pergunta("Rua Augusta", [&](frmEndereco& w) {
        rotulo = w.lbEndereco->text();
        QTest::keyClicks(w.txNumero, "77");
        w.txComplemento->setText("APTO 12");
        w.Command1->click();
    });
    EXPECT_EQ(rotulo, "Endereço: Rua Augusta");
    EXPECT_EQ(r.numero, "77");
    EXPECT_EQ(r.complemento, "APTO 12");

    QString selecionado;
    r = pergunta("Avenida Paulista", [&](frmEndereco& w) {
        rotulo = w.lbEndereco->text();
        // The remembered number comes up selected, so typing would replace it; Return in the other
        // box accepts both texts unchanged.
        selecionado = w.txNumero->selectedText();
        QTest::keyClick(w.txComplemento, Qt::Key_Return);
    });
    EXPECT_EQ(rotulo, "Endereço: Avenida Paulista");
    EXPECT_EQ(selecionado, "77");
    EXPECT_EQ(r.numero, "77");
    EXPECT_EQ(r.complemento, "APTO 12");
}

TEST_F(FrmEnderecoTest, EscAndTheCloseBoxGiveEmptyTextsAndAnEmptyNextPrompt) {
    for (const bool esc : {true, false}) {
        Digitado r = pergunta("Rua Augusta", [&](frmEndereco& w) {
            w.txNumero->setText("77");
            w.txComplemento->setText("APTO 12");
            if (esc)
                QTest::keyClick(w.txNumero, Qt::Key_Escape);
            else
                w.close();
        });
        EXPECT_EQ(r.numero, "") << esc;
        EXPECT_EQ(r.complemento, "") << esc;
        // Starts as "x" so that the empty result proves the action ran and read the box.
        QString numero = "x";
        r = pergunta("Rua Augusta", [&](frmEndereco& w) {
            numero = w.txNumero->text();
            QTest::keyClick(w.txNumero, Qt::Key_Enter);
        });
        EXPECT_EQ(numero, "") << esc;
        EXPECT_EQ(r.numero, "") << esc;
    }
}

TEST_F(FrmEnderecoTest, TheCompanySettingsLookupAsksForTheNumber) {
    frm_config_empresa& cfg = Janelas::obter<frm_config_empresa>();
    QLineEdit* cep = cfg.findChild<QLineEdit*>("txCep");
    ASSERT_NE(cep, nullptr);
    cep->setText("01310100");
    // Answers the question that the lookup raises once Return is pressed in the postcode box.
    p_.respostas.enqueue(Resposta::Yes);
    QString rotulo;
    naJanelaModal([&](QWidget* m) {
        auto* w = qobject_cast<frmEndereco*>(m);
        ASSERT_NE(w, nullptr);
        rotulo = w->lbEndereco->text();
        w->txNumero->setText("1000");
        w->txComplemento->setText("CONJ 12");
        w->Command1->click();
    });
    QTest::keyClick(cep, Qt::Key_Return);
    EXPECT_EQ(rotulo, "Endereço: Avenida Paulista");
    // Street, number and complement are joined in a single box: a comma before the number, a space
    // before the complement.
    EXPECT_EQ(cfg.findChild<QLineEdit*>("TxEndereco")->text(), "Avenida Paulista, 1000 CONJ 12");
    EXPECT_EQ(cfg.findChild<QLineEdit*>("txbairro")->text(), "Bela Vista");
    instalarFonteConfiguracoes(nullptr);
}

}  // namespace
