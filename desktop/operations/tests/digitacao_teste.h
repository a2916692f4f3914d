#pragma once
// Fixture of the title entry tests: the demo database (clients 1-4, drawees 1-3, postal
// codes, holidays), the scripted prompter, the clock on Tuesday 10/03/2026, the server
// date pinned to the same day, and operations built the way the worksheet's F12 writes
// them (planilhas, planilha_detalhada, operacao), so title entry can be tested alone.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <gtest/gtest.h>
#include <initializer_list>

namespace quelvar::teste {

// One priced row of the worksheet.
struct Planilhado {
    int sequecial;
    QDate vencimento;
    double valor;
    qint64 cpf_cnpj;  // stored form, 0 for none
};

class DigitacaoBanco : public BancoTeste {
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
        // Every test starts from the demo's drawees and no operation.
        for (const char* t : {"checagem", "digitacao", "planilha_detalhada", "operacao", "planilhas"})
            executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        executa("DELETE FROM sacados WHERE sacados_id > 3");
        executa("UPDATE sacados SET primeira_op = '2026-01-20', ultima_op = '2026-05-10', sacado = 'MERCADO DELTA LTDA', "
                "cep = 1305000, endereco_cob = 'RUA AUGUSTA, 1200', contato = 'JORGE', bairro = 'CONSOLAÇÃO', "
                "praca_pagto = 'SÃO PAULO', uf = 'SP', telefone_contato = '(11) 3255-5001' WHERE sacados_id = 1");
        // The server's CURDATE() is the workstation's day.
        executa("SET timestamp = UNIX_TIMESTAMP('2026-03-10 10:00:00')");
        IDR_OPERACAO = IDR_PLANILHA = IDR_CLIENTE_OPERACAO = 0;
    }
    void TearDown() override {
        executa("SET timestamp = DEFAULT");
        quelvar::strConn.clear();
    }

    static QDate hoje() { return QDate(2026, 3, 10); }

    static void executa(const QString& sql, const QVariantList& valores = {}) {
        db::executar(strConn(), sql, valores);
    }
    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }

    // An open operation as F12 writes it; returns its number.
    static qint64 criaOperacao(qint64 cliente, const QList<Planilhado>& linhas, double total, double prazo = 32.5) {
        executa("INSERT INTO planilhas (cli_id, pessoa, data_2, tot_rec, fator, F_float, dias_comp, temp_adic, prazo, "
                "custodia, adval_px, bruto, liquido, total_faturado, af, despesas, feriados) "
                "VALUES (?, 'J', CURDATE(), 0, 3.5, 2, 0, 0, ?, 0, 0.5, ?, ?, ?, 0, 0, 0)",
                {cliente, prazo, total, total * 0.95, total});
        const qint64 planilha = db::ultimoId(strConn());
        for (const Planilhado& p : linhas)
            executa("INSERT INTO planilha_detalhada (planilha_id, sequecial, vencimento, valor, prazo, liquido, cpf_cnpj) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {planilha, p.sequecial, p.vencimento, p.valor, static_cast<int>(hoje().daysTo(p.vencimento)),
                     p.valor * 0.95, p.cpf_cnpj});
        executa("INSERT INTO operacao (cli_id, data_2, horario, user_id, prazo, fator, fator_real, liquido, bruto, "
                "planilha_id, situacao, invalida) VALUES (?, CURDATE(), CURTIME(), 0, ?, 3.5, 3.6, ?, ?, ?, 0, 0)",
                {cliente, prazo, total * 0.95, total, planilha});
        return db::ultimoId(strConn());
    }

    // A typed title written directly (for totals and lists).
    static qint64 titulo(qint64 operacao, qint64 cnpj_cpf, double v, double custodia = 0, int esp = 2,
                         const QString& docto = QStringLiteral("NF1"), int sequecial = 0,
                         QDate vencimento = QDate(2026, 4, 10)) {
        executa("INSERT INTO digitacao (docto, sequecial, esp, valor, vencimento, custodia, cnpj_cpf, operacao_id, "
                "cli_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                {docto, sequecial, esp, v, vencimento, custodia, cnpj_cpf, operacao});
        return db::ultimoId(strConn());
    }

    // The answers to the next questions, in order.
    void responde(std::initializer_list<Resposta> respostas) {
        p_.respostas.clear();
        for (Resposta r : respostas) p_.respostas.enqueue(r);
    }

    PrompterRoteiro p_;
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 10), QTime(10, 0))};
};

// Documents of the demo: drawees 1 and 3 are on file; the client's is not a drawee.
inline constexpr qint64 kDelta = 113579246000101;  // MERCADO DELTA LTDA, CEP 01305000
inline constexpr qint64 kMaria = 198765432100;     // MARIA OLIVEIRA (CPF)
inline const char* const kCnpjNovo = "11444777000161";  // valid, not on file

}  // namespace quelvar::teste
