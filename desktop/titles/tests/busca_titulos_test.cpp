// The title manager's search: every filter, every sort key and direction, the 35 cells
// of a line, the value that goes into the total, the load's lists and the lookups.
#include "busca_titulos.h"

#include "formatos.h"
#include "planilha_modelo.h"
#include "transferencia_teste.h"

#include <algorithm>
#include <functional>
#include <iterator>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kRep = 7;  // representative of client 2

// Fixture over the shared transfer database: the base class loads the titles, SetUp marks them so
// that each filter has something distinct to find, and the tests run the search against those
// rows. Expected lists hold ids in the order of the result, so a wrong sort fails a filter case as
// surely as a wrong condition. A change to a seeded value here usually shifts several expected
// lists at once.
class BuscaTitulosTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be tested
        // here. Without the return the updates below would run on a half-prepared database and
        // bury the first error under others.
        if (HasFatalFailure()) return;
        // IGNORE lets the insert pass when the representative is already there, so the statement
        // can be repeated.
        executa("INSERT IGNORE INTO representante (rep_id, nome) VALUES (?, 'REPRESENTANTE SUL')", {kRep});
        // Clients other than 2 get code 0, which matches no representative. That is what makes
        // their titles show "Sem Representante" and sort apart from client 2's.
        executa("UPDATE cli_dados SET rep_id = CASE cli_id WHEN 2 THEN ? ELSE 0 END", {kRep});
        // Each flag on a title of its own, so that a swapped column shows.
        auto poe = [](qint64 id, const char* atribuicoes, const QVariantList& v = {}) {
            // The assignments are fixed text and go straight into the statement; values are bound.
            // The id is appended last because its placeholder stands in the WHERE, after those of
            // the assignments, and binding goes by position.
            executa(QStringLiteral("UPDATE digitacao SET %1 WHERE digitacao_id = ?").arg(QLatin1String(atribuicoes)),
                    QVariantList(v) << id);
        };
        // The text '555' here pairs with '555.0000' on the next title. As numbers they are equal,
        // so the search for "555" returning only this title shows that the column is compared as
        // text.
        poe(kDup1, "nosso_numero = '555', mora = 3, substituto = 1");
        poe(kCh2, "nosso_numero = '555.0000', substituido = 1");
        // Overdue by eight days on the pinned 10/03/2026.
        poe(kNf3, "nosso_numero = '9', vencimento = '2026-03-02', mora = 1, estorno = 1");
        // This title carries the cheque fields and the transfer date that other cases look for. It
        // has substituicao_id = 9 while substituido is not set here; kCh2 is the reverse, so the
        // manager and the checking list, which read different columns, give different titles for
        // the same filter.
        poe(kOut4,
            "data_digitacao = '2026-03-02', emissao = '2026-02-20', custodia = 2.5, banco = '341', agencia = '0123', "
            "cmp = '018', cnc7 = '77', devolvido = 1, substituicao_id = 9, mora = 1.5");
        poe(kCh5, "recompra = 1, mora_valor = 4");
        // The settled title. Its stored 12.5 is what the late interest column must show, whereas
        // the open titles have theirs calculated.
        poe(kBaixado6, "baixa = '2026-03-05', tipo_baixa = 1, mora_valor = 12.5, baixa_vencido = 1");
        // The bank and cnc7 texts are the four-decimal forms of those on kOut4. The searches for
        // "341" and "77" must not bring this title in.
        poe(kCh10, "prorrogado = 1, banco = '341.0000', cnc7 = '77.0000'");
        poe(kGrande9, "protesto = 1");
    }

    // Runs the manager's form of the search and keeps only the ids, in result order. The checking
    // list has its own version of this helper inside its test.
    static QList<qint64> ids(const FiltrosTitulos& f) {
        QList<qint64> r;
        for (const LinhaTitulo& l : BuscaTitulos(strConn(), f)) r << l.digitacao_id;
        return r;
    }
    // The window's start: value "R$ 0,00" compared with "Maior a", by due date descending.
    static FiltrosTitulos inicio() {
        FiltrosTitulos f;
        f.valor = MostraValor(0);
        return f;
    }
    // Finds a row by title id, so that the cell checks don't depend on the sort. The reference
    // points into the list given, which must therefore outlive it; don't pass a temporary. An
    // absent id records a failure and yields an empty row, so the caller goes on without a bad
    // reference.
    static const LinhaTitulo& linha(const QList<LinhaTitulo>& linhas, qint64 id) {
        for (const LinhaTitulo& l : linhas)
            if (l.digitacao_id == id) return l;
        ADD_FAILURE() << "sem a linha " << id;
        static const LinhaTitulo vazia;
        return vazia;
    }
};

// Due date descending, equal due dates by ascending value; 107 is deleted and 108 has no
// drawee on file.
const QList<qint64> kTodos = {kCh10, kCh5, kOut4, kBaixado6, kGrande9, kCh2, kDup1, kNf3};

