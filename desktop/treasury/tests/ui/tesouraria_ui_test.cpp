// The treasury windows as the menu opens them: the cash book (listing, marks, sorting,
// reversal from a fresh and from a stale window, printing), the accounts register and its
// save question, the history codes and categories, the transfer and the titles of an
// account.
#include "../caixa_teste.h"
#include "qt_gtest.h"
#include "alvos.h"
#include "comportamento_janelas.h"
#include "estacao_teste.h"
#include "frm_CaixaNovo.h"
#include "frm_conta_corrente.h"
#include "frm_contas.h"
#include "frm_historico.h"
#include "frm_transferencias.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "pagamentos.h"
#include "prompter_qt.h"
#include "prompter_roteiro.h"
#include "quebra_valor_teste.h"
#include "teclado_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate d1(2026, 3, 2), d2(2026, 3, 3);

class TesourariaUi : public CaixaBanco {
protected:
    // Payment Nº 77 of R$ 2.225,48 to FULANO from account 2: its line in that account.
    static qint64 pagamentoNoBanco() {
        CamposCheque c;
        c.data = d1;
        c.valor = *Moeda::deTexto(QStringLiteral("2225,48"));
        c.conta_id = 2;
        c.favorecido = QStringLiteral("FULANO");
        c.numero_doc = QStringLiteral("77");
        const qint64 credito = GravaPagamento(MontaPagamentoDespesa(c));
        return escalar(QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE credito_id = ? AND conta_id = 2"), {credito})
            .toLongLong();
    }

    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <class T>
    static T& abre(const char* alvo) {
        auto* w = qobject_cast<T*>(RegistroAlvos::janela(QString::fromLatin1(alvo)));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    static QStringList coluna(const frm_CaixaNovo& w, int c) {
        QStringList r;
        for (int i = 0; i < w.grade().linhas(); ++i) r << w.grade().texto(i, c);
        return r;
    }
    static frm_CaixaNovo& caixaListado(qint64 conta) {
        auto& w = abre<frm_CaixaNovo>("frm_CaixaNovo");
        w.Txdata_lancni->setText(QStringLiteral("02/03/2026"));
        w.Txdata_lancfim->setText(QStringLiteral("03/03/2026"));
        w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(conta)));
        QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
        return w;
    }

    // The boxes the program shows, real ones, answered by the keys typed; each text kept.
    class PrompterQtAnotado : public PrompterQt {
    public:
        QStringList textos;
        Resposta mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                          int botaoPadrao) override {
            textos << texto;
            return PrompterQt::mensagem(texto, botoes, icone, titulo, botaoPadrao);
        }
    };
    // The grid row of line `caixa_id`, or -1.
    static int linhaDe(const frm_CaixaNovo& w, qint64 caixa_id) {
        for (int i = 0; i < w.grade().linhas(); ++i)
            if (w.grade().chave(i) == caixa_id) return i;
        return -1;
    }
    // Line `caixa_id` chosen in the grid, then `teclas` typed as a typist types them, the
    // program's boxes answered by the keys as they come; a box still up once they are all
    // typed is read and answered with Enter. Gives the texts shown, in order.
    QStringList digitaNaLinha(frm_CaixaNovo& w, qint64 caixa_id, const QList<std::pair<Qt::Key, QString>>& teclas) {
        PrompterQtAnotado real;
        instalarPrompter(&real);
        w.activateWindow();
        w.vg1->setFocus();
        w.vg1->selectRow(linhaDe(w, caixa_id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 5000));
        TecladoRoteiro teclado(teclas);
        std::unique_ptr<TecladoRoteiro> enter;
        int caixasLidas = 0;
        QTimer olho;
        QObject::connect(&olho, &QTimer::timeout, [&] {
            if (!teclado.terminou() || (enter && !enter->terminou())) return;
            if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) || ++caixasLidas > 5) return;
            enter = std::make_unique<TecladoRoteiro>(QList<std::pair<Qt::Key, QString>>{kEnter});
            enter->comeca();
        });
        olho.start(1);
        teclado.comeca();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return teclado.terminou() && (!enter || enter->terminou()) && !QApplication::activeModalWidget(); },
            20000));
        olho.stop();
        // Left open when the keys never answered it.
        while (QWidget* m = QApplication::activeModalWidget()) static_cast<QDialog*>(m)->reject();
        instalarPrompter(&prompter);
        return real.textos;
    }
    static inline const std::pair<Qt::Key, QString> kDelete{Qt::Key_Delete, QString()};
    static inline const std::pair<Qt::Key, QString> kEnter{Qt::Key_Return, QStringLiteral("\r")};

    PrompterRoteiro prompter;
};

