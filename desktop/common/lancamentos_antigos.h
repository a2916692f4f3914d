#pragma once
// Lines written before the mark (MarcoDasLinhas), when a line did not say what it
// reversed, and the rules by which an undo reads them. They are never live and never
// guessed at: where a document's older lines show one settlement (or one close) plainly,
// its undo books that back once; any other shape is refused, naming the amounts per
// account. Titles and operations read the same facts: their lines below the mark, each
// with its `estornado` mark (set by the older cash book or by the upgrade's pairing), and
// the undos of such lines written since, which name themselves (estorna_caixa_id = caixa_id).
#include "atribuicao_devolvidos.h"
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
    // One of them is the older returned cheque's in the general cash: it booked its line
    // negative whatever the account, which there is a settlement's sign.
    bool chequeNoCaixaGeral = false;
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
    bool doRetorno = false;  // a bank return's total (its entry's cnab 1)
    QString docto;           // its entry's: "AUTO" for a settlement by hand, the title's for a repurchase
};

// How the upgrade linked a paid occurrence of the older bank return (a `cnab` row) to the
// totals its application posted (cnab_ligacoes.ligacao). No clock decides it: the
// workstation wrote data_evento, the server data_computer, hours apart at worst.
enum class LigacaoRetorno {
    // Every history the older return allows and the rows fit puts it in the same
    // application's totals (see DecideLigacoes).
    Ligada = 0,
    Ambigua = 1,    // one history puts it in some totals, another in other totals near it
    // No totals hold it for certain, and it could be an application's that stopped before its
    // postings (rows left over near it); the files near it are kept all the same.
    SemTotais = 2,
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
    qint64 arquivo = 0;  // the first line of the file's totals: the file it belongs to
};
// A title's own return totals, read through its row's cnab_id, when that `cnab` row is
// the title's.
struct TotaisDoRetorno {
    LigacaoRetorno ligacao = LigacaoRetorno::SemTotais;
    qint64 conta_id = 0;
    QList<TotalDoRetorno> totais;
    // Linked: its share of the late-interest and discount totals, as the link proved it
    // (cnab_ligacoes.partes) or, not proven, the most those totals hold of it.
    int partes = 0;
    Moeda moraParte, descontoParte;
};
// How far apart the payment dates of one return file lie: a title whose own totals are not
// known is refused when a return total dated from its payment to this many days after it,
// in any account, reversed or left ambiguous in the cash book, could hold it. A file
// reports what the bank credited since the one before, days and not months; past the span,
// such a total of the row's own account is named in the question.
inline constexpr int kDiasRetornoSemLigacao = 31;

