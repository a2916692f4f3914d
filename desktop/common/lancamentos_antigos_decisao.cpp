// The undo's decision on a title settled before the mark, a function of its facts alone: the
// facts, link or question, the parts, the draws as a matching, and what is to be booked.
// Each step a function; each end names its reason (MotivoBaixaAntiga).
#include "lancamentos_antigos_interno.h"
#include "partes_retorno.h"
#include "formatos.h"
#include "prompter.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <variant>

namespace quelvar {

using namespace antigos_interno;

namespace {

// Whether the draws `novas` fit beside every draw on the totals the facts locked: some
// attribution of the draws the program chose keeps each total within what it posted (a cent
// of slack), the fixed ones where they are.
// What a file's own standing rows will draw is left to them.
bool cabem(const FatosBaixaAntiga& f, const QList<TiradaMovel>& novas) {
    if (f.reservas.isEmpty()) return CabemAsTiradas(f.folga, f.moveis, novas);
    QMap<qint64, qint64> folga = f.folga;
    for (auto i = f.reservas.cbegin(); i != f.reservas.cend(); ++i)
        if (const auto k = folga.find(i.key()); k != folga.end()) *k = std::max<qint64>(*k - i.value(), 0);
    return CabemAsTiradas(folga, f.moveis, novas);
}
// A part drawn on one total, or on any of `totais`.
TiradaMovel tiradaDe(Moeda parte, const QList<qint64>& totais) {
    return TiradaMovel{0, (parte < Moeda{} ? -parte : parte).dezmilesimos, totais};
}
// What one more draw over `totais` could still take, the slack left out (none below zero).
Moeda aindaCabe(const FatosBaixaAntiga& f, const QList<qint64>& totais) {
    return Moeda{std::max<qint64>(QuantoCabe(f.folga, f.moveis, totais) - kUmCentavo * totais.size(), 0)};
}
}  // namespace

}  // namespace quelvar

namespace quelvar::antigos_interno {

// Whether an asked row's late interest (or discount) `parte` was posted, from the files it
// could belong to (`arquivos`, each by its `arquivo`). A file that wrote a total of that kind
// wrote every row's part in it, so the part was posted where every such file wrote one that
// can hold it beside the shares its linked rows prove (`outros`), and not where none did.
// Between the two, only a file whose total the other rows that could be its
// (`candidatos`) cannot make up without it says the row is there.
ParteDoPerguntado parteDoPerguntado(const QList<TotalDoRetorno>& arquivos,
                                    const QMap<qint64, std::optional<Moeda>>& outros,
                                    const QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos>& candidatos, int h,
                                    Moeda parte) {
    QMap<qint64, const TotalDoRetorno*> totalDe;  // per file, its total of that kind
    for (const TotalDoRetorno& t : arquivos)
        if (t.historico == h)
            totalDe.insert(t.arquivo, &t);
        else if (!totalDe.contains(t.arquivo))
            totalDe.insert(t.arquivo, nullptr);
    // A linked row's share not known: that total may hold the part or not.
    qsizetype naoCabem = 0, exigem = 0, desconhecidos = 0;
    for (auto i = totalDe.cbegin(); i != totalDe.cend(); ++i) {
        const TotalDoRetorno* t = i.value();
        const std::optional<Moeda> deles = t ? outros.value(t->caixa_id, Moeda{}) : std::nullopt;
        if (!t || absoluto(t->valor) - deles.value_or(Moeda{}) + Moeda{kUmCentavo} < parte) {
            ++naoCabem;
            continue;
        }
        if (!deles) {
            ++desconhecidos;
            continue;
        }
        const auto c = candidatos.find(i.key());
        const std::optional<QList<qint64>> seus =
            c == candidatos.end() ? std::nullopt : (h == kHistoricoMora ? c->mora : c->desconto);
        if (!seus) continue;
        // The others cannot make the rest up, and with the part they can.
        const qint64 resto = (absoluto(t->valor) - *deles).dezmilesimos;
        QList<qint64> comEla = *seus;
        comEla.append(parte.dezmilesimos);
        if (!AlgumasSomam(*seus, resto) && AlgumasSomam(comEla, resto)) ++exigem;
    }
    if (naoCabem == totalDe.size()) return ParteDoPerguntado::NaoLancada;
    if (naoCabem == 0 && desconhecidos == 0) return ParteDoPerguntado::Lancada;
    return exigem == 1 ? ParteDoPerguntado::Lancada : ParteDoPerguntado::Incerta;
}
}  // namespace quelvar::antigos_interno

namespace quelvar {

namespace {
// How a question that asks for a file ends.
const QString kDigiteOArquivo =
    QStringLiteral("Digite o número do arquivo em que o título foi pago, ou deixe em branco se não foi em nenhum deles "
                   "(nada será gravado).");
}  // namespace

const QString kNumeroDeNenhumArquivo =
    QStringLiteral("O número digitado não é o de nenhum dos arquivos listados.");

QString EscolhaDeArquivo(const QString& pergunta, const QString& numero) {
    // Answered after a number that was no file's: the question itself is what was asked.
    const QString aviso = kNumeroDeNenhumArquivo + u'\n';
    return (pergunta.startsWith(aviso) ? pergunta.mid(aviso.size()) : pergunta) + u'\n' + numero.trimmed();
}

std::optional<qsizetype> ArquivoDigitado(const QString& numero, qsizetype arquivos) {
    bool ok = false;
    const qlonglong n = numero.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > arquivos) return std::nullopt;
    return static_cast<qsizetype>(n - 1);
}

bool PerguntaDeArquivo(const QString& pergunta) { return pergunta.endsWith(kDigiteOArquivo); }

