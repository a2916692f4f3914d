// Saving a title: the digitacao, checagem and sacados rows of one save, written together
// or not at all, and the fields left for the next title.
#include "salva_titulo.h"

#include "digitacao_teste.h"
#include "estacao_teste.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class SalvaTituloTest : public DigitacaoBanco {
protected:
    void SetUp() override {
        DigitacaoBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        op_ = criaOperacao(1, {{1, QDate(2026, 4, 10), 1234.56, 0}}, 1234.56);
    }

    // A complete trade bill for a drawee not on file.
    static TituloDigitado duplicata() {
        TituloDigitado t;
        t.txordem = "1";
        t.txvalor = "R$ 1.234,56";
        t.txdocto = "NF123";
        t.txvencimento = "10/04/2026";
        t.esp = 2;
        t.txmora = "1,5";
        t.txcustodia = "R$ 0,00";
        t.txcnpj_cpf = kCnpjNovo;
        t.txsacado = "LOJA NOVA LTDA";
        t.txTelefone = "(11) 5555-0000";
        t.txnome_pessoa = "PEDRO";
        t.txemissao = "02/03/2026";
        t.txcep = "01310100";
        t.txendereco_cob = "AVENIDA PAULISTA, 300";
        t.txbairro = "BELA VISTA";
        t.txpraca_pagto = "SÃO PAULO";
        t.txuf = "SP";
        t.txCNAB_obs = "NAO PROTESTAR";
        t.txobservacao = "ENTREGA D'AGUA";
        t.nota_fiscal_original = 1;
        t.canhoto_original = 1;
        t.notificacao = 1;
        return t;
    }

    // One row as a map of column to value.
    static QVariantMap linha(const QString& sql, const QVariantList& valores) {
        QSqlQuery q = db::executar(strConn(), sql, valores);
        QVariantMap m;
        if (!q.next()) return m;
        for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i).toLower(), q.value(i));
        return m;
    }
    static QVariantMap titulo(qint64 id) {
        return linha("SELECT * FROM digitacao WHERE digitacao_id = ?", {id});
    }
    static qint64 contagem(const char* tabela) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toLongLong();
    }

    qint64 op_ = 0;
};

