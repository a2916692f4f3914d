#include "listagens.h"

#include "cp1252.h"
#include "datas.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relatorios.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace quelvar {
namespace {

// A page is handed on in pieces of about this size, which stay in the cache.
constexpr qsizetype kPedacoPagina = 256 * 1024;
// How many rows ahead a listing fetches the cells it will read.
constexpr qsizetype kAdiante = 16;

const QString kTituloMensagem = QStringLiteral("Relatório");

const QString kClient = QStringLiteral("<#CLIENT#>");
const QString kVenc = QStringLiteral("<#VENC#>");
const QString kTit = QStringLiteral("<#TIT#>");
const QString kE = QStringLiteral("<#E#>");
const QString kSac = QStringLiteral("<#SAC#>");
const QString kValor = QStringLiteral("<#VALOR#>");
const QString kMora = QStringLiteral("<#MORA#>");
const QString kData = QStringLiteral("<#DATA#>");
const QString kHist = QStringLiteral("<#HIST#>");
const QString kObs = QStringLiteral("<#OBS#>");
const QString kTipo = QStringLiteral("<#TIPO#>");
const QString kEmpresa = QStringLiteral("<#EMPRESA#>");
const QString kStVenc = QStringLiteral("<#STVENC#>");
const QString kEndVenc = QStringLiteral("<#ENDVENC#>");

std::optional<double> valorDaCelula(const QString& texto) {
    const auto v = LerNumero(texto);
    if (!v) AvisaValorInvalido(texto);
    return v;
}

bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// An amount cell as the grids write it ("R$", blanks, then the amount, or the amount alone):
// the amount's text where it is just what TextoQuantia gives for it, else the empty text.
// Such a text has at most 15 digits, so LerNumero reads it as it reads the whole cell, and
// the amount's text is the text itself.
QStringView quantiaPronta(QStringView t) {
    if (t.startsWith(u"R$")) {
        t = t.sliced(2);
        while (t.startsWith(u' ')) t = t.sliced(1);
    }
    const qsizetype n = t.size();
    const qsizetype inicio = t.startsWith(u'-') ? 1 : 0;
    qsizetype i = inicio;
    while (i < n && ehDigito(t[i])) ++i;
    int digitos = int(i - inicio);
    // "0", or one to three digits, the first not 0, then groups of three after points.
    if (digitos < 1 || digitos > 3 || (t[inicio] == u'0' && digitos > 1)) return {};
    while (i < n && t[i] == u'.') {
        if (t[inicio] == u'0' || i + 3 >= n || !ehDigito(t[i + 1]) || !ehDigito(t[i + 2]) || !ehDigito(t[i + 3]))
            return {};
        i += 4;
        digitos += 3;
    }
    if (i + 3 != n || t[i] != u',' || !ehDigito(t[i + 1]) || !ehDigito(t[i + 2]) || digitos + 2 > 15) return {};
    // "-0,00" is written "0,00".
    if (inicio == 1 && digitos == 1 && t[1] == u'0' && t[n - 2] == u'0' && t[n - 1] == u'0') return {};
    return t;
}

// The grid's cell, or the empty text past the row's end.
const QString& celula(const QStringList& linha, int coluna) {
    static const QString kVazia;
    return coluna >= 0 && coluna < linha.size() ? linha[coluna] : kVazia;
}

bool listada(const QStringList& linha, const ListagemAgrupada& l) {
    switch (l.filtro) {
    case FiltroListagem::Todas: return true;
    case FiltroListagem::MarcadasSim: return celula(linha, 0) == QLatin1String("Sim");
    case FiltroListagem::SemLinhasTotal: return celula(linha, l.especie).size() > 1;
    }
    return false;
}

// The period of a listing: the first and the last listed rows' dates, the earlier first.
// With no listed row it is empty; a date that does not read gives `erro`.
struct Periodo {
    QString inicio;
    QString fim;
    QString erro;
};

template <class Listada>
Periodo periodoDe(const CelulasGrade& grade, int coluna, const QString& nomeData, Listada listadaLinha) {
    Periodo p;
    const QStringList* primeiraLinha = nullptr;
    const QStringList* ultimaLinha = nullptr;
    for (const QStringList& linha : grade)
        if (listadaLinha(linha)) {
            primeiraLinha = &linha;
            break;
        }
    for (auto i = grade.crbegin(); primeiraLinha && i != grade.crend(); ++i)
        if (listadaLinha(*i)) {
            ultimaLinha = &*i;
            break;
        }
    if (!primeiraLinha) return p;
    const QString& primeira = celula(*primeiraLinha, coluna);
    const QString& ultima = celula(*ultimaLinha, coluna);
    const QDate d1 = lerDataDigitada(primeira.trimmed());
    const QDate d2 = lerDataDigitada(ultima.trimmed());
    if (!d1.isValid() || !d2.isValid())
        p.erro = QStringLiteral("Data de ") + nomeData + QStringLiteral(" inválida na lista: ") +
                 (d1.isValid() ? ultima : primeira);
    p.inicio = d1 > d2 ? ultima : primeira;
    p.fim = d1 > d2 ? primeira : ultima;
    return p;
}

// What the whole report gets filled with at its end, in order.
Preenchimentos finaisDe(const QString& tipo_relat, bool duasSecoes, const Preenchimentos& extras,
                        const Periodo& periodo) {
    Preenchimentos finais = {{kTipo, EscapaHtml(tipo_relat)}};
    finais += MarcadoresApagados(duasSecoes);
    finais += {{kEmpresa, EscapaHtml(IDR_EMPRESA)}};
    finais += extras;
    finais += {{kStVenc, EscapaHtml(periodo.inicio)}, {kEndVenc, EscapaHtml(periodo.fim)}};
    return finais;
}

// ---- Descriptions of the grouped listings ----

CampoListagem campo(const QString& m, ValorCampo v, int coluna = -1, int corte = -1, const QString& t = {}) {
    CampoListagem c;
    c.marcador = m;
    c.poe = v;
    c.coluna = coluna;
    c.corte = corte;
    c.texto = t;
    return c;
}
CampoListagem vazio(const QString& m) { return campo(m, ValorCampo::Vazio); }
CampoListagem regra(const QString& m) { return campo(m, ValorCampo::Regra); }
CampoListagem texto(const QString& m, const QString& t) { return campo(m, ValorCampo::Texto, -1, -1, t); }
CampoListagem cel(const QString& m, int coluna, int corte = -1) { return campo(m, ValorCampo::Celula, coluna, corte); }
CampoListagem inicial(const QString& m, int coluna) { return campo(m, ValorCampo::Inicial, coluna); }
CampoListagem quantia(const QString& m, int coluna) { return campo(m, ValorCampo::Quantia, coluna); }
CampoListagem chave(const QString& m) { return campo(m, ValorCampo::Chave); }
CampoListagem soma(const QString& m) { return campo(m, ValorCampo::Soma); }
CampoListagem somaMora(const QString& m) { return campo(m, ValorCampo::SomaMora); }
CampoListagem total(const QString& m) { return campo(m, ValorCampo::Total); }
CampoListagem totalMora(const QString& m) { return campo(m, ValorCampo::TotalMora); }
CampoListagem contagem(const QString& m, const QString& antes = {}) { return campo(m, ValorCampo::Contagem, -1, -1, antes); }

QList<CampoListagem> vazios(const QStringList& marcadores) {
    QList<CampoListagem> r;
    for (const QString& m : marcadores) r.append(vazio(m));
    return r;
}
LinhaListagem linhaDe(int secao, QList<CampoListagem> campos, bool regraNoRS = false) {
    return {true, secao, std::move(campos), regraNoRS};
}
LinhaListagem separadorDe(int secao, const QStringList& marcadores, bool regraNoRS = true) {
    LinhaListagem l = linhaDe(secao, {}, regraNoRS);
    for (const QString& m : marcadores) l.campos.append(regra(m));
    return l;
}

// A total row names itself once: the cell beside its "Total" stays empty.
const QString kTituloTotal = QStringLiteral("<b>Total</b>");
const QString kTituloTotal2 = QStringLiteral("<b>Total:</b>");

// The listing by date: title rows of the grid columns given, group rows from the same
// section, the key in "<#CLIENT#>" of the headers and subtotals and in "<#VENC#>" of the
// last subtotal.
struct ColunasTitulo {
    int titulo, valor, vencimento, especie, cliente, sacado;
};
constexpr ColunasTitulo kColunasGerente = {0, 1, 2, 3, 4, 5};

ListagemAgrupada porData(const ColunasTitulo& c, int colunaChave, int mora, int corteCliente, int corteSacado,
                         bool conta, bool contagemEmTitulo) {
    ListagemAgrupada l;
    l.chave = l.data = colunaChave;
    l.valor = c.valor;
    l.mora = mora;
    l.especie = c.especie;
    const bool comMora = mora >= 0;
    QStringList todos = {kClient, kVenc, kTit, kE, kSac, kValor};
    if (comMora) todos.append(kMora);
    l.cabecalho = linhaDe(1, {chave(kClient)});
    l.cabecalho.campos += vazios(todos.mid(1));
    l.detalhe = linhaDe(1, {cel(kClient, c.cliente, corteCliente), cel(kVenc, colunaChave), cel(kTit, c.titulo),
                            inicial(kE, c.especie), cel(kSac, c.sacado, corteSacado), quantia(kValor, c.valor)});
    if (comMora) l.detalhe.campos.append(quantia(kMora, mora));
    l.subtotal = linhaDe(1, {chave(kClient), vazio(kVenc), vazio(kTit), vazio(kE), vazio(kSac), soma(kValor)});
    l.subtotalFinal = linhaDe(1, {vazio(kClient), chave(kVenc), vazio(kTit), vazio(kE), vazio(kSac), soma(kValor)});
    if (comMora) {
        l.subtotal.campos.append(somaMora(kMora));
        l.subtotalFinal.campos.append(somaMora(kMora));
    }
    l.separador = l.separadorFinal = separadorDe(1, todos);
    const CampoListagem conte = conta ? contagem(kTit) : vazio(kTit);
    l.total = linhaDe(1, {texto(kClient, kTituloTotal), vazio(kVenc),
                          contagemEmTitulo ? conte : vazio(kTit), vazio(kE),
                          contagemEmTitulo ? vazio(kSac) : campo(kSac, conte.poe), total(kValor)});
    if (comMora) l.total.campos.append(totalMora(kMora));
    return l;
}

constexpr ColunasTitulo kColunasBaixas = {1, 2, 3, 4, 5, 6};

// The risk listings of the title manager's grid: key column 5 (client) or 6 (drawee).
enum class Quem { Cliente, Sacado };

ListagemAgrupada riscoDetalhado(const QString& modelo, Quem quem, bool comMora) {
    const ColunasTitulo& c = kColunasGerente;
    ListagemAgrupada l;
    l.modelo = modelo;
    l.variante = VarianteModelo::DuasSecoesComRodape;
    l.chave = quem == Quem::Cliente ? c.cliente : c.sacado;
    l.valor = c.valor;
    l.data = c.vencimento;
    if (comMora) l.mora = 14;
    QStringList todos = {kClient, kVenc, kTit, kE, kSac, kValor};
    if (comMora) todos.append(kMora);
    l.cabecalho = linhaDe(1, {chave(quem == Quem::Cliente ? kClient : kSac)});
    l.detalhe = linhaDe(2, {cel(kClient, c.cliente, 28), cel(kVenc, c.vencimento), cel(kTit, c.titulo),
                            inicial(kE, c.especie), cel(kSac, c.sacado, 30), quantia(kValor, c.valor)});
    if (comMora) l.detalhe.campos.append(quantia(kMora, 14));
    // The subtotal between groups leaves the key's own column alone.
    l.subtotal = linhaDe(2, {texto(kVenc, kTituloTotal), vazio(kTit), vazio(kE),
                             vazio(quem == Quem::Cliente ? kSac : kClient), soma(kValor)});
    l.subtotalFinal =
        linhaDe(2, {vazio(kClient), texto(kVenc, kTituloTotal), vazio(kTit), vazio(kE), vazio(kSac), soma(kValor)});
    if (comMora) {
        l.subtotal.campos.append(somaMora(kMora));
        l.subtotalFinal.campos.append(somaMora(kMora));
    }
    l.separador = l.separadorFinal = separadorDe(2, todos);
    if (quem == Quem::Cliente)
        l.total = linhaDe(2, {texto(kClient, kTituloTotal), vazio(kVenc), vazio(kTit), vazio(kE),
                              contagem(kSac), total(kValor)});
    else
        l.total = linhaDe(2, {contagem(kClient), texto(kVenc, kTituloTotal2), vazio(kTit), vazio(kE), vazio(kSac),
                              total(kValor)});
    if (comMora) l.total.campos.append(totalMora(kMora));
    return l;
}

ListagemAgrupada riscoSimplificado(const QString& modelo, Quem quem) {
    const ColunasTitulo& c = kColunasGerente;
    ListagemAgrupada l;
    l.modelo = modelo;
    l.chave = quem == Quem::Cliente ? c.cliente : c.sacado;
    l.valor = c.valor;
    l.data = c.vencimento;
    l.cabecalho.existe = false;
    l.detalhe.existe = false;
    // One row per group, with its sum.
    if (quem == Quem::Cliente)
        l.subtotal = linhaDe(1, {chave(kClient), vazio(kTit), vazio(kE), soma(kValor)});
    else
        l.subtotal = linhaDe(1, {chave(kSac), vazio(kTit), vazio(kE), vazio(kClient), soma(kValor)});
    l.subtotalFinal = l.subtotal;
    l.separador = l.separadorFinal = separadorDe(1, {kClient, kVenc, kTit, kE, kSac, kValor});
    QString espacos;
    for (int i = 0, n = quem == Quem::Cliente ? 96 : 87; i < n; ++i) espacos += QStringLiteral("&nbsp;");
    if (quem == Quem::Cliente)
        l.total = linhaDe(1, {contagem(kClient, QStringLiteral("Total: ") + espacos), vazio(kSac),
                              vazio(kTit), vazio(kE), total(kValor)});
    else
        l.total = linhaDe(1, {vazio(kClient), contagem(kSac, QStringLiteral("Total: ") + espacos),
                              vazio(kTit), vazio(kE), total(kValor)});
    return l;
}

// The checking grid: the six checklist columns, then the title manager's.
constexpr ColunasTitulo kColunasChecagem = {6, 7, 8, 9, 10, 11};
const QString kRS = QStringLiteral("<#R$#>");
const QString kNF = QStringLiteral("<#NF#>");
const QString kEntr = QStringLiteral("<#ENTR#>");
const QString kCan = QStringLiteral("<#CAN#>");
const QString kPorte = QStringLiteral("<#PORTE#>");
const QString kRest = QStringLiteral("<#REST#>");
const QString kNot = QStringLiteral("<#NOT#>");
const QStringList kChecklist = {kNF, kEntr, kCan, kPorte, kRest, kNot};
const QString kRSNegrito = QStringLiteral("<b>R$</b>");

enum class Checagem { Cliente, Sacado, Vencimento };

ListagemAgrupada checagem(Checagem tipo) {
    const ColunasTitulo& c = kColunasChecagem;
    const bool venc = tipo == Checagem::Vencimento;
    const bool sacado = tipo == Checagem::Sacado;
    const bool comRS = !sacado;  // the drawee listing's template writes a plain "R$"
    const int secao = venc ? 1 : 2;
    ListagemAgrupada l;
    l.modelo = venc ? kModeloChecagemVencimento : sacado ? kModeloChecagemSacado : kModeloChecagemCliente;
    l.variante = venc ? VarianteModelo::UmaSecaoComRodape : VarianteModelo::DuasSecoesComRodape;
    l.chave = venc ? c.vencimento : sacado ? c.sacado : c.cliente;
    l.valor = c.valor;
    l.data = c.vencimento;

    l.detalhe = linhaDe(secao, {cel(kClient, c.cliente, 28), cel(kVenc, c.vencimento), cel(kTit, c.titulo),
                                inicial(kE, c.especie), cel(kSac, c.sacado, 30)});
    if (comRS) l.detalhe.campos.append(texto(kRS, QStringLiteral("R$")));
    l.detalhe.campos.append(quantia(kValor, c.valor));
    for (int i = 0; i < 6; ++i) l.detalhe.campos.append(cel(kChecklist[i], i));

    const QStringList nomes = {kClient, kVenc, kTit, kE, kSac};
    if (venc) {
        l.cabecalho = linhaDe(1, {chave(kClient)});
        l.cabecalho.campos += vazios({kVenc, kTit, kE, kSac, kValor});
        l.subtotal = linhaDe(1, {chave(kClient), vazio(kVenc), vazio(kTit), vazio(kE), vazio(kSac), soma(kValor),
                                 texto(kRS, kRSNegrito)});
        l.subtotal.campos += vazios(kChecklist);
        l.subtotalFinal = linhaDe(1, {chave(kClient), chave(kVenc), vazio(kTit), vazio(kE), vazio(kSac), soma(kValor)});
        l.total = linhaDe(1, {texto(kClient, kTituloTotal), vazio(kVenc), vazio(kTit), vazio(kE),
                              vazio(kSac), total(kValor)});
        l.finaisExtras = {{kRS, kRSNegrito}};
        for (const QString& m : kChecklist) l.finaisExtras.append({m, QString()});
    } else {
        l.cabecalho = linhaDe(1, {chave(sacado ? kSac : kClient)});
        // Between groups the key's own column is left alone; at the end it is emptied.
        l.subtotal = linhaDe(2, {texto(kVenc, kTituloTotal), vazio(kTit), vazio(kE)});
        if (sacado) l.subtotal.campos.prepend(vazio(kClient));
        else l.subtotal.campos.append(vazio(kSac));
        if (comRS) l.subtotal.campos.append(texto(kRS, kRSNegrito));
        l.subtotal.campos.append(soma(kValor));
        l.subtotal.campos += vazios(kChecklist);
        l.subtotalFinal = l.subtotal;
        l.subtotalFinal.campos.prepend(vazio(sacado ? kSac : kClient));
        l.total = linhaDe(2, {texto(kClient, kTituloTotal), vazio(kVenc), vazio(kTit), vazio(kE),
                              vazio(kSac)});
        if (comRS) l.total.campos.append(texto(kRS, kRSNegrito));
        l.total.campos.append(total(kValor));
        l.total.campos += vazios(kChecklist);
    }
    // Separators: the rule everywhere; "<#VALOR#>" emptied, but ruled in the drawee
    // listing and in the due-date listing's last one; "R$" ruled only by the drawee's.
    QStringList ruled = nomes;
    if (comRS) ruled.append(kRS);
    ruled += kChecklist;
    l.separador = separadorDe(secao, sacado ? nomes : ruled, sacado);
    if (sacado) {
        l.separador.campos.append(regra(kValor));
        l.separador.campos += QList<CampoListagem>{regra(kNF), regra(kEntr), regra(kCan), regra(kPorte), regra(kRest),
                                           regra(kNot)};
    } else {
        l.separador.campos.append(vazio(kValor));
    }
    l.separadorFinal = l.separador;
    if (venc) l.separadorFinal.campos.last() = regra(kValor);
    return l;
}

}  // namespace

