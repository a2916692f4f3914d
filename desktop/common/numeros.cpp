/*
 * Converts Brazilian number texts to doubles or Moeda and back through one intermediate form,
 * Decimal. Texts enter by analisar, doubles and amounts by the two decimalDe functions; arredondar
 * works on the decimal digits, and textoFixo, paraDouble or moedaDe produces the result. LerNumero
 * and FormatarNumero first try a shortcut without Decimal and take the general route when it gives
 * nullopt, so both must agree wherever the shortcut answers. A Decimal must be normalised before
 * it is rounded or written, and non-finite doubles turned away before decimalDe.
 */
#include "numeros.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quelvar {
namespace {

// Exact decimal value: digitos × 10^expoente. Rounding is done on this rather than
// on the double, so that 1.005 (stored as 1.00499999...) rounds like the 1,005 it shows.
struct Decimal {
    bool negativo = false;
    std::string digitos;  // no leading or trailing zeros; empty is zero
    long long expoente = 0;

    bool zero() const { return digitos.empty(); }

    // Leading zeros go without touching the exponent; each trailing zero removed adds one to it:
    // "001200" with -4 becomes "12" with -2. Zero also loses its sign, so a negative value that
    // rounds away cannot print as -0.
    void normalizar() {
        const auto inicio = digitos.find_first_not_of('0');
        if (inicio == std::string::npos) {
            digitos.clear();
            negativo = false;
            expoente = 0;
            return;
        }
        digitos.erase(0, inicio);
        const auto fim = digitos.find_last_not_of('0');
        expoente += static_cast<long long>(digitos.size() - fim - 1);
        digitos.resize(fim + 1);
    }
};

// The double at 15 significant digits, the precision the system shows and rounds at.
Decimal decimalDe(double valor) {
    char buf[64];
    // Precision 14 means one digit before the point and 14 after it. The value must be finite:
    // infinity and NaN have no exponent for the code below to find.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor),
                                 std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr);  // d.dddddddddddddde±XX
    const auto e = s.find('e');
    Decimal d;
    d.negativo = std::signbit(valor);
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digitos += s[i];
    // The 15 digits are now read as a whole number, so the exponent drops by 14: 1.005 gives
    // 100500000000000 with -14, normalised to 1005 with -3.
    d.expoente = std::stoll(s.substr(e + 1)) - 14;
    d.normalizar();
    return d;
}

// Cuts at 10^-casas and lets the first dropped digit decide, which gives half away from zero
// because the sign is held apart. 1005 with exponent -3 to 2 decimals drops the 5, and 100 becomes
// 101 with -2. Negative casas work alike: 1250 to -2 gives 1300.
void arredondar(Decimal& d, long long casas) {
    const long long corte = -casas;
    if (d.zero() || d.expoente >= corte) return;
    const long long tamanho = static_cast<long long>(d.digitos.size());
    const long long descartar = corte - d.expoente;
    // The value is under a tenth of the last kept unit: 0.0004 to 2 decimals is zero. When
    // descartar equals tamanho the first digit still decides, and 0.005 becomes 0.01.
    if (descartar > tamanho) {
        d = Decimal{};
        return;
    }
    const bool sobe = d.digitos[tamanho - descartar] >= '5';
    d.digitos.resize(tamanho - descartar);
    d.expoente = corte;
    if (sobe) {
        // Carries through nines: 0.995 to 2 decimals keeps 99, which turns to 00 and then 100 with
        // exponent -2. i also ends below 0 when every digit was dropped.
        long long i = static_cast<long long>(d.digitos.size()) - 1;
        while (i >= 0 && d.digitos[i] == '9') d.digitos[i--] = '0';
        if (i < 0)
            d.digitos.insert(d.digitos.begin(), '1');
        else
            ++d.digitos[i];
    }
    d.normalizar();
}

