#pragma once
// Fixture of the title detail tests: the demo database (clients, drawees, holidays) with
// three extra accounts, operation 501 of client 2 and title kTitulo in it, whose id
// needs more than 32 bits. The server's date is pinned to Tuesday 10/03/2026 and the
// workstation's clock to Thursday 12/03/2026, so that the two can be told apart.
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

inline constexpr qint64 kOperacao = 501;
inline constexpr qint64 kTitulo = 3000000001;  // beyond a signed 32-bit id
// Drawee 1 of the demo data, MERCADO DELTA LTDA.
inline constexpr qint64 kDelta = 113579246000101;

class TituloDetalheBanco : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (strConn().isEmpty()) return;
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        db::executar(strConn(),
                     "INSERT INTO contas (conta_id, nome, ag, cc) VALUES (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)",
                     {kContaItau, "BANCO ITAU", "0123", "45678-9",  //
                      3, "ANTIGA", QVariant(), "111",                 //
                      4, "BRADESCO", "", "222"});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        for (const char* t : {"digitacao", "prorrogacoes", "operacao"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (?, 2, '2026-03-02', 1)",
                {kOperacao});
        // Every column the window shows, each with a value that tells it apart.
        executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, esp, banco, agencia, cmp, emissao, "
                "valor, vencimento, mora, desconto, custodia, cnc7, conta_id, cnpj_cpf, baixado, CNAB_obs, observacao, "
                "nosso_numero, mora_valor, data_tr, baixa, tipo_baixa, fechado, recompra, prorrogado, protesto, "
                "devolvido, estorno, substituido, substituto, Notificado_cli, Notificado_sac, Verificado) VALUES "
                "(?, ?, 2, 'NF-123/1', 3, '237', '1234', '018', '2026-02-20', 1234.56, '2026-03-05', 4.5, 12.5, 3.25, "
                "NULL, ?, ?, 0, 'PROTESTAR APÓS 5 DIAS', 'ENTREGA PARCIAL', '00012345', 0, '2026-03-03', NULL, 0, 1, "
                "0, 1, 1, 0, 1, 0, 1, 1, 0, 1)",
                {kTitulo, kOperacao, kContaItau, kDelta});
        // Extended twice: the original due date is the first extension's previous one.
        executa("INSERT INTO prorrogacoes (digitacao_id, data_anterior, data_atual) VALUES (?, '2026-02-27', "
                "'2026-03-02'), (?, '2026-03-02', '2026-03-05')",
                {kTitulo, kTitulo});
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
    // Changes columns of the title: "col = ?, ..." with their values.
    static void altera(const QString& atribuicoes, QVariantList valores, qint64 id = kTitulo) {
        valores.append(QVariant::fromValue<qlonglong>(id));
        executa(QStringLiteral("UPDATE digitacao SET ") + atribuicoes + QStringLiteral(" WHERE digitacao_id = ?"),
                valores);
    }
    // Another title of operation 501 (or of `operacao`), in no account, never extended.
    static qint64 outro(const QString& docto, double valor, const QVariant& custodia, qint64 operacao = kOperacao) {
        executa("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, custodia, vencimento, cnpj_cpf) "
                "VALUES (?, 2, ?, ?, ?, '2026-04-01', ?)",
                {operacao, docto, valor, custodia, kDelta});
        return db::ultimoId(strConn());
    }

    PrompterRoteiro prompter_;
    RelogioFixo relogio_{QDateTime(estacao(), QTime(9, 0))};
};

}  // namespace quelvar::teste