void AvisaValorInvalido(const QString& texto) {
    MsgBox(QStringLiteral("Valor inválido na lista: ") + texto, Icone::Critico, kTituloMensagem);
}

std::optional<Moeda> QuantiaDaCelula(const QString& texto) {
    std::optional<Moeda> v;
    try {
        v = Moeda::deTexto(texto);
    } catch (const std::overflow_error&) {
        v.reset();
    }
    if (!v) AvisaValorInvalido(texto);
    return v;
}

ListagemAgrupada ListagemTransferir() {
    ListagemAgrupada l = porData(kColunasBaixas, kColunasBaixas.vencimento, -1, 28, 30, false, false);
    l.filtro = FiltroListagem::MarcadasSim;
    return l;
}

ListagemAgrupada ListagemTitulos() {
    return porData(kColunasGerente, kColunasGerente.vencimento, -1, 28, 30, true, false);
}

ListagemAgrupada ListagemTitulosMora() {
    ListagemAgrupada l = porData(kColunasGerente, kColunasGerente.vencimento, 14, 28, 30, true, false);
    l.modelo = kModeloVencimentoMora;
    l.moraSoPositiva = true;
    return l;
}

ListagemAgrupada ListagemTitulosBaixa() {
    ListagemAgrupada l = porData(kColunasGerente, 11, 14, 20, 25, true, true);
    l.modelo = kModeloBaixa;
    l.nomeData = QStringLiteral("baixa");
    return l;
}

