/*
 * Keeps the worksheet's option boxes in the current user's registry and builds the two sets of
 * pricing switches. SalvaConfigs and CarregaConfigs walk the same list from caixasSalvas, so a box
 * added there is both saved and loaded. The switch sets start from the defaults in the struct,
 * which are the worksheet's own, and change only what differs.
 */
#include "opcoes_planilha.h"

#include "numeros.h"
#include "planilha_modelo.h"
#include "registro.h"

#include <cmath>

namespace quelvar {

const QStringList& caixasSalvas() {
    static const QStringList c = {campo::cktemp_adic, campo::ck_modoCNPJ, campo::ck_fds, campo::ckadval_prorata};
    return c;
}

void SalvaConfigs(const PlanilhaModelo& modelo) {
    // One read, and writes only for what changed: every write rewrites the store.
    const ChaveRegistro atual = AbreChave(HKEY_CURRENT_USER, kChaveConfigPlanilha);
    for (const QString& c : caixasSalvas()) {
        const QString estado = modelo.marcado(c) ? QStringLiteral("1") : QStringLiteral("0");
        // If the key does not exist yet, the state of each box is written without comparing.
        if (!atual.existe || LeValorRegistro(atual, c) != estado)
            SaveString(HKEY_CURRENT_USER, kChaveConfigPlanilha, c, estado);
    }
}

void CarregaConfigs(PlanilhaModelo& modelo) {
    const ChaveRegistro chave = AbreChave(HKEY_CURRENT_USER, kChaveConfigPlanilha);
    for (const QString& c : caixasSalvas()) {
        // The leading "0" makes an empty value read as 0, while a stored "1" becomes "01" and
        // still reads as 1.
        const auto n = LerNumero(QStringLiteral("0") + LeValorRegistro(chave, c));
        // A box holds 0, 1 or 2 (greyed); only 1 counts as checked by the pricing.
        bool marcado = false;
        // The range test comes before the rounding, so a huge or non-finite value leaves the box
        // clear instead of being rounded.
        if (n && std::isfinite(*n) && std::fabs(*n) < 1e9) marcado = ArredondarPar(*n) == 1;
        modelo.marcar(c, marcado);
    }
}

OpcoesPrecificacao OpcoesPrecificacao::planilhamento() {
    OpcoesPrecificacao o;
    o.campoBruto = campo::txBruto;
    o.campoCustodia = campo::txcustodia;
    return o;
}

OpcoesPrecificacao OpcoesPrecificacao::titulosArmazenados(qint16 afPlanilha) {
    OpcoesPrecificacao o;
    o.fonte = Fonte::TitulosDaOperacao;
    o.exigeHabilitado = campo::bt_fechar;
    // The optional is set even when the stored value is 0, so 0 days is a fixed value here and not
    // a request to read txaf.
    o.tempoAdicionalFixo = afPlanilha;
    o.normalizaAcertos = false;
    o.preencheAcertosDoCliente = false;
    o.limitaFator = false;
    o.arrumaGrade = false;
    o.moveVencimentoFimDeSemana = false;
    o.escrevePorTitulo = false;
    o.calculaPercentual = false;
    o.salvaLinhas = false;
    o.marcaLiquidoAcimaDoValor = false;
    o.tamanhoMinimoValor = 1;
    o.totaisPelaPrimeiraLinha = false;
    o.descontoAntesDoAdValorem = true;
    o.prazoComecaPeloFloat = true;
    o.fatorRealDireto = true;
    o.taxaEfetivaEscalaPeloTexto = true;
    o.acertosSempreDeduzidos = true;
    // These two names differ from the worksheet's only in letter case. The model looks names up
    // case-sensitively, so mixing them up would address a different field.
    o.campoBruto = campo::txbruto;
    o.campoCustodia = campo::txCustodia;
    return o;
}

}  // namespace quelvar
