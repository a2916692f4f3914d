// The worksheet rows of an operation as the priced-titles list shows them.
#include "titulos_planilhados.h"

#include "operacao_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class TitulosPlanilhadosTest : public OperacaoBanco {};

TEST_F(TitulosPlanilhadosTest, LinhasEmOrdemDeSequencia) {
    const qint64 op = operacaoComPlanilha(20, 0);
    // The detail rows are keyed by worksheet, while the loader is given the operation number, so
    // the worksheet's id is read back here for the inserts.
    const qint64 planilha = valor("SELECT planilha_id FROM operacao WHERE operacao_id = 20").toLongLong();
    // Written out of order, the later due dates first.
    const struct {
        int seq;
        QDate venc;
        double valor;
        int prazo;
    } linhas[] = {
        {3, QDate(2026, 4, 1), 700, 30}, {1, QDate(2026, 6, 15), 1234.5, 105}, {2, QDate(2026, 5, 2), 0.1, 61},
    };
    for (const auto& l : linhas)
        db::executar(strConn(),
                     "INSERT INTO planilha_detalhada (planilha_id, sequecial, vencimento, valor, prazo) VALUES (?, ?, ?, ?, ?)",
                     {planilha, l.seq, l.venc, l.valor, l.prazo});
    // Another operation's rows are not listed.
    operacaoComPlanilha(21, 0);
    // Sequence 9 matches none of the rows above, so if the loader ignored the worksheet the list
    // would hold four rows and the size check would fail.
    db::executar(strConn(), "INSERT INTO planilha_detalhada (planilha_id, sequecial) "
                            "SELECT planilha_id, 9 FROM operacao WHERE operacao_id = 21");

    const QList<TituloPlanilhado> r = CarregaTitulosPlanilhados(strConn(), op);
    // Fatal on purpose: the loop below indexes r[0] to r[2], which a shorter list would not have.
    ASSERT_EQ(r.size(), 3);
    // Insertion order was 3, 1, 2 and ascending due dates would give 3, 2, 1, so only sorting by
    // sequence yields 1, 2, 3.
    const struct {
        int seq;
        const char* venc;
        const char* valor;
        const char* prazo;
    } esperado[] = {
        {1, "15/06/2026", "R$ 1.234,50", "105"}, {2, "02/05/2026", "R$ 0,10", "61"}, {3, "01/04/2026", "R$ 700,00", "30"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].sequecial, esperado[i].seq);
        EXPECT_EQ(r[i].numero, QString::number(esperado[i].seq));
        EXPECT_EQ(r[i].venc, QString::fromLatin1(esperado[i].venc));
        EXPECT_EQ(r[i].valor, QString::fromUtf8(esperado[i].valor));
        EXPECT_EQ(r[i].prazo, QString::fromLatin1(esperado[i].prazo));
    }
    // This test creates no operation 22; operation 23 below exists but gets no detail rows. Both
    // must give an empty list.
    EXPECT_TRUE(CarregaTitulosPlanilhados(strConn(), 22).isEmpty());
    operacaoComPlanilha(23, 0);
    EXPECT_TRUE(CarregaTitulosPlanilhados(strConn(), 23).isEmpty());
}

}  // namespace
