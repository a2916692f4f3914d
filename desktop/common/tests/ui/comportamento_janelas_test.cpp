// What every window does alike: Esc and the close box with typed work, Esc on an open list
// box or cell editor, message boxes centred on their window, date boxes left by a click,
// and the fitting check.
#include "comportamento_janelas.h"
#include "lancamentos_antigos.h"
#include "prompter_qt.h"
#include "prompter_roteiro.h"
#include "quebra_valor_teste.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// A window that closes on Esc through the shared behaviour, with one box, one list and
// one grid, and a filter of its own on its controls, as the program's windows have.
class JanelaEscFechaTeste : public QWidget {
public:
    JanelaEscFechaTeste() {
        setWindowTitle(QStringLiteral("Janela de teste"));
        auto* l = new QVBoxLayout(this);
        caixa = new QLineEdit(this);
        lista = new QComboBox(this);
        lista->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        grade = new QTableView(this);
        modelo.setRowCount(1);
        modelo.setColumnCount(1);
        modelo.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
        grade->setModel(&modelo);
        l->addWidget(caixa);
        l->addWidget(lista);
        l->addWidget(grade);
        for (QWidget* w : QList<QWidget*>{caixa, lista, lista->view(), grade})
            w->installEventFilter(this);
        EscFecha(this);
    }
    QLineEdit* caixa;
    QComboBox* lista;
    QTableView* grade;
    QStandardItemModel modelo;
    int escsVistos = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++escsVistos;
        return QWidget::eventFilter(o, e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) ++escsVistos;
        QWidget::keyPressEvent(e);
    }
};

class ComportamentoJanelasTeste : public ::testing::Test {
protected:
    void SetUp() override {
        InstalaComportamentoJanelas();
        j = std::make_unique<JanelaEscFechaTeste>();
        j->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
        j->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(j.get()));
    }
    std::unique_ptr<JanelaEscFechaTeste> j;
};

TEST_F(ComportamentoJanelasTeste, EscWithTypedWorkAsksAndNoKeepsTheWindow) {
    PerguntaAntesDeFechar(j.get());
    PrompterRoteiro p;
    j->caixa->setFocus();
    QTest::keyClicks(j->caixa, "123");
    EXPECT_TRUE(TemDigitacao(j.get()));
    p.respostas.enqueue(Resposta::No);
    QTest::keyClick(j->caixa, Qt::Key_Escape);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_EQ(p.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(j->caixa->text(), "123");
    // Yes discards and closes.
    p.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(j->caixa, Qt::Key_Escape);
    EXPECT_EQ(p.mensagens.size(), 2);
    EXPECT_FALSE(j->isVisible());
    // The window's own key handling saw none of these Escs.
    EXPECT_EQ(j->escsVistos, 0);
}

TEST_F(ComportamentoJanelasTeste, TheCloseBoxAsksTooButNotAWindowLeftUntypedOrClosedByTheProgram) {
    PerguntaAntesDeFechar(j.get(), QStringLiteral("Sair sem gravar?"));
    PrompterRoteiro p;
    // Nothing typed: Esc closes at once.
    QTest::keyClick(j->caixa, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.mensagens.isEmpty());
    EXPECT_FALSE(j->isVisible());
    // Typed, then closed by the window manager's close box.
    j->show();
    j->caixa->setFocus();
    QTest::keyClicks(j->caixa, "9");
    p.respostas.enqueue(Resposta::No);
    // As the window manager's close box arrives: at the window's handle.
    QCloseEvent fecha;
    QCoreApplication::sendEvent(j->windowHandle(), &fecha);
    EXPECT_FALSE(fecha.isAccepted());
    EXPECT_TRUE(j->isVisible());
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].texto, "Sair sem gravar?");
    // The program closing the window after its own save asks nothing.
    j->close();
    EXPECT_EQ(p.mensagens.size(), 1);
    EXPECT_FALSE(j->isVisible());
}

