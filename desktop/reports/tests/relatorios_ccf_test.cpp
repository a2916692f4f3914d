// The registry match reports against a small registry loaded from db/ccf.sql into a database
// of the suite's own: roots, branches and check digits, entries without their reason or
// command type, documents looked up once, an empty report, the key settings, a failing
// connection, and both pages byte for byte against pages written by hand.
#include "relatorios_ccf.h"
#include "ouro_teste.h"

#include "abridor_falso.h"
#include "banco.h"
#include "estado.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "registro.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Runs the reports against two databases, the one BancoTeste makes for the suite and a registry of
// its own named after it with "_ccf" added. Both last for the whole suite, while folders, prompter
// and opener are members and so start afresh in each test.
class RelatoriosCcf : public BancoTeste {
public:
    // The base goes first because its connection string and database name are used here. With no
    // connection string the registry isn't created and s_ccf stays empty, which SetUp asserts
    // against.
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (strConn().isEmpty()) return;
        s_ccf = nomeBanco() + QStringLiteral("_ccf");
        criarBanco(servidor(), s_ccf, {QStringLiteral("db/ccf.sql")});
    }
    // Connections are closed before the database is dropped, so that none is left open on it. The
    // base is torn down last because servidor() is still needed here.
    static void TearDownTestSuite() {
        db::fecharConexoes();
        if (!s_ccf.isEmpty()) apagarBanco(servidor(), s_ccf);
        s_ccf.clear();
        BancoTeste::TearDownTestSuite();
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        ASSERT_FALSE(s_ccf.isEmpty());
        ASSERT_TRUE(pastas_.valida());
        const QString destino = pastas_.caminho("programa/relatorios/HTML");
        ASSERT_TRUE(QDir().mkpath(destino));
        // QFile::copy returns false when the target already exists, so this also relies on the
        // folder being new for the test.
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + "/Rel_ccf.htm", destino + "/Rel_ccf.htm"));
        // The reports take no connection argument, so they are steered through these globals. The
        // qualified name is needed because the inherited strConn() hides the variable inside the
        // class.
        quelvar::strConn = strConn();
        quelvar::strConnCCF = servidor().stringConexao(s_ccf);
        IDR_EMPRESA = QString::fromUtf8("Fomento São José & Cia");
        // The databases outlive a single test, so rows left by the one before are removed from
        // both.
        for (const char* t : {"digitacao", "operacao", "clientes", "sacados"})
            db::executarComando(strConn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        for (const char* t : {"ccf", "motivo", "tipo_comando"})
            db::executarComando(strConnCCF, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    void TearDown() override {
        IDR_EMPRESA.clear();
        quelvar::strConnCCF.clear();
        quelvar::strConn.clear();
    }

    qint64 cliente(const char* nome, qint64 doc) {
        db::executarComando(strConn(), "INSERT INTO clientes (nome, cpf_cnpj) VALUES (?, ?)",
                            {QString::fromUtf8(nome), doc});
        return db::ultimoId(strConn());
    }
    void sacado(const char* nome, qint64 doc) {
        db::executarComando(strConn(), "INSERT INTO sacados (cnpj_cpf, sacado) VALUES (?, ?)",
                            {doc, QString::fromUtf8(nome)});
    }
    // `sacado` is the drawee's document, not a row id; `baixado` is 0 for an open title and 1 for
    // a settled one.
    void titulo(qint64 cli, qint64 sacado, int baixado) {
        db::executarComando(strConn(),
                            "INSERT INTO digitacao (esp, valor, vencimento, baixado, cnpj_cpf, operacao_id, cli_id) "
                            "VALUES (2, 100, '2026-03-10', ?, ?, 1, ?)",
                            {baixado, sacado, cli});
    }
    // An entry enciphered as the registry stores it, under the built-in keys.
    void entrada(const char* nome, const char* raiz, QVariant cnpjdv, const char* banco, const char* agencia,
                 int motivo, int tipo, int ocor, QVariant ult) {
        // AES_ENCRYPT returns raw bytes, which HEX turns into text. Name and root are enciphered
        // under different keys, each bound right after its value, while the check digits go in
        // plain.
        db::executarComando(
            strConnCCF,
            "INSERT INTO ccf (nome, cpfcnpj, cnpjdv, c2, c3, tipo_comando, c6, c7, c8) VALUES "
            "(HEX(AES_ENCRYPT(?, ?)), HEX(AES_ENCRYPT(?, ?)), ?, ?, ?, ?, ?, ?, ?)",
            {QString::fromUtf8(nome), ccf_relatorio::kPadraoChaveNome, QString::fromLatin1(raiz),
             ccf_relatorio::kPadraoChaveDocumento, cnpjdv, QString::fromLatin1(banco), QString::fromLatin1(agencia),
             motivo, tipo, ocor, ult});
    }
    // Clients ALFA (two of one CNPJ), BETA (a CPF), GAMA (settled titles only) and one
    // without a document; drawees DELTA (in the registry) and ZETA (not).
    void dados() {
        // Documents carry a 1 in front of the 14 digits of a CNPJ or the 11 of a CPF, so leading
        // zeros would survive in a number. The registry root keeps that 1: 111222333000181 gives
        // 111222333, and 112345678905 gives 1123456789.
        const qint64 alfa = cliente("ALFA COMERCIO LTDA", 111222333000181LL);
        const qint64 filial = cliente("ALFA FILIAL", 111222333000181LL);
        const qint64 beta = cliente("BETA DA SILVA", 112345678905LL);
        const qint64 gama = cliente("GAMA SA", 198765432000110LL);
        const qint64 semDoc = cliente("SEM DOCUMENTO", 0);
        sacado("MERCADO DELTA", 198765432000110LL);
        sacado("ZETA", 101234567890LL);
        titulo(alfa, 198765432000110LL, 0);
        titulo(filial, 101234567890LL, 0);
        titulo(beta, 198765432000110LL, 0);
        // GAMA's one title is settled, yet its document is also MERCADO DELTA's. The last entry
        // below therefore has a root that belongs to a drawee with open titles and to a client
        // with none.
        titulo(gama, 101234567890LL, 1);
        titulo(semDoc, 101234567890LL, 0);

        db::executarComando(strConnCCF, "INSERT INTO motivo (numero_motivo, motivo) VALUES (12, ?)",
                            {QString::fromUtf8("Cheque sem fundos - 2ª apresentação")});
        db::executarComando(strConnCCF, "INSERT INTO tipo_comando (tipo_comando_id, linea) VALUES (1, ?), (2, ?)",
                            {QString::fromUtf8("Inclusão"), QString::fromUtf8("Reinclusão")});
        const QVariant nulo(QMetaType(QMetaType::QString));
        entrada("ALFA COMERCIO LTDA", "111222333", 199, "341", "0123", 12, 1, 3, "20240115");
        // No reason row: listed with the reason empty; no date: empty.
        entrada("SOUZA & FILHOS", "111222333", 20245, "001", "4567", 99, 1, 1, nulo);
        // No command type row: not listed.
        entrada("NAO LISTADO", "111222333", 199, "999", "9999", 12, 7, 9, "20200101");
        entrada("JOSÉ BETA", "1123456789", 5, "237", "0001", 12, 2, 1, "20231130");
        entrada("GAMA SA", "198765432", 110, "104", "0002", 12, 1, 2, "20220101");
    }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }

    // Empty means that no registry database was created, so there is none to drop.
    static QString s_ccf;
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

QString RelatoriosCcf::s_ccf;

}  // namespace

