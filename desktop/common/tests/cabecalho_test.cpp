/*
 * Checks the header's clock comparison and label, the programs it starts by the minute, its
 * configuration values, the backup and the single-copy lock. The clock and minute rules take their
 * times as arguments and are tested from tables. The file tests work in a folder tree of their
 * own, with small shell scripts as programs, and read what was started from the LancadorFalso. The
 * T_ globals are set by the tests before the calls that use them, since the backup and the daemon
 * take the database name from there.
 */
#include "cabecalho.h"
#include "estado.h"
#include "lancador_falso.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;
using quelvar::teste::LancadorFalso;
using quelvar::teste::RelogioFixo;

namespace {

// Day first, as the messages write dates; QDate itself wants the year first.
QDateTime dt(int d, int m, int y, int h, int mi, int s) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

// The hour numbers are compared, not the time elapsed. 10:59:30 against 12:00:10 is little over an
// hour but 10 and 12 differ by two, so it is refused; 10:00:00 against 11:59:59 is nearly two
// hours but differs by one and passes. The date comes first: 23:59:50 and 00:00:05 are 15 seconds
// apart and still fail.
TEST(CabecalhoRelogio, DatesAndHourNumbersDecide) {
    const struct {
        QDateTime servidor, local;
        ChecagemRelogio::Estado estado;
    } casos[] = {
        {dt(15, 11, 2007, 14, 5, 9), dt(15, 11, 2007, 14, 50, 0), ChecagemRelogio::Ok},
        {dt(15, 11, 2007, 10, 59, 30), dt(15, 11, 2007, 12, 0, 10), ChecagemRelogio::HoraDiferente},
        {dt(15, 11, 2007, 10, 0, 0), dt(15, 11, 2007, 11, 59, 59), ChecagemRelogio::Ok},
        {dt(15, 11, 2007, 12, 0, 10), dt(15, 11, 2007, 10, 59, 30), ChecagemRelogio::HoraDiferente},
        {dt(15, 11, 2007, 23, 59, 50), dt(16, 11, 2007, 0, 0, 5), ChecagemRelogio::DataDiferente},
        {dt(15, 11, 2007, 9, 0, 0), dt(16, 11, 2007, 9, 0, 0), ChecagemRelogio::DataDiferente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.local.toString().toStdString());
        EXPECT_EQ(AvaliaRelogio(c.servidor, c.local).estado, c.estado);
    }
}

TEST(CabecalhoRelogio, MessagesNameBothClocks) {
    const ChecagemRelogio d = AvaliaRelogio(dt(15, 11, 2007, 9, 0, 0), dt(16, 11, 2007, 9, 0, 0));
    EXPECT_EQ(d.mensagem,
              "Data do seu computador está diferente ao servidor, não posso deixar você trabalhar se eu não souber a "
              "data correta\r\n\r\nData do Servidor: 15/11/2007\r\nData do seu computador: 16/11/2007\r\n\r\n\r\n"
              "Seu Quelvar será finalizado");
    const ChecagemRelogio h = AvaliaRelogio(dt(15, 11, 2007, 10, 59, 30), dt(15, 11, 2007, 12, 0, 10));
    EXPECT_EQ(h.mensagem,
              "A diferença de horário entre o seu micro e o servidor está superior a duas horas\r\nVeja que horas são "
              "e ajuste o seu relógio ou do servidor para que eu te deixe trabalhar\r\n\r\nHorário do Servidor: "
              "10:59:30\r\nHorário do seu computador: 12:00:10\r\n\r\n\r\nSeu Quelvar será finalizado");
}

TEST(CabecalhoRelogio, LabelCutsTheCompanyName) {
    // 15/11/2007 was a Thursday, which the label must work out from the date.
    const QDateTime quinta = dt(15, 11, 2007, 14, 5, 9);
    EXPECT_EQ(TextoRelogio("Alfa Fomento Mercantil Ltda", "", false, quinta),
              "Alfa Fomento Mercantil Ltda\r\nQuinta - Feira 15/11/2007 - 14:05");
    const QString trinta = QString(30, 'A');
    const QString quarenta = QString(40, 'B');
    // With a representative, the company keeps 20 characters and the representative 18. At 30
    // characters the company is cut without dots; at 40 it gets "..." as well.
    EXPECT_EQ(TextoRelogio(trinta, "Representante Legal Longo", true, quinta).section("\r\n", 0, 0),
              QString(20, 'A') + " (Representante Lega)");
    EXPECT_EQ(TextoRelogio(quarenta, "Rep", true, quinta).section("\r\n", 0, 0), QString(20, 'B') + "... (Rep)");
    // Without a representative there is room for 38 characters before the dots.
    EXPECT_EQ(TextoRelogio(quarenta, "", false, quinta).section("\r\n", 0, 0), QString(38, 'B') + "...");
    EXPECT_TRUE(TextoRelogio("X", "", false, dt(18, 11, 2007, 8, 1, 0)).endsWith("Domingo 18/11/2007 - 08:01"));
}

TEST(CabecalhoMinuto, UpdaterAndDaemonRules) {
    const struct {
        QTime agora;
        const char* banco;
        int controle;
        bool updater, daemon;
    } casos[] = {
        {QTime(10, 0), "zizuzedav", 0, true, true},   {QTime(10, 0), "fomento", 0, false, true},
        {QTime(12, 0), "fomento", 0, true, true},     {QTime(9, 0), "fomento", 0, true, true},
        {QTime(10, 0), "Fomento", 0, true, true},     {QTime(10, 0), "zizuzedav", 1, false, true},
        {QTime(12, 0), "fomento", 1, false, true},    {QTime(10, 30), "zizuzedav", 0, false, true},
        {QTime(10, 31), "zizuzedav", 0, false, false}, {QTime(23, 50, 59), "zizuzedav", 0, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.agora.toString().toStdString() + " " + c.banco);
        // In these cases the updater is due only on the full hour and with a control value of 0,
        // and the exact name "fomento" misses it at 10:00 but not at 9:00 or 12:00. The daemon is
        // due at minutes 0, 30 and 50 whatever the name or control value, and the seconds do not
        // matter.
        const ProgramasMinuto p = ProgramasDoMinuto(c.agora, c.banco, c.controle);
        EXPECT_EQ(p.updater, c.updater);
        EXPECT_EQ(p.daemon, c.daemon);
    }
}

class CabecalhoArquivos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.valida());
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("programa")));
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("bin")));
        // qputenv changes the whole process, so PATH is kept here and put back in TearDown; later
        // tests would otherwise search this test's folder first.
        caminhoAntigo_ = qgetenv("PATH");
    }
    void TearDown() override {
        qputenv("PATH", caminhoAntigo_);
    }
    // Writes a script that can be executed. The file is closed first, so its content is on disk
    // before anything runs it.
    void programa(const QString& caminho, const QByteArray& script) {
        QFile f(dir_.caminho(caminho));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    quelvar::teste::PastasTeste dir_;
    QByteArray caminhoAntigo_;
};

