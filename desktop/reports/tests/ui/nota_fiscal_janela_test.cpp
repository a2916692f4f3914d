// "Nota Fiscal" as the user types in it: the key filters, the dates moved to business days
// on leaving a box and at "Emitir" (Enter in a box still holding digits), the message for
// an empty or unreadable field, the reduced form, Esc. The printer is a fake that keeps
// the bytes.
#include "frm_nf_Aux.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "impressora_bruta.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "relogio_fixo.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace nota_fiscal_janela_teste {

const char* const kDadosJanelaNf[] = {
    "DELETE FROM operacao",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "DELETE FROM feriados",
    "INSERT INTO feriados (data_2) VALUES ('2024-03-18')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (21, 'Alfa Comercio Ltda', 112345678000195)",
    "INSERT INTO cli_dados (cli_id, endereco, cep, cidade, uf) VALUES (21, 'Rua A, 10', 80010000, 'Curitiba', 'PR')",
    // Saturday 9th, Monday 11th, Saturday 16th, Tuesday 19th (the 18th is a holiday), Wednesday 20th.
    "INSERT INTO operacao (operacao_id, cli_id, data_2, adval) VALUES (1, 21, '2024-03-09', 1), (2, 21, "
    "'2024-03-11', 10), (3, 21, '2024-03-16', 100), (4, 21, '2024-03-19', 1000), (5, 21, '2024-03-20', 10000)",
};

class ImpressoraDaJanela : public ImpressoraBruta {
public:
    ImpressoraDaJanela() { instalarImpressoraBruta(this); }
    ~ImpressoraDaJanela() override { instalarImpressoraBruta(nullptr); }
    QList<QByteArray> trabalhos;
    DestinoBruto padrao(const QString&) override {
        return {QStringLiteral("Matricial"), QStringLiteral("usb://x"), {}};
    }
    QString enviar(const DestinoBruto&, const QString&, const QByteArray& bytes) override {
        trabalhos.append(bytes);
        return {};
    }
};

class NotaFiscalJanela : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        IDR_CLIENTE = 0;
        for (const char* s : kDadosJanelaNf) db::executar(strConn(), QString::fromUtf8(s));
        Janelas::descarregarTodas();
        w = &Janelas::obter<frm_nf_Aux>();
        w->show();
        processa();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        quelvar::strConn.clear();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static void sai(QLineEdit* c, Qt::FocusReason motivo = Qt::TabFocusReason) {
        QFocusEvent e(QEvent::FocusOut, motivo);
        QCoreApplication::sendEvent(c, &e);
    }
    // The form's service value line (line 20), as printed.
    static QByteArray valor(const QByteArray& forma) { return forma.split('\n').value(19).mid(31 + 43).trimmed(); }

    frm_nf_Aux* w = nullptr;
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ImpressoraDaJanela impressora_;
};

TEST_F(NotaFiscalJanela, AbreComADataDeHojeEOsQuadros) {
    EXPECT_EQ(w->windowTitle(), "Nota Fiscal");
    EXPECT_EQ(w->Text2->text(), "02/03/2026");
    for (QLineEdit* c : {w->Text1, w->Text3, w->Text4, w->Text5}) EXPECT_TRUE(c->text().isEmpty());
    QStringList quadros;
    for (const QGroupBox* q : w->findChildren<QGroupBox*>()) quadros.append(q->title());
    quadros.sort();
    EXPECT_EQ(quadros, QStringList({"Aliquota ISS", "Data emissão NF", "NF Relativa ao período de", "Numero NF"}));
    EXPECT_EQ(w->ckNotaRdz->text(), "Nota Fiscal Reduzida");
    EXPECT_EQ(w->Command1->text(), "Emitir");
    EXPECT_TRUE(w->Command1->isDefault());
}

TEST_F(NotaFiscalJanela, FiltrosDeTeclas) {
    struct Caso {
        QLineEdit* caixa;
        const char* digitado;
        const char* fica;
    } casos[] = {
        {w->Text1, "12a3.4-5/67", "123456"},  // digits only, six at most
        {w->Text3, "5,a2-.", "5,2-"},         // amount keys
        {w->Text4, "09/03x2024", "09032024"},
        {w->Text5, "1 6", "16"},
    };
    for (const Caso& c : casos) {
        c.caixa->clear();
        QTest::keyClicks(c.caixa, QString::fromLatin1(c.digitado));
        EXPECT_EQ(c.caixa->text(), QString::fromLatin1(c.fica)) << c.digitado;
    }
}

