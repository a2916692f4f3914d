// The title window: its loader as a target, every box in its format, the lists, the
// reload on activation, the simulators' keys, the document picker path and Esc.
#include "frm_titulos.h"

#include "../titulo_detalhe_teste.h"
#include "alvos.h"
#include "frm_titulos_aux.h"
#include "instala_titulos.h"
#include "janelas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kAlvo = QStringLiteral("frm_titulos");

class FrmTitulosTest : public TituloDetalheBanco {
protected:
    void SetUp() override {
        TituloDetalheBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTitulos();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TituloDetalheBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static frm_titulos& carrega(qint64 id = kTitulo) {
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvo + ".CarregaTit", {QVariant::fromValue<qlonglong>(id)}));
        return Janelas::obter<frm_titulos>();
    }
    static void ativa(QWidget* w) {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Runs `f` on the modal window that the next call opens.
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }
    static QStringList itens(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i) + "=" + c->itemData(i).toString();
        return r;
    }
};

TEST_F(FrmTitulosTest, LoadsEveryBoxInItsFormat) {
    frm_titulos& w = carrega();
    EXPECT_EQ(w.windowTitle(), "Titulo");
    const QList<std::pair<QLineEdit*, QString>> caixas = {
        {w.txdigitacao_id, "3000000001"},
        {w.txvalor, "R$ 1.234,56"},
        {w.txvencimento, "05/03/2026"},
        {w.txdocto, "NF-123/1"},
        {w.txbanco, "237"},
        {w.txagencia, "1234"},
        {w.txcmp, "018"},
        {w.txmora, "4,5"},
        // 1234,56 × 4,5 % / 30 × 5 days to the server's date.
        {w.txMoraValor, "R$ 9,26"},
        {w.txdesc_2, "12,5"},
        {w.txcustodia, "3,25"},
        {w.txcnpj_cpf, "13579246000101"},
        {w.txsacado, "MERCADO DELTA LTDA"},
        {w.txemissao, "20/02/2026"},
        {w.txcep, "01305000"},
        {w.txendereco_cob, "RUA AUGUSTA, 1200"},
        {w.txbairro, "CONSOLAÇÃO"},
        {w.txpraca_pagto, "SÃO PAULO"},
        {w.txuf, "SP"},
        {w.txobservacao, "ENTREGA PARCIAL"},
        {w.txnosso_numero, "00012345"},
        {w.txCNAB_obs, "PROTESTAR APÓS 5 DIAS"},
        {w.txcnc7, "Ausente"},
        {w.txTipoBaixa, "Não Baixado"},
        {w.txvencOrg, "27/02/2026"},
        {w.txdtbaixa, ""},
        {w.txdtTransf, "03/03/2026"},
        // Simulators: 7 days from 05/03 to the workstation's 12/03; c = 7 × 0,0015.
        {w.txcalcJurosDias, "7"},
        {w.txcalcJurosMora, "4,5"},
        {w.txcalcJurosValor, "R$ 12,96"},
        {w.txcalcProData, "12/03/2026"},
        {w.txcalcProDias, "7"},
        {w.txcalcProMora, "4,5"},
        {w.txcalcProValor, "R$ 12,96"},
    };
    for (const auto& [caixa, texto] : caixas) EXPECT_EQ(caixa->text(), texto) << caixa->objectName().toStdString();
    EXPECT_EQ(w.lboperacao_id->text(), "501");
    EXPECT_EQ(w.lb_cliente->text(), "DISTRIBUIDORA BETA S/A");
    EXPECT_EQ(w.lbqtd->text(), "1");
    EXPECT_EQ(w.lbvalor->text(), "R$ 1.231,31");  // 1234,56 - 3,25

    EXPECT_EQ(itens(w.txesp), QStringList({"D=2", "C=1", "N=3", "O=4"}));
    EXPECT_EQ(w.txesp->currentText(), "N");
    EXPECT_EQ(itens(w.cbconta_id), QStringList({"ANTIGA=3", "BANCO ITAU Ag: 0123 C/C: 45678-9=2", "BRADESCO=4",
                                                "Caixa Geral=1"}));
    EXPECT_EQ(w.cbconta_id->currentText(), "BANCO ITAU Ag: 0123 C/C: 45678-9");
    EXPECT_FALSE(w.cbconta_id->isEditable());

    const QList<std::pair<QCheckBox*, bool>> marcas = {
        {w.ckBaixado, false},  {w.ckRecompra, false},      {w.ckProrrogado, true},      {w.ckProtesto, true},
        {w.ckVerificado, true}, {w.ckDevolvido, false},    {w.ckEstorno, true},         {w.ckSubstituido, false},
        {w.ckSubstituto, true}, {w.ckNotificado_cli, true}, {w.ckNotificado_sac, false}, {w.ckDocumentacao, false}};
    for (const auto& [k, v] : marcas) EXPECT_EQ(k->isChecked(), v) << k->objectName().toStdString();

    // A closed operation: the value is read only, as are the id and the custody.
    EXPECT_TRUE(w.txvalor->isReadOnly());
    EXPECT_TRUE(w.txdigitacao_id->isReadOnly());
    EXPECT_TRUE(w.txcustodia->isReadOnly());
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    EXPECT_EQ(w.VencimentoCarregado, QDate(2026, 3, 5));
    EXPECT_FALSE(w.Alterado);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmTitulosTest, SettledTitleInNoAccountOfAnOpenOperation) {
    altera("fechado = 0, conta_id = 0, esp = 9, baixado = 5, tipo_baixa = 5, mora_valor = 7.5, baixa = '2026-03-09', "
           "data_tr = NULL, banco = NULL",
           {});
    executa("DELETE FROM prorrogacoes");
    frm_titulos& w = carrega();
    EXPECT_FALSE(w.txvalor->isReadOnly());
    EXPECT_EQ(w.cbconta_id->currentIndex(), -1);
    EXPECT_EQ(w.cbconta_id->count(), 4);
    EXPECT_EQ(w.txesp->currentIndex(), -1);
    EXPECT_EQ(w.txesp->currentText(), "");
    EXPECT_TRUE(w.ckBaixado->isChecked());
    const QList<std::pair<QLineEdit*, QString>> caixas = {
        {w.txMoraValor, "R$ 7,50"}, {w.txTipoBaixa, "RETORNO CNAB"}, {w.txdtbaixa, "09/03/2026"},
        {w.txdtTransf, "Órfão"},    {w.txbanco, "0"},                {w.txvencOrg, ""}};
    for (const auto& [caixa, texto] : caixas) EXPECT_EQ(caixa->text(), texto) << caixa->objectName().toStdString();
}

