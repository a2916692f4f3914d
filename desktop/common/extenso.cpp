#include "extenso.h"

#include "numeros.h"

#include <charconv>
#include <cmath>
#include <optional>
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

// The words of an amount given as its sign, whole-part digits (at most 18; empty for
// none) and cents.
QString porExtenso(bool negativo, const QString& inteiro, int centavos, const QString& plural,
                   const QString& singular) {
    if (inteiro.size() > 3 * kGrupos) throw std::out_of_range("Extenso: valor acima de 999 quatrilhões");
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
    if (!texto.isEmpty()) {
        if (negativo) texto.prepend(QStringLiteral("Menos "));
        texto += u' ' + (digitos.toLongLong() == 1 ? singular : plural);
    }
    if (centavos != 0) {
        if (!texto.isEmpty()) texto += QStringLiteral(" e ");
        texto += porExtenso(false, QString::number(centavos), 0, QStringLiteral("Centavos"), QStringLiteral("Centavo"));
    }
    return texto;
}

// The words of an exact decimal amount: whole part from the amount rounded to three
// decimals, cents cut from the first two decimals (a third decimal of 9 adds one, as the
// double reading's 0.1 does), none when the rounding already made the next whole amount.
QString porExtensoDecimal(bool negativo, QString inteiro, QString fracao, const QString& plural,
                          const QString& singular) {
    fracao = fracao.leftJustified(4, u'0');
    const int tres = fracao.left(3).toInt() + (fracao[3] >= u'5' ? 1 : 0);
    int centavos = fracao.left(2).toInt() + (fracao[2] == u'9' ? 1 : 0);
    if (tres >= 1000) {
        // The fraction rounded up into the whole part.
        int i = static_cast<int>(inteiro.size()) - 1;
        while (i >= 0 && inteiro[i] == u'9') inteiro[i--] = u'0';
        if (i < 0)
            inteiro.prepend(u'1');
        else
            inteiro[i] = QChar(inteiro[i].unicode() + 1);
        centavos = 0;
    }
    if (centavos >= 100) centavos = 0;
    while (inteiro.size() > 1 && inteiro.startsWith(u'0')) inteiro.remove(0, 1);
    return porExtenso(negativo, inteiro == QLatin1String("0") ? QString() : inteiro, centavos, plural, singular);
}

}  // namespace

QString Extenso(double valor, const QString& plural, const QString& singular) {
    if (!std::isfinite(valor)) throw std::out_of_range("Extenso: valor não finito");
    const bool negativo = valor < 0;
    const double v = std::fabs(valor);
    if (v == 0) return {};
    if (v >= 1e18) throw std::out_of_range("Extenso: valor acima de 999 quatrilhões");

    if (v >= 1e13) {
        // Fifteen digits no longer reach the cents: the double's own shortest decimal.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        const QString texto = QString::fromLatin1(buf, r.ptr - buf);
        const qsizetype ponto = texto.indexOf(u'.');
        return porExtensoDecimal(negativo, ponto < 0 ? texto : texto.left(ponto),
                                 ponto < 0 ? QString() : texto.mid(ponto + 1), plural, singular);
    }

    // The whole part is taken from the amount rounded to three decimals.
    const QString fixo = FormatarNumero(v, 3, false);
    QString inteiro = fixo.left(fixo.indexOf(u','));
    const double parteInteira = inteiro.toDouble();
    // The 0.1 absorbs the error of a stored fraction such as 0.29 before cutting.
    double centavos = std::floor((v - std::floor(v)) * 100 + 0.1);
    // A fraction of 0.9995 or more was already written as the next whole amount.
    if (std::floor(v) != parteInteira || centavos >= 100) centavos = 0;
    return porExtenso(negativo, inteiro == QLatin1String("0") ? QString() : inteiro, static_cast<int>(centavos),
                      plural, singular);
}

QString Extenso(Moeda valor, const QString& plural, const QString& singular) {
    const QString texto = valor.paraTexto();
    const bool negativo = texto.startsWith(u'-');
    const QString sem = negativo ? texto.mid(1) : texto;
    const qsizetype virgula = sem.indexOf(u',');
    return porExtensoDecimal(negativo, virgula < 0 ? sem : sem.left(virgula),
                             virgula < 0 ? QString() : sem.mid(virgula + 1), plural, singular);
}

QString ExtensoDoTexto(const QString& valor, const QString& plural, const QString& singular) {
    std::optional<Moeda> m;
    try {
        m = Moeda::deTexto(valor);
    } catch (const std::overflow_error&) {
        throw std::out_of_range("Extenso: valor fora da faixa de Moeda");
    }
    if (!m) throw std::invalid_argument("Extenso: o texto não é um número");
    return Extenso(*m, plural, singular);
}

}  // namespace quelvar
