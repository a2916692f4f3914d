/*
 * Turns one partner row into the texts of the window and turns the edited texts back into an
 * UPDATE. CarregaSocio formats the stored CPF and issue date for display; MontaSalvaSocio converts
 * them back through CodigoCpfSocio and DataEmissaoSocio, and SalvaSocio only runs the statement it
 * builds.
 */
#include "edita_socio.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace quelvar {

namespace {

QString texto(const QSqlQuery& q, const char* coluna) { return q.value(QLatin1String(coluna)).toString(); }

// The stored CPF's digits through "@@@.@@@.@@@-@@", filled from the right.
QString cpfExibido(const QString& codigo) { return FormataArroba(CPFCNPJDoCodigo(codigo), kMascaraCpfArroba); }

}  // namespace

QStringList EstadosCivis() {
    return {QStringLiteral("Solteiro"), QStringLiteral("Casado"), QStringLiteral("Viuvo"),
            QStringLiteral("Divorciado")};
}

std::optional<DadosSocio> CarregaSocio(const QString& strConn, qint64 socioId) {
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE * From cli_dados_socios WHERE cli_dados_socios_id = ? "),
        {QVariant::fromValue(socioId)});
    if (!q.next()) return std::nullopt;
    DadosSocio d;
    d.nome = texto(q, "nome");
    const QVariant cpf = q.value(QStringLiteral("cpf"));
    d.cpf = cpf.isNull() ? QString() : cpfExibido(cpf.toString());
    d.rg = texto(q, "rg");
    d.oe = texto(q, "oe");
    const QVariant data = q.value(QStringLiteral("oe_data"));
    d.oeData = data.isNull() ? QString() : textoData(data.toDate());
    d.naturalidade = texto(q, "naturalidade");
    d.sexo = texto(q, "sexo");
    d.estCivil = texto(q, "est_civil");
    d.conjuge = texto(q, "conjuge");
    d.filiacao1 = texto(q, "filiacao1");
    d.filiacao2 = texto(q, "filiacao2");
    return d;
}

// The leading 1 keeps the CPF's own leading zeros in a number: "012.345.678-90" gives
// 101234567890, while "012.345.678-9_" gives 0.
qulonglong CodigoCpfSocio(const QString& cpf) {
    if (cpf.contains(u'_')) return 0;
    QString digitos;
    for (const QChar c : cpf)
        if (c >= u'0' && c <= u'9') digitos += c;
    // A box with blanks instead of digits (a mask that was never typed in) is incomplete.
    if (digitos.size() != 11) return 0;
    return (QStringLiteral("1") + digitos).toULongLong();
}

std::optional<QDate> DataEmissaoSocio(const QString& oeData) {
    // A text such as "1/" is turned away here before the date reader sees it.
    if (oeData.size() <= 2) return std::nullopt;
    const QDate d = lerDataDigitada(oeData);
    if (!d.isValid()) return std::nullopt;
    return d;
}

ComandoSocio MontaSalvaSocio(const QString& tag, const DadosSocio& d) {
    ComandoSocio c;
    c.sql = QStringLiteral("UPDATE cli_dados_socios SET nome = ?,cpf = ?,rg = ?,oe = ?,");
    c.valores = {d.nome, QVariant::fromValue(CodigoCpfSocio(d.cpf)), d.rg, d.oe};
    // The placeholder and its value are added together, because values are bound by position.
    // Without a readable date both are left out, and the stored oe_data stays as it was.
    if (const std::optional<QDate> data = DataEmissaoSocio(d.oeData)) {
        c.sql += QStringLiteral("oe_data = ?,");
        c.valores << *data;
    }
    c.sql += QStringLiteral("naturalidade = ?,sexo = ?,est_civil = ?,conjuge = ?,filiacao1 = ?,filiacao2 = ?"
                            "WHERE cli_dados_socios_id = ?");
    // Same order as the placeholders above, with the row key last because it belongs to the WHERE.
    c.valores << d.naturalidade << d.sexo << d.estCivil << d.conjuge << d.filiacao1 << d.filiacao2
              << db::inteiroOuNulo(tag);
    return c;
}

void SalvaSocio(const QString& strConn, const QString& tag, const DadosSocio& d) {
    const ComandoSocio c = MontaSalvaSocio(tag, d);
    db::executar(strConn, c.sql, c.valores);
}

}  // namespace quelvar
