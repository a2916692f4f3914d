/*
 * Gives tests a known database in two layers. The suite setup loads the schema, seed and demo
 * scripts once; SetUp then runs before each test, empties the tables it fills, puts its own rows
 * back and points the program's connection variable at the test database. Representatives go in
 * first because clients are linked to their generated ids, and worksheets go in before the
 * operations that name them. TearDown only clears the connection: rows stay until the next SetUp.
 */
#pragma once
// Fixture of the operations manager's tests: the demo clients plus one without cli_dados,
// two representatives, and five operations (open, closed, invalid, one without a
// worksheet, one numbered 600) whose values the tests read back.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDate>
#include <gtest/gtest.h>

namespace quelvar::teste {

// Clients of the demo data: 1 ALFA (CNPJ), 2 BETA (CNPJ), 3 JOAO (CPF); 5 has no cli_dados.
inline constexpr qint64 kCliAlfa = 1;
inline constexpr qint64 kCliBeta = 2;
inline constexpr qint64 kCliJoao = 3;
inline constexpr qint64 kCliZeta = 5;
// Operations.
inline constexpr qint64 kOpFechada = 1;     // ALFA, closed, worksheet, rep CARLOS
inline constexpr qint64 kOpSemPlanilha = 2; // JOAO, open, no worksheet, no representative
inline constexpr qint64 kOpInvalida = 3;    // BETA, invalid
inline constexpr qint64 kOpSemDados = 4;    // ZETA, closed, client without cli_dados
// 600 is also the gross and custody value of operation 2, so a lookup by 600 can tell a number
// match from an amount match.
inline constexpr qint64 kOp600 = 600;       // BETA, open, net exactly 1.000,00, rep ANA

// A test that changes other tables, or cli_dados columns besides rep_id, gets no reset from this
// class.
class GerenciadorBanco : public BancoTeste {
public:
    static void SetUpTestSuite() {
        // GoogleTest calls only this static, which hides the base's, so the base setup has to be
        // called by hand.
        BancoTeste::SetUpTestSuite();
        if (!strConn().isEmpty()) recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal assertion in the base SetUp leaves only that function; without this check the
        // deletes below would still run.
        if (HasFatalFailure()) return;
        // The qualified name is the program's variable; plain strConn() is the fixture's inherited
        // function, which hides it.
        quelvar::strConn = strConn();
        for (const char* t : {"operacao", "planilhas", "representante", "feriados"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Removes client 5 left by the previous test, so the insert below can use the same id
        // again.
        db::executar(strConn(), "DELETE FROM clientes WHERE cli_id > 4");
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (5, 'ZETA SEM DADOS', 100011122000133)");
        // DELETE does not restart the id counter, so these ids change from test to test and are
        // kept in fields.
        repCarlos = insereRep("CARLOS");
        repAna = insereRep("ANA");
        db::executar(strConn(), "UPDATE cli_dados SET rep_id = ? WHERE cli_id = ?", {repCarlos, kCliAlfa});
        db::executar(strConn(), "UPDATE cli_dados SET rep_id = ? WHERE cli_id = ?", {repAna, kCliBeta});
        db::executar(strConn(), "UPDATE cli_dados SET rep_id = 0 WHERE cli_id IN (3, 4)");
        // Values differ from the operations' own so that a read from the wrong table shows:
        // worksheet 1 has 5 March and adval 12.3456, its operation 2 March and 5. Its despesas of
        // 15 is the sum 3 + 4 + 5 + 3.
        db::executar(strConn(),
                     "INSERT INTO planilhas (planilha_id, cli_id, data_2, prazo, pis, cofins, csll, irpf, issqn, cpmf, "
                     "adval, adval_px, des, retido, subtot_iof, subtot_serv, subtot_reemb, despesas, desp_doc, desp_check, "
                     "desp_transp, desp_outras, F_float, af, feriados, dias_comp, subtot_impostos) VALUES "
                     "(1, 1, '2026-03-05', 30, 1.5, 7, 3, 4.5, 10, 0.38, 12.3456, 1.5, 40, 0, 8.25, 5, 2, 15, 3, 4, 5, 3, "
                     "1, 2, 0, 1, 36.38), "
                     "(2, 5, '2026-03-01', 45.5, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        // id, client, date, worksheet, state, invalid, gross, net, custody, pmc, fator, fator_real, des, prorata, obs
        insereOp(kOpFechada, kCliAlfa, QDate(2026, 3, 2), 1, 1, 0, "1000", "950.5050", "1200", "31.25", "0.025", "2.5", "40",
                 1, "PRIMEIRA");
        insereOp(kOpSemPlanilha, kCliJoao, QDate(2026, 3, 9), QVariant(), 0, 0, "600", "580", "600", QVariant(), "0.03",
                 "3", "20", QVariant(), QVariant());
        // Invalid is a flag of its own: situacao is 1 here too, so a filter on situacao alone
        // takes this row for a closed operation.
        insereOp(kOpInvalida, kCliBeta, QDate(2026, 3, 4), QVariant(), 1, 1, "700", "650", "700", QVariant(), "0.02", "2",
                 "50", 0, QVariant());
        insereOp(kOpSemDados, kCliZeta, QDate(2026, 3, 10), 2, 1, 0, "500", "480.125", "500", QVariant(), "0.02", "2",
                 "10", 0, QVariant());
        insereOp(kOp600, kCliBeta, QDate(2026, 3, 16), QVariant(), 0, 0, "2000", "1000", "2000", QVariant(), "0.04", "4",
                 "60", 0, QVariant());
    }
    void TearDown() override { quelvar::strConn.clear(); }

    static qint64 insereRep(const QString& nome) {
        db::executar(strConn(),
                     "INSERT INTO representante (nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, celular, "
                     "px_desagio, observacoes) VALUES (?, '', '123', '', '', '', '', '', '', '', '', '')",
                     {nome});
        // Must directly follow the insert, before another one generates an id.
        return db::ultimoId(strConn());
    }
    // Amounts are passed as text, so 950.5050 is not rounded through a double; a null QVariant
    // stores NULL. The costs at the end of the VALUES list are the same for every operation.
    static void insereOp(qint64 id, qint64 cli, const QDate& data, const QVariant& planilha, int situacao, int invalida,
                         const QVariant& bruto, const QVariant& liquido, const QVariant& custodia, const QVariant& pmc,
                         const QVariant& fator, const QVariant& fatorReal, const QVariant& des, const QVariant& prorata,
                         const QVariant& obs) {
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao, invalida, bruto, liquido, "
                     "custodiado, pmc, fator, fator_real, des, aval_prorata, observa, adval, subtot_impostos, tot_rec, "
                     "subtot_serv, desp_transp, desp_outras, desp_check, desp_doc, subtot_reemb, subtot_iof, cpmf) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 5, 3, 0, 1, 1, 1, 1, 1, 1, 2, 0.5)",
                     {QVariant::fromValue<qlonglong>(id), QVariant::fromValue<qlonglong>(cli), data, planilha, situacao,
                      invalida, bruto, liquido, custodia, pmc, fator, fatorReal, des, prorata, obs});
    }

public:
    // Valid only after SetUp; compare with these rather than with literal ids.
    qint64 repCarlos = 0;
    qint64 repAna = 0;
};

}  // namespace quelvar::teste
