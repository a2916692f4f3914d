// The settlement window's search: every filter, the statement of the defaults, the row
// texts, the account name, the long-list questions and the total line.
#include "selecao_baixa.h"

#include "transferencia_teste.h"

#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class SelecaoBaixaTest : public TransferenciaBanco {
protected:
    // Keeps the order in which the search returns the titles, so comparing these lists also checks
    // the sorting.
    static QList<qint64> ids(const FiltrosBaixa& f) {
        QList<qint64> r;
        for (const TituloBaixa& t : BuscaTitulosBaixa(strConn(), f)) r << t.digitacao_id;
        return r;
    }
};

// Only builds the statement, so it needs no database. Apart from the value, the filters are those
// of a new FiltrosBaixa: orphans only, duplicatas, at least the value given.
TEST(SelecaoBaixaSemBanco, BuscaPadrao) {
    FiltrosBaixa f;
    f.valor = QStringLiteral("R$ 0,00");
    const ConsultaBaixa c = MontaBuscaBaixa(f);
    // The comparison starts at WHERE, so it also proves that filters left blank, such as
    // operation, dates and client, add no condition.
    EXPECT_TRUE(c.sql.endsWith(QStringLiteral(
        "WHERE digitacao.conta_id = 0 AND digitacao.valor >= ? AND digitacao.esp = 2 AND digitacao.baixado = 0 AND "
        "digitacao.excluido = 0 ORDER BY digitacao.vencimento, digitacao.valor")))
        << c.sql.toStdString();
    // Only the value is bound, and its money text "R$ 0,00" must arrive as the number 0. The size
    // is asserted first because the next line reads element 0.
    ASSERT_EQ(c.valores.size(), 1);
    EXPECT_EQ(c.valores[0].toDouble(), 0.0);
}

TEST(SelecaoBaixaSemBanco, CodigoDaEspeciePorPosicao) {
    const struct {
        // The position in the list is not the kind code: 0 gives kind 2 and 1 gives kind 1, while
        // 2 and 3 give 3 and 4. A position outside the list becomes "0 = 1", which finds nothing
        // rather than everything.
        int posicao;
        const char* condicao;
    } casos[] = {{0, "digitacao.esp = 2 AND "}, {1, "digitacao.esp = 1 AND "}, {2, "digitacao.esp = 3 AND "},
                 {3, "digitacao.esp = 4 AND "}, {4, "0 = 1 AND "},                 {-1, "0 = 1 AND "}};
    for (const auto& c : casos) {
        FiltrosBaixa f;
        f.tipoDoc = c.posicao;
        EXPECT_TRUE(MontaBuscaBaixa(f).sql.contains(QLatin1String(c.condicao))) << c.posicao;
    }
    QStringList textos;
    for (const ItemLista& i : ItensTipoDocBaixa()) textos << i.texto;
    // The texts must stay in the order of the positions above, or the user would pick one kind and
    // search for another.
    EXPECT_EQ(textos, QStringList({"Duplicatas", "Cheques", "Notas", "Outras"}));
}

