/*
 * Answers the function keys of a list by adding up a column the user names or by printing the
 * first columns. TeclaDaLista turns a key release into a list key, and TeclaListaComTotal acts on
 * it for lists that keep a total. The print goes through a flat list of texts, the title followed
 * by rows of equal length, from which ImprimeLista rebuilds a table as an HTML file. Both print
 * functions must therefore work with the same column count.
 */
#include "teclas_lista.h"

#include "numeros.h"
#include "pastas.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relatorios.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace quelvar {

namespace {

constexpr int kColunasImpressas = 6;
constexpr int kEsquerda = 100;
constexpr int kLinhaCabecalho = 350;
// The first data row stands at 350 + 250 = 600 twips, the second at 850.
constexpr int kAlturaLinha = 250;

// The horizontal step after a column: its screen width in pixels × 15.1, fraction
// dropped, plus 10 twips.
int avanco(const QTableView* vg1, int coluna) {
    // A column 85 pixels wide gives 1283.5, cut to 1283, and so a step of 1293 twips.
    return static_cast<int>(vg1->columnWidth(coluna) * 15.1) + 10;
}

// Read through the model, so that a table widget and a view over a text grid serve alike.
QString cabecalho(const QTableView* vg1, int coluna) {
    return vg1->model()->headerData(coluna, Qt::Horizontal).toString();
}

QString celula(const QTableView* vg1, int linha, int coluna) {
    return vg1->model()->index(linha, coluna).data().toString();
}

int contaLinhas(const QTableView* vg1) { return vg1->model()->rowCount(); }
int contaColunas(const QTableView* vg1) { return vg1->model()->columnCount(); }

}  // namespace

TeclaLista TeclaDaLista(const QKeyEvent* k) {
    // A key held down sends auto-repeats; skipping them makes one press act once.
    if (k->type() != QEvent::KeyRelease || k->isAutoRepeat()) return TeclaLista::Nenhuma;
    switch (k->key()) {
    case Qt::Key_F10: return TeclaLista::SomaColuna;
    case Qt::Key_F11: return TeclaLista::Relatorio;
    case Qt::Key_F12: return TeclaLista::Imprime;
    default: return TeclaLista::Nenhuma;
    }
}

bool TeclaListaComTotal(const QTableView* vg1, Moeda& total, const QKeyEvent* k) {
    switch (TeclaDaLista(k)) {
    case TeclaLista::SomaColuna:
        // When no column is asked for, total keeps its value and that value is shown. A column
        // outside the grid gives an empty list instead, so total becomes zero.
        if (const std::optional<QList<double>> parcelas = ParcelasDaColuna(vg1)) {
            total = Moeda{};
            for (double p : *parcelas) total += Moeda::deDouble(p);
        }
        MostraTotalColuna(total.paraDouble());
        return true;
    case TeclaLista::Imprime: ImprimeLista(vg1); return true;
    // F11 is the shortcut of the window's report item.
    case TeclaLista::Relatorio:
    case TeclaLista::Nenhuma: return false;
    }
    return false;
}

std::optional<int> ColunaDaResposta(const std::optional<QString>& resposta) {
    if (!resposta) return std::nullopt;
    // The number that starts the answer: blanks skipped, a sign, digits, a decimal point.
    const QString t = *resposta;
    int i = 0;
    while (i < t.size() && t[i].isSpace()) ++i;
    const int inicio = i;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    while (i < t.size() && t[i].isDigit()) ++i;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit()) ++i;
    }
    bool ok = false;
    // For " +3 " inicio is 1 and i stops at 3, so "+3" is read as 3 and the blank after it is
    // trimmed away below. A lone sign or point does not convert and gives nullopt.
    const double numero = t.mid(inicio, i - inicio).toDouble(&ok);
    if (!ok || !(numero > 0)) return std::nullopt;
    // Only an answer that is a number as a whole names a column.
    if (!t.mid(i).trimmed().isEmpty()) return 0;
    // The limit comes before the cast, as a double too large for an int has no defined conversion.
    // Such an answer asks for column 0.
    return numero >= 2147483647.0 ? 0 : static_cast<int>(ArredondarPar(numero));
}

