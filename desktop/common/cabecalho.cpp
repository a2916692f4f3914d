/*
 * Works behind the header bar's timer and exit: it compares the server's and the workstation's
 * clocks, starts the programs due in the current minute, holds the single-copy lock and dumps the
 * database. ChecaRelogio reads the server's time through the shared connection string and passes
 * it to AvaliaRelogio, which only compares and words the result, so the verdict itself needs no
 * database. Program starts and the backup go through lancador(); FazBackup also waits for its
 * child process to end before it judges the dump.
 */
#include "cabecalho.h"

#include "banco.h"
#include "datas.h"
#include "destino_conexao.h"
#include "estado.h"
#include "lancador.h"
#include "pastas.h"
#include "registro.h"
#include "relogio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <cmath>
#include <memory>

namespace quelvar {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString textoHora(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// The caller keeps one `ultimo` per program. It is set before the start is tried, so a start that
// fails is not repeated within the same minute, while a program missing from the folder leaves it
// untouched and is looked up again on the next call.
void iniciaProgramaDaPasta(const QString& nome, EstiloJanela estilo, QDateTime* ultimo) {
    const QDateTime agora = relogio().agora();
    // Seconds are cut off, so calls at 09:00:05 and 09:00:40 both give 09:00 and the second one
    // returns.
    const QDateTime minuto(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    if (ultimo->isValid() && *ultimo == minuto) return;
    const QString caminho = ProgramaNaPasta(PastaPrograma(), nome);
    if (caminho.isEmpty()) {
        GravaDebug(QStringLiteral("frmHeader programa ausente ") + nome);
        return;
    }
    *ultimo = minuto;
    if (lancador().iniciar(caminho, {QStringLiteral("/data:") + T_database}, estilo) == 0)
        GravaDebug(QStringLiteral("frmHeader programa não iniciado ") + nome);
}

}  // namespace

// The date is judged first and ends the check: 23:59 on the server against 00:01 of the next day
// on the workstation is reported as a different date, without reaching the hour test.
ChecagemRelogio AvaliaRelogio(const QDateTime& servidor, const QDateTime& local) {
    ChecagemRelogio c;
    c.dataServidor = textoData(servidor.date());
    c.dataLocal = textoData(local.date());
    c.horaServidor = textoHora(servidor.time());
    c.horaLocal = textoHora(local.time());
    if (c.dataServidor != c.dataLocal) {
        c.estado = ChecagemRelogio::DataDiferente;
        c.mensagem = QStringLiteral("Data do seu computador está diferente ao servidor, não posso deixar você "
                                    "trabalhar se eu não souber a data correta") +
                     kCrLf + kCrLf + QStringLiteral("Data do Servidor: ") + c.dataServidor + kCrLf +
                     QStringLiteral("Data do seu computador: ") + c.dataLocal + kCrLf + kCrLf + kCrLf +
                     QStringLiteral("Seu Quelvar será finalizado");
        return c;
    }
    // Hour boundaries crossed: the hour numbers' difference, minutes not counted.
    const int horas = local.time().hour() - servidor.time().hour();
    // Server 10:59 against local 12:00 gives 2 and is refused; server 10:00 against local 11:59
    // gives 1 and passes.
    if (horas > 1 || horas < -1) {
        c.estado = ChecagemRelogio::HoraDiferente;
        c.mensagem = QStringLiteral("A diferença de horário entre o seu micro e o servidor está superior a duas horas") +
                     kCrLf +
                     QStringLiteral("Veja que horas são e ajuste o seu relógio ou do servidor para que eu te deixe "
                                    "trabalhar") +
                     kCrLf + kCrLf + QStringLiteral("Horário do Servidor: ") + c.horaServidor + kCrLf +
                     QStringLiteral("Horário do seu computador: ") + c.horaLocal + kCrLf + kCrLf + kCrLf +
                     QStringLiteral("Seu Quelvar será finalizado");
        return c;
    }
    c.estado = ChecagemRelogio::Ok;
    return c;
}

QString TextoRelogio(const QString& empresa, const QString& repLegal, bool fundo, const QDateTime& servidor) {
    // The ellipsis follows the company part whenever the name passes 38 characters,
    // in fund mode too (where the part itself is only 20).
    QString linha = fundo ? empresa.left(20) : empresa.left(38);
    if (empresa.size() > 38) linha += QStringLiteral("...");
    if (fundo) linha += QStringLiteral(" (") + repLegal.left(18) + QLatin1Char(')');
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and then 1, while
    // Saturday goes from 6 to 7.
    const int diaSemana = servidor.date().dayOfWeek() % 7 + 1;  // Sunday = 1
    return linha + kCrLf + NomeDiaSemana(static_cast<qint16>(diaSemana)) + QLatin1Char(' ') +
           textoData(servidor.date()) + QStringLiteral(" - ") + servidor.time().toString(QStringLiteral("HH:mm"));
}

// Without a connection the result keeps its default state, Inativo, and `servidor` is not written,
// so the caller must check the state before using it.
ChecagemRelogio ChecaRelogio(QDateTime* servidor) {
    GravaDebug(QStringLiteral("frmHeader tmrDataHora_Timer() "));
    if (!Conectado) return {};
    // One statement gives both values, so the date and the time belong to the same instant even
    // around midnight.
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE CURDATE() As dt, Now() As tm"));
    if (!q.next()) throw db::Erro(QStringLiteral("Sem resposta do servidor"), QString(), QString());
    const QDate dt = q.value(0).toDate();
    const QDateTime tm = q.value(1).toDateTime();
    GravaDebug(QStringLiteral("frmHeader tmrDataHora_Timer() "));
    // Set before the comparison, so the global follows the server's date even when the clocks
    // disagree.
    IDR_DATA_SERVIDOR = dt;
    *servidor = QDateTime(dt, tm.time());
    return AvaliaRelogio(*servidor, relogio().agora());
}

// The updater is due only at minute 0 and with controleAdm at 0; a database name starting with a
// lowercase f narrows that to 9, 12, 17 and 18 h. The daemon is due every ten minutes, so 12:00
// can start both and 12:10 only the daemon.
ProgramasMinuto ProgramasDoMinuto(const QTime& agora, const QString& database, int controleAdm) {
    ProgramasMinuto p;
    if (agora.minute() == 0) {
        if (database.startsWith(QLatin1Char('f'))) {
            const int h = agora.hour();
            p.updater = (h == 9 || h == 12 || h == 17 || h == 18) && controleAdm == 0;
        } else {
            p.updater = controleAdm == 0;
        }
    }
    p.daemon = agora.minute() % 10 == 0;
    return p;
}

int LeValorConfig(const QString& nome, int anterior) {
    // The leading zero makes an empty text read as 0. "12.9" becomes "012.9" and gives 12, while
    // "-3" becomes "0-3", which is no number and returns `anterior`.
    const QString t = QStringLiteral("0") + GetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Quelvar\\Config"), nome).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return anterior;
    return static_cast<int>(std::trunc(d));
}

void IniciaUpdater() {
    static QDateTime ultimo;
    iniciaProgramaDaPasta(QStringLiteral("QuelvarUpdater.exe"), EstiloJanela::MinimizadaSemFoco, &ultimo);
}

void IniciaDaemon() {
    static QDateTime ultimo;
    iniciaProgramaDaPasta(QStringLiteral("QuelvarDaemonZizuzedav.exe"), EstiloJanela::NormalSemFoco, &ultimo);
}

bool OutraCopiaRodando() {
    static std::unique_ptr<QLockFile> trava;
    // The lock object is static and lives until the process ends, so a later call from the copy
    // that holds it answers false at once. An attempt that failed holds nothing, and the next call
    // tries again with a new object.
    if (trava && trava->isLocked()) return false;
    trava = std::make_unique<QLockFile>(PastaUsuario() + QStringLiteral("/Zizuzedav.lock"));
    trava->setStaleLockTime(0);  // held for the whole run; a dead holder's lock is stale
    return !trava->tryLock(0);
}

// The order protects the last good copy: the old .bak is removed only after the new dump has
// passed its checks, so a failed dump leaves it in place.
bool FazBackup(QString* motivo) {
    const QString dump = ProgramaNoPath(QStringLiteral("mysqldump")).isEmpty()
                             ? ProgramaNoPath(QStringLiteral("mariadb-dump"))
                             : ProgramaNoPath(QStringLiteral("mysqldump"));
    if (dump.isEmpty()) {
        *motivo = QStringLiteral("O programa mysqldump não foi encontrado.");
        return false;
    }
    const QString pasta = PastaUsuario();
    const QString arquivoBkp = pasta + QStringLiteral("/autobackup") + T_database + QStringLiteral(".bkp");
    const QString arquivoBak = pasta + QStringLiteral("/autobackup") + T_database + QStringLiteral(".bak");

    // The password goes in a private options file, never on the command line.
    QTemporaryFile opcoes(pasta + QStringLiteral("/dumpXXXXXX.cnf"));
    if (!opcoes.open()) {
        *motivo = QStringLiteral("Não foi possível preparar o backup.");
        return false;
    }
    opcoes.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The server, port or socket, user and database of the connection in use; the
    // start-up's values for what the connection string does not name.
    const DestinoConexao destino = LeDestinoConexao(strConn);
    auto ou = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
    const QString host = ou(destino.host, T_host);
    const QString usuario = ou(destino.usuario, T_user);
    const QString senhaConexao = ou(destino.senha, T_senha);
    const QString banco = ou(destino.banco, T_database);

    QByteArray cnf = "[client]\n";
    if (senhaConexao.size() >= 2) {
        QString senha = senhaConexao;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would be doubled too. A password a"b is written as a\"b.
        senha.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        cnf += "password=\"" + senha.toUtf8() + "\"\n";
    }
    opcoes.write(cnf);
    // The other process reads the file from disk, so the buffered text must be written out before
    // it starts.
    opcoes.flush();

    // An earlier dump left here could pass the size test below although nothing new was written.
    QFile::remove(arquivoBkp);
    // The MySQL client programs accept --defaults-extra-file only as their first option, so it
    // must stay at the head of the list.
    QStringList args{QStringLiteral("--defaults-extra-file=") + opcoes.fileName(), QStringLiteral("-f"),
                     QStringLiteral("-h"), host};
    if (!destino.socket.isEmpty()) args << QStringLiteral("-S") << destino.socket;
    if (!destino.porta.isEmpty()) args << QStringLiteral("-P") << destino.porta;
    args << QStringLiteral("-u") << usuario << QStringLiteral("-r") << arquivoBkp << banco;
    const qint64 pid = lancador().iniciar(dump, args, EstiloJanela::MinimizadaSemFoco);
    if (pid == 0) {
        *motivo = QStringLiteral("O programa mysqldump não pôde ser iniciado.");
        return false;
    }
    // Waiting here also keeps `opcoes` alive: its destructor deletes the options file, which the
    // dump program has to read.
    const int status = lancador().esperar(pid);
    const QFileInfo fi(arquivoBkp);
    if (status != 0 || !fi.exists() || fi.size() == 0) {
        *motivo = QStringLiteral("O mysqldump terminou com erro (código %1).").arg(status);
        return false;
    }
    QFile::setPermissions(arquivoBkp, QFile::ReadOwner | QFile::WriteOwner);
    // QFile::copy does not overwrite an existing file, so the old copy has to go first.
    QFile::remove(arquivoBak);
    if (!QFile::copy(arquivoBkp, arquivoBak)) {
        *motivo = QStringLiteral("A cópia do backup não pôde ser gravada.");
        return false;
    }
    return true;
}

}  // namespace quelvar
