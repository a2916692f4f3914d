#pragma once
// The fund's central server: its connection from the settings (always over verified
// TLS), the two rows of a run, and where the updater lives.
#include <QString>

namespace quelvar::transfer {

// Settings of the installation: the central server and its account.
inline constexpr const char* kChaveCentral = "Software\\Quelvar\\Central";

struct ConfigCentral {
    QString host, porta, usuario, pwd, banco, ca;
};

// The settings, with their defaults where they are empty (no host has none).
ConfigCentral LeConfigCentral();

// The connection string: the stored values brace-quoted, TLS forced and the server's
// certificate verified (against `ca` when set), a 15-second connect time-out.
QString StringCentral(const ConfigCentral& c);

// The text as the central tables keep it: its CP1252 form, "?" for what has none.
QString FormaCp1252(const QString& texto);

// The fund row, then the collection row, on the central connection `strConn`. Throws
// db::Erro. The caller holds both in one transaction (both tables are InnoDB): a refused
// second insert leaves neither.
void InsereFundo(const QString& strConn, const QString& empresa, const QString& valorBruto, const QString& fundo);
void InsereCobranca(const QString& strConn, const QString& empresa, const QString& cobranca);

// The folder of the updater: the program folder without "/recebiveis_transf", then
// without "/RECEBIVEIS_TRANSF" (exact case).
QString PastaAtualizador(QString pastaPrograma);

}  // namespace quelvar::transfer
