/*
 * Turns the current row of a query into a title and sets its values into fixed-width bank records.
 * LeTitulo comes first and scales the server's decimal texts to integers; the layouts then format
 * those values with numero, texto and direita and hand each piece to a Registro, front to back. A
 * value that cannot be used ends the run through a thrown Recusa, so no half-built record comes
 * out.
 */
#include "registros.h"

#include "campos.h"
#include "leitura_blocos.h"

namespace quelvar::cnab::reg {

void recusa(const QString& onde, const QString& campo, const QString& motivo) {
    throw Recusa{onde + QStringLiteral(": ") + campo + QStringLiteral(" ") + motivo};
}

namespace {

// The account settings the files take: the box that holds each one, by its caption in
// Caixa › Minhas Contas Correntes (and which of two boxes of one caption), and its tab.
struct AjusteConta {
    const char* campo;
    const char* caixa;
    const char* qual;
    const char* aba;
};
// The first column is matched letter for letter against the field name a layout passes to numero
// or recusaVazio. A field renamed there but not here loses the hint about where to type the value.
// Two names may lead to one box, as the first two rows do.
const AjusteConta kAjustesConta[] = {
    {"convênio", "Convênio", "", "CNAB"},
    {"código da empresa", "Convênio", "", "CNAB"},
    {"CNPJ da empresa", "CNPJ da Empresa", "", "CNAB"},
    {"número do banco", "Banco", " ao lado de \"Nome Amigável da Conta\" (o número do banco)", "Conta Corrente"},
    {"agência", "Agência", "", "Conta Corrente"},
    {"conta", "Conta Corrente", "", "Conta Corrente"},
};

}  // namespace

void recusaVazio(const QString& onde, const QString& campo) {
    for (const AjusteConta& a : kAjustesConta)
        if (campo == QString::fromUtf8(a.campo))
            recusa(onde, campo,
                   QStringLiteral("em branco. Preencha o campo \"") + QString::fromUtf8(a.caixa) +
                       QStringLiteral("\"") + QString::fromUtf8(a.qual) +
                       QStringLiteral(" em Caixa › Minhas Contas Correntes, aba ") + QString::fromUtf8(a.aba) +
                       QLatin1Char('.'));
    recusa(onde, campo, QStringLiteral("em branco"));
}

Registro::Registro(QString onde, int tamanho) : onde_(std::move(onde)), tamanho_(tamanho) { s_.reserve(tamanho); }

void Registro::campo(int inicio, int tamanho, const QString& valor) {
    // Positions count from 1, so the next field must start one past the characters already
    // written: after fields of 1, 1 and 7 the only accepted start is 10. A wrong width is stopped
    // before it can shift the fields behind it.
    if (inicio != s_.size() + 1 || valor.size() != tamanho)
        throw Recusa{onde_ + QStringLiteral(": registro mal formado na posição ") + QString::number(inicio)};
    s_ += valor;
}

QString Registro::fim() {
    if (s_.size() != tamanho_)
        throw Recusa{onde_ + QStringLiteral(": registro com ") + QString::number(s_.size()) +
                     QStringLiteral(" caracteres")};
    return s_;
}

QString brancos(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

// Cleaning comes before the cut because limpo can shorten the text: a surrogate pair becomes one
// character, and so the cut cannot split a pair.
QString texto(const QString& t, int n) {
    return Completa(limpo(t).left(n), static_cast<qint16>(n), QStringLiteral(" "));
}

QString direita(const QString& t, int n) { return t.size() >= n ? t.right(n) : brancos(n - t.size()) + t; }

bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString numero(const QString& valor, int n, const QString& onde, const QString& campo) {
    const QString t = valor.trimmed();
    if (t.isEmpty()) recusaVazio(onde, campo);
    if (!soDigitos(t)) recusa(onde, campo, QStringLiteral("não é um número: \"") + valor + QLatin1Char('"'));
    // Leading zeros are dropped before the width is checked, but the last digit stays: "000"
    // becomes "0", and "0000123" fits a field of 5 as "00123".
    qsizetype i = 0;
    while (i < t.size() - 1 && t.at(i) == u'0') ++i;
    const QString d = t.mid(i);
    if (d.size() > n)
        recusa(onde, campo, QStringLiteral("não cabe em ") + QString::number(n) + QStringLiteral(" dígitos: ") + d);
    return zeros(n - d.size()) + d;
}

QString numero(qint64 v, int n, const QString& onde, const QString& campo) {
    return numero(QString::number(v), n, onde, campo);
}

QString ddmmyy(const QDate& d) { return d.toString(QStringLiteral("ddMMyy")); }

std::optional<qint64> escalado(const QString& t, int casas) {
    QString s = t.trimmed();
    // An exponent is written out first, with two decimals more than asked: "1e-05" at 6 decimals
    // becomes "0.00001000" and ends as 10.
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) return std::nullopt;
        s = QString::number(d, 'f', casas + 2);
    }
    bool negativo = false;
    if (s.startsWith(u'-')) {
        negativo = true;
        s.remove(0, 1);
    }
    const qsizetype ponto = s.indexOf(u'.');
    QString inteiro = ponto < 0 ? s : s.left(ponto);
    QString frac = ponto < 0 ? QString() : s.mid(ponto + 1);
    if (inteiro.isEmpty()) inteiro = QStringLiteral("0");
    if (!soDigitos(inteiro) || (!frac.isEmpty() && !soDigitos(frac)) || inteiro.size() > 15) return std::nullopt;
    bool arredonda = false;
    // The first dropped digit alone decides the rounding, and the sign is put back last, so halves
    // move away from zero: "-0.12345" at 4 decimals keeps 1234, rounds to 1235 and returns -1235.
    if (frac.size() > casas) {
        arredonda = frac.at(casas) >= u'5';
        frac.truncate(casas);
    }
    frac = frac.leftJustified(casas, u'0');
    qint64 v = (inteiro + frac).toLongLong() + (arredonda ? 1 : 0);
    return negativo ? -v : v;
}

