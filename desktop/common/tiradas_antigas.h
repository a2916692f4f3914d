#pragma once
// The draws the undos (and the older program's reversals) made on the older return totals,
// as the database keeps them: a fixed draw on its total (cnab_devolvidos), a draw the
// program chose also with every total it could be on (cnab_devolvidos_possiveis), standing
// where the last attribution put it, split where need be. What may move is decided by
// AtribuiDevolvidos alone; here only what is read, locked and written.
#include "atribuicao_devolvidos.h"
#include "numeros.h"

#include <QList>
#include <QMap>
#include <QVariantList>
#include <QtGlobal>

namespace quelvar {

// How many totals one set of draws that reach each other is read to: past it, a draw
// reaching further stays where it stands outside.
inline constexpr qsizetype kTotaisDasTiradas = 512;

// `totais` and every total the draws the program chose reach from them, one through another
// (those draws' totals are of one account and kind), in ascending key, up to
// kTotaisDasTiradas. Plain read.
QList<qint64> TotaisDasTiradas(const QList<qint64>& totais);

// What `componente` (locked by the caller with their sums) holds: per total, what it posted
// and a cent of slack less the fixed draws on it; the draws that may stand on any of them,
// each with what it drew there and its totals among them (where it stands first).
struct TiradasLidas {
    QMap<qint64, qint64> folga;
    QList<TiradaMovel> moveis;
    QMap<qint64, qint64> tituloDaLinha;  // per movable draw, its title
};
TiradasLidas LeTiradas(const QList<qint64>& componente);

// Rows of the draws' tables held and written many to a statement, each table's in the order
// given: a draw on its total (cnab_devolvidos, as INSERT: a row already there is an error) and
// a total a draw could be on (cnab_devolvidos_possiveis, a row already there left). Call
// escreve() before anything reads them.
class TiradasAEscrever {
public:
    void tirada(qint64 linha, qint64 total, qint64 titulo, Moeda valor);
    void possivel(qint64 linha, qint64 total);
    void escreve();

private:
    QVariantList tiradas_, possiveis_;
};

// The draws of `componente` attributed again (a new draw on them written), as much of each
// as fits; what a draw of an undo since does not fit stays on its first total (the step's
// closing message names such a total). The sums of those totals written again. Call with
// them locked, inside the caller's transaction.
// Below `marco` (the older program's own reversals, recorded at the upgrade) what does not
// fit is dropped instead: what it gave back beyond the totals is the older program's.
void AtribuiTiradasDeNovo(const QList<qint64>& componente, qint64 marco = 0);

}  // namespace quelvar
