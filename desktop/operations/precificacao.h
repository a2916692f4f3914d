#pragma once
// The pricing pass of the worksheet (CalculaPlanilha): terms with float, additional time
// and weekend float, average terms, gross and custody, ad valorem, ISS, expenses,
// discount, net value in stages with IOF, CPMF, PIS and COFINS, total of taxes, real
// factor, each title's net value, effective rate, reimbursements and percentage.
//
// Every step reads its inputs from the model's texts and writes its results as texts,
// so the roundings of showing an amount (to the cent) or a number (15 significant
// digits) are part of the result. Any failure ends the pass with "R$ 0,00" in red in
// tx_liquido and leaves the fields already written as they are.
#include "datas.h"
#include "opcoes_planilha.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quelvar {

class PlanilhaModelo;

// A stored title as the operation's digitacao row gives it.
struct TituloArmazenado {
    QDate vencimento;             // invalid when empty
    std::optional<double> valor;  // nullopt when empty
};

// What a pass reads from the database, behind a seam so the pass can be priced without a
// server (benchmarks, pure arithmetic tests).
class FonteDadosPlanilha {
public:
    virtual ~FonteDadosPlanilha() = default;
    // The pass's connection, opened on every pass (a failure fails the pass).
    virtual void conectar() = 0;
    // Sum of the client's adjustments; nullopt when there is none.
    virtual std::optional<double> somaAcertos(qint64 cliId) = 0;
    // Holidays from `de` to `ate`, both included.
    virtual Feriados feriados(const QDate& de, const QDate& ate) = 0;
    // The operation's entered titles, in the order the database gives them.
    virtual QList<TituloArmazenado> titulosDaOperacao(qint64 operacaoId) = 0;
};

// The company database of strConn (quelvar::strConn when empty), on this thread's
// cached connection. Throws db::Erro.
class FonteDadosBanco : public FonteDadosPlanilha {
public:
    explicit FonteDadosBanco(QString conexao = {}) : conexao_(std::move(conexao)) {}
    void conectar() override;
    std::optional<double> somaAcertos(qint64 cliId) override;
    Feriados feriados(const QDate& de, const QDate& ate) override;
    QList<TituloArmazenado> titulosDaOperacao(qint64 operacaoId) override;

private:
    QString str() const;
    QString conexao_;
};

// The discount amount (txDes) a pass writes for the total of titles, the factor in per
// cent a month and the average term: total × (1 + fator / 3000)^prazo − total, in money
// form. Throws std::runtime_error where the pass fails (a power it cannot take).
QString TextoDesagio(double total, double fator, double prazo);

class Precificacao {
public:
    explicit Precificacao(PlanilhaModelo& modelo, OpcoesPrecificacao opcoes = OpcoesPrecificacao::planilhamento(),
                          std::shared_ptr<FonteDadosPlanilha> fonte = nullptr);

    // One pricing pass. Passes never nest: a request made while a pass runs on the same
    // model (from an event handled during a yield, or from Checksum_plan) only asks for
    // one more pass, run when the current one ends. A pass asked for by Checksum_plan
    // does not let its own Checksum_plan ask again.
    void CalculaPlanilha();

    // Run once per row while the pass goes through the rows (the window lets its pending
    // events run here).
    std::function<void()> cederEventos;

    // While on, the passes answer their database reads from what earlier passes of the
    // same run read (the connection is opened once): a search prices one worksheet many
    // times and must not go to the server for each. Off goes back to reading every pass.
    void memorizarLeituras(bool ligado);

    PlanilhaModelo& modelo() { return modelo_; }
    const OpcoesPrecificacao& opcoes() const { return opcoes_; }

private:
    void passe(bool pedidoPeloChecksum);

    PlanilhaModelo& modelo_;
    OpcoesPrecificacao opcoes_;
    std::shared_ptr<FonteDadosPlanilha> fonte_;
    std::shared_ptr<FonteDadosPlanilha> fonteOriginal_;
};

}  // namespace quelvar
