// The payment writer and the issued payments list against the database: the operation
// payment's rows, the recheck of the total paid from a second workstation, the expense
// payment with its lines in one transaction, loans and distributions, the duplicate
// cheque look-up, and the list's filters.
#include "caixa_teste.h"
#include "estacao_teste.h"
#include "lancamentos.h"
#include "lista_pagamentos.h"
#include "pagamentos.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate kDataPagamento(2026, 3, 2);

// Fixture shared by the payment tests. It adds one client and two closed operations to what
// CaixaBanco prepares, and its helpers turn rows into short strings, so a whole record is compared
// in one assertion.
class PagamentosBanco : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the statements below would still run on a half-prepared database.
        if (HasFatalFailure()) return;
        // operacao is emptied before clientes because its rows carry a cli_id.
        for (const char* t : {"creditos", "operacao", "clientes"}) executa(QStringLiteral("DELETE FROM ") + t);
        executa("INSERT INTO clientes (cli_id, nome) VALUES (5, 'CLIENTE & FILHOS')");
        // situacao 1 is a closed operation, which can be paid; 0 is an open one. The tests pay
        // operation 7.
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, situacao) VALUES "
                "(7, 5, '2026-02-27', 100, 1), (8, 5, '2026-02-27', 0, 1)");
        AoGravarEntrada = nullptr;
    }
    void TearDown() override {
        // The hook is global and may hold a lambda that captures a test's local variables by
        // reference. It is cleared before anything else here, since those variables are gone once
        // the test body ends.
        AoGravarEntrada = nullptr;
        CaixaBanco::TearDown();
    }
    // The amount is typed text with a decimal comma, as in "55,5". The parse result is
    // dereferenced unchecked, so pass only text that Moeda::deTexto accepts. operacao_id and verso
    // are left for the test to set.
    static CamposCheque cheque(qint64 conta, const char* valor, int historico = kHistoricoCheque) {
        CamposCheque c;
        c.historico_id = historico;
        c.data = kDataPagamento;
        c.valor = *Moeda::deTexto(QString::fromLatin1(valor));
        c.conta_id = conta;
        c.emitente = QStringLiteral("FIRMA");
        c.favorecido = QStringLiteral("FULANO");
        c.numero_doc = QStringLiteral("123");
        c.observacao = QStringLiteral("OBS");
        return c;
    }
    // Returns one string per row, with the columns joined by '|'. Nothing is trimmed, so a stored
    // trailing blank shows up in the comparison.
    static QStringList linhas(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        QStringList r;
        while (q.next()) {
            QStringList c;
            // A null column would otherwise read as empty text; spelling it NULL keeps the two
            // apart in the expected strings.
            for (int i = 0; i < q.record().count(); ++i) c << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    // Cash lines of one credit in the order written. The third column is 1 when the line hangs on
    // the newest entradas row, so call this before anything else is posted.
    static QStringList caixaDoCredito(qint64 credito) {
        return linhas(QStringLiteral("SELECT conta_id, valor, entrada_id = (SELECT MAX(entrada_id) FROM entradas), "
                                     "COALESCE(operacao_id, 'NULL') FROM caixa_nova WHERE credito_id = ? ORDER BY caixa_id"),
                      {credito});
    }
};

TEST_F(PagamentosBanco, PagamentoDaOperacaoGravaOsQuatroRegistros) {
    CamposCheque c = cheque(3, "100");
    c.operacao_id = 7;
    qint64 credito = 0;
    // The second argument is the total already paid that the caller believes in; the writer
    // compares it with the database. Nothing has been paid on operation 7 yet, so zero is right.
    ASSERT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), Moeda{}, &credito), ResultadoPagamentoOperacao::Gravado);
    // An operation payment stores its texts with one blank added: "123" becomes "123 ", and the
    // unset verso becomes a single blank. emitido_em is the day of writing, while data_de is the
    // date on the cheque.
    EXPECT_EQ(linhas("SELECT valor, operacao_id, conta_id, historico_id, favorecido, numero_doc, verso, observacao, "
                     "emitido_em = CURDATE(), data_de FROM creditos"),
              QStringList{"100|7|3|20|FULANO |123 | |OBS |1|2026-03-02"});
    EXPECT_EQ(linhas("SELECT valor, operacao_id, conta_id, historico_id, manual, docto, descricao FROM entradas"),
              QStringList{"100|7|3|20|1|123 |OBS "});
    // A cheque of 100 on account 3 takes 100 from that account and another 100 from account 1,
    // both lines under the same posting.
    EXPECT_EQ(caixaDoCredito(credito), (QStringList{"3|-100|1|7", "1|-100|1|7"}));
    // somaConta counts in ten-thousandths: -100 in each of the two accounts is -200.0000, that is
    // -2000000.
    EXPECT_EQ(somaConta(1) + somaConta(3), -2000000);
    livroConsistente();
}

