#pragma once
// Lines written before the mark (MarcoDasLinhas), when a line did not say what it
// reversed, and the rules by which an undo reads them. They are never live and never
// guessed at: where a document's older lines show one settlement (or one close) plainly,
// its undo books that back once; any other shape is refused, naming the amounts per
// account. Titles and operations read the same facts: their lines below the mark, each
// with its `estornado` mark (set by the older cash book or by the upgrade's pairing), and
// the undos of such lines written since, which name themselves (estorna_caixa_id = caixa_id).
#include "lancamentos.h"
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace quelvar {

// What a document's older lines (and the undos of them) hold, by account.
struct LinhasAntigas {
    struct Conta {
        qint64 conta_id = 0;
        Moeda valor;     // settlement, repurchase and close (25, 1) with their reversals (28)
        Moeda mora;      // 13
        Moeda desconto;  // 17
        Moeda soma() const { return valor + mora + desconto; }
        bool vazia() const { return valor == Moeda{} && mora == Moeda{} && desconto == Moeda{}; }
    };
    QList<Conta> contas;            // every account the lines touched, by account, nets of zero too
    bool estornadaNoCaixa = false;  // one of them was reversed in the cash book (kEstornadoNoCaixa)
    bool ambigua = false;           // one of them the upgrade could not pair for certain (kEstornadoAmbiguo)
};

// The title's older lines, below `marco` (MarcoDasLinhas, read once by the action), only
// those after `depoisDe` when it is not 0. Call with the title's row locked.
LinhasAntigas LeLinhasAntigasDoTitulo(qint64 digitacao_id, qint64 marco, qint64 depoisDe = 0);

// How the older program settled the title, as its row says: its bank return and its
// repurchase left the row's account as it was, so only those are asked about.
enum class OrigemBaixaAntiga { Comum, RetornoBanco, Recompra };

// The locked row of a title settled before the mark.
struct RegistroBaixaAntiga {
    qint64 conta_id = 0;
    Moeda valor;
    Moeda mora;  // mora_valor
    Moeda desconto;
    QDate baixa;  // the settlement date
    OrigemBaixaAntiga origem = OrigemBaixaAntiga::Comum;
    // A late-interest line written since the mark stands for the row's mora_valor: the
    // older lines then hold no late interest of the row's.
    bool moraViva = false;
};

// A line from before the mark naming no document (the total of a settlement by hand, of a
// repurchase or of a bank return) that the cash book reversed there, or that the upgrade
// could not pair for certain.
struct ResumoAntigoEstornado {
    qint64 caixa_id = 0;
    qint64 conta_id = 0;
    QDate data;
    Moeda valor;  // as it moved the account
    bool ambiguo = false;
    qint64 estorno_caixa_id = 0;  // the line that reversed it, when paired
    Moeda estorno;
    int historico = kHistoricoBaixa;
};

// How the upgrade linked a paid occurrence of the older bank return (a `cnab` row) to the
// totals its application posted (cnab_totais.ligacao).
enum class LigacaoRetorno {
    Ligada = 0,       // the totals of its application, in one account
    SemData = 1,      // the row has no data_evento
    MesmoSegundo = 2, // another application in the same second: whose totals is not certain
    DuasContas = 3,   // its application's totals stand in two accounts
    SemTotais = 4,    // no return total after its application
};
// One total of a return, with its reversal as it stands.
struct TotalDoRetorno {
    qint64 caixa_id = 0;
    qint64 conta_id = 0;
    int historico = kHistoricoBaixa;
    QDate data;
    Moeda valor;  // as it moved the account (the value and late interest unsigned, the discount negative)
    int estornado = 0;
    qint64 estorno_caixa_id = 0;
    Moeda estorno;
};
// A title's own return totals, read through its row's cnab_id.
struct TotaisDoRetorno {
    LigacaoRetorno ligacao = LigacaoRetorno::SemTotais;
    qint64 conta_id = 0;
    QList<TotalDoRetorno> totais;
};
// Days after the payment date within which a total of another application could hold a
// title whose own totals are not known.
inline constexpr int kDiasRetornoSemLigacao = 31;

// Everything the rules for a title settled before the mark decide from, read under the
// title's lock.
struct FatosBaixaAntiga {
    bool doProgramaAntigo = false;  // the database has lines from before the mark
    RegistroBaixaAntiga registro;
    LinhasAntigas linhas;
    // Totals naming no title that could hold its settlement, reversed or ambiguous: for the
    // settlement by hand and the repurchase, the row's account on the settlement date; for
    // the bank return, in any account, the first return total of that account on or after
    // the payment date, where it is as large as the row's part of its kind.
    QList<ResumoAntigoEstornado> resumos;
    // The bank return: its own totals, when the upgrade linked them (then `resumos` is
    // searched only when they cannot hold the title).
    std::optional<TotaisDoRetorno> retorno;
    QMap<qint64, QString> nomesDasContas;  // every account the facts name
};
FatosBaixaAntiga LeFatosBaixaAntiga(qint64 digitacao_id, const RegistroBaixaAntiga& r, qint64 marco);

// What the older lines let an action do with a title settled before the mark.
enum class FimBaixaAntiga {
    Clara,      // one real account holds the settlement: `conta_id`, the parts in `partes`
    Pergunta,   // only the row names the account: `mensagem` asks whether it holds it
    Recusada,   // anything else: `mensagem` says why, with the amounts per account
};
struct ParteAntiga {
    int historico = kHistoricoBaixa;  // 25 value, 13 late interest, 17 discount
    Moeda lancado;                    // as the older lines moved the account
};
struct BaixaAntiga {
    FimBaixaAntiga fim = FimBaixaAntiga::Recusada;
    qint64 conta_id = 0;
    QList<ParteAntiga> partes;  // Clara: what is to be booked back there, zeros left out
    QString mensagem;
};
// What an action on a title settled before the mark means to do: book the settlement back,
// or post late interest beside it.
enum class AcaoBaixaAntiga { Estornar, Mora };

// The rules, a function of the facts alone:
//  - a line of the title reversed in the cash book, or left ambiguous: refused;
//  - one account holds a remainder: taken only when it is a real account (not 0) and the
//    remainder, positive, is what the settlement posts (value + late interest, less the
//    row's discount when the lines hold one, within one cent), else refused;
//  - the settlement by hand (or the repurchase) whose value went into a total naming no
//    title: the row's account holds only its discount pair and/or late interest naming
//    the title: the value from the row, the rest from the lines;
//  - more accounts hold something, or the lines name the title and net to zero: refused;
//  - no line names the title: the row's account, when it is a real one (else refused),
//    and the row's amounts (for the older settlement by hand, without its discount);
//    for a title settled by the older bank return or repurchase, only once the user says
//    that account holds the money.
// Wherever the value comes from the row, a reversed or ambiguous total of `resumos`
// refuses it, naming that total, its reversal and the amounts.
BaixaAntiga DecideBaixaAntiga(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao);

// One pair that books back what older lines hold in one account: an entradas row of
// `historico` and a caixa_nova line of −lancado, naming the title and the operation given,
// the line marked as a reversal naming itself (it reverses no single line). Both in one
// transaction (the caller's when there is one). Gives the entrada_id.
struct EstornoAntigo {
    qint64 digitacao_id = 0;  // 0: none
    qint64 operacao_id = 0;   // 0: none
    int historico = kHistoricoEstorno;
    qint64 conta_id = 0;
    Moeda lancado;
    QDate data;
    QString docto;
    QString observacoes;
    // The entry holds the unsigned amount (a title's pairs); else the line's signed one.
    bool entradaSemSinal = false;
    std::optional<TipoLinha> tipo;  // as EstornoDeLinha::tipo
};
qint64 EstornaLinhasAntigas(const EstornoAntigo& e);

// Undo of an operation closed before the mark: its old history-1 and 28 lines on
// account 1, with the earlier such undos, booked back by their net, as a history-28 pair
// naming itself a reversal.
enum class FimEstornoOperacaoAntiga {
    Feito,       // the net booked back (nothing written when it was zero already)
    Recusado,    // one of those lines is marked reversed (the cash book) or ambiguous: nothing written
};
struct EstornoOperacaoAntiga {
    FimEstornoOperacaoAntiga fim = FimEstornoOperacaoAntiga::Feito;
    Moeda liquido;      // the net of the old lines, as they moved account 1
    QString mensagem;   // Recusado: why, with the amounts
};
// Call with the operation's row locked, inside the caller's transaction; dated `data`;
// `marco` as the action read it.
EstornoOperacaoAntiga EstornaFechamentoAntigo(qint64 operacaoId, const QDate& data, const QString& observacoes,
                                              qint64 marco);

// Whether `caixa_id` is a live late-interest line (13) of a title whose own reversal is
// refused (settled by substitution, or partly repurchased): the cash book reverses that
// line, and nothing else of such a title. When it is, the title's row is locked here (as
// every writer of a title's lines locks it before them) and EstornaLinha then takes the
// amount off its mora_valor. Call inside the cash book's transaction; `marco` as the
// action read it.
bool TravaMoraDeTituloSemEstorno(qint64 caixa_id, qint64 marco);

}  // namespace quelvar

