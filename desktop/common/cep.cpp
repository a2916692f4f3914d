/*
 * Restores a CEP's leading zeros and hyphen: 1310100 becomes 01310-100.
 */
#include "cep.h"

namespace quelvar {

QString MascaraCep(const QString& digitos) {
    const QString d = digitos.rightJustified(8, u'0');
    return d.left(5) + u'-' + d.mid(5);
}

}  // namespace quelvar