// A payment recorded on another workstation after this one loaded the operation: nothing
// written here, twice in a row; with the new total it goes through.
TEST_F(PagamentosBanco, TotalPagoAlteradoPorOutraEstacaoNaoGrava) {
    CamposCheque c = cheque(2, "100");
    c.operacao_id = 7;
    const Moeda carregado = TotalPagoOperacao(7).value_or(Moeda{});
    EstacaoTeste outra;
    outra.executa([&] {
        CamposCheque o = cheque(2, "40");
        o.operacao_id = 7;
        o.numero_doc = QStringLiteral("999");
        qint64 id = 0;
        EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(o), Moeda{}, &id), ResultadoPagamentoOperacao::Gravado);
    });
    // The second attempt shows that a refusal does not refresh the expected total by itself; the
    // caller has to read it again.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), carregado, nullptr),
                  ResultadoPagamentoOperacao::TotalAlterado);
    // The one credit and its two cash lines belong to the other workstation's payment of 40.
    EXPECT_EQ(contagem("creditos"), 1);
    EXPECT_EQ(contagem("caixa_nova"), 2);
    const Moeda novo = *TotalPagoOperacao(7);
    EXPECT_EQ(novo, *Moeda::deTexto("40"));
    EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), novo, nullptr), ResultadoPagamentoOperacao::Gravado);
    EXPECT_EQ(contagem("creditos"), 2);
    // Both cheques are on account 2, and each also takes its amount from account 1: -40 - 100 =
    // -140.0000.
    EXPECT_EQ(somaConta(1), -1400000);
    livroConsistente();
}

// The window loaded the closed operation; another workstation then deleted or reopened
// it: nothing is written, from a stale window twice, and from the other workstation too.
TEST_F(PagamentosBanco, OperacaoExcluidaOuReabertaNaoRecebePagamento) {
    // The order matters: "reopened" runs last, so row 7 still exists when it is closed again after
    // the loop. After "deleted" that update would find no row.
    const struct {
        const char* caso;
        const char* mudanca;
    } casos[] = {
        {"deleted", "DELETE FROM operacao WHERE operacao_id = 7"},
        {"reopened", "UPDATE operacao SET situacao = 0 WHERE operacao_id = 7"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The case before leaves the operation missing or open, so each one starts from a fresh
        // closed row.
        executa("DELETE FROM operacao WHERE operacao_id = 7");
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, situacao) VALUES "
                "(7, 5, '2026-02-27', 100, 1)");
        CamposCheque c = cheque(2, "100");
        c.operacao_id = 7;
        // The total is zero before and after the change, so the refusal can only come from the
        // state of the operation and not from the total check.
        const Moeda carregado = TotalPagoOperacao(7).value_or(Moeda{});
        EstacaoTeste outra;
        outra.executa([&] { db::executar(strConn(), QString::fromLatin1(caso.mudanca)); });
        for (int vez = 0; vez < 2; ++vez)
            EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), carregado, nullptr),
                      ResultadoPagamentoOperacao::OperacaoAlterada);
        outra.executa([&] {
            EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), carregado, nullptr),
                      ResultadoPagamentoOperacao::OperacaoAlterada);
        });
        EXPECT_EQ(contagem("creditos"), 0);
        EXPECT_EQ(contagem("entradas"), 0);
        EXPECT_EQ(contagem("caixa_nova"), 0);
    }
    // Closed again, it is paid.
    executa("UPDATE operacao SET situacao = 1 WHERE operacao_id = 7");
    CamposCheque c = cheque(2, "100");
    c.operacao_id = 7;
    EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), Moeda{}, nullptr), ResultadoPagamentoOperacao::Gravado);
    EXPECT_EQ(somaConta(1) + somaConta(2), -2000000);
    livroConsistente();
}

