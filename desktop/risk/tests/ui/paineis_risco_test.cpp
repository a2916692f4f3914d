// The two risk panels as windows: their targets, the openers' loads, the blacklist warning,
// the contact saves through the scripted prompter, the drill-downs' arguments, the clients of
// a drawee, and the pickers.
#include "../risco_teste.h"
#include "alvos.h"
#include "frmRiscoCliente.h"
#include "frmRiscoDuplo.h"
#include "frmRiscoSacado.h"
#include "instala_risco.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "seletor_risco.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// A call a panel made to another window's target.
struct Chamada {
    QString alvo;
    QVariantList argumentos;
};

// Fixture for the client and drawee panels. It replaces what lies around them: plain windows stand
// in for the title list and the adjustments and log calls in chamadas_, the pickers become
// callbacks that log to buscas_ and return escolha_, and p_ answers questions from a script. A
// test loads a panel, acts on it, then checks these logs, the widgets and the database row.
class PaineisRiscoTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // Stops when the base set-up failed, since a fatal assertion there does not end this
        // function.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        // The drill-down list and the adjustments stand in as plain windows that record calls.
        for (const char* nome : {"frm_risco_procura_tit", "frm_acertos"}) {
            // These windows have no parent. The fixture keeps them in falsas_ and deletes them in
            // TearDown; the registry only hands out the pointers.
            auto* w = new QWidget;
            w->setObjectName(QLatin1String(nome));
            falsas_.append(w);
            RegistroAlvos::registrarJanela(QLatin1String(nome), [w] { return static_cast<QObject*>(w); });
        }
        for (const char* alvo : {"frm_risco_procura_tit.tits", "frm_acertos.CarregaAcertos"})
            RegistroAlvos::registrar(QLatin1String(alvo), [this, alvo](const QVariantList& a) {
                chamadas_.append({QLatin1String(alvo), a});
            });
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_, 1, 1000);
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        qDeleteAll(falsas_);
        RegistroAlvos::limpar();
        RiscoTeste::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // Needed so that a closed panel is really gone before the next one opens; processEvents by
        // itself leaves deferred deletions waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <class T>
    static T& janela(const char* nome) {
        // T has to be the class registered under this name, otherwise the cast gives null.
        auto* w = qobject_cast<T*>(RegistroAlvos::janela(QLatin1String(nome)));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // Opens the client panel and replaces its picker by a callback, so a client that is not found
    // never opens a picker that would wait for a user. The callback belongs to the panel object,
    // so it has to be set again after each unload; going through this method does that.
    frmRiscoCliente& painelCliente() {
        frmRiscoCliente& f = janela<frmRiscoCliente>("frmRiscoCliente");
        f.buscaCliente = [this](const QString& nome, const QString& doc) {
            buscas_ << nome + "|" + doc;
            return escolha_;
        };
        return f;
    }
    // The drawee counterpart of painelCliente; both log to the same buscas_ and return the same
    // escolha_.
    frmRiscoSacado& painelSacado() {
        frmRiscoSacado& f = janela<frmRiscoSacado>("frmRiscoSacado");
        f.buscaSacado = [this](const QString& nome, const QString& doc) {
            buscas_ << nome + "|" + doc;
            return escolha_;
        };
        return f;
    }
    // Reads the first row as a list in column order. Without a row the list is empty, and value(i)
    // on it gives an invalid QVariant instead of failing.
    QVariantList linhaBanco(const QString& sql, const QVariantList& valores) {
        QSqlQuery q = db::executar(strConn(), sql, valores);
        QVariantList r;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
        return r;
    }
    // Answers are used up in order. Those left from an earlier step are dropped first, so they
    // cannot answer the next question.
    void responde(const QList<Resposta>& rs) {
        p_.respostas.clear();
        for (Resposta r : rs) p_.respostas.enqueue(r);
    }
    // Row and column count from 1, and a cell without an item reads as empty.
    static QString celula(QTableWidget* g, int linha, int coluna) {
        auto* i = g->item(linha - 1, coluna - 1);
        return i ? i->text() : QString();
    }

    PrompterRoteiro p_;
    QList<QWidget*> falsas_;
    QList<Chamada> chamadas_;
    QStringList buscas_;
    // Id that both picker callbacks return; a test sets it before the load that is meant to fail.
    qint64 escolha_ = 0;
};

}  // namespace