TEST_F(SalvaTituloTest, ATradeBillWritesItsTitleChecklistAndNewDrawee) {
    TituloDigitado t = duplicata();
    const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
    ASSERT_TRUE(s.gravou);
    EXPECT_TRUE(s.sacadoNovo);
    EXPECT_EQ(s.digitacao_id, valor("SELECT MAX(digitacao_id) FROM digitacao").toLongLong());

    const QVariantMap d = titulo(s.digitacao_id);
    EXPECT_EQ(d["docto"].toString(), "NF123");
    EXPECT_EQ(d["sequecial"].toInt(), 1);
    EXPECT_EQ(d["esp"].toInt(), 2);
    EXPECT_TRUE(d["banco"].isNull());
    EXPECT_TRUE(d["agencia"].isNull());
    EXPECT_TRUE(d["cmp"].isNull());
    EXPECT_EQ(d["emissao"].toDate(), QDate(2026, 3, 2));
    EXPECT_DOUBLE_EQ(d["valor"].toDouble(), 1234.56);
    EXPECT_EQ(d["vencimento"].toDate(), QDate(2026, 4, 10));
    EXPECT_DOUBLE_EQ(d["mora"].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(d["desconto"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(d["custodia"].toDouble(), 0);
    EXPECT_EQ(d["cnc7"].toString(), "");
    EXPECT_EQ(d["conta_id"].toInt(), 0);
    EXPECT_EQ(d["cnpj_cpf"].toLongLong(), 111444777000161);
    EXPECT_EQ(d["data_digitacao"].toDate(), hoje());
    EXPECT_EQ(d["operacao_id"].toLongLong(), op_);
    EXPECT_EQ(d["cli_id"].toLongLong(), 1);
    EXPECT_EQ(d["baixado"].toInt(), 0);
    EXPECT_EQ(d["excluido"].toInt(), 0);
    EXPECT_EQ(d["fechado"].toInt(), 0);
    EXPECT_EQ(d["cnab_obs"].toString(), "NAO PROTESTAR");
    EXPECT_EQ(d["observacao"].toString(), "ENTREGA D'AGUA");
    EXPECT_TRUE(d["multa"].isNull());

    const QVariantMap c = linha("SELECT * FROM checagem WHERE digitacao_id = ?", {s.digitacao_id});
    EXPECT_EQ(c["telefone_pessoa"].toString(), "(11) 5555-0000");
    EXPECT_EQ(c["cnpj_cpf"].toString(), "11444777000161");
    EXPECT_EQ(c["nome_pessoa"].toString(), "PEDRO");
    const std::pair<const char*, int> marcas[] = {{"nota_fiscal_original", 1}, {"nota_fiscal_xerox", 0},
                                                  {"canhoto_original", 1},     {"porte_documento", 0},
                                                  {"restritivo", 0},           {"notificacao", 1}};
    for (const auto& [coluna, esperado] : marcas) EXPECT_EQ(c[coluna].toInt(), esperado) << coluna;

    const QVariantMap sac = linha("SELECT * FROM sacados WHERE cnpj_cpf = ?", {111444777000161LL});
    EXPECT_EQ(sac["sacado"].toString(), "LOJA NOVA LTDA");
    EXPECT_EQ(sac["endereco_cob"].toString(), "AVENIDA PAULISTA, 300");
    EXPECT_EQ(sac["praca_pagto"].toString(), "SÃO PAULO");
    EXPECT_EQ(sac["cep"].toLongLong(), 1310100);
    EXPECT_EQ(sac["uf"].toString(), "SP");
    EXPECT_EQ(sac["primeira_op"].toDate(), hoje());
    EXPECT_EQ(sac["ultima_op"].toDate(), hoje());
    EXPECT_EQ(sac["telefone"].toString(), "");
    EXPECT_EQ(sac["fax"].toString(), "");
    EXPECT_EQ(sac["observacoes"].toString(), "");
    EXPECT_EQ(sac["contato"].toString(), "PEDRO");
    EXPECT_EQ(sac["bairro"].toString(), "BELA VISTA");
    EXPECT_EQ(sac["telefone_contato"].toString(), "(11) 5555-0000");
}

TEST_F(SalvaTituloTest, AChequeWritesItsBankFieldsAndNoIssueDate) {
    const struct {
        const char *banco, *agencia, *cmp;
        const char *gravados[3];
    } casos[] = {
        {"341", "1234", "018", {"341", "1234", "018"}},
        {"", "", "", {"0", "0", "0"}},
        {"237", "", "", {"237", "0", "0"}},
    };
    int n = 0;
    for (const auto& c : casos) {
        TituloDigitado t = duplicata();
        t.esp = 1;
        t.txdocto = QStringLiteral("CH%1").arg(++n);
        t.txbanco = c.banco;
        t.txagencia = c.agencia;
        t.txcmp = c.cmp;
        t.lbCMC7 = "<34112340<0180012345>ç8.1,2:";
        const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
        ASSERT_TRUE(s.gravou);
        const QVariantMap d = titulo(s.digitacao_id);
        const QString gravados[] = {d["banco"].toString(), d["agencia"].toString(), d["cmp"].toString()};
        const QString naTela[] = {t.txbanco, t.txagencia, t.txcmp};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(gravados[i], c.gravados[i]) << c.banco << i;
            EXPECT_EQ(naTela[i], c.gravados[i]) << c.banco << i;
        }
        EXPECT_TRUE(d["emissao"].isNull());
        EXPECT_EQ(d["esp"].toInt(), 1);
        EXPECT_EQ(d["cnc7"].toString(), "341123400180012345812:");
    }
}

TEST_F(SalvaTituloTest, AmountsAndTheRateAreWrittenAsNumbers) {
    const struct {
        const char *valor, *desconto, *custodia, *mora;
        double gValor, gDesconto, gCustodia, gMora;
    } casos[] = {
        {"1.234,56", "", "R$ 0,00", "1,5", 1234.56, 0, 0, 1.5},
        {"R$ 1.234,56", "10,5", "200", "2", 1234.56, 10.5, 200, 2},
        {"12,34567", "1,5", "R$ 0,50", "", 12.3457, 1.5, 0.5, 0},
        {"99", "", "", "0,125", 99, 0, 0, 0.125},
    };
    int n = 0;
    for (const auto& c : casos) {
        TituloDigitado t = duplicata();
        t.txdocto = QStringLiteral("V%1").arg(++n);
        t.txvalor = c.valor;
        t.txdesc_2 = c.desconto;
        t.txcustodia = c.custodia;
        t.txmora = c.mora;
        const QVariantMap d = titulo(SalvaTitulo(strConn(), t, op_, 1, hoje()).digitacao_id);
        EXPECT_DOUBLE_EQ(d["valor"].toDouble(), c.gValor) << c.valor;
        EXPECT_DOUBLE_EQ(d["desconto"].toDouble(), c.gDesconto) << c.desconto;
        EXPECT_DOUBLE_EQ(d["custodia"].toDouble(), c.gCustodia) << c.custodia;
        EXPECT_DOUBLE_EQ(d["mora"].toDouble(), c.gMora) << c.mora;
    }
}

// Amounts, the rate and dates that the columns cannot hold are refused before anything is
// written, with a message naming the field; what the columns hold goes through.
TEST_F(SalvaTituloTest, ValuesTheColumnsCannotHoldAreRefusedByName) {
    const struct {
        QString TituloDigitado::*campo;
        const char* texto;
        const char* nome;  // empty: accepted
    } casos[] = {
        {&TituloDigitado::txvalor, "9999999999999999", "Valor"},
        {&TituloDigitado::txvalor, "1e300", "Valor"},
        {&TituloDigitado::txvalor, "abc", "Valor"},
        {&TituloDigitado::txvalor, "R$ 12,34abc", "Valor"},
        {&TituloDigitado::txvalor, "100.000.000.000,00", "Valor"},
        {&TituloDigitado::txvalor, "99.999.999.999,99", ""},
        {&TituloDigitado::txdesc_2, "ABC", "Desc ($)"},
        // Within the column but negative: refused as an impossible discount.
        {&TituloDigitado::txdesc_2, "-99.999.999.999,9999", "Desc ($)"},
        {&TituloDigitado::txdesc_2, "-100000000000", "Desc ($)"},
        {&TituloDigitado::txcustodia, "1e300", "Custodia ($)"},
        {&TituloDigitado::txcustodia, "", ""},
        {&TituloDigitado::txmora, "1e300", "Mora %"},
        {&TituloDigitado::txmora, "x", "Mora %"},
        {&TituloDigitado::txmora, "99999999", ""},
        {&TituloDigitado::txemissao, "31/02/2025", "Emissão"},
        {&TituloDigitado::txemissao, "29/02/2024", ""},
        {&TituloDigitado::txvencimento, "31/02/2025", "Vencimento"},
        // Figures no title can have.
        {&TituloDigitado::txvalor, "-10,00", "Valor"},
        {&TituloDigitado::txvalor, "R$ 0,00", "Valor"},
        {&TituloDigitado::txvalor, "0,01", ""},
        {&TituloDigitado::txdesc_2, "-0,01", "Desc ($)"},
        {&TituloDigitado::txdesc_2, "1.234,57", "Desc ($)"},
        {&TituloDigitado::txdesc_2, "1.234,56", ""},
        {&TituloDigitado::txmora, "-0,5", "Mora %"},
        {&TituloDigitado::txmora, "0", ""},
        {&TituloDigitado::txvencimento, "31/12/1899", "Vencimento"},
        {&TituloDigitado::txvencimento, "01/01/1900", ""},
        {&TituloDigitado::txemissao, "01/01/1899", "Emissão"},
        {&TituloDigitado::txemissao, "01/01/1900", ""},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.texto);
        TituloDigitado t = duplicata();
        t.txdocto = QStringLiteral("R%1").arg(++n);
        t.*c.campo = QString::fromUtf8(c.texto);
        const int antes = contagem("digitacao");
        const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
        if (*c.nome) {
            EXPECT_FALSE(s.gravou);
            EXPECT_TRUE(s.recusa.contains(QString::fromUtf8(c.nome))) << s.recusa.toStdString();
            EXPECT_TRUE(s.recusa.contains(QString::fromUtf8(c.texto))) << s.recusa.toStdString();
            EXPECT_EQ(contagem("digitacao"), antes);
            EXPECT_EQ(t.*c.campo, QString::fromUtf8(c.texto));
        } else {
            EXPECT_TRUE(s.gravou) << s.recusa.toStdString();
            EXPECT_TRUE(s.recusa.isEmpty());
            EXPECT_EQ(contagem("digitacao"), antes + 1);
        }
    }
}

// The refusals of impossible figures, word for word; a cheque's issue date is not stored,
// so it is not checked.
TEST(LimitesTituloTest, EachMessageNamesItsField) {
    const struct {
        const char *valor, *desconto, *mora, *vencimento, *emissao, *mensagem;
    } casos[] = {
        {"-10,00", "", "", "", "", "O valor de Valor deve ser maior que zero: \"-10,00\"."},
        {"100", "-1", "", "", "", "O valor de Desc ($) não pode ser negativo: \"-1\"."},
        {"100", "100,01", "", "", "", "O valor de Desc ($) não pode ser maior que o Valor: \"100,01\"."},
        {"100", "", "-2", "", "", "O valor de Mora % não pode ser negativo: \"-2\"."},
        {"100", "", "", "31/12/1899", "", "A data de Vencimento não pode ser anterior a 1900: \"31/12/1899\"."},
        {"100", "", "", "", "05/05/1800", "A data de Emissão não pode ser anterior a 1900: \"05/05/1800\"."},
        {"100", "100", "0", "01/01/1900", "01/01/1900", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConfereLimitesTitulo(QString::fromUtf8(c.valor), QString::fromUtf8(c.desconto),
                                       QString::fromUtf8(c.mora), QString::fromUtf8(c.vencimento),
                                       QString::fromUtf8(c.emissao)),
                  QString::fromUtf8(c.mensagem));
    TituloDigitado cheque;
    cheque.txvalor = "100";
    cheque.txvencimento = "10/04/2026";
    cheque.esp = 1;
    cheque.txemissao = "01/01/1899";
    EXPECT_EQ(ConfereValoresTitulo(cheque), QString());
}

TEST_F(SalvaTituloTest, OrderNumbersAndPostalCodesAsNumbers) {
    const struct {
        const char *ordem, *documento, *cep;
        int sequecial;
        qint64 cepGravado;
    } casos[] = {
        {"12", "12345678901", "01310100", 12, 1310100},
        {"", "12345678902", "", 0, 0},
        {"0", "12345678903", "13010111", 0, 13010111},
    };
    for (const auto& c : casos) {
        TituloDigitado t = duplicata();
        t.txdocto = QString::fromLatin1(c.documento);
        t.txordem = c.ordem;
        t.txcnpj_cpf = c.documento;
        t.txcep = c.cep;
        const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
        EXPECT_EQ(titulo(s.digitacao_id)["sequecial"].toInt(), c.sequecial) << c.ordem;
        const qint64 guardado = QStringLiteral("1%1").arg(QLatin1String(c.documento)).toLongLong();
        EXPECT_EQ(valor("SELECT cep FROM sacados WHERE cnpj_cpf = ?", {guardado}).toLongLong(), c.cepGravado) << c.cep;
    }
}

// A name of blanks passes the length rule but is no name: the drawee is refused, and the
// title with it, a new drawee or a known one alike.
TEST_F(SalvaTituloTest, ADraweeWithoutANameIsRefusedAndTheTitleWithIt) {
    for (const char* documento : {"11444777000161", "13579246000101"}) {
        SCOPED_TRACE(documento);
        const qint64 titulos = contagem("digitacao"), checagens = contagem("checagem"), sacados = contagem("sacados");
        TituloDigitado t = duplicata();
        t.txcnpj_cpf = QString::fromLatin1(documento);
        t.txsacado = "   ";
        const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
        EXPECT_FALSE(s.gravou);
        EXPECT_EQ(s.recusa, kSacadoEmBranco);
        EXPECT_EQ(s.digitacao_id, 0);
        EXPECT_EQ(contagem("digitacao"), titulos);
        EXPECT_EQ(contagem("checagem"), checagens);
        EXPECT_EQ(contagem("sacados"), sacados);
        EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE sacados_id = 1").toString(), "MERCADO DELTA LTDA");
    }
}

TEST_F(SalvaTituloTest, AKnownDraweeIsUpdatedAndKeepsItsFirstOperation) {
    const qint64 antes = contagem("sacados");
    TituloDigitado t = duplicata();
    t.txcnpj_cpf = "13579246000101";  // MERCADO DELTA LTDA
    t.txsacado = "MERCADO DELTA NOVO";
    t.txendereco_cob = "RUA AUGUSTA, 1300";
    t.txcep = "01305001";
    t.txuf = "RJ";
    t.txbairro = "JARDINS";
    t.txpraca_pagto = "RIO";
    t.txTelefone = "(11) 1111-2222";
    t.txnome_pessoa = "ANA";
    const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
    EXPECT_FALSE(s.sacadoNovo);
    EXPECT_EQ(contagem("sacados"), antes);
    const QVariantMap sac = linha("SELECT * FROM sacados WHERE sacados_id = ?", {1});
    EXPECT_EQ(sac["sacado"].toString(), "MERCADO DELTA NOVO");
    EXPECT_EQ(sac["endereco_cob"].toString(), "RUA AUGUSTA, 1300");
    EXPECT_EQ(sac["cep"].toLongLong(), 1305001);
    EXPECT_EQ(sac["uf"].toString(), "RJ");
    EXPECT_EQ(sac["bairro"].toString(), "JARDINS");
    EXPECT_EQ(sac["praca_pagto"].toString(), "RIO");
    EXPECT_EQ(sac["telefone_contato"].toString(), "(11) 1111-2222");
    EXPECT_EQ(sac["contato"].toString(), "ANA");
    EXPECT_EQ(sac["primeira_op"].toDate(), QDate(2026, 1, 20));
    EXPECT_EQ(sac["ultima_op"].toDate(), hoje());
    EXPECT_EQ(sac["telefone"].toString(), "(11) 3255-5000");
    EXPECT_EQ(titulo(s.digitacao_id)["cnpj_cpf"].toLongLong(), kDelta);
}

TEST_F(SalvaTituloTest, AnIncompleteTitleWritesNothing) {
    const struct {
        QString TituloDigitado::*campo;
        const char* texto;
    } casos[] = {
        {&TituloDigitado::txsacado, "X"},
        {&TituloDigitado::txcnpj_cpf, "1"},
        {&TituloDigitado::txcnpj_cpf, "1144477700016A"},
        {&TituloDigitado::txcnpj_cpf, "114447770001610"},
        {&TituloDigitado::txdocto, "1"},
        {&TituloDigitado::txvencimento, ""},
        {&TituloDigitado::txvalor, "5"},
    };
    const qint64 sacados = contagem("sacados");
    for (const auto& c : casos) {
        TituloDigitado t = duplicata();
        t.*(c.campo) = c.texto;
        const TituloDigitado antes = t;
        EXPECT_FALSE(SalvaTitulo(strConn(), t, op_, 1, hoje()).gravou) << c.texto;
        EXPECT_FALSE(TituloCompleto(antes)) << c.texto;
    }
    EXPECT_TRUE(TituloCompleto(duplicata()));
    EXPECT_EQ(contagem("digitacao"), 0);
    EXPECT_EQ(contagem("checagem"), 0);
    EXPECT_EQ(contagem("sacados"), sacados);
}

TEST_F(SalvaTituloTest, AFailingStatementLeavesNoRowBehind) {
    const qint64 sacados = contagem("sacados");
    TituloDigitado t = duplicata();
    t.txuf = "SPX";  // longer than the column: the drawee's insert fails last
    EXPECT_THROW(SalvaTitulo(strConn(), t, op_, 1, hoje()), db::Erro);
    EXPECT_EQ(contagem("digitacao"), 0);
    EXPECT_EQ(contagem("checagem"), 0);
    EXPECT_EQ(contagem("sacados"), sacados);

    t = duplicata();
    t.txCNAB_obs = QString(256, QChar('x'));  // longer than the column: the title's own insert fails
    EXPECT_THROW(SalvaTitulo(strConn(), t, op_, 1, hoje()), db::Erro);
    EXPECT_EQ(contagem("digitacao"), 0);

    // The connection is usable again afterwards.
    t = duplicata();
    EXPECT_TRUE(SalvaTitulo(strConn(), t, op_, 1, hoje()).gravou);
    EXPECT_EQ(contagem("digitacao"), 1);
}

TEST_F(SalvaTituloTest, TheCmc7LineIsStoredWithoutItsMarks) {
    const struct {
        const char *linha, *gravada;
    } casos[] = {
        {"<34112340<0180012345>123456789012:", "341123400180012345123456789012:"},
        {"çÇ<>,.;:", "Ç;:"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(LimpaCMC7(QString::fromUtf8(c.linha)), QString::fromUtf8(c.gravada));
}

TEST_F(SalvaTituloTest, TheNextTitleKeepsTheSharedFields) {
    const struct {
        const char *ordem, *proxima;
    } ordens[] = {{"12", "13"}, {"0", "0"}, {"", ""}, {"1", "2"}};
    for (const auto& o : ordens) {
        TituloDigitado t = duplicata();
        t.txordem = o.ordem;
        t.esp = 1;
        t.txbanco = "341";
        t.txdesc_2 = "5";
        t.lbCMC7 = "<341";
        PreparaProximoTitulo(t);
        EXPECT_EQ(t.txordem, o.proxima) << o.ordem;
        for (const QString* limpo : {&t.txdocto, &t.txvalor, &t.txdesc_2, &t.txsacado, &t.txendereco_cob,
                                     &t.txpraca_pagto, &t.txuf, &t.lbCMC7})
            EXPECT_TRUE(limpo->isEmpty());
        EXPECT_EQ(t.txcustodia, "R$ 0,00");
        // Kept for the next title.
        EXPECT_EQ(t.esp, 1);
        EXPECT_EQ(t.txbanco, "341");
        EXPECT_EQ(t.txvencimento, "10/04/2026");
        EXPECT_EQ(t.txemissao, "02/03/2026");
        EXPECT_EQ(t.txmora, "1,5");
        EXPECT_EQ(t.txcnpj_cpf, kCnpjNovo);
        EXPECT_EQ(t.txcep, "01310100");
        EXPECT_EQ(t.txbairro, "BELA VISTA");
        EXPECT_EQ(t.txTelefone, "(11) 5555-0000");
        EXPECT_EQ(t.txnome_pessoa, "PEDRO");
        EXPECT_EQ(t.txCNAB_obs, "NAO PROTESTAR");
        EXPECT_EQ(t.txobservacao, "ENTREGA D'AGUA");
    }
}

// The title-entry window was loaded while the operation was open; another workstation
// closed it (or deleted it) since: the title is refused and nothing is written, so no
// open title sits in a closed operation outside its postings.
TEST_F(SalvaTituloTest, OperacaoFechadaOuExcluidaNoutraEstacaoRecusaOTitulo) {
    const struct {
        const char* nome;
        const char* instrucao;
    } casos[] = {
        {"fechada", "UPDATE operacao SET situacao = 1 WHERE operacao_id = ?"},
        {"excluida", "DELETE FROM operacao WHERE operacao_id = ?"},
    };
    EstacaoTeste outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 op = criaOperacao(1, {{1, QDate(2026, 4, 10), 1234.56, 0}}, 1234.56);
        TituloDigitado t = duplicata();
        ASSERT_TRUE(SalvaTitulo(strConn(), t, op, 1, hoje()).gravou);
        outra.executa([&] { db::executar(strConn(), QString::fromLatin1(c.instrucao), {op}); });
        const qint64 titulos = contagem("digitacao"), checagens = contagem("checagem"), sacados = contagem("sacados");

        TituloDigitado novo = duplicata();
        novo.txdocto = "NF124";
        novo.txcnpj_cpf = "12345678909";
        const TituloSalvo s = SalvaTitulo(strConn(), novo, op, 1, hoje());
        EXPECT_TRUE(s.operacaoFechada);
        EXPECT_FALSE(s.gravou);
        EXPECT_EQ(contagem("digitacao"), titulos);
        EXPECT_EQ(contagem("checagem"), checagens);
        EXPECT_EQ(contagem("sacados"), sacados);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE docto = 'NF124'").toInt(), 0);
    }
}

// The client deleted on another workstation (it had no open title yet) after this
// window loaded the operation: the title is refused, so no open title is left to a
// client that no longer exists. A title saved first keeps the client: its deletion
// counts open titles under the lock this save shares.
TEST_F(SalvaTituloTest, ClienteExcluidoNoutraEstacaoRecusaOTitulo) {
    constexpr qint64 kCliente = 77;
    executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, 'CLIENTE SEM TÍTULOS', 198765432100)", {kCliente});
    const qint64 op = criaOperacao(kCliente, {{1, QDate(2026, 4, 10), 100, 0}}, 100);
    EstacaoTeste outra;
    outra.executa([&] { db::executar(strConn(), "DELETE FROM clientes WHERE cli_id = ?", {kCliente}); });
    const qint64 titulos = contagem("digitacao"), checagens = contagem("checagem"), sacados = contagem("sacados");

    TituloDigitado t = duplicata();
    const TituloSalvo s = SalvaTitulo(strConn(), t, op, kCliente, hoje());
    EXPECT_FALSE(s.gravou);
    EXPECT_EQ(s.recusa, kClienteExcluidoTitulo);
    EXPECT_EQ(contagem("digitacao"), titulos);
    EXPECT_EQ(contagem("checagem"), checagens);
    EXPECT_EQ(contagem("sacados"), sacados);
}

}  // namespace

namespace {

TEST_F(SalvaTituloTest, AnIncompleteTitleNamesOnlyTheBoxesLeftEmpty) {
    using Campo = QString TituloDigitado::*;
    const struct {
        QList<std::pair<Campo, const char*>> mudados;
        const char* mensagem;
    } casos[] = {
        {{}, ""},
        {{{&TituloDigitado::txsacado, ""}}, "O título não foi salvo: preencha Sacado."},
        {{{&TituloDigitado::txvalor, ""}, {&TituloDigitado::txsacado, "X"}},
         "O título não foi salvo: preencha Valor e Sacado."},
        {{{&TituloDigitado::txcnpj_cpf, "1144477700016A"}}, "O título não foi salvo: preencha CNPJ/CPF."},
        {{{&TituloDigitado::txcnpj_cpf, "114447770001610"}, {&TituloDigitado::txdocto, "1"}},
         "O título não foi salvo: preencha Número Doc e CNPJ/CPF."},
        {{{&TituloDigitado::txvalor, ""},
          {&TituloDigitado::txvencimento, ""},
          {&TituloDigitado::txdocto, ""},
          {&TituloDigitado::txcnpj_cpf, ""},
          {&TituloDigitado::txsacado, ""}},
         "O título não foi salvo: preencha Valor, Vencimento, Número Doc, CNPJ/CPF e Sacado."},
    };
    for (const auto& c : casos) {
        TituloDigitado t = duplicata();
        for (const auto& [campo, texto] : c.mudados) t.*campo = QString::fromUtf8(texto);
        EXPECT_EQ(MensagemTituloIncompleto(t), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(TituloCompleto(t), c.mudados.isEmpty());
    }
}

// Boxes holding MERCADO DELTA's record, loaded for its document, under PADARIA EPSILON's.
TEST_F(SalvaTituloTest, BoxesLoadedForAnotherDocumentAreNeverWrittenOntoADrawee) {
    const QString sacadoEpsilon =
        "SELECT CONCAT_WS('|', sacado, endereco_cob, bairro, praca_pagto, uf, cep, contato, telefone_contato) "
        "FROM sacados WHERE cnpj_cpf = 124681357000140";
    const QString epsilon = valor(sacadoEpsilon).toString();
    const struct {
        const char* carregadoDe;
        bool grava;
    } casos[] = {{"13579246000101", false}, {"", true}, {"24681357000140", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.carregadoDe);
        TituloDigitado t = duplicata();
        t.txcnpj_cpf = "24681357000140";
        t.txsacado = "MERCADO DELTA LTDA";
        t.txendereco_cob = "RUA AUGUSTA, 1200";
        t.sacadoCarregadoDe = QString::fromLatin1(c.carregadoDe);
        const TituloSalvo s = SalvaTitulo(strConn(), t, op_, 1, hoje());
        EXPECT_EQ(s.gravou, c.grava);
        EXPECT_EQ(s.recusa, c.grava ? QString() : kSacadoDeOutroDocumento);
        if (!c.grava) {
            EXPECT_EQ(contagem("digitacao"), 0);
            EXPECT_EQ(valor(sacadoEpsilon).toString(), epsilon);
        }
    }
}

}  // namespace