std::optional<QList<double>> ParcelasDaColuna(const QTableView* vg1) {
    const int nLinhas = contaLinhas(vg1);
    const std::optional<int> coluna =
        ColunaDaResposta(prompter().entrada(QStringLiteral("Digite a coluna para somar ") + QString::number(nLinhas) +
                                                QStringLiteral(" linhas "),
                                            QStringLiteral("Entrar com dados")));
    if (!coluna) return std::nullopt;
    QList<double> parcelas;
    // The user counts columns from 1, hence the - 1 when the cell is read. The empty list tells
    // the caller that a column was asked for, which nullopt would not.
    if (*coluna < 1 || *coluna > contaColunas(vg1)) return parcelas;
    for (int r = 0; r < contaLinhas(vg1); ++r)
        if (const std::optional<double> v = LerNumero(celula(vg1, r, *coluna - 1)))
            parcelas << Arredondar(*v, 2);
    return parcelas;
}

void MostraTotalColuna(double total) {
    MsgBox(QStringLiteral("Total da coluna: ") + MostraValor(total), Icone::Nenhum);
}

// ImprimeLista relies on this order: the title at index 0, then the headers, then the cells row by
// row. With 6 columns the headers take 1 to 6 and the first data row starts at 7.
QList<TextoImpresso> ImpressaoDaLista(const QTableView* vg1) {
    QList<TextoImpresso> r{{kEsquerda, kEsquerda, QStringLiteral("Titulos")}};
    const int colunas = std::min(kColunasImpressas, contaColunas(vg1));
    int x = kEsquerda;
    for (int c = 0; c < colunas; ++c) {
        r.append({x, kLinhaCabecalho, cabecalho(vg1, c)});
        x += avanco(vg1, c);
    }
    for (int l = 0; l < contaLinhas(vg1); ++l) {
        const int y = kLinhaCabecalho + kAlturaLinha * (l + 1);
        x = kEsquerda;
        for (int c = 0; c < colunas; ++c) {
            r.append({x, y, celula(vg1, l, c)});
            x += avanco(vg1, c);
        }
    }
    return r;
}

void ImprimeLista(const QTableView* vg1) {
    // Qt's printer takes a laid-out page: a table whose cells stand where the texts go
    // (15 twips to a pixel), one line every 250 twips, no page break of its own.
    const QList<TextoImpresso> textos = ImpressaoDaLista(vg1);
    // Must match the count in ImpressaoDaLista, or the cells below would slip into the wrong rows.
    const int colunas = std::min(kColunasImpressas, contaColunas(vg1));
    auto px = [](int twips) { return QString::number(twips / 15.0, 'f', 2); };
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
        "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" style=\"margin-left:%1px; margin-top:%2px\">")
                       .arg(px(kEsquerda), px(kEsquerda));
    auto linha = [&](const QString& celulas) {
        html += QStringLiteral("<tr style=\"height:%1px\">").arg(px(kAlturaLinha)) + celulas + QStringLiteral("</tr>");
    };
    // A grid without columns still needs a span of 1 for the title.
    linha(QStringLiteral("<td colspan=\"%1\" style=\"white-space:nowrap\">%2</td>")
              .arg(std::max(colunas, 1))
              .arg(textos.front().texto.toHtmlEscaped()));
    // Each step takes one printed row, the headers being the first. The test on colunas rules out
    // a step of 0.
    for (int i = 1; colunas > 0 && i < textos.size(); i += colunas) {
        QString celulas;
        // Both values go into one arg call, so a "%1" inside a cell's text is not taken for a
        // placeholder.
        for (int c = 0; c < colunas && i + c < textos.size(); ++c)
            celulas += QStringLiteral("<td width=\"%1\" style=\"white-space:nowrap\">%2</td>")
                           .arg(px(avanco(vg1, c)), textos[i + c].texto.toHtmlEscaped());
        linha(celulas);
    }
    html += QStringLiteral("</table></body></html>");
    // The name is fixed, so each print replaces the page of the one before.
    const QString arquivo = PastaUsuario() + QStringLiteral("/Titulos.html");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MsgBox(QStringLiteral("Não foi possível gravar ") + arquivo, Icone::Critico);
        return;
    }
    f.write(html.toUtf8());
    // Closing writes out what is still buffered, so the page is complete before it is handed to
    // the printer.
    f.close();
    ImprimeRelatorio(arquivo);
}

}  // namespace quelvar
