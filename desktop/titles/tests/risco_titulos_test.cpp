// The risk drill-down list: the kind codes, the three states as of a date, the drawee
// and client ids, the order, the grouping by due date with its TOTAL lines, and the 32
// cells of a title line.
#include "risco_titulos.h"

#include "transferencia_teste.h"

#include <QSet>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kRepCliente1 = 7;  // representative of client 1

// Adds to the shared test data what the risk list shows beyond it: a representative, late
// interest, settlement and postponement marks. The tests compare whole groups, so a title under
// the wrong due date fails as surely as a missing one.
class RiscoTitulosTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the statements below would still run on a database that was not prepared.
        if (HasFatalFailure()) return;
        executa("INSERT IGNORE INTO representante (rep_id, nome) VALUES (?, 'REPRESENTANTE SUL')", {kRepCliente1});
        // Every client is rewritten, not just client 1. The zero given to the others is what makes
        // title 6 read "Sem Representante" in CelulasDasLinhas.
        executa("UPDATE cli_dados SET rep_id = CASE cli_id WHEN 1 THEN ? ELSE 0 END", {kRepCliente1});
        // The assignments are pasted into the statement as text and only the id is bound, so pass
        // nothing but ASCII literals written in this file.
        auto poe = [](qint64 id, const char* atribuicoes) {
            executa(QStringLiteral("UPDATE digitacao SET %1 WHERE digitacao_id = ?").arg(QLatin1String(atribuicoes)),
                    {id});
        };
        // These values come back in CelulasDasLinhas, where custodia 2.5 must read "2,5" and
        // substituicao_id 9 must read "9". A change here has to be repeated in that list of cells.
        poe(kOut4,
            "nosso_numero = 'NN4', data_digitacao = '2026-03-02', emissao = '2026-02-20', custodia = 2.5, "
            "banco = '341', agencia = '0123', cmp = '018', cnc7 = '77', devolvido = 1, substituicao_id = 9, "
            "mora = 3, observacao = 'quarta'");
        // The title falls due on 11/04 and is settled on 05/03, yet carries baixa_vencido = 1.
        // Code 11 must therefore follow that mark, as comparing the two dates would not find it.
        poe(kBaixado6, "baixa = '2026-03-05', tipo_baixa = 1, mora_valor = 12.5, baixa_vencido = 1");
        poe(kCh10, "prorrogado = 1");
    }

    // The list as groups: the ids of each due date's titles (any order within the date)
    // and the TOTAL line that closes it; an empty total for a date that has none.
    struct Grupo {
        // A set, because the query sorts by due date alone and the database may return titles of
        // one date in any order.
        QSet<qint64> ids;
        QString total;  // "dd/mm/yyyy valor" of its TOTAL line
        friend bool operator==(const Grupo&, const Grupo&) = default;
    };
    // Collects ids until a TOTAL line closes the group, then starts an empty one. A date without a
    // TOTAL therefore runs into the next date's group, which DataSemSomaNaoFechaGrupo relies on.
    static QList<Grupo> grupos(const QList<LinhaRiscoTitulos>& linhas) {
        QList<Grupo> r;
        Grupo g;
        for (const LinhaRiscoTitulos& l : linhas) {
            if (l.total()) {
                g.total = l.celulas.value(2) + " " + l.celulas.value(1);
                r << g;
                g = {};
            } else {
                g.ids << l.chave;
            }
        }
        // Titles after the last TOTAL are kept as a group with an empty total, so they show up in
        // the comparison instead of vanishing.
        if (!g.ids.isEmpty()) r << g;
        return r;
    }
    static QList<Grupo> grupos(const PedidoRiscoTitulos& p) { return grupos(RiscoTitulos(strConn(), p)); }
    // "50,00" has five characters and so gets nine blanks after "R$". The late interest cell uses
    // another form, "R$ 12,50", and is not built with this helper.
    static QString real(const char* numero) {
        // FormataReal's form: "R$" and the amount right-aligned in 14 places.
        return QStringLiteral("R$") + QString::fromUtf8(numero).rightJustified(14);
    }
};