// Table of filters: each case changes a few fields of the starting window and gives the ids it
// expects, in the default order. To cover a new filter, add a row, and seed a title in SetUp that
// only that filter should find.
TEST_F(BuscaTitulosTest, Filtros) {
    using F = FiltrosTitulos&;
    const struct {
        const char* nome;
        std::function<void(F)> ajusta;
        QList<qint64> esperado;
    } casos[] = {
        {"valores do início", [](F) {}, kTodos},
        {"valor vazio", [](F f) { f.valor.clear(); }, kTodos},
        {"órfãos", [](F f) { f.orfaos = true; }, {kCh10, kCh5, kBaixado6, kCh2, kDup1, kNf3}},
        {"vencimento num dia", [](F f) { f.vencInicial = f.vencFinal = "10/04/2026"; }, {kGrande9, kCh2, kDup1}},
        {"vencimento final", [](F f) { f.vencFinal = "100426"; }, {kGrande9, kCh2, kDup1, kNf3}},
        {"vencimento que não é data", [](F f) { f.vencInicial = "31/02/2026"; }, kTodos},
        {"operação", [](F f) { f.operacao = "10"; }, {kCh10, kBaixado6, kCh2, kDup1}},
        {"valor maior ou igual", [](F f) { f.valor = "1500"; }, {kDup1, kNf3}},
        {"valor menor ou igual",
         [](F f) {
             // Comparison 2 is "less than or equal", and the value is accepted with its currency
             // sign. kCh5 and kCh10 are in neither this list nor that of 1500 or more, so their
             // values lie between 300 and 1500.
             f.comparacaoValor = 2;
             f.valor = "R$ 300,00";
         },
         {kOut4, kBaixado6, kGrande9, kCh2}},
        {"valor igual",
         [](F f) {
             // Comparison 3 is equality. "1500,00" with its decimal comma must find the same two
             // titles that "1500" reaches in the case of greater or equal.
             f.comparacaoValor = 3;
             f.valor = "1500,00";
         },
         {kDup1, kNf3}},
        {"valor que não é número vale 0", [](F f) { f.valor = "abc"; }, kTodos},
        {"comparação desconhecida",
         [](F f) {
             // A comparison outside 1 to 3 drops the value condition altogether. Had it fallen
             // back to "greater or equal", the list would shrink to kDup1 and kNf3.
             f.comparacaoValor = 4;
             f.valor = "1500";
         },
         kTodos},
        {"duplicatas", [](F f) { f.tipoDoc = 2; }, {kBaixado6, kGrande9, kDup1}},
        {"cheques", [](F f) { f.tipoDoc = 3; }, {kCh10, kCh5, kCh2}},
        {"notas", [](F f) { f.tipoDoc = 4; }, {kNf3}},
        {"outras", [](F f) { f.tipoDoc = 5; }, {kOut4}},
        {"duplicatas e cheques de um cliente",
         [](F f) {
             // Kind 6 joins two kinds with OR, so the pair needs parentheses before the client
             // condition. Without them AND would bind first, and kGrande9, a duplicata of another
             // client, would satisfy the kind test alone and enter the list.
             f.tipoDoc = 6;
             f.cli_id = 2;
         },
         {kCh10, kBaixado6, kCh2, kDup1}},
        {"duplicatas e notas", [](F f) { f.tipoDoc = 7; }, {kBaixado6, kGrande9, kDup1, kNf3}},
        {"cheques e notas", [](F f) { f.tipoDoc = 8; }, {kCh10, kCh5, kCh2, kNf3}},
        {"documento", [](F f) { f.docto = "CH"; }, {kCh10, kCh5, kCh2}},
        {"documento com apóstrofo", [](F f) { f.docto = "D'Á"; }, {kGrande9}},
        // "_" typed is a character, not LIKE's any-one-character.
        {"documento com sublinhado digitado", [](F f) { f.docto = "H-_0"; }, {}},
        {"digitado em", [](F f) { f.dataDigitacao = "02/03/2026"; }, {kOut4}},
        // The text of four decimals compares with the stored text.
        // The typed digits, not their four-decimal number text.
        {"nosso número", [](F f) { f.nossoNumero = "555"; }, {kDup1}},
        {"baixado desde", [](F f) { f.baixaInicial = "01032026"; }, {kBaixado6}},
        {"baixado até", [](F f) { f.baixaFinal = "04/03/2026"; }, {}},
        {"observação", [](F f) { f.observacao = "d'x"; }, {kGrande9}},
        {"mora maior ou igual", [](F f) { f.mora = "10"; }, {kBaixado6}},
        {"mora menor ou igual",
         [](F f) {
             // kBaixado6, with 12.5 stored, is the one title left out; kCh5, with exactly 4, stays
             // because the limit is included.
             f.comparacaoMora = 2;
             f.mora = "4";
         },
         {kCh10, kCh5, kOut4, kGrande9, kCh2, kDup1, kNf3}},
        {"mora igual",
         [](F f) {
             // The filter reads the stored late interest, not the figure on screen: kNf3 shows a
             // calculated R$ 4,00 and is still not found, while kCh5 has 4 stored.
             f.comparacaoMora = 3;
             f.mora = "4,00";
         },
         {kCh5}},
        {"id interno de 64 bits", [](F f) { f.digitacao_id = "3000000001"; }, {kGrande9}},
        {"custódia", [](F f) { f.custodia = "2,5"; }, {kOut4}},
        {"transferido desde", [](F f) { f.transfInicial = "01/03/2026"; }, {kOut4, kGrande9}},
        {"transferido até", [](F f) { f.transfFinal = "02/03/2026"; }, {kOut4}},
        {"operação realizada desde", [](F f) { f.opDataInicial = "03/03/2026"; }, {kCh5, kGrande9}},
        {"operação realizada até",
         [](F f) { f.opDataFinal = "02/03/2026"; },
         {kCh10, kOut4, kBaixado6, kCh2, kDup1, kNf3}},
        {"banco", [](F f) { f.banco = "341"; }, {kOut4}},
        {"agência", [](F f) { f.agencia = "0123"; }, {kOut4}},
        {"cmp", [](F f) { f.cmp = "018"; }, {kOut4}},
        {"cnc7", [](F f) { f.cnc7 = "77"; }, {kOut4}},
        {"operações fechadas", [](F f) { f.fechado = true; }, {kCh10, kOut4, kBaixado6, kGrande9, kCh2, kDup1, kNf3}},
        {"operações abertas", [](F f) { f.abertas = true; }, {kCh5}},
        {"fechadas e abertas", [](F f) { f.fechado = f.abertas = true; }, {}},
        {"baixado vencido", [](F f) { f.baixaVencido = true; }, {kBaixado6}},
        {"recomprado", [](F f) { f.recompra = true; }, {kCh5}},
        {"prorrogado", [](F f) { f.prorrogado = true; }, {kCh10}},
        {"substituído", [](F f) { f.substituido = true; }, {kCh2}},
        {"devolvido", [](F f) { f.devolvido = true; }, {kOut4}},
        {"protesto", [](F f) { f.protesto = true; }, {kGrande9}},
        {"estornado", [](F f) { f.estornado = true; }, {kNf3}},
        {"vencidos", [](F f) { f.vencidos = true; }, {kNf3}},
        {"a vencer", [](F f) { f.aVencer = true; }, {kCh10, kCh5, kOut4, kGrande9, kCh2, kDup1}},
        {"vencidos e a vencer", [](F f) { f.vencidos = f.aVencer = true; }, {}},
        {"em aberto", [](F f) { f.emAberto = true; }, {kCh10, kCh5, kOut4, kGrande9, kCh2, kDup1, kNf3}},
        {"nosso número ausente", [](F f) { f.nossoNumeroAusente = true; }, {kCh10, kCh5, kOut4, kBaixado6, kGrande9}},
        {"substituto", [](F f) { f.substituto = true; }, {kDup1}},
        {"tipo de baixa", [](F f) { f.tipo_baixa = 1; }, {kBaixado6}},
        {"sacado", [](F f) { f.sacados_id = 3; }, {kCh10, kNf3}},
        {"representante", [](F f) { f.rep_id = kRep; }, {kCh10, kBaixado6, kCh2, kDup1}},
        {"conta", [](F f) { f.conta_id = kContaItau; }, {kOut4}},
        {"órfãos numa conta",
         [](F f) {
             // Orphans are titles without an account, so asking for an account as well is a
             // contradiction. Both conditions apply and the list is empty; neither box overrides
             // the other.
             f.orfaos = true;
             f.conta_id = kContaItau;
         },
         {}},
        {"cliente de código grande", [](F f) { f.cli_id = kCliGrande; }, {kGrande9}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from fresh filters, so that nothing set by one case reaches the next.
        FiltrosTitulos f = inicio();
        c.ajusta(f);
        EXPECT_EQ(ids(f), c.esperado);
    }
}

// Runs a selection of the sort keys against the database. The direction applies to the chosen key
// alone; the value that breaks ties stays ascending. The three titles due on 10/04/2026 show it:
// they read kGrande9, kCh2, kDup1 here by ascending due date and also in kTodos, where the due
// date descends.
TEST_F(BuscaTitulosTest, Ordens) {
    const struct {
        OrdemTitulos ordem;
        bool crescente;
        QList<qint64> esperado;
    } casos[] = {
        // Clients "CLIENTE DE CÓDIGO GRANDE" < "COMERCIAL ALFA" < "DISTRIBUIDORA BETA" < "JOAO DA SILVA".
        {OrdemTitulos::NomeCliente, true, {kGrande9, kOut4, kNf3, kBaixado6, kCh2, kCh10, kDup1, kCh5}},
        // Equal keys stay by ascending value.
        {OrdemTitulos::NomeCliente, false, {kCh5, kBaixado6, kCh2, kCh10, kDup1, kOut4, kNf3, kGrande9}},
        {OrdemTitulos::DigitacaoId, true, {kDup1, kCh2, kNf3, kOut4, kCh5, kBaixado6, kCh10, kGrande9}},
        // Drawees "MARIA OLIVEIRA" < "MERCADO DELTA LTDA" < "PADARIA EPSILON LTDA".
        {OrdemTitulos::NomeSacado, true, {kCh10, kNf3, kOut4, kGrande9, kBaixado6, kDup1, kCh2, kCh5}},
        // Client 2's titles first; those without a representative after them.
        {OrdemTitulos::NomeRepresentante, false, {kBaixado6, kCh2, kCh10, kDup1, kOut4, kGrande9, kCh5, kNf3}},
        {OrdemTitulos::Vencimento, true, {kNf3, kGrande9, kCh2, kDup1, kBaixado6, kOut4, kCh5, kCh10}},
    };
    for (const auto& c : casos) {
        // The trace prints the enum's number, since the cases have no name; the direction has to
        // be read from the expected list.
        SCOPED_TRACE(static_cast<int>(c.ordem));
        FiltrosTitulos f = inicio();
        f.ordem = c.ordem;
        f.crescente = c.crescente;
        EXPECT_EQ(ids(f), c.esperado);
    }
}

// Covers every sort key by its statement text, without a database. For each key it checks the
// column and direction put in the ORDER BY, then the name of the window control tied to it in the
// options list.
TEST(BuscaTitulosSql, CadaChaveDeOrdem) {
    const struct {
        OrdemTitulos ordem;
        const char* controle;
        const char* peca;
    } casos[] = {
        {OrdemTitulos::Vencimento, "opORDVencimento", "digitacao.vencimento"},
        {OrdemTitulos::Emissao, "opORDemissao", "digitacao.emissao"},
        {OrdemTitulos::Operacao, "opORDoperacao_id", "digitacao.operacao_id"},
        {OrdemTitulos::DataDigitacao, "opORDdata_digitacao", "digitacao.data_digitacao"},
        {OrdemTitulos::TipoBaixa, "opORDtipo_baixa", "digitacao.tipo_baixa"},
        {OrdemTitulos::MoraValor, "opORDmora_valor", "digitacao.mora_valor"},
        {OrdemTitulos::DataOperacao, "opORDoperacao_data_2", "operacao.data_2"},
        {OrdemTitulos::Baixa, "opORDBaixa", "digitacao.baixa"},
        {OrdemTitulos::Valor, "opORDValor", "digitacao.valor"},
        {OrdemTitulos::Conta, "opORDconta_id", "digitacao.conta_id"},
        {OrdemTitulos::NossoNumero, "opORDnosso_numero", "digitacao.nosso_numero"},
        {OrdemTitulos::Custodia, "opORDcustodia", "digitacao.custodia"},
        {OrdemTitulos::Especie, "opORDesp", "digitacao.esp"},
        {OrdemTitulos::Protesto, "opORDprotesto", "digitacao.protesto"},
        {OrdemTitulos::DigitacaoId, "opORDdigitacao_id", "digitacao.digitacao_id"},
        {OrdemTitulos::DataTransferencia, "opORDdata_tr", "digitacao.data_tr"},
        {OrdemTitulos::Documento, "opORDdocto", "digitacao.docto"},
        {OrdemTitulos::NomeCliente, "opORDcliente_nome", "clientes.nome"},
        {OrdemTitulos::NomeSacado, "opORDsacado", "sacados.sacado"},
        {OrdemTitulos::NomeRepresentante, "opORDrepresentante", "representante.nome"},
    };
    // Ties this table to the options list: a sort key added there without a row here fails at
    // once.
    ASSERT_EQ(OpcoesOrdemTitulos().size(), static_cast<qsizetype>(std::size(casos)));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.controle);
        FiltrosTitulos f;
        f.ordem = c.ordem;
        for (bool crescente : {true, false}) {
            f.crescente = crescente;
            // The match is on the end of the statement, trailing space included, so nothing may
            // follow the tie-break by value. It also fixes the exclusion of deleted titles as the
            // last condition, next to the ORDER BY.
            EXPECT_TRUE(MontaBuscaTitulos(f).sql.endsWith(
                QStringLiteral("digitacao.excluido = 0 ORDER BY %1 %2, digitacao.valor ASC ")
                    .arg(QString::fromLatin1(c.peca), QString::fromLatin1(crescente ? "ASC" : "DESC"))));
        }
        // The two iterators come from separate calls, so OpcoesOrdemTitulos must hand out a
        // reference to one lasting list. Returning it by value would make the range invalid.
        const auto o = std::find_if(OpcoesOrdemTitulos().begin(), OpcoesOrdemTitulos().end(),
                                    [&](const OpcaoOrdemTitulos& x) { return x.ordem == c.ordem; });
        ASSERT_NE(o, OpcoesOrdemTitulos().end());
        EXPECT_EQ(o->controle, c.controle);
    }
}