TEST_F(PagamentosBanco, ChequeDuplicadoAchadoPeloBrancoGuardado) {
    CamposCheque c = cheque(2, "55,5");
    c.operacao_id = 7;
    // GravaPagamento writes directly, with no expected total to compare.
    GravaPagamento(MontaPagamentoOperacao(c));
    // The number was stored as "123 ", yet it must be found by the "123" the user types. The match
    // is on the whole number and the account: account 3 and the prefix "12" find nothing.
    const std::optional<ChequeEmitido> d = ProcuraChequeEmitido(QStringLiteral("123"), 2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->valor, *Moeda::deTexto("55,5"));
    // The date shown is the cheque's own, day first, and not the day the row was written.
    EXPECT_EQ(TextoChequeEmitido(*d), "Um Cheque com o mesmo número e conta foi emitido\nValor: R$ 55,50\nEmitido em: "
                                      "02/03/2026\n\nDeseja Continuar?");
    EXPECT_FALSE(ProcuraChequeEmitido(QStringLiteral("123"), 3));
    EXPECT_FALSE(ProcuraChequeEmitido(QStringLiteral("12"), 2));
}

TEST_F(PagamentosBanco, RegraDoSinalDeEmprestimosEDistribuicoes) {
    const Moeda v = *Moeda::deTexto("10");
    const struct {
        // Of these codes only 117 keeps the amount positive; every other one turns 10 into -10.
        int historico;
        bool positivo;
    } casos[] = {{117, true}, {118, false}, {20, false}, {21, false}, {22, false}, {24, false}, {27, false}, {127, false}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.historico);
        EXPECT_EQ(ValorComSinalEmprestimo(v, k.historico), k.positivo ? v : -v);
        const Pagamento p = MontaPagamentoEmprestimo(cheque(2, "10", k.historico), 0);
        EXPECT_EQ(p.valor, k.positivo ? v : -v);
        // For loans and distributions the cash lines carry the same sign as the credit. An
        // operation payment differs: its credit is 100 and its lines are -100.
        EXPECT_EQ(p.valorLinhas, p.valor);
    }
}

TEST_F(PagamentosBanco, EmprestimoComSegundaContaTextosComoDigitados) {
    CamposCheque c = cheque(2, "250", kHistoricoDistribuicao);
    c.verso = QStringLiteral("VERSO");
    const qint64 credito = GravaPagamento(MontaPagamentoEmprestimo(c, 3));
    // Unlike an operation payment, the texts get no added blank. A missing operation is 0 in
    // creditos but NULL in entradas and caixa_nova.
    EXPECT_EQ(linhas("SELECT valor, operacao_id, favorecido, numero_doc, verso, observacao, fav_banco_id, fav_ag, fav_cc "
                     "FROM creditos"),
              QStringList{"-250|0|FULANO|123|VERSO|OBS|0||"});
    EXPECT_EQ(linhas("SELECT valor, COALESCE(operacao_id, 'NULL'), docto, descricao FROM entradas"),
              QStringList{"-250|NULL|123|OBS"});
    // The second line goes to the account passed as second argument, here 3, and not to account 1.
    EXPECT_EQ(caixaDoCredito(credito), (QStringList{"2|-250|1|NULL", "3|-250|1|NULL"}));
    // Without a second account: one line only.
    const qint64 outro = GravaPagamento(MontaPagamentoEmprestimo(cheque(2, "5", kHistoricoEmprestimos), 0));
    EXPECT_EQ(caixaDoCredito(outro), QStringList{"2|5|1|NULL"});
    livroConsistente();
}

