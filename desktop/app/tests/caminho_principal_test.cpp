// The main road through the program's own windows, with every area linked in as the
// program links them: a client, the worksheet with a drawee's risk, F12, title entry,
// the close, the title manager, one title settled and the settlement list's report, and
// another bought back from the title manager's menu.
#include "../../operations/tests/ui/digita_operacao.h"
#include "../../reports/tests/ouro_teste.h"
#include "cp1252.h"
#include "frmRecompra.h"
#include "formatos.h"
#include "frm_print_planilha.h"
#include "frm_procura_tit.h"
#include "lancamentos.h"
#include "frm_resop.h"
#include "frm_tit_baixas.h"
#include "frm_titulos.h"
#include "menu_acoes_titulo.h"
#include "programa_teste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kClienteBetaCaminho = QStringLiteral("DISTRIBUIDORA BETA S/A");
constexpr qint64 kIdBeta = 2;

// Business days ahead, none a holiday: two drawees on file and one new.
const TituloFluxo kTitulos[] = {
    {QDate(2026, 4, 6), "1000", "13579246000101", "nf-101", nullptr},  // MERCADO DELTA LTDA
    {QDate(2026, 4, 20), "2500,5", "11444777000161", "nf-102", "loja nova ltda"},
    {QDate(2026, 6, 15), "731,07", "98765432100", "nf-103", nullptr},  // MARIA OLIVEIRA
};
constexpr int kQtd = static_cast<int>(std::size(kTitulos));

class CaminhoPrincipalTest : public ProgramaTeste {
protected:
    // "Operações › Nova Planilha...", keeping the current client.
    frm_tit_planilhamento& abrePlanilha() {
        prompter_.respostas.enqueue(Resposta::No);
        ExecutaItemMenu(QStringLiteral("mnunovaOper"));
        processa();
        frm_tit_planilhamento& f = Janelas::obter<frm_tit_planilhamento>();
        EXPECT_TRUE(f.isVisible());
        ativa(&f);
        return f;
    }
    static void duploClique(QTableView* g, int linha, int coluna) {
        const QRect r = g->visualRect(g->model()->index(linha, coluna));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
        processa();
    }
    int mensagensCom(const QString& titulo) const {
        return static_cast<int>(std::count_if(prompter_.mensagens.cbegin(), prompter_.mensagens.cend(),
                                              [&](const MensagemMostrada& m) { return m.titulo == titulo; }));
    }
};