TEST_F(FrmTitulosTest, ASecondTitleReplacesEverythingAndClearsTheChangedFlag) {
    frm_titulos& w = carrega();
    const qint64 outroId = outro("SEGUNDO", 250, QVariant());
    w.txdocto->setText("EDITADO");
    w.Alterado = true;
    carrega(outroId);
    EXPECT_EQ(w.DigitacaoCarregada, outroId);
    EXPECT_EQ(w.txdocto->text(), "SEGUNDO");
    EXPECT_EQ(w.txvalor->text(), "R$ 250,00");
    EXPECT_EQ(w.txvencOrg->text(), "");
    EXPECT_EQ(w.cbconta_id->currentIndex(), -1);
    EXPECT_EQ(w.lbqtd->text(), "2");
    EXPECT_FALSE(w.Alterado);
}

TEST_F(FrmTitulosTest, MissingTitleSaysSoAndKeepsTheWindow) {
    frm_titulos& w = carrega();
    w.txdocto->setText("EDITADO");
    carrega(42);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Título não encontrado ou excluído!");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Ilustre Usuário");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    EXPECT_EQ(w.txdocto->text(), "EDITADO");
}

TEST_F(FrmTitulosTest, DatabaseFailureIsShownAndChangesNoBox) {
    frm_titulos& w = carrega();
    const qint64 outroId = outro("SEGUNDO", 250, QVariant());
    // The title reads, the account list fails afterwards.
    executa("RENAME TABLE contas TO contas_fora");
    carrega(outroId);
    executa("RENAME TABLE contas_fora TO contas");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith("-2147467259 - "));
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    EXPECT_EQ(w.txdocto->text(), "NF-123/1");
    EXPECT_EQ(w.cbconta_id->count(), 4);
    // Still usable.
    carrega(outroId);
    EXPECT_EQ(w.txdocto->text(), "SEGUNDO");
}

