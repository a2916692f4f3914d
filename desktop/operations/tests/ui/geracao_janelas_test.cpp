// F12 from the worksheet window's side: the summary opens on the new operation, the
// client is closed, the worksheet goes; refusals keep it.
#include "geracao_janelas.h"

#include "frmLivres.h"
#include "frm_resop.h"
#include "resumo_janelas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class GeracaoJanelasTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        // These cases are about the summary: no print chooser, so no print offer.
        RegistroAlvos::remover("frm_print_planilha");
        planilhaDeTresLinhas(modelo_);
        planilha_.show();
    }
    PlanilhaModelo modelo_;
    QWidget planilha_;
};

TEST_F(GeracaoJanelasTest, F12AbreOResumoDaNovaOperacao) {
    const ResultadoGeracao r = TeclaF12(&planilha_, modelo_, Qt::NoModifier, {});
    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_FALSE(planilha_.isVisible());
    ASSERT_TRUE(Janelas::carregada<frm_resop>());
    frm_resop& resumo = Janelas::obter<frm_resop>();
    EXPECT_TRUE(resumo.isVisible());
    EXPECT_EQ(resumo.lboperacao_id->text(), QString::number(r.operacaoId));
    EXPECT_EQ(resumo.windowTitle(), QStringLiteral("Resumo da Operação %1").arg(r.operacaoId));
    EXPECT_EQ(resumo.caixa(campo::txplanqtd)->text(), "3");
    EXPECT_EQ(resumo.caixa(campo::txplanliquido)->text(), modelo_.texto(campo::tx_liquido));
    EXPECT_TRUE(resumo.resumo().aberta());
    // The client is closed; the operation stays the current one.
    EXPECT_EQ(IDR_CLIENTE, 0);
    EXPECT_EQ(IDR_NOME_CLIENTE, QString());
    EXPECT_EQ(IDR_OPERACAO, r.operacaoId);
    // No print chooser is installed: no print offer.
    for (const auto& m : prompter_.mensagens) EXPECT_NE(m.texto, "Deseja imprimir a planilha agora?");
}

TEST_F(GeracaoJanelasTest, ShiftF12UsaONumeroLivre) {
    for (const qint64 id : {1, 2, 5}) operacaoComPlanilha(id, 1);
    naJanelaModal([](QWidget* w) {
        auto* f = qobject_cast<frmLivres*>(w);
        ASSERT_NE(f, nullptr);
        f->cmdOper->setCurrentIndex(1);  // 4
        QTest::keyClick(f->cmdOper->lineEdit(), Qt::Key_Return);
    });
    const ResultadoGeracao r = TeclaF12(&planilha_, modelo_, Qt::ShiftModifier, {});
    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_EQ(r.operacaoId, 4);
    EXPECT_EQ(Janelas::obter<frm_resop>().lboperacao_id->text(), "4");
}

TEST_F(GeracaoJanelasTest, RecusaMantemAPlanilha) {
    IDR_CLIENTE = kClienteGama;
    const ResultadoGeracao r = TeclaF12(&planilha_, modelo_, Qt::NoModifier, {});
    EXPECT_EQ(r.situacao, SituacaoGeracao::ListaNegra);
    EXPECT_TRUE(planilha_.isVisible());
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
    EXPECT_EQ(IDR_CLIENTE, kClienteGama);

    // A question answered No closes the worksheet without an operation.
    IDR_CLIENTE = kClienteBeta;
    prompter_.respostas.enqueue(Resposta::No);
    EXPECT_EQ(TeclaF12(&planilha_, modelo_, Qt::NoModifier, {}).situacao, SituacaoGeracao::NaoAutorizada);
    EXPECT_FALSE(planilha_.isVisible());
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
    EXPECT_EQ(conta("operacao"), 0);
}

}  // namespace
