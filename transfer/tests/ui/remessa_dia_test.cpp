// The day's run: the number spent and the titles given to the collection account in one
// transaction, the collection and fund texts and the fund file against expected files
// placed field by field from the record layouts.
#include "estacao_teste.h"
#include "pastas_teste.h"
#include "registros.h"
#include "remessa_dia.h"
#include "transfer_teste.h"

#include <QFile>
#include <QSet>

namespace quelvar::transfer::teste {
namespace {

class RemessaDiaTest : public TransferBanco {
protected:
    static QByteArray esperado(const QString& nome) {
        QFile f(servidor().raiz + QStringLiteral("/transfer/tests/golden/") + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing " + nome.toUtf8() + ")");
    }
    static QByteArray lido(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 seq(qint64 conta) {
        return db::escalar(strConn(), "SELECT seq FROM contas WHERE conta_id = ?", {conta}).toLongLong();
    }
    // digitacao_id -> "conta_id data_tr"
    static QStringList contas() {
        QStringList r;
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT digitacao_id, conta_id, data_tr FROM digitacao ORDER BY digitacao_id");
        while (q.next())
            r << q.value(0).toString() + " " + q.value(1).toString() + " " +
                     q.value(2).toDate().toString("yyyy-MM-dd");
        return r;
    }
    static QString recusaDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const cnab::reg::Recusa& r) {
            return r.mensagem;
        }
        return "(no refusal)";
    }
    static cnab::Encurtador semPergunta() {
        return [](int, const QString& legenda, const QString& t) {
            ADD_FAILURE() << "unexpected prompt " << legenda.toStdString();
            return t;
        };
    }
    const QDate hoje_{2026, 3, 10};
    quelvar::teste::PastasTeste pastas_;
};

TEST_F(RemessaDiaTest, ARunSpendsTheNumberAssignsTheTitlesAndBuildsBothTexts) {
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    EXPECT_EQ(p.conta.conta_id, 20);
    EXPECT_EQ(p.sequencial, 42);
    EXPECT_EQ(seq(20), 42);
    EXPECT_EQ(seq(25), 7);
    // Due today or later and in no account: given to it, whatever the kind; excluded ones not.
    EXPECT_EQ(contas(), QStringList({"201 20 2026-03-10", "202 20 2026-03-10", "203 0 ", "204 20 2026-03-10",
                                     "205 0 ", "206 20 2026-03-10", "207 0 "}));

    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    EXPECT_EQ(Junta(cobranca).toLatin1(), esperado("cobranca_20260310.txt"));

    qint64 total = -1;
    const QStringList fundo = TextoFundo(strConn(), "FUNDO EDITADO S/A", hoje_, hoje_, &total);
    EXPECT_EQ(total, 133500);
    const QString arquivo = ArquivoFundo(hoje_);
    EXPECT_EQ(arquivo, pastas_.caminho("data") + "/Quelvar/20260310");
    ASSERT_EQ(cnab::GravaRegistros(arquivo, fundo), "");
    EXPECT_EQ(lido(arquivo), esperado("20260310"));

    // An empty date box: every operation.
    const QStringList todas = TextoFundo(strConn(), "FUNDO EDITADO S/A", QDate(), hoje_, &total);
    EXPECT_EQ(Junta(todas).toLatin1(), esperado("fundo_todas.txt"));
    EXPECT_EQ(total, 433500);
}

TEST_F(RemessaDiaTest, ASecondRunSpendsTheNextNumberAndSendsTheDaysBillsAgain) {
    PreparaDia(strConn(), hoje_);
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    EXPECT_EQ(p.sequencial, 43);
    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    ASSERT_EQ(cobranca.size(), 5);
    EXPECT_EQ(cobranca[0].mid(110, 7), "0000043");
    EXPECT_EQ(cobranca[1].mid(37, 25).toLongLong(), 201);
}

TEST_F(RemessaDiaTest, TwoWorkstationsSpendTwoNumbers) {
    quelvar::teste::EstacaoTeste outra;
    const QString s = strConn();
    const QDate hoje = hoje_;
    const qint64 deOutra = outra.executa([s, hoje] { return PreparaDia(s, hoje).sequencial; });
    const qint64 daqui = PreparaDia(strConn(), hoje_).sequencial;
    EXPECT_EQ(QSet<qint64>({deOutra, daqui}), QSet<qint64>({42, 43}));
    EXPECT_EQ(seq(20), 43);
}

TEST_F(RemessaDiaTest, EmptyListsGiveAHeaderAndATrailer) {
    db::executarComando(strConn(), "DELETE FROM digitacao");
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    qint64 total = -1;
    const QStringList fundo = TextoFundo(strConn(), "X", QDate(), hoje_, &total);
    ASSERT_EQ(cobranca.size(), 2);
    ASSERT_EQ(fundo.size(), 2);
    EXPECT_EQ(cobranca[1], "9" + QString(393, ' ') + "000002");
    EXPECT_EQ(fundo[1], "9" + QString(393, ' ') + "000002");
    EXPECT_EQ(total, 0);
}

TEST_F(RemessaDiaTest, WhatIsMissingOrUnfitIsNamedAndNothingIsWritten) {
    struct Caso {
        const char *sql, *desfaz;
        QString mensagem;
    } casos[] = {
        {"UPDATE contas SET cnab = 0", "UPDATE contas SET cnab = 1 WHERE conta_id IN (20, 25)",
         "Nenhuma conta está marcada para cobrança CNAB."},
        {"UPDATE configs_empresa SET configs_empresa_id = 2", "UPDATE configs_empresa SET configs_empresa_id = 1",
         "Os dados da empresa não estão cadastrados (configs_empresa 1)."},
        {"UPDATE contas SET ag = '12A4' WHERE conta_id = 20", "UPDATE contas SET ag = '1234' WHERE conta_id = 20",
         "Conta de cobrança: agência não é um número: \"12A4\""},
        {"UPDATE contas SET cc = '' WHERE conta_id = 20", "UPDATE contas SET cc = '0012345' WHERE conta_id = 20",
         "Conta de cobrança: conta vazia"},
    };
    const QStringList antes = contas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        db::executarComando(strConn(), c.sql);
        EXPECT_EQ(recusaDe([&] { PreparaDia(strConn(), hoje_); }), c.mensagem);
        EXPECT_EQ(contas(), antes);
        EXPECT_EQ(db::escalar(strConn(), "SELECT SUM(seq) FROM contas").toLongLong(), 48);
        db::executarComando(strConn(), c.desfaz);
    }
}

}  // namespace
}  // namespace quelvar::transfer::teste