TEST_F(RiscoTitulosTest, FigurasDosPaineis) {
    using P = PedidoRiscoTitulos&;
    // The only title due on this very day is number 6, which is settled, so it belongs to neither
    // open list. Those due on 10/04 are already overdue.
    const QDate dia(2026, 4, 11);
    const Grupo g0320{{kNf3}, "20/03/2026 " + real("1.500,00")};
    // 1.500,00 + 300,00 + 80,00 = 1.880,00. The kind filters below split it into 1.580,00 of
    // duplicatas and 300,00 of cheques.
    const Grupo g0410{{kDup1, kCh2, kGrande9}, "10/04/2026 " + real("1.880,00")};
    const Grupo g0411{{kBaixado6}, "11/04/2026 " + real("200,00")};
    const Grupo g0502{{kOut4}, "02/05/2026 " + real("50,00")};
    const Grupo g0615{{kCh5}, "15/06/2026 " + real("700,00")};
    const Grupo g0701{{kCh10}, "01/07/2026 " + real("900,00")};
    const struct {
        const char* nome;
        // std::function rather than a plain function pointer, because some of the cases capture
        // dia.
        std::function<void(P)> ajusta;
        QList<Grupo> esperado;
    } casos[] = {
        // Deleted 107 and 108 (drawee not on file) never show.
        {"toda a carteira", [](P) {}, {g0320, g0410, g0411, g0502, g0615, g0701}},
        {"código desconhecido", [](P p) { p.esp = 7; }, {g0320, g0410, g0411, g0502, g0615, g0701}},
        {"cheques", [](P p) { p.esp = 1; }, {{{kCh2}, "10/04/2026 " + real("300,00")}, g0615, g0701}},
        {"duplicatas", [](P p) { p.esp = 2; }, {{{kDup1, kGrande9}, "10/04/2026 " + real("1.580,00")}, g0411}},
        {"outros: espécies acima de 2", [](P p) { p.esp = 3; }, {g0320, g0502}},
        {"notas fiscais", [](P p) { p.esp = 4; }, {g0320}},
        {"espécie 4", [](P p) { p.esp = 5; }, {g0502}},
        {"prorrogados", [](P p) { p.esp = 10; }, {g0701}},
        {"pagos em atraso", [](P p) { p.esp = 11; }, {g0411}},
        {"vencidos antes da data, em aberto",
         [&](P p) {
             p.vencido = true;
             p.data_idx = dia;
         },
         {g0320, g0410}},
        {"a vencer na data ou depois, em aberto",
         [&](P p) {
             p.avencer = true;
             p.data_idx = dia;
         },
         {g0502, g0615, g0701}},
        {"liquidados até a data",
         [](P p) {
             // The date equals the settlement date of title 6, so this checks that the limit is
             // inclusive. The next case goes one day back and must give an empty list, without
             // even a TOTAL line.
             p.liquidado = true;
             p.data_idx = QDate(2026, 3, 5);
         },
         {g0411}},
        {"liquidados antes da baixa",
         [](P p) {
             p.liquidado = true;
             p.data_idx = QDate(2026, 3, 4);
         },
         {}},
        {"sacado", [](P p) { p.sacado_id = 1; }, {{{kDup1, kGrande9}, "10/04/2026 " + real("1.580,00")}, g0411, g0502}},
        {"sacado prevalece sobre o cliente",
         [](P p) {
             // Title 5 belongs to client 3, so it would drop out if the client filter were applied
             // along with the drawee's.
             p.sacado_id = 2;
             p.Cliente_id = 2;
         },
         {{{kCh2}, "10/04/2026 " + real("300,00")}, g0615}},
        {"cliente", [](P p) { p.Cliente_id = 1; }, {g0320, g0502}},
        {"cliente de código grande",
         [](P p) { p.Cliente_id = static_cast<double>(kCliGrande); },
         {{{kGrande9}, "10/04/2026 " + real("80,00")}}},
        {"cheques vencidos do sacado",
         [&](P p) {
             // Three filters at once: cheque 5 has the same drawee but falls due on 15/06, so only
             // cheque 2 is left.
             p.esp = 1;
             p.vencido = true;
             p.sacado_id = 2;
             p.data_idx = dia;
         },
         {{{kCh2}, "10/04/2026 " + real("300,00")}}},
    };
    for (const auto& c : casos) {
        PedidoRiscoTitulos p;
        c.ajusta(p);
        EXPECT_EQ(grupos(p), c.esperado) << c.nome;
    }
}

TEST_F(RiscoTitulosTest, LiquidadosDoVencimentoMaisRecente) {
    // A second settled title is needed to see the order. Settled lists run from the latest due
    // date back, so 11/04 comes before 10/04.
    executa("UPDATE digitacao SET baixado = 1, baixa = '2026-03-01' WHERE digitacao_id = ?", {kCh2});
    PedidoRiscoTitulos p;
    p.liquidado = true;
    p.data_idx = QDate(2026, 3, 10);
    EXPECT_EQ(grupos(p), (QList<Grupo>{{{kBaixado6}, "11/04/2026 " + real("200,00")},
                                       {{kCh2}, "10/04/2026 " + real("300,00")}}));
}

TEST_F(RiscoTitulosTest, DataSemSomaNaoFechaGrupo) {
    // A 0,004 title rounds to 0,00: its date gets no TOTAL and runs into the next one.
    executa("UPDATE digitacao SET valor = 0.004 WHERE digitacao_id = ?", {kOut4});
    PedidoRiscoTitulos p;
    p.esp = 3;
    const QList<LinhaRiscoTitulos> linhas = RiscoTitulos(strConn(), p);
    // Title 3, its TOTAL and title 4, with no closing line after it. The assertion stops the test
    // before the indexes below could run past the end.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].chave, kNf3);
    EXPECT_TRUE(linhas[1].total());
    EXPECT_EQ(linhas[2].chave, kOut4);

    // The kind goes back to 0 so that another date follows title 4. It then lands in the group of
    // 15/06, whose total stays 700,00.
    p.esp = 0;
    p.avencer = true;
    p.data_idx = QDate(2026, 4, 12);
    EXPECT_EQ(grupos(p), (QList<Grupo>{{{kOut4, kCh5}, "15/06/2026 " + real("700,00")},
                                       {{kCh10}, "01/07/2026 " + real("900,00")}}));
}

TEST_F(RiscoTitulosTest, CelulasDasLinhas) {
    PedidoRiscoTitulos p;
    p.Cliente_id = 1;
    const QList<LinhaRiscoTitulos> linhas = RiscoTitulos(strConn(), p);
    // Two titles on two dates, each followed by its TOTAL. Titles are therefore at 0 and 2, totals
    // at 1 and 3.
    ASSERT_EQ(linhas.size(), 4);
    // Open, due 02/05/2026, 3 % a month on 50,00 for the 53 days before it: -2,65.
    EXPECT_EQ(linhas[2].celulas,
              (QStringList{"OUT-4",      real("50,00"), "02/05/2026", "OUTROS",      "COMERCIAL ALFA LTDA",
                           "MERCADO DELTA LTDA", "11", "02/03/2026", "NN4",        "20/02/2026",
                           "Sim",        "",           "Não",        "REPRESENTANTE SUL", "-R$ 2,65",
                           "2,5",        "01/03/2026", "Não Baixado", "02/03/2026", "341",
                           "0123",       "018",        "77",         "Sim",         "Não",
                           "Não",        "9",          "Não",        "Não",         "104",
                           "Banco Itaú", "quarta"}));
    const QStringList nf = linhas[0].celulas;
    EXPECT_EQ(nf[16], "Órfão");   // never transferred
    EXPECT_EQ(nf[30], "Órfão");   // no account
    EXPECT_EQ(nf[26], "0");       // not substituted
    EXPECT_EQ(nf[22], "Ausente");  // no CNC7
    EXPECT_EQ(linhas[0].chave, kNf3);
    // A TOTAL line has key 0, since it stands for no title, but it still carries the due date of
    // its group.
    EXPECT_EQ(linhas[3].chave, 0);
    // Three filled cells and 29 empty ones keep the TOTAL line at the same 32 columns as a title.
    EXPECT_EQ(linhas[3].celulas, (QStringList{"TOTAL", real("50,00"), "02/05/2026"} + QStringList(29, QString())));
    EXPECT_EQ(linhas[3].vencimento, QDate(2026, 5, 2));

    // A settled title: its stored late interest and its settlement kind.
    p = {};
    p.esp = 11;
    const QList<LinhaRiscoTitulos> baixado = RiscoTitulos(strConn(), p);
    ASSERT_FALSE(baixado.isEmpty());
    EXPECT_EQ(baixado[0].celulas[11], "05/03/2026");
    EXPECT_EQ(baixado[0].celulas[12], "Sim");
    // For a settled title the stored mora_valor is shown, 12.5 here. The open title above has its
    // interest worked out instead: 50,00 x 3 % / 30 x 53 = 2,65, with a minus sign because it is
    // not yet due.
    EXPECT_EQ(baixado[0].celulas[14], "R$ 12,50");
    EXPECT_EQ(baixado[0].celulas[17], "BAIXA MANUAL");
    EXPECT_EQ(baixado[0].celulas[13], "Sem Representante");
}

TEST_F(RiscoTitulosTest, ValoresLigadosEOrdem) {
    const struct {
        const char* nome;
        // The requests are filled by position, so moving a field in PedidoRiscoTitulos would
        // change what these cases ask for.
        PedidoRiscoTitulos pedido;
        QString fim;
        // The settled case binds three values: the date twice, for the operation and for the
        // settlement, and the client id. The kind is written into the text and not counted.
        int valores;
    } casos[] = {
        {"sem nada", {}, "WHERE digitacao.excluido = 0 ORDER BY digitacao.vencimento ", 0},
        {"vencidos", {0, false, false, true, 0, 0, QDate(2026, 1, 1)},
         "WHERE digitacao.vencimento < ? AND digitacao.baixado = 0 AND digitacao.excluido = 0 ORDER BY "
         "digitacao.vencimento ",
         1},
        {"liquidados do cliente", {1, true, false, false, 5, 0, QDate(2026, 1, 1)},
         "WHERE digitacao.esp = 1 AND operacao.data_2 <= ? AND digitacao.baixa <= ? AND digitacao.cli_id = ? AND "
         "digitacao.excluido = 0 ORDER BY digitacao.vencimento DESC",
         3},
    };
    for (const auto& c : casos) {
        const ConsultaTitulos q = MontaRiscoTitulos(c.pedido);
        // The ending is compared to the character: the ascending order ends in a blank, the
        // descending one does not.
        EXPECT_TRUE(q.sql.endsWith(c.fim)) << c.nome << " " << q.sql.toStdString();
        EXPECT_EQ(q.valores.size(), c.valores) << c.nome;
        // Both dated requests use 2026, so finding it in the text would mean the date was written
        // there instead of bound.
        EXPECT_FALSE(q.sql.contains("2026")) << c.nome;
    }
    // The hints are part of the contract: STRAIGHT_JOIN makes MySQL join the tables in the order
    // written.
    EXPECT_TRUE(MontaRiscoTitulos({}).sql.startsWith(
        "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS  digitacao.vencimento, "));
}

}  // namespace
