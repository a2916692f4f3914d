// Title entry's field checks: repeated document numbers, the CMC-7 split, the focus by
// kind, the issue date, the drawee lookup with its history, and the postal-code lookup.
#include "checagem_campos.h"

#include "configuracoes.h"
#include "digitacao_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Adds to the database fixture a cleanup of the street number prompt, which is a global hook that
// the postal code test replaces with its own function.
class ChecagemCamposTest : public DigitacaoBanco {
protected:
    void TearDown() override {
        // Dropped before the base class cleans up; the function installed by a test refers to
        // locals of that test and must not outlive it.
        promptEndereco() = {};
        DigitacaoBanco::TearDown();
    }
    // Gathers the messages in the order shown, so that a single comparison checks their wording,
    // number and sequence.
    QStringList textos() const {
        QStringList l;
        for (const MensagemMostrada& m : p_.mensagens) l << m.texto;
        return l;
    }
};

// The match is on the whole document number within one operation. The quote in D'AGUA must be
// stored and found as plain text, and neither the prefix NF nor the pattern NF% may match NF9.
TEST_F(ChecagemCamposTest, ARepeatedDocumentIsFoundInTheSameOperationOnly) {
    const qint64 op = criaOperacao(1, {}, 0);
    const qint64 outra = criaOperacao(1, {}, 0);
    titulo(op, kDelta, 10, 0, 2, "NF9");
    titulo(op, kDelta, 10, 0, 2, "D'AGUA");
    EXPECT_TRUE(DocumentoRepetido(strConn(), op, "NF9"));
    EXPECT_TRUE(DocumentoRepetido(strConn(), op, "D'AGUA"));
    EXPECT_FALSE(DocumentoRepetido(strConn(), outra, "NF9"));
    EXPECT_FALSE(DocumentoRepetido(strConn(), op, "NF"));
    EXPECT_FALSE(DocumentoRepetido(strConn(), op, "NF%"));
    AvisaDocumentoRepetido();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "O título já foi digitado nesta mesma operação!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
}

// Counting from 0, the bank is at 1 to 3, the branch at 4 to 7, the cmp at 10 to 12 and the
// document at 13 to 18. The digit at 8 and the mark at 9 belong to none of these.
TEST_F(ChecagemCamposTest, ACmc7LineIsSplitByPosition) {
    const QString linha = QStringLiteral("<34112345<018001234>5123456789012:");
    ASSERT_EQ(linha.size(), 34);
    const auto c = DivideCMC7(linha);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->banco, "341");
    EXPECT_EQ(c->agencia, "1234");
    EXPECT_EQ(c->cmp, "018");
    EXPECT_EQ(c->docto, "001234");
    EXPECT_EQ(c->linha, linha);

    // Rejected are a line cut to 30 characters, one of full length that lost its leading mark, an
    // ordinary document number and an empty text. The check after the loop shows that 31
    // characters are enough.
    const QString naoSao[] = {linha.left(30), linha.mid(1) + u'9', QStringLiteral("NF123"), QString()};
    for (const QString& t : naoSao) EXPECT_FALSE(DivideCMC7(t).has_value()) << t.toStdString();
    EXPECT_TRUE(DivideCMC7(linha.left(31)).has_value());
}

// Kind 1 keeps the cheque fields and goes on to the bank; kinds 2 to 4 clear them and go to
// txmora. An empty name after the person field means that no particular field is asked for.
TEST_F(ChecagemCamposTest, TheKindSteersTheFocus) {
    const struct {
        int esp;
        bool apaga;
        const char *aposEspecie, *aposPessoa;
    } casos[] = {
        {1, false, "txbanco", "cbnota_fiscal_original"},
        {2, true, "txmora", ""},
        {3, true, "txmora", ""},
        {4, true, "txmora", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ApagaCamposCheque(c.esp), c.apaga) << c.esp;
        EXPECT_EQ(CampoAposEspecie(c.esp), c.aposEspecie) << c.esp;
        EXPECT_EQ(CampoAposPessoa(c.esp), c.aposPessoa) << c.esp;
    }
    const struct {
        const char* docto;
        bool aviso;
    } doctos[] = {{"", true}, {"1", true}, {"12", false}};
    for (const auto& d : doctos) {
        p_.mensagens.clear();
        EXPECT_EQ(AvisaDocumentoCurto(d.docto), d.aviso) << d.docto;
        EXPECT_EQ(p_.mensagens.size(), d.aviso ? 1 : 0);
    }
    // The last case of the loop is long enough to give no message, so one more short number is
    // needed before the wording can be checked.
    AvisaDocumentoCurto("");
    EXPECT_EQ(p_.mensagens.last().texto,
              "Número do Documento não pode ficar em branco ou ser inferior a dois caracteres.");
    EXPECT_EQ(p_.mensagens.last().titulo, "Atenção");
    EXPECT_EQ(p_.mensagens.last().icone, Icone::Critico);
}