TEST_F(TesourariaUi, OsAlvosDoMenuExistem) {
    for (const char* alvo : {"frm_CaixaNovo", "frm_contas", "frm_transferencias", "frm_historico", "frm_conta_corrente"})
        EXPECT_TRUE(RegistroAlvos::ehJanela(QString::fromLatin1(alvo))) << alvo;
}

// The three registers are drawn on white, not on the style's grey.
TEST_F(TesourariaUi, CadastrosSobreFundoBranco) {
    for (const char* alvo : {"frm_contas", "frm_historico", "frm_conta_corrente"}) {
        SCOPED_TRACE(alvo);
        auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(QString::fromLatin1(alvo)));
        ASSERT_NE(w, nullptr);
        w->show();
        processa();
        const QImage imagem = w->grab().toImage();
        ASSERT_FALSE(imagem.isNull());
        // A corner of the form, where no field lies.
        EXPECT_EQ(QColor(imagem.pixel(imagem.width() - 2, imagem.height() - 2)), QColor(Qt::white));
    }
}

TEST_F(TesourariaUi, CaixaAbreComContaUmTodosEHoje) {
    auto& w = abre<frm_CaixaNovo>("frm_CaixaNovo");
    EXPECT_EQ(w.windowTitle(), "Caixa");
    EXPECT_EQ(w.cmbContas->itemText(0), "Todas");
    EXPECT_EQ(w.cmbContas->currentText(), "Caixa Geral");
    EXPECT_EQ(w.cmbGrupo->currentText(), "Todos");
    EXPECT_EQ(w.lstHist->currentText(), "Todos");
    // "Todos" sorted among the codes: after "OPERACIONAL - ..." entries, before none of "T..." after it.
    const int todos = w.lstHist->currentIndex();
    ASSERT_GT(todos, 0);
    EXPECT_LT(w.lstHist->itemText(todos - 1).toCaseFolded(), QStringLiteral("todos"));
    EXPECT_EQ(w.grade().linhas(), 0);
    EXPECT_EQ(w.grade().colunas(), 10);
    EXPECT_EQ(w.grade().cabecalho(5), "Soma Parcial");
}

TEST_F(TesourariaUi, CaixaListaMarcaComEspacoEOrdenaPorColuna) {
    linha(2, "100.0000", QDate(2026, 2, 1));
    linha(2, "-150.0000", d2, 2, "B");
    linha(2, "20.0000", d1, 2, "A");
    auto& w = caixaListado(2);
    EXPECT_TRUE(w.cmdExibir->isEnabled());
    EXPECT_EQ(coluna(w, 3), (QStringList{"SD PARCIAL", "OPERACIONAL", "OPERACIONAL", "SD DIA", "SD ATUAL"}));
    EXPECT_EQ(coluna(w, 1), (QStringList{"R$ 100,00", "R$ 20,00", "-R$ 150,00", "-R$ 130,00", "-R$ 30,00"}));

    w.vg1->selectRow(1);
    QTest::keyClick(w.vg1, Qt::Key_Space);
    EXPECT_EQ(w.grade().corTexto(1, 9), QColor(255, 0, 0));
    QTest::keyClick(w.vg1, Qt::Key_Space);
    EXPECT_EQ(w.grade().corTexto(1, 0), QColor(0, 0, 0));
    QTest::keyClick(w.vg1, Qt::Key_Space);

    // Values as numbers: empty first, then ascending; the second click descending.
    w.vg1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(coluna(w, 1), (QStringList{"-R$ 150,00", "-R$ 130,00", "-R$ 30,00", "R$ 20,00", "R$ 100,00"}));
    w.vg1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(coluna(w, 1), (QStringList{"R$ 100,00", "R$ 20,00", "-R$ 30,00", "-R$ 130,00", "-R$ 150,00"}));
    // Dates: the balance rows have none and come first.
    w.vg1->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(coluna(w, 0), (QStringList{"", "", "", "02/03/2026", "03/03/2026"}));
    w.vg1->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(coluna(w, 0), (QStringList{"", "", "", "03/03/2026", "02/03/2026"}));
    // The mark moved with its row.
    const int marcada = coluna(w, 9).indexOf("A");
    EXPECT_EQ(w.grade().corTexto(marcada, 0), QColor(255, 0, 0));
    // A new listing clears the marks and the sort.
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    for (int i = 0; i < w.grade().linhas(); ++i) EXPECT_FALSE(w.grade().corTexto(i, 0).has_value());
}

