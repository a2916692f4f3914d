#pragma once
// The upgrade's link of each paid occurrence of the older bank return to the totals its
// application posted. The older return wrote one application's paid rows, each naming its
// title, in increasing `cnab` keys, then its totals in increasing ledger keys: the value
// (25) the sum of its titles' values, the late interest (13) of theirs above zero, the
// discount (17) of theirs, in the one account its window chose, dated on the latest
// payment. With one application at a time the rows split into consecutive runs, one per
// application's totals, in the totals' order: that split is the truth, and no clock can
// move it. What departs from it (two workstations' rows in between each other's, one held
// at a message box while others apply whole files, a stop after any row or between totals,
// the log purged or its keys given again, an amount edited since) either breaks the split,
// leaving rows or totals over, or coincides with it only where groups of equal sums could
// change places between runs written at the same time. So a row is linked where the split
// puts it in a run and nothing near that run shows doubt; the doubt stays local.
// The split and the decision are in ligacao_retorno.cpp, each check of doubt in
// ligacao_duvidas.cpp, the upgrade's reading of the ledger and writing of cnab_ligacoes in
// ligacao_retorno_atualizacao.cpp.
#include "lancamentos_antigos.h"

#include <QDate>
#include <QList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quelvar {

// What the link knows of one paid occurrence, in key order. Amounts in ten-thousandths,
// each rounded to the cent; a negative one is not known.
struct PagoDoRetorno {
    qint64 cnab_id = 0;
    qint64 digitacao_id = 0;
    QDate pago;            // the payment date; invalid: not known
    qint64 valor = -1;     // the title's value (column 4 of the file, as the remittance sent it)
    bool valorComFracao = false;  // the stored value had more than two decimals: the file's may differ by a cent
    qint64 mora = -1;      // its late interest above zero, 0 otherwise
    qint64 desconto = -1;  // its discount above zero, 0 otherwise
    // Keys are missing from the log right before it (rows purged): whatever they held is
    // left over there.
    bool lacunaAntes = false;
    // Its title was paid here before and reopened since (a reversal line naming it, the
    // older Estornar's or a returned cheque's): its application wrote this row after that
    // line, and its totals after it. The key of that line, 0 where not known.
    qint64 totaisDepoisDe = 0;
};
// One application's totals as the ledger holds them: consecutive return totals of one
// account and one date, the value first. Unsigned amounts in ten-thousandths; a line not
// there has key 0.
struct TotaisDeUmRetorno {
    qint64 conta_id = 0;
    QDate data;
    qint64 valor = 0, mora = 0, desconto = 0;
    qint64 caixaValor = 0, caixaMora = 0, caixaDesconto = 0;
    // A late-interest or discount line near it could be another's of the same account and
    // date (two applications writing their totals in between each other's): not linked.
    bool duvidosos = false;
};
// One return total line of the ledger below the mark (value 25, late interest 13, discount
// 17), as the ledger holds it.
struct LinhaDeTotal {
    qint64 caixa_id = 0, conta_id = 0;
    QDate data;
    qint64 valor = 0;  // ten-thousandths, as it moved the account
    int historico = 0;
};
// The lines, in key order, grouped into each application's totals: a value line opens them;
// a late-interest or discount line joins the totals of its own account and date opened just
// before (another application may have written in between). Where it could join more than
// one, or none, the totals around it are marked doubtful; no line is dropped.
QList<TotaisDeUmRetorno> AgrupaTotais(const std::vector<LinhaDeTotal>& linhas);
// Why a run of the split is in doubt: each the reason of one check, every one of which
// DecideLigacoes runs (every doubt a check finds counts).
enum class DuvidaDoTrecho : quint32 {
    Sobra = 1u << 0,            // rows or totals left over right beside it
    Inicio = 1u << 1,           // the log's start: totals before the first run that could hold the rows near
    Purga = 1u << 2,            // keys missing (rows purged) beside it, inside it, or runs near
    LinhaDeOutro = 1u << 3,     // a line of its totals could be another application's
    SobraPerto = 1u << 4,       // something left over near whose sums could be its own
    OutroTrecho = 1u << 5,      // another run of rows near makes its totals up
    Segura = 1u << 6,           // a hold across it: a start of a later run paid by the date of a run between
    SeguraAteOsSeus = 1u << 7,  // a hold to the held application's own totals, a later run's
    AoMesmoTempo = 1u << 8,     // two workstations writing at once near its boundary
    ParCurto = 1u << 9,         // two short files written fully alternating
    Edicao = 1u << 10,          // one edit could have shifted its boundary
    Cruzadas = 1u << 11,        // two holds crossed: a later start inside the start of one before
    EdicaoAdiante = 1u << 12,   // one edit beside a row left over before it (a hold, writing at once)
};
// Not linked: Ambigua where every file near it posted (it is one of theirs), SemTotais where
// it could also be an application's that stopped before its totals (rows left over near it,
// or boundaries that could lie elsewhere), unless it is worth more than the whole log's rows
// come to beyond the totals they make up: no such row can be left over.
struct LigacaoDoPago {
    LigacaoRetorno ligacao = LigacaoRetorno::SemTotais;
    qsizetype totais = -1;  // Ligada: which of the totals
    // Ligada: the run linked to those totals makes them up whole (every linked row is).
    bool inteira = false;
    // Not linked: every application's totals near its row that could hold it, in ledger order.
    QList<qsizetype> arquivos;
    // Not linked, its row in a run of the split: the checks that doubted that run
    // (DuvidaDoTrecho bits). 0 for a row left over.
    quint32 duvidas = 0;
    // SemTotais only for want of the whole log's sums: Ambigua where it is worth more than
    // the log's rows come to beyond their totals (SobraDoRegistro).
    bool adiada = false;
};