// The due date is tested before today: 10/04/2026 breaks both rules but gives just the due date
// message. An issue date equal to the due date is refused, while one equal to today is accepted.
// Kind 1 may leave the date blank and move on.
TEST_F(ChecagemCamposTest, IssueDateRules) {
    using Foco = EmissaoConferida::Foco;
    const QString vencimento = QStringLiteral("10/04/2026");
    const QString branco = QStringLiteral("Emissão não pode ficar em branco");
    const QString superiorVenc = QStringLiteral("Emissão não pode ser superior ao vencimento");
    const QString superiorHoje = QStringLiteral("Emissão não pode ser superior ao dia 10/03/2026");
    const QString naoData = QStringLiteral("A Entrada: '0103' não foi reconhecida como uma data válida");
    // fica is the text left in the field. A refused but readable date stays there in full form,
    // whereas an unreadable one is emptied; for kind 2 that means 0103 gives two messages, first
    // the unrecognised date and then the blank one.
    const struct {
        const char* digitado;
        int esp;
        const char* venc;
        const char* fica;
        Foco foco;
        bool seleciona;
        QStringList mensagens;
    } casos[] = {
        {"02032026", 2, "10/04/2026", "02/03/2026", Foco::Cep, false, {}},
        {"020326", 3, "10/04/2026", "02/03/2026", Foco::Cep, false, {}},
        {"02/03/2026", 4, "10/04/2026", "02/03/2026", Foco::Cep, false, {}},
        // A Saturday stays a Saturday: issue dates are not moved to business days.
        {"07032026", 2, "10/04/2026", "07/03/2026", Foco::Cep, false, {}},
        {"10032026", 2, "10/04/2026", "10/03/2026", Foco::Cep, false, {}},
        {"10042026", 2, "10/04/2026", "10/04/2026", Foco::Volta, true, {superiorVenc}},
        {"02032026", 2, "02/03/2026", "02/03/2026", Foco::Volta, true, {superiorVenc}},
        {"11032026", 2, "10/04/2026", "11/03/2026", Foco::Volta, true, {superiorHoje}},
        // Without a due date only today counts.
        {"05032026", 2, "", "05/03/2026", Foco::Cep, false, {}},
        {"", 2, "10/04/2026", "", Foco::Volta, true, {branco}},
        {"", 1, "10/04/2026", "", Foco::Segue, true, {}},
        {"0103", 2, "10/04/2026", "", Foco::Volta, true, {naoData, branco}},
        {"32012026", 1, "10/04/2026", "", Foco::Segue, true, {}},
    };
    for (const auto& c : casos) {
        p_.mensagens.clear();
        // Today is passed in as the test's fixed day, 10/03/2026, so the results do not depend on
        // the clock.
        const EmissaoConferida r = ConfereEmissao(c.digitado, c.venc, c.esp, hoje());
        EXPECT_EQ(r.texto, c.fica) << c.digitado;
        EXPECT_EQ(r.foco, c.foco) << c.digitado;
        EXPECT_EQ(r.seleciona, c.seleciona) << c.digitado;
        EXPECT_EQ(textos(), c.mensagens) << c.digitado;
        // The unrecognised date message does not start with this word, so icon and title are
        // checked just for the rules on the issue date itself.
        for (const MensagemMostrada& m : p_.mensagens)
            if (m.texto.startsWith(QStringLiteral("Emissão"))) {
                EXPECT_EQ(m.icone, Icone::Critico);
                EXPECT_EQ(m.titulo, "");
            }
    }
}

