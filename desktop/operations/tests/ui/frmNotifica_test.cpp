// "Notificações" from the summary's "Notificações": the heading from the typed operation,
// the notices per drawee of the summary's operation through recording targets, the
// questions between drawees, batch and sequential output, and a notice that stops.
#include "frmNotifica.h"
#include "frm_resop.h"
#include "notificacoes_operacao.h"

#include "comportamento_janelas.h"
#include "resumo_janelas.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace notifica_teste {

// One notice asked of a target: which, for whom, and the heading and operation it saw.
struct Aviso {
    QString metodo;
    QString sacado;
    QString cabecalho;
    QString operacao;
    bool janelaVisivel = false;
};

const QString kSequencial = QStringLiteral("frm_notificacao_compra.carrega_notificacao_compra");

class FrmNotificaTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        for (const char* m : {"notificacao_compra", "notificacao_compra_lote", "notificacao_compra_anuencia",
                              "notificacao_compra_anuencia_lote", "notificacao_endosso", "notificacao_endosso_lote"})
            registra(QStringLiteral("frmRelatorioHTML.") + QLatin1String(m));
        // Operation 500 of 5 March 2010 with three drawees; 501 with one.
        for (const auto& [id, data] : {std::pair{500, QDate(2010, 3, 5)}, std::pair{501, QDate(2011, 7, 9)}}) {
            operacaoComPlanilha(id, 1);
            db::executar(strConn(), "UPDATE operacao SET data_2 = ? WHERE operacao_id = ?", {data, id});
        }
        const std::pair<int, qint64> titulos[] = {{500, 111111111000111}, {500, 122222222000122},
                                                  {500, 111111111000111}, {500, 133333333000133},
                                                  {501, 144444444000144}};
        for (const auto& [op, doc] : titulos)
            db::executar(strConn(),
                         "INSERT INTO digitacao (operacao_id, cli_id, vencimento, valor, cnpj_cpf) VALUES (?, ?, "
                         "'2010-04-01', 100, ?)",
                         {op, kClienteBeta, doc});
    }
    void registra(const QString& alvo) {
        RegistroAlvos::registrar(alvo, [this, alvo](const QVariantList& a) {
            Aviso v{alvo.mid(alvo.indexOf('.') + 1), a.value(0).toString(), {}, {}, false};
            if (QWidget* n = Janelas::achar("frmNotifica")) {
                v.cabecalho = n->findChild<QLineEdit*>("txCabecalho")->text();
                v.janelaVisivel = n->isVisible();
            }
            if (QWidget* r = Janelas::achar("frm_resop")) v.operacao = r->findChild<QLabel*>("lboperacao_id")->text();
            avisos_.append(v);
            if (v.sacado == interrompe_) throw NotificacaoInterrompida();
        });
    }
    // The summary on `id` and its "Notificações"; `f` runs on the window while it is modal.
    void abre(qint64 id, std::function<void(frmNotifica&)> f) {
        ResumoJanelas::processa();
        frm_resop& r = Janelas::obter<frm_resop>();
        r.CarregaPlanilha(id);
        ASSERT_TRUE(r.cmdnot->isEnabled());
        naJanelaModal([f](QWidget* m) {
            auto* w = qobject_cast<frmNotifica*>(m);
            ASSERT_NE(w, nullptr);
            f(*w);
            if (w->isVisible()) w->close();
        });
        QTest::mouseClick(r.cmdnot, Qt::LeftButton);
    }
    QStringList sacados() const {
        QStringList r;
        for (const Aviso& a : avisos_) r.append(a.sacado);
        return r;
    }
    QStringList perguntas() const {
        QStringList r;
        for (const MensagemMostrada& m : prompter_.mensagens) r.append(m.titulo + ": " + m.texto);
        return r;
    }

    QList<Aviso> avisos_;
    QString interrompe_;
};