TEST_F(PaineisRiscoTest, TargetsOpenEachPanelOnTheRightClientOrDrawee) {
    for (const char* alvo : {"frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente", "frmRiscoSacado",
                             "frmRiscoSacado.CarregaCNPJCliente", "frmRiscoSacado.carrega_combo_sac", "frmRiscoDuplo",
                             "frmRiscoDuplo.CarregaRiscoDuplo", "frm_risco_seleciona_cliente",
                             "frm_risco_seleciona_sacado"})
        EXPECT_TRUE(RegistroAlvos::disponivel(QLatin1String(alvo))) << alvo;
    const qint64 outro = cliente("EMPRESA B", kDocB);
    operacao(outro);
    // No client is named, so the title falls to EMPRESA A: row 5 shows 123,45 for it further down
    // and 0,00 for EMPRESA B.
    titulos({{.esp = 2, .valor = 123.45, .venceEm = 5}});

    // As the menu does: the window, then the loader with the current client (0: nothing).
    frmRiscoCliente& c = painelCliente();
    EXPECT_EQ(c.windowTitle(), "Risco do Cliente");
    ASSERT_GE(c.txCLIENTE->count(), 3);
    EXPECT_EQ(c.txCLIENTE->itemText(0), "Todos");
    EXPECT_EQ(c.txCLIENTE->itemText(1), "EMPRESA A");
    RegistroAlvos::chamar("frmRiscoCliente.CarregaCNPJCliente", {QVariant::fromValue<qlonglong>(0)});
    EXPECT_EQ(c.vg1->rowCount(), 0);
    // 0 stands for no client loaded.
    EXPECT_EQ(c.ClienteAtual, 0);
    // "Todos" loads nothing either.
    emit c.txCLIENTE->activated(0);
    EXPECT_EQ(c.vg1->rowCount(), 0);

    RegistroAlvos::chamar("frmRiscoCliente.CarregaCNPJCliente", {QVariant::fromValue<qlonglong>(cli_)});
    EXPECT_EQ(c.ClienteAtual, cli_);
    EXPECT_EQ(c.txCLIENTE->currentText(), "EMPRESA A");
    EXPECT_EQ(c.txcnpj_cpf->text(), "12345678000195");
    EXPECT_EQ(c.txCep->text(), "01310100");
    ASSERT_EQ(c.vg1->rowCount(), 19);
    EXPECT_EQ(celula(c.vg1, 5, 2), "R$ 123,45");
    EXPECT_EQ(c.vg2->rowCount(), 4);
    EXPECT_EQ(celula(c.vg2, 1, 2), "R$ 1.000,00");
    // The only open title is of kind 2, so its share is 123,45 / 123,45.
    EXPECT_EQ(c.vpb_dup->text(), "100,00%");
    // Filling the boxes from the database must not count as an edit, or closing an untouched panel
    // would ask to save.
    EXPECT_FALSE(c.DadosAlterados);

    // Another client chosen in the combo.
    emit c.txCLIENTE->activated(c.txCLIENTE->findText("EMPRESA B"));
    EXPECT_EQ(c.ClienteAtual, outro);
    EXPECT_EQ(celula(c.vg1, 5, 2), "R$ 0,00");
    EXPECT_TRUE(p_.mensagens.isEmpty());

    // The drawee panel from the menu: the list first, no drawee loaded.
    const qint64 s = sacado(kCpfSacado, "MARIA");
    sacado(kDocB, "JOSE");
    RegistroAlvos::chamar("frmRiscoSacado.carrega_combo_sac");
    frmRiscoSacado& d = painelSacado();
    EXPECT_EQ(d.windowTitle(), "Risco do Sacado");
    EXPECT_EQ(d.cb_sacado->count(), 3);
    EXPECT_EQ(d.cb_sacado->itemText(0), "Todos");
    EXPECT_EQ(d.vg1->rowCount(), 0);
    // A second fill does not append the list again.
    RegistroAlvos::chamar("frmRiscoSacado.carrega_combo_sac");
    EXPECT_EQ(d.cb_sacado->count(), 3);
    // From a title: the loader with the drawee's id.
    RegistroAlvos::chamar("frmRiscoSacado.CarregaCNPJCliente", {QVariant::fromValue<qlonglong>(s)});
    EXPECT_EQ(d.SacadoAtual, s);
    EXPECT_EQ(d.cb_sacado->currentText(), "MARIA");
    EXPECT_EQ(d.txcnpj_cpf->text(), "01234567890");
    ASSERT_EQ(d.vg1->rowCount(), 20);
    EXPECT_EQ(celula(d.vg1, 5, 2), "R$ 123,45");
    EXPECT_EQ(celula(d.vg1, 19, 2), "15/01/2020");
    EXPECT_EQ(d.valoresGrafico()[2], 123.45);  // March
    // As on the client panel, a load leaves the data unchanged.
    EXPECT_FALSE(d.DadosAlterados);
    // An id with no drawee changes nothing.
    RegistroAlvos::chamar("frmRiscoSacado.CarregaCNPJCliente", {QVariant::fromValue<qlonglong>(987654)});
    EXPECT_EQ(d.SacadoAtual, s);
}

