// The remittance writer against the fixture: each layout byte for byte against its
// expected file, the fields the layouts single out, the titles left out, and the runs
// that must write nothing.
#include "banco.h"
#include "cnab_teste.h"
#include "cp1252.h"

#include <QDir>
#include <QTemporaryDir>

namespace quelvar::cnab::teste {
namespace {

// Each test gets its own object and so its own empty folder. A request from pedido() goes through
// roda(), and registros() then reads back what that run left on disk. The database comes from
// CnabBanco.
class RemessaTest : public CnabBanco {
protected:
    // The file name is the same for each request, so a second run in one test replaces the first
    // one's file. Read registros() before calling roda() again.
    PedidoRemessa pedido(qint64 conta, qint64 sequencial = 1) {
        return PedidoDaConta(strConn(), conta, sequencial, dir_.filePath(QStringLiteral("remessa.txt")));
    }
    // The run date is fixed at 10/03/2026, so the expected files do not depend on the day the
    // tests run. Requests to shorten a text are answered by enc_, which also records them.
    ResultadoRemessa roda(const PedidoRemessa& p) { return Remessa(strConn(), p, enc_.funcao(), QDate(2026, 3, 10)); }
    // The records of the file as written.
    QStringList registros() {
        // Windows-1252 takes one byte per character, so after decoding an index into the string is
        // still a byte position in the record. The mid(p, n) checks below count from 0: mid(76, 3)
        // is columns 77 to 79.
        QStringList r = DeCp1252(le(dir_.filePath("remessa.txt"))).split("\r\n");
        // Splitting after the last CR LF yields one empty piece. Taking it off here makes size()
        // the number of records and last() the trailer.
        EXPECT_EQ(r.takeLast(), QString());  // the file ends with CR LF
        return r;
    }

