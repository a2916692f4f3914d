// The data generator (same seed, same bytes; valid documents; names with accents and
// apostrophes) and the plans of the hot statements on the small generated data set: none
// reads titles, cash lines, postings or adjustments whole (access type ALL), except the
// reads listed below that take the whole table by design.
#include "baixa_titulos.h"
#include "banco.h"
#include "busca_titulos.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "exclusao_operacao.h"
#include "fechamento.h"
#include "gerador_dados.h"
#include "planilha_modelo.h"
#include "prompter_roteiro.h"
#include "relogio_fixo.h"
#include "resumo_operacao.h"
#include "risco_titulos.h"
#include "risco_sacado.h"
#include "senha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Splits on raw bytes and keeps empty fields, so a column keeps its number whatever the others
// hold. The newline at the end of the file leaves an empty piece, which is dropped. No escapes are
// undone: a null stays as the two characters \N. An unopened file gives the same empty list as an
// empty one.
QList<QByteArrayList> linhasTsv(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArrayList> r;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty()) r.append(l.split('\t'));
    return r;
}

TEST(GeradorDados, MesmaSementeMesmosBytesDocumentosValidosNomesAcentuados) {
    const PerfilDados p = PerfilMinimo();
    QTemporaryDir a, b;
    // Two runs from one profile into separate directories, compared table by table in the order
    // returned. The directories go away with the test, so all reading of the files has to happen
    // inside it.
    const QList<TabelaGerada> ta = GeraArquivos(p, a.path());
    const QList<TabelaGerada> tb = GeraArquivos(p, b.path());
    ASSERT_EQ(ta.size(), tb.size());
    for (qsizetype i = 0; i < ta.size(); ++i) {
        QFile fa(ta[i].arquivo), fb(tb[i].arquivo);
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fa.readAll() == fb.readAll()) << ta[i].tabela.toStdString();
    }
    QHash<QString, qint64> linhas;
    for (const TabelaGerada& t : ta) linhas[t.tabela] = t.linhas;
    EXPECT_EQ(linhas["clientes"], p.clientes);
    EXPECT_EQ(linhas["sacados"], p.sacados);
    EXPECT_EQ(linhas["operacao"], p.operacoes);
    EXPECT_EQ(linhas["planilhas"], p.operacoes);
    EXPECT_EQ(linhas["digitacao"], p.titulos);
    EXPECT_EQ(linhas["planilha_detalhada"], p.titulos);
    EXPECT_EQ(linhas["acertos"], p.acertos);
    EXPECT_GE(linhas["caixa_nova"], p.linhasCaixa - 1);
    EXPECT_LE(linhas["caixa_nova"], p.linhasCaixa);
    EXPECT_GT(linhas["feriados"], 11 * p.anos);

    // Documents: "1" + a valid CPF or CNPJ, drawees' unique.
    auto confere = [](const QByteArray& guardado) {
        // The leading "1" keeps a document's zeros when the column is read as a number, and is cut
        // off before the check. Eleven digits are taken as a CPF and every other length as a CNPJ:
        // "111222333000181" becomes "11222333000181", 14 digits, and goes to ValidaCNPJ.
        const QString d = QString::fromLatin1(guardado);
        if (!d.startsWith(u'1')) return false;
        const QString digitos = d.mid(1);
        return digitos.size() == 11 ? ValidaCPF(digitos) : ValidaCNPJ(digitos);
    };
    // A set drops repeated documents, so reaching the number of drawees in the profile proves
    // there are none.
    QSet<QByteArray> docs;
    bool acento = false, apostrofo = false;
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("sacados.tsv"))) {
        EXPECT_TRUE(confere(l.value(1))) << l.value(1).toStdString();
        docs.insert(l.value(1));
        const QString nome = QString::fromUtf8(l.value(2));
        // One accented name and one with an apostrophe in the whole file are enough; once set,
        // neither flag goes back to false.
        acento = acento || nome.contains(QRegularExpression(QStringLiteral("[À-ÿ]")));
        apostrofo = apostrofo || nome.contains(u'\'');
    }
    EXPECT_EQ(docs.size(), p.sacados);
    EXPECT_TRUE(acento);
    EXPECT_TRUE(apostrofo);
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("clientes.tsv")))
        EXPECT_TRUE(confere(l.value(2))) << l.value(2).toStdString();

    // Every due date a business day; about 70 % of the titles settled by hand or by the
    // bank's return file (kinds 1, 2 and 5).
    QSet<QString> feriados;
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("feriados.tsv")))
        feriados.insert(QString::fromLatin1(l.value(1)));
    int baixados = 0, total = 0;
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("digitacao.tsv"))) {
        // Qt counts Monday as 1 and Sunday as 7, so below 6 is Monday to Friday. Holidays are
        // compared as text, which works because both files write the date in the same ISO form.
        const QDate v = QDate::fromString(QString::fromLatin1(l.value(9)), Qt::ISODate);
        ASSERT_TRUE(v.isValid());
        EXPECT_LT(v.dayOfWeek(), 6) << l.value(9).toStdString();
        EXPECT_FALSE(feriados.contains(QString::fromLatin1(l.value(9))));
        const QByteArray tipo = l.value(24);
        // The condition adds 1 or 0. A title settled by hand has mark 1 with kind 1 or 2, one
        // settled by the bank has 5 in both; a row with another combination counts only in the
        // total.
        baixados += (l.value(18) == "1" && (tipo == "1" || tipo == "2")) || (l.value(18) == "5" && tipo == "5");
        ++total;
    }
    // Both limits are strict and use whole-number division: out of 1000 titles, 621 to 779 settled
    // ones pass.
    EXPECT_GT(baixados, total * 62 / 100);
    EXPECT_LT(baixados, total * 78 / 100);
}

