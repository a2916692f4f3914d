#pragma once
// Schema upgrade steps run at every start, in this order. Each probes for its change;
// when it is present the step returns, otherwise it tells the user, applies the change
// and ends the program, so at most one step is applied per start.
//
// 376 to 518 skip their own failing statements and then name them in the closing
// message; from 540 on a failure stops the step, says that the upgrade was not finished,
// what failed and that the next start goes on from there, and ends the program. A step
// that also does what the later steps do writes the latest version itself, so a database
// needs a further start only where the closing message says so. Probe and apply run
// under a server lock per database, so two workstations starting together apply a step
// once.

#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

namespace db {
class Erro;
}

void Atualizacao376();
void Atualizacao384();
void Atualizacao436();
void Atualizacao454();
void Atualizacao468();
void Atualizacao518();
void Atualizacao540();
void Atualizacao545();
// From version 3: caixa_nova.estorna_caixa_id and its unique key, the mark of the first
// line written under it (configs_empresa.caixa_marco_id), the older reversing lines marked
// as reversals (in ranges of ids, each its own transaction), the indexes of
// IndicesDaVersao (one ALTER per table), the older cash-book reversals paired with the
// lines they reversed (PareiaEstornosAntigos); then the current version. Shows its
// progress (progressoAtualizacao).
void Atualizacao560();
// From version 4: the indexes of IndicesDaVersao that it has on other columns, rebuilt one
// ALTER per table, and the pairing; then the current version.
void Atualizacao570();
// From version 5: the pairing; then the current version.
void Atualizacao580();
// From version 6: the pairing again, which now pairs the reversals of each amount on its
// own, so the lines version 6 left ambiguous are decided again (nothing paired is undone);
// then the current version.
void Atualizacao590();
// From version 7: the pairing looked at again, and each title the older bank return
// settled linked to the totals its own application posted; then the current version.
void Atualizacao600();
// From version 8: the links of the older bank return made again by the sums, no longer by
// the two clocks, and the titles undone since through a link they do not confirm named;
// then the current version.
void Atualizacao610();
// From version 9: the links of the older bank return made again, each only where every
// history the rows fit agrees, and the titles undone since through a link they do not
// confirm named; then the current version.
void Atualizacao620();
// From version 10: the links of the older bank return made again by the order the return
// wrote its rows and totals, and the titles undone since named where the rule as it is now
// would have booked them back otherwise or refused them; then the current version.
void Atualizacao630();
// From version 11: the links of the older bank return made again, each linked title with
// its share of its file's late interest and discount as far as the totals prove it, and
// the titles undone since named where the rule as it is now would have booked them back
// otherwise or refused them; then the current version.
void Atualizacao640();
// From version 12: the links of the older bank return made again, with every doubt the rows
// show, the title's own account as a second witness, and an asked or reopened title's late
// interest as far as its files prove it; the titles undone since named where the rule as it
// is now would have booked them back otherwise or refused or asked them; then the current
// version.
void Atualizacao650();
// From version 13: the links of the older bank return made again, each row left unlinked
// with its late interest and discount as the link read them, and its files' rows found by
// the file; the titles undone since named where an asked title's late interest or discount
// was booked back that the files it could belong to do not say was posted; then the
// current version.
void Atualizacao660();
void Atualizacao670();
// From version 15: the draws the program chose on the older return totals kept on every
// total they could be on, the links again, then the current version.
void Atualizacao680();

// The schema version this program reads and writes.
inline constexpr int kVersaoBanco = 16;

// How long (seconds, by the workstation's clock) a step's ALTER goes on trying for a table
// another workstation holds: no try starts once this has passed since the first, however
// long each try took, and the step then says so rather than wait unseen. Tests shorten it.
inline int EsperaTravaAlteracao = 50;
// How long (seconds) each try of that ALTER waits. While it waits, every other write to the
// table queues behind it; so it gives up after this and tries again, and no write at another
// workstation waits longer than one try.
inline int EsperaPorTentativa = 2;

