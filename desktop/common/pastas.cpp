/*
 * Finds the folders the program uses, with environment variables taking precedence over defaults;
 * asking for the user or settings folder also creates it.
 */
#include "pastas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quelvar {
namespace {
QString doAmbiente(const char* var, const QString& padraoSobHome) {
    // A variable set to nothing counts as unset.
    const QByteArray v = qgetenv(var);
    if (!v.isEmpty()) return QString::fromLocal8Bit(v);
    return QDir::homePath() + QLatin1Char('/') + padraoSobHome;
}
}  // namespace

bool CriaPastaPrivada(const QString& caminho) {
    if (!QDir().mkpath(caminho)) return false;
    // Runs for an existing folder too; parents created on the way are not restricted.
    return QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString PastaPrograma() {
    const QByteArray v = qgetenv("QUELVAR_PROGRAM_DIR");
    if (!v.isEmpty()) return QString::fromLocal8Bit(v);
    // applicationDirPath needs the application object; without one the current folder serves.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString PastaUsuario() {
    const QString p = doAmbiente("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Quelvar");
    CriaPastaPrivada(p);
    return p;
}

QString PastaConfiguracao() {
    const QString p = doAmbiente("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Quelvar");
    CriaPastaPrivada(p);
    return p;
}

}  // namespace quelvar
