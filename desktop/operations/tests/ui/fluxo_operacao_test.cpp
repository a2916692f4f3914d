// The whole way of an operation through the real windows: titles priced in the
// worksheet, F12, the summary, title entry until the last priced title is typed, and
// the summary again with the typed titles priced.
#include "digita_operacao.h"
#include "frm_resop.h"

#include "instala_digitacao.h"
#include "instala_operacoes.h"
#include "navegacao.h"
#include "relogio_fixo.h"
#include "resumo_janelas.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <numeric>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Business days after the base date, none a holiday; two drawees on file and one new.
const TituloFluxo kTitulosFluxo[] = {
    {QDate(2026, 4, 6), "1000", "13579246000101", "nf-101", nullptr},          // MERCADO DELTA LTDA
    {QDate(2026, 4, 20), "2500,5", "11444777000161", "nf-102", "loja nova ltda"},
    {QDate(2026, 6, 15), "731,07", "98765432100", "nf-103", nullptr},          // MARIA OLIVEIRA
};
constexpr int kQtd = static_cast<int>(std::size(kTitulosFluxo));

// The stored CPF/CNPJ number: "1" before the digits.
qint64 armazenado(const char* documento) { return (QStringLiteral("1") + QLatin1String(documento)).toLongLong(); }

class FluxoOperacaoTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        ConfigEmpresa = {};
        ConfigEmpresa.fator = 3;
        ConfigEmpresa.adv = 0.5;
        ConfigEmpresa.float_padrao = 1;
        ConfigEmpresa.tempo_adic = 2;
        ModoSelecao = false;
        // As the program installs them; the summary's are in already.
        InstalaOperacoes();
        InstalaDigitacao();
    }
    void TearDown() override {
        ConfigEmpresa = {};
        IDR_CLIENTE_OPERACAO = 0;
        ResumoJanelas::TearDown();
    }

    static QWidget* foco() { return focoAtual(); }
    static void ativa(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    void digitaTitulo(frm_tit_digitacao& w, int ordem, const TituloFluxo& t) {
        teste::digitaTitulo(w, prompter_, ordem, t, baseOperacao());
    }

    int conclusoes() const {
        int n = 0;
        for (const MensagemMostrada& m : prompter_.mensagens) n += m.titulo == QStringLiteral("Concluir Digitação");
        return n;
    }

    RelogioFixo relogio_{QDateTime(baseOperacao(), QTime(9, 0))};
};

