// The letters as the program reaches them: the summary's "Notificações" over an operation
// of three drawees (one with cheques only, one without a billing address, one with a title
// in the account "BB"), shown one at a time and printed in batch through the real printer
// seam; and the settlement window's "Gerar carta de recompra" with three of ten rows marked.
#include "abridor_qt.h"
#include "cp1252.h"
#include "frmNotifica.h"
#include "frm_resop.h"
#include "frm_tit_baixas.h"
#include "pastas.h"
#include "programa_teste.h"
#include "../../reports/tests/ouro_teste.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace quelvar;
using namespace quelvar::teste;

namespace notificacoes_programa_teste {

constexpr qint64 kOperacaoAvisos = 9100;
constexpr qint64 kClienteAvisos = 2;  // DISTRIBUIDORA BETA S/A

class NotificacoesProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        // The suite's database is shared by its tests: this fixture's rows go first.
        for (const char* sql : {"DELETE FROM digitacao WHERE digitacao_id BETWEEN 91001 AND 91010",
                                "DELETE FROM planilhas WHERE planilha_id IN (SELECT planilha_id FROM operacao WHERE "
                                "operacao_id = 9100)",
                                "DELETE FROM operacao WHERE operacao_id IN (9100, 9101)",
                                "DELETE FROM contas WHERE conta_id IN (9150, 9151)",
                                "DELETE FROM sacados WHERE cnpj_cpf IN (191000000000191, 192000000000192, "
                                "193000000000193)"})
            db::executar(strConn(), sql);
        db::executar(strConn(), "INSERT INTO planilhas (cli_id, data_2) VALUES (?, '2010-03-05')", {kClienteAvisos});
        const qint64 planilha = db::ultimoId(strConn());
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao) VALUES (?, ?, "
                     "'2010-03-05', ?, 1)",
                     {kOperacaoAvisos, kClienteAvisos, planilha});
        // The other operation of the client's titles.
        db::executar(strConn(), "INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (9101, ?, "
                                "'2010-03-06', 1)",
                     {kClienteAvisos});
        db::executar(strConn(), "INSERT INTO contas (conta_id, nome) VALUES (9150, 'BB'), (9151, 'Banco Sul')");
        db::executar(strConn(), "INSERT INTO cli_dados (cli_id, fone) SELECT ?, '(11) 4000-0000' FROM DUAL WHERE NOT "
                                "EXISTS (SELECT 1 FROM cli_dados WHERE cli_id = ?)",
                     {kClienteAvisos, kClienteAvisos});
        db::executar(strConn(), "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, cep, praca_pagto, uf) VALUES "
                                "(191000000000191, 'Só Cheques', 'Rua A, 1', 80000000, 'Curitiba', 'PR'), "
                                "(192000000000192, 'Sem Endereço', NULL, 80000001, 'Londrina', 'PR'), "
                                "(193000000000193, 'Conta BB & Cia', 'Rua C, 3', 80000002, 'Maringá', 'PR')");
        // Ten open titles of the client: the operation's five and five of another.
        const struct {
            qint64 id;
            qint64 operacao;
            const char* docto;
            qint64 sacado;
            int esp;
            qint64 conta;
        } titulos[] = {
            {91001, kOperacaoAvisos, "CH-1", 191000000000191, 1, 0},    {91002, kOperacaoAvisos, "CH-2", 191000000000191, 1, 0},
            {91003, kOperacaoAvisos, "DP-3", 192000000000192, 2, 9151}, {91004, kOperacaoAvisos, "DP-4", 193000000000193, 2, 9150},
            {91005, kOperacaoAvisos, "DP-5", 193000000000193, 2, 9151}, {91006, 9101, "OT-6", 193000000000193, 2, 0},
            {91007, 9101, "OT-7", 193000000000193, 2, 0},           {91008, 9101, "OT-8", 192000000000192, 2, 0},
            {91009, 9101, "OT-9", 192000000000192, 2, 0},           {91010, 9101, "OT-10", 191000000000191, 2, 0},
        };
        for (const auto& t : titulos)
            db::executar(strConn(),
                         "INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, "
                         "esp, conta_id, fechado, baixado, excluido) VALUES (?, ?, ?, ?, ?, '2026-04-10', ?, ?, ?, 1, 0, "
                         "0)",
                         {t.id, t.operacao, kClienteAvisos, QString::fromUtf8(t.docto), 100.0 * (t.id - 91000), t.sacado,
                          t.esp, t.conta});
    }
    // The summary on the operation, shown as the program shows it.
    frm_resop& resumo() {
        RegistroAlvos::chamar(QStringLiteral("frm_resop.CarregaPlanilha"), {QVariant::fromValue<qlonglong>(kOperacaoAvisos)});
        frm_resop& r = Janelas::obter<frm_resop>();
        r.show();
        processa();
        return r;
    }
    // "Notificações" from the summary; `f` runs on the window while it is up modally.
    void notificacoes(std::function<void(frmNotifica&)> f) {
        frm_resop& r = resumo();
        EXPECT_TRUE(r.cmdnot->isEnabled());
        QTimer::singleShot(0, [f] {
            auto* w = qobject_cast<frmNotifica*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            f(*w);
            if (w->isVisible()) w->close();
        });
        clica(r.cmdnot);
    }
};

