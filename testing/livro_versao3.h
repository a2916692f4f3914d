#pragma once
// A ledger as a version-3 database holds it: rows written statement by statement as the
// documented writers of that version write them (no transaction, no mark, `estornado`
// never set, the cash book's reversal a new "ESTORNO" pair that names nothing), so that
// the upgrade and the undos are tested against what a firm's database really holds.
// Every writer gives back the caixa_id of each line it wrote, in order.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar::teste::versao3 {

// The database taken back to version 3: no column naming what a line reverses, no mark,
// no index of the titles or of the marks on the cash lines, no links of the bank return.
void ComoVersao3(const QString& conn);

// One title of a settlement by hand: its discount accepted or declined at the question.
struct TituloNaBaixa {
    qint64 digitacao_id = 0;
    double valor = 0;
    double desconto = 0;  // the row's; posted only when `aceitaDesconto`
    bool aceitaDesconto = false;
    double mora = 0;  // late interest received in the window the settlement opens; 0: none
};
// The settlement by hand: per title its discount pair (17, manual, naming the title), its
// row, its late interest (13 naming the title); then one total (25, 'AUTO') naming none.
QList<qint64> BaixaAMao(const QString& conn, const QList<TituloNaBaixa>& titulos, qint64 conta, const QDate& data);

// The reversal from the title's row: 28 of the value, 13 of mora_valor, 17 of desconto,
// each naming the title, into the row's account; the row reopened.
QList<qint64> EstornoDoTitulo(const QString& conn, qint64 digitacao_id, const QDate& data);

// The repurchase: one line of 25 naming no title, the row settled (kind 3) into `conta`.
QList<qint64> Recompra(const QString& conn, qint64 digitacao_id, double valor, qint64 conta, const QDate& data);

// The returned cheque: 28 of the value naming the title, from the row's account; the row
// reopened into no account, returned.
QList<qint64> ChequeDevolvido(const QString& conn, qint64 digitacao_id, const QDate& data);

// Late interest received: 13 naming the title into `conta`, mora_valor on the row.
QList<qint64> MoraRecebida(const QString& conn, qint64 digitacao_id, double mora, qint64 conta, const QDate& data);

// One paid record of a bank return.
struct PagoNoRetorno {
    qint64 digitacao_id = 0;
    double valor = 0, mora = 0, desconto = 0;
    QDate pagamento;
};
// The clocks of one application of a bank return. The server's, pinned for the
// connection while the application writes (NOW(): data_computer); the applying
// workstation's, which writes data_evento from its own clock, `estacaoAdiante` seconds
// ahead of the pinned moment (negative: behind), or of this process's clock where none is.
struct Aplicacao {
    QDateTime servidor;  // invalid: the server's clock as it runs
    qint64 estacaoAdiante = 0;
};
// An application between its rows and its totals: what its window added up.
struct RetornoEmCurso {
    qint64 conta = 0;
    QDate data;  // the latest payment
    double valor = 0, mora = 0, desconto = 0;
};
// The occurrence text the return wrote on each paid row.
inline constexpr char kOcorrenciaPaga[] = "06 LIQUIDACAO";
// One paid row added to what its application's window adds up: the latest payment date,
// the values, the late interest and the discounts above zero.
void SomaNoRetorno(RetornoEmCurso& r, const PagoNoRetorno& p);
// One total the application posts, naming no title.
struct TotalDoRetorno {
    int historico = 0;
    double valor = 0;
    QString docto, descricao;
};
// The totals the application posts, in order: value (25), late interest (13), discount
// (17, negative), each only above zero.
QList<TotalDoRetorno> TotaisDoRetorno(const RetornoEmCurso& r);
// The bank return's first half: per row its `cnab` row (data_evento the workstation's
// moment, the payment date), its key copied into the row, the row settled (kind 5, its
// account untouched). An application stopped here posted nothing.
RetornoEmCurso RegistrosDoRetorno(const QString& conn, const QList<PagoNoRetorno>& pagos, qint64 conta,
                                  const Aplicacao& a = {});
