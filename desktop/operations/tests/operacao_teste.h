#pragma once
// Shared fixture of the operation tests: the demo database with no operation, the
// worked example's rates, a current client, settings in a temporary folder, a scripted
// prompter and the server's date pinned.
#include "banco.h"
#include "banco_teste.h"
#include "demo_teste.h"
#include "estado.h"
#include "formatos.h"
#include "log_geral.h"
#include "numeros.h"
#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "planilha_teste.h"
#include "precificacao.h"
#include "log_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quelvar::teste {

inline constexpr qint64 kClienteBeta = 2;    // DISTRIBUIDORA BETA S/A
inline constexpr qint64 kClienteGama = 4;    // blacklisted

// Base date of the operations: Monday 2 March 2026; the server's date differs from it.
inline QDate baseOperacao() { return QDate(2026, 3, 2); }
inline QDate dataServidor() { return QDate(2026, 2, 27); }

// The figure a field's text gives to SQL (NumeroSQL: four decimals, 0 when no number).
inline double figura(const QString& texto) { return LerNumero(Formata4Casas(texto)).value_or(0); }

class OperacaoBanco : public BancoTeste {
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
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        Recebiveis = false;
        IDR_CLIENTE = kClienteBeta;
        IDR_NOME_CLIENTE = kNomeBeta;
        IDR_OPERACAO = IDR_PLANILHA = 0;
        for (const char* t : {"planilha_detalhada", "planilhas", "operacao", "digitacao", "log_geral", "acertos",
                              "entradas", "caixa_nova", "creditos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Automatic numbers start again after the highest one left.
        for (const char* t : {"planilhas", "operacao"})
            db::executar(strConn(), QStringLiteral("ALTER TABLE ") + QLatin1String(t) + QStringLiteral(" AUTO_INCREMENT = 1"));
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dataServidor(), QTime(10, 30))});
    }
    void TearDown() override {
        if (!strConn().isEmpty()) {
            try {
                db::executar(strConn(), "SET timestamp = DEFAULT");
            } catch (...) {
            }
        }
        TaxasPadrao = {};
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_OPERACAO = IDR_PLANILHA = 0;
    }

    static qint64 conta(const QString& tabela) {
        return db::escalar(strConn(), QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toLongLong();
    }
    static QVariant valor(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores);
    }
    // An operation with its worksheet row; gives the operation number.
    static qint64 operacaoComPlanilha(qint64 id, int situacao, const QString& colunasPlanilha = {},
                                      const QVariantList& valoresPlanilha = {}) {
        QString sql = QStringLiteral("INSERT INTO planilhas (cli_id, data_2");
        QString marcas = QStringLiteral("?, ?");
        if (!colunasPlanilha.isEmpty()) {
            sql += QStringLiteral(", ") + colunasPlanilha;
            for (int i = 0; i < valoresPlanilha.size(); ++i) marcas += QStringLiteral(", ?");
        }
        QVariantList v{kClienteBeta, baseOperacao()};
        v += valoresPlanilha;
        db::executar(strConn(), sql + QStringLiteral(") VALUES (") + marcas + QStringLiteral(")"), v);
        const qint64 planilha = db::ultimoId(strConn());
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao) VALUES (?, ?, ?, ?, ?)",
                     {id, kClienteBeta, baseOperacao(), planilha, situacao});
        return id;
    }
    static void titulo(qint64 operacao, const QDate& venc, double valor) {
        db::executar(strConn(), "INSERT INTO digitacao (operacao_id, cli_id, vencimento, valor) VALUES (?, ?, ?, ?)",
                     {operacao, kClienteBeta, venc, valor});
    }
    static QStringList textosLog() { return textosLogGeral(strConn()); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
};

// A table that refuses one kind of statement ("INSERT", "UPDATE", "DELETE") while the
// object lives.
class Recusa {
public:
    Recusa(const QString& strConn, const QString& tabela, const QString& instrucao)
        : strConn_(strConn), nome_(QStringLiteral("recusa_") + tabela) {
        db::executar(strConn_, QStringLiteral("DROP TRIGGER IF EXISTS ") + nome_);
        db::executar(strConn_, QStringLiteral("CREATE TRIGGER ") + nome_ + QStringLiteral(" BEFORE ") + instrucao +
                                   QStringLiteral(" ON ") + tabela +
                                   QStringLiteral(" FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '") +
                                   tabela + QStringLiteral(" recusada'"));
    }
    ~Recusa() { db::executar(strConn_, QStringLiteral("DROP TRIGGER IF EXISTS ") + nome_); }
    Recusa(const Recusa&) = delete;
    Recusa& operator=(const Recusa&) = delete;

private:
    QString strConn_;
    QString nome_;
};

// Three titles (a CPF, a CNPJ, no document) on the base date, float 2, the worked
// example's other inputs; not yet priced.
inline void planilhaDeTresLinhas(PlanilhaModelo& m) {
    preencherExemplo(m);
    m.definirTexto(campo::txData_2, texto(baseOperacao()));
    m.definirTexto(campo::txF_float, QStringLiteral("2"));
    m.definirTexto(campo::txobserva, QStringLiteral("Entregar cópia d'Ávila"));
    GradeTitulos& g = m.vg1();
    g.limpar();
    const struct {
        int dias;
        const char* valor;
        const char* documento;
    } linhas[] = {
        {30, "R$ 1.000,00", "12345678909"},
        {45, "R$ 2.500,50", "11222333000181"},
        {60, "R$ 700,00", ""},
    };
    for (const auto& l : linhas) {
        const int i = g.adicionarLinha();
        g.definirCelula(i, coluna::venc, texto(baseOperacao().addDays(l.dias)));
        g.definirCelula(i, coluna::valor, QString::fromUtf8(l.valor));
        g.definirCelula(i, coluna::cnpj, QString::fromLatin1(l.documento));
    }
}

}  // namespace quelvar::teste
