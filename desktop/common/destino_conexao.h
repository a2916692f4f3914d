#pragma once
// Where a connection string leads (server, port or socket, user, database), for the tools
// that must reach the same server as the program, such as the exit backup's dump.
#include <QString>

namespace quelvar {

struct DestinoConexao {
    QString host, porta, socket, usuario, senha, banco;
};

// The values named in the connection string; for a data source name (DSN=name, or a bare
// name) the data source's own settings fill what the string leaves out. Empty texts for
// what neither names.
DestinoConexao LeDestinoConexao(const QString& strConn);

}  // namespace quelvar
