/*
 * Checks the settings window, which edits the company row and the rates row, and the smaller
 * window with the rates of one operation. The tests fill both tables, load a window through the
 * registry, type into fields found by name, press F12, Esc or Enter, and then compare fields,
 * messages, database rows and the globals IDR_EMPRESA, ConfigEmpresa and TaxasPadrao. The two
 * loaders, CarregaEmpresa and CarregaImpostos, are tested as the way stored values reach those
 * globals. Answers to questions have to be queued before the key or call that asks them.
 */
#include "frm_config_empresa.h"

#include "banco.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frm_impostos_config.h"
#include "janelas.h"
#include "programa.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Outside the program's own namespace, so that no program linking the real worksheet can
// meet this one; the window registry names it by its class name alone.
namespace quelvar::teste {
// Stand-in for the pricing worksheet, which the rates window reprices on Esc.
class frm_tit_planilhamento : public QWidget {
    Q_OBJECT
public:
    // Being invokable, it can be called by name through the meta-object, without the caller
    // knowing this class. Q_OBJECT in a .cpp file also needs the .moc include at the end.
    Q_INVOKABLE void CalculaPlanilha() { ++calculos; }
    int calculos = 0;
};
}  // namespace quelvar::teste

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::frm_tit_planilhamento;
using quelvar::teste::PrompterRoteiro;

namespace {

// Finds a field whether it is a plain line edit or an editable combo box, whose inner edit is
// returned. The result is null when the name is unknown or the combo box is not editable.
QLineEdit* campo(QWidget& w, const char* nome) {
    if (auto* e = w.findChild<QLineEdit*>(QLatin1String(nome))) return e;
    auto* cb = w.findChild<QComboBox*>(QLatin1String(nome));
    return cb ? cb->lineEdit() : nullptr;
}

// Replaces the text with real key events, so the window's own key handling sees them. A missing
// field is reported as a failure, but the ASSERT leaves only this helper and the calling test goes
// on.
void digita(QWidget& w, const char* nome, const QString& texto) {
    QLineEdit* e = campo(w, nome);
    ASSERT_NE(e, nullptr) << nome;
    e->clear();
    QTest::keyClicks(e, texto);
}

// Carries out the pending deletions of closed windows first, then whatever other events are
// waiting. A test calls it before asking whether a window is still loaded.
void processaDescargas() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Starts each test with both settings tables empty, no window loaded and the settings globals
// cleared, so a value found later was put there by the test or by the code it ran.
class FrmConfigTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        quelvar::strConn = strConn();
        db::executar(strConn(), "DELETE FROM configs_empresa");
        db::executar(strConn(), "DELETE FROM configs_taxas");
        Janelas::descarregarTodas();
        // Ending the program throws instead, which lets a test expect it and carry on.
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
        instalarJanelasConfiguracoes();
        IDR_EMPRESA.clear();
        ConfigEmpresa = {};
        TaxasPadrao = {};
    }
    void TearDown() override {
        // Windows are unloaded and really deleted while the connection string is still set, and
        // only then are the global hooks taken out.
        Janelas::descarregarTodas();
        processaDescargas();
        instalarEncerrador({});
        instalarFonteConfiguracoes(nullptr);
        quelvar::strConn.clear();
    }

    // Both rows as a first save leaves them; `taxas` overrides columns of the rates row.
    void gravaLinhas(const QVariantMap& taxas = {}) {
        // The CNPJ is stored with a 1 in front of its 14 digits and the CEP as a number without
        // its leading zero, so 1310100 stands for 01310100. The typed null QVariant leaves rep_cpf
        // as NULL.
        db::executar(strConn(),
                     "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, cep, cidade, rep_legal, rep_cpf) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {1, "136925814000184", "FOMENTO ALFA", 1310100, "SÃO PAULO", "CARLOS PEREIRA",
                      QVariant(QMetaType(QMetaType::LongLong))});
        db::executar(strConn(),
                     "INSERT INTO configs_taxas (configs_taxas_id, pis, cofins, iss, irpf, iof_pj, cpmf, adv, fator, "
                     "mora, float_padrao, tempo_adic, cofins_ME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {1, 2.5, 3.0, 5.0, 1.5, 1.5, 0.38, 0.5, 3.5, 5.0, 2, 1, "0"});
        // The map's keys go into the SQL text as column names, since a column cannot be a bound
        // parameter; only the values are bound. Keys must therefore be real columns of
        // configs_taxas.
        for (auto it = taxas.begin(); it != taxas.end(); ++it)
            db::executar(strConn(), "UPDATE configs_taxas SET " + it.key() + " = ? WHERE configs_taxas_id = ?",
                         {it.value(), 1});
    }
    // Reads one value straight from the database, so a check does not depend on what a window
    // shows.
    QVariant valor(const QString& sql) { return db::escalar(strConn(), sql); }

    PrompterRoteiro p_;
};