// Builds one expense line. The description repeats the amount as typed, so "10" gives "D 10" and
// each line can be recognised in the results. The due date is left unset.
LinhaDespesa despesa(qint64 historico, const char* valor, const char* docto = "") {
    LinhaDespesa l;
    l.historico_id = historico;
    l.valor = *Moeda::deTexto(QString::fromLatin1(valor));
    l.data_lanc = kDataPagamento;
    l.docto = QString::fromLatin1(docto);
    l.descricao = QStringLiteral("D ") + QString::fromLatin1(valor);
    return l;
}

TEST_F(PagamentosBanco, DespesaGeralComSuasLinhasNumaTransacao) {
    CamposCheque c = cheque(2, "30");
    c.favorecido = QStringLiteral("LUZ SA");
    const Pagamento p = MontaPagamentoDespesa(c);
    // The lines add up to the cheque, 10 + 20 = 30, which is what brings account 1 back to zero
    // below.
    QList<LinhaDespesa> l = {despesa(121, "10", "NF1"), despesa(121, "20")};
    // Only the second line gets a due date; the first is stored with its posting date, 2026-03-02.
    l[1].vencimento = QDate(2026, 4, 1);
    const qint64 credito = GravaDespesas(l, 2, &p);
    ASSERT_GT(credito, 0);
    EXPECT_EQ(linhas("SELECT valor, operacao_id, favorecido, numero_doc, verso, observacao, fav_banco_id, fav_ag, fav_cc "
                     "FROM creditos"),
              QStringList{"30|0|LUZ SA|123 | |OBS |0|0|0"});
    // The cheque's own posting takes 30 from accounts 2 and 1. Each expense then has a posting on
    // account 2 whose cash line is in account 1 with the opposite effect: -30 + 10 + 20 = 0.
    EXPECT_EQ(linhas("SELECT e.historico_id, e.valor, e.conta_id, e.vencimento, e.docto, c.conta_id, c.valor, "
                     "c.credito_id = ?, c.observacoes FROM entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id "
                     "ORDER BY c.caixa_id",
                     {credito}),
              (QStringList{"20|30|2|NULL|123 |2|-30|1|OBS", "20|30|2|NULL|123 |1|-30|1|OBS",
                           "121|10|2|2026-03-02|NF1|1|10|1|D 10", "121|20|2|2026-04-01||1|20|1|D 20"}));
    EXPECT_EQ(somaConta(1), 0);
    livroConsistente();
}

TEST_F(PagamentosBanco, FalhaNaTerceiraLinhaNaoDeixaNada) {
    const Pagamento p = MontaPagamentoDespesa(cheque(2, "6"));
    int entradas = 0;
    // The payment's own posting, then the lines: the fourth posting is the third line.
    AoGravarEntrada = [&](qint64) {
        if (++entradas == 4) throw db::Erro(QStringLiteral("falha simulada"), {}, {});
    };
    // The error must reach the caller, and the credit and the postings before it must be undone as
    // well.
    EXPECT_THROW(GravaDespesas({despesa(121, "1"), despesa(121, "2"), despesa(121, "3")}, 2, &p), db::Erro);
    for (const char* t : {"creditos", "entradas", "caixa_nova"}) EXPECT_EQ(contagem(t), 0) << t;
}