// A window the program closes after its save, once the user has dismissed the save's
// message with Esc, asks nothing: that Esc was the message's, not the window's.
TEST_F(ComportamentoJanelasTeste, AnEscThatDismissedAnotherWindowDoesNotMakeTheProgramsCloseAsk) {
    PerguntaAntesDeFechar(j.get());
    PrompterRoteiro p;
    j->caixa->setFocus();
    QTest::keyClicks(j->caixa, "5");
    QWidget mensagem;
    mensagem.show();
    QTest::keyClick(&mensagem, Qt::Key_Escape);
    mensagem.hide();
    j->close();
    EXPECT_TRUE(p.mensagens.isEmpty());
    EXPECT_FALSE(j->isVisible());
}

TEST_F(ComportamentoJanelasTeste, EscOnAnOpenListBoxOrCellEditorClosesOnlyThat) {
    PrompterRoteiro p;
    j->lista->setFocus();
    j->lista->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([this] { return j->lista->view()->isVisible(); }));
    EXPECT_TRUE(EscDeControleAberto(j->lista->view()));
    QTest::keyClick(j->lista->view(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !j->lista->view()->isVisible(); }));
    EXPECT_TRUE(j->isVisible());

    j->grade->setFocus();
    j->grade->setCurrentIndex(j->modelo.index(0, 0));
    j->grade->edit(j->modelo.index(0, 0));
    QPointer<QLineEdit> editor = j->grade->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(EscDeControleAberto(editor));
    QTest::keyClicks(editor, "novo");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(j->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(j->modelo.item(0, 0)->text(), "x");
    EXPECT_FALSE(EscDeControleAberto(j->caixa));
    // With nothing open, Esc is the window's again.
    QTest::keyClick(j->grade, Qt::Key_Escape);
    EXPECT_FALSE(j->isVisible());
}

TEST_F(ComportamentoJanelasTeste, AMessageBoxOpensCentredOnItsWindow) {
    // A window that raises a message before the window manager made it the active one.
    j->hide();
    QWidget nova;
    nova.setWindowTitle(QStringLiteral("Nova"));
    nova.setAttribute(Qt::WA_ShowWithoutActivating);
    nova.setGeometry(30, 40, 320, 220);
    nova.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nova));
    // As under a window manager that activates it a moment later.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    PrompterQt real;
    QRect vista;
    QTimer::singleShot(50, [&vista] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            vista = box->frameGeometry();
            box->accept();
        }
    });
    real.mensagem(QStringLiteral("Aviso"), Botoes::Ok, Icone::Informacao, QStringLiteral("Teste"), 1);
    ASSERT_TRUE(vista.isValid());
    const QPoint centro = nova.frameGeometry().center();
    EXPECT_LE(std::abs(vista.center().x() - centro.x()), 12) << vista.center().x() << " vs " << centro.x();
    EXPECT_LE(std::abs(vista.center().y() - centro.y()), 24) << vista.center().y() << " vs " << centro.y();
}

// Where the modal box the next call opens stands once it is shown; the box is then
// dismissed.
QRect quadroDaProximaCaixa(const std::function<void()>& abre) {
    QRect vista;
    QTimer::singleShot(0, [&vista] {
        // Once more round the loop: the box is shown and placed.
        QTimer::singleShot(0, [&vista] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                vista = d->frameGeometry();
                d->reject();
            }
        });
    });
    abre();
    return vista;
}

