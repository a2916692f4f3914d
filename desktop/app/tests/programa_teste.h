#pragma once
// Fixture of the whole-program window tests: the demo database, every area installed as
// the program installs them, the company settings loaded as the start-up loads them, and
// a scripted prompter, a report opener that opens nothing, a fixed clock and folders of
// the test's own.
#include "abridor_falso.h"
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "configuracoes.h"
#include "estado.h"
#include "frm_cadastrados.h"
#include "instala_programa.h"
#include "janelas.h"
#include "menu.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quelvar::teste {

class ProgramaTeste : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (!strConn().isEmpty()) recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    }

protected:
    // Monday 2 March 2026, at the workstation and on the server.
    static QDate hoje() { return QDate(2026, 3, 2); }

    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(hoje(), QTime(10, 30))});
        IDR_DATA_SERVIDOR = hoje();
        copiaModelos();
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_OPERACAO = IDR_PLANILHA = 0;
        ModoSelecao = false;
        InstalaAreas();
        CarregaEmpresa();
        CarregaImpostos();
        ASSERT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.first().texto.toStdString();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        try {
            db::executar(strConn(), "SET timestamp = DEFAULT");
        } catch (...) {
        }
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_OPERACAO = IDR_PLANILHA = 0;
        IDR_DATA_SERVIDOR = {};
        FichaClienteAberta = false;
        quelvar::strConn.clear();
    }

    // The report templates into the program folder, as the build puts them beside the program.
    void copiaModelos() {
        const QDir origem(quelvar::teste::PastaModelos());
        const QString destino = pastaModelos();
        QDir().mkpath(destino);
        for (const QString& m : origem.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(origem.filePath(m), destino + QLatin1Char('/') + m)) << m.toStdString();
    }
    QString pastaModelos() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }

    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    // A picture of the window into $QUELVAR_CAPTURAS, when that names a folder.
    static void captura(QWidget* w, const char* nome) {
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (pasta.isEmpty()) return;
        w->raise();
        processa();
        QTest::qWait(200);
        EXPECT_TRUE(w->grab().save(pasta + QLatin1Char('/') + QLatin1String(nome))) << nome;
    }
    static qint64 conta(const QString& tabela) {
        return db::escalar(strConn(), QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toLongLong();
    }
    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }
    static void ativa(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The window a menu item shows; nullptr when it shows none.
    template <class T>
    static T* abrePeloMenu(const QString& item) {
        ExecutaItemMenu(item);
        processa();
        if (!Janelas::carregada<T>()) return nullptr;
        T& w = Janelas::obter<T>();
        return w.isVisible() ? &w : nullptr;
    }
    static void clica(QWidget* botao) {
        QTest::mouseClick(botao, Qt::LeftButton);
        processa();
    }

    // "Clientes › Abrir...", the client's row clicked: the client is current and its
    // record open.
    void abreCliente(const QString& nome) {
        ExecutaItemMenu(QStringLiteral("mnuabrir"));
        processa();
        ASSERT_TRUE(Janelas::carregada<frm_cadastrados>());
        frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
        ASSERT_TRUE(f.isVisible());
        int linha = -1;
        for (int n = 0; n < f.vg1->rowCount(); ++n)
            if (f.vg1->item(n, 1) && f.vg1->item(n, 1)->text() == nome) linha = n;
        ASSERT_GE(linha, 0) << nome.toStdString();
        QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {},
                          f.vg1->visualRect(f.vg1->model()->index(linha, 1)).center());
        processa();
    }

    RelogioFixo relogio_{QDateTime(hoje(), QTime(9, 0))};
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

}  // namespace quelvar::teste