TEST_F(TesourariaUi, DeleteEstornaDepoisDaPerguntaUmaVezSo) {
    const qint64 l = linha(2, "-150.0000", d1);
    auto& w = caixaListado(2);
    ASSERT_EQ(w.grade().chave(1), l);
    // Balance rows: no question, nothing written.
    for (int balanco : {0, 2, 3}) {
        w.vg1->selectRow(balanco);
        QTest::keyClick(w.vg1, Qt::Key_Delete);
    }
    EXPECT_TRUE(prompter.mensagens.isEmpty());
    // No writes nothing.
    w.vg1->selectRow(1);
    prompter.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.vg1, Qt::Key_Delete);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, "Estornar este lançamento?");
    EXPECT_EQ(prompter.mensagens[0].titulo, "Atenção!");
    EXPECT_EQ(contagem("entradas"), 1);
    // Yes: the pair, the rebuilt listing, the message.
    QTest::keyClick(w.vg1, Qt::Key_Delete);
    ASSERT_EQ(prompter.mensagens.size(), 3);
    EXPECT_EQ(prompter.mensagens[2].texto, "Estorno realizado com sucesso!");
    EXPECT_EQ(prompter.mensagens[2].titulo, "Parabéns");
    // Lines of one date come in the server's order.
    ASSERT_EQ(w.grade().linhas(), 5);
    const int linhaOriginal = coluna(w, 2).indexOf("1");
    const int linhaEstorno = 3 - linhaOriginal;
    ASSERT_TRUE(linhaOriginal == 1 || linhaOriginal == 2);
    EXPECT_EQ(w.grade().texto(linhaOriginal, 1), "-R$ 150,00");
    EXPECT_EQ(w.grade().texto(linhaEstorno, 1), "R$ 150,00");
    EXPECT_EQ(w.grade().texto(linhaEstorno, 2), "0");
    EXPECT_EQ(coluna(w, 3).mid(3), (QStringList{"SD DIA", "SD ATUAL"}));
    EXPECT_EQ(w.grade().texto(3, 1), "R$ 0,00");
    // Again on the same line: refused, nothing written.
    w.vg1->selectRow(linhaOriginal);
    QTest::keyClick(w.vg1, Qt::Key_Delete);
    EXPECT_EQ(prompter.mensagens.last().texto, "Este lançamento já foi estornado.");
    EXPECT_EQ(contagem("entradas"), 2);
    EXPECT_EQ(somaConta(2), 0);
    livroConsistente();
}

TEST_F(TesourariaUi, JanelaAntigaNaoEstornaOQueOutraEstacaoJaEstornou) {
    const qint64 l = linha(2, "-150.0000", d1);
    auto& w = caixaListado(2);
    {
        EstacaoTeste outra;
        EXPECT_EQ(outra.executa([&] { return EstornaLinhaCaixa(l).resultado; }), ResultadoEstornoCaixa::Estornado);
    }
    w.vg1->selectRow(1);
    QTest::keyClick(w.vg1, Qt::Key_Delete);
    EXPECT_EQ(prompter.mensagens.last().texto, "Este lançamento já foi estornado.");
    EXPECT_EQ(contagem("entradas"), 2);
    EXPECT_EQ(somaConta(2), 0);
    livroConsistente();
}

// A line with an undo of its own (here an operation's close): Delete, then Enter as the
// typist goes on: the refusal naming that undo comes at once, with no question before it,
// and nothing is written.
TEST_F(TesourariaUi, DeleteNumaLinhaDeOperacaoDizComoDesfazerSemPerguntar) {
    const qint64 l = linha(2, "950.0000", d1, 1, "", 55, false);
    auto& w = caixaListado(2);
    EXPECT_EQ(digitaNaLinha(w, l, {kDelete, kEnter}),
              QStringList{QString::fromUtf8("Este lançamento é da operação 55: use Ctrl+A (Reabrir) ou Excluir, no "
                                            "Resumo da Operação.")});
    EXPECT_EQ(contagem("entradas"), 1);
    EXPECT_EQ(contagem("caixa_nova"), 1);
    EXPECT_EQ(somaConta(2), 9500000);
}

