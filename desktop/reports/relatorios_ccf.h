#pragma once
// The bad-cheque registry (CCF) match reports ("Rel_ccf.htm", one section, foot dropped):
// every client or drawee with an open title looked up by its document root in the `ccf`
// database, each entry found one row. The registry keeps names and roots enciphered with
// the server's AES functions under two keys, which are settings.
#include "motor_relatorio.h"

#include <QString>
#include <QVariant>

namespace quelvar {

inline const QString kModeloCCF = QStringLiteral("Rel_ccf.htm");

namespace ccf_relatorio {
inline const QString kChaveRegistro = QStringLiteral("Software\\Quelvar\\Config");
inline const QString kValorChaveNome = QStringLiteral("CCFChaveNome");
inline const QString kValorChaveDocumento = QStringLiteral("CCFChaveDocumento");
inline const QString kPadraoChaveNome = QStringLiteral("%9k2&!w07r3%z1!");
inline const QString kPadraoChaveDocumento = QStringLiteral("!&%%kq215093t2!");
}  // namespace ccf_relatorio

enum class QuemCCF { Clientes, Sacados };

struct ChavesCCF {
    QString nome;
    QString documento;
};
// The settings' keys; an absent or empty setting gives the built-in key.
ChavesCCF LeChavesCCF();

// The registry root of a stored document's text: the first 9 characters of a CNPJ (15),
// the first 10 of a CPF (12); empty for any other length.
QString RaizCCF(const QString& documento);
// An entry's document: the deciphered root's tail and the last digits of `cnpjdv` with
// their zeros, through the CNPJ mask (a CNPJ root) or the CPF mask.
QString DocumentoEntradaCCF(bool cnpj, const QString& raizDecifrada, const QVariant& cnpjdv);
// The page: the head filled, then a row per entry of each looked-up document. Reads
// strConn and strConnCCF; throws db::Erro.
QString TextoRelatorioCCF(const ModeloRelatorio& modelo, QuemCCF quem, const ChavesCCF& chaves);

// Loads the template, makes the page, writes Relatorio.htm and shows it. A failed
// connection or query is shown and nothing is written.
void ImprimeRelatorioCCF(QuemCCF quem);

}  // namespace quelvar
