#include "banco.h"
#include "banco_teste.h"
#include "cliente_atual.h"
#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"
#include "lancador_falso.h"
#include "log_geral.h"
#include "programa.h"
#include "log_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmHeaderTest : public BancoTeste {
protected:
    void SetUp() override {
        // The base set-up goes first, because the connection string used below comes from it.
        BancoTeste::SetUp();
        ASSERT_TRUE(dir_.valida());
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("programa")));
        // Several copies may run in these tests.
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "PrevInstance", "1");
        // The qualified name is the program's global; a plain strConn here would mean the function
        // inherited from the fixture.
        quelvar::strConn = strConn();
        Conectado = true;
        IDR_EMPRESA = "Alfa Fomento Mercantil Ltda";
        Recebiveis = false;
        T_database = "zizuzedav";
        instalarEncerrador([](int s) { throw ProgramaEncerrado{s}; });
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // The timestamp belongs to the session, so a shifted clock would stay on the connection
        // for whoever uses it next.
        db::executar(quelvar::strConn, "SET timestamp = DEFAULT");
        instalarEncerrador({});
        Conectado = false;
    }
    // Moves the server's clock for this connection.
    static void relogioServidor(const QDateTime& t) {
        // In MySQL and MariaDB NOW() follows this session variable, while SYSDATE() normally does
        // not.
        db::executar(quelvar::strConn, "SET timestamp = UNIX_TIMESTAMP(?)", {t});
    }
    static QDateTime dt(int d, int m, int y, int h, int mi, int s) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s));
    }
    quelvar::teste::PastasTeste dir_;
};

TEST_F(FrmHeaderTest, LoadingAndLigaTimerShowTheServerClockAndEnableTheButtons) {
    // The local clock is 14 min 51 s ahead on the same date. That is tolerated: the label shows
    // the server's 14:05 and no message appears.
    RelogioFixo local(dt(15, 11, 2007, 14, 20, 0));
    relogioServidor(dt(15, 11, 2007, 14, 5, 9));
    PrompterRoteiro p;
    frmHeader& h = Janelas::obter<frmHeader>();
    // Loading alone leaves the client button disabled; LigaTimer enables all six buttons in the
    // loop below.
    EXPECT_FALSE(h.BTmnuClie->isEnabled());
    EXPECT_EQ(h.lbHora->text(), "Alfa Fomento Mercantil Ltda\r\nQuinta - Feira 15/11/2007 - 14:05");
    EXPECT_EQ(IDR_DATA_SERVIDOR, QDate(2007, 11, 15));
    EXPECT_EQ(h.lbcliente->text(), "Nenhum Cliente Selecionado");
    EXPECT_TRUE(h.cmdAtualiza->isHidden());
    EXPECT_EQ(h.tmrDataHora->interval(), 59000);
    EXPECT_EQ(h.tmrRisco->interval(), 58000);
    h.LigaTimer();
    for (QPushButton* b : {h.BTmnuClie, h.BTmnuOper, h.BTmnuRisco, h.BTmnuGeren, h.BTmnuCaixa, h.BTmnuConfig})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(p.mensagens.isEmpty());
}

TEST_F(FrmHeaderTest, NotConnectedLeavesTheLabelWaiting) {
    // Cleared before the window is loaded, so that loading does not read the server's clock
    // either.
    Conectado = false;
    PrompterRoteiro p;
    frmHeader& h = Janelas::obter<frmHeader>();
    h.tmrDataHora_Timer();
    EXPECT_EQ(h.lbHora->text(), "Aguarde...");
}

// The first pair is a whole day apart. The second is only 15 seconds apart but crosses midnight,
// so the dates alone refuse it. The third has the same date and is 1 h 0 min 40 s apart, which
// gives the other message.
TEST_F(FrmHeaderTest, ClockSkewEndsTheProgram) {
    const struct {
        QDateTime servidor, local;
        const char* inicio;
    } casos[] = {
        {dt(15, 11, 2007, 9, 0, 0), dt(16, 11, 2007, 9, 0, 0), "Data do seu computador está diferente ao servidor"},
        {dt(15, 11, 2007, 23, 59, 50), dt(16, 11, 2007, 0, 0, 5), "Data do seu computador está diferente ao servidor"},
        {dt(15, 11, 2007, 10, 59, 30), dt(15, 11, 2007, 12, 0, 10), "A diferença de horário"},
    };
    Conectado = false;  // load without a check
    frmHeader& h = Janelas::obter<frmHeader>();
    // From here the handler compares the clocks, and each pass gets its own pair and an empty
    // message list.
    Conectado = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicio);
        RelogioFixo local(c.local);
        relogioServidor(c.servidor);
        PrompterRoteiro p;
        EXPECT_THROW(h.tmrDataHora_Timer(), ProgramaEncerrado);
        ASSERT_EQ(p.mensagens.size(), 1);
        EXPECT_TRUE(p.mensagens[0].texto.startsWith(QString::fromUtf8(c.inicio)));
        EXPECT_EQ(p.mensagens[0].titulo, "Atenção");
        EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
    }
}