TEST_F(RelatoriosCcf, RootsAndCheckDigits) {
    // The length decides: 15 characters give the first nine, 12 give the first ten, and the
    // lengths 10, 1 and 16 tried here give an empty root.
    const struct {
        const char* documento;
        const char* raiz;
    } raizes[] = {{"111222333000181", "111222333"}, {"112345678905", "1123456789"}, {"1123456789", ""},
                  {"0", ""}, {"1112223330001811", ""}};
    for (const auto& r : raizes) EXPECT_EQ(RaizCCF(QLatin1String(r.documento)), QLatin1String(r.raiz)) << r.documento;
    // The root is cut to its last eight characters for a CNPJ or nine for a CPF, which drops the
    // leading 1. Check digits are padded with zeros to six or two places: 199 becomes 000199 and
    // prints 0001-99, and for a CPF 1234 keeps just 34.
    const struct {
        bool cnpj;
        const char* raiz;
        QVariant cnpjdv;
        const char* esperado;
    } docs[] = {
        {true, "111222333", 199, "11.222.333/0001-99"},
        {true, "111222333", 1020245, "11.222.333/0202-45"},  // only the last six digits
        {true, "111222333", QVariant(), "11.222.333/0000-00"},
        {false, "1123456789", 5, "123.456.789-05"},
        {false, "1123456789", 1234, "123.456.789-34"},
        {false, "1234", 7, "   .  1.234-07"},  // a short root: blanks in front
    };
    for (const auto& d : docs)
        EXPECT_EQ(DocumentoEntradaCCF(d.cnpj, QLatin1String(d.raiz), d.cnpjdv), QLatin1String(d.esperado))
            << d.raiz << " " << d.cnpjdv.toString().toStdString();
}

