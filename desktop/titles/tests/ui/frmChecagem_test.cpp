// The checking window: its menu target, the load, the search with its checklist columns
// and total, the client lookup, the double-click, the list keys, the sort options, the
// resize rule, and the report chooser's opening rule and title-state text.
#include "frmChecagem.h"

#include "../transferencia_teste.h"
#include "abridor_falso.h"
#include "alvos.h"
#include "busca_titulos.h"
#include "frmChecagemAux.h"
#include "grade_textos.h"
#include "instala_gerenciador_titulos.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "seletores_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kAlvoFrmChecagem = QStringLiteral("frmChecagem");

class ChecagemTitulosJanelaTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaGerenciadorTitulos();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As the menu item does it.
    static frmChecagem& abre() {
        auto* w = qobject_cast<frmChecagem*>(RegistroAlvos::janela(kAlvoFrmChecagem));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    static void seleciona(frmChecagem& w, int linha) {
        w.vg1->selectRow(linha);
        w.vg1->setCurrentIndex(w.vg1->model()->index(linha, 0));
    }
};

TEST_F(ChecagemTitulosJanelaTest, BuscaPreencheChecklistETotal) {
    EXPECT_TRUE(RegistroAlvos::disponivel(kAlvoFrmChecagem));
    frmChecagem& w = abre();
    EXPECT_EQ(w.windowTitle(), "Checagem (Beta)");
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 0,00");
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_EQ(w.mnuRelat->shortcut(), QKeySequence(Qt::Key_F11));
    ASSERT_EQ(w.grade().colunas(), kColunasChecagem);
    EXPECT_EQ(w.grade().cabecalho(0), "NF");
    EXPECT_EQ(w.grade().chaveColuna(40), "41");
    EXPECT_TRUE(w.opcoesOrdem.front()->isChecked());
    EXPECT_TRUE(w.opDecrescente->isChecked());
    EXPECT_FALSE(w.cmdMais->isEnabled());

    executa("DELETE FROM checagem");
    executa("INSERT INTO checagem (digitacao_id, nota_fiscal_original, notificacao) VALUES (?, 1, 1)", {kCh10});
    w.ckfechado->setChecked(true);
    w.cbTipoDoc->setCurrentIndex(2);  // "Cheques"
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    executa("DELETE FROM checagem");
    // Closed cheques, latest due date first: CH-10 (900,00) and CH-2 (300,00).
    ASSERT_EQ(w.grade().linhas(), 2);
    EXPECT_EQ(w.grade().chave(0), kCh10);
    EXPECT_EQ(w.grade().chave(1), kCh2);
    EXPECT_EQ(w.vg1->model()->index(0, 6).data().toString(), "CH-10");
    EXPECT_EQ(w.grade().texto(0, 0), "Sim");
    EXPECT_EQ(w.grade().texto(0, 1), "Não");
    EXPECT_EQ(w.grade().texto(0, 5), "Sim");
    for (int c = 0; c < 6; ++c) EXPECT_EQ(w.grade().texto(1, c), "Não") << c;
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 1.200,00");
    EXPECT_TRUE(w.lbTempo->text().endsWith(" segs."));
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Títulos");
    EXPECT_TRUE(w.cmdBusca->isEnabled());
    // The statement, readable, with its values in it.
    const QString copiado = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copiado.contains("LEFT JOIN checagem ON")) << copiado.toStdString();
    EXPECT_TRUE(copiado.contains("digitacao.esp = 1 AND digitacao.fechado = '1' AND "));
    EXPECT_FALSE(copiado.contains('?'));
}

// Picks the first row the open picker lists for `nome`.
void escolheNoSeletor(const QString& nome) {
    QTimer::singleShot(0, [=] {
        auto* s = qobject_cast<JanelaBusca*>(QApplication::activeModalWidget());
        if (!s) return escolheNoSeletor(nome);
        s->CarregaClientes(nome);
        s->selecionaPrimeira();
        s->AbreCliente();
    });
}