namespace quelvar {

// A title undone from its row since the mark (by an earlier release of this program, which
// did not yet see the older cash book's reversals) while a total naming no title that
// could hold its settlement had been reversed in that cash book: the settlement was then
// booked back twice, and only a typed line can mend it.
struct TituloEstornadoDuasVezes {
    qint64 digitacao_id = 0;
    QString docto;
    LinhasAntigas estornado;               // what its undo booked back, by account
    QList<ResumoAntigoEstornado> resumos;  // the reversed totals that could hold it
    QMap<qint64, QString> nomesDasContas;
};
// Finds them, from the undos written since the mark that book older lines back (they name
// themselves) and the totals the pairing marked reversed (kEstornadoNoCaixa): for the
// settlement by hand and the repurchase, a total of the account the undo booked back from,
// dated from the title's entry on, as large as the value booked back; for the bank return
// (the title's paid occurrences in `cnab`), the rule of the undo itself from each payment
// date. Reads only.
// `estornados`: the reversed totals naming no title below the mark (LigaRetornosAntigos);
// `avanco` is told how many titles were looked at.
using AvancoAtualizacao = std::function<void(qint64 feito, qint64 total)>;
QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                                         const AvancoAtualizacao& avanco = {});
// "título 12 (U-1): estornado da conta 2 (BANCO A): valor -R$ 1.000,00, ...; no livro
// caixa: lançamento 7 de 12/03/2026 na conta 2 (BANCO A), R$ 1.000,00, estornado pelo
// lançamento 9, -R$ 1.000,00".
QString DescreveTituloEstornadoDuasVezes(const TituloEstornadoDuasVezes& t);
// The upgrade's report of them: each written to the activity log, and the text for the
// closing message (empty when there is none).
QString AvisaTitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                        const AvancoAtualizacao& avanco = {});

// The upgrade's link of each paid occurrence of the older bank return to the totals its
// application posted: the first return totals (cnab 1, 25/13/17, naming no title, below
// the mark) written at or after its data_evento and before the next application's, stored
// in cnab_totais (which the caller has made; each row replaced, so a step cut short is
// run again whole). Reads the ledger and the cnab rows in ranges, writes in batches, each
// its own transaction.
struct LigacoesRetorno {
    qint64 ligadas = 0, semData = 0, mesmoSegundo = 0, duasContas = 0, semTotais = 0;
    qint64 semRegistro = 0;  // titles settled by the return (kind 5) with no cnab row
    // Every total naming no title below the mark reversed in the cash book (for the titles
    // booked back twice).
    QList<ResumoAntigoEstornado> estornados;
};
LigacoesRetorno LigaRetornosAntigos(const AvancoAtualizacao& avanco = {});

}  // namespace quelvar
