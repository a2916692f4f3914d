#pragma once
// The local working copy "contrato_zizuzedav.mdb" of one client's contract data, for a
// document editor outside the program: an SQLite file in Quelvar_Temp under the user's
// data folder (0600), remade from the installed template
// relatorios/bd/mae/contrato_zizuzedav.mdb when there is one. Tables socios (one row per
// partner, as stored) and corpo (the client, the firm, the guarantor, the date line and
// the partners' text, documents masked). Nothing in the program reads it back.
#include <QString>

namespace quelvar {

QString CaminhoContratoMdb();
QString ModeloContratoMdb();

// Fills the working copy for the client in one SQLite transaction, the values bound; true
// when the corpo row was written. A client without a contract date gets its partners'
// rows, no corpo row and "Cliente <nome> está sem data de contrato". Neither template nor
// working copy, an unknown client or a failure: a message and nothing written.
bool GeraContratoMdb(qint64 cli_id);

}  // namespace quelvar