TEST_F(FrmHeaderTest, ExitAnsweredNoStartsTheUpdaterLogsAndEnds) {
    QFile f(dir_.caminho("programa/QuelvarUpdater.exe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    Conectado = false;
    frmHeader& h = Janelas::obter<frmHeader>();
    LancadorFalso lancador;
    PrompterRoteiro p;
    // The answer must be queued before the click, since the question is asked inside it. No
    // declines the backup but still ends the program.
    p.respostas << Resposta::No;
    EXPECT_THROW(h.btFecha_Click(), ProgramaEncerrado);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].texto, "Deseja Fazer um Backup do sistema?");
    EXPECT_EQ(p.mensagens[0].titulo, "Backup Automatico");
    ASSERT_EQ(lancador.iniciados.size(), 1);
    EXPECT_TRUE(lancador.iniciados[0].programa.endsWith("QuelvarUpdater.exe"));
    // The database name is the T_database value set in SetUp.
    EXPECT_EQ(lancador.iniciados[0].argumentos, QStringList({"/data:zizuzedav"}));
    EXPECT_TRUE(h.isHidden());
    EXPECT_EQ(textosLogGeral(strConn()), QStringList({"Finalizando Quelvar", "Processo Finalizado"}));
}

TEST_F(FrmHeaderTest, FechaClienteResetsTheClientAndClosesItsWindows) {
    Conectado = false;
    frmHeader& h = Janelas::obter<frmHeader>();
    IDR_CLIENTE = 12;
    IDR_NOME_CLIENTE = "Cliente";
    // The number carries a leading 1 before the 14 digits of the CNPJ 12.345.678/0001-95, which
    // keeps a CNPJ's leading zeros in a numeric value.
    IDR_CNPJ_CLIENTE = 112345678000195;
    h.lbcliente->setText("Cliente - 12.345.678/0001-95");
    // Starts as true, so only a call of the hook with false can make the check below pass.
    bool habilitados = true;
    habilitaItensCliente() = [&](bool v) { habilitados = v; };
    FichaClienteAberta = true;
    CadastroClienteAberto = true;
    FechaCliente();
    // The hook refers to a local variable and must be gone before this test returns.
    habilitaItensCliente() = {};
    EXPECT_EQ(IDR_CLIENTE, 0);
    EXPECT_EQ(IDR_NOME_CLIENTE, "");
    EXPECT_EQ(IDR_CNPJ_CLIENTE, 0);
    EXPECT_EQ(h.lbcliente->text(), "Nenhum Cliente Selecionado");
    EXPECT_FALSE(habilitados);
    EXPECT_FALSE(FichaClienteAberta);
    EXPECT_FALSE(CadastroClienteAberto);
}

}  // namespace

TEST_F(FrmHeaderTest, ALongClientLineKeepsBothEndsAndShowsWholeInItsTooltip) {
    Conectado = false;
    frmHeader& h = Janelas::obter<frmHeader>();
    // The window is shown so that the label has a real width to fit its text into.
    h.show();
    auto* rotulo = dynamic_cast<RotuloAjustado*>(h.lbcliente);
    ASSERT_NE(rotulo, nullptr);
    const QString curta = QStringLiteral("Cliente: ABC LTDA  -  CNPJ: 12.345.678/0001-95");
    rotulo->setText(curta);
    EXPECT_EQ(rotulo->textoMostrado(), curta);
    // Twenty wide letters and a long name make the line too wide, so the middle has to give way
    // while the start and the end of the CNPJ stay.
    const QString longa = QStringLiteral("Cliente: ") + QString(20, QLatin1Char('W')) +
                          QStringLiteral(" COMERCIO IMPORTACAO E EXPORTACAO DE PRODUTOS ALIMENTICIOS E BEBIDAS LTDA"
                                         "  -  CNPJ: 12.345.678/0001-95");
    rotulo->setText(longa);
    const QString mostrado = rotulo->textoMostrado();
    EXPECT_NE(mostrado, longa);
    EXPECT_TRUE(mostrado.startsWith(QStringLiteral("Cliente: W"))) << mostrado.toStdString();
    EXPECT_TRUE(mostrado.endsWith(QStringLiteral("0001-95"))) << mostrado.toStdString();
    EXPECT_LE(rotulo->fontMetrics().horizontalAdvance(mostrado), rotulo->contentsRect().width());
    // Only the drawn text is shortened; text() still returns the whole line.
    EXPECT_EQ(rotulo->text(), longa);
}