// Answering No ends the program, yet both rows with id 1 are already in the tables by then.
TEST_F(FrmConfigTest, FirstStartOnEmptyDatabaseCreatesBothRowsAndNoEndsTheProgram) {
    p_.respostas.enqueue(Resposta::No);
    EXPECT_THROW(CarregaEmpresa(), ProgramaEncerrado);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja cadastrar os impostos neste momento?");
    EXPECT_EQ(p_.mensagens[0].titulo, "Cadastro");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_empresa WHERE configs_empresa_id = 1").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM configs_taxas WHERE configs_taxas_id = 1").toInt(), 1);
}

TEST_F(FrmConfigTest, FirstStartYesShowsTheWindowAndTheLoaderWaitsForIt) {
    p_.respostas.enqueue(Resposta::Yes);
    bool visivelModal = false;
    // Queued before the loader is called, because CarregaEmpresa does not return until the window
    // is closed. The lambda runs inside that wait and plays the user.
    QTimer::singleShot(0, [&] {
        frm_config_empresa* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frm_config_empresa*>(t); f && f->isVisible()) w = f;
        if (!w) {
            ADD_FAILURE() << "the settings window was not shown";
            // If the window is not visible, any instance is hidden so that the loader's wait can
            // end and the test fails instead of hanging.
            for (QWidget* t : QApplication::topLevelWidgets())
                if (qobject_cast<frm_config_empresa*>(t)) t->hide();
            return;
        }
        visivelModal = w->isModal();
        digita(*w, "txEmpresa", "fomento novo");
        // The decimal comma is accepted here: 0,65 is stored as 0.65.
        digita(*w, "txpis", "0,65");
        digita(*w, "txcofins", "3");
        digita(*w, "txiss", "5");
        QTest::keyClick(campo(*w, "txiss"), Qt::Key_F12);
        w->close();
    });
    CarregaEmpresa();
    CarregaImpostos();

    EXPECT_TRUE(visivelModal);
    EXPECT_EQ(p_.mensagens.size(), 1);  // the question only: the rates were there at the unload
    EXPECT_DOUBLE_EQ(valor("SELECT pis FROM configs_taxas").toDouble(), 0.65);
    // The name typed in small letters comes back in capitals, read by the loader after the window
    // was closed.
    EXPECT_EQ(IDR_EMPRESA, "FOMENTO NOVO");
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 0.65);
    EXPECT_DOUBLE_EQ(TaxasPadrao.iss, 5);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frm_config_empresa>());
    EXPECT_FALSE(Janelas::carregada<frm_impostos_config>());
}