TEST_F(PagamentosBanco, DespesasDoCaixaNaContaMostradaMesmoTodas) {
    // With no payment, each expense gives a single cash line with the sign as typed, in the
    // account passed, and no credit.
    GravaDespesas({despesa(121, "-7,5"), despesa(121, "2")}, 0, nullptr);
    EXPECT_EQ(linhas("SELECT e.conta_id, e.valor, c.conta_id, c.valor, COALESCE(c.credito_id, 'NULL') FROM entradas e "
                     "JOIN caixa_nova c ON c.entrada_id = e.entrada_id ORDER BY c.caixa_id"),
              (QStringList{"0|-7.5|0|-7.5|NULL", "0|2|0|2|NULL"}));
    EXPECT_EQ(contagem("creditos"), 0);
}

TEST_F(PagamentosBanco, DespesasEscolhaSemCategoriaUmNoCheque) {
    const QList<EntradaDespesa> todas = CarregaDespesasEscolha(true);
    const QList<EntradaDespesa> cheque = CarregaDespesasEscolha(false);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(cheque.isEmpty());
    EXPECT_GT(todas.size(), cheque.size());
    for (const EntradaDespesa& e : cheque) EXPECT_NE(e.historico_id, 20) << e.texto.toStdString();
    // Code 20 is kept out of the cheque's choices, but its text can still be looked up. An unknown
    // code gives no value.
    EXPECT_EQ(TextoDespesa(20), QStringLiteral("OPERACIONAL - CHEQUE"));
    EXPECT_FALSE(TextoDespesa(987654));
}

// ---- the issued payments list ----

class ListaPagamentosBanco : public PagamentosBanco {
protected:
    void SetUp() override {
        PagamentosBanco::SetUp();
        if (HasFatalFailure()) return;
        // The rows are chosen to catch wrong filters. The amounts sit just below, at and just
        // above 100. Taken as wildcards, "A_" would match A_1, AB1 and A-1, and "50%" would also
        // match CARLA 50. Row 4 is on account 99 and must stay out of the list and the total.
        executa("INSERT INTO creditos (credito_id, historico_id, data_de, valor, conta_id, favorecido, numero_doc, "
                "operacao_id, observacao) VALUES "
                "(1, 20, '2026-03-02', 100, 2, 'ANA 50%', 'A_1', 7, 'x'), "
                "(2, 27, '2026-03-03', 100.0100, 2, 'BRUNO', 'AB1', 0, NULL), "
                "(3, 21, '2026-03-01', 99.9900, 1, 'CARLA 50', 'A-1', 0, 'y'), "
                "(4, 20, '2026-03-04', 5, 99, 'SEM CONTA', '9', 0, '')");
        // Each written with its line, as a payment is: one with none would not stand.
        executa("INSERT INTO entradas (entrada_id, historico_id, valor, conta_id, data_lanc) VALUES "
                "(901, 20, 100, 2, '2026-03-02'), (902, 27, 100.01, 2, '2026-03-03'), "
                "(903, 21, 99.99, 1, '2026-03-01'), (904, 20, 5, 99, '2026-03-04')");
        executa("INSERT INTO caixa_nova (entrada_id, credito_id, valor, conta_id, data_lanc) VALUES "
                "(901, 1, -100, 2, '2026-03-02'), (902, 2, -100.01, 2, '2026-03-03'), "
                "(903, 3, -99.99, 1, '2026-03-01'), (904, 4, -5, 99, '2026-03-04')");
    }
    // Collects the keys in the order the list delivers them. Key 0 is the total row, which comes
    // last and is not included in the count. Its columns are appended to `total`, so a caller that
    // reuses the list must clear it first.
    static QList<qint64> chaves(const FiltrosPagamentos& f, QStringList* total = nullptr, qint64* n = nullptr) {
        QList<qint64> r;
        const ResumoPagamentos s = ListaPagamentos(strConn(), f, [&](const CampoLido* c, qint64 chave) {
            r << chave;
            if (chave == 0 && total)
                for (int i = 0; i < kColunasPagamentos; ++i) *total << QString::fromUtf8(c[i].dados, c[i].tamanho);
        });
        if (n) *n = s.quantidade;
        return r;
    }
};