// Fixed text of a value already rounded to `casas` decimals.
QString textoFixo(const Decimal& d, int casas, bool agrupar, bool zeroAEsquerda) {
    std::string inteiro;
    std::string fracao;
    if (d.expoente >= 0) {
        inteiro = d.digitos + std::string(d.digitos.empty() ? 0 : d.expoente, '0');
    } else {
        // The last n digits stand after the comma, with zeros on the left when there are fewer: 5
        // with exponent -3 gives 005.
        const auto n = static_cast<std::size_t>(-d.expoente);
        if (d.digitos.size() > n) {
            inteiro = d.digitos.substr(0, d.digitos.size() - n);
            fracao = d.digitos.substr(d.digitos.size() - n);
        } else {
            fracao = std::string(n - d.digitos.size(), '0') + d.digitos;
        }
    }
    // Only pads. Surplus decimals are not cut here, so the caller must have rounded to casas
    // already.
    if (fracao.size() < static_cast<std::size_t>(casas))
        fracao.append(casas - fracao.size(), '0');
    if (inteiro.empty()) inteiro = "0";
    if (agrupar) {
        for (auto pos = static_cast<long long>(inteiro.size()) - 3; pos > 0; pos -= 3)
            inteiro.insert(static_cast<std::size_t>(pos), 1, '.');
    }
    // Without decimals the 0 is the whole number and must stay.
    if (!zeroAEsquerda && casas > 0 && inteiro == "0") inteiro.clear();

    std::string texto;
    if (d.negativo && !d.zero()) texto += '-';
    texto += inteiro;
    if (casas > 0) texto += ',' + fracao;
    return QString::fromLatin1(texto);
}

// from_chars gives the nearest double whatever the locale. A result out of range is an error
// there, so the caller gets nullopt and not infinity.
std::optional<double> paraDouble(const Decimal& d) {
    if (d.zero()) return d.negativo ? -0.0 : 0.0;
    const std::string s = d.digitos + 'e' + std::to_string(d.expoente);
    double valor = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), valor);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return d.negativo ? -valor : valor;
}

// ASCII only. QChar::isDigit would also accept other scripts' digits, which the casts to char in
// analisar would spoil.
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// One pass from left to right with i as the cursor. Digits from both sides of the comma run
// together while expoente counts the decimals, so "1.234,56" becomes 123456 with -2. No digit is
// rounded away, which lets Moeda::deTexto read exactly.
std::optional<Decimal> analisar(const QString& texto) {
    const qsizetype n = texto.size();
    qsizetype i = 0;
    auto pularBrancos = [&] {
        while (i < n && texto[i].isSpace()) ++i;
    };
    bool temSinal = false;
    bool negativo = false;
    // Called before and after the prefix, so "-R$ 5" and "R$ -5" both work. temSinal leaves a
    // second sign unread, and the text then fails for want of a digit.
    auto lerSinal = [&] {
        if (!temSinal && i < n && (texto[i] == u'+' || texto[i] == u'-')) {
            temSinal = true;
            negativo = texto[i] == u'-';
            ++i;
            pularBrancos();
        }
    };

    pularBrancos();
    lerSinal();
    if (texto.mid(i, 2) == QLatin1String("R$")) {
        i += 2;
        pularBrancos();
        lerSinal();
    }

    Decimal d;
    d.negativo = negativo;
    bool temDigito = false;
    // Points after a digit are skipped wherever they fall, so "1.5" reads as 15, while ".5" is
    // refused.
    while (i < n) {
        if (ehDigito(texto[i])) {
            d.digitos += static_cast<char>(texto[i].unicode());
            temDigito = true;
        } else if (texto[i] != u'.' || !temDigito) {
            break;
        }
        ++i;
    }
    if (i < n && texto[i] == u',') {
        ++i;
        while (i < n && ehDigito(texto[i])) {
            d.digitos += static_cast<char>(texto[i].unicode());
            --d.expoente;
            temDigito = true;
            ++i;
        }
    }
    if (!temDigito) return std::nullopt;

    if (i < n && (texto[i] == u'E' || texto[i] == u'e')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (texto[i] == u'+' || texto[i] == u'-')) expNegativo = texto[i++] == u'-';
        if (i >= n || !ehDigito(texto[i])) return std::nullopt;
        long long expoente = 0;
        // Far beyond the range of a double already; capping keeps the sum safe.
        for (; i < n && ehDigito(texto[i]); ++i)
            expoente = std::min(expoente * 10 + texto[i].digitValue(), 1'000'000LL);
        d.expoente += expNegativo ? -expoente : expoente;
    }
    pularBrancos();
    if (i != n) return std::nullopt;
    d.normalizar();
    d.negativo = negativo && !d.zero();
    return d;
}

