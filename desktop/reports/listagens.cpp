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
#include <cstring>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace quelvar {
namespace {

// A page is handed on in pieces of about this size, which stay in the cache.
constexpr qsizetype kPedacoPagina = 256 * 1024;
// How many rows ahead a listing fetches the cells it will read.
constexpr qsizetype kAdiante = 16;
// Rows a long listing's threads make at a time, among them.
constexpr qsizetype kJanelaParalela = 4096;

// The threads that make a long listing's rows: the processors but one (which puts the page
// together), at most six.
int TrabalhadoresDaListagem() {
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::min(n > 1 ? n - 1 : 0u, 6u));
}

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

void escapaEm(QString& destino, QStringView valor) {
    destino.resize(0);
    AcrescentaEscapado(destino, valor);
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

bool EscreveListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade, const ListagemAgrupada& l,
                             const QString& tipo_relat, const EntregaPagina& entrega) {
    const bool duasSecoes = l.variante == VarianteModelo::DuasSecoesComRodape;
    const bool comMora = l.mora >= 0;

    // The period comes from the first and the last listed rows. A bad date there is told
    // after the rows, as a bad value is told first.
    const Periodo periodo = periodoDe(grade, l.data, l.nomeData, [&](const QStringList& x) { return listada(x, l); });
    const Preenchimentos finais = finaisDe(tipo_relat, duasSecoes, l.finaisExtras, periodo);
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    const auto bytes = [&](QString parte) { return ParaCp1252(fecha(std::move(parte))); };

    // Each kind of row copies its section with what the other kinds of that section fill,
    // and it leaves alone, emptied; what the final substitutions fill stays for them.
    const auto marcadoresDe = [](const LinhaListagem& tipo) {
        QStringList r;
        for (const CampoListagem& c : tipo.campos) r.append(c.marcador);
        return r;
    };
    QStringList daSecao[2];
    for (const LinhaListagem* tipo :
         {&l.cabecalho, &l.detalhe, &l.subtotal, &l.subtotalFinal, &l.separador, &l.separadorFinal, &l.total}) {
        if (!tipo->existe) continue;
        QStringList& lista = daSecao[tipo->secao == 2 ? 1 : 0];
        for (const CampoListagem& c : tipo->campos) {
            const bool ficaProFim =
                std::any_of(finais.cbegin(), finais.cend(), [&](const auto& f) { return f.first == c.marcador; });
            if (!ficaProFim && !lista.contains(c.marcador)) lista.append(c.marcador);
        }
    }
    const auto secaoDe = [&](const LinhaListagem& tipo) {
        const bool segunda = tipo.secao == 2;
        return SecaoDoTipo(segunda ? modelo.secao2 : modelo.secao1, daSecao[segunda ? 1 : 0], marcadoresDe(tipo));
    };
    const QString secaoCabecalho = secaoDe(l.cabecalho);
    const QString secaoDetalhe = secaoDe(l.detalhe);
    const QString secaoSubtotal = secaoDe(l.subtotal);

    // The running figures a group row shows.
    double somaGrupo = 0;
    double total = 0;
    double moraGrupo = 0;
    double moraTotal = 0;
    const QString contagemTitulos = QString::number(grade.size()) + QStringLiteral(" títulos</b>");
    // A group row, or the total, filled from the figures; the key is the group's.
    const auto linhaGrupo = [&](const LinhaListagem& tipo, const QString& secao, QStringView chaveGrupo) {
        QString r = secao;
        for (const CampoListagem& c : tipo.campos) {
            QString v;
            switch (c.poe) {
            case ValorCampo::Vazio: break;
            case ValorCampo::Regra: v = kLinhaHorizontal; break;
            case ValorCampo::Texto: v = c.texto; break;
            case ValorCampo::Chave: v = Negrito(EscapaHtml(chaveGrupo.toString())); break;
            case ValorCampo::Soma: v = Negrito(TextoQuantia(somaGrupo)); break;
            case ValorCampo::SomaMora: v = Negrito(TextoQuantia(moraGrupo)); break;
            case ValorCampo::Total: v = Negrito(TextoQuantia(total)); break;
            case ValorCampo::TotalMora: v = Negrito(TextoQuantia(moraTotal)); break;
            case ValorCampo::Contagem: v = QStringLiteral("<b>") + c.texto + contagemTitulos; break;
            // Cells belong to title rows; a group row has none.
            case ValorCampo::Celula:
            case ValorCampo::Inicial:
            case ValorCampo::Quantia: break;
            }
            r = Preenche(std::move(r), c.marcador, v);
        }
        if (tipo.regraNoRS) r = Preenche(std::move(r), QStringLiteral("R$"), kLinhaHorizontal);
        return bytes(std::move(r));
    };
    // Rows that do not change within the report.
    const QByteArray separador = l.separador.existe ? linhaGrupo(l.separador, secaoDe(l.separador), {}) : QByteArray();
    const QByteArray separadorFinal =
        l.separadorFinal.existe ? linhaGrupo(l.separadorFinal, secaoDe(l.separadorFinal), {}) : QByteArray();

    QStringList marcadores;
    for (const CampoListagem& c : l.detalhe.campos) marcadores.append(c.marcador);
    const SecaoPreparada linhaTitulo(secaoDetalhe, l.detalhe.existe ? marcadores : QStringList(), finais);

    // The page is made in one buffer handed on whenever it holds a piece: its memory is
    // touched once and stays in the cache for the next piece.
    QByteArray pagina = bytes(modelo.cabecalho);
    pagina.reserve(kPedacoPagina + 2 * (linhaTitulo.tamanhoFixo() + 4096));
    const auto entregaPedaco = [&] {
        if (pagina.size() < kPedacoPagina) return true;
        if (!entrega(pagina)) return false;
        pagina.resize(0);
        return true;
    };
    // What a title row puts in each placeholder: a cell escaped (six bytes a character at
    // most), an amount, or the report's own markup, put in once.
    const QList<CampoListagem>& campos = l.detalhe.campos;
    QList<QByteArray> fixos(campos.size());
    bool fixosSimples = true;
    for (qsizetype k = 0; k < campos.size(); ++k) {
        if (campos[k].poe == ValorCampo::Texto) fixos[k] = ParaCp1252(campos[k].texto);
        else if (campos[k].poe == ValorCampo::Regra) fixos[k] = ParaCp1252(kLinhaHorizontal);
        fixosSimples = fixosSimples && !fixos[k].contains('<') && !fixos[k].contains('>');
    }
    const auto textoCelula = [&](const QStringList& linha, const CampoListagem& c) {
        const QStringView v = celula(linha, c.coluna);
        return c.poe == ValorCampo::Inicial ? v.left(1) : c.corte < 0 ? v : v.left(c.corte);
    };
    const auto maximo = [&](const QStringList& linha, qsizetype k) -> qsizetype {
        switch (campos[k].poe) {
        case ValorCampo::Celula:
        case ValorCampo::Inicial: return 6 * textoCelula(linha, campos[k]).size();
        case ValorCampo::Quantia: return kMaximoQuantia;
        default: return fixos[k].size();
        }
    };
    // What is read from a row: its value and late interest, and their ready texts where the
    // cells hold them so.
    struct Lido {
        double valor = 0;
        double mora = 0;
        QStringView valorPronto, moraPronta;
    };
    // An amount cell's value; a cell that is none is told to the user when `avisa`.
    const auto valorCelula = [](const QString& texto, bool avisa) {
        return avisa ? valorDaCelula(texto) : LerNumero(texto);
    };
    // nullptr when a cell that must be an amount is not.
    const auto escreve = [&](const QStringList& linha, qsizetype k, char* d, const Lido& lido, bool avisa) -> char* {
        const CampoListagem& c = campos[k];
        switch (c.poe) {
        case ValorCampo::Celula:
        case ValorCampo::Inicial: return EscreveEscapadoCp1252(d, textoCelula(linha, c));
        case ValorCampo::Quantia: {
            const QStringView pronta =
                c.coluna == l.valor ? lido.valorPronto : c.coluna == l.mora ? lido.moraPronta : QStringView();
            // Digits, points, a comma and a sign.
            for (const QChar ch : pronta) *d++ = char(ch.unicode());
            if (!pronta.isEmpty()) return d;
            std::optional<double> v;
            if (c.coluna == l.valor) v = lido.valor;
            else if (c.coluna == l.mora) v = lido.mora;
            else if (!(v = valorCelula(celula(linha, c.coluna), avisa))) return nullptr;
            return EscreveQuantia(d, *v);
        }
        default:
            std::memcpy(d, fixos[k].constData(), std::size_t(fixos[k].size()));
            return d + fixos[k].size();
        }
    };
    // An amount cell's value, and its ready text or the empty one.
    const auto leQuantia = [&](const QString& texto, QStringView& pronta, bool avisa) -> std::optional<double> {
        pronta = quantiaPronta(texto);
        if (!pronta.isEmpty())
            if (const auto v = LerNumero(QString::fromRawData(pronta.data(), pronta.size()))) return v;
        pronta = {};
        return valorCelula(texto, avisa);
    };
    // The row straight into the page where the section was cut into pieces and no value can
    // meet a placeholder; else each value into a buffer first.
    const bool direta = linhaTitulo.direta() && fixosSimples;
    QList<QByteArray> buffers(campos.size());
    std::vector<QByteArrayView> valores(std::size_t(campos.size()));
    // A listed row's figures read and its title row, if the listing has one, appended to
    // `saida`; false when a cell that must be an amount is not (told when `avisa`). Only
    // direct rows are made away from the page (they touch nothing shared).
    const auto fazLinha = [&](const QStringList& linha, QByteArray& saida, Lido& lido, bool avisa) {
        const auto v = leQuantia(celula(linha, l.valor), lido.valorPronto, avisa);
        if (!v) return false;
        lido.valor = *v;
        lido.mora = 0;
        lido.moraPronta = {};
        if (comMora) {
            const auto m = leQuantia(celula(linha, l.mora), lido.moraPronta, avisa);
            if (!m) return false;
            lido.mora = *m;
        }
        if (!l.detalhe.existe) return true;
        if (direta)
            return linhaTitulo.escreveDireta(
                saida, [&](int k) { return maximo(linha, k); },
                [&](int k, char* d) { return escreve(linha, k, d, lido, avisa); });
        for (qsizetype k = 0; k < campos.size(); ++k) {
            QByteArray& b = buffers[k];
            b.resize(maximo(linha, k));
            char* fim = escreve(linha, k, b.data(), lido, avisa);
            if (!fim) return false;
            b.resize(fim - b.constData());
            valores[std::size_t(k)] = b;
        }
        linhaTitulo.acrescenta(saida, std::span(valores));
        return true;
    };

    // Groups are runs of adjacent rows; a group whose sum is not above 0 runs on. The group
    // rows before a listed row whose key is `chave` (`mudou`: not the previous listed row's);
    // `abre()` is called before any is put in the page.
    QStringView anterior;
    const auto antesDaLinha = [&](bool mudou, const auto& chave, const auto& abre) {
        if ((somaGrupo > 0 && mudou) || (somaGrupo == 0 && l.cabecalho.existe)) abre();
        if (somaGrupo > 0 && mudou) {
            pagina += linhaGrupo(l.subtotal, secaoSubtotal, anterior);
            pagina += separador;
            somaGrupo = 0;
            moraGrupo = 0;
        }
        if (somaGrupo == 0 && l.cabecalho.existe) pagina += linhaGrupo(l.cabecalho, secaoCabecalho, chave());
    };
    const auto depoisDaLinha = [&](const Lido& lido) {
        somaGrupo += lido.valor;
        total += lido.valor;
        if (!l.moraSoPositiva || lido.mora > 0) {
            moraGrupo += lido.mora;
            moraTotal += lido.mora;
        }
    };

    // The cells lie all over the heap: a later row's cells are fetched while this one is
    // written, first where its list holds them, then their texts.
    QList<int> colunasLidas{l.valor, l.mora, l.chave, l.especie, 0};
    for (const CampoListagem& c : campos) colunasLidas.append(c.coluna);
    std::sort(colunasLidas.begin(), colunasLidas.end());
    colunasLidas.erase(std::unique(colunasLidas.begin(), colunasLidas.end()), colunasLidas.end());
    colunasLidas.removeIf([](int c) { return c < 0; });
    const qsizetype linhas = grade.size();
    const auto busca = [&](qsizetype i, qsizetype ate) {
        const auto buscaLista = [&](qsizetype j) {
            if (j >= ate) return;
            const QStringList& x = grade[j];
            for (const int c : colunasLidas)
                if (c < x.size()) __builtin_prefetch(x.constData() + c);
        };
        const auto buscaTextos = [&](qsizetype j) {
            if (j >= ate) return;
            const QStringList& x = grade[j];
            for (const int c : colunasLidas)
                if (c < x.size()) __builtin_prefetch(x[c].constData());
        };
        buscaLista(i + kAdiante);
        buscaTextos(i + kAdiante / 2);
    };
    const auto comecaBusca = [&](qsizetype de, qsizetype ate) {
        for (qsizetype i = de; i < de + kAdiante && i < ate; ++i)
            for (const int c : colunasLidas)
                if (c < grade[i].size()) __builtin_prefetch(grade[i].constData() + c);
    };

    const int trabalhadores = TrabalhadoresDaListagem();
    bool feitaEmThreads = false;
    if (direta && l.detalhe.existe && l.filtro == FiltroListagem::Todas && trabalhadores > 0 &&
        linhas >= LinhasParaListagemParalela) {
        // A long listing: the title rows are made on other threads, a window of rows ahead,
        // while this one puts in the group rows and hands the page on.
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
        const qsizetype janela = std::max<qsizetype>(kJanelaParalela, trabalhadores);
        const qsizetype janelas = (linhas + janela - 1) / janela;
        std::vector<Parte> partes[2] = {std::vector<Parte>(static_cast<std::size_t>(trabalhadores)),
                                        std::vector<Parte>(static_cast<std::size_t>(trabalhadores))};
        const auto fatia = [&](qsizetype k, int t) {
            const qsizetype inicio = k * janela;
            const qsizetype fim = std::min(linhas, inicio + janela);
            const qsizetype n = fim - inicio;
            return std::pair{inicio + n * t / trabalhadores, inicio + n * (t + 1) / trabalhadores};
        };
        // A window's rows are made in its slot once the page has taken what the slot held;
        // the page takes a window once each thread has made its share. What they agree on
        // goes through these counters alone.
        struct Sinais {
            std::atomic<int> consumidas{0};  // windows the page has taken
            std::atomic<int> prontas[2] = {0, 0};  // threads done with the slot's window
            std::atomic<bool> parar{false};
        } sinais;
        const auto faz = [&](qsizetype k, int t) {
            Parte& p = partes[k % 2][std::size_t(t)];
            p.bytes.resize(0);
            p.feitas.clear();
            const auto [de, ate] = fatia(k, t);
            comecaBusca(de, ate);
            for (qsizetype i = de; i < ate; ++i) {
                busca(i, ate);
                Feita f;
                f.mudou = i == 0 || celula(grade[i], l.chave) != celula(grade[i - 1], l.chave);
                const qsizetype antes = p.bytes.size();
                try {
                    f.falhou = !fazLinha(grade[i], p.bytes, f.lido, false);
                } catch (...) {
                    // Made again on the page's thread, where it throws to the caller.
                    f.falhou = true;
                    p.bytes.resize(antes);
                }
                f.fim = p.bytes.size();
                p.feitas.push_back(f);
            }
        };
        const auto trabalha = [&](int t) {
            for (qsizetype k = 0; k < janelas; ++k) {
                for (;;) {
                    const int c = sinais.consumidas.load(std::memory_order_acquire);
                    if (sinais.parar.load(std::memory_order_acquire)) return;
                    if (k < c + 2) break;
                    sinais.consumidas.wait(c, std::memory_order_acquire);
                }
                faz(k, t);
                sinais.prontas[k % 2].fetch_add(1, std::memory_order_release);
                sinais.prontas[k % 2].notify_all();
            }
        };
        std::vector<std::jthread> threads;
        // Declared after the threads: stops them, once this function leaves, before they are
        // joined.
        struct Para {
            Sinais& s;
            ~Para() {
                s.parar.store(true, std::memory_order_release);
                s.consumidas.fetch_add(1, std::memory_order_release);
                s.consumidas.notify_all();
            }
        } para{sinais};
        // A system that will not start them all: those started are stopped and joined as the
        // block is left, and the rows are made on this thread below.
        try {
            for (int t = 0; t < trabalhadores; ++t) threads.emplace_back(trabalha, t);
            feitaEmThreads = true;
        } catch (const std::system_error&) {
        }

        qsizetype anteriorIdx = -1;
        for (qsizetype k = 0; feitaEmThreads && k < janelas; ++k) {
            for (;;) {
                const int n = sinais.prontas[k % 2].load(std::memory_order_acquire);
                if (n == trabalhadores) break;
                sinais.prontas[k % 2].wait(n, std::memory_order_acquire);
            }
            for (int t = 0; t < trabalhadores; ++t) {
                const Parte& p = partes[k % 2][std::size_t(t)];
                qsizetype i = fatia(k, t).first;
                // The part's rows go into the page in runs, between the group rows; `pendente`
                // is where the run not yet put in begins.
                qsizetype inicio = 0;
                qsizetype pendente = 0;
                const auto poePendente = [&](qsizetype ate) {
                    if (ate > pendente) {
                        const qsizetype n = pagina.size();
                        pagina.resize(n + ate - pendente);
                        std::memcpy(pagina.data() + n, p.bytes.constData() + pendente, std::size_t(ate - pendente));
                    }
                    pendente = ate;
                };
                for (const Feita& f : p.feitas) {
                    const QStringList& linha = grade[i];
                    Lido lido = f.lido;
                    QByteArray aqui;
                    if (f.falhou) {
                        // Made again here, so that the user is told (or what it throws goes
                        // to the caller).
                        if (!fazLinha(linha, aqui, lido, true)) return false;
                    }
                    // The previous key's text is read only where a group may close.
                    if (f.mudou && anteriorIdx >= 0) anterior = celula(grade[anteriorIdx], l.chave);
                    antesDaLinha(
                        f.mudou, [&] { return QStringView(celula(linha, l.chave)); }, [&] { poePendente(inicio); });
                    if (f.falhou) {
                        poePendente(inicio);
                        pagina += aqui;
                        pendente = f.fim;
                    }
                    inicio = f.fim;
                    anteriorIdx = i;
                    depoisDaLinha(lido);
                    if (pagina.size() + inicio - pendente >= kPedacoPagina) {
                        poePendente(inicio);
                        if (!entregaPedaco()) return false;
                    }
                    ++i;
                }
                poePendente(inicio);
            }
            // The slot is free for the window after the next.
            sinais.prontas[k % 2].store(0, std::memory_order_relaxed);
            sinais.consumidas.fetch_add(1, std::memory_order_release);
            sinais.consumidas.notify_all();
        }
        if (anteriorIdx >= 0) anterior = celula(grade[anteriorIdx], l.chave);
    }
    if (!feitaEmThreads) {
        comecaBusca(0, linhas);
        Lido lido;
        for (qsizetype i = 0; i < linhas; ++i) {
            busca(i, linhas);
            const QStringList& linha = grade[i];
            if (!listada(linha, l)) continue;
            const QString& chave = celula(linha, l.chave);
            antesDaLinha(chave != anterior, [&] { return QStringView(chave); }, [] {});
            if (!fazLinha(linha, pagina, lido, true)) return false;
            anterior = chave;
            depoisDaLinha(lido);
            if (!entregaPedaco()) return false;
        }
    }

    pagina += linhaGrupo(l.subtotalFinal, secaoDe(l.subtotalFinal), anterior);
    pagina += separadorFinal;
    pagina += linhaGrupo(l.total, secaoDe(l.total), {});
    pagina += bytes(modelo.rodape);
    if (!periodo.erro.isEmpty()) {
        MsgBox(periodo.erro, Icone::Critico, kTituloMensagem);
        return false;
    }
    return entrega(pagina);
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

std::optional<QString> TextoListagemPersonalizada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                                  const QStringList& titulos, const QList<int>& colunas,
                                                  const QString& tipo_relat) {
    const ColunasTitulo& c = kColunasGerente;
    const Periodo periodo =
        periodoDe(grade, c.vencimento, QStringLiteral("vencimento"), [](const QStringList&) { return true; });
    const Preenchimentos finais = finaisDe(tipo_relat, false, {}, periodo);
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    const QString& secao = modelo.secao1;

    QStringList marcadores = {kClient, kVenc, kTit, kE, kSac, kValor};
    QStringList escolhidos;
    for (qsizetype i = 0; i < colunas.size(); ++i) escolhidos.append(QStringLiteral("<#CMP%1#>").arg(i + 1));
    marcadores += escolhidos;
    // A chosen field is its column's header, ": " and the row's cell as the grid shows it.
    QStringList rotulos;
    for (int coluna : colunas) {
        QString r;
        AcrescentaEscapado(r, coluna >= 1 && coluna <= titulos.size() ? titulos[coluna - 1] : QString());
        rotulos.append(r + QStringLiteral(": "));
    }
    // The shaded rows and the white ones, each cut once.
    const QString kCor = QStringLiteral("#E0E0E0");
    const SecaoPreparada sombreada(secao, marcadores, finais);
    const SecaoPreparada branca(QString(secao).replace(kCor, QStringLiteral("#FFFFFF")), marcadores, finais);

    QString texto = fecha(modelo.cabecalho);
    texto.reserve(texto.size() + grade.size() * (sombreada.tamanhoFixo() + 200) + 2 * secao.size() +
                  modelo.rodape.size());
    AconselhaPaginasGrandes(texto.data(), texto.capacity() * qsizetype(sizeof(QChar)));
    double total = 0;
    bool sombrear = true;
    QList<QString> buffers(marcadores.size());
    std::vector<QStringView> valores(std::size_t(marcadores.size()));
    for (const QStringList& linha : grade) {
        const auto v = valorDaCelula(celula(linha, c.valor));
        if (!v) return std::nullopt;
        escapaEm(buffers[0], QStringView(celula(linha, c.cliente)).left(28));
        escapaEm(buffers[1], celula(linha, c.vencimento));
        escapaEm(buffers[2], celula(linha, c.titulo));
        escapaEm(buffers[3], QStringView(celula(linha, c.especie)).left(1));
        escapaEm(buffers[4], QStringView(celula(linha, c.sacado)).left(30));
        buffers[5] = TextoQuantia(*v);
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            QString& b = buffers[6 + i];
            b = rotulos[i];
            AcrescentaEscapado(b, celula(linha, colunas[i] - 1));
        }
        for (qsizetype k = 0; k < buffers.size(); ++k) valores[std::size_t(k)] = buffers[k];
        // The first, third, fifth ... rows keep the template's colour.
        (sombrear ? sombreada : branca).acrescenta(texto, std::span(valores));
        sombrear = !sombrear;
        total += *v;
    }
    Preenchimentos linhaTotal = {{kClient, kTituloTotal},
                                 {kVenc, QString()},
                                 {kTit, QString()},
                                 {kE, QString()},
                                 {kSac, Negrito(QString::number(grade.size()) + QStringLiteral(" títulos"))},
                                 {kValor, Negrito(TextoQuantia(total))}};
    for (const QString& m : escolhidos) linhaTotal.append({m, QString()});
    texto += fecha(Preenche(secao, linhaTotal));
    texto += fecha(modelo.rodape);
    if (!periodo.erro.isEmpty()) {
        MsgBox(periodo.erro, Icone::Critico, kTituloMensagem);
        return std::nullopt;
    }
    return texto;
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

}  // namespace

void ListaAgrupada(const CelulasGrade& grade, const ListagemAgrupada& listagem, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(listagem.modelo, listagem.variante);
    if (!modelo) return;
    const auto caminho = GravaRelatorioCp1252(
        [&](const EntregaPagina& entrega) { return EscreveListagemAgrupada(*modelo, grade, listagem, tipo_relat, entrega); });
    if (caminho) AbreRelatorio(*caminho, true);
}

void ListaPersonalizada(const CelulasGrade& grade, const QStringList& titulos, const QList<int>& colunas,
                        const QString& tipo_relat) {
    const auto modelo = CarregaModelo(colunas.size() > 3 ? kModeloPersonalizado6 : kModeloPersonalizado3,
                                      VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra(TextoListagemPersonalizada(*modelo, grade, titulos, colunas, tipo_relat));
}

void ListaAcertos(const CelulasGrade& grade, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(kModeloAcertos, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra(TextoRelatorioAcertos(*modelo, grade, tipo_relat));
}

}  // namespace quelvar
