#pragma once
// The cash book listing: the caixa_nova lines of a period with their posting's history
// code and category and their account, a running total, and the balance rows ("SD
// PARCIAL" before the lines of a current account, "SD DIA" after them, "SD ATUAL" last).
// Sums are exact (ten-thousandths); amounts are shown as money with two decimals.
#include "campos_lidos.h"
#include "lancamentos.h"
#include "numeros.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace quelvar {

struct FiltrosCaixa {
    QDate inicio;             // invalid: no lower bound
    QDate fim;                // invalid: no upper bound
    qint64 conta_id = 0;      // 0: every account ("Todas")
    qint64 historico_id = 0;  // 0: every code
    qint64 categoria_id = 0;  // 0: every category
    bool ignorarCaixaGeral = false;
    bool apenasDespesas = false;
};

struct ConsultaCaixa {
    QString sql;
    QVariantList valores;
};
ConsultaCaixa MontaConsultaCaixa(const FiltrosCaixa& f);

// Columns of the grid, from 0; reports read them by position.
enum ColunaCaixa {
    ccLancamento = 0,
    ccValor,
    ccEstorno,
    ccCategoria,
    ccHistorico,
    ccSomaParcial,
    ccOperacao,
    ccTitulo,
    ccConta,
    ccObservacoes,
    kColunasCaixa
};
const QStringList& CabecalhosCaixa();

inline const QString kSdParcial = QStringLiteral("SD PARCIAL");
inline const QString kSdDia = QStringLiteral("SD DIA");
inline const QString kSdAtual = QStringLiteral("SD ATUAL");

// Each grid row as it is made: kColunasCaixa cells (UTF-8, valid during the call) and the
// row's key (caixa_id; 0 for a balance row).
using RecebeLinhaCaixa = std::function<void(const CampoLido* celulas, qint64 chave)>;

struct ResumoCaixa {
    int lancamentos = 0;          // line rows
    Moeda total;                  // their sum ("SD DIA")
    std::optional<Moeda> saldoAnterior;  // "SD PARCIAL", when shown
};

// Runs the listing and hands over every row in order, balance rows included. Throws
// db::Erro.
ResumoCaixa ListaCaixa(const QString& strConn, const FiltrosCaixa& f, const RecebeLinhaCaixa& recebe);

// The sum of the account's lines dated before `data`, whatever their history.
Moeda SaldoAnteriorCaixa(const QString& strConn, qint64 conta_id, const QDate& data);

// An amount rounded to the cent, as the grid shows it.
Moeda ArredondaCentavos(Moeda m);

// ---- the cash book's own reversal (Delete on a line) ----

enum class ResultadoEstornoCaixa {
    Estornado,    // the line (with the rest of its payment or transfer) marked and its reversing pairs written
    JaEstornado,  // marked before (here or on another workstation): nothing written
    Recusado,     // a line this window does not reverse: nothing written, `mensagem` says why
                  // (a reversal: kMsgLinhaDeEstorno)
};
struct EstornoCaixa {
    ResultadoEstornoCaixa resultado = ResultadoEstornoCaixa::JaEstornado;
    qint64 entrada_id = 0;  // the reversing posting of the line pointed at
    QString mensagem;       // Recusado: why, and what undoes the line instead
    int linhas = 0;         // lines reversed: every live line of a payment or transfer, else one
};
inline const QString kMsgLancamentoSemDesfazer = QStringLiteral(
    "Este lançamento foi gerado pelo sistema sem documento que o desfaça e não pode ser estornado.");
// The refusals that name the line's document and where its undo is. The returned cheque
// is offered only for a cheque (digitacao.esp 1).
QString MensagemLancamentoDoTitulo(const QString& docto, bool cheque);
QString MensagemTituloSubstituido(const QString& docto);
QString MensagemTituloRecompradoParcial(const QString& docto);
QString MensagemLancamentoDaOperacao(qint64 operacao_id);

inline const QString kPerguntaEstornoLinha = QStringLiteral("Estornar este lançamento?");
// A document the upgrade left ambiguous (kEstornadoAmbiguo): refused, its lines named.
QString MensagemPagamentoIncerto(const QString& pagamento, const QString& linhas);
QString MensagemTransferenciaIncerta(const QString& transferencia, const QString& linhas);
QString MensagemLancamentoIncerto(const QString& linha);

// What Delete on `caixa_id` would do, decided as EstornaLinhaCaixa decides but without a
// lock, before anything is asked: either the question (for a payment or a transfer with
// other live lines, the document named and how many of its lines go with it; else
// "Estornar este lançamento?"), or why nothing is reversed, with no question.
struct AvaliacaoEstornoCaixa {
    bool estorna = false;  // true: ask `texto`; false: `texto` says why not
    QString texto;
};
AvaliacaoEstornoCaixa AvaliaEstornoCaixa(qint64 caixa_id);

// Reverses one line of the cash book, through the ledger's reversal, only when it has no
// undo of its own, deciding again under the locks what AvaliaEstornoCaixa decided. In this
// order: a reversing line is refused; a payment's line (an operation's payment, an
// expense cheque, a loan) is reversed with every other live line of its payment, the
// payment being one document (its operation, the payment and its lines locked in that
// order), unless the line is already reversed or a line of the payment is ambiguous
// (refused, naming them); a line already reversed is answered JaEstornado, whatever its
// document; a transfer's line is reversed with every other live line of its posting (its
// lines locked), the same way; an ambiguous line is refused; a title's line is refused,
// naming the title's own undo (or saying that a substituted or partly repurchased title's
// cannot be undone, save its late interest, which has no other undo then); an
// operation's line is refused, naming its reopening and deletion; a line typed in the
// cash book (expenses) is reversed; anything else is refused. Each pair is described
// "ESTORNO" and dated as its line. One transaction; nothing is written on a refusal. On
// quelvar::strConn. Throws db::Erro.
EstornoCaixa EstornaLinhaCaixa(qint64 caixa_id);

namespace detalhe {
// "yyyy-mm-dd" as "dd/mm/yyyy" into `saida` (10 bytes); other texts are given as read.
CampoLido DataTela(const CampoLido& c, char* saida);
// The money text of an amount ("R$ 1.234,56", "-R$ 0,50") into `saida` (at least 32
// bytes); gives its length. The same text as MostraMoeda.
int EscreveMoeda(char* saida, qint64 dezmilesimos);
// A DECIMAL as the server writes it ("-150.0000"), in ten-thousandths.
std::optional<qint64> LeDecimal(const char* dados, qsizetype tamanho);
}  // namespace detalhe

}  // namespace quelvar
