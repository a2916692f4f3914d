// The layouts of Unibanco, Banco Nossa Caixa, Deutsche Bank, Banco Real, HSBC and bank 479
// against the fixture: each byte for byte against its expected file, the prompts each asks
// in its order, the fields and endings they single out, and the runs that must write
// nothing.
#include "banco.h"
#include "cnab_bancos_teste.h"
#include "cp1252.h"
#include "frmEnvio.h"
#include "grade_textos.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QDir>
#include <QFocusEvent>
#include <QTemporaryDir>

namespace quelvar::cnab::teste {
namespace {

// The moment of every run here. It ends up in the files: Banco Nossa Caixa writes it as 10032026
// and 140509, so changing it breaks the comparison with the expected file.
const QDateTime kAgoraBancos(QDate(2026, 3, 10), QTime(14, 5, 9));

class RemessaBancosTest : public CnabBancosBanco {
protected:
    // Account 22, Deutsche Bank, needs these settings and is refused when one is absent or
    // malformed, so they are written before each test.
    void SetUp() override {
        CnabBancosBanco::SetUp();
        GravaConfiguracao487();
    }
    // Each request targets the same remessa.txt, so a later run replaces the file of an earlier
    // one and registros() sees the latest.
    PedidoRemessa pedido(qint64 conta, qint64 sequencial) {
        return PedidoDaConta(strConn(), conta, sequencial, dir_.filePath(QStringLiteral("remessa.txt")));
    }
    ResultadoRemessa roda(const PedidoRemessa& p) { return Remessa(strConn(), p, enc_.funcao(), kAgoraBancos); }
    // Splitting on CR LF leaves an empty last piece when the file ends with a line ending. Taking
    // it off both checks that ending and keeps it from counting as a record.
    QStringList registros() {
        QStringList r = DeCp1252(le(dir_.filePath("remessa.txt"))).split("\r\n");
        EXPECT_EQ(r.takeLast(), QString());
        return r;
    }
    // Turns each prompt into limit, caption and length of the text offered: "40 Alterar nome do
    // Sacado 41" is a name of 41 characters that must fit in 40.
    QStringList pedidos() const {
        QStringList r;
        for (const Encurtamento& e : enc_.pedidos)
            r << QString::number(e.limite) + " " + e.legenda + " " + QString::number(e.texto.size());
        return r;
    }
    // A title of account `conta` like title 101, with its own drawee document and client.
    void titulo(qint64 id, qint64 conta, const QString& documento, qint64 cliente) {
        // Four values are replaced, in the order of the placeholders: id, account, document and
        // client. The rest, dates included, comes from title 101, so the copy falls in the same
        // period. The caller deletes it again, or later runs on that account would send it too.
        db::executar(strConn(),
                     "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, conta_id, "
                     "cnpj_cpf, data_digitacao, operacao_id, cli_id, baixado, excluido, CNAB_obs, data_tr) "
                     "SELECT ?, docto, esp, emissao, valor, vencimento, mora, ?, ?, data_digitacao, operacao_id, ?, "
                     "baixado, excluido, CNAB_obs, data_tr FROM digitacao WHERE digitacao_id = 101",
                     {id, conta, documento, cliente});
    }

