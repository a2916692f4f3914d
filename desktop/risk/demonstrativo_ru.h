#pragma once
// The yearly management statement ("RU"): one row per statement line, one cell per month.
// The income statement comes from the operations and the cash book, the balance sheet's
// cash from the bank accounts, and the receivables, term, counts and overdue balances from
// the portfolio position at each month's last day. Reads only; nothing is stored.
#include "posicao_carteira.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace quelvar {

// The kind of a statement row, which the totals use.
namespace tipo_linha_ru {
inline constexpr int nenhum = 0, historico = 0, categoria = 1, totalSecao = 2, provisoes = 5;
}  // namespace tipo_linha_ru

// The statement's colours; blue and red are the risk panels' own.
namespace cor_ru {
inline constexpr CorRgb azul = cor_risco::azul;
inline constexpr CorRgb vermelho = cor_risco::vermelho;
inline constexpr CorRgb oliva{128, 128, 0};
inline constexpr CorRgb verde{0, 128, 0};
}  // namespace cor_ru

struct LinhaRu {
    QString rotulo;
    int tipo = tipo_linha_ru::nenhum;
    qint64 chave = 0;            // the category's or the history's id
    std::optional<CorRgb> cor;   // of the label and of the values computed for the row
    std::array<QString, 12> meses;  // January first; empty: no value
};

struct DemonstrativoRu {
    QList<LinhaRu> linhas;  // linhas[0] is row 1
    // Row "2.6 LUCRO ANTES PROV E CL", from 1; 0 when no history qualified and the
    // statement ends at row 6.
    int linhaR = 0;
};

// Where the month-end positions come from. Throws db::Erro.
class FontePosicaoRu {
public:
    virtual ~FontePosicaoRu() = default;
    // The positions at `dias`, in the same order.
    virtual QList<PosicaoCarteira> posicoes(const QList<QDate>& dias) = 0;
};

// The positions computed here, a few at a time on connections of their own, without the
// settled and custody rows the statement does not read, except the last one, which is
// whole; `aoEsperar` runs now and then on the calling thread while they are made.
class PosicaoCalculadaRu : public FontePosicaoRu {
public:
    explicit PosicaoCalculadaRu(QString strConn, std::function<void()> aoEsperar = {})
        : strConn_(std::move(strConn)), aoEsperar_(std::move(aoEsperar)) {}
    QList<PosicaoCarteira> posicoes(const QList<QDate>& dias) override;

private:
    QString strConn_;
    std::function<void()> aoEsperar_;
};

// The years of the cash book's lines, in ascending order. Throws db::Erro.
QList<int> AnosDoCaixa(const QString& strConn);
// The year the statement starts on: the current year when the cash book is empty or its
// first year is the current one, otherwise "2005".
QString AnoInicialRu(const QList<int>& anos, int anoAtual);
// The position date of month `mes` (1 to 12): the month's last day.
QDate FimDoMesRu(int ano, int mes);

// The statement of `ano`. `aCadaHistorico` runs before each expense history row (the
// window serves its events there). Throws db::Erro.
DemonstrativoRu GeraDemonstrativoRu(const QString& strConn, int ano, FontePosicaoRu& posicao,
                                    const std::function<void()>& aCadaHistorico = {});

// The standard manual lines (table ru_hist), ordered by text. Throws db::Erro.
struct LinhaPadraoRu {
    qint64 id = 0;
    QString historico;
};
QList<LinhaPadraoRu> LinhasPadraoRu(const QString& strConn);
// The text of line `id`; nullopt when there is no such line. Throws db::Erro.
std::optional<QString> TextoLinhaPadraoRu(const QString& strConn, qint64 id);

}  // namespace quelvar
