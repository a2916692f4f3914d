/*
 * Checks how a CCF service's answer text becomes table rows and an information text, first on
 * plain strings and then over HTTP against a fake server. The CcfResposta cases call the parsing
 * functions and the column table directly. The CcfConsulta cases register answers for the two
 * paths, run CCFlookup, then compare the rows, tx_result and the requests recorded. Answers must
 * be registered before the lookup, and recorded requests add up within a test, so expected counts
 * cover the lookups made so far.
 */
#include "consulta_ccf.h"

#include "pastas_teste.h"
#include "qt_gtest.h"
#include "registro.h"
#include "servidor_http_falso.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PastasTeste;
using quelvar::teste::RespostaFalsa;
using quelvar::teste::ServidorHttpFalso;

namespace {

using Celulas = std::array<QString, 7>;

QList<Celulas> celulas(const QList<LinhaCCF>& linhas) {
    QList<Celulas> r;
    for (const LinhaCCF& l : linhas) r.append(l.celulas);
    return r;
}

// Quotes around the cells make empty ones and trailing blanks visible in a failure message.
std::string mostrar(const QList<Celulas>& linhas) {
    std::string s;
    for (const Celulas& l : linhas) {
        s += "[";
        for (const QString& c : l) s += "\"" + c.toStdString() + "\" ";
        s += "]\n";
    }
    return s;
}

// An entry of the registry: fields 0 to 9 split by "#".
QString entrada(const QString& banco, const QString& agencia, const QString& nome, const QString& qtd,
                const QString& data, const QString& motivo, const QString& tipo) {
    // The "x" and "y" fill positions 3 and 5, which appear in none of the expected rows, so
    // reading a neighbouring index would show up. The closing "/" is left to the caller, who may
    // first append extra fields.
    return QStringList{"E", banco, agencia, "x", nome, "y", qtd, data, motivo, tipo}.join(u'#');
}

ConfigCCF configPara(const QString& servidor) {
    ConfigCCF c;
    c.servidor = servidor;
    c.tempoConexaoMs = 2000;
    c.tempoTotalMs = 10000;
    return c;
}

}  // namespace

TEST(CcfResposta, RegistrosDaResposta) {
    const QString nome40 = QStringLiteral("JOSE DA SILVA PEREIRA DOS SANTOS NETO XY");
    // The cut at 30 characters shows only with a longer name, so a shortened literal must stop the
    // test here.
    ASSERT_EQ(nome40.size(), 40);
    const struct {
        const char* nome;
        QString resposta;
        // Cells follow the screen's order, not the order received: name, bank, branch, reason,
        // kind, count and date come from fields 4, 1, 2, 8, 9, 6 and 7.
        QList<Celulas> esperado;
    } casos[] = {
        {"one notice ended by /", "  NADA CONSTA  /", {{"NADA CONSTA", "", "", "", "", "", ""}}},
        {"two notices show the first twice",
         "PRIMEIRO/SEGUNDO/",
         {{"PRIMEIRO", "", "", "", "", "", ""}, {"PRIMEIRO", "", "", "", "", "", ""}}},
        {"no / gives no row", "SEM REGISTRO", {}},
        {"empty answer", "", {}},
        {"text after the last / is not read", "AVISO/resto#a#b#c#d#e#f#g#h#i", {{"AVISO", "", "", "", "", "", ""}}},
        {"empty records are notices", "//", {{"", "", "", "", "", "", ""}, {"", "", "", "", "", "", ""}}},
        {"three fields are a notice", "a#b#c/", {{"a#b#c", "", "", "", "", "", ""}}},
        {"entry: name cut at 30, leading zeros dropped, date turned",
         entrada("341", "0123", nome40, "0003", "20240115", "12", "I") + "/",
         {{nome40.left(30), "341", "0123", "12", "I", "3", "15/01/2024"}}},
        {"more than ten fields is still an entry",
         entrada("1", "2", "ANA", "10", "19991231", "M", "T") + "#extra#mais/",
         {{"ANA", "1", "2", "M", "T", "10", "31/12/1999"}}},
        {"four fields: the missing ones empty", "E#237#0001#x/", {{"", "237", "0001", "", "", "", ""}}},
        {"seven fields: no date, no reason, no kind",
         "E#237#0001#x#MARIA#y#007/",
         {{"MARIA", "237", "0001", "", "", "7", ""}}},
        {"not a number and not a date are shown as received",
         entrada("1", "2", "ANA", "N-D", "2024-1-1", "M", "T") + "/",
         {{"ANA", "1", "2", "M", "T", "N-D", "2024-1-1"}}},
        {"an impossible date is shown as received",
         entrada("1", "2", "ANA", "1", "20240230", "M", "T") + "/",
         {{"ANA", "1", "2", "M", "T", "1", "20240230"}}},
        {"a notice after an entry shows the entry's record",
         entrada("1", "2", "ANA", "1", "20240101", "M", "T") + "/AVISO/",
         {{"ANA", "1", "2", "M", "T", "1", "01/01/2024"},
          {entrada("1", "2", "ANA", "1", "20240101", "M", "T"), "", "", "", "", "", ""}}},
    };
    for (const auto& c : casos) {
        // Four fields are the least that make an entry: "a#b#c" stays whole in the first cell,
        // while "E#237#0001#x" fills bank and branch. A notice row is expected to carry the text
        // of the answer's first record, so "PRIMEIRO/SEGUNDO/" gives PRIMEIRO twice.
        const QList<Celulas> obtido = celulas(linhasDaRespostaCCF(c.resposta));
        EXPECT_EQ(obtido, c.esperado) << c.nome << "\n" << mostrar(obtido);
    }
}