BaixaAntiga DecideBaixaAntigaRespondida(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, const QString& confirmado) {
    BaixaAntiga b = DecideBaixaAntiga(f, acao);
    if (b.fim != FimBaixaAntiga::Pergunta || b.arquivos.isEmpty() || !confirmado.startsWith(b.mensagem + u'\n'))
        return b;
    const std::optional<qsizetype> i = ArquivoDigitado(confirmado.mid(b.mensagem.size() + 1), b.arquivos.size());
    if (!i) {
        b.mensagem = kNumeroDeNenhumArquivo + u'\n' + b.mensagem;
        return b;
    }
    return DecideBaixaAntiga(f, acao, b.arquivos[*i]);
}

bool BaixaAntigaConfirmada(const BaixaAntiga& b, const QString& confirmado) {
    return b.fim == FimBaixaAntiga::Clara ||
           (b.fim == FimBaixaAntiga::Pergunta && b.arquivos.isEmpty() && confirmado == b.mensagem);
}

std::optional<QString> RespondePerguntaAntiga(const QString& pergunta) {
    if (!PerguntaDeArquivo(pergunta)) {
        if (Pergunta(pergunta, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção!")) != Resposta::Yes)
            return std::nullopt;
        return pergunta;
    }
    const std::optional<QString> numero = prompter().entrada(pergunta, QStringLiteral("Atenção!"));
    if (!numero || numero->trimmed().isEmpty()) return std::nullopt;
    return EscolhaDeArquivo(pergunta, *numero);
}

namespace {

// What every step of the decision reads: the facts, the action, and the texts its refusals
// share.
struct Decisao {
    const FatosBaixaAntiga& f;
    const RegistroBaixaAntiga& r;
    bool estorno;
    QString desfecho;
    Moeda moraDoRegistro;

    Decisao(const FatosBaixaAntiga& fatos, AcaoBaixaAntiga acao)
        : f(fatos), r(fatos.registro), estorno(acao == AcaoBaixaAntiga::Estornar),
          desfecho(estorno ? QStringLiteral("nada foi gravado") : QStringLiteral("a mora não foi gravada")),
          moraDoRegistro(r.moraViva ? Moeda{} : r.mora) {}

    QString conta(qint64 id) const { return nomeDaConta(f.nomesDasContas, id); }
    // "No título: valor R$ ...", as the row says.
    QString doRegistro() const { return partes(r.valor, moraDoRegistro, r.desconto); }
    // How the texts of the bank return start.
    QString pagoPeloRetorno() const {
        return QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em ") +
               r.baixa.toString(QStringLiteral("dd/MM/yyyy"));
    }
    static BaixaAntiga recusa(MotivoBaixaAntiga motivo, const QString& mensagem) {
        BaixaAntiga b;
        b.fim = FimBaixaAntiga::Recusada;
        b.motivo = motivo;
        b.mensagem = mensagem;
        return b;
    }
    static BaixaAntiga termina(BaixaAntiga b, FimBaixaAntiga fim, MotivoBaixaAntiga motivo) {
        b.fim = fim;
        b.motivo = motivo;
        return b;
    }
    QString lancado() const {
        return QStringLiteral(". Lançado por conta: ") + porConta(f.linhas, f.nomesDasContas) + u'.';
    }
    QString naoDizem() const {
        return QStringLiteral("Este título foi baixado antes da atualização do sistema e os seus lançamentos não dizem ") +
               (estorno ? QStringLiteral("o que estornar: ") : QStringLiteral("em que conta a baixa está: ")) + desfecho +
               lancado();
    }
    // A return total (`qual`) of the bank return reversed or ambiguous in the cash book. The
    // return's totals stand in whatever account its window chose, on a date of their own:
    // both are given as they are.
    BaixaAntiga recusaRetorno(MotivoBaixaAntiga motivo, const QString& qual,
                              const QList<ResumoAntigoEstornado>& totais) const {
        const bool todosIncertos =
            std::all_of(totais.begin(), totais.end(), [](const ResumoAntigoEstornado& e) { return e.ambiguo; });
        return recusa(
            motivo,
            pagoPeloRetorno() + QStringLiteral(", e ") + qual + u' ' +
                (todosIncertos
                     ? QStringLiteral("tem no livro caixa um estorno que não se pode ligar com certeza a um só lançamento: ")
                     : QStringLiteral("foi estornado no livro caixa: ")) +
                desfecho + QStringLiteral(". No título: ") + doRegistro() + QStringLiteral("; no livro caixa: ") +
                descreveResumos(totais, f.nomesDasContas) + u'.');
    }
    // An undo that would take more from an older return total than it posted.
    QString maisQueOLancado(const QString& quais, qint64 contaDoArquivo) const {
        return pagoPeloRetorno() + QStringLiteral(", e nenhum arquivo devolve mais do que lançou: ") + quais +
               QStringLiteral(": ") + desfecho + QStringLiteral(". No título: ") + doRegistro() +
               QStringLiteral(". Confira no extrato da ") + conta(contaDoArquivo) +
               QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta.");
    }
    // The value comes from the row: a total that could have held it, reversed in the cash
    // book or ambiguous there, may already have booked it back.
    BaixaAntiga resumoEstornado() const {
        if (r.origem == OrigemBaixaAntiga::RetornoBanco && f.doProgramaAntigo)
            return recusaRetorno(MotivoBaixaAntiga::TotalSemTituloEstornado,
                                 QStringLiteral("um total de retorno que o podia conter, lançado sem nomear título,"),
                                 f.resumos);
        return recusa(MotivoBaixaAntiga::TotalSemTituloEstornado,
                      QStringLiteral("Este título foi baixado antes da atualização do sistema por um lançamento que não "
                                     "o nomeia, e um lançamento assim da sua conta na data da baixa foi estornado no "
                                     "livro caixa: ") +
                          desfecho + QStringLiteral(". No título: ") + doRegistro() + QStringLiteral("; no livro caixa: ") +
                          descreveResumos(f.resumos, f.nomesDasContas) + u'.');
    }
};

// The facts first: a line of the title's reversed in the cash book, or whose reversal the
// upgrade could not pair, may already have booked it back.
std::optional<BaixaAntiga> linhaEstornada(const Decisao& d) {
    if (d.f.linhas.ambigua)
        return d.recusa(MotivoBaixaAntiga::LinhaAmbigua,
                        QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, tem no livro "
                                       "caixa um estorno que não se pode ligar com certeza a um só lançamento: ") +
                            d.desfecho + d.lancado());
    if (d.f.linhas.estornadaNoCaixa)
        return d.recusa(MotivoBaixaAntiga::LinhaEstornada,
                        QStringLiteral("Um lançamento deste título, anterior à atualização do sistema, já foi estornado "
                                       "no livro caixa: ") +
                            d.desfecho + d.lancado());
    return std::nullopt;
}

// Lines that name the title say what its settlement posted, where one account holds it:
// booked back as they stand. None where no line names it.
std::optional<BaixaAntiga> pelasLinhas(const Decisao& d) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const LinhasAntigas& linhas = f.linhas;
    // The older returned cheque's line stands among them with a settlement's sign: what they
    // hold there is no settlement.
    if (linhas.chequeNoCaixaGeral) return d.recusa(MotivoBaixaAntiga::ChequeNoCaixaGeral, d.naoDizem());
    QList<const LinhasAntigas::Conta*> comSaldo;
    for (const LinhasAntigas::Conta& c : linhas.contas)
        if (!c.vazia()) comSaldo << &c;
    // Lines that hold nothing but name the title (a settlement and a reversal) do not say
    // which settlement stands.
    if (comSaldo.size() > 1) return d.recusa(MotivoBaixaAntiga::LinhasEmVariasContas, d.naoDizem());
    if (comSaldo.isEmpty() && !linhas.contas.isEmpty()) return d.recusa(MotivoBaixaAntiga::LinhasSemSaldo, d.naoDizem());
    if (comSaldo.isEmpty()) return std::nullopt;
    const LinhasAntigas::Conta& c = *comSaldo[0];
    BaixaAntiga b;
    // The settlement by hand (or the repurchase) whose total of the value named no title:
    // only its discount pair and its late interest did, in the row's account, the one it
    // settled into.
    const Moeda descontoNaConta = ComSinalDaConta(c.desconto, c.conta_id);
    const Moeda moraNaConta = ComSinalDaConta(c.mora, c.conta_id);
    const bool semLinhaDoValor = f.doProgramaAntigo && r.origem != OrigemBaixaAntiga::RetornoBanco &&
                                 c.conta_id != 0 && c.conta_id == r.conta_id && c.valor == Moeda{} &&
                                 !(Moeda{} < descontoNaConta) && !(moraNaConta < Moeda{}) &&
                                 (descontoNaConta < Moeda{} || Moeda{} < moraNaConta);
    if (semLinhaDoValor) {
        if (!f.resumos.isEmpty()) return d.resumoEstornado();
        b.conta_id = c.conta_id;
        for (const auto& [h, v] : {std::pair{kHistoricoBaixa, ComSinalDaConta(r.valor, c.conta_id)},
                                   std::pair{kHistoricoMora, c.mora}, std::pair{kHistoricoDesconto, c.desconto}})
            if (v != Moeda{}) b.partes.append({h, v});
        return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ValorDoRegistroComAsLinhas);
    }
    // What the settlement posts, as it moves the account: the row's value and late
    // interest in, and its discount out where the lines hold one.
    const Moeda lancadoNaConta = ComSinalDaConta(c.soma(), c.conta_id);
    const Moeda esperado = r.valor + d.moraDoRegistro - (c.desconto != Moeda{} ? r.desconto : Moeda{});
    if (c.conta_id == 0 || !(Moeda{} < lancadoNaConta) || kUmCentavo < absoluto(lancadoNaConta - esperado).dezmilesimos)
        return d.recusa(MotivoBaixaAntiga::LinhasNaoSomamABaixa, d.naoDizem());
    b.conta_id = c.conta_id;
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, c.valor}, std::pair{kHistoricoMora, c.mora},
                               std::pair{kHistoricoDesconto, c.desconto}})
        if (v != Moeda{}) b.partes.append({h, v});
    return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::LinhasDoTitulo);
}

