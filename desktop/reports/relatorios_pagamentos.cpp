/*
 * Turns the payments grid into a printable listing and one stored payment into a cheque page. In
 * both cases a template's markers are filled with escaped text, the page is written, and it is
 * opened only if the write gave a path. The listing works from cell texts alone: it walks the rows
 * once, closing a group with its sum whenever the date text changes, and takes the closing total
 * from the grid's last row. The cheque path reads its data from the database first, so a failed or
 * empty read ends in a message before any template is loaded.
 */
#include "relatorios_pagamentos.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "extenso.h"
#include "formatos.h"
#include "lancamentos.h"
#include "prompter.h"
#include "relatorios.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {
namespace {

// The order must match the grid columns below, because values are paired with these markers by
// position.
const QStringList kCampos = {QStringLiteral("<#LANC#>"), QStringLiteral("<#VAL#>"),  QStringLiteral("<#FAV#>"),
                             QStringLiteral("<#HIST#>"), QStringLiteral("<#DOC#>"),  QStringLiteral("<#BNC#>"),
                             QStringLiteral("<#OPER#>"), QStringLiteral("<#OBS#>")};

// Grid columns, from 0.
enum { cData = 0, cValor, cFavorecido, cHistorico, cDocto, cBanco, cOperacao, cObs };

// A money cell read back as its number; empty or unreadable counts as zero.
Moeda quantia(const QString& texto) {
    // A leading "-R$" hides the sign from the number, so "-R$ 5,00" is turned into "- 5,00" before
    // it is read. An amount too large for Moeda also ends as zero instead of stopping the report.
    QString t = texto.trimmed();
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    try {
        return Moeda::deTexto(t).value_or(Moeda{});
    } catch (const std::overflow_error&) {
        return {};
    }
}

}  // namespace

QString TextoRelatorioPagamentos(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat,
                                 const QDate& hoje) {
    const qsizetype n = grade.size();
    QString primeira, ultima;
    // Stops one short of the end because the last row is the total and has no payment date; an
    // empty grid skips the loop.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (i == 0) primeira = grade[i].value(cData);
        ultima = grade[i].value(cData);
    }
    // The period: the earlier and the later of the first and the last listed dates.
    QString inicio = primeira, fim = ultima;
    // A list sorted newest first, from 20/03 down to 05/03, is swapped to print 05/03 to 20/03. If
    // either date does not read, both stay in grid order.
    const QDate dp = lerDataDigitada(primeira), du = lerDataDigitada(ultima);
    if (dp.isValid() && du.isValid() && du < dp) std::swap(inicio, fim);

    // These values go into every piece of the page, and the two record markers are blanked so they
    // do not show in the output.
    Preenchimentos finais = {{QStringLiteral("<#TIPO#>"), EscapaHtml(tipo_relat)},
                             {kMarcaEndRecord1, QString()},
                             {QStringLiteral("<#DATE#>"), hoje.toString(QStringLiteral("dd/MM/yyyy"))},
                             {kMarcaRecord1, QString()},
                             {QStringLiteral("<#EMPRESA#>"), EscapaHtml(IDR_EMPRESA)},
                             {QStringLiteral("<#STVENC#>"), EscapaHtml(inicio)},
                             {QStringLiteral("<#ENDVENC#>"), EscapaHtml(fim)}};
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    // Short lists are allowed: a missing value fills its marker with empty text, which is how the
    // date heading passes a single cell.
    const auto linha = [&](const QStringList& valores) {
        Preenchimentos p;
        for (int i = 0; i < kCampos.size(); ++i) p.append({kCampos[i], valores.value(i)});
        return fecha(Preenche(modelo.secao1, p));
    };
    const auto e = [](const QString& t) { return EscapaHtml(t); };

    QString texto = fecha(modelo.cabecalho);
    QString anterior;
    Moeda soma;
    bool novoGrupo = true;
    // Reads anterior and soma as they stand at the call, so it must run before either is changed
    // for the next group.
    const auto subtotal = [&] {
        texto += linha({Negrito(e(anterior)), {}, {}, {}, {}, {}, {}, Negrito(e(MostraMoeda(soma)))});
        texto += fecha(LinhaSeparadora(modelo.secao1, kCampos));
    };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QStringList& r = grade[i];
        const QString data = r.value(cData);
        // Groups are runs of equal date text, so 10/03, 11/03, 10/03 gives three groups. The first
        // row is excluded because there is no earlier group to close.
        if (i > 0 && data != anterior) {
            subtotal();
            soma = Moeda{};
            novoGrupo = true;
        }
        if (novoGrupo) {
            texto += linha({Negrito(e(data))});
            novoGrupo = false;
        }
        // A payment that does not stand carries its mark after the amount, "(ESTORNADO)":
        // shown as listed, and no part of the date's sum, as of the total.
        const bool marcado = r.value(cValor).trimmed().endsWith(QLatin1Char(')'));
        // With "R$ 100,00" and "R$ 50,00 (ESTORNADO)" on one date, the sum is 100,00. The test is
        // the closing parenthesis, not the word.
        const Moeda v = marcado ? Moeda{} : quantia(r.value(cValor));
        // Names and notes are cut before escaping, so the cut cannot split an HTML entity.
        texto += linha({e(data), marcado ? e(r.value(cValor)) : e(MostraMoeda(v)), e(r.value(cFavorecido).left(30)), e(r.value(cHistorico)),
                        e(r.value(cDocto)), e(r.value(cBanco)), e(r.value(cOperacao)), e(r.value(cObs).left(50))});
        anterior = data;
        soma += v;
    }
    // No date change follows the last payment, so its group is closed here.
    subtotal();
    // Taken from the grid's own total row, not added up from the group sums.
    const Moeda total = n > 0 ? quantia(grade[n - 1].value(cValor)) : Moeda{};
    texto += linha({QStringLiteral("<b>Total</b>"), {}, {}, {}, {}, {}, {}, Negrito(e(MostraMoeda(total)))});
    texto += fecha(modelo.rodape);
    return texto;
}

