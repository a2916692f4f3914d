#include "celulas_titulo.h"

#include "datas.h"
#include "formatos.h"
#include "numeros.h"

#include <QDateTime>

namespace quelvar::celula {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QDate comoData(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString data(const QVariant& v) {
    if (v.isNull()) return {};
    const QDate d = comoData(v);
    return d.isValid() ? textoData(d) : v.toString();
}

QString simNao(const QVariant& v) { return v.isNull() ? QString() : SimNao(v.toString()); }

std::optional<double> numeroDoServidor(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString numero(const QVariant& v) {
    const std::optional<double> d = numeroDoServidor(v);
    return d ? TextoNumero(*d) : texto(v);
}

}  // namespace quelvar::celula