TEST_F(NotificacoesProgramaTest, UmaNotificacaoPorSacadoMostradaNoNavegador) {
    notificacoes([](frmNotifica& w) {
        EXPECT_EQ(w.txOpe->text(), QString::number(kOperacaoAvisos));
        EXPECT_EQ(w.txCabecalho->text(), QStringLiteral("SÃO PAULO, 05 de Março de 2010"));
        captura(&w, "notificacoes.png");
        w.Check1->setChecked(true);
        clica(w.cmdCompra);
    });
    // Three drawees, a question between each two.
    ASSERT_EQ(abridor_.abertos.size(), 3);
    EXPECT_EQ(prompter_.mensagens.size(), 2);
    const QString pagina = DeCp1252(LeBytes(abridor_.abertos.back().caminho));
    EXPECT_TRUE(pagina.contains(QStringLiteral("SÃO PAULO, 05 de Março de 2010")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Ciente e de acordo")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("DISTRIBUIDORA BETA S/A")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<#")));
}

// Batch through the real printer seam: with no printer, one PDF per drawee.
TEST_F(NotificacoesProgramaTest, LoteSemImpressoraDeixaUmPdfPorSacado) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    AbridorQt real;
    instalarAbridorRelatorios(&real);
    notificacoes([](frmNotifica& w) {
        w.checklote->setChecked(true);
        clica(w.CmdEndosso);
    });
    instalarAbridorRelatorios(&abridor_);
    EXPECT_EQ(prompter_.mensagens.size(), 2);
    for (const MensagemMostrada& m : prompter_.mensagens) EXPECT_EQ(m.titulo, "Endosso");
    const QStringList pdfs = QDir(PastaUsuario()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    EXPECT_EQ(pdfs, QStringList({"Relatorio (2).pdf", "Relatorio (3).pdf", "Relatorio.pdf"}));
    // The text of each printout, read back: each drawee's own.
    QStringList sacados;
    for (const QString& p : pdfs) {
        QProcess t;
        t.start("pdftotext", {"-layout", PastaUsuario() + "/" + p, "-"});
        ASSERT_TRUE(t.waitForFinished(60000));
        const QString texto = QString::fromUtf8(t.readAllStandardOutput()).simplified();
        for (const char* s : {"Só Cheques", "Sem Endereço", "Conta BB & Cia"})
            if (texto.contains(QString::fromUtf8(s))) sacados.append(QString::fromUtf8(s));
        EXPECT_TRUE(texto.contains(QStringLiteral("de endosso de títulos"))) << texto.toStdString();
    }
    std::sort(sacados.begin(), sacados.end());
    EXPECT_EQ(sacados, QStringList({QStringLiteral("Conta BB & Cia"), QStringLiteral("Sem Endereço"), QStringLiteral("Só Cheques")}));
}

