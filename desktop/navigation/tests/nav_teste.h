#pragma once
// Shared set-up of the navigation tests: a fresh company database, temporary user and
// program folders, the scripted prompter and a fake launcher.
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "lancador_falso.h"
#include "log_geral.h"
#include "menu.h"
#include "pastas_teste.h"
#include "log_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace quelvar::teste {

class NavegacaoBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        T_database = nomeBanco();
        IDR_WORKSTATION = QStringLiteral("CAIXA-01");
        IDR_EMPRESA = QStringLiteral("Alfa Fomento Mercantil Ltda");
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_CNPJ_CLIENTE = 0;
        Recebiveis = false;
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        // The suite shares its database: each test starts with an empty activity log.
        db::executar(quelvar::strConn, QStringLiteral("DELETE FROM log_geral"));
    }
    void TearDown() override {
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        exibeJanela() = {};
        janelaEspera() = {};
        db::executar(quelvar::strConn, QStringLiteral("SET timestamp = DEFAULT"));
        IDR_CLIENTE = 0;
        Recebiveis = false;
        quelvar::strConn.clear();
    }

    static QStringList textosLog() { return textosLogGeral(quelvar::strConn); }

    QString programaFalso(const QString& relativo) const { return pastas_.programaFalso(relativo); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    LancadorFalso lancador_;
};

}  // namespace quelvar::teste