// No line names the title (the older programs' totals named none): the row is all there
// is. Where it is to be booked back, as the link or the question leaves it.
struct Proposta {
    // On a database created under these rules every settlement wrote its lines: a row
    // without them has no older program to doubt.
    OrigemBaixaAntiga origem = OrigemBaixaAntiga::Comum;
    // The account the question proposes: the row's, or for a bank return row left unlinked,
    // the one account its files went into.
    qint64 conta = 0;
    bool dosArquivos = false;  // a bank return row the upgrade read in the log
    // The account the remittance sent it from, the title's second witness.
    qint64 contaDaRemessa = 0;
    // The file the user picked, where its files went into several accounts.
    std::optional<QList<TotalDoRetorno>> daConta;
    bool escolhido = false;
};
Proposta propostaDoRegistro(const Decisao& d) {
    Proposta p;
    p.origem = d.f.doProgramaAntigo ? d.r.origem : OrigemBaixaAntiga::Comum;
    p.conta = d.r.conta_id;
    p.dosArquivos = p.origem == OrigemBaixaAntiga::RetornoBanco && d.f.retorno.has_value();
    p.contaDaRemessa = d.f.contaDepoisDaBaixa ? 0 : d.r.conta_id;
    return p;
}

// Linked: the older bank return's own totals say where its file posted the money, or it is
// refused when the cash book reversed one of them, when that file would give back more than
// it posted, or when its share of them is not proven. None where they cannot hold it.
std::optional<BaixaAntiga> pelaLigacao(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const auto totais = totaisDoTitulo(f.retorno, r);
    if (!totais) return std::nullopt;
    QList<ResumoAntigoEstornado> estornados;
    for (const TotalDoRetorno& t : *totais)
        if (t.estornado == kEstornadoNoCaixa || t.estornado == kEstornadoAmbiguo) estornados << comoResumo(t);
    if (!estornados.isEmpty())
        return d.recusaRetorno(MotivoBaixaAntiga::TotalDoArquivoEstornado, QStringLiteral("o total que o seu arquivo lançou"),
                               estornados);
    // Booked back as the file posted it, unsigned into whatever account it chose: of
    // its late interest and discount, only what the file's totals hold.
    const auto temTotal = [&](int h) {
        return std::any_of(totais->begin(), totais->end(), [h](const TotalDoRetorno& t) { return t.historico == h; });
    };
    BaixaAntiga b;
    b.conta_id = totais->first().conta_id;
    // Of those, its share as the link proved it, whatever its row says now. A share no
    // row proves is booked for no one, asked or not: the undo is refused, naming the
    // total and the titles whose part is not known.
    const TotaisDoRetorno& ligado = *f.retorno;
    QList<const TotalDoRetorno*> naoProvados;
    const auto parte = [&](int h, int provada, Moeda doArquivo) {
        if (!temTotal(h)) return Moeda{};
        if (ligado.partes & provada) return doArquivo;
        for (const TotalDoRetorno& t : *totais)
            if (t.historico == h) naoProvados << &t;
        return Moeda{};
    };
    const Moeda mora = parte(kHistoricoMora, kMoraProvada, ligado.moraParte);
    const Moeda desconto = parte(kHistoricoDesconto, kDescontoProvado, ligado.descontoParte);
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, r.valor}, std::pair{kHistoricoMora, mora},
                               std::pair{kHistoricoDesconto, -desconto}})
        if (v != Moeda{}) {
            const auto t =
                std::find_if(totais->begin(), totais->end(), [h](const TotalDoRetorno& x) { return x.historico == h; });
            b.partes.append({h, v, t == totais->end() ? 0 : t->caixa_id});
        }
    if (!naoProvados.isEmpty() && d.estorno) {
        QStringList quais;
        for (const TotalDoRetorno* t : naoProvados)
            quais << QStringLiteral("no total de ") +
                         (t->historico == kHistoricoMora ? QStringLiteral("mora") : QStringLiteral("desconto")) +
                         QStringLiteral(" que o seu arquivo lançou (lançamento %1 de %2 na ")
                             .arg(t->caixa_id)
                             .arg(t->data.toString(QStringLiteral("dd/MM/yyyy"))) +
                         d.conta(t->conta_id) + QStringLiteral(", ") + MostraMoeda(absoluto(t->valor)) + u')';
        const qsizetype n = f.partesDesconhecidas.size();
        return d.recusa(
            MotivoBaixaAntiga::ParteNaoProvada,
            d.pagoPeloRetorno() + QStringLiteral(", e a sua parte ") + quais.join(QStringLiteral(" e ")) +
                QStringLiteral(" não se pode provar: ") +
                (n == 0 ? QStringLiteral("as partes que os títulos desse arquivo dizem hoje não o somam")
                        : (n == 1 ? QStringLiteral("esse total também tem a parte do título ")
                                  : QStringLiteral("esse total também tem as partes dos títulos ")) +
                              f.partesDesconhecidas.join(QStringLiteral(", ")) +
                              (n == 1 ? QStringLiteral(", reaberto ou com mora recebida depois da baixa, e ela não se sabe")
                                      : QStringLiteral(", reabertos ou com mora recebida depois da baixa, e elas não se "
                                                       "sabem"))) +
                QStringLiteral(": ") + d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() +
                QStringLiteral(". Confira no extrato da ") + d.conta(b.conta_id) +
                QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta."));
    }
    // No file gives back more than it posted, whatever the link says.
    if (d.estorno) {
        QStringList alem;
        QList<TiradaMovel> novas;
        for (const ParteAntiga& pa : b.partes)
            if (pa.total != 0) novas << tiradaDe(pa.lancado, {pa.total});
        const bool todas = cabem(f, novas);
        for (const ParteAntiga& pa : b.partes)
            for (const TotalDoRetorno& t : *totais)
                if (!todas && t.caixa_id == pa.total && !cabem(f, {tiradaDe(pa.lancado, {pa.total})}))
                    alem << descreveDevolvido(t, f.devolvidos, f.nomesDasContas) +
                                QStringLiteral(", e este título devolveria mais ") + MostraMoeda(absoluto(pa.lancado));
        if (!alem.isEmpty())
            return d.recusa(MotivoBaixaAntiga::ArquivoJaDevolveu,
                            d.maisQueOLancado(alem.join(QStringLiteral("; ")), b.conta_id));
    }
    // The title's own account is a second witness: the remittance sent it from the
    // account its row names, and a file went, in ordinary use, into the account its
    // titles were sent from. Where the two differ only the link says where the money
    // went: asked, naming the file and both accounts.
    if (p.contaDaRemessa == 0 || p.contaDaRemessa == b.conta_id)
        return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::Ligado);
    b.mensagem =
        QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, e o "
                       "seu registro do retorno está ligado ao seu arquivo: ") +
        listaArquivos(*totais, f.nomesDasContas) + QStringLiteral(". Mas o título é da ") + d.conta(r.conta_id) +
        QStringLiteral(", pela qual a remessa o enviou, e esse arquivo lançou o total na ") + d.conta(b.conta_id) +
        QStringLiteral(": só a ligação diz em que conta a baixa entrou. ") +
        (d.estorno ? QStringLiteral("Estornar da ") + d.conta(b.conta_id) +
                         QStringLiteral(", a conta em que esse arquivo lançou o total: ") +
                         partes(r.valor, mora, desconto) + u'?'
                   : QStringLiteral("Lançar a mora na ") + d.conta(b.conta_id) +
                         QStringLiteral(", a conta em que esse arquivo lançou o total?"));
    return Decisao::termina(b, FimBaixaAntiga::Pergunta, MotivoBaixaAntiga::LigadoContaDaRemessaOutra);
}