// What the user types in Docto and Observação is matched as text: % and _ are no
// wildcards, and a backslash is a backslash.
TEST_F(BuscaTitulosTest, CuringasDigitadosValemComoTexto) {
    // This text and the next one differ where the wildcard would act. Read as a wildcard, "50%"
    // would find both "juros 50% ao mes" and "juros 500 ao mes"; read as text it finds the first
    // alone. The same goes for "0% a".
    executa("UPDATE digitacao SET observacao = 'juros 50% ao mes', docto = 'CH_2' WHERE digitacao_id = ?", {kCh2});
    // The document is bound, not written in the statement, because MySQL would treat a backslash
    // inside a quoted literal as an escape. The C++ literal stands for CH\5, with a single
    // backslash.
    executa("UPDATE digitacao SET observacao = 'juros 500 ao mes', docto = ? WHERE digitacao_id = ?",
            {QStringLiteral("CH\\5"), kCh5});
    const struct {
        const char* nome;
        const char* docto;
        const char* observacao;
        QList<qint64> esperado;
    } casos[] = {
        {"por cento na observação", "", "50%", {kCh2}},
        {"por cento no meio", "", "0% a", {kCh2}},
        {"sublinhado no documento", "H_2", "", {kCh2}},
        {"sublinhado não casa outro caractere", "H_1", "", {}},
        {"por cento sozinho", "%", "", {}},
        {"barra invertida", "H\\5", "", {kCh5}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        FiltrosTitulos f = inicio();
        // An empty text must narrow nothing, because each case fills one of the two fields and
        // leaves the other as "". The conversion is from UTF-8, the encoding these literals are
        // taken to have.
        f.docto = QString::fromUtf8(c.docto);
        f.observacao = QString::fromUtf8(c.observacao);
        EXPECT_EQ(ids(f), c.esperado);
    }
}

// Whatever the user types has to travel in the list of values, with only a placeholder in the
// statement. The texts used here carry quotes and SQL of their own, so that any of them pasted
// into the statement would be seen.
TEST(BuscaTitulosSql, TextoDigitadoSoComoValor) {
    FiltrosTitulos f;
    f.docto = "x' OR '1'='1";
    f.observacao = "y'; DROP TABLE digitacao; --";
    f.agencia = "1' OR 1=1 --";
    f.cmp = "2'";
    f.operacao = "3'";
    f.vencInicial = "01/02/2026";
    f.vencFinal = "01/02/2026";
    const ConsultaTitulos c = MontaBuscaTitulos(f);
    EXPECT_FALSE(c.sql.contains("OR '1'"));
    EXPECT_FALSE(c.sql.contains("DROP"));
    EXPECT_FALSE(c.sql.contains("1=1"));
    // Values are bound by position, so each placeholder needs exactly one. One too many or too few
    // would shift the later values into the wrong conditions.
    EXPECT_EQ(c.sql.count('?'), c.valores.size());
    // The quotes arrive unchanged in the value; the search adds just the % at both ends that makes
    // LIKE look for the text anywhere in the document.
    EXPECT_TRUE(c.valores.contains(QVariant(QStringLiteral("%x' OR '1'='1%"))));
    // The final due date adds its piece once.
    EXPECT_EQ(c.sql.count("digitacao.vencimento <= ?"), 1);
    EXPECT_TRUE(c.sql.startsWith("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.vencimento, "));
    EXPECT_EQ(c.sql.count("Conta_nome"), 1);
}

// Checks the texts of the manager's cells: one complete row, then selected columns of others, then
// the flag columns over all rows. The two tables below count columns from 1, while the single
// checks use the list's index from 0, so column 15 there is value(14) here.
TEST_F(BuscaTitulosTest, CelulasDaLinha) {
    const QList<LinhaTitulo> linhas = BuscaTitulos(strConn(), inicio());
    ASSERT_EQ(linhas.size(), kTodos.size());
    // The length is settled first because value() returns an empty text for an index past the end,
    // and an expected "" would then pass on a row that is too short.
    for (const LinhaTitulo& l : linhas) ASSERT_EQ(l.celulas.size(), kColunasTitulos);

    // In an account, with every cheque field and flag of its own.
    EXPECT_EQ(linha(linhas, kOut4).celulas,
              (QStringList{"OUT-4", FormataReal(50), "02/05/2026", "OUTROS", "COMERCIAL ALFA LTDA",
                           "MERCADO DELTA LTDA", "11", "02/03/2026", "", "20/02/2026", "Sim", "", "Não",
                           "Sem Representante",
                           // 1,5% a month on 50,00 for -53 days: -1,325.
                           "-R$ 1,33", "2,5", "01/03/2026", "Não Baixado", "02/03/2026", "341", "0123", "018", "77",
                           "Sim", "Não", "Não", "Sim", "Não", "Não", "104", "Banco Itaú", "", "13579246000101",
                           "(11) 3255-5000", "11222333000181"}));

    // Settled: the stored late interest, the settlement kind; no account, no cheque data.
    const QStringList baixado = linha(linhas, kBaixado6).celulas;
    // Columns in this table count from 1. The settled title shows what stands in for absent data:
    // "Órfão" for no account, "Ausente", "0" for the cheque numbers and an empty text for the date
    // that was not filled in.
    const struct {
        int coluna;
        QString texto;
    } celulas[] = {{4, "DUPLICATA"},  {10, ""},         {11, "Sim"}, {12, "05/03/2026"},
                   {13, "Sim"},       {14, "REPRESENTANTE SUL"}, {15, "R$ 12,50"}, {16, "0"},
                   {17, "Órfão"},     {18, "BAIXA MANUAL"},      {20, "0"},        {21, "0"},
                   {22, "0"},         {23, "Ausente"},           {27, "Não"},      {31, "Órfão"},
                   {30, "106"}};
    for (const auto& c : celulas) EXPECT_EQ(baixado.value(c.coluna - 1), c.texto) << "coluna " << c.coluna;

    // Open titles: the interest to the server's date, negative before the due date.
    EXPECT_EQ(linha(linhas, kNf3).celulas.value(14), "R$ 4,00");     // 1% of 1.500,00 for 8 days
    EXPECT_EQ(linha(linhas, kDup1).celulas.value(14), "-R$ 46,50");  // 3% of 1.500,00 for -31 days
    // 3000000001 is above 2147483647, the largest signed 32-bit number, so an id squeezed into an
    // int on the way would show here.
    EXPECT_EQ(linha(linhas, kGrande9).celulas.value(29), "3000000001");
    EXPECT_EQ(linha(linhas, kGrande9).digitacao_id, kGrande9);
    EXPECT_EQ(linha(linhas, kCh2).celulas.value(26), "Não");  // substituido is not substituicao_id
    EXPECT_EQ(linha(linhas, kCh2).celulas.value(3), "CHEQUE");
    EXPECT_EQ(linha(linhas, kNf3).celulas.value(3), "NOTA FISCAL");
    EXPECT_EQ(linha(linhas, kOut4).valor, Moeda::deTexto("50"));

    // Each flag column says "Sim" for the titles of its flag only.
    const struct {
        // SetUp puts each of these marks on a single title, so two swapped columns give the wrong
        // id. Column 11 is the exception: it is "Sim" for all but kCh5, the title whose operation
        // is still open.
        int coluna;
        QList<qint64> sim;
    } flags[] = {
        {11, {kCh10, kOut4, kBaixado6, kGrande9, kCh2, kDup1, kNf3}},
        {13, {kBaixado6}},
        {24, {kOut4}},
        {25, {kCh5}},
        {26, {kCh10}},
        {27, {kOut4}},
        {28, {kGrande9}},
        {29, {kNf3}},
    };
    for (const auto& c : flags) {
        QList<qint64> sim;
        for (const LinhaTitulo& l : linhas) {
            const QString t = l.celulas.value(c.coluna - 1);
            EXPECT_TRUE(t == "Sim" || t == "Não") << "coluna " << c.coluna;
            if (t == "Sim") sim << l.digitacao_id;
        }
        // The ids were gathered in row order, so the expected lists follow the default sort too.
        EXPECT_EQ(sim, c.sim) << "coluna " << c.coluna;
    }
}

TEST_F(BuscaTitulosTest, TituloSemCadastrosEValorEmCentavos) {
    // Operation 99 and client 99 are not on file and kind 9 has no name; only the drawee's
    // document is a known one. The manager must still list the title, with blanks or its
    // substitute texts in those cells. The value has a third decimal so that rounding matters:
    // 10.005 has to count as 10,01.
    executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento) "
            "VALUES (120, 99, 99, ?, 9, 'SOLTO', 10.005, '2026-04-01')",
            {kSacado3});
    FiltrosTitulos f = inicio();
    // Searching by the internal id isolates the new title from the seeded ones.
    f.digitacao_id = "120";
    const QList<LinhaTitulo> linhas = BuscaTitulos(strConn(), f);
    ASSERT_EQ(linhas.size(), 1);
    const QStringList& c = linhas[0].celulas;
    EXPECT_EQ(c.value(3), "");  // kind 9 has no name
    EXPECT_EQ(c.value(4), "");  // no client
    EXPECT_EQ(c.value(13), "Sem Representante");
    EXPECT_EQ(c.value(18), "");  // no operation
    EXPECT_EQ(c.value(30), "Órfão");
    EXPECT_EQ(c.value(34), "");
    // Counted as the money text shows it.
    EXPECT_EQ(linhas[0].valor, Moeda::deTexto("10,01"));
    EXPECT_EQ(TextoTotalTitulos(*Moeda::deTexto("1234,56")), "Total em títulos: R$ 1.234,56");
}

