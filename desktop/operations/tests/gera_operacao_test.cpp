// F12: the three tables written in one transaction from the priced worksheet, the
// refusals that write nothing, the free number, and a failure that leaves nothing.
#include "gera_operacao.h"

#include "operacao_teste.h"

#include <QSqlRecord>
#include <cmath>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Each test scripts the user's answers in prompter_.respostas before the call and reads what was
// shown from prompter_.mensagens after it. Database state is then read back with separate queries,
// so the checks see what was really stored rather than what GeraOperacao reports.
class GeraOperacaoTest : public OperacaoBanco {
protected:
    // The three tables hold no row.
    void nadaGravado() {
        // These are absolute counts, not a difference from an earlier state, so the helper fits
        // only tests that seed no operation of their own. NumeroTomadoPorOutraEstacao seeds some
        // and compares with a count taken beforehand instead.
        EXPECT_EQ(conta("planilhas"), 0);
        EXPECT_EQ(conta("planilha_detalhada"), 0);
        EXPECT_EQ(conta("operacao"), 0);
    }
    // Gives back the first row only, so callers check the row count first where more than one
    // would be wrong. The call to next() is needed because a fresh QSqlQuery stands before its
    // first row. An empty result is reported with its SQL but does not stop the test, since ASSERT
    // macros cannot be used in a function that returns a value.
    static QSqlRecord linha(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        EXPECT_TRUE(q.next()) << sql.toStdString();
        return q.record();
    }
    QStringList textosMostrados() const {
        QStringList r;
        for (const auto& m : prompter_.mensagens) r << m.texto;
        return r;
    }
};

// A NULL column converts to 0 here, so an expected 0 does not tell NULL and zero apart.
double numeroBanco(const QVariant& v) { return v.toDouble(); }
// The expected side of the comparisons: the text shown in the worksheet is read as a figure and
// rounded to 4 places. Without the rounding, a figure with more decimals would fail
// EXPECT_DOUBLE_EQ, which allows only a tiny binary difference.
double quatroCasas(const QString& texto) { return Arredondar(figura(texto), 4); }

// The observation is cut to its 255 characters by whole characters: an emoji at the limit
// is kept or left out whole, never split into half a pair.
TEST_F(GeraOperacaoTest, ObservacaoLongaCortadaPorCaracteresInteiros) {
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    // These four bytes are one character but two QChars. With 254 letters before it, the first
    // emoji is character 255 and ends at QChar 256, so a cut at 255 QChars would split it.
    // Counting whole characters keeps the first emoji and drops the second.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    m.definirTexto(campo::txobserva, QString(254, QChar('o')) + emoji + emoji);
    // The answers are used in the order of the dialogs: the authorisation question, the success
    // notice, then the offer to print.
    for (const Resposta resposta : {Resposta::Yes, Resposta::Ok, Resposta::Yes}) prompter_.respostas.enqueue(resposta);
    ASSERT_EQ(GeraOperacao(m, false, GanchosGeracao{}).situacao, SituacaoGeracao::Gerada);
    EXPECT_EQ(db::escalar(strConn(), "SELECT observa FROM planilhas").toString(), QString(254, QChar('o')) + emoji);
}

