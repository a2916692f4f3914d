/*
 * Lists operations for the flow window and checks the month and year typed for the monthly
 * statement. The query takes only the bounds that are valid, adding each condition together with
 * its value, and each row is then turned into display text. No state is kept between calls.
 */
#include "periodos_relatorios.h"

#include "banco.h"
#include "lancamentos.h"
#include "numeros.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// A DECIMAL as stored, without money formatting ("950,5").
QString numero(const QVariant& v) {
    const auto n = MoedaDoBanco(v);
    return n ? n->paraTexto() : QString();
}

bool digitos(const QString& t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return !t.isEmpty();
}

}  // namespace

QList<OperacaoFluxo> BuscaOperacoesFluxo(const QString& strConn, const QDate& inicio, const QDate& fim) {
    QString sql = QStringLiteral(
        "SELECT operacao.operacao_id, operacao.bruto, operacao.liquido, clientes.nome, operacao.data_2 FROM operacao "
        "JOIN clientes ON clientes.cli_id = operacao.cli_id ");
    QStringList condicoes;
    QVariantList valores;
    if (inicio.isValid()) {
        condicoes << QStringLiteral("operacao.data_2 >= ?");
        valores << inicio;
    }
    if (fim.isValid()) {
        condicoes << QStringLiteral("operacao.data_2 <= ?");
        valores << fim;
    }
    // With only fim valid this adds "WHERE operacao.data_2 <= ? ". The trailing blank keeps the
    // clause apart from ORDER BY.
    if (!condicoes.isEmpty()) sql += QStringLiteral("WHERE ") + condicoes.join(QStringLiteral(" AND ")) + u' ';
    sql += QStringLiteral("ORDER BY operacao.data_2, operacao.operacao_id ASC");
    QSqlQuery q = db::executar(strConn, sql, valores);
    QList<OperacaoFluxo> r;
    while (q.next()) {
        const QDate d = q.value(4).toDate();
        r.append({q.value(0).toLongLong(), q.value(3).toString(), numero(q.value(1)), numero(q.value(2)),
                  d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()});
    }
    return r;
}

QString TextoOperacoesListadas(int n) { return QString::number(n) + QStringLiteral(" operações listadas."); }

bool PeriodoRUValido(const QString& mes, const QString& ano) {
    // Only the characters 0 to 9 pass, so a sign or a blank is refused, and the size limits keep
    // toInt from overflowing. "0" passes here and fails the range below; year "0000" does too.
    if (!digitos(mes) || mes.size() > 2 || !digitos(ano) || ano.size() != 4) return false;
    const int m = mes.toInt();
    return m >= 1 && m <= 12 && ano.toInt() >= 1;
}

}  // namespace quelvar
