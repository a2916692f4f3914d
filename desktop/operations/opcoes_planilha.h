#pragma once
// The worksheet's saved option boxes, and the switches that make the one pricing engine
// price either the worksheet's typed rows or an operation's stored titles.
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

class PlanilhaModelo;

inline const QString kChaveConfigPlanilha = QStringLiteral("Software\\Quelvar\\Planilha\\Config");

// The boxes whose states are saved, in the order they are written and read.
const QStringList& caixasSalvas();

// Writes each saved box's state ("0" or "1") under kChaveConfigPlanilha; values that
// already hold that state are not rewritten.
void SalvaConfigs(const PlanilhaModelo& modelo);
// Sets each saved box from its value: checked only when the value reads as 1; a missing,
// empty or unreadable value clears it.
void CarregaConfigs(PlanilhaModelo& modelo);

// Where the pass takes its titles and which of the worksheet's own rules it applies.
// planilhamento() is the worksheet; titulosArmazenados() the pricing of an operation's
// entered titles in the operation summary, which differs only in the switches below.
struct OpcoesPrecificacao {
    enum class Fonte { Grade, TitulosDaOperacao };
    Fonte fonte = Fonte::Grade;

    // Runs only while this control is enabled (the summary's "Fechar": an open operation).
    QString exigeHabilitado;

    // Additional-time days: from txaf on every pass, or a value stored with the operation.
    std::optional<qint16> tempoAdicionalFixo;

    // Worksheet-only steps.
    bool normalizaAcertos = true;        // a short "Acertos" shown as zero, else re-shown
    bool preencheAcertosDoCliente = true;
    bool limitaFator = true;             // a factor above 99 becomes 99
    bool arrumaGrade = true;             // rows without a date removed, rows numbered
    bool moveVencimentoFimDeSemana = true;
    bool escrevePorTitulo = true;        // columns "Prazo" and "Liq"
    bool calculaPercentual = true;       // txPor
    bool salvaLinhas = true;             // Checksum_plan at the end of the pass
    bool marcaLiquidoAcimaDoValor = true;

    // A title takes part when its value text has at least this many characters.
    int tamanhoMinimoValor = 2;
    // Totals phase: the worksheet needs its first row filled; stored titles only need one
    // row to come back.
    bool totaisPelaPrimeiraLinha = true;
    // The summary computes the discount before the ad valorem (visible when a step fails).
    bool descontoAntesDoAdValorem = false;
    // The summary adds float, additional time and raw days in that order.
    bool prazoComecaPeloFloat = false;
    // Real factor: through a daily rate ((1 + (x^r - 1))^30) or as x^r raised to 30.
    bool fatorRealDireto = false;
    // Effective rate in per cent: any rate of 0 or more, or only one whose text begins
    // with "0" (as the real factor).
    bool taxaEfetivaEscalaPeloTexto = false;
    // Reimbursements come off the net value on every run, not only after the totals phase
    // and when they are other than zero.
    bool acertosSempreDeduzidos = false;

    // Names of the gross and custody fields in the window priced.
    QString campoBruto;
    QString campoCustodia;

    static OpcoesPrecificacao planilhamento();
    // afPlanilha: the operation's stored additional time.
    static OpcoesPrecificacao titulosArmazenados(qint16 afPlanilha);
};

}  // namespace quelvar