ListagemAgrupada ListagemRisco() {
    ListagemAgrupada l = porData(kColunasGerente, kColunasGerente.vencimento, -1, 28, 30, false, false);
    l.filtro = FiltroListagem::SemLinhasTotal;
    return l;
}

ListagemAgrupada ListagemBaixar() { return ListagemTransferir(); }

ListagemAgrupada ListagemBaixasTransferir() {
    ListagemAgrupada l = ListagemTransferir();
    l.filtro = FiltroListagem::Todas;
    return l;
}

ListagemAgrupada ListagemRiscoClienteDetalhadoMora() {
    return riscoDetalhado(kModeloRiscoClienteDetalhadoMora, Quem::Cliente, true);
}
ListagemAgrupada ListagemRiscoClienteDetalhado() {
    return riscoDetalhado(kModeloRiscoClienteDetalhado, Quem::Cliente, false);
}
ListagemAgrupada ListagemRiscoSacadoDetalhado() {
    return riscoDetalhado(kModeloRiscoSacadoDetalhado, Quem::Sacado, false);
}
ListagemAgrupada ListagemRiscoClienteSimplificado() {
    return riscoSimplificado(kModeloRiscoClienteSimplificado, Quem::Cliente);
}
ListagemAgrupada ListagemRiscoSacadoSimplificado() {
    return riscoSimplificado(kModeloRiscoSacadoSimplificado, Quem::Sacado);
}
ListagemAgrupada ListagemChecagemCliente() { return checagem(Checagem::Cliente); }
ListagemAgrupada ListagemChecagemSacado() { return checagem(Checagem::Sacado); }
ListagemAgrupada ListagemChecagemVencimento() { return checagem(Checagem::Vencimento); }

