#pragma once
// The settings store: the registry keys and values of the programs, kept per user in
// one INI file ($XDG_CONFIG_HOME/Quelvar/registry.ini), one section per key path.
// Zizuzedav, cnab and Transfer share it. The parsed file is kept in memory and read again
// only when the file changed (another program wrote it). And the run's trace file.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quelvar {

// Root handles. Every caller uses the user's root.
enum class RaizRegistro { HKEY_CURRENT_USER };
inline constexpr RaizRegistro HKEY_CURRENT_USER = RaizRegistro::HKEY_CURRENT_USER;

// Value types, as the registry knows them; all the programs write strings.
enum class TipoRegistro { String, Binary, Dword, Outro };

struct ValorRegistro {
    QString nome;
    TipoRegistro tipo = TipoRegistro::String;
    QByteArray dados;  // UTF-8 text for String; raw bytes otherwise
};

// An open key: the values it held when it was opened.
struct ChaveRegistro {
    QString caminho;
    bool existe = false;
    QList<ValorRegistro> valores;
};

// Path of the INI file behind the user's root.
QString ArquivoRegistro();

QString GetString(RaizRegistro raiz, const QString& chave, const QString& valor);
void SaveString(RaizRegistro raiz, const QString& chave, const QString& valor, const QString& texto);
// Several string values of one key in one write of the store (same rules as SaveString),
// and the values named in `apagar` removed from it in the same write.
void SaveStrings(RaizRegistro raiz, const QString& chave, const QList<QPair<QString, QString>>& valores,
                 const QStringList& apagar = {});
// Deletes the key and its values; a key that still has subkeys is left as it is.
void DeleteKey(RaizRegistro raiz, const QString& chave);

ChaveRegistro AbreChave(RaizRegistro raiz, const QString& chave);
QString LeValorRegistro(const ChaveRegistro& chave, const QString& valor);

// How many times this process parsed the settings file (tests and benchmarks).
int LeiturasRegistro();

// Writes a value of another type (settings written by other tools, and tests).
void SaveValorTipado(RaizRegistro raiz, const QString& chave, const QString& valor, TipoRegistro tipo,
                     const QByteArray& dados);

// Adds a line to this run's trace file when ModoDebug is 1. The file is
// log<CarimboLog>.txt in the user's folder, newest line first. Returns false when the
// line could not be written (the caller goes on without it).
bool GravaDebug(const QString& texto);
// Path of this run's trace file.
QString ArquivoDebug();

}  // namespace quelvar
