// Random sequences of every action that writes entradas, caixa_nova or acertos, and of
// those that change an operation's or a title's state, run from two workstations whose
// windows (operation summaries, the settlement list, the due dates of the title manager's
// grid, the payment window's total) stay loaded between steps. After every step, read on
// both workstations' connections:
//  - each operation's own lines on account 1 agree with its state (its net while closed,
//    nothing otherwise; one live close line while closed; the adjustments' 13/15 pair
//    nets to zero and is never reversed), and minus its adjustments subtotal in acertos
//    while closed;
//  - closed operations hold only closed titles;
//  - on each account, the title postings (settlements, repurchases, late interest,
//    discounts, reversals) add up to what the titles still settled brought in, as the test
//    saw each settled: a title settled and reversed (or repurchased and reversed) nets to
//    zero in every account;
//  - each account's balance, as the cash book sums it, equals the sum of its lines;
//  - each posting has its reversal or its live document: a reversed cash line exactly
//    one reversing line naming it, of the opposite amount in its account; no reversing
//    line reversed; a payment line its payment, a title's own lines a title on file;
//  - an open title has no live line (naming it, not reversed, not a reversal); a settled
//    one has its live settlement line in exactly one account, with its live late interest
//    and discount in that same account;
//  - no title is both open and settled;
//  - no payment or settlement posting belongs to a deleted operation or title;
//  - no ledger row has been deleted or changed;
//  - no older return total has given back more than it posted, and each draw recorded on
//    one is a reversal since the upgrade, of its amount, naming its title, in that total's
//    account and of its kind;
//  - from the history alone, not the draws: per account and kind, the reversals of titles the
//    older return settled, since the upgrade and the older program's (whatever the log kept
//    of their rows), never give back more than the older totals posted there; per file, its
//    titles' right undos no more than it still held; and each such reversal since the
//    upgrade has its draw.
// The cash book's step picks any line and expects the refusals. The bank return posts into
// a bank account chosen apart from the title's own account, and the test records it.
// Besides: a step that refuses moves no account; after every undo of a title its lines net
// in each account to what they held when it was last open (nothing, for a title settled
// when the sequence began).
// Part of the sequences start from a ledger the older program wrote (its settlements by
// hand, reversals and returned cheques booked from the row, into account 0 too, cash-book
// reversals of a settlement's total), taken through the upgrade step. Its bank return
// files are written as its window applied them: several titles paid on several days, late
// interest or a discount in some, applied one after another with overlapping dates into
// whatever account the window chose (the general cash too), each title's `cnab` row and
// link, the totals naming no title, unsigned, dated on the latest payment. Two
// workstations apply them, each with its clock seconds to two hours ahead of the server's
// or behind it (now and then alike), the rows written with the workstation's clock and the
// totals with the server's; two applications may share a second; a discount message may
// hold an application's totals while other things happen; an application may stop before
// its totals; the `cnab` table may be purged and its keys given again. Most of those
// starts give the titles values that add up differently for every set of them; in the rest
// values repeat, as instalments do, paid on one day. Besides them, starts of round values
// (every title 500,00, 1.000,00 or 1.500,00, files of one to four titles paid on one day
// or the next), each made mostly for one history that leaves a file's rows in doubt: two
// workstations' applications at one moment (their rows one and one, or one waiting at a
// message after some of its rows while the other applies a whole file, or one to three of
// them, rows and totals); applications stopped after any row or between their totals; the
// log emptied with its keys given again or going on, or its oldest rows purged; a settled
// title's value, late interest or discount edited by a user, at times to an amount that
// makes another set fit (another title's, or what a nearby file's total lacks). There no
// undo is required: it may be done, exactly as the file posted it from the account the
// money entered, or refused, or asked; never wrong. Every sequence's `cnab` keys start
// from 1, as in a fresh database; a quarter of the version-3 starts go on from an earlier
// month's rows, paid weeks before, mostly undone by the older program and purged.
// A quarter of the sequences, drawn apart (the others draw what their seeds drew before),
// start from a version-3 ledger made for one shape: round values, applications stopped
// after their value total (only they with late interest or discounts), every file into one
// account, so that their titles are asked about (and the answer is Yes); the log emptied
// with its keys given again, then an application stopped after rows that copy a file from
// before; two workstations writing their rows one and one on the log's first day, an edit
// after; or large files of values with cents (10 to 30 titles, now and then 100 or more),
// plain, or with a block of five rows or more held at a message while a whole file is
// applied whose last rows add up to it (into another account), or with a title reopened
// beside another of its file whose late interest or discount was edited since.
// Half of the sequences that would start with no older ledger start instead, drawn apart
// again, from a version-3 ledger made for the latest shapes, where each title's own account
// is as the remittance gave it (the account its first file went into; now and then another,
// or none): round values through every history above; values with cents where one
// operator's application waits at a message while colleagues apply newer files whose sums
// fit the split one row off (held twice, a hold inside a hold whose inner file is older, or
// one hold across five to seven files); values that add up differently, with a title
// reversed by the older Estornar, paid again and reversed again (at times paid a third
// time), its files' other titles otherwise plain; whole hundreds, edited, at times a title's
// value up by exactly the value of the row at its file's end.
// The user asked about an undo says Yes unless the question names, by its ledger line, a
// reversed total that held the title, or would book it back from an account other than the
// one its file went into (the bank's report of the file says which); edited titles too.
// Asked which file, the user types the title's own file's number where the history says
// which (else none); asked about an undo, a user in four picks another file listed instead.
// A wrong pick booked leaves the picked file's account off what its titles brought in: there
// that equality is weakened to a bound (off by no more than those undos moved), and a title
// of that account whose undo was required may be refused.
// At the end the titles still settled as before the upgrade are undone in a drawn order, so
// that one account's Yeses come in every order over the runs; a start of whole hundreds puts
// every file into one account, beside the older program's reversals and a purged log.
// What a Yes books back is checked against the history alone. At the end the titles of the
// older bank return are counted per kind of start (linked or not, undone, asked, refused).
// Where the money went says what a right undo is: a title whose file's totals holding it
// stand is booked back once from the account that file went into, as it posted it, and
// must be where the history leaves no doubt which rows hold those totals; one whose total
// the older cash book reversed, or whose application posted nothing, may have nothing
// booked back (the user, asked, answers as above) and nothing is written. A title settled
// by hand, its total standing, is booked back once from the account of that total: its
// value, less the discount taken, plus the late interest received; where the history the
// test made leaves the ledger unable to tell (another total by hand of that account
// reversed, an earlier settlement and undo of the title), the undo may be refused instead.
// In the ledger before version 3 a settlement by hand wrote a line naming the title: while
// that line stands it is booked back once from its account, the value less the discount,
// unless an earlier settlement and undo left lines naming the title that do not cancel
// (then it may be refused); its line reversed in the cash book, the undo is refused. Settled
// by that ledger's bank return (a total naming none), it may be refused, or booked back as
// that total posted it from its account. Every title still
// settled as before the upgrade is undone at the end of its sequence (of large files, those
// the start's shape was made of and twenty others drawn).
// The sequences of the ledger's known faults run as fixed cases of their own.
// Seeded: each sequence has its own seed, printed with its steps when it fails.
// QUELVAR_LIVRO_SEQUENCIAS sets how many sequences run, QUELVAR_LIVRO_SEMENTE the first
// seed (QUELVAR_LIVRO_SEQUENCIAS=1 QUELVAR_LIVRO_SEMENTE=<seed> repeats one).
//
// The actions are a table: a new action that touches the ledger adds its row (and, when
// it has one, its own invariant to `invariantes`).
#include "../../operations/tests/teste_livro.h"
#include "atualizacoes.h"
#include "programa.h"
#include "baixa_titulos.h"
#include "cheque_devolvido.h"
#include "estacao_teste.h"
#include "estorno.h"
#include "lancamento_baixa.h"
#include "livro_versao3.h"
#include "prorrogacao.h"
#include "salva_titulo.h"
#include "transferencia.h"
#include "aplica_retorno.h"
#include "livro_caixa.h"
#include "mora_recebida.h"
#include "pagamentos.h"
#include "recompra.h"
#include "substituicao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <tuple>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr int kPassos = 8;
constexpr qint64 kUmCentavoTeste = 100;  // ten-thousandths

// An environment setting as a number, or `padrao`.
unsigned long numeroDoAmbiente(const char* nome, unsigned long padrao) {
    const char* v = std::getenv(nome);
    if (!v || !*v) return padrao;
    char* fim = nullptr;
    const unsigned long n = std::strtoul(v, &fim, 10);
    return fim && *fim == '\0' ? n : padrao;
}
const int kSequencias = static_cast<int>(numeroDoAmbiente("QUELVAR_LIVRO_SEQUENCIAS", 120));
const unsigned kSemente = static_cast<unsigned>(numeroDoAmbiente("QUELVAR_LIVRO_SEMENTE", 20261214));
// An expense code of the cash book.
constexpr qint64 kHistoricoDespesaTeste = 121;
// The histories of the title postings: late interest, discount, settlement and
// repurchase, reversal.
constexpr const char* kHistoricosTitulo = "(13, 17, 25, 28)";

// Operations of two clients, each with its net value and adjustments subtotal. The last
// two are closed when a sequence starts and their titles take the title actions.
struct OperacaoInicial {
    qint64 op;
    qint64 cliente;
    double liquido;
    double acertos;
    bool comTitulos;
};
constexpr OperacaoInicial kOperacoes[] = {
    {801, kClienteBeta, 950, 150, false},  {802, kClienteBeta, 1200.5, 0, false},
    {803, kClienteAlfa, 400, -80, false},  {804, kClienteBeta, 600, 0, true},
    {805, kClienteAlfa, 300.4, 0, true},
};
// Titles added to each operation with titles, besides the one of its net value; the first
// carries a discount, which the settlement takes or not as the user answers.
constexpr double kMaisTitulos[] = {120.35, 77.1};
constexpr double kDescontoTitulo = 5.5;
// The values of the titles in a start from version 3, in cents: each holds a digit of its
// own in base 9 (of 10,00), and a few cents, which even 8 times over all of them stay
// below one such digit. A title is paid by at most 8 return files in a history, so two
// different sets of these titles (each any number of times up to that) never add up to
// the same value.
constexpr qint64 kValoresVersao3[] = {1000 + 3, 9000 + 11, 81000 + 27, 729000 + 14, 6561000 + 35, 59049000 + 21};
constexpr bool valoresSomamDiferente() {
    qint64 digito = 1000, centavos = 0;
    for (const qint64 v : kValoresVersao3) {
        if (v / 1000 * 1000 != digito) return false;
        digito *= 9;
        centavos += v % 1000;
    }
    return 8 * centavos < 1000;
}
static_assert(valoresSomamDiferente());
static_assert(std::size(kValoresVersao3) == 2 * (1 + std::size(kMaisTitulos)));
// The values of the titles in a start from version 3 of round values: any two files of a
// few titles each may add up alike.
constexpr double kValoresRedondos[] = {500, 1000, 1500};
// The older program's actions in a version-3 history, at most: a title is paid again only
// after an action opened it again.
constexpr int kAcoesVersao3 = 14;
static_assert((kAcoesVersao3 + 1) / 2 <= 8);
// The accounts titles are settled or transferred into; account 1 turns the sign.
constexpr qint64 kContas[] = {1, 3, 4};
// The bank accounts a return file may be applied to, whatever account the title names.
constexpr qint64 kContasBanco[] = {3, 4};

QDate dia(int n) { return baseOperacao().addDays(n); }

// What one workstation keeps between steps: its summary windows, its settlement list and
// the due dates its title windows read, as loaded the last time.
struct Estacao {
    std::map<qint64, std::unique_ptr<ResumoOperacao>> janelas;
    // The payment window of an operation: the total paid it showed when loaded.
    std::map<qint64, Moeda> pagoCarregado;
    std::optional<QList<LinhaBaixaTitulos>> listaBaixa;
    std::map<qint64, QDate> vencimentos;

    ResumoOperacao& janela(qint64 op) {
        auto& j = janelas[op];
        if (!j) j = LivroOperacoes::janela(op);
        return *j;
    }
    // The settlement window's search: open titles of the closed operations with titles.
    QList<LinhaBaixaTitulos>& lista() {
        if (!listaBaixa) {
            listaBaixa.emplace();
            QSqlQuery q = db::executar(quelvar::strConn,
                                       QStringLiteral("SELECT digitacao_id, docto, valor FROM digitacao WHERE operacao_id "
                                                      "IN (804, 805) AND fechado = 1 AND baixado = 0 AND excluido = 0 "
                                                      "ORDER BY digitacao_id"));
            while (q.next())
                listaBaixa->append({q.value(0).toLongLong(), QString(), q.value(1).toString(),
                                    MostraValor(q.value(2).toDouble()), QStringLiteral("SACADO"), QStringLiteral("Não"),
                                    QStringLiteral("Não"), QStringLiteral("0"), QString()});
        }
        return *listaBaixa;
    }
    // The title manager's grid, open since the sequence started or the last reload: the
    // due dates as it showed them then.
    void carregaGrade() {
        vencimentos.clear();
        QSqlQuery q = db::executar(quelvar::strConn, QStringLiteral("SELECT digitacao_id, vencimento FROM digitacao "
                                                                    "WHERE operacao_id IN (804, 805)"));
        while (q.next()) vencimentos[q.value(0).toLongLong()] = q.value(1).toDate();
    }
    QDate vencimento(qint64 id) { return vencimentos[id]; }
};

// Totals of a ledger table, to see that rows are only ever added.
struct Registro {
    qint64 ultimo = 0;  // highest id
    qint64 linhas = 0;
    qint64 soma = 0;    // ten-thousandths
};

class PropriedadeLivroTest : public LivroOperacoes {
protected:
    // The kind of a sequence's start (below).
    enum class Inicio;
    // What an action is run on.
    enum class Alvo {
        Operacao,  // any operation
        Titulo,    // a title of the operations with titles
        Caixa,     // none: the cash book's own postings
    };
    // True when the action wrote, false when it refused or found nothing to do.
    using Passo = std::function<bool(PropriedadeLivroTest&, Estacao&, qint64 alvo)>;
    struct Acao {
        const char* nome;
        Alvo alvo;
        Passo roda;
    };

