#pragma once
// The transfer program's connection to the company database: the bank program's
// settings and command line, with the driver option this program adds.
#include "conexao_cnab.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quelvar::transfer {

// The company connection's string; empty until Conecta opened it.
inline QString strConnTransfer;
// What Conecta read: the database name goes on the updater's command line.
inline cnab::DadosConexao dadosTransfer;

// The bank program's string, ending "; OPTION=3;" instead of "; " (not for a DSN).
QString StringConexaoTransfer(const cnab::DadosConexao& d);

// Opens the company connection when it is not open yet; `aguarde` is called with true
// before the blocking open and with false after it. Throws db::Erro when it cannot open.
void Conecta(const QStringList& tags, const std::function<void(bool)>& aguarde = {});

}  // namespace quelvar::transfer
