#pragma once
// Fixture of the client record tests: a fresh demo database for every test (clients
// 1-4, client 4 blacklisted), the scripted prompter and the current client cleared.
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "menu.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quelvar::teste {

class FichaBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        recriarCom({QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql"),
                    QStringLiteral("db/fixtures/demo.sql")});
        quelvar::strConn = strConn();
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_CNPJ_CLIENTE = 0;
        DescarregaItensMenu();
        // Every client item waits for its targets: stand-ins let the flags show.
        for (const ItemMenu& i : ItensMenu())
            for (const QString& a : i.alvos())
                if (!RegistroAlvos::disponivel(a)) RegistroAlvos::registrar(a, [] {});
    }
    void TearDown() override {
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        quelvar::strConn.clear();
    }

    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }
    static void executa(const QString& sql, const QVariantList& valores = {}) {
        db::executar(strConn(), sql, valores);
    }

    PrompterRoteiro p_;
};

}  // namespace quelvar::teste