// The titles the older bank return settled, as it wrote them: settled 5 of kind 5, each
// naming its own paid `cnab` row; its files' totals (naming no title, `cnab` 1, in accounts 2
// to 4) hold their values, late interest and discounts; about one file in twenty reversed
// by an "ESTORNO" pair naming nothing.
TEST(GeradorDados, TitulosDoRetornoAntigoComoEleOsGravava) {
    const PerfilDados p = PerfilMinimo();
    QTemporaryDir a;
    GeraArquivos(p, a.path());
    // Whole cents let the sums below be compared exactly, without the drift of adding doubles:
    // "12.34" becomes 1234. A null, written \N, doesn't parse as a number and counts as 0.
    const auto centavos = [](const QByteArray& v) { return qRound64(v.toDouble() * 100); };
    QHash<QByteArray, QByteArray> tituloDoRegistro;  // cnab_id -> digitacao_id
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("cnab.tsv"))) {
        EXPECT_TRUE(l.value(3).startsWith("06")) << l.value(3).toStdString();
        EXPECT_TRUE(l.value(4).endsWith(" 00:00:00")) << l.value(4).toStdString();
        tituloDoRegistro.insert(l.value(0), l.value(2));
    }
    qint64 titulos = 0, valor = 0, mora = 0, desconto = 0, comMora = 0, comDesconto = 0;
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("digitacao.tsv"))) {
        const bool doRetorno = l.value(24) == "5";
        // Checked in both directions: mark 5 never appears without kind 5, nor kind 5 without mark
        // 5. The remaining titles must have a null in the column that names a `cnab` row.
        EXPECT_EQ(l.value(18) == "5", doRetorno) << l.value(0).toStdString();
        if (!doRetorno) {
            EXPECT_EQ(l.value(33), "\\N");
            continue;
        }
        // The title names its `cnab` row and that row must name the title back, so two titles
        // can't share one. With the equal counts checked after the loop, no `cnab` row is left
        // without its title either.
        EXPECT_EQ(tituloDoRegistro.value(l.value(33)), l.value(0));
        ++titulos;
        valor += centavos(l.value(8));
        mora += centavos(l.value(21));
        desconto += centavos(l.value(11));
        comMora += centavos(l.value(21)) > 0;
        comDesconto += centavos(l.value(11)) > 0;
    }
    EXPECT_EQ(tituloDoRegistro.size(), titulos);
    EXPECT_GT(titulos, p.titulos / 10);
    EXPECT_GT(comMora, 0);
    EXPECT_GT(comDesconto, 0);
    QHash<QByteArray, qint64> totais;
    qint64 arquivos = 0, estornos = 0;
    for (const QByteArrayList& l : linhasTsv(QDir(a.path()).filePath("entradas.tsv"))) {
        // The files' totals are told apart by `cnab` 1 and hold 0 as their title, while the
        // "ESTORNO" rows hold a null there. The two must stay distinct.
        if (l.value(9) == "1") {
            EXPECT_EQ(l.value(2), "0");
            const int conta = l.value(10).toInt();
            EXPECT_TRUE(conta >= 2 && conta <= 4) << conta;
            // Sums by the posting's code: 25 for the values, 13 for the late interest, 17 for the
            // discounts. Each file has a single 25, so counting these rows counts the files.
            totais[l.value(1)] += centavos(l.value(4));
            arquivos += l.value(1) == "25";
        } else if (l.value(8) == "ESTORNO") {
            EXPECT_EQ(l.value(2), "\\N");
            ++estornos;
        }
    }
    EXPECT_EQ(totais.value("25"), valor);
    EXPECT_EQ(totais.value("13"), mora);
    // The discount totals are stored negative in `entradas`, so their sum is the titles' discounts
    // with the sign turned.
    EXPECT_EQ(totais.value("17"), -desconto);
    // Allows an average of one to about twelve titles per file: 240 titles need 20 to 240 files.
    EXPECT_GE(arquivos, titulos / 12);
    EXPECT_LE(arquivos, titulos);
    // Strict limits around one reversal in twenty files: with 200 files, 5 to 19 reversals pass.
    EXPECT_GT(estornos, arquivos / 50);
    EXPECT_LT(estornos, arquivos / 10);
}