TEST_F(PaineisRiscoTest, ATypedDocumentLoadsOnEnterOrOnLeavingTheBox) {
    const qint64 s = sacado(kCpfSacado, "MARIA");
    const struct {
        const char* caso;
        // False means that the box is left with Tab instead.
        bool enter;
    } casos[] = {{"Enter", true}, {"Tab", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        frmRiscoCliente& f = painelCliente();
        f.activateWindow();
        // Keyboard focus, and so the event of leaving the box, needs an active window. The test
        // stops here if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.txcnpj_cpf->clear();
        f.txcnpj_cpf->setFocus();
        QTest::keyClicks(f.txcnpj_cpf, "12345678000195");
        QTest::keyClick(f.txcnpj_cpf, c.enter ? Qt::Key_Return : Qt::Key_Tab);
        EXPECT_EQ(f.ClienteAtual, cli_);
        EXPECT_EQ(f.txCLIENTE->currentText(), "EMPRESA A");
        // Four rows in the second grid show that the client was loaded in full and not merely
        // named in the combo.
        EXPECT_EQ(f.vg2->rowCount(), 4);

        frmRiscoSacado& d = painelSacado();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.txcnpj_cpf->clear();
        d.txcnpj_cpf->setFocus();
        QTest::keyClicks(d.txcnpj_cpf, "01234567890");
        QTest::keyClick(d.txcnpj_cpf, c.enter ? Qt::Key_Return : Qt::Key_Tab);
        EXPECT_EQ(d.SacadoAtual, s);
        EXPECT_EQ(d.cb_sacado->currentText(), "MARIA");
        // Without this the Tab case would find the panels already filled by the Enter case and
        // pass without loading anything.
        Janelas::descarregarTodas();
        processa();
    }
}

// Opened with a client chosen, the panel's document box holds the client's document and
// has the focus: a document typed replaces it (loaded before the window opens or after).
TEST_F(PaineisRiscoTest, TheDocumentOfTheChosenClientIsReplacedByTheOneTyped) {
    // Both orders matter because the box has to be ready for replacement whether its text arrives
    // before the window is shown or after.
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "loaded, then shown" : "shown, then loaded");
        const auto carrega = [this] {
            RegistroAlvos::chamar("frmRiscoCliente.CarregaCNPJCliente", {QVariant::fromValue<qlonglong>(cli_)});
        };
        if (antes) {
            // The callback is set by hand here because painelCliente would also show the window,
            // and this case needs the load to come first.
            qobject_cast<frmRiscoCliente*>(RegistroAlvos::janela(QStringLiteral("frmRiscoCliente")))->buscaCliente =
                [](const QString&, const QString&) { return qint64(0); };
            carrega();
        }
        frmRiscoCliente& f = painelCliente();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        if (!antes) carrega();
        processa();
        ASSERT_EQ(f.txcnpj_cpf->text(), "12345678000195");
        // Focus must be in the box without any call to setFocus, because the keys below go
        // straight to it.
        ASSERT_TRUE(f.txcnpj_cpf->hasFocus());
        // Nothing is cleared beforehand: the typed digits have to take the place of the document
        // already there and not join it.
        QTest::keyClicks(f.txcnpj_cpf, "12345678000195");
        EXPECT_EQ(f.txcnpj_cpf->text(), "12345678000195");
        QTest::keyClick(f.txcnpj_cpf, Qt::Key_Return);
        EXPECT_EQ(f.ClienteAtual, cli_);
        EXPECT_EQ(f.vg2->rowCount(), 4);
        Janelas::descarregarTodas();
        processa();
    }
}

TEST_F(PaineisRiscoTest, ABlacklistedClientWarnsThenLoads) {
    // The third argument gives the client its cli_dados row, without which it would not be found;
    // the fourth puts it on the blacklist.
    const qint64 negra = cliente("NEGRA", kDocB, true, 1);
    operacao(negra);
    frmRiscoCliente& c = painelCliente();
    c.CarregaCNPJCliente(negra);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Cliente na Lista Negra!!!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!!!");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    // The warning does not stop the load: the client becomes the current one and its rows are
    // filled.
    EXPECT_EQ(c.ClienteAtual, negra);
    EXPECT_EQ(c.vg1->rowCount(), 19);
}

