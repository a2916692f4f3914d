#include "calculos_reversos.h"

#include "numeros.h"
#include "planilha_modelo.h"
#include "precificacao.h"
#include "prompter.h"

#include <QHash>
#include <QMap>
#include <QStringList>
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

bool alcancou(double resultado, double alvo, bool desce) { return desce ? resultado <= alvo : resultado >= alvo; }

double proximoFator(double fator, bool desce) {
    return desce ? fator - CalculosReversos::kPassoFator : fator + CalculosReversos::kPassoFator;
}

bool foraDaFaixa(double fator) {
    return fator >= CalculosReversos::kFatorMaximo || fator <= CalculosReversos::kFatorMinimo;
}

// How far a priced result may stray from moving one way as the factor steps. The
// discount, the effective rate and the real factor follow the discount amount, which only
// grows with the factor. The tax total adds amounts each rounded to the cent, some rising
// and some falling with the discount: it moves one way only beyond a few cents.
double margemDoResultado(const QString& nome) { return nome == campo::txsubtot_impostos ? 0.10 : 0; }

// The database reads of the pricing answered from memory while a search runs.
struct LeiturasMemorizadas {
    Precificacao& motor;
    explicit LeiturasMemorizadas(Precificacao& p) : motor(p) { motor.memorizarLeituras(true); }
    ~LeiturasMemorizadas() { motor.memorizarLeituras(false); }
};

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
    const LeiturasMemorizadas memoria(motor_);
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

ResultadoBusca CalculosReversos::buscarFatorPassoAPasso(const QString& nome, double alvo) {
    ResultadoBusca r;
    if (!podeComecar()) return r;
    const Buscando emBusca(buscando_);
    const LeiturasMemorizadas memoria(motor_);
    precificar(r);
    const auto resultado = lerFinito(motor_.modelo().texto(nome));
    passoAPasso(nome, alvo, resultado && *resultado > alvo, resultado, r);
    return r;
}

void CalculosReversos::passoAPasso(const QString& nome, double alvo, bool desce, std::optional<double> resultado,
                                   ResultadoBusca& r) {
    PlanilhaModelo& m = motor_.modelo();
    for (;;) {
        if (!resultado) {
            r.fim = Fim::CampoInvalido;
            return;
        }
        if (alcancou(*resultado, alvo, desce)) {
            r.fim = Fim::Alcancada;
            return;
        }
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            return;
        }
        const auto fator = lerFinito(m.texto(campo::txFator));
        if (!fator) {
            r.fim = Fim::CampoInvalido;
            return;
        }
        const double novo = proximoFator(*fator, desce);
        m.definirTexto(campo::txFator, TextoNumero(novo));
        if (foraDaFaixa(novo)) {
            r.fim = Fim::LimiteFator;
            return;
        }
        precificar(r);
        resultado = lerFinito(m.texto(nome));
    }
}

