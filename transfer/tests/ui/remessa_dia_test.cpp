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
    // A file that cannot be opened gives a text with its name instead of empty bytes, so the
    // comparison fails and says which file was not read.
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
        // A title in no account has no date, and the empty date formats to nothing: its entry ends
        // in a blank, as in "203 0 ".
        QStringList r;
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT digitacao_id, conta_id, data_tr FROM digitacao ORDER BY digitacao_id");
        while (q.next())
            r << q.value(0).toString() + " " + q.value(1).toString() + " " +
                     q.value(2).toDate().toString("yyyy-MM-dd");
        return r;
    }
    // Gives the refusal's message, or a marker that matches no expected message when f runs
    // through. Only Recusa is caught, so a database error still leaves the test as an exception.
    static QString recusaDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const cnab::reg::Recusa& r) {
            return r.mensagem;
        }
        return "(no refusal)";
    }
    // For data whose names and addresses all fit: a call fails the test but hands the text back
    // unchanged, so the build goes on and the later comparisons still report.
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
    // The number returned is the one now stored: account 20 went from 41 to 42, while account 25,
    // also marked for collection, keeps its 7.
    EXPECT_EQ(seq(20), 42);
    EXPECT_EQ(seq(25), 7);
    // Due today or later and in no account: given to it, whatever the kind; excluded ones not.
    EXPECT_EQ(contas(), QStringList({"201 20 2026-03-10", "202 20 2026-03-10", "203 0 ", "204 20 2026-03-10",
                                     "205 0 ", "206 20 2026-03-10", "207 0 "}));

    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    EXPECT_EQ(Junta(cobranca).toLatin1(), esperado("cobranca_20260310.txt"));

    qint64 total = -1;
    const QStringList fundo = TextoFundo(strConn(), "FUNDO EDITADO S/A", hoje_, hoje_, &total);
    // The total is in centavos: 133500 is 1.335,00 for the operations of the processing date.
    EXPECT_EQ(total, 133500);
    const QString arquivo = ArquivoFundo(hoje_);
    EXPECT_EQ(arquivo, pastas_.caminho("data") + "/Quelvar/20260310");
    ASSERT_EQ(cnab::GravaRegistros(arquivo, fundo), "");
    EXPECT_EQ(lido(arquivo), esperado("20260310"));

    // An empty date box: every operation.
    const QStringList todas = TextoFundo(strConn(), "FUNDO EDITADO S/A", QDate(), hoje_, &total);
    EXPECT_EQ(Junta(todas).toLatin1(), esperado("fundo_todas.txt"));
    // Without the date filter the operations of other days come in too, 300000 centavos more than
    // the 133500 above.
    EXPECT_EQ(total, 433500);
}

// The first run has already given the titles to account 20, so the second finds them assigned.
// They must still be sent, under a new number.
TEST_F(RemessaDiaTest, ASecondRunSpendsTheNextNumberAndSendsTheDaysBillsAgain) {
    PreparaDia(strConn(), hoje_);
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    EXPECT_EQ(p.sequencial, 43);
    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    ASSERT_EQ(cobranca.size(), 5);
    // The header carries the run's number in seven digits filled with zeros, at columns 111 to 117
    // counted from one.
    EXPECT_EQ(cobranca[0].mid(110, 7), "0000043");
    // Columns 38 to 62 of a title's record hold its digitacao_id, which ties the record back to
    // the table.
    EXPECT_EQ(cobranca[1].mid(37, 25).toLongLong(), 201);
}