TEST_F(GeraOperacaoTest, TresLinhasGravamAsTresTabelas) {
    using namespace campo;
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    int impressoes = 0;
    GanchosGeracao g;
    g.imprime = [&] { ++impressoes; };
    // Starts at a value that is no client's id, so a hook that never ran cannot pass for a
    // reopened client.
    qint64 reaberto = -1;
    g.abreCliente = [&](qint64 id) { reaberto = id; };
    for (const Resposta resposta : {Resposta::Yes, Resposta::Ok, Resposta::Yes}) prompter_.respostas.enqueue(resposta);

    const ResultadoGeracao r = GeraOperacao(m, false, g);

    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_TRUE(r.fechaPlanilha());
    EXPECT_EQ(r.linhasDetalhadas, 3);
    EXPECT_FALSE(m.ultimoPasseFalhou());
    // The exact counts come before the reads below, because linha() would silently take the first
    // of several rows.
    ASSERT_EQ(conta("planilhas"), 1);
    ASSERT_EQ(conta("planilha_detalhada"), 3);
    ASSERT_EQ(conta("operacao"), 1);

    // planilhas: every figure as the worksheet shows it.
    const QSqlRecord p = linha("SELECT * FROM planilhas");
    EXPECT_EQ(p.value("planilha_id").toLongLong(), r.planilhaId);
    EXPECT_EQ(p.value("cli_id").toLongLong(), kClienteBeta);
    EXPECT_EQ(p.value("pessoa").toString(), "J");
    EXPECT_EQ(p.value("data_2").toDate(), dataServidor());
    EXPECT_EQ(p.value("observa").toString(), m.texto(txobserva));
    // Pairs each column of planilhas with the worksheet field it must hold. A new figure column
    // needs only a new pair here; fm stays out because it is cut before it is stored.
    const struct {
        const char* coluna;
        QString campo;
    } figuras[] = {
        {"F_float", txF_float},         {"prazo", txPrazo},       {"custodia", txcustodia},
        {"pis", txPis},                 {"cofins", txCofins},     {"csll", txCsll},
        {"irpf", txIrpf},               {"issqn", txIss},         {"cpmf", txCpmf},
        {"adval", txAdv},               {"adval_px", txadval_px}, {"des", txDes},
        {"retido", tx_retido},          {"bruto", txBruto},       {"subtot_serv", txSubtot_serv},
        {"subtot_iof", txsubtot_iof},   {"subtot_reemb", txSubtot_reemb}, {"liquido", tx_liquido},
        {"pmc", txpmc},                 {"total_faturado", txtotal_faturado}, {"despesas", txDespesas},
        {"desp_doc", txdesp_doc},       {"desp_check", txdesp_check}, {"desp_transp", txdesp_transp},
        {"desp_outras", txdesp_outras}, {"subtot_impostos", txsubtot_impostos},
        {"fator", txFator},             {"tot_rec", tx_rec},
    };
    for (const auto& f : figuras) {
        SCOPED_TRACE(f.coluna);
        EXPECT_DOUBLE_EQ(numeroBanco(p.value(f.coluna)), quatroCasas(m.texto(f.campo)));
    }
    // The text is cut to six characters before it becomes a number, so the last digits are dropped
    // and not rounded. A text such as "1,23456" becomes "1,2345", where rounding to 4 places would
    // give 1,2346.
    EXPECT_DOUBLE_EQ(numeroBanco(p.value("fm")), quatroCasas(m.texto(txfm).left(6)));
    // Guards the loop above: if pricing had left the fields at zero, the comparisons could agree
    // on 0 and prove nothing.
    EXPECT_GT(numeroBanco(p.value("liquido")), 0);
    for (const char* c : {"dias_comp", "temp_adic", "adval_prorata", "float_prorata", "af", "feriados"})
        EXPECT_EQ(p.value(c).toInt(), 0) << c;

    // planilha_detalhada: one row per title, in grid order.
    QSqlQuery d = db::executar(strConn(),
                               "SELECT planilha_id, sequecial, vencimento, valor, prazo, liquido, cpf_cnpj "
                               "FROM planilha_detalhada ORDER BY sequecial");
    // A stored document is its digits with a 1 in front, so leading zeros survive in an integer
    // column: 12345678909 becomes 112345678909. A 14-digit document then has 15 digits and needs
    // 64 bits. A title with no usable document stores 0.
    const qint64 documentos[] = {112345678909LL, 111222333000181LL, 0};
    // Grid rows and sequecial both count from 1, while the array of expected documents counts from
    // 0, hence the i - 1 below.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(d.next());
        const GradeTitulos& grade = m.vg1();
        EXPECT_EQ(d.value(0).toLongLong(), r.planilhaId);
        EXPECT_EQ(d.value(1).toInt(), i);
        EXPECT_EQ(textoData(d.value(2).toDate()), grade.celula(i, coluna::venc));
        EXPECT_DOUBLE_EQ(numeroBanco(d.value(3)), quatroCasas(grade.celula(i, coluna::valor)));
        // The term is stored in whole days with the fraction dropped, never rounded up.
        EXPECT_EQ(d.value(4).toLongLong(), static_cast<qint64>(std::floor(figura(grade.celula(i, coluna::prazo)))));
        EXPECT_DOUBLE_EQ(numeroBanco(d.value(5)), quatroCasas(grade.celula(i, coluna::liq)));
        EXPECT_EQ(d.value(6).toLongLong(), documentos[i - 1]);
    }

    // operacao: open, valid, the real term and the base date.
    const QSqlRecord o = linha("SELECT * FROM operacao");
    EXPECT_EQ(o.value("operacao_id").toLongLong(), r.operacaoId);
    EXPECT_EQ(o.value("cli_id").toLongLong(), kClienteBeta);
    // The column name is shared but the content is not: data_2 holds the base date here and the
    // server's date in planilhas.
    EXPECT_EQ(o.value("data_2").toDate(), baseOperacao());
    EXPECT_EQ(o.value("horario").toString().left(5), "10:30");
    EXPECT_EQ(o.value("user_id").toInt(), 0);
    // Here prazo comes from txpmc, while prazo in planilhas comes from txPrazo. In the same way
    // fator_real repeats the six-character cut of fm, and fator is the full txFator.
    EXPECT_DOUBLE_EQ(numeroBanco(o.value("prazo")), quatroCasas(m.texto(txpmc)));
    EXPECT_DOUBLE_EQ(numeroBanco(o.value("fator")), quatroCasas(m.texto(txFator)));
    EXPECT_DOUBLE_EQ(numeroBanco(o.value("fator_real")), quatroCasas(m.texto(txfm).left(6)));
    EXPECT_DOUBLE_EQ(numeroBanco(o.value("liquido")), quatroCasas(m.texto(tx_liquido)));
    EXPECT_DOUBLE_EQ(numeroBanco(o.value("bruto")), quatroCasas(m.texto(txBruto)));
    EXPECT_EQ(o.value("planilha_id").toLongLong(), r.planilhaId);
    EXPECT_EQ(o.value("situacao").toInt(), 0);
    EXPECT_EQ(o.value("invalida").toInt(), 0);
    // With a float the weighted term is longer than the real one.
    EXPECT_NE(numeroBanco(p.value("prazo")), numeroBanco(o.value("prazo")));

    // Success is also published outside the result: the global current operation and the
    // worksheet's Label13 both take the new number.
    EXPECT_EQ(IDR_OPERACAO, r.operacaoId);
    EXPECT_EQ(m.texto(Label13), QString::number(r.operacaoId));
    EXPECT_EQ(reaberto, kClienteBeta);
    EXPECT_EQ(impressoes, 1);
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja gerar uma operação para o cliente DISTRIBUIDORA BETA S/A?");
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNoCancel);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Gerar Operação");
    EXPECT_EQ(prompter_.mensagens[1].texto, QStringLiteral("Gerada Operação %1 com sucesso!").arg(r.operacaoId));
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Operação");
    EXPECT_EQ(prompter_.mensagens[2].texto, "Deseja imprimir a planilha agora?");
    EXPECT_EQ(prompter_.mensagens[2].titulo, "imprimir");
    // "Fechando planilha", the authorisation, both statements and the success line.
    EXPECT_EQ(conta("log_geral"), 5);
}