TEST_F(NotaFiscalJanela, DatasVaoAoDiaUtilAoSairEAoEmitir) {
    w->Text2->setText(QStringLiteral("150324"));
    sai(w->Text2);
    EXPECT_EQ(w->Text2->text(), "15/03/2024");
    // Saturday to Saturday: the first moves on leaving its box; the last is still in digits
    // when Enter presses "Emitir", and moves past the Sunday and the Monday holiday.
    w->Text4->setText(QStringLiteral("09032024"));
    // The window losing the focus to another leaves the digits as typed.
    sai(w->Text4, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(w->Text4->text(), "09032024");
    sai(w->Text4);
    EXPECT_EQ(w->Text4->text(), "11/03/2024");
    w->Text1->setText(QStringLiteral("123"));
    w->Text3->setText(QStringLiteral("5"));
    w->Text5->setText(QStringLiteral("16032024"));
    for (const Resposta r : {Resposta::Yes, Resposta::Yes}) prompter_.respostas.enqueue(r);
    QTest::keyClick(w->Text5, Qt::Key_Return);
    EXPECT_EQ(w->Text5->text(), "19/03/2024");
    ASSERT_EQ(impressora_.trabalhos.size(), 1);
    // The 11th, 16th and 19th; not the 9th nor the 20th.
    EXPECT_EQ(valor(impressora_.trabalhos[0]), "1.110,00");
    // The window stays, its values kept.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Text1->text(), "123");
    // An unreadable date: DiaUtil's message, the box emptied.
    w->Text4->setText(QStringLiteral("1234"));
    sai(w->Text4);
    EXPECT_TRUE(w->Text4->text().isEmpty());
    EXPECT_EQ(prompter_.mensagens.last().texto, "A Entrada: '1234' não foi reconhecida como uma data válida");
}

TEST_F(NotaFiscalJanela, CampoVazioOuIlegivelAvisaENadaImprime) {
    const auto preenche = [this] {
        w->Text1->setText(QStringLiteral("1"));
        w->Text2->setText(QStringLiteral("15/03/2024"));
        w->Text3->setText(QStringLiteral("5"));
        w->Text4->setText(QStringLiteral("11/03/2024"));
        w->Text5->setText(QStringLiteral("19/03/2024"));
    };
    struct Caso {
        QLineEdit* caixa;
        const char* texto;
    } casos[] = {{w->Text1, ""}, {w->Text2, ""}, {w->Text3, ""}, {w->Text4, ""}, {w->Text5, ""},
                 {w->Text3, "-"}, {w->Text3, "1,,2"}};
    for (const Caso& c : casos) {
        preenche();
        c.caixa->setText(QString::fromLatin1(c.texto));
        prompter_.mensagens.clear();
        w->Command1_Click();
        ASSERT_EQ(prompter_.mensagens.size(), 1) << c.caixa->objectName().toStdString() << c.texto;
        EXPECT_EQ(prompter_.mensagens[0].texto, "Preencha todos os campos");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção caríssimo usuário");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(c.caixa->text(), QString::fromLatin1(c.texto));
    }
    EXPECT_TRUE(impressora_.trabalhos.isEmpty());
}

TEST_F(NotaFiscalJanela, ReduzidaEEsc) {
    w->Text1->setText(QStringLiteral("1"));
    w->Text2->setText(QStringLiteral("15/03/2024"));
    w->Text3->setText(QStringLiteral("5"));
    w->Text4->setText(QStringLiteral("11/03/2024"));
    w->Text5->setText(QStringLiteral("20/03/2024"));
    w->ckNotaRdz->setChecked(true);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(impressora_.trabalhos.size(), 1);
    EXPECT_EQ(prompter_.mensagens.size(), 1);  // the printer's question only
    EXPECT_EQ(impressora_.trabalhos[0].count('\n'), 36);
    QTest::keyClick(w->Text3, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_nf_Aux>());
}

}  // namespace nota_fiscal_janela_teste

namespace nota_fiscal_janela_teste {

// The figures typed for an invoice are work until it is printed: Esc asks (No keeps them),
// a declined printer keeps asking, and once the invoices are out Esc closes at once.
TEST_F(NotaFiscalJanela, EscPerguntaAteAsNotasSairem) {
    const std::pair<QLineEdit*, const char*> campos[] = {
        {w->Text1, "1"}, {w->Text3, "5"}, {w->Text4, "11032024"}, {w->Text5, "20032024"}};
    for (const auto& [caixa, texto] : campos) {
        caixa->setFocus();
        QTest::keyClicks(caixa, QString::fromLatin1(texto));
    }
    w->ckNotaRdz->setChecked(true);
    const auto esc = [this] {
        const qsizetype antes = prompter_.mensagens.size();
        QTest::keyClick(w->Text3, Qt::Key_Escape);
        processa();
        return prompter_.mensagens.size() > antes;
    };

    prompter_.respostas.enqueue(Resposta::No);
    EXPECT_TRUE(esc());
    ASSERT_TRUE(Janelas::carregada<frm_nf_Aux>());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Text3->text(), "5");

    // The printer declined: nothing printed, the question stays.
    prompter_.respostas.enqueue(Resposta::No);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(impressora_.trabalhos.isEmpty());
    prompter_.respostas.enqueue(Resposta::No);
    EXPECT_TRUE(esc());
    ASSERT_TRUE(Janelas::carregada<frm_nf_Aux>());

    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(impressora_.trabalhos.size(), 1);
    EXPECT_FALSE(esc());
    EXPECT_FALSE(Janelas::carregada<frm_nf_Aux>());
}

}  // namespace nota_fiscal_janela_teste