TEST_F(FrmNotificaTest, AbreComONumeroEOCabecalhoDaOperacao) {
    abre(500, [](frmNotifica& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Notificações"));
        EXPECT_EQ(w.txOpe->text(), "500");
        EXPECT_EQ(w.txCabecalho->text(), QStringLiteral("SÃO PAULO, 05 de Março de 2010"));
        for (QCheckBox* c : {w.Check1, w.checklote, w.Check2}) EXPECT_FALSE(c->isChecked());
        // The straight letters are not installed here: their box cannot be ticked.
        EXPECT_FALSE(w.Check2->isEnabled());
        // Another number changes the heading; one of no operation, or none, leaves it.
        w.txOpe->end(false);
        QTest::keyClick(w.txOpe, Qt::Key_Backspace);
        QTest::keyClicks(w.txOpe, "1");
        EXPECT_EQ(w.txCabecalho->text(), QStringLiteral("SÃO PAULO, 09 de Julho de 2011"));
        QTest::keyClicks(w.txOpe, "7");
        EXPECT_EQ(w.txCabecalho->text(), QStringLiteral("SÃO PAULO, 09 de Julho de 2011"));
        w.txOpe->clear();
        EXPECT_EQ(w.txCabecalho->text(), QStringLiteral("SÃO PAULO, 09 de Julho de 2011"));
        // Digits only.
        QTest::keyClicks(w.txOpe, "5a0-0");
        EXPECT_EQ(w.txOpe->text(), "500");
        // Esc unloads it.
        QTest::keyClick(w.Check1, Qt::Key_Escape);
    });
    ResumoJanelas::processa();
    EXPECT_FALSE(Janelas::achar("frmNotifica"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// The heading is the letters' text: typed, Esc asks until a notice has carried it. The
// operation box only picks the heading, so Esc after typing there asks nothing.
TEST_F(FrmNotificaTest, EscPerguntaPeloCabecalhoDigitadoAteUmaNotificacaoOLevar) {
    abre(500, [this](frmNotifica& w) {
        QTest::keyClick(w.txCabecalho, Qt::Key_End);
        QTest::keyClicks(w.txCabecalho, " - 2a via");
        prompter_.respostas.enqueue(Resposta::No);
        QTest::keyClick(w.txCabecalho, Qt::Key_Escape);
        ResumoJanelas::processa();
        EXPECT_EQ(perguntas(), QStringList{QStringLiteral("Notificações: ") + kPerguntaDescartar});
        ASSERT_TRUE(w.isVisible());
        QTest::mouseClick(w.CmdEndosso, Qt::LeftButton);
        ASSERT_FALSE(avisos_.isEmpty());
        EXPECT_EQ(avisos_[0].cabecalho, QStringLiteral("SÃO PAULO, 05 de Março de 2010 - 2a via"));
        prompter_.mensagens.clear();
        QTest::keyClick(w.txCabecalho, Qt::Key_Escape);
        EXPECT_TRUE(prompter_.mensagens.isEmpty());
        EXPECT_FALSE(w.isVisible());
    });
    abre(501, [this](frmNotifica& w) {
        prompter_.mensagens.clear();
        QTest::keyClicks(w.txOpe, "0");
        QTest::keyClick(w.txOpe, Qt::Key_Escape);
        EXPECT_TRUE(prompter_.mensagens.isEmpty());
        EXPECT_FALSE(w.isVisible());
    });
}

TEST_F(FrmNotificaTest, FormaDeCadaNotificacao) {
    const struct {
        const char* nome;
        bool anuencia, lote, endosso;
        const char* metodo;
    } casos[] = {
        {"compra", false, false, false, "notificacao_compra"},
        {"compra com anuência", true, false, false, "notificacao_compra_anuencia"},
        {"compra em lote", false, true, false, "notificacao_compra_lote"},
        {"compra com anuência em lote", true, true, false, "notificacao_compra_anuencia_lote"},
        {"endosso (anuência não conta)", true, false, true, "notificacao_endosso"},
        {"endosso em lote", false, true, true, "notificacao_endosso_lote"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        avisos_.clear();
        prompter_.mensagens.clear();
        abre(501, [&c](frmNotifica& w) {
            w.Check1->setChecked(c.anuencia);
            w.checklote->setChecked(c.lote);
            QTest::mouseClick(c.endosso ? w.CmdEndosso : w.cmdCompra, Qt::LeftButton);
        });
        // One drawee: one notice and no question.
        ASSERT_EQ(avisos_.size(), 1);
        EXPECT_EQ(avisos_[0].metodo, c.metodo);
        EXPECT_EQ(avisos_[0].sacado, "144444444000144");
        EXPECT_EQ(avisos_[0].operacao, "501");
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << perguntas().join('\n').toStdString();
    }
}

TEST_F(FrmNotificaTest, TresSacadosComPerguntaEntreCadaUm) {
    // Batch purchase: three prints and two questions.
    abre(500, [](frmNotifica& w) {
        w.checklote->setChecked(true);
        QTest::mouseClick(w.cmdCompra, Qt::LeftButton);
    });
    QStringList esperados = {"111111111000111", "122222222000122", "133333333000133"};
    QStringList vistos = sacados();
    std::sort(vistos.begin(), vistos.end());
    EXPECT_EQ(vistos, esperados);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    for (const MensagemMostrada& m : prompter_.mensagens) {
        EXPECT_EQ(m.texto, QStringLiteral("deseja ir para o próximo sacado?"));
        EXPECT_EQ(m.titulo, "Compra");
        EXPECT_EQ(m.botoes, Botoes::YesNo);
        EXPECT_EQ(m.icone, Icone::Nenhum);
    }
    // "Não" at the first question leaves one notice; the endorsements ask under their title.
    for (QPushButton* frmNotifica::*botao : {&frmNotifica::cmdCompra, &frmNotifica::CmdEndosso}) {
        avisos_.clear();
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::No);
        abre(500, [botao](frmNotifica& w) {
            w.checklote->setChecked(true);
            QTest::mouseClick(w.*botao, Qt::LeftButton);
        });
        EXPECT_EQ(avisos_.size(), 1);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].titulo, botao == &frmNotifica::cmdCompra ? "Compra" : "Endosso");
    }
}

// The notices go to the summary's operation whatever txOpe says, with the heading as
// it reads when each is made, an edited one as typed.
TEST_F(FrmNotificaTest, SeguemAOperacaoDoResumoEOCabecalhoEditado) {
    abre(500, [](frmNotifica& w) {
        w.txOpe->setText("501");
        w.txCabecalho->setText(QStringLiteral("Curitiba, 1º de abril <revisado>"));
        QTest::mouseClick(w.CmdEndosso, Qt::LeftButton);
    });
    ASSERT_EQ(avisos_.size(), 3);
    for (const Aviso& a : avisos_) {
        EXPECT_EQ(a.operacao, "500");
        EXPECT_EQ(a.cabecalho, QStringLiteral("Curitiba, 1º de abril <revisado>"));
        EXPECT_NE(a.sacado, "144444444000144");
    }
}

// A notice that stops (a missing template, a failed statement) ends the command with no
// question after it.
TEST_F(FrmNotificaTest, NotificacaoInterrompidaEncerraOComando) {
    interrompe_ = QStringLiteral("122222222000122");
    abre(500, [](frmNotifica& w) { QTest::mouseClick(w.cmdCompra, Qt::LeftButton); });
    ASSERT_FALSE(avisos_.isEmpty());
    EXPECT_EQ(avisos_.back().sacado, interrompe_);
    EXPECT_EQ(prompter_.mensagens.size(), avisos_.size() - 1);
    // An operation without titles lists no drawee: nothing at all.
    avisos_.clear();
    prompter_.mensagens.clear();
    operacaoComPlanilha(502, 1);
    abre(502, [](frmNotifica& w) { QTest::mouseClick(w.cmdCompra, Qt::LeftButton); });
    EXPECT_TRUE(avisos_.isEmpty());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// With the straight letters installed: one printer question naming the printer, then one
// letter per drawee without questions; the window steps aside after the first and keeps
// its ticks and heading for the next opening. "Não" prints nothing.
TEST_F(FrmNotificaTest, ImpressaoSequencial) {
    registra(kSequencial);
    prompter_.respostas.enqueue(Resposta::No);
    abre(500, [](frmNotifica& w) {
        ASSERT_TRUE(w.Check2->isEnabled());
        w.Check2->setChecked(true);
        QTest::mouseClick(w.cmdCompra, Qt::LeftButton);
    });
    EXPECT_TRUE(avisos_.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    const MensagemMostrada& q = prompter_.mensagens[0];
    EXPECT_EQ(q.texto, QStringLiteral("A impressora que será utilizada é a : \r\n") + ImpressoraNotificacao() + "\r\n\r\nConfirma?");
    EXPECT_EQ(q.titulo, "Continuar?");
    EXPECT_EQ(q.icone, Icone::Pergunta);
    EXPECT_EQ(q.botoes, Botoes::YesNo);

    prompter_.mensagens.clear();
    abre(500, [](frmNotifica& w) {
        w.Check1->setChecked(true);
        w.checklote->setChecked(true);
        w.Check2->setChecked(true);
        w.txCabecalho->setText("Editado");
        QTest::mouseClick(w.cmdCompra, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    ASSERT_EQ(avisos_.size(), 3);
    for (const Aviso& a : avisos_) EXPECT_EQ(a.metodo, "carrega_notificacao_compra");
    EXPECT_TRUE(avisos_[0].janelaVisivel);
    EXPECT_FALSE(avisos_[1].janelaVisivel);
    EXPECT_EQ(prompter_.mensagens.size(), 1);
    // Hidden, not unloaded: the next opening finds its ticks and heading.
    abre(500, [](frmNotifica& w) {
        EXPECT_TRUE(w.Check1->isChecked());
        EXPECT_TRUE(w.Check2->isChecked());
        EXPECT_EQ(w.txCabecalho->text(), "Editado");
    });
}

// The older path: one working file per drawee from the template, the values bound, and
// the question between drawees.
TEST_F(FrmNotificaTest, GerarNotPreencheOArquivoLocal) {
    // The template, as the build makes it from its script.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ModeloNotificacaoMdb()).path()));
    {
        QSqlDatabase m = QSqlDatabase::addDatabase("QSQLITE", "modelo_notificacao_teste");
        m.setDatabaseName(ModeloNotificacaoMdb());
        ASSERT_TRUE(m.open());
        QFile script(QString::fromLocal8Bit(qgetenv("QUELVAR_SOURCE_DIR")) + "/desktop/operations/templates/notificacao.sql");
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString sql;
        for (const QString& l : QString::fromUtf8(script.readAll()).split("\r\n")) {
            if (l.startsWith("--")) continue;
            sql += l + ' ';
            if (l.trimmed().endsWith(';')) {
                QSqlQuery q(m);
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
                sql.clear();
            }
        }
        m.close();
    }
    QSqlDatabase::removeDatabase("modelo_notificacao_teste");
    db::executar(strConn(), "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, praca_pagto, uf, cep) VALUES "
                            "(111111111000111, 'Loja O''Brien', 'Rua Um, 1', 'Campinas', 'SP', 1310100)");
    db::executar(strConn(), "UPDATE digitacao SET valor = 250.5, docto = 'D-2' WHERE cnpj_cpf = 111111111000111 "
                            "LIMIT 1");
    db::executar(strConn(), "INSERT IGNORE INTO cli_dados (cli_id, fone) VALUES (?, '(11) 5555-0000')", {kClienteBeta});
    prompter_.respostas.enqueue(Resposta::No);
    frmNotifica& w = Janelas::obter<frmNotifica>();
    w.txCabecalho->setText("Cabeça");
    w.GerarNot(500, "opcao");
    // Only the drawee with a sacados row has one; then "Não" ends it.
    ASSERT_EQ(prompter_.mensagens.size(), 1) << perguntas().join('\n').toStdString();
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja ir para outro sacado");
    EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Atenção"));
    QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "copia_notificacao_teste");
    c.setDatabaseName(CaminhoNotificacaoMdb());
    ASSERT_TRUE(c.open());
    {
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec("SELECT sac_nome, sac_endereco, sac_cep, sac_cidade, sac_uf, fct_nome, fct_cep, cabecalho "
                           "FROM corpo"));
        ASSERT_TRUE(q.next());
        QStringList v;
        for (int i = 0; i < 8; ++i) v.append(q.value(i).toString());
        EXPECT_EQ(v, QStringList({"Loja O'Brien", "Rua Um, 1", "01310-100", "Campinas", "SP",
                                  "ZIZUZEDAV FOMENTO MERCANTIL LTDA", "01310-100", QStringLiteral("Cabeça")}));
        EXPECT_FALSE(q.next());
        ASSERT_TRUE(q.exec("SELECT sacado, duplicata, valor, vencimento, banco FROM duplicatas"));
        QStringList linhas;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < 5; ++i) l.append(q.value(i).toString());
            linhas.append(l.join('|'));
        }
        EXPECT_EQ(linhas, QStringList({"Loja O'Brien|D-2|R$ 250,50|01/04/2010| ", "Loja O'Brien||R$ 100,00|01/04/2010| "}));
    }
    c.close();
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase("copia_notificacao_teste");
    EXPECT_EQ((QFile::permissions(CaminhoNotificacaoMdb()) & 0x0077).toInt(), 0);
}

}  // namespace notifica_teste