TEST_F(ComportamentoJanelasTeste, EveryKindOfBoxOpensCentredOnTheWindowThatRaisedIt) {
    PrompterQt real;
    QDialog endereco;
    endereco.setWindowTitle(QStringLiteral("Digite o Endereço"));
    endereco.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    endereco.move(0, 0);  // a window that was placed once before
    endereco.setFixedSize(420, 93);
    CentraAoMostrar(&endereco);
    const struct {
        const char* caixa;
        std::function<void()> abre;
    } caixas[] = {
        {"mensagem",
         [&real] { real.mensagem(QStringLiteral("Título substituído com sucesso!"), Botoes::Ok, Icone::Nenhum,
                                 QStringLiteral("Parabéns!"), 1); }},
        {"pergunta", [&real] { real.mensagem(kPerguntaDescartar, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Teste"), 2); }},
        {"entrada", [&real] { real.entrada(QStringLiteral("Número:"), QStringLiteral("Teste"), QString(), false); }},
        {"janela de entrada", [&endereco] { endereco.exec(); }},
        {"pasta", [&real] { real.escolherPasta(QStringLiteral("Selecione uma Pasta"), QDir::tempPath()); }},
    };
    // The window raising them was just shown: the one active before is still active (the
    // window manager activates the new one a moment later), or none is (a box that
    // answered a moment ago took the activation with it).
    for (const auto& c : caixas) {
        for (const bool nenhumaAtiva : {false, true}) {
            SCOPED_TRACE(std::string(c.caixa) + (nenhumaAtiva ? ", none active" : ", another active"));
            j->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(j.get()));
            QWidget dona;
            dona.setWindowTitle(QStringLiteral("Pagamento"));
            dona.setGeometry(140, 110, 520, 380);
            dona.show();
            if (nenhumaAtiva) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dona));
                QApplication::setActiveWindow(nullptr);
            }
            ASSERT_EQ(QApplication::activeWindow(), nenhumaAtiva ? nullptr : j.get());
            const QPoint centro = dona.frameGeometry().center();
            const QRect vista = quadroDaProximaCaixa(c.abre);
            ASSERT_TRUE(vista.isValid());
            EXPECT_LE(std::abs(vista.center().x() - centro.x()), 6) << vista.center().x() << " vs " << centro.x();
            EXPECT_LE(std::abs(vista.center().y() - centro.y()), 20) << vista.center().y() << " vs " << centro.y();
        }
    }
}

// The folder dialog opens at the folder it is given, not at the program's working folder,
// and gives back the folder chosen.
TEST_F(ComportamentoJanelasTeste, TheFolderDialogOpensAtTheFolderGivenAndReturnsTheChoice) {
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("envios")));
    PrompterQt real;
    QString aberta;
    QTimer::singleShot(0, [&aberta, &pasta] {
        QTimer::singleShot(0, [&aberta, &pasta] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                aberta = d->directory().absolutePath();
                // Into the folder, then its "Choose" button.
                d->setDirectory(pasta.filePath(QStringLiteral("envios")));
                static_cast<QDialog*>(d)->accept();
            }
        });
    });
    const QString escolhida = real.escolherPasta(QStringLiteral("Selecione uma Pasta"), pasta.path());
    EXPECT_EQ(aberta, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(QDir(escolhida).absolutePath(), QDir(pasta.filePath(QStringLiteral("envios"))).absolutePath());
}

