// Every window the program can open, as the program installs them: captions read whole,
// the window lies wholly on the screen and is as wide as its title, and Esc on one of its
// popup menus closes only the popup.
#include "alvos.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "frm_resop.h"
#include "frm_tit_digitacao.h"
#include "frm_tit_planilhamento.h"
#include "frm_titulos.h"
#include "instala_programa.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Answers every question with its "no" and records it, so that no window opens another
// one on the way.
class PrompterNao : public PrompterRoteiro {
public:
    Resposta mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo, int padrao) override {
        PrompterRoteiro::mensagem(texto, botoes, icone, titulo, padrao);
        switch (botoes) {
        case Botoes::YesNo: return Resposta::No;
        case Botoes::YesNoCancel:
        case Botoes::OkCancel:
        case Botoes::RetryCancel: return Resposta::Cancel;
        case Botoes::AbortRetryIgnore: return Resposta::Abort;
        case Botoes::Ok: break;
        }
        return Resposta::Ok;
    }
};

struct JanelaDoPrograma {
    QString nome;
    std::function<QWidget*()> obter;
};

QString semMnemonico(QString t) {
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

int larguraDoTexto(const QFontMetrics& fm, const QString& texto) {
    int maior = 0;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) maior = std::max(maior, fm.horizontalAdvance(linha));
    return maior;
}

// "control: needs N px, has M" for every caption wider than its control, as shown now.
QStringList legendasCortadas(QWidget* janela) {
    QStringList cortes;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela) || w->width() <= 0) continue;
        int precisa = 0;
        int tem = 0;
        QString texto;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            texto = l->text();
            if (texto.isEmpty() || l->wordWrap() || !l->pixmap().isNull() ||
                (l->textFormat() != Qt::PlainText && Qt::mightBeRichText(texto)))
                continue;
            if (l->buddy()) texto = semMnemonico(texto);
            precisa = larguraDoTexto(l->fontMetrics(), texto);
            tem = l->contentsRect().width() - 2 * l->margin();
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            texto = semMnemonico(b->text());
            if (texto.isEmpty()) continue;
            precisa = b->sizeHint().width();
            tem = b->width();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            texto = semMnemonico(b->text());
            if (texto.isEmpty()) continue;
            const QStyle* s = b->style();
            precisa = larguraDoTexto(b->fontMetrics(), texto) + s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                      2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            if (!b->icon().isNull()) precisa += b->iconSize().width() + 4;
            tem = b->width();
        } else {
            continue;
        }
        if (precisa > tem)
            cortes << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                          .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                         : w->objectName(),
                               texto)
                          .arg(precisa)
                          .arg(tem);
    }
    return cortes;
}

// Grid column headers narrower than their caption, and date boxes narrower than a date.
QStringList cabecalhosEDatasCortados(QWidget* janela) {
    QStringList cortes;
    for (QHeaderView* h : janela->findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(janela) || !h->model()) continue;
        const int margem = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) == 0) continue;
            const QString texto = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (texto.isEmpty()) continue;
            QFont f = h->font();
            const int precisa = larguraDoTexto(QFontMetrics(f), texto) + margem;
            if (precisa > h->sectionSize(i))
                cortes << QStringLiteral("%1 column \"%2\": needs %3 px, has %4")
                              .arg(h->parentWidget() ? h->parentWidget()->objectName() : QString(), texto)
                              .arg(precisa)
                              .arg(h->sectionSize(i));
        }
    }
    static const QRegularExpression nomeDeData(QStringLiteral("^tx.*(data|venc|emissao|baixa_ini|baixa_fim|tr_ini|tr_fim)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(janela) || !nomeDeData.match(e->objectName()).hasMatch()) continue;
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        const int precisa = e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 2 * frame + 5 +
                            e->textMargins().left() + e->textMargins().right();
        if (precisa > e->width())
            cortes << QStringLiteral("%1 date box: needs %2 px, has %3").arg(e->objectName()).arg(precisa).arg(e->width());
    }
    return cortes;
}

