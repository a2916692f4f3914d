#pragma once
// Database maintenance: every table of the company database analysed, checked,
// checksummed and optimised, one table after another.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelvar {

// A table whose check or optimisation reported an error or a warning, or whose
// statement failed.
struct ProblemaTabela {
    QString tabela;
    QString operacao;  // "check", "optimize", or the statement that failed
    QString tipo;      // "error", "warning"
    QString texto;
};

// The table name as a quoted identifier.
QString IdentificadorSql(const QString& nome);
// The four statements for one table, in the order they run.
QStringList ComandosManutencao(const QString& tabela);

// strConn with the driver option that lets one query hold several statements: the four
// statements of a table travel together, so that OPTIMIZE's report can be read.
QString ConexaoManutencao(const QString& strConn);

// Runs the pass over strConn's tables in the server's order. `aoIniciarTabela` is called
// with each (trimmed) name before its statements, `aoExecutar` with each statement.
QList<ProblemaTabela> OtimizaTabelas(const QString& strConn,
                                     const std::function<void(const QString& tabela)>& aoIniciarTabela = {},
                                     const std::function<void(const QString& sql)>& aoExecutar = {});

// The closing message's text: the success text when nothing was reported.
QString TextoResultadoManutencao(const QList<ProblemaTabela>& problemas);

}  // namespace quelvar