// A transfer from BANCO ALFA to COFRE, Delete on COFRE's line and Enter on each box as the
// typist types: the question names the transfer, and all four lines are reversed, every
// account back. A second transfer, listed, then reversed whole on another workstation:
// Delete on its general-cash line in the stale window says "already reversed" with no
// question, and writes nothing.
TEST_F(TesourariaUi, DeleteNumaTransferenciaEstornaAsQuatroLinhas) {
    const qint64 e = LancaTransferencia({Moeda{1000000}, d1, 2, 3, QStringLiteral("TED")});
    const qint64 cofre =
        escalar(QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE entrada_id = ? AND conta_id = 3"), {e}).toLongLong();
    auto& w = caixaListado(0);
    EXPECT_EQ(digitaNaLinha(w, cofre, {kDelete, kEnter}),
              (QStringList{QString::fromUtf8("Este lançamento é da transferência de R$ 100,00 da conta BANCO ALFA para "
                                             "a conta COFRE em 02/03/2026. Estornar a transferência inteira (4 "
                                             "lançamentos)?"),
                           QString::fromUtf8("Estorno realizado com sucesso!")}));
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE entrada_id = ? AND estornado = 1"), {e}).toInt(),
              4);
    for (qint64 conta : {1, 2, 3}) EXPECT_EQ(somaConta(conta), 0) << conta;
    // The rebuilt listing shows the reversals.
    EXPECT_EQ(w.grade().linhas(), 8 + 1);
    livroConsistente();

    const qint64 e2 = LancaTransferencia({Moeda{500000}, d1, 3, 2, QString()});
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    const qint64 geral =
        escalar(QStringLiteral("SELECT MAX(caixa_id) FROM caixa_nova WHERE entrada_id = ? AND conta_id = 1"), {e2})
            .toLongLong();
    ASSERT_GE(linhaDe(w, geral), 0);
    {
        EstacaoTeste outra;
        const EstornoCaixa r = outra.executa([&] { return EstornaLinhaCaixa(geral); });
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
        EXPECT_EQ(r.linhas, 4);
    }
    const int linhas = contagem("caixa_nova");
    EXPECT_EQ(digitaNaLinha(w, geral, {kDelete, kEnter}),
              QStringList{QString::fromUtf8("Este lançamento já foi estornado.")});
    EXPECT_EQ(contagem("caixa_nova"), linhas);
    for (qint64 conta : {1, 2, 3}) EXPECT_EQ(somaConta(conta), 0) << conta;
    livroConsistente();
}

// Delete on one line of a payment: the question names the payment and its two lines, and
// Yes reverses both; the listing shows each marked with its reversal beside it.
TEST_F(TesourariaUi, DeleteNumaLinhaDePagamentoEstornaAsDuas) {
    const qint64 banco = pagamentoNoBanco();
    auto& w = caixaListado(0);
    int linha = -1;
    for (int i = 0; i < w.grade().linhas(); ++i)
        if (w.grade().chave(i) == banco) linha = i;
    ASSERT_GE(linha, 0);
    w.vg1->selectRow(linha);
    prompter.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(w.vg1, Qt::Key_Delete);
    ASSERT_EQ(prompter.mensagens.size(), 2);
    EXPECT_EQ(prompter.mensagens[0].texto,
              QString::fromUtf8("Este lançamento é do pagamento Nº 77 de 02/03/2026, R$ 2.225,48, FULANO. Estornar o "
                                "pagamento inteiro (2 lançamentos)?"));
    EXPECT_EQ(prompter.mensagens[1].texto, "Estorno realizado com sucesso!");
    QStringList estornos;
    for (int i = 0; i < w.grade().linhas(); ++i)
        if (w.grade().chave(i) != 0) estornos << w.grade().texto(i, 1) + QStringLiteral(" ") + w.grade().texto(i, 2);
    estornos.sort();
    EXPECT_EQ(estornos, (QStringList{"-R$ 2.225,48 1", "-R$ 2.225,48 1", "R$ 2.225,48 0", "R$ 2.225,48 0"}));
    EXPECT_EQ(somaConta(1), 0);
    EXPECT_EQ(somaConta(2), 0);
    livroConsistente();
}

