#pragma once
// Start-up: the connection settings (stored, from the command line, from the first-start
// files or typed), fund mode and the connection strings.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quelvar {

// Program version: major, minor, revision.
inline constexpr int kVersaoMaior = 1;
inline constexpr int kVersaoMenor = 0;
inline constexpr int kVersaoRevisao = 1;

// The supervisor password stored on the first start unless the setting says otherwise.
inline constexpr const char* kSenhaSupervPadrao = "pomba";

// "1" followed by major, minor and revision with three digits each.
double CodigoVersao(int maior, int menor, int revisao);

// "yyyyddmm hhmmss".
QString Carimbo(const QDateTime& t);

// Steps before errors are trapped: Debug, the stamp of the trace file, its first line.
void LeModoDebug();

// The command line items (the arguments, joined by blanks) split at "/".
QStringList SeparaTags(const QString& linhaComando);

// Value of the last item named `nome` ("data", "host", ...), without its first five
// characters and trimmed; an empty text when there is no such item.
QString ValorTag(const QStringList& tags, const QString& nome, bool* achou = nullptr);

// Puts a value into an ODBC connection string, in braces when it needs them.
QString ValorConexao(const QString& v);

// The server's port from the connection settings ("porta"), 3306 when none is set.
QString PortaConexao();

// The connection strings for the current T_database, T_host, T_user, T_senha.
QString MontaStrConn();
QString MontaStrConnCCF();

// The command line as the program reads it (the arguments after the program's name,
// joined by blanks). Every "/pass" item's value is then overwritten in the process's own
// argument memory, so that the process list and /proc/<pid>/cmdline no longer show it.
// Call before any window opens, after QApplication took its own options.
QString TomaLinhaComando(int argc, char** argv);

// Steps 4 to 13: workstation, version, tags, supervisor password, the connection settings
// (first start or later start), fund mode and the connection strings. Ends the program
// (with a message) on a command line it cannot read.
void EstabeleceConexao(const QString& linhaComando);

// Step 14: the test connection. Throws db::Erro.
void AbreConexaoInicial();

// The start-up's message for a database failure, then the end of the program.
[[noreturn]] void FalhaConexaoInicio(const QString& descricao);

// The computer name: the host name, at most 15 characters.
QString NomeComputador();

}  // namespace quelvar
