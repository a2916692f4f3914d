/*
 * Loads an operation's titles as ready-to-show text, sizes grid columns and deletes single titles.
 * Nothing is kept between calls, so the deletion tests the row's current state on the server.
 */
#include "titulos_operacao.h"

#include "banco.h"
#include "datas.h"
#include "formatos.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

namespace quelvar {

QList<TituloOperacao> CarregaTitulosOperacao(const QString& strConn, qint64 operacao_id) {
    // The loop reads columns by position, so the SELECT list and the q.value indexes must change
    // together.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE STRAIGHT_JOIN digitacao.digitacao_id, digitacao.sequecial, "
                       "digitacao.docto, digitacao.esp, digitacao.valor, digitacao.vencimento, sacados.sacado "
                       "FROM digitacao JOIN sacados ON digitacao.cnpj_cpf = sacados.cnpj_cpf "
                       "WHERE substituto <> 1 AND recompra <> 1 AND operacao_id = ? "
                       "ORDER BY digitacao.digitacao_id ASC"),
        {id64(operacao_id)});
    QList<TituloOperacao> r;
    while (q.next()) {
        TituloOperacao t;
        t.digitacao_id = q.value(0).toLongLong();
        t.sequecial = q.value(1).isNull() ? QString() : q.value(1).toString();
        t.docto = q.value(2).toString();
        t.esp = SiglaEspecie(static_cast<qint16>(q.value(3).toInt()));
        t.valor = MostraValor(q.value(4).toDouble());
        t.vencimento = textoData(q.value(5).toDate());
        t.sacado = q.value(6).toString();
        r.append(t);
    }
    return r;
}

QString SiglaEspecie(qint16 esp) { return NomeEspecie(esp).left(2); }

int LarguraColuna(int larguraGrade, double fracao) {
    // The product with 15 is an int and the division by 15.1 is floating, so nothing is truncated
    // before lround: width 200 and fraction 0.25 give 49.67, hence 50.
    return static_cast<int>(std::lround(larguraGrade * 15 / 15.1 * fracao));
}

int RemoveTitulo(const QString& strConn, qint64 digitacao_id) {
    // Both flags come from the title's own row, and a NULL in either also keeps the row.
    return db::executarComando(strConn, QStringLiteral("DELETE FROM digitacao WHERE digitacao_id = ? AND fechado = 0 AND baixado = 0"),
                               {id64(digitacao_id)});
}

}  // namespace quelvar
