#pragma once
// Payments paid out (creditos): one writer for every payment window. A payment is its
// creditos row, then a posting on the paying account with one or two cash lines carrying
// the new credito_id, all in one transaction. The windows differ only in the options of
// Pagamento; the Monta* functions below build them as each window stores its texts.
// A payment is undone as one in the cash book (EstornaLinhaCaixa): every line carrying
// its credito_id reversed together; from then on it is listed as reversed and no longer
// counted as paid (SituacaoPagamento).
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// Payment kinds (history codes) offered by the cheque windows.
inline constexpr int kHistoricoCheque = 20;
inline constexpr int kHistoricoEmprestimos = 117;
inline constexpr int kHistoricoDevolucaoEmprestimos = 118;
inline constexpr int kHistoricoDistribuicao = 127;

struct TipoPagamento {
    QString texto;
    int historico_id = 0;
};
// "CHEQUE" 20, "DOC" 21, "TED" 22, "TRANSFERÊNCIA" 24, "PAGAMENTO ONLINE" 27.
const QList<TipoPagamento>& TiposPagamento();

struct Pagamento {
    int historico_id = kHistoricoCheque;
    QDate data;               // data_de and the posting's launch date
    Moeda valor;              // creditos.valor and entradas.valor
    Moeda valorLinhas;        // each caixa_nova line
    qint64 conta_id = 0;      // paying account: creditos, entradas, first line
    qint64 segundaConta = 0;  // account of the second line; 0 for none
    qint64 operacao_id = 0;
    bool semOperacao = false;  // entradas and caixa_nova keep operacao_id NULL
    QString emitente, favorecido, numero_doc, verso, observacao;
    qint64 fav_banco_id = 0;
    QString fav_ag, fav_cc;
    QString docto, descricao;  // entradas
    QString observacoes;       // caixa_nova
};

// What a cheque window holds when it is issued.
struct CamposCheque {
    int historico_id = kHistoricoCheque;
    QDate data;
    Moeda valor;
    qint64 conta_id = 0;
    QString emitente, favorecido, numero_doc, verso, observacao;
    qint64 operacao_id = 0;
    qint64 fav_banco_id = 0;
    QString fav_ag, fav_cc;
};

// Operation payment: texts with one trailing blank, two negative lines (account, then 1).
Pagamento MontaPagamentoOperacao(const CamposCheque& c);
// General expense payment: operation 0, back text " ", no payee bank data, payee as typed.
Pagamento MontaPagamentoDespesa(const CamposCheque& c);
// Loans and distributions: texts as typed, every amount positive for 117 and negative
// otherwise, the second line on `segundaConta` (0: none).
Pagamento MontaPagamentoEmprestimo(const CamposCheque& c, qint64 segundaConta);
// The sign rule of loans and distributions.
Moeda ValorComSinalEmprestimo(Moeda valor, int historico_id);

// Writes the payment; joins the caller's transaction or opens its own. Gives the new
// credito_id. Throws db::Erro.
qint64 GravaPagamento(const Pagamento& p);

// A posting already standing with this document number in this account (the number
// compared as the server compares texts, trailing blanks ignored).
struct ChequeEmitido {
    Moeda valor;
    QDate data_lanc;
};
std::optional<ChequeEmitido> ProcuraChequeEmitido(const QString& numero, qint64 conta_id);
// "Um Cheque com o mesmo número e conta foi emitido..." with "Deseja Continuar?".
QString TextoChequeEmitido(const ChequeEmitido& c);

// The sum of the payments of an operation that stand (SqlPagamentoDePe); nullopt when
// there is none.
std::optional<Moeda> TotalPagoOperacao(qint64 operacao_id);

struct OperacaoAPagar {
    Moeda liquido;
    QString nome;
    QDate data;
};
std::optional<OperacaoAPagar> LeOperacaoAPagar(qint64 operacao_id);

enum class ResultadoPagamentoOperacao { Gravado, TotalAlterado, OperacaoAlterada };
// The operation's payment, in one transaction: the operation's row locked, the total
// already paid read again; when it is no longer `totalCarregado`, nothing is written.
// Nor when the operation is gone or no longer closed (OperacaoAlterada): deleted or
// reopened on another workstation since the window loaded it.
inline const QString kMsgOperacaoAlteradaPagamento = QStringLiteral(
    "A operação não existe mais ou foi reaberta em outra estação: o pagamento não foi gravado.");
ResultadoPagamentoOperacao EmitePagamentoOperacao(const Pagamento& p, Moeda totalCarregado, qint64* credito_id);

// The expenses frmDespesa offers, in three blocks by history name: codes not beginning
// "OUTR" of categories above 1 ("name (category)"), those beginning "OUTR" ("category -
// name"), then, with `categoria1`, the codes of category 1 ("category - name").
struct EntradaDespesa {
    QString texto;
    qint64 historico_id = 0;
};
QList<EntradaDespesa> CarregaDespesasEscolha(bool categoria1);
// "category - name" of a code; nullopt when it no longer exists.
std::optional<QString> TextoDespesa(qint64 historico_id);

// One expense line of frmDespesa.
struct LinhaDespesa {
    qint64 historico_id = 0;
    Moeda valor;
    QDate vencimento;  // invalid: the launch date
    QDate data_lanc;
    QString docto;
    QString descricao;
};
// The lines booked on `conta_id` (entradas on it; the cash line on it too, or, when a
// payment is given, on account 1 carrying its credito_id). With `pagamento`, it is
// recorded first. One transaction. Gives the payment's credito_id, or 0.
qint64 GravaDespesas(const QList<LinhaDespesa>& linhas, qint64 conta_id, const Pagamento* pagamento);

}  // namespace quelvar