// Qt selects a box's text entered by Tab already; a click selects a date or a document
// (CPF, CNPJ) too.
TEST_F(ComportamentoJanelasTeste, ADateOrDocumentBoxEnteredByAClickHasItsTextSelected) {
    auto* outra = new QLineEdit(j.get());
    j->layout()->addWidget(outra);
    const struct {
        const char* texto;
        bool selecionado;
    } casos[] = {{"01/12/2026", true},         {"01/12/26", true},       {"ABC", false},
                 {"1/12", false},              {"12345678000195", true}, {"12.345.678/0001-95", true},
                 {"52998224725", true},        {"529.982.247-25", true}, {"12345678000199", false},
                 {"1234567", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        outra->setText(QString::fromUtf8(c.texto));
        j->caixa->setFocus();
        QCoreApplication::processEvents();
        QTest::mouseClick(outra, Qt::LeftButton, {}, QPoint(outra->width() / 2, outra->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), outra);
        EXPECT_EQ(outra->selectedText(), c.selecionado ? QString::fromUtf8(c.texto) : QString());
        if (c.selecionado) {
            QTest::keyClicks(outra, "31122026");
            EXPECT_EQ(outra->text(), "31122026");
        }
    }
}

TEST_F(ComportamentoJanelasTeste, ADateBoxTakesDigitsWhenLeftByAClickOrReadByAnAction) {
    auto converte = [](const QString& t) { return t.left(2) + '/' + t.mid(2, 2) + '/' + t.mid(4); };
    CaixaDeData(j->caixa, converte);
    j->caixa->setFocus();
    QTest::keyClicks(j->caixa, "15032027");
    // A click on another control.
    QTest::mouseClick(j->grade->viewport(), Qt::LeftButton);
    EXPECT_EQ(j->caixa->text(), "15/03/2027");
    // A click on something that takes no focus leaves the box as it is; the action reads
    // it through ConfirmaDatas.
    j->caixa->setFocus();
    j->caixa->setText("010224");
    ConfirmaDatas(j.get());
    EXPECT_EQ(j->caixa->text(), "01/02/24");
    // Other texts are the window's.
    j->caixa->setText("abc");
    ConfirmaDatas(j.get());
    EXPECT_EQ(j->caixa->text(), "abc");
}

// Only a question raised while a box has just moved on by itself keeps Tab off its answer:
// another window opened then takes Tab as any window does.
TEST_F(ComportamentoJanelasTeste, AWindowOpenedAfterABoxMovedOnByItselfStillTakesTab) {
    AvancouSozinha(j->caixa);
    QWidget outra;
    outra.setWindowTitle(QStringLiteral("Outra janela"));
    auto* l = new QVBoxLayout(&outra);
    auto* primeira = new QLineEdit(&outra);
    auto* segunda = new QLineEdit(&outra);
    l->addWidget(primeira);
    l->addWidget(segunda);
    outra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outra));
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    primeira->setFocus();
    QTest::keyClick(outra.windowHandle(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(segunda->hasFocus());
}

TEST(ComportamentoJanelasTamanho, ContentWiderThanTheScreenAndSqueezedBoxesAreFound) {
    QWidget larga;
    auto* l = new QHBoxLayout(&larga);
    auto* caixa = new QLineEdit(&larga);
    caixa->setObjectName("txLarga");
    l->addWidget(caixa);
    auto* fixo = new QWidget(&larga);
    fixo->setMinimumWidth(1500);
    l->addWidget(fixo);
    EXPECT_TRUE(ProblemasDeTamanho(&larga, QSize(1366, 768)).join(' ').contains("content"));
    fixo->setMinimumWidth(200);
    larga.show();
    larga.resize(220, 100);
    QCoreApplication::processEvents();
    const QStringList apertada = ProblemasDeTamanho(&larga, QSize(1366, 768));
    EXPECT_TRUE(apertada.join(' ').contains("txLarga")) << apertada.join(' ').toStdString();
    larga.resize(700, 100);
    EXPECT_TRUE(ProblemasDeTamanho(&larga, QSize(1366, 768)).isEmpty())
        << ProblemasDeTamanho(&larga, QSize(1366, 768)).join(' ').toStdString();
}

// A box never breaks an amount between lines, whatever width it gets, and shows the
// message as given otherwise. The texts as given do break there at some width: that is
// what is mended.
TEST(TextoDaCaixa, NenhumaLarguraQuebraUmValor) {
    QMessageBox caixa;
    const QFont fonte = caixa.font();
    const struct {
        const char* texto;
        int valores;
    } casos[] = {
        {"Este lançamento é do pagamento Nº 77 de 02/03/2026, R$ 2.225,48, FULANO. Estornar o pagamento inteiro (2 "
         "lançamentos)?",
         1},
        {"Estornar da conta 2 (BANCO A), a conta do título: valor R$ 1.000,00, mora R$ 30,00, desconto -R$ 5,00?", 3},
        {"O saldo ficaria em R$ -1.234.567,89 na conta.\nR$ 0,01 a mais.", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        const QString mostrado = TextoDaCaixa(texto);
        int valores = 0;
        EXPECT_NE(LarguraQueQuebraValor(texto, fonte, &valores), -1);
        EXPECT_EQ(LarguraQueQuebraValor(mostrado, fonte, &valores), -1);
        EXPECT_EQ(valores, c.valores);
        QString lido = mostrado;
        lido.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(lido, texto);
    }
    // A text with no amount, and a symbol with no figure after it, as given.
    for (const char* t : {"Estorno realizado com sucesso!", "Valores em R$ no relatório", "R$ "})
        EXPECT_EQ(TextoDaCaixa(QString::fromUtf8(t)), QString::fromUtf8(t));
}

// The smallest screen the firm uses (the test run with the offscreen platform set to it).
class Tela1366x768 : public ::testing::Test {
protected:
    void SetUp() override {
        const QScreen* tela = QGuiApplication::primaryScreen();
        if (!tela || tela->geometry().size() != QSize(1366, 768)) GTEST_SKIP() << "the screen is not 1366x768";
    }
};

// The upgrade's closing message naming twelve titles, each as the upgrade describes one,
// and where the whole list is.
QString mensagemDeDozeTitulos() {
    QStringList linhas;
    for (int i = 0; i < 12; ++i) {
        TituloEstornadoDuasVezes t;
        t.digitacao_id = 41230 + i;
        t.docto = QStringLiteral("DUP-%1/2026").arg(7100 + i);
        t.estornado.contas.append({4, Moeda::deDouble(-1234.56 - i), Moeda::deDouble(-10.5), Moeda{}});
        t.nomesDasContas = {{4, QStringLiteral("BANCO DO COMÉRCIO")}, {2, QStringLiteral("BANCO CENTRAL DA CIDADE")}};
        t.partesNaoConfirmadas << QStringLiteral(
            "estornado com mora de R$ 10,50, e nenhum total de mora dos arquivos a que o seu registro do retorno podia "
            "pertencer pode conter essa mora além das partes que os outros títulos do arquivo provam");
        t.outraConta = QStringLiteral("desfeito sem pergunta da conta 4 (BANCO DO COMÉRCIO), pela ligação ao seu "
                                      "arquivo, e o título é da conta 2 (BANCO CENTRAL DA CIDADE), pela qual a remessa "
                                      "o enviou");
        linhas << DescreveTituloEstornadoDuasVezes(t) + u'.';
    }
    return QStringLiteral("Concluído, seu Quelvar será fechado\n\nEstes títulos foram estornados pelos dados do título "
                          "depois da atualização anterior, mas um lançamento que podia conter a sua baixa já tinha sido "
                          "estornado no livro caixa antes dela, ou foram estornados dos totais de um arquivo do retorno "
                          "aos quais uma versão anterior os ligou pela ordem em que o retorno os gravou: a baixa pode ter "
                          "voltado duas vezes, ou de uma conta que não a recebeu, ou com mora ou desconto que o seu "
                          "arquivo não lançou. Confira cada um e corrija com um lançamento no livro caixa:\n") +
           linhas.join(u'\n') +
           QStringLiteral("\n... e mais 30 títulos. A lista completa, com os 42, está no log de atividades: Acessórios › "
                          "Gravar Log em arquivo, pedindo pelo menos 92 transações.");
}

// The older bank return's question when the title's row could be any of twelve files, in
// twelve accounts named `banco` and their number, each with a value, a late-interest and a
// discount total: the title is of account 4.
QString perguntaDeDozeArquivos(const char* banco) {
    FatosBaixaAntiga f;
    f.doProgramaAntigo = true;
    f.registro.conta_id = 4;
    f.registro.valor = Moeda::deDouble(50);
    f.registro.mora = Moeda::deDouble(10);
    f.registro.desconto = Moeda::deDouble(5);
    f.registro.baixa = QDate(2026, 3, 10);
    f.registro.origem = OrigemBaixaAntiga::RetornoBanco;
    f.retorno.emplace();
    f.retorno->ligacao = LigacaoRetorno::Ambigua;
    for (int i = 0; i < 12; ++i) {
        const qint64 conta = 3 + i, primeira = 111 + 3 * i;
        f.nomesDasContas[conta] = QString::fromUtf8(banco) + QString::number(i + 1);
        f.arquivos.append({primeira, conta, kHistoricoBaixa, QDate(2026, 3, 10).addDays(i), Moeda::deDouble(5000 + i),
                           0, 0, Moeda{}, primeira});
        f.arquivos.append(
            {primeira + 1, conta, kHistoricoMora, QDate(2026, 3, 10).addDays(i), Moeda::deDouble(10), 0, 0, Moeda{}, primeira});
        f.arquivos.append({primeira + 2, conta, kHistoricoDesconto, QDate(2026, 3, 10).addDays(i), Moeda::deDouble(-5), 0,
                           0, Moeda{}, primeira});
    }
    const BaixaAntiga b = DecideBaixaAntiga(f, AcaoBaixaAntiga::Estornar);
    EXPECT_EQ(b.fim, FimBaixaAntiga::Pergunta);
    EXPECT_EQ(b.arquivos.size(), 12);
    EXPECT_TRUE(PerguntaDeArquivo(b.mensagem)) << b.mensagem.toStdString();
    return b.mensagem;
}

// What keeps a box's text from reading whole on the screen: the label that shows it, at its
// side and below, there or in a scroll area that reaches every line of it (`rola`: whether
// it should be in one), that scroll area inside the screen.
QStringList ProblemasDoTexto(QWidget* caixa, const QString& texto, bool rola) {
    QStringList erros;
    const QRect area = caixa->screen()->availableGeometry();
    QLabel* rotulo = nullptr;
    for (QLabel* l : caixa->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == TextoDaCaixa(texto)) rotulo = l;
    if (!rotulo) return {QStringLiteral("no label shows the text")};
    QScrollArea* rolagem = nullptr;
    for (QWidget* w = rotulo->parentWidget(); w && w != caixa; w = w->parentWidget())
        if (auto* r = qobject_cast<QScrollArea*>(w)) rolagem = r;
    if (rola != (rolagem != nullptr)) erros << QStringLiteral("scrolled: %1").arg(rolagem != nullptr);
    const QWidget* janela = rolagem ? rolagem->viewport() : caixa;
    if (rotulo->width() > janela->width() || rotulo->width() < rotulo->minimumSizeHint().width())
        erros << QStringLiteral("the text is cut at the side");
    const int alcance =
        rolagem ? rolagem->viewport()->height() + rolagem->verticalScrollBar()->maximum() : rotulo->height();
    if (rotulo->heightForWidth(rotulo->width()) > alcance) erros << QStringLiteral("the text's last lines cannot be reached");
    const QWidget* visto = rolagem ? static_cast<QWidget*>(rolagem->viewport()) : rotulo;
    if (!area.contains(QRect(visto->mapToGlobal(QPoint(0, 0)), visto->size())))
        erros << QStringLiteral("the text leaves the screen");
    return erros;
}

// A box and each of `controles` (its buttons, its input) wholly inside the screen's area.
QStringList ProblemasDaCaixaNaTela(QWidget* caixa, const QList<QWidget*>& controles) {
    QStringList erros;
    const QRect area = caixa->screen()->availableGeometry();
    const QRect f = caixa->frameGeometry();
    if (!area.contains(f))
        erros << QStringLiteral("the box %1x%2 at %3,%4 leaves the screen").arg(f.width()).arg(f.height()).arg(f.x()).arg(f.y());
    for (QWidget* c : controles)
        if (!c || !c->isVisible() || !area.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
            erros << QStringLiteral("%1 is off the screen").arg(c ? c->metaObject()->className() : "a control");
    return erros;
}

// What `confere` finds wrong in the box `abre` shows, as it stands once open; the box is then
// closed. With QUELVAR_TELA_PNG set, the box is also saved as that path and `nome`, .png, to
// be looked at.
QStringList ProblemasAoAbrir(const char* nome, const std::function<void()>& abre,
                             const std::function<QStringList(QDialog*)>& confere) {
    QStringList erros;
    bool vista = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            vista = true;
            erros << confere(d);
            if (const QString png = qEnvironmentVariable("QUELVAR_TELA_PNG"); !png.isEmpty())
                d->grab().save(png + QString::fromUtf8(nome) + QStringLiteral(".png"));
            d->done(QDialog::Rejected);
        });
    });
    abre();
    if (!vista) erros << QStringLiteral("no box was shown");
    return erros;
}