namespace {

// ---- The page of a grouped listing, in its parts ----

// What is read from a listed row: its value and late interest, and their ready texts where
// the cells hold them so.
struct Lido {
    double valor = 0;
    double mora = 0;
    QStringView valorPronto, moraPronta;
};

// Room for a title row's values made one by one (rows whose section is not cut into
// pieces); one for each thread that makes rows.
struct Rascunho {
    QList<QByteArray> buffers;
    std::vector<QByteArrayView> valores;
};

// The title rows of a listing: its detail section cut once, what each placeholder gets.
// Making a row touches nothing shared: any thread may make rows, each with its Rascunho.
class LinhasDeTitulo {
public:
    LinhasDeTitulo(const ListagemAgrupada& l, const QString& secao, const Preenchimentos& finais)
        : l_(l), campos_(l.detalhe.campos), linha_(secao, marcadoresDe(l), finais), fixos_(campos_.size()) {
        // What a title row puts in each placeholder: a cell escaped (six bytes a character
        // at most), an amount, or the report's own markup, put in once.
        bool fixosSimples = true;
        for (qsizetype k = 0; k < campos_.size(); ++k) {
            if (campos_[k].poe == ValorCampo::Texto) fixos_[k] = ParaCp1252(campos_[k].texto);
            else if (campos_[k].poe == ValorCampo::Regra) fixos_[k] = ParaCp1252(kLinhaHorizontal);
            fixosSimples = fixosSimples && !fixos_[k].contains('<') && !fixos_[k].contains('>');
        }
        // The row goes straight into the page where the section was cut into pieces and no
        // value can meet a placeholder; else each value into a buffer first.
        direta_ = linha_.direta() && fixosSimples;
    }

    bool direta() const { return direta_; }
    qsizetype tamanhoFixo() const { return linha_.tamanhoFixo(); }
    Rascunho rascunho() const {
        return {QList<QByteArray>(campos_.size()), std::vector<QByteArrayView>(std::size_t(campos_.size()))};
    }

    // A listed row's figures read and its title row, if the listing has one, appended to
    // `saida`; false when a cell that must be an amount is not (told when `avisa`).
    bool faz(const QStringList& linha, QByteArray& saida, Lido& lido, bool avisa, Rascunho& r) const {
        const auto v = leQuantia(celula(linha, l_.valor), lido.valorPronto, avisa);
        if (!v) return false;
        lido.valor = *v;
        lido.mora = 0;
        lido.moraPronta = {};
        if (l_.mora >= 0) {
            const auto m = leQuantia(celula(linha, l_.mora), lido.moraPronta, avisa);
            if (!m) return false;
            lido.mora = *m;
        }
        if (!l_.detalhe.existe) return true;
        if (direta_)
            return linha_.escreveDireta(
                saida, [&](int k) { return maximo(linha, k); },
                [&](int k, char* d) { return escreve(linha, k, d, lido, avisa); });
        for (qsizetype k = 0; k < campos_.size(); ++k) {
            QByteArray& b = r.buffers[k];
            b.resize(maximo(linha, k));
            char* fim = escreve(linha, k, b.data(), lido, avisa);
            if (!fim) return false;
            b.resize(fim - b.constData());
            r.valores[std::size_t(k)] = b;
        }
        linha_.acrescenta(saida, std::span(r.valores));
        return true;
    }

private:
    static QStringList marcadoresDe(const ListagemAgrupada& l) {
        QStringList r;
        if (l.detalhe.existe)
            for (const CampoListagem& c : l.detalhe.campos) r.append(c.marcador);
        return r;
    }
    static QStringView textoCelula(const QStringList& linha, const CampoListagem& c) {
        const QStringView v = celula(linha, c.coluna);
        return c.poe == ValorCampo::Inicial ? v.left(1) : c.corte < 0 ? v : v.left(c.corte);
    }
    qsizetype maximo(const QStringList& linha, qsizetype k) const {
        switch (campos_[k].poe) {
        case ValorCampo::Celula:
        case ValorCampo::Inicial: return 6 * textoCelula(linha, campos_[k]).size();
        case ValorCampo::Quantia: return kMaximoQuantia;
        default: return fixos_[k].size();
        }
    }
    // An amount cell's value; a cell that is none is told to the user when `avisa`.
    static std::optional<double> valorCelula(const QString& texto, bool avisa) {
        return avisa ? valorDaCelula(texto) : LerNumero(texto);
    }
    // An amount cell's value, and its ready text or the empty one.
    static std::optional<double> leQuantia(const QString& texto, QStringView& pronta, bool avisa) {
        pronta = quantiaPronta(texto);
        if (!pronta.isEmpty())
            if (const auto v = LerNumero(QString::fromRawData(pronta.data(), pronta.size()))) return v;
        pronta = {};
        return valorCelula(texto, avisa);
    }
    // The placeholder k's value at `d`; its end, or nullptr when a cell that must be an
    // amount is not.
    char* escreve(const QStringList& linha, qsizetype k, char* d, const Lido& lido, bool avisa) const {
        const CampoListagem& c = campos_[k];
        switch (c.poe) {
        case ValorCampo::Celula:
        case ValorCampo::Inicial: return EscreveEscapadoCp1252(d, textoCelula(linha, c));
        case ValorCampo::Quantia: {
            const QStringView pronta =
                c.coluna == l_.valor ? lido.valorPronto : c.coluna == l_.mora ? lido.moraPronta : QStringView();
            // Digits, points, a comma and a sign.
            for (const QChar ch : pronta) *d++ = char(ch.unicode());
            if (!pronta.isEmpty()) return d;
            std::optional<double> v;
            if (c.coluna == l_.valor) v = lido.valor;
            else if (c.coluna == l_.mora) v = lido.mora;
            else if (!(v = valorCelula(celula(linha, c.coluna), avisa))) return nullptr;
            return EscreveQuantia(d, *v);
        }
        default:
            std::memcpy(d, fixos_[k].constData(), std::size_t(fixos_[k].size()));
            return d + fixos_[k].size();
        }
    }

