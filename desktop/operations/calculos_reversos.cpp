#include "calculos_reversos.h"

#include "numeros.h"
#include "planilha_modelo.h"
#include "precificacao.h"
#include "prompter.h"

#include <cmath>
#include <optional>

namespace quelvar {
namespace {

using Fim = ResultadoBusca::Fim;

std::optional<double> lerFinito(const QString& texto) {
    const auto v = LerNumero(texto);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

bool perguntar(const QString& texto, const QString& titulo) {
    return Pergunta(texto, Botoes::YesNo, Icone::Pergunta, titulo) == Resposta::Yes;
}

const QString kTituloReverso = QStringLiteral("Cálculo Reverso");

// Marks a search as running for its whole length, whatever ends it.
struct Buscando {
    bool& b;
    explicit Buscando(bool& flag) : b(flag) { b = true; }
    ~Buscando() { b = false; }
};

}  // namespace

CalculosReversos::CalculosReversos(Precificacao& motor) : motor_(motor) {}

bool CalculosReversos::podeComecar() const { return !buscando_ && !motor_.modelo().passeEmCurso(); }

void CalculosReversos::precificar(ResultadoBusca& r) {
    motor_.CalculaPlanilha();
    ++r.precificacoes;
}

ResultadoBusca CalculosReversos::EnterLiquido() {
    const auto digitado = lerFinito(motor_.modelo().texto(campo::tx_liquido));
    if (!podeComecar() || !digitado) return {};
    const QString moeda = MostraValor(*digitado);
    if (!perguntar(QStringLiteral("Deseja procurar um fator para um líquido de : ") + moeda + QStringLiteral(" ?"),
                   QStringLiteral("Cálculo")))
        return {Fim::Recusada, 0};
    return buscarLiquido(*LerNumero(moeda));
}

ResultadoBusca CalculosReversos::EnterDesagio() {
    const auto digitado = lerFinito(motor_.modelo().texto(campo::txDes));
    if (!podeComecar() || !digitado) return {};
    if (!perguntar(QStringLiteral("Deseja procurar um líquido com um valor de Deságio de : ") + MostraValor(*digitado) +
                       QStringLiteral(" ?"),
                   kTituloReverso))
        return {Fim::Recusada, 0};
    return buscarFator(campo::txDes, *digitado);
}

ResultadoBusca CalculosReversos::EnterTaxaEfetiva() {
    const QString texto = motor_.modelo().texto(campo::txEfet);
    const auto digitado = lerFinito(texto);
    if (!podeComecar() || !digitado) return {};
    if (!perguntar(QStringLiteral("Deseja procurar um fator para uma taxa de: ") + texto + QStringLiteral(" ?"),
                   kTituloReverso))
        return {Fim::Recusada, 0};
    return buscarFator(campo::txEfet, *digitado + kAcrescimoTaxa);
}

ResultadoBusca CalculosReversos::EnterFatorReal() {
    const QString texto = motor_.modelo().texto(campo::txfm);
    const auto digitado = lerFinito(texto);
    if (!podeComecar() || !digitado) return {};
    if (!perguntar(QStringLiteral("Deseja procurar um fator para um fator real de : ") + texto + QStringLiteral(" ?"),
                   kTituloReverso))
        return {Fim::Recusada, 0};
    return buscarFator(campo::txfm, *digitado + kAcrescimoTaxa);
}

ResultadoBusca CalculosReversos::EnterTotalImpostos() {
    const auto digitado = lerFinito(motor_.modelo().texto(campo::txsubtot_impostos));
    if (!podeComecar() || !digitado) return {};
    const QString moeda = MostraValor(*digitado);
    if (!perguntar(QStringLiteral("Deseja procurar um líquido para um total de impostos de : ") + moeda +
                       QStringLiteral(" ?"),
                   kTituloReverso))
        return {Fim::Recusada, 0};
    return buscarFator(campo::txsubtot_impostos, *LerNumero(moeda));
}

ResultadoBusca CalculosReversos::buscarLiquido(double desejado) {
    ResultadoBusca r;
    if (!podeComecar()) return r;
    const Buscando emBusca(buscando_);
    PlanilhaModelo& m = motor_.modelo();
    precificar(r);
    r.fim = Fim::LimiteIteracoes;
    for (int ajuste = 0; ajuste < kAjustesLiquido; ++ajuste) {
        const auto liquido = lerFinito(m.texto(campo::tx_liquido));
        const auto servicos = lerFinito(m.texto(campo::txSubtot_serv));
        if (!liquido || !servicos) {
            r.fim = Fim::CampoInvalido;
            break;
        }
        if (*liquido == desejado) {
            r.fim = Fim::Alcancada;
            break;
        }
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            break;
        }
        m.definirTexto(campo::txSubtot_serv, MostraValor(*servicos + *liquido - desejado));
        precificar(r);
    }
    // After the last adjustment nothing is compared any more; the result still says whether it met.
    if (r.fim == Fim::LimiteIteracoes && lerFinito(m.texto(campo::tx_liquido)) == desejado) r.fim = Fim::Alcancada;
    return r;
}

ResultadoBusca CalculosReversos::buscarFator(const QString& nome, double alvo) {
    ResultadoBusca r;
    if (!podeComecar()) return r;
    const Buscando emBusca(buscando_);
    PlanilhaModelo& m = motor_.modelo();
    precificar(r);
    auto resultado = lerFinito(m.texto(nome));
    const bool desce = resultado && *resultado > alvo;
    for (;;) {
        if (!resultado) {
            r.fim = Fim::CampoInvalido;
            break;
        }
        if (desce ? *resultado <= alvo : *resultado >= alvo) {
            r.fim = Fim::Alcancada;
            break;
        }
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            break;
        }
        const auto fator = lerFinito(m.texto(campo::txFator));
        if (!fator) {
            r.fim = Fim::CampoInvalido;
            break;
        }
        const double novo = desce ? *fator - kPassoFator : *fator + kPassoFator;
        m.definirTexto(campo::txFator, TextoNumero(novo));
        precificar(r);
        // At a bound the factor shown is priced too, so every figure belongs to it.
        if (novo >= kFatorMaximo || novo <= kFatorMinimo) {
            r.fim = Fim::LimiteFator;
            break;
        }
        resultado = lerFinito(m.texto(nome));
    }
    return r;
}

}  // namespace quelvar