TEST_F(FrmConfigTest, ShowsStoredFormsAndF12StoresTheTypedFields) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Configurações Gerais");
    // The leading 1 of the stored number is not shown: 136925814000184 becomes 36925814000184.
    EXPECT_EQ(campo(w, "txCNPJ")->text(), "36925814000184");
    EXPECT_EQ(campo(w, "txCep")->text(), "01310100");
    // A NULL CPF is shown as an empty field.
    EXPECT_EQ(campo(w, "txRep_cpf")->text(), "");
    EXPECT_EQ(campo(w, "txCidade")->text(), "SÃO PAULO");
    // This window writes rates with a point, unlike the window for one operation, which shows 2,5
    // for the same value.
    EXPECT_EQ(campo(w, "txpis")->text(), "2.5");
    EXPECT_EQ(campo(w, "txFator")->text(), "3.5");
    EXPECT_EQ(campo(w, "txmora")->text(), "5");
    EXPECT_EQ(campo(w, "txpis_ME")->text(), "0");  // empty flag column
    EXPECT_EQ(campo(w, "txcofins_ME")->text(), "Não");
    auto* flag = w.findChild<QComboBox*>("txadv_MeRet");
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(flag->count(), 2);
    EXPECT_EQ(flag->itemText(0), "Sim");
    EXPECT_EQ(flag->itemText(1), "Não");
    EXPECT_EQ(campo(w, "txCNPJ")->maxLength(), 64);
    EXPECT_EQ(campo(w, "txRep_cpf")->maxLength(), 11);
    EXPECT_EQ(campo(w, "txRep_rg")->maxLength(), 15);

    // Punctuation is dropped on saving and the 1 is put back in front, so the column keeps its
    // earlier value 136925814000184.
    digita(w, "txCNPJ", "36.925.814/0001-84");
    digita(w, "txcofins", "2,75");
    digita(w, "TxEndereco", "rua b, 12");
    w.findChild<QComboBox*>("txiss_MeRet")->setCurrentIndex(0);  // "Sim" picked from the list
    QTest::keyClick(campo(w, "txcofins"), Qt::Key_F12);

    EXPECT_TRUE(p_.mensagens.isEmpty());
    // Saving also rewrites the field itself, from the typed 2,75 to 2.75.
    EXPECT_EQ(campo(w, "txcofins")->text(), "2.75");
    EXPECT_EQ(valor("SELECT cnpj FROM configs_empresa").toString(), "136925814000184");
    EXPECT_EQ(valor("SELECT endereco FROM configs_empresa").toString(), "RUA B, 12");
    // An empty CPF is saved as the leading 1 with no digits after it, not as NULL.
    EXPECT_EQ(valor("SELECT rep_cpf FROM configs_empresa").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT cofins FROM configs_taxas").toDouble(), 2.75);
    EXPECT_DOUBLE_EQ(valor("SELECT pis FROM configs_taxas").toDouble(), 2.5);
    EXPECT_EQ(valor("SELECT pis_ME FROM configs_taxas").toString(), "Não");  // "0" saved unchanged
    EXPECT_EQ(valor("SELECT cofins_ME FROM configs_taxas").toString(), "0");
    EXPECT_EQ(valor("SELECT iss_MeRet FROM configs_taxas").toString(), "1");
    // The start-up values are not touched by a save.
    EXPECT_DOUBLE_EQ(TaxasPadrao.cofins, 0);
}

// Each case types one bad rate beside a valid new company name. The save must refuse both, so a
// change to the order of checking and writing would show up as a changed name.
TEST_F(FrmConfigTest, RatesThatAreNoNumbersAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* campo;
        const char* texto;
        const char* rotulo;
    } casos[] = {
        {"txmora", "abc", "Taxa de Mora"},
        {"txiss_ret", "1x", "ISS RET%"},
        {"txpis", "2,5.1", "Pis %"},
        {"txadv_maior", "R$ 1", "AdV R.Maior"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        // Rows are written anew and the window is loaded again for each case, so no bad text is
        // carried over into the next one.
        db::executar(strConn(), "DELETE FROM configs_empresa");
        db::executar(strConn(), "DELETE FROM configs_taxas");
        gravaLinhas();
        frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
        p_.mensagens.clear();
        digita(w, "txEmpresa", "outro nome");
        digita(w, c.campo, c.texto);
        QTest::keyClick(campo(w, c.campo), Qt::Key_F12);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, QStringLiteral("A taxa \"") + QString::fromUtf8(c.rotulo) +
                                             QStringLiteral("\" não é um número. As configurações não foram salvas."));
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
        // Nothing of the window reached the database.
        EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "FOMENTO ALFA");
        EXPECT_DOUBLE_EQ(valor("SELECT mora FROM configs_taxas").toDouble(), 5.0);
        Janelas::descarregarTodas();
        processaDescargas();
    }
    // Emptied and numbers written with a comma are rates still.
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    p_.mensagens.clear();
    digita(w, "txmora", "4,5");
    // An empty rate does not stop the save, while 4,5 in the other field is stored as 4.5.
    digita(w, "txiss_ret", "");
    QTest::keyClick(campo(w, "txmora"), Qt::Key_F12);
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_DOUBLE_EQ(valor("SELECT mora FROM configs_taxas").toDouble(), 4.5);
}