TEST(GeradorDados, DocumentosPorBase) {
    // The bases run from 0 to a number of twelve digits, more than the nine a CPF has before its
    // check digits, so the generator must cope with both ends.
    for (quint64 base : {0ULL, 1ULL, 123456789ULL, 99999999ULL, 987654321987ULL}) {
        EXPECT_TRUE(ValidaCPF(CpfValido(base))) << CpfValido(base).toStdString();
        EXPECT_TRUE(ValidaCNPJ(CnpjValido(base))) << CnpjValido(base).toStdString();
    }
    // Pins one exact document. The base 11222332 gives the root 11222333, one higher, followed by
    // branch 0001 and check digits 81.
    EXPECT_EQ(CnpjValido(11222333 - 1), QStringLiteral("11222333000181"));
}

// Statements whose whole-table read is the point: the title manager with no filter at all.
const QStringList kLeiturasInteirasPorDesenho = {
    QStringLiteral("title manager, no filter"),
};

// The data set is loaded once into a database of its own and shared by the suite through the
// static members. A load that fails leaves its text in `s_erro`, and SetUp then stops each test
// with that message before it touches a table.
class IndicesTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (!ServidorTeste::ler(&s_servidor, &s_erro)) return;
        // The process number in the name keeps two runs on the same server out of each other's
        // database.
        s_nome = QStringLiteral("idx%1").arg(QCoreApplication::applicationPid());
        try {
            CarregaPerfil(s_servidor, s_nome, PerfilPequeno());
        } catch (const std::exception& e) {
            s_erro = QString::fromUtf8(e.what());
        }
    }
    // Connections are closed before the database is dropped. The drop is tried only after a load
    // that went through, and its own failure is swallowed so that it doesn't hide the tests'
    // results.
    static void TearDownTestSuite() {
        db::fecharConexoes();
        if (s_erro.isEmpty() && !s_nome.isEmpty()) {
            try {
                apagarBanco(s_servidor, s_nome);
            } catch (...) {
            }
        }
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(s_erro.isEmpty()) << s_erro.toStdString();
        // `strConn` is the application's own connection string, used by the code under test and by
        // the helpers here, so it must point to the loaded database before anything runs.
        strConn = s_servidor.stringConexao(s_nome);
    }

    // A statement with its values already written in, ready for EXPLAIN with nothing to bind. The
    // name appears in the failure message and is what kLeiturasInteirasPorDesenho is searched for.
    struct Instrucao {
        QString nome;
        QString sql;
    };

    // The tables read whole (access type ALL) among the four, aliases resolved.
    static QStringList leiturasInteiras(const QString& sql) {
        // Finds a table name followed by its alias, with or without AS. The excluded keywords keep
        // the next word of the statement from being taken for an alias: "FROM digitacao d JOIN"
        // maps d to digitacao, while "FROM digitacao WHERE" adds nothing.
        static const QRegularExpression apelido(
            QStringLiteral("\\b(digitacao|caixa_nova|entradas|acertos)\\b(?:\\s+AS)?\\s+(?!ON\\b|WHERE\\b|JOIN\\b|"
                           "LEFT\\b|INNER\\b|SET\\b|GROUP\\b|ORDER\\b|LIMIT\\b|USING\\b|FOR\\b|STRAIGHT_JOIN\\b)(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        QHash<QString, QString> nomes;
        // Each table also stands for itself, since EXPLAIN shows the plain name when the statement
        // gives no alias.
        for (const char* t : {"digitacao", "caixa_nova", "entradas", "acertos"})
            nomes[QString::fromLatin1(t)] = QString::fromLatin1(t);
        for (auto it = apelido.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            nomes[m.captured(2).toLower()] = m.captured(1).toLower();
        }
        // EXPLAIN of an UPDATE or DELETE shows its plan without changing a row, so the statements
        // caught from the paths can be examined after the operation is gone.
        QSqlQuery q = db::executar(strConn, QStringLiteral("EXPLAIN ") + sql);
        const int cTabela = q.record().indexOf(QStringLiteral("table"));
        const int cTipo = q.record().indexOf(QStringLiteral("type"));
        QStringList r;
        while (q.next()) {
            const QString tabela = q.value(cTabela).toString().toLower();
            // Rows for derived tables and for tables outside the four aren't in the map and are
            // passed over. A table read whole twice is listed twice.
            if (nomes.contains(tabela) && q.value(cTipo).toString() == u"ALL") r << nomes[tabela];
        }
        return r;
    }

    static ServidorTeste s_servidor;
    static QString s_nome, s_erro;
};

ServidorTeste IndicesTest::s_servidor;
QString IndicesTest::s_nome;
QString IndicesTest::s_erro;

// The statements the hot paths send, caught in the server's log of this connection while
// they run: the drawee risk panel, the summary's pricing, the close, its reopening and a
// second close, a settlement and the deletion of an operation.
QList<QString> instrucoesDosCaminhos(const QString& docMaior) {
    const QDate hoje(2026, 11, 30);
    // Fixes the clock on the day used for the rows inserted below, so the result doesn't depend on
    // when the test runs.
    RelogioFixo relogio(QDateTime(hoje, QTime(10, 0)));
    PrompterRoteiro prompter;
    // The supervisor's password becomes "x", the answer queued before each of the two deletion
    // attempts.
    SenhaSuperv = HashSenha(QStringLiteral("x"));
    // The log is filtered by this number at the end, so only statements sent over this same
    // connection are caught. Closing it halfway would lose those that follow.
    const qint64 conexao = db::escalar(strConn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    // Both settings belong to the whole server, so their values are kept here and put back at the
    // end. The log has to go to TABLE as well, because it is read back from mysql.general_log.
    const QString logAntes = db::escalar(strConn, QStringLiteral("SELECT @@GLOBAL.log_output")).toString();
    const bool ligadoAntes = db::escalar(strConn, QStringLiteral("SELECT @@GLOBAL.general_log")).toInt() == 1;
    db::executar(strConn, QStringLiteral("SET GLOBAL log_output = 'TABLE,FILE'"));
    db::executar(strConn, QStringLiteral("SET GLOBAL general_log = 1"));

    {
        PainelRiscoSacado painel;
        painel.consultaCCF = nullptr;
        const auto risco = painel.CarregaRiscoSacado(docMaior);
        EXPECT_TRUE(risco && risco->encontrado && risco->vgRisco1.size() == 20);
    }

    // An open operation of 30 titles: priced, closed, then deleted.
    db::executar(strConn, QStringLiteral("INSERT INTO planilhas (cli_id, data_2, fator, F_float, dias_comp, temp_adic, "
                                         "af, adval_px, adval_prorata, custodia, desp_doc, despesas, subtot_serv, "
                                         "subtot_reemb, tot_rec) VALUES (1, ?, 3, 2, 1, 1, 1, 0.5, 1, 0, 10, 10, 0, 0, 0)"),
                 {hoje});
    // Read straight after its INSERT: the next one on this connection replaces the last id.
    const qint64 planilha = db::ultimoId(strConn);
    db::executar(strConn, QStringLiteral("INSERT INTO operacao (cli_id, data_2, planilha_id, situacao, invalida) VALUES "
                                         "(1, ?, ?, 0, 0)"),
                 {hoje, planilha});
    const qint64 op = db::ultimoId(strConn);
    // seq_0_to_29 is a MariaDB sequence table that supplies the thirty rows. Row 0 gives number 1,
    // value 100 and a due date of 10/12/2026; row 29 gives number 30, value 129 and 08/01/2027.
    db::executar(strConn, QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, sequecial, esp, docto, vencimento, "
                                         "valor, cnpj_cpf, data_digitacao, mora) SELECT ?, 1, seq + 1, 2, "
                                         "CONCAT('X', seq), DATE_ADD(?, INTERVAL 10 + seq DAY), 100 + seq, ?, ?, 5 "
                                         "FROM seq_0_to_29"),
                 {op, hoje, QVariant(QStringLiteral("1") + docMaior).toLongLong(), hoje});
    {
        ResumoOperacao resumo;
        EXPECT_TRUE(resumo.CarregaPlanilha(op));
        resumo.CalculaPlanilha();
        // Copies the calculated net into txplanliquido, so both fields hold the same text when the
        // close runs. It has to come after CalculaPlanilha, which works out the figure.
        resumo.modelo().definirTexto(campo::txplanliquido, resumo.modelo().texto(campo::tx_liquido));
        EXPECT_EQ(FechaOperacao(resumo), ResultadoFechamento::Fechada);
    }
    // Reopened (its postings read back by operation and reversed) and closed again.
    EXPECT_TRUE(ReabreOperacao(strConn, op, hoje));
    {
        // A new summary loaded from the database, so the second close works on what the reopening
        // left there and not on the fields of the first.
        ResumoOperacao resumo;
        EXPECT_TRUE(resumo.CarregaPlanilha(op));
        resumo.CalculaPlanilha();
        resumo.modelo().definirTexto(campo::txplanliquido, resumo.modelo().texto(campo::tx_liquido));
        EXPECT_EQ(FechaOperacao(resumo), ResultadoFechamento::Fechada);
    }
    {
        // Five of its titles settled.
        PedidoBaixaTitulos p;
        // Any five titles of the operation will do, hence no ORDER BY. The rows are built by hand
        // in the form the settlement list has, with amounts as text.
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT digitacao_id, docto FROM digitacao WHERE operacao_id = ? LIMIT 5"), {op});
        while (q.next())
            p.linhas.append({q.value(0).toLongLong(), QStringLiteral("Sim"), q.value(1).toString(),
                             MostraValor(100), QStringLiteral("S"), QStringLiteral("Não"), QStringLiteral("Não"),
                             QStringLiteral("0"), QString()});
        p.dataBaixa = hoje.toString(u"dd/MM/yyyy");
        p.conta_id = 1;
        p.textoTotal = QStringLiteral("5");
        EXPECT_EQ(BaixaMarcados(p, [](const QString&) { return QStringLiteral("N"); }).fim, FimBaixaTitulos::Baixada);
    }
    // The deletion refused while those titles are settled; open again (as their reversal
    // leaves them), it goes through.
    for (const ResultadoExclusao esperado : {ResultadoExclusao::Recusada, ResultadoExclusao::Excluida}) {
        // Only the second pass opens the titles. The first must find the five still settled and be
        // refused, leaving the operation in place for the second to delete.
        if (esperado == ResultadoExclusao::Excluida)
            db::executar(strConn,
                         QStringLiteral("UPDATE digitacao SET baixado = 0, recompra = 0 WHERE operacao_id = ?"), {op});
        prompter.entradas.enqueue(QStringLiteral("x"));
        ResumoOperacao resumo;
        EXPECT_TRUE(resumo.CarregaPlanilha(op));
        EXPECT_EQ(ExcluiOperacao(resumo), esperado);
    }

    db::executar(strConn, QStringLiteral("SET GLOBAL general_log = %1").arg(ligadoAntes ? 1 : 0));
    QList<QString> r;
    // Execute rows hold a prepared statement with its values filled in, which EXPLAIN can take;
    // the Prepare rows, with their question marks, are left out.
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE "
                                              "thread_id = ? AND command_type IN ('Query', 'Execute')"),
                               {conexao});
    while (q.next()) r.append(q.value(0).toString());
    db::executar(strConn, QStringLiteral("SET GLOBAL log_output = '%1'").arg(logAntes));
    return r;
}

