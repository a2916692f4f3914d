#pragma once
// Lets GoogleTest print Qt values in its failure messages.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>
#include <string>

// Compared as UTF-8 std::string so that failures print the texts.
inline std::string u8(const QString& s) { return s.toStdString(); }

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
