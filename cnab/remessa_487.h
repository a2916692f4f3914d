#pragma once
// The bank-487 record family: the header, detail and trailer shared by the cnab writer's
// Deutsche Bank layout, the desktop's fund remittance and Transfer's fund text, whose
// records differ only in the options below.
#include "registros.h"

#include <QDate>
#include <QString>

namespace quelvar::cnab {

// Settings of the installation: the company's identification at bank 487.
inline constexpr const char* kChaveCnab487 = "Software\\Quelvar\\CNAB487";

struct Config487 {
    QString carteira;       // 1 digit
    QString agencia;        // 4 digits
    QString conta;          // 5 digits
    QString digito;         // 1 digit
    QString codigoEmpresa;  // 20 digits
};

// Reads the settings a writer needs (the portfolio code and the company code only when
// asked); one that is missing or not of its digits stops the run (reg::Recusa) naming it.
Config487 LeConfig487(bool comCarteira, bool comCodigoEmpresa);

struct Cabecalho487 {
    QString codigoEmpresa;  // 27-46, a whole number of at most 20 digits
    QString empresa;        // 47-76
    QString numeroBanco;    // 77-79
    QString nomeBanco;      // 80-94
    QDate data;             // 95-100
    qint64 sequencial = 0;  // 111-117
};

// What sets one writer's detail records apart from another's.
struct Variante487 {
    QString carteira, agencia, conta, digito;  // 22-37: 1, 4, 5 and 1 characters
    QString especie = QStringLiteral("00001");  // 57-61
    bool zerosBanco = true;                    // 140-147: zeros, or blanks
    bool cliente = true;                       // 335-394: the client's name and document, or blanks
};

QString Header487(const Cabecalho487& c, int contador, const QString& onde);
// Drawee name and address, and the client's name, are cut to their fields.
QString Detalhe487(const Variante487& v, const reg::Titulo& t, int contador);
QString Trailer487(int contador, const QString& onde);

}  // namespace quelvar::cnab
