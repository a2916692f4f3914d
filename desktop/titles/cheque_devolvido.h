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
// account, its mora_valor cleared, and every part its settlement left booked back as a
// reversal books it back (EstornaPartes: value 28, late interest 13, discount 17).
// `detalhe` and `confirmado` as EstornaBaixa's. Throws db::Erro (nothing written).
FimEstorno DevolveCheque(const Devolucao& d, QString* detalhe = nullptr, const QString& confirmado = {});

}  // namespace quelvar
