#pragma once
// Fixture of the transfer tests: the demo database (clients 1-4, drawees 1-3, holidays)
// plus two accounts, one client and one title whose ids need more than 31 bits, four
// operations and titles of every kind and state. The server's date is pinned to
// Tuesday 10/03/2026.
#include "banco.h"
#include "banco_teste.h"
#include "demo_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"
#include "transferencia.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quelvar::teste {

inline constexpr qint64 kContaCaixa = 1;  // "Caixa Geral", no agency
inline constexpr qint64 kContaBB = 3;     // "Banco do Brasil", no agency
inline constexpr qint64 kCliGrande = 3000000000;

// The titles (digitacao_id).
inline constexpr qint64 kDup1 = 101;         // op 10, client 2, trade bill 1.500,00 due 10/04/2026, no account
inline constexpr qint64 kCh2 = 102;          // op 10, client 2, cheque 300,00 due 10/04/2026, no account
inline constexpr qint64 kNf3 = 103;          // op 11, client 1, invoice 1.500,00 due 20/03/2026, no account
inline constexpr qint64 kOut4 = 104;         // op 11, client 1, other 50,00 due 02/05/2026, Itaú since 01/03
inline constexpr qint64 kCh5 = 105;          // op 12, client 3, cheque 700,00 due 15/06/2026, not closed
inline constexpr qint64 kBaixado6 = 106;     // settled
inline constexpr qint64 kExcluido7 = 107;    // deleted
inline constexpr qint64 kSemSacado8 = 108;   // its drawee is not on file
inline constexpr qint64 kCh10 = 110;         // op 10, client 2, cheque 900,00 due 01/07/2026, no account
inline constexpr qint64 kGrande9 = 3000000001;  // op 13, client kCliGrande, 80,00 due 10/04/2026, BB since 05/03

class TransferenciaBanco : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (strConn().isEmpty()) return;
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        auto x = [](const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); };
        x("INSERT INTO contas (conta_id, nome, ag, cc) VALUES (2, 'Banco Itaú', '0123', '45678-9'), "
          "(3, 'Banco do Brasil', '', '999')");
        x("INSERT INTO clientes (cli_id, nome) VALUES (?, 'CLIENTE DE CÓDIGO GRANDE')", {kCliGrande});
        x("INSERT INTO cli_dados (cli_id) VALUES (?)", {kCliGrande});
        x("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (10, 2, '2026-02-10', 1), "
          "(11, 1, '2026-03-02', 1), (12, 3, '2026-03-05', 0), (13, ?, '2026-03-04', 1)",
          {kCliGrande});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        executa("DROP TRIGGER IF EXISTS recusa_transferencia");
        executa("DELETE FROM digitacao");
        // id, operation, client, drawee's CPF/CNPJ, kind, document, value, due date,
        // account, transfer date, closed, settled, deleted, observation
        const QVariantList linhas[] = {
            {kDup1, 10, 2, kSacado1, 2, "DUP-1", 1500, QDate(2026, 4, 10), 0, QVariant(), 1, 0, 0, "primeira"},
            {kCh2, 10, 2, kSacado2, 1, "CH-2", 300, QDate(2026, 4, 10), 0, QVariant(), 1, 0, 0, QVariant()},
            {kNf3, 11, 1, kSacado3, 3, "NF-3", 1500, QDate(2026, 3, 20), 0, QVariant(), 1, 0, 0, QVariant()},
            {kOut4, 11, 1, kSacado1, 4, "OUT-4", 50, QDate(2026, 5, 2), kContaItau, QDate(2026, 3, 1), 1, 0, 0,
             QVariant()},
            {kCh5, 12, 3, kSacado2, 1, "CH-5", 700, QDate(2026, 6, 15), 0, QVariant(), 0, 0, 0, QVariant()},
            {kBaixado6, 10, 2, kSacado1, 2, "DUP-6", 200, QDate(2026, 4, 11), 0, QVariant(), 1, 1, 0, QVariant()},
            {kExcluido7, 10, 2, kSacado1, 2, "DUP-7", 200, QDate(2026, 4, 11), 0, QVariant(), 1, 0, 1, QVariant()},
            {kSemSacado8, 10, 2, 999, 2, "DUP-8", 200, QDate(2026, 4, 11), 0, QVariant(), 1, 0, 0, QVariant()},
            {kCh10, 10, 2, kSacado3, 1, "CH-10", 900, QDate(2026, 7, 1), 0, QVariant(), 1, 0, 0, QVariant()},
            {kGrande9, 13, kCliGrande, kSacado1, 2, "D'ÁVILA-9", 80, QDate(2026, 4, 10), kContaBB,
             QDate(2026, 3, 5), 1, 0, 0, "obs d'x"},
        };
        for (const QVariantList& l : linhas)
            executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, "
                    "vencimento, conta_id, data_tr, fechado, baixado, excluido, observacao) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    l);
        executa("SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(servidor(), QTime(10, 0))});
    }
    void TearDown() override {
        if (!strConn().isEmpty()) {
            try {
                executa("DROP TRIGGER IF EXISTS recusa_transferencia");
                executa("SET timestamp = DEFAULT");
            } catch (...) {
            }
        }
        quelvar::strConn.clear();
    }

    static constexpr qint64 kSacado1 = 113579246000101;  // MERCADO DELTA LTDA
    static constexpr qint64 kSacado2 = 124681357000140;  // PADARIA EPSILON LTDA
    static constexpr qint64 kSacado3 = 198765432100;     // MARIA OLIVEIRA

    static QDate servidor() { return QDate(2026, 3, 10); }

    static void executa(const QString& sql, const QVariantList& valores = {}) { db::executar(strConn(), sql, valores); }

    // Makes every UPDATE of one title fail, as a refusing server would.
    static void recusaAtualizacao(qint64 digitacao_id) {
        executa(QStringLiteral("CREATE TRIGGER recusa_transferencia BEFORE UPDATE ON digitacao FOR EACH ROW "
                               "BEGIN IF NEW.digitacao_id = %1 THEN SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'titulo bloqueado'; END IF; END")
                    .arg(digitacao_id));
    }

    struct Estado {
        qint64 conta_id;
        QDate data_tr;
        friend bool operator==(const Estado&, const Estado&) = default;
    };
    static Estado estado(qint64 digitacao_id) {
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, data_tr FROM digitacao WHERE digitacao_id = ?",
                                   {digitacao_id});
        EXPECT_TRUE(q.next());
        return {q.value(0).toLongLong(), q.value(1).toDate()};
    }
    // Every title's account and transfer date, by id.
    static QMap<qint64, Estado> estados() {
        QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id, conta_id, data_tr FROM digitacao");
        QMap<qint64, Estado> r;
        while (q.next()) r.insert(q.value(0).toLongLong(), {q.value(1).toLongLong(), q.value(2).toDate()});
        return r;
    }

    PrompterRoteiro prompter_;
};

}  // namespace quelvar::teste
