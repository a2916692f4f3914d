#include "extenso.h"

#include "numeros.h"

#include <cmath>
#include <stdexcept>

namespace quelvar {
namespace {

const char* const kUnidades[] = {"",       "Um",       "Dois",      "Três",      "Quatro",
                                 "Cinco",  "Seis",     "Sete",      "Oito",      "Nove",
                                 "Dez",    "Onze",     "Doze",      "Treze",     "Quatorze",
                                 "Quinze", "Dezesseis", "Dezessete", "Dezoito",  "Dezenove"};
const char* const kDezenas[] = {"",          "",         "Vinte",   "Trinta",  "Quarenta",
                                "Cinqüenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
const char* const kCentenas[] = {"",           "Cento",      "Duzentos",
                                 "Trezentos",  "Quatrocentos", "Quinhentos",
                                 "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
const char* const kEscalaSingular[] = {"", " Mil", " Milhão", " Bilhão", " Trilhão", " Quatrilhão"};
const char* const kEscalaPlural[] = {"", " Mil", " Milhões", " Bilhões", " Trilhões", " Quatrilhões"};

constexpr int kGrupos = 6;

QString palavra(const char* texto) { return QString::fromUtf8(texto); }

QString textoDoGrupo(int g, int escala) {
    if (g == 1) return palavra("Um") + palavra(kEscalaSingular[escala]);
    if (g == 100) return palavra("Cem") + palavra(kEscalaPlural[escala]);
    QString t = palavra(kCentenas[g / 100]);
    int r = g % 100;
    if (!t.isEmpty() && r != 0) t += QStringLiteral(" e ");
    if (r > 19) {
        t += palavra(kDezenas[r / 10]);
        r %= 10;
        if (!t.isEmpty() && r != 0) t += QStringLiteral(" e ");
    }
    return t + palavra(kUnidades[r]) + palavra(kEscalaPlural[escala]);
}

}  // namespace

QString Extenso(double valor, const QString& plural, const QString& singular) {
    if (!std::isfinite(valor)) throw std::out_of_range("Extenso: valor não finito");
    const bool negativo = valor < 0;
    const double v = std::fabs(valor);
    if (v == 0) return {};

    // The whole part is taken from the amount rounded to three decimals, as 18 digits.
    const QString fixo = FormatarNumero(v, 3, false);
    const QString inteiro = fixo.left(fixo.indexOf(u','));
    if (inteiro.size() > 3 * kGrupos)
        throw std::out_of_range("Extenso: valor acima de 999 quatrilhões");
    const QString digitos = inteiro.rightJustified(3 * kGrupos, u'0');

    QString texto;
    for (int j = 0; j < kGrupos; ++j) {
        const int g = digitos.mid(3 * j, 3).toInt();
        if (g == 0) continue;
        const bool unidades = j == kGrupos - 1;
        if (!texto.isEmpty())
            texto += unidades && (g < 100 || g % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(", ");
        texto += textoDoGrupo(g, kGrupos - 1 - j);
    }

    // The whole part that was written, so that the unit's number agrees with the words.
    const double parteInteira = inteiro.toDouble();
    if (!texto.isEmpty()) {
        if (negativo) texto.prepend(QStringLiteral("Menos "));
        texto += u' ' + (parteInteira == 1 ? singular : plural);
    }

    // The 0.1 absorbs the error of a stored fraction such as 0.29 before cutting.
    double centavos = std::floor((v - std::floor(v)) * 100 + 0.1);
    // A fraction of 0.9995 or more was already written as the next whole amount.
    if (std::floor(v) != parteInteira || centavos >= 100) centavos = 0;
    if (centavos != 0) {
        if (!texto.isEmpty()) texto += QStringLiteral(" e ");
        texto += Extenso(centavos, QStringLiteral("Centavos"), QStringLiteral("Centavo"));
    }
    return texto;
}

}  // namespace quelvar
