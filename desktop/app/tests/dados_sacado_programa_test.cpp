// "Dados do Sacado" as the program reaches it: Shift, Ctrl or Alt with Enter in the
// worksheet's entry line, once that Enter was handled, shows the panel modally and empty;
// the drawee's document typed there loads his figures. With QUELVAR_CAPTURAS naming a
// folder, the filled panel is saved there as a picture.
#include "../../operations/tests/ui/digita_operacao.h"
#include "frmPlanConf.h"
#include "programa_teste.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kDocDeltaDados = 113579246000101LL;  // MERCADO DELTA LTDA

class DadosSacadoProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, bruto, data_2) VALUES (1, 1, 0, ?)",
                            {hoje().addDays(-40)});
        const qint64 op = db::ultimoId(strConn());
        const struct {
            int esp;
            double valor;
            int dias, baixado;
        } titulos[] = {{2, 1200, 12, 0}, {2, 800, 45, 0}, {1, 250, -3, 0}, {2, 900, -35, 1}, {1, 300, -2, 1},
                       {3, 400, 80, 0}};
        for (const auto& t : titulos)
            db::executarComando(strConn(),
                                "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, cnpj_cpf, "
                                "operacao_id, cli_id) VALUES (?, ?, ?, ?, ?, 1, ?, ?, 1)",
                                {t.esp, t.valor, hoje().addDays(t.dias), t.baixado,
                                 t.baixado ? QVariant(hoje().addDays(t.dias)) : QVariant(QMetaType(QMetaType::QDate)),
                                 kDocDeltaDados, op});
    }
    frm_tit_planilhamento& abrePlanilhaDados() {
        prompter_.respostas.enqueue(Resposta::No);
        ExecutaItemMenu(QStringLiteral("mnunovaOper"));
        processa();
        frm_tit_planilhamento& f = Janelas::obter<frm_tit_planilhamento>();
        EXPECT_TRUE(f.isVisible());
        ativa(&f);
        prompter_.mensagens.clear();  // the worksheet's question about the client
        return f;
    }
    // What the modal window looked like while it was up; it is then closed with Esc.
    struct Visto {
        bool aberto = false, modal = false, vazio = false;
        QString sacado, aVencer, primeira;
    };
    // Presses Enter with `mods` in `caixa`; when a modal window comes up, types `documento`
    // into the panel, then closes it with Esc.
    Visto enterCom(QLineEdit* caixa, Qt::KeyboardModifiers mods, const QString& documento = {},
                   const char* foto = nullptr) {
        Visto v;
        // Watches until the panel comes up: the Enter's own handling may run events first.
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* p = qobject_cast<frmPlanConf*>(QApplication::activeModalWidget());
            if (!p || v.aberto) return;
            v.aberto = true;
            v.modal = p->isModal();
            v.vazio = p->txcnpj_cpf->text().isEmpty() && p->txsacado->text().isEmpty() &&
                      p->txAVNtot->text() == u"R$ 0,00" && p->lbPrimeiraOP->text() == u"00/00/0000";
            if (!documento.isEmpty()) {
                p->txcnpj_cpf->setFocus();
                QTest::keyClicks(p->txcnpj_cpf, documento);
                QTest::keyClick(p->txcnpj_cpf, Qt::Key_Return);
                v.sacado = p->txsacado->text();
                v.aVencer = p->txAVNtot->text();
                v.primeira = p->lbPrimeiraOP->text();
                if (foto) captura(p, foto);
            }
            QTest::keyClick(p->txcnpj_cpf, Qt::Key_Escape);
        });
        vigia.start();
        QTest::keyClick(caixa, Qt::Key_Return, mods);
        processa();
        return v;
    }
};

}  // namespace

TEST_F(DadosSacadoProgramaTest, ShiftEnterInTheWorksheetOpensThePanelModally) {
    frm_tit_planilhamento& f = abrePlanilhaDados();
    f.txVencto->setFocus();
    QTest::keyClicks(f.txVencto, ddmmaaaa(QDate(2026, 4, 6)));
    const Visto v = enterCom(f.txVencto, Qt::ShiftModifier, QStringLiteral("13579246000101"), "dados_do_sacado.png");
    ASSERT_TRUE(v.aberto);
    EXPECT_TRUE(v.modal);
    EXPECT_TRUE(v.vazio);
    EXPECT_EQ(v.sacado, "MERCADO DELTA LTDA");
    EXPECT_EQ(v.aVencer, "R$ 2.400,00");  // 1.200 + 800 + 400
    EXPECT_EQ(v.primeira, "20/01/2026");
    // The Enter was handled first: the due date is in the row, the value box is next.
    EXPECT_EQ(f.modelo().vg1().celula(1, coluna::venc), "06/04/2026");
    EXPECT_FALSE(Janelas::carregada<frmPlanConf>());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(DadosSacadoProgramaTest, OnlyAnEnterWithAModifierThatWentToItsEndOpensIt) {
    frm_tit_planilhamento& f = abrePlanilhaDados();
    const struct {
        const char* caso;
        QLineEdit* caixa;
        const char* texto;
        Qt::KeyboardModifiers mods;
        bool abre;
    } casos[] = {
        {"a due date with Ctrl", f.txVencto, "06042026", Qt::ControlModifier, true},
        {"a value with Alt", f.txvalor, "100", Qt::AltModifier, true},
        {"a due date without a modifier", f.txVencto, "07042026", Qt::NoModifier, false},
        {"a value without a modifier", f.txvalor, "100", Qt::NoModifier, false},
        {"a due date before the base date", f.txVencto, "27022026", Qt::ShiftModifier, false},
        {"a due date that is no date", f.txVencto, "1", Qt::ShiftModifier, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.caixa->setFocus();
        c.caixa->selectAll();
        QTest::keyClicks(c.caixa, QLatin1String(c.texto));
        EXPECT_EQ(enterCom(c.caixa, c.mods).aberto, c.abre);
        EXPECT_FALSE(Janelas::carregada<frmPlanConf>());
    }
}

TEST_F(DadosSacadoProgramaTest, InCnpjModeAValidDocumentLoadsTheWorksheetsPanelInstead) {
    frm_tit_planilhamento& f = abrePlanilhaDados();
    QTest::keyClick(&f, Qt::Key_F4);
    ASSERT_TRUE(f.ck_modoCNPJ->isChecked());
    f.txVencto->setFocus();
    QTest::keyClicks(f.txVencto, ddmmaaaa(QDate(2026, 4, 6)));
    QTest::keyClick(f.txVencto, Qt::Key_Return);
    QTest::keyClicks(f.txvalor, "500");
    QTest::keyClick(f.txvalor, Qt::Key_Return);
    ASSERT_EQ(focoAtual(), f.txCNPJ);

    // Not a document: nothing is written and the Enter goes on to the panel.
    QTest::keyClicks(f.txCNPJ, "11111111112");
    EXPECT_TRUE(enterCom(f.txCNPJ, Qt::ShiftModifier).aberto);
    EXPECT_EQ(f.SSTab1->currentIndex(), 0);

    f.txCNPJ->setFocus();
    f.txCNPJ->selectAll();
    QTest::keyClicks(f.txCNPJ, "13579246000101");
    EXPECT_FALSE(enterCom(f.txCNPJ, Qt::ShiftModifier).aberto);
    EXPECT_EQ(f.SSTab1->currentIndex(), 1);
    EXPECT_EQ(f.txsacado->text(), "MERCADO DELTA LTDA");
}