// The several-accounts question: every file its row could be, in every account, each with
// what it still holds of the kinds the title has; answered by a file's number, or none.
BaixaAntiga perguntaDeVariasContas(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    BaixaAntiga b;
    QStringList itens;
    for (const TotalDoRetorno& t : f.arquivos) {
        if (t.historico != kHistoricoBaixa) continue;
        b.arquivos << t.arquivo;
        // Each of its totals of the kinds the title has, with what it still holds.
        // What a pick of it could still take, the draws the program chose moved where
        // they can; an over-drawn total has nothing left.
        const auto ainda = [&](const TotalDoRetorno& o) {
            const Moeda resta = aindaCabe(f, {o.caixa_id});
            if (resta == Moeda{} && f.devolvidos.contains(o.caixa_id))
                return QStringLiteral(" (lançamento %1), sem nada mais para devolver: já devolveu ").arg(o.caixa_id) +
                       MostraMoeda(f.devolvidos.value(o.caixa_id).valor);
            return QStringLiteral(" (lançamento %1), ainda com ").arg(o.caixa_id) + MostraMoeda(resta) +
                   QStringLiteral(" para devolver");
        };
        QString item = QStringLiteral("%1. o de ").arg(b.arquivos.size()) + t.data.toString(QStringLiteral("dd/MM/yyyy")) +
                       QStringLiteral(" na ") + d.conta(t.conta_id) + QStringLiteral(", total ") + MostraMoeda(t.valor) +
                       ainda(t);
        for (const TotalDoRetorno& o : f.arquivos)
            if (o.arquivo == t.arquivo && o.historico != kHistoricoBaixa && parteDoRetorno(r, o.historico) != Moeda{})
                item += QStringLiteral("; ") + nomeDaParte(o.historico) + u' ' + MostraMoeda(absoluto(o.valor)) + ainda(o);
        itens << item;
    }
    b.mensagem =
        d.pagoPeloRetorno() +
        QStringLiteral(", e o seu registro do retorno podia ser de qualquer destes arquivos, lançados em contas "
                       "diferentes:\n") +
        itens.join(u'\n') + QStringLiteral("\nNo título: ") + d.doRegistro() + QStringLiteral(". ") +
        (p.contaDaRemessa != 0 ? QStringLiteral("O título é da ") + d.conta(r.conta_id) +
                                     QStringLiteral(", a conta pela qual a remessa o enviou: ela não diz em que conta o "
                                                    "dinheiro entrou. ")
                               : QString()) +
        QStringLiteral("Confira no extrato do banco em que conta e em que arquivo o título foi pago. ") +
        (d.estorno ? QStringLiteral("O estorno sai da conta do arquivo escolhido, com a mora e o desconto só como esse "
                                    "arquivo os lançou. ")
                   : QStringLiteral("A mora é lançada na conta do arquivo escolhido. ")) +
        kDigiteOArquivo;
    return Decisao::termina(b, FimBaixaAntiga::Pergunta, MotivoBaixaAntiga::QualArquivo);
}

