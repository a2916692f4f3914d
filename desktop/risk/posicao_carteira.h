#pragma once
// The portfolio as it stood at a position date: eighteen rows at fixed places (the report
// and the yearly statement read them by number), the weighted days of the to-come and
// overdue rows, and four bars. Reads only; one connection for the whole computation.
#include "figuras_risco.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// Rows of the position grid, numbered from 1.
namespace linha_posicao {
inline constexpr int chequesLiquidados = 1, duplicatasLiquidadas = 2, outrosLiquidados = 3;
inline constexpr int chequesAVencer = 4, duplicatasAVencer = 5, outrosAVencer = 6, totalAVencer = 7;
inline constexpr int chequesVencidos = 8, duplicatasVencidas = 9, outrosVencidos = 10, totalVencidos = 11;
inline constexpr int totalCarteira = 12, custodiaVencidos = 13, custodiaAVencer = 14;
inline constexpr int clientes = 15, clientesAtivos = 16, operacoesMes = 17, documentosMes = 18;
inline constexpr int quantidade = 18;
}  // namespace linha_posicao

// Columns "Posição", "Valor", "Qtd", "Prazo"; the colours cover the four cells.
struct LinhaPosicaoCarteira {
    QString posicao, valor, qtd, prazo;
    std::optional<CorRgb> fundo;
    std::optional<CorRgb> texto;
    bool operator==(const LinhaPosicaoCarteira&) const = default;
};

struct PosicaoCarteira {
    QList<LinhaPosicaoCarteira> linhas;  // linhas[0] is row 1
    BarraRisco vpb_dup, vpb_che, vpb_venc, vpb_clis;
};

// What a reader of some rows only may leave out: the settled rows (1 to 3) and the custody
// rows (13, 14) then keep their places with the label alone.
struct PartesPosicao {
    bool liquidados = true;
    bool custodia = true;
};

// The position at `data` (a valid date). Throws db::Erro when a statement fails.
PosicaoCarteira CalculaPosicaoCarteira(const QString& strConn, const QDate& data, const PartesPosicao& partes = {});

// The value-weighted mean of days as the "Prazo" cell shows it: the first six characters
// of its plain number text; empty when the values add up to 0.
QString TextoPrazoMedio(double diasVezesValor, double valores);

// The titles a double-click on row `linha` lists (with no client, no drawee and the
// position date); nullopt for the rows that list nothing.
std::optional<DetalheLinhaRisco> detalheDaLinhaPosicao(int linha);

}  // namespace quelvar
