// The working copy relatorios.mdb: recreated private and empty, filled from the
// operations grid with bound values, a value of the wrong kind refused with its message.
#include "relatorios_mdb.h"

#include "formatos.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Returns a grid row of 38 cells. They all start as a formatted zero, so a column not set below
// still reads as an amount. Indexes here count from 0 while CopiaParaMdb::colunas counts from 1:
// c[9] is column 10.
QStringList linhaMdb(const char* op, const char* cliente, double bruto, double liquido, double iof, double iss,
                  double cofins) {
    QStringList c;
    for (int i = 0; i < 38; ++i) c << FormataReal(QVariant(0));
    c[0] = op;
    c[1] = "02/03/2026";
    c[2] = QString::fromUtf8(cliente);
    c[4] = "31,25";
    c[6] = "2,5";
    c[9] = FormataReal(bruto);
    c[10] = FormataReal(liquido);
    c[12] = FormataReal(cofins);
    c[15] = FormataReal(iss);
    c[22] = FormataReal(iof);
    c[35] = "REPRESENTANTE";
    return c;
}

class RelatoriosMdb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pastas_.valida()); }
    void TearDown() override {
        QSqlDatabase::removeDatabase("leitura");
    }
    // The rows of a table, each as its values joined by "|".
    QStringList le(const QString& sql) {
        QStringList r;
        {
            // The inner block destroys db and q before removeDatabase runs. Qt warns that the
            // connection is still in use, and its queries stop working, if either outlives the
            // removal.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "leitura");
            db.setDatabaseName(CaminhoRelatoriosMdb());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql));
            while (q.next()) {
                QStringList campos;
                for (int i = 0; i < q.record().count(); ++i) campos << q.value(i).toString();
                r << campos.join('|');
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("leitura");
        return r;
    }
    CopiaParaMdb copia() {
        CopiaParaMdb c;
        // The apostrophe would close a quoted literal if the name were pasted into the SQL text,
        // so this row arrives whole only when the value is bound.
        c.grade = {linhaMdb("1", "ALFA O'BRIEN", 1000, 900.5, 5, 2.5, 7),
                   linhaMdb("2", "BETA", 2000, 1800, 10, 5, 14),
                   linhaMdb("3", "GAMA", 300, 290, 1, 0.5, 2)};
        // Given from right to left, so add1 to add3 must follow this list and not the grid's
        // order. For the first row, 12 takes c[11], left at 0, 11 takes c[10] = 900,5 and 10 takes
        // c[9] = 1000.
        c.colunas = {12, 11, 10};
        c.titulos = {"Pis", "Vl.Líquido", "Vl.Bruto"};
        c.titulo = "Relação de Operações";
        return c;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
};

TEST_F(RelatoriosMdb, GeraECopiaTresLinhas) {
    ASSERT_TRUE(GeraRelatoriosMdb());
    // The owner's alone.
    const QFile::Permissions p = QFileInfo(CaminhoRelatoriosMdb()).permissions();
    EXPECT_TRUE(p.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    // The mask drops the owner's bits, so a single read or write bit for group or others makes the
    // comparison fail.
    EXPECT_EQ(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    ASSERT_TRUE(CopiaGradeParaMdb(copia()));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(le("SELECT cliente, oper, data, bruto, liquido, prazo_real, taxa_efetiva, add1, add2, add3 FROM oper "
                 "ORDER BY oper"),
              (QStringList{"ALFA O'BRIEN|1|02/03/2026|1000|900.5|31.25|2.5|0|900.5|1000",
                           "BETA|2|02/03/2026|2000|1800|31.25|2.5|0|1800|2000",
                           "GAMA|3|02/03/2026|300|290|31.25|2.5|0|290|300"}));
    EXPECT_EQ(le("SELECT titulo, cm1, cm2, cm3 FROM oper_nome"),
              QStringList{"Relação de Operações|Pis|Vl.Líquido|Vl.Bruto"});
    // Recreated: the earlier rows are gone.
    ASSERT_TRUE(GeraRelatoriosMdb());
    EXPECT_TRUE(le("SELECT * FROM oper").isEmpty());
    // The title table has one row even before a copy, and the copy above also left just one there,
    // so copying must not add a second.
    EXPECT_EQ(le("SELECT COUNT(*) FROM oper_nome"), QStringList{"1"});
}

// The ISS, ad valorem and discount report copies IOF, ISS and COFINS.
TEST_F(RelatoriosMdb, ItemImpostos) {
    ASSERT_TRUE(GeraRelatoriosMdb());
    CopiaParaMdb c = copia();
    // colunas and titulos keep their values from copia(), yet neither may show in the tables: the
    // flag takes precedence over the chosen columns.
    c.impostos = true;
    ASSERT_TRUE(CopiaGradeParaMdb(c));
    EXPECT_EQ(le("SELECT add1, add2, add3 FROM oper ORDER BY oper"), (QStringList{"5|2.5|7", "10|5|14", "1|0.5|2"}));
    EXPECT_EQ(le("SELECT titulo, cm1, cm2, cm3 FROM oper_nome"), QStringList{"Relação de Operações|IOF|ISS|COFINS"});
}

// A text column chosen for a numeric one: the first message, nothing more written.
TEST_F(RelatoriosMdb, CampoSemNumeroRecusado) {
    ASSERT_TRUE(GeraRelatoriosMdb());
    CopiaParaMdb c = copia();
    // Column 36 is c[35], the text "REPRESENTANTE". It takes the place of column 11 and so feeds
    // add2, while add1 and add3 still point to numeric cells.
    c.colunas[1] = 36;  // "Representante"
    EXPECT_FALSE(CopiaGradeParaMdb(c));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Um campo que escolheu não pode ser processado corretamente, tente novamente "
                                            "utilizando um campo com dados.");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    // The other columns of the rows were valid, so an empty table shows that no partly converted
    // row stays behind.
    EXPECT_TRUE(le("SELECT * FROM oper").isEmpty());
}

}  // namespace