TEST_F(FrmTitulosTest, ReloadsWhenActiveAgainAfterAnotherWindowNotAfterAMessage) {
    frm_titulos& w = carrega();
    ativa(&w);
    QWidget outra;
    QMessageBox caixa;

    altera("docto = 'MUDOU-1'", {});
    w.txmora->setText("9");
    w.Alterado = true;
    ativa(&outra);
    ativa(&w);
    EXPECT_EQ(w.txdocto->text(), "MUDOU-1");
    EXPECT_EQ(w.txmora->text(), "4,5");
    EXPECT_FALSE(w.Alterado);

    // Back from a message box: no reload.
    altera("docto = 'MUDOU-2'", {});
    ativa(&caixa);
    ativa(&w);
    EXPECT_EQ(w.txdocto->text(), "MUDOU-1");
    caixa.hide();
}

TEST_F(FrmTitulosTest, LateInterestBoxesTakeDigitsAndRecomputeOnEveryKey) {
    frm_titulos& w = carrega();
    ativa(&w);
    w.txcalcJurosDias->setFocus();
    w.txcalcJurosDias->selectAll();
    QTest::keyClicks(w.txcalcJurosDias, "1-0,a");  // only the digits pass
    EXPECT_EQ(w.txcalcJurosDias->text(), "10");
    // 4,5 % kept from the load: c = 10 × 0,0015 = 0,015 on 1.234,56.
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 18,52");
    w.txcalcJurosMora->setFocus();
    w.txcalcJurosMora->selectAll();
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_3);  // c = 10 × 0,001
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 12,35");
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_Backspace);
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 0,00");
    EXPECT_FALSE(w.Alterado);
}

TEST_F(FrmTitulosTest, ExtensionDaysGiveABusinessDay) {
    struct Caso {
        const char* vencimento;
        const char* dias;
        QString data, diasFinal, valor;
    };
    // 3 % a month on 1.234,56: c = dias × 0,001.
    const QList<Caso> casos = {
        {"2026-03-05", "5", "10/03/2026", "5", "R$ 6,17"},
        // Monday 09/03 + 5 is Saturday 14/03: moved to Monday 16/03, 7 days.
        {"2026-03-09", "5", "16/03/2026", "7", "R$ 8,64"},
        // 02/04 + 1 is Good Friday 03/04, a holiday: Monday 06/04, 4 days.
        {"2026-04-02", "1", "06/04/2026", "4", "R$ 4,94"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vencimento);
        altera("vencimento = ?, mora = 3", {QString::fromLatin1(c.vencimento)});
        frm_titulos& w = carrega();
        ativa(&w);
        w.txcalcProDias->setFocus();
        w.txcalcProDias->clear();
        QTest::keyClicks(w.txcalcProDias, QString::fromLatin1(c.dias));
        EXPECT_EQ(w.txcalcProData->text(), c.data);
        EXPECT_EQ(w.txcalcProDias->text(), c.diasFinal);
        EXPECT_EQ(w.txcalcProValor->text(), c.valor);
    }
}

