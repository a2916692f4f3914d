/*
 * Reads accounts from the contas table into list entries, each joining a display text with its
 * conta_id, and separately counts the accounts other than account 1 whose banco_cc is 0.
 */
#include "contas_lista.h"

#include "banco.h"

#include <QSqlQuery>

namespace quelvar {

QString TextoConta(const QString& nome, const QString& ag, const QString& cc) {
    if (ag.isEmpty() || cc.isEmpty()) return nome;
    return nome + QStringLiteral(" Ag: ") + ag + QStringLiteral(" C/C: ") + cc;
}

QList<EntradaConta> CarregaListaContas(const QString& strConn, const QString& primeira, FiltroContas filtro) {
    QList<EntradaConta> r;
    if (!primeira.isEmpty()) r.append({primeira, 0});
    // Both SELECTs must keep the same column order, because the loop below reads the values by
    // position.
    QSqlQuery q =
        filtro == FiltroContas::ContaCorrente
            ? db::executar(strConn,
                           QStringLiteral("SELECT SQL_NO_CACHE conta_id, nome, ag, cc FROM contas WHERE banco_cc = ? "
                                          "ORDER BY nome"),
                           {1})
            : db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE conta_id, nome, ag, cc FROM contas ORDER BY nome"));
    while (q.next()) {
        // A NULL ag or cc reads as an empty string, so that account shows its name alone and its
        // agenciaEConta stays false.
        const QString ag = q.value(2).toString(), cc = q.value(3).toString();
        r.append({TextoConta(q.value(1).toString(), ag, cc), q.value(0).toLongLong(), !ag.isEmpty() && !cc.isEmpty()});
    }
    return r;
}

qint64 ContasSemMarcaCC(const QString& strConn) {
    return db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) FROM contas WHERE conta_id <> ? AND banco_cc = ?"),
                       {1, 0})
        .toLongLong();
}

}  // namespace quelvar
