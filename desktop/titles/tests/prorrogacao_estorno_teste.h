#pragma once
// Fixture of the extension and reversal tests: the adjustments fixture (demo database,
// client 2, a client with a 64-bit id, server on 10/03/2026, workstation on 12/03/2026)
// with no extension, no posting and no trigger left from an earlier test.
#include "acertos_teste.h"

namespace quelvar::teste {

inline constexpr qint64 kSacadoDelta = 113579246000101;  // MERCADO DELTA LTDA
inline const QString kNomeDelta = QStringLiteral("MERCADO DELTA LTDA");

class ProrrogacaoEstornoBanco : public AcertosBanco {
protected:
    void SetUp() override {
        AcertosBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        derrubaGatilhos();
        for (const char* t : {"prorrogacoes", "caixa_nova", "entradas"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    void TearDown() override {
        if (!strConn().isEmpty()) {
            try {
                derrubaGatilhos();
            } catch (...) {
            }
        }
        AcertosBanco::TearDown();
    }
    static void derrubaGatilhos() {
        executa("DROP TRIGGER IF EXISTS recusa_digitacao");
        executa("DROP TRIGGER IF EXISTS recusa_caixa");
    }
    // Any update of a title fails.
    static void recusaDigitacao() {
        executa("CREATE TRIGGER recusa_digitacao BEFORE UPDATE ON digitacao FOR EACH ROW "
                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    }
    // A cash-book line with a positive amount fails.
    static void recusaLinhaPositiva() {
        executa("CREATE TRIGGER recusa_caixa BEFORE INSERT ON caixa_nova FOR EACH ROW "
                "BEGIN IF NEW.valor > 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'; END IF; END");
    }

    struct Titulo {
        QString docto = QStringLiteral("D-1");
        int esp = 2;
        double valor = 1000;
        QVariant mora;  // per cent a month
        QDate vencimento = QDate(2026, 3, 20);
        qint64 cli = kBeta;
        qint64 conta = 2;
        QVariant mora_valor = 0;
        QVariant desconto = 0;
        int baixa_vencido = 0;
        int recompra = 0;
    };
    // A settled title of the drawee MERCADO DELTA; gives its id.
    static qint64 titulo(const Titulo& t) {
        executa("INSERT INTO digitacao (operacao_id, cli_id, cnpj_cpf, docto, esp, valor, mora, vencimento, conta_id, "
                "mora_valor, desconto, baixado, baixa, tipo_baixa, baixa_id, baixa_vencido, recompra, data_tr) "
                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '2026-03-02', 1, 77, ?, ?, '2026-03-02')",
                {t.cli, kSacadoDelta, t.docto, t.esp, t.valor, t.mora, t.vencimento, t.conta, t.mora_valor,
                 t.desconto, t.baixa_vencido, t.recompra});
        return db::ultimoId(strConn());
    }
    // The same title not settled, in no account (what an extension finds); gives its id.
    static qint64 tituloAberto() { return tituloAberto(Titulo{}); }
    static qint64 tituloAberto(const Titulo& t) {
        const qint64 id = titulo(t);
        executa("UPDATE digitacao SET baixado = 0, baixa = NULL, tipo_baixa = 0, baixa_id = 0, conta_id = 0 "
                "WHERE digitacao_id = ?",
                {id});
        return id;
    }
    static qint64 contaLinhas(const char* tabela) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).toLongLong();
    }
};

// The same with two workstations: the program's connection switched to another session of
// the same server and back, and the activity log emptied.
class DuasEstacoesBanco : public ProrrogacaoEstornoBanco {
protected:
    void SetUp() override {
        ProrrogacaoEstornoBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        executa("DELETE FROM log_geral");
    }
    void TearDown() override {
        quelvar::strConn = strConn();
        ProrrogacaoEstornoBanco::TearDown();
    }
    // The other workstation's connection: the same server, another session.
    static QString outraEstacao() { return strConn() + QStringLiteral(";"); }
};

}  // namespace quelvar::teste
