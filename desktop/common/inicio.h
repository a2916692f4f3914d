#pragma once
// Start-up: the connection settings (stored, from the command line, from the first-start
// files or typed), fund mode and the connection strings.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelvar {

namespace db {
class Erro;
}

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

// How long, in seconds, opening a connection waits for the server to answer, from the
// connection settings ("tempo_conexao", 1 to 3600), 15 when none is set. A server that
// takes the connection and never answers (hung, or another service on its port) would
// otherwise keep the program waiting with nothing on screen.
int TempoConexao();
// The connection string item that bounds that wait: "CONN_TIMEOUT=<s>".
QString LimiteConexao();

// When opening a connection failed because the server did not answer in time, or because
// nothing listens on its port: the sentence that says so, naming the server and its port
// (and the wait). nullopt for any other failure.
std::optional<QString> AvisoFalhaConexao(const db::Erro& e, const QString& strConn);
// The description of a failed open: that sentence, when it applies, before the driver's
// own words.
QString DescricaoFalhaConexao(const db::Erro& e, const QString& strConn);
// The title of the box that shows that description.
inline const QString kTituloFalhaConexao = QStringLiteral("Erro ao conectar");

// Opens the connection of `strConn` (db::conexao), calling `aguarde` with true before the
// blocking open and with false after it, whether it opened or threw db::Erro: the wait
// window that says the program is connecting (AvisoConectando).
void AbreConexaoAguardando(const QString& strConn, const std::function<void(bool)>& aguarde);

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

// Step 14: the test connection, `aguarde` as for AbreConexaoAguardando. Throws db::Erro.
void AbreConexaoInicial(const std::function<void(bool)>& aguarde = {});

// The start-up's message for a database failure of the connection `strConn`, then the end
// of the program.
[[noreturn]] void FalhaConexaoInicio(const db::Erro& e, const QString& strConn);

// The computer name: the host name, at most 15 characters.
QString NomeComputador();

}  // namespace quelvar