TEST_F(PaineisRiscoTest, ClientWithoutOperationsShowsTheNoticeAndNotFoundOpensThePicker) {
    const qint64 b = cliente("SEM OP", kDocB);
    frmRiscoCliente& c = painelCliente();
    c.CarregaCNPJCliente(b);
    // A client without operations still becomes the current one; only the two grids stay empty.
    EXPECT_EQ(c.ClienteAtual, b);
    EXPECT_EQ(c.vg1->rowCount(), 0);
    EXPECT_EQ(c.vg2->rowCount(), 0);
    EXPECT_FALSE(c.Text1->isHidden());
    EXPECT_FALSE(c.Text2->isHidden());
    EXPECT_EQ(c.Text2->text(), "Cliente sem nenhuma operação!!!");
    c.CarregaCNPJCliente(cli_);
    // The notice has to go away again when the next client does have operations.
    EXPECT_TRUE(c.Text1->isHidden());
    EXPECT_EQ(c.vg1->rowCount(), 19);

    // A client without cli_dados is not found: the picker opens, and its pick is loaded.
    const qint64 semDados = cliente("SEM DADOS", 111111111111LL, false);
    // The pick must be set before the load, because the callback runs inside it.
    escolha_ = b;
    c.CarregaCNPJCliente(semDados);
    // The picker is offered the name and document still shown, those of EMPRESA A, and not those
    // of the client that was not found.
    EXPECT_EQ(buscas_, QStringList{"EMPRESA A|12345678000195"});
    EXPECT_EQ(c.ClienteAtual, b);
}

TEST_F(PaineisRiscoTest, ClientContactSavesBindEveryColumn) {
    frmRiscoCliente& c = painelCliente();
    c.CarregaCNPJCliente(cli_);
    // No edit: no question, no statement.
    c.cmdSave_Click();
    EXPECT_TRUE(p_.mensagens.isEmpty());

    // The apostrophes here and in the contact, and the SQL text in the remarks, must come back
    // exactly as typed, which they do when each value is bound and not pasted into the statement.
    c.txEndereco->setText("RUA D'ÁGUA, 5");
    c.txCep->setText("04567-890");
    c.txCidade->setText("SÃO PAULO");
    c.txUf->setText("RJ");
    c.txBairro->setText("BELA VISTA");
    c.txFone->setText("1");
    c.txFax->setText("2");
    c.txContato->setText("O'HARA");
    c.txContatoFone->setText("3");
    c.txObservacoes->setPlainText("linha\n'; DROP TABLE clientes; --");
    // Setting a box from code marks the data as changed just as typing would; only a load is
    // exempt.
    EXPECT_TRUE(c.DadosAlterados);

    // No: nothing written, still changed.
    responde({Resposta::No});
    c.cmdSave_Click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].titulo, "Salvar");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(p_.mensagens[0].texto,
              QStringLiteral("Alguns dados alterados que serão salvos são: \r\nEndereço: RUA D'ÁGUA, 5\r\nCidade: "
                             "SÃO PAULO UF: RJ\r\nFone: 1 Fax: 2\r\nContato: O'HARA\r\n\r\nConfirmar Alterações? "));
    EXPECT_TRUE(c.DadosAlterados);
    // The columns are in the order of the list esperado below. The box txContatoFone is stored in
    // the column celular.
    const QString sql = "SELECT endereco, cep, cidade, uf, bairro, fone, fax, contato, celular, observacoes FROM "
                        "cli_dados WHERE cli_id = ?";
    // After No the row still holds the street given by the set-up.
    EXPECT_EQ(linhaBanco(sql, {cli_}).value(0).toString(), "RUA A, 1");

    responde({Resposta::Yes});
    c.cmdSave_Click();
    EXPECT_FALSE(c.DadosAlterados);
    const QVariantList r = linhaBanco(sql, {cli_});
    // The CEP column holds a number: "04567-890" is stored as 4567890, without the hyphen and the
    // leading zero.
    const QVariantList esperado{"RUA D'ÁGUA, 5", 4567890, "SÃO PAULO", "RJ", "BELA VISTA", "1", "2", "O'HARA", "3",
                                "linha\n'; DROP TABLE clientes; --"};
    ASSERT_EQ(r.size(), esperado.size());
    // Compared as text, since the database returns some columns as numbers and others as strings.
    for (int i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].toString(), esperado[i].toString()) << i;

    // A refused value: the error shows, nothing is written, the data stay changed.
    c.txUf->setText("SPX");
    // A valid change made beside the refused UF: it must not reach the row either, so a failed
    // save writes nothing at all.
    c.txBairro->setText("OUTRO");
    p_.mensagens.clear();
    responde({Resposta::Yes});
    c.cmdSave_Click();
    // First the question, then the error.
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[1].titulo, "Erro");
    // The flag stays up after the error, so the edit can be corrected and saved again.
    EXPECT_TRUE(c.DadosAlterados);
    EXPECT_EQ(linhaBanco(sql, {cli_}).value(4).toString(), "BELA VISTA");

    // An empty CEP is saved as NULL.
    c.txUf->setText("SP");
    c.txCep->clear();
    responde({Resposta::Yes});
    c.cmdSave_Click();
    // Index 1 is the cep column. NULL keeps an empty box apart from a CEP of 0.
    EXPECT_TRUE(linhaBanco(sql, {cli_}).value(1).isNull());
}

