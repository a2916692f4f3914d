#pragma once
// The issued payments list: the creditos rows of a period (reversed ones too, marked) with
// their history text and paying account, narrowed by kind, an amount comparison, a part of the document number
// and of the payee; a total row after them. The grid's columns are read by the payments
// listing by position.
#include "campos_lidos.h"
#include "numeros.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace quelvar {

enum class ComparacaoPagamento { Nenhuma = 0, Maior = 1, Menor = 2, Igual = 3 };

struct FiltrosPagamentos {
    QDate inicio;              // invalid: no lower bound
    QDate fim;                 // invalid: no upper bound
    int historico_id = 0;      // 0: every kind
    ComparacaoPagamento comparacao = ComparacaoPagamento::Nenhuma;
    QString valor;             // as typed; ignored without a comparison
    QString docto;             // part of numero_doc, matched as typed
    QString favorecido;        // part of favorecido, matched as typed
};

struct ConsultaPagamentos {
    QString sql;
    QVariantList valores;
};
ConsultaPagamentos MontaConsultaPagamentos(const FiltrosPagamentos& f);

// Columns of the grid, from 0.
enum ColunaPagamentos { cpLancamento = 0, cpValor, cpFavorecido, cpHistorico, cpDocto, cpBanco, cpOperacao, cpObs,
                        kColunasPagamentos };
const QStringList& CabecalhosPagamentos();

// The kinds of the "Mostrar" list by position: "Todos" (0), then 20, 21, 22, 24, 27.
struct EntradaMostrar {
    QString texto;
    int historico_id = 0;
};
const QList<EntradaMostrar>& EntradasMostrar();

using RecebeLinhaPagamento = std::function<void(const CampoLido* celulas, qint64 chave)>;

struct ResumoPagamentos {
    qint64 quantidade = 0;   // payments listed, every one
    Moeda total;             // of those that stand
    qint64 foraDoTotal = 0;  // listed but not standing: reversed, or with no cash line
};
// What follows the amount of a payment that does not stand (SituacaoPagamento).
inline const QString kMarcaPagamentoEstornado = QStringLiteral(" (ESTORNADO)");
inline const QString kMarcaPagamentoSemLancamento = QStringLiteral(" (SEM LANÇAMENTO)");
// The amount of a cell of the "Valor" column without the mark beside it.
QString ValorSemMarca(const QString& celula);
// Hands over each payment row (key credito_id), then the total row (key 0, only column 2
// filled). Every payment is listed; one that does not stand carries its mark after the
// amount and is left out of the total. Throws db::Erro.
ResumoPagamentos ListaPagamentos(const QString& strConn, const FiltrosPagamentos& f, const RecebeLinhaPagamento& recebe);

// "Nenhum lançamento", "Total de 1 lançamento", "Total de N lançamentos".
QString TextoContagemPagamentos(qint64 n);

}  // namespace quelvar