// Where a control draws its caption, in its parent's coordinates; empty for none.
QRect areaDaLegenda(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return {};
        const QRect c = l->contentsRect();
        const QSize t(std::min(larguraDoTexto(l->fontMetrics(), l->text()), c.width()),
                      std::min(l->fontMetrics().height() * static_cast<int>(l->text().count(QLatin1Char('\n')) + 1),
                               c.height()));
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), t, c).translated(l->pos());
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty()) return {};
        const QSize t(std::min(larguraDoTexto(b->fontMetrics(), semMnemonico(b->text())), b->width()),
                      std::min(b->fontMetrics().height(), b->height()));
        return QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter, t, b->geometry());
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty()) return {};
        return QRect(b->pos(), QSize(std::min(b->sizeHint().width(), b->width()), b->height()));
    }
    return {};
}

// "A drawn over B" for captions of sibling controls that overlap.
QStringList legendasSobrepostas(QWidget* janela) {
    QStringList achados;
    QList<QWidget*> pais{janela};
    for (QWidget* w : janela->findChildren<QWidget*>()) pais << w;
    for (QWidget* pai : pais) {
        QList<QWidget*> irmaos;
        for (QObject* o : pai->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(janela) && areaDaLegenda(w).isValid())
                irmaos << w;
        for (int i = 0; i < irmaos.size(); ++i)
            for (int j = i + 1; j < irmaos.size(); ++j)
                if (areaDaLegenda(irmaos[i]).intersects(areaDaLegenda(irmaos[j])))
                    achados << irmaos[i]->objectName() + QStringLiteral(" drawn over ") + irmaos[j]->objectName();
    }
    return achados;
}

// What `acha` finds in the window, then in each tab page not in front, brought in front
// in turn (its findings prefixed by the tab's text).
QStringList comAbasOcultas(QWidget* w, const std::function<QStringList(QWidget*)>& acha) {
    QStringList r = acha(w);
    for (QTabWidget* t : w->findChildren<QTabWidget*>()) {
        if (!t->isVisibleTo(w)) continue;
        const int atual = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (i == atual) continue;
            t->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& c : acha(t->widget(i))) r << t->tabText(i) + QStringLiteral(" / ") + c;
        }
        t->setCurrentIndex(atual);
    }
    r.removeDuplicates();
    return r;
}

class JanelasProgramaTest : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (!strConn().isEmpty()) recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        IDR_CLIENTE = 2;
        IDR_NOME_CLIENTE = QStringLiteral("DISTRIBUIDORA BETA S/A");
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaAreas();
        // A window that opens a modal one while it loads gets it closed, so the walk goes on.
        vigia_.setInterval(0);
        QObject::connect(&vigia_, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m != emTeste_) m->close();
        });
        vigia_.start();
    }
    void TearDown() override {
        vigia_.stop();
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        quelvar::strConn.clear();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Every window target of the menus, and the windows the program reaches from them.
    static QList<JanelaDoPrograma> janelas() {
        QList<JanelaDoPrograma> lista;
        QStringList alvos = RegistroAlvos::registrados();
        alvos.sort();
        for (const QString& a : alvos)
            if (RegistroAlvos::ehJanela(a))
                lista.append({a, [a] { return qobject_cast<QWidget*>(RegistroAlvos::janela(a)); }});
        const auto extra = [&lista](const QString& nome, std::function<QWidget*()> obter) {
            for (const JanelaDoPrograma& j : lista)
                if (j.nome == nome) return;
            lista.append({nome, std::move(obter)});
        };
        extra(QStringLiteral("frmHeader"), [] { return &Janelas::obter<frmHeader>(); });
        extra(QStringLiteral("frm_tit_planilhamento"), [] { return &Janelas::obter<frm_tit_planilhamento>(); });
        extra(QStringLiteral("frm_resop"), [] { return &Janelas::obter<frm_resop>(); });
        extra(QStringLiteral("frm_titulos"), [] { return &Janelas::obter<frm_titulos>(); });
        return lista;
    }

    // Shows each window in turn and collects what `verifica` finds wrong in it.
    QStringList percorre(const std::function<QStringList(QWidget*)>& verifica) {
        QStringList achados;
        int vistas = 0;
        for (const JanelaDoPrograma& j : janelas()) {
            QWidget* w = j.obter();
            if (!w) {
                achados << j.nome + QStringLiteral(": no window");
                continue;
            }
            emTeste_ = w;
            // A window may close and unload itself as it is shown.
            const QPointer<QWidget> vista = w;
            w->show();
            processa();
            if (vista && vista->isVisible()) {
                ++vistas;
                for (const QString& a : verifica(w)) achados << j.nome + QStringLiteral(": ") + a;
            }
            emTeste_ = nullptr;
            Janelas::descarregarTodas();
            processa();
        }
        // The walk saw the windows of every area.
        EXPECT_GE(vistas, 20);
        return achados;
    }

    PastasTeste pastas_;
    PrompterNao p_;
    QTimer vigia_;
    QWidget* emTeste_ = nullptr;
};