TEST_F(PaineisRiscoTest, ClosingTheClientPanelAsksTwiceAndSavesOnlyOnYesYes) {
    const struct {
        const char* caso;
        QList<Resposta> respostas;
        // Number of questions expected: a No to the first ends the matter, a Yes leads to the
        // second.
        int perguntas;
        const char* bairro;
    } casos[] = {
        {"Yes, Yes", {Resposta::Yes, Resposta::Yes}, 2, "NOVO 0"},
        {"Yes, No", {Resposta::Yes, Resposta::No}, 2, "CENTRO"},
        {"No", {Resposta::No}, 1, "CENTRO"},
    };
    // Gives every round its own text, NOVO 0 to NOVO 2, so a value saved by mistake can be traced
    // to its round.
    int n = 0;
    for (const auto& caso : casos) {
        // The first round stores NOVO 0, so the column is put back before each one.
        db::executarComando(strConn(), "UPDATE cli_dados SET bairro = 'CENTRO'");
        frmRiscoCliente& c = painelCliente();
        c.CarregaCNPJCliente(cli_);
        c.txBairro->setText(QStringLiteral("NOVO %1").arg(n++));
        // Forgets anything shown during the load, so that only the questions asked on closing are
        // counted.
        p_.mensagens.clear();
        responde(caso.respostas);
        c.close();
        processa();
        EXPECT_EQ(p_.mensagens.size(), caso.perguntas) << caso.caso;
        // The second message is the save's own question, asked after closing has already asked
        // once.
        if (caso.perguntas == 2) {
            EXPECT_EQ(p_.mensagens[1].texto, "Deseja Salvar as Alterações?");
        }
        EXPECT_EQ(linhaBanco("SELECT bairro FROM cli_dados WHERE cli_id = ?", {cli_}).value(0).toString(), caso.bairro)
            << caso.caso;
        // Closed: the next opener gets a panel with no client.
        EXPECT_FALSE(Janelas::carregada<frmRiscoCliente>()) << caso.caso;
    }
    // A new panel after three closings, one of which saved: neither the client nor the changed
    // flag may carry over.
    frmRiscoCliente& nova = painelCliente();
    EXPECT_EQ(nova.ClienteAtual, 0);
    EXPECT_FALSE(nova.DadosAlterados);
}

TEST_F(PaineisRiscoTest, DraweeSavesTheDraweeShownWhateverTheDocumentBoxHolds) {
    const qint64 s = sacado(kCpfSacado, "MARIA");
    sacado(kDocB, "JOSE");
    frmRiscoSacado& d = painelSacado();
    d.CarregaCNPJCliente(s);
    // The name is edited in the combo's text field. It is saved in the column sacado and does not
    // select another drawee.
    d.cb_sacado->setEditText("MARIA D'ÁVILA");
    d.txContato->setText("O'NEIL");
    d.txCep->setText("");
    d.txcnpj_cpf->setText("98765432000110");  // JOSE's document typed over
    EXPECT_TRUE(d.DadosAlterados);
    responde({Resposta::Yes});
    // The save goes by the drawee that was loaded, so MARIA's row changes although the box now
    // holds JOSE's document.
    d.cmdSave_Click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja Salvar as Alterações?");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    const QString sql = "SELECT sacado, contato, cep FROM sacados WHERE cnpj_cpf = ?";
    const QVariantList maria = linhaBanco(sql, {kCpfSacado});
    EXPECT_EQ(maria.value(0).toString(), "MARIA D'ÁVILA");
    EXPECT_EQ(maria.value(1).toString(), "O'NEIL");
    // The emptied CEP box is stored as NULL here too.
    EXPECT_TRUE(maria.value(2).isNull());
    // JOSE's row is untouched, which proves that the document box did not choose the row.
    EXPECT_EQ(linhaBanco(sql, {kDocB}).value(0).toString(), "JOSE");
    // A save keeps the data marked changed: closing asks again, No writes nothing more.
    EXPECT_TRUE(d.DadosAlterados);
    d.txContato->setText("OUTRO");
    responde({Resposta::No});
    d.close();
    processa();
    // One message from the save and one from closing: after No there is no second question.
    EXPECT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(linhaBanco(sql, {kCpfSacado}).value(1).toString(), "O'NEIL");
}