// Every line of a box reads on the screen: the box and its buttons inside the screen's area,
// its whole text there or in a scroll area that reaches every line of it, never cut at the
// side. A short box stays as Qt lays it out.
TEST_F(Tela1366x768, EveryLineOfAMessageBoxAndItsButtonReadOnTheScreen) {
    const QString longa = mensagemDeDozeTitulos();
    const struct {
        const char* nome;
        QString texto;
        bool rola;
    } casos[] = {{"the upgrade's closing message", longa, true},
                 {"a short message", QStringLiteral("Estorno realizado com sucesso!"), false}};
    PrompterQt real;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList erros = ProblemasAoAbrir(
            c.nome, [&] { real.mensagem(c.texto, Botoes::Ok, Icone::Informacao, QStringLiteral("Atenção"), 1); },
            [&](QDialog* d) {
                auto* box = qobject_cast<QMessageBox*>(d);
                if (!box) return QStringList{QStringLiteral("not a message box")};
                return ProblemasDaCaixaNaTela(box, {box->button(QMessageBox::Ok)}) + ProblemasDoTexto(box, c.texto, c.rola);
            });
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// The same for an input box: the question that asks for one of twelve files wraps at a
// readable width, and scrolls where that is taller than the screen, its box and buttons in
// view; a short prompt (a password, a date) opens as Qt lays it out.
TEST_F(Tela1366x768, EveryLineOfAnInputBoxItsBoxAndButtonsReadOnTheScreen) {
    const struct {
        const char* nome;
        QString texto;
        bool mascarado, rola, comoOQt;
    } casos[] = {{"the question that asks for one of twelve files", perguntaDeDozeArquivos("BANCO "), false, false, false},
                 {"the same, the accounts' names long",
                  perguntaDeDozeArquivos("BANCO COOPERATIVO DE CRÉDITO RURAL E URBANO DO VALE - AGÊNCIA "), false, true,
                  false},
                 {"a password", QStringLiteral("Senha do supervisor:"), true, false, true},
                 {"a date", QStringLiteral("Data do estorno (dd/mm/aaaa):"), false, false, true}};
    PrompterQt real;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList erros = ProblemasAoAbrir(
            c.nome, [&] { real.entrada(c.texto, QStringLiteral("Estorno da baixa"), QString(), c.mascarado); },
            [&](QDialog* d) {
                QStringList e;
                QList<QWidget*> controles{d->findChild<QLineEdit*>()};
                for (QPushButton* b : d->findChildren<QPushButton*>()) controles << b;
                if (controles.size() != 3) e << QStringLiteral("%1 controls").arg(controles.size());
                e << ProblemasDaCaixaNaTela(d, controles) << ProblemasDoTexto(d, c.texto, c.rola)
                  << ProblemasDeTamanho(d, d->screen()->availableGeometry().size());
                if (c.comoOQt) {
                    QInputDialog qt;
                    qt.setLabelText(TextoDaCaixa(c.texto));
                    qt.setTextEchoMode(c.mascarado ? QLineEdit::Password : QLineEdit::Normal);
                    qt.adjustSize();
                    if (d->size() != qt.size())
                        e << QStringLiteral("%1x%2, Qt's own %3x%4")
                                 .arg(d->width())
                                 .arg(d->height())
                                 .arg(qt.width())
                                 .arg(qt.height());
                }
                return e;
            });
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

}  // namespace
