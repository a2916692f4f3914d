#pragma once
// Fixture of the adjustments tests: the demo database (clients 1-4, holidays) with no
// adjustment and no title, one client whose id needs more than 32 bits, the scripted
// prompter, the server's date pinned to Tuesday 10/03/2026 and the workstation's clock
// on Thursday 12/03/2026, so that the two dates can be told apart.
#include "banco.h"
#include "banco_teste.h"
#include "demo_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace quelvar::teste {

inline constexpr qint64 kBeta = 2;             // DISTRIBUIDORA BETA S/A
inline constexpr qint64 kJoao = 3;             // JOAO DA SILVA
inline constexpr qint64 kGrande = 3000000000;  // above every 16- and 32-bit signed limit
inline const QString kNomeGrande = QStringLiteral("CLIENTE DE CÓDIGO GRANDE");

class AcertosBanco : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (strConn().isEmpty()) return;
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome) VALUES (?, ?)", {kGrande, kNomeGrande});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        for (const char* t : {"acertos", "digitacao"}) executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        executa("ALTER TABLE acertos AUTO_INCREMENT = 1");
        executa("UPDATE clientes SET nome = ? WHERE cli_id = ?", {kNomeBeta, kBeta});
        executa("SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(servidor(), QTime(10, 0))});
    }
    void TearDown() override {
        if (!strConn().isEmpty()) {
            try {
                executa("SET timestamp = DEFAULT");
            } catch (...) {
            }
        }
        quelvar::strConn.clear();
    }

    static QDate servidor() { return QDate(2026, 3, 10); }
    static QDate estacao() { return QDate(2026, 3, 12); }

    static void executa(const QString& sql, const QVariantList& valores = {}) { db::executar(strConn(), sql, valores); }
    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }
    static qint64 conta() { return valor("SELECT COUNT(*) FROM acertos").toLongLong(); }

    // A stored row, as an operation or an earlier session wrote it; gives its id.
    static qint64 acerto(qint64 cli, qint64 historico, double v, const QDate& data, const QString& obs = {}) {
        executa("INSERT INTO acertos (cli_id, historico_id, valor, data_lanc, observacoes) VALUES (?, ?, ?, ?, ?)",
                {cli, historico, v, db::dataOuNulo(data), obs});
        return db::ultimoId(strConn());
    }
    // An open title of client 2; `mora` in per cent a month, null for none.
    static qint64 titulo(const QString& docto, double v, const QVariant& mora, const QDate& vencimento) {
        executa("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, mora, vencimento) VALUES (1, ?, ?, ?, ?, ?)",
                {kBeta, docto, v, mora, vencimento});
        return db::ultimoId(strConn());
    }

    PrompterRoteiro prompter_;
    RelogioFixo relogio_{QDateTime(estacao(), QTime(9, 0))};
};

}  // namespace quelvar::teste
