// The risk panels as the program reaches them: the header's "Risco" items and the title
// window's "Risco deste Cliente" and "Risco deste Sacado". With QUELVAR_CAPTURAS naming a
// folder, both panels are saved there as pictures once filled.
#include "frmRiscoCliente.h"
#include "frmRiscoSacado.h"
#include "frm_titulos.h"
#include "programa_teste.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kAlfaPaineis = 1;
constexpr qint64 kDeltaPaineis = 1;  // sacados_id of MERCADO DELTA LTDA
constexpr qint64 kDocDeltaPaineis = 113579246000101LL;

class PaineisRiscoProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "DELETE FROM operacao");
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, bruto, data_2) VALUES (?, 1, 4550, ?)",
                            {kAlfaPaineis, hoje().addDays(-40)});
        const qint64 op = db::ultimoId(strConn());
        // Titles of the client ALFA on MERCADO DELTA over several months, some settled or overdue.
        const struct {
            int esp;
            double valor;
            int dias, baixado;
        } titulos[] = {{2, 1200, 12, 0}, {2, 800, 45, 0}, {1, 250, -3, 0}, {2, 900, -35, 1},
                       {1, 300, -60, 1}, {3, 400, 80, 0}, {2, 700, 150, 0}};
        for (const auto& t : titulos)
            db::executarComando(strConn(),
                                "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, cnpj_cpf, "
                                "operacao_id, cli_id) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)",
                                {t.esp, t.valor, hoje().addDays(t.dias), t.baixado,
                                 t.baixado ? QVariant(hoje().addDays(t.dias)) : QVariant(QMetaType(QMetaType::QDate)),
                                 kDocDeltaPaineis, op, kAlfaPaineis});
        titulo_ = db::ultimoId(strConn());
    }
    qint64 titulo_ = 0;
};

}  // namespace

TEST_F(PaineisRiscoProgramaTest, TheMenuOpensBothPanels) {
    // No current client: the client panel opens empty.
    auto* vazio = abrePeloMenu<frmRiscoCliente>(QStringLiteral("mnuriscClie"));
    ASSERT_NE(vazio, nullptr);
    EXPECT_EQ(vazio->ClienteAtual, 0);
    EXPECT_EQ(vazio->vg1->rowCount(), 0);
    vazio->close();
    processa();

    IDR_CLIENTE = kAlfaPaineis;
    auto* c = abrePeloMenu<frmRiscoCliente>(QStringLiteral("mnuriscClie"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClienteAtual, kAlfaPaineis);
    EXPECT_EQ(c->txCLIENTE->currentText(), "COMERCIAL ALFA LTDA");
    ASSERT_EQ(c->vg1->rowCount(), 19);
    EXPECT_EQ(c->vg1->item(6, 1)->text(), "R$ 3.100,00");  // 1.200 + 800 + 400 + 700 to fall due
    captura(c, "risco_cliente.png");

    auto* s = abrePeloMenu<frmRiscoSacado>(QStringLiteral("mnuriscSacado"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cb_sacado->count(), 4);  // "Todos" and the three drawees
    EXPECT_EQ(s->vg1->rowCount(), 0);
    emit s->cb_sacado->activated(s->cb_sacado->findText("MERCADO DELTA LTDA"));
    EXPECT_EQ(s->SacadoAtual, kDeltaPaineis);
    EXPECT_EQ(s->vg1->rowCount(), 20);
    captura(s, "risco_sacado.png");
}

TEST_F(PaineisRiscoProgramaTest, TheTitleWindowOpensThePanelsOnItsClientAndDrawee) {
    RegistroAlvos::chamar(QStringLiteral("frm_titulos.CarregaTit"), {QVariant::fromValue<qlonglong>(titulo_)});
    auto* t = qobject_cast<frm_titulos*>(RegistroAlvos::janela(QStringLiteral("frm_titulos")));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->mnuriscoclie->isEnabled());
    ASSERT_TRUE(t->mnuriscosacado->isEnabled());

    t->mnuriscoclie->trigger();
    processa();
    ASSERT_TRUE(Janelas::carregada<frmRiscoCliente>());
    frmRiscoCliente& c = Janelas::obter<frmRiscoCliente>();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.ClienteAtual, kAlfaPaineis);

    t->mnuriscosacado->trigger();
    processa();
    ASSERT_TRUE(Janelas::carregada<frmRiscoSacado>());
    frmRiscoSacado& s = Janelas::obter<frmRiscoSacado>();
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.SacadoAtual, kDeltaPaineis);
    EXPECT_EQ(s.cb_sacado->currentText(), "MERCADO DELTA LTDA");
    // Opened from a title: the name in the combo, no list.
    EXPECT_EQ(s.cb_sacado->count(), 0);
}
