#pragma once
// "Fechar" of the operation summary: the operation's final figures stored, its titles
// marked closed, the net value and the settled adjustments posted to the cash book and
// the adjustments ledger, all in one transaction; in fund mode the updater and Transfer
// started afterwards.
#include "lancamentos.h"
#include "numeros.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>

namespace quelvar {

class ResumoOperacao;

enum class ResultadoFechamento {
    SemOperacao,  // the net value is empty: "Digite a operação", the window stays
    NaoConfere,   // worksheet and priced nets differ before the recalculation
    Desistiu,     // they differ after it, or the question was answered other than Yes
    Gravada,      // GravarSemFechar: the figures stored, the operation left open
    Fechada,      // closed and posted
    Erro,         // a field or the database failed: shown, nothing written, the window stays
};

// The summary hides and unloads itself after every result but these two.
inline bool FechaJanela(ResultadoFechamento r) {
    return r != ResultadoFechamento::SemOperacao && r != ResultadoFechamento::Erro;
}

// The whole close of the operation loaded in `resumo`, on quelvar::strConn. `calcula` is
// the window's pricing (empty: the summary's own). Asks and tells through the prompter;
// never throws. Leaves resumo.GravarSemFechar false once past the first comparison.
ResultadoFechamento FechaOperacao(ResumoOperacao& resumo, const std::function<void()>& calcula = {});

// Fixed points inside the close's transaction; the hook runs at each (tests interrupt
// the close there). Empty in the program.
enum class PontoFechamento { OperacaoAtualizada, LiquidoLancado, AntesDoCommit };
inline std::function<void(PontoFechamento)> AoPassarFechamento;

// ---- shared with the deletion and the reopening ----

// A field's amount as NumeroSQL gives it (four decimals, 0 when no number). Throws
// ErroTipoIncompativel for a number beyond the range of an amount.
Moeda QuantiaDoCampo(const QString& texto);

}  // namespace quelvar