TEST(CcfResposta, CelulaPorChaveEColunas) {
    LinhaCCF l;
    for (size_t i = 0; i < l.celulas.size(); ++i) l.celulas[i] = QStringLiteral("c%1").arg(i);
    const auto& colunas = colunasCCF();
    for (size_t i = 0; i < colunas.size(); ++i) {
        // Keys count from 1 and cells from 0, so key "7" reads celulas[6].
        EXPECT_EQ(colunas[i].chave, QString::number(i + 1));
        EXPECT_EQ(l.celula(colunas[i].chave), l.celulas[i]);
    }
    EXPECT_EQ(colunas[0].titulo, "Nome");
    EXPECT_EQ(colunas[5].titulo, "Ocorrências");
    EXPECT_EQ(colunas[6].titulo, "Última Ocorrência");
    // "0" and "8" lie just outside the range, and "01" shows that keys match as text, not as
    // numbers. Qt treats null and empty strings as equal here.
    for (const char* chave : {"0", "8", "", "01", "x"}) EXPECT_EQ(l.celula(chave), QString()) << chave;
}

TEST(CcfResposta, TextoInfoSemBrancosNasPontas) {
    EXPECT_EQ(textoDaRespostaInfo("  Consulta feita\r\nem 01/02  \r\n"), "Consulta feita\r\nem 01/02");
    EXPECT_EQ(textoDaRespostaInfo("   "), QString());
}

// gtest builds a new fixture for each test, so the request list starts empty. A failed ASSERT in
// SetUp keeps the test body from running without its server.
class CcfConsulta : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(servidor_.ativo()) << servidor_.erro().toStdString();
    }
    PastasTeste pastas_;
    ServidorHttpFalso servidor_;
};

