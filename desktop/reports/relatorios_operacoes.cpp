/*
 * Turns grid cells and a loaded template into the HTML of the operations, portfolio position and
 * expense reports. The Texto functions append filled copies of the template's repeating section
 * between its head and its footer, then fill the placeholders of the whole text; the Imprime
 * functions load the template, write the result and open it. Where a report does arithmetic on its
 * cells, the first unreadable amount makes the text function return nothing, and no report is
 * written. The interior layout also needs sums from the database, which are read before its
 * template is loaded.
 */
#include "relatorios_operacoes.h"

#include "banco.h"
#include "busca_operacoes.h"
#include "datas.h"
#include "estado.h"
#include "prompter.h"
#include "relatorios.h"

#include <array>
#include <vector>

namespace quelvar {
namespace {

const QString kTituloMensagem = QStringLiteral("Relatório");
// The fixed heading of the list layouts that do not print the caller's own title.
const QString kTituloContabil = QStringLiteral("Relatório de Operações");
// The template's section carries this colour; pinta swaps it for white on alternate lines, so a
// template with another colour would show no striping.
const QString kCorImpar = QStringLiteral("#EBEBEB");
const QString kCorPar = QStringLiteral("#FFFFFF");
const QString kCrLf = QStringLiteral("\r\n");

// Placeholders exactly as the templates spell them. The closing "#>" keeps "<#CN#>" from matching
// inside "<#CNPJ#>" and "<#DATA#>" from matching inside "<#DATA_I#>".
const QString kClient = QStringLiteral("<#CLIENT#>");
const QString kData = QStringLiteral("<#DATA#>");
const QString kO = QStringLiteral("<#O#>");
const QString kP = QStringLiteral("<#P#>");
const QString kT = QStringLiteral("<#T#>");
const QString kLiq = QStringLiteral("<#LIQ#>");
const QString kBruto = QStringLiteral("<#BRUTO#>");
const QString kAdv = QStringLiteral("<#ADV#>");
const QString kDep = QStringLiteral("<#DEP#>");
const QString kDes = QStringLiteral("<#DES#>");
const QString kIof = QStringLiteral("<#IOF#>");
const QString kRecfin = QStringLiteral("<#RECFIN#>");
const QString kCnpj = QStringLiteral("<#CNPJ#>");
const QString kCn = QStringLiteral("<#CN#>");
const QString kTipo = QStringLiteral("<#TIPO#>");
const QString kEmpresa = QStringLiteral("<#EMPRESA#>");
const QString kResumo = QStringLiteral("<#RESUMO#>");
const QString kDataI = QStringLiteral("<#DATA_I#>");
const QString kDataF = QStringLiteral("<#DATA_F#>");

// Grid columns, counted from 1 as the manager's grid numbers them.
enum Coluna : int {
    cOperacao = 1,
    cData = 2,
    cCliente = 3,
    cPrazoReal = 5,
    cFatorReal = 7,
    cCustodia = 9,
    cBruto = 10,
    cLiquido = 11,
    cIss = 16,
    cAdVal = 18,
    cDesagio = 21,
    cIof = 23,
    cServicos = 24,
    cDespesas = 26,
    cTransporte = 29,
    cImpostos = 35,
    cCnpj = 38,
};

// Columns count from 1, so cIof (23) reads linha[22]. A column beyond a short row gives the static
// empty string, which keeps the returned reference valid.
const QString& celula(const QStringList& linha, int coluna) {
    static const QString kVazia;
    return coluna >= 1 && coluna <= linha.size() ? linha[coluna - 1] : kVazia;
}

// Takes a view so that callers can cut the text first and escape it afterwards; the other way
// round, a cut could split an entity such as "&amp;" in the middle.
QString escapado(QStringView texto) {
    QString r;
    AcrescentaEscapado(r, texto);
    return r;
}

// A client name as the reports show it: its first 20 characters.
QStringView vinte(const QString& texto) { return QStringView(texto).left(20); }

// Rounds the printed text only; the running sums keep the amounts as read. Where cells hold more
// than two decimals, two lines of 0.004 each print as zero while their total of 0.008 prints as
// one cent.
QString numero(Moeda m) { return CentavosDe(m).formatar(2, true); }
QString negrito(const QString& t) { return Negrito(t); }
QString moedaNegrito(Moeda m) { return negrito(MoedaRegional(m)); }
QString moedaTotal(Moeda m) { return QStringLiteral("<b> ") + MoedaRegional(m) + QStringLiteral("</b>"); }

// The summary as one paragraph: escaped, then its line ends made into breaks.
QString resumoHtml(const QString& resumo) { return EscapaHtml(resumo).replace(kCrLf, QStringLiteral("<BR>")); }

// Every "#EBEBEB" of an even row made white.
void pinta(QString& linha, bool par) {
    if (par) linha.replace(kCorImpar, kCorPar);
}

// The amounts of one grid row that a report prints, read in the order it fills them.
// A cell that is no number stops the report.
class LeitorQuantias {
public:
    explicit LeitorQuantias(const QStringList& linha) : linha_(linha) {}
    // After the first failure no further cell is parsed and later calls give zero, so the amounts
    // mean nothing until ok() has been checked.
    Moeda operator()(int coluna) {
        if (!ok_) return {};
        const auto v = QuantiaDaCelula(celula(linha_, coluna));
        if (!v) {
            ok_ = false;
            return {};
        }
        return *v;
    }
    bool ok() const { return ok_; }

private:
    // A reference, so the reader must not outlive the row it was built on.
    const QStringList& linha_;
    bool ok_ = true;
};

// ---- One line per operation (and the grouped layouts, which print the same lines) ----

// The five amounts of a line: "<#LIQ#>", "<#BRUTO#>", "<#ADV#>", "<#DES#>", "<#IOF#>",
// and "<#DEP#>" where the layout has it.
struct Quantias {
    Moeda liq, bruto, adv, dep, des, iof;
    Quantias& operator+=(const Quantias& o) {
        liq += o.liq;
        bruto += o.bruto;
        adv += o.adv;
        dep += o.dep;
        des += o.des;
        iof += o.iof;
        return *this;
    }
};

// How "<#DES#>" is obtained: Desagio reads it from its own column, the other three work it out as
// what remains of the gross after the net and the charges of that layout.
enum class Desconto { Desagio, RS, RSReembolsos, FatorDespesa };

// layoutDe fills this struct by position, so a new member belongs at the end or every braced list
// there has to be adjusted.
struct LayoutLinha {
    Desconto desconto = Desconto::Desagio;
    int ultima = cIof;  // the column of "<#IOF#>"
    bool comDep = false;
    bool comCnpj = false;  // "<#CNPJ#>" after "<#CLIENT#>"
};

// The line's amounts, its cells read one by one in a fixed order (the first that is no
// number is the one the user is told about).
std::optional<Quantias> quantiasDaLinha(const QStringList& linha, const LayoutLinha& l) {
    LeitorQuantias q(linha);
    Quantias r;
    r.liq = q(cLiquido);
    r.bruto = q(cBruto);
    // A column that the layout does not use is left unread and counts as zero, so a bad value in
    // it cannot stop a report that does not need it.
    const Moeda adVal = l.desconto == Desconto::FatorDespesa ? Moeda{} : q(cAdVal);
    const bool servicos = l.comDep || l.desconto == Desconto::RSReembolsos || l.desconto == Desconto::FatorDespesa;
    const Moeda serv = servicos ? q(cServicos) : Moeda{};
    const Moeda despesas = l.desconto == Desconto::FatorDespesa ? q(cDespesas) : Moeda{};
    // This IOF serves the subtraction below, while r.iof is what the last column prints. The two
    // are read separately because that column may be ISS instead.
    const Moeda iof = l.desconto == Desconto::Desagio ? Moeda{} : q(cIof);
    const Moeda desagio = l.desconto == Desconto::Desagio ? q(cDesagio) : Moeda{};
    r.iof = q(l.ultima);
    // The check comes before any arithmetic, since a failed read has put zeros in the amounts.
    if (!q.ok()) return std::nullopt;
    // FatorDespesa prints services plus expenses in the ad valorem place: 10 and 15 give 25.
    r.adv = l.desconto == Desconto::FatorDespesa ? serv + despesas : adVal;
    if (l.comDep) r.dep = serv;
    // In the three subtracting layouts the printed parts add up to the gross. With gross 1000, net
    // 900, ad valorem 20, IOF 5 and services 10, RS gives 75 and RSReembolsos 65, the 10 then
    // standing in "<#DEP#>". FatorDespesa with services 10 and expenses 15 gives 70 beside an ad
    // valorem of 25.
    switch (l.desconto) {
    case Desconto::Desagio: r.des = desagio; break;
    case Desconto::RS: r.des = r.bruto - r.liq - adVal - iof; break;
    case Desconto::RSReembolsos: r.des = r.bruto - r.liq - adVal - iof - serv; break;
    case Desconto::FatorDespesa: r.des = r.bruto - r.liq - iof - serv - despesas; break;
    }
    return r;
}

// A line of the list layouts: the texts of "<#CLIENT#>" to "<#T#>" and the amounts.
QString linhaLista(const QString& secao, const QString& cliente, const QString& data, const QString& operacao,
                   const QString& prazo, const QString& fator, const std::optional<Quantias>& q, bool comDep,
                   const std::optional<QString>& cnpj = std::nullopt) {
    // Without amounts the placeholders become empty rather than zero, which is what a group
    // heading needs.
    const auto n = [&](Moeda Quantias::*campo) { return q ? numero((*q).*campo) : QString(); };
    Preenchimentos p = {{kClient, cliente}};
    // An absent cnpj leaves its placeholder out of the filling; an empty one blanks it. The total
    // line of the CNPJ layout therefore passes an empty string, not nullopt.
    if (cnpj) p.append({kCnpj, *cnpj});
    p += {{kData, data},         {kO, operacao},      {kP, prazo},
          {kT, fator},        {kLiq, n(&Quantias::liq)}, {kBruto, n(&Quantias::bruto)},
          {kAdv, n(&Quantias::adv)}};
    if (comDep) p.append({kDep, n(&Quantias::dep)});
    p.append({kDes, n(&Quantias::des)});
    p.append({kIof, n(&Quantias::iof)});
    return Preenche(secao, p);
}

// Client, term and factor are cut, not rounded: a factor of "2,799" prints as "2,79". The cut
// comes before the escaping.
QString linhaDetalhe(const QString& secao, const QStringList& linha, const Quantias& q, bool comDep,
                     bool comCnpj = false) {
    return linhaLista(secao, escapado(vinte(celula(linha, cCliente))), escapado(celula(linha, cData)),
                      escapado(celula(linha, cOperacao)), escapado(QStringView(celula(linha, cPrazoReal)).left(4)),
                      escapado(QStringView(celula(linha, cFatorReal)).left(4)), q, comDep,
                      comCnpj ? std::optional<QString>(escapado(celula(linha, cCnpj))) : std::nullopt);
}

// The whole-text fillings of the list layouts, in their order.
QString fechaLista(QString texto, const QString& titulo, const QString& resumo) {
    // The title goes in as it is, so the caller must have escaped it; company and summary are
    // escaped here. The record marks are blanked because the text still holds them around the
    // lines.
    return Preenche(std::move(texto), {{kTipo, titulo},
                                       {kMarcaEndRecord1, QString()},
                                       {kMarcaRecord1, QString()},
                                       {kEmpresa, EscapaHtml(IDR_EMPRESA)},
                                       {kResumo, resumoHtml(resumo)}});
}

// Must agree with ModeloDe: a layout that fills "<#DEP#>" or "<#CNPJ#>" needs a template that has
// that placeholder.
LayoutLinha layoutDe(ListaOperacoes tipo) {
    switch (tipo) {
    case ListaOperacoes::Operacoes: return {};
    case ListaOperacoes::OperacoesCnpj: return {Desconto::Desagio, cIof, false, true};
    case ListaOperacoes::RS: return {Desconto::RS, cIof, false};
    case ListaOperacoes::RScomreembolsos: return {Desconto::RSReembolsos, cIof, true};
    case ListaOperacoes::FatorDespesa: return {Desconto::FatorDespesa, cIof, false};
    }
    return {};
}

// ---- The detailed bookkeeping layouts ----

struct Somas6 {
    Moeda bruto, liq, adv, iof, des, recfin;
    Somas6& operator+=(const Somas6& o) {
        bruto += o.bruto;
        liq += o.liq;
        adv += o.adv;
        iof += o.iof;
        des += o.des;
        recfin += o.recfin;
        return *this;
    }
};

// Gross, net, ad valorem, IOF and the two computed amounts of a row; the interior layout
// also takes the transport expenses off RECFIN.
std::optional<Somas6> somasDaLinha(const QStringList& linha, bool interior) {
    LeitorQuantias q(linha);
    Somas6 s;
    s.bruto = q(cBruto);
    s.liq = q(cLiquido);
    s.adv = q(cAdVal);
    s.iof = q(cIof);
    const Moeda desagio = q(cDesagio);
    const Moeda impostos = q(cImpostos);
    // IOF has a column of its own, so it is taken back out of the taxes here. With gross 1000, net
    // 900, ad valorem 20, IOF 5, deságio 60 and taxes 8, DES is 63 and RECFIN 12, and net, ad
    // valorem, IOF, DES and RECFIN add up to 1000 again.
    s.des = desagio + impostos - s.iof;
    s.recfin = s.bruto - s.liq - s.adv - desagio - impostos;
    // Read only for the interior layout and before the ok() check, so an unreadable transport cell
    // stops that layout but not the plain one. A transport of 2 turns a RECFIN of 12 into 10.
    if (interior) s.recfin -= q(cTransporte);
    if (!q.ok()) return std::nullopt;
    return s;
}

// The row fillings of the detailed layouts: "<#O#>", "<#CLIENT#>", "<#DATA#>", then (in
// the interior layout) "<#CNPJ#>" and "<#CN#>", then the six amounts.
struct TextosDetalhado {
    QString o, cliente, data, cnpj, cn;
    std::array<QString, 6> quantias;  // BRUTO, LIQ, ADV, IOF, DES, RECFIN
};

// The plain layout ignores cnpj and cn even when they are set, because their placeholders are
// filled only for the interior one.
QString linhaDetalhado(const QString& secao, const TextosDetalhado& t, bool interior) {
    Preenchimentos p = {{kO, t.o}, {kClient, t.cliente}, {kData, t.data}};
    if (interior) p += {{kCnpj, t.cnpj}, {kCn, t.cn}};
    p += {{kBruto, t.quantias[0]}, {kLiq, t.quantias[1]}, {kAdv, t.quantias[2]},
          {kIof, t.quantias[3]},   {kDes, t.quantias[4]}, {kRecfin, t.quantias[5]}};
    return Preenche(secao, p);
}

// Fixes the order BRUTO, LIQ, ADV, IOF, DES, RECFIN that linhaDetalhado indexes by number; change
// both together. The function pointer lets subtotals and totals share it with different looks.
std::array<QString, 6> formas(const Somas6& s, QString (*forma)(Moeda)) {
    return {forma(s.bruto), forma(s.liq), forma(s.adv), forma(s.iof), forma(s.des), forma(s.recfin)};
}

// The key of a group in its placeholder, the other key placeholder empty.
TextosDetalhado chaveEmNegrito(GrupoDetalhado grupo, const QString& chave) {
    // A date key goes into "<#O#>", the operation's place, not into "<#DATA#>"; a client key goes
    // into "<#CLIENT#>".
    TextosDetalhado t;
    (grupo == GrupoDetalhado::Data ? t.o : t.cliente) = negrito(EscapaHtml(chave));
    return t;
}

// The rule in every placeholder but the document's.
TextosDetalhado separador() {
    TextosDetalhado t;
    t.o = t.cliente = t.data = kLinhaHorizontal;
    t.quantias.fill(kLinhaHorizontal);
    return t;
}

// The client key is the cut name as printed, so neighbouring rows whose names share their first 20
// characters fall into one group.
QString chaveDetalhado(const QStringList& linha, GrupoDetalhado grupo) {
    return grupo == GrupoDetalhado::Data ? celula(linha, cData) : vinte(celula(linha, cCliente)).toString();
}

// The groups of the detailed layouts: a header opens each run of equal keys, a subtotal
// closes it unless its gross sum is not above zero, when its sums run on into the next.
class GruposDetalhado {
public:
    // Section and output are held by reference: both must outlive this object, and lines are
    // appended straight to the caller's text.
    GruposDetalhado(const QString& secao, GrupoDetalhado grupo, bool interior, QString& saida)
        : secao_(secao), grupo_(grupo), interior_(interior), saida_(saida) {}

