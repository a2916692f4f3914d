// The operation's document windows: the worksheet's print chooser, the bordero prompt and
// the summary's "Documentação" (its button and its two items, with the figures-only
// close of an open operation). The documents themselves stand in as recording targets.
#include "frmBorderoGerar.h"
#include "frm_print_planilha.h"
#include "frm_resop.h"

#include "resumo_janelas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace documentos_operacao_teste {

// A document target's call: its name, its argument and what it read of the windows then.
struct Chamada {
    QString alvo;
    QVariant argumento;
    QString rotulo;       // frm_print_planilha.Label2
    bool omitir = false;  // frmBorderoGerar.Check2
};

class DocumentosOperacaoTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        for (const char* m : {"planilha_simples", "planilha_completa", "planilha_completa_std1", "GerarBordero",
                              "GerarBorderoFundo"}) {
            const QString alvo = QStringLiteral("frmRelatorioHTML.") + QLatin1String(m);
            RegistroAlvos::registrar(alvo, [this, alvo](const QVariantList& a) {
                Chamada c{alvo, a.value(0), {}, false};
                if (QWidget* e = Janelas::achar("frm_print_planilha")) c.rotulo = e->findChild<QLabel*>("Label2")->text();
                if (QWidget* b = Janelas::achar("frmBorderoGerar")) c.omitir = b->findChild<QCheckBox*>("Check2")->isChecked();
                chamadas_.append(c);
            });
        }
    }
    void TearDown() override {
        Recebiveis = false;
        ResumoJanelas::TearDown();
    }
    // An operation of two titles whose worksheet agrees with their pricing.
    qint64 operacao(int situacao, qint64 id = 400) {
        operacaoComPlanilha(id, situacao, "fator, F_float, adval_px, desp_doc, despesas, af", {3, 0, 0.5, 10, 10, 0});
        titulo(id, baseOperacao().addDays(30), 4000);
        titulo(id, baseOperacao().addDays(45), 6000);
        return id;
    }
    frm_resop& resumo(qint64 id) {
        frm_resop& w = Janelas::obter<frm_resop>();
        w.CarregaPlanilha(id);
        w.show();
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.precificacaoAgendada(); }));
        return w;
    }
    QList<Chamada> chamadas_;
};

