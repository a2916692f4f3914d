/*
 * Pads, reads and normalizes short texts for the bank program; each routine works on its arguments
 * alone, and two of them only forward to the shared routines.
 */
#include "campos.h"

#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"

namespace quelvar::cnab {

QString Completa(const QString& texto, qint16 largura, const QString& preenchimento) {
    // Measured only up to the width, so a longer text lacks 0 and a negative width never pads:
    // "12" at width 5 lacks 3.
    const qsizetype falta = largura - texto.left(qMax<qint16>(largura, 0)).size();
    if (falta <= 0 || preenchimento.isEmpty()) return texto;
    return texto + QString(falta, preenchimento.at(0));
}

double ValorSemMascara(const QString& texto) { return quelvar::ValorSemMascara(texto); }

QString TiraPrimeiro(const QString& texto) { return CPFCNPJDoCodigo(texto); }

QString AjustaData(const QString& texto) {
    const QDate lida = lerDataDigitada(texto);
    if (!lida.isValid()) return texto;
    // Saturday and Sunday go to the Monday; holidays are not looked at here.
    const int dia = lida.dayOfWeek();
    const QDate d = dia == 6 ? lida.addDays(2) : dia == 7 ? lida.addDays(1) : lida;
    return textoData(d);
}

std::optional<int> NumeroDoBanco(const QString& texto) {
    const QString t = texto.trimmed();
    // Nine digits at most, so the value fits an int; digits of other scripts, which isDigit
    // accepts, end the count.
    qsizetype n = 0;
    while (n < t.size() && n < 9 && t[n].isDigit() && t[n].unicode() < 128) ++n;
    if (n == 0) return std::nullopt;
    return t.left(n).toInt();
}

}  // namespace quelvar::cnab
