#pragma once
// Whether a box's text, wrapped by Qt as a word-wrapping label wraps it, ever breaks a line
// inside an amount: the symbol "R$" on one line and its figure on the next, or a minus
// left behind. Every width of a range is tried, so the answer does not hang on the width
// a box happens to get.
#include <QFont>
#include <QRegularExpression>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace quelvar::teste {

// An amount as a message writes it ("R$ 1.234,56", "-R$ 5,00"), whatever joins its parts
// (a blank, a no-break space, a word joiner).
inline const QRegularExpression& ValorEmTexto() {
    static const QRegularExpression r(QStringLiteral("-?\\x{2060}?R\\$[ \\x{00A0}]-?\\d[\\d.]*,\\d\\d"));
    return r;
}

// The first width in pixels, from `de` to `ate`, at which `texto` laid out in `fonte` with
// word wrap has an amount on two lines; -1 when none has. `valores` gets the number of
// amounts in the text, so that a text holding none is seen.
inline int LarguraQueQuebraValor(QString texto, const QFont& fonte, int* valores, int de = 30, int ate = 1200) {
    // A label breaks its lines at line feeds too.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    *valores = 0;
    QList<std::pair<qsizetype, qsizetype>> trechos;
    for (const QRegularExpressionMatch& m : ValorEmTexto().globalMatch(texto)) {
        trechos.append({m.capturedStart(), m.capturedEnd()});
        ++*valores;
    }
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WordWrap);
    for (int largura = de; largura <= ate; ++largura) {
        QTextLayout layout(texto, fonte);
        layout.setTextOption(opcao);
        layout.beginLayout();
        QList<qsizetype> inicios;
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(largura);
            inicios.append(linha.textStart());
        }
        layout.endLayout();
        for (const auto& [comeco, fim] : trechos)
            for (qsizetype inicio : inicios)
                if (inicio > comeco && inicio < fim) return largura;
    }
    return -1;
}

}  // namespace quelvar::teste