// How near is near, in runs of the split. A run is in doubt where rows or totals are left
// over right beside it or keys are missing there; where rows could have changed places with
// another run's as a history moves them: a hold moves a block (a start of the run of any
// length with the same value as a start of a run up to kAlcanceDaTroca runs on, an
// application held across three whole files having its rows that far from its totals; two
// holds crossed put the later-started one's rows inside such a start, beginning within its
// first kBorda rows); two workstations writing at once interleave near a boundary (a group of up to kGrupoDaBorda
// of its last kBorda rows with the value of such a group of the kBorda rows after its end,
// in the runs up to kAlcanceDaTroca on); two adjacent runs of up to kParCurto rows together
// could be written fully alternating (any group of one against any of the other); where
// another run of rows up to kAlcanceDosArquivos runs away makes its totals up; where keys
// are missing that far; where something is left over that far whose sums could be its own
// (totals of its value, or of a start or an end of it; rows near the run whose groups have
// the value of a group at its ends; a row one edit could have shifted there, every run
// between starting or ending with a row of its value; a row left over before it that the
// runs between could not hold, a row of it raised since by that row's value). Each is a
// check of its own (DuvidaDoTrecho). A row not linked could be any file's up to
// kAlcanceDosArquivos runs away.
inline constexpr int kAlcanceDaTroca = 4;
inline constexpr int kAlcanceDosArquivos = 4;
inline constexpr int kBorda = 7;
inline constexpr int kGrupoDaBorda = 4;
inline constexpr int kParCurto = 12;
// Where the split is lost, it is looked for again this far ahead (rows; totals), and then
// by the totals' values among as many totals: farther, a row is left over, never linked
// elsewhere. At the log's start the split begins at the first totals dated in the
// kDiasRetornoSemLigacao days from a payment of its first kLinhasDoInicio rows whose next
// totals are dated so too, however many come before (totals dated far ahead, a year typed
// wrong, hold back only the rows paid near their date; one dated onto their days among
// older ones, none); lost after keys missing (rows purged), it goes on the same way from
// the next rows and the totals it stands at.
inline constexpr int kReencontroLinhas = 100;
inline constexpr int kReencontroTotais = 16;
inline constexpr int kReencontroPorValor = 5000;
inline constexpr int kLinhasDoInicio = 64;

// What the split looks totals up by, made once for all the windows of one ledger.
struct IndiceDosTotais;

// The most the rows no totals hold (an application's that stopped before its totals, say)
// can come to, in any split, gathered over a whole log however many decisions it took:
// each total from the first run's to the last run's was made up by rows of the log, so the
// rest come to the rows' value less those totals (a cent more a line with a fraction). The
// totals before the first run or after the last are left out: they could be of rows the log
// no longer has or has not yet. Any value where rows are missing anywhere, where a value is
// not known, where totals are left over between runs (a title lowered since could have kept
// its file's run from closing, and lowered, it hides as much of what never posted), or
// where the totals went into several accounts (a row that is some file's is then that
// account's whatever file it is; with several, the files near it could all be another
// account's than its own).
class SobraDoRegistro {
public:
    // Every row of the log once, in key order.
    void junta(const PagoDoRetorno& p);
    // The runs ({first row, totals}) of a decision whose rows [.., ate) it hands over;
    // `doInicio`: its rows start the log.
    void divisao(const std::vector<std::pair<qsizetype, qsizetype>>& trechos, qsizetype ate, bool doInicio,
                 bool ultima);
    // Any value (kSemFim-like: the largest) where nothing bounds it.
    qint64 sobra(const QList<TotaisDeUmRetorno>& totais, bool lacunaNoFim) const;
    bool semLimite() const { return semLimite_; }

private:
    qint64 linhas_ = 0, folga_ = 0;
    bool semLimite_ = false;
    qsizetype primeiro_ = -1, ultimo_ = -1;
};