TEST_F(FrmConfigTest, AFailedSaveSaysWhatWasNotSavedBeforeTheDriversText) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    p_.mensagens.clear();
    // With the rates table renamed, the save fails in the database and not in the window's own
    // checks.
    db::executar(strConn(), "RENAME TABLE configs_taxas TO configs_taxas_fora");
    QTest::keyClick(campo(w, "txmora"), Qt::Key_F12);
    // The table gets its name back before any check, because a failed ASSERT would leave the test
    // at once and later tests need the table.
    db::executar(strConn(), "RENAME TABLE configs_taxas_fora TO configs_taxas");
    ASSERT_EQ(p_.mensagens.size(), 1);
    // The first line is the program's own sentence; the driver's text follows and is recognised by
    // the table name in it.
    const QStringList linhas = p_.mensagens[0].texto.split(QLatin1Char('\n'));
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[0], "As configurações não foram salvas.");
    EXPECT_TRUE(linhas.mid(1).join(QLatin1Char('\n')).contains("configs_taxas")) << p_.mensagens[0].texto.toStdString();
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
}

TEST_F(FrmConfigTest, TypedLettersBecomeUpperCaseInEveryKindOfField) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    // The list mixes plain text, the e-mail, a flag and a rate, since the capitals apply to what
    // is typed and not to the kind of field. Spaces and digits pass unchanged: "abc çã1" gives
    // "ABC ÇÃ1".
    for (const char* nome : {"txEmpresa", "txEmail", "txRep_legal", "txpis_ME", "txFator"}) {
        QLineEdit* e = campo(w, nome);
        e->clear();
        // Typed key by key, accented letters included.
        for (const QChar c : QString::fromUtf8("abc çã1"))
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        EXPECT_EQ(campo(w, nome)->text(), QString::fromUtf8("ABC ÇÃ1")) << nome;
    }
}

TEST_F(FrmConfigTest, RepCpfIsCheckedWhenLeavingTheFieldAndBeforeSaving) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    w.show();
    w.activateWindow();
    // The CPF check hangs on losing the focus, and focus changes are only dependable in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* cpf = campo(w, "txRep_cpf");

    struct Caso {
        const char* texto;
        bool recusado;
    };
    // Eleven digits pass, a letter in the last place is refused, and an empty field passes because
    // the CPF may be left out.
    for (const Caso c : {Caso{"31415926590", false}, Caso{"3141592659x", true}, Caso{"", false}}) {
        p_.mensagens.clear();
        cpf->setFocus();
        digita(w, "txRep_cpf", c.texto);
        // Moving to the next field is what sets off the check.
        campo(w, "txRep_rg")->setFocus();
        ASSERT_EQ(p_.mensagens.size(), c.recusado ? 1 : 0) << c.texto;
        if (c.recusado) {
            EXPECT_EQ(p_.mensagens[0].texto, "Entre apenas com números no campo Rep. CPF");
            EXPECT_EQ(p_.mensagens[0].titulo, "Erro");
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
            EXPECT_EQ(p_.mensagens[0].botoes, Botoes::Ok);
            // A refused CPF is emptied and takes the focus back, so the user cannot move on past
            // the message with the bad text.
            EXPECT_EQ(cpf->text(), "");
            EXPECT_TRUE(cpf->hasFocus());
        } else {
            EXPECT_EQ(cpf->text(), QString::fromLatin1(c.texto));
        }
    }

    // F12 before leaving the field: refused the same way, nothing stored.
    p_.mensagens.clear();
    cpf->setFocus();
    digita(w, "txRep_cpf", "12a");
    // The focus is still in the field, so here the save itself has to make the check. One message
    // means it is not repeated.
    QTest::keyClick(cpf, Qt::Key_F12);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Entre apenas com números no campo Rep. CPF");
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "FOMENTO ALFA");
}