TEST_F(SelecaoBaixaTest, FiltrosDaBusca) {
    using F = FiltrosBaixa&;
    // The filter holds the comparison as an int, hence the casts. MenorA also takes in the equal
    // value: with 700 it still finds cheque 5, worth exactly 700,00.
    const int menor = static_cast<int>(ComparacaoValor::MenorA);
    const int igual = static_cast<int>(ComparacaoValor::IgualA);
    // Every case starts from the load-time filters: duplicatas, orphans only, value at least 0.
    const struct {
        const char* nome;
        std::function<void(F)> ajusta;
        // The order counts: by due date, then by value. Titles 9 and 1 both fall due on 10/04, so
        // the one of 80,00 comes before the one of 1.500,00.
        QList<qint64> esperado;
    } casos[] = {
        {"valores ao carregar", [](F) {}, {kDup1}},
        {"com conta também, por vencimento e valor", [](F f) { f.orfaos = false; }, {kGrande9, kDup1}},
        {"cheques", [](F f) { f.tipoDoc = 1; }, {kCh2, kCh5, kCh10}},
        {"notas", [](F f) { f.tipoDoc = 2; }, {kNf3}},
        {"outras só em conta", [](F f) { f.tipoDoc = 3; }, {}},
        {"outras com conta", [](F f) { f.tipoDoc = 3; f.orfaos = false; }, {kOut4}},
        {"posição inexistente", [](F f) { f.tipoDoc = 4; }, {}},
        {"maior ou igual", [](F f) { f.tipoDoc = 1; f.valor = "R$ 700,00"; }, {kCh5, kCh10}},
        {"menor ou igual", [menor](F f) { f.tipoDoc = 1; f.valor = "700"; f.comparacao = menor; }, {kCh2, kCh5}},
        {"igual", [igual](F f) { f.tipoDoc = 1; f.valor = "700,00"; f.comparacao = igual; }, {kCh5}},
        {"valor que não é número vale 0", [](F f) { f.tipoDoc = 1; f.valor = "abc"; }, {kCh2, kCh5, kCh10}},
        {"operação", [](F f) { f.tipoDoc = 1; f.operacao = "10"; }, {kCh2, kCh10}},
        {"operação agrupada", [](F f) { f.tipoDoc = 1; f.operacao = "1.0"; }, {kCh2, kCh10}},
        {"operação que não é número", [](F f) { f.tipoDoc = 1; f.operacao = "x'1"; }, {}},
        {"vencimento inicial ddmmyy", [](F f) { f.tipoDoc = 1; f.vencInicial = "150626"; }, {kCh5, kCh10}},
        {"vencimento final", [](F f) { f.tipoDoc = 1; f.vencFinal = "15/06/2026"; }, {kCh2, kCh5}},
        {"data ilegível não filtra", [](F f) { f.tipoDoc = 1; f.vencFinal = "1506"; }, {kCh2, kCh5, kCh10}},
        {"cliente", [](F f) { f.tipoDoc = 1; f.cli_id = 3; }, {kCh5}},
        {"cliente de código grande", [](F f) { f.orfaos = false; f.cli_id = kCliGrande; }, {kGrande9}},
        {"documento com apóstrofo", [](F f) { f.orfaos = false; f.docto = "D'ÁVILA-9"; }, {kGrande9}},
        {"id de 64 bits", [](F f) { f.orfaos = false; f.digitacao_id = "3000000001"; }, {kGrande9}},
        {"id com apóstrofo", [](F f) { f.orfaos = false; f.digitacao_id = "1'"; }, {}},
    };
    // Unreadable input has three outcomes in these cases: a value counts as 0, a date is ignored,
    // and an operation or title id finds nothing. In an operation the dot only groups digits, so
    // "1.0" means 10.
    for (const auto& c : casos) {
        FiltrosBaixa f;
        // Set before the case is applied, so that a case with its own value can replace it.
        f.valor = QStringLiteral("R$ 0,00");
        c.ajusta(f);
        EXPECT_EQ(ids(f), c.esperado) << c.nome;
    }
}

TEST_F(SelecaoBaixaTest, NomeDaConta) {
    // No account (0) and an account that is not on file (99) give the same name, so a caller
    // cannot tell them apart by the text.
    const struct {
        qint64 conta;
        const char* nome;
    } casos[] = {{0, "Órfão"}, {kContaItau, "Banco Itaú"}, {kContaBB, "Banco do Brasil"}, {99, "Órfão"}};
    for (const auto& c : casos) EXPECT_EQ(NomeContaBaixa(strConn(), c.conta), QString::fromUtf8(c.nome)) << c.conta;
}