// The rule alone, one result per paid occurrence, in their order. `lacunaNoFim`: keys were
// given after the last row (rows purged at the end of the log). `aviso` is called now and
// then while it runs. `totaisDesde`: the split starts at those totals (the rows given start
// a run of them); `trechos`, where given, receives each run's first row and totals;
// `registroTermina` false: more rows follow these, and the totals past the last run are not
// all taken as left over, only the next few. `indice`: made from `totais`, or nullptr (made
// here). The log lost rows before its first one (titles settled by the return whose row is
// gone): the first row says keys are missing before it. `registroDesdeOInicio` false: rows
// came before these (a window's first rows dropped). `adiaSobra`: the caller gathers the
// whole log's sums (SobraDoRegistro); a row whose decision turns on them comes back
// SemTotais and `adiada`.
QList<LigacaoDoPago> DecideLigacoes(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais,
                                    bool lacunaNoFim = false, const std::function<void()>& aviso = {},
                                    qsizetype totaisDesde = 0,
                                    std::vector<std::pair<qsizetype, qsizetype>>* trechos = nullptr,
                                    bool registroTermina = true, const IndiceDosTotais* indice = nullptr,
                                    bool registroDesdeOInicio = true, bool adiaSobra = false);

// The same rule over a log of any length in a window of rows: rows are given one by one in
// key order; each is decided, and handed to `decidido` in that order, once the split has
// gone far enough past it that no row beyond could change it; a row whose decision turns on
// the whole log's sums (`adiada`) is handed at the end, when they are known. The window
// keeps the rows of a few runs before the first undecided one, for the doubt that looks
// back.
class LigacaoEmJanelas {
public:
    LigacaoEmJanelas(const QList<TotaisDeUmRetorno>& totais, qsizetype janela = 4096);
    ~LigacaoEmJanelas();
    std::function<void(const PagoDoRetorno&, const LigacaoDoPago&)> decidido;
    std::function<void()> aviso;
    void junta(const PagoDoRetorno& p);
    void termina(bool lacunaNoFim);
    qsizetype maiorJanela() const { return maior_; }
    // Rows the decisions so far went through, each row once per decision it took part in.
    qint64 linhasLidas() const { return lidas_; }

private:
    void decide(bool ultimo, bool lacunaNoFim);
    const QList<TotaisDeUmRetorno>& totais_;
    std::unique_ptr<const IndiceDosTotais> indice_;
    const qsizetype janela_;
    QList<PagoDoRetorno> linhas_;
    qsizetype decididas_ = 0;  // rows at the head of linhas_ already handed over, kept for context
    qsizetype totaisDesde_ = 0;
    bool cortada_ = false;  // rows dropped from the head: the window no longer holds the whole log
    bool umaConta_ = true;  // every total into one account
    SobraDoRegistro sobra_;
    QList<std::pair<PagoDoRetorno, LigacaoDoPago>> adiadas_;
    qsizetype proxima_ = 0;  // size of linhas_ at which to decide again
    qsizetype maior_ = 0;
    qint64 lidas_ = 0;
};

// A title paid here more than once was reopened before each later row: its n-th row (from
// the second) was written after its (n-1)-th reversal line below the mark (the older
// Estornar's or a returned cheque's, each naming it), and so were that row's totals.
// `linhas`: its paid rows' keys in order; `estornosAbaixo`: the keys of the reversal lines
// naming it below the mark, in order; `estornos`: those and this program's since;
// `quitadoPelaUltima`: its last row still settles it. The older undos reopened the row
// before posting, each committed alone: one that failed between left no line, and the later
// lines would bound a row too late. So the bounds are taken only where its reversal lines
// are as many as its rows less the one that still settles it. Per row bounded: its key and
// the line it was written after.
QList<std::pair<qint64, qint64>> LimitesDoPagoDeNovo(const QList<qint64>& linhas, const QList<qint64>& estornosAbaixo,
                                                     qsizetype estornos, bool quitadoPelaUltima);

struct LigacoesRetorno {
    qint64 ligadas = 0, ambiguas = 0, semTotais = 0;  // paid occurrences
    qint64 semArquivo = 0;  // of semTotais: no file near could hold it
    qint64 semRegistro = 0;  // titles settled by the return (kind 5) whose cnab_id names no row of theirs
};
// Reads the paid rows the older return wrote (those before the first this program's return
// wrote) and the return totals below the mark, decides, and stores in cnab_ligacoes (which
// the caller has made) one row per paid occurrence, each replaced, so a step cut short is
// run again whole; the files a row left unlinked could belong to in cnab_arquivos. Writes
// in batches, each its own transaction; with no paid occurrence, nothing is read.
LigacoesRetorno LigaRetornosAntigos(const AvancoAtualizacao& avanco = {});

}  // namespace quelvar