TEST_F(DocumentosOperacaoTest, EscolhaDePlanilhaChamaOMetodoEDescarrega) {
    const struct {
        const char* botao;
        const char* metodo;
        const char* rotulo;
    } casos[] = {
        {"cmdSimples", "planilha_simples", "n"},
        {"cmdSimplesStd2", "planilha_simples", "s"},
        {"cmdCompleta", "planilha_completa_std1", "n"},
        {"cmdCompletaStd2", "planilha_completa", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao);
        chamadas_.clear();
        // The worksheet writes the label, which loads the chooser hidden.
        Janelas::obter<frm_print_planilha>().Label2->setText(c.rotulo);
        frm_print_planilha& e = Janelas::obter<frm_print_planilha>();
        EXPECT_EQ(e.windowTitle(), "Tipo de planilha");
        e.show();
        QTest::mouseClick(e.findChild<QPushButton*>(c.botao), Qt::LeftButton);
        processa();
        ASSERT_EQ(chamadas_.size(), 1);
        EXPECT_EQ(chamadas_[0].alvo, QStringLiteral("frmRelatorioHTML.") + c.metodo);
        EXPECT_EQ(chamadas_[0].argumento.toString(), "");
        // Read while the chooser was still loaded; gone, and empty, afterwards.
        EXPECT_EQ(chamadas_[0].rotulo, c.rotulo);
        EXPECT_FALSE(Janelas::carregada<frm_print_planilha>());
        EXPECT_EQ(Janelas::obter<frm_print_planilha>().Label2->text(), "");
        Janelas::descarregar<frm_print_planilha>();
        processa();
    }
    // Esc prints nothing.
    frm_print_planilha& e = Janelas::obter<frm_print_planilha>();
    e.show();
    chamadas_.clear();
    QTest::keyClick(e.cmdSimples, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(chamadas_.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frm_print_planilha>());
    // A printout not installed leaves its button disabled.
    RegistroAlvos::remover("frmRelatorioHTML.planilha_completa");
    frm_print_planilha& sem = Janelas::obter<frm_print_planilha>();
    EXPECT_FALSE(sem.cmdCompletaStd2->isEnabled());
    EXPECT_TRUE(sem.cmdSimples->isEnabled());
}

TEST_F(DocumentosOperacaoTest, GerarBorderoPedeONumero) {
    frmBorderoGerar& b = Janelas::obter<frmBorderoGerar>();
    EXPECT_EQ(b.windowTitle(), "Gerar Borderô");
    EXPECT_TRUE(b.Command1->isDefault());
    b.show();
    // Letters cannot be typed; an empty box and a pasted text that is no number are refused.
    QTest::keyClicks(b.txOpe, "a1b2");
    EXPECT_EQ(b.txOpe->text(), "12");
    for (const char* texto : {"", "12.3"}) {
        SCOPED_TRACE(texto);
        b.txOpe->setText(texto);
        QTest::keyClick(b.txOpe, Qt::Key_Return);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Coloque o número do Borderô");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro.");
        EXPECT_TRUE(b.isVisible());
        prompter_.mensagens.clear();
    }
    EXPECT_TRUE(chamadas_.isEmpty());
    // "Omitir despesas" is read during the call; the layout follows the program's mode.
    const struct {
        bool fundo;
        bool omitir;
        const char* alvo;
    } casos[] = {{false, true, "frmRelatorioHTML.GerarBordero"}, {true, true, "frmRelatorioHTML.GerarBorderoFundo"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.alvo);
        chamadas_.clear();
        Recebiveis = c.fundo;
        frmBorderoGerar& w = Janelas::obter<frmBorderoGerar>();
        w.show();
        w.txOpe->setText("4000000000");
        w.Check2->setChecked(c.omitir);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        processa();
        ASSERT_EQ(chamadas_.size(), 1);
        EXPECT_EQ(chamadas_[0].alvo, c.alvo);
        EXPECT_EQ(chamadas_[0].argumento.toLongLong(), 4000000000LL);
        EXPECT_EQ(chamadas_[0].omitir, c.omitir);
        EXPECT_FALSE(Janelas::carregada<frmBorderoGerar>());
    }
    // The tick does not survive the window; Esc unloads it without a bordero.
    frmBorderoGerar& w = Janelas::obter<frmBorderoGerar>();
    EXPECT_FALSE(w.Check2->isChecked());
    w.show();
    chamadas_.clear();
    QTest::keyClick(w.txOpe, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(chamadas_.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frmBorderoGerar>());
}

TEST_F(DocumentosOperacaoTest, DocumentacaoAvisaNaAbertaEMostraOMenuNaFechada) {
    frm_resop& aberta = resumo(operacao(0));
    ASSERT_TRUE(aberta.cmdDocto->isEnabled());
    aberta.cmdDocto->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "A Operação deve estar fechada para realizar esta operação");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    EXPECT_FALSE(aberta.mnudocto->isVisible());
    prompter_.mensagens.clear();

    db::executar(strConn(), "UPDATE operacao SET situacao = 1, liquido = 9500, bruto = 10000 WHERE operacao_id = 400");
    frm_resop& fechada = resumo(400);
    ASSERT_TRUE(fechada.lbFechada->isVisibleTo(&fechada));
    fechada.cmdDocto->click();
    ASSERT_TRUE(QTest::qWaitFor([&fechada] { return fechada.mnudocto->isVisible(); }));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Popped up at the button's left edge, below it.
    EXPECT_EQ(fechada.mnudocto->x(), fechada.cmdDocto->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GT(fechada.mnudocto->y(), fechada.cmdDocto->mapToGlobal(QPoint(0, 0)).y());
    QTest::keyClick(fechada.mnudocto, Qt::Key_Escape);
}

// "Gerar Borderô" on an open operation stores its figures without closing or posting,
// the summary goes, and the bordero window opens with the number; on a closed one it
// only opens the window.
TEST_F(DocumentosOperacaoTest, GerarBorderoGravaAsFigurasEAbreAJanela) {
    const qint64 id = operacao(0);
    frm_resop& w = resumo(id);
    w.resumo().modelo().definirTexto(campo::txplanliquido, w.resumo().modelo().texto(campo::tx_liquido));
    prompter_.respostas.enqueue(Resposta::Ok);   // "A planilha será Recalculada antes de Fechar"
    prompter_.respostas.enqueue(Resposta::Yes);  // "Deseja fechar esta operação?"
    w.mnubdr->trigger();
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), 0);
    EXPECT_FALSE(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {id}).isNull());
    EXPECT_EQ(conta("entradas"), 0);
    EXPECT_EQ(conta("caixa_nova"), 0);
    ASSERT_TRUE(Janelas::carregada<frmBorderoGerar>());
    frmBorderoGerar& b = Janelas::obter<frmBorderoGerar>();
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(b.isModal());
    EXPECT_EQ(b.txOpe->text(), QString::number(id));
    Janelas::descarregar<frmBorderoGerar>();

    // Closed: no close runs, the summary stays.
    db::executar(strConn(), "UPDATE operacao SET situacao = 1 WHERE operacao_id = ?", {id});
    prompter_.mensagens.clear();
    frm_resop& f = resumo(id);
    ASSERT_FALSE(f.lbFechada->isHidden());
    f.mnubdr->trigger();
    processa();
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    EXPECT_TRUE(Janelas::carregada<frm_resop>());
    ASSERT_TRUE(Janelas::carregada<frmBorderoGerar>());
    EXPECT_EQ(Janelas::obter<frmBorderoGerar>().txOpe->text(), QString::number(id));
}

