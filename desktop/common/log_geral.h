#pragma once
// The activity log: one enciphered row of log_geral per recorded event.
#include <QString>
#include <QStringList>

namespace quelvar {

// The two keys the server enciphers the log with: `historico` for the event text,
// `usuario` for the workstation name. The export deciphers with the same pair.
struct ChavesLog {
    QString historico;
    QString usuario;
};

// Where the keys are kept (settings store, under the user's root).
inline constexpr const char* kChaveConfigLog = "Software\\Quelvar\\Config";
inline constexpr const char* kValorChaveHistorico = "LogChaveHistorico";
inline constexpr const char* kValorChaveUsuario = "LogChaveUsuario";

// The keys from the settings; a missing or empty value falls back to its built-in default.
ChavesLog ChavesLogGeral();

// Holds the keys for the lines of one action on this thread (a settlement of thousands of
// titles writes a line for each): read from the settings once, when the outermost scope
// opens. Without one, each line reads them.
class ChavesLogDaAcao {
public:
    ChavesLogDaAcao();
    ~ChavesLogDaAcao();
    ChavesLogDaAcao(const ChavesLogDaAcao&) = delete;
    ChavesLogDaAcao& operator=(const ChavesLogDaAcao&) = delete;

private:
    bool dono_ = false;
};

// Holds the lines of one action on this thread instead of writing each at once, and
// writes them together, in their order, when grava() is called: inside the action's
// transaction, before its commit, so that they are written or rolled back with it. A
// settlement of thousands of titles then sends a few statements for its lines, not one
// per line. Lines held when the object goes without grava() (the action failed) are
// dropped with the transaction they belonged to.
class LinhasLogEmLote {
public:
    LinhasLogEmLote();
    ~LinhasLogEmLote();
    LinhasLogEmLote(const LinhasLogEmLote&) = delete;
    LinhasLogEmLote& operator=(const LinhasLogEmLote&) = delete;
    // Throws db::Erro.
    void grava();

private:
    bool dono_ = false;
};

// Records one event for IDR_WORKSTATION on strConn (or holds it for the action's
// LinhasLogEmLote). Apostrophes in the text become
// asterisks. Catches nothing: a failure throws db::Erro to the caller's error handling.
void GravaLogGeral(const QString& texto);

// A notice that must be seen once even if the program ends before it is shown (the closing
// message of a database upgrade): kept as a line of the log with no date until it is seen,
// then dated as the moment it was shown. Throw db::Erro.
void GravaAvisoNaoVisto(const QString& texto);
// The notices not yet seen, oldest first, each text once (those this workstation's keys can
// read).
QStringList AvisosNaoVistos();
// The notices not yet seen with this text, marked seen now.
void AvisoVisto(const QString& texto);

}  // namespace quelvar
