// The document picker: a search by document number and the choice its callers read.
#include "frm_titulos_aux.h"

#include "resumo_janelas.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Stores three title rows, two of them sharing the number 777, and keeps their ids so that a
// choice is checked by key and not by the text shown.
class FrmTitulosAuxTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the inserts would still run.
        if (HasFatalFailure()) return;
        for (const char* docto : {"777", "778", "777"}) {
            db::executar(strConn(),
                         "INSERT INTO digitacao (operacao_id, cli_id, docto, vencimento, valor) VALUES (1, 2, ?, ?, 10)",
                         {QString::fromLatin1(docto), QDate(2026, 4, 1)});
            // Read right after each insert, so ids_ follows insertion order: ids_[0] and ids_[2]
            // are the 777 rows, ids_[1] is 778.
            ids_.append(db::ultimoId(strConn()));
        }
    }
    QList<qint64> ids_;
};

TEST_F(FrmTitulosAuxTest, ProcuraEEscolhe) {
    int achados = 0;
    // Queued before EscolheDocumento, which blocks while the picker is open; the zero timer then
    // fires inside the picker's event loop.
    naJanelaModal([&](QWidget* w) {
        auto* f = qobject_cast<frm_titulos_aux*>(w);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Selecione o documento");
        f->txDocto->setText("777");
        f->cmdProcura->click();
        achados = f->lsResultados->count();
        // Row 1 is the second 777 found, hence ids_[2] below.
        f->lsResultados->setCurrentRow(1);
        QTest::keyClick(f->lsResultados, Qt::Key_Return);
    });
    EXPECT_EQ(EscolheDocumento(), ids_[2]);
    EXPECT_EQ(achados, 2);
    EXPECT_FALSE(Janelas::carregada<frm_titulos_aux>());
}

TEST_F(FrmTitulosAuxTest, EscOuNadaAchadoNaoEscolhe) {
    naJanelaModal([](QWidget* w) {
        auto* f = qobject_cast<frm_titulos_aux*>(w);
        f->txDocto->setText("777");
        QTest::keyClick(f->txDocto, Qt::Key_Return);  // Enter searches too
        EXPECT_EQ(f->lsResultados->count(), 2);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    EXPECT_EQ(EscolheDocumento(), 0);
    naJanelaModal([](QWidget* w) {
        auto* f = qobject_cast<frm_titulos_aux*>(w);
        f->txDocto->setText("999");
        f->cmdProcura->click();
        EXPECT_EQ(f->lsResultados->count(), 0);
        QTest::keyClick(f->lsResultados, Qt::Key_Return);  // nothing to choose: stays
        EXPECT_TRUE(f->isVisible());
        // Return left the picker open, and EscolheDocumento comes back only once it closes.
        f->close();
    });
    EXPECT_EQ(EscolheDocumento(), 0);
}

}  // namespace
