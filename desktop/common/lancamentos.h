#pragma once
// The ledger: the only writer of the cash book (entradas and its caixa_nova lines) and of
// the client adjustments ledger (acertos). Rows are never changed or deleted; undoing
// something is a reversing row. Also the sums by which the tests state what an
// operation's ledger rows must add up to.
//
// Everything runs on quelvar::strConn and joins the caller's transaction (db::Transacao);
// each writer opens its own when there is none. Throws db::Erro.
#include "banco.h"
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace quelvar {

using RegistraInstrucao = std::function<void(const QString& sql, const QVariantList& valores)>;

// History codes the program posts under on its own (rows of historico).
inline constexpr int kHistoricoMora = 13;
inline constexpr int kHistoricoDesconto = 17;
inline constexpr int kHistoricoBaixa = 25;  // settlement and repurchase
inline constexpr int kHistoricoEstorno = 28;

// The account into which closing an operation books the net value; postings of the
// title actions into it take the opposite sign.
inline constexpr qint64 kContaFechamento = 1;

// What a cash line stands for, and so the document it must name: a title's line its title,
// an operation's line its operation, a payment's line its payment (creditos); a line
// typed in the cash book or an expense names none.
enum class TipoLinha {
    Baixa,            // a title's: settlement and its reversal
    Mora,             // a title's: late interest
    Desconto,         // a title's: discount
    Recompra,         // a title's: repurchase
    Substituicao,     // a title's: settled by substitution
    ChequeDevolvido,  // a title's: returned cheque
    Operacao,         // an operation's: close, adjustment
    Pagamento,        // a payment's, of an operation or not
    Avulsa,           // typed, or an expense: no document
};

// A posting's natural amount as written to `conta_id`: turned round in account 1.
Moeda ComSinalDaConta(Moeda natural, qint64 conta_id);

// Runs inside every posting's transaction right after its entradas row is written,
// with the new key. Empty in the program; tests make a write fail there.
inline std::function<void(qint64 entradaId)> AoGravarEntrada;

// The postings of a substitution, into `conta_id`, dated by the server (vencimento and
// data_lanc CURDATE()), document "0", not manual: entry 25 of the substituted value
// `substituido`, with no cash line; then the difference to the replacements' total
// `substitutos`: an excess, or none, as entries 14 and 13 of it; a shortfall as 17 and
// 14. Each of these two entries has a cash line in account 1 when its amount is above
// zero, the first +, the second −, so the cash does not move. Joins the caller's
// transaction.
void LancaSubstituicao(Moeda substituido, Moeda substitutos, qint64 conta_id, const RegistraInstrucao& registra = {});

// One entradas row of account 1 for an operation and its caixa_nova line.
void LancaNoCaixa(int historico, qint64 operacaoId, Moeda valor, const QDate& data, const QString& observacoes,
                  const RegistraInstrucao& registra = {});

// One acertos row dated now (data_comp NOW()); operacaoId 0 leaves the row without one.
// The client's adjustments are locked first (BloqueiaAcertosCliente).
void LancaAcerto(qint64 cliId, Moeda valor, const QDate& data, qint64 operacaoId, const QString& observacoes,
                 int historico, const RegistraInstrucao& registra = {});

// A row typed in the client's adjustments window: no operation of its own.
struct NovoAcerto {
    Moeda valor;
    qint64 historico_id = 0;
    QString observacoes;
};

// Stores the typed rows for the client, posted on the server's date (CURDATE()), with the
// client's adjustments locked, all in one transaction; gives their new ids in order.
// Nothing is stored when any row fails.
QList<qint64> LancaAcertosDigitados(qint64 cliId, const QList<NovoAcerto>& novos);

// Locks the client's row until the transaction ends: every writer of the client's
// adjustments takes this lock first, so that one that decides from the balance sees it
// stay as read. Call inside a transaction.
void BloqueiaAcertosCliente(qint64 cliId);

// The client's adjustments balance (SUM of acertos.valor). With `bloqueia`, inside a
// transaction: the client's lock taken and the rows read as committed, locked.
Moeda SaldoAcertosCliente(qint64 cliId, bool bloqueia = false);

// What an operation's own ledger rows hold now.
struct LancadoNaOperacao {
    Moeda liquido;  // account 1, histories 1 (close) and 28 (reversal)
    struct Acerto {
        qint64 cliId = 0;
        Moeda valor;
    };
    QList<Acerto> acertos;  // acertos rows with its operacao_id, by client; zero sums left out
};
// Call after locking the operation's row (SELECT ... FOR UPDATE) as the first statement
// of the transaction: every writer of these rows holds that lock, and the rows are read
// as they were committed when it was granted.
LancadoNaOperacao LeLancadoNaOperacao(qint64 operacaoId);

// A payment of an operation (its creditos row) of which some cash line is not reversed.
struct PagamentoDaOperacao {
    qint64 credito_id = 0;
    Moeda valor;
    QDate data;          // data_de
    QString numero_doc;  // without the stored trailing blank
    QString favorecido;
};
// The operation's payments that stand (SqlPagamentoDePe: one of its lines not reversed, or
// left ambiguous by the upgrade), in the order they were made.
// Call with the operation's row locked, as LeLancadoNaOperacao: every payment of the
// operation takes that lock first.
QList<PagamentoDaOperacao> PagamentosNaoEstornados(qint64 operacaoId);
// "Nº 123 de 02/03/2026, R$ 100,00, FULANO": one line naming a payment.
QString DescrevePagamento(const PagamentoDaOperacao& p);

// Books back what the operation's close posted, dated `data`: its live close line
// (history 1, account 1) reversed through EstornaLinha, a history-28 line naming it with
// `observacoes`; the lines of a close from before the mark by EstornaFechamentoAntigo
// (lancamentos_antigos.h);
// and per client an acertos row (history 15) of the opposite sign of what LeLancadoNaOperacao
// finds, whose observation is `textoAcerto` followed by the operation number. The close's
// 13/15 pair nets to zero and stays. Afterwards the operation's own rows sum to zero.
// Empty when done; else why nothing was written (an old close line reversed in the cash
// book): the caller rolls back. Call with the operation's row locked.
QString EstornaOperacao(qint64 operacaoId, const QDate& data, const QString& observacoes, const QString& textoAcerto);

// A repurchase, total or partial: history 25, the entry unsigned with the title's due date
// and document, the line +amount (− in account 1) with no observation. Entry and line name
// the title, so that its reversal finds what was paid (refused without one). Gives the
// new entrada_id.
qint64 LancaRecompra(qint64 digitacao_id, Moeda quantia, const QDate& vencimento, const QString& docto,
                     qint64 conta_id, const QDate& dataRecompra, const RegistraInstrucao& registra = {});

// ---- reversing one line ----

inline const QString kMsgJaEstornado = QStringLiteral("Este lançamento já foi estornado.");
inline const QString kMsgLinhaDeEstorno = QStringLiteral("Este lançamento é um estorno e não pode ser estornado.");
inline const QString kMsgLinhaInexistente = QStringLiteral("Lançamento não encontrado: nada foi estornado.");

// Why EstornaLinha wrote nothing. The caller's transaction is rolled back by the throw.
enum class MotivoLinhaNaoEstornada {
    Inexistente,  // no such line (or no posting of its own)
    Estorno,      // the line is itself a reversal: never reversed
    JaEstornada,  // marked reversed before, here or on another workstation
};
class LinhaNaoEstornada : public db::Erro {
public:
    LinhaNaoEstornada(MotivoLinhaNaoEstornada motivo, qint64 caixa_id);
    MotivoLinhaNaoEstornada motivo() const { return motivo_; }
    qint64 caixa_id() const { return caixa_id_; }

private:
    MotivoLinhaNaoEstornada motivo_;
    qint64 caixa_id_;
};

// What the reversing pair carries beyond what EstornaLinha copies from the line.
struct EstornoDeLinha {
    QDate data;           // data_lanc of the pair; invalid: the reversed line's own
    QString observacoes;  // of the reversing line
    QString docto;        // of the entry
    QString descricao;    // of the entry
    bool manual = false;  // entradas.manual
    QDate vencimento;     // of the entry; invalid: NULL
    // The entry holds the unsigned amount (as a title's pairs do); otherwise the
    // reversing line's signed amount.
    bool entradaSemSinal = false;
    // The reversing line's kind (a returned cheque's); none: the kind of the document the
    // line names. A kind whose document the line does not name is refused (LinhaSemDocumento).
    std::optional<TipoLinha> tipo;
};

// The history a line's reversal is posted under: 28 for a value or close line (histories
// 25 and 1); the line's own for late interest (13), discount (17) and every other line.
// EstornaLinha keeps the line's own for a line typed in the cash book (its entry manual,
// naming no title and no operation), whatever its code.
int HistoricoDoEstorno(int historicoDaLinha);

struct LinhaEstornada {
    qint64 entrada_id = 0;
    qint64 caixa_id = 0;  // the reversing line
};

// Reverses one caixa_nova line, joining the caller's transaction (its own when there is
// none): marks the line reversed (estornado = 1) under the condition that it is neither
// reversed nor a reversal (exactly one row, else LinhaNaoEstornada is thrown and the
// whole action rolls back), then writes one entradas row and the opposite line in the
// same account, under HistoricoDoEstorno, with the line's digitacao_id, operacao_id and
// credito_id (the entry gets the first two), naming the line in estorna_caixa_id; the
// unique key on that column refuses a second reversal of the line. The amount is read
// from the locked line, never from the caller. A title's late-interest line takes its
// amount off the title's mora_valor: call with the title's row locked. Throws db::Erro.
LinhaEstornada EstornaLinha(qint64 caixa_id, const EstornoDeLinha& e = {}, const RegistraInstrucao& registra = {});

// caixa_nova.estornado of a line written before the mark: 0 as written; kEstornadoNoCaixa
// when the cash book reversed it there (the older cash book marked it, or the upgrade
// paired it with the "ESTORNO" line that reversed it); kEstornadoAmbiguo when the upgrade
// could not tell for certain which line an "ESTORNO" line reversed: neither live nor
// reversed, and every document such a line touches is refused, never guessed. Lines from
// the mark on are only ever marked kEstornadoNoCaixa (EstornaLinha).
inline constexpr int kEstornadoNoCaixa = 1;
inline constexpr int kEstornadoAmbiguo = 2;

// The first line written knowing what it reverses (configs_empresa.caixa_marco_id; 0 on
// a database created at this version). Lines below it are never live.
qint64 MarcoDasLinhas();

// A line that still stands for its document: from the mark on, not reversed, not a
// reversal.
struct LinhaViva {
    qint64 caixa_id = 0;
    qint64 conta_id = 0;
    int historico = 0;  // of its posting
    Moeda valor;        // as it moved the account
};
// The title's live lines of the given histories (settlement and repurchase 25, late
// interest 13, discount 17), by caixa_id, with the mark as the action read it once
// (MarcoDasLinhas). Call with the title's row locked.
QList<LinhaViva> LinhasVivasDoTitulo(qint64 digitacao_id, const QList<int>& historicos, qint64 marco);
// The operation's live lines of the given histories (the close, 1), by caixa_id, with the
// mark as the action read it. Call with the operation's row locked.
QList<LinhaViva> LinhasVivasDaOperacao(qint64 operacao_id, const QList<int>& historicos, qint64 marco);

// ---- the cash book ----

// History code of a transfer between accounts.
inline constexpr int kHistoricoTransferencia = 24;

// A DECIMAL column as the server writes it ("-150.0000"), read exactly; nullopt for NULL
// or a text that is no number.
std::optional<Moeda> MoedaDoBanco(const QVariant& valor);

// The cash book's own reversal, which reverses only the lines that have no undo of their
// own, is the treasury's (livro_caixa.h), through EstornaLinha.

// A transfer between accounts: one entradas row of history 24 on the receiving account,
// then four lines: +V on `para`, -V on `de`, +V and -V on account 1. Account 0 (no
// account) is accepted on either side. One transaction; gives the entrada_id.
struct TransferenciaContas {
    Moeda valor;
    QDate data;
    qint64 de = 0;
    qint64 para = 0;
    QString observacoes;
};
qint64 LancaTransferencia(const TransferenciaContas& t, const RegistraInstrucao& registra = {});

// ---- sums the invariants are stated in ----

// Every entradas row of the operation on account 1, whatever its history.
Moeda SomaEntradasOperacao(qint64 operacaoId);
// Every caixa_nova line of the operation on account 1.
Moeda SomaCaixaOperacao(qint64 operacaoId);
// Every acertos row of the operation.
Moeda SomaAcertosOperacao(qint64 operacaoId);

// ---- postings handed to the ledger as typed rows ----

// An entradas row. Ids and texts not given are written NULL, as the columns' default.
struct NovaEntrada {
    int historico_id = 0;
    Moeda valor;
    qint64 conta_id = 0;
    QDate data;  // data_lanc
    std::optional<qint64> digitacao_id, operacao_id;
    bool manual = false;
    bool cnab = false;  // posted by the bank return
    QDate vencimento;   // invalid: NULL
    std::optional<QString> docto, descricao;
};

// A caixa_nova line under it, dated and stamped (data_computer NOW()) as it is written.
struct NovaLinha {
    TipoLinha tipo = TipoLinha::Avulsa;
    qint64 conta_id = 0;
    Moeda valor;  // as it moves the account
    QDate data;   // data_lanc
    std::optional<qint64> digitacao_id, operacao_id, credito_id;
    std::optional<QString> observacoes;
};

// A title's line: its kind, the title, the amount as it moves the account.
NovaLinha LinhaDoTitulo(TipoLinha tipo, qint64 digitacao_id, Moeda valor, qint64 conta_id, const QDate& data,
                        const std::optional<QString>& observacoes = std::nullopt);

inline const QString kMsgLinhaSemTitulo =
    QStringLiteral("Lançamento de título sem o título: nada foi gravado.");
inline const QString kMsgLinhaSemOperacao =
    QStringLiteral("Lançamento de operação sem a operação: nada foi gravado.");
inline const QString kMsgLinhaSemPagamento =
    QStringLiteral("Lançamento de pagamento sem o pagamento: nada foi gravado.");

// A line that does not name the document its kind needs: thrown before anything is written.
class LinhaSemDocumento : public db::Erro {
public:
    explicit LinhaSemDocumento(TipoLinha tipo);
    TipoLinha tipo() const { return tipo_; }

private:
    TipoLinha tipo_;
};

// Writes the entry, then its lines 999 to a statement (db::EmLotes), in order, in
// one transaction (the caller's when there is one). Refuses (LinhaSemDocumento) a line
// whose kind needs a document it does not name, before writing anything. `registra` gets
// the entry's INSERT and then each line as its one-line INSERT, with their values, once
// written. Gives the new entrada_id.
qint64 GravaLancamento(const NovaEntrada& entrada, const QList<NovaLinha>& linhas,
                       const RegistraInstrucao& registra = {});

}  // namespace quelvar