TEST_F(PaineisRiscoTest, ADigitInTheUfBoxIsRefused) {
    const qint64 s = sacado(kCpfSacado, "MARIA");
    frmRiscoSacado& d = painelSacado();
    d.CarregaCNPJCliente(s);
    d.txUf->setFocus();
    d.txUf->clear();
    // A letter goes through unchanged, still in lower case and without a message, which sets the
    // baseline for the digit below.
    QTest::keyClicks(d.txUf, "r");
    EXPECT_EQ(d.txUf->text(), "r");
    EXPECT_TRUE(p_.mensagens.isEmpty());
    d.txUf->clear();
    // The digit is not only reported but also kept out of the box.
    QTest::keyClicks(d.txUf, "1");
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "UF Inválido!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Erro");
    EXPECT_EQ(d.txUf->text(), "");
    // A stored UF that reads as a number: refused while loading, the box left empty.
    db::executarComando(strConn(), "UPDATE sacados SET uf = '12'");
    p_.mensagens.clear();
    // The load passes through the same check as typing, so a bad stored value shows one message
    // and does not reach the box.
    d.CarregaCNPJCliente(s);
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(d.txUf->text(), "");
}

TEST_F(PaineisRiscoTest, DrillDownsPassTheirRowsArguments) {
    const qint64 s = sacado(kCpfSacado, "MARIA");
    frmRiscoCliente& c = painelCliente();
    c.CarregaCNPJCliente(cli_);
    frmRiscoSacado& d = painelSacado();
    d.CarregaCNPJCliente(s);
    const QDate hoje = hoje_;
    // row, esp, liquidado, avencer, vencido; rows with no list are absent.
    const struct {
        // For example, row 5 asks for kind 2, not yet due. Rows 7 and 11 are totals and pass kind
        // 0, which stands for no single kind.
        int linha, esp;
        bool liq, av, venc;
    } linhas[] = {{1, 1, true, false, false},  {2, 2, true, false, false},  {4, 1, false, true, false},
                  {5, 2, false, true, false},  {6, 3, false, true, false},  {7, 0, false, true, false},
                  {8, 1, false, false, true},  {9, 2, false, false, true},  {10, 3, false, false, true},
                  {11, 0, false, false, true}, {16, 10, false, false, false}, {17, 11, false, false, false}};
    // Checks the seven arguments of one call. The two ids differ by panel: the client panel passes
    // its client and 0, the drawee panel 0 and its drawee. The argument l is generic because the
    // row type has no name.
    auto confere = [&](const Chamada& ch, const auto& l, qint64 cliente, qint64 sacadoId) {
        EXPECT_EQ(ch.alvo, "frm_risco_procura_tit.tits");
        ASSERT_EQ(ch.argumentos.size(), 7);
        EXPECT_EQ(ch.argumentos[0].toInt(), l.esp) << l.linha;
        EXPECT_EQ(ch.argumentos[1].toBool(), l.liq) << l.linha;
        EXPECT_EQ(ch.argumentos[2].toBool(), l.av) << l.linha;
        EXPECT_EQ(ch.argumentos[3].toBool(), l.venc) << l.linha;
        EXPECT_EQ(ch.argumentos[4].toLongLong(), cliente) << l.linha;
        EXPECT_EQ(ch.argumentos[5].toLongLong(), sacadoId) << l.linha;
        EXPECT_EQ(ch.argumentos[6].toDate(), hoje) << l.linha;
    };
    // Goes up to 20 for both panels although the client grid has 19 rows, so a row past its end
    // must make no call.
    for (int linha = 1; linha <= 20; ++linha) {
        chamadas_.clear();
        c.duploCliqueVg1(linha);
        // Ends at std::end when the row has no list, and then the panel must stay silent.
        const auto* l = std::find_if(std::begin(linhas), std::end(linhas), [&](const auto& x) { return x.linha == linha; });
        // On the client panel row 19 opens the adjustments; on the drawee panel the same row shows
        // a date and calls nothing.
        if (linha == 19) {
            ASSERT_EQ(chamadas_.size(), 1);
            EXPECT_EQ(chamadas_[0].alvo, "frm_acertos.CarregaAcertos");
            EXPECT_EQ(chamadas_[0].argumentos.value(0).toLongLong(), cli_);
        } else if (l != std::end(linhas)) {
            ASSERT_EQ(chamadas_.size(), 1) << linha;
            confere(chamadas_[0], *l, cli_, 0);
        } else {
            EXPECT_TRUE(chamadas_.isEmpty()) << linha;
        }
        chamadas_.clear();
        d.duploCliqueVg1(linha);
        // Rows 16 and 17, with kinds 10 and 11, lead to a list on the client panel only, so the
        // drawee's calls end at row 11.
        if (l != std::end(linhas) && linha < 12) {
            ASSERT_EQ(chamadas_.size(), 1) << linha;
            confere(chamadas_[0], *l, 0, s);
        } else {
            EXPECT_TRUE(chamadas_.isEmpty()) << linha;
        }
    }
    // The adjustments button acts on the client shown.
    chamadas_.clear();
    // The button gives the same result as row 19, without any row being selected.
    c.cmdAcerto_Click();
    ASSERT_EQ(chamadas_.size(), 1);
    EXPECT_EQ(chamadas_[0].argumentos.value(0).toLongLong(), cli_);
}