    QTemporaryDir dir_;
    EncurtadorRoteiro enc_;
};

TEST_F(RemessaTest, EachLayoutWritesItsExpectedFileByteForByte) {
    struct Caso {
        qint64 conta;
        qint64 seq;
        bool protesto;
        int dias;
        // Limits the run to titles typed in June 2024. Without the limit account 10 also sends
        // title 156, typed in May, and its file would no longer match.
        bool digitacao;
        const char* esperado;
    };
    const Caso casos[] = {
        {10, 15, false, 9, true, "bradesco.rem"},        // days ignored without the option
        {10, 15, true, 5, true, "bradesco_protesto.rem"},
        {11, 1, false, 0, false, "bb12.rem"},
        {12, 1, false, 0, false, "bb10.rem"},
        {13, 4, false, 0, false, "itau.rem"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        PedidoRemessa p = pedido(c.conta, c.seq);
        p.protesto = c.protesto;
        p.diasProtesto = c.dias;
        if (c.digitacao) {
            p.op = QDate(2024, 6, 1);
            p.opFim = QDate(2024, 6, 30);
        }
        const ResultadoRemessa r = roda(p);
        // Must stop the test: after a run that wrote nothing, the comparison below would read the
        // file of the previous layout.
        ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada) << r.mensagem.toStdString();
        EXPECT_EQ(le(p.arquivo), golden(c.esperado));
    }
}

TEST_F(RemessaTest, SingledOutFieldsStandWhereTheLayoutsPutThem) {
    roda(pedido(13, 4));  // Itaú
    QStringList i = registros();
    // Guards the fixed indexes that follow. Record 0 is the header, so the first title is record
    // 1.
    ASSERT_EQ(i.size(), 10);
    EXPECT_EQ(i[0].mid(76, 3), "341");                           // bank 0341 written as 341
    EXPECT_EQ(i[1].mid(37, 25), QString(22, ' ') + "401");       // the title key, right-aligned
    EXPECT_EQ(i[1].mid(110, 10), "    123456");                  // 12/345-6
    EXPECT_EQ(i[1].mid(126, 13), "0000000123456");               // 1234.56
    // The daily amount is value × mora % / 30, rounded to cents: 1234.56 × 3 % = 37.0368, over 30
    // days 1.2346, written as 123 cents.
    EXPECT_EQ(i[1].mid(160, 13), "0000000000123");               // mora 3: 1.23 a day
    EXPECT_EQ(i[2].mid(1, 16), "0300012345678909");              // CPF client: 03 and the CPF
    EXPECT_EQ(i[2].mid(218, 16), "0100052998224725");            // CPF drawee: 01, three zeros
    EXPECT_EQ(i[3].mid(234, 30), "JOSE CARLOS PEREIRA" + QString(11, ' '));
    EXPECT_EQ(i[2].mid(234, 30), "MARIA APARECIDA DOS SANTOS OLI");  // 40 characters: cut, no prompt
    EXPECT_EQ(i[1].mid(83, 3), "109");
    // The last six columns number the records from 1 without a gap, header and trailer included.
    for (int n = 0; n < i.size(); ++n) EXPECT_EQ(i[n].right(6), QString::number(n + 1).rightJustified(6, '0'));

    roda(pedido(11));  // Banco do Brasil, 123456ABC019
    QStringList b = registros();
    // The first six characters of the code go to the header and to each title checked here; the
    // other six, ABC019, have a field of their own in the title.
    EXPECT_EQ(b[0].mid(40, 6), "123456");
    EXPECT_EQ(b[1].mid(31, 6), "123456");
    EXPECT_EQ(b[1].mid(82, 6), "ABC019");
    EXPECT_EQ(b[2].mid(126, 13), "0000000000050");               // 0.50
    EXPECT_EQ(b[6].mid(160, 13), "0000000000100");               // 1000.00 at 3 %: 1.00
    EXPECT_EQ(b[3].mid(160, 13), "0000000000000");               // mora 0
    EXPECT_EQ(b[3].mid(110, 10), "NF20240001");                  // first 10 after the removal
    EXPECT_EQ(b[2].mid(351, 40), "JOAO SILVA 00012345678909" + QString(15, ' '));
    // The field holds 40 characters: the 14-digit document and the space before it take 15, so the
    // name is cut to 25.
    EXPECT_EQ(b[3].mid(351, 40), "CLIENTE COM NOME MUITO LO 98765432000198");
    // A name of 40 characters cut to the 37 of its field. It raises no request to shorten, because
    // the limit for asking is 40, not 37.
    EXPECT_EQ(b[2].mid(234, 37), "MARIA APARECIDA DOS SANTOS OLIVEIRA L");

    roda(pedido(12));  // Banco do Brasil, 1234567890
    QStringList d = registros();
    // A code of ten digits puts its first seven in the header, at another position than the six of
    // the account before.
    EXPECT_EQ(d[0].mid(129, 7), "1234567");
    EXPECT_EQ(d[1].mid(31, 7), "1234567");
    EXPECT_EQ(d[1].mid(92, 2), "90");
    EXPECT_EQ(d[1].mid(106, 2), "90");

    PedidoRemessa p = pedido(10, 15);
    p.protesto = true;
    p.diasProtesto = 5;
    p.op = QDate(2024, 6, 1);
    p.opFim = QDate(2024, 6, 30);
    roda(p);  // Bradesco
    QStringList r = registros();
    // The 5 days are written with two digits, as the last two of these four.
    EXPECT_EQ(r[1].mid(156, 4), "0605");
    // 300 × 2 % = 6.00, over 30 days 0.20. Record 5 is the fourth title, not the fifth, because
    // the note in record 3 takes a place.
    EXPECT_EQ(r[5].mid(160, 13), "0000000000020");  // 300 at 2 %: 0,20
    EXPECT_EQ(r[5].mid(126, 13), "0000000030000");
    EXPECT_EQ(r[6].mid(160, 13), "0000000000067");  // 1000 at 2 %: 0,6667 -> 0,67
    // 15 × 1 % = 0.15, over 30 days exactly 0.005. The half cent goes up; binary floating point or
    // rounding half to even could give 0.00 here.
    EXPECT_EQ(r[9].mid(160, 13), "0000000000001"); // 15 at 1 %: exactly 0,005 -> 0,01
    EXPECT_EQ(r[10].mid(126, 13), "0000000001001"); // 10.005 -> 10.01
    EXPECT_EQ(r[4].mid(351, 43), "CLIENTE COM NOME MUITO LONGO PARA O REGISTR");  // 44 cut to 43
    // Notes of 3 characters or more follow their title; the counter runs over them.
    EXPECT_TRUE(r[3].startsWith("2ABC "));
    // With the protest option on, the instruction travels as a note record of type 2 after its
    // title, and the day count here has no leading zero.
    EXPECT_TRUE(r[7].startsWith("2PROTESTAR APOS 5 DIAS"));
    // Header, 8 titles, the 2 notes at records 3 and 7, and the trailer.
    EXPECT_EQ(r.size(), 12);
    // 1 + 393 + 6 characters make the 400 of a record; the trailer's own number equals the record
    // count.
    EXPECT_EQ(r.last(), "9" + QString(393, ' ') + "000012");
}

TEST_F(RemessaTest, TitlesOutsideTheRunStayOutAndADoubledDraweeIsSentOnce) {
    PedidoRemessa p = pedido(10, 15);
    const ResultadoRemessa com = roda(p);  // no typing dates: the title typed in May goes too
    QList<qint64> ids;
    for (const LinhaEnviada& l : com.linhas) ids << l.id;
    // Comparing the whole list checks order and repetition too: a drawee with two rows in the join
    // would show its title's id twice.
    EXPECT_EQ(ids, (QList<qint64>{101, 102, 103, 104, 105, 106, 107, 108, 156}));
    EXPECT_EQ(com.linhas[0].sacado, "SACADO CNPJ AÇÚCAR LTDA");  // the drawee's first row
    p.op = QDate(2024, 6, 1);
    p.opFim = QDate(2024, 6, 30);
    const ResultadoRemessa sem = roda(p);
    EXPECT_EQ(sem.linhas.size(), 8);
    // The total is kept in whole cents: 456007 is R$ 4.560,07. Title 156 is no longer part of it.
    EXPECT_EQ(sem.totalCentavos, 456007);
}

TEST_F(RemessaTest, ShortenedTextsReachRecordGridAndReport) {
    const ResultadoRemessa r = roda(pedido(11));
    ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada);
    // Within a title the address comes first; 37 and 40 are the limits here.
    QStringList pedidos;
    // Each request becomes "limit legend length", so one comparison covers which texts were asked
    // about, in what order and how long they were. "37 … 38" is a text one character over its
    // limit.
    for (const Encurtamento& e : enc_.pedidos) pedidos << QString::number(e.limite) + " " + e.legenda + " " + QString::number(e.texto.size());
    EXPECT_EQ(pedidos, (QStringList{"37 Alterar endereço do Sacado 38", "40 Alterar nome do Sacado 41",
                                    "37 Alterar endereço do Sacado 40", "37 Alterar endereço do Sacado 41",
                                    "37 Alterar endereço do Sacado 40"}));
    EXPECT_EQ(r.linhas[2].sacado, "JOSE CARLOS PEREIRA");
    EXPECT_EQ(r.linhas[1].sacado, "MARIA APARECIDA DOS SANTOS OLIVEIRA LIMA");  // whole on screen
    EXPECT_EQ(r.linhas[0].docto, "123456");
    EXPECT_EQ(r.linhas[0].valor, "R$ 1.234,56");
    EXPECT_EQ(r.linhas[1].vencimento, "10/01/2030");
    EXPECT_EQ(r.relatorio[2], "TÍTULO NF20240001 - JOSE CARLOS PEREIRA");
    // mid(8) runs to the end of the report, so an extra line after the file name would fail as
    // well.
    EXPECT_EQ(r.relatorio.mid(8), (QStringList{"CRIANDO ARQUIVO DE REMESSA ", "Valor Transferido: R$ 4.560,07",
                                               "CRIADO ARQUIVO " + dir_.filePath("remessa.txt")}));
    // No notes come between the titles here, so row 2 of the grid is record 3 of the file, after
    // the header.
    EXPECT_TRUE(registros()[3].mid(234, 37).startsWith("JOSE CARLOS PEREIRA   "));
}

TEST_F(RemessaTest, AnEmptyAccountWritesNoFileAndLeavesAnOldOne) {
    const PedidoRemessa p = pedido(18, 1);
    // The old file is planted first, because a writer that opens its target before knowing whether
    // there are titles would empty it.
    QFile velho(p.arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("arquivo anterior\r\n");
    velho.close();
    const ResultadoRemessa r = roda(p);
    EXPECT_EQ(r.situacao, SituacaoRemessa::SemTitulos);
    EXPECT_EQ(r.mensagem, kMsgRemessaSemTitulos);
    EXPECT_TRUE(r.linhas.isEmpty());
    EXPECT_EQ(le(p.arquivo), "arquivo anterior\r\n");
    // Also catches a temporary file left beside the old one.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"remessa.txt"});
    EXPECT_FALSE(r.relatorio.join(u'\n').contains("CRIADO ARQUIVO"));
    // The records as built (the day's remittance of the fund program takes them).
    const ResultadoRemessa m = MontaRemessa(strConn(), p, enc_.funcao(), QDate(2026, 3, 10));
    // Header and trailer are built even with no title between them, so an empty run cannot be
    // recognised by an empty record list; SemTitulos tells it.
    ASSERT_EQ(m.registros.size(), 2);
    EXPECT_EQ(m.registros[0].right(6), "000001");
    EXPECT_EQ(m.registros[1], "9" + QString(393, ' ') + "000002");
}

TEST_F(RemessaTest, RunsThatCannotBeServedWriteNothingAndLeaveAnOldFile) {
    struct Caso {
        qint64 conta;
        SituacaoRemessa situacao;
        const char* mensagem;
        // Changes the request in memory just before the run; the account's row in the database
        // stays as it is. Empty when the fixture's account already provokes the refusal.
        std::function<void(PedidoRemessa&)> muda;
    };
    // Several rows use accounts that other tests send successfully, so the change in muda alone
    // causes the refusal. The oversized values sit just past their limit: 12345 has five digits
    // for a field of four, and 10000000 is the first number that needs eight.
    const Caso casos[] = {
        {14, SituacaoRemessa::BancoNaoSuportado, "Banco nao Suportado pelo sistema.", {}},
        {15, SituacaoRemessa::BancoNaoSuportado, "Banco nao Suportado pelo sistema.", {}},
        {10, SituacaoRemessa::BancoNaoSuportado, "Banco nao Suportado pelo sistema.",
         [](PedidoRemessa& p) { p.conta.banco_numero = "BRA"; }},
        // "237-2" picks Bradesco's layout, as the return reads it, whose header takes digits only.
        {10, SituacaoRemessa::Recusada, "Conta: número do banco não é um número: \"237-2\"",
         [](PedidoRemessa& p) { p.conta.banco_numero = "237-2"; }},
        {19, SituacaoRemessa::Recusada, "Título 901: CEP do sacado não cabe em 8 dígitos: 123456789", {}},
        // A setting left empty names its box and where it is typed.
        {11, SituacaoRemessa::Recusada,
         "Conta: conta em branco. Preencha o campo \"Conta Corrente\" em Caixa › Minhas Contas Correntes, aba "
         "Conta Corrente.",
         [](PedidoRemessa& p) { p.conta.cc.clear(); }},
        {10, SituacaoRemessa::Recusada,
         "Conta: convênio em branco. Preencha o campo \"Convênio\" em Caixa › Minhas Contas Correntes, aba CNAB.",
         [](PedidoRemessa& p) {
             // The four fields are emptied together, and the message expected names only the
             // convênio.
             p.conta.convenio.clear();
             p.conta.cnab_empresa.clear();
             p.conta.cnab_cnpj.clear();
             p.conta.cnab_banco.clear();
         }},
        {13, SituacaoRemessa::Recusada,
         "Conta: agência em branco. Preencha o campo \"Agência\" em Caixa › Minhas Contas Correntes, aba Conta "
         "Corrente.",
         [](PedidoRemessa& p) { p.conta.ag = " "; }},
        {13, SituacaoRemessa::Recusada, "Conta: agência não cabe em 4 dígitos: 12345",
         [](PedidoRemessa& p) { p.conta.ag = "12345"; }},
        {10, SituacaoRemessa::Recusada, "Conta: número da remessa não cabe em 7 dígitos: 10000000",
         [](PedidoRemessa& p) { p.sequencial = 10000000; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        PedidoRemessa p = pedido(c.conta);
        // Calling an empty std::function throws std::bad_function_call.
        if (c.muda) c.muda(p);
        // Written again for each case, so a case that damages the file does not make the following
        // ones fail too.
        QFile velho(p.arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("arquivo anterior\r\n");
        velho.close();
        const ResultadoRemessa r = roda(p);
        EXPECT_EQ(r.situacao, c.situacao);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(le(p.arquivo), "arquivo anterior\r\n");
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"remessa.txt"});
    }
}

TEST_F(RemessaTest, ALineBreakInANoteDoesNotSplitItsRecord) {
    // Account 18 has no titles to send, so this one is alone in the file. Its note carries a CR LF
    // and a character outside Windows-1252.
    db::executar(strConn(),
                 "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, conta_id, cnpj_cpf, "
                 "data_digitacao, operacao_id, cli_id, CNAB_obs, data_tr) VALUES (950, '1', 2, '2024-06-01', 1, "
                 "'2024-07-01', 0, 18, 133000167000101, '2024-06-01', 1, 1, ?, '2024-06-10')",
                 {QString("LINHA 1\r\nLINHA 2 \U0001F600")});
    const ResultadoRemessa r = roda(pedido(18));
    // Removed before the first ASSERT, which leaves the test at once on failure and would
    // otherwise leave the title in the account.
    db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id = 950");
    ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada) << r.mensagem.toStdString();
    const QStringList regs = registros();
    // Header, title, note and trailer. A CR LF let through would make registros() count a fifth.
    ASSERT_EQ(regs.size(), 4);
    // CR and LF become one space each, hence the two spaces, and the emoji becomes a single "?"
    // although it takes two UTF-16 units in the QString. One character for one keeps the columns
    // in place.
    EXPECT_EQ(regs[2].left(20), "2LINHA 1  LINHA 2 ? ");
    for (const QString& x : regs) EXPECT_EQ(x.size(), 400);
}

TEST_F(RemessaTest, AFolderThatDoesNotExistIsAFailedRun) {
    PedidoRemessa p = pedido(10, 15);
    // The temporary folder exists but its subfolders do not, so the failure comes from opening the
    // file and not from the data, which other tests write without trouble.
    p.arquivo = dir_.filePath("nao/existe/remessa.txt");
    const ResultadoRemessa r = roda(p);
    // The same status as a refusal over bad data; only the message tells the two apart.
    EXPECT_EQ(r.situacao, SituacaoRemessa::Recusada);
    EXPECT_TRUE(r.mensagem.startsWith("Não foi possível gravar o arquivo"));
}

}  // namespace
}  // namespace quelvar::cnab::teste
