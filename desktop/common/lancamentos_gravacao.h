#pragma once
// The ledger module's own gate, for its files only (lancamentos*.cpp): GravaLancamento
// with what a reversing line names and the first line's key.
#include "lancamentos.h"

namespace quelvar {

// A line as the gate writes it, with the line it reverses (0: none).
struct LinhaGravada {
    NovaLinha linha;
    qint64 estorna_caixa_id = 0;
};

struct Gravado {
    qint64 entrada_id = 0;
    qint64 primeiraLinha = 0;  // caixa_id of the first line, when asked for
};

// The one writer of entradas and caixa_nova: checks every line (LinhaSemDocumento), then
// writes the entry, reads its key back, and its lines 999 to a statement, in order, in one
// transaction (the caller's when there is one). `registra` gets the entry's INSERT and
// then each line as its one-line INSERT, with their values, once written.
Gravado GravaNoLivro(const NovaEntrada& e, const QList<LinhaGravada>& linhas, const RegistraInstrucao& registra,
                     bool leLinha = false);

// The kind of the document a line read from the ledger names: a title's (by the history of
// its posting), an operation's, a payment's, or none.
TipoLinha TipoDaLinhaLida(const std::optional<qint64>& digitacao_id, const std::optional<qint64>& operacao_id,
                          const std::optional<qint64>& credito_id, int historico);

}  // namespace quelvar