    void linha(const QString& chave, const TextosDetalhado& detalhe, const Somas6& s) {
        // Only neighbouring rows are compared, so the grid must be sorted by the group's key;
        // otherwise a key gets a new heading at each run. On the first row the group's gross is
        // still zero, so a heading is written with no subtotal before it.
        if (chave != chave_) {
            if (grupo6_.bruto > Moeda{}) {
                subtotal();
                grupo6_ = {};
            }
            saida_ += linhaDetalhado(secao_, separador(), interior_);
            saida_ += linhaDetalhado(secao_, chaveEmNegrito(grupo_, chave), interior_);
            chave_ = chave;
        }
        saida_ += linhaDetalhado(secao_, detalhe, interior_);
        grupo6_ += s;
        total6_ += s;
    }
    // Leaves the sums alone; linha resets them after calling it. It is public because the last
    // group has no following key to close it, so the caller does that once after the last row.
    void subtotal() {
        TextosDetalhado t = chaveEmNegrito(grupo_, chave_);
        t.quantias = formas(grupo6_, moedaNegrito);
        saida_ += linhaDetalhado(secao_, t, interior_);
    }
    const Somas6& total() const { return total6_; }

private:
    const QString& secao_;
    GrupoDetalhado grupo_;
    bool interior_;
    QString& saida_;
    QString chave_;
    Somas6 grupo6_;
    Somas6 total6_;
};

// The interior layout prints all six amounts as regional money, the plain one only DES and RECFIN.
// The "CNPJ:" label is set here alone, so headings, subtotals and rules leave its place empty.
TextosDetalhado detalheDaLinha(const QStringList& linha, const Somas6& s, bool interior) {
    TextosDetalhado t;
    t.o = escapado(celula(linha, cOperacao));
    t.cliente = escapado(vinte(celula(linha, cCliente)));
    t.data = escapado(celula(linha, cData));
    if (interior) {
        t.cnpj = escapado(celula(linha, cCnpj));
        t.cn = QStringLiteral("CNPJ:");
        t.quantias = formas(s, MoedaRegional);
    } else {
        t.quantias = {numero(s.bruto), numero(s.liq), numero(s.adv), numero(s.iof), MoedaRegional(s.des),
                      MoedaRegional(s.recfin)};
    }
    return t;
}

// A text that could not be built writes nothing, and one that could not be saved is not opened.
void escreveEMostra(const std::optional<QString>& texto) {
    if (!texto) return;
    if (const auto caminho = GravaRelatorio(*texto)) AbreRelatorio(*caminho, true);
}

}  // namespace

// RS and FatorDespesa share a template because they fill the same placeholders and differ only in
// how the amounts are computed.
QString ModeloDe(ListaOperacoes tipo) {
    switch (tipo) {
    case ListaOperacoes::Operacoes: return kModeloOperacoes;
    case ListaOperacoes::OperacoesCnpj: return kModeloOperacoesCnpj;
    case ListaOperacoes::RS:
    case ListaOperacoes::FatorDespesa: return kModeloOperacoesRS;
    case ListaOperacoes::RScomreembolsos: return kModeloOperacoesDespesas;
    }
    return kModeloOperacoes;
}

// The two ISS reports need their own template since the ISS amount goes into the placeholder named
// "<#IOF#>".
QString ModeloDe(OperacoesAgrupadas tipo) {
    switch (tipo) {
    case OperacoesAgrupadas::ClienteIssDesAdv:
    case OperacoesAgrupadas::ClienteIssDesAdvSemAgrupamento: return kModeloOperacoesIss;
    default: return kModeloOperacoes;
    }
}

std::optional<QString> TextoListaOperacoes(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                           ListaOperacoes tipo, const QString& tipo_relat) {
    const LayoutLinha layout = layoutDe(tipo);
    const QString& secao = modelo.secao1;
    QString texto = modelo.cabecalho;
    Quantias total;
    bool par = false;
    for (const QStringList& linha : grade.celulas) {
        // One unreadable row gives up the whole report, because a total without that row would be
        // wrong.
        const auto q = quantiasDaLinha(linha, layout);
        if (!q) return std::nullopt;
        QString l = linhaDetalhe(secao, linha, *q, layout.comDep, layout.comCnpj);
        // The first line keeps the template's colour and the next turns white. The total takes its
        // turn too: after three rows it is white.
        pinta(l, par);
        par = !par;
        texto += l;
        total += *q;
    }
    // The total uses the same section as the rows, with the label in the client's place and the
    // other texts blank.
    QString l = linhaLista(secao, QStringLiteral("Total: "), {}, {}, {}, {}, total, layout.comDep,
                           layout.comCnpj ? std::optional<QString>(QString()) : std::nullopt);
    pinta(l, par);
    texto += l;
    texto += modelo.rodape;
    // Only these two lists show the caller's title; for the other three tipo_relat has no effect.
    const bool proprio = tipo == ListaOperacoes::Operacoes || tipo == ListaOperacoes::OperacoesCnpj;
    const QString titulo = proprio ? EscapaHtml(tipo_relat) : kTituloContabil;
    return fechaLista(std::move(texto), titulo, grade.resumo);
}

std::optional<QString> TextoOperacoesAgrupadas(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                               OperacoesAgrupadas tipo, const QString& tipo_relat) {
    using O = OperacoesAgrupadas;
    // The default layout reads the deságio column and prints IOF last; the two tests below change
    // one of these each, so no grouped report has both changes.
    LayoutLinha layout;
    if (tipo == O::RSCliente || tipo == O::RSVenc) layout.desconto = Desconto::RS;
    if (tipo == O::ClienteIssDesAdv || tipo == O::ClienteIssDesAdvSemAgrupamento) layout.ultima = cIss;
    // Without grouping there are no headings, no subtotals and no grand total either, just the
    // rows.
    const bool agrupa = tipo != O::ClienteIssDesAdvSemAgrupamento;
    const bool porData = tipo == O::Venc || tipo == O::RSVenc;
    const QString& secao = modelo.secao1;

    QString texto = modelo.cabecalho;
    bool par = false;
    // Headings, rows and totals pass through here, so the striping alternates over every printed
    // line and not just over the operations.
    const auto acrescenta = [&](QString l) {
        pinta(l, par);
        par = !par;
        texto += l;
    };
    Quantias grupo;
    Quantias total;
    QString anterior;
    // A group whose gross is not above zero prints no subtotal and keeps its amounts, which then
    // count in the next group's subtotal. The same test makes the call before the first group do
    // nothing.
    const auto subtotal = [&] {
        if (grupo.bruto > Moeda{}) {
            acrescenta(linhaLista(secao, QStringLiteral("Total: "), {}, {}, {}, {}, grupo, false));
            grupo = {};
        }
    };
    for (const QStringList& linha : grade.celulas) {
        if (agrupa) {
            // The whole cell is compared here, although the heading shows only the first 20
            // characters of a client. As only the previous row is looked at, the grid must come
            // sorted by this column.
            const QString& chave = celula(linha, porData ? cData : cCliente);
            if (chave != anterior) {
                subtotal();
                if (porData)
                    acrescenta(linhaLista(secao, {}, EscapaHtml(chave), {}, {}, {}, std::nullopt, false));
                else
                    acrescenta(
                        linhaLista(secao, escapado(vinte(chave)), {}, {}, {}, {}, std::nullopt, false));
            }
            anterior = chave;
        }
        // The row is read after its heading has been added; on failure the partly built text is
        // simply dropped.
        const auto q = quantiasDaLinha(linha, layout);
        if (!q) return std::nullopt;
        acrescenta(linhaDetalhe(secao, linha, *q, false));
        grupo += *q;
        total += *q;
    }
    if (agrupa) {
        // No later key closes the last group, so it is closed here before the grand total.
        subtotal();
        acrescenta(linhaLista(secao, QStringLiteral("Total: "), {}, {}, {}, {}, total, false));
    }
    texto += modelo.rodape;
    return fechaLista(std::move(texto), EscapaHtml(tipo_relat), grade.resumo);
}

namespace {

// The rows of the detailed layouts and their last subtotal. The plain layout leaves out
// the rows that carry a custody amount; the interior one prints every row.
struct CorpoDetalhado {
    Somas6 total;
    QString primeira;  // the date of grid row 1
    QString ultima;    // the date of the last row printed
};
std::optional<CorpoDetalhado> corpoDetalhado(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                             GrupoDetalhado grupo, bool interior, QString& texto) {
    // Lines go directly into the caller's texto, so after a failure it holds part of the report
    // and must be discarded, as both callers do.
    GruposDetalhado grupos(modelo.secao1, grupo, interior, texto);
    CorpoDetalhado r;
    bool inicio = true;
    for (const QStringList& linha : grade.celulas) {
        // Taken before the custody test, so the first date may come from a row that is then left
        // out, while the last one comes from a printed row. Both go by position; no dates are
        // compared.
        if (inicio) r.primeira = celula(linha, cData);
        inicio = false;
        if (!interior) {
            // The custody cell is read before the other amounts, so a row that carries custody is
            // skipped without its other cells being checked. The interior layout does not read
            // this column.
            const auto custodia = QuantiaDaCelula(celula(linha, cCustodia));
            if (!custodia) return std::nullopt;
            if (*custodia != Moeda{}) continue;
        }
        const auto s = somasDaLinha(linha, interior);
        if (!s) return std::nullopt;
        grupos.linha(chaveDetalhado(linha, grupo), detalheDaLinha(linha, *s, interior), *s);
        r.ultima = celula(linha, cData);
    }
    // Runs unconditionally, so an empty grid still gets one subtotal line of zeros with an empty
    // key.
    grupos.subtotal();
    r.total = grupos.total();
    return r;
}

// The whole-text fillings both detailed layouts end with, in their order.
Preenchimentos finaisDetalhado(const QString& tipo_relat, const CorpoDetalhado& c, const QString& resumo) {
    // Both dates are empty when the grid has no rows.
    return {{kTipo, EscapaHtml(tipo_relat)},  {kMarcaEndRecord1, QString()},
            {kMarcaRecord1, QString()},       {kDataI, EscapaHtml(c.primeira)},
            {kDataF, EscapaHtml(c.ultima)},   {kEmpresa, EscapaHtml(IDR_EMPRESA)},
            {kResumo, resumoHtml(resumo)}};
}

}  // namespace

std::optional<QString> TextoOperacoesDetalhado(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                               GrupoDetalhado grupo, const QString& tipo_relat) {
    QString texto = modelo.cabecalho;
    const auto corpo = corpoDetalhado(modelo, grade, grupo, false, texto);
    if (!corpo) return std::nullopt;
    // A rule parts the last subtotal from the grand total, as linha does between groups.
    texto += linhaDetalhado(modelo.secao1, separador(), false);
    TextosDetalhado total;
    total.cliente = QStringLiteral("<b>Total: </b>");
    total.quantias = formas(corpo->total, moedaTotal);
    texto += linhaDetalhado(modelo.secao1, total, false);
    texto += modelo.rodape;
    return Preenche(std::move(texto), finaisDetalhado(tipo_relat, *corpo, grade.resumo));
}

std::optional<QString> TextoOperacoesInterior(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                              GrupoDetalhado grupo, const FigurasPeriodo& figuras,
                                              const QString& tipo_relat) {
    QString texto = modelo.cabecalho;
    const auto corpo = corpoDetalhado(modelo, grade, grupo, true, texto);
    if (!corpo) return std::nullopt;
    // Two blank lines: an empty TextosDetalhado clears every placeholder of the section.
    for (int i = 0; i < 2; ++i) texto += linhaDetalhado(modelo.secao1, TextosDetalhado{}, true);
    texto += modelo.rodape;
    const Somas6& t = corpo->total;
    // The interior totals are not a line of the section but placeholders of the whole text. Their
    // names differ from the rows' ("<#BRUT#>" against "<#BRUTO#>"), so filling the lines leaves
    // them for this pass. The figures of the period come from the database, the other totals from
    // the rows.
    Preenchimentos finais = {{QStringLiteral("<#OP#>"), QStringLiteral("<b>Total: </b>")},
                             {QStringLiteral("<#TOTMORA#>"), MoedaRegional(figuras.mora)},
                             {QStringLiteral("<#TOTDESC#>"), MoedaRegional(figuras.desconto)},
                             {QStringLiteral("<#CLIENTE#>"), QString()},
                             {QStringLiteral("<#TOTAC#>"), MoedaRegional(figuras.reembolso)},
                             {QStringLiteral("<#DATA2#>"), QString()},
                             {QStringLiteral("<#BRUT#>"), moedaTotal(t.bruto)},
                             {QStringLiteral("<#LIQU#>"), moedaTotal(t.liq)},
                             {QStringLiteral("<#ADVA#>"), moedaTotal(t.adv)},
                             {QStringLiteral("<#IOFF#>"), moedaTotal(t.iof)},
                             {QStringLiteral("<#DESA#>"), moedaTotal(t.des)},
                             {QStringLiteral("<#RECFINN#>"), moedaTotal(t.recfin)}};
    finais += finaisDetalhado(tipo_relat, *corpo, grade.resumo);
    return Preenche(std::move(texto), finais);
}

// The cells are printed as escaped text without being parsed, so no value can stop this report and
// the result is a plain string.
QString TextoPosicaoCarteira(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat) {
    QString texto = modelo.cabecalho;
    for (const QStringList& linha : grade) {
        // These templates use "#NAME#" without the angle brackets, and the caller's title goes
        // into "#DATA#".
        const auto c = [&](int coluna) { return EscapaHtml(celula(linha, coluna)); };
        texto += Preenche(modelo.secao1, {{QStringLiteral("#POSICAO#"), c(1)},
                                          {QStringLiteral("#VALOR#"), c(2)},
                                          {QStringLiteral("#QTD#"), c(3)},
                                          {QStringLiteral("#PZ#"), c(4)}});
    }
    texto += modelo.rodape;
    return Preenche(std::move(texto), {{QStringLiteral("#DATA#"), EscapaHtml(tipo_relat)},
                                       {kMarcaRecord1, QString()},
                                       {kMarcaEndRecord1, QString()}});
}

std::optional<QString> TextoDespesas(const ModeloRelatorio& modelo, const GradesDespesas& grades) {
    QString texto = modelo.cabecalho;
    // Inserts both texts unescaped so that the spacer lines can pass "&nbsp"; labels from the grid
    // must be escaped by the caller.
    const auto poe = [&](const QString& rotulo, const QString& valor) {
        texto += Preenche(modelo.secao1, {{QStringLiteral("#POSICAO#"), rotulo}, {QStringLiteral("#VALOR#"), valor}});
    };
    // An amount cell as money, rounded to the cent as the window shows it.
    const auto emReais = [](const QString& texto) -> std::optional<Moeda> {
        const auto v = QuantiaDaCelula(texto);
        if (!v) return std::nullopt;
        return CentavosDe(*v);
    };
    for (const QStringList& linha : grades.vg2) {
        // A label of one character or none marks a row not worth printing; its amount is not read
        // either.
        if (celula(linha, 1).size() <= 1) continue;
        const auto v = emReais(celula(linha, 4));
        if (!v) return std::nullopt;
        poe(EscapaHtml(celula(linha, 1)), MoedaRegional(*v));
    }
    // Three spacer lines part the rows of vg2 from those of vg1.
    poe(QStringLiteral("   &nbsp"), QStringLiteral("    &nbsp"));
    poe(QStringLiteral("-"), QStringLiteral("-"));
    poe(QStringLiteral("    &nbsp"), QStringLiteral("   &nbsp"));
    for (const QStringList& linha : grades.vg1) {
        if (celula(linha, 1).size() <= 1) continue;
        Moeda soma;
        // Columns 2 and 3 are added into one printed value, an empty cell counting as nothing:
        // 10.50 beside an empty cell gives 10.50. Each cell is rounded to the cent before it is
        // added.
        for (int coluna : {2, 3}) {
            if (celula(linha, coluna).isEmpty()) continue;
            const auto v = emReais(celula(linha, coluna));
            if (!v) return std::nullopt;
            soma += *v;
        }
        poe(EscapaHtml(celula(linha, 1)), MoedaRegional(soma));
    }
    poe(QStringLiteral(" - "), QStringLiteral(" - "));
    // Before the window's first "Exibir" there is no total row: the total is zero.
    Moeda total;
    if (!grades.vg1.isEmpty()) {
        // The total is read from column 4 of the last row of vg1 and not added up here, so that
        // row has to be the window's total row.
        const auto v = emReais(celula(grades.vg1.back(), 4));
        if (!v) return std::nullopt;
        total = *v;
    }
    poe(QStringLiteral("Total"), MoedaRegional(total));
    texto += modelo.rodape;
    return Preenche(std::move(texto), {{QStringLiteral("#DATA#"), EscapaHtml(grades.inicio)},
                                       {QStringLiteral("#DATA2#"), EscapaHtml(grades.fim)},
                                       {kMarcaRecord1, QString()},
                                       {kMarcaEndRecord1, QString()}});
}

namespace {

// "%1" takes the account condition and "%2" the history code, both constants of this file; the
// dates are bound, start then end, and both days are included. SUM without GROUP BY gives a single
// row, NULL when nothing matches.
const QString kSomaCaixa = QStringLiteral(
    "SELECT SQL_NO_CACHE SUM(caixa_nova.Valor) As Sd_parcial FROM caixa_nova JOIN (entradas, historico, "
    "historico_cat, contas) ON caixa_nova.entrada_id = entradas.entrada_id AND entradas.historico_id = "
    "historico.historico_id AND historico.historico_cat_id = historico_cat.historico_cat_id AND contas.conta_id = "
    "caixa_nova.conta_id WHERE %1 AND caixa_nova.data_lanc >= ? AND caixa_nova.data_lanc <= ? AND "
    "historico.historico_id = '%2' ORDER BY caixa_nova.data_lanc");

// A sum as the report takes it: rounded to the cent, NULL counting as zero.
Moeda soma(const QString& strConn, const QString& sql, const QDate& inicio, const QDate& fim) {
    // Any statement passed in must have exactly two "?" marks, the start date first.
    const auto v = MoedaDoServidor(db::escalar(strConn, sql, {inicio, fim}));
    return v ? CentavosDe(*v) : Moeda{};
}

// Minus the history's sum on account 1, plus its sum on the other accounts.
Moeda figuraCaixa(const QString& strConn, const QDate& inicio, const QDate& fim, const char* historico) {
    const QString h = QLatin1String(historico);
    const Moeda geral = soma(strConn, kSomaCaixa.arg(QStringLiteral("caixa_nova.conta_id = '1'"), h), inicio, fim);
    const Moeda outras = soma(strConn, kSomaCaixa.arg(QStringLiteral("caixa_nova.conta_id > '1'"), h), inicio, fim);
    // Account 1 enters with its sign turned: a sum of -300 there and 50 on the other accounts
    // gives 350.
    return outras - geral;
}

}  // namespace

// Runs five queries: two for each cash figure, by launch date, and one for the refunds, by data_2
// of the operations. A database error leaves through the exception, so no half-filled result is
// returned.
FigurasPeriodo LeFigurasPeriodo(const QString& strConn, const QDate& inicio, const QDate& fim) {
    FigurasPeriodo f;
    f.mora = figuraCaixa(strConn, inicio, fim, "13");
    f.desconto = figuraCaixa(strConn, inicio, fim, "17");
    f.reembolso = soma(strConn, QStringLiteral("SELECT SUM(subtot_reemb) as valor FROM operacao WHERE data_2 >= ? AND "
                                               "data_2 <= ?"),
                       inicio, fim);
    return f;
}

// The template is loaded first, so without one the grid is not read at all.
void ImprimeListaOperacoes(const GradeOperacoes& grade, ListaOperacoes tipo, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(ModeloDe(tipo), VarianteModelo::UmaSecaoComRodape);
    if (modelo) escreveEMostra(TextoListaOperacoes(*modelo, grade, tipo, tipo_relat));
}

void ImprimeOperacoesAgrupadas(const GradeOperacoes& grade, OperacoesAgrupadas tipo, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(ModeloDe(tipo), VarianteModelo::UmaSecaoComRodape);
    if (modelo) escreveEMostra(TextoOperacoesAgrupadas(*modelo, grade, tipo, tipo_relat));
}

void ImprimeOperacoesDetalhado(const GradeOperacoes& grade, GrupoDetalhado grupo, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(kModeloOperacoesDetalhado, VarianteModelo::UmaSecaoComRodape);
    if (modelo) escreveEMostra(TextoOperacoesDetalhado(*modelo, grade, grupo, tipo_relat));
}

void ImprimeOperacoesInterior(const QString& strConn, const GradeOperacoes& grade, GrupoDetalhado grupo,
                              const QString& inicio, const QString& fim, const QString& tipo_relat) {
    // The period arrives as typed text; both ends must be valid dates, and nothing is queried or
    // written until they are.
    const QDate d1 = lerDataDigitada(inicio.trimmed());
    const QDate d2 = lerDataDigitada(fim.trimmed());
    // Figures of an unknown period would read as zero and mislead.
    if (!d1.isValid() || !d2.isValid()) {
        MsgBox(QStringLiteral("Preencha o período da busca (Op. Realizada em / Até)."), Icone::Exclamacao,
               kTituloMensagem);
        return;
    }
    FigurasPeriodo figuras;
    // A failed query ends here with its message, so the report is not printed with figures
    // missing.
    try {
        figuras = LeFigurasPeriodo(strConn, d1, d2);
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, kTituloMensagem);
        return;
    }
    const auto modelo = CarregaModelo(kModeloOperacoesInterior, VarianteModelo::UmaSecaoComRodape);
    if (modelo) escreveEMostra(TextoOperacoesInterior(*modelo, grade, grupo, figuras, tipo_relat));
}

void ImprimePosicaoCarteira(const CelulasGrade& grade, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(kModeloPosicao, VarianteModelo::UmaSecaoComRodape);
    // The plain string converts to a filled optional, so this report is always handed on for
    // writing once its template has loaded.
    if (modelo) escreveEMostra(TextoPosicaoCarteira(*modelo, grade, tipo_relat));
}

void ImprimeDespesas(const GradesDespesas& grades) {
    const auto modelo = CarregaModelo(kModeloDespesa, VarianteModelo::UmaSecaoComRodape);
    // Loading the template does not depend on the grids; an unreadable amount in either one still
    // ends in no file being written.
    if (modelo) escreveEMostra(TextoDespesas(*modelo, grades));
}

}  // namespace quelvar