Decimal decimalDe(Moeda m) {
    Decimal d;
    d.negativo = m.dezmilesimos < 0;
    // Through unsigned so that the most negative amount has a magnitude too.
    const quint64 magnitude = d.negativo ? 0 - static_cast<quint64>(m.dezmilesimos)
                                         : static_cast<quint64>(m.dezmilesimos);
    d.digitos = std::to_string(magnitude);
    d.expoente = -4;
    d.normalizar();
    return d;
}

// The decimal (rounded to four decimals already) as ten-thousandths.
Moeda moedaDe(const Decimal& d) {
    if (d.zero()) return Moeda{};
    const long long zeros = d.expoente + 4;  // never negative after rounding
    // Checked before multiplying: 19 digits stay below 10^19 and fit in 64 unsigned bits, while 20
    // might wrap round unseen.
    if (static_cast<long long>(d.digitos.size()) + zeros > 19)
        throw std::overflow_error("valor fora da faixa de Moeda");
    quint64 magnitude = 0;
    for (char c : d.digitos) magnitude = magnitude * 10 + static_cast<quint64>(c - '0');
    for (long long z = 0; z < zeros; ++z) magnitude *= 10;  // fits: at most 19 digits
    const quint64 limite = static_cast<quint64>(std::numeric_limits<qint64>::max());
    // The negative side reaches one further, to 2^63, which the unsigned subtraction below turns
    // into the lowest qint64.
    if (magnitude > limite + (d.negativo ? 1 : 0))
        throw std::overflow_error("valor fora da faixa de Moeda");
    return Moeda{d.negativo ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude)};
}

// Each power here is an exact double, which both shortcuts rely on. The index is a number of
// decimals, from 0 to 15.
constexpr double kPotencias10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr quint64 kLimite15Digitos = 1'000'000'000'000'000ULL;

// The usual grid text, "-1.234,56": digits and points, a decimal comma, at most 15 digits
// in all. Its value is one division of two exact doubles, so it is the same nearest double
// the general reading gives. nullopt: not of this form, read the general way.
std::optional<double> lerSimples(QStringView texto) {
    const qsizetype n = texto.size();
    qsizetype i = 0;
    const bool negativo = n > 0 && texto[0] == u'-';
    if (negativo) ++i;
    if (i >= n || !ehDigito(texto[i])) return std::nullopt;
    quint64 m = 0;
    int digitos = 0;
    int casas = 0;
    for (; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        if (c >= u'0' && c <= u'9') {
            m = m * 10 + (c - u'0');
            ++digitos;
        } else if (c != u'.') {
            break;
        }
        // Fifteen digits keep m under 2^53, so its conversion to double is exact. Leading zeros
        // count as well, which only sends the text the longer way.
        if (digitos > 15) return std::nullopt;
    }
    if (i < n && texto[i] == u',') {
        for (++i; i < n && ehDigito(texto[i]); ++i) {
            m = m * 10 + (texto[i].unicode() - u'0');
            ++casas;
            if (++digitos > 15) return std::nullopt;
        }
    }
    if (i != n) return std::nullopt;
    if (m == 0) return 0.0;  // zero has no sign
    const double v = static_cast<double>(m) / kPotencias10[casas];
    return negativo ? -v : v;
}