ResultadoBusca CalculosReversos::buscarFator(const QString& nome, double alvo) {
    ResultadoBusca r;
    if (!podeComecar()) return r;
    const Buscando emBusca(buscando_);
    const LeiturasMemorizadas memoria(motor_);
    PlanilhaModelo& m = motor_.modelo();
    precificar(r);
    const auto inicial = lerFinito(m.texto(nome));
    const bool desce = inicial && *inicial > alvo;
    const auto fatorInicial = lerFinito(m.texto(campo::txFator));
    // What the first step decides is decided the plain way.
    if (!inicial || alcancou(*inicial, alvo, desce) || !fatorInicial) {
        passoAPasso(nome, alvo, desce, inicial, r);
        return r;
    }

    // The factors stepping writes, the last one at a bound (never priced).
    QStringList fatores;
    for (double f = *fatorInicial;;) {
        const double novo = proximoFator(f, desce);
        fatores.append(TextoNumero(novo));
        if (foraDaFaixa(novo)) break;
        f = *LerNumero(fatores.last());
    }
    const int ultimo = static_cast<int>(fatores.size()) - 1;  // steps 1..ultimo can be priced
    if (ultimo == 0) {
        passoAPasso(nome, alvo, desce, inicial, r);
        return r;
    }

    const PlanilhaModelo::Retrato inicio = m.retrato();
    auto passoAPassoDoInicio = [&] {
        m.restaurar(inicio);
        passoAPasso(nome, alvo, desce, inicial, r);
        return r;
    };
    if (cancelado()) {
        r.fim = Fim::Interrompida;
        return r;
    }
    // The starting worksheet must price back to itself: then a step's pricing depends
    // only on its factor, however the steps before it went.
    precificar(r);
    if (m.ultimoPasseFalhou() || !(m.retrato() == inicio)) return passoAPassoDoInicio();

    // Every result depends on the factor only through the discount amount, which is cheap
    // to work out: steps with the same discount give the same result and are priced once.
    // When the pass did not write the discount from the factor (no totals), each step is
    // its own key.
    std::optional<double> total, prazo;
    try {
        total = lerFinito(m.texto(campo::txtotal_faturado));
        prazo = lerFinito(m.texto(campo::txPrazo));
        if (!total || !prazo || TextoDesagio(*total, *fatorInicial, *prazo) != m.texto(campo::txDes))
            total.reset();
    } catch (const std::exception&) {
        total.reset();
    }
    QStringList chaves(ultimo);
    auto chave = [&](int k) -> const QString& {
        QString& c = chaves[k - 1];
        if (c.isEmpty()) {
            try {
                c = total ? TextoDesagio(*total, *LerNumero(fatores[k - 1]), *prazo) : fatores[k - 1];
            } catch (const std::exception&) {
                c = fatores[k - 1];
            }
        }
        return c;
    };

    QHash<QString, double> porChave;
    QMap<int, double> resultados;  // by step, 0 the start
    resultados.insert(0, *inicial);
    int precificado = 0;  // the step the model shows priced
    bool confiavel = true;
    // The result of step k (1..ultimo), priced from the starting worksheet.
    auto avaliar = [&](int k) -> std::optional<double> {
        m.restaurar(inicio);
        m.definirTexto(campo::txFator, fatores[k - 1]);
        precificar(r);
        precificado = k;
        const auto v = lerFinito(m.texto(nome));
        if (!v || m.ultimoPasseFalhou() || m.texto(campo::txFator) != fatores[k - 1] ||
            (chave(k) != fatores[k - 1] && chave(k) != m.texto(campo::txDes))) {
            confiavel = false;
            return std::nullopt;
        }
        resultados.insert(k, *v);
        porChave.insert(chave(k), *v);
        return v;
    };

    // Doubling from the start, then bisection, bracket the first step whose result comes
    // within the margin of the target: abaixo is short of it, acima (when found) is not.
    const double margem = margemDoResultado(nome);
    auto dentro = [&](double v) { return alcancou(v, desce ? alvo + margem : alvo - margem, desce); };
    int abaixo = 0;
    std::optional<int> acima;
    for (int passo = 1; abaixo < ultimo;) {
        const int k = std::min(abaixo + passo, ultimo);
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            return r;
        }
        const auto v = avaliar(k);
        if (!v) return passoAPassoDoInicio();
        if (dentro(*v)) {
            acima = k;
            break;
        }
        abaixo = k;
        passo *= 2;
    }
    while (acima && *acima - abaixo > 1) {
        const int meio = abaixo + (*acima - abaixo) / 2;
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            return r;
        }
        const auto v = avaliar(meio);
        if (!v) return passoAPassoDoInicio();
        if (dentro(*v))
            acima = meio;
        else
            abaixo = meio;
    }

    // Skipping the steps before abaixo stands for stepping only when the results priced
    // move one way (give or take half the margin); otherwise every step is looked at.
    double maior = resultados.first(), menor = maior;
    bool recuaSubindo = false, recuaDescendo = false;
    for (const double v : resultados) {
        recuaSubindo = recuaSubindo || v < maior - margem / 2;
        recuaDescendo = recuaDescendo || v > menor + margem / 2;
        maior = std::max(maior, v);
        menor = std::min(menor, v);
    }
    if (recuaSubindo && recuaDescendo) abaixo = 0;

    // From abaixo on, step by step (a discount already priced is not priced again) up to
    // the first step that meets the target, or to the last before the bound.
    std::optional<int> fim;
    for (int k = abaixo + 1; k <= ultimo && !fim; ++k) {
        if (cancelado()) {
            r.fim = Fim::Interrompida;
            return r;
        }
        const auto it = porChave.constFind(chave(k));
        const auto v = it != porChave.cend() ? std::optional<double>(*it) : avaliar(k);
        if (!v) return passoAPassoDoInicio();
        if (alcancou(*v, alvo, desce)) fim = k;
    }
    const int mostrar = fim ? *fim : ultimo;
    if (precificado != mostrar && !avaliar(mostrar)) return passoAPassoDoInicio();
    if (fim) {
        r.fim = Fim::Alcancada;
    } else {
        m.definirTexto(campo::txFator, fatores.last());
        r.fim = Fim::LimiteFator;
    }
    return r;
}

}  // namespace quelvar