TEST_F(ChecagemTitulosJanelaTest, EnterNoClienteAbreOSeletor) {
    frmChecagem& w = abre();
    const int antes = w.cbCliente->count();
    w.cbCliente->setFocus();
    w.cbCliente->setEditText("JOAO");
    escolheNoSeletor("JOAO");
    QTest::keyRelease(w.cbCliente->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(w.cbCliente->count(), antes + 1);
    EXPECT_EQ(w.cbCliente->currentIndex(), antes);
    EXPECT_EQ(w.cbCliente->currentText(), "JOAO DA SILVA");
    EXPECT_EQ(w.filtros().cli_id, 3);
    EXPECT_EQ(w.focusWidget(), w.cmdBusca);
    // F2 is the manager's key, not this one's.
    escolheNoSeletor("JOAO");
    QTest::keyRelease(w.cbCliente->lineEdit(), Qt::Key_F2);
    EXPECT_EQ(w.cbCliente->count(), antes + 1);
    QTest::keyRelease(w.cbCliente->lineEdit(), Qt::Key_Return);  // closes the pending picker
}

TEST_F(ChecagemTitulosJanelaTest, DuploCliqueAbreOTitulo) {
    QList<qint64> carregados;
    RegistroAlvos::registrar(QStringLiteral("frm_titulos.CarregaTit"),
                             [&](const QVariantList& a) { carregados << a.value(0).toLongLong(); });
    QWidget titulos;
    RegistroAlvos::registrarJanela(QStringLiteral("frm_titulos"), [&] { return static_cast<QObject*>(&titulos); });
    frmChecagem& w = abre();
    w.AbreTIT();  // no row selected: nothing
    EXPECT_TRUE(carregados.isEmpty());
    w.txDigitacao_id->setText(QString::number(kGrande9));
    w.cmdBusca_Click();
    ASSERT_EQ(w.grade().linhas(), 1);
    seleciona(w, 0);
    emit w.vg1->doubleClicked(w.vg1->model()->index(0, 4));
    EXPECT_EQ(carregados, QList<qint64>{kGrande9});
    EXPECT_TRUE(titulos.isVisible());
}

TEST_F(ChecagemTitulosJanelaTest, TeclasDaLista) {
    AbridorFalso abridor;
    PastasTeste pastas;
    frmChecagem& w = abre();
    w.cmdBusca_Click();
    ASSERT_GT(w.grade().linhas(), 2);
    const QString total = w.lbTOT->text().mid(QStringLiteral("Total em títulos: ").size());

    prompter_.entradas.enqueue(QStringLiteral("8"));
    QTest::keyClick(w.vg1, Qt::Key_F10);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Total da coluna: " + total);
    EXPECT_EQ(prompter_.perguntasEntrada,
              QStringList{QStringLiteral("Digite a coluna para somar %1 linhas ").arg(w.grade().linhas())});

    // Column 1 holds no amounts: the sum is zero, and a cancelled one shows it again.
    prompter_.mensagens.clear();
    prompter_.entradas.enqueue(QStringLiteral("1"));
    prompter_.entradas.enqueue(std::nullopt);
    QTest::keyClick(w.txDocto, Qt::Key_F10);
    QTest::keyClick(w.txDocto, Qt::Key_F10);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Total da coluna: R$ 0,00");
    EXPECT_EQ(prompter_.mensagens[1].texto, "Total da coluna: R$ 0,00");

    QTest::keyClick(w.vg1, Qt::Key_F12);
    ASSERT_EQ(abridor.impressos.size(), 1);
    QFile f(abridor.impressos.front());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(pagina.contains(">NOTIF<"));
    EXPECT_FALSE(pagina.contains(">Titulo<"));  // only the six checklist columns

    // Esc closes the window, which is then unloaded: gone, not only hidden.
    const QPointer<frmChecagem> janela = &w;
    QTest::keyClick(w.txDocto, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(janela.isNull());
}

TEST_F(ChecagemTitulosJanelaTest, OrdemEsvaziaEChooser) {
    frmChecagem& w = abre();
    w.cmdBusca_Click();
    ASSERT_GT(w.grade().linhas(), 0);
    const QString total = w.lbTOT->text();
    auto* cliente = w.findChild<QRadioButton*>("opORDcliente_nome");
    ASSERT_NE(cliente, nullptr);
    QTest::mouseClick(cliente, Qt::LeftButton);
    EXPECT_EQ(w.grade().linhas(), 0);
    EXPECT_EQ(w.lbTOT->text(), total);
    int marcadas = 0;
    for (QRadioButton* r : w.opcoesOrdem) marcadas += r->isChecked();
    EXPECT_EQ(marcadas, 1);
    EXPECT_TRUE(cliente->isChecked());
    EXPECT_EQ(w.filtros().ordem, OrdemTitulos::NomeCliente);

    // Sorted by client name: only the client listing is on offer.
    {
        frmChecagemAux aux(w);
        EXPECT_FALSE(aux.Option1->isEnabled());
        EXPECT_TRUE(aux.Option3->isEnabled());
        EXPECT_TRUE(aux.Option3->isChecked());
        EXPECT_FALSE(aux.Option5->isEnabled());
        EXPECT_FALSE(aux.cmdPrint->isEnabled());  // the listings are not installed
    }
    // The listings, as stubs until they exist: each records what it was given.
    QVariantList recebido;
    for (const char* alvo : {kRelatChecagemVencimento, kRelatChecagemCliente, kRelatChecagemSacado})
        RegistroAlvos::registrar(QLatin1String(alvo), [&recebido, alvo](const QVariantList& a) {
            recebido = QVariantList{QString::fromLatin1(alvo)} + a;
        });

    // Sorted by value: no option fits; "Gerar Relatório" makes no listing and closes.
    auto* valor = w.findChild<QRadioButton*>("opORDValor");
    valor->click();
    {
        auto* aux = new frmChecagemAux(w);
        aux->show();
        for (QRadioButton* r : {aux->Option1, aux->Option3, aux->Option5}) {
            EXPECT_FALSE(r->isEnabled());
            EXPECT_FALSE(r->isChecked());
        }
        QTest::mouseClick(aux->cmdPrint, Qt::LeftButton);
        EXPECT_TRUE(recebido.isEmpty());
        EXPECT_FALSE(aux->isVisible());
        delete aux;
    }
    // Esc closes it without a listing.
    {
        w.findChild<QRadioButton*>("opORDsacado")->click();
        auto* aux = new frmChecagemAux(w);
        aux->show();
        EXPECT_TRUE(aux->Option5->isChecked());
        QTest::keyClick(aux, Qt::Key_Escape);
        EXPECT_FALSE(aux->isVisible());
        EXPECT_TRUE(recebido.isEmpty());
        delete aux;
    }

    // Due date, with the overdue and the not yet due boxes: the listing gets their text.
    w.opcoesOrdem.front()->click();
    w.ckvenc->click();
    w.ckavenc->click();
    auto* aux = new frmChecagemAux(w);
    EXPECT_TRUE(aux->Option1->isChecked());
    ASSERT_TRUE(aux->cmdPrint->isEnabled());
    QTest::mouseClick(aux->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(recebido, (QVariantList{QString::fromLatin1(kRelatChecagemVencimento), " Títulos vencidos Títulos a Vencer"}));
    EXPECT_FALSE(aux->isVisible());
}

TEST_F(ChecagemTitulosJanelaTest, Redimensionamento) {
    frmChecagem& w = abre();
    // 12000 twips wide: the grid 11625.
    w.resize(800 - (w.frameGeometry().width() - w.width()), 700);
    processa();
    ASSERT_EQ(w.frameGeometry().width(), 800);
    EXPECT_EQ(w.vg1->width(), 775);
    EXPECT_EQ(w.lbTOT->y(), w.vg1->y() + w.vg1->height() + 7);
    // Too low for any grid: it keeps a height of zero.
    w.resize(w.width(), 300);
    processa();
    EXPECT_EQ(w.vg1->height(), 0);
}

}  // namespace
