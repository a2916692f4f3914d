#pragma once
// What the header bar does behind its window: the clock check, the minute timer's
// programs, the exit backup and the single running copy.
#include <QDateTime>
#include <QString>

namespace quelvar {

struct ChecagemRelogio {
    enum Estado { Inativo, Ok, DataDiferente, HoraDiferente };
    Estado estado = Inativo;
    QString dataServidor, dataLocal, horaServidor, horaLocal;  // dd/mm/yyyy and HH:MM:SS
    QString mensagem;  // the message that ends the program, when the clocks disagree
};

// Compares the server's clock with the workstation's.
ChecagemRelogio AvaliaRelogio(const QDateTime& servidor, const QDateTime& local);

// The clock label: company line, CR LF, weekday, date and time of the server.
QString TextoRelogio(const QString& empresa, const QString& repLegal, bool fundo, const QDateTime& servidor);

// Reads the server's date and time (when connected), sets IDR_DATA_SERVIDOR and
// compares. Throws db::Erro when the server cannot be read.
ChecagemRelogio ChecaRelogio(QDateTime* servidor);

// Which programs the minute timer starts at this time.
struct ProgramasMinuto {
    bool updater = false;
    bool daemon = false;
};
ProgramasMinuto ProgramasDoMinuto(const QTime& agora, const QString& database, int controleAdm);

// Reads a numeric setting of Software\Quelvar\Config the way the header bar does: the
// integer part of "0" followed by the text; a text that is not a number keeps `anterior`.
int LeValorConfig(const QString& nome, int anterior);

// Start the updater and the daemon from the program folder; a missing program is traced
// and skipped. Each is started at most once in the same minute.
void IniciaUpdater();
void IniciaDaemon();

// True when another copy of the program already holds the running-copy lock; otherwise
// takes the lock for the rest of the run.
bool OutraCopiaRodando();

// The exit backup: dumps the company database of the connection in use (its server,
// port or socket, user and database) with mysqldump into the user's folder
// (autobackup<db>.bkp) and copies a good dump to autobackup<db>.bak. False, with the
// reason, when it failed.
bool FazBackup(QString* motivo);

}  // namespace quelvar
