/*
 * Reads the digitacao rows of one account, highest digitacao_id first, and turns each into its
 * key, a value rounded to the cent and six texts ready for a grid row.
 */
#include "titulos_conta.h"

#include "banco.h"
#include "formatos.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "valores_sql.h"

#include <QDate>
#include <QSqlQuery>

namespace quelvar {

namespace {
QString data(const QVariant& v) {
    const QDate d = v.toDate();
    // A date that is NULL in the database gives an empty cell.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}
}  // namespace

QList<TituloConta> CarregaTitulosConta(const QString& strConn, qint64 conta_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE digitacao_id,  valor, vencimento, esp, "
                                              "observacao, operacao_id, baixado, "
                                              "data_tr FROM digitacao "
                                              "WHERE conta_id = ? ORDER BY digitacao_id DESC"),
                               {id64(conta_id)});
    QList<TituloConta> r;
    while (q.next()) {
        TituloConta t;
        t.digitacao_id = q.value(0).toLongLong();
        t.valor = ArredondaCentavos(MoedaDoBanco(q.value(1)).value_or(Moeda{}));
        // The cells follow the column headings, not the SELECT: esp is field 3 but stands second,
        // and the amount, field 1, stands third, built from the rounded valor so that cell and
        // number agree.
        t.celulas = {data(q.value(2)),
                     NomeEspecie(static_cast<qint16>(q.value(3).toInt())),
                     MostraMoeda(t.valor),
                     q.value(5).toString(),
                     q.value(6).toString(),
                     data(q.value(7))};
        r.append(t);
    }
    return r;
}

}  // namespace quelvar