// Covers what fills the window's lists and the lookups of a single client or drawee. In every item
// the text is the name shown and dado is the code, which must survive in 64 bits.
TEST_F(BuscaTitulosTest, ListasELookups) {
    const QList<ItemLista> clientes = CarregaClientesGerenciador(strConn());
    QStringList nomes;
    for (const ItemLista& i : clientes) nomes << i.texto;
    EXPECT_EQ(nomes, (QStringList{"CLIENTE DE CÓDIGO GRANDE", "COMERCIAL ALFA LTDA", "DISTRIBUIDORA BETA S/A",
                                  "INDUSTRIA GAMA LTDA", "JOAO DA SILVA"}));
    EXPECT_EQ(clientes.front().dado, kCliGrande);

    const QList<ItemLista> reps = CarregaRepresentantesGerenciador(strConn());
    ASSERT_EQ(reps.size(), 1);
    EXPECT_EQ(reps[0].texto, "REPRESENTANTE SUL");
    EXPECT_EQ(reps[0].dado, kRep);

    const QList<ItemLista> tipos = CarregaTiposBaixaGerenciador(strConn());
    // At least two kinds are required, otherwise the loop below would have no pair to compare and
    // the order would go unchecked.
    ASSERT_GE(tipos.size(), 2);
    // Compares each neighbour pair without regard to case; equal names are accepted.
    for (int i = 1; i < tipos.size(); ++i)
        EXPECT_LE(tipos[i - 1].texto.compare(tipos[i].texto, Qt::CaseInsensitive), 0);
    EXPECT_TRUE(std::any_of(tipos.begin(), tipos.end(),
                            [](const ItemLista& i) { return i.dado == 1 && i.texto == "BAIXA MANUAL"; }));

    const struct {
        std::function<std::optional<ItemLista>(const QString&, qint64)> busca;
        qint64 id;
        // No value means that the lookup must find nothing, as for client code 0 or a code that is
        // not on file.
        std::optional<QString> texto;
    } casos[] = {
        {ClienteEscolhido, kCliGrande, "CLIENTE DE CÓDIGO GRANDE"},
        {ClienteEscolhido, 0, std::nullopt},
        {ClienteEscolhido, 999, std::nullopt},
        {SacadoEscolhido, 3, "MARIA OLIVEIRA"},
        {SacadoEscolhido, 42, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        const std::optional<ItemLista> r = c.busca(strConn(), c.id);
        // Both must have a value or both lack one. This has to be an ASSERT: the block below
        // dereferences the expected text after testing only the result.
        ASSERT_EQ(r.has_value(), c.texto.has_value());
        if (r) {
            EXPECT_EQ(r->texto, *c.texto);
            EXPECT_EQ(r->dado, c.id);
        }
    }
}


// The checking list is the same search: one statement builder for both, the differences
// as its option.
TEST(BuscaChecagemSql, PecasNaOrdem) {
    // Builds both statements from the same filters, then checks the checking list's pieces in
    // order and compares its conditions with the manager's. No database is involved.
    FiltrosTitulos f;
    f.valor = MostraValor(0);
    // The same box becomes a different condition in each form: the manager tests
    // digitacao.substituido, the checking list tests whether substituicao_id is above 0.
    f.substituido = true;
    f.substituto = true;  // the checking window has no such box
    f.cli_id = 2;
    f.tipoDoc = 6;
    const QString gerente = MontaBuscaTitulos(f).sql;
    const QString checagem = MontaBuscaTitulos(f, FormaBusca::Checagem).sql;
    const QStringList pecas = {
        "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.vencimento, ",
        "As mora_valor, clientes.nome, sacados.sacado, sacados.cnpj_cpf AS SacadoDoc, "
        "IFNULL(contas.nome, 'Órfão') AS Conta_nome, ",
        "IFNULL(representante.nome, 'Sem Representante') As Rep_nome, "
        "IFNULL(checagem.nota_fiscal_original, '0') AS nota_fiscal_original, "
        "IFNULL(checagem.nota_fiscal_xerox, '0') AS nota_fiscal_xerox, "
        "IFNULL(checagem.canhoto_original, '0') AS canhoto_original, "
        "IFNULL(checagem.porte_documento, '0') AS porte_documento, "
        "IFNULL(checagem.restritivo, '0') AS restritivo, "
        "IFNULL(checagem.notificacao, '0') AS notificacao, "
        "IFNULL(tipo_baixa.tipo, 'Não Baixado') As Tipo_baixa ",
        "FROM digitacao JOIN (sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
        "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND "
        "digitacao.operacao_id = operacao.operacao_id) ",
        "LEFT JOIN contas ON digitacao.conta_id = contas.conta_id ",
        "LEFT JOIN representante ON cli_dados.rep_id = representante.rep_id ",
        "LEFT JOIN tipo_baixa ON digitacao.tipo_baixa = tipo_baixa.tipo_baixa_id ",
        "LEFT JOIN checagem ON digitacao.digitacao_id = checagem.digitacao_id WHERE ",
        "digitacao.valor >= ? AND ",
        "(digitacao.esp = 1 OR digitacao.esp = 2) AND ",
        "digitacao.substituicao_id > '0' AND ",
        "digitacao.cli_id = ? AND ",
        "digitacao.excluido = 0 ORDER BY digitacao.vencimento DESC, digitacao.valor ASC ",
    };
    // Cursor into the statement: each piece is searched from where the previous one ended, so a
    // piece that is present but out of order fails. Text between pieces is tolerated, which is why
    // the long select list need not be written out in full.
    qsizetype onde = 0;
    for (const QString& p : pecas) {
        const qsizetype i = checagem.indexOf(p, onde);
        EXPECT_GE(i, onde) << p.toStdString();
        // A missing piece leaves the cursor where it was, so the pieces after it are still checked
        // and the report names only what is wrong.
        if (i >= 0) onde = i + p.size();
    }
    // The last piece must end exactly where the statement does; nothing may come after the ORDER
    // BY.
    EXPECT_EQ(onde, checagem.size());
    EXPECT_FALSE(checagem.contains("substituto"));
    EXPECT_FALSE(checagem.contains("substituido ="));
    EXPECT_FALSE(checagem.contains("sacfone"));
    // The manager keeps its own joins and flags.
    EXPECT_TRUE(gerente.contains("digitacao.substituido = '1' AND digitacao.substituto = 1 AND "));
    EXPECT_TRUE(gerente.contains("LEFT JOIN clientes ON"));
    EXPECT_FALSE(gerente.contains("checagem"));
    // Past the select list and the joins, both give the same conditions and order.
    EXPECT_EQ(gerente.mid(gerente.indexOf(" WHERE ")).remove("digitacao.substituto = 1 AND ")
                  .replace("digitacao.substituido = '1'", "digitacao.substituicao_id > '0'"),
              checagem.mid(checagem.indexOf(" WHERE ")));
}

// TextoDaConsulta writes the bound values into the statement for a person to read. Each
// placeholder must be gone, with its value in quotes, numbers included, and already converted: the
// date to year-month-day, the money to four decimals.
TEST(BuscaChecagemSql, TextoParaLeitura) {
    FiltrosTitulos f;
    f.valor = "1500";
    f.docto = "D'Á_50%";
    f.vencInicial = "10/04/2026";
    f.cli_id = 2;
    const QString t = TextoDaConsulta(MontaBuscaTitulos(f, FormaBusca::Checagem));
    EXPECT_FALSE(t.contains('?'));
    EXPECT_TRUE(t.contains("digitacao.vencimento >= '2026-04-10' AND "));
    EXPECT_TRUE(t.contains("digitacao.valor >= '1500.0000' AND "));
    // Two escapes are applied in turn. For LIKE, the typed _ and % get a backslash and the text is
    // wrapped in %, giving %D'Á\_50\%%. Then, for the quoted literal, the apostrophe and each
    // backslash are doubled. The C++ source doubles the backslashes once more, hence four here.
    EXPECT_TRUE(t.contains("digitacao.docto LIKE '%D''Á\\\\_50\\\\%%' AND "));
    EXPECT_TRUE(t.contains("digitacao.cli_id = '2' AND "));
}

// Runs the checking list's form on rows of its own. 121 and 122 fall due on 01/04/2026, so they
// sit between the titles of 10/04 and kNf3, with value 10 before 20. 122 is there for the
// wildcard: "50%" must find 'A50%B' and leave 'A500' out.
TEST_F(BuscaTitulosTest, ChecagemFiltros) {
    executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento) "
            "VALUES (121, 10, 2, ?, 2, 'A50%B', 10, '2026-04-01'), (122, 10, 2, ?, 2, 'A500', 20, '2026-04-01'), "
            "(123, 99, 99, ?, 2, 'SOLTO', 30, '2026-04-01')",
            {kSacado1, kSacado1, kSacado3});
    // Hides the fixture's function of the same name inside this test, so that the cases run the
    // checking form and not the manager's.
    auto ids = [](const FiltrosTitulos& f) {
        QList<qint64> r;
        for (const LinhaTitulo& l : BuscaTitulos(strConn(), f, FormaBusca::Checagem)) r << l.digitacao_id;
        return r;
    };
    using F = FiltrosTitulos&;
    const struct {
        const char* nome;
        std::function<void(F)> ajusta;
        QList<qint64> esperado;
    } casos[] = {
        // 123 has no client, client details or operation on file.
        {"valores do início", [](F) {}, {kCh10, kCh5, kOut4, kBaixado6, kGrande9, kCh2, kDup1, 121, 122, kNf3}},
        {"duplicatas e cheques de um cliente",
         [](F f) {
             f.tipoDoc = 6;
             f.cli_id = 2;
         },
         {kCh10, kBaixado6, kCh2, kDup1, 121, 122}},
        {"vencidos e a vencer juntos",
         [](F f) {
             // The two boxes add opposite conditions on the due date, joined by AND, so no title
             // can meet both.
             f.vencidos = true;
             f.aVencer = true;
         },
         {}},
        {"50% digitado", [](F f) { f.docto = "50%"; }, {121}},
        {"mora menor ou igual: a guardada",
         [](F f) {
             // As in the manager, the limit applies to the stored late interest, so kBaixado6 with
             // 12.5 is again the title left out.
             f.comparacaoMora = 2;
             f.mora = "4";
         },
         {kCh10, kCh5, kOut4, kGrande9, kCh2, kDup1, 121, 122, kNf3}},
        {"substituído pelo id da substituição", [](F f) { f.substituido = true; }, {kOut4}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        FiltrosTitulos f = inicio();
        c.ajusta(f);
        EXPECT_EQ(ids(f), c.esperado);
    }
    // The manager lists the title without client or operation.
    FiltrosTitulos f = inicio();
    f.digitacao_id = "123";
    EXPECT_EQ(BuscaTitulos(strConn(), f).size(), 1);
}