TEST_F(FrmTitulosTest, NewDateBoxDropsSlashesOnEntryAndChecksItsLengthOnLeaving) {
    altera("mora = 3", {});
    frm_titulos& w = carrega();
    ativa(&w);
    w.txcalcProData->setFocus(Qt::TabFocusReason);
    processa();
    EXPECT_EQ(w.txcalcProData->text(), "12032026");
    EXPECT_EQ(w.txcalcProData->selectedText(), "12032026");
    // While typing, the incomplete date costs nothing.
    QTest::keyClicks(w.txcalcProData, "1403/2026");  // the slash does not pass
    EXPECT_EQ(w.txcalcProData->text(), "14032026");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 0,00");
    // Saturday 14/03 becomes Monday 16/03: 11 days, c = 0,011.
    w.txcalcProMora->setFocus(Qt::TabFocusReason);
    processa();
    EXPECT_EQ(w.txcalcProData->text(), "16/03/2026");
    EXPECT_EQ(w.txcalcProDias->text(), "11");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 13,58");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    w.txcalcProData->setFocus(Qt::TabFocusReason);
    processa();
    w.txcalcProData->setText("1603");
    w.txcalcProMora->setFocus(Qt::TabFocusReason);
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Data invalida, digite data com 8 dígitos");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Data");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
    EXPECT_EQ(w.txcalcProData->text(), "12032026");
    EXPECT_EQ(QApplication::focusWidget(), w.txcalcProData);
    EXPECT_EQ(w.txcalcProData->selectedText(), "12032026");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 0,00");
}

TEST_F(FrmTitulosTest, EscapeHidesAndUnloads) {
    frm_titulos& w = carrega();
    ativa(&w);
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_titulos>());
}

TEST_F(FrmTitulosTest, DocumentPickerLoadsTheChosenTitleOrUnloadsTheWindow) {
    carrega();
    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    carrega(0);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_titulos>());
    // The next opener gets an empty window.
    auto* nova = qobject_cast<frm_titulos*>(RegistroAlvos::janela(kAlvo));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->DigitacaoCarregada, 0);
    EXPECT_EQ(nova->txdocto->text(), "");

    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        p->txDocto->setText("NF-123/1");
        p->cmdProcura->click();
        QTest::keyClick(p->lsResultados, Qt::Key_Return);
    });
    carrega(0);
    EXPECT_TRUE(Janelas::carregada<frm_titulos>());
    EXPECT_EQ(nova->DigitacaoCarregada, kTitulo);
    EXPECT_EQ(nova->txdocto->text(), "NF-123/1");
}

TEST_F(FrmTitulosTest, OperationTitlesListAndActionMenuWaitForTheirWindows) {
    frm_titulos& w = carrega();
    ativa(&w);
    EXPECT_FALSE(w.CmdShowtit->isEnabled());
    EXPECT_FALSE(w.cmdinst->isEnabled());
    EXPECT_EQ(w.mnuTitulo->title(), "Titulo");
    EXPECT_EQ(w.mnuTitulo->defaultAction(), w.mnuAltera);
    EXPECT_FALSE(w.mnuAltera->isEnabled());

    QVariantList chamadas;
    QWidget lista;
    RegistroAlvos::registrar("frm_resop_tits.Carrega_tits", [&](const QVariantList& a) { chamadas << a; });
    RegistroAlvos::registrarJanela("frm_resop_tits", [&] { return static_cast<QObject*>(&lista); });
    w.hide();
    ativa(&w);
    ASSERT_TRUE(w.CmdShowtit->isEnabled());
    bool modal = false;
    naJanelaModal([&](QWidget* m) {
        modal = m == &lista;
        // What a pick there does: load another title into this window, then hide.
        w.CarregaTit(outro("ESCOLHIDO", 10, QVariant()));
        m->hide();
    });
    w.CmdShowtit->click();
    EXPECT_TRUE(modal);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].toLongLong(), kOperacao);
    EXPECT_EQ(w.txdocto->text(), "ESCOLHIDO");
}

}  // namespace