TEST(SelecaoBaixaSemBanco, CelulasDaLinha) {
    // The server's date is passed in, which keeps the day count the same whenever the test runs.
    // The base title falls due on that day.
    const QDate servidor(2026, 3, 10);
    TituloBaixa base;
    base.docto = QStringLiteral("DUP-1");
    base.vencimento = servidor;
    base.esp = 2;
    base.valor = Moeda::deDouble(1234.5);
    base.sacado = QStringLiteral("MERCADO");
    base.cliente = QStringLiteral("CLIENTE");
    using T = TituloBaixa&;
    const struct {
        const char* nome;
        // Each case changes the base title in one respect and looks at one cell. The repurchase
        // cases show that recompra_em_op has no effect unless recompra is set too.
        std::function<void(T)> ajusta;
        int coluna;  // 0-based
        const char* esperado;
    } casos[] = {
        {"marca", [](T) {}, 0, "Sim"},
        {"valor", [](T) {}, 2, "R$ 1.234,50"},
        {"vencimento", [](T) {}, 3, "10/03/2026"},
        {"duplicata", [](T) {}, 4, "D"},
        {"cheque", [](T t) { t.esp = 1; }, 4, "C"},
        {"nota", [](T t) { t.esp = 3; }, 4, "N"},
        {"outros", [](T t) { t.esp = 4; }, 4, "O"},
        {"espécie desconhecida", [](T t) { t.esp = 9; }, 4, ""},
        {"conta", [](T) {}, 7, "Conta X"},
        {"não recomprado", [](T t) { t.recompra_em_op = 1; }, 8, ""},
        {"recomprado", [](T t) { t.recompra = 1; }, 8, "Sim"},
        {"recomprado em op", [](T t) { t.recompra = 1; t.recompra_em_op = 2; }, 8, "Em Op"},
        {"não protestado", [](T) {}, 9, "Não"},
        {"protestado", [](T t) { t.protesto = 1; }, 9, "Sim"},
        {"não prorrogado", [](T) {}, 10, "Não"},
        {"prorrogado", [](T t) { t.prorrogado = 1; }, 10, "Sim"},
        {"vence hoje", [](T) {}, 11, "0"},
        {"venceu ontem", [servidor](T t) { t.vencimento = servidor.addDays(-1); }, 11, "-1"},
        {"cinco dias", [servidor](T t) { t.vencimento = servidor.addDays(-5); }, 11, "-5"},
        {"a vencer", [servidor](T t) { t.vencimento = servidor.addDays(3); }, 11, "0"},
    };
    for (const auto& c : casos) {
        // A fresh copy each time, so that one case's change does not reach the next.
        TituloBaixa t = base;
        c.ajusta(t);
        const QStringList celulas = CelulasBaixa(t, QStringLiteral("Conta X"), servidor);
        // The cases read up to column 11, so a shorter row must stop the test here.
        ASSERT_EQ(celulas.size(), 12);
        // The last column counts only days past due, as a negative number: due on 09/03 and seen
        // on 10/03 gives -1. A title due three days later gives 0, not 3.
        EXPECT_EQ(celulas[c.coluna], QString::fromUtf8(c.esperado)) << c.nome;
    }
}

TEST(SelecaoBaixaSemBanco, PerguntasDeListaLonga) {
    const QString dez = QStringLiteral("A busca está retornando mais de dez resultados, continuar?");
    const QString trinta = QStringLiteral(
        "A busca está retornando mais de trinta resultados, continuar?\nPelo excesso de títulos, vou pedir "
        "confirmação com freqüência");
    // The question appears at exactly 10 lines and again from 31 on, as 31 and 45 show. With 9, 11
    // or 30 lines the search goes on without asking.
    const struct {
        int linhas;
        // Silent cases queue a No on purpose: if a question did appear, that answer would stop the
        // search and the case would fail.
        Resposta resposta;
        bool pergunta;
        bool continua;
    } casos[] = {
        {0, Resposta::No, false, true},  {9, Resposta::No, false, true},   {10, Resposta::Yes, true, true},
        {10, Resposta::No, true, false}, {11, Resposta::No, false, true},  {30, Resposta::No, false, true},
        {31, Resposta::Yes, true, true}, {31, Resposta::No, true, false},  {45, Resposta::No, true, false},
    };
    for (const auto& c : casos) {
        // The prompter is not passed to ContinuaBuscaBaixa but still receives its question, so it
        // has to exist before the call. A new one per case starts with no messages.
        PrompterRoteiro p;
        p.respostas.enqueue(c.resposta);
        EXPECT_EQ(ContinuaBuscaBaixa(c.linhas), c.continua) << c.linhas;
        // Must come before the reads of mensagens[0], which exists only if a question was asked.
        ASSERT_EQ(p.mensagens.size(), c.pergunta ? 1 : 0) << c.linhas;
        if (!c.pergunta) continue;
        EXPECT_EQ(p.mensagens[0].texto, c.linhas == 10 ? dez : trinta);
        EXPECT_EQ(p.mensagens[0].titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(p.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(p.mensagens[0].icone, Icone::Pergunta);
    }
}

TEST(SelecaoBaixaSemBanco, LinhaDeTotal) {
    // An empty list still gives the full line, with a zero count and a zero amount, and not an
    // empty text.
    EXPECT_EQ(TextoTotalBaixa(0, Moeda{}), QStringLiteral("0 Títulos, Valor Total de: R$ 0,00"));
    EXPECT_EQ(TextoTotalBaixa(3, Moeda::deDouble(1234.5)), QStringLiteral("3 Títulos, Valor Total de: R$ 1.234,50"));
}

}  // namespace
