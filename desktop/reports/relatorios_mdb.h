#pragma once
// The local working copy "relatorios.mdb" that the operations report chooser fills for a
// report viewer: an SQLite file in Quelvar_Temp under the user's data folder (0600),
// with the tables oper (one row per grid row) and oper_nome (the title and the names of
// the three extra columns, one row). Its tables are STRICT, so a value of the wrong kind
// for its column is refused.
#include "listagens.h"

#include <QString>
#include <array>

namespace quelvar {

// The working copy's path.
QString CaminhoRelatoriosMdb();

// Recreates the working copy, empty but for oper_nome's one row; false when it could not
// (nothing is told: the copy is only a preparation).
bool GeraRelatoriosMdb();

// What goes into the working copy.
struct CopiaParaMdb {
    CelulasGrade grade;                 // the operations manager's vg1 (index 0 = column 1)
    bool impostos = false;              // the special report of item data 2: IOF, ISS, COFINS
    std::array<int, 3> colunas = {};    // the columns chosen in Cb1 to Cb3 (from 1)
    std::array<QString, 3> titulos;     // their titles
    QString titulo;                     // the report title (Text1)
};

// Inserts every grid row into oper and names the columns in oper_nome, the values bound.
// A value of the wrong kind for its column shows "Um campo que escolheu não pode ser
// processado corretamente, ..." and any other failure "Erro: ...", both titled "Erro";
// false then.
bool CopiaGradeParaMdb(const CopiaParaMdb& copia);

}  // namespace quelvar