    const ListagemAgrupada& l_;
    const QList<CampoListagem>& campos_;
    const SecaoPreparada linha_;
    QList<QByteArray> fixos_;
    bool direta_ = false;
};

// The cells lie all over the heap: a later row's cells are fetched while this one is
// written, first where its list holds them, then their texts.
class BuscaAdiante {
public:
    BuscaAdiante(const CelulasGrade& grade, const ListagemAgrupada& l) : grade_(grade) {
        colunas_ = {l.valor, l.mora, l.chave, l.especie, 0};
        for (const CampoListagem& c : l.detalhe.campos) colunas_.append(c.coluna);
        std::sort(colunas_.begin(), colunas_.end());
        colunas_.erase(std::unique(colunas_.begin(), colunas_.end()), colunas_.end());
        colunas_.removeIf([](int c) { return c < 0; });
    }
    // Before the rows from `de` up to `ate` are made.
    void comeca(qsizetype de, qsizetype ate) const {
        for (qsizetype i = de; i < de + kAdiante && i < ate; ++i) buscaLista(i, ate);
    }
    // As row i is made.
    void busca(qsizetype i, qsizetype ate) const {
        buscaLista(i + kAdiante, ate);
        buscaTextos(i + kAdiante / 2, ate);
    }

private:
    void buscaLista(qsizetype j, qsizetype ate) const {
        if (j >= ate) return;
        const QStringList& x = grade_[j];
        for (const int c : colunas_)
            if (c < x.size()) __builtin_prefetch(x.constData() + c);
    }
    void buscaTextos(qsizetype j, qsizetype ate) const {
        if (j >= ate) return;
        const QStringList& x = grade_[j];
        for (const int c : colunas_)
            if (c < x.size()) __builtin_prefetch(x[c].constData());
    }

    const CelulasGrade& grade_;
    QList<int> colunas_;
};

// The page as it is put together: the group rows between the title rows, their running
// figures, and the buffer handed on whenever it holds a piece (its memory is touched once
// and stays in the cache for the next piece).
class MontagemPagina {
public:
    MontagemPagina(const ModeloRelatorio& modelo, const CelulasGrade& grade, const ListagemAgrupada& l,
                   const Preenchimentos& finais, const EntregaPagina& entrega)
        : modelo_(modelo), l_(l), finais_(finais), entrega_(entrega) {
        // Each kind of row copies its section with what the other kinds of that section
        // fill, and it leaves alone, emptied; what the final substitutions fill stays for them.
        for (const LinhaListagem* tipo :
             {&l.cabecalho, &l.detalhe, &l.subtotal, &l.subtotalFinal, &l.separador, &l.separadorFinal, &l.total}) {
            if (!tipo->existe) continue;
            QStringList& lista = daSecao_[tipo->secao == 2 ? 1 : 0];
            for (const CampoListagem& c : tipo->campos) {
                const bool ficaProFim =
                    std::any_of(finais.cbegin(), finais.cend(), [&](const auto& f) { return f.first == c.marcador; });
                if (!ficaProFim && !lista.contains(c.marcador)) lista.append(c.marcador);
            }
        }
        secaoCabecalho_ = secaoDe(l.cabecalho);
        secaoSubtotal_ = secaoDe(l.subtotal);
        contagemTitulos_ = QString::number(grade.size()) + QStringLiteral(" títulos</b>");
        // Rows that do not change within the report.
        if (l.separador.existe) separador_ = linhaGrupo(l.separador, secaoDe(l.separador), {});
        if (l.separadorFinal.existe) separadorFinal_ = linhaGrupo(l.separadorFinal, secaoDe(l.separadorFinal), {});
    }

    // The section a kind of row copies, its neighbours' placeholders emptied.
    QString secaoDe(const LinhaListagem& tipo) const {
        const bool segunda = tipo.secao == 2;
        QStringList proprios;
        for (const CampoListagem& c : tipo.campos) proprios.append(c.marcador);
        return SecaoDoTipo(segunda ? modelo_.secao2 : modelo_.secao1, daSecao_[segunda ? 1 : 0], proprios);
    }
    // The page's head, and room for a piece and two rows beyond it.
    void comeca(qsizetype tamanhoLinha) {
        pagina = bytes(modelo_.cabecalho);
        pagina.reserve(kPedacoPagina + 2 * (tamanhoLinha + 4096));
    }

    // Groups are runs of adjacent rows; a group whose sum is not above 0 runs on. The group
    // rows before a listed row whose key is `chave` (`mudou`: not the previous listed row's,
    // which `anterior` holds); `abre()` is called before any is put in the page.
    template <class Chave, class Abre>
    void antesDaLinha(bool mudou, const Chave& chave, const Abre& abre) {
        if ((somaGrupo_ > 0 && mudou) || (somaGrupo_ == 0 && l_.cabecalho.existe)) abre();
        if (somaGrupo_ > 0 && mudou) {
            pagina += linhaGrupo(l_.subtotal, secaoSubtotal_, anterior);
            pagina += separador_;
            somaGrupo_ = 0;
            moraGrupo_ = 0;
        }
        if (somaGrupo_ == 0 && l_.cabecalho.existe) pagina += linhaGrupo(l_.cabecalho, secaoCabecalho_, chave());
    }
    void depoisDaLinha(const Lido& lido) {
        somaGrupo_ += lido.valor;
        total_ += lido.valor;
        if (!l_.moraSoPositiva || lido.mora > 0) {
            moraGrupo_ += lido.mora;
            moraTotal_ += lido.mora;
        }
    }
    // The page handed on once it holds a piece; false when it was refused.
    bool entregaPedaco() {
        if (pagina.size() < kPedacoPagina) return true;
        if (!entrega_(pagina)) return false;
        pagina.resize(0);
        return true;
    }
    // The last group's subtotal, the total and the foot; the period's bad date told; the
    // rest handed on.
    bool fecha(const Periodo& periodo) {
        pagina += linhaGrupo(l_.subtotalFinal, secaoDe(l_.subtotalFinal), anterior);
        pagina += separadorFinal_;
        pagina += linhaGrupo(l_.total, secaoDe(l_.total), {});
        pagina += bytes(modelo_.rodape);
        if (!periodo.erro.isEmpty()) {
            MsgBox(periodo.erro, Icone::Critico, kTituloMensagem);
            return false;
        }
        return entrega_(pagina);
    }

    QByteArray pagina;
    QStringView anterior;  // the previous listed row's key

private:
    QByteArray bytes(QString parte) const { return ParaCp1252(Preenche(std::move(parte), finais_)); }
    // A group row, or the total, filled from the figures; the key is the group's.
    QByteArray linhaGrupo(const LinhaListagem& tipo, const QString& secao, QStringView chaveGrupo) const {
        QString r = secao;
        for (const CampoListagem& c : tipo.campos) {
            QString v;
            switch (c.poe) {
            case ValorCampo::Vazio: break;
            case ValorCampo::Regra: v = kLinhaHorizontal; break;
            case ValorCampo::Texto: v = c.texto; break;
            case ValorCampo::Chave: v = Negrito(EscapaHtml(chaveGrupo.toString())); break;
            case ValorCampo::Soma: v = Negrito(TextoQuantia(somaGrupo_)); break;
            case ValorCampo::SomaMora: v = Negrito(TextoQuantia(moraGrupo_)); break;
            case ValorCampo::Total: v = Negrito(TextoQuantia(total_)); break;
            case ValorCampo::TotalMora: v = Negrito(TextoQuantia(moraTotal_)); break;
            case ValorCampo::Contagem: v = QStringLiteral("<b>") + c.texto + contagemTitulos_; break;
            // Cells belong to title rows; a group row has none.
            case ValorCampo::Celula:
            case ValorCampo::Inicial:
            case ValorCampo::Quantia: break;
            }
            r = Preenche(std::move(r), c.marcador, v);
        }
        if (tipo.regraNoRS) r = Preenche(std::move(r), QStringLiteral("R$"), kLinhaHorizontal);
        return bytes(std::move(r));
    }

