#pragma once
// Database access: one cached ODBC connection per thread and connection string,
// statements with bound parameters only, and a transaction guard.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

namespace quelvar::db {

// The number the system reports for any failure of the database provider.
inline constexpr qint64 kErroProvedor = -2147467259LL;

// What a statement that waited too long for another connection's lock, or crossed one
// (a deadlock), tells the user: the transaction is rolled back whole.
inline const QString kMsgBloqueioOutraEstacao = QStringLiteral(
    "Outra estação está gravando estes mesmos dados neste momento: nada foi gravado. Tente novamente.");
// The same, told by the actions that lock titles.
inline const QString kMsgTitulosEmUso = QStringLiteral(
    "Outra estação está gravando estes títulos neste momento: nada foi gravado. Tente novamente.");

// A database failure. `texto` is the driver's own description (shown to the user by
// callers), or kMsgBloqueioOutraEstacao for a lock conflict; `nativo` is the server's
// error code when the driver gave one.
class Erro : public std::runtime_error {
public:
    Erro(const QString& texto, const QString& nativo, const QString& sql, bool perdida = false, bool bloqueio = false);
    qint64 numero() const { return kErroProvedor; }
    // The connection to the server was lost: what the statement did is unknown to the
    // server's reply, and the next action reconnects.
    bool conexaoPerdida() const { return perdida_; }
    // A lock wait timed out or a deadlock was found: another connection holds what this
    // one needs. Inside a transaction every later statement of it and its commit fail too,
    // so nothing of it is written.
    bool bloqueio() const { return bloqueio_; }
    const QString& texto() const { return texto_; }
    const QString& nativo() const { return nativo_; }
    const QString& sql() const { return sql_; }

private:
    QString texto_;
    QString nativo_;
    QString sql_;
    bool perdida_ = false;
    bool bloqueio_ = false;
};

// The connection string as the ODBC driver accepts it through Qt: the MariaDB driver
// refuses a trailing ";".
QString normalizarConexao(const QString& strConn);

// This thread's open connection for strConn, opened (or reopened when lost) on demand,
// with the session prepared (strict SQL mode, utf8mb4). Throws Erro when it cannot open.
QSqlDatabase conexao(const QString& strConn);

// Closes and forgets this thread's connections.
void fecharConexoes();

// A text as it can be stored: NUL characters and unpaired UTF-16 surrogates dropped.
QString textoParaBanco(const QString& texto);
// The first `caracteres` characters, counted as the server counts a column's length (a
// surrogate pair is one character and is never split).
QString cortarTexto(const QString& texto, qsizetype caracteres);

// The values go to the server as typed literals that cannot change the statement: texts
// as hexadecimal utf8mb4 strings (through textoParaBanco), numbers as numbers, dates as
// dates, NULL as NULL. (Qt's ODBC plugin sends bound texts with their terminating NUL, which
// breaks comparisons.) A number that is not finite throws Erro: it is never stored as NULL.
QString literalSql(const QVariant& v);
// The statement with each "?" outside quotes replaced by its value; throws Erro when the
// counts differ.
QString comValores(const QString& sql, const QVariantList& valores);

// Runs one statement with its values bound in order ("?" placeholders). Forward-only.
// Throws Erro on any failure. A lost connection (Erro::conexaoPerdida) is dropped and the
// next statement opens a new one. Inside a transaction the loss fails the statement and
// every later one of that transaction (the server rolled it back). Outside a transaction
// a read is sent again once on the new connection; a write never is (it may have been
// applied), it is reported.
QSqlQuery executar(const QString& strConn, const QString& sql, const QVariantList& valores = {});

// First column of the first row, or an invalid QVariant when there is no row.
QVariant escalar(const QString& strConn, const QString& sql, const QVariantList& valores = {});

// Rows affected by an UPDATE/DELETE/INSERT.
int executarComando(const QString& strConn, const QString& sql, const QVariantList& valores = {});

// LAST_INSERT_ID() of this thread's connection for strConn.
qint64 ultimoId(const QString& strConn);

// Typed NULLs and values the way the schema expects them.
QVariant dataOuNulo(const QDate& d);
QVariant inteiroOuNulo(const QString& texto);  // "" -> NULL, digits -> qlonglong

// Escapes %, _ and \ so that typed text matches literally inside LIKE.
QString escaparLike(const QString& texto);

// One transaction on this thread's connection for strConn. Rolled back when destroyed
// without commit(). Nested guards on the same connection join the outer one. Begun on a
// connection that died while idle, it starts on a new one; commit() throws when the
// connection was lost at any point of the transaction.
class Transacao {
public:
    explicit Transacao(const QString& strConn);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void commit();

private:
    QString strConn_;
    bool dono_ = false;
    bool feito_ = false;
};

}  // namespace quelvar::db