// A close refused before its figures-only step still opens the window, and the next
// "Fechar" is a real close again; a close ended by a database error opens nothing.
TEST_F(DocumentosOperacaoTest, GerarBorderoDepoisDeFechamentoRecusadoOuComErro) {
    const qint64 id = operacao(0);
    frm_resop& w = resumo(id);
    w.resumo().modelo().definirTexto(campo::txplanliquido, "R$ 1,00");
    w.mnubdr->trigger();
    processa();
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(prompter_.mensagens[0].texto, "Valores digitados não conferem com os valores planilhados.");
    EXPECT_TRUE(Janelas::carregada<frmBorderoGerar>());
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), 0);
    Janelas::descarregar<frmBorderoGerar>();
    processa();

    frm_resop& de_novo = resumo(id);
    EXPECT_FALSE(de_novo.resumo().GravarSemFechar);
    // Another workstation deletes the operation before the figures are stored.
    de_novo.resumo().modelo().definirTexto(campo::txplanliquido, de_novo.resumo().modelo().texto(campo::tx_liquido));
    prompter_.mensagens.clear();
    prompter_.quando = QStringLiteral("Deseja fechar esta operação?");
    prompter_.antes = [this, id] {
        db::executar(strConn(), "DELETE FROM digitacao WHERE operacao_id = ?", {id});
        db::executar(strConn(), "DELETE FROM operacao WHERE operacao_id = ?", {id});
    };
    de_novo.mnubdr->trigger();
    processa();
    EXPECT_FALSE(Janelas::carregada<frmBorderoGerar>());
    EXPECT_TRUE(std::any_of(prompter_.mensagens.cbegin(), prompter_.mensagens.cend(), [](const MensagemMostrada& m) {
        return m.texto == "Operação não encontrada ou excluída!";
    }));
}

}  // namespace documentos_operacao_teste
