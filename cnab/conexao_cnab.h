#pragma once
// The bank program's one database connection: built from the command line ("/data:",
// "/host:") and the connection settings Zizuzedav stored, opened once and kept.
#include "banco.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quelvar::cnab {

// The program's connection string; empty until Conecta opened it.
inline QString strConnCnab;

struct DadosConexao {
    QString host, usuario, pwd, banco;
};

// The stored settings (Software\Quelvar\Conexao), then the items of the command line from
// the second on: "data" names the database, "host" replaces the stored server.
DadosConexao LeDadosConexao(const QStringList& tags);

// The connection string for the database name: "ODBC<dsn>", "DV25<name>x" or a plain name.
// Values that need it are brace-quoted, so none can add a setting of its own.
QString StringConexao(const DadosConexao& d);

// A database of another version than the program's: the connection worked, the database
// is refused.
class VersaoRecusada : public db::Erro {
public:
    explicit VersaoRecusada(const QString& texto) : db::Erro(texto, QString(), QString()) {}
};

inline const QString kTituloVersaoBanco = QStringLiteral("Versão do Banco de Dados");

// This program runs no upgrade step: a database of another version than the program's
// (kVersaoBanco) throws VersaoRecusada with the reason, and is not written to.
void ConfereVersaoBanco(const QString& s);

// Opens the connection when it is not open yet and checks its version
// (ConfereVersaoBanco); `aguarde` is called with true before the blocking open and with
// false after it (the wait window). Throws db::Erro when it cannot open, VersaoRecusada
// when the database is of another version.
void Conecta(const QStringList& tags, const std::function<void(bool)>& aguarde = {});

}  // namespace quelvar::cnab