TEST_F(FluxoOperacaoTest, DaPlanilhaAoResumoPelaDigitacao) {
    // ---- the worksheet, opened through its target, with the client kept
    prompter_.respostas.enqueue(Resposta::No);
    auto* planilha = qobject_cast<frm_tit_planilhamento*>(RegistroAlvos::janela("frm_tit_planilhamento"));
    ASSERT_NE(planilha, nullptr);
    QPointer<frm_tit_planilhamento> vivaPlanilha = planilha;
    MostraJanelaMenu(planilha, false);
    ativa(planilha);
    ASSERT_EQ(planilha->txData_2->text(), texto(baseOperacao()));
    QTest::keyClick(planilha, Qt::Key_F4);  // each row takes its document
    planilha->txVencto->setFocus();
    for (const TituloFluxo& t : kTitulosFluxo) {
        digitaNaPlanilha(*planilha, t);
        if (HasFatalFailure()) return;
    }

    // What the worksheet priced, to be found at every later stage (it is gone after F12).
    ASSERT_EQ(planilha->modelo().vg1().linhas(), kQtd + 1);  // and the empty entry row
    QList<double> valores;
    for (int i = 1; i <= kQtd; ++i) valores << figura(planilha->modelo().vg1().celula(i, coluna::valor));
    const QString bruto = planilha->txBruto->text();
    const QString liquido = planilha->tx_liquido->text();
    const QString faturado = planilha->txtotal_faturado->text();
    ASSERT_TRUE(bruto.startsWith("R$"));
    // Figures the summary prices under the same names.
    const QStringList precificados = {campo::txPrazo, campo::txDes, campo::txAdv, campo::txsubtot_impostos,
                                      campo::tx_liquido};
    QStringList figuras;
    for (const QString& c : precificados) figuras << planilha->modelo().texto(c);
    EXPECT_DOUBLE_EQ(figura(bruto), std::accumulate(valores.cbegin(), valores.cend(), 0.0));

    // ---- F12: the generation question answered Yes, the print offer No
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    prompter_.respostas.enqueue(Resposta::Ok);  // "Gerada Operação ... com sucesso!"
    prompter_.respostas.enqueue(Resposta::No);
    QTest::keyClick(planilha, Qt::Key_F12);
    processa();
    processa();
    EXPECT_TRUE(prompter_.respostas.isEmpty());
    EXPECT_TRUE(vivaPlanilha.isNull());

    ASSERT_EQ(conta("operacao"), 1);
    const qint64 op = valor("SELECT operacao_id FROM operacao").toLongLong();
    const qint64 planilhaId = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong();
    EXPECT_TRUE(std::any_of(prompter_.mensagens.cbegin(), prompter_.mensagens.cend(), [op](const MensagemMostrada& m) {
        return m.texto == QStringLiteral("Gerada Operação %1 com sucesso!").arg(op);
    }));
    EXPECT_EQ(valor("SELECT cli_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong(), kClienteBeta);
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {op}).toInt(), 0);
    EXPECT_EQ(valor("SELECT data_2 FROM operacao WHERE operacao_id = ?", {op}).toDate(), baseOperacao());
    EXPECT_DOUBLE_EQ(valor("SELECT bruto FROM operacao WHERE operacao_id = ?", {op}).toDouble(), figura(bruto));
    ASSERT_EQ(conta("planilhas"), 1);
    EXPECT_EQ(valor("SELECT cli_id FROM planilhas WHERE planilha_id = ?", {planilhaId}).toLongLong(), kClienteBeta);
    EXPECT_DOUBLE_EQ(valor("SELECT bruto FROM planilhas WHERE planilha_id = ?", {planilhaId}).toDouble(), figura(bruto));
    EXPECT_DOUBLE_EQ(valor("SELECT liquido FROM planilhas WHERE planilha_id = ?", {planilhaId}).toDouble(),
                     figura(liquido));
    ASSERT_EQ(valor("SELECT COUNT(*) FROM planilha_detalhada WHERE planilha_id = ?", {planilhaId}).toInt(), kQtd);
    for (int i = 1; i <= kQtd; ++i) {
        SCOPED_TRACE(i);
        const QString linha = QStringLiteral(" FROM planilha_detalhada WHERE planilha_id = ? AND sequecial = ?");
        const QVariantList chave{planilhaId, i};
        EXPECT_EQ(valor("SELECT vencimento" + linha, chave).toDate(), kTitulosFluxo[i - 1].venc);
        EXPECT_DOUBLE_EQ(valor("SELECT valor" + linha, chave).toDouble(), valores[i - 1]);
        EXPECT_EQ(valor("SELECT cpf_cnpj" + linha, chave).toLongLong(), armazenado(kTitulosFluxo[i - 1].documento));
    }
    EXPECT_EQ(conta("digitacao"), 0);
    EXPECT_EQ(conta("checagem"), 0);
    const qint64 sacadosAntes = conta("sacados");

    // ---- the summary on the new operation
    ASSERT_TRUE(Janelas::carregada<frm_resop>());
    frm_resop& resumo = Janelas::obter<frm_resop>();
    QPointer<frm_resop> vivoResumo = &resumo;
    EXPECT_TRUE(resumo.isVisible());
    EXPECT_EQ(resumo.lboperacao_id->text(), QString::number(op));
    EXPECT_TRUE(resumo.resumo().aberta());
    EXPECT_EQ(resumo.caixa(campo::txplanqtd)->text(), QString::number(kQtd));
    EXPECT_EQ(resumo.caixa(campo::txplanbruto)->text(), bruto);
    EXPECT_EQ(resumo.caixa(campo::txplanliquido)->text(), liquido);
    // Nothing typed yet: the summary's own pricing has no title.
    EXPECT_NE(resumo.caixa(campo::txbruto)->text(), bruto);

    // ---- "Digitação de Titulos"
    ASSERT_TRUE(resumo.bt_tit->isEnabled());
    QTest::mouseClick(resumo.bt_tit, Qt::LeftButton);
    EXPECT_FALSE(resumo.isVisible());
    ASSERT_TRUE(Janelas::carregada<frm_tit_digitacao>());
    frm_tit_digitacao& digitacao = Janelas::obter<frm_tit_digitacao>();
    QPointer<frm_tit_digitacao> vivaDigitacao = &digitacao;
    EXPECT_TRUE(digitacao.isVisible());
    EXPECT_EQ(digitacao.lboperacao_id->text(), QString::number(op));
    EXPECT_EQ(digitacao.lbqtdtit->text(), QString::number(kQtd));
    EXPECT_EQ(digitacao.lbtotal_faturado->text(), faturado);
    EXPECT_EQ(digitacao.lb_cliente->text(), kNomeBeta);
    ativa(&digitacao);

    prompter_.mensagens.clear();
    for (int i = 1; i <= kQtd; ++i) {
        SCOPED_TRACE(i);
        const bool ultimo = i == kQtd;
        if (ultimo) prompter_.respostas.enqueue(Resposta::Yes);  // "Concluir Digitação"
        digitaTitulo(digitacao, i, kTitulosFluxo[i - 1]);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(prompter_.respostas.isEmpty());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ?", {op}).toInt(), i);
        EXPECT_EQ(conta("checagem"), i);
        if (!ultimo) {
            EXPECT_EQ(conclusoes(), 0);
            EXPECT_TRUE(digitacao.isVisible());
            EXPECT_EQ(digitacao.lbqtd->text(), QString::number(i));
            // Ready for the next priced row.
            EXPECT_EQ(foco(), digitacao.txordem);
            EXPECT_EQ(digitacao.txordem->text(), QString::number(i + 1));
            EXPECT_FALSE(resumo.isVisible());
        }
    }

    // ---- completed: one question, Yes, and the summary back on the operation
    ASSERT_EQ(conclusoes(), 1);
    EXPECT_EQ(prompter_.mensagens.last().titulo, "Concluir Digitação");
    // The typed values are the priced ones, so both counts and values agree.
    EXPECT_EQ(prompter_.mensagens.last().texto, "Os Valores e a quantidade dos títulos coincide, finalizar?");
    processa();
    EXPECT_TRUE(vivaDigitacao.isNull());
    EXPECT_FALSE(Janelas::carregada<frm_tit_digitacao>());
    ASSERT_FALSE(vivoResumo.isNull());
    EXPECT_TRUE(resumo.isVisible());
    EXPECT_EQ(resumo.lboperacao_id->text(), QString::number(op));
    // Priced from the typed titles, it agrees with the worksheet's pricing of the same titles.
    EXPECT_EQ(resumo.caixa(campo::txbruto)->text(), bruto);
    EXPECT_EQ(resumo.caixa(campo::txtotal_faturado)->text(), faturado);
    for (qsizetype k = 0; k < precificados.size(); ++k)
        EXPECT_EQ(resumo.caixa(precificados[k])->text(), figuras[k]) << precificados[k].toStdString();
    EXPECT_EQ(resumo.caixa(campo::txplanbruto)->text(), bruto);

    // Every typed title sits on its priced row: same order number, value, due date, drawee.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao d JOIN operacao o ON o.operacao_id = d.operacao_id "
                    "JOIN planilha_detalhada p ON p.planilha_id = o.planilha_id AND p.sequecial = d.sequecial "
                    "AND p.valor = d.valor AND p.vencimento = d.vencimento AND p.cpf_cnpj = d.cnpj_cpf "
                    "WHERE d.operacao_id = ? AND d.cli_id = ? AND d.esp = 2 AND d.data_digitacao = ?",
                    {op, kClienteBeta, baseOperacao()})
                  .toInt(),
              kQtd);
    EXPECT_EQ(valor("SELECT docto FROM digitacao WHERE operacao_id = ? AND sequecial = 2", {op}).toString(),
              QString::fromLatin1(kTitulosFluxo[1].docto).toUpper());
    // One checklist per title, holding the document as typed.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem c JOIN digitacao d ON d.digitacao_id = c.digitacao_id "
                    "WHERE d.operacao_id = ? AND CONCAT('1', c.cnpj_cpf) = CAST(d.cnpj_cpf AS CHAR)",
                    {op})
                  .toInt(),
              kQtd);
    // Drawees: the new one added, those on file kept; each saved on the server's day.
    EXPECT_EQ(conta("sacados"), sacadosAntes + 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM sacados WHERE cnpj_cpf IN (?, ?, ?) AND ultima_op = ?",
                    {armazenado(kTitulosFluxo[0].documento), armazenado(kTitulosFluxo[1].documento),
                     armazenado(kTitulosFluxo[2].documento), dataServidor()})
                  .toInt(),
              kQtd);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = ?", {armazenado(kTitulosFluxo[1].documento)}).toString(),
              QString::fromLatin1(kTitulosFluxo[1].sacado).toUpper());
    // Title entry neither closes the operation nor makes another.
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {op}).toInt(), 0);
    EXPECT_EQ(conta("operacao") + conta("planilhas"), 2);
}

}  // namespace