// Delete typed on a payment's line: the real box asks about the payment, its amount held
// whole on one line at any width the box may get, the question as the program gives it.
// Esc answers No and nothing is written.
TEST_F(TesourariaUi, PerguntaDoPagamentoNaoQuebraOValorEntreLinhas) {
    const qint64 banco = pagamentoNoBanco();
    auto& w = caixaListado(0);
    ASSERT_GE(linhaDe(w, banco), 0);
    w.activateWindow();
    w.vg1->setFocus();
    w.vg1->selectRow(linhaDe(w, banco));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 5000));
    const int linhas = contagem("caixa_nova");
    PrompterQt real;
    PrompterAnotado perguntas(real, prompter);
    QString mostrado;
    QFont fonte;
    Tecla olha;
    olha.acao = [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const auto* rotulo = caixa ? caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (!rotulo) return;
        mostrado = rotulo->text();
        fonte = rotulo->font();
    };
    TecladoRoteiro teclado;
    teclado << teclas::tecla(Qt::Key_Delete, QString()) << olha << teclas::esc();
    EXPECT_TRUE(teclado.digita());
    const QString pergunta = QString::fromUtf8(
        "Este lançamento é do pagamento Nº 77 de 02/03/2026, R$ 2.225,48, FULANO. Estornar o pagamento inteiro (2 "
        "lançamentos)?");
    EXPECT_EQ(perguntas.textos(), QStringList{pergunta});
    EXPECT_EQ(perguntas.respostas, QList<Resposta>{Resposta::No});
    EXPECT_EQ(contagem("caixa_nova"), linhas);
    ASSERT_FALSE(mostrado.isEmpty());
    int valores = 0;
    EXPECT_EQ(LarguraQueQuebraValor(mostrado, fonte, &valores), -1) << mostrado.toStdString();
    EXPECT_EQ(valores, 1);
    QString lido = mostrado;
    lido.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
    EXPECT_EQ(lido, pergunta);
}

TEST_F(TesourariaUi, F11ImprimeAListagemSoDepoisDaPrimeira) {
    QList<QVariantList> chamadas;
    QStringList lidas;
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_caixa"), [&](const QVariantList& a) {
        chamadas << a;
        auto* g = Janelas::achar(QStringLiteral("frm_CaixaNovo"))->findChild<QTableView*>(QStringLiteral("vg1"));
        lidas << g->model()->index(g->model()->rowCount() - 1, 3).data().toString();
    });
    auto& w = abre<frm_CaixaNovo>("frm_CaixaNovo");
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(chamadas.isEmpty());
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    QTest::keyClick(w.vg1, Qt::Key_F11);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0], QVariantList{QString()});
    EXPECT_EQ(lidas, QStringList{"SD DIA"});
}

TEST_F(TesourariaUi, AsDuasCaixasBancoDizemQualEOCodigoEQualONome) {
    auto& w = abre<frm_contas>("frm_contas");
    EXPECT_EQ(w.txBanco_Numero->toolTip(), "Número do banco (código de compensação, só algarismos)");
    EXPECT_EQ(w.txBanco->toolTip(), "Nome do banco");
    // Both keep their caption "Banco".
    int bancos = 0;
    for (const QLabel* l : w.findChildren<QLabel*>()) bancos += l->text() == "Banco";
    EXPECT_EQ(bancos, 2);
}

TEST_F(TesourariaUi, ContaNovaPerguntaEGravaOQueFoiDigitado) {
    auto& w = abre<frm_contas>("frm_contas");
    EXPECT_EQ(w.cmbContas->itemText(0), "Nova Conta");
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    w.cmbContas->setCurrentIndex(0);
    w.Carrega_dados();
    w.txNome->setText(QStringLiteral("BANCO NOVO"));
    w.txAg->setText(QStringLiteral("77"));
    const int antes = contagem("contas");
    prompter.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.txNome, Qt::Key_Return);
    EXPECT_EQ(prompter.mensagens.last().texto, "Deseja incluir a conta BANCO NOVO");
    EXPECT_EQ(prompter.mensagens.last().titulo, "Nova Conta");
    EXPECT_EQ(contagem("contas"), antes);
    w.txNome->setFocus();
    w.cmbContas->setCurrentIndex(0);
    QTest::keyClick(w.txNome, Qt::Key_Return);
    EXPECT_EQ(contagem("contas"), antes + 1);
    EXPECT_EQ(w.cmbContas->currentText(), "BANCO NOVO");
    EXPECT_EQ(w.txAg->text(), "77");  // the typed agency is part of the new row
    EXPECT_FALSE(w.alterado());
    EXPECT_EQ(escalar("SELECT CONCAT_WS('|', IFNULL(ag, 'nulo'), desabilitada, data_criacao IS NOT NULL) FROM contas "
                      "WHERE nome = 'BANCO NOVO'")
                  .toString(),
              "77|0|1");
}