TEST_F(RelatoriosCcf, ClientsReportMatchesTheGoldenPage) {
    dados();
    ImprimeRelatorioCCF(QuemCCF::Clientes);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("ccf_clientes.htm"));
    // A fatal assertion, since the next line indexes the list.
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosCcf, DraweesReportMatchesTheGoldenPage) {
    dados();
    ImprimeRelatorioCCF(QuemCCF::Sacados);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("ccf_sacados.htm"));
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosCcf, NoOpenTitleGivesTheHeadAlone) {
    dados();
    // With each title settled there is no document left to look up, but the page is still written
    // and opened.
    db::executarComando(strConn(), "UPDATE digitacao SET baixado = 1");
    ImprimeRelatorioCCF(QuemCCF::Clientes);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("ccf_clientes_vazio.htm"));
    // Both reports write to the same path, so the first page has to be compared before this call
    // replaces it.
    ImprimeRelatorioCCF(QuemCCF::Sacados);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("ccf_sacados_vazio.htm"));
    EXPECT_EQ(abridor_.abertos.size(), 2);
}

TEST_F(RelatoriosCcf, AChangedKeySettingFindsNothing) {
    dados();
    // One key is changed at a time. A wrong document key leaves no root matching, hence the empty
    // page; a wrong name key affects the deciphered names alone.
    for (const char* valor : {"CCFChaveDocumento", "CCFChaveNome"}) {
        SCOPED_TRACE(valor);
        SaveString(HKEY_CURRENT_USER, ccf_relatorio::kChaveRegistro, QLatin1String(valor), "outra chave 123");
        const ChavesCCF chaves = LeChavesCCF();
        EXPECT_TRUE(chaves.nome != ccf_relatorio::kPadraoChaveNome ||
                    chaves.documento != ccf_relatorio::kPadraoChaveDocumento);
        ImprimeRelatorioCCF(QuemCCF::Clientes);
        const QByteArray lido = LeBytes(relatorio());
        if (QLatin1String(valor) == QLatin1String("CCFChaveDocumento")) {
            EXPECT_EQ(lido, Ouro("ccf_clientes_vazio.htm"));
        } else {
            // The roots still match; the names no longer decipher and print empty.
            EXPECT_TRUE(lido.contains("<tr><td></td><td>11.222.333/0001-99</td>"));
            EXPECT_FALSE(lido.contains("ALFA COMERCIO LTDA</td>"));
        }
        // Cleared so that the next pass changes just its own key, and so that both settings are
        // empty for the checks after the loop.
        SaveString(HKEY_CURRENT_USER, ccf_relatorio::kChaveRegistro, QLatin1String(valor), "");
    }
    // An empty setting is the built-in key.
    EXPECT_EQ(LeChavesCCF().documento, ccf_relatorio::kPadraoChaveDocumento);
    EXPECT_EQ(LeChavesCCF().nome, ccf_relatorio::kPadraoChaveNome);
}

TEST_F(RelatoriosCcf, AFailedConnectionOrQueryIsShownAndWritesNothing) {
    dados();
    // The server is the same but the database name doesn't exist, so it is the connection that
    // fails, before any query.
    quelvar::strConnCCF = servidor().stringConexao(QStringLiteral("nao_existe_ccf"));
    ImprimeRelatorioCCF(QuemCCF::Clientes);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_FALSE(prompter_.mensagens[0].texto.contains(ccf_relatorio::kPadraoChaveDocumento));
    EXPECT_FALSE(QFile::exists(relatorio()));
    EXPECT_TRUE(abridor_.abertos.isEmpty());

    // A registry without its tables: the query fails, and neither key is in the message.
    quelvar::strConnCCF = servidor().stringConexao(nomeBanco());
    // Dropped so that the count of one below belongs to the second failure.
    prompter_.mensagens.clear();
    ImprimeRelatorioCCF(QuemCCF::Sacados);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_FALSE(prompter_.mensagens[0].texto.contains(ccf_relatorio::kPadraoChaveDocumento));
    EXPECT_FALSE(prompter_.mensagens[0].texto.contains(ccf_relatorio::kPadraoChaveNome));
    EXPECT_FALSE(QFile::exists(relatorio()));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}
