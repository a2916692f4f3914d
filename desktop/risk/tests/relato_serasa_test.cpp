// The Relato file's drawee records: the date of the drawee's first operation is the date of
// the operation with the lowest id among all its titles, skipping titles whose operation has
// no row.
#include "relato_serasa.h"

#include "risco_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class RelatoPrimeiraOperacaoTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        db::executarComando(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, cnpj) VALUES (1, '112345678000195') "
                                       "ON DUPLICATE KEY UPDATE cnpj = VALUES(cnpj)");
        cli_ = cliente("EMPRESA A", kDocA);
        for (const auto& [id, dia] : {std::pair{500, QDate(2025, 1, 10)}, std::pair{600, QDate(2026, 2, 20)}})
            db::executarComando(strConn(), "INSERT INTO operacao (operacao_id, cli_id, situacao, data_2) VALUES (?, ?, 1, ?)",
                                {id, cli_, dia});
        sacado(kDocB, "COMERCIO B LTDA");
        sacado(kCpfSacado, "MARIA");
    }
};

}  // namespace

TEST_F(RelatoPrimeiraOperacaoTest, TheLowestOperationThatExistsGivesTheDate) {
    titulos({
        // COMERCIO B: a title of an operation without a row, an old one, and one bought in the period.
        {.esp = 2, .valor = 10, .doc = kDocB, .op = 100},
        {.esp = 1, .valor = 20, .doc = kDocB, .op = 500},
        {.esp = 2, .valor = 30, .doc = kDocB, .op = 600},
        // MARIA: only the period's operation.
        {.esp = 2, .valor = 40, .doc = kCpfSacado, .op = 600},
    });
    PedidoRelato p;
    p.inicio = QDate(2026, 2, 1);
    p.fim = QDate(2026, 2, 28);
    p.hoje = hoje_;
    const Relato r = MontaRelato(strConn(), p);
    ASSERT_TRUE(r.recusa.isEmpty());
    QStringList sacados;
    for (const QString& registro : r.registros)
        if (registro.mid(16, 2) == u"01" || registro.mid(16, 2) == u"08") sacados << registro.left(27);
    EXPECT_EQ(sacados, (QStringList{"010123456789000008202602202", "019876543200011001202501101"}));
    EXPECT_EQ(r.registros.size(), 1 + 2 + 2 + 1);  // header, drawees, titles, trailer
    EXPECT_TRUE(r.registros.first().startsWith(u"00RELATO COMP NEGOCIOS12345678000195"));
}