// Everything the rules for a title settled before the mark decide from, read under the
// title's lock.
struct FatosBaixaAntiga {
    bool doProgramaAntigo = false;  // the database has lines from before the mark
    RegistroBaixaAntiga registro;
    LinhasAntigas linhas;
    // Totals naming no title that could hold its settlement, reversed or ambiguous: for the
    // settlement by hand and the repurchase, the row's account on the settlement date; for
    // the bank return, a return total in any account dated from the payment date to
    // kDiasRetornoSemLigacao days after it, as large as the row's part of its kind, that the
    // upgrade did not link to other titles; for a row the link left among files only
    // (LigacaoRetorno::Ambigua), only those of its files.
    QList<ResumoAntigoEstornado> resumos;
    // The bank return: such totals of the row's account dated past that span, named in the
    // question.
    QList<ResumoAntigoEstornado> alemDoPrazo;
    // The bank return: its own totals, when the upgrade linked them (then `resumos` is
    // searched only when they cannot hold the title).
    std::optional<TotaisDoRetorno> retorno;
    // The bank return, its row left unlinked: the totals of each file that row could belong
    // to (of the row's kinds of part), as the cash book stands.
    QList<TotalDoRetorno> arquivos;
    // Of those, the files left out: posted before its title was last reopened, or whose value
    // total the rows that are theirs make up with no place for it (see `arquivos` for the rest).
    QList<TotalDoRetorno> semLugar;
    // Per value total of the files it could be (`arquivos` and `semLugar`), what the other rows
    // proven that file's own, still standing, will draw on it (ten-thousandths): no draw of
    // another title takes it.
    QMap<qint64, qint64> reservas;
    // The bank return asked about: per late-interest or discount total of `arquivos`, the
    // shares of it the other rows linked to it prove; none where one of them proves none.
    QMap<qint64, std::optional<Moeda>> partesDosOutros;
    // The bank return asked about: per file of `arquivos` (its `arquivo`), the late interest
    // and discount of the other rows left unlinked that could be its, as the link read them
    // (ten-thousandths); none where one of them is not known.
    struct PartesDosCandidatos {
        std::optional<QList<qint64>> mora = QList<qint64>{}, desconto = QList<qint64>{};
    };
    QMap<qint64, PartesDosCandidatos> candidatos;
    // The bank return, linked with a share not proven: the other titles of its file whose
    // parts are not known (reopened with nothing read of them, or late interest received since),
    // "12 (U-1)", by id.
    QStringList partesDesconhecidas;
    QMap<qint64, QString> nomesDasContas;  // every account the facts name
    // The bank return: the row's account was set after its settlement (`data_tr` later), as
    // the older transfer of titles to an account does: it says nothing of where the money
    // went, as a row naming no account.
    bool contaDepoisDaBaixa = false;
    // The bank return: per total of `retorno` and `arquivos`, what the undos since the upgrade
    // drew on it (cnab_devolvidos), read under the totals' lock, and by which titles,
    // "12 (U-1)".
    struct Devolvido {
        Moeda valor;
        QStringList titulos;
        QStringList antigos;  // of those, the ones whose draw is the older program's own reversal
    };
    QMap<qint64, Devolvido> devolvidos;
    // Those totals and every other the draws the program chose reach from them (locked with
    // them): what each still holds beside the draws fixed on it (a cent of slack), and the
    // draws that may stand on any of theirs (AtribuiDevolvidos).
    QMap<qint64, qint64> folga;
    QList<TiradaMovel> moveis;
    // Those totals, in ascending key, as their sums were locked: the booking attributes the
    // draws again over these alone, so that it locks nothing the decision did not.
    QList<qint64> travados;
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
    qint64 total = 0;                 // the older return total it draws from; 0: none
    QList<qint64> possiveis;          // or, a draw the program chose: every total it could be on
};
// Why the decision ended as it did: one name a case.
enum class MotivoBaixaAntiga {
    // The title's own lines.
    LinhaAmbigua,                // one has a reversal the upgrade could not pair for certain
    LinhaEstornada,              // one was reversed in the cash book
    ChequeNoCaixaGeral,          // the older returned cheque's line stands among them
    LinhasEmVariasContas,        // more accounts hold something
    LinhasSemSaldo,              // they name the title and net to zero
    LinhasNaoSomamABaixa,        // one account holds what the settlement does not post
    LinhasDoTitulo,              // Clara: one account's lines hold the settlement
    ValorDoRegistroComAsLinhas,  // Clara: the value from the row, its discount pair and late interest from the lines
    // A total that could hold it, reversed or ambiguous in the cash book.
    TotalSemTituloEstornado,          // a total naming no title (`resumos`)
    TotalDoArquivoEstornado,          // linked: its own file's
    TotalDeArquivoPossivelEstornado,  // not linked: one of a file its row could be
    // Linked.
    ParteNaoProvada,            // its share of its file's late interest or discount is not proven
    ArquivoJaDevolveu,          // its file would give back more than it posted
    Ligado,                     // Clara: its file's totals
    LigadoContaDaRemessaOutra,  // Pergunta: its row names another account than its file's
    // Not linked: the files its row could be.
    NenhumArquivo,            // no return total near its row can hold it
    SemLugarNosArquivos,      // every file near it is made up by rows that are its own, or came before it
    QualArquivo,              // Pergunta: files of several accounts, one to pick
    ArquivosDeVariasContas,   // files of several accounts, too many or doubted to ask about
    EntreRegistrosSemTotais,  // among rows no file posted
    // The row.
    SemConta,              // it names no account
    SemRegistroDoRetorno,  // settled by the return, its row gone from the log
    ParteIncerta,          // some of its files hold its late interest or discount, others not
    ValorDoRegistro,       // Clara: a settlement with no older program to doubt, the row's amounts
    // The draws as a matching.
    EscolhidoJaDevolveu,  // the file picked has given back what it posted
    NemJuntosCabem,       // no attribution of every draw keeps its files within what they posted
    ArquivoEscolhido,     // Clara: the file picked
    PerguntaDaConta,      // Pergunta: the bank return, whether the account holds it
    PerguntaDaRecompra,   // Pergunta: the repurchase, whether the account holds it
};
struct BaixaAntiga {
    FimBaixaAntiga fim = FimBaixaAntiga::Recusada;
    MotivoBaixaAntiga motivo = MotivoBaixaAntiga::SemConta;
    qint64 conta_id = 0;
    QList<ParteAntiga> partes;  // Clara: what is to be booked back there, zeros left out
    QString mensagem;
    // Pergunta that asks which file the title was paid in: those files, each by its first
    // line, numbered from 1 as `mensagem` lists them. Answered only by one of them (or none).
    QList<qint64> arquivos;
    // The totals the facts locked (FatosBaixaAntiga::travados), for the booking.
    QList<qint64> travados;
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
// refuses it, naming that total, its reversal and the amounts. The title's own account is a
// second witness for the bank return: linked, it is asked where its row names an account (not
// 0) other than its file's; not linked, with files of several accounts, it is asked about its
// row's account where some of them went there and nothing else refuses it.
// Where its files went into several accounts, the user picks one of them, or none: every
// one of them is listed, in every account, with what it still holds, and the account its
// row names is named as the one the remittance sent it from. `arquivo` is the file picked
// (its first line): the title is then decided as that file's alone.
BaixaAntiga DecideBaixaAntiga(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, qint64 arquivo = 0);

// A question's answer as the action is given it back (`confirmado`): the question itself for
// a Yes; for one that asks for a file, the question, a line break and the number typed.
QString EscolhaDeArquivo(const QString& pergunta, const QString& numero);
// Whether the question asks for a file (by its number) rather than Yes or No.
bool PerguntaDeArquivo(const QString& pergunta);
// The file a typed number names among `arquivos` listed (from 1), as an index from 0; none
// for anything else (0, past the last, not a number).
std::optional<qsizetype> ArquivoDigitado(const QString& numero, qsizetype arquivos);
// The first line of a question asked again because the number typed was no file's.
extern const QString kNumeroDeNenhumArquivo;
// DecideBaixaAntiga with the answer given: a file picked by its number in the question it
// answers decides the title as that file's; a number that is no file's asks again, saying
// so first (kNumeroDeNenhumArquivo); anything else decides as it was asked. The
// caller goes on only from Clara, or from Pergunta whose `mensagem` is `confirmado` and that
// asks for no file.
BaixaAntiga DecideBaixaAntigaRespondida(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, const QString& confirmado);
// Whether the action may go on from `b` with `confirmado`.
bool BaixaAntigaConfirmada(const BaixaAntiga& b, const QString& confirmado);
// What a window asks, through the prompter: Yes or No; for a question that asks for a file,
// its number in an input box (empty or Cancel: none). Nothing for No or none; else what to
// give the action back as `confirmado`.
std::optional<QString> RespondePerguntaAntiga(const QString& pergunta);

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
    // The older return total it draws from (0: none): the draw is recorded against it
    // (cnab_devolvidos), its amount unsigned.
    qint64 totalAntigo = 0;
    // Or the totals it could be on (ParteAntiga::possiveis): the draws of those totals are
    // attributed again with it.
    QList<qint64> totaisPossiveis;
    // The totals the decision locked (BaixaAntiga::travados): the draws are attributed again
    // among these alone, a draw that reaches past them (the cap of a set) left where it
    // stands there. Empty for a caller with no decision behind it: the totals the draw
    // reaches are read.
    QList<qint64> totaisTravados;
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
// did not yet see the older cash book's reversals, or which linked it to its return file by
// the clocks) while a total naming no title that could hold its settlement had been
// reversed in that cash book, or through a link to a file's totals that the sums do not
// confirm: the settlement may have been booked back twice, or from an account that never
// held it, and only a typed line can mend it.
struct TituloEstornadoDuasVezes {
    qint64 digitacao_id = 0;
    QString docto;
    LinhasAntigas estornado;               // what its undo booked back, by account
    QList<ResumoAntigoEstornado> resumos;  // the reversed totals that could hold it
    // The totals an earlier link gave it, where the sums link it otherwise or not at all.
    QList<ResumoAntigoEstornado> ligacaoNaoConfirmada;
    QString comoLigado;  // how that earlier link was made: "pela data e hora", "pela versão anterior"
    // Late interest or a discount its undo booked that the rule as it is now would not book
    // so: "estornado com mora de R$ 20,00, e a sua parte no total de mora do seu arquivo é R$ 10,00".
    QStringList partesNaoConfirmadas;
    // Undone through its link with no question from the file's account while its row names
    // another (the account the remittance sent it from): "e o título é da conta 2 (BANCO A)...".
    QString outraConta;
    QMap<qint64, QString> nomesDasContas;
};
// Finds them, from the undos written since the mark that book older lines back (they name
// themselves) and the totals the pairing marked reversed (kEstornadoNoCaixa). For the bank
// return (the title's paid occurrences in `cnab`): linked by the sums, its own totals that
// were reversed; not linked, the rule of the undo itself from each payment date (in the
// account it was booked back from past the span); and a link of `anteriores` (cnab_id ->
// the totals an earlier release linked it to) that the sums do not confirm. For the
// settlement by hand, a total of the account the undo booked back from, dated from the
// title's entry on, as large as the value booked back, on a day whose totals by hand are
// not all held by titles still settled there; for the repurchase, its total (it names the
// title). Reads only.
// `estornados`: TotaisAntigosEstornados(); `avanco` is told how many titles were looked at.
using AvancoAtualizacao = std::function<void(qint64 feito, qint64 total)>;
// `comoLigadas` says how `anteriores` were made, in the description; `perguntavaPelaConta`,
// that the earlier release already asked where a linked title's row names another account
// than its file's (so none of its undos went from the file's account with no question).
QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                                         const QMap<qint64, TotaisDoRetorno>& anteriores = {},
                                                         const AvancoAtualizacao& avanco = {},
                                                         const QString& comoLigadas = QStringLiteral("pela data e hora"),
                                                         bool perguntavaPelaConta = false);
