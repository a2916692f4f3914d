#pragma once
// Program-wide state, under the system's own names. Set by start-up, the pickers,
// the current client and the settings windows; read everywhere.
#include <QString>
#include <QStringList>

namespace quelvar {

// Connection
inline QString strConn;      // company database
inline QString strConnCCF;   // the ccf database on the same server
inline bool Conectado = false;

// Start-up
inline int ModoDebug = 0;
inline QString CarimboLog;
inline QString IDR_WORKSTATION;
inline double IDR_VERSAO = 0;
inline QStringList T_tags;
inline QString T_host, T_user, T_senha, T_database;
inline bool Recebiveis = false;

}  // namespace quelvar