void ImprimeListaPagamentos(const CelulasGrade& grade, const QString& tipo_relat) {
    if (grade.isEmpty()) return;
    const auto modelo = CarregaModelo(kModeloPagamentos, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    if (const auto caminho = GravaRelatorio(TextoRelatorioPagamentos(*modelo, grade, tipo_relat, relogio().hoje())))
        AbreRelatorio(*caminho, true);
}

// The payment is found by its id, and the city comes from the settings row with id 1. The joins
// are inner, so a payment without a matching account or settings row also gives nullopt. Values
// are read by position, so the SELECT order and the indexes below must change together.
std::optional<DadosCheque> LeDadosCheque(qint64 credito_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT creditos.numero_doc, creditos.valor, creditos.favorecido, creditos.emitido_em, "
                       "creditos.observacao, creditos.verso, configs_empresa.cidade, contas.nome FROM creditos JOIN "
                       "configs_empresa ON configs_empresa.configs_empresa_id = 1 JOIN contas ON contas.conta_id = "
                       "creditos.conta_id WHERE creditos.credito_id = ?"),
        {id64(credito_id)});
    if (!q.next()) return std::nullopt;
    DadosCheque d;
    d.numero_doc = q.value(0).toString();
    d.valor = MoedaDoBanco(q.value(1)).value_or(Moeda{});
    d.favorecido = q.value(2).toString();
    // A NULL date becomes an invalid QDate, which leaves the day, month and year blank on the
    // page.
    d.emitido_em = q.value(3).toDate();
    d.observacao = q.value(4).toString();
    d.verso = q.value(5).toString();
    d.cidade = q.value(6).toString();
    d.conta = q.value(7).toString();
    return d;
}

// Writes the amount twice, in figures and in words, and splits the date into three markers: 5
// March gives "5", the month's name and the year, with no zero before the day.
QString TextoImpressaoCheque(const QString& modelo, const DadosCheque& d) {
    const QDate& e = d.emitido_em;
    const auto x = [](const QString& t) { return EscapaHtml(t); };
    return Preenche(modelo, {{QStringLiteral("<#CHQN#>"), x(d.numero_doc)},
                             {QStringLiteral("<#VALORNUM#>"), x(d.valor.formatar(2, true))},
                             {QStringLiteral("<#VALOREXT#>"), x(Extenso(d.valor, QStringLiteral("reais"),
                                                                        QStringLiteral("real")))},
                             {QStringLiteral("<#NOMECIDADAO#>"), x(d.favorecido)},
                             {QStringLiteral("<#CIDADE#>"), x(d.cidade)},
                             {QStringLiteral("<#DIA#>"), e.isValid() ? QString::number(e.day()) : QString()},
                             {QStringLiteral("<#MES#>"), e.isValid() ? x(NomeMes(static_cast<qint16>(e.month()))) : QString()},
                             {QStringLiteral("<#ANO#>"), e.isValid() ? QString::number(e.year()) : QString()},
                             {QStringLiteral("<#OBS#>"), x(d.observacao)},
                             {QStringLiteral("<#VERSO#>"), x(d.verso)},
                             {QStringLiteral("<#BNC#>"), x(d.conta)}});
}

// Only the database read can raise the error caught here; a missing row is told apart by the empty
// optional and gets a milder message.
void ImprimeCheque(qint64 credito_id) {
    std::optional<DadosCheque> d;
    try {
        d = LeDadosCheque(credito_id);
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    if (!d) {
        MsgBox(QStringLiteral("Pagamento não encontrado."), Icone::Exclamacao, QStringLiteral("Atenção"));
        return;
    }
    const auto modelo = CarregaModelo(kModeloImpressaoCheque, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    // The cheque template has no repeating section, so its whole page is taken from cabecalho.
    if (const auto caminho = GravaRelatorio(TextoImpressaoCheque(modelo->cabecalho, *d))) AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