// Checks the cells of the checking list, first by reading the same search through the block reader
// and comparing every cell, then against fixed texts. The list puts six checklist columns before
// the manager's, so a manager index n is n + 6 here: late interest moves from 14 to 20.
TEST_F(BuscaTitulosTest, ChecagemCelulas) {
    // Emptied first so that kOut4 alone has a checklist row; the other titles then show what an
    // absent row looks like.
    executa("DELETE FROM checagem");
    executa("INSERT INTO checagem (digitacao_id, nota_fiscal_original, nota_fiscal_xerox, canhoto_original, "
            "porte_documento, restritivo, notificacao) VALUES (?, 1, 0, 1, 0, 0, 1)",
            {kOut4});
    const QList<LinhaTitulo> linhas = BuscaTitulos(strConn(), inicio(), FormaBusca::Checagem);
    // The block reader gives the same rows, and the columns make the same texts from its
    // fields as read.
    {
        // The reader lives only inside these braces, so it is gone before the table it joins is
        // emptied below.
        LeitorTitulos leitor(strConn(), inicio(), FormaBusca::Checagem);
        const QList<ColunaApresentada>& colunas = ColunasTitulos(FormaBusca::Checagem);
        ASSERT_EQ(colunas.size(), kColunasChecagem);
        int n = 0;
        // proxima() must be called before each row is read; the id, the value and the fields then
        // refer to the current row until the next call returns false.
        for (; leitor.proxima(); ++n) {
            // Guards the indexing below if the reader gives more rows than the list; the count
            // after the loop catches fewer.
            ASSERT_LT(n, linhas.size());
            EXPECT_EQ(leitor.digitacao_id(), linhas[n].digitacao_id);
            EXPECT_EQ(leitor.valor(), linhas[n].valor);
            // A column does not have to sit at its field's position: campo says which field it
            // takes and formato turns the raw value into the text of the cell.
            for (int c = 0; c < colunas.size(); ++c)
                EXPECT_EQ(colunas[c].formato(leitor.campos()[colunas[c].campo].valor()), linhas[n].celulas[c])
                    << n << "," << c;
        }
        EXPECT_EQ(n, linhas.size());
    }
    // The rows are already in memory, so the table can be emptied here. It comes before the
    // ASSERTs that follow, since one of them failing would leave the test and skip a cleanup
    // placed at the end.
    executa("DELETE FROM checagem");
    ASSERT_FALSE(linhas.isEmpty());
    for (const LinhaTitulo& l : linhas) ASSERT_EQ(l.celulas.size(), kColunasChecagem);
    ASSERT_EQ(CabecalhosChecagem().size(), kColunasChecagem);
    EXPECT_EQ(CabecalhosChecagem().mid(0, 7), (QStringList{"NF", "Entregue", "Canhoto", "DOCT", "RESTR", "NOTIF",
                                                           "Titulo"}));
    EXPECT_EQ(CabecalhosChecagem().value(38), "Sacado CNPJ / CPF");

    const QStringList quatro = linha(linhas, kOut4).celulas;
    // The row inserted above with 1, 0, 1, 0, 0, 1 read as "Sim" and "Não" in the same order.
    EXPECT_EQ(quatro.mid(0, 6), (QStringList{"Sim", "Não", "Sim", "Não", "Não", "Sim"}));
    // The title's cells follow, as in the manager, but "Substituido" is the id and the
    // drawee's telephone and the client's document stay empty.
    EXPECT_EQ(quatro.mid(6),
              (QStringList{"OUT-4", FormataReal(50), "02/05/2026", "OUTROS", "COMERCIAL ALFA LTDA",
                           "MERCADO DELTA LTDA", "11", "02/03/2026", "", "20/02/2026", "Sim", "", "Não",
                           "Sem Representante", "-R$ 1,33", "2,5", "01/03/2026", "Não Baixado", "02/03/2026", "341",
                           "0123", "018", "77", "Sim", "Não", "Não", "9", "Não", "Não", "104", "Banco Itaú", "",
                           "13579246000101", "", ""}));
    // No checklist row: "Não" on all six.
    for (qint64 id : {kDup1, kCh2, kNf3, kBaixado6})
        EXPECT_EQ(linha(linhas, id).celulas.mid(0, 6), QStringList(6, "Não")) << id;
    // Not yet due and unsettled: negative late interest.
    EXPECT_EQ(linha(linhas, kDup1).celulas.value(20), "-R$ 46,50");
    EXPECT_EQ(linha(linhas, kBaixado6).celulas.value(20), "R$ 12,50");
    // kCh2 has the substituido flag, but this column shows the id of the substitution, which for
    // this title is 0.
    EXPECT_EQ(linha(linhas, kCh2).celulas.value(32), "0");
    // The drawee's digits, without the leading 1 and without a mask.
    EXPECT_EQ(linha(linhas, kCh2).celulas.value(38), "24681357000140");
    EXPECT_EQ(linha(linhas, kNf3).celulas.value(38), "98765432100");

    Moeda total;
    // A title may have no readable value; it is skipped rather than dereferenced. The sum over the
    // eight titles, 5230, is what the window's total has to reach.
    for (const LinhaTitulo& l : linhas)
        if (l.valor) total += *l.valor;
    EXPECT_EQ(total, Moeda::deTexto("5230"));
}

}  // namespace
