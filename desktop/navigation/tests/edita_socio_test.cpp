/*
 * Checks how the text boxes of a socio form become a cli_dados_socios row and back. The first
 * tests call the pure conversions for the CPF, the issue date and the UPDATE statement, with no
 * database. The EditaSocioBanco tests then load and save one seeded row, 40000, through
 * CarregaSocio and SalvaSocio, and read the table directly to see what was written. The two halves
 * share the same rules: an incomplete CPF is stored as 0, while an incomplete date drops out of
 * the statement.
 */
#include "edita_socio.h"

#include "banco.h"
#include "banco_teste.h"
#include "qt_gtest.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

// A full box becomes the digit 1 followed by its eleven digits, so a leading zero survives in a
// numeric column: 012.345.678-90 gives 101234567890. One blank position is enough to give 0.
TEST(EditaSocio, StoredCpfOfTheMaskedBox) {
    struct Caso {
        QString caixa;
        qulonglong codigo;
    };
    const Caso casos[] = {
        {"123.456.789-09", 112345678909ULL},
        {"012.345.678-90", 101234567890ULL},
        {"123.456.78_-__", 0},
        {"___.___.___-__", 0},
        {"", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caixa.toStdString());
        EXPECT_EQ(CodigoCpfSocio(c.caixa), c.codigo);
    }
}

// Eight digits count with or without slashes, but they must also name a real day: 31/02/2024 is
// refused, and so are the seven digits of 1503202.
TEST(EditaSocio, TheIssueDateIsWrittenOnlyWhenTheBoxHoldsADate) {
    struct Caso {
        QString caixa;
        std::optional<QDate> data;
    };
    const Caso casos[] = {
        {"15/03/2024", QDate(2024, 3, 15)},
        {"16032024", QDate(2024, 3, 16)},
        {"12", std::nullopt},
        {"", std::nullopt},
        {"31/02/2024", std::nullopt},
        {"1503202", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caixa.toStdString());
        EXPECT_EQ(DataEmissaoSocio(c.caixa), c.data);
    }
}

TEST(EditaSocio, SaveStatementLeavesTheDateOutWhenThereIsNone) {
    DadosSocio d;
    d.oeData = "15/03/2024";
    const ComandoSocio com = MontaSalvaSocio("7", d);
    EXPECT_EQ(com.sql,
              "UPDATE cli_dados_socios SET nome = ?,cpf = ?,rg = ?,oe = ?,oe_data = ?,naturalidade = ?,sexo = ?,"
              "est_civil = ?,conjuge = ?,filiacao1 = ?,filiacao2 = ?WHERE cli_dados_socios_id = ?");
    // Eleven columns plus the key. Without the date there is one placeholder and one value less,
    // 11, and the two must shrink together or the later values would bind to the wrong columns.
    EXPECT_EQ(com.valores.size(), 12);
    EXPECT_EQ(com.valores.last(), QVariant(qlonglong(7)));
    d.oeData = "12";
    const ComandoSocio sem = MontaSalvaSocio("", d);
    EXPECT_FALSE(sem.sql.contains("oe_data"));
    EXPECT_EQ(sem.valores.size(), 11);
    // An empty key is bound as NULL, and in SQL no id equals NULL, so the UPDATE touches no row.
    EXPECT_TRUE(sem.valores.last().isNull());
}

class EditaSocioBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        db::executar(strConn(), "DELETE FROM cli_dados_socios");
        db::executar(strConn(),
                     "INSERT INTO cli_dados_socios (cli_dados_socios_id, cli_id, nome, cpf, rg, oe, oe_data, naturalidade,"
                     " sexo, est_civil, conjuge, filiacao1, filiacao2) VALUES (40000, 1, 'MARCOS', 116180339805, "
                     "'234567890', 'SSP', '2001-05-10', 'SÃO PAULO', 'M', 'CASADO(A)', NULL, 'PAI', 'MÃE')");
    }
    // Returns the values in the order the columns are asked for. If row 40000 is gone the list is
    // empty, so the comparison fails instead of reading from an invalid record.
    QVariantList linha(const char* colunas) {
        QSqlQuery q = db::executar(strConn(), QString("SELECT %1 FROM cli_dados_socios WHERE cli_dados_socios_id = 40000")
                                                  .arg(colunas));
        QVariantList r;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
        return r;
    }
};

TEST_F(EditaSocioBanco, ReadsEveryColumnAsTheBoxesShowIt) {
    const std::optional<DadosSocio> d = CarregaSocio(strConn(), 40000);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->nome, "MARCOS");
    // The stored 116180339805 loses its leading 1 before the mask is applied. Likewise the NULL
    // conjuge below is expected as an empty string.
    EXPECT_EQ(d->cpf, "161.803.398-05");
    EXPECT_EQ(d->rg, "234567890");
    EXPECT_EQ(d->oe, "SSP");
    EXPECT_EQ(d->oeData, "10/05/2001");
    EXPECT_EQ(d->naturalidade, "SÃO PAULO");
    EXPECT_EQ(d->sexo, "M");
    EXPECT_EQ(d->estCivil, "CASADO(A)");
    EXPECT_EQ(d->conjuge, "");
    EXPECT_EQ(d->filiacao1, "PAI");
    EXPECT_EQ(d->filiacao2, "MÃE");
    EXPECT_FALSE(CarregaSocio(strConn(), 40001).has_value());
}

TEST_F(EditaSocioBanco, WritesEveryBoxBack) {
    DadosSocio d;
    d.nome = "JOANA D'ÁVILA";
    d.cpf = "123.456.789-09";
    d.rg = "RG 1";
    d.oe = "DETRAN";
    d.oeData = "15/03/2024";
    d.naturalidade = "CAMPINAS";
    d.sexo = "F";
    d.estCivil = "Casado";
    d.conjuge = "JOSÉ";
    d.filiacao1 = "A";
    d.filiacao2 = "B";
    SalvaSocio(strConn(), "40000", d);
    EXPECT_EQ(linha("nome, cpf, rg, oe, oe_data, naturalidade, sexo, est_civil, conjuge, filiacao1, filiacao2"),
              (QVariantList{"JOANA D'ÁVILA", qulonglong(112345678909), "RG 1", "DETRAN", QDate(2024, 3, 15), "CAMPINAS",
                            "F", "Casado", "JOSÉ", "A", "B"}));
}

TEST_F(EditaSocioBanco, AnIncompleteCpfWritesZeroAndAShortDateKeepsTheStoredOne) {
    DadosSocio d;
    d.nome = "MARCOS";
    d.cpf = "161.803.3__-__";
    d.oeData = "10";
    SalvaSocio(strConn(), "40000", d);
    // The CPF is part of the statement even when incomplete, so 0 replaces the stored number; the
    // date column is left out and keeps its seeded value.
    EXPECT_EQ(linha("cpf, oe_data"), (QVariantList{qulonglong(0), QDate(2001, 5, 10)}));
}

TEST_F(EditaSocioBanco, WithoutALoadedRowTheSaveMatchesNothing) {
    DadosSocio d;
    d.nome = "NINGUÉM";
    SalvaSocio(strConn(), "", d);
    EXPECT_EQ(linha("nome"), (QVariantList{"MARCOS"}));
}

}  // namespace