// Adds one street, its district and its city to the address tables, linked by their codes, for the
// CEP lookup.
class FrmConfigCepTest : public FrmConfigTest {
protected:
    void SetUp() override {
        FrmConfigTest::SetUp();
        // Rows are deleted from street to city and inserted from city to street, so no row ever
        // points to one that is absent.
        db::executar(strConn(), "DELETE FROM logradouros");
        db::executar(strConn(), "DELETE FROM bairros");
        db::executar(strConn(), "DELETE FROM localidades");
        db::executar(strConn(), "INSERT INTO localidades (codlocalidade, localidade) VALUES (?, ?)", {1, "São Paulo"});
        db::executar(strConn(), "INSERT INTO bairros (codbairro, bairro, codlocalidade) VALUES (?, ?, ?)",
                     {101, "Bela Vista", 1});
        db::executar(strConn(), "INSERT INTO logradouros (cep, logradouro, sigla, codbairroinicial) VALUES (?, ?, ?, ?)",
                     {1310100, "Avenida Paulista", "SP", 101});
    }
};

// The address is filled in only when the CEP has eight digits, is found and the user says Yes.
// 1310100 has seven digits and is not looked up, although it equals the stored number; 99999999
// has no row. Neither asks a question.
TEST_F(FrmConfigCepTest, EnterInCepFillsTheAddressOnlyWhenConfirmed) {
    struct Caso {
        const char* cep;
        Resposta resposta;
        int perguntas;
        bool preenche;
    };
    const Caso casos[] = {
        {"01310100", Resposta::Yes, 1, true},
        {"01310100", Resposta::No, 1, false},
        {"1310100", Resposta::Yes, 0, false},
        {"99999999", Resposta::Yes, 0, false},
    };
    gravaLinhas();
    for (const Caso& c : casos) {
        // Loading the window again brings back the stored fields, so an address filled in by one
        // case cannot pass for the next one's.
        Janelas::descarregarTodas();
        frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
        p_.mensagens.clear();
        // A case without a question leaves its answer in the queue, where it would answer the next
        // case.
        p_.respostas.clear();
        p_.respostas.enqueue(c.resposta);
        digita(w, "txCep", c.cep);
        QTest::keyClick(campo(w, "txCep"), Qt::Key_Return);
        ASSERT_EQ(p_.mensagens.size(), c.perguntas) << c.cep;
        if (c.perguntas) {
            EXPECT_EQ(p_.mensagens[0].texto,
                      "Confirma Endereço?\r\nEndereço: Avenida Paulista\r\nBairro: Bela Vista\r\nCidade: São Paulo - "
                      "SP\r\nEstão corretos?");
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
            EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
        }
        // With no number prompt installed, the street ends in a comma and a space, ready for the
        // number to be typed.
        EXPECT_EQ(campo(w, "TxEndereco")->text(), c.preenche ? "Avenida Paulista, " : "") << c.cep;
        EXPECT_EQ(campo(w, "txbairro")->text(), c.preenche ? "Bela Vista" : "") << c.cep;
        // The city from the table is put in as written there, not in capitals. When nothing is
        // filled in, the stored SÃO PAULO remains.
        EXPECT_EQ(campo(w, "txCidade")->text(), c.preenche ? "São Paulo" : "SÃO PAULO") << c.cep;
        EXPECT_EQ(campo(w, "txUf")->text(), c.preenche ? "SP" : "") << c.cep;
    }
}

TEST_F(FrmConfigCepTest, AConfirmedAddressAsksForTheNumberThroughTheInstalledPrompt) {
    gravaLinhas();
    struct Restaura {
        // The hook is global and refers to a local list. The destructor clears it even when the
        // test stops early.
        ~Restaura() { promptEndereco() = {}; }
    } restaura;
    QStringList ruas;
    promptEndereco() = [&](const QString& rua, QString* numero, QString* complemento) {
        ruas << rua;
        *numero = "1000";
        *complemento = ruas.size() == 1 ? "CONJ 12" : "";
        return true;
    };
    struct Caso {
        Resposta resposta;
        const char* endereco;
    };
    // The first Yes gets the number 1000 and CONJ 12. The No leaves the field empty. The second
    // Yes is the prompt's second call, which returns no complement, so no trailing space may
    // remain.
    const Caso casos[] = {
        {Resposta::Yes, "Avenida Paulista, 1000 CONJ 12"},
        {Resposta::No, ""},
        {Resposta::Yes, "Avenida Paulista, 1000"},
    };
    for (const Caso& c : casos) {
        Janelas::descarregarTodas();
        frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
        p_.respostas.enqueue(c.resposta);
        digita(w, "txCep", "01310100");
        QTest::keyClick(campo(w, "txCep"), Qt::Key_Return);
        EXPECT_EQ(campo(w, "TxEndereco")->text(), c.endereco);
    }
    // Two entries for three cases: the number is asked for only after the address is confirmed.
    EXPECT_EQ(ruas, QStringList({"Avenida Paulista", "Avenida Paulista"}));
}

