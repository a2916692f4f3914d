#include "manutencao.h"

#include "banco.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvar {

QString IdentificadorSql(const QString& nome) {
    QString n = nome;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QStringList ComandosManutencao(const QString& tabela) {
    const QString t = IdentificadorSql(tabela);
    return {QStringLiteral("ANALYZE TABLE ") + t, QStringLiteral("CHECK TABLE ") + t + QStringLiteral(" EXTENDED"),
            QStringLiteral("CHECKSUM TABLE ") + t + QStringLiteral(" EXTENDED"), QStringLiteral("OPTIMIZE TABLE ") + t};
}

namespace {

// The ODBC driver (Connector/ODBC 3.1) takes OPTIMIZE TABLE for a statement without
// rows and leaves its rows on the wire, which breaks the connection's next statement.
// Sent as part of a multi-statement text query, every result is read as it should be;
// so the four statements of a table go together, on a connection that allows that.
constexpr qint64 kMultiplasInstrucoes = 67108864;  // CLIENT_MULTI_STATEMENTS option flag

}  // namespace

QString ConexaoManutencao(const QString& strConn) {
    static const QRegularExpression opcao(QStringLiteral("(?:^|;)\\s*OPTIONS?\\s*=\\s*([0-9]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    qint64 flags = 3;  // the programs' own
    for (QRegularExpressionMatchIterator it = opcao.globalMatch(strConn); it.hasNext();)
        flags = it.next().captured(1).toLongLong();
    QString s = strConn;
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
    // The last OPTION of the string is the one the driver keeps.
    return s + QStringLiteral("OPTION=") + QString::number(flags | kMultiplasInstrucoes) + QLatin1Char(';');
}

namespace {

// Errors and warnings among the rows of a CHECK or OPTIMIZE (Table, Op, Msg_type, Msg_text).
void leRelatorio(QSqlQuery& q, const QString& tabela, QList<ProblemaTabela>* problemas) {
    const QSqlRecord r = q.record();
    const int colTipo = r.indexOf(QStringLiteral("Msg_type"));
    const int colTexto = r.indexOf(QStringLiteral("Msg_text"));
    const int colOp = r.indexOf(QStringLiteral("Op"));
    if (colTipo < 0) return;
    while (q.next()) {
        const QString tipo = q.value(colTipo).toString().toLower();
        if (tipo != QLatin1String("error") && tipo != QLatin1String("warning")) continue;
        problemas->append({tabela, colOp >= 0 ? q.value(colOp).toString() : QString(), tipo,
                           colTexto >= 0 ? q.value(colTexto).toString() : QString()});
    }
}

}  // namespace

QList<ProblemaTabela> OtimizaTabelas(const QString& strConn,
                                     const std::function<void(const QString&)>& aoIniciarTabela,
                                     const std::function<void(const QString&)>& aoExecutar) {
    // The list first: the statements below run while no result of it is open.
    QStringList tabelas;
    {
        QSqlQuery q = db::executar(strConn, QStringLiteral("Show Tables"));
        // Column 0, whatever the server calls it (Tables_in_<database>).
        while (q.next()) tabelas << q.value(0).toString().trimmed();
    }
    const QString conexao = ConexaoManutencao(strConn);
    QList<ProblemaTabela> problemas;
    for (const QString& tabela : tabelas) {
        if (aoIniciarTabela) aoIniciarTabela(tabela);
        const QStringList comandos = ComandosManutencao(tabela);
        if (aoExecutar)
            for (const QString& c : comandos) aoExecutar(c);
        try {
            QSqlQuery q = db::executar(conexao, comandos.join(QStringLiteral("; ")));
            for (qsizetype i = 0; i < comandos.size(); ++i) {
                if (i > 0 && !q.nextResult()) {
                    // A statement that failed outright ends the batch.
                    if (q.lastError().type() != QSqlError::NoError)
                        problemas.append({tabela, comandos[i], QStringLiteral("error"), q.lastError().text()});
                    break;
                }
                // CHECK and OPTIMIZE report what they found.
                if (i == 1 || i == 3) leRelatorio(q, tabela, &problemas);
            }
        } catch (const db::Erro& e) {
            // One more report; the other tables still get theirs.
            problemas.append({tabela, comandos[0], QStringLiteral("error"), e.texto()});
        }
    }
    return problemas;
}

QString TextoResultadoManutencao(const QList<ProblemaTabela>& problemas) {
    if (problemas.isEmpty()) return QStringLiteral("Procedimento executado com sucesso!");
    QString t = QStringLiteral("Procedimento executado. Estas tabelas relataram problemas:");
    for (const ProblemaTabela& p : problemas) {
        t += QStringLiteral("\r\n") + p.tabela + QStringLiteral(" (") + p.operacao + QStringLiteral(", ") + p.tipo +
             QStringLiteral("): ") + p.texto;
    }
    return t;
}

}  // namespace quelvar