TEST_F(CcfConsulta, PreencheLinhasETextoDoServico) {
    // The accents are single Latin-1 bytes, \xC3 for Ã and \xC7 for Ç, which would be spoiled if
    // decoded as UTF-8. The line break after the last "/" must not become a record.
    const QByteArray entradas =
        "E#001#1234#x#JO\xC3O DA CONCEI\xC7\xC3O#y#0002#20230704#12#INC/"
        "E#237#0001#x#EMPRESA #y#15#20191231#13#EXC/\r\n";
    servidor_.responder(ccf::kCaminhoEntradas, entradas);
    servidor_.responder(ccf::kCaminhoInfo, QByteArray("  \r\nConsulta em 14/12/2026: 2 ocorr\xEAncias  \r\n"));

    const ResultadoCCF r = CCFlookup("01234567890", configPara(servidor_.base()));

    // The blank at the end of "EMPRESA " stays: names are cut to length but not trimmed.
    const QList<Celulas> esperado{
        {QStringLiteral("JOÃO DA CONCEIÇÃO"), "001", "1234", "12", "INC", "2", "04/07/2023"},
        {"EMPRESA ", "237", "0001", "13", "EXC", "15", "31/12/2019"},
    };
    EXPECT_EQ(celulas(r.linhas), esperado) << mostrar(celulas(r.linhas));
    EXPECT_EQ(r.tx_result, QStringLiteral("Consulta em 14/12/2026: 2 ocorrências"));
    const auto pedidos = servidor_.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].caminho, ccf::kCaminhoEntradas);
    EXPECT_EQ(pedidos[1].caminho, ccf::kCaminhoInfo);
    for (const auto& p : pedidos) {
        EXPECT_EQ(p.metodo, "GET");
        // The document travels as text, since a number would lose its leading zero.
        EXPECT_EQ(p.valor("cnpj_proc"), "01234567890");
        EXPECT_EQ(p.agente, "Quelvar Planilhamento");
    }
}