// Not linked: the files its row could be. A total of any of them reversed may already have
// booked it back; only an account one of them went into can hold the money; where they
// went into several, the user picks one (`arquivo`), or none. Sets the account (and the
// file picked) where it goes on.
std::optional<BaixaAntiga> pelosArquivos(const Decisao& d, Proposta& p, qint64 arquivo) {
    const FatosBaixaAntiga& f = d.f;
    QList<ResumoAntigoEstornado> estornados;
    for (const QList<TotalDoRetorno>* l : {&f.arquivos, &f.semLugar})
        for (const TotalDoRetorno& t : *l)
            if (t.estornado == kEstornadoNoCaixa || t.estornado == kEstornadoAmbiguo) estornados << comoResumo(t);
    if (!estornados.isEmpty())
        return d.recusaRetorno(MotivoBaixaAntiga::TotalDeArquivoPossivelEstornado,
                               QStringLiteral("o total de um arquivo a que o seu registro do retorno podia pertencer"),
                               estornados);
    if (!f.retorno) return std::nullopt;
    QList<qint64> contas;
    for (const TotalDoRetorno& t : f.arquivos)
        if (!contas.contains(t.conta_id)) contas << t.conta_id;
    // Every file near it is the rows' that are its own: its application may have stopped
    // before its totals.
    if (contas.isEmpty() && !f.semLugar.isEmpty())
        return d.recusa(MotivoBaixaAntiga::SemLugarNosArquivos,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno ficou perto destes arquivos: ") +
                            listaArquivos(f.semLugar, f.nomesDasContas) +
                            QStringLiteral(". Nenhum deles pode conter o título: cada um foi lançado antes de o título "
                                           "ser reaberto pela última vez, ou o seu total já se soma com os títulos que "
                                           "são dele, sem lugar para este (a sua aplicação do retorno pode ter parado "
                                           "antes de lançar os totais): ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    if (contas.isEmpty())
        return d.recusa(MotivoBaixaAntiga::NenhumArquivo,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e nenhum total de retorno lançado perto do seu registro o pode conter (o "
                                           "seu arquivo pode ter parado antes de lançar): ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    // Files of several accounts: the account its row names is only the one the
    // remittance sent it from. Where nothing else refuses it, the user picks one of
    // them, every one listed, or none; the title is then that file's alone.
    if (contas.size() > 1 && arquivo != 0 &&
        std::any_of(f.arquivos.begin(), f.arquivos.end(), [&](const TotalDoRetorno& t) { return t.arquivo == arquivo; })) {
        p.daConta.emplace();
        for (const TotalDoRetorno& t : f.arquivos)
            if (t.arquivo == arquivo) p.daConta->append(t);
        contas = {p.daConta->first().conta_id};
        p.escolhido = true;
    }
    qsizetype nArquivos = 0;
    for (const TotalDoRetorno& t : f.arquivos) nArquivos += t.historico == kHistoricoBaixa;
    if (contas.size() > 1 && f.retorno->ligacao != LigacaoRetorno::SemTotais && f.resumos.isEmpty() &&
        nArquivos <= kArquivosNaPergunta)
        return perguntaDeVariasContas(d, p);
    // The title's own file may well stand: only which of those accounts holds it is
    // not known, and the bank's statement says it.
    if (contas.size() > 1)
        return d.recusa(MotivoBaixaAntiga::ArquivosDeVariasContas,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno podia ser de arquivos lançados em contas "
                                           "diferentes: ") +
                            listaArquivos(f.arquivos, f.nomesDasContas) + QStringLiteral(": ") + d.desfecho +
                            QStringLiteral(". No título: ") + d.doRegistro() +
                            QStringLiteral(". O arquivo do título pode estar de pé, mas nada diz em qual dessas contas "
                                           "ele entrou: confira no extrato do banco em que conta o título foi pago e, "
                                           "para desfazer a baixa, lance o estorno no livro caixa dessa conta."));
    if (f.retorno->ligacao == LigacaoRetorno::SemTotais)
        return d.recusa(MotivoBaixaAntiga::EntreRegistrosSemTotais,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno está entre registros que nenhum arquivo "
                                           "lançou: podia ser de uma aplicação do retorno que parou antes de lançar os "
                                           "totais, ou de qualquer destes arquivos: ") +
                            listaArquivos(f.arquivos, f.nomesDasContas) + QStringLiteral(": ") + d.desfecho +
                            QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    p.conta = contas.first();
    return std::nullopt;
}

// The account proposed must be a real one, no total naming no title that could hold the
// settlement reversed, and a bank return's row still in the log.
std::optional<BaixaAntiga> contaDaProposta(const Decisao& d, const Proposta& p) {
    const QString como = p.origem == OrigemBaixaAntiga::RetornoBanco ? QStringLiteral(" pelo retorno do banco")
                         : p.origem == OrigemBaixaAntiga::Recompra   ? QStringLiteral(" por recompra")
                                                                     : QString();
    if (p.conta == 0)
        return d.recusa(MotivoBaixaAntiga::SemConta,
                        QStringLiteral("Este título foi baixado") + como +
                            QStringLiteral(" antes da atualização do sistema e não diz em que conta a baixa entrou: ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    if (!d.f.resumos.isEmpty()) return d.resumoEstornado();
    // Settled by the return, its row gone from the log: no file says where its money went,
    // nor whether its application posted at all.
    if (p.origem == OrigemBaixaAntiga::RetornoBanco && !d.f.retorno)
        return d.recusa(MotivoBaixaAntiga::SemRegistroDoRetorno,
                        d.pagoPeloRetorno() +
                            QStringLiteral(", e o seu registro do retorno não está mais no registro do programa do "
                                           "banco: nenhum arquivo diz em que conta a baixa entrou, nem se a sua "
                                           "aplicação lançou os totais: ") +
                            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + u'.');
    return std::nullopt;
}

// The parts of the row to book back. A row of the return asked about: of its late interest
// and discount, only what a total of some file it could belong to can hold beside the shares
// that file's other rows prove (an application stopped between its totals wrote none of the
// rest); none where no total can. A part some of those files can hold and others cannot is
// refused on an undo: booked or left out, either may leave the account wrong by it.
struct PartesDoRegistro {
    Moeda mora, desconto;
    QString deixadas;  // the parts left out, said in the question
};
std::variant<PartesDoRegistro, BaixaAntiga> partesDoRegistro(const Decisao& d, const Proposta& p) {
    const FatosBaixaAntiga& f = d.f;
    const RegistroBaixaAntiga& r = d.r;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    const auto algumArquivoLancou = [&](int h) {
        return !p.dosArquivos || std::any_of(propostos.begin(), propostos.end(),
                                             [h](const TotalDoRetorno& t) { return t.historico == h; });
    };
    PartesDoRegistro pr;
    QStringList incertas;  // parts some of those files can hold and others cannot
    const auto deixada = [&](int h, Moeda parte) {
        if (parte == Moeda{} || !p.dosArquivos) return parte;
        const ParteDoPerguntado c = parteDoPerguntado(propostos, f.partesDosOutros, f.candidatos, h, parte);
        if (c == ParteDoPerguntado::Lancada || (c == ParteDoPerguntado::Incerta && !d.estorno)) return parte;
        const bool mora = h == kHistoricoMora;
        const QString nome = mora ? QStringLiteral("mora") : QStringLiteral("desconto");
        const QString aParte = (mora ? QStringLiteral("a mora de ") : QStringLiteral("o desconto de ")) +
                               MostraMoeda(parte) + QStringLiteral(" do título");
        if (c == ParteDoPerguntado::Incerta) {
            incertas << aParte;
            return Moeda{};
        }
        const QString naoVolta = mora ? QStringLiteral("não é estornada. ") : QStringLiteral("não é estornado. ");
        pr.deixadas += algumArquivoLancou(h)
                           ? QStringLiteral("Nenhum total de ") + nome + QStringLiteral(" desses arquivos pode conter ") +
                                 aParte + QStringLiteral(" além das partes que os outros títulos do arquivo provam: ") +
                                 (mora ? QStringLiteral("ela ") : QStringLiteral("ele ")) + naoVolta
                           : QStringLiteral("Nenhum desses arquivos lançou total de ") + nome + QStringLiteral(": ") +
                                 aParte + u' ' + naoVolta;
        return Moeda{};
    };
    pr.mora = deixada(kHistoricoMora, d.moraDoRegistro);
    // The older settlement by hand posted a discount only as a pair naming the title: with
    // no such line the discount was declined, and nothing of it is booked back.
    pr.desconto = deixada(kHistoricoDesconto,
                          f.doProgramaAntigo && r.origem == OrigemBaixaAntiga::Comum ? Moeda{} : r.desconto);
    if (incertas.isEmpty()) return pr;
    return d.recusa(
        MotivoBaixaAntiga::ParteIncerta,
        d.pagoPeloRetorno() +
            // Linked, its own file's total holds other titles' shares that are not known.
            (f.retorno->ligacao == LigacaoRetorno::Ligada
                 ? QStringLiteral(", e o seu registro do retorno está ligado ao seu arquivo: ") +
                       listaArquivos(propostos, f.nomesDasContas) + QStringLiteral(". O total desse arquivo pode conter ") +
                       incertas.join(QStringLiteral(" e ")) +
                       QStringLiteral(", mas as partes dos outros títulos nele não se sabem")
                 : QStringLiteral(", e o seu registro do retorno podia ser de qualquer destes arquivos: ") +
                       listaArquivos(propostos, f.nomesDasContas) +
                       QStringLiteral(". Só alguns deles lançaram um total que pode conter ") +
                       incertas.join(QStringLiteral(" e "))) +
            (incertas.size() == 1 ? QStringLiteral(", e nada diz se a baixa lançou essa parte: ")
                                  : QStringLiteral(", e nada diz se a baixa lançou essas partes: ")) +
            d.desfecho + QStringLiteral(". No título: ") + d.doRegistro() + QStringLiteral(". Confira no extrato da ") +
            d.conta(p.conta) +
            QStringLiteral(" quanto o arquivo recebeu deste título e lance o estorno à mão no caixa dessa conta."));
}

// The draws as a matching. A Yes draws on the files it names that wrote a total of each kind
// it books, any of them (a pick on that file alone): what the program chose may stand on
// any, and is refused only where no attribution of every such draw keeps each file within
// what it posted. Sets each part's totals; `juntos`, what those files still hold together
// where something was given back from them.
std::optional<BaixaAntiga> tiradasDosArquivos(const Decisao& d, const Proposta& p, const PartesDoRegistro& pr,
                                              BaixaAntiga& b, QString& juntos) {
    const FatosBaixaAntiga& f = d.f;
    if (!d.estorno || !p.dosArquivos) return std::nullopt;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    QList<qint64> ordem;
    for (const TotalDoRetorno& t : propostos)
        if (!ordem.contains(t.arquivo)) ordem << t.arquivo;
    std::sort(ordem.begin(), ordem.end());
    const auto totalDe = [&](qint64 arquivo, int h) -> const TotalDoRetorno* {
        for (const TotalDoRetorno& t : propostos)
            if (t.arquivo == arquivo && t.historico == h) return &t;
        return nullptr;
    };
    QList<qint64> comTodos;  // the files with a total of every kind it books
    for (const qint64 arquivo : ordem)
        if (std::all_of(b.partes.begin(), b.partes.end(),
                        [&](const ParteAntiga& pa) { return totalDe(arquivo, pa.historico) != nullptr; }))
            comTodos << arquivo;
    QList<TiradaMovel> novas;
    for (ParteAntiga& pa : b.partes) {
        pa.possiveis.clear();
        for (const qint64 arquivo : comTodos) pa.possiveis << totalDe(arquivo, pa.historico)->caixa_id;
        novas << tiradaDe(pa.lancado, pa.possiveis);
    }
    const auto juntas = [&] {
        QStringList r;
        for (const ParteAntiga& pa : b.partes) r << nomeDaParte(pa.historico) + u' ' + MostraMoeda(aindaCabe(f, pa.possiveis));
        return r.join(QStringLiteral(", "));
    };
    if (comTodos.isEmpty() || !cabem(f, novas)) {
        QStringList quais;
        for (const qint64 arquivo : ordem)
            for (const ParteAntiga& pa : b.partes)
                if (const TotalDoRetorno* t = totalDe(arquivo, pa.historico))
                    quais << descreveDevolvido(*t, f.devolvidos, f.nomesDasContas);
        // A pick: that file alone, and the bank's statement may show another.
        if (p.escolhido)
            return d.recusa(MotivoBaixaAntiga::EscolhidoJaDevolveu,
                            d.pagoPeloRetorno() +
                                QStringLiteral(", e o arquivo escolhido já devolveu o que lançou: não tem mais para "
                                               "devolver este título, e nenhum arquivo devolve mais do que lançou: ") +
                                quais.join(QStringLiteral("; ")) + QStringLiteral(": ") + d.desfecho +
                                QStringLiteral(". No título: ") + partes(d.r.valor, pr.mora, pr.desconto) +
                                QStringLiteral(". Se o extrato do banco mostrar que o título foi pago em outro dos "
                                               "arquivos da lista, escolha esse arquivo de novo."));
        return d.recusa(MotivoBaixaAntiga::NemJuntosCabem,
                        d.maisQueOLancado(QStringLiteral("nem juntos os arquivos a que o seu registro do retorno podia "
                                                         "pertencer têm ainda ") +
                                              partes(d.r.valor, pr.mora, pr.desconto) +
                                              QStringLiteral(" para devolver: têm ") + juntas() + QStringLiteral(" (") +
                                              quais.join(QStringLiteral("; ")) + u')',
                                          p.conta));
    }
    // One total it can be on: as fixed as a pick.
    for (ParteAntiga& pa : b.partes)
        if (pa.possiveis.size() == 1) pa.total = pa.possiveis.takeFirst();
    // Something already given back from them: the question says what they hold together.
    const bool algoDevolvido = std::any_of(b.partes.begin(), b.partes.end(), [&](const ParteAntiga& pa) {
        return std::any_of(pa.possiveis.begin(), pa.possiveis.end(), [&](qint64 t) { return f.devolvidos.contains(t); });
    });
    if (algoDevolvido && !p.escolhido)
        juntos = QStringLiteral("Juntos, esses arquivos têm ainda para devolver: ") + juntas() + QStringLiteral(". ");
    return std::nullopt;
}

// The older bank return and repurchase left the row's account as it was: the user says
// whether it holds the money.
BaixaAntiga perguntaDaConta(const Decisao& d, const Proposta& p, const PartesDoRegistro& pr, BaixaAntiga b,
                            const QString& juntos) {
    const FatosBaixaAntiga& f = d.f;
    const QList<TotalDoRetorno>& propostos = p.daConta ? *p.daConta : f.arquivos;
    const QString como = p.origem == OrigemBaixaAntiga::RetornoBanco ? QStringLiteral(" pelo retorno do banco")
                         : p.origem == OrigemBaixaAntiga::Recompra   ? QStringLiteral(" por recompra")
                                                                     : QString();
    qsizetype arquivos = 0;
    for (const TotalDoRetorno& t : propostos) arquivos += t.historico == kHistoricoBaixa;
    const QString deQuem = !p.dosArquivos   ? QStringLiteral(", a conta do título")
                           : arquivos == 1 ? QStringLiteral(", a conta em que esse arquivo lançou o total")
                                           : QStringLiteral(", a conta em que esses arquivos lançaram o total");
    b.mensagem = QStringLiteral("Este título foi baixado") + como +
                 QStringLiteral(" antes da atualização do sistema, e os lançamentos dessa baixa não dizem em que conta "
                                "ela entrou. ") +
                 descreveArquivos(f.arquivos, f.nomesDasContas, f.devolvidos) + juntos +
                 // Past the span of a file's payments, a reversed total of that account is
                 // not taken to hold it, but the user is told before saying Yes.
                 (d.estorno && !f.alemDoPrazo.isEmpty()
                      ? QStringLiteral("Atenção: no livro caixa, um total de retorno da ") + d.conta(p.conta) +
                            QStringLiteral(" lançado mais de %1 dias depois do pagamento, que podia conter esta baixa, "
                                           "já foi estornado: ")
                                .arg(kDiasRetornoSemLigacao) +
                            descreveResumos(f.alemDoPrazo, f.nomesDasContas) + QStringLiteral(". ")
                      : QString()) +
                 (d.estorno ? pr.deixadas + QStringLiteral("Estornar da ") + d.conta(p.conta) + deQuem +
                                  QStringLiteral(": ") + partes(d.r.valor, pr.mora, pr.desconto) + u'?'
                            : QStringLiteral("Lançar a mora na ") + d.conta(p.conta) + deQuem + u'?');
    return Decisao::termina(b, FimBaixaAntiga::Pergunta,
                            p.origem == OrigemBaixaAntiga::Recompra ? MotivoBaixaAntiga::PerguntaDaRecompra
                                                                    : MotivoBaixaAntiga::PerguntaDaConta);
}

BaixaAntiga decide(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, qint64 arquivo) {
    const Decisao d(f, acao);
    // The facts: the title's own lines, reversed, or saying what it posted.
    if (auto b = linhaEstornada(d)) return *b;
    if (auto b = pelasLinhas(d)) return *b;
    // Link or question: the row is all there is; a bank return's link says where its money
    // went, or the files it could be are asked about.
    Proposta p = propostaDoRegistro(d);
    if (p.origem == OrigemBaixaAntiga::RetornoBanco) {
        if (auto b = pelaLigacao(d, p)) return *b;
        if (auto b = pelosArquivos(d, p, arquivo)) return *b;
    }
    if (auto b = contaDaProposta(d, p)) return *b;
    // The parts: what of the row's late interest and discount to book back.
    auto partesOuRecusa = partesDoRegistro(d, p);
    if (auto* recusa = std::get_if<BaixaAntiga>(&partesOuRecusa)) return *recusa;
    const PartesDoRegistro& pr = std::get<PartesDoRegistro>(partesOuRecusa);
    BaixaAntiga b;
    b.conta_id = p.conta;
    // The return posted its totals unsigned into whatever account, account 1 too.
    for (const auto& [h, v] : {std::pair{kHistoricoBaixa, d.r.valor}, std::pair{kHistoricoMora, pr.mora},
                               std::pair{kHistoricoDesconto, -pr.desconto}})
        if (v != Moeda{})
            b.partes.append({h, p.origem == OrigemBaixaAntiga::RetornoBanco ? v : ComSinalDaConta(v, p.conta)});
    if (p.origem == OrigemBaixaAntiga::Comum) return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ValorDoRegistro);
    // The draws as a matching over the files it could be.
    QString juntos;
    if (auto recusa = tiradasDosArquivos(d, p, pr, b, juntos)) return *recusa;
    // The booking: a pick among files of several accounts was the question; else the user
    // says whether the account holds it.
    if (p.escolhido) return Decisao::termina(b, FimBaixaAntiga::Clara, MotivoBaixaAntiga::ArquivoEscolhido);
    return perguntaDaConta(d, p, pr, b, juntos);
}

}  // namespace

BaixaAntiga DecideBaixaAntiga(const FatosBaixaAntiga& f, AcaoBaixaAntiga acao, qint64 arquivo) {
    BaixaAntiga b = decide(f, acao, arquivo);
    // What it books draws on the totals locked with the facts: the booking stays among them.
    if (b.fim != FimBaixaAntiga::Recusada) b.travados = f.travados;
    return b;
}

}  // namespace quelvar