// What the pairing of the older cash-book reversals found. A reversal of the older cash
// book is a line described "ESTORNO", manual, naming no title, operation or payment; the
// line it reversed has the same account, history code and launch date, the opposite
// amount (to the cent) and a lower id, and is no reversal itself. The reversals of one
// such account, history, date and amount are taken in id order, and a line is taken as
// reversed once: a reversal with exactly one such line written before it and not yet
// taken names it (estorna_caixa_id) and the line is marked kEstornadoNoCaixa. A reversal
// with several such lines, or whose only lines another reversal already took (one line
// claimed by two), is left ambiguous: it keeps naming itself, and those lines are marked
// kEstornadoAmbiguo (a line the older cash book marked reversed keeps its mark), with the
// reversal that took them.
struct PareamentoEstornos {
    qint64 pareados = 0;        // reversals below the mark that name the line they reversed
    qint64 ambiguos = 0;        // reversals left naming themselves (more than one, or no line)
    qint64 linhasAmbiguas = 0;  // lines marked kEstornadoAmbiguo
};
// Pairs the reversals below the mark (read a range of ids at a time; then in groups, a few
// whole groups to a transaction, each transaction's locks and writes in a few statements; a
// run cut short is completed by the next, which pairs nothing twice), reporting parts
// `parte` (the search, after each range) and `parte` + 1 (the pairing, after each
// transaction); writes what it found to the activity log.
PareamentoEstornos PareiaEstornosAntigos(int parte, int partes);

// How far a long upgrade step is, for a window of the UI layer. Until one is installed,
// nothing is shown.
class ProgressoAtualizacao {
public:
    virtual ~ProgressoAtualizacao() = default;
    // Part `parte` of `partes` (from 1) is `oQue`; of it `feito` of `total` is done (a total
    // of 0: a part that cannot be counted, such as an ALTER).
    virtual void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) = 0;
    // A statement of the current part has run `segundos` so far and goes on; called a few
    // times a second while it runs on a connection of its own.
    virtual void decorrido(qint64 segundos) { (void)segundos; }
    // The current part's statement found its table held by another workstation and tries
    // again: try `tentativa` of at most `tentativas`.
    virtual void aguardando(int tentativa, int tentativas) {
        (void)tentativa;
        (void)tentativas;
    }
    // The step ended, done or not.
    virtual void fecha() = 0;
};
ProgressoAtualizacao& progressoAtualizacao();
// Installs p (not owned); nullptr restores the silent one.
void instalarProgressoAtualizacao(ProgressoAtualizacao* p);

// An index the current schema has, as the upgrade brings it to an older database.
struct IndiceEsperado {
    const char* tabela;
    const char* nome;
    const char* colunas;  // comma-separated, in order, no blanks
    bool unico = false;
};
// Every index 560 to 590 check and, when missing or on other columns, (re)create. A new
// index of the current schema goes here too.
const QList<IndiceEsperado>& IndicesDaVersao();

// The version stored in configs_empresa row 1; nullopt when there is no row (a database
// created at this version whose settings were never saved).
std::optional<qint64> VersaoDoBanco(const QString& strConn);
// The refusal when `versao` is not kVersaoBanco, saying what to do (older: start the new
// Zizuzedav, which upgrades it; newer: update this station); empty when it is (or unknown).
QString MensagemVersaoBanco(std::optional<qint64> versao);

// What a step from 540 on says when it fails: the upgrade was not finished, what it was
// doing (`parte`) failed and why, and the next start goes on from where it stopped; a lock
// wait asks first to close the workstations still running an older program.
QString MensagemFalhaAtualizacao(const QString& parte, const db::Erro& e);
// What the closing message adds when another step is still to be applied.
QString AvisoEtapaPendente();

// The steps in their order, as start-up calls them; each one that returns gets
// its trace line "Sub Main() " + its name.
// Then a database at another version than kVersaoBanco (a newer program upgraded it) ends
// the program before it writes anything.
void ExecutaAtualizacoes();

}  // namespace quelvar
