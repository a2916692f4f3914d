// The checking window as the program reaches it: the header's "Checagem (Beta)", a
// search over titles with and without a checklist, the report chooser from F11, the
// grid's popup menu with Esc, and the real title window from a double-click.
// With QUELVAR_CAPTURAS set, the window and the chooser are saved there as PNG files.
#include "frmChecagem.h"
#include "frmChecagemAux.h"
#include "frm_titulos.h"
#include "grade_textos.h"
#include "programa_teste.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class ChecagemProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        executa("DELETE FROM checagem");
        executa("DELETE FROM digitacao");
        executa("DELETE FROM operacao");
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (1, 2, '2026-02-10', 1), "
                "(2, 1, '2026-02-20', 1)");
        // Beta's titles and one of Alfa's; two with a checklist.
        executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento, "
                "mora, fechado, baixado) VALUES "
                "(1, 1, 2, 113579246000101, 2, 'NF-1001/1', 1500.00, '2026-02-25', 3, 1, 0), "
                "(2, 1, 2, 113579246000101, 2, 'NF-1001/2', 1500.00, '2026-03-25', 3, 1, 0), "
                "(3, 1, 2, 124681357000140, 1, 'CH-000451', 820.35, '2026-04-10', 3, 1, 0), "
                "(4, 2, 1, 198765432100, 3, 'NF-77', 2310.90, '2026-05-05', 2, 1, 0), "
                "(5, 2, 1, 124681357000140, 2, 'DP-9/1', 12345.67, '2026-06-30', 2, 1, 0)");
        executa("INSERT INTO checagem (digitacao_id, nota_fiscal_original, nota_fiscal_xerox, canhoto_original, "
                "porte_documento, restritivo, notificacao) VALUES (1, 1, 1, 1, 1, 1, 1), (3, 1, 0, 1, 0, 0, 0)");
    }
    void TearDown() override {
        try {
            executa("DELETE FROM checagem");
            executa("DELETE FROM digitacao");
            executa("DELETE FROM operacao");
        } catch (...) {
        }
        ProgramaTeste::TearDown();
    }
    static void executa(const char* sql) { db::executar(strConn(), QString::fromUtf8(sql)); }

    // Saves the window as the screen shows it, when captures are asked for.
    static void captura(QWidget* w, const char* nome) {
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (pasta.isEmpty()) return;
        QDir().mkpath(pasta);
        EXPECT_TRUE(w->grab().save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png")));
    }
};

