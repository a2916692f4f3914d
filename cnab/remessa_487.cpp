/*
 * Reads a bank layout's settings from the Windows registry and builds the three kinds of
 * 400-column record in its remittance: header, title detail and trailer. Each builder fills a
 * Registro from left to right, giving start column, width and content, and returns what fim()
 * yields. The builders share no state: the caller supplies the record counter, which goes into
 * columns 395 to 400 of all three.
 */
#include "remessa_487.h"

#include "registro.h"

namespace quelvar::cnab {

using namespace reg;

// Values come from HKEY_CURRENT_USER, so they belong to the Windows user running the program. The
// two flags let a caller leave out settings it doesn't need; those members then keep their
// Config487 defaults.
Config487 LeConfig487(bool comCarteira, bool comCodigoEmpresa) {
    const QString chave = QString::fromLatin1(kChaveCnab487);
    const ChaveRegistro k = AbreChave(HKEY_CURRENT_USER, chave);
    const auto le = [&](const char* nome, int digitos) {
        const QString v = LeValorRegistro(k, QLatin1String(nome)).trimmed();
        // The length must match exactly after trimming, so leading zeros have to be stored: an
        // agencia of "123" is refused, "0123" is accepted.
        if (v.size() != digitos || !soDigitos(v))
            recusa(QStringLiteral("Configuração ") + chave + QLatin1Char('\\') + QLatin1String(nome),
                   QStringLiteral("ausente ou inválida:"),
                   QStringLiteral("deve ter ") + QString::number(digitos) +
                       (digitos == 1 ? QStringLiteral(" dígito") : QStringLiteral(" dígitos")));
        return v;
    };
    Config487 c;
    if (comCarteira) c.carteira = le("carteira", 1);
    c.agencia = le("agencia", 4);
    c.conta = le("conta", 5);
    c.digito = le("digito", 1);
    if (comCodigoEmpresa) c.codigoEmpresa = le("codigo_empresa", 20);
    return c;
}

// Columns are 1-based and contiguous: each start is the previous start plus its width, as in 12 +
// 15 = 27. Changing one width means moving every later field and resizing the blank run at 118 so
// that the counter stays at 395.
QString Header487(const Cabecalho487& c, int contador, const QString& onde) {
    Registro r(onde);
    r.campo(1, 1, QStringLiteral("0"));
    r.campo(2, 1, QStringLiteral("1"));
    r.campo(3, 7, QStringLiteral("REMESSA"));
    r.campo(10, 2, QStringLiteral("01"));
    r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
    r.campo(27, 20, numero(c.codigoEmpresa, 20, onde, QStringLiteral("código da empresa")));
    r.campo(47, 30, texto(c.empresa, 30));
    r.campo(77, 3, numero(c.numeroBanco, 3, onde, QStringLiteral("número do banco")));
    r.campo(80, 15, texto(c.nomeBanco, 15));
    r.campo(95, 6, ddmmyy(c.data));
    r.campo(101, 8, brancos(8));
    r.campo(109, 2, QStringLiteral("MX"));
    r.campo(111, 7, numero(c.sequencial, 7, onde, QStringLiteral("número da remessa")));
    r.campo(118, 277, brancos(277));
    r.campo(395, 6, numero(contador, 6, onde, QStringLiteral("número do registro")));
    return r.fim();
}

// What differs between layouts comes in through the variant, what differs between titles through
// t.
QString Detalhe487(const Variante487& v, const Titulo& t, int contador) {
    Registro r(t.onde);
    r.campo(1, 1, QStringLiteral("1"));
    r.campo(2, 19, brancos(19));
    r.campo(21, 1, QStringLiteral("0"));
    r.campo(22, 3, texto(v.carteira, 3));
    r.campo(25, 5, texto(v.agencia, 5));
    r.campo(30, 7, texto(v.conta, 7));
    r.campo(37, 1, v.digito);
    r.campo(38, 12, numero(t.id, 12, t.onde, QStringLiteral("título")));
    // The literal takes 7 columns and the closing blank 1, so especie must be exactly 5 characters
    // to fill the 13.
    r.campo(50, 13, QStringLiteral(" 01 01 ") + v.especie + QStringLiteral(" "));
    r.campo(63, 3, zeros(3));
    r.campo(66, 5, zeros(5));
    r.campo(71, 11, zeros(11));
    r.campo(82, 1, brancos(1));
    r.campo(83, 10, zeros(10));
    r.campo(93, 1, QStringLiteral("2"));
    r.campo(94, 1, QStringLiteral("N"));
    r.campo(95, 11, brancos(11));
    r.campo(106, 1, QStringLiteral("2"));
    r.campo(107, 2, brancos(2));
    r.campo(109, 2, QStringLiteral("01"));
    r.campo(111, 10, direita(t.docto, 10));
    r.campo(121, 6, ddmmyy(t.vencimento));
    // Amounts go in as whole cents without a separator: R$ 1.234,56 is passed as 123456. The daily
    // interest at 161 works the same way.
    r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
    r.campo(140, 8, v.zerosBanco ? zeros(8) : brancos(8));
    r.campo(148, 2, QStringLiteral("01"));
    r.campo(150, 1, QStringLiteral("N"));
    r.campo(151, 6, ddmmyy(t.emissao));
    r.campo(157, 4, zeros(4));
    r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
    r.campo(174, 6, zeros(6));
    r.campo(180, 39, zeros(39));
    // Passed without a padding helper, so sacadoTipo must already be 2 characters, just as digito
    // at column 37 must be 1.
    r.campo(219, 2, t.sacadoTipo);
    r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
    r.campo(235, 40, texto(t.sacado, 40));
    r.campo(275, 40, texto(t.endereco, 40));
    r.campo(315, 12, brancos(12));
    r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
    // Both branches must cover columns 335 to 394: 46 + 14 with the client, 60 blanks without.
    if (v.cliente) {
        r.campo(335, 46, texto(t.cliNome, 46));
        // The leading 0 means that numero gets a digit even when cliDoc is empty.
        r.campo(381, 14, numero(QStringLiteral("0") + t.cliDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
    } else {
        r.campo(335, 60, brancos(60));
    }
    r.campo(395, 6, numero(contador, 6, t.onde, QStringLiteral("número do registro")));
    return r.fim();
}

// The widths add up to the full record: 1 + 393 + 6 = 400.
QString Trailer487(int contador, const QString& onde) {
    Registro r(onde);
    r.campo(1, 1, QStringLiteral("9"));
    r.campo(2, 393, brancos(393));
    r.campo(395, 6, numero(contador, 6, onde, QStringLiteral("número do registro")));
    return r.fim();
}

}  // namespace quelvar::cnab