TEST_F(PaineisRiscoTest, RiskAsDraweeListsTheClientsOfItsTitles) {
    const qint64 b = cliente("CLIENTE COM UM NOME BEM MAIS LONGO QUE TRINTA", kDocB);
    const qint64 c2 = cliente("TERCEIRO", 112222222000100LL);
    const qint64 c3 = cliente("TERCEIRO", 113333333000100LL);  // same name: listed once
    // kDocA is the document of EMPRESA A, so these titles have that client as their drawee. Client
    // b has two of them, and the two clients named TERCEIRO have one each.
    for (qint64 cli : {b, c2, c3, b}) titulos({{.valor = 1, .doc = kDocA, .cli = cli}});
    // A title on another document, which must not show in the first list and is the only one in
    // the second.
    titulos({{.valor = 1, .doc = kDocB, .cli = c2}});

    frmRiscoCliente& c = painelCliente();
    c.CarregaCNPJCliente(cli_);
    // Another row selected: nothing.
    c.vg2->setCurrentCell(2, 0);
    // Takes no row number: it acts on the grid's current row, so the test has to set that first.
    c.duploCliqueVg2();
    EXPECT_FALSE(Janelas::carregada<frmRiscoDuplo>());
    // The document box's text does not matter: the client's stored document does.
    c.txcnpj_cpf->setText("12.345");
    // Index 3 is the last of the four rows and the one that opens the list.
    c.vg2->setCurrentCell(3, 0);
    c.duploCliqueVg2();
    ASSERT_TRUE(Janelas::carregada<frmRiscoDuplo>());
    auto* w = qobject_cast<frmRiscoDuplo*>(Janelas::achar("frmRiscoDuplo"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Clientes com os quais o sacado EMPRESA A opera.");
    // Four titles give two rows: b is listed once despite its two titles, and TERCEIRO once for
    // two clients.
    ASSERT_EQ(w->vg1->rowCount(), 2);
    EXPECT_EQ(celula(w->vg1, 1, 1), "98765432000110");
    // The name is cut to its first 30 characters.
    EXPECT_EQ(celula(w->vg1, 1, 2), "CLIENTE COM UM NOME BEM MAIS L");
    EXPECT_EQ(celula(w->vg1, 2, 2), "TERCEIRO");
    EXPECT_EQ(w->vg1->item(1, 0)->data(Qt::UserRole).toInt(), 1);
    // A second call replaces the list.
    w->CarregaRiscoDuplo(kDocB);
    // Only TERCEIRO has a title on kDocB; an appended list would have 3 rows.
    EXPECT_EQ(w->vg1->rowCount(), 1);
    QTest::keyClick(w->vg1, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRiscoDuplo>());
}

TEST_F(PaineisRiscoTest, PickersFindByNameOrDocumentAndHandTheDocumentToThePanel) {
    sacado(kCpfSacado, "MARIA 100%");
    sacado(kDocB, "JOSE");
    // The underscore and the percent sign above are SQL wildcards and test whether typed text is
    // matched literally.
    sacado(112345678000195LL, "MARIA_X");
    frmRiscoSacado& d = painelSacado();
    auto& p = janela<frm_risco_seleciona_sacado>("frm_risco_seleciona_sacado");
    EXPECT_EQ(p.windowTitle(), "Selecionar Sacado");
    // Reads the grid from top to bottom as "document name", so the comparisons also check the
    // order, which is by name.
    auto nomes = [&p] {
        QStringList r;
        for (int i = 0; i < p.vg1->rowCount(); ++i) r << p.vg1->item(i, 0)->text() + " " + p.vg1->item(i, 1)->text();
        return r;
    };
    const struct {
        const char* caso;
        const char *nome, *doc;
        // The rules behind the cases: two or more digits search by document prefix and ignore the
        // name; otherwise two or more characters search inside the name; anything shorter lists
        // all. The lone % lists all because it is one character. "A_" taken as a wildcard would
        // also find "MARIA 100%", where a blank follows the A.
        QStringList esperado;
    } casos[] = {
        {"one character lists all", "M", "", {"98.765.432/0001-10 JOSE", "012.345.678-90 MARIA 100%", "12.345.678/0001-95 MARIA_X"}},
        {"by name anywhere", "ria", "", {"012.345.678-90 MARIA 100%", "12.345.678/0001-95 MARIA_X"}},
        {"a typed % matches only itself", "%", "", {"98.765.432/0001-10 JOSE", "012.345.678-90 MARIA 100%", "12.345.678/0001-95 MARIA_X"}},
        {"a typed % of two characters", "0%", "", {"012.345.678-90 MARIA 100%"}},
        {"a typed _", "A_", "", {"12.345.678/0001-95 MARIA_X"}},
        {"by document prefix, whatever the name", "JOSE", "0123", {"012.345.678-90 MARIA 100%"}},
        {"one digit searches by the name", "", "1", {"98.765.432/0001-10 JOSE", "012.345.678-90 MARIA 100%", "12.345.678/0001-95 MARIA_X"}},
        {"15 digits find nothing", "", "123456780001950", {}},
    };
    for (const auto& c : casos) {
        p.txNome->setText(c.nome);
        p.txCpf_cnpj->setText(c.doc);
        // Called directly, so the search uses the boxes exactly as set, without the one-key delay
        // of typing.
        p.CarregaSacado();
        EXPECT_EQ(nomes(), c.esperado) << c.caso;
    }

    // Typing in the document box searches with the text from before each key.
    p.txNome->setText("JOSE");
    p.txCpf_cnpj->clear();
    p.txCpf_cnpj->setFocus();
    QTest::keyClicks(p.txCpf_cnpj, "012");
    EXPECT_EQ(p.txCpf_cnpj->text(), "012");
    // The third key searches with "01", the text before it, which only MARIA's document starts
    // with. The first two keys had "" and "0", too short, and so searched for JOSE.
    EXPECT_EQ(nomes(), QStringList{"012.345.678-90 MARIA 100%"});
    QTest::keyClicks(p.txCpf_cnpj, "x");  // swallowed
    EXPECT_EQ(p.txCpf_cnpj->text(), "012");
    // Enter with fewer than 14 digits goes back to the name without searching.
    p.vg1->setRowCount(0);
    QTest::keyClick(p.txCpf_cnpj, Qt::Key_Return);
    // The grid was emptied just before, so any row here would mean that Enter with 3 digits had
    // searched.
    EXPECT_EQ(p.vg1->rowCount(), 0);
    // With 14 digits it searches by them.
    p.txCpf_cnpj->setText("98765432000110");
    QTest::keyClick(p.txCpf_cnpj, Qt::Key_Return);
    EXPECT_EQ(nomes(), QStringList{"98.765.432/0001-10 JOSE"});

    // Esc writes nothing.
    d.txcnpj_cpf->setText("555");
    // Esc unloads the picker, so p is not used again; the second part opens its own picker as p2.
    QTest::keyClick(p.vg1, Qt::Key_Escape);
    processa();
    EXPECT_EQ(d.txcnpj_cpf->text(), "555");
    EXPECT_FALSE(Janelas::carregada<frm_risco_seleciona_sacado>());

    // Choosing with no row does nothing; choosing a row writes the masked document.
    auto& p2 = janela<frm_risco_seleciona_sacado>("frm_risco_seleciona_sacado");
    p2.vg1->setRowCount(0);
    // Returns false when no row is chosen, and the picker stays open for the search that follows.
    EXPECT_FALSE(p2.escolhe());
    p2.txNome->setText("JOSE");
    p2.CarregaSacado();
    // The current row is set explicitly, since the choice is made from it.
    p2.vg1->setCurrentCell(0, 0);
    QTest::keyClick(p2.vg1, Qt::Key_Return);
    processa();
    // The picker writes into the drawee panel opened at the start, replacing the 555 that Esc had
    // left alone.
    EXPECT_EQ(d.txcnpj_cpf->text(), "98.765.432/0001-10");
    EXPECT_FALSE(Janelas::carregada<frm_risco_seleciona_sacado>());

    // The client picker masks a CPF as well.
    cliente("PESSOA FISICA", kCpfSacado);
    frmRiscoCliente& c = painelCliente();
    auto& pc = janela<frm_risco_seleciona_cliente>("frm_risco_seleciona_cliente");
    EXPECT_EQ(pc.windowTitle(), "Form1");
    pc.txNome->setText("FISICA");
    pc.CarregaCliente();
    // The search must leave one row, as row 0 is chosen blindly below.
    ASSERT_EQ(pc.vg1->rowCount(), 1);
    pc.vg1->setCurrentCell(0, 0);
    EXPECT_TRUE(pc.escolhe());
    // The CPF gets its leading zero back and its own mask of 11 digits, not the one of 14 used for
    // JOSE.
    EXPECT_EQ(c.txcnpj_cpf->text(), "012.345.678-90");
}
