#include "listagens.h"

#include "datas.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relatorios.h"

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
    if (!v) MsgBox(QStringLiteral("Valor inválido na lista: ") + texto, Icone::Critico, kTituloMensagem);
    return v;
}

bool listada(const QStringList& linha, const ListagemVencimento& l) {
    switch (l.filtro) {
    case FiltroListagem::Todas: return true;
    case FiltroListagem::MarcadasSim: return linha.value(0) == QLatin1String("Sim");
    case FiltroListagem::SemLinhasTotal: return linha.value(l.especie).size() > 1;
    }
    return false;
}

}  // namespace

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
    QStringList todos = {kClient, kVenc, kTit, kE, kSac, kValor};
    if (comMora) todos.append(kMora);
    // A group row's late-interest sum, in bold; the row unchanged without late interest.
    const auto poeMora = [&](QString linha, double soma) {
        return comMora ? Preenche(std::move(linha), kMora, Negrito(TextoQuantia(soma))) : linha;
    };
    QString texto = modelo.cabecalho;
    double somaGrupo = 0;
    double total = 0;
    double moraGrupo = 0;
    double moraTotal = 0;
    QString anterior;
    std::optional<QString> primeira;

    for (const QStringList& linha : grade) {
        if (!listada(linha, l)) continue;
        const QString chave = linha.value(l.vencimento);
        const auto valor = valorDaCelula(linha.value(l.valor));
        if (!valor) return std::nullopt;
        std::optional<double> mora = 0.0;
        if (comMora && !(mora = valorDaCelula(linha.value(l.mora)))) return std::nullopt;
        // Groups are runs of adjacent rows; a group whose sum is not above 0 runs on.
        if (somaGrupo > 0 && chave != anterior) {
            texto += poeMora(
                LinhaSubtotal(secao, kClient, EscapaHtml(anterior), kValor, somaGrupo, {kVenc, kTit, kE, kSac}),
                moraGrupo);
            texto += LinhaSeparadora(secao, todos);
            somaGrupo = 0;
            moraGrupo = 0;
        }
        if (somaGrupo == 0) {
            QStringList vazios = {kVenc, kTit, kE, kSac, kValor};
            if (comMora) vazios.append(kMora);
            texto += LinhaCabecalhoGrupo(secao, kClient, EscapaHtml(chave), vazios);
        }
        if (!primeira) primeira = chave;
        Preenchimentos campos = {{kClient, EscapaHtml(linha.value(l.cliente).left(l.corteCliente))},
                                 {kVenc, EscapaHtml(chave)},
                                 {kTit, EscapaHtml(linha.value(l.titulo))},
                                 {kE, EscapaHtml(linha.value(l.especie).left(1))},
                                 {kSac, EscapaHtml(linha.value(l.sacado).left(l.corteSacado))},
                                 {kValor, TextoQuantia(*valor)}};
        if (comMora) campos.append({kMora, TextoQuantia(*mora)});
        texto += Preenche(secao, campos);
        anterior = chave;
        somaGrupo += *valor;
        total += *valor;
        if (!l.moraSoPositiva || *mora > 0) {
            moraGrupo += *mora;
            moraTotal += *mora;
        }
    }

    // The last group's key stands in the due-date column, unlike the subtotals above.
    texto += poeMora(LinhaSubtotal(secao, kVenc, EscapaHtml(anterior), kValor, somaGrupo, {kClient, kTit, kE, kSac}),
                     moraGrupo);
    texto += LinhaSeparadora(secao, todos);
    const QString contagem =
        l.contaTitulos ? Negrito(QString::number(grade.size()) + QStringLiteral(" títulos")) : QString();
    texto += poeMora(LinhaTotal(secao, {{kClient, QStringLiteral("<b>Total</b>")},
                                        {kVenc, QStringLiteral("<b>Total:</b>")},
                                        {kTit, l.contagemEmTitulo ? contagem : QString()},
                                        {kE, QString()},
                                        {kSac, l.contagemEmTitulo ? QString() : contagem},
                                        {kValor, Negrito(TextoQuantia(total))}}),
                     moraTotal);
    texto += modelo.rodape;

    texto = Preenche(std::move(texto), kTipo, EscapaHtml(tipo_relat));
    texto = ApagaMarcadores(std::move(texto), false);
    texto = Preenche(std::move(texto), kEmpresa, EscapaHtml(IDR_EMPRESA));

    // The earlier of the first and the last listed key date opens the period. With no
    // listed row there is no period to show.
    QString inicio;
    QString fim;
    if (primeira) {
        const QDate d1 = lerDataDigitada(primeira->trimmed());
        const QDate d2 = lerDataDigitada(anterior.trimmed());
        for (const auto& [d, t] : {std::pair{d1, *primeira}, std::pair{d2, anterior}}) {
            if (!d.isValid()) {
                MsgBox(QStringLiteral("Data de ") + l.nomeData + QStringLiteral(" inválida na lista: ") + t,
                       Icone::Critico, kTituloMensagem);
                return std::nullopt;
            }
        }
        inicio = d1 > d2 ? anterior : *primeira;
        fim = d1 > d2 ? *primeira : anterior;
    }
    texto = Preenche(std::move(texto), kStVenc, EscapaHtml(inicio));
    texto = Preenche(std::move(texto), kEndVenc, EscapaHtml(fim));
    return texto;
}

std::optional<QString> TextoRelatorioAcertos(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const QString& tipo_relat) {
    QString texto = modelo.cabecalho;
    double soma = 0;
    for (const QStringList& linha : grade) {
        const auto valor = valorDaCelula(linha.value(0));
        if (!valor) return std::nullopt;
        texto += Preenche(modelo.secao1, {{kData, EscapaHtml(linha.value(1))},
                                          {kValor, EscapaHtml(linha.value(0))},
                                          {kHist, EscapaHtml(linha.value(2))},
                                          {kObs, EscapaHtml(linha.value(3))}});
        soma += *valor;
    }
    texto += Preenche(
        modelo.secao1,
        {{kData, QString()}, {kValor, Negrito(EscapaHtml(MostraValor(soma)))}, {kHist, QString()}, {kObs, QString()}});
    texto += modelo.rodape;

    texto = Preenche(std::move(texto), kTipo, EscapaHtml(tipo_relat));
    texto = Preenche(std::move(texto), kClient, EscapaHtml(tipo_relat));
    texto = Preenche(std::move(texto), kEmpresa, EscapaHtml(IDR_EMPRESA));
    return ApagaMarcadores(std::move(texto), false);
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
