/*
 * Empties the tables the risk tests use and pins the day, so that each test sees only the rows it
 * writes itself. SetUp() does both, and derived fixtures then create a client and an operation and
 * keep their ids in cli_ and op_. titulos() falls back on those ids and counts its dates from
 * hoje_, so all three must be set before a call that relies on them. TearDown() gives the server's
 * session its running time back and drops the fixed clock.
 */
#pragma once
// Small fixtures of the risk tests: clients, operations, titles, adjustments and drawees
// written straight into the test database, with the workstation's clock and the server's
// date pinned to one day.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "relogio_fixo.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace quelvar::teste {

// CNPJ and CPF documents in their stored form.
inline constexpr qint64 kDocA = 112345678000195LL;
inline constexpr qint64 kDocB = 198765432000110LL;
// A 1 stands before the document's digits, so the zero that begins 01234567890 is not lost in an
// integer.
inline constexpr qint64 kCpfSacado = 101234567890LL;

// A title; days are counted from the pinned today.
struct TituloRisco {
    int esp = 1;
    double valor = 100;
    int venceEm = 10;
    int baixado = 0;
    // Independent of baixado: setting one does not set the other, and an empty value writes a NULL
    // date.
    std::optional<int> baixaEm = std::nullopt;
    int fechado = 1;
    int substituto = 0;
    int protesto = 0;
    int recompra = 0;
    int prorrogado = 0;
    int baixa_vencido = 0;
    double mora = 0;
    int excluido = 0;
    qint64 doc = kCpfSacado;  // the drawee
    qint64 cli = 0;           // 0: the fixture's client
    qint64 op = 0;            // 0: the fixture's operation
};

class RiscoTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        // Points the program's global connection at the test database too. It has to be qualified,
        // as inside the class the plain name is the method.
        quelvar::strConn = strConn();
        // Table names can't be bound as parameters, so they are put into the text from this fixed
        // list.
        for (const char* t : {"digitacao", "operacao", "acertos", "sacados", "cli_dados", "clientes"})
            db::executarComando(strConn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        hoje(QDate(2026, 3, 4));  // a Wednesday
    }
    void TearDown() override {
        // SET timestamp lasts as long as the session, so the pinned date would otherwise stay with
        // the connection.
        db::executarComando(strConn(), "SET timestamp = DEFAULT");
        relogio_.reset();
    }

    // The workstation's date and the server's CURDATE() both on `dia`.
    void hoje(const QDate& dia) {
        hoje_ = dia;
        relogio_ = std::make_unique<RelogioFixo>(QDateTime(dia, QTime(10, 0)));
        db::executarComando(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dia, QTime(10, 0))});
    }

    // With dados false the client has no cli_dados row at all.
    qint64 cliente(const QString& nome, qint64 doc, bool dados = true, int listaNegra = 0) {
        db::executarComando(strConn(), "INSERT INTO clientes (nome, cpf_cnpj) VALUES (?, ?)", {nome, doc});
        const qint64 id = db::ultimoId(strConn());
        if (dados)
            db::executarComando(strConn(),
                                "INSERT INTO cli_dados (cli_id, endereco, cep, cidade, bairro, uf, fone, celular, "
                                "fax, contato, observacoes, lista_negra) VALUES (?, 'RUA A, 1', 1310100, 'SANTOS', "
                                "'CENTRO', 'SP', '1133334444', '11999998888', NULL, 'ANA', 'boa', ?)",
                                {id, listaNegra});
        return id;
    }
    // data_2 is not written; tests that depend on the operation's date insert their own.
    qint64 operacao(qint64 cli, int situacao = 1, double bruto = 0) {
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, bruto) VALUES (?, ?, ?)",
                            {cli, situacao, bruto});
        return db::ultimoId(strConn());
    }
    qint64 sacado(qint64 doc, const QString& nome) {
        db::executarComando(strConn(),
                            "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, praca_pagto, cep, uf, primeira_op, "
                            "ultima_op, telefone, contato, bairro) VALUES (?, ?, 'RUA B, 2', 'CAMPINAS', 1310100, "
                            "'SP', '2020-01-15', NULL, '1955556666', 'JOSE', 'VILA')",
                            {doc, nome});
        return db::ultimoId(strConn());
    }
    // Writes each title as given, with 0 in op or cli replaced by the fixture's ids.
    void titulos(const QList<TituloRisco>& ts) {
        for (const TituloRisco& t : ts)
            db::executarComando(
                strConn(),
                "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, substituto, protesto, "
                "recompra, prorrogado, baixa_vencido, mora_valor, excluido, cnpj_cpf, operacao_id, cli_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {t.esp, t.valor, hoje_.addDays(t.venceEm), t.baixado,
                 t.baixaEm ? QVariant(hoje_.addDays(*t.baixaEm)) : QVariant(QMetaType(QMetaType::QDate)), t.fechado,
                 t.substituto, t.protesto, t.recompra, t.prorrogado, t.baixa_vencido, t.mora, t.excluido, t.doc,
                 t.op ? t.op : op_, t.cli ? t.cli : cli_});
    }
    void acerto(qint64 cli, double valor) {
        db::executarComando(strConn(), "INSERT INTO acertos (cli_id, historico_id, valor) VALUES (?, 15, ?)",
                            {cli, valor});
    }
    // Clients and operations stay, so cli_ and op_ remain valid for the next set of titles.
    void limpaTitulos() {
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "DELETE FROM acertos");
    }

    QDate hoje_;
    qint64 cli_ = 0;
    qint64 op_ = 0;
    std::unique_ptr<RelogioFixo> relogio_;
};

}  // namespace quelvar::teste