TEST_F(GeraOperacaoTest, RecusasNaoGravamNada) {
    // Each case gives the client, the scripted answers, an optional change to the filled
    // worksheet, and the outcome. The list of messages is compared whole and in order, so a
    // refusal that goes on to ask one more question fails too.
    const struct {
        const char* nome;
        qint64 cliente;
        QList<Resposta> respostas;
        std::function<void(PlanilhaModelo&)> preparar;
        SituacaoGeracao situacao;
        QStringList mensagens;
        int escolhasDeCliente;
    } casos[] = {
        {"cliente na lista negra", kClienteGama, {}, nullptr, SituacaoGeracao::ListaNegra,
         {"Cliente na Lista Negra!!!",
          "Para gerar a operação com esse cliente, desmarque o campo lista negra no cadastro do cliente."},
         0},
        {"sem cliente, escolhe um", 0, {Resposta::Yes}, nullptr, SituacaoGeracao::SemCliente,
         {"Nenhum Cliente está aberto, deseja selecionar um cliente?"}, 1},
        {"sem cliente, não escolhe", 0, {Resposta::No}, nullptr, SituacaoGeracao::SemCliente,
         {"Nenhum Cliente está aberto, deseja selecionar um cliente?"}, 0},
        {"precificação falha", kClienteBeta, {},
         [](PlanilhaModelo& m) { m.definirTexto(campo::txF_float, QStringLiteral("dois")); },
         SituacaoGeracao::FalhaPrecificacao, {"Não foi possível calcular a planilha; a operação não foi gerada."}, 0},
        {"pergunta respondida Não", kClienteBeta, {Resposta::No}, nullptr, SituacaoGeracao::NaoAutorizada,
         {"Deseja gerar uma operação para o cliente DISTRIBUIDORA BETA S/A?"}, 0},
        {"pergunta cancelada", kClienteBeta, {Resposta::Cancel}, nullptr, SituacaoGeracao::NaoAutorizada,
         {"Deseja gerar uma operação para o cliente DISTRIBUIDORA BETA S/A?"}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The prompter is shared by the cases in the loop. An answer left unused by one case would
        // otherwise reply to the next one's question.
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        for (const Resposta resposta : c.respostas) prompter_.respostas.enqueue(resposta);
        IDR_CLIENTE = c.cliente;
        PlanilhaModelo m;
        planilhaDeTresLinhas(m);
        if (c.preparar) c.preparar(m);
        int escolhas = 0;
        GanchosGeracao g;
        // The hook only counts and leaves IDR_CLIENTE alone. Even after the user agrees to pick a
        // client, the expected result is SemCliente with nothing written: the current call does
        // not resume.
        g.escolheCliente = [&] { ++escolhas; };
        const ResultadoGeracao r = GeraOperacao(m, false, g);
        EXPECT_EQ(r.situacao, c.situacao);
        // Of these refusals, only a declined or cancelled authorisation closes the worksheet. The
        // others leave it open, so the user can correct the cause and try again.
        EXPECT_EQ(r.fechaPlanilha(), c.situacao == SituacaoGeracao::NaoAutorizada);
        EXPECT_EQ(textosMostrados(), c.mensagens);
        EXPECT_EQ(escolhas, c.escolhasDeCliente);
        EXPECT_EQ(m.texto(campo::Label13), QString());
        nadaGravado();
    }
    // The blacklist's messages in full.
    prompter_.mensagens.clear();
    IDR_CLIENTE = kClienteGama;
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    // The modifier is on, yet the two blacklist messages are all that appears: the refusal comes
    // before any free number matters.
    GeraOperacao(m, true);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!!!");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Atenção!");
}