// The text of a value that is the nearest double to a decimal of at most 15 digits with
// at most `casas` decimals, or nullopt. For such a value the 15 significant digits are
// that decimal itself, and rounding to `casas` leaves it as it is, so its text is the
// whole number m = valor * 10^casas with the comma put in.
std::optional<QString> textoFixoSimples(double valor, int casas, bool agrupar, bool zeroAEsquerda) {
    if (casas > 15) return std::nullopt;
    const double escala = kPotencias10[casas];
    const double x = valor * escala;
    if (!(std::fabs(x) < 1e15)) return std::nullopt;
    const auto m = static_cast<qint64>(std::nearbyint(x));
    // Dividing back must give the very same double. 1.005 to 2 decimals gives m = 100, and 100 /
    // 100 is not 1.005, so the general route rounds it to 1,01.
    if (static_cast<double>(m) / escala != valor) return std::nullopt;
    char digitos[24];
    auto magnitude = static_cast<quint64>(m < 0 ? -m : m);
    int nd = 0;
    do {
        digitos[nd++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (nd <= casas) digitos[nd++] = '0';  // a 0 before the comma at least
    // digitos holds the number backwards; nd - casas of them are the whole part.
    char texto[48];
    int t = 0;
    if (m < 0) texto[t++] = '-';
    const int inteiros = nd - casas;
    const bool semZero = !zeroAEsquerda && casas > 0 && inteiros == 1 && digitos[nd - 1] == '0';
    if (!semZero) {
        for (int k = 0; k < inteiros; ++k) {
            if (agrupar && k > 0 && (inteiros - k) % 3 == 0) texto[t++] = '.';
            texto[t++] = digitos[nd - 1 - k];
        }
    }
    if (casas > 0) {
        texto[t++] = ',';
        for (int k = casas - 1; k >= 0; --k) texto[t++] = digitos[k];
    }
    return QString::fromLatin1(texto, t);
}

}  // namespace

ErroTipoIncompativel::ErroTipoIncompativel(const QString& texto)
    : std::runtime_error(("Tipos incompatíveis: \"" + texto + "\" não é um número").toStdString()) {}

std::optional<double> LerNumero(const QString& texto) {
    // nullopt here means only that the shortcut does not apply; the general reading decides
    // whether the text is a number.
    if (const auto v = lerSimples(texto)) return v;
    return detalhe::LerNumeroGeral(texto);
}

namespace detalhe {

std::optional<double> LerNumeroGeral(const QString& texto) {
    const auto d = analisar(texto);
    if (!d) return std::nullopt;
    return paraDouble(*d);
}

QString FormatarNumeroGeral(double valor, int casas, bool agrupar, bool zeroAEsquerda) {
    // Must come before decimalDe, which needs a finite value. FormatarNumero leaves its bad
    // arguments to these two checks.
    if (!std::isfinite(valor)) throw std::domain_error("número não finito");
    if (casas < 0) throw std::invalid_argument("casas decimais negativas");
    Decimal d = decimalDe(valor);
    arredondar(d, casas);
    return textoFixo(d, casas, agrupar, zeroAEsquerda);
}

}  // namespace detalhe

bool EhNumero(const QString& texto) { return LerNumero(texto).has_value(); }

double ConverteNumero(const QString& texto) {
    const auto valor = LerNumero(texto);
    if (!valor) throw ErroTipoIncompativel(texto);
    return *valor;
}

std::optional<double> NumeroDoValor(const QVariant& valor) {
    if (valor.isNull()) return std::nullopt;
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return valor.toDouble();
    default:
        return LerNumero(valor.toString());
    }
}

QString TextoNumero(double valor) {
    if (std::isnan(valor)) return QStringLiteral("NaN");
    if (std::isinf(valor)) return valor < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    const Decimal d = decimalDe(valor);
    if (d.zero()) return QStringLiteral("0");
    // Decimal exponent of the first significant digit.
    const long long ordem = d.expoente + static_cast<long long>(d.digitos.size()) - 1;
    // 0.000015 is 15 with exponent -6, so ordem is -5 and the text 1,5E-05; 0.0001 has ordem -4
    // and stays 0,0001.
    if (ordem >= 15 || ordem < -4) {
        QString texto = d.negativo ? QStringLiteral("-") : QString();
        texto += QLatin1Char(d.digitos[0]);
        if (d.digitos.size() > 1)
            texto += QStringLiteral(",") + QString::fromLatin1(d.digitos.substr(1));
        texto += ordem < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        texto += QString::number(std::llabs(ordem)).rightJustified(2, u'0');
        return texto;
    }
    const int casas = d.expoente < 0 ? static_cast<int>(-d.expoente) : 0;
    return textoFixo(d, casas, false, true);
}

QString FormatarNumero(double valor, int casas, bool agrupar, bool zeroAEsquerda) {
    if (casas >= 0 && std::isfinite(valor))
        if (auto t = textoFixoSimples(valor, casas, agrupar, zeroAEsquerda)) return *std::move(t);
    return detalhe::FormatarNumeroGeral(valor, casas, agrupar, zeroAEsquerda);
}

