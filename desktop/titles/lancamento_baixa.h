#pragma once
// The ledger postings of settlement and reversal, and the settlement kinds a title can
// carry (the repurchase pair, LancaRecompra, is the ledger module's). Each posting is one
// entradas row and its caixa_nova lines naming the title, handed to the ledger module
// (GravaLancamento); rows of both tables are never changed, a correction is a new pair
// with the opposite sign.
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "numeros.h"
#include "transferencia.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quelvar {

// Codes stored in digitacao.tipo_baixa.
enum class TipoBaixa : int {
    Nenhuma = 0,        // reversal, returned cheque
    Manual = 1,         // by hand, list of several rows
    ManualUnico = 2,    // by hand, list of exactly one row
    Recompra = 3,
    Substituicao = 4,
    RetornoBanco = 5,
    Protestado = 7,
    Prorrogado = 8,
    Vencido = 9,        // overdue, marked "Baixa Vencido" by the user
};

// How the older program settled a title of this code: its bank return and its repurchase
// are told apart, every other code was a settlement by hand.
OrigemBaixaAntiga OrigemDoTipoBaixa(int tipo_baixa);

// The code of an ordinary title settled by hand from a list of `linhas` rows.
TipoBaixa TipoBaixaComum(int linhas);

// The code of a title settled by hand: extended first, then an overdue unprotested title
// the user marked, then protested, else the ordinary code. `marcadoVencido` is the
// answer to the overdue question, which is only asked of unprotested, unextended titles.
TipoBaixa TipoBaixaManual(bool protestado, bool prorrogado, bool marcadoVencido, int linhas);

// The settlement kinds for a filter list, by name; item data the code. Throws db::Erro.
QList<ItemLista> CarregaTiposBaixa(const QString& strConn);

// ---- the pairs, on quelvar::strConn; each gives the new entrada_id and throws db::Erro ----

// Discount granted on one settled title: history 17, manual 1, −desconto (+ in account 1),
// entry and line alike; `docto` the title number shown in the settlement list.
qint64 LancaDescontoBaixa(qint64 digitacao_id, Moeda desconto, const QString& docto, qint64 conta_id,
                          const QDate& dataBaixa, const RegistraInstrucao& registra = {});

// One settled title's part of a settlement summary.
struct ParteResumo {
    qint64 digitacao_id = 0;
    Moeda valor;
};

// Summary after all titles of a settlement: one cash line per settled title of `partes`
// naming it, +its value (− in account 1), so that a reversal finds there what the title
// brought in; the entry of history 25 holds their sum, signed alike, vencimento `hoje`,
// document "AUTO". Nothing is written without `partes` (gives 0). A substitution's lines
// are typed TipoLinha::Substituicao.
qint64 LancaResumoBaixa(const QList<ParteResumo>& partes, const QDate& hoje, qint64 conta_id,
                        const QString& observacao, const QDate& dataBaixa, const RegistraInstrucao& registra = {},
                        TipoLinha tipo = TipoLinha::Baixa);

// What a reversal gives back: the title's value (history 28, line −), the late interest
// paid (13, line −) or the discount granted (17, line +); signs turned in account 1.
enum class ParteEstorno { Valor, Mora, Desconto };

// Late interest received with an overdue title: history 13, +mora (− in account 1), entry
// and line alike, both naming the title; `docto` the title's document.
qint64 LancaMoraRecebida(qint64 digitacao_id, Moeda mora, const QString& docto, qint64 conta_id,
                         const QString& observacao, const QDate& dataLancamento, const RegistraInstrucao& registra = {});

}  // namespace quelvar