TEST_F(GeraOperacaoTest, NumeroLivreEscolhido) {
    // Leaves 3, 4, 7 and 8 free below the highest number, 9, so a chosen gap and the next
    // automatic number can be told apart.
    for (const qint64 id : {1, 2, 5, 6, 9}) operacaoComPlanilha(id, 1);
    // An empty answer shows the list once more, and a second empty one falls back to the automatic
    // number. Zero and negative numbers fall back at once, without a second showing. Without a
    // modifier key the list never appears, so the "7" goes unused.
    const struct {
        const char* nome;
        bool modificador;
        QStringList textos;  // what frmLivres gives, call after call
        qint64 numero;       // 0: the next automatic number
        int exibicoes;
    } casos[] = {
        {"número escolhido", true, {"3"}, 3, 1},
        {"vazio mostra outra vez", true, {"", "4"}, 4, 2},
        {"vazio duas vezes", true, {"", ""}, 0, 2},
        {"zero é nenhum", true, {"0"}, 0, 1},
        {"negativo é nenhum", true, {"-7"}, 0, 1},
        {"sem Shift, Ctrl ou Alt", false, {"7"}, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Read again for each case because every case adds an operation. The first two fill gaps
        // and leave the maximum at 9; the remaining four then get 10, 11, 12 and 13.
        const qint64 maior = valor("SELECT MAX(operacao_id) FROM operacao").toLongLong();
        QStringList textos = c.textos;
        int exibicoes = 0;
        GanchosGeracao g;
        g.escolheNumeroLivre = [&] {
            ++exibicoes;
            // Once the scripted texts run out the hook answers empty, so an unexpected extra call
            // shows up in exibicoes instead of taking from an empty list.
            return textos.isEmpty() ? QString() : textos.takeFirst();
        };
        PlanilhaModelo m;
        planilhaDeTresLinhas(m);
        const ResultadoGeracao r = GeraOperacao(m, c.modificador, g);
        ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
        EXPECT_EQ(exibicoes, c.exibicoes);
        EXPECT_EQ(r.operacaoId, c.numero ? c.numero : maior + 1);
        EXPECT_EQ(valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {r.operacaoId}).toLongLong(),
                  r.planilhaId);
        EXPECT_EQ(IDR_OPERACAO, r.operacaoId);
    }
}