    const ModeloRelatorio& modelo_;
    const ListagemAgrupada& l_;
    const Preenchimentos& finais_;
    const EntregaPagina& entrega_;
    QStringList daSecao_[2];
    QString secaoCabecalho_, secaoSubtotal_, contagemTitulos_;
    QByteArray separador_, separadorFinal_;
    double somaGrupo_ = 0, total_ = 0, moraGrupo_ = 0, moraTotal_ = 0;
};

// The listed rows from `de` up to `ate` made on this thread straight into the page.
bool fazNaPagina(const CelulasGrade& grade, qsizetype de, qsizetype ate, const ListagemAgrupada& l,
                 const LinhasDeTitulo& titulos, const BuscaAdiante& adiante, Rascunho& rascunho,
                 MontagemPagina& m) {
    adiante.comeca(de, ate);
    Lido lido;
    for (qsizetype i = de; i < ate; ++i) {
        adiante.busca(i, ate);
        const QStringList& linha = grade[i];
        if (!listada(linha, l)) continue;
        const QString& chave = celula(linha, l.chave);
        m.antesDaLinha(chave != m.anterior, [&] { return QStringView(chave); }, [] {});
        if (!titulos.faz(linha, m.pagina, lido, true, rascunho)) return false;
        m.anterior = chave;
        m.depoisDaLinha(lido);
        if (!m.entregaPedaco()) return false;
    }
    return true;
}

// ---- A long listing's title rows made ahead on other threads ----

// Rows of a window: made by one thread, taken by the page whole.
constexpr qsizetype kJanelaParalela = 1024;
constexpr int kMaximoAjudantes = 6;

// Processors this process may run on with nothing else running there now: those of its
// affinity less the tasks running (this one among them, /proc/loadavg's "running/total").
int ProcessadoresLivres() {
    int cpus = int(std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (sched_getaffinity(0, sizeof conjunto, &conjunto) == 0) cpus = CPU_COUNT(&conjunto);
    int rodando = 1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%*f %*f %*f %d/", &rodando) != 1) rodando = 1;
        std::fclose(f);
    }
    return cpus - std::max(rodando, 1);
#else
    return cpus - 1;
#endif
}

int AjudantesDaListagem() {
    if (AjudantesParaListagem >= 0) return AjudantesParaListagem;
    return std::clamp(ProcessadoresLivres(), 0, kMaximoAjudantes);
}

// The page takes the windows in order. Each is made once into the page: by a helper into
// a slot of its own, a few windows ahead, which the page then copies; or by the page itself,
// when it reaches a window nobody has begun, or one a helper has not finished while no
// later window is left to make meanwhile (the helper then drops it). So the page never
// waits for a helper while rows remain, and it makes no row twice: however far the helpers
// lag (a busy machine), it is not slower than making the page alone. At the end it waits
// only for each helper to see it is done (a few rows at most). What they agree on goes
// through the atomics below.
class JanelasParalelas {
public:
    enum Estado : int { Livre, Fazendo, Pronta, NaPagina };

    JanelasParalelas(const CelulasGrade& grade, const ListagemAgrupada& l, const LinhasDeTitulo& titulos,
                     const BuscaAdiante& adiante, int ajudantes)
        : grade_(grade),
          l_(l),
          titulos_(titulos),
          adiante_(adiante),
          linhas_(grade.size()),
          janelas_((linhas_ + kJanelaParalela - 1) / kJanelaParalela),
          vagas_(2 * (ajudantes + 1)),
          estados_(std::size_t(janelas_)),
          partes_(std::size_t(vagas_)),
          donos_(std::size_t(vagas_)) {
        for (auto& d : donos_) d.store(-1);
    }

    // The window k's rows.
    std::pair<qsizetype, qsizetype> linhasDa(qsizetype k) const {
        return {k * kJanelaParalela, std::min(linhas_, (k + 1) * kJanelaParalela)};
    }
    qsizetype janelas() const { return janelas_; }

    // A helper's life: windows ahead of the page made until none is left or it is stopped.
    void ajuda() {
        Rascunho rascunho = titulos_.rascunho();
        for (;;) {
            const int visto = mudancas_.load();
            if (parar_.load()) return;
            const qsizetype consumidas = consumidas_.load();
            if (consumidas >= janelas_) return;
            if (const auto k = reserva(consumidas)) {
                if (AntesDaJanelaDoAjudante) AntesDaJanelaDoAjudante();
                faz(*k, rascunho, true);
                continue;
            }
            mudancas_.wait(visto);
        }
    }

    // The page's turn at window k: false when the page is given up.
    template <class DaParte, class FazNaPagina>
    bool tomaNaPagina(qsizetype k, Rascunho& rascunho, const DaParte& daParte, const FazNaPagina& naPagina) {
        bool feita = false;
        while (!feita) {
            int e = estados_[std::size_t(k)].load();
            if (e == Pronta) {
                Parte& p = partes_[std::size_t(k % vagas_)];
                feita = true;
                const bool ok = daParte(p);
                libera(k);
                if (!ok) return false;
            } else if (e == Livre || e == Fazendo) {
                // A helper is on it: a later window is made meanwhile, if one is left.
                if (e == Fazendo)
                    if (const auto j = reserva(k + 1)) {
                        faz(*j, rascunho, false);
                        continue;
                    }
                if (estados_[std::size_t(k)].compare_exchange_strong(e, NaPagina)) {
                    feita = true;
                    if (!naPagina()) return false;
                }
            }
        }
        consumidas_.store(k + 1);
        avisa();
        return true;
    }

    // Stops the helpers (they are joined after).
    void para() {
        parar_.store(true);
        avisa();
    }

    // A window's title rows, in order, as a helper made them.
    struct Feita {
        qsizetype fim = 0;  // of its bytes in the part
        Lido lido;
        bool mudou = false;
        bool falhou = false;
    };
    struct Parte {
        QByteArray bytes;
        std::vector<Feita> feitas;
    };

private:
    // Claims the first window from `de` that nobody has begun, whose slot is free: the
    // slot first, so that only its owner writes there.
    std::optional<qsizetype> reserva(qsizetype de) {
        const qsizetype ate = std::min(janelas_, consumidas_.load() + vagas_);
        for (qsizetype k = de; k < ate; ++k) {
            if (estados_[std::size_t(k)].load() != Livre) continue;
            std::atomic<qsizetype>& dono = donos_[std::size_t(k % vagas_)];
            qsizetype livre = -1;
            if (!dono.compare_exchange_strong(livre, k)) continue;
            int e = Livre;
            if (estados_[std::size_t(k)].compare_exchange_strong(e, Fazendo)) return k;
            dono.store(-1);
            avisa();
        }
        return std::nullopt;
    }
    void libera(qsizetype k) {
        donos_[std::size_t(k % vagas_)].store(-1);
        avisa();
    }
    void avisa() {
        mudancas_.fetch_add(1);
        mudancas_.notify_all();
    }
    // Window k's rows into its slot; a helper (`largavel`) drops it once the page has
    // taken it over.
    void faz(qsizetype k, Rascunho& rascunho, bool largavel) {
        Parte& p = partes_[std::size_t(k % vagas_)];
        p.bytes.resize(0);
        p.feitas.clear();
        const auto [de, ate] = linhasDa(k);
        adiante_.comeca(de, ate);
        for (qsizetype i = de; i < ate; ++i) {
            if (largavel && (i - de) % 64 == 63 && estados_[std::size_t(k)].load(std::memory_order_relaxed) != Fazendo)
                break;
            adiante_.busca(i, ate);
            Feita f;
            f.mudou = i == 0 || celula(grade_[i], l_.chave) != celula(grade_[i - 1], l_.chave);
            const qsizetype antes = p.bytes.size();
            try {
                f.falhou = !titulos_.faz(grade_[i], p.bytes, f.lido, false, rascunho);
            } catch (...) {
                // Made again on the page's thread, where it throws to the caller.
                f.falhou = true;
                p.bytes.resize(antes);
            }
            f.fim = p.bytes.size();
            p.feitas.push_back(f);
        }
        int e = Fazendo;
        if (!estados_[std::size_t(k)].compare_exchange_strong(e, Pronta)) libera(k);
        else avisa();
    }