TEST_F(IndicesTest, InstrucoesQuentesUsamIndice) {
    // The stored document loses its leading "1" here, and instrucoesDosCaminhos puts it back for
    // the titles it inserts.
    const QString docMaior =
        db::escalar(strConn, QStringLiteral("SELECT cnpj_cpf FROM sacados WHERE sacados_id = 1")).toString().mid(1);
    ASSERT_FALSE(docMaior.isEmpty());

    // Statements built by the searches, explained without running them.
    QList<Instrucao> instrucoes;
    auto busca = [&](const QString& nome, const FiltrosTitulos& f) {
        const ConsultaTitulos c = MontaBuscaTitulos(f);
        instrucoes.append({nome, db::comValores(c.sql, c.valores)});
    };
    busca(QStringLiteral("title manager, no filter"), FiltrosTitulos{});
    FiltrosTitulos f;
    f.cli_id = 3;
    busca(QStringLiteral("title manager, one client"), f);
    // Cleared before each search so that every plan comes from one filter alone; a leftover one
    // could bring in an index that the next search doesn't have.
    f = {};
    f.sacados_id = 1;
    busca(QStringLiteral("title manager, one drawee"), f);
    f = {};
    f.vencInicial = QStringLiteral("01/03/2025");
    f.vencFinal = QStringLiteral("31/03/2025");
    busca(QStringLiteral("title manager, a month of due dates"), f);
    f = {};
    f.operacao = QStringLiteral("1234");
    busca(QStringLiteral("title manager, one operation"), f);
    f = {};
    f.baixaInicial = QStringLiteral("01/03/2025");
    f.baixaFinal = QStringLiteral("31/03/2025");
    busca(QStringLiteral("title manager, a month of settlements"), f);

    auto risco = [&](const QString& nome, const PedidoRiscoTitulos& p) {
        const ConsultaTitulos c = MontaRiscoTitulos(p);
        instrucoes.append({nome, db::comValores(c.sql, c.valores)});
    };
    PedidoRiscoTitulos p;
    p.sacado_id = 1;
    risco(QStringLiteral("risk drill-down, drawee"), p);
    // The request isn't cleared here: this is still drawee 1, now narrowed to what is overdue on
    // data_idx.
    p.vencido = true;
    p.data_idx = QDate(2026, 11, 30);
    risco(QStringLiteral("risk drill-down, drawee overdue"), p);
    p = {};
    p.Cliente_id = 10;  // a client of average size: the largest one is a fifth of this data set
    p.liquidado = true;
    p.data_idx = QDate(2026, 11, 30);
    risco(QStringLiteral("risk drill-down, client settled"), p);

    int n = 0;
    for (const QString& sql : instrucoesDosCaminhos(docMaior)) {
        static const QRegularExpression lido(QStringLiteral("^\\s*(SELECT|UPDATE|DELETE)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression quente(QStringLiteral("\\b(digitacao|caixa_nova|entradas|acertos)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Keeps the statements that read or change rows of the four tables; a plain INSERT has no
        // plan to check. Reads of the log itself are skipped on the next line, as they can be in
        // it when the log was already on.
        if (!lido.match(sql).hasMatch() || !quente.match(sql).hasMatch()) continue;
        if (sql.contains(QStringLiteral("general_log"))) continue;
        instrucoes.append({QStringLiteral("path statement %1").arg(++n), sql});
    }
    // The paths ran: the close, the settlement and the deletion each read titles, and the
    // reopening and the deletion read the operation's adjustments.
    EXPECT_GE(n, 10);
    // Counts by the exact text of the statement, so rewording that query in the application, even
    // by a space, means changing it here too.
    int porOperacao = 0;
    for (const Instrucao& i : instrucoes)
        porOperacao += i.sql.contains(QStringLiteral("FROM acertos WHERE operacao_id"));
    EXPECT_GE(porOperacao, 2);

    // Becomes true when the unfiltered search shows a whole read. Without this control, a fault in
    // matching aliases or EXPLAIN's columns would leave every list empty and the test would pass
    // for nothing.
    bool algumInteiro = false;
    for (const Instrucao& i : instrucoes) {
        const QStringList inteiras = leiturasInteiras(i.sql);
        if (kLeiturasInteirasPorDesenho.contains(i.nome)) {
            algumInteiro = algumInteiro || !inteiras.isEmpty();
            continue;
        }
        // Doesn't stop at the first failure, so one run names every statement that reads a table
        // whole, with the tables and the first 2000 characters of its text.
        EXPECT_TRUE(inteiras.isEmpty()) << i.nome.toStdString() << " reads " << inteiras.join(", ").toStdString()
                                        << " whole:\n"
                                        << i.sql.left(2000).toStdString();
    }
    // The check sees a whole read where there is one.
    EXPECT_TRUE(algumInteiro);
}

}  // namespace
