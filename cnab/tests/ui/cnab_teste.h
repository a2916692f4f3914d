#pragma once
// The cnab tests' database (schema, seed and the remittance fixture), pinned clock and
// scripted shorten prompt.
#include "banco.h"
#include "banco_teste.h"
#include "qt_gtest.h"
#include "conexao_cnab.h"
#include "relogio_fixo.h"
#include "remessa.h"

#include <QFile>
#include <QList>

namespace quelvar::cnab::teste {

struct Encurtamento {
    int limite;
    QString legenda, texto;
};

// Answers a name with "JOSE CARLOS PEREIRA" and an address with its first characters,
// and records every prompt.
struct EncurtadorRoteiro {
    QList<Encurtamento> pedidos;
    Encurtador funcao() {
        return [this](int limite, const QString& legenda, const QString& texto) {
            pedidos.append({limite, legenda, texto});
            return legenda == QStringLiteral("Alterar nome do Sacado") ? QStringLiteral("JOSE CARLOS PEREIRA")
                                                                       : texto.left(limite);
        };
    }
};

// A run of account `conta` as the wizard asks for it: the account's settings as stored,
// the transfers of June 2024, the file `arquivo`.
inline PedidoRemessa PedidoDaConta(const QString& strConn, qint64 conta, qint64 sequencial, const QString& arquivo) {
    PedidoRemessa p;
    QSqlQuery q = db::executar(strConn,
                               "SELECT banco_numero, ag, cc, convenio, cnab_empresa, cnab_cnpj, cnab_banco "
                               "FROM contas WHERE conta_id = ?",
                               {conta});
    EXPECT_TRUE(q.next());
    p.conta = {conta, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
               q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    p.data = QDate(2024, 6, 1);
    p.dataFim = QDate(2024, 6, 30);
    p.arquivo = arquivo;
    p.sequencial = sequencial;
    return p;
}

class CnabBanco : public quelvar::teste::BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
    static QString& erro() {
        static QString e;
        return e;
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erro().isEmpty()) << erro().toStdString();
        strConnCnab = strConn();
    }
    void TearDown() override { strConnCnab.clear(); }

    static QByteArray golden(const QString& nome) {
        QFile f(servidor().raiz + QStringLiteral("/cnab/tests/golden/") + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing " + nome.toUtf8() + ")");
    }
    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    quelvar::teste::RelogioFixo relogio_{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
};

}  // namespace quelvar::cnab::teste
