#pragma once
// The canned CNAB messages (mensagem_cnab) that title entry and substitution offer.
#include <QList>
#include <QString>

namespace quelvar {

struct MensagemCnab {
    qint64 id = 0;
    QString mensagem;
};

// The shortest text that is stored; blanks count.
inline constexpr int kMinimoMensagemCnab = 6;

// Every message, in the database's text order.
QList<MensagemCnab> ListaMensagensCnab(const QString& strConn);
// Stores the text as typed when it has at least kMinimoMensagemCnab characters; false
// (nothing stored) otherwise.
bool InsereMensagemCnab(const QString& strConn, const QString& texto);
// Deletes one message; titles keep the text they copied from it.
void ApagaMensagemCnab(const QString& strConn, qint64 id);

}  // namespace quelvar