// Length alone does not decide: both eleven and fourteen digits are accepted or refused by their
// check digits, and of two numbers with eight digits one passes. All zeros would satisfy the check
// digit sums, since a sum of 0 gives the digit 0, yet they are refused.
TEST_F(ChecagemCamposTest, OnlyCpfAndCnpjNumbersAreDraweeDocuments) {
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {
        {"11444777000161", true}, {"98765432100", true}, {"11444775", true},
        {"11444777000162", false}, {"98765432101", false}, {"11444777", false},
        {"1144477700016", false}, {"", false}, {"00000000000000", false},
    };
    for (const auto& c : casos) EXPECT_EQ(DocumentoSacadoValido(c.texto), c.valido) << c.texto;
    AvisaDocumentoInvalido();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "CPF ou CNPJ inválido");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
}

TEST_F(ChecagemCamposTest, ADraweeOnFileFillsItsFields) {
    const auto delta = SacadoDoDocumento(strConn(), "13579246000101");
    // Stops the test here when nothing is found, because the lines below dereference the result.
    ASSERT_TRUE(delta.has_value());
    EXPECT_EQ(delta->txTelefone, "(11) 3255-5001");
    EXPECT_EQ(delta->txnome_pessoa, "JORGE");
    EXPECT_EQ(delta->txsacado, "MERCADO DELTA LTDA");
    EXPECT_EQ(delta->txcep, "01305000");
    EXPECT_EQ(delta->txendereco_cob, "RUA AUGUSTA, 1200");
    EXPECT_EQ(delta->txbairro, "CONSOLAÇÃO");
    EXPECT_EQ(delta->txpraca_pagto, "SÃO PAULO");
    EXPECT_EQ(delta->txuf, "SP");
    EXPECT_EQ(delta->lbprimeiraoper, "20/01/2026");
    EXPECT_EQ(delta->lbultimaoper, "10/05/2026");

    // Nulls in the phone, postal code and last operation must come out as empty texts, without
    // costing the drawee its other fields.
    executa("UPDATE sacados SET telefone_contato = NULL, cep = NULL, ultima_op = NULL WHERE sacados_id = 3");
    const auto maria = SacadoDoDocumento(strConn(), "98765432100");
    ASSERT_TRUE(maria.has_value());
    EXPECT_EQ(maria->txsacado, "MARIA OLIVEIRA");
    EXPECT_EQ(maria->txTelefone, "");
    EXPECT_EQ(maria->txcep, "");
    EXPECT_EQ(maria->lbultimaoper, "");

    // A document not on file gives no result at all, which callers can tell apart from a drawee
    // with blank fields.
    EXPECT_FALSE(SacadoDoDocumento(strConn(), kCnpjNovo).has_value());
}

// Titles are added up by drawee document, across clients and including deleted ones. Nearly all
// the values double from row to row, so a wrong total shows which title was wrongly counted or
// missed.
TEST_F(ChecagemCamposTest, TheDraweeHistoryAddsEveryTitleOfTheDocument) {
    const qint64 op = criaOperacao(1, {}, 0);
    const struct {
        double valor;
        int baixado, fechado, baixaVencido, excluido;
        QDate vencimento;
        qint64 cliente, documento;
    } titulos[] = {
        {100, 1, 1, 0, 0, QDate(2026, 2, 1), 1, kDelta},
        {200, 5, 0, 0, 0, QDate(2026, 2, 1), 2, kDelta},        // other client, settled by return file
        {400, 0, 1, 0, 0, QDate(2026, 3, 20), 1, kDelta},       // due later
        {800, 0, 1, 0, 0, QDate(2026, 3, 10), 1, kDelta},       // due today: still to come
        {1600, 0, 1, 0, 0, QDate(2026, 3, 9), 1, kDelta},       // overdue
        {3.5, 0, 1, 0, 1, QDate(2026, 3, 5), 1, kDelta},        // overdue, deleted: counts
        {3200, 0, 0, 0, 0, QDate(2026, 3, 1), 1, kDelta},       // operation not closed
        {6400, 1, 1, 1, 0, QDate(2026, 1, 5), 1, kDelta},       // paid late
        {12800, 1, 1, 1, 0, QDate(2026, 1, 5), 1, kMaria},      // another drawee
    };
    // The values are bound by position, so their order has to follow the column list; the document
    // number and the kind are the same in all rows.
    for (const auto& t : titulos)
        executa("INSERT INTO digitacao (docto, esp, valor, vencimento, cnpj_cpf, operacao_id, cli_id, baixado, fechado, "
                "baixa_vencido, excluido) VALUES ('X', 2, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {t.valor, t.vencimento, t.documento, op, t.cliente, t.baixado, t.fechado, t.baixaVencido,
                 t.excluido});
    const HistoricoSacado h = HistoricoDoSacado(strConn(), "13579246000101", hoje());
    // Settled is 100 + 200 + 6400; the 200 counts although its operation is not closed. Still to
    // come is 400 + 800, and overdue is 1600 + 3.50. The 6400 paid late appears both here and
    // under late payments, while the 3200 of the open operation appears nowhere.
    EXPECT_EQ(h.lbliquidados, "R$ 6.700,00");
    EXPECT_EQ(h.lbavencer, "R$ 1.200,00");
    EXPECT_EQ(h.lbvencidos, "R$ 1.603,50");
    EXPECT_EQ(h.lbpagosatraso, "R$ 6.400,00");

    // A drawee without titles shows zero amounts in money form, not blank texts.
    const HistoricoSacado vazio = HistoricoDoSacado(strConn(), kCnpjNovo, hoje());
    for (const QString& s : {vazio.lbliquidados, vazio.lbavencer, vazio.lbvencidos, vazio.lbpagosatraso})
        EXPECT_EQ(s, "R$ 0,00");
}

