#pragma once
// "Fechar" of the operation summary: the operation's final figures stored, its titles
// marked closed, the net value and the settled adjustments posted to the cash book and
// the adjustments ledger, all in one transaction; in fund mode the updater and Transfer
// started afterwards.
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

// ---- shared with the deletion ----

// A field's amount as NumeroSQL gives it (four decimals, 0 when no number). Throws
// ErroTipoIncompativel for a number beyond the range of an amount.
Moeda QuantiaDoCampo(const QString& texto);

using RegistraInstrucao = std::function<void(const QString& sql, const QVariantList& valores)>;

// One posting pair on quelvar::strConn, the only way the system writes the ledger: the
// entradas INSERT, its key read back by `leituraId` on that same connection, then the
// caixa_nova INSERT, whose first placeholder is that key followed by `linha`. Both rows in
// one transaction (joining the caller's). `registra` gets each INSERT with its values once
// it has run. Gives the new entrada_id. Throws db::Erro.
qint64 GravaParLancamento(const QString& insertEntrada, const QVariantList& entrada, const QString& leituraId,
                          const QString& insertLinha, const QVariantList& linha,
                          const RegistraInstrucao& registra = {});

// One entradas row of account 1 and its caixa_nova line, on quelvar::strConn (inside the
// caller's transaction). `registra` gets each INSERT with its values once it has run.
// Throws db::Erro.
void LancaNoCaixa(int historico, qint64 operacaoId, Moeda valor, const QDate& data, const QString& observacoes,
                  const RegistraInstrucao& registra = {});

}  // namespace quelvar
