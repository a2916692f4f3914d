#pragma once
// A settled title that came back unpaid (typically a bounced cheque): open again, in no
// account, flagged returned, with its value taken back out of the account it had been
// settled into.
#include "estorno.h"

#include <QDate>
#include <QString>

namespace quelvar {

struct Devolucao {
    qint64 digitacao_id = 0;
    QDate dataDevolucao;
    QString observacao;  // replaces the title's observation, also when empty
};

// In one transaction on quelvar::strConn: the title read FOR UPDATE (settled, not
// deleted, not partly repurchased, else nothing is written), reopened and put in no
// account, and the pairs that book back what its settlement left, read under the lock
// from the title's own lines as a reversal reads them (value 28, late interest 13,
// discount 17; the entry positive, only the line signed). A settlement whose postings name
// no title: one history-28 pair of the row's value into its account. Throws db::Erro
// (nothing written).
FimEstorno DevolveCheque(const Devolucao& d);

}  // namespace quelvar