// Enter on a drawee on file loads the risk panel with his record and every figure: two
// definitions of one row type in two areas once broke this only in the whole program.
TEST_F(CaminhoPrincipalTest, KnownDraweesRiskLoadsInTheWorksheet) {
    abreCliente(kClienteBetaCaminho);
    if (HasFatalFailure()) return;
    ASSERT_EQ(IDR_CLIENTE, kIdBeta);
    frm_tit_planilhamento& f = abrePlanilha();
    QTest::keyClick(&f, Qt::Key_F4);
    ASSERT_TRUE(f.ck_modoCNPJ->isChecked());
    f.txVencto->setFocus();

    const struct {
        TituloFluxo titulo;
        const char* sacado;
    } casos[] = {
        {kTitulos[0], "MERCADO DELTA LTDA"},
        {kTitulos[2], "MARIA OLIVEIRA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo.documento);
        QTest::keyClicks(f.txVencto, ddmmaaaa(c.titulo.venc));
        QTest::keyClick(f.txVencto, Qt::Key_Return);
        QTest::keyClicks(f.txvalor, QLatin1String(c.titulo.valor));
        QTest::keyClick(f.txvalor, Qt::Key_Return);
        QTest::keyClicks(f.txCNPJ, QLatin1String(c.titulo.documento));
        QTest::keyClick(f.txCNPJ, Qt::Key_Return);
        ASSERT_EQ(f.SSTab1->currentIndex(), 1);
        EXPECT_EQ(f.txsacado->text(), QLatin1String(c.sacado));
        ASSERT_EQ(f.vgRisco1->rowCount(), linha_risco::quantidade);
        for (int r = 0; r < linha_risco::quantidade; ++r) {
            ASSERT_NE(f.vgRisco1->item(r, 0), nullptr) << r;
            EXPECT_FALSE(f.vgRisco1->item(r, 0)->text().isEmpty()) << r;
        }
        QTest::keyClick(focoAtual() ? focoAtual() : &f, Qt::Key_Escape);
        ASSERT_EQ(f.SSTab1->currentIndex(), 0);
        ASSERT_EQ(focoAtual(), f.txVencto);
    }
}

TEST_F(CaminhoPrincipalTest, FromTheClientToASettlementReport) {
    // ---- the client, then the worksheet with three titles, the drawees' risk on Enter
    abreCliente(kClienteBetaCaminho);
    if (HasFatalFailure()) return;
    ASSERT_EQ(IDR_CLIENTE, kIdBeta);
    frm_tit_planilhamento& planilha = abrePlanilha();
    QPointer<frm_tit_planilhamento> vivaPlanilha = &planilha;
    QTest::keyClick(&planilha, Qt::Key_F4);
    planilha.txVencto->setFocus();
    for (const TituloFluxo& t : kTitulos) {
        digitaNaPlanilha(planilha, t);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(planilha.modelo().vg1().linhas(), kQtd + 1);  // and the empty entry row
    const QString bruto = planilha.txBruto->text();

    // ---- F12: the operation generated, the summary on it
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    prompter_.respostas.enqueue(Resposta::Ok);   // "Gerada Operação ... com sucesso!"
    prompter_.respostas.enqueue(Resposta::Yes);  // "Deseja imprimir a planilha agora?"
    // The print chooser comes up modally: its complete layout.
    QTimer escolha;
    QObject::connect(&escolha, &QTimer::timeout, [&escolha] {
        if (auto* e = qobject_cast<frm_print_planilha*>(QApplication::activeModalWidget())) {
            escolha.stop();
            e->cmdCompleta->click();
        }
    });
    escolha.start(20);
    QTest::keyClick(&planilha, Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&vivaPlanilha] { return vivaPlanilha.isNull(); }));
    processa();
    EXPECT_TRUE(vivaPlanilha.isNull());
    ASSERT_EQ(conta("operacao"), 1);
    const qint64 op = valor("SELECT operacao_id FROM operacao").toLongLong();
    EXPECT_EQ(valor("SELECT cli_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong(), kIdBeta);
    ASSERT_TRUE(Janelas::carregada<frm_resop>());
    frm_resop& resumo = Janelas::obter<frm_resop>();
    EXPECT_TRUE(resumo.isVisible());
    EXPECT_EQ(resumo.lboperacao_id->text(), QString::number(op));
    // The printout was made from the worksheet as it stood, with the new operation's number.
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QString impressa = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
    EXPECT_TRUE(impressa.contains(QStringLiteral("operação nº ") + QString::number(op)));
    EXPECT_TRUE(impressa.contains(bruto));
    EXPECT_FALSE(Janelas::carregada<frm_print_planilha>());
    abridor_.abertos.clear();

    // ---- title entry, every priced title typed, completed with Yes
    QTest::mouseClick(resumo.bt_tit, Qt::LeftButton);
    ASSERT_TRUE(Janelas::carregada<frm_tit_digitacao>());
    frm_tit_digitacao& digitacao = Janelas::obter<frm_tit_digitacao>();
    ativa(&digitacao);
    for (int i = 1; i <= kQtd; ++i) {
        SCOPED_TRACE(i);
        if (i == kQtd) prompter_.respostas.enqueue(Resposta::Yes);  // "Concluir Digitação"
        digitaTitulo(digitacao, prompter_, i, kTitulos[i - 1], hoje());
        if (HasFatalFailure()) return;
    }
    processa();
    EXPECT_EQ(mensagensCom(QStringLiteral("Concluir Digitação")), 1);
    ASSERT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ?", {op}).toInt(), kQtd);
    ASSERT_TRUE(resumo.isVisible());
    EXPECT_EQ(resumo.caixa(campo::txbruto)->text(), bruto);

    // ---- the close: the summary goes, the operation is closed and posted
    prompter_.respostas.enqueue(Resposta::Ok);
    prompter_.respostas.enqueue(Resposta::Yes);
    clica(resumo.bt_fechar);
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
    ASSERT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {op}).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE operacao_id = ?", {op}).toInt(), 1);
    const qint64 entradasFechado = conta("entradas");

    // ---- the bordero and the addendum of the closed operation, from the header's items
    const struct {
        const char* item;
        const char* janela;
        const char* texto;
    } documentos[] = {{"mnubordero", "frmBorderoGerar", "BORDERÔ DE CESSÃO DE CRÉDITO"},
                      {"mnuAditivo", "frmAditivo", "TERMO ADITIVO AO CONTRATO DE FOMENTO MERCANTIL"}};
    for (const auto& d : documentos) {
        SCOPED_TRACE(d.item);
        ExecutaItemMenu(QLatin1String(d.item));
        processa();
        auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(QLatin1String(d.janela)));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        auto* numero = w->findChild<QLineEdit*>("txOpe");
        EXPECT_EQ(numero->text(), "");
        prompter_.mensagens.clear();
        QTest::keyClick(numero, Qt::Key_Return);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Coloque o número do Borderô");
        EXPECT_TRUE(w->isVisible());
        QTest::keyClicks(numero, QString::number(op));
        QTest::keyClick(numero, Qt::Key_Return);
        processa();
        EXPECT_FALSE(Janelas::achar(QLatin1String(d.janela)));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        const QString pagina = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(d.texto)));
        EXPECT_TRUE(pagina.contains(QStringLiteral("DISTRIBUIDORA BETA S/A")));
        EXPECT_TRUE(pagina.contains(MostraMoeda(*MoedaDoBanco(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {op})))));
        abridor_.abertos.clear();
    }
    EXPECT_EQ(conta("entradas"), entradasFechado);

    // ---- the title manager finds the operation's titles
    frm_procura_tit* aberto = abrePeloMenu<frm_procura_tit>(QStringLiteral("mnugertit"));
    ASSERT_NE(aberto, nullptr);
    frm_procura_tit& gerenciador = *aberto;
    gerenciador.txOperacao->setText(QString::number(op));
    clica(gerenciador.cmdBusca);
    ASSERT_EQ(gerenciador.vg1->model()->rowCount(), kQtd);
    const qint64 primeiro =
        valor("SELECT digitacao_id FROM digitacao WHERE operacao_id = ? AND sequecial = 1", {op}).toLongLong();
    int linha = -1;
    for (int r = 0; r < kQtd; ++r)
        if (gerenciador.chaveLinha(r) == primeiro) linha = r;
    ASSERT_GE(linha, 0);

    // ---- its title window from the list
    duploClique(gerenciador.vg1, linha, 1);
    ASSERT_TRUE(Janelas::carregada<frm_titulos>());
    frm_titulos& titulo = Janelas::obter<frm_titulos>();
    ASSERT_TRUE(titulo.isVisible());
    ASSERT_EQ(titulo.txdigitacao_id->text(), QString::number(primeiro));

    // ---- its "Baixar": the settlement list holds that title alone
    titulo.mnuBaixar->trigger();
    processa();
    ASSERT_TRUE(Janelas::carregada<frm_tit_baixas>());
    frm_tit_baixas& baixas = Janelas::obter<frm_tit_baixas>();
    ASSERT_TRUE(baixas.isVisible());
    ASSERT_EQ(baixas.vg1->rowCount(), 1);
    EXPECT_EQ(baixas.chaveLinha(0), primeiro);

    // ---- settled into the first account
    ASSERT_GT(baixas.cmbContas->count(), 0);
    baixas.cmbContas->setCurrentIndex(0);
    prompter_.mensagens.clear();
    clica(baixas.cmdTranf);
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja baixar todos os títulos selecionados?");
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {primeiro}).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND baixado = 0", {op}).toInt(), kQtd - 1);
    // One posting more, its one cash line of the title's value (its sign the account's).
    EXPECT_EQ(conta("entradas"), entradasFechado + 1);
    const qint64 entrada = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE entrada_id = ?", {entrada}).toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT ABS(valor) FROM caixa_nova WHERE entrada_id = ?", {entrada}).toDouble(), 1000.0);

    // ---- the list of what is still open, and its report (F11)
    baixas.txdigitacao_id->clear();
    clica(baixas.cmdBusca);
    ASSERT_EQ(baixas.vg1->rowCount(), kQtd - 1);
    abridor_.abertos.clear();
    prompter_.mensagens.clear();
    QTest::keyClick(baixas.vg1, Qt::Key_F11);
    processa();
    for (const MensagemMostrada& m : prompter_.mensagens) ADD_FAILURE() << m.texto.toStdString();
    ASSERT_EQ(abridor_.abertos.size(), 1);
    QFile pagina(abridor_.abertos[0].caminho);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly)) << abridor_.abertos[0].caminho.toStdString();
    const QString texto = DeCp1252(pagina.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("2.500,50"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("731,07")));
    EXPECT_FALSE(texto.contains(QStringLiteral("1.000,00")));

    // ---- the second title bought back whole from the title manager's menu
    const qint64 segundo =
        valor("SELECT digitacao_id FROM digitacao WHERE operacao_id = ? AND sequecial = 2", {op}).toLongLong();
    int linhaSegundo = -1;
    for (int r = 0; r < kQtd; ++r)
        if (gerenciador.chaveLinha(r) == segundo) linhaSegundo = r;
    ASSERT_GE(linhaSegundo, 0);
    ativa(&gerenciador);
    QTest::mouseClick(gerenciador.vg1->viewport(), Qt::RightButton, {},
                      gerenciador.vg1->visualRect(gerenciador.vg1->model()->index(linhaSegundo, 1)).center());
    ASSERT_TRUE(gerenciador.mnuTitulo->isVisible());
    ASSERT_TRUE(gerenciador.acoes->mnurecompra->isEnabled());
    gerenciador.acoes->mnurecompra->trigger();
    gerenciador.mnuTitulo->hide();
    processa();
    ASSERT_TRUE(Janelas::carregada<frmRecompra>());
    frmRecompra& recompra = Janelas::obter<frmRecompra>();
    ASSERT_TRUE(recompra.isVisible());
    EXPECT_EQ(recompra.txdigitacao_id->text(), QString::number(segundo));
    EXPECT_EQ(recompra.txvalor->text(), "R$ 2.500,50");
    recompra.opRecTot->click();
    EXPECT_EQ(recompra.txvalorRec->text(), "R$ 2.500,50");
    ASSERT_GT(recompra.cmbContas->count(), 0);
    recompra.cmbContas->setCurrentIndex(0);
    prompter_.mensagens.clear();
    clica(recompra.cmdRecompra);
    EXPECT_FALSE(Janelas::carregada<frmRecompra>());
    QStringList vistas;
    for (const MensagemMostrada& m : prompter_.mensagens) vistas << m.texto;
    EXPECT_EQ(vistas, (QStringList{"Deseja Realmente Efetivar a Recompra?", "Recompra Realizada com Sucesso!"}));
    EXPECT_EQ(valor("SELECT CONCAT(baixado, recompra, tipo_baixa) FROM digitacao WHERE digitacao_id = ?", {segundo})
                  .toString(),
              "113");
    const qint64 entradaRecompra = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    EXPECT_EQ(valor("SELECT historico_id FROM entradas WHERE entrada_id = ?", {entradaRecompra}).toInt(), 25);
    EXPECT_DOUBLE_EQ(valor("SELECT valor FROM entradas WHERE entrada_id = ?", {entradaRecompra}).toDouble(), 2500.5);
    EXPECT_DOUBLE_EQ(
        valor("SELECT ABS(valor) FROM caixa_nova WHERE entrada_id = ?", {entradaRecompra}).toDouble(), 2500.5);
}

}  // namespace