// One row of that first half, added to what `r` (of its account) has added up so far: an
// application whose window waits at a message after a row, while another workstation
// writes its own. Gives the row's `cnab` key.
qint64 RegistroDoRetorno(const QString& conn, const PagoNoRetorno& pago, RetornoEmCurso& r, const Aplicacao& a = {});
// Its second half, at the server's `servidor` (invalid: as it runs): the totals of value
// (25), late interest (13) and discount (17, negative), each above zero, naming no title,
// dated on the latest payment date, `cnab` 1, data_computer the server's NOW(). An
// application stopped between its totals wrote only the first `quantos` of them; `desde`
// skips the first ones (written before, another application's written in between).
QList<qint64> LancaTotaisDoRetorno(const QString& conn, const RetornoEmCurso& r, const QDateTime& servidor = {},
                                   int quantos = 3, int desde = 0);
// Both halves at once. `momento`, when valid, pins the server's clock for the application;
// the workstation's runs `estacaoAdiante` seconds ahead of it.
QList<qint64> RetornoDoBanco(const QString& conn, const QList<PagoNoRetorno>& pagos, qint64 conta,
                             const QDateTime& momento = {}, qint64 estacaoAdiante = 0);
// The `cnab` table emptied as a log table may be, its keys given again from the first.
void EsvaziaCnab(const QString& conn);
// Its oldest rows purged, those of keys up to `ateChave` (0: all of them); the keys go on.
void ApagaCnab(const QString& conn, qint64 ateChave = 0);

// A user's edit of a settled title's row, each amount given: a plain update, no line.
struct EdicaoDoTitulo {
    std::optional<double> valor, mora, desconto;
};
void EditaTitulo(const QString& conn, qint64 digitacao_id, const EdicaoDoTitulo& e);

// The close of an operation: its net value (history 1) into account 1, naming it.
QList<qint64> Fechamento(const QString& conn, qint64 operacao_id, double liquido, const QDate& data);

// A payment of an operation: the creditos row, one entry of the amount (manual), two lines of its
// negative (the paying account, account 1), both naming the payment. Gives the lines;
// `credito` gets the payment's id.
QList<qint64> Pagamento(const QString& conn, qint64 operacao_id, double valor, qint64 conta, const QDate& data,
                        qint64* credito = nullptr);

// The operation's delete: when it is closed (as the summary window shows it), 28 of minus the net value into account 1 naming
// it, dated with the operation's date, and the adjustments booked back when not 0; then the
// titles, the operation and its worksheet deleted, every line left as it stood.
QList<qint64> ExclusaoDaOperacao(const QString& conn, qint64 operacao_id);

// The substitution's ledger: 25 of the substituted value naming nothing and with no cash
// line, then the difference as two opposite lines in account 1 (14 and 13 for an excess
// above zero, 17 and 14 for a shortfall), the entries in `conta`, dated by the server.
QList<qint64> Substituicao(const QString& conn, double substituido, double substitutos, qint64 conta);

// One line of an expense paid by cheque.
struct LinhaDespesa {
    int historico = 0;
    double valor = 0;
};
// An expense payment: the creditos row of no operation, its entry (manual), two lines of
// its negative (the paying account, account 1), then per expense line an entry in the
// paying account and a line in account 1 naming the payment. Gives every line.
QList<qint64> PagamentoDeDespesa(const QString& conn, double valor, qint64 conta, const QDate& data,
                                 const QList<LinhaDespesa>& despesas, qint64* credito = nullptr);

// A loan (117: received, positive) or its repayment or a distribution (negative): the
// creditos row, one entry, a line on `conta` and, when `segunda` is not 0, one on it.
QList<qint64> Emprestimo(const QString& conn, int historico, double valor, qint64 conta, qint64 segunda,
                         const QDate& data, qint64* credito = nullptr);

// A transfer: one entry (24, manual) in the receiving account, four lines: into `para`,
// out of `de`, into account 1, out of account 1.
QList<qint64> Transferencia(const QString& conn, double valor, qint64 de, qint64 para, const QDate& data,
                            const QString& observacao = QString());

// The cash book's Delete on a line: an "ESTORNO" pair (manual) of the same account,
// history code and launch date, the amount as the grid shows it turned round, naming
// nothing; the reversed line left as it was. Gives the new line.
qint64 EstornoNoCaixa(const QString& conn, qint64 caixa_id);
// That pair's amount for a line of `valor`: the grid's, to the cent, turned round.
double ValorDoEstornoNoCaixa(double valor);
inline constexpr char kDescricaoEstornoNoCaixa[] = "ESTORNO";

}  // namespace quelvar::teste::versao3