    quelvar::teste::PastasTeste pastas_;
    QTemporaryDir dir_;
    // Answers the prompts and keeps a record of them. The record grows from run to run within a
    // test, so a test clears it or looks at its end.
    EncurtadorRoteiro enc_;
};

TEST_F(RemessaBancosTest, EachLayoutWritesItsExpectedFileByteForByte) {
    // Account, remittance number, expected file and the prompts in the order they must come. An
    // empty list means that the layout asks nothing for these titles.
    const struct {
        qint64 conta, seq;
        const char* esperado;
        QStringList perguntas;
    } casos[] = {
        {20, 7, "unibanco.rem",
         {"40 Alterar endereço do Sacado 41", "2 Estado (UF) Irregular 0", "15 Alterar endereço da Cidade 16",
          "40 Alterar nome do Sacado 41"}},
        {21, 12, "nossacaixa.rem", {"40 Alterar nome do Sacado 41", "15 Alterar endereço da Cidade 16"}},
        {22, 12, "deutsche.rem", {}},
        {23, 1, "real.rem", {}},
        {24, 1, "hsbc.rem", {"38 Alterar endereço do Sacado 40"}},
        {25, 1, "b479.rem", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        enc_.pedidos.clear();
        const PedidoRemessa p = pedido(c.conta, c.seq);
        const ResultadoRemessa r = roda(p);
        ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada) << r.mensagem.toStdString();
        // Compares raw bytes read back from disk, so the encoding and the line endings are covered
        // along with the fields.
        EXPECT_EQ(le(p.arquivo), golden(c.esperado));
        EXPECT_EQ(pedidos(), c.perguntas);
    }
}

TEST_F(RemessaBancosTest, ScreenOutputAndEndings) {
    const QString criado = "CRIADO ARQUIVO " + dir_.filePath("remessa.txt");
    ResultadoRemessa r = roda(pedido(20, 7));  // Unibanco
    EXPECT_EQ(r.relatorio, (QStringList{"TÍTULO 991 - DISTRIBUIDORA DE PECAS SAO JOAO",
                                        "TÍTULO NF20240001 - JOSE CARLOS PEREIRA", "CRIANDO ARQUIVO DE REMESSA ",
                                        "Valor Transferido: R$ 2.000,00", criado}));
    ASSERT_EQ(r.linhas.size(), 2);
    EXPECT_EQ(r.linhas[1].sacado, "JOSE CARLOS PEREIRA");
    QStringList u = registros();
    ASSERT_EQ(u.size(), 5);  // header 1, detail 2, note 3, detail 4, trailer 5
    // The note is 21 characters long and is followed by blanks: 5 + 7 + 21 + 5 = 38.
    EXPECT_EQ(u[2].left(38), "20123" "1234567" "PROTESTAR APOS 5 DIAS" "     ");
    // The last six digits are the record's own number, 3, ending at column 400.
    EXPECT_EQ(u[2].mid(393), "1000003");
    EXPECT_EQ(u[1].mid(349, 2), "  ");                              // an empty state, blank-filled
    EXPECT_EQ(u[3].mid(334, 15), "CAMPOS DO JORDA");                 // the city as confirmed
    EXPECT_EQ(u[3].mid(314, 12), "VILA MADALEN");                    // 13 cut to 12
    // The name is the answer given to the prompt, 19 characters, filled with 11 blanks up to 30.
    EXPECT_EQ(u[3].mid(234, 30), "JOSE CARLOS PEREIRA" + QString(11, ' '));
    // Remittance number 007 in three digits, then record number 000005. The three digits are why
    // number 1000 is refused further down.
    EXPECT_EQ(u[4].mid(391), "007000005");

    // Deutsche Bank: the header line, its rows in the grid, no total line.
    r = roda(pedido(22, 12));
    EXPECT_EQ(r.relatorio, (QStringList{"HEADER COMPLETO", "TÍTULO 123456 - SACADO CNPJ AÇÚCAR LTDA",
                                        "TÍTULO 7788 - MARIA APARECIDA DOS SANTOS OLIVEIRA LIMA",
                                        "TÍTULO NF20240001 - JOSE CARLOS PEREIRA DA SILVA E FILHOS MEI",
                                        "CRIANDO ARQUIVO DE REMESSA ", criado}));
    EXPECT_EQ(r.linhas.size(), 3);
    EXPECT_EQ(r.linhas[0].valor, "R$ 1.234,56");
    QStringList d = registros();
    EXPECT_EQ(d[0].mid(76, 3), "487");                               // account's 0487
    // The 25 positions are title 2201 filled with zeros to 12, the groups 01, 01 and 00001 between
    // blanks, and a closing blank.
    EXPECT_EQ(d[1].mid(37, 25), "000000002201 01 01 00001 ");
    EXPECT_EQ(d[2].mid(380, 14), "00012345678909");                  // CPF client
    EXPECT_EQ(d[3].mid(234, 40), "JOSE CARLOS PEREIRA DA SILVA E FILHOS ME");  // 41 cut, no prompt
    // 1 + 393 + 6 = 400 characters; record 5 follows a header and three titles.
    EXPECT_EQ(d[4], "9" + QString(393, ' ') + "000005");

    // Banco Nossa Caixa: records of 240, the counts are of titles.
    r = roda(pedido(21, 12));
    // The first three lines name the titles, so the closing lines start at index 3; there is no
    // header line as with Deutsche Bank.
    EXPECT_EQ(r.relatorio.mid(3), (QStringList{"CRIANDO ARQUIVO DE REMESSA ", "Valor Transferido: R$ 2.235,06", criado}));
    QStringList n = registros();
    // Two headers, two records for each of three titles and two trailers: 2 + 6 + 2 = 10. Titles
    // therefore start at indexes 2, 4 and 6.
    ASSERT_EQ(n.size(), 10);
    for (const QString& x : n) EXPECT_EQ(x.size(), 240);
    // Date, time and remittance number 12 stand side by side: 8 + 6 + 6 = 20 digits.
    EXPECT_EQ(n[0].mid(143, 20), "10032026" "140509" "000012");
    EXPECT_EQ(n[0].mid(62, 2), "27");
    EXPECT_EQ(n[1].mid(63, 2), "27");
    EXPECT_EQ(n[2].mid(27, 2), "27");
    EXPECT_EQ(n[2].mid(62, 16), QString(10, ' ') + "123456");
    EXPECT_EQ(n[2].mid(86, 15), "000000000123456");
    EXPECT_EQ(n[2].mid(127, 15), "000000000000123");
    // This is the third detail record, but it carries 00002: the number follows the title, not the
    // record.
    EXPECT_EQ(n[4].mid(3, 11), "0001300002P");
    EXPECT_EQ(n[5].mid(13, 20), "Q 011" "000052998224725");         // CPF drawee
    EXPECT_EQ(n[5].mid(153, 16), "1000012345678909");               // CPF client
    // The digit before the document tells its kind, 2 for a CNPJ and 1 for a CPF, and the document
    // is filled with zeros to 15 digits.
    EXPECT_EQ(n[3].mid(153, 16), "2011222333000181");               // CNPJ client
    EXPECT_EQ(n[7].mid(136, 15), "CAMPOS DO JORDA");
    EXPECT_EQ(n[8].left(23), "15100015" + QString(9, ' ') + "000003");
    // Three titles, then 5, which is the titles plus 2 and not the ten records of the file. The
    // empty remittance below fits the same sum: 0 and 2.
    EXPECT_EQ(n[9].left(35), "15199999" + QString(9, ' ') + "000003000005000000");

    // HSBC and Banco Real: their own trailers.
    roda(pedido(24, 1));
    // The filling is zeros here, where the trailers of Deutsche Bank and bank 479 have blanks.
    EXPECT_EQ(registros().last(), "9" + QString(393, '0') + "000005");
    r = roda(pedido(23, 1));
    EXPECT_EQ(r.relatorio.at(3), "CRIANDO ARQUIVO DE REMESSA ");
    EXPECT_EQ(r.relatorio.at(4), "Valor Transferido: R$ 351,25");
    QStringList real = registros();
    // Three titles, then the total in cents: 35125 is the R$ 351,25 of the report. 1 + 6 + 13 +
    // 374 + 6 = 400.
    EXPECT_EQ(real.last(), "9" "000003" "0000000035125" + QString(374, ' ') + "000005");
    EXPECT_EQ(real[1].mid(37, 25), QString(21, '0') + "2301");
    EXPECT_EQ(real[1].mid(160, 13), "0000000000010");  // 100.00 at 3 %: 0,10

    // Bank 479: the client's type and document; the common trailer.
    roda(pedido(25, 1));
    QStringList b = registros();
    // Type 02 before a 14-digit CNPJ; the next record has 01 and a CPF filled with zeros to 14.
    EXPECT_EQ(b[1].mid(1, 16), "0211222333000181");
    EXPECT_EQ(b[2].mid(1, 16), "0100012345678909");
    // Record 4 closes a header and two titles.
    EXPECT_EQ(b[3], "9" + QString(393, ' ') + "000004");
}

// Built, an empty account's remittance is headers and trailers; written, it is no file.
TEST_F(RemessaBancosTest, AnEmptyAccountBuildsHeadersAndTrailersAndWritesNoFile) {
    // The number of records and the start of the last one. Account 21 has four records because it
    // has two headers and two trailers; the others have one of each.
    const struct {
        qint64 conta;
        int registros;
        const char* ultimo;
    } casos[] = {
        {20, 2, "9"}, {21, 4, "1519999"}, {22, 2, "9"}, {23, 2, "9000000"}, {24, 2, "9000"}, {25, 2, "9"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        PedidoRemessa p = pedido(c.conta, 1);
        // A day on which none of the account's titles falls, so the selection comes back empty.
        p.data = p.dataFim = QDate(2020, 1, 1);
        // This call builds the records in memory and reports Gravada without creating a file. The
        // same request through roda() below gives SemTitulos.
        const ResultadoRemessa r = MontaRemessa(strConn(), p, enc_.funcao(), kAgoraBancos);
        ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada) << r.mensagem.toStdString();
        const QStringList regs = r.registros;
        ASSERT_EQ(regs.size(), c.registros);
        EXPECT_EQ(roda(p).situacao, SituacaoRemessa::SemTitulos);
        EXPECT_FALSE(QFile::exists(p.arquivo));
        EXPECT_TRUE(regs.last().startsWith(c.ultimo));
        // The 240-character trailer keeps its counts in the middle, 0 titles and 2. The other
        // layouts end with the number of the record itself, 2 for header and trailer.
        if (c.conta == 21) {
            EXPECT_EQ(regs.last().mid(17, 12), "000000000002");
        } else {
            EXPECT_EQ(regs.last().right(6), "000002");
        }
    }
}

TEST_F(RemessaBancosTest, PromptsComeInEachLayoutsOrderAndServeTheRecord) {
    // A drawee whose address, city, state and name all need a prompt.
    db::executar(strConn(), "INSERT INTO sacados (sacados_id, cnpj_cpf, sacado, endereco_cob, praca_pagto, cep, uf, "
                            "bairro) VALUES (20, 111122233344, ?, ?, ?, 1000000, 'S', 'B')",
                 {QString(45, 'N'), QString(41, 'E'), QString(16, 'C')});
    // The offered lengths are those of the drawee above: name 45, address 41, city 16, state 1.
    // The address limit depends on the layout, 40, 38 or 37, and accounts 21 and 23 do not ask
    // about the state.
    const struct {
        qint64 conta;
        QStringList perguntas;
    } casos[] = {
        {20, {"40 Alterar endereço do Sacado 41", "15 Alterar endereço da Cidade 16", "2 Estado (UF) Irregular 1",
              "40 Alterar nome do Sacado 45"}},
        {21, {"40 Alterar nome do Sacado 45", "40 Alterar endereço do Sacado 41", "15 Alterar endereço da Cidade 16"}},
        {23, {"40 Alterar nome do Sacado 45", "40 Alterar endereço do Sacado 41", "15 Alterar endereço da Cidade 16"}},
        {24, {"38 Alterar endereço do Sacado 41", "15 Alterar endereço da Cidade 16", "2 Estado (UF) Irregular 1",
              "40 Alterar nome do Sacado 45"}},
        {25, {"37 Alterar endereço do Sacado 41", "15 Alterar endereço da Cidade 16", "2 Estado (UF) Irregular 1",
              "40 Alterar nome do Sacado 45"}},
        {22, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        titulo(2900, c.conta, "111122233344", 1);
        PedidoRemessa p = pedido(c.conta, 1);
        enc_.pedidos.clear();
        const ResultadoRemessa r = roda(p);
        // Deleted before the ASSERT, so that a failed run does not leave the title behind.
        db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id = 2900");
        ASSERT_EQ(r.situacao, SituacaoRemessa::Gravada) << r.mensagem.toStdString();
        const QStringList todos = pedidos();
        // The account's own titles may have asked first. The added title is handled last, so its
        // prompts are the tail of the record.
        EXPECT_EQ(todos.mid(todos.size() - c.perguntas.size()), c.perguntas);
        // The layouts that ask show the scripted answer as the drawee. Deutsche Bank does not ask,
        // and the full 45 characters stay.
        EXPECT_EQ(r.linhas.last().sacado, c.conta == 22 ? QString(45, 'N') : QString("JOSE CARLOS PEREIRA"));
        const QString registro = registros().join('\n');
        // The answered city, 15 letters, must be in the file, and the stored one of 16 must not.
        // This proves that the answer, and not the stored text, went into the record.
        if (c.conta != 22) {
            EXPECT_TRUE(registro.contains(QString(15, 'C')));
            EXPECT_FALSE(registro.contains(QString(16, 'C')));
        }
    }
    db::executar(strConn(), "DELETE FROM sacados WHERE sacados_id = 20");
}

TEST_F(RemessaBancosTest, RunsThatCannotBeWrittenLeaveNoFile) {
    // A client whose document is 0, neither a CPF nor a CNPJ. Title 2901 is attached to it in the
    // cases that need it.
    db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (9, 'SEM DOCUMENTO', 0)");
    db::executar(strConn(), "INSERT INTO cli_dados (cli_id, endereco, cep, cidade, uf) VALUES (9, 'R', 1, 'C', 'SP')");
    const struct {
        qint64 conta;
        const char* mensagem;
        // Spoils one thing just before the run: the request itself, a title in the database or a
        // setting.
        std::function<void(PedidoRemessa&)> muda;
    } casos[] = {
        {20, "Conta: número da remessa não cabe em 3 dígitos: 1000", [](PedidoRemessa& p) { p.sequencial = 1000; }},
        {21, "Conta: convênio com menos de 2 caracteres", [](PedidoRemessa& p) { p.conta.convenio = "2"; }},
        {21, "Título 2901: CPF/CNPJ do cliente sem 11 nem 14 dígitos: ",
         [this](PedidoRemessa&) { titulo(2901, 21, "133000167000101", 9); }},
        {25, "Título 2901: CPF/CNPJ do cliente sem 11 nem 14 dígitos: ",
         [this](PedidoRemessa&) { titulo(2901, 25, "133000167000101", 9); }},
        {22, "Configuração Software\\Quelvar\\CNAB487\\carteira: ausente ou inválida: deve ter 1 dígito",
         [](PedidoRemessa&) { SaveStrings(HKEY_CURRENT_USER, "Software\\Quelvar\\CNAB487", {}, {"carteira"}); }},
        {22, "Configuração Software\\Quelvar\\CNAB487\\agencia: ausente ou inválida: deve ter 4 dígitos",
         [](PedidoRemessa&) { SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\CNAB487", "agencia", "12a4"); }},
        {23, "Conta: convênio não cabe em 9 dígitos: 1234567890", [](PedidoRemessa& p) { p.conta.convenio = "1234567890"; }},
        {24, "Conta: agência não cabe em 4 dígitos: 12345", [](PedidoRemessa& p) { p.conta.ag = "12345"; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Restores the settings on every turn, because two of the cases remove or spoil one of
        // them.
        GravaConfiguracao487();
        // The request is filled from the account first and changed afterwards; the other way round
        // the account's values would overwrite the change.
        PedidoRemessa p = pedido(c.conta, 1);
        c.muda(p);
        const ResultadoRemessa r = roda(p);
        // Harmless for the cases that added no title, and needed by the others so that the next
        // one starts from the fixture's titles.
        db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id = 2901");
        EXPECT_EQ(r.situacao, SituacaoRemessa::Recusada);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        // No case writes the file, so one left by any of them would also fail those after it.
        EXPECT_FALSE(QFile::exists(p.arquivo));
    }
    // Deutsche Bank writes a client without a document as zeros.
    titulo(2901, 22, "133000167000101", 9);
    // The last turns of the loop wrote the settings anew and left them alone, so Deutsche Bank
    // finds them complete here.
    ASSERT_EQ(roda(pedido(22, 1)).situacao, SituacaoRemessa::Gravada);
    db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id = 2901");
    // Record 4 is the added title, after the header and the account's three. The name is filled to
    // 46 characters and the document is 14 zeros: 13 + 33 + 14 = 60.
    EXPECT_EQ(registros()[4].mid(334, 60), "SEM DOCUMENTO" + QString(33, ' ') + QString(14, '0'));
}

// The wizard on a Banco Nossa Caixa account: the file, the stored number, the summary;
// a picture of the report tab when QUELVAR_CAPTURAS names a folder.
TEST_F(RemessaBancosTest, TheWizardSendsABancoNossaCaixaRemittance) {
    // The wizard takes no moment as an argument, as Remessa does, so the clock itself is fixed to
    // the one the expected file was made for.
    quelvar::teste::RelogioFixo relogio(kAgoraBancos);
    quelvar::teste::PrompterRoteiro prompter;
    frmEnvio w;
    // Set before the form is used, so that the prompts of the run are answered by the script
    // instead of a dialog.
    w.encurtador = enc_.funcao();
    w.Form_Load({});
    w.show();
    // The fields react when the focus leaves them. The event is sent directly and handled before
    // the call returns, so the test does not depend on real focus offscreen.
    const auto sai = [](QWidget* c) {
        QFocusEvent e(QEvent::FocusOut);
        QApplication::sendEvent(c, &e);
    };
    w.cmbContas->setCurrentIndex(w.cmbContas->findText("Nossa Caixa Cobranca", Qt::MatchStartsWith));
    sai(w.cmbContas);
    EXPECT_EQ(w.txSeq->text(), "12");
    // Dates are typed without separators, with a year of two digits here and of four below: 1 June
    // 2024 to 28 June 2024.
    w.txData->setText("010624");
    sai(w.txData);
    w.txDatafim->setText("28062024");
    sai(w.txDatafim);
    // The folder chooser takes its answer from the same queue as the file dialogs.
    prompter.arquivos.enqueue(dir_.path());
    w.Command3->click();
    // Typed without an extension; the file checked below is remessa.txt.
    w.txArquivo->setText("remessa");
    w.CmdProx1->click();
    // Same account, number and moment as in the direct run, so the wizard must produce the same
    // bytes.
    EXPECT_EQ(le(dir_.filePath("remessa.txt")), golden("nossacaixa.rem"));
    // What is stored is the number just sent, 12, and not the one after it.
    EXPECT_EQ(db::escalar(strConn(), "SELECT seq FROM contas WHERE conta_id = 21").toLongLong(), 12);
    EXPECT_EQ(w.grade->linhas(), 3);
    w.Command1->click();
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
    const QString texto = w.txEnvio->toPlainText();
    EXPECT_TRUE(texto.contains("CRIANDO ARQUIVO DE REMESSA \nValor Transferido: R$ 2.235,06\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("TOTAL DE 3 TÍTULOS ENVIADOS NO VALOR DE R$ 2.235,06"));
    if (const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS"); !pasta.isEmpty()) {
        QDir().mkpath(pasta);
        EXPECT_TRUE(w.grab().save(pasta + "/frmEnvio_nossacaixa_relatorio.png"));
    }
}

}  // namespace
}  // namespace quelvar::cnab::teste
