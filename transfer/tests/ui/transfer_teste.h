#pragma once
// The transfer tests' database: schema, seed, the day's titles and the company row,
// loaded again for each test (a run changes numbers and titles).
#include "banco.h"
#include "banco_teste.h"
#include "conexao_transfer.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"

namespace quelvar::transfer::teste {

class TransferBanco : public quelvar::teste::BancoTeste {
public:
    static QString& erroTransfer() {
        static QString e;
        return e;
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/transfer.sql"});
        } catch (const std::exception& e) {
            erroTransfer() = e.what();
        }
        ASSERT_TRUE(erroTransfer().isEmpty()) << erroTransfer().toStdString();
        db::executarComando(strConn(), "DELETE FROM configs_empresa");
        db::executarComando(strConn(),
                            "INSERT INTO configs_empresa (configs_empresa_id, rep_legal) VALUES (1, 'FUNDO D''OESTE LTDA')");
        strConnTransfer = strConn();
    }
    void TearDown() override { strConnTransfer.clear(); }

    quelvar::teste::RelogioFixo relogio_{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
};

}  // namespace quelvar::transfer::teste
