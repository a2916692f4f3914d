#pragma once
// Reverse calculations of the worksheet: Enter in one of five result fields asks whether
// to search for the typed value and then steps an input, pricing the whole worksheet
// after each step, until the priced result meets the wanted one or a limit is reached.
// The net value is met by adjusting "Serviços" (at most 12 pricings); the discount, the
// effective rate, the real factor and the tax total by stepping the factor by 0.001
// between 1 and 15. The first stepped factor at 15 or more (1 or less) is written but not
// priced: the other fields keep the pricing of the factor before it.
//
// A factor search ends exactly where stepping ends, but it does not price every step.
// Each step's result is a pricing of the same starting worksheet with that step's factor
// (checked: the starting worksheet must price back to itself), and it depends on the
// factor only through the discount amount, so steps with the same discount are priced
// once. The results follow the discount one way (the tax total within a few cents), so
// the steps short of the target are skipped by doubling and bisection; the steps from
// there on are looked at one by one. Where a check fails the search steps plainly.
#include <QString>
#include <functional>
#include <optional>

namespace quelvar {

class Precificacao;

struct ResultadoBusca {
    enum class Fim {
        NaoPerguntada,  // no question: a pass or search was running, or the text is no number
        Recusada,       // the question was answered No
        Alcancada,      // the priced result met the target
        LimiteIteracoes,  // net value: the 11th adjustment was priced
        LimiteFator,    // the stepped factor reached 15 or more, or 1 or less
        Interrompida,   // the cancel check said stop
        CampoInvalido,  // the target field or the factor stopped reading as a number
    };
    Fim fim = Fim::NaoPerguntada;
    int precificacoes = 0;
};

class CalculosReversos {
public:
    explicit CalculosReversos(Precificacao& motor);

    // Polled before every step of a search; true stops it with every field showing the
    // pricing of the input shown (the window ties it to Esc).
    std::function<bool()> cancelar;

    // The Enter handlers of tx_liquido, txDes, txEfet, txfm and txsubtot_impostos: the
    // typed value is the field's text when Enter is pressed.
    ResultadoBusca EnterLiquido();
    ResultadoBusca EnterDesagio();
    ResultadoBusca EnterTaxaEfetiva();
    ResultadoBusca EnterFatorReal();
    ResultadoBusca EnterTotalImpostos();

    // The searches themselves, without the question.
    ResultadoBusca buscarLiquido(double desejado);
    // campo: the field priced and compared; alvo: the value it must reach.
    ResultadoBusca buscarFator(const QString& campo, double alvo);
    // The same search priced step by step, every step: what buscarFator must agree with.
    ResultadoBusca buscarFatorPassoAPasso(const QString& campo, double alvo);

    static constexpr double kPassoFator = 0.001;
    static constexpr double kFatorMaximo = 15;
    static constexpr double kFatorMinimo = 1;
    static constexpr double kAcrescimoTaxa = 0.01;
    static constexpr int kAjustesLiquido = 11;

private:
    bool podeComecar() const;
    bool cancelado() const { return cancelar && cancelar(); }
    void precificar(ResultadoBusca& r);
    // The stepping loop from the worksheet as it stands, whose target field reads `resultado`.
    void passoAPasso(const QString& campo, double alvo, bool desce, std::optional<double> resultado,
                     ResultadoBusca& r);

    Precificacao& motor_;
    bool buscando_ = false;
};

}  // namespace quelvar