TEST_F(CcfConsulta, FormatosDeRespostaDoServico) {
    // The accented letters are characters 28 to 30, right before the cut. They would take six
    // bytes in UTF-8, so the limit has to count decoded characters.
    const QByteArray nome40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ \xC9\xC7\xC3 0123456789";
    const struct {
        const char* nome;
        QByteArray resposta;
        QList<Celulas> esperado;
    } casos[] = {
        {"a notice", "NADA CONSTA PARA O DOCUMENTO/", {{"NADA CONSTA PARA O DOCUMENTO", "", "", "", "", "", ""}}},
        {"two notices", "AVISO 1/AVISO 2/", {{"AVISO 1", "", "", "", "", "", ""}, {"AVISO 1", "", "", "", "", "", ""}}},
        {"no /", "SERVICO EM MANUTENCAO", {}},
        {"long name", "E#1#2#x#" + nome40 + "#y#0#20200101#M#T/",
         {{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ ÉÇÃ"), "1", "2", "M", "T", "0", "01/01/2020"}}},
    };
    for (const auto& c : casos) {
        // The loop relies on a new registration replacing the path's earlier answer.
        servidor_.responder(ccf::kCaminhoEntradas, c.resposta);
        servidor_.responder(ccf::kCaminhoInfo, QByteArray("info"));
        const ResultadoCCF r = CCFlookup("12345678909", configPara(servidor_.base()));
        EXPECT_EQ(celulas(r.linhas), c.esperado) << c.nome << "\n" << mostrar(celulas(r.linhas));
        EXPECT_EQ(r.tx_result, "info") << c.nome;
    }
}

TEST_F(CcfConsulta, RespostaEmPedacosELimiteDeBytes) {
    // 2,000 records of 60 bytes: 120,000 bytes, past the 100,000-byte cap.
    QByteArray longa;
    for (int i = 0; longa.size() < 120000; ++i) {
        QByteArray r = "E#" + QByteArray::number(i).rightJustified(5, '0') + "#0001#x#NOME#y#1#20200101#M#T";
        longa += r.leftJustified(59, ' ') + '/';
    }
    // With a cap of 100,000 bytes, 1,666 whole records fill 99,960 and the next is broken off
    // after 40. Having lost its "/", that one gives no row, and the last row kept is number 01665.
    const qsizetype registrosNoLimite = longa.left(ccf::kLimiteResposta).count('/');
    // Without this, a larger cap would let the test pass with nothing cut.
    ASSERT_LT(registrosNoLimite, longa.count('/'));
    RespostaFalsa emPedacos;
    emPedacos.corpo = longa;
    emPedacos.pedacos = 5;
    emPedacos.pausaMs = 40;
    servidor_.responder(ccf::kCaminhoEntradas, emPedacos);
    RespostaFalsa infoEmPedacos;
    infoEmPedacos.corpo = "primeira parte, segunda parte, terceira parte";
    infoEmPedacos.pedacos = 3;
    infoEmPedacos.pausaMs = 40;
    servidor_.responder(ccf::kCaminhoInfo, infoEmPedacos);

    const ResultadoCCF r = CCFlookup("12345678909", configPara(servidor_.base()));

    // Must be an ASSERT, because first() and last() may not be called on an empty list.
    ASSERT_EQ(r.linhas.size(), registrosNoLimite);
    EXPECT_EQ(r.linhas.first().celula("2"), "00000");
    EXPECT_EQ(r.linhas.last().celula("2"), QString::number(registrosNoLimite - 1).rightJustified(5, u'0'));
    EXPECT_EQ(r.tx_result, "primeira parte, segunda parte, terceira parte");
}

TEST_F(CcfConsulta, DuasConsultasDaoOMesmoResultado) {
    servidor_.responder(ccf::kCaminhoEntradas, QByteArray("AVISO/E#1#2#x#N#y#3#20200101#M#T/"));
    servidor_.responder(ccf::kCaminhoInfo, QByteArray("texto"));
    const ResultadoCCF primeira = CCFlookup("12345678909", configPara(servidor_.base()));
    const ResultadoCCF segunda = CCFlookup("12345678909", configPara(servidor_.base()));
    EXPECT_EQ(primeira.linhas.size(), 2);
    EXPECT_EQ(segunda, primeira);
    // Two requests per lookup: the second lookup asks the service again instead of reusing the
    // first result.
    EXPECT_EQ(servidor_.pedidos().size(), 4);
}

TEST_F(CcfConsulta, ServicoInalcancavelOuComErroDeixaTudoVazio) {
    const QString fechado = QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpFalso::portaFechada());
    const ResultadoCCF semServico = CCFlookup("12345678909", configPara(fechado));
    EXPECT_TRUE(semServico.linhas.isEmpty());
    EXPECT_TRUE(semServico.tx_result.isEmpty());

    // Paths the service does not know answer 404 with a page: no rows from it.
    RespostaFalsa pagina;
    pagina.status = 404;
    // The page holds two "/" characters, so reading it as an answer would give two rows. The
    // status has to be checked before the body is used.
    pagina.corpo = "<html>Not found/</html>";
    servidor_.responder(ccf::kCaminhoEntradas, pagina);
    servidor_.responder(ccf::kCaminhoInfo, pagina);
    const ResultadoCCF comErro = CCFlookup("12345678909", configPara(servidor_.base()));
    EXPECT_TRUE(comErro.linhas.isEmpty());
    EXPECT_TRUE(comErro.tx_result.isEmpty());
    // Both requests come from the second lookup, as the first went to another port. They also show
    // that the information text is still asked for after the entries fail.
    EXPECT_EQ(servidor_.pedidos().size(), 2);
}

TEST_F(CcfConsulta, EnderecoVemDasConfiguracoes) {
    servidor_.responder(ccf::kCaminhoEntradas, QByteArray("AVISO/"));
    servidor_.responder(ccf::kCaminhoInfo, QByteArray("texto"));

    // No address set: no request at all.
    EXPECT_TRUE(configCCF().servidor.isEmpty());
    const ResultadoCCF semEndereco = CCFlookup("12345678909");
    EXPECT_EQ(semEndereco, ResultadoCCF{});
    // An address made of blanks counts as none, so the lookup returns the default result without a
    // request.
    SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, "   ");
    EXPECT_EQ(CCFlookup("12345678909"), ResultadoCCF{});
    EXPECT_TRUE(servidor_.pedidos().isEmpty());

    // The blanks around the address must be trimmed before the request paths are added to it.
    SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, " " + servidor_.base() + " ");
    const ResultadoCCF comEndereco = CCFlookup("12345678909");
    ASSERT_EQ(comEndereco.linhas.size(), 1);
    EXPECT_EQ(comEndereco.linhas[0].celula("1"), "AVISO");
    EXPECT_EQ(comEndereco.tx_result, "texto");
    EXPECT_EQ(servidor_.pedidos().size(), 2);
}
