/*
 * Turns stored values into the texts that screens and SQL need, and typed texts back into numbers.
 * The functions keep no state, and number parsing, rounding and grouping are left to the helpers
 * of numeros.h. Unreadable input mostly yields a neutral result such as "0", blanks or an empty
 * text, while CompletaEsquerda and ValorSemMascara throw instead. NumeroSQL builds on
 * Formata4Casas, and MoedaDoTexto on MostraMoeda, so a change to either base alters both outputs.
 */
#include "formatos.h"

#include "numeros.h"

#include <cmath>
#include <stdexcept>

namespace quelvar {

qint16 SoNumeros(qint16& KeyAscii) {
    // The code is changed in the caller's own variable as well as returned.
    if (KeyAscii != 8 && (KeyAscii < 48 || KeyAscii > 57)) KeyAscii = 0;
    return KeyAscii;
}

qint16 SoValores(qint16& KeyAscii) {
    if (KeyAscii != 8 && KeyAscii != 44 && KeyAscii != 45 && (KeyAscii < 48 || KeyAscii > 57))
        KeyAscii = 0;
    return KeyAscii;
}

QString FormataReal(const QVariant& valor) {
    const QString prefixo = QStringLiteral("R$");
    double numero = 0;
    // The amount is taken from its text, and an empty text counts as 0.
    if (!valor.isNull() && !valor.toString().isEmpty()) {
        const auto lido = NumeroDoValor(valor);
        // Unreadable and non-finite values keep the column's full width of 16, so aligned lists
        // stay aligned.
        if (!lido || !std::isfinite(*lido)) return prefixo + QString(14, u' ');
        numero = *lido;
    }
    const QString formatado = FormatarNumero(numero, 2, true);
    // Too wide for the column: still show the amount rather than nothing.
    if (formatado.size() > 14) return prefixo + formatado;
    // 1234,5 is formatted as "1.234,50", 8 characters, so 6 blanks go before it.
    return prefixo + QString(14 - formatado.size(), u' ') + formatado;
}

QString SituacaoOperacao(const QVariant& situacao) {
    if (situacao.isNull()) return QStringLiteral("Aberta");
    const auto numero = NumeroDoValor(situacao);
    if (!numero) return {};
    // Only the integer part decides: 1.9 still reads as Fechada, and -0.5 truncates to zero and
    // reads as Aberta.
    const double inteiro = std::trunc(*numero);
    if (inteiro == 0) return QStringLiteral("Aberta");
    if (inteiro == 1) return QStringLiteral("Fechada");
    return {};
}

QString DebitoCredito(qint16 c_d) {
    switch (c_d) {
    case 0: return QStringLiteral("Débito");
    case 1: return QStringLiteral("Crédito");
    default: return {};
    }
}

QString NomeEspecie(qint16 esp) {
    switch (esp) {
    case 1: return QStringLiteral("CHEQUE");
    case 2: return QStringLiteral("DUPLICATA");
    case 3: return QStringLiteral("NOTA FISCAL");
    case 4: return QStringLiteral("OUTROS");
    default: return {};
    }
}

QString CompletaEsquerda(const QString& texto, qint16 largura, const QString& preenchimento) {
    if (preenchimento.isEmpty())
        throw std::invalid_argument("CompletaEsquerda: texto de preenchimento vazio");
    // Checked before padding so that the fill count below is never negative; width 5 with "42" and
    // "0" gives "00042".
    if (texto.size() > largura)
        throw std::invalid_argument("CompletaEsquerda: texto maior que a largura");
    return QString(largura - texto.size(), preenchimento.at(0)) + texto;
}

QString SimNao(const QString& texto) {
    // Zero is compared as text, so only the exact "0" gives Não; a zero written as "0,00" gives
    // Sim.
    if (EhNumero(texto))
        return texto == QLatin1String("0") ? QStringLiteral("Não") : QStringLiteral("Sim");
    return texto == QLatin1String("Sim") ? QStringLiteral("1") : QStringLiteral("0");
}

double ValorSemMascara(const QString& texto) {
    if (texto.contains(u'_')) return 0;
    QString limpo = texto;
    // The comma is dropped as a mask character, not read as a decimal mark, and a minus is lost
    // too: "12.345-6" becomes 123456.
    for (const QChar c : {u',', u'.', u'/', u'-'}) limpo.remove(c);
    return ConverteNumero(limpo);
}

std::optional<QString> MoedaDoTexto(const QString& texto) {
    // A single rounding to cents happens here, so MostraMoeda has nothing left to round.
    const std::optional<Moeda> m = QuantiaDigitada(texto, 2);
    if (!m) return std::nullopt;
    return MostraMoeda(*m);
}

QString MostraMoeda(Moeda valor) {
    const QString numero = valor.formatar(2, true);
    // The sign goes before the currency symbol, as the Brazilian settings show it.
    if (numero.startsWith(u'-')) return QStringLiteral("-R$ ") + numero.mid(1);
    return QStringLiteral("R$ ") + numero;
}

QString Formata4Casas(const QString& texto) {
    const auto numero = LerNumero(texto);
    if (!numero) return QStringLiteral("0");
    const QString formatado = FormatarNumero(*numero, 4, false, false);
    // ",5000" becomes "0,5000"; "-,5000" starts with the sign and stays as it is.
    return formatado.startsWith(u',') ? u'0' + formatado : formatado;
}

QString NumeroSQL(const QString& texto) {
    // Without grouping the comma is the only separator, so "1234,5" becomes "1234.5000".
    return Formata4Casas(texto).replace(u',', u'.');
}

QString NumeroTela(const QString& texto) {
    const auto numero = LerNumero(texto);
    if (!numero) return QStringLiteral("0");
    return FormatarNumero(*numero, 4, false, false).replace(u'.', u',');
}

double Arredonda2Casas(const QString& texto) {
    // Unreadable text and a real zero both come back as 0, so a caller that must tell them apart
    // has to check the text first.
    const auto numero = LerNumero(texto);
    if (!numero) return 0;
    return Arredondar(*numero, 2);
}

QVariant AtualizaProgresso(double atual, double maximo, bool flag) {
    Q_UNUSED(atual);
    Q_UNUSED(maximo);
    Q_UNUSED(flag);
    return {};
}

}  // namespace quelvar