TEST_F(JanelasProgramaTest, NoCaptionIsWiderThanItsControl) {
    const QStringList achados = percorre([](QWidget* w) {
        return comAbasOcultas(w, [](QWidget* pagina) {
            return legendasCortadas(pagina) + legendasSobrepostas(pagina) + cabecalhosEDatasCortados(pagina);
        });
    });
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
}

TEST_F(JanelasProgramaTest, EveryWindowOpensWhollyOnTheScreenAndAsWideAsItsTitle) {
    const QStringList achados = percorre([](QWidget* w) {
        QStringList erros;
        const QRect area = w->screen()->availableGeometry();
        if (!area.contains(w->frameGeometry()))
            erros << QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                         .arg(w->frameGeometry().x())
                         .arg(w->frameGeometry().y())
                         .arg(w->frameGeometry().width())
                         .arg(w->frameGeometry().height())
                         .arg(area.width())
                         .arg(area.height());
        const int titulo = std::min(LarguraDoTitulo(w), area.width());
        if (w->width() < titulo) erros << QStringLiteral("%1 px wide, its title needs %2").arg(w->width()).arg(titulo);
        // Too large for the screen: its content scrolls, all of it reachable.
        if (QWidget* rolagem = RolagemDaJanela(w)) {
            if (!rolagem->isVisibleTo(w)) erros << QStringLiteral("scroll area hidden");
        }
        return erros;
    });
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
}

TEST_F(JanelasProgramaTest, EscOnAPopupMenuClosesOnlyThePopup) {
    int menus = 0;
    const QStringList achados = percorre([&menus](QWidget* w) {
        QStringList erros;
        for (QMenu* m : w->findChildren<QMenu*>()) {
            ++menus;
            m->popup(w->mapToGlobal(QPoint(10, 10)));
            if (!QTest::qWaitFor([m] { return m->isVisible(); })) {
                erros << m->objectName() + QStringLiteral(": did not open");
                continue;
            }
            QTest::keyClick(m, Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (m->isVisible()) erros << m->objectName() + QStringLiteral(": still open after Esc");
            if (!w->isVisible()) {
                erros << m->objectName() + QStringLiteral(": Esc closed the window");
                break;
            }
        }
        return erros;
    });
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
    // The summary's "Documentação" and the title's menu at least.
    EXPECT_GE(menus, 2);
}

// The first box of the window, in the order Tab visits them, that a user can type into.
QWidget* primeiraCaixaDigitavel(QWidget* janela) {
    QWidget* w = janela;
    for (int i = 0; i < 500; ++i) {
        w = w->nextInFocusChain();
        if (!w || w == janela) break;
        if (!w->isVisibleTo(janela) || !w->isEnabled() || w->window() != janela) continue;
        if (auto* c = qobject_cast<QLineEdit*>(w); c && !c->isReadOnly() && !c->completer() &&
                                                   !qobject_cast<QAbstractSpinBox*>(c->parentWidget()) &&
                                                   !qobject_cast<QComboBox*>(c->parentWidget()))
            return c;
        if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->isReadOnly()) return t;
        if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly()) return t;
    }
    return nullptr;
}