TEST_F(ChecagemCamposTest, PostalCodeLookupWithTheStreetNumberPrompt) {
    QStringList ruas;
    // Stands in for the dialog that asks for the number. It records the street it was given, fills
    // both outputs and returns true as if the user had confirmed.
    promptEndereco() = [&ruas](const QString& rua, QString* numero, QString* complemento) {
        ruas << rua;
        *numero = QStringLiteral("300");
        *complemento = QStringLiteral("SALA 4");
        return true;
    };
    const QString pergunta = QStringLiteral(
        "Confirma Endereço?\r\nEndereço: Avenida Paulista\r\nBairro: Bela Vista\r\nCidade: São Paulo - SP\r\n"
        "Estão corretos?");
    using Acao = CepConferido::Acao;
    // An address of X counts as not filled in, so the lookup still asks; a real address such as
    // RUA X, or a code not on file, sends the user to the address field without a question. A code
    // of seven digits or an empty one does nothing.
    const struct {
        const char *cep, *endereco;
        Resposta resposta;
        Acao acao;
        bool pergunta;
    } casos[] = {
        {"01310100", "", Resposta::Yes, Acao::Preenche, true},
        {"01310100", "X", Resposta::Yes, Acao::Preenche, true},
        {"01310100", "", Resposta::No, Acao::Nada, true},
        {"01310199", "", Resposta::Yes, Acao::Endereco, false},
        {"01310100", "RUA X", Resposta::Yes, Acao::Endereco, false},
        {"0131010", "", Resposta::Yes, Acao::Nada, false},
        {"", "", Resposta::Yes, Acao::Nada, false},
    };
    for (const auto& c : casos) {
        p_.mensagens.clear();
        // Cleared per case, so that a street recorded earlier cannot hide an unwanted prompt or a
        // missing one.
        ruas.clear();
        responde({c.resposta});
        const CepConferido r = ConfereCep(strConn(), c.cep, c.endereco);
        EXPECT_EQ(r.acao, c.acao) << c.cep << " " << c.endereco;
        EXPECT_EQ(textos(), c.pergunta ? QStringList{pergunta} : QStringList{}) << c.cep;
        if (c.pergunta) {
            EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
            EXPECT_EQ(p_.mensagens[0].titulo, "");
        }
        // Unless the address was confirmed, the number must not be asked for and no street may be
        // returned. This includes the case where the question was shown and answered No.
        if (r.acao != Acao::Preenche) {
            EXPECT_TRUE(ruas.isEmpty());
            EXPECT_EQ(r.txendereco_cob, "");
            continue;
        }
        EXPECT_EQ(ruas, QStringList{"Avenida Paulista"});
        // The street, a comma, the number and then the complement after a space, built from the
        // lookup and the two values the prompt supplied.
        EXPECT_EQ(r.txendereco_cob, "Avenida Paulista, 300 SALA 4");
        EXPECT_EQ(r.txbairro, "Bela Vista");
        EXPECT_EQ(r.txpraca_pagto, "São Paulo");
        EXPECT_EQ(r.txuf, "SP");
    }
}

}  // namespace