// As a typist fills a new account: "Nova Conta", the bank's number, name, agency and
// account, then the friendly name and Enter, Enter on the question. What was typed is the
// new account's row, and closing has nothing left to ask.
TEST_F(TesourariaUi, ContaNovaGuardaBancoAgenciaEContaDigitadosAntesDoNome) {
    auto& w = abre<frm_contas>("frm_contas");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cmbContas->setFocus();
    QPointer<frm_contas> janela = &w;
    const int antes = contagem("contas");
    PrompterQt real;
    PrompterAnotado perguntas(real, prompter);
    TecladoRoteiro teclado;
    teclado << teclas::baixo() << teclas::tab() << teclas::tab() << teclas::texto("237") << teclas::tab()
            << teclas::texto("BRADESCO") << teclas::tab() << teclas::texto("1234") << teclas::tab()
            << teclas::texto("56789") << teclas::clique(w.txNome) << teclas::texto("CONTA GAMA") << teclas::enter()
            << teclas::enter();
    EXPECT_TRUE(teclado.digita());
    w.close();
    processa();
    EXPECT_EQ(perguntas.textos(), QStringList{"Deseja incluir a conta CONTA GAMA"});
    EXPECT_EQ(perguntas.respostas, QList<Resposta>{Resposta::Yes});
    EXPECT_TRUE(janela.isNull() || janela->fechada());
    EXPECT_EQ(contagem("contas"), antes + 1);
    EXPECT_EQ(escalar("SELECT CONCAT_WS('|', banco_numero, banco, ag, cc, desabilitada) FROM contas "
                      "WHERE nome = 'CONTA GAMA'")
                  .toString(),
              "237|BRADESCO|1234|56789|0");
}

TEST_F(TesourariaUi, PerguntaDeSalvarAoEntrarNaListaEAoFechar) {
    auto& w = abre<frm_contas>("frm_contas");
    auto escolhe = [&](qint64 id) {
        w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(id)));
        w.Carrega_dados();
    };
    escolhe(2);
    EXPECT_EQ(w.txAg->text(), "0123");
    EXPECT_FALSE(w.alterado());
    w.txNome->setText(QStringLiteral("SO O NOME"));
    EXPECT_FALSE(w.alterado());
    w.txCc->setText(QStringLiteral("888"));
    EXPECT_TRUE(w.alterado());
    // Cancel: nothing.
    QFocusEvent foco(QEvent::FocusIn);
    prompter.respostas.enqueue(Resposta::Cancel);
    QApplication::sendEvent(w.cmbContas, &foco);
    EXPECT_EQ(prompter.mensagens.last().texto, "Deseja salvar as alterações?");
    EXPECT_EQ(prompter.mensagens.last().titulo, "Salvar");
    EXPECT_TRUE(w.alterado());
    EXPECT_EQ(escalar("SELECT cc FROM contas WHERE conta_id = 2").toString(), "4567");
    // Yes: saved, the account still chosen.
    prompter.respostas.enqueue(Resposta::Yes);
    QApplication::sendEvent(w.cmbContas, &foco);
    EXPECT_FALSE(w.alterado());
    EXPECT_EQ(escalar("SELECT CONCAT(nome, '|', cc) FROM contas WHERE conta_id = 2").toString(), "SO O NOME|888");
    EXPECT_EQ(w.cmbContas->currentData().toLongLong(), 2);
    // A later change and save writes to the same account.
    w.ckbanco_cc->setChecked(false);
    EXPECT_TRUE(w.alterado());
    w.ModificaDados();
    EXPECT_EQ(escalar("SELECT banco_cc FROM contas WHERE conta_id = 2").toInt(), 0);
    // No on entering the list: the flag cleared and the window closed, nothing saved.
    w.txCc->setText(QStringLiteral("999"));
    prompter.respostas.enqueue(Resposta::No);
    QApplication::sendEvent(w.cmbContas, &foco);
    EXPECT_FALSE(w.alterado());
    EXPECT_TRUE(w.fechada());
    EXPECT_EQ(escalar("SELECT cc FROM contas WHERE conta_id = 2").toString(), "888");
    processa();
    // On closing: Cancel keeps the window, Yes saves and closes.
    auto& v = abre<frm_contas>("frm_contas");
    v.cmbContas->setCurrentIndex(v.cmbContas->findData(QVariant::fromValue<qlonglong>(3)));
    v.Carrega_dados();
    v.txBanco->setText(QStringLiteral("CAIXA FORTE"));
    prompter.respostas.enqueue(Resposta::Cancel);
    v.close();
    EXPECT_FALSE(v.fechada());
    prompter.respostas.enqueue(Resposta::Yes);
    v.close();
    EXPECT_TRUE(v.fechada());
    EXPECT_EQ(escalar("SELECT banco FROM contas WHERE conta_id = 3").toString(), "CAIXA FORTE");
}

