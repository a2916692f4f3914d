/*
 * Checks CPF and CNPJ numbers by their check digits, converts a typed document to its stored
 * number and back to digits, and lays digits into display masks. The validators take bare digits,
 * while CodigoCPFCNPJ strips the punctuation itself and does not verify check digits. Both mask
 * functions share one right-to-left filler that differs only in its placeholder character.
 */
#include "cpfcnpj.h"

#include <stdexcept>

namespace quelvar {

namespace {

bool soDigitos(const QString& t) {
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int digito(const QString& t, qsizetype posicao) {  // position counted from 1
    return t[posicao - 1].unicode() - u'0';
}

// CNPJ check digit over the first n digits, weights cycling 9..2 from the right.
int digitoCNPJ(const QString& t, int n, int pesoInicial) {
    int soma = 0;
    // The starting weight must make the last digit weigh 2: 5 for 12 digits, 6 for 13.
    int peso = pesoInicial;
    for (int i = 1; i <= n; ++i) {
        soma += digito(t, i) * peso;
        peso = peso > 2 ? peso - 1 : 9;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r > 1 ? 11 - r : 0;
}

int digitoCPF(const QString& t, int n) {
    int soma = 0;
    // Weights run from n + 1 down to 2. For 111444777 the sum is 162, 162 % 11 is 8, and the digit
    // is 11 - 8 = 3.
    for (int i = 1; i <= n; ++i) soma += digito(t, i) * (n + 2 - i);
    const int c = 11 - soma % 11;
    return c >= 10 ? 0 : c;
}

}  // namespace

bool ValidaCPF(const QString& texto) {
    if (texto.size() != 11 || !soDigitos(texto)) return false;
    return digito(texto, 10) == digitoCPF(texto, 9) && digito(texto, 11) == digitoCPF(texto, 10);
}

bool ValidaCNPJ(const QString& texto) {
    // Fourteen zeros would pass both check digits, since a zero sum gives 0, so they are refused
    // beforehand.
    if (!soDigitos(texto) || texto.count(u'0') == texto.size()) return false;  // also rejects ""
    if (texto.size() == 8) {
        int soma = 0;
        for (int i = 1; i <= 7; ++i) {
            // Odd positions count double and a two-digit product adds its digits: 7 gives 14,
            // which adds 1 + 4 = 5.
            const int p = digito(texto, i) * (i % 2 == 1 ? 2 : 1);
            soma += p / 10 + p % 10;
        }
        const int c = soma % 10 == 0 ? 0 : 10 - soma % 10;
        return digito(texto, 8) == c;
    }
    if (texto.size() == 14)
        return digito(texto, 13) == digitoCNPJ(texto, 12, 5) && digito(texto, 14) == digitoCNPJ(texto, 13, 6);
    return false;
}

double CodigoCPFCNPJ(const QString& texto) {
    if (texto.contains(u'_')) return 0;
    QString t = texto;
    t.remove(u',').remove(u'.').remove(u'/').remove(u'-');
    // Trailing blanks are tolerated (a padded field); blanks or letters inside are not.
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    if (!soDigitos(t)) throw std::invalid_argument("Tipos incompatíveis");
    // An empty document gives 1. With 14 digits the value has 15, which a double still holds
    // exactly.
    return (QStringLiteral("1") + t).toDouble();
}

QString CPFCNPJDoCodigo(const QString& texto) {
    return texto.size() < 3 ? QString() : texto.mid(1);
}

namespace {

QString preencheMascara(const QString& s, QString mascara, QChar lugar) {
    qsizetype j = s.size();
    // For example, "123" in "@@@.@@@.@@@-@@" puts 23 after the dash and 1 just before it, with
    // blanks in the other places.
    for (qsizetype i = mascara.size() - 1; i >= 0; --i)
        if (mascara[i] == lugar) mascara[i] = j > 0 ? s[--j] : QChar(u' ');
    return s.left(j) + mascara;
}

}  // namespace

QString MascaraDigitos(const QString& s, const QString& mascara) { return preencheMascara(s, mascara, u'0'); }

QString FormataArroba(const QString& texto, const QString& mascara) { return preencheMascara(texto, mascara, u'@'); }

QString MascaraCPFCNPJ(const QString& codigo) {
    return MascaraDigitos(CPFCNPJDoCodigo(codigo), codigo.size() == 15 ? QStringLiteral("00.000.000/0000-00")
                                                                       : QStringLiteral("000.000.000-00"));
}

}  // namespace quelvar