// Windows whose boxes only choose what to show (a search, a period, a key to load): what
// is typed there is not work of the user's, and Esc closes them at once.
const QStringList kSoCriterios = {
    // clients, navigation, common
    QStringLiteral("frmBuscaCep"),       // a street, a CEP or a town to look up
    QStringLiteral("frmBuscaClientes"),  // a name or a document to find a client by
    QStringLiteral("frmBuscaSacado"),    // a name or a document to find a drawee by
    QStringLiteral("frm_cadastrados"),   // a name or a document to find the client to open

    // operations
    QStringLiteral("frmBorderoGerar"),   // the number of the operation whose bordero is made
    QStringLiteral("frm_procura_oper"),  // the search's filters and period
    QStringLiteral("frm_titulos_aux"),   // the document number to look up

    // titles
    QStringLiteral("frmChecagem"),      // the filters of the checking list
    QStringLiteral("frm_procura_tit"),  // the filters of the title manager's search
    QStringLiteral("frm_tit_baixas"),   // search filters; the titles to settle are marked, the date is today's
    QStringLiteral("frm_tit_subst"),    // search filters; the replacements are typed in frm_tit_substituicao
    QStringLiteral("frm_transferir"),   // search filters; the titles to transfer are marked, not typed

    // treasury
    QStringLiteral("frm_CaixaNovo"),       // period and account of the cash-book listing
    QStringLiteral("frm_cnab"),            // account and period of the remittance to write
    QStringLiteral("frm_despesasDescr"),   // period and history of the expense listing
    QStringLiteral("frm_relat_acertos"),   // period of the adjustments report
    QStringLiteral("frm_relat_fluxo"),     // period of the cash-flow search
    QStringLiteral("frmPagamentos"),       // period, amount, document and payee narrowing the listing
    QStringLiteral("frmReceitas"),         // period of the overview figures
    QStringLiteral("frmRUperiodo"),        // month and year of the statement

    // risk, reports
    QStringLiteral("frmCCF"),                       // the document to query the bad-cheque registry for
    QStringLiteral("frmPlanConf"),                  // the drawee to show, by document; it writes nothing
    QStringLiteral("frmPosicao"),                   // the date of the position shown
    QStringLiteral("frmRiscoCliente"),              // its first box is the client to load; edited contact data has the panel's own save question
    QStringLiteral("frmRiscoSacado"),               // its first box is the drawee to load; edited contact data has the panel's own save question
    QStringLiteral("frmRiscoSacadoSimpl"),          // the drawee to show; nothing typed there is stored
    QStringLiteral("frmSerasa"),                    // the period of the file to generate
    QStringLiteral("frm_risco_seleciona_cliente"),  // a search by name or document
    QStringLiteral("frm_risco_seleciona_sacado"),   // a search by name or document
    QStringLiteral("frmAditivo"),                   // the number of the operation whose addendum is issued
    QStringLiteral("frmGeraContrato"),              // the client to issue for, by name or document
    QStringLiteral("frmGeraContratoFundo"),         // the client to issue for, by name or document
    QStringLiteral("frmQuitacao"),                  // issued for the client loaded; the boxes only find one
    QStringLiteral("frm_carta_recompra"),           // issued for the client loaded; the boxes only find one
};