TEST_F(CabecalhoArquivos, ConfigValuesReadAsIntegerPartsAndKeepTheLastOnGarbage) {
    // The second argument is what comes back when the value is missing or is not a number.
    EXPECT_EQ(LeValorConfig("CONTROLEADM", 0), 0);
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "CONTROLEADM", "1");
    EXPECT_EQ(LeValorConfig("CONTROLEADM", 0), 1);
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "CONTROLEADM", "abc");
    EXPECT_EQ(LeValorConfig("CONTROLEADM", 7), 7);
}

TEST_F(CabecalhoArquivos, ProgramsStartFromTheFolderOncePerMinuteAndMissingOnesAreSkipped) {
    T_database = "zizuzedav";
    RelogioFixo relogio(dt(14, 12, 2026, 10, 0, 1));
    LancadorFalso lancador;
    IniciaDaemon();  // nothing in the folder yet: skipped
    EXPECT_TRUE(lancador.iniciados.isEmpty());

    programa("programa/QuelvarDaemonZizuzedav", "#!/bin/sh\n");
    programa("programa/QuelvarUpdater.exe", "#!/bin/sh\n");
    // The attempt with the program missing did not use up the minute: the same minute still starts
    // it now that the file exists.
    IniciaDaemon();
    IniciaUpdater();
    // From 10:00:01 to 10:00:59, so neither program may start again.
    relogio.avancarSegundos(58);  // a second tick in the same minute
    IniciaDaemon();
    IniciaUpdater();
    ASSERT_EQ(lancador.iniciados.size(), 2);
    EXPECT_TRUE(lancador.iniciados[0].programa.endsWith("/programa/QuelvarDaemonZizuzedav"));
    EXPECT_EQ(lancador.iniciados[0].argumentos, QStringList({"/data:zizuzedav"}));
    EXPECT_TRUE(lancador.iniciados[1].programa.endsWith("/programa/QuelvarUpdater.exe"));
    EXPECT_EQ(lancador.iniciados[1].estilo, EstiloJanela::MinimizadaSemFoco);
    // 10:01:59 is a new minute, and the daemon's second start brings the total to three.
    relogio.avancarSegundos(60);
    IniciaDaemon();
    EXPECT_EQ(lancador.iniciados.size(), 3);
}