// Another workstation takes the chosen number before the commit: said, asked again.
TEST_F(GeraOperacaoTest, NumeroTomadoPorOutraEstacao) {
    for (const qint64 id : {1, 2, 5}) operacaoComPlanilha(id, 1);
    const qint64 planilhasAntes = conta("planilhas");
    int exibicoes = 0;
    GanchosGeracao g;
    g.escolheNumeroLivre = [&] {
        // The insert runs inside the hook, which places it after the number was offered and before
        // the generation writes it. That reproduces the race without a second process.
        if (++exibicoes == 1) {
            operacaoComPlanilha(3, 0);  // taken meanwhile
            return QStringLiteral("3");
        }
        return QStringLiteral("4");
    };
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    const ResultadoGeracao r = GeraOperacao(m, true, g);
    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_EQ(r.operacaoId, 4);
    EXPECT_EQ(exibicoes, 2);
    EXPECT_TRUE(textosMostrados().contains("Essa operação não está livre!"));
    // The attempt with 3 left nothing: one new worksheet with its three rows.
    EXPECT_EQ(conta("planilhas"), planilhasAntes + 2);
    // Counted for the new worksheet and then for the whole table: both give 3, so no detail row of
    // the failed attempt survived under another planilha_id.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM planilha_detalhada WHERE planilha_id = ?", {r.planilhaId}).toInt(), 3);
    EXPECT_EQ(conta("planilha_detalhada"), 3);
    EXPECT_EQ(valor("SELECT cli_id FROM operacao WHERE operacao_id = 3").toLongLong(), kClienteBeta);
}

// A statement failing after the first two tables: nothing of the generation stays.
TEST_F(GeraOperacaoTest, FalhaNaGravacaoDesfazTudo) {
    // A trigger outlives the test run that made it, and one left by an interrupted run would make
    // the CREATE below fail.
    db::executar(strConn(), "DROP TRIGGER IF EXISTS recusa_operacao");
    db::executar(strConn(),
                 "CREATE TRIGGER recusa_operacao BEFORE INSERT ON operacao FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'operacao recusada'");
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    const ResultadoGeracao r = GeraOperacao(m, false);
    // Dropped before the first check, so that no failing assertion can leave the trigger behind to
    // refuse the inserts of later tests.
    db::executar(strConn(), "DROP TRIGGER recusa_operacao");
    EXPECT_EQ(r.situacao, SituacaoGeracao::Erro);
    EXPECT_FALSE(r.fechaPlanilha());
    nadaGravado();
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_TRUE(prompter_.mensagens.last().texto.contains("operacao recusada"));
    EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Critico);
    // Only the lines written before the transaction.
    EXPECT_EQ(conta("log_geral"), 2);
    EXPECT_EQ(IDR_OPERACAO, 0);
}

TEST_F(GeraOperacaoTest, PlanilhaSemTitulos) {
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    // Only the grid is emptied; the other fields stay filled. A worksheet with no titles is still
    // a valid generation, with its planilhas and operacao rows and no detail row.
    m.vg1().limpar();
    const ResultadoGeracao r = GeraOperacao(m, false);
    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_EQ(conta("planilhas"), 1);
    EXPECT_EQ(conta("planilha_detalhada"), 0);
    EXPECT_EQ(conta("operacao"), 1);
}

// A client without its cli_dados row: priced, but no free number is asked.
TEST_F(GeraOperacaoTest, ClienteSemDadosNaoPedeNumeroLivre) {
    db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (77, 'SEM DADOS LTDA', 0)");
    IDR_CLIENTE = 77;
    IDR_NOME_CLIENTE = QStringLiteral("SEM DADOS LTDA");
    int exibicoes = 0;
    GanchosGeracao g;
    g.escolheNumeroLivre = [&] {
        ++exibicoes;
        return QStringLiteral("3");
    };
    PlanilhaModelo m;
    planilhaDeTresLinhas(m);
    const ResultadoGeracao r = GeraOperacao(m, true, g);
    // Removed before the ASSERT, which would leave the test at once on failure and keep client 77
    // in the table.
    db::executar(strConn(), "DELETE FROM clientes WHERE cli_id = 77");
    ASSERT_EQ(r.situacao, SituacaoGeracao::Gerada);
    EXPECT_EQ(exibicoes, 0);
    EXPECT_GT(m.passesExecutados(), 0);
    EXPECT_EQ(valor("SELECT cli_id FROM operacao WHERE operacao_id = ?", {r.operacaoId}).toLongLong(), 77);
}