TEST_F(JanelasProgramaTest, EscOrTheCloseBoxNeverDiscardTypedWorkSilently) {
    int digitadas = 0;
    const QStringList achados = percorre([this, &digitadas](QWidget* w) {
        QStringList erros;
        QWidget* caixa = primeiraCaixaDigitavel(w);
        if (!caixa) return erros;
        const QString nome = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (kSoCriterios.contains(nome)) return erros;
        ++digitadas;
        caixa->setFocus();
        QTest::keyClicks(caixa, "7");
        processa();
        const QPointer<QWidget> vista = w;
        if (!vista || !vista->isVisible()) return erros;
        const auto texto = [caixa] {
            if (auto* c = qobject_cast<QLineEdit*>(caixa)) return c->text();
            if (auto* t = qobject_cast<QPlainTextEdit*>(caixa)) return t->toPlainText();
            return static_cast<QTextEdit*>(caixa)->toPlainText();
        };
        const QString digitado = texto();
        const QString qual = caixa->objectName() + QStringLiteral(" typed, ");

        // Esc: asks (answered No: the window and its text stay) or does nothing.
        const qsizetype antes = p_.mensagens.size();
        QTest::keyClick(caixa, Qt::Key_Escape);
        processa();
        const bool perguntouEsc = p_.mensagens.size() > antes;
        if (!vista || !vista->isVisible()) {
            erros << qual + QStringLiteral("Esc closed the window") +
                         (perguntouEsc ? QStringLiteral(" after its question was answered No") : QStringLiteral(" without asking"));
            return erros;
        }
        if (texto() != digitado) erros << qual + QStringLiteral("Esc changed the box");

        // The window manager's close box.
        const qsizetype antesFechar = p_.mensagens.size();
        QCloseEvent fecha;
        QCoreApplication::sendEvent(w->windowHandle(), &fecha);
        processa();
        if (!vista || !vista->isVisible())
            erros << qual + QStringLiteral("the close box closed the window") +
                         (p_.mensagens.size() > antesFechar ? QStringLiteral(" after its question was answered No")
                                                            : QStringLiteral(" without asking"));
        return erros;
    });
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(digitadas, 20);
}

// The same walk on a 1366x768 screen (the test run with the offscreen platform set to it).
class Tela1366x768 : public JanelasProgramaTest {
protected:
    void SetUp() override {
        const QScreen* tela = QGuiApplication::primaryScreen();
        if (!tela || tela->geometry().size() != QSize(1366, 768)) GTEST_SKIP() << "the screen is not 1366x768";
        JanelasProgramaTest::SetUp();
    }
};

TEST_F(Tela1366x768, EveryWindowFitsWithItsContent) {
    const QStringList achados = percorre([](QWidget* w) {
        // The whole window each time: a page in front changes what must fit.
        return comAbasOcultas(w, [w](QWidget*) { return ProblemasDeTamanho(w, w->screen()->availableGeometry().size()); });
    });
    EXPECT_TRUE(achados.isEmpty()) << achados.join(QLatin1Char('\n')).toStdString();

    // Title entry shows only with an operation loaded: laid out as it opens on this screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    frm_tit_digitacao& d = Janelas::obter<frm_tit_digitacao>();
    d.resize(std::min(d.width(), area.width() - 8), std::min(d.height(), area.height() - 34));
    const QStringList digitacao = ProblemasDeTamanho(&d, area.size());
    EXPECT_TRUE(digitacao.isEmpty()) << digitacao.join(QLatin1Char('\n')).toStdString();
}

TEST(TraducaoQt, FileDialogsAndStandardButtonsSpeakPortuguese) {
    ASSERT_TRUE(InstalaTraducaoQt());
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save |
                            QDialogButtonBox::Open);
    EXPECT_EQ(semMnemonico(botoes.button(QDialogButtonBox::Cancel)->text()), "Cancelar");
    EXPECT_EQ(semMnemonico(botoes.button(QDialogButtonBox::Save)->text()), "Salvar");
    EXPECT_EQ(semMnemonico(botoes.button(QDialogButtonBox::Open)->text()), "Abrir");
    // Qt's own file dialog, as the program shows it where the desktop has none of its own.
    QFileDialog d(nullptr, QStringLiteral("Abrir arquivo"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    QStringList rotulos;
    for (QLabel* l : d.findChildren<QLabel*>()) rotulos << semMnemonico(l->text());
    EXPECT_TRUE(rotulos.contains("Procurar em:")) << rotulos.join(", ").toStdString();
    EXPECT_TRUE(rotulos.contains("Nome do arquivo:")) << rotulos.join(", ").toStdString();
    for (const char* ingles : {"Look in:", "File name:", "Files of type:"})
        EXPECT_FALSE(rotulos.contains(ingles)) << ingles;
}

}  // namespace