TEST_F(ListaPagamentosBanco, FiltrosDaLista) {
    const auto com = [](auto ajuste) {
        FiltrosPagamentos f;
        ajuste(f);
        return f;
    };
    // The expected keys follow the date and not the id: row 3 is of 1 March, row 1 of the 2nd and
    // row 2 of the 3rd. An amount with no comparison chosen filters nothing, and a filter that
    // matches nothing still gives the total row.
    const struct {
        const char* nome;
        FiltrosPagamentos f;
        QList<qint64> esperado;
    } casos[] = {
        {"todos por data, sem a conta que falta", {}, {3, 1, 2, 0}},
        {"maior inclusivo", com([](auto& f) { f.comparacao = ComparacaoPagamento::Maior, f.valor = "100"; }), {1, 2, 0}},
        {"menor inclusivo", com([](auto& f) { f.comparacao = ComparacaoPagamento::Menor, f.valor = "100"; }), {3, 1, 0}},
        {"igual", com([](auto& f) { f.comparacao = ComparacaoPagamento::Igual, f.valor = "100,01"; }), {2, 0}},
        {"valor sem comparacao", com([](auto& f) { f.valor = "100"; }), {3, 1, 2, 0}},
        {"tipo 27", com([](auto& f) { f.historico_id = 27; }), {2, 0}},
        {"tipo 27 e periodo", com([](auto& f) { f.historico_id = 27, f.fim = QDate(2026, 3, 2); }), {0}},
        {"periodo", com([](auto& f) { f.inicio = QDate(2026, 3, 2), f.fim = QDate(2026, 3, 2); }), {1, 0}},
        {"sublinhado como digitado", com([](auto& f) { f.docto = "A_"; }), {1, 0}},
        {"por cento como digitado", com([](auto& f) { f.favorecido = "50%"; }), {1, 0}},
        {"parte do nome", com([](auto& f) { f.favorecido = "ar"; }), {3, 0}},
        {"nada", com([](auto& f) { f.docto = "'"; }), {0}},
    };
    for (const auto& k : casos) EXPECT_EQ(chaves(k.f), k.esperado) << k.nome;
}

TEST_F(ListaPagamentosBanco, LinhasTotalEContagem) {
    QStringList total;
    // Starts at a value no count can have, so a count that was not filled in would show.
    qint64 n = -1;
    FiltrosPagamentos f;
    f.inicio = QDate(2026, 3, 2);
    QList<QStringList> linhas;
    ListaPagamentos(strConn(), f, [&](const CampoLido* c, qint64) {
        QStringList l;
        for (int i = 0; i < kColunasPagamentos; ++i) l << QString::fromUtf8(c[i].dados, c[i].tamanho);
        linhas << l;
    });
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], (QStringList{"02/03/2026", "R$ 100,00", "ANA 50%", "CHEQUE", "A_1", "BANCO ALFA", "7", "x"}));
    // Rows 1 and 2 fall on or after 2 March: 100.00 + 100.01 = 200.01. The total row fills only
    // the amount column.
    EXPECT_EQ(linhas[2], (QStringList{"", "R$ 200,01", "", "", "", "", "", ""}));
    chaves({}, &total, &n);
    // Without filters row 3 joins in: 200.01 + 99.99 = 300.00. The 5 on account 99 is not added.
    EXPECT_EQ(total.value(1), "R$ 300,00");
    EXPECT_EQ(n, 3);
    FiltrosPagamentos vazio;
    vazio.docto = QStringLiteral("nenhum");
    total.clear();
    EXPECT_EQ(chaves(vazio, &total, &n), QList<qint64>{0});
    EXPECT_EQ(total.value(1), "R$ 0,00");
    EXPECT_EQ(TextoContagemPagamentos(n), "Nenhum lançamento");
    EXPECT_EQ(TextoContagemPagamentos(1), "Total de 1 lançamento");
    EXPECT_EQ(TextoContagemPagamentos(2), "Total de 2 lançamentos");
    EXPECT_EQ(TextoContagemPagamentos(70000), "Total de 70000 lançamentos");
}

}  // namespace
