#pragma once
// Fixture of the operation title list and checklist tests: the demo database, operation
// 601 of client 2 with titles of every sort the list tells apart, ids beyond 32 bits.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

namespace quelvar::teste {

inline constexpr qint64 kOpLista = 601;
inline constexpr qint64 kOpOutra = 602;
// Drawees of the demo data and a document with no drawee row.
inline constexpr qint64 kDocDelta = 113579246000101;    // MERCADO DELTA LTDA
inline constexpr qint64 kDocEpsilon = 124681357000140;  // PADARIA EPSILON LTDA
inline constexpr qint64 kDocSemSacado = 99;

// Ids beyond a signed 32-bit integer.
inline constexpr qint64 kCheque = 3000000001;
inline constexpr qint64 kOutros = 3000000002;
inline constexpr qint64 kSemEspecie = 3000000003;
inline constexpr qint64 kSubstituto = 3000000004;
inline constexpr qint64 kRecomprado = 3000000005;
inline constexpr qint64 kSemSacado = 3000000006;
inline constexpr qint64 kDaOutra = 3000000007;

class TitulosOperacaoBanco : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        if (!strConn().isEmpty()) recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        for (const char* t : {"digitacao", "checagem", "prorrogacoes", "operacao"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (?, 2, '2026-03-02', 0), "
                "(?, 2, '2026-03-02', 0)",
                {kOpLista, kOpOutra});
        // Inserted out of id order: the list follows the ids.
        titulo(kSemEspecie, kOpLista, QVariant(), "SEM-ESP", 7, 10, "2026-04-01", kDocDelta);
        titulo(kOutros, kOpLista, 2, "NF-88", 4, 0.005, "2026-12-31", kDocEpsilon);
        titulo(kCheque, kOpLista, 1, "CH-001", 1, 1234.5, "2026-03-05", kDocDelta);
        titulo(kSubstituto, kOpLista, 4, "SUBST", 2, 5, "2026-03-05", kDocDelta, "substituto");
        titulo(kRecomprado, kOpLista, 5, "RECOMP", 2, 5, "2026-03-05", kDocDelta, "recompra");
        titulo(kSemSacado, kOpLista, 6, "ORFAO", 2, 5, "2026-03-05", kDocSemSacado);
        titulo(kDaOutra, kOpOutra, 1, "OUTRA-OP", 3, 5, "2026-03-05", kDocDelta);
    }
    void TearDown() override { quelvar::strConn.clear(); }

    static void executa(const QString& sql, const QVariantList& valores = {}) { db::executar(strConn(), sql, valores); }
    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }
    static qint64 contaTitulos(qint64 id) {
        return valor("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ?", {id}).toLongLong();
    }
    // A title; `marca` names a flag column set to 1 ("substituto", "recompra").
    static void titulo(qint64 id, qint64 op, const QVariant& seq, const QString& docto, int esp, double valor,
                       const QString& venc, qint64 doc, const QString& marca = {}) {
        executa(QStringLiteral("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, sequecial, docto, esp, valor, "
                               "vencimento, cnpj_cpf, substituto, recompra) VALUES (?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, op, seq, docto, esp, valor, venc, doc, marca == "substituto" ? 1 : 0,
                 marca == "recompra" ? 1 : 0});
    }

    PrompterRoteiro prompter_;
};

}  // namespace quelvar::teste