// A drawee name or address over 40 characters goes through the shorten prompt into the
// collection text; the fund text, which asks nothing, cuts them. A title whose drawee is
// not on file is in neither text.
TEST_F(RemessaDiaTest, LongDraweeTextsAreShortenedAndATitleWithoutADraweeIsLeftOut) {
    const QString nome = "SACADO DE NOME MUITO COMPRIDO PARA O CAMPO LTDA";        // 47
    const QString endereco = "AVENIDA DE ENDERECO MUITO COMPRIDO PARA O CAMPO, 1234";  // 53
    db::executarComando(strConn(), "UPDATE sacados SET sacado = ?, endereco_cob = ? WHERE sacados_id = 1",
                        {nome, endereco});
    // Title 208 carries a document number that no row of sacados has, but is otherwise an open
    // bill falling due after the day, so only the missing drawee can keep it out.
    db::executarComando(strConn(),
                        "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, conta_id, "
                        "cnpj_cpf, data_digitacao, operacao_id, cli_id, baixado, excluido, substituto) VALUES "
                        "(208, '808', 2, '2026-03-02', 80.00, '2026-05-01', 0, 0, 199999999000191, '2026-03-10', 1, 1, "
                        "0, 0, 0)");
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    QStringList pedidos;
    // Stands in for the prompt: it notes each request and answers with 30 characters and an
    // asterisk. Those 31 fit the limit of 40 and cannot be mistaken for a plain cut at 40.
    const cnab::Encurtador encurta = [&](int limite, const QString& legenda, const QString& t) {
        pedidos << QString::number(limite) + " " + legenda + " " + t;
        return t.left(30) + "*";
    };
    const QStringList cobranca = TextoCobranca(strConn(), p, encurta, QDateTime(hoje_, QTime(9, 30)));
    // Asked once each, for title 201 only.
    EXPECT_EQ(pedidos, QStringList({"40 Alterar endereço do Sacado " + endereco, "40 Alterar nome do Sacado " + nome}));
    QList<qint64> chaves;
    // Only records that begin with 1 are read for a key; the header, the trailer and other record
    // kinds have something else at those columns.
    for (const QString& r : cobranca)
        if (r.startsWith('1')) chaves << r.mid(37, 25).toLongLong();
    EXPECT_EQ(chaves, QList<qint64>({201, 202}));
    const QString d201 = cobranca.value(1);
    // The name fills columns 235 to 274 and the address the 40 after it, so a shortened text must
    // be padded to the full width or it would shift what follows.
    EXPECT_EQ(d201.mid(234, 40), (nome.left(30) + "*").leftJustified(40));
    EXPECT_EQ(d201.mid(274, 40), (endereco.left(30) + "*").leftJustified(40));

    qint64 total = -1;
    const QStringList fundo = TextoFundo(strConn(), "X", hoje_, hoje_, &total);
    for (const QString& r : fundo) EXPECT_EQ(r.size(), 400);
    EXPECT_FALSE(Junta(fundo).contains("808"));
    EXPECT_TRUE(Junta(fundo).contains(nome.left(40)));
    // The pair of checks fixes the cut exactly: the first 40 characters are there, the 41st is
    // not.
    EXPECT_FALSE(Junta(fundo).contains(nome.left(41)));
    EXPECT_EQ(total, 133500);  // 208's 80,00 is not in it
    // It was given to the account all the same, as an open bill of the day.
    EXPECT_EQ(db::escalar(strConn(), "SELECT conta_id FROM digitacao WHERE digitacao_id = 208").toLongLong(), 20);
}

TEST_F(RemessaDiaTest, TwoWorkstationsSpendTwoNumbers) {
    quelvar::teste::EstacaoTeste outra;
    const QString s = strConn();
    const QDate hoje = hoje_;
    // The lambda takes copies of the string and the date, so it needs nothing of the fixture while
    // the other workstation runs it.
    const qint64 deOutra = outra.executa([s, hoje] { return PreparaDia(s, hoje).sequencial; });
    const qint64 daqui = PreparaDia(strConn(), hoje_).sequencial;
    // Compared as sets, since it does not matter which workstation got which number. Two equal
    // numbers would collapse into a one-element set and fail.
    EXPECT_EQ(QSet<qint64>({deOutra, daqui}), QSet<qint64>({42, 43}));
    EXPECT_EQ(seq(20), 43);
}

TEST_F(RemessaDiaTest, EmptyListsGiveAHeaderAndATrailer) {
    db::executarComando(strConn(), "DELETE FROM digitacao");
    const PreparoDia p = PreparaDia(strConn(), hoje_);
    const QStringList cobranca = TextoCobranca(strConn(), p, semPergunta(), QDateTime(hoje_, QTime(9, 30)));
    // Starts at -1 so that the 0 expected below proves TextoFundo wrote the total even with no
    // title to add.
    qint64 total = -1;
    const QStringList fundo = TextoFundo(strConn(), "X", QDate(), hoje_, &total);
    ASSERT_EQ(cobranca.size(), 2);
    ASSERT_EQ(fundo.size(), 2);
    // One type digit, 393 blanks and six digits make the 400 columns of a record. The last six are
    // the record's own position in the file, here the second.
    EXPECT_EQ(cobranca[1], "9" + QString(393, ' ') + "000002");
    EXPECT_EQ(fundo[1], "9" + QString(393, ' ') + "000002");
    EXPECT_EQ(total, 0);
}

// Each case breaks one thing, expects PreparaDia to refuse with its own message, and then repairs
// it, so that the next case meets only its own fault.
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
         "Conta de cobrança: conta em branco. Preencha o campo \"Conta Corrente\" em Caixa › Minhas Contas "
         "Correntes, aba Conta Corrente."},
    };
    // Taken before the first case: a refusal must leave every title with the account and date it
    // had, even when the fault is found late.
    const QStringList antes = contas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        db::executarComando(strConn(), c.sql);
        EXPECT_EQ(recusaDe([&] { PreparaDia(strConn(), hoje_); }), c.mensagem);
        EXPECT_EQ(contas(), antes);
        // The seeded numbers are 41 and 7, so a sum of 48 shows that no account spent one. A
        // number spent before the refusal would give 49.
        EXPECT_EQ(db::escalar(strConn(), "SELECT SUM(seq) FROM contas").toLongLong(), 48);
        // The undo must restore the seeded values exactly, as the rows are not loaded again
        // between cases.
        db::executarComando(strConn(), c.desfaz);
    }
}

}  // namespace
}  // namespace quelvar::transfer::teste
