// The priced-titles list: filled through its target, a choice writes the row's key
// into title entry's order field.
#include "frm_tit_digitacao_tits.h"

#include "resumo_janelas.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace quelvar::teste_lista {

// Stands for title entry: only its order field.
class frm_tit_digitacao : public QWidget {
    Q_OBJECT
public:
    frm_tit_digitacao() {
        txordem = new QLineEdit(this);
        txordem->setObjectName(QStringLiteral("txordem"));
    }
    QLineEdit* txordem;
};

}  // namespace quelvar::teste_lista

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmTitDigitacaoTitsTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the inserts below would run on a half-prepared fixture.
        if (HasFatalFailure()) return;
        ordem_ = Janelas::obter<teste_lista::frm_tit_digitacao>().txordem;
        ordem_->setText(QStringLiteral("antes"));
        operacaoComPlanilha(500, 0);
        // Detail rows hang on the worksheet, not on the operation, so the worksheet id behind
        // operation 500 is read back before they are inserted.
        const qint64 planilha = valor("SELECT planilha_id FROM operacao WHERE operacao_id = 500").toLongLong();
        const struct {
            int seq;
            QDate venc;
            double valor;
            int prazo;
        } linhas[] = {{2, QDate(2026, 4, 1), 700, 30}, {1, QDate(2026, 5, 2), 1234.5, 61}, {7, QDate(2026, 3, 20), 9, 18}};
        // Inserted as 2, 1, 7 while the list must show 1, 2, 7. Insertion order, or ascending
        // order of due date, value or term, would each give another list.
        for (const auto& l : linhas)
            db::executar(strConn(),
                         "INSERT INTO planilha_detalhada (planilha_id, sequecial, vencimento, valor, prazo) "
                         "VALUES (?, ?, ?, ?, ?)",
                         {planilha, l.seq, l.venc, l.valor, l.prazo});
        operacaoComPlanilha(501, 0);  // no rows
    }
    // The target fills the list before the window is fetched and shown. EXPECT is used because the
    // fatal ASSERT form needs a function returning void, and this one returns a reference.
    frm_tit_digitacao_tits& lista(qint64 operacao) {
        EXPECT_TRUE(RegistroAlvos::chamar("frm_tit_digitacao_tits.CarregaPlanilhaSequencial", {operacao}));
        frm_tit_digitacao_tits& l = Janelas::obter<frm_tit_digitacao_tits>();
        l.show();
        return l;
    }
    QLineEdit* ordem_ = nullptr;
};

TEST_F(FrmTitDigitacaoTitsTest, ListaEmOrdemEPrimeiraSelecionada) {
    frm_tit_digitacao_tits& l = lista(500);
    EXPECT_EQ(l.windowTitle(), "Titulos Planilhados");
    QStringList cabecalhos;
    for (int c = 0; c < l.vg1->columnCount(); ++c) cabecalhos << l.vg1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(cabecalhos, (QStringList{"nº", "Venc", "Valor", "Prazo"}));
    ASSERT_EQ(l.vg1->rowCount(), 3);
    const QStringList esperado[] = {{"1", "02/05/2026", "R$ 1.234,50", "61"},
                                    {"2", "01/04/2026", "R$ 700,00", "30"},
                                    {"7", "20/03/2026", "R$ 9,00", "18"}};
    for (int i = 0; i < 3; ++i) {
        QStringList linha;
        for (int c = 0; c < 4; ++c) linha << l.vg1->item(i, c)->text();
        EXPECT_EQ(linha, esperado[i]);
    }
    EXPECT_EQ(l.vg1->currentRow(), 0);
    EXPECT_TRUE(l.vg1->horizontalHeader()->stretchLastSection());
}

TEST_F(FrmTitDigitacaoTitsTest, EscolhaEscreveASequencia) {
    const struct {
        const char* nome;
        int linha;
        bool duploClique;
        const char* ordem;
    } casos[] = {{"Enter na terceira", 2, false, "7"}, {"duplo clique na primeira", 0, true, "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Reset for each case, so the second cannot pass on text left by the first.
        ordem_->setText("antes");
        frm_tit_digitacao_tits& l = lista(500);
        // Row index 2 holds sequence 7, so a choice that wrote the row's position instead of its
        // key would give 2 or 3 and fail.
        l.vg1->setCurrentCell(c.linha, 1);
        if (c.duploClique) {
            const QRect r = l.vg1->visualItemRect(l.vg1->item(c.linha, 1));
            // A real double-click begins with a single click, which must not by itself disturb the
            // choice that follows.
            QTest::mouseClick(l.vg1->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(l.vg1->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            QTest::keyClick(l.vg1, Qt::Key_Return);
        }
        EXPECT_EQ(ordem_->text(), QString::fromLatin1(c.ordem));
        EXPECT_FALSE(l.isVisible());
        // Pending events run first, so that an unload merely waiting in the queue would show up in
        // the next check.
        processa();
        EXPECT_TRUE(Janelas::carregada<frm_tit_digitacao_tits>());  // hidden, not unloaded
    }
}

TEST_F(FrmTitDigitacaoTitsTest, VaziaOuEscNaoTocamNaOrdem) {
    frm_tit_digitacao_tits& vazia = lista(501);
    EXPECT_EQ(vazia.vg1->rowCount(), 0);
    // With no row to choose, Enter still closes the list, and the order field must keep "antes".
    QTest::keyClick(vazia.vg1, Qt::Key_Return);
    EXPECT_FALSE(vazia.isVisible());
    EXPECT_EQ(ordem_->text(), "antes");

    frm_tit_digitacao_tits& l = lista(500);
    EXPECT_EQ(l.vg1->rowCount(), 3);  // refilled by the next call
    // Esc differs from a choice: the window is unloaded, not just hidden, once pending events have
    // run.
    QTest::keyClick(l.vg1, Qt::Key_Escape);
    EXPECT_FALSE(l.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_tit_digitacao_tits>());
    EXPECT_EQ(ordem_->text(), "antes");
}

}  // namespace

#include "frm_tit_digitacao_tits_test.moc"