    const CelulasGrade& grade_;
    const ListagemAgrupada& l_;
    const LinhasDeTitulo& titulos_;
    const BuscaAdiante& adiante_;
    const qsizetype linhas_, janelas_, vagas_;
    std::vector<std::atomic<int>> estados_;  // of each window
    std::vector<Parte> partes_;              // the slots, window k in k % vagas_
    std::vector<std::atomic<qsizetype>> donos_;  // the window a slot is held for, -1 for none
    std::atomic<qsizetype> consumidas_{0};   // windows the page has taken
    std::atomic<int> mudancas_{0};           // counts what a waiting helper may look again for
    std::atomic<bool> parar_{false};
};

// The page of a long listing with every row listed and title rows cut into pieces: its
// title rows made by `ajudantes` other threads too, a few windows ahead of the page.
bool fazEmVariasThreads(const CelulasGrade& grade, const ListagemAgrupada& l, const LinhasDeTitulo& titulos,
                        const BuscaAdiante& adiante, Rascunho& rascunho, MontagemPagina& m, int ajudantes) {
    JanelasParalelas janelas(grade, l, titulos, adiante, ajudantes);
    std::vector<std::jthread> threads;
    // Declared after the threads: stops them, once this function leaves, before they are
    // joined.
    struct Para {
        JanelasParalelas& j;
        ~Para() { j.para(); }
    } para{janelas};
    // A system that will not start them all: the page makes what the others leave.
    try {
        for (int t = 0; t < ajudantes; ++t) threads.emplace_back([&janelas] { janelas.ajuda(); });
    } catch (const std::system_error&) {
    }
    AjudantesDaUltimaListagem = int(threads.size());

    // A helper's part goes into the page in runs, between the group rows.
    const auto daParte = [&](qsizetype k, const JanelasParalelas::Parte& p) {
        qsizetype i = janelas.linhasDa(k).first;
        // `pendente` is where the run not yet put in begins.
        qsizetype inicio = 0;
        qsizetype pendente = 0;
        const auto poePendente = [&](qsizetype ate) {
            if (ate > pendente) {
                const qsizetype n = m.pagina.size();
                m.pagina.resize(n + ate - pendente);
                std::memcpy(m.pagina.data() + n, p.bytes.constData() + pendente, std::size_t(ate - pendente));
            }
            pendente = ate;
        };
        for (const JanelasParalelas::Feita& f : p.feitas) {
            const QStringList& linha = grade[i];
            Lido lido = f.lido;
            QByteArray aqui;
            // Made again here, so that the user is told (or what it throws goes to the caller).
            if (f.falhou && !titulos.faz(linha, aqui, lido, true, rascunho)) return false;
            // The previous key's text is read only where a group may close.
            if (f.mudou && i > 0) m.anterior = celula(grade[i - 1], l.chave);
            m.antesDaLinha(f.mudou, [&] { return QStringView(celula(linha, l.chave)); }, [&] { poePendente(inicio); });
            if (f.falhou) {
                poePendente(inicio);
                m.pagina += aqui;
                pendente = f.fim;
            }
            inicio = f.fim;
            m.depoisDaLinha(lido);
            if (m.pagina.size() + inicio - pendente >= kPedacoPagina) {
                poePendente(inicio);
                if (!m.entregaPedaco()) return false;
            }
            ++i;
        }
        poePendente(inicio);
        // A window the page makes next compares its first key with this one's last.
        if (i > 0) m.anterior = celula(grade[i - 1], l.chave);
        return true;
    };
    for (qsizetype k = 0; k < janelas.janelas(); ++k) {
        const auto [de, ate] = janelas.linhasDa(k);
        if (!janelas.tomaNaPagina(
                k, rascunho, [&](const JanelasParalelas::Parte& p) { return daParte(k, p); },
                [&] { return fazNaPagina(grade, de, ate, l, titulos, adiante, rascunho, m); }))
            return false;
    }
    return true;
}

}  // namespace

bool EscreveListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade, const ListagemAgrupada& l,
                             const QString& tipo_relat, const EntregaPagina& entrega) {
    // The period comes from the first and the last listed rows. A bad date there is told
    // after the rows, as a bad value is told first.
    const Periodo periodo = periodoDe(grade, l.data, l.nomeData, [&](const QStringList& x) { return listada(x, l); });
    const Preenchimentos finais =
        finaisDe(tipo_relat, l.variante == VarianteModelo::DuasSecoesComRodape, l.finaisExtras, periodo);
    MontagemPagina m(modelo, grade, l, finais, entrega);
    const LinhasDeTitulo titulos(l, m.secaoDe(l.detalhe), finais);
    const BuscaAdiante adiante(grade, l);
    Rascunho rascunho = titulos.rascunho();
    m.comeca(titulos.tamanhoFixo());

    const bool longa = titulos.direta() && l.detalhe.existe && l.filtro == FiltroListagem::Todas &&
                       grade.size() >= LinhasParaListagemParalela;
    const int ajudantes = longa ? AjudantesDaListagem() : 0;
    AjudantesDaUltimaListagem = 0;
    const bool feita = ajudantes > 0 ? fazEmVariasThreads(grade, l, titulos, adiante, rascunho, m, ajudantes)
                                     : fazNaPagina(grade, 0, grade.size(), l, titulos, adiante, rascunho, m);
    return feita && m.fecha(periodo);
}

std::optional<QByteArray> PaginaListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                                 const ListagemAgrupada& l, const QString& tipo_relat) {
    QByteArray pagina;
    if (!EscreveListagemAgrupada(modelo, grade, l, tipo_relat, [&](QByteArrayView pedaco) {
            pagina += pedaco;
            return true;
        }))
        return std::nullopt;
    return pagina;
}

std::optional<QString> TextoListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const ListagemAgrupada& l, const QString& tipo_relat) {
    const auto pagina = PaginaListagemAgrupada(modelo, grade, l, tipo_relat);
    if (!pagina) return std::nullopt;
    return DeCp1252(*pagina);
}