// ---- the bound values, without a database ----

TEST(ValoresDaPlanilhaTest, LinhasDaGrade) {
    PastasTeste pastas;
    PlanilhaModelo m;
    preencherExemplo(m);
    GradeTitulos& g = m.vg1();
    g.limpar();
    // Covers the conversions row by row: a term of "40,7" becomes 40, an empty or unreadable one
    // becomes 0, and a missing due date becomes NULL. A document of ten digits, or one with a
    // letter in it, becomes 0.
    const struct {
        const char* valor;
        const char* venc;
        const char* prazo;
        const char* documento;
        bool gravada;
        QVariant sequecial, vencimento;
        qint64 prazoGravado, documentoGravado;
    } linhas[] = {
        {"R$ 100,00", "10/04/2026", "39", "12345678909", true, 1, QDate(2026, 4, 10), 39, 112345678909LL},
        {"R$ 200,00", "11/04/2026", "40,7", "11222333000181", true, 2, QDate(2026, 4, 11), 40, 111222333000181LL},
        {"R$ 300,00", "12/04/2026", "", "1234567890", true, 3, QDate(2026, 4, 12), 0, 0},
        {"R$ 400,00", "", "x", "1234567890a", true, 4, QVariant(), 0, 0},
        {"5", "13/04/2026", "10", "", false, {}, {}, 0, 0},   // one character: not a title
        {"", "", "", "", false, {}, {}, 0, 0},                // the entry row
    };
    for (const auto& l : linhas) {
        const int i = g.adicionarLinha();
        g.definirCelula(i, coluna::numero, QString::number(i));
        g.definirCelula(i, coluna::valor, QString::fromUtf8(l.valor));
        g.definirCelula(i, coluna::venc, QString::fromLatin1(l.venc));
        g.definirCelula(i, coluna::prazo, QString::fromLatin1(l.prazo));
        g.definirCelula(i, coluna::cnpj, QString::fromLatin1(l.documento));
    }
    // The quotes must come through unchanged, since the text travels as a bound value and not as
    // part of the SQL.
    m.definirTexto(campo::txobserva, QStringLiteral("texto 'com' aspas"));
    const ValoresGeracao v = ValoresDaPlanilha(m, 9);
    ASSERT_EQ(v.linhas.size(), 4);
    // Compares by the same index on both sides, so the rows expected to be stored must stay at the
    // head of the table above, before the skipped ones.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const auto& l = linhas[i];
        // The values are positional and begin with sequecial, with no planilha_id in front: 1 is
        // the due date, 2 the value, 3 the term and 5 the document.
        EXPECT_EQ(v.linhas[i][0].toInt(), l.sequecial.toInt());
        EXPECT_EQ(v.linhas[i][1].isNull(), !l.vencimento.isValid());
        if (l.vencimento.isValid()) {
            EXPECT_EQ(v.linhas[i][1].toDate(), l.vencimento.toDate());
        }
        EXPECT_DOUBLE_EQ(v.linhas[i][2].toDouble(), figura(QString::fromUtf8(l.valor)));
        EXPECT_EQ(v.linhas[i][3].toLongLong(), l.prazoGravado);
        EXPECT_EQ(v.linhas[i][5].toLongLong(), l.documentoGravado);
    }
    // The sizes pin the positional binding. A column added to or removed from the statement shifts
    // the values after it, so these counts and the index 27 of the observation must change along
    // with it.
    ASSERT_EQ(v.planilha.size(), 38);
    EXPECT_EQ(v.planilha[27].toString(), m.texto(campo::txobserva));
    EXPECT_EQ(v.planilha[0].toLongLong(), 9);
    ASSERT_EQ(v.operacao.size(), 8);

    // A factor that is no number cannot be written.
    m.definirTexto(campo::txFator, QStringLiteral("três"));
    // Unlike a title's unreadable term, which is stored as 0, a bad factor stops the generation
    // with an exception while the values are still being gathered.
    EXPECT_THROW(ValoresDaPlanilha(m, 9), ErroTipoIncompativel);
}

}  // namespace