double Arredondar(double valor, int casas) {
    if (!std::isfinite(valor)) return valor;
    Decimal d = decimalDe(valor);
    arredondar(d, casas);
    // Rounding up the largest doubles may leave the range; the value then stays as it was.
    return paraDouble(d).value_or(valor);
}

// Works from the floor, so resto is not negative even below zero. A tie goes to the even
// neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor -3 is odd, gives -2.
qint64 ArredondarPar(double valor) {
    const double piso = std::floor(valor);
    const double resto = valor - piso;
    double inteiro = piso;
    if (resto > 0.5 || (resto == 0.5 && std::fmod(piso, 2.0) != 0)) inteiro = piso + 1;
    // 2^63: the first double outside the range; NaN fails both comparisons.
    if (!(inteiro >= -9223372036854775808.0 && inteiro < 9223372036854775808.0))
        throw std::overflow_error("valor fora da faixa de um inteiro de 64 bits");
    return static_cast<qint64>(inteiro);
}

Moeda Moeda::deDouble(double valor) {
    if (!std::isfinite(valor)) throw std::overflow_error("valor fora da faixa de Moeda");
    Decimal d = decimalDe(valor);
    // moedaDe relies on this rounding; with more than four decimals its count of zeros would be
    // negative.
    arredondar(d, 4);
    return moedaDe(d);
}

std::optional<Moeda> Moeda::deTexto(const QString& texto, int casas) {
    if (casas < 0 || casas > 4) throw std::invalid_argument("Moeda tem de 0 a 4 casas");
    auto d = analisar(texto);
    if (!d) return std::nullopt;
    arredondar(*d, casas);
    return moedaDe(*d);
}

std::optional<Moeda> QuantiaDigitada(const QString& texto, int casas) {
    // Needed before deTexto, which would also take an exponent. Two signs, as in "-R$ -5", pass
    // the pattern but are refused by analisar.
    static const QRegularExpression forma(
        QStringLiteral("^\\s*[+-]?\\s*(R\\$)?\\s*[+-]?\\s*(\\d[\\d.]*(,\\d*)?|,\\d+)\\s*$"));
    if (!forma.match(texto).hasMatch()) return std::nullopt;
    try {
        // Only the range error becomes nullopt; a casas outside 0 to 4 still throws.
        return Moeda::deTexto(texto, casas);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// The optional is never empty: at most 19 digits with an exponent of -4 or more lie well inside a
// double's range. The name is qualified because the member hides the free function.
double Moeda::paraDouble() const { return *quelvar::paraDouble(decimalDe(*this)); }

QString Moeda::paraTexto() const {
    const Decimal d = decimalDe(*this);
    const int casas = d.expoente < 0 ? static_cast<int>(-d.expoente) : 0;
    return textoFixo(d, casas, false, true);
}

QString Moeda::formatar(int casas, bool agrupar, bool zeroAEsquerda) const {
    if (casas < 0 || casas > 4) throw std::invalid_argument("Moeda tem de 0 a 4 casas");
    Decimal d = decimalDe(*this);
    arredondar(d, casas);
    return textoFixo(d, casas, agrupar, zeroAEsquerda);
}

Moeda Moeda::operator-() const {
    if (dezmilesimos == std::numeric_limits<qint64>::min())
        throw std::overflow_error("valor fora da faixa de Moeda");
    return Moeda{-dezmilesimos};
}

// On overflow the amount is left as it was.
Moeda& Moeda::operator+=(Moeda outra) {
    qint64 soma = 0;
    if (__builtin_add_overflow(dezmilesimos, outra.dezmilesimos, &soma))
        throw std::overflow_error("valor fora da faixa de Moeda");
    dezmilesimos = soma;
    return *this;
}

Moeda& Moeda::operator-=(Moeda outra) {
    qint64 diferenca = 0;
    // Subtracts directly instead of adding -outra: -1 minus the lowest amount fits, though that
    // amount cannot be negated.
    if (__builtin_sub_overflow(dezmilesimos, outra.dezmilesimos, &diferenca))
        throw std::overflow_error("valor fora da faixa de Moeda");
    dezmilesimos = diferenca;
    return *this;
}

}  // namespace quelvar
