#pragma once
// The year of the statement tests, 2024 (a leap year): expense categories and histories of
// its own, postings of late interest, discounts, expenses and a bank account, operations,
// trade bills and a cheque whose month-end positions differ, and the standard manual lines.
#include "risco_teste.h"

#include <QList>
#include <QVariantList>

namespace quelvar::teste {

class RuTeste : public RiscoTeste {
protected:
    static constexpr int kAno = 2024;
    static constexpr qint64 kBanco = 2;  // a bank account (banco_cc 1)

    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"caixa_nova", "entradas", "ru_hist"})
            db::executarComando(strConn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db::executarComando(strConn(), "DELETE FROM contas WHERE conta_id <> 1");
        db::executarComando(strConn(), "DELETE FROM historico WHERE historico_cat_id <> 1");
        db::executarComando(strConn(), "DELETE FROM historico_cat WHERE historico_cat_id <> 1");
        db::executarComando(strConn(), "INSERT INTO contas (conta_id, nome, banco_cc) VALUES (2, 'BANCO', 1)");
        // Two categories share a text: the second never gets a row of its own.
        db::executarComando(strConn(), "INSERT INTO historico_cat (historico_cat_id, categoria) VALUES "
                                       "(7, '2.1 PESSOAL'), (8, '2.2 TRIBUTOS'), (9, '2.2 TRIBUTOS')");
        db::executarComando(strConn(), "INSERT INTO historico (historico_id, historico_cat_id, c_d, historico) VALUES "
                                       "(201, 7, 0, '05SALARIOS'), (202, 7, 0, 'VALE TRANSPORTE'), (203, 7, 0, 'AB'), "
                                       "(204, 8, 0, 'ISS'), (205, 9, 0, 'IPTU')");
        db::executarComando(strConn(), "INSERT INTO ru_hist (ru_hist_id, historico) VALUES "
                                       "(1, 'RECEITA FINANCEIRA'), (2, 'APLICACOES'), (3, 'CAPITAL SOCIAL')");

        // The statement's row 4: 13 and 15 less 17 in March, 17 alone in April, 13 alone in
        // May, 15 alone in June, 13 on the last day of December; another year's line counts
        // nowhere.
        lanca(13, 1, 40, {2024, 3, 5});
        lanca(15, 1, 10, {2024, 3, 20});
        lanca(17, 1, 15, {2024, 3, 21});
        lanca(17, 1, 12, {2024, 4, 2});
        lanca(13, 1, 7, {2024, 5, 2});
        lanca(15, 1, 8.5, {2024, 6, 2});
        lanca(13, 1, 20, {2024, 12, 31});
        lanca(13, 1, 999, {2023, 3, 5});
        // Expenses: the two-character history counts in its category only.
        lanca(201, 1, 300, {2024, 1, 15});
        lanca(202, 1, 50, {2024, 1, 16});
        lanca(203, 1, 25, {2024, 1, 17});
        lanca(204, 1, 40, {2024, 2, 10});
        lanca(205, 1, 60, {2024, 2, 11});
        lanca(201, 1, 777, {2023, 1, 15});
        // The bank account: January and March of the year, and a January of another year.
        lanca(1, kBanco, 1000, {2024, 1, 3});
        lanca(1, kBanco, -200, {2024, 3, 3});
        lanca(1, kBanco, 5000, {2023, 1, 3});

        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacaoEm({2024, 1, 10}, 1000, 900, 50, 20);
        operacaoEm({2024, 12, 15}, 500, 480, 0, 0);
        // A trade bill due on 28 February (overdue on the 29th) and a cheque due on 31 December.
        db::executarComando(strConn(),
                            "INSERT INTO digitacao (esp, valor, vencimento, baixado, fechado, cnpj_cpf, operacao_id, "
                            "cli_id) VALUES (2, 500, '2024-02-28', 0, 1, ?, ?, ?), (1, 300, '2024-12-31', 0, 1, ?, ?, ?)",
                            {kCpfSacado, op_, cli_, kCpfSacado, op_, cli_});
    }

    void lanca(qint64 historico, qint64 conta, double valor, const QDate& dia) {
        db::executarComando(strConn(),
                            "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                            {historico, valor, conta, dia});
        db::executarComando(strConn(),
                            "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                            {db::ultimoId(strConn()), valor, conta, dia});
    }
    qint64 operacaoEm(const QDate& dia, double bruto, double liquido, double des, double reemb) {
        db::executarComando(strConn(),
                            "INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido, des, subtot_reemb) "
                            "VALUES (?, 1, ?, ?, ?, ?, ?)",
                            {cli_, dia, bruto, liquido, des, reemb});
        return db::ultimoId(strConn());
    }
};

}  // namespace quelvar::teste
