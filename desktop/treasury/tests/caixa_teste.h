#pragma once
// A company database with three accounts and a few cash lines for the cash book tests:
// account 1 "Caixa Geral" (cash), 2 "BANCO ALFA" (current account, agency and number),
// 3 "COFRE" (cash). Lines are written through `linha`, each with its own posting.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

namespace quelvar::teste {

class CaixaBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        for (const char* t : {"caixa_nova", "entradas", "digitacao"}) executa(QStringLiteral("DELETE FROM ") + t);
        executa("DELETE FROM contas WHERE conta_id > 1");
        executa("INSERT INTO contas (conta_id, nome, ag, cc, banco_cc) VALUES (2, 'BANCO ALFA', '0123', '4567', 1), "
                "(3, 'COFRE', NULL, '99', 0)");
    }
    void TearDown() override { quelvar::strConn = strConn(); }

    static void executa(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }
    static void executa(const char* sql) { executa(QString::fromUtf8(sql)); }
    static QVariant escalar(const QString& sql, const QVariantList& v = {}) { return db::escalar(strConn(), sql, v); }

    // One posting of history `hist` on `conta` with one cash line of `valor` (text with a
    // point) on `data`, typed in the cash book (manual) unless `manual` is false; gives
    // the caixa_id.
    static qint64 linha(qint64 conta, const char* valor, const QDate& data, int hist = 2, const char* obs = "",
                        qint64 operacao = 0, bool manual = true) {
        executa(QStringLiteral("INSERT INTO entradas (historico_id, valor, conta_id, data_lanc, manual) VALUES (?, ?, "
                               "?, ?, ?)"),
                {hist, QString::fromLatin1(valor), conta, data, manual ? 1 : 0});
        const qint64 e = escalar(QStringLiteral("SELECT MAX(entrada_id) FROM entradas")).toLongLong();
        executa(QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc, observacoes, "
                               "operacao_id) VALUES (?, ?, ?, ?, ?, ?)"),
                {e, QString::fromLatin1(valor), conta, data, QString::fromUtf8(obs),
                 operacao ? QVariant(operacao) : QVariant(QMetaType(QMetaType::LongLong))});
        return escalar(QStringLiteral("SELECT MAX(caixa_id) FROM caixa_nova")).toLongLong();
    }

    // Every posting has at least one line and every line its posting.
    static void livroConsistente() {
        EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM entradas e WHERE NOT EXISTS (SELECT 1 FROM caixa_nova c "
                                         "WHERE c.entrada_id = e.entrada_id)"))
                      .toInt(),
                  0);
        EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM caixa_nova c WHERE NOT EXISTS (SELECT 1 FROM entradas e "
                                         "WHERE c.entrada_id = e.entrada_id)"))
                      .toInt(),
                  0);
    }
    static int contagem(const char* tabela) {
        return escalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).toInt();
    }
    // The sum of an account's lines, in ten-thousandths.
    static qint64 somaConta(qint64 conta) {
        return escalar(QStringLiteral("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM caixa_nova WHERE "
                                      "conta_id = ?"),
                       {conta})
            .toLongLong();
    }
};

}  // namespace quelvar::teste