bool EscreveListagemPersonalizada(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QStringList& titulos,
                                  const QList<int>& colunas, const QString& tipo_relat, const EntregaPagina& entrega) {
    const ColunasTitulo& c = kColunasGerente;
    const Periodo periodo =
        periodoDe(grade, c.vencimento, QStringLiteral("vencimento"), [](const QStringList&) { return true; });
    const Preenchimentos finais = finaisDe(tipo_relat, false, {}, periodo);
    const auto fecha = [&](QString parte) { return ParaCp1252(Preenche(std::move(parte), finais)); };
    const QString& secao = modelo.secao1;

    QStringList marcadores = {kClient, kVenc, kTit, kE, kSac, kValor};
    QStringList escolhidos;
    for (qsizetype i = 0; i < colunas.size(); ++i) escolhidos.append(QStringLiteral("<#CMP%1#>").arg(i + 1));
    marcadores += escolhidos;
    // A chosen field is its column's header, ": " and the row's cell as the grid shows it.
    QList<QByteArray> rotulos;
    for (int coluna : colunas) {
        QByteArray r;
        AcrescentaEscapadoCp1252(r, coluna >= 1 && coluna <= titulos.size() ? titulos[coluna - 1] : QString());
        rotulos.append(r + ": ");
    }
    // The shaded rows and the white ones, each cut once.
    const QString kCor = QStringLiteral("#E0E0E0");
    const SecaoPreparada sombreada(secao, marcadores, finais);
    const SecaoPreparada branca(QString(secao).replace(kCor, QStringLiteral("#FFFFFF")), marcadores, finais);

    // The page is made in the same buffer and handed on a piece at a time.
    QByteArray pagina = fecha(modelo.cabecalho);
    pagina.reserve(kPedacoPagina + 2 * (sombreada.tamanhoFixo() + 4096));
    double total = 0;
    bool sombrear = true;
    QList<QByteArray> buffers(marcadores.size());
    std::vector<QByteArrayView> valores(std::size_t(marcadores.size()));
    const auto escapa = [](QByteArray& destino, QStringView valor) {
        destino.resize(0);
        AcrescentaEscapadoCp1252(destino, valor);
    };
    for (const QStringList& linha : grade) {
        const auto v = valorDaCelula(celula(linha, c.valor));
        if (!v) return false;
        escapa(buffers[0], QStringView(celula(linha, c.cliente)).left(28));
        escapa(buffers[1], celula(linha, c.vencimento));
        escapa(buffers[2], celula(linha, c.titulo));
        escapa(buffers[3], QStringView(celula(linha, c.especie)).left(1));
        escapa(buffers[4], QStringView(celula(linha, c.sacado)).left(30));
        buffers[5].resize(0);
        AcrescentaQuantia(buffers[5], *v);
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            QByteArray& b = buffers[6 + i];
            b = rotulos[i];
            AcrescentaEscapadoCp1252(b, celula(linha, colunas[i] - 1));
        }
        for (qsizetype k = 0; k < buffers.size(); ++k) valores[std::size_t(k)] = buffers[k];
        // The first, third, fifth ... rows keep the template's colour.
        (sombrear ? sombreada : branca).acrescenta(pagina, std::span(valores));
        sombrear = !sombrear;
        total += *v;
        if (pagina.size() >= kPedacoPagina) {
            if (!entrega(pagina)) return false;
            pagina.resize(0);
        }
    }
    Preenchimentos linhaTotal = {{kClient, kTituloTotal},
                                 {kVenc, QString()},
                                 {kTit, QString()},
                                 {kE, QString()},
                                 {kSac, Negrito(QString::number(grade.size()) + QStringLiteral(" títulos"))},
                                 {kValor, Negrito(TextoQuantia(total))}};
    for (const QString& m : escolhidos) linhaTotal.append({m, QString()});
    pagina += fecha(Preenche(secao, linhaTotal));
    pagina += fecha(modelo.rodape);
    if (!periodo.erro.isEmpty()) {
        MsgBox(periodo.erro, Icone::Critico, kTituloMensagem);
        return false;
    }
    return entrega(pagina);
}

std::optional<QString> TextoListagemPersonalizada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                                  const QStringList& titulos, const QList<int>& colunas,
                                                  const QString& tipo_relat) {
    QByteArray pagina;
    if (!EscreveListagemPersonalizada(modelo, grade, titulos, colunas, tipo_relat, [&](QByteArrayView pedaco) {
            pagina += pedaco;
            return true;
        }))
        return std::nullopt;
    return DeCp1252(pagina);
}

std::optional<QString> TextoRelatorioAcertos(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const QString& tipo_relat) {
    Preenchimentos finais = {
        {kTipo, EscapaHtml(tipo_relat)}, {kClient, EscapaHtml(tipo_relat)}, {kEmpresa, EscapaHtml(IDR_EMPRESA)}};
    finais += MarcadoresApagados(false);
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    const SecaoPreparada linhaAcerto(modelo.secao1, {kData, kValor, kHist, kObs}, finais);

    QString texto = fecha(modelo.cabecalho);
    double soma = 0;
    QString data, valor, historico, observacao;
    for (const QStringList& linha : grade) {
        const auto v = valorDaCelula(celula(linha, 0));
        if (!v) return std::nullopt;
        const auto escapa = [](QString& destino, QStringView texto) {
            destino.resize(0);
            AcrescentaEscapado(destino, texto);
        };
        escapa(data, celula(linha, 1));
        escapa(valor, celula(linha, 0));
        escapa(historico, celula(linha, 2));
        escapa(observacao, celula(linha, 3));
        const QStringView valores[] = {data, valor, historico, observacao};
        linhaAcerto.acrescenta(texto, valores);
        soma += *v;
    }
    texto += fecha(Preenche(
        modelo.secao1,
        {{kData, QString()}, {kValor, Negrito(EscapaHtml(MostraValor(soma)))}, {kHist, QString()}, {kObs, QString()}}));
    texto += fecha(modelo.rodape);
    return texto;
}

namespace {

void escreveEMostra(const std::optional<QString>& texto) {
    if (!texto) return;
    if (const auto caminho = GravaRelatorio(*texto)) AbreRelatorio(*caminho, true);
}

// The page written as it is made, then shown.
void escreveEMostra(const std::function<bool(const EntregaPagina&)>& escreve) {
    if (const auto caminho = GravaRelatorioCp1252(escreve)) AbreRelatorio(*caminho, true);
}

}  // namespace

void ListaAgrupada(const CelulasGrade& grade, const ListagemAgrupada& listagem, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(listagem.modelo, listagem.variante);
    if (!modelo) return;
    escreveEMostra(
        [&](const EntregaPagina& entrega) { return EscreveListagemAgrupada(*modelo, grade, listagem, tipo_relat, entrega); });
}

void ListaPersonalizada(const CelulasGrade& grade, const QStringList& titulos, const QList<int>& colunas,
                        const QString& tipo_relat) {
    const auto modelo = CarregaModelo(colunas.size() > 3 ? kModeloPersonalizado6 : kModeloPersonalizado3,
                                      VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra([&](const EntregaPagina& entrega) {
        return EscreveListagemPersonalizada(*modelo, grade, titulos, colunas, tipo_relat, entrega);
    });
}

void ListaAcertos(const CelulasGrade& grade, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(kModeloAcertos, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra(TextoRelatorioAcertos(*modelo, grade, tipo_relat));
}

}  // namespace quelvar