    static const QList<Acao>& acoes() {
        static const QList<Acao> a = {
            {"fechar", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao& e, qint64 op) { return fecha(e.janela(op)) == ResultadoFechamento::Fechada; }},
            {"reabrir", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao&, qint64 op) { return ReabreOperacao(strConn(), op, dia(7)); }},
            {"excluir", Alvo::Operacao,
             [](PropriedadeLivroTest& t, Estacao& e, qint64 op) {
                 t.prompter_.entradas.enqueue(QStringLiteral("segredo"));
                 return ExcluiOperacao(e.janela(op)) == ResultadoExclusao::Excluida;
             }},
            {"digitar título", Alvo::Operacao,
             [](PropriedadeLivroTest& t, Estacao&, qint64 op) {
                 TituloDigitado d;
                 d.txordem = QStringLiteral("0");
                 d.txdocto = QStringLiteral("D%1").arg(++t.documentos_);
                 d.txvalor = QStringLiteral("R$ 100,00");
                 d.txvencimento = QStringLiteral("01/04/2026");
                 d.txemissao = QStringLiteral("02/03/2026");
                 d.txcnpj_cpf = QStringLiteral("12345678909");
                 d.txsacado = QStringLiteral("SACADO DE TESTE");
                 return SalvaTitulo(strConn(), d, op, t.clienteDe(op), dia(0)).gravou;
             }},
            // "Baixar Marcados" on the title and perhaps one more row of the list as this
            // workstation last searched it; the window searches again after a settlement.
            {"baixar", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao& e, qint64 id) {
                 PedidoBaixaTitulos p;
                 p.linhas = e.lista();
                 std::bernoulli_distribution outra(0.3);
                 bool marcou = false;
                 for (LinhaBaixaTitulos& l : p.linhas)
                     if (l.digitacao_id == id || (!t.soOAlvo_ && outra(t.gerador_))) {
                         l.marca = QStringLiteral("Sim");
                         marcou = true;
                     }
                 // Nothing marked: the user does not press the button.
                 if (!marcou) return false;
                 // "Deseja baixar todos...", then, row by row, each discount taken or not.
                 t.prompter_.respostas.enqueue(Resposta::Yes);
                 std::bernoulli_distribution toma(0.5);
                 for (const LinhaBaixaTitulos& l : p.linhas) {
                     if (l.marca != QStringLiteral("Sim")) continue;
                     QSqlQuery d = db::executar(strConn(), "SELECT CAST(valor * 10000 AS SIGNED), CAST(desconto * 10000 "
                                                           "AS SIGNED) FROM digitacao WHERE digitacao_id = ?",
                                                {l.digitacao_id});
                     if (!d.next() || d.value(1).toLongLong() <= 0) continue;
                     const bool sim = toma(t.gerador_);
                     t.prompter_.respostas.enqueue(sim ? Resposta::Yes : Resposta::No);
                     t.quantiaDoPasso_[l.digitacao_id] =
                         Moeda{d.value(0).toLongLong() - (sim ? d.value(1).toLongLong() : 0)};
                 }
                 p.dataBaixa = dia(3).toString(u"dd/MM/yyyy");
                 p.conta_id = t.conta();
                 p.textoTotal = QStringLiteral("títulos");
                 const ResultadoBaixaTitulos r = BaixaMarcados(p, [](const QString&) { return QStringLiteral("N"); });
                 if (r.fim != FimBaixaTitulos::Baixada) return false;
                 e.listaBaixa.reset();
                 return r.total != Moeda{};
             }},
            {"estornar", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 return t.desfaz(id, [e = Estorno{id, dia(5), QStringLiteral("estorno")}](QString* d, const QString& c) {
                     return EstornaBaixa(e, d, c);
                 });
             }},
            {"cheque devolvido", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 return t.desfaz(id, [d = Devolucao{id, dia(6), QStringLiteral("devolvido")}](QString* q, const QString& c) {
                     return DevolveCheque(d, q, c);
                 });
             }},
            {"transferir", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 std::bernoulli_distribution orfao(0.25);
                 return TransfereTitulos(strConn(), {id}, orfao(t.gerador_) ? 0 : t.conta()) == 1;
             }},
            // From the due date this workstation's grid shows; it reads it again only when
            // reloaded.
            {"prorrogar", Alvo::Titulo,
             [](PropriedadeLivroTest&, Estacao& e, qint64 id) {
                 const QDate anterior = e.vencimento(id);
                 if (!GravaProrrogacao(strConn(), {id, anterior, anterior.addDays(7), QStringLiteral("motivo")}))
                     return false;
                 e.vencimentos[id] = anterior.addDays(7);
                 return true;
             }},
            // The payment window of the operation, as loaded the first time this workstation
            // opened it (then only for a closed operation): a payment of 100,00 from the
            // account chosen, against the total paid it showed.
            {"pagar operação", Alvo::Operacao,
             [](PropriedadeLivroTest& t, Estacao& e, qint64 op) {
                 if (!e.pagoCarregado.contains(op)) {
                     if (situacao(op) != 1) return false;
                     e.pagoCarregado[op] = TotalPagoOperacao(op).value_or(Moeda{});
                 }
                 CamposCheque c;
                 c.data = dia(4);
                 c.valor = reais(100);
                 c.conta_id = t.conta();
                 c.emitente = c.favorecido = QStringLiteral("CLIENTE");
                 c.numero_doc = QString::number(++t.documentos_);
                 c.operacao_id = op;
                 qint64 credito = 0;
                 const bool gravou = EmitePagamentoOperacao(MontaPagamentoOperacao(c), e.pagoCarregado[op], &credito) ==
                                     ResultadoPagamentoOperacao::Gravado;
                 if (gravou) e.pagoCarregado[op] = TotalPagoOperacao(op).value_or(Moeda{});
                 return gravou;
             }},
            {"pagar despesa", Alvo::Caixa,
             [](PropriedadeLivroTest& t, Estacao&, qint64) {
                 CamposCheque c;
                 c.data = dia(4);
                 c.valor = reais(35.5);
                 c.conta_id = t.conta();
                 c.favorecido = QStringLiteral("LUZ SA");
                 c.numero_doc = QString::number(++t.documentos_);
                 const Pagamento pagamento = MontaPagamentoDespesa(c);
                 LinhaDespesa l;
                 l.historico_id = kHistoricoDespesaTeste;
                 l.valor = c.valor;
                 l.data_lanc = dia(4);
                 l.descricao = QStringLiteral("DESPESA");
                 return GravaDespesas({l}, c.conta_id, &pagamento) > 0;
             }},
            // Any line of the cash book, as the user picks it in the listing.
            {"estornar linha do caixa", Alvo::Caixa,
             [](PropriedadeLivroTest& t, Estacao&, qint64) {
                 qint64 escolhida = 0;
                 if (t.linhaForcada_) {
                     escolhida = t.linhaForcada_();
                 } else {
                     QList<qint64> linhas;
                     QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT caixa_id FROM caixa_nova ORDER BY "
                                                                          "caixa_id"));
                     while (q.next()) linhas << q.value(0).toLongLong();
                     if (linhas.isEmpty()) return false;
                     std::uniform_int_distribution<int> qual(0, static_cast<int>(linhas.size()) - 1);
                     escolhida = linhas[qual(t.gerador_)];
                 }
                 return estornaNoCaixa(escolhida, &t.moraDesfeita_);
             }},
            {"transferir entre contas", Alvo::Caixa,
             [](PropriedadeLivroTest& t, Estacao&, qint64) {
                 const qint64 de = t.conta();
                 return LancaTransferencia({reais(60.25), dia(4), de, de == 1 ? 3 : 1, QStringLiteral("TRANSF")}) > 0;
             }},
            // Incluir Pagamento de Mora: the window shows an account, which the save does not
            // take (the settlement's, read under the lock); drawn all the same, so that a
            // sequence's forced choices fall on the same steps.
            {"mora", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 t.conta();
                 const Moeda mora = t.moraForcada_.value_or(reais(10));
                 const PagamentoMora m{id, mora, dia(4), QStringLiteral("mora")};
                 QString pergunta;
                 ResultadoMora r = RegistraMoraRecebida(m, &pergunta);
                 if (r == ResultadoMora::AntigoPergunta) {
                     const QString resposta = PerguntaDeArquivo(pergunta) ? t.arquivoEscolhido(id, pergunta)
                                              : t.registroDizOndeFoi(id) ? pergunta
                                                                         : QString();
                     if (!resposta.isEmpty()) r = RegistraMoraRecebida(m, nullptr, resposta);
                 }
                 if (r != ResultadoMora::Gravada) return false;
                 t.moraDoPasso_ = {id, mora};
                 return true;
             }},
            // Recompra Total, for the title's value or for less.
            {"recomprar", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 const double v = valor("SELECT valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble();
                 std::bernoulli_distribution menos(0.5);
                 const Moeda quantia = reais(menos(t.gerador_) ? std::floor(v * 0.6) : v);
                 PedidoRecompra p;
                 p.digitacao_id = id;
                 p.total = true;
                 p.valorRecompra = MostraValor(quantia.paraDouble());
                 p.dataLancamento = dia(4).toString(u"dd/MM/yyyy");
                 p.contaCredito = t.conta();
                 p.valorTitulo = MostraValor(v);
                 p.vencimento = dia(40).toString(u"dd/MM/yyyy");
                 p.docto = QStringLiteral("R");
                 if (GravaRecompra(p, dia(4)).recusa != RecusaRecompra::Nenhuma) return false;
                 t.quantiaDoPasso_[id] = quantia;
                 return true;
             }},
            // One title handed over and replaced by one of the same value, settled into
            // account 1 as the multiple substitution window does.
            {"substituir", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 QSqlQuery q = db::executar(strConn(), "SELECT cli_id, docto FROM digitacao WHERE digitacao_id = ?", {id});
                 if (!q.next()) return false;
                 const Substituidos s = LeSubstituidos(strConn(), {id}, false);
                 TituloSubstituto n;
                 n.titulo.txordem = QStringLiteral("1");
                 n.titulo.txdocto = QStringLiteral("S%1").arg(++t.documentos_);
                 n.titulo.txvalor = MostraValor(s.valor.paraDouble());
                 n.titulo.txvencimento = QStringLiteral("20/04/2026");
                 n.titulo.txemissao = QStringLiteral("02/03/2026");
                 n.titulo.txcnpj_cpf = QStringLiteral("12345678909");
                 n.titulo.txsacado = QStringLiteral("SACADO DE TESTE");
                 n.conta_id = 1;
                 PedidoSubstituicao p;
                 p.substitutos = {n};
                 p.entregues = {id};
                 p.substituidoMostrado = s.valor;
                 p.operacao_id = s.operacao_id;
                 p.contaLancamentos = 3;
                 p.janelaAberta = true;
                 p.cli_id = q.value(0).toLongLong();
                 p.linhas = {{id, QStringLiteral("Sim"), q.value(1).toString(), QStringLiteral("SACADO")}};
                 p.dataBaixa = dia(3).toString(u"dd/MM/yyyy");
                 p.contaBaixa = 1;
                 p.textoTotal = QStringLiteral("títulos");
                 return SubstituiTitulos(p).fim == FimSubstituicao::Substituida;
             }},
            // A bank return with the title paid on time, perhaps with late interest, applied
            // to a bank account chosen apart from the title's own (the general cash is no
            // bank), as its window classified the file when it read it (the value as it was
            // then).
            {"retorno do banco", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 const qint64 conta = t.contaBanco();
                 cnab::LinhaClasse l;
                 l.id = QString::number(id);
                 l.docto = QStringLiteral("D%1").arg(id);
                 l.motivo = QStringLiteral("06");
                 l.valorMoeda = Moeda::deDouble(valor("SELECT valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble());
                 l.valor = MostraValor(l.valorMoeda.paraDouble());
                 std::bernoulli_distribution comMora(0.3);
                 const Moeda mora = t.moraForcada_ ? *t.moraForcada_ : comMora(t.gerador_) ? reais(7.5) : Moeda{};
                 if (mora != Moeda{}) {
                     l.moraMoeda = mora;
                     l.mora = MostraValor(mora.paraDouble());
                 }
                 l.dataPagamento = dia(3);
                 cnab::PedidoAplicacao pedido;
                 pedido.conta = conta;
                 pedido.pagos = {l};
                 const cnab::ResultadoAplicacao r = cnab::AplicaRetorno(strConn(), pedido);
                 if (!r.aplicado || r.baixados != 1) return false;
                 t.quantiaDoPasso_[id] = l.valorMoeda;
                 t.contaDoPasso_[id] = conta;
                 if (mora != Moeda{}) t.moraDoPasso_ = {id, mora};
                 return true;
             }},
            // The windows loaded again, as a user opening them anew.
            {"recarregar janelas", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao& e, qint64 op) {
                 e.janelas.erase(op);
                 e.pagoCarregado.erase(op);
                 e.listaBaixa.reset();
                 e.carregaGrade();
                 return true;
             }},
        };
        return a;
    }

    qint64 clienteDe(qint64 op) const {
        for (const auto& o : kOperacoes)
            if (o.op == op) return o.cliente;
        return 0;
    }
    qint64 conta() {
        if (!contasForcadas_.empty()) {
            const qint64 c = contasForcadas_.front();
            contasForcadas_.pop_front();
            return c;
        }
        std::uniform_int_distribution<int> qual(0, static_cast<int>(std::size(kContas)) - 1);
        return kContas[qual(gerador_)];
    }
    qint64 contaBanco() {
        if (!contasForcadas_.empty()) return conta();
        std::uniform_int_distribution<int> qual(0, static_cast<int>(std::size(kContasBanco)) - 1);
        return kContasBanco[qual(gerador_)];
    }

    // The cash book's reversal of `caixa_id`, and what it must answer: a reversing line is
    // refused; a line already reversed is said to be; a payment's line, or one typed in the
    // cash book, is reversed once (a payment's with every live line of its payment); a line
    // of a title, of an operation or of nothing the user typed is refused. A refusal
    // writes nothing. True when it reversed.
    // A title's late interest the cash book reversed: the title and the amount, as it
    // had moved the account.
    using MoraDesfeita = std::optional<std::pair<qint64, Moeda>>;
    static bool estornaNoCaixa(qint64 caixa_id, MoraDesfeita* moraDesfeita = nullptr) {
        QSqlQuery q = db::executar(
            strConn(),
            "SELECT c.estorna_caixa_id IS NOT NULL, COALESCE(c.credito_id, 0) <> 0, COALESCE(c.digitacao_id, 0) <> 0 "
            "OR COALESCE(e.digitacao_id, 0) <> 0, COALESCE(c.operacao_id, 0) <> 0 OR COALESCE(e.operacao_id, 0) <> 0, "
            "e.manual <> 0, c.estornado = 1, e.historico_id = 13 AND c.caixa_id >= ? AND (d.substituido <> 0 OR "
            "d.tipo_baixa = 4 OR d.substituido_parcialmente <> 0), COALESCE(c.digitacao_id, 0), CAST(c.valor * 10000 AS "
            "SIGNED), c.estornado = 2 FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
            "LEFT JOIN digitacao d ON d.digitacao_id = c.digitacao_id WHERE c.caixa_id = ?",
            {MarcoDasLinhas(), caixa_id});
        if (!q.next()) return false;
        const bool estorno = q.value(0).toBool(), pagamento = q.value(1).toBool(), titulo = q.value(2).toBool(),
                   operacao = q.value(3).toBool(), digitada = q.value(4).toBool(), estornada = q.value(5).toBool();
        // The late interest of a title whose own undo is refused: only it, while it stands.
        const bool moraSemEstorno = q.value(6).toBool() && !estorno && !estornada;
        // Left ambiguous by the upgrade's pairing: refused, unless its payment's reversal
        // speaks for it.
        const bool ambigua = q.value(9).toBool() && !pagamento;
        const std::pair<qint64, Moeda> mora{q.value(7).toLongLong(), Moeda{q.value(8).toLongLong()}};
        q.finish();
        const bool seEstorna =
            !ambigua && (moraSemEstorno || (!estorno && (pagamento || (!titulo && !operacao && digitada))));
        const ResultadoEstornoCaixa esperado = estorno     ? ResultadoEstornoCaixa::Recusado
                                               : estornada ? ResultadoEstornoCaixa::JaEstornado
                                               : seEstorna ? ResultadoEstornoCaixa::Estornado
                                                           : ResultadoEstornoCaixa::Recusado;
        const qint64 antes = valor("SELECT COUNT(*) FROM caixa_nova").toLongLong();
        const EstornoCaixa r = EstornaLinhaCaixa(caixa_id);
        EXPECT_EQ(r.resultado, esperado) << "linha " << caixa_id << ": " << r.mensagem.toStdString();
        EXPECT_EQ(r.mensagem.isEmpty(), r.resultado != ResultadoEstornoCaixa::Recusado);
        if (r.resultado != ResultadoEstornoCaixa::Estornado) {
            EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova").toLongLong(), antes) << "linha " << caixa_id;
        } else if (moraSemEstorno && moraDesfeita) {
            *moraDesfeita = mora;
        }
        return r.resultado == ResultadoEstornoCaixa::Estornado;
    }

    static void criaContas() {
        db::executar(strConn(), "INSERT IGNORE INTO contas (conta_id, nome) VALUES (3, 'BANCO TRES'), (4, 'BANCO QUATRO')");
    }

    void recomeca() {
        for (const char* t : {"operacao", "planilhas", "digitacao", "checagem", "entradas", "caixa_nova", "acertos",
                              "prorrogacoes", "log_geral", "creditos", "cnab"}) {
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
            // Keys from the first, as a fresh database gives them: the link reads a gap before
            // the first `cnab` key as rows purged, and a seed run alone must see, and print,
            // what it saw in a longer run.
            db::executar(strConn(), QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = 1").arg(QLatin1String(t)));
        }
        // What the undos drew on the older totals goes with the ledger (a version-3 start drops
        // the table, its upgrade makes it again).
        if (valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                  "'cnab_devolvidos'")
                .toLongLong()) {
            db::executar(strConn(), "DELETE FROM cnab_devolvidos");
            db::executar(strConn(), "DELETE FROM cnab_totais_devolvidos");
        }
        // A ledger written under these rules has no older lines.
        db::executar(strConn(), "UPDATE configs_empresa SET caixa_marco_id = 0 WHERE configs_empresa_id = 1");
        titulos_.clear();
        contasForcadas_.clear();
        contaDoArquivo_.clear();
        linhaDoArquivo_.clear();
        remetidos_.clear();
        inicio_ = Inicio::Nova;
        purgadoNoInicio_ = false;
        partesForcadas_.clear();
        daForma_.clear();
        apagadosAte_.clear();
        diasAntes_ = 0;
        desfazer_.clear();
        estornosDoTitulo_.clear();
        editadoDesdeORetorno_.clear();
        contaDoTotalAnterior_.clear();
        tentados_.clear();
        perguntados_.clear();
        escolhaErrada_.reset();
        contasInexatas_.clear();
        antigoTrazido_.clear();
        verdade_ = {};
        devolvidoNoArquivo_.clear();
        for (const auto& o : kOperacoes) {
            cria(o.op, o.cliente, o.liquido, o.acertos);
            if (!o.comTitulos) continue;
            for (double v : kMaisTitulos)
                db::executar(strConn(),
                             "INSERT INTO digitacao (operacao_id, cli_id, docto, vencimento, valor, desconto) VALUES (?, ?, "
                             "?, ?, ?, ?)",
                             {o.op, o.cliente, QStringLiteral("T%1-%2").arg(o.op).arg(v), dia(40), v,
                              v == kMaisTitulos[0] ? kDescontoTitulo : 0.0});
            EXPECT_EQ(fecha(*janela(o.op)), ResultadoFechamento::Fechada);
            // In id order: without it the order follows whichever index the server picks, and a
            // seed run alone may not repeat the sequence it drew in a longer run.
            QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE operacao_id = ? ORDER BY "
                                                  "digitacao_id",
                                       {o.op});
            while (q.next()) titulos_.append(q.value(0).toLongLong());
        }
        registros_.clear();
        trazido_.clear();
        base_.clear();
        abertos_.clear();
        documentos_ = 0;
    }

    // ---- a ledger the older program wrote ----

    // One pair as the older program wrote it; `titulo` 0 names none.
    static void linhaAntiga(int historico, qint64 conta, Moeda v, qint64 titulo) {
        db::executar(strConn(),
                     "INSERT INTO entradas (digitacao_id, historico_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?, ?)",
                     {titulo ? QVariant(titulo) : QVariant(), historico, v.paraDouble(), conta, dia(1)});
        db::executar(strConn(),
                     "INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, conta_id, data_lanc) VALUES "
                     "(LAST_INSERT_ID(), ?, ?, ?, ?)",
                     {titulo ? QVariant(titulo) : QVariant(), v.paraDouble(), conta, dia(1)});
    }
    // What the history says the older return totals held at the upgrade, and what the
    // reversals of its titles gave back since, read from their lines as each undo wrote them:
    // per account and kind, and per file and kind for the right undos of its own titles
    // from its account. Nothing of the program's draws goes into it.
    struct VerdadeAntiga {
        std::map<std::pair<qint64, int>, Moeda> resta, devolvido;
        std::map<std::pair<qint64, int>, qint64> totais;  // how many totals: a cent each of slack
        std::map<std::pair<qint64, int>, Moeda> restaNoArquivo, devolvidoNoArquivo;
        std::map<qint64, qint64> contaDoArquivo;  // file -> the account it went into, of files that posted
        std::map<qint64, qint64> arquivoDoTitulo;  // title -> its file, where that file posted
        std::set<qint64> estornos;                 // the reversal lines counted
    };
    // What the test knows of a title the older program handled: its lines by account.
    struct TituloAntigo {
        bool baixado = false;
        qint64 conta = 0;  // the row's
        Moeda valor;
        Moeda desconto;  // the row's, taken at each settlement by hand and booked back with it
        std::map<qint64, Moeda> linhas;
        qint64 linhaDaBaixa = 0;  // the live-looking settlement line by hand, if any
        // The older lines (before version 3): the settlement that stands by hand (its line
        // naming the title, in `conta`) or by the bank return (a total naming none); the cash
        // book reversed that settlement's line; an earlier settlement and undo of the title
        // left lines naming it that do not cancel.
        bool aMao = false;
        bool estornadaNoCaixa = false;
        bool restoDeBaixaDesfeita = false;
        qint64 contaDoTotal = 0;  // the account the older bank return's total went into
        qint64 contaDoArquivo = 0;  // the account its return file's window chose
        // Settled by hand as version 3 wrote it: the value in a total naming no title
        // (`resumo`, until the cash book reversed it or the title was undone) in
        // `contaDoResumo`, only the discount pair and the late interest naming it: what the
        // test did at that settlement.
        bool porResumo = false;
        qint64 resumo = 0;
        qint64 contaDoResumo = 0;
        Moeda descontoTomado, moraDaBaixa;
        bool resumoEstornado = false;  // the cash book reversed this settlement's own total
        qint64 linhaDoResumoEstornado = 0;
        // Settled and undone before, by the older program: the lines naming it hold what
        // that earlier settlement and undo left, beside those of the settlement that stands.
        bool desfeitoAntes = false;
        Moeda moraDoRegistro;  // mora_valor: the older reversal books it back from the row
        // Settled by a bank return as version 3 wrote it: its file, and what that file said
        // of it (its late interest and its discount, in that file's totals).
        int arquivo = -1;
        Moeda moraNoArquivo, descontoNoArquivo;
        // How many applications of a return paid it in the whole history: stopped ones and
        // those whose rows were purged too.
        int pagamentos = 0;
        // A late-interest line names it (the settlement window's, or the older reversal's
        // booking the row's back): its row's late interest is no longer known to be a file's.
        bool linhaDeMora = false;
        // A user edited its row's value, late interest or discount since its return: the row
        // no longer says what the file paid for it.
        bool editado = false;
        // Paid by a file of the month purged before the history, and undone by the older
        // program: its lines hold that undo.
        bool desfeitoNoInicio = false;
        // Reopened by the older reversal (Estornar) this many times, by a returned cheque ever;
        // some file paid it with late interest or a discount.
        int estornosDoRegistro = 0;
        bool chequeDevolvido = false;
        bool comParteNoArquivo = false;
    };
    // A return file the older program applied: the account chosen in its window, its titles
    // and what it said of each, how its application ended, the lines of its totals (0: none)
    // and which of them the older cash book reversed.
    struct ArquivoRetorno {
        qint64 conta = 0;
        std::vector<qint64> titulos;
        std::map<qint64, Moeda> valor, mora, desconto;
        // The program stopped after its rows (or after one of them), before its totals: it
        // posted nothing.
        bool parado = false;
        // It stopped between its totals: the value written, the late interest or the
        // discount not.
        bool paradoEntreTotais = false;
        // Its rows were written in between another application's.
        bool intercalado = false;
        // The `cnab` keys of its rows, and what its totals add up to, dated.
        std::vector<qint64> chaves;
        QDate data;
        Moeda somaValor, somaMora, somaDesconto;
        // Its discount message holds its totals, while other things happen.
        std::optional<teste::versao3::RetornoEmCurso> retido;
        // Its `cnab` rows were purged before the upgrade.
        bool registrosApagados = false;
        // Applied among the first few after rows were purged with the keys going on.
        bool depoisDeApagados = false;
        qint64 linhaValor = 0, linhaMora = 0, linhaDesconto = 0;
        bool valorEstornado = false, moraEstornada = false, descontoEstornado = false;
    };
    // The older program's clocks in a version-3 history: the server's moment of the next
    // application, and how far each of its two workstations runs ahead of the server
    // (negative: behind).
    struct RelogiosVersao3 {
        QDateTime servidor;
        qint64 adiante[2] = {0, 0};
    };
    int sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }
    bool talvez(double p) { return std::bernoulli_distribution(p)(gerador_); }

    // The older program's settlement by hand as version 3 wrote it: a total naming no title,
    // the discount taken or not, late interest half the time.
    void baixaAMaoVersao3(qint64 id, TituloAntigo& a) {
        const qint64 k = kContas[sorteia(0, 2)];
        const bool toma = a.desconto != Moeda{} && std::bernoulli_distribution(0.5)(gerador_);
        // An overdue title: its late interest received in the window the settlement opens.
        const Moeda mora = std::bernoulli_distribution(0.5)(gerador_) ? reais(8.25) : Moeda{};
        const QList<qint64> l = teste::versao3::BaixaAMao(
            strConn(), {{id, a.valor.paraDouble(), a.desconto.paraDouble(), toma, mora.paraDouble()}}, k, dia(1));
        a.descontoTomado = toma ? a.desconto : Moeda{};
        a.moraDaBaixa = mora;
        a.linhas[k] += ComSinalDaConta(mora - a.descontoTomado, k);
        if (mora != Moeda{}) {
            a.moraDoRegistro = mora;
            a.linhaDeMora = true;
        }
        a.resumo = l.last();
        a.contaDoResumo = k;
        a.resumoEstornado = false;
        a.porResumo = true;
        a.baixado = true;
        a.conta = k;
        historiaAntiga_ << QStringLiteral("baixa à mão de %1 na conta %2").arg(id).arg(k);
    }
    // The older reversal, or the returned cheque, booked back from the row's account (0
    // after an earlier returned cheque), whatever account the settlement went into. A title
    // paid again by a return is reversed again a day later: the row keeps the date of its
    // last reversal only.
    void estornoDoRegistroVersao3(qint64 id, TituloAntigo& a, bool cheque) {
        using namespace teste::versao3;
        // A title a return settled: what its reversal gives back from the account its file went
        // into, of each kind no more than its file said of it (the row's late interest may have
        // grown). From another account, or of a file that posted nothing (or only its value),
        // it gives back what never entered there.
        if (a.baixado && a.arquivo >= 0 && a.conta == a.contaDoArquivo && !semTotais_.count(a.arquivo)) {
            devolvidoPeloAntigo_[{a.conta, 25}] += a.valor;
            devolvidoNoArquivo_[{a.arquivo, 25}] += a.valor;
            if (!cheque && !soValor_.count(a.arquivo)) {
                devolvidoPeloAntigo_[{a.conta, 13}] += std::min(a.moraDoRegistro, a.moraNoArquivo);
                devolvidoPeloAntigo_[{a.conta, 17}] += std::min(a.desconto, a.descontoNoArquivo);
                devolvidoNoArquivo_[{a.arquivo, 13}] += std::min(a.moraDoRegistro, a.moraNoArquivo);
                devolvidoNoArquivo_[{a.arquivo, 17}] += std::min(a.desconto, a.descontoNoArquivo);
            }
        }
        historiaAntiga_ << QStringLiteral("%1 de %2 pela conta %3")
                               .arg(cheque ? QStringLiteral("cheque devolvido") : QStringLiteral("estorno"))
                               .arg(id)
                               .arg(a.conta);
        if (cheque)
            a.chequeDevolvido = true;
        else
            ++a.estornosDoRegistro;
        if (cheque) {
            ChequeDevolvido(strConn(), id, dia(1));
            // Out of the row's account, the general cash's too.
            a.linhas[a.conta] -= a.valor;
        } else {
            EstornoDoTitulo(strConn(), id, dia(a.pagamentos > 1 ? 2 : 1));
            a.linhas[a.conta] += ComSinalDaConta(-a.valor + a.desconto - a.moraDoRegistro, a.conta);
            if (a.moraDoRegistro != Moeda{}) a.linhaDeMora = true;
        }
        a.baixado = false;
        a.desfeitoAntes = true;
        a.porResumo = false;
        a.resumo = 0;
        a.arquivo = -1;
        a.moraNoArquivo = a.descontoNoArquivo = Moeda{};
        if (cheque) a.conta = 0;
    }
    // An application's totals, posted at the server's `momento`: the value, then the late
    // interest and the discount where its titles had any.
    static void lancaTotaisVersao3(ArquivoRetorno& f, const teste::versao3::RetornoEmCurso& r,
                                   const QDateTime& momento, int quantos = 3) {
        const QList<qint64> l = teste::versao3::LancaTotaisDoRetorno(strConn(), r, momento, quantos);
        qsizetype i = 0;
        f.linhaValor = l.value(i++);
        if (r.mora > 0) f.linhaMora = l.value(i++);
        if (r.desconto > 0) f.linhaDesconto = l.value(i++);
    }
    // The server's moment of the next application: now and then the same second, or the
    // next; else seconds to an hour later.
    void proximaAplicacao(RelogiosVersao3& r) {
        const int q = sorteia(0, 19);
        r.servidor = r.servidor.addSecs(q < 4 ? 0 : q < 7 ? 1 : sorteia(2, 3600));
    }
    // An application of a return file under way: the rows it means to write, how many it
    // has written, how it ends, and what its window has added up.
    struct Aplicando {
        size_t arquivo = 0;
        QList<teste::versao3::PagoNoRetorno> pagos;
        qsizetype escritas = 0;
        qsizetype linhas = 0;  // it stops after this many rows (all: it goes on to its totals)
        int totais = 3;        // how many of its totals it writes before it stops
        bool retido = false;   // its discount message holds its totals
        int estacao = 0;
        teste::versao3::RetornoEmCurso r;
    };
    // A return file as the older program applied it, from either of its two workstations:
    // up to three open titles (four where values are round), each paid on its own day (all
    // on one where values repeat, one or the next where they are round), some with late
    // interest or a discount, into whichever account the window chose (the general cash
    // too); the totals dated on the latest payment, unsigned. Its rows carry the
    // workstation's clock, its totals the server's. Most applications post their totals
    // at once, in the same second or the next; the discount message of one may hold them
    // while other things happen; some stop after their rows and post nothing, or, in a
    // start of round values, after any row or between their totals. Where values are not
    // round, no two return totals alike, so that the upgrade can pair each reversal of one
    // for certain. The file is added to `arquivos` with no title yet: each joins it as its
    // row is written. False when none was planned.
    bool planejaRetorno(std::map<qint64, TituloAntigo>& antigos, const std::vector<qint64>& ids,
                        std::vector<ArquivoRetorno>& arquivos, std::set<std::tuple<qint64, int, QDate, qint64>>& totais,
                        Aplicando& ap) {
        const bool redondo = redondo_();
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            // Mostly the account of the bank the first title was sent to.
            qint64 k = talvez(0.6) ? antigos[ids.front()].conta : kContas[sorteia(0, 2)];
            // Where stops between totals are asked about, every file goes into one account.
            if (inicio_ == Inicio::ParadosEntreTotais || inicio_ == Inicio::UmaConta) k = kContasBanco[0];
            if (k == 0) continue;
            ArquivoRetorno f;
            f.conta = k;
            QList<teste::versao3::PagoNoRetorno> pagos;
            QDate data(2000, 1, 1);
            Moeda valor, mora, desconto;
            for (const qint64 id : ids) {
                // Where values repeat, as instalments of one value paid on one day: another
                // file's rows may hold a file's sums.
                const QDate pago =
                    dia((unicos_() ? sorteia(-12, -6) : redondo ? sorteia(-6, -5) : -6) - diasAntes_);
                Moeda m = redondo ? (talvez(inicio_ == Inicio::ParadosEntreTotais ? 0.7 : 0.3) ? reais(10.0 * sorteia(1, 2))
                                                                                              : Moeda{})
                          : talvez(0.35) ? Moeda{20000 + 100 * sorteia(0, 800)}
                                         : Moeda{};
                Moeda d = redondo ? (talvez(0.2) ? reais(5.0 * sorteia(1, 2)) : Moeda{})
                          : talvez(0.2) ? Moeda{10000 + 100 * sorteia(0, 300)}
                                        : Moeda{};
                if (const auto forcadas = partesForcadas_.find(id); forcadas != partesForcadas_.end())
                    std::tie(m, d) = forcadas->second;
                pagos.append({id, antigos[id].valor.paraDouble(), m.paraDouble(), d.paraDouble(), pago});
                f.valor[id] = antigos[id].valor;
                f.mora[id] = m;
                f.desconto[id] = d;
                data = std::max(data, pago);
                valor += antigos[id].valor;
                mora += m;
                desconto += d;
            }
            ap = {};
            ap.pagos = pagos;
            ap.linhas = pagos.size();
            // Where stops between totals are asked about, no application stops before them: rows
            // left over would leave its neighbours' rows in doubt of having posted nothing.
            const bool entreTotais = inicio_ == Inicio::ParadosEntreTotais;
            const int fim = sorteia(0, 19);
            ap.totais = fim < 3 && !entreTotais ? 0 : 3;
            // Stopped after any row, or between its totals: mostly in the starts made for it.
            const int totaisDoArquivo = 1 + (mora != Moeda{}) + (desconto != Moeda{});
            if (redondo && ap.totais && talvez(inicio_ == Inicio::Parados || entreTotais ? 0.5 : 0.1)) {
                if (totaisDoArquivo > 1 && (entreTotais || talvez(0.6))) {
                    ap.totais = entreTotais ? 1 : sorteia(1, totaisDoArquivo - 1);
                } else if (!entreTotais) {
                    ap.linhas = sorteia(1, static_cast<int>(pagos.size()));
                    ap.totais = 0;
                }
            }
            // There only those stopped have late interest or a discount: no such total stands,
            // and a title asked about, of any file named, brought its value alone.
            if (entreTotais && ap.totais == 3) {
                for (auto& p : ap.pagos) {
                    p.mora = p.desconto = 0;
                    f.mora[p.digitacao_id] = f.desconto[p.digitacao_id] = Moeda{};
                }
                mora = desconto = Moeda{};
            }
            ap.retido = ap.totais == 3 && desconto != Moeda{} && fim < 12;
            // An application that posts no total needs none apart.
            if (ap.totais > 0 && !redondo) {
                std::vector<std::tuple<qint64, int, QDate, qint64>> chaves{
                    std::make_tuple(k, 25, data, valor.dezmilesimos)};
                if (mora != Moeda{}) chaves.push_back(std::make_tuple(k, 13, data, mora.dezmilesimos));
                if (desconto != Moeda{}) chaves.push_back(std::make_tuple(k, 17, data, desconto.dezmilesimos));
                if (std::any_of(chaves.begin(), chaves.end(), [&](const auto& c) { return totais.count(c) > 0; }))
                    continue;
                totais.insert(chaves.begin(), chaves.end());
            }
            ap.estacao = sorteia(0, 1);
            ap.r.conta = k;
            ap.arquivo = arquivos.size();
            arquivos.push_back(f);
            return true;
        }
        return false;
    }
    // The application's next row: its `cnab` row, its title settled, joining the file with
    // what the file says of it.
    void escreveLinha(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos, Aplicando& ap,
                      const RelogiosVersao3& relogios) {
        const teste::versao3::PagoNoRetorno& p = ap.pagos[ap.escritas++];
        ArquivoRetorno& f = arquivos[ap.arquivo];
        if (contaDaRemessa_() && remetidos_.insert(p.digitacao_id).second) {
            // Sent from the account of the bank whose file pays it; now and then from another,
            // or from none.
            std::vector<qint64> outras;
            for (const qint64 k : kContas)
                if (k != f.conta) outras.push_back(k);
            const int como = sorteia(0, 9);
            const qint64 c = como < 8    ? f.conta
                             : como == 8 ? outras[static_cast<size_t>(sorteia(0, static_cast<int>(outras.size()) - 1))]
                                         : 0;
            antigos[p.digitacao_id].conta = c;
            db::executar(strConn(), "UPDATE digitacao SET conta_id = ? WHERE digitacao_id = ?", {c, p.digitacao_id});
            historiaAntiga_ << QStringLiteral("título %1 remetido pela conta %2").arg(p.digitacao_id).arg(c);
        }
        f.chaves.push_back(teste::versao3::RegistroDoRetorno(strConn(), p, ap.r,
                                                             {relogios.servidor, relogios.adiante[ap.estacao]}));
        f.titulos.push_back(p.digitacao_id);
        TituloAntigo& a = antigos[p.digitacao_id];
        // The row keeps what the file says: its discount, its late interest.
        a.desconto = f.desconto[p.digitacao_id];
        a.moraDoRegistro = f.mora[p.digitacao_id];
        a.moraNoArquivo = f.mora[p.digitacao_id];
        a.descontoNoArquivo = f.desconto[p.digitacao_id];
        a.arquivo = static_cast<int>(ap.arquivo);
        a.contaDoArquivo = f.conta;
        a.porResumo = false;
        a.resumo = 0;
        a.baixado = true;
        a.editado = false;
        a.comParteNoArquivo = a.comParteNoArquivo || a.moraNoArquivo != Moeda{} || a.descontoNoArquivo != Moeda{};
        ++a.pagamentos;
    }
    // Its end, after the rows it wrote: stopped (nothing posted), its totals held by the
    // discount message, or its totals (the first of them only, where it stopped between
    // them) at the server's moment.
    void terminaAplicacao(std::vector<ArquivoRetorno>& arquivos, Aplicando& ap, const RelogiosVersao3& relogios) {
        ArquivoRetorno& f = arquivos[ap.arquivo];
        f.data = ap.r.data;
        for (const qint64 id : f.titulos) {
            f.somaValor += f.valor[id];
            f.somaMora += f.mora[id];
            f.somaDesconto += f.desconto[id];
        }
        const int totaisDoArquivo = 1 + (f.somaMora != Moeda{}) + (f.somaDesconto != Moeda{});
        f.parado = ap.escritas < ap.pagos.size() || ap.totais == 0;
        if (f.parado) {
            semTotais_.insert(static_cast<int>(ap.arquivo));
        } else if (ap.retido) {
            f.retido = ap.r;
        } else {
            lancaTotaisVersao3(f, ap.r, relogios.servidor.addSecs(sorteia(0, 1)), ap.totais);
            f.paradoEntreTotais = ap.totais < totaisDoArquivo;
            if (f.paradoEntreTotais) soValor_.insert(static_cast<int>(ap.arquivo));
        }
        QStringList quais;
        for (qsizetype i = 0; i < ap.escritas; ++i) {
            const auto& p = ap.pagos[i];
            quais << QStringLiteral("%1 pago %2 %3%4%5")
                         .arg(p.digitacao_id)
                         .arg(p.pagamento.toString(u"dd/MM"))
                         .arg(Moeda::deDouble(p.valor).paraTexto())
                         .arg(p.mora > 0 ? QStringLiteral(" com mora") : QString())
                         .arg(p.desconto > 0 ? QStringLiteral(" com desconto") : QString());
        }
        historiaAntiga_ << QStringLiteral("arquivo %1 na conta %2 pela estação %3 às %4: %5%6")
                               .arg(ap.arquivo + 1)
                               .arg(f.conta)
                               .arg(ap.estacao ? QStringLiteral("B") : QStringLiteral("A"))
                               .arg(relogios.servidor.toString(u"dd/MM HH:mm:ss"))
                               .arg(quais.join(u' '))
                               .arg(ap.escritas < ap.pagos.size()
                                        ? QStringLiteral(", parado depois de %1 de %2 linha(s)")
                                              .arg(ap.escritas)
                                              .arg(ap.pagos.size())
                                    : f.parado             ? QStringLiteral(", parado antes dos totais")
                                    : f.retido             ? QStringLiteral(", totais retidos pela mensagem do desconto")
                                    : f.paradoEntreTotais ? QStringLiteral(", parado depois de %1 total(is)").arg(ap.totais)
                                                           : QString());
    }
    // Up to `maximo` of the open titles, at least one.
    std::vector<qint64> algunsAbertos(std::vector<qint64> abertos, size_t maximo) {
        std::shuffle(abertos.begin(), abertos.end(), gerador_);
        abertos.resize(static_cast<size_t>(sorteia(1, static_cast<int>(std::min(maximo, abertos.size())))));
        return abertos;
    }
    bool retornoVersao3(std::map<qint64, TituloAntigo>& antigos, const std::vector<qint64>& abertos,
                        std::vector<ArquivoRetorno>& arquivos, RelogiosVersao3& relogios,
                        std::set<std::tuple<qint64, int, QDate, qint64>>& totais) {
        Aplicando ap;
        if (!planejaRetorno(antigos, algunsAbertos(abertos, redondo_() ? 4 : 3), arquivos, totais, ap)) return false;
        while (ap.escritas < ap.linhas) escreveLinha(antigos, arquivos, ap, relogios);
        terminaAplicacao(arquivos, ap, relogios);
        proximaAplicacao(relogios);
        return true;
    }
    // Two workstations apply files at one moment. Either one's window waits at a message (the
    // discount's, the late-payment question, or the warning of a title already settled, which
    // writes no row) after some of its rows, while the other applies one to three files
    // whole, rows and totals, then goes on with its rows and its totals; or their rows are
    // written one and one, alternating. Each may stop as any application may. False when
    // there were not two open titles.
    bool intercaladosVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<qint64> abertos,
                             std::vector<ArquivoRetorno>& arquivos, RelogiosVersao3& relogios,
                             std::set<std::tuple<qint64, int, QDate, qint64>>& totais) {
        if (abertos.size() < 2) return false;
        std::shuffle(abertos.begin(), abertos.end(), gerador_);
        const size_t n = static_cast<size_t>(sorteia(1, static_cast<int>(std::min<size_t>(4, abertos.size() - 1))));
        const std::vector<qint64> deP(abertos.begin(), abertos.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<qint64> resto(abertos.begin() + static_cast<std::ptrdiff_t>(n), abertos.end());
        const bool retida = !linhaALinha_ && (inicio_ == Inicio::Retidos || talvez(0.5));
        // Whole files the other workstation applies while this one waits.
        const int inteiros = !retida ? 1 : inicio_ == Inicio::Retidos ? sorteia(1, 3) : talvez(0.8) ? 1 : sorteia(2, 3);
        Aplicando p;
        if (!planejaRetorno(antigos, deP, arquivos, totais, p)) return false;
        std::vector<Aplicando> outros;
        while (static_cast<int>(outros.size()) < inteiros && !resto.empty()) {
            const std::vector<qint64> deQ = algunsAbertos(resto, 4);
            Aplicando q;
            if (!planejaRetorno(antigos, deQ, arquivos, totais, q)) break;
            q.estacao = 1 - p.estacao;
            outros.push_back(q);
            std::erase_if(resto, [&](qint64 id) { return std::find(deQ.begin(), deQ.end(), id) != deQ.end(); });
        }
        if (outros.empty()) {
            // P applies alone.
            while (p.escritas < p.linhas) escreveLinha(antigos, arquivos, p, relogios);
            terminaAplicacao(arquivos, p, relogios);
            proximaAplicacao(relogios);
            return true;
        }
        arquivos[p.arquivo].intercalado = true;
        for (const Aplicando& q : outros) arquivos[q.arquivo].intercalado = true;
        if (retida) {
            // P waits at a message after some of its rows (all of them: before its totals).
            const qsizetype antes = sorteia(1, static_cast<int>(std::max<qsizetype>(1, p.linhas - 1)));
            QStringList quais;
            for (const Aplicando& q : outros) quais << QString::number(q.arquivo + 1);
            historiaAntiga_ << QStringLiteral("arquivo %1 espera numa mensagem depois de %2 linha(s) enquanto o(s) %3 "
                                              "é(são) aplicado(s)")
                                   .arg(p.arquivo + 1)
                                   .arg(std::min(antes, p.linhas))
                                   .arg(quais.join(QStringLiteral(", ")));
            while (p.escritas < std::min(antes, p.linhas)) escreveLinha(antigos, arquivos, p, relogios);
            for (size_t k = 0; k < outros.size(); ++k) {
                // Each a new application, some time after the one before.
                if (k > 0) proximaAplicacao(relogios);
                Aplicando& q = outros[k];
                while (q.escritas < q.linhas) escreveLinha(antigos, arquivos, q, relogios);
                terminaAplicacao(arquivos, q, relogios);
            }
            while (p.escritas < p.linhas) escreveLinha(antigos, arquivos, p, relogios);
            terminaAplicacao(arquivos, p, relogios);
        } else {
            Aplicando& q = outros.front();
            historiaAntiga_ << QStringLiteral("arquivos %1 e %2 linha a linha").arg(p.arquivo + 1).arg(q.arquivo + 1);
            bool vezDeP = talvez(0.5);
            while (p.escritas < p.linhas || q.escritas < q.linhas) {
                Aplicando& a = (vezDeP && p.escritas < p.linhas) || q.escritas == q.linhas ? p : q;
                escreveLinha(antigos, arquivos, a, relogios);
                vezDeP = &a != &p;
            }
            const bool pPrimeiro = talvez(0.5);
            terminaAplicacao(arquivos, pPrimeiro ? p : q, relogios);
            terminaAplicacao(arquivos, pPrimeiro ? q : p, relogios);
        }
        proximaAplicacao(relogios);
        return true;
    }
    // The discount message of an application that holds its totals answered: they are
    // posted now, at the server's moment. False when none was held.
    bool lancaRetidoVersao3(std::vector<ArquivoRetorno>& arquivos, RelogiosVersao3& relogios) {
        std::vector<size_t> retidos;
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (arquivos[i].retido) retidos.push_back(i);
        if (retidos.empty()) return false;
        const size_t i = retidos[static_cast<size_t>(sorteia(0, static_cast<int>(retidos.size()) - 1))];
        ArquivoRetorno& f = arquivos[i];
        lancaTotaisVersao3(f, *f.retido, relogios.servidor);
        f.retido.reset();
        historiaAntiga_ << QStringLiteral("arquivo %1 lança os totais às %2")
                               .arg(i + 1)
                               .arg(relogios.servidor.toString(u"dd/MM HH:mm:ss"));
        proximaAplicacao(relogios);
        return true;
    }
    // The older cash book's Delete on a total still standing: a settlement's by hand, or a
    // return file's value, late interest or discount.
    void estornoDeTotalVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos) {
        std::vector<std::function<void()>> totais;
        // Where values are round, another file's total may be alike (account, history, date,
        // amount): only one with none such is reversed, so that the upgrade can pair it.
        const auto semIgual = [&](size_t i, int h) {
            const ArquivoRetorno& f = arquivos[i];
            for (size_t j = 0; j < arquivos.size(); ++j) {
                const ArquivoRetorno& g = arquivos[j];
                if (j == i || g.conta != f.conta || g.data != f.data) continue;
                if ((h == 25 && g.linhaValor && g.somaValor == f.somaValor) ||
                    (h == 13 && g.linhaMora && g.somaMora == f.somaMora) ||
                    (h == 17 && g.linhaDesconto && g.somaDesconto == f.somaDesconto))
                    return false;
            }
            return true;
        };
        for (size_t i = 0; i < arquivos.size(); ++i) {
            ArquivoRetorno& f = arquivos[i];
            for (auto [linha, estornado, qual, h] : {std::tuple{f.linhaValor, &f.valorEstornado, "o valor", 25},
                                                     std::tuple{f.linhaMora, &f.moraEstornada, "a mora", 13},
                                                     std::tuple{f.linhaDesconto, &f.descontoEstornado, "o desconto", 17}})
                if (linha && !*estornado && semIgual(i, h))
                    totais.push_back([this, linha, estornado, qual, i] {
                        teste::versao3::EstornoNoCaixa(strConn(), linha);
                        *estornado = true;
                        historiaAntiga_ << QStringLiteral("caixa estorna %1 do arquivo %2")
                                               .arg(QLatin1String(qual))
                                               .arg(i + 1);
                    });
        }
        for (auto& titulo : antigos)
            if (TituloAntigo& a = titulo.second; a.resumo != 0)
                totais.push_back([this, &a] {
                    // The upgrade pairs it, or leaves its group ambiguous: either way the
                    // account's totals of that day no longer say a title's value stands.
                    contasComResumoEstornado_.insert(a.contaDoResumo);
                    teste::versao3::EstornoNoCaixa(strConn(), a.resumo);
                    a.linhaDoResumoEstornado = a.resumo;
                    a.resumo = 0;
                    a.resumoEstornado = true;
                    historiaAntiga_ << QStringLiteral("caixa estorna a baixa à mão na conta %1").arg(a.contaDoResumo);
                });
        if (!totais.empty()) totais[static_cast<size_t>(sorteia(0, static_cast<int>(totais.size()) - 1))]();
    }
    // The `cnab` log purged as a log table may be: emptied with its keys given again from the
    // first, or, where values are round, also emptied with its keys going on, or only its
    // oldest rows deleted (up to the last row of a file). A file loses its rows when any of
    // them goes.
    void apagaRegistrosVersao3(std::vector<ArquivoRetorno>& arquivos) {
        std::vector<size_t> comRegistros;
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (!arquivos[i].registrosApagados && !arquivos[i].chaves.empty()) comRegistros.push_back(i);
        const int como = redondo_() ? sorteia(0, 2) : 0;
        if (como == 2 && !comRegistros.empty()) {
            const ArquivoRetorno& ate = arquivos[comRegistros[static_cast<size_t>(sorteia(0, static_cast<int>(comRegistros.size()) - 1))]];
            const qint64 chave = *std::max_element(ate.chaves.begin(), ate.chaves.end());
            teste::versao3::ApagaCnab(strConn(), chave);
            for (const size_t i : comRegistros)
                if (*std::min_element(arquivos[i].chaves.begin(), arquivos[i].chaves.end()) <= chave)
                    arquivos[i].registrosApagados = true;
            apagadosAte_.push_back(arquivos.size());
            historiaAntiga_ << QStringLiteral("registros do retorno apagados até a chave %1").arg(chave);
            return;
        }
        if (como == 0) {
            teste::versao3::EsvaziaCnab(strConn());
        } else {
            teste::versao3::ApagaCnab(strConn());
            apagadosAte_.push_back(arquivos.size());
        }
        for (ArquivoRetorno& f : arquivos) f.registrosApagados = true;
        historiaAntiga_ << (como == 0 ? QStringLiteral("registros do retorno apagados, chaves dadas de novo")
                                      : QStringLiteral("registros do retorno apagados"));
    }
    // A user edits the row of a title a return settled: its value to another round one, its
    // late interest or its discount. False when no such title is settled.
    // A title some return settled, drawn; 0 when there is none.
    qint64 baixadoPorRetorno(const std::map<qint64, TituloAntigo>& antigos) {
        std::vector<qint64> pelos;
        for (const auto& [id, a] : antigos)
            if (a.baixado && a.arquivo >= 0 && !copias_.count(id)) pelos.push_back(id);
        if (pelos.empty()) return 0;
        return pelos[static_cast<size_t>(sorteia(0, static_cast<int>(pelos.size()) - 1))];
    }
    bool editaVersao3(std::map<qint64, TituloAntigo>& antigos) {
        const qint64 id = baixadoPorRetorno(antigos);
        if (id == 0) return false;
        const int qual = sorteia(0, 2);
        editaParteVersao3(id, antigos[id], qual, outraParte(antigos[id], qual), "");
        return true;
    }
    // Another of the amounts a title's value (0), late interest (1) or discount (2) may hold.
    Moeda outraParte(const TituloAntigo& a, int qual) {
        const Moeda agora = qual == 0 ? a.valor : qual == 1 ? a.moraDoRegistro : a.desconto;
        std::vector<double> centenas;
        for (int c = 1; c <= 15; ++c) centenas.push_back(100.0 * c);
        const std::vector<double> possiveis = qual == 0 && inicio_ == Inicio::Centenas ? centenas
                                              : qual == 0 ? std::vector<double>(std::begin(kValoresRedondos),
                                                                                 std::end(kValoresRedondos))
                                              : qual == 1 ? std::vector<double>{0, 10, 20}
                                                          : std::vector<double>{0, 5, 10};
        std::vector<Moeda> outros;
        for (const double v : possiveis)
            if (reais(v) != agora) outros.push_back(reais(v));
        return outros[static_cast<size_t>(sorteia(0, static_cast<int>(outros.size()) - 1))];
    }
    // The user's edit of that part of a settled title's row to `novo`.
    void editaParteVersao3(qint64 id, TituloAntigo& a, int qual, Moeda novo, const char* porque) {
        teste::versao3::EdicaoDoTitulo e;
        if (qual == 0) {
            a.valor = novo;
            e.valor = novo.paraDouble();
        } else if (qual == 1) {
            a.moraDoRegistro = novo;
            e.mora = novo.paraDouble();
        } else {
            a.desconto = novo;
            e.desconto = novo.paraDouble();
        }
        teste::versao3::EditaTitulo(strConn(), id, e);
        a.editado = true;
        historiaAntiga_ << QStringLiteral("título %1 editado: %2 %3%4")
                               .arg(id)
                               .arg(qual == 0 ? "valor" : qual == 1 ? "mora" : "desconto")
                               .arg(novo.paraTexto())
                               .arg(QString::fromUtf8(porque));
    }
    // A user edits a settled title's value, late interest or discount so that its row no
    // longer makes its own file's total but makes another set fit: the amount of another
    // title settled by a return, or what a nearby file's total lacks after some of that
    // file's own rows (the smallest case: E1 1.500,00, E2 1.000,00 and E3 500,00 in one file,
    // E4 500,00 in the next, E4 edited to 1.500,00: E1 and E4 make the first total, E3 the
    // second). False when no such amount is at hand.
    bool editaQueEncaixaVersao3(std::map<qint64, TituloAntigo>& antigos, const std::vector<ArquivoRetorno>& arquivos) {
        const qint64 id = baixadoPorRetorno(antigos);
        if (id == 0) return false;
        TituloAntigo& a = antigos[id];
        const int qual = sorteia(0, 2);
        const auto parte = [qual](const TituloAntigo& x) {
            return qual == 0 ? x.valor : qual == 1 ? x.moraDoRegistro : x.desconto;
        };
        std::set<qint64> alvos;
        for (const auto& [u, x] : antigos)
            if (u != id && x.baixado && x.arquivo >= 0 && Moeda{} < parte(x)) alvos.insert(parte(x).dezmilesimos);
        for (size_t i = 0; i < arquivos.size(); ++i) {
            const ArquivoRetorno& g = arquivos[i];
            if (static_cast<int>(i) == a.arquivo || std::abs(static_cast<int>(i) - a.arquivo) > 3) continue;
            const qint64 linha = qual == 0 ? g.linhaValor : qual == 1 ? g.linhaMora : g.linhaDesconto;
            if (!linha) continue;
            const Moeda total = qual == 0 ? g.somaValor : qual == 1 ? g.somaMora : g.somaDesconto;
            // Its rows that still say what it paid.
            std::vector<Moeda> suas;
            for (const qint64 u : g.titulos)
                if (const TituloAntigo& x = antigos.at(u); x.baixado && x.arquivo == static_cast<int>(i) && !x.editado)
                    suas.push_back(parte(x));
            for (unsigned m = 0; m < (1u << suas.size()); ++m) {
                Moeda falta = total;
                for (size_t k = 0; k < suas.size(); ++k)
                    if (m & (1u << k)) falta -= suas[k];
                if (Moeda{} < falta) alvos.insert(falta.dezmilesimos);
            }
        }
        alvos.erase(parte(a).dezmilesimos);
        if (alvos.empty()) return false;
        const Moeda novo{*std::next(alvos.begin(), sorteia(0, static_cast<int>(alvos.size()) - 1))};
        editaParteVersao3(id, a, qual, novo, ", que encaixa noutro conjunto");
        return true;
    }
    // An earlier month before the history: one to three files paid weeks before, most of their
    // titles undone since by the older reversal or returned cheque, then the log's rows up to
    // that month's last purged, its keys going on. Their totals stay in the ledger.
    void purgaNoInicioVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                              RelogiosVersao3& relogios, std::set<std::tuple<qint64, int, QDate, qint64>>& totais) {
        const QDateTime depois = relogios.servidor;
        relogios.servidor = QDateTime(dia(-40), QTime(8, 0));
        diasAntes_ = 35;
        const size_t primeiro = arquivos.size();
        for (int n = sorteia(1, 3); n > 0; --n) {
            std::vector<qint64> abertos;
            for (const auto& [id, a] : antigos)
                if (!a.baixado) abertos.push_back(id);
            if (abertos.empty()) break;
            retornoVersao3(antigos, abertos, arquivos, relogios, totais);
        }
        while (lancaRetidoVersao3(arquivos, relogios)) {
        }
        diasAntes_ = 0;
        qint64 ultima = 0;
        for (size_t i = primeiro; i < arquivos.size(); ++i)
            for (const qint64 c : arquivos[i].chaves) ultima = std::max(ultima, c);
        for (auto& [id, a] : antigos)
            if (a.baixado && a.arquivo >= static_cast<int>(primeiro) && talvez(0.8)) {
                estornoDoRegistroVersao3(id, a, talvez(0.5));
                // Its earlier row is gone: a later file that pays it is the only one that did. The
                // older undo's lines naming it stay, and say nothing of that later file.
                a.pagamentos = 0;
                a.desfeitoNoInicio = true;
            }
        if (ultima) {
            teste::versao3::ApagaCnab(strConn(), ultima);
            for (size_t i = primeiro; i < arquivos.size(); ++i) arquivos[i].registrosApagados = true;
            apagadosAte_.push_back(arquivos.size());
            historiaAntiga_ << QStringLiteral("registros do retorno apagados até a chave %1").arg(ultima);
        }
        relogios.servidor = depois;
    }
    // An application of `ids` that writes all its rows and then its totals at once.
    bool planejaInteiro(std::map<qint64, TituloAntigo>& antigos, const std::vector<qint64>& ids,
                        std::vector<ArquivoRetorno>& arquivos, std::set<std::tuple<qint64, int, QDate, qint64>>& totais,
                        Aplicando& ap) {
        if (!planejaRetorno(antigos, ids, arquivos, totais, ap)) return false;
        ap.linhas = ap.pagos.size();
        ap.totais = 3;
        ap.retido = false;
        return true;
    }
    void aplica(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos, Aplicando& ap,
                RelogiosVersao3& relogios) {
        while (ap.escritas < ap.linhas) escreveLinha(antigos, arquivos, ap, relogios);
        terminaAplicacao(arquivos, ap, relogios);
        proximaAplicacao(relogios);
    }
    // A title's value set on its row (before any return paid it).
    void daValor(std::map<qint64, TituloAntigo>& antigos, qint64 id, Moeda v) {
        db::executar(strConn(), "UPDATE digitacao SET valor = ? WHERE digitacao_id = ?", {v.paraDouble(), id});
        antigos[id].valor = v;
    }
    // An application held at a message after k >= 5 of its rows (P), while another
    // workstation applies file Q whole, then going on: the held block has neither late
    // interest nor a discount, and Q's last rows, none either, add up to it, Q going into
    // another account. The split that follows the totals' order gives those rows of Q to P.
    void retidoQueEncaixaVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                                 RelogiosVersao3& relogios, std::set<std::tuple<qint64, int, QDate, qint64>>& totais,
                                 const std::vector<qint64>& deP, const std::vector<qint64>& deQ) {
        const size_t k = static_cast<size_t>(sorteia(5, static_cast<int>(std::min<size_t>(12, deP.size() - 1))));
        const size_t m = static_cast<size_t>(sorteia(2, static_cast<int>(std::min<size_t>(6, deQ.size() - 1))));
        Moeda bloco;
        for (size_t i = 0; i < k; ++i) {
            bloco += antigos[deP[i]].valor;
            partesForcadas_[deP[i]] = {};
        }
        const Moeda parte{bloco.dezmilesimos / static_cast<qint64>(m) / 100 * 100};
        for (size_t i = deQ.size() - m; i < deQ.size(); ++i) {
            daValor(antigos, deQ[i], i + 1 < deQ.size() ? parte : bloco - Moeda{parte.dezmilesimos * static_cast<qint64>(m - 1)});
            partesForcadas_[deQ[i]] = {};
        }
        Aplicando p, q;
        if (!planejaInteiro(antigos, deP, arquivos, totais, p) || !planejaInteiro(antigos, deQ, arquivos, totais, q))
            return;
        daForma_.insert(deP.begin(), deP.begin() + static_cast<std::ptrdiff_t>(k));
        daForma_.insert(deQ.end() - static_cast<std::ptrdiff_t>(m), deQ.end());
        if (arquivos[q.arquivo].conta == arquivos[p.arquivo].conta)
            arquivos[q.arquivo].conta = q.r.conta = p.r.conta == kContas[0] ? kContas[1] : kContas[0];
        arquivos[p.arquivo].intercalado = arquivos[q.arquivo].intercalado = true;
        q.estacao = 1 - p.estacao;
        historiaAntiga_ << QStringLiteral("arquivo %1 espera numa mensagem depois de %2 linha(s) enquanto o %3 é aplicado, "
                                          "cujas %4 últimas linhas somam as %2")
                               .arg(p.arquivo + 1)
                               .arg(k)
                               .arg(q.arquivo + 1)
                               .arg(m);
        while (p.escritas < static_cast<qsizetype>(k)) escreveLinha(antigos, arquivos, p, relogios);
        aplica(antigos, arquivos, q, relogios);
        aplica(antigos, arquivos, p, relogios);
    }
    // A start of large files, values with cents: files of 10 to 30 titles (now and then one of
    // 100 or more) applied one at a time; between them the older program reopens a title,
    // the cash book reverses a total, a title's late interest or discount is edited, a held
    // discount message is answered. Each start is made for one shape too: a block of five
    // rows or more held across a file that fits it (RetidosGrandes), or a file's title
    // reopened and another's late interest or discount edited since (ReabertosEditados).
    void historiaGrande(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                        const std::vector<int>& tamanhos) {
        RelogiosVersao3 relogios;
        relogios.servidor = QDateTime(dia(-5), QTime(8, 0));
        std::set<std::tuple<qint64, int, QDate, qint64>> totais;
        std::vector<qint64> livres;
        for (const auto& [id, a] : antigos) livres.push_back(id);
        std::shuffle(livres.begin(), livres.end(), gerador_);
        const auto proximos = [&](int n) {
            std::vector<qint64> r(livres.end() - n, livres.end());
            livres.resize(livres.size() - static_cast<size_t>(n));
            return r;
        };
        const size_t feito = static_cast<size_t>(sorteia(0, static_cast<int>(tamanhos.size()) - 2));
        for (size_t i = 0; i < tamanhos.size(); ++i) {
            if (talvez(0.3)) lancaRetidoVersao3(arquivos, relogios);
            if (inicio_ == Inicio::RetidosGrandes && i == feito) {
                const std::vector<qint64> deP = proximos(tamanhos[i]);
                retidoQueEncaixaVersao3(antigos, arquivos, relogios, totais, deP, proximos(tamanhos[++i]));
                continue;
            }
            const std::vector<qint64> ids = proximos(tamanhos[i]);
            const bool reabre = inicio_ == Inicio::ReabertosEditados && i == feito;
            // Two of its titles with late interest (1) or a discount (2): one reopened, the
            // other's edited.
            const int qual = reabre ? sorteia(1, 2) : 0;
            if (reabre)
                for (const qint64 id : {ids[0], ids[1]})
                    partesForcadas_[id] = qual == 1 ? std::pair{reais(10), Moeda{}} : std::pair{Moeda{}, reais(5)};
            Aplicando ap;
            if (reabre ? !planejaInteiro(antigos, ids, arquivos, totais, ap)
                       : !planejaRetorno(antigos, ids, arquivos, totais, ap))
                continue;
            if (reabre) daForma_.insert(ids[0]);
            aplica(antigos, arquivos, ap, relogios);
            if (reabre) {
                estornoDoRegistroVersao3(ids[1], antigos[ids[1]], false);
                editaParteVersao3(ids[0], antigos[ids[0]], qual, outraParte(antigos[ids[0]], qual), "");
                continue;
            }
            if (talvez(0.2)) {
                if (const qint64 id = baixadoPorRetorno(antigos)) estornoDoRegistroVersao3(id, antigos[id], talvez(0.5));
            }
            if (talvez(0.15)) estornoDeTotalVersao3(antigos, arquivos);
            if (talvez(0.15)) editaVersao3(antigos);
        }
        while (lancaRetidoVersao3(arquivos, relogios)) {
        }
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dataServidor(), QTime(10, 30))});
    }
    // The log emptied, its keys given again; then an application that stops after its rows
    // (posting nothing), its rows those of the last file from before: titles of the same
    // values paid on that file's day.
    void truncaComParadoIgualVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                                     RelogiosVersao3& relogios,
                                     std::set<std::tuple<qint64, int, QDate, qint64>>& totais) {
        std::vector<size_t> postados;
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (arquivos[i].linhaValor && !arquivos[i].titulos.empty()) postados.push_back(i);
        teste::versao3::EsvaziaCnab(strConn());
        for (ArquivoRetorno& f : arquivos) f.registrosApagados = true;
        historiaAntiga_ << QStringLiteral("registros do retorno apagados, chaves dadas de novo");
        std::vector<qint64> abertos;
        for (const auto& [id, a] : antigos)
            if (!a.baixado) abertos.push_back(id);
        if (postados.empty()) return;
        // The last: its totals are the last before the rows the log now starts with.
        const ArquivoRetorno& f = arquivos[postados.back()];
        if (abertos.size() < f.titulos.size()) return;
        std::shuffle(abertos.begin(), abertos.end(), gerador_);
        abertos.resize(f.titulos.size());
        for (size_t i = 0; i < abertos.size(); ++i) {
            daValor(antigos, abertos[i], f.valor.at(f.titulos[i]));
            partesForcadas_[abertos[i]] = {};
        }
        const QDate data = f.data;
        Aplicando ap;
        if (!planejaRetorno(antigos, abertos, arquivos, totais, ap)) return;
        for (auto& p : ap.pagos) p.pagamento = data;
        ap.linhas = ap.pagos.size();
        ap.totais = 0;
        ap.retido = false;
        aplica(antigos, arquivos, ap, relogios);
    }
    // The older Estornar reopens every title of the last file whose totals stand, from the
    // account it went into; the log is emptied, its keys given again; an application stopped
    // before its totals writes titles of the same values paid on that file's day into that
    // account, the file's rows copied; the reopened titles are paid again into the other bank's
    // account. Nothing of the log ties the older reversals to the file, which they gave back
    // whole all the same. False when the last such file has a title settled otherwise.
    bool estornoETruncaVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                               RelogiosVersao3& relogios, std::set<std::tuple<qint64, int, QDate, qint64>>& totais) {
        size_t ultimo = arquivos.size();
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (arquivos[i].linhaValor && !arquivos[i].titulos.empty()) ultimo = i;
        if (ultimo == arquivos.size()) return false;
        const ArquivoRetorno f = arquivos[ultimo];
        if (f.valorEstornado || f.linhaMora || f.linhaDesconto) return false;
        for (const qint64 t : f.titulos) {
            const TituloAntigo& x = antigos.at(t);
            if (!x.baixado || x.arquivo != static_cast<int>(ultimo) || x.conta != f.conta) return false;
        }
        std::vector<qint64> abertos;
        for (const auto& [id, b] : antigos)
            if (!b.baixado && b.pagamentos == 0) abertos.push_back(id);
        if (abertos.size() < f.titulos.size()) return false;
        for (const qint64 t : f.titulos) estornoDoRegistroVersao3(t, antigos[t], false);
        teste::versao3::EsvaziaCnab(strConn());
        for (ArquivoRetorno& g : arquivos) g.registrosApagados = true;
        historiaAntiga_ << QStringLiteral("registros do retorno apagados, chaves dadas de novo");
        std::shuffle(abertos.begin(), abertos.end(), gerador_);
        abertos.resize(f.titulos.size());
        for (size_t i = 0; i < abertos.size(); ++i) {
            daValor(antigos, abertos[i], f.valor.at(f.titulos[i]));
            partesForcadas_[abertos[i]] = {};
        }
        Aplicando ap;
        if (!planejaRetorno(antigos, abertos, arquivos, totais, ap)) return true;
        // The copies stay as they are until the upgrade.
        copias_.insert(abertos.begin(), abertos.end());
        for (auto& p : ap.pagos) p.pagamento = f.data;
        ap.linhas = ap.pagos.size();
        ap.totais = 0;
        ap.retido = false;
        // A day later: whatever the workstations' clocks, its rows come after the file's totals.
        relogios.servidor = relogios.servidor.addDays(1);
        aplica(antigos, arquivos, ap, relogios);
        for (const qint64 t : f.titulos) partesForcadas_[t] = {};
        Aplicando outra;
        if (!planejaInteiro(antigos, f.titulos, arquivos, totais, outra)) return true;
        arquivos[outra.arquivo].conta = outra.r.conta = kContasBanco[1];
        aplica(antigos, arquivos, outra, relogios);
        return true;
    }
    // A user edits a settled title's value up by exactly the value of the row at its own
    // file's end (X: U1 500,00, U2 500,00; U1 edited to 1.000,00): each later boundary of the
    // split may shift by one row of that value. False when no such title is settled.
    bool editaAteOFimVersao3(std::map<qint64, TituloAntigo>& antigos, const std::vector<ArquivoRetorno>& arquivos) {
        std::vector<qint64> pelos;
        for (const auto& [id, a] : antigos) {
            if (!a.baixado || a.arquivo < 0) continue;
            const ArquivoRetorno& f = arquivos[static_cast<size_t>(a.arquivo)];
            if (f.titulos.size() > 1 && f.titulos.back() != id) pelos.push_back(id);
        }
        if (pelos.empty()) return false;
        const qint64 id = pelos[static_cast<size_t>(sorteia(0, static_cast<int>(pelos.size()) - 1))];
        TituloAntigo& a = antigos[id];
        const ArquivoRetorno& f = arquivos[static_cast<size_t>(a.arquivo)];
        editaParteVersao3(id, a, 0, a.valor + f.valor.at(f.titulos.back()), ", mais o valor da última linha do arquivo");
        return true;
    }
    // An application of `ids` into `conta`, each paid on its day, none with late interest or
    // a discount, planned to be written whole; false when it could not be planned.
    bool planejaFeito(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                      std::set<std::tuple<qint64, int, QDate, qint64>>& totais, const std::vector<qint64>& ids,
                      qint64 conta, const std::vector<int>& dias, Aplicando& ap) {
        for (const qint64 id : ids) partesForcadas_[id] = {};
        if (!planejaInteiro(antigos, ids, arquivos, totais, ap)) return false;
        for (size_t i = 0; i < ids.size(); ++i) ap.pagos[static_cast<qsizetype>(i)].pagamento = dia(dias[i]);
        arquivos[ap.arquivo].conta = ap.r.conta = conta;
        arquivos[ap.arquivo].intercalado = true;
        daForma_.insert(ids.begin(), ids.end());
        return true;
    }
    // One operator applies an older bank file (A) and stops at a message while colleagues
    // apply today's files, newer than A's payments, whose sums fit so that the split in the
    // totals' order closes with nothing over, each boundary one row off:
    // - a pause twice: A = a, c, e (paid on day D, D - 1, D); after a, F1 = x, a (paid D + 2,
    //   D + 1); after c, F2 = y, a + c (D + 2, D); then e and A's totals;
    // - a nest: after A's a, B writes b (paid D - 1, older) and stops while C is applied
    //   whole (its last row a + b, paid D + 1; the rest D + 2); B writes a (D - 1) and its
    //   totals, then A its last row and totals;
    // - one hold across five to seven newer files, each x, a (paid D + 2, D + 1).
    // A goes into one bank account, the files applied meanwhile into the other.
    void retidoMaisNovoVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos,
                               RelogiosVersao3& relogios, std::set<std::tuple<qint64, int, QDate, qint64>>& totais,
                               std::vector<qint64>& livres) {
        const auto proximo = [&] {
            const qint64 id = livres.back();
            livres.pop_back();
            return id;
        };
        const qint64 ka = kContasBanco[sorteia(0, 1)], kf = ka == kContasBanco[0] ? kContasBanco[1] : kContasBanco[0];
        const int d = -8;
        const int forma = sorteia(0, 2);
        const qint64 a1 = proximo();
        const Moeda a = antigos[a1].valor;
        if (forma == 0) {
            const qint64 a2 = proximo(), a3 = proximo(), x1 = proximo(), f1 = proximo(), y2 = proximo(), f2 = proximo();
            daValor(antigos, f1, a);
            daValor(antigos, f2, a + antigos[a2].valor);
            Aplicando pa, p1, p2;
            if (!planejaFeito(antigos, arquivos, totais, {a1, a2, a3}, ka, {d, d - 1, d}, pa) ||
                !planejaFeito(antigos, arquivos, totais, {x1, f1}, kf, {d + 2, d + 1}, p1) ||
                !planejaFeito(antigos, arquivos, totais, {y2, f2}, kf, {d + 2, d}, p2))
                return;
            historiaAntiga_ << QStringLiteral("arquivo %1 espera numa mensagem depois de 1 linha enquanto o %2, mais novo, "
                                              "é aplicado, e depois de 2 enquanto o %3")
                                   .arg(pa.arquivo + 1)
                                   .arg(p1.arquivo + 1)
                                   .arg(p2.arquivo + 1);
            escreveLinha(antigos, arquivos, pa, relogios);
            aplica(antigos, arquivos, p1, relogios);
            escreveLinha(antigos, arquivos, pa, relogios);
            aplica(antigos, arquivos, p2, relogios);
            aplica(antigos, arquivos, pa, relogios);
            return;
        }
        if (forma == 1) {
            const qint64 a2 = proximo(), b1 = proximo(), b2 = proximo();
            daValor(antigos, b2, a);
            std::vector<qint64> deC;
            for (int i = sorteia(0, 2); i > 0; --i) deC.push_back(proximo());
            deC.push_back(proximo());
            daValor(antigos, deC.back(), a + antigos[b1].valor);
            std::vector<int> diasC(deC.size(), d + 2);
            diasC.back() = d + 1;
            Aplicando pa, pb, pc;
            if (!planejaFeito(antigos, arquivos, totais, {a1, a2}, ka, {d, d}, pa) ||
                !planejaFeito(antigos, arquivos, totais, {b1, b2}, kContas[sorteia(0, 2)], {d - 1, d - 1}, pb) ||
                !planejaFeito(antigos, arquivos, totais, deC, kf, diasC, pc))
                return;
            pb.estacao = 1 - pa.estacao;
            historiaAntiga_ << QStringLiteral("arquivo %1 espera numa mensagem depois de 1 linha; o %2, mais antigo, "
                                              "espera depois de 1 linha enquanto o %3, mais novo, é aplicado")
                                   .arg(pa.arquivo + 1)
                                   .arg(pb.arquivo + 1)
                                   .arg(pc.arquivo + 1);
            escreveLinha(antigos, arquivos, pa, relogios);
            escreveLinha(antigos, arquivos, pb, relogios);
            aplica(antigos, arquivos, pc, relogios);
            aplica(antigos, arquivos, pb, relogios);
            aplica(antigos, arquivos, pa, relogios);
            return;
        }
        const qint64 a2 = proximo();
        Aplicando pa;
        if (!planejaFeito(antigos, arquivos, totais, {a1, a2}, ka, {d, d}, pa)) return;
        std::vector<Aplicando> durante;
        for (int n = sorteia(5, 7); n > 0 && livres.size() >= 2; --n) {
            const qint64 x = proximo(), f = proximo();
            daValor(antigos, f, a);
            Aplicando q;
            if (!planejaFeito(antigos, arquivos, totais, {x, f}, talvez(0.8) ? kf : ka, {d + 2, d + 1}, q)) continue;
            q.estacao = 1 - pa.estacao;
            durante.push_back(q);
        }
        historiaAntiga_ << QStringLiteral("arquivo %1 espera numa mensagem depois de 1 linha enquanto %2 arquivos mais "
                                          "novos são aplicados")
                               .arg(pa.arquivo + 1)
                               .arg(durante.size());
        escreveLinha(antigos, arquivos, pa, relogios);
        for (Aplicando& q : durante) aplica(antigos, arquivos, q, relogios);
        aplica(antigos, arquivos, pa, relogios);
    }
    // A few plain files of values with cents around one made shape (retidoMaisNovoVersao3).
    void historiaRetidoMaisNovo(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos) {
        RelogiosVersao3 relogios;
        relogios.servidor = QDateTime(dia(-5), QTime(8, 0));
        std::set<std::tuple<qint64, int, QDate, qint64>> totais;
        std::vector<qint64> livres;
        for (const auto& [id, a] : antigos) livres.push_back(id);
        std::shuffle(livres.begin(), livres.end(), gerador_);
        const auto simples = [&] {
            std::vector<qint64> ids;
            for (int n = sorteia(1, 3); n > 0 && !livres.empty(); --n) {
                ids.push_back(livres.back());
                livres.pop_back();
            }
            Aplicando ap;
            if (!ids.empty() && planejaRetorno(antigos, ids, arquivos, totais, ap)) aplica(antigos, arquivos, ap, relogios);
        };
        if (talvez(0.7)) simples();
        retidoMaisNovoVersao3(antigos, arquivos, relogios, totais, livres);
        while (livres.size() > 0 && talvez(0.7)) simples();
        while (lancaRetidoVersao3(arquivos, relogios)) {
        }
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dataServidor(), QTime(10, 30))});
    }
    // A title (T) of a file that wrote a late-interest or discount total, T itself paid with
    // neither, reopened by the older reversal, paid again by another file and reversed again
    // (half the time paid a third time and left settled); other files plain, one at a time.
    void historiaDuasVezes(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos) {
        duasVezes(antigos, arquivos);
        // The fixture's clock again.
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dataServidor(), QTime(10, 30))});
    }
    void duasVezes(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos) {
        RelogiosVersao3 relogios;
        relogios.servidor = QDateTime(dia(-5), QTime(8, 0));
        std::set<std::tuple<qint64, int, QDate, qint64>> totais;
        std::vector<qint64> ids;
        for (const auto& [id, a] : antigos) ids.push_back(id);
        std::shuffle(ids.begin(), ids.end(), gerador_);
        const qint64 t = ids[0];
        const size_t n = static_cast<size_t>(sorteia(2, 3));
        std::vector<qint64> primeiro(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
        partesForcadas_[t] = {};
        partesForcadas_[primeiro[1]] = talvez(0.6) ? std::pair{Moeda{20000 + 100 * sorteia(0, 800)}, Moeda{}}
                                                   : std::pair{Moeda{}, Moeda{10000 + 100 * sorteia(0, 300)}};
        const auto pagaSo = [&](const std::vector<qint64>& quais) {
            Aplicando ap;
            if (planejaRetorno(antigos, quais, arquivos, totais, ap)) aplica(antigos, arquivos, ap, relogios);
            while (lancaRetidoVersao3(arquivos, relogios)) {
            }
        };
        Aplicando ap1;
        if (!planejaInteiro(antigos, primeiro, arquivos, totais, ap1)) return;
        daForma_.insert(primeiro.begin(), primeiro.end());
        aplica(antigos, arquivos, ap1, relogios);
        std::vector<qint64> resto(ids.begin() + static_cast<std::ptrdiff_t>(n), ids.end());
        if (!resto.empty() && talvez(0.5)) pagaSo(algunsAbertos(resto, 2));
        estornoDoRegistroVersao3(t, antigos[t], false);
        std::vector<qint64> abertos;
        for (const qint64 id : resto)
            if (!antigos[id].baixado) abertos.push_back(id);
        std::vector<qint64> segundo{t};
        if (!abertos.empty() && talvez(0.5)) segundo.push_back(abertos.front());
        partesForcadas_[t] = {};
        pagaSo(segundo);
        if (!antigos[t].baixado) return;
        estornoDoRegistroVersao3(t, antigos[t], false);
        if (talvez(0.5)) {
            partesForcadas_[t] = {};
            pagaSo({t});
        }
        abertos.clear();
        for (const qint64 id : resto)
            if (!antigos[id].baixado) abertos.push_back(id);
        if (!abertos.empty()) pagaSo(algunsAbertos(abertos, 3));
    }
    // The titles' history as version 3 wrote it, one action of the older program after
    // another across the titles. Two workstations apply the return files, each with its
    // clock apart from the server's by seconds to two hours, ahead or behind, now and then
    // alike; a held discount message is answered between other actions; now and then the
    // `cnab` table is purged, its keys given again to the files after.
    void historiaVersao3(std::map<qint64, TituloAntigo>& antigos, std::vector<ArquivoRetorno>& arquivos) {
        // After the payments the files report, before the upgrade.
        RelogiosVersao3 relogios;
        relogios.servidor = QDateTime(dia(-5), QTime(8, 0));
        for (qint64& a : relogios.adiante) {
            const int ordem = sorteia(0, 3);
            const qint64 s = ordem == 0   ? 0
                             : ordem == 1 ? sorteia(1, 59)
                             : ordem == 2 ? sorteia(60, 3599)
                                          : sorteia(3600, 7200);
            a = talvez(0.5) ? s : -s;
        }
        if (talvez(0.2)) relogios.adiante[1] = relogios.adiante[0];
        historiaAntiga_ << QStringLiteral("estações A %1 s e B %2 s adiante do servidor")
                               .arg(relogios.adiante[0])
                               .arg(relogios.adiante[1]);
        std::set<std::tuple<qint64, int, QDate, qint64>> totais;
        if (purgadoNoInicio_) purgaNoInicioVersao3(antigos, arquivos, relogios, totais);
        const int acoes = sorteia(3, kAcoesVersao3);
        // Near the log's start: after one to three actions.
        const int truncaEm = inicio_ == Inicio::Truncados ? sorteia(1, std::min(3, acoes - 1)) : -1;
        for (int i = 0; i < acoes; ++i) {
            if (talvez(0.35)) lancaRetidoVersao3(arquivos, relogios);
            std::vector<qint64> abertos, baixados;
            for (const auto& [id, a] : antigos)
                if (!copias_.count(id)) (a.baixado ? baixados : abertos).push_back(id);
            if (i == truncaEm) {
                truncaComParadoIgualVersao3(antigos, arquivos, relogios, totais);
                continue;
            }
            // The one-account start opens so: a file of one title, then the older reversal, the
            // log emptied and the stopped copy, so that the copy's row follows that file's totals.
            // Its value has cents none of the whole hundreds after can make: only that file's
            // total holds the copy's row.
            if (i == 0 && inicio_ == Inicio::UmaConta) {
                const qint64 x = abertos.front();
                daValor(antigos, x, Moeda::deDouble(100.0 * sorteia(1, 15) + 0.37));
                // Paid with nothing else, sent from the account its file goes into.
                partesForcadas_[x] = {};
                remetidos_.insert(x);
                antigos[x].conta = kContasBanco[0];
                db::executar(strConn(), "UPDATE digitacao SET conta_id = ? WHERE digitacao_id = ?", {kContasBanco[0], x});
                Aplicando ap;
                if (planejaInteiro(antigos, {abertos.front()}, arquivos, totais, ap)) {
                    aplica(antigos, arquivos, ap, relogios);
                    estornoETruncaVersao3(antigos, arquivos, relogios, totais);
                    continue;
                }
            }
            // Two workstations on the log's first day, their rows one and one.
            if (i == 0 && inicio_ == Inicio::PrimeiroDia) {
                linhaALinha_ = true;
                const bool feito = intercaladosVersao3(antigos, abertos, arquivos, relogios, totais);
                linhaALinha_ = false;
                // Mostly a title of theirs edited at once so that another set fits.
                if (feito && talvez(0.7)) editaQueEncaixaVersao3(antigos, arquivos);
                if (feito) continue;
            }
            // Where values are round, each start mostly does what it is made for: two
            // applications at one moment, the log purged, a settled title's row edited.
            if (redondo_() && talvez(inicio_ == Inicio::Apagados ? 0.2 : 0.03)) {
                apagaRegistrosVersao3(arquivos);
                continue;
            }
            if (inicio_ == Inicio::Centenas && talvez(0.15) && editaAteOFimVersao3(antigos, arquivos)) continue;
            if (redondo_() &&
                talvez(inicio_ == Inicio::Editados || inicio_ == Inicio::Encaixados || inicio_ == Inicio::PrimeiroDia ||
                               inicio_ == Inicio::Centenas
                           ? 0.25
                           : 0.04) &&
                ((inicio_ == Inicio::Encaixados || inicio_ == Inicio::PrimeiroDia || talvez(0.3)) &&
                         editaQueEncaixaVersao3(antigos, arquivos)
                     ? true
                     : editaVersao3(antigos)))
                continue;
            const int qual = sorteia(0, 40);
            if (qual < 6 && !abertos.empty()) {
                const qint64 id = abertos[static_cast<size_t>(sorteia(0, static_cast<int>(abertos.size()) - 1))];
                baixaAMaoVersao3(id, antigos[id]);
            } else if (qual < 26 && !abertos.empty()) {
                if (!(redondo_() &&
                      talvez(inicio_ == Inicio::Intercalados || inicio_ == Inicio::Retidos ? 0.6
                             : inicio_ == Inicio::ContasDaRemessa                          ? 0.3
                                                                                           : 0.1) &&
                      intercaladosVersao3(antigos, abertos, arquivos, relogios, totais)))
                    retornoVersao3(antigos, abertos, arquivos, relogios, totais);
            } else if (qual < 32) {
                estornoDeTotalVersao3(antigos, arquivos);
            } else if (qual < 40) {
                if (!baixados.empty()) {
                    const qint64 id = baixados[static_cast<size_t>(sorteia(0, static_cast<int>(baixados.size()) - 1))];
                    estornoDoRegistroVersao3(id, antigos[id], talvez(0.5));
                }
            } else {
                apagaRegistrosVersao3(arquivos);
            }
        }
        // Every message answered before the upgrade.
        while (lancaRetidoVersao3(arquivos, relogios)) {
        }
        // The fixture's clock again.
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(dataServidor(), QTime(10, 30))});
    }

    // `redondo`: a version-3 start of round values; `feitoPara`: a version-3 start of that kind
    // (Nova: none).
    void comecaDoLivroAntigo(bool versao3, bool redondo = false, Inicio feitoPara = Inicio::Nova) {
        std::map<qint64, TituloAntigo> antigos;
        std::vector<ArquivoRetorno> arquivos;
        copias_.clear();
        contasComResumoEstornado_.clear();
        historiaAntiga_.clear();
        devolvidoPeloAntigo_.clear();
        doRetorno_.clear();
        semTotais_.clear();
        soValor_.clear();
        // Most version-3 starts give the titles values that add up differently for every set
        // of them; the rest keep the operations' values, which repeat (the same value in both
        // operations, as instalments do), so that another file's rows may hold a file's sums.
        // Starts of round values give each title 500,00, 1.000,00 or 1.500,00, and each is made
        // for one of the histories that leave a file's rows in doubt.
        inicio_ = feitoPara != Inicio::Nova ? feitoPara
                  : !versao3 ? Inicio::Anterior
                  : redondo ? static_cast<Inicio>(static_cast<int>(Inicio::Redondos) +
                                                  sorteia(0, static_cast<int>(Inicio::Encaixados) -
                                                                 static_cast<int>(Inicio::Redondos)))
                  : talvez(2.0 / 3) ? Inicio::Unicos
                                    : Inicio::Repetidos;
        // Some logs go on from an earlier month's rows, purged before this history; never in
        // the starts made for the log's start or for large files.
        purgadoNoInicio_ = versao3 && talvez(0.25) && feitoPara == Inicio::Nova;
        if (versao3 && (inicio_ != Inicio::Unicos || purgadoNoInicio_))
            historiaAntiga_ << QString::fromStdString(nomeDoInicio());
        // Large files: their sizes, and as many more titles in the operations with titles.
        std::vector<int> tamanhos;
        // A held application across newer files: enough titles for the widest shape and a few
        // plain files beside it.
        if (inicio_ == Inicio::RetidosMaisNovos) tamanhos = {22};
        if (grande_() || inicio_ == Inicio::RetidosMaisNovos) {
            if (grande_()) {
                for (int i = sorteia(2, 4); i > 0; --i) tamanhos.push_back(sorteia(10, 30));
                if (talvez(0.15)) tamanhos[static_cast<size_t>(sorteia(0, static_cast<int>(tamanhos.size()) - 1))] =
                    sorteia(100, 130);
            }
            int mais = -static_cast<int>(titulos_.size());
            for (const int t : tamanhos) mais += t;
            for (int i = 0; i < mais; ++i) {
                const OperacaoInicial& o = kOperacoes[std::size(kOperacoes) - 1 - static_cast<size_t>(i % 2)];
                db::executar(strConn(),
                             "INSERT INTO digitacao (operacao_id, cli_id, docto, vencimento, valor, desconto, fechado) "
                             "VALUES (?, ?, ?, ?, 100, 0, 1)",
                             {o.op, o.cliente, QStringLiteral("G%1-%2").arg(o.op).arg(i), dia(40)});
            }
            titulos_.clear();
            QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE operacao_id IN (804, 805) "
                                                  "ORDER BY digitacao_id");
            while (q.next()) titulos_.append(q.value(0).toLongLong());
        }
        size_t n = 0;
        for (const qint64 id : titulos_) {
            TituloAntigo& a = antigos[id];
            // A bank's, as sent to it; in version 3 the general cash's at times (a title the
            // firm holds itself).
            a.conta = versao3 && std::bernoulli_distribution(0.2)(gerador_)
                          ? 1
                          : kContasBanco[std::uniform_int_distribution<int>(0, 1)(gerador_)];
            if (unicos_())
                db::executar(strConn(), "UPDATE digitacao SET valor = ? WHERE digitacao_id = ?",
                             {Moeda{kValoresVersao3[n++] * 100}.paraDouble(), id});
            else if (inicio_ == Inicio::Centenas || inicio_ == Inicio::UmaConta)
                db::executar(strConn(), "UPDATE digitacao SET valor = ? WHERE digitacao_id = ?",
                             {100.0 * sorteia(1, 15), id});
            else if (redondo_())
                db::executar(strConn(), "UPDATE digitacao SET valor = ? WHERE digitacao_id = ?",
                             {kValoresRedondos[sorteia(0, 2)], id});
            else if (grande_() || inicio_ == Inicio::RetidosMaisNovos)
                db::executar(strConn(), "UPDATE digitacao SET valor = ? WHERE digitacao_id = ?",
                             {Moeda{100LL * sorteia(10000, 500000)}.paraDouble(), id});
            a.valor = Moeda{valor("SELECT CAST(valor * 10000 AS SIGNED) FROM digitacao WHERE digitacao_id = ?", {id})
                                .toLongLong()};
            a.desconto = Moeda{
                valor("SELECT CAST(desconto * 10000 AS SIGNED) FROM digitacao WHERE digitacao_id = ?", {id}).toLongLong()};
            db::executar(strConn(), "UPDATE digitacao SET conta_id = ? WHERE digitacao_id = ?", {a.conta, id});
        }
        if (grande_())
            historiaGrande(antigos, arquivos, tamanhos);
        else if (inicio_ == Inicio::RetidosMaisNovos)
            historiaRetidoMaisNovo(antigos, arquivos);
        else if (inicio_ == Inicio::EstornadosDuasVezes)
            historiaDuasVezes(antigos, arquivos);
        else if (versao3)
            historiaVersao3(antigos, arquivos);
        partesForcadas_.clear();
        for (const qint64 id : versao3 ? QList<qint64>{} : titulos_) {
            TituloAntigo& a = antigos[id];
            const int passos = std::uniform_int_distribution<int>(0, 3)(gerador_);
            for (int p = 0; p < passos; ++p) {
                const int qual = std::uniform_int_distribution<int>(0, 2)(gerador_);
                if (!a.baixado && qual == 0) {
                    // By hand into an account of the user's: a line naming the title.
                    const qint64 k = kContas[std::uniform_int_distribution<int>(0, 2)(gerador_)];
                    const Moeda v = ComSinalDaConta(a.valor, k);
                    linhaAntiga(25, k, v, id);
                    a.linhaDaBaixa = valor("SELECT MAX(caixa_id) FROM caixa_nova").toLongLong();
                    a.linhas[k] += v;
                    if (a.desconto != Moeda{}) {
                        linhaAntiga(17, k, ComSinalDaConta(-a.desconto, k), id);
                        a.linhas[k] += ComSinalDaConta(-a.desconto, k);
                    }
                    a.baixado = true;
                    a.conta = k;
                    a.aMao = true;
                    a.estornadaNoCaixa = false;
                    db::executar(strConn(), "UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = ?, conta_id = ? "
                                            "WHERE digitacao_id = ?",
                                 {dia(1), k, id});
                } else if (!a.baixado) {
                    // The bank return: a total naming no title, the row's account left as it was.
                    a.contaDoTotal = kContasBanco[std::uniform_int_distribution<int>(0, 1)(gerador_)];
                    linhaAntiga(25, a.contaDoTotal, a.valor, 0);
                    a.linhaDaBaixa = 0;
                    a.baixado = true;
                    a.aMao = false;
                    a.estornadaNoCaixa = false;
                    db::executar(strConn(), "UPDATE digitacao SET baixado = 1, tipo_baixa = 5, baixa = ? WHERE "
                                            "digitacao_id = ?",
                                 {dia(1), id});
                } else if (qual == 2 && a.linhaDaBaixa != 0) {
                    // The cash book's Delete on the settlement line: the title stays settled.
                    const Moeda v = ComSinalDaConta(a.valor, a.conta);
                    db::executar(strConn(), "UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ?", {a.linhaDaBaixa});
                    linhaAntiga(28, a.conta, -v, id);
                    a.linhas[a.conta] -= v;
                    a.linhaDaBaixa = 0;
                    a.estornadaNoCaixa = true;
                } else {
                    // The reversal, or the returned cheque, booked back from the row's account
                    // (0 after an earlier returned cheque), the discount with it.
                    const Moeda v = ComSinalDaConta(a.valor, a.conta);
                    linhaAntiga(28, a.conta, -v, id);
                    a.linhas[a.conta] -= v;
                    if (a.desconto != Moeda{}) {
                        linhaAntiga(17, a.conta, ComSinalDaConta(a.desconto, a.conta), id);
                        a.linhas[a.conta] += ComSinalDaConta(a.desconto, a.conta);
                    }
                    // Only a settlement by hand whose line stood is booked back whole where it
                    // went (the row names its account): the bank return's total named no
                    // title, and a line the cash book reversed was booked back already.
                    if (!a.aMao || a.estornadaNoCaixa) a.restoDeBaixaDesfeita = true;
                    a.linhaDaBaixa = 0;
                    a.baixado = false;
                    const bool cheque = qual == 1;
                    if (cheque) a.conta = 0;
                    db::executar(strConn(),
                                 "UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL, conta_id = ?, "
                                 "devolvido = ? WHERE digitacao_id = ?",
                                 {a.conta, cheque ? 1 : 0, id});
                }
            }
        }
        // Payments of the closed operations as version 3 wrote them, some with both lines
        // reversed in the cash book: after the upgrade such a payment is reversed for the
        // reopening, the deletion and the cash book alike. Amounts apart, so that no two
        // fall in one group of the pairing.
        if (versao3)
            for (const auto& o : kOperacoes) {
                if (!std::bernoulli_distribution(0.35)(gerador_)) continue;
                const qint64 k = kContasBanco[std::uniform_int_distribution<int>(0, 1)(gerador_)];
                const QList<qint64> l = teste::versao3::Pagamento(strConn(), o.op, 40 + o.op % 100, k, dia(1));
                if (std::bernoulli_distribution(0.5)(gerador_))
                    for (const qint64 c : l) teste::versao3::EstornoNoCaixa(strConn(), c);
            }
        // Then the database as version 3 had it, and the step.
        teste::versao3::ComoVersao3(strConn());
        // The step tells the user through the fixture's prompter, and ends the program.
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
        instalarEncerrador({});
        prompter_.mensagens.clear();
        ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
        for (const auto& [id, a] : antigos)
            if (a.baixado && a.arquivo >= 0) doRetorno_.insert(id);
        // What each file posted, less what the older program gave back of it (its reversals
        // of the file's titles from its account, the cash book's of a total), as the history
        // says.
        for (size_t i = 0; i < arquivos.size(); ++i) {
            const ArquivoRetorno& f = arquivos[i];
            if (!f.linhaValor) continue;
            verdade_.contaDoArquivo[static_cast<qint64>(i)] = f.conta;
            for (const auto& [h, linha, soma, estornado] :
                 {std::tuple{25, f.linhaValor, f.somaValor, f.valorEstornado},
                  std::tuple{13, f.linhaMora, f.somaMora, f.moraEstornada},
                  std::tuple{17, f.linhaDesconto, f.somaDesconto, f.descontoEstornado}}) {
                if (!linha) continue;
                const std::pair<qint64, int> n{static_cast<qint64>(i), h};
                const Moeda antes = devolvidoNoArquivo_.count(n) ? devolvidoNoArquivo_.at(n) : Moeda{};
                const Moeda resta = estornado ? Moeda{} : std::max(soma - antes, Moeda{});
                verdade_.restaNoArquivo[n] = resta;
                verdade_.resta[{f.conta, h}] += resta;
                ++verdade_.totais[{f.conta, h}];
            }
        }
        for (const auto& [id, a] : antigos)
            if (a.baixado && a.arquivo >= 0 && verdade_.contaDoArquivo.count(a.arquivo))
                verdade_.arquivoDoTitulo[id] = a.arquivo;
        // What an undo books back: for a title its return file settled, what the file brought
        // into its account; for one settled by hand, what its settlement brought into the
        // account of its total, or, in the older lines, of its line. Every other settled title
        // stays settled; what the older lines hold is where each account starts.
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT c.conta_id, CAST(SUM(c.valor) * 10000 AS SIGNED) FROM "
                                                             "caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                                                             "WHERE COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, "
                                                             "0) = 0 AND e.historico_id IN ") +
                                                  QLatin1String(kHistoricosTitulo) +
                                                  QStringLiteral(" GROUP BY c.conta_id"));
        while (q.next()) base_[q.value(0).toLongLong()] = Moeda{q.value(1).toLongLong()};
        // How the upgrade linked each title of the older bank return through its own `cnab`
        // row (cnab_ligacoes.ligacao; none where that row was purged or its key given to
        // another title's), to count beside what its undo does.
        std::map<qint64, int> ligacoes;
        QSqlQuery l = db::executar(strConn(), "SELECT d.digitacao_id, l.ligacao FROM digitacao d JOIN cnab_ligacoes l ON "
                                              "l.cnab_id = d.cnab_id AND l.digitacao_id = d.digitacao_id");
        while (l.next()) ligacoes[l.value(0).toLongLong()] = l.value(1).toInt();
        // Two files whose rows and totals were written in opposite orders (one's totals held
        // by its message while the other applied) break the order the return writes in; the
        // first files applied after rows were purged with the keys going on follow rows
        // nothing says the sums of. Neither is a plain history.
        std::vector<char> foraDeOrdem(arquivos.size(), 0), depoisDeApagados(arquivos.size(), 0);
        for (size_t i = 0; i < arquivos.size(); ++i)
            for (size_t j = i + 1; j < arquivos.size(); ++j) {
                const ArquivoRetorno &f = arquivos[i], &g = arquivos[j];
                if (f.chaves.empty() || g.chaves.empty() || !f.linhaValor || !g.linhaValor) continue;
                const bool linhas = *std::min_element(f.chaves.begin(), f.chaves.end()) <
                                    *std::min_element(g.chaves.begin(), g.chaves.end());
                if (linhas != (f.linhaValor < g.linhaValor)) foraDeOrdem[i] = foraDeOrdem[j] = 1;
            }
        for (const size_t de : apagadosAte_)
            for (size_t i = de; i < std::min(arquivos.size(), de + 6); ++i) depoisDeApagados[i] = 1;
        // What departs from one application at a time (a stop, rows in between another's,
        // totals out of order, an edit, a purge) leaves the files applied around it in doubt
        // too, a few either side; never the month.
        std::vector<char> desvia(arquivos.size(), 0), pertoDeDesvio(arquivos.size(), 0);
        for (size_t i = 0; i < arquivos.size(); ++i) {
            const ArquivoRetorno& f = arquivos[i];
            desvia[i] = (!f.chaves.empty() && !f.linhaValor) || f.paradoEntreTotais || f.intercalado || foraDeOrdem[i] ||
                        f.registrosApagados;
        }
        for (const auto& [id, a] : antigos)
            if (a.editado && a.arquivo >= 0) desvia[static_cast<size_t>(a.arquivo)] = 1;
        for (size_t i = 0; i < arquivos.size(); ++i)
            if (desvia[i])
                for (size_t j = i >= 5 ? i - 5 : 0; j < std::min(arquivos.size(), i + 6); ++j) pertoDeDesvio[j] = 1;
        // One value edited down beside an application stopped before its totals, by just what
        // the stopped rows hold, their rows and the file's one run with no other between: the
        // log and the ledger are then exactly what a plain history writes where the stopped
        // rows were that file's and the edited title paid what its row says now. Nothing tells
        // the two apart, so that is the reading taken: the stopped titles' money as that
        // file's, the edited title's as its row says (each undo may still be refused or asked).
        std::map<int, size_t> paradoComoDoEditado;  // stopped file -> the edited title's file
        std::set<qint64> editadoComoPlano;
        // Edits of a file's rows that cancel out, part by part (one title's discount moved to
        // another's, say): its rows then say exactly what a plain file of those amounts says,
        // and that is the reading taken: each edited title's money as its row says now.
        std::set<qint64> edicoesQueSeCompensam;
        for (size_t fi = 0; fi < arquivos.size(); ++fi) {
            const ArquivoRetorno& f = arquivos[fi];
            if (f.parado || !f.linhaValor) continue;
            std::vector<qint64> editados;
            Moeda valor, mora, desconto;
            for (const qint64 t : f.titulos) {
                const TituloAntigo& u = antigos.at(t);
                if (!u.baixado || u.arquivo != static_cast<int>(fi) || !u.editado) continue;
                editados.push_back(t);
                valor += u.valor - f.valor.at(t);
                mora += u.moraDoRegistro - f.mora.at(t);
                desconto += u.desconto - f.desconto.at(t);
            }
            if (editados.size() > 1 && valor == Moeda{} && mora == Moeda{} && desconto == Moeda{})
                edicoesQueSeCompensam.insert(editados.begin(), editados.end());
        }
        for (const auto& [x, e] : antigos) {
            if (!e.editado || !e.baixado || e.arquivo < 0) continue;
            const size_t gi = static_cast<size_t>(e.arquivo);
            const ArquivoRetorno& g = arquivos[gi];
            if (g.parado || !g.linhaValor || g.registrosApagados || g.chaves.empty()) continue;
            const Moeda diferenca = g.valor.at(x) - e.valor;
            for (size_t fi = 0; Moeda{} < diferenca && fi < arquivos.size(); ++fi) {
                const ArquivoRetorno& f = arquivos[fi];
                if (!f.parado || f.registrosApagados || f.chaves.empty() || paradoComoDoEditado.count(static_cast<int>(fi)) ||
                    f.data > g.data || f.data < g.data.addDays(-kDiasRetornoSemLigacao))
                    continue;
                // Its rows still say what it paid, and no part of theirs is missing from a total of
                // the file.
                Moeda soma;
                bool comoDoArquivo = true;
                for (const qint64 t : f.titulos) {
                    const TituloAntigo& u = antigos.at(t);
                    comoDoArquivo = comoDoArquivo && u.baixado && u.arquivo == static_cast<int>(fi) && !u.editado &&
                                    !(g.linhaMora && f.mora.at(t) != Moeda{}) &&
                                    !(g.linhaDesconto && f.desconto.at(t) != Moeda{});
                    soma += f.valor.at(t);
                }
                const auto [deF, ateF] = std::minmax_element(f.chaves.begin(), f.chaves.end());
                const auto [deG, ateG] = std::minmax_element(g.chaves.begin(), g.chaves.end());
                const qint64 linhas = std::max(*ateF, *ateG) - std::min(*deF, *deG) + 1;
                if (!comoDoArquivo || soma != diferenca ||
                    linhas != static_cast<qint64>(f.chaves.size() + g.chaves.size()))
                    continue;
                paradoComoDoEditado[static_cast<int>(fi)] = gi;
                editadoComoPlano.insert(x);
                break;
            }
        }
        for (const auto& [id, a] : antigos) {
            if (!a.baixado) {
                abertos_[id] = a.linhas;
                continue;
            }
            auto& t = trazido_[id];
            // A right undo books `trouxe` back from `k`, once: the lines naming the title then
            // hold what they held less it.
            const auto desfazDe = [&](qint64 k, Moeda trouxe) {
                t[k] = trouxe;
                antigoTrazido_[id] = {k, trouxe};
                base_[k] -= trouxe;
                std::map<qint64, Moeda> desfeito = a.linhas;
                desfeito[k] -= trouxe;
                abertos_[id] = desfeito;
            };
            if (a.arquivo >= 0) {
                // Settled by its return file. Its window posted the money into the file's
                // account, unsigned, in the file's totals: the title's value and late interest
                // in, its discount out. An application stopped before its totals posted
                // nothing, and a total holding a part of the title that the older cash book
                // reversed has given that part back already: then nothing may be booked back.
                const ArquivoRetorno& f = arquivos[static_cast<size_t>(a.arquivo)];
                const int ligacao = ligacoes.count(id) ? ligacoes.at(id) : kSemRegistroProprio;
                if (f.parado) {
                    const auto como = paradoComoDoEditado.find(a.arquivo);
                    if (como == paradoComoDoEditado.end() || arquivos[como->second].valorEstornado) {
                        esperaDesfazer(id, Desfazer::NaoPode, "pelo retorno, aplicação parada antes dos totais", ligacao);
                        continue;
                    }
                    // Read as the edited title's file's, which wrote no part of it but the value.
                    const qint64 k = arquivos[como->second].conta;
                    contaDoArquivo_[id] = k;
                    linhaDoArquivo_[id] = arquivos[como->second].linhaValor;
                    desfazDe(k, f.valor.at(id));
                    esperaDesfazer(id, Desfazer::Pode, "pelo retorno, aplicação parada que a edição ao lado encaixa",
                                   ligacao);
                    continue;
                }
                // Stopped between its totals, it posted the title's value and not what of it the
                // totals it did not write would have held.
                const bool estornado = f.valorEstornado || (a.moraNoArquivo != Moeda{} && f.moraEstornada) ||
                                       (a.descontoNoArquivo != Moeda{} && f.descontoEstornado);
                for (const auto& [linha, foi] : {std::pair{f.linhaValor, f.valorEstornado},
                                                 std::pair{f.linhaMora, f.moraEstornada && a.moraNoArquivo != Moeda{}},
                                                 std::pair{f.linhaDesconto,
                                                           f.descontoEstornado && a.descontoNoArquivo != Moeda{}}})
                    if (foi) estornosDoTitulo_[id].push_back(linha);
                if (estornado) {
                    esperaDesfazer(id, Desfazer::NaoPode, "pelo retorno, total estornado", ligacao);
                    continue;
                }
                // It stands there: a right undo books it back from there once, as the file
                // posted it (what the file paid, whatever the row says since; an edit read as
                // plain above, as its row says).
                contaDoArquivo_[id] = f.conta;
                linhaDoArquivo_[id] = f.linhaValor;
                const bool comoORegistro = edicoesQueSeCompensam.count(id) > 0;
                if (a.editado && !editadoComoPlano.count(id) && !comoORegistro) editadoDesdeORetorno_.insert(id);
                desfazDe(f.conta, (editadoComoPlano.count(id) || comoORegistro ? a.valor : f.valor.at(id)) +
                                      (f.linhaMora ? (comoORegistro ? a.moraDoRegistro : a.moraNoArquivo) : Moeda{}) -
                                      (f.linhaDesconto ? (comoORegistro ? a.desconto : a.descontoNoArquivo) : Moeda{}));
                // The undo must be done where the history is plain: the file's rows are still
                // in `cnab` (not purged before the upgrade), one after another (an
                // application writes its rows in one go); none of its titles was paid by
                // another application in the whole history; each of its titles whose row may
                // no longer say what the file paid for it (opened again since, or named by a
                // late-interest line) had neither late interest nor a discount in it; and the
                // titles' values add up differently for every different set of them
                // (kValoresVersao3). Then the file's rows alone hold its totals' sums. The
                // workstations' clocks, a held message and another application in the same
                // second change none of that. Otherwise the undo may be refused or asked.
                // Where values are round, any two small files may add up alike: the undo is never
                // required, whatever else the history did (and what it did names the case).
                bool pagoPorOutro = false, registroIncerto = false, editado = false;
                for (const qint64 t : f.titulos) {
                    const TituloAntigo& x = antigos.at(t);
                    // Another title, reopened only by the older reversal, twice or more, and never
                    // paid with late interest or a discount: no line of either names it, and its
                    // part of every file's such totals was nothing.
                    const bool semParte = t != id && inicio_ == Inicio::EstornadosDuasVezes && x.estornosDoRegistro >= 2 &&
                                          !x.chequeDevolvido && !x.comParteNoArquivo && !x.linhaDeMora;
                    pagoPorOutro = pagoPorOutro || (x.pagamentos > 1 && !semParte);
                    const bool dizOArquivo = (x.baixado && x.arquivo == a.arquivo && !x.linhaDeMora) || semParte;
                    // Where the file wrote a late-interest or discount total, such a title's part of
                    // it is not known from its row even where it was nothing: the other titles'
                    // shares may be unproven.
                    registroIncerto = registroIncerto ||
                                      (!dizOArquivo && (f.mora.at(t) != Moeda{} || f.desconto.at(t) != Moeda{} ||
                                                        f.linhaMora || f.linhaDesconto));
                    editado = editado || (x.baixado && x.arquivo == a.arquivo && x.editado);
                }
                const char* duvida = f.registrosApagados      ? "pelo retorno, registros apagados"
                                     : depoisDeApagados[static_cast<size_t>(a.arquivo)]
                                         ? "pelo retorno, logo depois de registros apagados"
                                     : foraDeOrdem[static_cast<size_t>(a.arquivo)]
                                         ? "pelo retorno, totais lançados fora da ordem dos registros"
                                     : pertoDeDesvio[static_cast<size_t>(a.arquivo)] && !desvia[static_cast<size_t>(a.arquivo)]
                                         ? "pelo retorno, perto de um arquivo que se desviou"
                                     : f.paradoEntreTotais    ? "pelo retorno, aplicação parada entre os totais"
                                     : f.intercalado          ? "pelo retorno, aplicações intercaladas"
                                     : editado                ? "pelo retorno, título do arquivo editado"
                                     : pagoPorOutro           ? "pelo retorno, título do arquivo pago por outro"
                                     : registroIncerto        ? "pelo retorno, título do arquivo reaberto ou com mora"
                                     : a.desfeitoNoInicio     ? "pelo retorno, desfeito antes do registro purgado"
                                     : grande_()              ? "pelo retorno, arquivos grandes"
                                     : redondo_()             ? "pelo retorno, valores redondos"
                                     : inicio_ == Inicio::RetidosMaisNovos ? "pelo retorno, valores com centavos ao acaso"
                                     : !unicos_()             ? "pelo retorno, valores que se repetem"
                                                              : nullptr;
                esperaDesfazer(id, duvida ? Desfazer::Pode : Desfazer::Deve, duvida ? duvida : "pelo retorno, clara",
                               ligacao);
                continue;
            }
            if (a.porResumo) {
                // Settled by hand: the money went into the account of its total, the value less
                // the discount its pair took plus the late interest its line brought. A right
                // undo books exactly that back from there, once; the lines naming the title
                // then hold what they held less it. Its own total reversed in the cash book,
                // that money is back already: nothing may be booked back.
                const qint64 k = a.contaDoResumo;
                if (a.resumoEstornado) {
                    estornosDoTitulo_[id].push_back(a.linhaDoResumoEstornado);
                    esperaDesfazer(id, Desfazer::NaoPode, "à mão, seu total estornado");
                    continue;
                }
                desfazDe(k, ComSinalDaConta(a.valor - a.descontoTomado + a.moraDaBaixa, k));
                // Where the ledger cannot tell, the undo may be refused instead: a total by hand
                // of that account reversed in the cash book (the older history settles by hand
                // on one day; a total names no title, so whose settlement it held is not known),
                // or an earlier settlement and undo of this title, whose lines naming it stand
                // beside this one's. Otherwise the history is plain: the undo must be done.
                const bool outroTotal = contasComResumoEstornado_.count(k) > 0;
                esperaDesfazer(id, outroTotal || a.desfeitoAntes ? Desfazer::Pode : Desfazer::Deve,
                               outroTotal && a.desfeitoAntes ? "à mão, total da conta estornado e baixa desfeita antes"
                               : outroTotal                 ? "à mão, total da conta estornado"
                               : a.desfeitoAntes            ? "à mão, baixa desfeita antes"
                                                            : "à mão, clara");
                continue;
            }
            // The older lines (before version 3). Settled by the bank return: its total named no
            // title and no `cnab` row links it, so the ledger does not say where the money went;
            // the undo may be refused, or done as that total posted it from its account. Settled
            // by hand, its line reversed in the cash book: the value is back already, the undo
            // must be refused.
            if (!a.aMao) {
                contaDoTotalAnterior_[id] = a.contaDoTotal;
                desfazDe(a.contaDoTotal, a.valor);
                esperaDesfazer(id, Desfazer::Pode, "anterior, pelo retorno");
                continue;
            }
            if (a.estornadaNoCaixa) {
                esperaDesfazer(id, Desfazer::NaoPode, "anterior, à mão, estornada no caixa");
                continue;
            }
            // Settled by hand, its line standing: the money went into that settlement's
            // account, the value less the discount its pair took. A right undo books exactly
            // that back from there, once; the lines naming the title then hold what they held
            // less it. It may be refused instead only where an earlier settlement and undo of
            // the title left lines naming it that do not cancel (a bank return booked back
            // from the row, into account 0 after a returned cheque too; a settlement whose
            // line the cash book reversed, then booked back again): beside this one's, the
            // ledger cannot tell which line is whose. Otherwise the history is plain: the undo
            // must be done.
            desfazDe(a.conta, ComSinalDaConta(a.valor - a.desconto, a.conta));
            esperaDesfazer(id, a.restoDeBaixaDesfeita ? Desfazer::Pode : Desfazer::Deve,
                           a.restoDeBaixaDesfeita ? "anterior, à mão, baixa desfeita antes" : "anterior, à mão, clara");
        }
    }

    // The lines naming a title, by account, zero sums left out.
    static std::map<qint64, Moeda> linhasDoTitulo(qint64 id) {
        std::map<qint64, Moeda> r;
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova WHERE "
                                              "digitacao_id = ? GROUP BY conta_id HAVING SUM(valor) <> 0",
                                   {id});
        while (q.next()) r[q.value(0).toLongLong()] = Moeda{q.value(1).toLongLong()};
        return r;
    }
    // "3: 100.0000; 4: -7.5000", to compare and show.
    static QString porConta(const std::map<qint64, Moeda>& m) {
        QStringList r;
        for (const auto& [k, v] : m) r << QStringLiteral("%1: %2").arg(k).arg(v.paraTexto());
        return r.join(QStringLiteral("; "));
    }
    static std::map<qint64, Moeda> somasPorConta() {
        std::map<qint64, Moeda> r;
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova "
                                              "GROUP BY conta_id");
        while (q.next()) r[q.value(0).toLongLong()] = Moeda{q.value(1).toLongLong()};
        return r;
    }

    // What the test knows of a title between steps.
    struct EstadoTitulo {
        bool baixado = false;
        qint64 conta = 0;
        Moeda valor;
    };
    static std::map<qint64, EstadoTitulo> titulosAgora() {
        std::map<qint64, EstadoTitulo> r;
        QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id, baixado <> 0, conta_id, CAST(valor * 10000 AS "
                                              "SIGNED) FROM digitacao WHERE excluido = 0");
        while (q.next())
            r[q.value(0).toLongLong()] = {q.value(1).toBool(), q.value(2).toLongLong(), Moeda{q.value(3).toLongLong()}};
        return r;
    }
    // The reversals of the older lines an undo of a title of the older return wrote (each
    // names itself), per account and kind; per file too, where it was the title's own file's
    // account and no wrong pick.
    void registraDevolvido(qint64 id) {
        QSqlQuery q = db::executar(
            strConn(), "SELECT c.caixa_id, c.conta_id, e.historico_id, CAST(ABS(c.valor) * 10000 AS SIGNED) FROM caixa_nova "
                       "c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id = ? AND c.caixa_id >= ? AND "
                       "c.estorna_caixa_id = c.caixa_id AND e.historico_id IN (28, 13, 17) ORDER BY c.caixa_id",
            {id, MarcoDasLinhas()});
        const auto arquivo = verdade_.arquivoDoTitulo.find(id);
        const bool certo = !(escolhaErrada_ && escolhaErrada_->id == id);
        while (q.next()) {
            if (!verdade_.estornos.insert(q.value(0).toLongLong()).second) continue;
            const qint64 k = q.value(1).toLongLong();
            const int h = q.value(2).toInt() == 28 ? 25 : q.value(2).toInt();
            const Moeda v{q.value(3).toLongLong()};
            verdade_.devolvido[{k, h}] += v;
            if (certo && arquivo != verdade_.arquivoDoTitulo.end() && verdade_.contaDoArquivo.at(arquivo->second) == k)
                verdade_.devolvidoNoArquivo[{arquivo->second, h}] += v;
        }
    }
    // After a step: a title settled in it brought in its value as it stood before the step
    // (or the amount the action settled it for) into the account it is settled in; one
    // opened again took all it had brought back out; late interest received joins what its
    // settled title brought into the account it brought it in. A title deleted keeps what
    // it brought: the ledger still holds it, and `invariantes` names the title.
    void registraPasso(const std::map<qint64, EstadoTitulo>& antes) {
        const std::map<qint64, EstadoTitulo> depois = titulosAgora();
        for (const auto& [id, d] : depois) {
            const auto a = antes.find(id);
            const bool estava = a != antes.end() && a->second.baixado;
            // Undone: its lines net to what they held while it was last open. After a wrong
            // pick, in every account but the picked file's, with the title's own file's
            // account still holding what it brought in.
            if (estava && !d.baixado) {
                const auto aberto = abertos_.find(id);
                std::map<qint64, Moeda> esperado, agora = linhasDoTitulo(id);
                if (aberto != abertos_.end())
                    for (const auto& [k, v] : aberto->second)
                        if (v != Moeda{}) esperado[k] = v;
                if (escolhaErrada_ && escolhaErrada_->id == id) {
                    if (const auto t = antigoTrazido_.find(id); t != antigoTrazido_.end()) {
                        esperado[t->second.first] += t->second.second;
                        if (esperado[t->second.first] == Moeda{}) esperado.erase(t->second.first);
                    }
                    const qint64 k = escolhaErrada_->conta;
                    const Moeda antes = escolhaErrada_->linhasAntes[k], movido = agora[k] - antes;
                    contasInexatas_[k] += std::max(movido, Moeda{} - movido);
                    esperado.erase(k);
                    agora.erase(k);
                }
                EXPECT_EQ(porConta(agora), porConta(esperado))
                    << "linhas do título " << id << " depois de desfeita a baixa" << perguntaDoPasso_;
                // What the undo of a title of the older return gave back, as its lines say.
                if (desfazer_.count(id) && doRetorno_.count(id)) registraDevolvido(id);
            }
            if (!d.baixado) abertos_[id] = linhasDoTitulo(id);
            if (!estava && d.baixado) {
                const auto q = quantiaDoPasso_.find(id);
                // The account the step chose, where it says; else the one the row names.
                const auto c = contaDoPasso_.find(id);
                const qint64 conta = c != contaDoPasso_.end() ? c->second : d.conta;
                trazido_[id] = {{conta, ComSinalDaConta(q != quantiaDoPasso_.end() ? q->second
                                                        : (a != antes.end() ? a->second.valor : d.valor),
                                                        conta)}};
            } else if (estava && !d.baixado) {
                trazido_.erase(id);
            }
            if (!d.baixado) {
                contaDoArquivo_.erase(id);
                linhaDoArquivo_.erase(id);
                estornosDoTitulo_.erase(id);
                contaDoTotalAnterior_.erase(id);
                desfazer_.erase(id);
            }
        }
        if (moraDoPasso_) {
            const auto t = trazido_.find(moraDoPasso_->first);
            // Received for a title no longer settled: nothing may be posted.
            if (t != trazido_.end() && !t->second.empty())
                t->second.begin()->second += ComSinalDaConta(moraDoPasso_->second, t->second.begin()->first);
        }
        if (moraDesfeita_) {
            const auto t = trazido_.find(moraDesfeita_->first);
            if (t != trazido_.end() && !t->second.empty()) t->second.begin()->second -= moraDesfeita_->second;
        }
        quantiaDoPasso_.clear();
        perguntaDoPasso_.clear();
        escolhaErrada_.reset();
        contaDoPasso_.clear();
        moraDoPasso_.reset();
        moraDesfeita_.reset();
        // Answers a refused action left unasked are no answers for the next step.
        prompter_.respostas.clear();
        prompter_.entradas.clear();
        // Titles that joined an operation (replacements) take the title actions too.
        titulos_.clear();
        QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE operacao_id IN (804, 805) ORDER "
                                              "BY digitacao_id");
        while (q.next()) titulos_.append(q.value(0).toLongLong());
    }
    // Per account, what the titles settled brought in, as its lines carry it.
    std::map<qint64, Moeda> esperadoPorConta() const {
        std::map<qint64, Moeda> r = base_;
        for (const auto& [id, contas] : trazido_)
            for (const auto& [conta, v] : contas) r[conta] += v;
        return r;
    }
    // An undo, its question answered as `respondeSim` says, and what it did checked against
    // where the title's money went.
    template <class Acao>
    bool desfaz(qint64 id, const Acao& acao) {
        escolhaErrada_.reset();
        QString pergunta;
        FimEstorno f = acao(&pergunta, QString());
        const bool perguntou = f == FimEstorno::AntigoPergunta;
        const QString resposta = !perguntou                    ? QString()
                                 : PerguntaDeArquivo(pergunta) ? arquivoEscolhido(id, pergunta, true)
                                 : respondeSim(id, pergunta)   ? pergunta
                                                               : QString();
        const bool sim = !resposta.isEmpty();
        if (sim) f = acao(nullptr, resposta);
        if (perguntou)
            perguntaDoPasso_ = (QStringLiteral(", perguntado: \"") + pergunta + QStringLiteral("\", respondido ") +
                                (sim ? QStringLiteral("Sim") : QStringLiteral("Não")) +
                                (escolhaErrada_ ? QStringLiteral(" (arquivo errado)") : QString()))
                                   .toStdString();
        if (escolhaErrada_) ++escolhasErradas_[f == FimEstorno::Feito ? 0 : 1];
        if (escolhaErrada_ && f == FimEstorno::Feito) {
            // Booked back from the picked file's account: what the title brought into its own
            // file's account stays there, and the picked account's title postings are only
            // bounded from now on.
            if (const auto t = antigoTrazido_.find(id); t != antigoTrazido_.end()) base_[t->second.first] += t->second.second;
            contasInexatas_[escolhaErrada_->conta];
        }
        confereDesfeitoAntigo(id, f == FimEstorno::Feito, perguntou, pergunta, escolhaErrada_.has_value());
        if (f != FimEstorno::Feito) escolhaErrada_.reset();
        return f == FimEstorno::Feito;
    }
    // The undo of a title settled before the upgrade, still settled so, as where its money
    // went says: done, refused with nothing written, or either (the amounts are the
    // invariants').
    void confereDesfeitoAntigo(qint64 id, bool feito, bool perguntou, const QString& mensagem, bool errada = false) {
        const auto d = desfazer_.find(id);
        if (d == desfazer_.end()) return;
        const bool primeiraPergunta = perguntou && perguntados_.insert(id).second;
        for (Contagem* c : {&baixasAntigas_[d->second.caso],
                            d->second.inicio.empty() ? nullptr : &porInicio_[d->second.inicio]}) {
            if (!c) continue;
            ++(feito ? c->desfeitas : c->recusas);
            c->perguntas += perguntou;
            c->desfeitasComPergunta += feito && perguntou;
            c->perguntados += primeiraPergunta;
        }
        tentados_.insert(id);
        // A wrong pick may be booked or refused; after one was booked, a title of that
        // account may find its file given back by it.
        if (d->second.desfazer == Desfazer::Pode || errada) return;
        if (const auto c = contaDoArquivo_.find(id);
            d->second.desfazer == Desfazer::Deve && c != contaDoArquivo_.end() && contasInexatas_.count(c->second))
            return;
        EXPECT_EQ(feito, d->second.desfazer == Desfazer::Deve)
            << "título " << id << " baixado " << d->second.caso
            << (contaDoArquivo_.count(id) ? " na conta " + std::to_string(contaDoArquivo_.at(id)) : std::string())
            << ": " << mensagem.toStdString() << "\n" << passo_;
    }
    // The question of an undo, answered Yes unless it names, by its ledger line as the
    // refusals do, a reversed total that held the title. Three users know more and say No: one
    // asked about a title of the bank return of the ledger before version 3 (it wrote no
    // `cnab` row nor a total of the discount), one asked about a title whose row was
    // edited since its return (the undo cannot tell the edit, and the question shows the row
    // as it stands, not what the bank's report of the file says was paid). And a question
    // that would book a title of a file back from another account than the file's is
    // answered No: that report says where the money went (so too the question asked because
    // the title's own account and its files' disagree, where the file is not known). Nothing
    // else of the history goes into the answer: what a Yes books back is checked against where
    // the money went.
    bool respondeSim(qint64 id, const QString& pergunta) const {
        if (contaDoTotalAnterior_.count(id) || editadoDesdeORetorno_.count(id)) return false;
        if (const auto c = contaDoArquivo_.find(id); c != contaDoArquivo_.end()) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Estornar da conta (\\d+)")).match(pergunta);
            if (m.hasMatch() && m.captured(1).toLongLong() != c->second) return false;
        } else if (pergunta.contains(QStringLiteral(", pela qual a remessa o enviou"))) {
            return false;
        }
        const auto e = estornosDoTitulo_.find(id);
        if (e == estornosDoTitulo_.end()) return true;
        for (const qint64 linha : e->second)
            if (pergunta.contains(QRegularExpression(QStringLiteral("lançamento %1(?!\\d)").arg(linha),
                                                     QRegularExpression::CaseInsensitiveOption)))
                return false;
        return true;
    }
    // A question that asks which file the title was paid in: the title's own file, where the
    // test knows it (and the row was not edited since, nor the title paid in a file before
    // version 3); else none. Asked about an undo (`podeErrar`), now and then the user picks
    // another of the files listed (the title's own file known or not): the pick is recorded,
    // with the account of the file picked.
    QString arquivoEscolhido(qint64 id, const QString& pergunta, bool podeErrar = false) {
        const auto l = linhaDoArquivo_.find(id);
        const bool sabe = l != linhaDoArquivo_.end() && !contaDoTotalAnterior_.count(id) && !editadoDesdeORetorno_.count(id);
        const bool erra = podeErrar && std::bernoulli_distribution(0.25)(respostas_);
        QRegularExpressionMatchIterator i =
            QRegularExpression(QStringLiteral("^(\\d+)\\. o de .*? na conta (\\d+) .*?, total .*?\\(lançamento (\\d+)\\)"),
                               QRegularExpression::MultilineOption)
                .globalMatch(pergunta);
        QString certo;
        std::vector<std::pair<QString, qint64>> outros;  // number, account
        while (i.hasNext()) {
            const QRegularExpressionMatch m = i.next();
            if (sabe && m.captured(3).toLongLong() == l->second)
                certo = m.captured(1);
            else
                outros.push_back({m.captured(1), m.captured(2).toLongLong()});
        }
        if (!erra || outros.empty()) return certo.isEmpty() ? QString() : EscolhaDeArquivo(pergunta, certo);
        const auto& [numero, conta] = outros[std::uniform_int_distribution<size_t>(0, outros.size() - 1)(respostas_)];
        escolhaErrada_ = EscolhaErrada{id, conta, linhasDoTitulo(id)};
        return EscolhaDeArquivo(pergunta, numero);
    }
    // The late-interest window's question about the row's account: Yes where the title's file
    // went into that account and stands there.
    bool registroDizOndeFoi(qint64 id) const {
        const auto c = contaDoArquivo_.find(id);
        return c != contaDoArquivo_.end() &&
               valor("SELECT conta_id FROM digitacao WHERE digitacao_id = ?", {id}).toLongLong() == c->second;
    }
    // Settled titles that are deleted or gone.
    QStringList tituloApagadoComBaixa() const {
        QStringList r;
        for (const auto& [id, contas] : trazido_)
            if (valor("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ? AND excluido = 0", {id}).toInt() == 0)
                r << QStringLiteral("título %1 baixado e excluído: seus lançamentos ficaram").arg(id);
        return r;
    }

    // The rows that were there before the step are all still there, unchanged in sum:
    // per ledger table, the count and sum up to the highest key seen last time, then the
    // highest key, count and sum now. One statement.
    ::testing::AssertionResult nadaApagado() {
        static const std::pair<const char*, const char*> kTabelas[] = {
            {"entradas", "entrada_id"}, {"caixa_nova", "caixa_id"}, {"acertos", "acertos_id"}};
        QStringList colunas;
        QVariantList valores;
        for (const auto& [tabela, chave] : kTabelas) {
            const QString soma = QStringLiteral("CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED)");
            colunas << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 <= ?)").arg(QLatin1String(tabela), QLatin1String(chave))
                    << QStringLiteral("(SELECT %3 FROM %1 WHERE %2 <= ?)").arg(QLatin1String(tabela), QLatin1String(chave), soma)
                    << QStringLiteral("(SELECT COALESCE(MAX(%2), 0) FROM %1)").arg(QLatin1String(tabela), QLatin1String(chave))
                    << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(QLatin1String(tabela))
                    << QStringLiteral("(SELECT %2 FROM %1)").arg(QLatin1String(tabela), soma);
            const Registro antes = registros_[tabela];
            valores << antes.ultimo << antes.ultimo;
        }
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")), valores);
        q.next();
        ::testing::AssertionResult r = ::testing::AssertionSuccess();
        for (int k = 0; k < 3; ++k) {
            const char* tabela = kTabelas[k].first;
            Registro& antes = registros_[tabela];
            if (q.value(5 * k).toLongLong() != antes.linhas || q.value(5 * k + 1).toLongLong() != antes.soma)
                r = ::testing::AssertionFailure() << tabela << ": linhas anteriores apagadas ou mudadas";
            antes = {q.value(5 * k + 2).toLongLong(), q.value(5 * k + 3).toLongLong(), q.value(5 * k + 4).toLongLong()};
        }
        return r;
    }

    // Every invariant, on this thread's connection, against what the titles settled
    // brought into each account (`esperado`); the texts of those that do not hold. A few
    // statements, each over all rows: it runs twice after every step.
    static QStringList invariantes(const std::map<qint64, Moeda>& esperado,
                                   const std::map<std::pair<qint64, int>, Moeda>& devolvidoPeloAntigo,
                                   const std::set<qint64>& doRetorno, const VerdadeAntiga& verdade,
                                   const std::map<qint64, Moeda>& contasInexatas) {
        QStringList falhas;
        const auto conta = [](const QString& sql) { return valor(sql).toLongLong(); };
        // Lines below the mark are the older program's: never live, held to the older rules.
        const QString marco = QString::number(MarcoDasLinhas());
        // Each operation's own lines on account 1 (not its payments') against its state: its
        // net while closed, in one live close line; nothing otherwise, a deleted one
        // included. The adjustments' 13/15 pair nets to zero and is never reversed.
        const QString daOperacao = QStringLiteral(
            "FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.operacao_id = k.seq AND "
            "c.conta_id = 1 AND COALESCE(c.credito_id, 0) = 0");
        QSqlQuery o = db::executar(
            strConn(),
            QStringLiteral("SELECT k.seq, COALESCE(o.situacao, -1), CAST(COALESCE(o.liquido, 0) * 10000 AS SIGNED), "
                           "CAST(COALESCE(o.subtot_reemb, 0) * 10000 AS SIGNED), "
                           "(SELECT CAST(COALESCE(SUM(c.valor), 0) * 10000 AS SIGNED) %1), "
                           "(SELECT COUNT(*) %1 AND e.historico_id = 1 AND c.estornado = 0 AND c.estorna_caixa_id IS "
                           "NULL AND c.caixa_id >= %2), "
                           "(SELECT CAST(COALESCE(SUM(c.valor), 0) * 10000 AS SIGNED) %1 AND e.historico_id IN (13, 15)), "
                           "(SELECT COUNT(*) %1 AND (e.historico_id IN (13, 15) AND (c.estornado <> 0 OR "
                           "c.estorna_caixa_id IS NOT NULL) OR c.estorna_caixa_id IN (SELECT x.caixa_id FROM caixa_nova "
                           "x JOIN entradas y ON y.entrada_id = x.entrada_id WHERE x.operacao_id = k.seq AND "
                           "y.historico_id IN (13, 15)))), "
                           "(SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM acertos WHERE operacao_id = "
                           "k.seq), "
                           "(SELECT CAST(COALESCE(SUM(c.valor), 0) * 10000 AS SIGNED) %1 AND e.historico_id IN (1, 28) "
                           "AND (c.caixa_id < %2 OR c.estorna_caixa_id = c.caixa_id)) "
                           "FROM seq_801_to_805 k LEFT JOIN operacao o ON o.operacao_id = k.seq")
                .arg(daOperacao, marco));
        while (o.next()) {
            const bool fechada = o.value(1).toInt() == 1;
            const Moeda liquido{fechada ? o.value(2).toLongLong() : 0};
            const Moeda acertos{fechada ? -o.value(3).toLongLong() : 0};
            const Moeda linhas{o.value(4).toLongLong()}, par{o.value(6).toLongLong()}, a{o.value(8).toLongLong()};
            const qint64 vivas = o.value(5).toLongLong(), parEstornado = o.value(7).toLongLong();
            // A close from before the mark stands in its older lines, with no live line.
            const bool fechamentoAntigo = Moeda{o.value(9).toLongLong()} != Moeda{};
            if (linhas != liquido || vivas != (fechada && !fechamentoAntigo ? 1 : 0) || par != Moeda{} || parEstornado != 0 ||
                a != acertos)
                falhas << QStringLiteral("operação %1 situação %2: conta 1 %3 em %4 linha(s) viva(s) de fechamento, "
                                         "esperado %5; par 13/15 %6 (%7 estornada(s)); acertos %8, esperado %9")
                              .arg(o.value(0).toLongLong())
                              .arg(o.value(1).toInt())
                              .arg(linhas.paraTexto())
                              .arg(vivas)
                              .arg(liquido.paraTexto(), par.paraTexto())
                              .arg(parEstornado)
                              .arg(a.paraTexto(), acertos.paraTexto());
        }

        // Each account's title postings against what the titles settled brought into it;
        // none in any other account.
        const QString linhasTitulo = QStringLiteral(
            "FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE COALESCE(c.operacao_id, 0) = 0 AND "
            "COALESCE(c.credito_id, 0) = 0 AND e.historico_id IN %1").arg(QLatin1String(kHistoricosTitulo));
        for (qint64 k : kContas) {
            const Moeda linhas{valor(QStringLiteral("SELECT CAST(COALESCE(SUM(c.valor), 0) * 10000 AS SIGNED) ") +
                                         linhasTitulo + QStringLiteral(" AND c.conta_id = ?"),
                                     {k})
                                   .toLongLong()};
            const auto e = esperado.find(k);
            const Moeda esperadoConta = e != esperado.end() ? e->second : Moeda{};
            // A wrong pick booked a title back from this account that never brought its money
            // in: the postings are off what the titles brought by no more than those undos moved
            // (and the older totals' bound below holds them).
            const auto inexata = contasInexatas.find(k);
            if (inexata != contasInexatas.end()
                    ? std::max(linhas - esperadoConta, esperadoConta - linhas) > inexata->second
                    : linhas != esperadoConta)
                falhas << QStringLiteral("conta %1: lançamentos de títulos %2, trazido pelos títulos baixados nela %3")
                              .arg(k)
                              .arg(linhas.paraTexto(), esperadoConta.paraTexto());
        }
        if (const qint64 n = conta(QStringLiteral("SELECT COUNT(*) ") + linhasTitulo +
                                   QStringLiteral(" AND c.conta_id NOT IN (1, 3, 4) AND c.caixa_id >= ") + marco))
            falhas << QStringLiteral("%1 linha(s) de título fora das contas").arg(n);
        // The titles' states: each follows its operation (closed or not), a settled one is
        // in an account with its date, an open one has no settlement date.
        if (const qint64 n = conta("SELECT COUNT(*) FROM digitacao d JOIN operacao o ON o.operacao_id = d.operacao_id "
                                   "WHERE d.fechado <> (o.situacao <> 0)"))
            falhas << QStringLiteral("%1 título(s) com estado diferente do da operação").arg(n);
        // A title the older program settled keeps the account its row had then.
        if (const qint64 n = conta(QStringLiteral("SELECT COUNT(*) FROM digitacao d WHERE (baixado <> 0 AND (baixa IS NULL OR "
                                                  "(conta_id NOT IN (1, 3, 4) AND EXISTS (SELECT 1 FROM caixa_nova c JOIN "
                                                  "entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id = "
                                                  "d.digitacao_id AND e.historico_id = 25 AND c.caixa_id >= %1)))) OR "
                                                  "(baixado = 0 AND (baixa IS NOT NULL OR tipo_baixa <> 0))")
                                       .arg(marco)))
            falhas << QStringLiteral("%1 título(s) baixado(s) sem conta ou data, ou aberto(s) com baixa").arg(n);

        // No older return total has given back more than it posted; each draw on one is a
        // reversal since the mark, naming its title, of its amount (split among the totals a
        // draw the program chose could be on), in the total's account and of its kind; or the
        // older program's live reversal of a title, of at most its amount.
        QSqlQuery dv = db::executar(
            strConn(), QStringLiteral("SELECT t.caixa_id, CAST(ABS(t.valor) * 10000 AS SIGNED), CAST(SUM(v.valor) * "
                                      "10000 AS SIGNED) FROM cnab_devolvidos v JOIN caixa_nova t ON t.caixa_id = "
                                      "v.caixa_total_id GROUP BY t.caixa_id, t.valor HAVING SUM(v.valor) > ABS(t.valor)"));
        while (dv.next())
            falhas << QStringLiteral("total antigo %1: lançou %2 e devolveu %3")
                          .arg(dv.value(0).toLongLong())
                          .arg(Moeda{dv.value(1).toLongLong()}.paraTexto(), Moeda{dv.value(2).toLongLong()}.paraTexto());
        if (const qint64 n = conta(
                QStringLiteral("SELECT COUNT(*) FROM cnab_devolvidos v LEFT JOIN caixa_nova s ON s.caixa_id = "
                               "v.caixa_estorno_id LEFT JOIN entradas se ON se.entrada_id = s.entrada_id LEFT JOIN "
                               "caixa_nova t ON t.caixa_id = v.caixa_total_id LEFT JOIN entradas te ON te.entrada_id = "
                               "t.entrada_id WHERE s.caixa_id IS NULL OR t.caixa_id IS NULL OR (s.caixa_id >= %1 AND "
                               "s.estorna_caixa_id <> s.caixa_id) OR (s.caixa_id < %1 AND (se.historico_id NOT IN (28, "
                               "13, 17) OR s.estornado <> 0)) OR t.caixa_id >= %1 OR s.digitacao_id <> v.digitacao_id OR "
                               "(s.caixa_id >= %1 AND ABS(s.valor) <> (SELECT SUM(w.valor) FROM cnab_devolvidos w WHERE w.caixa_estorno_id = "
                               "v.caixa_estorno_id)) OR (SELECT SUM(w.valor) FROM cnab_devolvidos w WHERE "
                               "w.caixa_estorno_id = v.caixa_estorno_id) > ABS(s.valor) OR v.valor <= 0 OR s.conta_id <> "
                               "t.conta_id OR te.cnab <> 1 OR "
                               "COALESCE(t.digitacao_id, 0) <> 0 OR (se.historico_id = 28) <> (te.historico_id = 25) OR "
                               "(se.historico_id IN (13, 17) AND se.historico_id <> te.historico_id)")
                    .arg(marco)))
            falhas << QStringLiteral("%1 devolução(ões) de total antigo sem o seu estorno").arg(n);
        if (const qint64 n = conta(QStringLiteral(
                "SELECT COUNT(*) FROM cnab_totais_devolvidos t WHERE t.valor <> (SELECT COALESCE(SUM(v.valor), 0) FROM "
                "cnab_devolvidos v WHERE v.caixa_total_id = t.caixa_total_id) OR t.caixa_total_id >= %1").arg(marco)) +
                             conta(QStringLiteral("SELECT COUNT(DISTINCT v.caixa_total_id) FROM cnab_devolvidos v LEFT "
                                                  "JOIN cnab_totais_devolvidos t ON t.caixa_total_id = v.caixa_total_id "
                                                  "WHERE t.caixa_total_id IS NULL")))
            falhas << QStringLiteral("%1 total(is) antigo(s) cuja soma do devolvido não é a das suas devoluções").arg(n);

        // Whatever the draws recorded, as the history says: per account and kind, the
        // reversals of titles the older return settled, since the upgrade and the older
        // program's, never give back more than the older return totals posted there (what the
        // older program's reversals, from the account the money entered, and the cash book's
        // of a total left; a cent a total for the return's rounding); per file, its own
        // titles' right undos from its account no more than it still held. And each such
        // reversal since the upgrade has its draw.
        {
            for (const auto& [k, v] : verdade.devolvido) {
                const Moeda resta = verdade.resta.count(k) ? verdade.resta.at(k) : Moeda{};
                const Moeda folga{kUmCentavoTeste * (verdade.totais.count(k) ? verdade.totais.at(k) : 0)};
                if (resta + folga < v)
                    falhas << QStringLiteral("conta %1, histórico %2: os títulos do retorno anterior devolveram %3 desde "
                                             "a atualização, e %4 pelo programa anterior, onde os totais tinham ainda %5")
                                  .arg(k.first)
                                  .arg(k.second)
                                  .arg(v.paraTexto(),
                                       (devolvidoPeloAntigo.count(k) ? devolvidoPeloAntigo.at(k) : Moeda{}).paraTexto(),
                                       resta.paraTexto());
            }
            for (const auto& [n, v] : verdade.devolvidoNoArquivo) {
                const Moeda resta = verdade.restaNoArquivo.count(n) ? verdade.restaNoArquivo.at(n) : Moeda{};
                if (resta + Moeda{kUmCentavoTeste} < v)
                    falhas << QStringLiteral("arquivo %1, histórico %2: seus títulos devolveram %3 desde a atualização, "
                                             "onde ele tinha ainda %4")
                                  .arg(n.first + 1)
                                  .arg(n.second)
                                  .arg(v.paraTexto(), resta.paraTexto());
            }
            qint64 semTirada = 0;
            QSqlQuery u = db::executar(
                strConn(), QStringLiteral("SELECT c.digitacao_id, (SELECT COALESCE(SUM(v.valor), 0) FROM cnab_devolvidos v "
                                          "WHERE v.caixa_estorno_id = c.caixa_id) = ABS(c.valor) FROM caixa_nova c JOIN "
                                          "entradas e ON e.entrada_id = c.entrada_id WHERE c.caixa_id >= %1 AND "
                                          "c.estorna_caixa_id = c.caixa_id AND c.digitacao_id > 0 AND e.historico_id IN "
                                          "(28, 13, 17)")
                               .arg(marco));
            while (u.next())
                if (doRetorno.count(u.value(0).toLongLong()) && u.value(1).toInt() == 0) ++semTirada;
            if (semTirada)
                falhas << QStringLiteral("%1 estorno(s) de título do retorno anterior sem a sua devolução registrada")
                              .arg(semTirada);
        }

        // Each account's balance, as the cash book sums it, is the sum of its lines.
        QSqlQuery b = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova "
                                              "GROUP BY conta_id");
        while (b.next()) {
            const qint64 k = b.value(0).toLongLong();
            const Moeda linhas{b.value(1).toLongLong()};
            const Moeda saldo = SaldoAnteriorCaixa(strConn(), k, QDate(2100, 1, 1));
            if (saldo != linhas)
                falhas << QStringLiteral("conta %1: saldo %2, linhas %3").arg(k).arg(saldo.paraTexto(), linhas.paraTexto());
        }

        // Each posting has its reversal or its live document. A reversed line: exactly one
        // reversing line naming it, of the opposite amount in its account; a reversing
        // line names a reversed line of the opposite amount in its account, and is never
        // reversed itself.
        // The older cash book's reversals named no line; they name themselves.
        if (const qint64 n = conta(QStringLiteral("SELECT COUNT(*) FROM caixa_nova x WHERE x.estornado <> 0 AND x.caixa_id >= "
                                                  "%1 AND (SELECT COUNT(*) FROM caixa_nova r WHERE r.estorna_caixa_id = "
                                                  "x.caixa_id AND r.conta_id = x.conta_id AND r.valor = -x.valor) <> 1")
                                       .arg(marco)))
            falhas << QStringLiteral("%1 linha(s) estornada(s) sem um estorno que as nomeie").arg(n);
        if (const qint64 n = conta("SELECT COUNT(*) FROM caixa_nova r LEFT JOIN caixa_nova x ON x.caixa_id = "
                                   "r.estorna_caixa_id WHERE r.estorna_caixa_id IS NOT NULL AND r.estorna_caixa_id <> "
                                   "r.caixa_id AND (x.caixa_id IS NULL OR x.estornado = 0 OR x.conta_id <> r.conta_id OR "
                                   "x.valor <> -r.valor)"))
            falhas << QStringLiteral("%1 estorno(s) sem a linha estornada").arg(n);
        if (const qint64 n = conta("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id IS NOT NULL AND estornado <> 0"))
            falhas << QStringLiteral("%1 estorno(s) estornado(s)").arg(n);
        // A title's live lines against its state.
        const QString vivas = QStringLiteral(
            "FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id = d.digitacao_id "
            "AND c.estornado = 0 AND c.estorna_caixa_id IS NULL AND c.caixa_id >= %1").arg(marco);
        QSqlQuery vt = db::executar(
            strConn(),
            QStringLiteral("SELECT d.digitacao_id, d.baixado <> 0, (SELECT COUNT(*) %1), (SELECT COUNT(DISTINCT "
                           "c.conta_id) %1 AND e.historico_id = 25), (SELECT COUNT(*) %1 AND e.historico_id IN (13, 17) "
                           "AND c.conta_id NOT IN (SELECT c.conta_id %1 AND e.historico_id = 25)), NOT EXISTS (SELECT "
                           "1 FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id = "
                           "d.digitacao_id AND e.historico_id = 25 AND c.caixa_id >= %2) FROM digitacao d WHERE "
                           "d.excluido = 0 AND d.operacao_id IN (804, 805) ORDER BY d.digitacao_id")
                .arg(vivas, marco));
        while (vt.next()) {
            const qint64 id = vt.value(0).toLongLong();
            if (!vt.value(1).toBool() && vt.value(2).toLongLong() != 0)
                falhas << QStringLiteral("título %1 aberto com %2 linha(s) viva(s)").arg(id).arg(vt.value(2).toLongLong());
            // Settled before the mark: no settlement line of its own stands, late interest
            // received since may.
            const bool baixaAntiga = vt.value(5).toBool();
            if (vt.value(1).toBool() && !baixaAntiga && (vt.value(3).toLongLong() != 1 || vt.value(4).toLongLong() != 0))
                falhas << QStringLiteral("título %1 baixado com a baixa viva em %2 conta(s) e %3 linha(s) de mora ou "
                                         "desconto fora dela")
                              .arg(id)
                              .arg(vt.value(3).toLongLong())
                              .arg(vt.value(4).toLongLong());
        }
        // A payment's line: its payment.
        if (const qint64 n = conta("SELECT COUNT(*) FROM caixa_nova c WHERE COALESCE(c.credito_id, 0) <> 0 AND NOT EXISTS "
                                   "(SELECT 1 FROM creditos k WHERE k.credito_id = c.credito_id)"))
            falhas << QStringLiteral("%1 linha(s) de pagamento sem o pagamento").arg(n);
        // A payment is reversed whole or not at all.
        if (const qint64 n = conta("SELECT COUNT(*) FROM (SELECT c.credito_id FROM caixa_nova c WHERE "
                                   "COALESCE(c.credito_id, 0) <> 0 AND c.estorna_caixa_id IS NULL GROUP BY c.credito_id "
                                   "HAVING SUM(c.estornado = 0) > 0 AND SUM(c.estornado <> 0) > 0) p"))
            falhas << QStringLiteral("%1 pagamento(s) estornado(s) pela metade").arg(n);
        // No payment of an operation deleted, unless each of its lines was reversed: its
        // reversing lines name it too, and are no live line of it.
        QSqlQuery pg = db::executar(
            strConn(), "SELECT k.credito_id, k.operacao_id FROM creditos k WHERE COALESCE(k.operacao_id, 0) <> 0 AND NOT "
                       "EXISTS (SELECT 1 FROM operacao o WHERE o.operacao_id = k.operacao_id) AND EXISTS (SELECT 1 FROM "
                       "caixa_nova c WHERE c.credito_id = k.credito_id AND c.estornado = 0 AND c.estorna_caixa_id IS "
                       "NULL)");
        while (pg.next())
            falhas << QStringLiteral("pagamento %1 da operação excluída %2").arg(pg.value(0).toLongLong()).arg(
                pg.value(1).toLongLong());
        return falhas;
    }
    // The lines naming a title no longer on file (its settlement, under a total's entry or
    // its own, late interest, discount, reversal) hold what they held while it was last
    // open: a deletion writes nothing naming a title. An older settlement undone after the
    // upgrade is booked back by lines after the mark against lines before it (or against a
    // total naming no title), so the lines after the mark alone need not net to zero.
    QStringList tituloExcluidoComLinhas() const {
        QStringList falhas;
        std::map<qint64, std::map<qint64, Moeda>> linhas;
        QSqlQuery t = db::executar(strConn(), "SELECT c.digitacao_id, c.conta_id, CAST(SUM(c.valor) * 10000 AS SIGNED) "
                                              "FROM caixa_nova c WHERE COALESCE(c.digitacao_id, 0) <> 0 AND NOT EXISTS "
                                              "(SELECT 1 FROM digitacao d WHERE d.digitacao_id = c.digitacao_id AND "
                                              "d.excluido = 0) GROUP BY c.digitacao_id, c.conta_id HAVING SUM(c.valor) "
                                              "<> 0 ORDER BY c.digitacao_id, c.conta_id");
        while (t.next()) linhas[t.value(0).toLongLong()][t.value(1).toLongLong()] = Moeda{t.value(2).toLongLong()};
        std::set<qint64> ids;
        for (const auto& [id, contas] : linhas) ids.insert(id);
        for (const auto& [id, contas] : abertos_)
            if (valor("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ? AND excluido = 0", {id}).toInt() == 0)
                ids.insert(id);
        for (const qint64 id : ids) {
            std::map<qint64, Moeda> esperado;
            if (const auto a = abertos_.find(id); a != abertos_.end())
                for (const auto& [k, v] : a->second)
                    if (v != Moeda{}) esperado[k] = v;
            const auto l = linhas.find(id);
            const QString tem = porConta(l != linhas.end() ? l->second : std::map<qint64, Moeda>{});
            if (tem != porConta(esperado))
                falhas << QStringLiteral("título excluído %1 com lançamentos %2 onde, aberto, tinha %3")
                              .arg(id)
                              .arg(tem, porConta(esperado));
        }
        return falhas;
    }

    void confereTudo(EstacaoTeste& b, const QString& onde) {
        SCOPED_TRACE(onde.toStdString());
        const std::map<qint64, Moeda> esperado = esperadoPorConta();
        QStringList a = invariantes(esperado, devolvidoPeloAntigo_, doRetorno_, verdade_, contasInexatas_);
        a += tituloApagadoComBaixa();
        a += tituloExcluidoComLinhas();
        EXPECT_TRUE(a.isEmpty()) << "estação A: " << a.join(QStringLiteral("; ")).toStdString();
        const QStringList nb =
            b.executa([&, this] { return invariantes(esperado, devolvidoPeloAntigo_, doRetorno_, verdade_, contasInexatas_); });
        EXPECT_TRUE(nb.isEmpty()) << "estação B: " << nb.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(nadaApagado());
    }

    std::mt19937 gerador_{kSemente};
    QList<qint64> titulos_;
    // Title -> account -> what it brought in, as it moved the account (the model the title
    // postings are checked against).
    std::map<qint64, std::map<qint64, Moeda>> trazido_;
    std::map<qint64, Moeda> quantiaDoPasso_;
    // The undo's question in this step and the answer, to show with a failure.
    std::string perguntaDoPasso_;
    std::optional<std::pair<qint64, Moeda>> moraDoPasso_;
    MoraDesfeita moraDesfeita_;
    // What the older lines held in each account when the sequence began, less what the
    // titles the older rules undo brought in.
    std::map<qint64, Moeda> base_;
    // Title -> its lines by account when it was last seen open.
    std::map<qint64, std::map<qint64, Moeda>> abertos_;
    // Title -> the account the step settled it into, where the step chose it.
    std::map<qint64, qint64> contaDoPasso_;
    // A fixed sequence's choices: the accounts the next steps take, in order; the late
    // interest; the cash line; only the target marked in the settlement list.
    std::deque<qint64> contasForcadas_;
    std::optional<Moeda> moraForcada_;
    std::function<qint64()> linhaForcada_;
    bool soOAlvo_ = false;
    std::map<QString, Registro> registros_;
    int documentos_ = 0;
    // Version-3 starts: the accounts where the cash book reversed a settlement's total by
    // hand; for each title a return file settled, the account the file's totals holding it
    // stand in (none where they were never posted or one was reversed).
    std::set<qint64> contasComResumoEstornado_;
    // Per account and kind (25, 13, 17), what the older program's reversals of titles its
    // return settled gave back there; the titles its return settled that stood so at the upgrade.
    std::map<std::pair<qint64, int>, Moeda> devolvidoPeloAntigo_;
    std::set<qint64> doRetorno_;
    // The same per file (its index) and kind, before the upgrade.
    std::map<std::pair<qint64, int>, Moeda> devolvidoNoArquivo_;
    VerdadeAntiga verdade_;
    // A pick of another file than the title's own, in this step: the title, the picked
    // file's account, and the title's lines before.
    struct EscolhaErrada {
        qint64 id = 0, conta = 0;
        std::map<qint64, Moeda> linhasAntes;
    };
    std::optional<EscolhaErrada> escolhaErrada_;
    // Accounts a wrong pick booked a title back from, and what those undos moved there: what
    // the titles brought in is no longer the title postings' sum, only that far from it.
    std::map<qint64, Moeda> contasInexatas_;
    // An older title's right undo: the account and what it books back (desfazDe).
    std::map<qint64, std::pair<qint64, Moeda>> antigoTrazido_;
    // Wrong picks over the run: booked, refused.
    int escolhasErradas_[2] = {0, 0};
    // The users' answers and the order of the undos at the end, drawn apart.
    std::mt19937 respostas_;
    // The files whose application posted no totals, or stopped after its value.
    std::set<int> semTotais_, soValor_;
    std::map<qint64, qint64> contaDoArquivo_;
    // Its file's value total, the file a question that asks for one is answered with.
    std::map<qint64, qint64> linhaDoArquivo_;
    // For each title settled before the upgrade, the ledger lines of the totals holding it that
    // the older cash book reversed.
    std::map<qint64, std::vector<qint64>> estornosDoTitulo_;
    std::set<qint64> editadoDesdeORetorno_;
    // For each title the bank return of the ledger before version 3 settled, the account its
    // total went into.
    std::map<qint64, qint64> contaDoTotalAnterior_;
    // What the undo of a title settled before the upgrade must do, while it stays settled so,
    // with how it was settled; and, over the run, per way, how many were met at the upgrade
    // and how many undos were done or refused.
    enum class Desfazer { Deve, NaoPode, Pode };
    struct Esperado {
        Desfazer desfazer;
        std::string caso;
        std::string inicio;  // the kind of start, for a title of the older bank return; else empty
    };
    std::map<qint64, Esperado> desfazer_;
    // For the titles of the older bank return, also how the upgrade linked each
    // (LigacaoRetorno, or kSemRegistroProprio). Titles undone, titles left settled after
    // their undo was refused (every attempt); undos refused and questions asked.
    static constexpr int kSemRegistroProprio = -1, kNaoERetorno = -2;
    struct Contagem {
        int naAtualizacao = 0, desfeitas = 0, recusadas = 0, recusas = 0, perguntas = 0;
        // Titles undone after the question, and titles asked at least once.
        int desfeitasComPergunta = 0, perguntados = 0;
        std::map<int, int> ligacoes;
    };
    // The titles of this sequence whose undo was tried, and those asked about.
    std::set<qint64> tentados_, perguntados_;
    // The titles of the older bank return, counted as above per kind of start.
    std::map<std::string, Contagem> porInicio_;
    // The kind of start: its history and the values of its titles (kValoresVersao3 for
    // Unicos, the operations' for Repetidos, kValoresRedondos from Redondos on).
    enum class Inicio {
        Nova,
        Anterior,
        Unicos,
        Repetidos,
        Redondos,
        Intercalados,
        Parados,
        Apagados,
        Editados,
        Retidos,
        Encaixados,
        // Starts made for one shape each, drawn apart: round values, then large files.
        ParadosEntreTotais,
        Truncados,
        PrimeiroDia,
        Grandes,
        RetidosGrandes,
        ReabertosEditados,
        // Starts made for the latest shapes, drawn apart from the sequences that would start
        // with no older ledger; in each the titles' own accounts are as the remittance gave
        // them (contaDaRemessa_).
        ContasDaRemessa,
        RetidosMaisNovos,
        EstornadosDuasVezes,
        Centenas,
        UmaConta
    };
    static const char* nomeDoInicio(Inicio i) {
        switch (i) {
        case Inicio::Nova: return "sem livro antigo";
        case Inicio::Anterior: return "livro anterior";
        case Inicio::Unicos: return "valores únicos";
        case Inicio::Repetidos: return "valores que se repetem";
        case Inicio::Redondos: return "valores redondos";
        case Inicio::Intercalados: return "valores redondos, aplicações intercaladas";
        case Inicio::Parados: return "valores redondos, aplicações paradas";
        case Inicio::Apagados: return "valores redondos, registros apagados";
        case Inicio::Editados: return "valores redondos, títulos editados";
        case Inicio::Retidos: return "valores redondos, aplicação retida por arquivos inteiros";
        case Inicio::Encaixados: return "valores redondos, edições que encaixam noutro conjunto";
        case Inicio::ParadosEntreTotais: return "valores redondos, paradas entre os totais, uma conta";
        case Inicio::Truncados: return "valores redondos, registro truncado e parada igual a um arquivo de antes";
        case Inicio::PrimeiroDia: return "valores redondos, duas estações no primeiro dia do registro";
        case Inicio::Grandes: return "arquivos grandes";
        case Inicio::RetidosGrandes: return "arquivos grandes, bloco retido que encaixa noutro arquivo";
        case Inicio::ReabertosEditados: return "arquivos grandes, título reaberto ao lado de mora ou desconto editado";
        case Inicio::ContasDaRemessa: return "valores redondos, contas dos títulos como a remessa as deu";
        case Inicio::RetidosMaisNovos: return "aplicação retida por arquivos mais novos que encaixam";
        case Inicio::EstornadosDuasVezes: return "valores únicos, título estornado, pago de novo e estornado de novo";
        case Inicio::Centenas: return "centenas inteiras, edições que sobem um valor pelo de uma linha do fim do arquivo";
        case Inicio::UmaConta: return "centenas inteiras, uma conta, estornos do programa anterior e registro apagado";
        }
        return "";
    }
    Inicio inicio_ = Inicio::Nova;
    // The start's `cnab` log goes on from an earlier month's rows, purged before its history.
    bool purgadoNoInicio_ = false;
    // Where rows were purged with the keys going on: the index of the next file applied.
    std::vector<size_t> apagadosAte_;
    // Days before the history the files being applied were paid.
    int diasAntes_ = 0;
    bool redondo_() const {
        return (inicio_ >= Inicio::Redondos && inicio_ < Inicio::Grandes) || inicio_ == Inicio::ContasDaRemessa ||
               inicio_ == Inicio::Centenas || inicio_ == Inicio::UmaConta;
    }
    bool grande_() const { return inicio_ >= Inicio::Grandes && inicio_ <= Inicio::ReabertosEditados; }
    // Values that add up differently for every set of titles (kValoresVersao3).
    bool unicos_() const { return inicio_ == Inicio::Unicos || inicio_ == Inicio::EstornadosDuasVezes; }
    // The titles' own accounts as the remittance gave them: a title takes, when its first
    // return row is written, the account its file goes into; now and then another, or none.
    bool contaDaRemessa_() const { return inicio_ >= Inicio::ContasDaRemessa; }
    std::set<qint64> remetidos_;
    // The late interest and discount a title is paid with in the next file planned, where
    // the history makes them so; rows written one and one by the next two applications.
    std::map<qint64, std::pair<Moeda, Moeda>> partesForcadas_;
    bool linhaALinha_ = false;
    // The stopped copies of a file the older program gave back whole (estornoETruncaVersao3).
    std::set<qint64> copias_;
    // Large files: the titles the start's shape was made of (the held block and the rows
    // that fit it; the title whose late interest or discount was edited).
    std::set<qint64> daForma_;
    std::string nomeDoInicio() const {
        return std::string(nomeDoInicio(inicio_)) + (purgadoNoInicio_ ? ", registro purgado no início" : "");
    }
    std::map<std::string, Contagem> baixasAntigas_;
    void esperaDesfazer(qint64 id, Desfazer d, const char* caso, int ligacao = kNaoERetorno) {
        const bool retorno = ligacao != kNaoERetorno;
        desfazer_[id] = {d, caso, retorno ? nomeDoInicio() : ""};
        for (Contagem* c : {&baixasAntigas_[caso], retorno ? &porInicio_[nomeDoInicio()] : nullptr}) {
            if (!c) continue;
            ++c->naAtualizacao;
            if (retorno) ++c->ligacoes[ligacao];
        }
    }
    // What the older program did in a version-3 start, to show with a failure.
    QStringList historiaAntiga_;
    // The seed and steps so far, for a failure on the other workstation's thread (whose
    // trace is its own).
    std::string passo_;
};