// No keeps the window and the typed text. Yes drops the text and hides the window but leaves it
// loaded, showing the stored name again.
TEST_F(FrmConfigTest, EscAsksBeforeDroppingTypedEditsAndLeavesTheWindowLoadedHidden) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    w.show();
    digita(w, "txEmpresa", "outra");
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(campo(w, "txEmpresa"), Qt::Key_Escape);
    processaDescargas();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(campo(w, "txEmpresa")->text(), "OUTRA");

    p_.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(campo(w, "txEmpresa"), Qt::Key_Escape);
    processaDescargas();
    EXPECT_EQ(p_.mensagens.size(), 2);
    ASSERT_TRUE(Janelas::carregada<frm_config_empresa>());
    // The window is fetched from the registry again, because after the pending deletions the
    // earlier reference need not be the loaded one.
    frm_config_empresa& depois = Janelas::obter<frm_config_empresa>();
    EXPECT_FALSE(depois.isVisible());
    EXPECT_EQ(campo(depois, "txEmpresa")->text(), "FOMENTO ALFA");
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "FOMENTO ALFA");
}

TEST_F(FrmConfigTest, ARefusedSaveStillAsksOnEscAndASavedOneDoesNot) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    w.show();
    digita(w, "txEmpresa", "outra");
    digita(w, "txmora", "abc");
    QTest::keyClick(campo(w, "txmora"), Qt::Key_F12);
    ASSERT_EQ(p_.mensagens.size(), 1);  // not a number: nothing saved
    // The refused save must not mark the edits as saved, so Esc still asks.
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(campo(w, "txEmpresa"), Qt::Key_Escape);
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[1].texto, kPerguntaDescartar);
    EXPECT_TRUE(w.isVisible());

    digita(w, "txmora", "2");
    QTest::keyClick(campo(w, "txmora"), Qt::Key_F12);
    EXPECT_EQ(valor("SELECT empresa FROM configs_empresa").toString(), "OUTRA");
    QTest::keyClick(campo(w, "txEmpresa"), Qt::Key_Escape);
    processaDescargas();
    // Still two messages: the successful save cleared the pending edits, and this Esc hides the
    // window without a question.
    EXPECT_EQ(p_.mensagens.size(), 2);
    ASSERT_TRUE(Janelas::carregada<frm_config_empresa>());
    EXPECT_FALSE(Janelas::obter<frm_config_empresa>().isVisible());
}

TEST_F(FrmConfigTest, ClosingWithAnEmptyBaseRateAsksAndYesKeepsTheWindowOpen) {
    gravaLinhas();
    frm_config_empresa& w = Janelas::obter<frm_config_empresa>();
    w.show();
    digita(w, "txiss", "");
    p_.respostas.enqueue(Resposta::Yes);
    // Yes means that the user wants to enter the rates now, so the close is refused and the window
    // stays.
    EXPECT_FALSE(w.close());
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja cadastrar os impostos neste momento?");
    EXPECT_TRUE(w.isVisible());

    digita(w, "txiss", "5");  // typed, not saved: enough for this run
    // The close looks at what the field holds, not at the database, so a rate typed without F12 is
    // enough.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(p_.mensagens.size(), 1);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frm_config_empresa>());
}

