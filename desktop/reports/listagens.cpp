#include "listagens.h"

#include "cp1252.h"
#include "datas.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relatorios.h"

#include <span>

namespace quelvar {
namespace {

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

// The grid's cell, or the empty text past the row's end.
const QString& celula(const QStringList& linha, int coluna) {
    static const QString kVazia;
    return coluna >= 0 && coluna < linha.size() ? linha[coluna] : kVazia;
}

bool listada(const QStringList& linha, const ListagemVencimento& l) {
    switch (l.filtro) {
    case FiltroListagem::Todas: return true;
    case FiltroListagem::MarcadasSim: return celula(linha, 0) == QLatin1String("Sim");
    case FiltroListagem::SemLinhasTotal: return celula(linha, l.especie).size() > 1;
    }
    return false;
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

ListagemVencimento ListagemTransferir() {
    ListagemVencimento l;
    l.titulo = 1;
    l.valor = 2;
    l.vencimento = 3;
    l.especie = 4;
    l.cliente = 5;
    l.sacado = 6;
    l.filtro = FiltroListagem::MarcadasSim;
    return l;
}

ListagemVencimento ListagemTitulos() {
    ListagemVencimento l;
    l.contaTitulos = true;
    return l;
}

ListagemVencimento ListagemTitulosMora() {
    ListagemVencimento l = ListagemTitulos();
    l.modelo = kModeloVencimentoMora;
    l.mora = 14;
    l.moraSoPositiva = true;
    return l;
}

ListagemVencimento ListagemTitulosBaixa() {
    ListagemVencimento l = ListagemTitulos();
    l.modelo = kModeloBaixa;
    l.vencimento = 11;
    l.corteCliente = 20;
    l.corteSacado = 25;
    l.mora = 14;
    l.contagemEmTitulo = true;
    l.nomeData = QStringLiteral("baixa");
    return l;
}

ListagemVencimento ListagemRisco() {
    ListagemVencimento l;
    l.filtro = FiltroListagem::SemLinhasTotal;
    return l;
}

ListagemVencimento ListagemBaixar() { return ListagemTransferir(); }

ListagemVencimento ListagemBaixasTransferir() {
    ListagemVencimento l = ListagemTransferir();
    l.filtro = FiltroListagem::Todas;
    return l;
}

std::optional<QString> TextoListagemVencimento(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                               const ListagemVencimento& l, const QString& tipo_relat) {
    const QString& secao = modelo.secao1;
    const bool comMora = l.mora >= 0;

    // The period comes from the first and the last listed rows, found from either end. A
    // bad date there is told after the rows, as a bad value is told first.
    const QStringList* primeiraLinha = nullptr;
    const QStringList* ultimaLinha = nullptr;
    for (const QStringList& linha : grade)
        if (listada(linha, l)) {
            primeiraLinha = &linha;
            break;
        }
    for (auto i = grade.crbegin(); primeiraLinha && i != grade.crend(); ++i)
        if (listada(*i, l)) {
            ultimaLinha = &*i;
            break;
        }
    // The earlier of the first and the last listed key date opens the period. With no
    // listed row there is no period to show.
    QString inicio;
    QString fim;
    QString dataInvalida;
    if (primeiraLinha) {
        const QString& primeira = celula(*primeiraLinha, l.vencimento);
        const QString& ultima = celula(*ultimaLinha, l.vencimento);
        const QDate d1 = lerDataDigitada(primeira.trimmed());
        const QDate d2 = lerDataDigitada(ultima.trimmed());
        if (!d1.isValid() || !d2.isValid())
            dataInvalida = QStringLiteral("Data de ") + l.nomeData + QStringLiteral(" inválida na lista: ") +
                           (d1.isValid() ? ultima : primeira);
        inicio = d1 > d2 ? ultima : primeira;
        fim = d1 > d2 ? primeira : ultima;
    }

    // What the whole report gets filled with at its end, put into each part of it.
    Preenchimentos finais = {{kTipo, EscapaHtml(tipo_relat)}};
    finais += MarcadoresApagados(false);
    finais += {{kEmpresa, EscapaHtml(IDR_EMPRESA)}, {kStVenc, EscapaHtml(inicio)}, {kEndVenc, EscapaHtml(fim)}};
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };

    QStringList todos = {kClient, kVenc, kTit, kE, kSac, kValor};
    if (comMora) todos.append(kMora);
    // A group row's late-interest sum, in bold; the row unchanged without late interest.
    const auto poeMora = [&](QString linha, double soma) {
        return comMora ? Preenche(std::move(linha), kMora, Negrito(TextoQuantia(soma))) : linha;
    };
    const SecaoPreparada linhaTitulo(secao, todos, finais);

    QString texto = fecha(modelo.cabecalho);
    // Room for the rows: the section's text and about a hundred characters of values each.
    texto.reserve(texto.size() + grade.size() * (linhaTitulo.tamanhoFixo() + 100) + 8 * secao.size() +
                  modelo.rodape.size());
    AconselhaPaginasGrandes(texto.data(), texto.capacity() * qsizetype(sizeof(QChar)));
    double somaGrupo = 0;
    double total = 0;
    double moraGrupo = 0;
    double moraTotal = 0;
    QStringView anterior;
    // The row's values, escaped into buffers kept from row to row.
    QString cliente, chaveHtml, titulo, especie, sacado;

    for (const QStringList& linha : grade) {
        if (!listada(linha, l)) continue;
        const auto valorLido = valorDaCelula(celula(linha, l.valor));
        if (!valorLido) return std::nullopt;
        const double valorLinha = *valorLido;
        std::optional<double> moraLida = 0.0;
        if (comMora && !(moraLida = valorDaCelula(celula(linha, l.mora)))) return std::nullopt;
        const double moraLinha = *moraLida;
        const QString& chave = celula(linha, l.vencimento);
        // Groups are runs of adjacent rows; a group whose sum is not above 0 runs on.
        if (somaGrupo > 0 && chave != anterior) {
            texto += fecha(poeMora(LinhaSubtotal(secao, kClient, EscapaHtml(anterior.toString()), kValor, somaGrupo,
                                                 {kVenc, kTit, kE, kSac}),
                                   moraGrupo));
            texto += fecha(LinhaSeparadora(secao, todos));
            somaGrupo = 0;
            moraGrupo = 0;
        }
        if (somaGrupo == 0) {
            QStringList vazios = {kVenc, kTit, kE, kSac, kValor};
            if (comMora) vazios.append(kMora);
            texto += fecha(LinhaCabecalhoGrupo(secao, kClient, EscapaHtml(chave), vazios));
        }
        const auto escapa = [](QString& destino, QStringView valor) {
            destino.resize(0);
            AcrescentaEscapado(destino, valor);
        };
        escapa(cliente, QStringView(celula(linha, l.cliente)).left(l.corteCliente));
        escapa(chaveHtml, chave);
        escapa(titulo, celula(linha, l.titulo));
        escapa(especie, QStringView(celula(linha, l.especie)).left(1));
        escapa(sacado, QStringView(celula(linha, l.sacado)).left(l.corteSacado));
        const QString valor = TextoQuantia(valorLinha);
        const QString mora = comMora ? TextoQuantia(moraLinha) : QString();
        const QStringView valores[] = {cliente, chaveHtml, titulo, especie, sacado, valor, mora};
        linhaTitulo.acrescenta(texto, std::span(valores, std::size_t(todos.size())));
        anterior = chave;
        somaGrupo += valorLinha;
        total += valorLinha;
        if (!l.moraSoPositiva || moraLinha > 0) {
            moraGrupo += moraLinha;
            moraTotal += moraLinha;
        }
    }

    // The last group's key stands in the due-date column, unlike the subtotals above.
    texto += fecha(poeMora(
        LinhaSubtotal(secao, kVenc, EscapaHtml(anterior.toString()), kValor, somaGrupo, {kClient, kTit, kE, kSac}),
        moraGrupo));
    texto += fecha(LinhaSeparadora(secao, todos));
    const QString contagem =
        l.contaTitulos ? Negrito(QString::number(grade.size()) + QStringLiteral(" títulos")) : QString();
    texto += fecha(poeMora(LinhaTotal(secao, {{kClient, QStringLiteral("<b>Total</b>")},
                                              {kVenc, QStringLiteral("<b>Total:</b>")},
                                              {kTit, l.contagemEmTitulo ? contagem : QString()},
                                              {kE, QString()},
                                              {kSac, l.contagemEmTitulo ? QString() : contagem},
                                              {kValor, Negrito(TextoQuantia(total))}}),
                           moraTotal));
    texto += fecha(modelo.rodape);
    if (!dataInvalida.isEmpty()) {
        MsgBox(dataInvalida, Icone::Critico, kTituloMensagem);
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

void ListaPorVencimento(const CelulasGrade& grade, const ListagemVencimento& listagem, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(listagem.modelo, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra(TextoListagemVencimento(*modelo, grade, listagem, tipo_relat));
}

void ListaAcertos(const CelulasGrade& grade, const QString& tipo_relat) {
    const auto modelo = CarregaModelo(kModeloAcertos, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    escreveEMostra(TextoRelatorioAcertos(*modelo, grade, tipo_relat));
}

}  // namespace quelvar
