#pragma once
// Points the user's settings, data and program folders at a temporary folder for the
// life of the object, so tests never touch the real ones.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quelvar::teste {

class PastasTeste {
public:
    PastasTeste() {
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toLocal8Bit());
        qputenv("QUELVAR_PROGRAM_DIR", dir_.filePath("programa").toLocal8Bit());
        QDir().mkpath(dir_.filePath("programa"));
    }
    ~PastasTeste() {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("QUELVAR_PROGRAM_DIR");
    }
    PastasTeste(const PastasTeste&) = delete;
    PastasTeste& operator=(const PastasTeste&) = delete;

    bool valida() const { return dir_.isValid(); }
    // A path inside the temporary folder ("programa/...", "data/Quelvar/...").
    QString caminho(const QString& relativo) const { return dir_.filePath(relativo); }
    // An executable stand-in for a program of the program folder ("cnab/cnab"); its path.
    QString programaFalso(const QString& relativo) const {
        const QString arquivo = caminho(QStringLiteral("programa/") + relativo);
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly)) f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFileInfo(arquivo).absoluteFilePath();
    }

private:
    QTemporaryDir dir_;
};

}  // namespace quelvar::teste