TEST_F(TesourariaUi, CategoriasEHistoricos) {
    auto& w = abre<frm_historico>("frm_historico");
    EXPECT_EQ(w.cmbCat->currentIndex(), -1);
    EXPECT_EQ(w.cmb_cd->currentText(), "D");
    const int codigos = contagem("historico");
    w.txHistorico->setText(QStringLiteral("SEM CATEGORIA"));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    EXPECT_EQ(contagem("historico"), codigos);

    frm_historicos_catadd d;
    d.txcategoria->setText(QStringLiteral("LUCRO"));
    QTest::mouseClick(d.cmdadd, Qt::LeftButton);
    EXPECT_EQ(d.txcategoria->text(), "LUCRO");
    d.txcategoria->setText(QStringLiteral("LUCROS"));
    QTest::mouseClick(d.cmdadd, Qt::LeftButton);
    EXPECT_TRUE(d.txcategoria->text().isEmpty());
    QTest::keyClicks(d.txcategoria, QStringLiteral("minusc"));
    EXPECT_EQ(d.txcategoria->text(), "MINUSC");

    // Insert's dialog, closed as soon as it shows; the lists are read again after it.
    QTimer::singleShot(0, [] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    QTest::keyClick(w.lstHist, Qt::Key_Insert);
    w.cmbCat->setCurrentIndex(w.cmbCat->findText("LUCROS"));
    ASSERT_GE(w.cmbCat->currentIndex(), 0);
    w.txHistorico->setText(QStringLiteral("ALUGUEL"));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    w.cmb_cd->setCurrentIndex(0);
    w.txHistorico->setText(QStringLiteral("JUROS"));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(w.txHistorico->text().isEmpty());
    EXPECT_EQ(w.lstHist->findItems("LUCROS - ALUGUEL (Débito)", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(w.lstHist->findItems("LUCROS - JUROS (Crédito)", Qt::MatchExactly).size(), 1);
}

TEST_F(TesourariaUi, EscComONomeDigitadoPerguntaESalvarQueFalhaMantemAJanela) {
    auto& w = abre<frm_contas>("frm_contas");
    w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    w.Carrega_dados();
    w.txNome->selectAll();
    QTest::keyClicks(w.txNome, QStringLiteral("NOVO NOME"));
    ASSERT_FALSE(w.alterado());
    const auto esc = [&](Resposta r) {
        prompter.respostas.enqueue(r);
        QTest::keyClick(w.txNome, Qt::Key_Escape);
        processa();
    };
    // A typed name alone asks too; Cancel keeps the window shown with the name.
    esc(Resposta::Cancel);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, "Deseja salvar as alterações?");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.fechada());
    // Yes with a save that fails: the error, and the window keeps what was typed.
    executa("CREATE TRIGGER contas_recusa BEFORE UPDATE ON contas FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha simulada'");
    struct Volta {
        ~Volta() { executa("DROP TRIGGER IF EXISTS contas_recusa"); }
    } volta;
    esc(Resposta::Yes);
    ASSERT_EQ(prompter.mensagens.size(), 3);
    EXPECT_EQ(prompter.mensagens[2].titulo, "Erro");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txNome->text(), "NOVO NOME");
    // Saved once the database takes it, and closed (unloaded, so watched from outside).
    executa("DROP TRIGGER contas_recusa");
    const QPointer<frm_contas> janela(&w);
    prompter.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(w.txNome, Qt::Key_Escape);
    EXPECT_TRUE(w.fechada());
    processa();
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
    EXPECT_EQ(escalar("SELECT nome FROM contas WHERE conta_id = 2").toString(), "NOVO NOME");
}