// The password travels in an options file named by the first argument, because a command line can
// be read in the process list. The script copies that file aside, so the test can look inside it
// after the dump has ended.
TEST_F(CabecalhoArquivos, BackupDumpsWithThePasswordOffTheCommandLineAndCopiesAGoodDump) {
    // A stand-in dump tool: records its arguments and the options file, writes the -r file.
    programa("bin/mysqldump",
             "#!/bin/sh\n"
             "echo \"$@\" > \"$DUMP_LOG\"\n"
             "cat \"$(echo \"$1\" | sed 's/^--defaults-extra-file=//')\" > \"$DUMP_LOG.cnf\"\n"
             "while [ $# -gt 1 ]; do if [ \"$1\" = -r ]; then out=$2; fi; shift; done\n"
             "[ -n \"$DUMP_FAIL\" ] && exit 2\n"
             "echo '-- dump' > \"$out\"\n");
    // The test's folder comes first, so its script is found before an installed mysqldump.
    qputenv("PATH", dir_.caminho("bin").toLocal8Bit() + ":" + caminhoAntigo_);
    qputenv("DUMP_LOG", dir_.caminho("dump.log").toLocal8Bit());
    T_host = "db1";
    T_user = "ana";
    T_senha = "segredo";
    T_database = "zizuzedav";
    QString motivo;
    ASSERT_TRUE(FazBackup(&motivo)) << motivo.toStdString();
    QFile log(dir_.caminho("dump.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString args = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(args.contains("segredo"));
    EXPECT_TRUE(args.contains("-f -h db1 -u ana -r ")) << args.toStdString();
    // The dump is written to the .bkp file, and the .bak copy is made from it only after the tool
    // succeeds.
    EXPECT_TRUE(args.trimmed().endsWith("/Quelvar/autobackupzizuzedav.bkp zizuzedav")) << args.toStdString();
    QFile cnf(dir_.caminho("dump.log.cnf"));
    ASSERT_TRUE(cnf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cnf.readAll().contains("password=\"segredo\""));
    EXPECT_TRUE(QFile::exists(dir_.caminho("data/Quelvar/autobackupzizuzedav.bak")));

    // A one-character password is not passed at all; a failing dump is reported and
    // leaves the earlier copy alone.
    QFile::remove(dir_.caminho("data/Quelvar/autobackupzizuzedav.bak"));
    T_senha = "x";
    qputenv("DUMP_FAIL", "1");
    EXPECT_FALSE(FazBackup(&motivo));
    qunsetenv("DUMP_FAIL");
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_FALSE(QFile::exists(dir_.caminho("data/Quelvar/autobackupzizuzedav.bak")));
    // The script copies the options file before it fails, so this is the content from the second
    // run.
    QFile cnf2(dir_.caminho("dump.log.cnf"));
    ASSERT_TRUE(cnf2.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cnf2.readAll().contains("password"));
}

TEST_F(CabecalhoArquivos, SecondCopyIsRefused) {
    // QLockFile does not create missing folders.
    QDir().mkpath(dir_.caminho("data/Quelvar"));
    {
        QLockFile outra(dir_.caminho("data/Quelvar/Zizuzedav.lock"));
        ASSERT_TRUE(outra.tryLock(0));
        // QLockFile refuses a second lock on the same file even within one process, so this test
        // can play both copies.
        EXPECT_TRUE(OutraCopiaRodando());
    }
    // The other lock was released at the end of its scope, so this call takes the lock itself. The
    // next call must not mistake that lock for another copy.
    EXPECT_FALSE(OutraCopiaRodando());
    EXPECT_FALSE(OutraCopiaRodando());  // the lock stays ours
}

}  // namespace