TEST_F(ChecagemProgramaTest, DoMenuAteOTituloEAEscolhaDoRelatorio) {
    ASSERT_TRUE(ItemHabilitado(QStringLiteral("mnuCheck")));
    frmChecagem* w = abrePeloMenu<frmChecagem>(QStringLiteral("mnuCheck"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Checagem (Beta)");
    ativa(w);

    clica(w->cmdBusca);
    ASSERT_EQ(w->grade().linhas(), 5);
    // Latest due date first.
    EXPECT_EQ(w->grade().chave(0), 5);
    EXPECT_EQ(w->grade().chave(4), 1);
    EXPECT_EQ(w->grade().texto(4, 0), "Sim");
    EXPECT_EQ(w->grade().texto(4, 5), "Sim");
    EXPECT_EQ(w->grade().texto(2, 0), "Sim");
    EXPECT_EQ(w->grade().texto(2, 1), "Não");
    EXPECT_EQ(w->grade().texto(0, 0), "Não");
    EXPECT_EQ(w->grade().texto(0, 10), "COMERCIAL ALFA LTDA");
    EXPECT_EQ(w->lbTOT->text(), "Total em títulos: R$ 18.476,92");
    // Every header reads whole after the columns were fitted to the rows.
    for (int c = 0; c < w->grade().colunas(); ++c)
        EXPECT_GE(w->vg1->columnWidth(c),
                  w->vg1->horizontalHeader()->fontMetrics().horizontalAdvance(w->grade().cabecalho(c)))
            << c;
    captura(w, "checagem");
    w->SSTab1->setCurrentIndex(1);
    captura(w, "checagem_opcoes");
    w->SSTab1->setCurrentIndex(0);

    // F11: the chooser, sorted by due date; once open, F11 only brings it forward.
    ativa(w);
    QTest::keyClick(w->txDocto, Qt::Key_F11);
    processa();
    QList<frmChecagemAux*> escolhas = w->findChildren<frmChecagemAux*>();
    ASSERT_EQ(escolhas.size(), 1);
    frmChecagemAux* escolha = escolhas.front();
    EXPECT_TRUE(escolha->isVisible());
    EXPECT_TRUE(escolha->Option1->isChecked());
    EXPECT_FALSE(escolha->Option3->isEnabled());
    // The checking listings are installed.
    EXPECT_TRUE(escolha->cmdPrint->isEnabled());
    captura(escolha, "checagem_escolha");
    ativa(w);
    QTest::keyClick(w->txDocto, Qt::Key_F11);
    processa();
    EXPECT_EQ(w->findChildren<frmChecagemAux*>().size(), 1);
    QTest::keyClick(escolha, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(w->findChildren<frmChecagemAux*>().isEmpty());
    EXPECT_TRUE(w->isVisible());

    // The grid's popup menu: Esc closes it, not the window.
    ativa(w);
    w->vg1->selectRow(2);
    w->vg1->setCurrentIndex(w->vg1->model()->index(2, 0));
    emit w->vg1->customContextMenuRequested(QPoint(40, 20));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(menu->title(), "Arquivo");
    EXPECT_EQ(menu->defaultAction(), w->mnuRelat);
    QTest::keyClick(menu, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(w->isVisible());

    w->ckvenc->click();
    EXPECT_EQ(w->grade().linhas(), 0);
    // Overdue on 02/03/2026: the first title alone. The double-click opens the program's
    // own title window on it.
    clica(w->cmdBusca);
    ASSERT_EQ(w->grade().linhas(), 1);
    const QRect r = w->vg1->visualRect(w->vg1->model()->index(0, 6));
    QTest::mouseClick(w->vg1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w->vg1->viewport(), Qt::LeftButton, {}, r.center());
    processa();
    ASSERT_TRUE(Janelas::carregada<frm_titulos>());
    frm_titulos& t = Janelas::obter<frm_titulos>();
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(t.txdigitacao_id->text(), "1");
    EXPECT_EQ(t.txdocto->text(), "NF-1001/1");
}

// Each checking listing from its option of the chooser, on the grid in the order that
// enables it: the page written from the installed template and handed to the opener.
TEST_F(ChecagemProgramaTest, EscolhaImprimeAsListagens) {
    frmChecagem* w = abrePeloMenu<frmChecagem>(QStringLiteral("mnuCheck"));
    ASSERT_NE(w, nullptr);
    const struct {
        const char* ordem;
        const char* titulo;  // the template's own heading
        const char* valor;
    } casos[] = {
        {"opORDVencimento", "Checagem: t\xedtulos por vencimento", "<b>R$</b> <b>18.476,92</b>"},
        {"opORDcliente_nome", "Checagem: risco por cliente detalhado", "<b>R$</b> <b>18.476,92</b>"},
        {"opORDsacado", "Checagem: risco por sacado detalhado", "R$ <b>18.476,92</b>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        abridor_.abertos.clear();
        w->findChild<QRadioButton*>(QLatin1String(c.ordem))->click();
        ativa(w);
        clica(w->cmdBusca);
        ASSERT_EQ(w->grade().linhas(), 5);
        ativa(w);
        QTest::keyClick(w->txDocto, Qt::Key_F11);
        processa();
        const QList<frmChecagemAux*> escolhas = w->findChildren<frmChecagemAux*>();
        ASSERT_EQ(escolhas.size(), 1);
        ASSERT_TRUE(escolhas.front()->cmdPrint->isEnabled());
        QTest::mouseClick(escolhas.front()->cmdPrint, Qt::LeftButton);
        processa();
        ASSERT_EQ(abridor_.abertos.size(), 1);
        QFile f(abridor_.abertos[0].caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pagina = f.readAll();
        EXPECT_TRUE(pagina.contains(c.titulo));
        EXPECT_TRUE(pagina.contains(c.valor)) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains("NF-1001/1"));
        EXPECT_FALSE(pagina.contains("<#")) << pagina.toStdString();
        EXPECT_TRUE(w->findChildren<frmChecagemAux*>().isEmpty());
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace
