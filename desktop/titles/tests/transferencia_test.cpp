// Transfer of titles to accounts: the search by every filter, the lines and total it
// shows, the pick lists, and writing the account into several titles at once.
#include "transferencia.h"

#include "transferencia_teste.h"

#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class TransferenciaTest : public TransferenciaBanco {
protected:
    // Reduces a search to its ids in the order returned, so comparing with a list checks both
    // which titles were found and how they are sorted.
    static QList<qint64> ids(const FiltrosTransferencia& f) {
        QList<qint64> r;
        for (const TituloTransferencia& t : BuscaTitulosTransferencia(strConn(), f)) r << t.digitacao_id;
        return r;
    }
};

// The expected lists run by due date: kNf3 on 20/03, then those of 10/04, then later ones. Within
// 10/04 the order is kGrande9, kCh2, kDup1, so ties do not follow ascending ids.
TEST_F(TransferenciaTest, FiltrosDaBusca) {
    using F = FiltrosTransferencia&;
    const int maior = static_cast<int>(ComparacaoValor::MaiorA);
    const int menor = static_cast<int>(ComparacaoValor::MenorA);
    const int igual = static_cast<int>(ComparacaoValor::IgualA);
    // Every case starts from the window's load-time filters: orphans only, closed
    // operations only, value at least 0.
    const struct {
        const char* nome;
        // Changes only the filters its case is about; the rest keep their starting values.
        std::function<void(F)> ajusta;
        QList<qint64> esperado;
    } casos[] = {
        {"valores ao carregar", [](F) {}, {kNf3, kCh2, kDup1, kCh10}},
        {"valor vazio não filtra", [](F f) { f.valor.clear(); }, {kNf3, kCh2, kDup1, kCh10}},
        {"com conta também", [](F f) { f.orfaos = false; }, {kNf3, kGrande9, kCh2, kDup1, kOut4, kCh10}},
        {"operações abertas também",
         [](F f) {
             f.orfaos = false;
             // Adds kCh5, the one title in the fixture that is neither closed nor settled or
             // deleted.
             f.fechado = false;
         },
         {kNf3, kGrande9, kCh2, kDup1, kOut4, kCh5, kCh10}},
        {"vencimento num dia",
         [](F f) {
             // The same day at both ends finds that day's titles, so both limits are inclusive.
             // kGrande9 is due then too, but has an account and orfaos is still on.
             f.vencInicial = "10/04/2026";
             f.vencFinal = "10/04/2026";
         },
         {kCh2, kDup1}},
        {"vencimento digitado em 8 algarismos", [](F f) { f.vencInicial = "01042026"; }, {kCh2, kDup1, kCh10}},
        {"vencimento final em 6 algarismos", [](F f) { f.vencFinal = "100426"; }, {kNf3, kCh2, kDup1}},
        {"vencimento que não é data", [](F f) { f.vencInicial = "31/02/2026"; }, {kNf3, kCh2, kDup1, kCh10}},
        {"operação realizada desde",
         [](F f) {
             // Compares the operation's data_2, not a date of the title: operation 10 is of 10/02
             // and drops out, while 11 and 13 are of 02/03 and 04/03. Operation 12 also fits the
             // date, but its title is not closed.
             f.orfaos = false;
             f.opDataInicial = "01/03/2026";
         },
         {kNf3, kGrande9, kOut4}},
        {"operação realizada entre",
         [](F f) {
             f.orfaos = false;
             f.opDataInicial = "01/03/2026";
             f.opDataFinal = "03/03/2026";
         },
         {kNf3, kOut4}},
        {"número da operação", [](F f) { f.operacao = "10"; }, {kCh2, kDup1, kCh10}},
        {"operação com apóstrofo", [](F f) { f.operacao = "1'0"; }, {}},
        {"maior ou igual", [](F f) { f.valor = "1500"; }, {kNf3, kDup1}},
        {"menor ou igual",
         [=](F f) {
             // kCh2 is worth exactly 300,00, so the limit is included. kOut4 and kGrande9 are
             // cheaper but already have accounts.
             f.comparacao = menor;
             f.valor = "R$ 300,00";
         },
         {kCh2}},
        {"igual",
         [=](F f) {
             f.comparacao = igual;
             f.valor = "1500,00";
         },
         {kNf3, kDup1}},
        {"valor que não é número vale 0",
         [=](F f) {
             f.comparacao = maior;
             f.valor = "-";
         },
         {kNf3, kCh2, kDup1, kCh10}},
        {"id com zeros à esquerda", [](F f) { f.digitacao_id = "0103"; }, {kNf3}},
        {"id acima de 32 bits",
         [](F f) {
             // This title has an account, so orfaos must be off for the id to find it.
             f.orfaos = false;
             f.digitacao_id = "3000000001";
         },
         {kGrande9}},
        {"duplicatas", [](F f) { f.tipoDoc = 2; }, {kDup1}},
        {"cheques", [](F f) { f.tipoDoc = 3; }, {kCh2, kCh10}},
        {"notas", [](F f) { f.tipoDoc = 4; }, {kNf3}},
        {"outras",
         [](F f) {
             f.orfaos = false;
             f.tipoDoc = 5;
         },
         {kOut4}},
        {"duplicatas e cheques", [](F f) { f.tipoDoc = 6; }, {kCh2, kDup1, kCh10}},
        {"duplicatas e cheques até 30/04: o cheque de julho fica fora",
         [](F f) {
             // Type 6 accepts two kinds, and the due date must bind both. If the "or" between
             // kinds were not grouped, kCh10, due 01/07, could slip in through one side.
             f.tipoDoc = 6;
             f.vencFinal = "30/04/2026";
         },
         {kCh2, kDup1}},
        {"duplicatas e notas", [](F f) { f.tipoDoc = 7; }, {kNf3, kDup1}},
        {"cheques e notas", [](F f) { f.tipoDoc = 8; }, {kNf3, kCh2, kCh10}},
        {"cheques e notas do cliente 2",
         [](F f) {
             // The same grouping rule with the client filter: kNf3 is an invoice of client 1 and
             // must stay out.
             f.tipoDoc = 8;
             f.cli_id = 2;
         },
         {kCh2, kCh10}},
        {"transferido desde",
         [](F f) {
             f.orfaos = false;
             f.transfInicial = "01/03/2026";
         },
         {kGrande9, kOut4}},
        {"transferido até",
         [](F f) {
             // The limit 04/03 keeps kOut4, moved on 01/03, and drops kGrande9, moved on 05/03.
             // Titles with no transfer date do not match, even with orfaos off.
             f.orfaos = false;
             f.transfFinal = "04032026";
         },
         {kOut4}},
        {"transferido com texto que não é data",
         [](F f) {
             // Unlike an invalid due date, which is ignored, text that is no date here finds
             // nothing. The apostrophe must not break the statement either.
             f.orfaos = false;
             f.transfInicial = "ab'c";
         },
         {}},
        {"cliente", [](F f) { f.cli_id = 2; }, {kCh2, kDup1, kCh10}},
        {"cliente de código grande",
         [](F f) {
             f.orfaos = false;
             f.cli_id = kCliGrande;
         },
         {kGrande9}},
        {"operação aberta some com fechadas marcado",
         [](F f) {
             f.orfaos = false;
             f.digitacao_id = "105";
         },
         {}},
        {"operação aberta com fechadas desmarcado",
         [](F f) {
             f.fechado = false;
             f.digitacao_id = "105";
         },
         {kCh5}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Built anew for each case, so that no change carries over to the next.
        FiltrosTransferencia f;
        f.valor = "R$ 0,00";
        c.ajusta(f);
        EXPECT_EQ(ids(f), c.esperado);
    }
    // Settled, deleted and drawee-less titles are never found.
    for (qint64 id : {kBaixado6, kExcluido7, kSemSacado8}) {
        SCOPED_TRACE(id);
        FiltrosTransferencia f;
        // With both restrictions off and the id given, only the title's own state or its lacking
        // drawee can keep it out.
        f.orfaos = false;
        f.fechado = false;
        f.digitacao_id = QString::number(id);
        EXPECT_EQ(ids(f), QList<qint64>{});
    }
}

TEST_F(TransferenciaTest, LinhasDaLista) {
    FiltrosTransferencia f;
    f.orfaos = false;
    // The range takes in four titles and leaves out kNf3 before it and kCh5 and kCh10 after it.
    f.vencInicial = "10/04/2026";
    f.vencFinal = "02/05/2026";
    const QList<TituloTransferencia> achados = BuscaTitulosTransferencia(strConn(), f);
    QList<QStringList> linhas;
    for (const TituloTransferencia& t : achados) linhas << CelulasTransferencia(t);
    // The account column shows "Órfão" for account 0 and otherwise the bare account name; the
    // agency and account number appear only in the pick list tested below.
    EXPECT_EQ(linhas, (QList<QStringList>{
                          {"Sim", "D'ÁVILA-9", "R$ 80,00", "10/04/2026", "D", "CLIENTE DE CÓDIGO GRANDE",
                           "MERCADO DELTA LTDA", "Banco do Brasil", "obs d'x"},
                          {"Sim", "CH-2", "R$ 300,00", "10/04/2026", "C", "DISTRIBUIDORA BETA S/A",
                           "PADARIA EPSILON LTDA", "Órfão", ""},
                          {"Sim", "DUP-1", "R$ 1.500,00", "10/04/2026", "D", "DISTRIBUIDORA BETA S/A",
                           "MERCADO DELTA LTDA", "Órfão", "primeira"},
                          {"Sim", "OUT-4", "R$ 50,00", "02/05/2026", "O", "COMERCIAL ALFA LTDA", "MERCADO DELTA LTDA",
                           "Banco Itaú", ""},
                      }));
    ASSERT_EQ(achados.size(), 4);
    EXPECT_EQ(achados[0].digitacao_id, kGrande9);
    EXPECT_EQ(achados[0].conta_id, kContaBB);
    // Moeda counts ten-thousandths: 50,00 is 50 x 10000 = 500000.
    EXPECT_EQ(achados[3].valor, Moeda{500000});

    // A kind code outside 1-4 shows no letter.
    TituloTransferencia t;
    t.esp = 9;
    EXPECT_EQ(CelulasTransferencia(t).value(4), "");
}

TEST_F(TransferenciaTest, ListasETotal) {
    // Turns the items into pairs of text and id, which can be compared and printed as one list.
    const auto textos = [](const QList<ItemLista>& l) {
        QList<std::pair<QString, qint64>> r;
        for (const ItemLista& i : l) r << std::pair{i.texto, i.dado};
        return r;
    };
    // Sorted by name, not id. Banco do Brasil has an account number but an empty agency, and shows
    // neither.
    EXPECT_EQ(textos(CarregaContasDestino(strConn())),
              (QList<std::pair<QString, qint64>>{{"Banco do Brasil", kContaBB},
                                                 {"Banco Itaú Ag: 0123 C/C: 45678-9", kContaItau},
                                                 {"Caixa Geral", kContaCaixa}}));
    EXPECT_EQ(textos(CarregaClientesTransferencia(strConn())),
              (QList<std::pair<QString, qint64>>{{"CLIENTE DE CÓDIGO GRANDE", kCliGrande},
                                                 {"COMERCIAL ALFA LTDA", 1},
                                                 {"DISTRIBUIDORA BETA S/A", 2},
                                                 {"INDUSTRIA GAMA LTDA", 4},
                                                 {"JOAO DA SILVA", 3}}));

    // With nothing marked the count is left blank, so the text starts with a space. 123456789
    // ten-thousandths are 12345,6789, shown rounded as 12.345,68.
    const struct {
        int marcados;
        qint64 dezmilesimos;
        const char* texto;
    } totais[] = {
        {0, 0, " Títulos, Valor Total de: R$ 0,00"},
        {1, 3000000, "1 Títulos, Valor Total de: R$ 300,00"},
        {12, 123456789, "12 Títulos, Valor Total de: R$ 12.345,68"},
    };
    for (const auto& t : totais)
        EXPECT_EQ(TextoTotalTransferencia(t.marcados, Moeda{t.dezmilesimos}), QString::fromUtf8(t.texto));
}

TEST_F(TransferenciaTest, TransfereParaContaEDeVolta) {
    const QMap<qint64, Estado> antes = estados();

    // The ids 0 and -4 are skipped and not counted, hence 2. kGrande9 moves straight from another
    // account, and comparing the whole map shows that no other title changed.
    EXPECT_EQ(TransfereTitulos(strConn(), {kDup1, 0, kGrande9, -4}, kContaItau), 2);
    QMap<qint64, Estado> esperado = antes;
    esperado[kDup1] = {kContaItau, servidor()};
    esperado[kGrande9] = {kContaItau, servidor()};
    EXPECT_EQ(estados(), esperado);

    // Back to no account: account 0, dated anew.
    executa("SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(QDate(2026, 3, 11), QTime(9, 0))});
    // The session's clock now stands at 11/03, so the new date must come from the database server.
    // kGrande9 is not in this list and keeps 10/03.
    EXPECT_EQ(TransfereTitulos(strConn(), {kDup1, kOut4}, 0), 2);
    esperado[kDup1] = {0, QDate(2026, 3, 11)};
    esperado[kOut4] = {0, QDate(2026, 3, 11)};
    EXPECT_EQ(estados(), esperado);

    // An empty list, or one with no usable id, returns 0 and writes nothing.
    EXPECT_EQ(TransfereTitulos(strConn(), {}, kContaItau), 0);
    EXPECT_EQ(TransfereTitulos(strConn(), {0}, kContaItau), 0);
    EXPECT_EQ(estados(), esperado);
}

TEST_F(TransferenciaTest, FalhaDesfazTodos) {
    const QMap<qint64, Estado> antes = estados();
    // The trigger refuses one title in the middle of the list, so the call has valid titles on
    // both sides of the failing one. None may keep the new account or date.
    recusaAtualizacao(kCh10);
    EXPECT_THROW(TransfereTitulos(strConn(), {kNf3, kCh2, kCh10, kDup1}, kContaBB), db::Erro);
    EXPECT_EQ(estados(), antes);
    // The connection is usable again afterwards.
    executa("DROP TRIGGER recusa_transferencia");
    // A title from the failed batch now transfers normally, which shows that the failure left no
    // lasting effect on it.
    EXPECT_EQ(TransfereTitulos(strConn(), {kNf3}, kContaBB), 1);
    EXPECT_EQ(estado(kNf3), (Estado{kContaBB, servidor()}));
}

}  // namespace