// With "Nova Conta" chosen nothing can be saved: Esc asks only whether to drop the typed
// name (No keeps it), never offers a save that would write nothing.
TEST_F(TesourariaUi, EscSemContaEscolhidaPerguntaSoSeDescarta) {
    auto& w = abre<frm_contas>("frm_contas");
    w.cmbContas->setCurrentIndex(0);
    w.Carrega_dados();
    w.txNome->setFocus();
    QTest::keyClicks(w.txNome, QStringLiteral("BANCO NOVO"));
    const int antes = contagem("contas");
    prompter.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.txNome, Qt::Key_Escape);
    processa();
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_EQ(prompter.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txNome->text(), "BANCO NOVO");
    const QPointer<frm_contas> janela(&w);
    prompter.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(w.txNome, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
    EXPECT_EQ(contagem("contas"), antes);
}

TEST_F(TesourariaUi, HistoricoDigitadoPerguntaAoFecharSoAntesDeAdicionado) {
    auto& w = abre<frm_historico>("frm_historico");
    QTest::keyClicks(w.txHistorico, QStringLiteral("tarifa"));
    const auto fechaPelaMoldura = [&w] {
        QCloseEvent fecha;
        QCoreApplication::sendEvent(w.windowHandle(), &fecha);
        processa();
    };
    prompter.respostas.enqueue(Resposta::No);
    fechaPelaMoldura();
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, kPerguntaDescartar);
    ASSERT_TRUE(w.isVisible());
    w.cmbCat->setCurrentIndex(0);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    EXPECT_TRUE(w.txHistorico->text().isEmpty());
    fechaPelaMoldura();
    EXPECT_EQ(prompter.mensagens.size(), 1);
    EXPECT_FALSE(Janelas::carregada<frm_historico>());
}

TEST_F(TesourariaUi, TransferirConfereEGravaUmaVez) {
    auto& w = abre<frm_transferencias>("frm_transferencias");
    EXPECT_EQ(w.cmbContas->itemText(0), "Orfanato");
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    auto escolhe = [](QComboBox* c, qint64 id) { c->setCurrentIndex(c->findData(QVariant::fromValue<qlonglong>(id))); };
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.last().texto, "Preencha corretamente os valores");
    w.tx_valor->setText(QStringLiteral("-5"));
    w.Text1->setText(QStringLiteral("02/03/2026"));
    escolhe(w.cmbContas, 2);
    escolhe(w.cmbContas2, 2);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.last().texto,
              "Para fazer a transferência você deve selecionar duas contas distintas!");
    escolhe(w.cmbContas2, 0);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.last().texto, "Coloque valor positivo!");
    w.tx_valor->setText(QStringLiteral("1,2,3"));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.last().texto, "Preencha corretamente os valores");
    EXPECT_EQ(contagem("entradas"), 0);
    w.tx_valor->setText(QStringLiteral("R$ 1.000,50"));
    w.txobserva->setText(QStringLiteral("PARA O ORFANATO"));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.last().texto, "Transferência realizada com sucesso!");
    EXPECT_EQ(prompter.mensagens.last().titulo, "Parabéns!");
    EXPECT_TRUE(w.fechada());
    EXPECT_EQ(contagem("entradas"), 1);
    EXPECT_EQ(contagem("caixa_nova"), 4);
    EXPECT_EQ(somaConta(2), -10005000);
    EXPECT_EQ(somaConta(0), 10005000);
    processa();
    // The next opening is a fresh window.
    auto& nova = abre<frm_transferencias>("frm_transferencias");
    EXPECT_TRUE(nova.tx_valor->text().isEmpty());
    EXPECT_FALSE(nova.fechada());
}

TEST_F(TesourariaUi, TitulosDaContaComTotal) {
    executa("INSERT INTO digitacao (digitacao_id, valor, vencimento, esp, operacao_id, baixado, conta_id, cli_id) "
            "VALUES (10, 100, '2026-04-01', 2, 7, 0, 2, 1), (11, 50.5, '2026-05-01', 1, 8, 1, 2, 1)");
    auto& w = abre<frm_conta_corrente>("frm_conta_corrente");
    EXPECT_EQ(w.cmbContas->currentText(), "Caixa Geral");
    w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    QTest::mouseClick(w.cmd_carrega, Qt::LeftButton);
    ASSERT_EQ(w.vg1->rowCount(), 2);
    EXPECT_EQ(w.vg1->item(0, 2)->text(), "R$ 50,50");
    EXPECT_EQ(w.vg1->horizontalHeaderItem(5)->text(), "Transferência");
    EXPECT_EQ(w.lbTotal->text(), "Total R$ 150,50");
}

}  // namespace