TEST_F(FrmConfigTest, LoadersReadThroughTheWindowsAndUnloadThem) {
    // The 40000 is reported as unreadable and the earlier 9 stays in ConfigEmpresa. The other
    // fields are still loaded, so one bad value does not stop the rest.
    gravaLinhas({{"float_padrao", 40000}});
    ConfigEmpresa.float_padrao = 9;
    CarregaEmpresa();
    CarregaImpostos();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Não foi possível ler: Float Padrão.");
    EXPECT_EQ(ConfigEmpresa.float_padrao, 9);
    EXPECT_EQ(IDR_EMPRESA, "FOMENTO ALFA");
    EXPECT_EQ(ConfigEmpresa.rep_legal, "CARLOS PEREIRA");
    EXPECT_DOUBLE_EQ(ConfigEmpresa.adv, 0.5);
    EXPECT_DOUBLE_EQ(ConfigEmpresa.fator, 3.5);
    EXPECT_EQ(ConfigEmpresa.tempo_adic, 1);
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 2.5);
    EXPECT_DOUBLE_EQ(TaxasPadrao.cpmf, 0.38);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frm_config_empresa>());
    EXPECT_FALSE(Janelas::carregada<frm_impostos_config>());
}

TEST_F(FrmConfigTest, RatesWindowEscKeepsTypedRatesAndClosingTakesThemOver) {
    gravaLinhas();
    // Loaded first, so that Esc in the rates window finds a worksheet to reprice.
    frm_tit_planilhamento& planilha = Janelas::obter<frm_tit_planilhamento>();
    // Neither the stored 2.5 nor the typed 1.5, so the checks below can tell an untouched value
    // from one taken over.
    TaxasPadrao.pis = 7;

    frm_impostos_config& r = Janelas::obter<frm_impostos_config>();
    EXPECT_EQ(r.windowTitle(), "Taxas para esta operação");
    EXPECT_EQ(campo(r, "txPis")->text(), "2,5");
    EXPECT_EQ(campo(r, "txCpmf")->text(), "0,38");
    EXPECT_TRUE(campo(r, "txiof_pj")->isReadOnly());
    EXPECT_TRUE(campo(r, "txiof_pf")->isReadOnly());
    EXPECT_FALSE(campo(r, "txPis")->isReadOnly());

    r.show();
    digita(r, "txPis", "1,5");
    QTest::keyClick(campo(r, "txPis"), Qt::Key_Escape);
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(planilha.calculos, 1);
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 7);
    // Esc only hides the window. The registry returns the same object with the typed 1,5 still in
    // it.
    EXPECT_EQ(&Janelas::obter<frm_impostos_config>(), &r);
    EXPECT_EQ(campo(r, "txPis")->text(), "1,5");

    r.show();
    EXPECT_TRUE(r.close());
    EXPECT_DOUBLE_EQ(TaxasPadrao.pis, 1.5);
    // Closing takes over the untouched fields too: cofins comes from the stored row, where it is
    // 3.
    EXPECT_DOUBLE_EQ(TaxasPadrao.cofins, 3);
    EXPECT_EQ(planilha.calculos, 1);  // closing does not reprice
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frm_impostos_config>());
    // The typed rate lives on in TaxasPadrao only. A newly loaded window reads the database again
    // and shows 2,5.
    EXPECT_EQ(campo(Janelas::obter<frm_impostos_config>(), "txPis")->text(), "2,5");
}

TEST_F(FrmConfigTest, ClosingTheRatesWindowWithAnEmptyOrBadPis) {
    struct Caso {
        const char* pis;
        double esperado;
        int avisos;
    };
    // An empty pis counts as 0 without a warning. With abc there is one warning and the earlier 7
    // stays.
    const Caso casos[] = {{"", 0, 0}, {"abc", 7, 1}};
    gravaLinhas();
    for (const Caso& c : casos) {
        // Every rate starts at 7, so a cofins of 3 afterwards proves that it was taken from the
        // window even beside a bad pis.
        TaxasPadrao = {7, 7, 7, 7, 7, 7};
        p_.mensagens.clear();
        frm_impostos_config& r = Janelas::obter<frm_impostos_config>();
        digita(r, "txPis", c.pis);
        r.close();
        EXPECT_DOUBLE_EQ(TaxasPadrao.pis, c.esperado) << c.pis;
        EXPECT_DOUBLE_EQ(TaxasPadrao.cofins, 3) << c.pis;  // the other rates still taken over
        EXPECT_EQ(p_.mensagens.size(), c.avisos) << c.pis;
        processaDescargas();
        EXPECT_FALSE(Janelas::carregada<frm_impostos_config>()) << c.pis;
    }
}

}  // namespace

#include "frm_config_empresa_test.moc"
