/*
 * Turns the cash book's grid into an HTML page in a single pass, trusting the grid for its running
 * totals and adding up nothing itself. Each printed line, be it a date header, an entry, a
 * subtotal or the total, is a fresh copy of the template's one row section with seven placeholders
 * filled. The pass relies on the grid's layout: an optional opening row first, entries of one date
 * side by side, the total row last.
 */
#include "listagem_caixa.h"

#include "estado.h"
#include "formatos.h"
#include "relatorios.h"
#include "relogio.h"

namespace quelvar {
namespace {

const QString kVal = QStringLiteral("<#VAL#>");
const QString kCat = QStringLiteral("<#CAT#>");
const QString kHist = QStringLiteral("<#HIST#>");
const QString kOp = QStringLiteral("<#OP#>");
const QString kTit = QStringLiteral("<#TIT#>");
const QString kConta = QStringLiteral("<#CONTA#>");
const QString kObs = QStringLiteral("<#OBS#>");
// The order matters: linha pairs its values with these names by position.
const QStringList kCampos = {kVal, kCat, kHist, kOp, kTit, kConta, kObs};

// Grid columns, from 0.
enum { cData = 0, cValor = 1, cCategoria = 3, cHistorico = 4, cSoma = 5, cOperacao = 6, cTitulo = 7, cConta = 8,
       cObs = 9 };

// A row shorter than the column asked for gives an empty text instead of failing.
QString celula(const QStringList& linha, int c) { return linha.value(c); }

// A money cell read back as its number (empty or unreadable: zero) and shown again.
QString quantia(const QString& texto) {
    // For "-R$ 0,50" the three leading characters go and the sign returns, so "- 0,50" is what
    // gets parsed.
    QString t = texto.trimmed();
    // "-R$ 0,50": the sign before the symbol, as the grid writes it.
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    // Stays empty both when the text does not parse and when the amount overflows, so either one
    // shows as zero and the listing goes on.
    std::optional<Moeda> m;
    try {
        m = Moeda::deTexto(t);
    } catch (const std::overflow_error&) {
    }
    return MostraMoeda(m.value_or(Moeda{}));
}

}  // namespace

QString TextoRelatorioCaixa(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat,
                            const QDate& hoje) {
    Preenchimentos finais = {{QStringLiteral("<#TIPO#>"), EscapaHtml(tipo_relat)},
                             {kMarcaEndRecord1, QString()},
                             {QStringLiteral("<#DATE#>"), hoje.toString(QStringLiteral("dd/MM/yyyy"))},
                             {kMarcaRecord1, QString()},
                             {QStringLiteral("<#EMPRESA#>"), EscapaHtml(IDR_EMPRESA)}};
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    // Seven values, already safe, into a fresh copy of the row section.
    const auto linha = [&](const QStringList& valores) {
        Preenchimentos p;
        // Values left out become empty text, so a date header passes one value and the other six
        // placeholders vanish from its row.
        for (int i = 0; i < kCampos.size(); ++i) p.append({kCampos[i], valores.value(i)});
        return fecha(Preenche(modelo.secao1, p));
    };
    const auto e = [](const QString& t) { return EscapaHtml(t); };

    QString texto = fecha(modelo.cabecalho);
    const qsizetype n = grade.size();
    qsizetype i = 0;
    // The last row is the total, so an opening row is looked for only when there are at least two
    // rows. Its value is printed as the grid shows it, without passing through quantia.
    if (n > 1 && celula(grade[0], cCategoria).startsWith(QStringLiteral("SD P"))) {
        texto += linha({e(celula(grade[0], cValor)), e(celula(grade[0], cCategoria))});
        i = 1;
    }
    QString anterior;
    bool novoGrupo = true;
    bool algum = false;
    const auto subtotal = [&](const QString& data, const QStringList& fim) {
        texto += linha({Negrito(e(data)), {}, {}, {}, {}, {}, Negrito(e(quantia(celula(fim, cSoma))))});
        texto += fecha(LinhaSeparadora(modelo.secao1, kCampos));
    };
    // Stops before the last row. With an opening row, two entries and a total (n = 4), it visits
    // rows 1 and 2.
    for (; i < n - 1; ++i) {
        const QStringList& r = grade[i];
        const QString data = celula(r, cData);
        if (!anterior.isEmpty() && anterior != data) {
            // anterior is filled only after an earlier entry, so i - 1 is a valid row: the last
            // one of the group being closed.
            subtotal(anterior, grade[i - 1]);
            novoGrupo = true;
        }
        if (novoGrupo) {
            texto += linha({Negrito(e(data))});
            novoGrupo = false;
        }
        // The note is cut to 30 characters before escaping, so the cut cannot split an escaped
        // character.
        texto += linha({e(quantia(celula(r, cValor))), e(celula(r, cCategoria)), e(celula(r, cHistorico)),
                        e(celula(r, cOperacao)), e(celula(r, cTitulo)), e(celula(r, cConta)),
                        e(celula(r, cObs).left(30))});
        anterior = data;
        algum = true;
    }
    // No date change follows the last group, so it is closed here. algum implies at least one
    // entry before the total row, which keeps n - 2 from going negative.
    if (algum) subtotal(anterior, grade[n - 2]);
    const QString total = n > 0 ? quantia(celula(grade[n - 1], cValor)) : MostraMoeda(Moeda{});
    texto += linha({QStringLiteral("<b>Total</b>"), {}, {}, {}, {}, {}, Negrito(e(total))});
    texto += fecha(modelo.rodape);
    return texto;
}

void ImprimeLivroCaixa(const CelulasGrade& grade, const QString& tipo_relat) {
    if (grade.isEmpty()) return;
    const auto modelo = CarregaModelo(kModeloCaixa, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    if (const auto caminho = GravaRelatorio(TextoRelatorioCaixa(*modelo, grade, tipo_relat, relogio().hoje())))
        AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
