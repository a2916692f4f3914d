/*
 * Reads the worksheet rows of one operation and turns each into display text for a list. The
 * operation is only the way to its worksheet, through planilha_id, so an operation with no
 * matching rows gives an empty list.
 */
#include "titulos_planilhados.h"

#include "banco.h"
#include "datas.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

QList<TituloPlanilhado> CarregaTitulosPlanilhados(const QString& strConn, qint64 operacaoId) {
    // Declared outside the try, so that a failure midway can still return what was gathered.
    QList<TituloPlanilhado> r;
    try {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT SQL_NO_CACHE planilha_detalhada.sequecial, planilha_detalhada.vencimento, "
                           "planilha_detalhada.valor, planilha_detalhada.prazo FROM planilha_detalhada JOIN operacao ON "
                           "planilha_detalhada.planilha_id = operacao.planilha_id WHERE operacao.operacao_id = ? "
                           "ORDER BY planilha_detalhada.sequecial"),
            {id64(operacaoId)});
        while (q.next()) {
            TituloPlanilhado t;
            t.sequecial = q.value(0).toInt();
            t.numero = q.value(0).toString();
            t.venc = textoData(q.value(1).toDate());
            bool ok = false;
            const double valor = q.value(2).toDouble(&ok);
            // NULL would convert to 0 and show as a zero; the isNull test leaves the cell empty
            // instead, and prazo below follows the same rule.
            if (!q.value(2).isNull() && ok) t.valor = MostraValor(valor);
            const double prazo = q.value(3).toDouble(&ok);
            if (!q.value(3).isNull() && ok) t.prazo = FormatarNumero(prazo, 0, false);
            r.append(t);
        }
    } catch (const std::exception&) {
        // The rows read so far stay.
    }
    return r;
}

}  // namespace quelvar