TEST_F(PropriedadeLivroTest, SequenciasDeDuasEstacoesMantemOLivroCerto) {
    criaContas();
    const QList<Acao>& tabela = acoes();
    std::uniform_int_distribution<int> qualAcao(0, static_cast<int>(tabela.size()) - 1);
    std::uniform_int_distribution<int> qualOperacao(0, static_cast<int>(std::size(kOperacoes)) - 1);
    std::bernoulli_distribution segundaEstacao(0.5);
    std::map<QString, int> vezes, feitas;
    std::map<std::string, const Acao*> porNome;
    for (const Acao& a : tabela) porNome[a.nome] = &a;

    EstacaoTeste b;
    for (int s = 0; s < kSequencias && !HasFailure(); ++s) {
        // Each sequence from its own seed, so that one can be run alone.
        const unsigned semente = kSemente + static_cast<unsigned>(s);
        gerador_.seed(semente);
        respostas_.seed(semente ^ 0x9e3779b9u);
        recomeca();
        // A balance the operations of Beta may or may not settle.
        if (std::bernoulli_distribution(2.0 / 3)(gerador_)) LancaAcerto(kClienteBeta, reais(150), baseOperacao(), 0, QStringLiteral("acerto"), 1);
        const bool antigoNaoRedondo = std::bernoulli_distribution(0.4)(gerador_);
        // Half of them as version 3 wrote it, the other half as our previous release; of the
        // rest, some from a version-3 ledger of round values.
        const bool redondo = !antigoNaoRedondo && std::bernoulli_distribution(0.4)(gerador_);
        // A quarter are starts made for one of the later shapes, drawn from a generator of
        // their own: every other sequence draws what its seed drew before they were added.
        std::mt19937 outro(semente ^ 0x5bd1e995u);
        // Half of those that would start with no older ledger start from one made for the
        // latest shapes, drawn from a generator of their own too.
        std::mt19937 ultimos(semente ^ 0x27d4eb2du);
        const int feitoParaN =
            std::bernoulli_distribution(0.25)(outro)
                ? static_cast<int>(Inicio::ParadosEntreTotais) +
                      std::uniform_int_distribution<int>(0, static_cast<int>(Inicio::ReabertosEditados) -
                                                                static_cast<int>(Inicio::ParadosEntreTotais))(outro)
            : !antigoNaoRedondo && !redondo && std::bernoulli_distribution(0.5)(ultimos)
                ? static_cast<int>(Inicio::ContasDaRemessa) +
                      std::uniform_int_distribution<int>(0, static_cast<int>(Inicio::UmaConta) -
                                                                static_cast<int>(Inicio::ContasDaRemessa))(ultimos)
                : -1;
        const Inicio feitoPara = feitoParaN < 0 ? Inicio::Nova : static_cast<Inicio>(feitoParaN);
        const bool doLivroAntigo = antigoNaoRedondo || redondo || feitoParaN >= 0;
        const bool versao3 =
            feitoParaN >= 0 || redondo || (antigoNaoRedondo && std::bernoulli_distribution(0.5)(gerador_));
        if (doLivroAntigo) {
            comecaDoLivroAntigo(versao3, redondo, feitoPara);
            if (HasFatalFailure()) return;
        }
        Estacao a;
        Estacao eb;
        a.carregaGrade();
        b.executa([&eb] { eb.carregaGrade(); });
        QStringList historia;
        if (doLivroAntigo)
            historia << (versao3 ? QStringLiteral("livro da versão 3 (%1)").arg(historiaAntiga_.join(QStringLiteral("; ")))
                                 : QStringLiteral("livro anterior à atualização"));
        confereTudo(b, QStringLiteral("início da sequência de semente %1").arg(semente));
        // One step: the action on its target from one workstation or the other, then every
        // invariant.
        const auto passo = [&](const Acao& acao, qint64 alvo, bool naOutra) {
            historia << QStringLiteral("%1 %2 em %3").arg(QString::fromUtf8(acao.nome)).arg(alvo).arg(naOutra ? "B" : "A");
            const QString nome = QString::fromUtf8(acao.nome);
            ++vezes[nome];
            passo_ = QStringLiteral("semente %1: %2").arg(semente).arg(historia.join(QStringLiteral(", "))).toStdString();
            SCOPED_TRACE(passo_);
            const std::map<qint64, EstadoTitulo> antes = titulosAgora();
            const std::map<qint64, Moeda> somasAntes = somasPorConta();
            const bool feita = naOutra ? b.executa([&] { return acao.roda(*this, eb, alvo); }) : acao.roda(*this, a, alvo);
            feitas[nome] += feita;
            // A refusal moves no account.
            if (!feita) {
                EXPECT_EQ(porConta(somasPorConta()), porConta(somasAntes)) << "uma recusa moveu uma conta";
            }
            registraPasso(antes);
            confereTudo(b, QStringLiteral("sequência de semente %1 (QUELVAR_LIVRO_SEQUENCIAS=1 QUELVAR_LIVRO_SEMENTE=%1): %2")
                               .arg(semente)
                               .arg(historia.join(QStringLiteral(", "))));
        };
        for (int p = 0; p < kPassos && !HasFailure(); ++p) {
            const Acao& acao = tabela[qualAcao(gerador_)];
            qint64 alvo = 0;
            switch (acao.alvo) {
            case Alvo::Operacao: alvo = kOperacoes[qualOperacao(gerador_)].op; break;
            case Alvo::Caixa: break;
            case Alvo::Titulo: {
                // Deletions may have left none. From an older ledger, half the time one still
                // settled as it was before the upgrade, while there is one: those starts are
                // there for them.
                if (titulos_.isEmpty()) break;
                QList<qint64> antigos;
                for (const qint64 id : titulos_)
                    if (desfazer_.count(id)) antigos << id;
                const QList<qint64>& entre =
                    !antigos.isEmpty() && std::bernoulli_distribution(0.5)(gerador_) ? antigos : titulos_;
                std::uniform_int_distribution<int> qual(0, static_cast<int>(entre.size()) - 1);
                alvo = entre[qual(gerador_)];
                break;
            }
            }
            passo(acao, alvo, segundaEstacao(gerador_));
        }
        // Last, each title still settled as it was before the upgrade is undone, reversed or
        // its cheque returned, from either workstation: every one of them is checked against
        // where its money went.
        std::vector<qint64> antigos;
        for (const auto& [id, e] : desfazer_)
            if (titulos_.contains(id)) antigos.push_back(id);
        // Of large files, those the start's shape was made of and twenty others drawn: each
        // undo checks every invariant, and all of them would make such a sequence many times
        // as long as another.
        if (grande_()) {
            std::shuffle(antigos.begin(), antigos.end(), gerador_);
            const auto fim = std::stable_partition(antigos.begin(), antigos.end(),
                                                   [&](qint64 id) { return daForma_.count(id) > 0; });
            antigos.resize(std::min(antigos.size(), static_cast<size_t>(fim - antigos.begin()) + 20));
        } else {
            // In any order: the Yeses over one account's files, each order of them over the runs.
            std::shuffle(antigos.begin(), antigos.end(), respostas_);
        }
        for (const qint64 id : antigos) {
            if (HasFailure()) break;
            if (!desfazer_.count(id)) continue;
            passo(*porNome.at(std::bernoulli_distribution(0.5)(gerador_) ? "estornar" : "cheque devolvido"), id,
                  segundaEstacao(gerador_));
        }
        for (const auto& [id, e] : desfazer_)
            if (tentados_.count(id)) {
                ++baixasAntigas_[e.caso].recusadas;
                if (!e.inicio.empty()) ++porInicio_[e.inicio].recusadas;
            }
        // B's windows live on B's thread.
        b.executa([&eb] { eb.janelas.clear(); });
    }
    // Titles settled before the upgrade, each way: met at the upgrade (those of the older
    // bank return by how the upgrade linked them), undone, left settled after every undo
    // was refused; undos refused (after the question answered No, or without it) and
    // questions asked. And the bank return's in all.
    Contagem retorno;
    const auto ligacoes = [](const Contagem& c) {
        const auto n = [&](int l) { return c.ligacoes.count(l) ? c.ligacoes.at(l) : 0; };
        return QStringLiteral(" (%1 ligado(s), %2 ambíguo(s), %3 sem totais, %4 sem registro próprio)")
            .arg(n(static_cast<int>(LigacaoRetorno::Ligada)))
            .arg(n(static_cast<int>(LigacaoRetorno::Ambigua)))
            .arg(n(static_cast<int>(LigacaoRetorno::SemTotais)))
            .arg(n(kSemRegistroProprio))
            .toStdString();
    };
    const auto mostra = [&](const std::string& caso, const Contagem& c) {
        std::printf("baixado %s: %d na atualização%s; %d desfeito(s), %d recusado(s) até o fim; %d recusa(s), %d "
                    "pergunta(s)\n",
                    caso.c_str(), c.naAtualizacao, c.ligacoes.empty() ? "" : ligacoes(c).c_str(), c.desfeitas,
                    c.recusadas, c.recusas, c.perguntas);
    };
    for (const auto& [caso, c] : baixasAntigas_) {
        mostra(caso, c);
        if (c.ligacoes.empty()) continue;
        retorno.naAtualizacao += c.naAtualizacao;
        retorno.desfeitas += c.desfeitas;
        retorno.recusadas += c.recusadas;
        retorno.recusas += c.recusas;
        retorno.perguntas += c.perguntas;
        for (const auto& [l, n] : c.ligacoes) retorno.ligacoes[l] += n;
    }
    if (retorno.naAtualizacao) mostra("pelo retorno, todos", retorno);
    std::printf("arquivos errados escolhidos: %d lançado(s), %d recusado(s)\n", escolhasErradas_[0], escolhasErradas_[1]);
    // The same titles per kind of start: linked or not at the upgrade, undone with no
    // question or after it, asked, and left settled after every undo was refused.
    for (const auto& [inicio, c] : porInicio_) {
        const auto n = [&](int l) { return c.ligacoes.count(l) ? c.ligacoes.at(l) : 0; };
        std::printf("início %s: %d título(s) do retorno, %d ligado(s), %d não ligado(s) (%d ambíguo(s), %d sem totais, "
                    "%d sem registro próprio); %d desfeito(s) sem pergunta, %d depois da pergunta; %d perguntado(s); "
                    "%d recusado(s) até o fim\n",
                    inicio.c_str(), c.naAtualizacao, n(static_cast<int>(LigacaoRetorno::Ligada)),
                    c.naAtualizacao - n(static_cast<int>(LigacaoRetorno::Ligada)),
                    n(static_cast<int>(LigacaoRetorno::Ambigua)), n(static_cast<int>(LigacaoRetorno::SemTotais)),
                    n(kSemRegistroProprio), c.desfeitas - c.desfeitasComPergunta, c.desfeitasComPergunta, c.perguntados,
                    c.recusadas);
    }
    // Every action ran many times, and wrote at least once; the title actions were also
    // refused, a stale window or the other workstation having got there first. Only over a
    // whole run of enough sequences: a failure ends the run early, and one sequence (a seed
    // repeated alone) is too short to draw every action.
    if (HasFailure() || kSequencias < 20) return;
    const int media = kSequencias * kPassos / static_cast<int>(tabela.size());
    for (const Acao& acao : tabela) {
        const QString nome = QString::fromUtf8(acao.nome);
        EXPECT_GT(vezes[nome], media / 2) << acao.nome;
        EXPECT_GT(feitas[nome], 0) << acao.nome;
        if (acao.alvo == Alvo::Titulo) {
            EXPECT_LT(feitas[nome], vezes[nome]) << acao.nome;
        }
    }
}