namespace {

// num / den, half away from zero (den > 0).
qint64 divideArredondando(__int128 num, __int128 den) {
    const bool neg = num < 0;
    if (neg) num = -num;
    // Doubling both sides adds half of den without a fraction: 12350 by 100 gives (24700 + 100) /
    // 200 = 124.
    const __int128 q = (2 * num + den) / (2 * den);
    return static_cast<qint64>(neg ? -q : q);
}

}  // namespace

QString limpo(const QString& t) {
    bool ok = true;
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.isSurrogate()) ok = false;
    if (ok) return t;
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A pair stands for one character and gives one "?"; the extra step skips its second half.
        // A lone half is replaced below.
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            r += u'?';
            ++i;
        } else if (c.isSurrogate()) {
            r += u'?';
        } else {
            r += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    return r;
}

QString tipoDocumento(const QString& doc, const QString& onde, const QString& campo) {
    if (doc.size() == 14 && soDigitos(doc)) return QStringLiteral("2");
    if (doc.size() == 11 && soDigitos(doc)) return QStringLiteral("1");
    recusa(onde, campo, QStringLiteral("sem 11 nem 14 dígitos: ") + doc);
}

Titulo LeTitulo(const db::LeitorBlocos& q, const ColunasTitulo& c, const QDate& hoje) {
    Titulo t;
    const auto nulo = [&](int i) { return i < 0 || q.nulo(i); };
    const auto txt = [&](int i) { return nulo(i) ? QString() : limpo(q.texto(i)); };
    bool ok = false;
    t.id = q.texto(c.id).toLongLong(&ok);
    t.onde = QStringLiteral("Título ") + q.texto(c.id);
    // Drops a time of day. A missing date and an unreadable one both come out invalid.
    const auto data = [&](int i) {
        return nulo(i) ? QDate() : QDate::fromString(q.texto(i).left(10), QStringLiteral("yyyy-MM-dd"));
    };
    t.vencimento = data(c.vencimento);
    if (!t.vencimento.isValid()) recusa(t.onde, QStringLiteral("vencimento"), QStringLiteral("vazio"));
    t.emissao = nulo(c.emissao) ? hoje : data(c.emissao);
    if (!t.emissao.isValid()) recusa(t.onde, QStringLiteral("emissão"), QStringLiteral("inválida"));
    if (nulo(c.valor)) recusa(t.onde, QStringLiteral("valor"), QStringLiteral("vazio"));
    const auto valor4 = escalado(q.texto(c.valor), 4);
    if (!valor4 || *valor4 < 0) recusa(t.onde, QStringLiteral("valor"), QStringLiteral("inválido: ") + q.texto(c.valor));
    const auto mora6 = nulo(c.mora) ? std::optional<qint64>(0) : escalado(q.texto(c.mora), 6);
    if (!mora6 || *mora6 < 0) recusa(t.onde, QStringLiteral("mora"), QStringLiteral("inválida: ") + q.texto(c.mora));
    // Both amounts start from the value with its 4 decimals, so the interest is not built on an
    // already rounded amount. A value of 1500.00 at 6 gives 15000000 x 6000000 / 300000000000 =
    // 300 centavos. The product is taken in 128 bits because it can outgrow 64.
    t.centavos = divideArredondando(*valor4, 100);
    // valor x mora / 100 / 30, in centavos: v4 / 1e4 x m6 / 1e6 / 3000 x 100
    t.jurosCentavos = divideArredondando(static_cast<__int128>(*valor4) * *mora6, static_cast<__int128>(300000000000LL));
    if (nulo(c.docto)) recusa(t.onde, QStringLiteral("documento"), QStringLiteral("vazio"));
    t.docto = limpo(q.texto(c.docto)).remove(u'/').remove(u'-').left(10);
    t.sacadoDoc = TiraPrimeiro(txt(c.cnpjCpf));
    t.sacadoTipo = QStringLiteral("0") + tipoDocumento(t.sacadoDoc, t.onde, QStringLiteral("CPF/CNPJ do sacado"));
    t.cliDoc = TiraPrimeiro(txt(c.cliCnpj));
    t.bairro = txt(c.bairro);
    // A missing postal code becomes "0", which numero fills with zeros in the layouts; an empty
    // text would be refused there.
    t.cep = nulo(c.cep) ? QStringLiteral("0") : q.texto(c.cep);
    t.praca = txt(c.praca);
    t.uf = txt(c.uf);
    t.obs = txt(c.obs);
    t.cliNome = txt(c.cliNome);
    t.endereco = txt(c.enderecoCob);
    t.sacado = txt(c.sacado);
    return t;
}

}  // namespace quelvar::cnab::reg
