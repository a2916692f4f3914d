#pragma once
// The free operation numbers (gaps in operacao_id below the highest one) and the search
// behind the document picker.
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

// Every whole number from 1 up to the highest id that is not itself an id, in ascending
// order; `ids` must come sorted ascending (repeats and ids below 1 are passed over).
QList<qint64> NumerosLivres(const QList<qint64>& ids);

// The free numbers of the operacao table. Throws db::Erro.
QList<qint64> CarregaNumerosLivres(const QString& strConn);

// A typed number as a whole number above 0; nothing for any other text ("3,5", "abc",
// "0", "-2"), since such a text names no operation that could be created.
std::optional<qint64> LeNumeroLivre(const QString& texto);

// True when no operacao row has this number. Throws db::Erro.
bool OperacaoLivre(const QString& strConn, qint64 operacaoId);

// One title found by its document number.
struct DocumentoEncontrado {
    qint64 digitacao_id = 0;
    QString texto;  // what the picker's list shows
};

// Live titles (not excluido) whose docto is exactly the typed text (blanks around it
// dropped), oldest first; nothing for an empty text. Throws db::Erro.
QList<DocumentoEncontrado> ProcuraDocumento(const QString& strConn, const QString& docto);

}  // namespace quelvar