// The ledger's known faults, each a fixed sequence of the actions above, alternating
// between the two workstations, with every invariant checked after each step and, at the
// end, how much each account moved. A = 4 is the account the return is applied to, B = 3
// another bank account, 1 the general cash. T is the first title of operation 804
// (600,00); C the first of 805 (300,40), taken as a cheque.
TEST_F(PropriedadeLivroTest, SequenciasConhecidasDeixamCadaContaCerta) {
    criaContas();
    constexpr qint64 A = 4, B = 3;
    constexpr qint64 T = 0, C = 3;  // indexes into the titles as a sequence starts
    // The last line of `historico` in `conta`, of operation `op` when given.
    const auto ultima = [](qint64 conta, int historico, qint64 op = 0) {
        return [=] {
            return valor("SELECT MAX(c.caixa_id) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                         "WHERE c.conta_id = ? AND e.historico_id = ? AND (? = 0 OR c.operacao_id = ?)",
                         {conta, historico, op, op})
                .toLongLong();
        };
    };
    struct Passo {
        const char* acao;
        qint64 alvo;                 // an operation, or a title's index
        std::vector<qint64> contas;  // the accounts the step's choices take, in order
        bool grava;                  // whether it must write
        std::optional<double> mora;  // late interest, where the step takes one
        std::function<qint64()> linha;  // the cash line
    };
    // A step that writes; one with late interest; the cash book asked to reverse a line,
    // which it refuses.
    const auto passo = [](const char* acao, qint64 alvo, std::vector<qint64> contas = {}) {
        return Passo{acao, alvo, std::move(contas), true, std::nullopt, {}};
    };
    const auto comMora = [](const char* acao, qint64 alvo, qint64 conta, double mora) {
        return Passo{acao, alvo, {conta}, true, mora, {}};
    };
    const auto caixaRecusa = [](std::function<qint64()> linha) {
        return Passo{"estornar linha do caixa", 0, {}, false, std::nullopt, std::move(linha)};
    };
    const struct {
        const char* linhaDaTabela;
        std::vector<Passo> passos;
        std::map<qint64, double> movimento;  // how much each account moved in the end
    } casos[] = {
        {"1: retorno em A, estorno, baixa em A, estorno",
         {passo("retorno do banco", T, {A}), passo("estornar", T), passo("baixar", T, {A}), passo("estornar", T)},
         {{A, 0}}},
        {"2: retorno em A, estorno, baixa em B, mora 30 pela janela em A, estorno",
         {passo("retorno do banco", T, {A}),
          passo("estornar", T),
          passo("baixar", T, {B}),
          comMora("mora", T, A, 30),
          passo("estornar", T)},
         {{A, 0}, {B, 0}}},
        {"3: baixa em B, estorno, retorno em A, estorno",
         {passo("baixar", T, {B}), passo("estornar", T), passo("retorno do banco", T, {A}), passo("estornar", T)},
         {{A, 0}, {B, 0}}},
        {"3: recompra em B, estorno, retorno em A, estorno",
         {passo("recomprar", T, {B}), passo("estornar", T), passo("retorno do banco", T, {A}), passo("estornar", T)},
         {{A, 0}, {B, 0}}},
        {"4: cheque: retorno em A, devolvido, retorno em A, estorno",
         {passo("retorno do banco", C, {A}), passo("cheque devolvido", C), passo("retorno do banco", C, {A}), passo("estornar", C)},
         {{A, 0}}},
        {"5: retorno em A, o caixa estorna a linha do retorno, estorno do título",
         {passo("retorno do banco", T, {A}), caixaRecusa(ultima(A, 25)), passo("estornar", T)},
         {{A, 0}}},
        {"6: fechada, o caixa estorna o fechamento, reaberta",
         {passo("fechar", 801), caixaRecusa(ultima(1, 1, 801)), passo("reabrir", 801)},
         {{1, 0}}},
        {"6: fechada, o caixa estorna o fechamento, excluída",
         {passo("fechar", 802), caixaRecusa(ultima(1, 1, 802)), passo("excluir", 802)},
         {{1, 0}}},
        {"7: fechada com acerto, o caixa estorna a linha 15, reaberta",
         {passo("fechar", 801), caixaRecusa(ultima(1, 15, 801)), passo("reabrir", 801)},
         {{1, 0}}},
        {"8: fechada, reaberta, o caixa estorna a linha 28, fechada de novo",
         {passo("fechar", 802),
          passo("reabrir", 802),
          caixaRecusa(ultima(1, 28, 802)),
          passo("fechar", 802)},
         {{1, 1200.5}}},
        {"9: baixa em B, estorno, o caixa estorna a linha 28, baixa em B",
         {passo("baixar", T, {B}), passo("estornar", T), caixaRecusa(ultima(B, 28)), passo("baixar", T, {B})},
         {{B, 600}}},
        {"10: substituído, o caixa estorna a linha do resumo",
         {passo("substituir", T), caixaRecusa(ultima(1, 25))},
         {{1, -600}}},
        {"11: cheque baixado pelo retorno com mora 30, devolvido",
         {comMora("retorno do banco", C, A, 30), passo("cheque devolvido", C)},
         {{A, 0}}},
        {"12: baixa com mora 30, estorno, baixa de novo, mora 40",
         {passo("baixar", T, {B}),
          comMora("mora", T, B, 30),
          passo("estornar", T),
          passo("baixar", T, {B}),
          comMora("mora", T, B, 40)},
         {{B, 640}}},
    };
    const auto somas = [] {
        std::map<qint64, qint64> r;
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova "
                                              "GROUP BY conta_id");
        while (q.next()) r[q.value(0).toLongLong()] = q.value(1).toLongLong();
        return r;
    };
    std::map<QString, const Acao*> porNome;
    for (const Acao& a : acoes()) porNome[QString::fromUtf8(a.nome)] = &a;
    soOAlvo_ = true;
    EstacaoTeste b;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhaDaTabela);
        passo_ = c.linhaDaTabela;
        gerador_.seed(kSemente);
        recomeca();
        const QList<qint64> titulos = titulos_;
        Estacao ea, eb;
        ea.carregaGrade();
        b.executa([&eb] { eb.carregaGrade(); });
        const std::map<qint64, qint64> antes = somas();
        for (size_t i = 0; i < c.passos.size() && !HasFatalFailure(); ++i) {
            const Passo& p = c.passos[i];
            SCOPED_TRACE(QStringLiteral("passo %1, %2").arg(i + 1).arg(QString::fromUtf8(p.acao)).toStdString());
            const Acao* acao = porNome.at(QString::fromUtf8(p.acao));
            const qint64 alvo = acao->alvo == Alvo::Titulo ? titulos.at(p.alvo) : p.alvo;
            contasForcadas_.assign(p.contas.begin(), p.contas.end());
            moraForcada_ = p.mora ? std::optional<Moeda>(reais(*p.mora)) : std::nullopt;
            linhaForcada_ = p.linha;
            const std::map<qint64, EstadoTitulo> estado = titulosAgora();
            const bool naOutra = i % 2 == 1;
            const bool feita = naOutra ? b.executa([&] { return acao->roda(*this, eb, alvo); }) : acao->roda(*this, ea, alvo);
            EXPECT_EQ(feita, p.grava);
            EXPECT_TRUE(contasForcadas_.empty()) << "escolhas não usadas";
            registraPasso(estado);
            confereTudo(b, QString::fromUtf8(c.linhaDaTabela));
        }
        const std::map<qint64, qint64> depois = somas();
        for (const auto& [conta, movimento] : c.movimento) {
            const auto a = antes.find(conta), d = depois.find(conta);
            EXPECT_EQ((d != depois.end() ? d->second : 0) - (a != antes.end() ? a->second : 0),
                      reais(movimento).dezmilesimos)
                << "conta " << conta;
        }
        b.executa([&eb] { eb.janelas.clear(); });
    }
    soOAlvo_ = false;
    moraForcada_.reset();
    linhaForcada_ = nullptr;
}

}  // namespace