// "título 12 (U-1): estornado da conta 2 (BANCO A): valor -R$ 1.000,00, ...; no livro
// caixa: lançamento 7 de 12/03/2026 na conta 2 (BANCO A), R$ 1.000,00, estornado pelo
// lançamento 9, -R$ 1.000,00".
QString DescreveTituloEstornadoDuasVezes(const TituloEstornadoDuasVezes& t);
// What happened to it, heading its line in the activity log: "baixa estornada duas vezes",
// "baixa estornada com mora que o seu arquivo não confirma", ...
QString ComoFoiEstornado(const TituloEstornadoDuasVezes& t);
// How many of them the closing message names; the rest are in the activity log.
inline constexpr int kDuasVezesNaMensagem = 12;
// The upgrade's report of them: each written to the activity log, and the text for the
// closing message (empty when there is none): the first kDuasVezesNaMensagem, and where
// the whole list is.
QString AvisaTitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                        const QMap<qint64, TotaisDoRetorno>& anteriores = {},
                                        const AvancoAtualizacao& avanco = {},
                                        const QString& comoLigadas = QStringLiteral("pela data e hora"),
                                        bool perguntavaPelaConta = false);

// What the undos since the upgrade drew on each older return total, recorded once
// (cnab_devolvidos) from the pairs they wrote that name themselves, and before them the
// older program's own reversals of a title's value: a title the return
// linked, from its file's totals of that kind; one asked about, from the first file it could
// belong to that went into the account it was booked back from and has a total of that kind
// (the first with room for it). Records what is missing only, so a start cut short ends as a
// whole one. The closing message's text: every total given back more than it posted, with
// the titles that drew on it (empty when none); each is also in the activity log.
// `nomeiaExcedidos` false: records only (a step that records before it links again).
QString RegistraDevolvidosDosTotaisAntigos(const AvancoAtualizacao& avanco = {}, bool nomeiaExcedidos = true);

// The titles undone since the upgrade whose row the links of table `anteriores` (an earlier
// release's) left unlinked, where the files the row could be went into several accounts (or
// its link now names a file of another account than it was booked back from): that release
// asked which account and booked back from the one answered, where the money may never have
// entered. The closing message's text naming each, where it was booked back from and its
// files, for the firm to check (empty when none); each is also in the activity log.
QString AvisaEstornadosDepoisDaPerguntaDeVariasContas(const QString& anteriores);

// Every total naming no title below the mark that the older cash book reversed (the
// upgrade's pairing marked it), with its reversal: through the index of the marks, in
// ranges of the lines, `avanco` told after each.
QList<ResumoAntigoEstornado> TotaisAntigosEstornados(const AvancoAtualizacao& avanco = {});

// How a title's paid occurrences were linked before the step that links them again
// (`tabela`: cnab_totais, which the step from version 7 wrote, or version 9's links kept
// aside), for the titles undone since the mark: by cnab_id. Empty when there is no such
// table.
QMap<qint64, TotaisDoRetorno> LigacoesAnteriores(const QString& tabela);

}  // namespace quelvar