// Straight letters: one printer question, then a letter for each drawee with titles other
// than cheques; without a printer, each its own PDF.
TEST_F(NotificacoesProgramaTest, ImpressaoSequencialSoParaQuemTemOutrosTitulos) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    notificacoes([](frmNotifica& w) {
        ASSERT_TRUE(w.Check2->isEnabled());
        w.Check2->setChecked(true);
        clica(w.cmdCompra);
        EXPECT_FALSE(w.isVisible());
    });
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Continuar?");
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains(ImpressoraNotificacao()));
    const QStringList pdfs = QDir(PastaUsuario()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    EXPECT_EQ(pdfs, QStringList({"NotificacaoCompra_92000000000192.pdf", "NotificacaoCompra_93000000000193.pdf"}));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    EXPECT_TRUE(abridor_.impressos.isEmpty());
}

// Settlement window, three of ten rows marked, "Gerar carta de recompra": the chooser with
// its first kind preset, and the letter of the marked titles.
TEST_F(NotificacoesProgramaTest, CartaDeRecompraDaBaixa) {
    // All ten as the window lists them at first: trade bills in no account.
    db::executar(strConn(), "UPDATE digitacao SET esp = 2, conta_id = 0 WHERE digitacao_id BETWEEN 91001 AND 91010");
    frm_tit_baixas* aberta = abrePeloMenu<frm_tit_baixas>(QStringLiteral("mnubaixa"));
    ASSERT_NE(aberta, nullptr);
    frm_tit_baixas& b = *aberta;
    ativa(&b);
    b.cbCliente->setCurrentIndex(b.cbCliente->findData(QVariant::fromValue<qlonglong>(kClienteAvisos)));
    ASSERT_GT(b.cbCliente->currentIndex(), 0);
    b.cbCliente->setFocus();
    b.txOperacao->setFocus();
    processa();
    clica(b.cmdBusca);
    ASSERT_EQ(b.vg1->rowCount(), 10);
    // Rows 1, 4 and 7 marked "Sim", the others not.
    for (int i = 0; i < 10; ++i) {
        const bool quer = i == 1 || i == 4 || i == 7;
        if ((b.vg1->item(i, 0)->text() == QStringLiteral("Sim")) != quer) emit b.vg1->cellDoubleClicked(i, 0);
        ASSERT_EQ(b.vg1->item(i, 0)->text() == QStringLiteral("Sim"), quer) << i;
    }
    QStringList marcados;
    for (const int i : {1, 4, 7}) marcados.append(b.vg1->item(i, 1)->text());
    ASSERT_TRUE(b.cmd_crec->isEnabled());
    clica(b.cmd_crec);
    QWidget* e = Janelas::achar(QStringLiteral("frm_rec_aux"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->windowTitle(), "Carta de Recompra");
    EXPECT_TRUE(e->findChild<QRadioButton*>("Option1")->isChecked());
    captura(e, "carta_de_recompra.png");
    clica(e->findChild<QPushButton*>("cmd_gera_cr"));
    EXPECT_FALSE(Janelas::achar(QStringLiteral("frm_rec_aux")));
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QString carta = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
    for (int i = 0; i < 10; ++i) {
        const QString docto = b.vg1->item(i, 1)->text();
        EXPECT_EQ(carta.contains(QStringLiteral(">") + docto + QStringLiteral("<")), marcados.contains(docto))
            << docto.toStdString();
    }
    EXPECT_TRUE(carta.contains(QStringLiteral("Devolução de Mercadoria")));
    EXPECT_TRUE(carta.contains(QStringLiteral("SÃO PAULO, 2 de Março de 2026.")));
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
}

}  // namespace notificacoes_programa_teste
