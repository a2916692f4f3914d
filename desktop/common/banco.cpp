#include "banco.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <cmath>
#include <map>

namespace quelvar::db {
namespace {

struct Estado {
    QString nome;
    int profundidadeTransacao = 0;
};

thread_local std::map<QString, Estado> t_conexoes;

const char* kSessao =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";

Erro erroDe(const QSqlError& e, const QString& sql) {
    QString texto = e.driverText();
    if (!e.databaseText().isEmpty()) texto = e.databaseText();
    if (texto.isEmpty()) texto = e.text();
    return Erro(texto, e.nativeErrorCode(), sql);
}

bool conexaoPerdida(const QSqlError& e) {
    const QString n = e.nativeErrorCode();
    // 2006 server has gone away, 2013 lost connection; the ODBC layer may report the
    // SQLSTATE of a broken link instead.
    return n == "2006" || n == "2013" || n.contains("08S01") ||
           e.databaseText().contains("gone away", Qt::CaseInsensitive) ||
           e.databaseText().contains("Lost connection", Qt::CaseInsensitive);
}

Estado& estadoDe(const QString& strConn) {
    auto it = t_conexoes.find(strConn);
    if (it != t_conexoes.end()) return it->second;
    static std::atomic<quint64> contador{0};
    Estado e;
    e.nome = QStringLiteral("quelvar-%1-%2")
                 .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
                 .arg(++contador);
    return t_conexoes.emplace(strConn, e).first->second;
}

QSqlDatabase abrir(const QString& strConn, Estado& est) {
    QSqlDatabase db = QSqlDatabase::contains(est.nome) ? QSqlDatabase::database(est.nome, false)
                                                        : QSqlDatabase::addDatabase("QODBC", est.nome);
    if (db.isOpen()) return db;
    db.setDatabaseName(normalizarConexao(strConn));
    if (!db.open()) throw erroDe(db.lastError(), QString());
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kSessao))) throw erroDe(q.lastError(), QString::fromLatin1(kSessao));
    est.profundidadeTransacao = 0;
    return db;
}

QSqlQuery rodar(QSqlDatabase db, const QString& sql, const QVariantList& valores, QSqlError* falha) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(valores.isEmpty() ? sql : comValores(sql, valores))) *falha = q.lastError();
    return q;
}

}  // namespace

Erro::Erro(const QString& texto, const QString& nativo, const QString& sql)
    : std::runtime_error(texto.toStdString()), texto_(texto), nativo_(nativo), sql_(sql) {}

QString literalSql(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QStringLiteral("NULL");
    switch (v.metaType().id()) {
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong: return QString::number(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: return QString::number(v.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (!std::isfinite(d)) return QStringLiteral("NULL");
            return QString::number(d, 'g', 17);
        }
        case QMetaType::QDate: return QLatin1Char('\'') + v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
        case QMetaType::QDateTime:
            return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
        case QMetaType::QTime: return QLatin1Char('\'') + v.toTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return b.isEmpty() ? QStringLiteral("''") : QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\'');
        }
        default: {
            const QByteArray b = v.toString().toUtf8();
            if (b.isEmpty()) return QStringLiteral("''");
            return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\'');
        }
    }
}

QString comValores(const QString& sql, const QVariantList& valores) {
    QString r;
    r.reserve(sql.size() + valores.size() * 16);
    qsizetype usados = 0;
    QChar aspa;  // inside a quoted text or name when not null
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!aspa.isNull()) {
            r += c;
            if (c == '\\' && aspa != '`' && i + 1 < sql.size()) {
                r += sql[++i];
            } else if (c == aspa) {
                aspa = QChar();
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            aspa = c;
            r += c;
        } else if (c == '?') {
            if (usados >= valores.size())
                throw Erro(QStringLiteral("Faltam valores para os parâmetros da instrução"), QString(), sql);
            r += literalSql(valores[usados++]);
        } else {
            r += c;
        }
    }
    if (usados != valores.size())
        throw Erro(QStringLiteral("Sobram valores para os parâmetros da instrução"), QString(), sql);
    return r;
}

QString normalizarConexao(const QString& strConn) {
    QString s = strConn.trimmed();
    while (s.endsWith(';')) s.chop(1);
    // Qt's ODBC plugin puts "DSN=" in front of any text that names no driver or server.
    if (s.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive) && !s.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) &&
        !s.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        s.remove(0, 4);
    return s;
}

QSqlDatabase conexao(const QString& strConn) { return abrir(strConn, estadoDe(strConn)); }

void fecharConexoes() {
    for (auto& [str, est] : t_conexoes) {
        {
            QSqlDatabase db = QSqlDatabase::database(est.nome, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(est.nome);
    }
    t_conexoes.clear();
}

QSqlQuery executar(const QString& strConn, const QString& sql, const QVariantList& valores) {
    Estado& est = estadoDe(strConn);
    QSqlDatabase db = abrir(strConn, est);
    QSqlError falha;
    QSqlQuery q = rodar(db, sql, valores, &falha);
    if (falha.type() == QSqlError::NoError) return q;
    if (conexaoPerdida(falha) && est.profundidadeTransacao == 0) {
        db.close();
        db = abrir(strConn, est);
        falha = QSqlError();
        q = rodar(db, sql, valores, &falha);
        if (falha.type() == QSqlError::NoError) return q;
    }
    throw erroDe(falha, sql);
}

QVariant escalar(const QString& strConn, const QString& sql, const QVariantList& valores) {
    QSqlQuery q = executar(strConn, sql, valores);
    if (q.next()) return q.value(0);
    return {};
}

int executarComando(const QString& strConn, const QString& sql, const QVariantList& valores) {
    return executar(strConn, sql, valores).numRowsAffected();
}

qint64 ultimoId(const QString& strConn) {
    return escalar(strConn, QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
}

QVariant dataOuNulo(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

QVariant inteiroOuNulo(const QString& texto) {
    bool ok = false;
    const qlonglong v = texto.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
}

QString escaparLike(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == '%' || c == '_' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

Transacao::Transacao(const QString& strConn) : strConn_(strConn) {
    Estado& est = estadoDe(strConn);
    QSqlDatabase db = abrir(strConn, est);
    if (est.profundidadeTransacao == 0) {
        if (!db.transaction()) throw erroDe(db.lastError(), QStringLiteral("START TRANSACTION"));
        dono_ = true;
    }
    ++est.profundidadeTransacao;
}

Transacao::~Transacao() {
    Estado& est = estadoDe(strConn_);
    if (est.profundidadeTransacao > 0) --est.profundidadeTransacao;
    if (dono_ && !feito_) {
        QSqlDatabase db = QSqlDatabase::database(est.nome, false);
        if (db.isOpen()) db.rollback();
        est.profundidadeTransacao = 0;
    }
}

void Transacao::commit() {
    if (feito_) return;
    feito_ = true;
    if (!dono_) return;
    Estado& est = estadoDe(strConn_);
    QSqlDatabase db = QSqlDatabase::database(est.nome, false);
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        throw erroDe(e, QStringLiteral("COMMIT"));
    }
}

}  // namespace quelvar::db

// ---- MariaDB Connector/ODBC 3.1: wide-text lengths ----
//
// When the driver converts a text to UTF-16 it counts the length as if every unit whose
// low byte is 0xD8-0xDB began a surrogate pair, so "ARAÚJO" comes back with a length of
// five and Qt cuts it to "ARAÚJ" (Ø Ù Ú Û and the like). The units themselves are right
// and NUL-terminated. This definition takes the place of the driver manager's SQLGetData
// for the program (the linker exports it, see CMakeLists.txt) and corrects the length.
// Texts of tens of thousands of characters with such characters are still cut: there the
// driver itself copies only as many units as it counted.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

namespace {

using FuncaoGetData = SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);

FuncaoGetData getDataDoGerenciador() {
    static const FuncaoGetData f = [] {
        void* lib = dlopen("libodbc.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) lib = dlopen("libodbc.so.2", RTLD_LAZY);
        return lib ? reinterpret_cast<FuncaoGetData>(dlsym(lib, "SQLGetData")) : nullptr;
    }();
    return f;
}

bool pareceSurrogate(SQLWCHAR u) {
    const unsigned baixo = u & 0xFFu;
    return baixo >= 0xD8u && baixo <= 0xDBu && (u < 0xD800u || u > 0xDFFFu);
}

}  // namespace

namespace quelvar::db {

SQLLEN comprimentoCorrigido(SQLRETURN r, const SQLWCHAR* texto, SQLLEN tamanhoBuffer, SQLLEN indicado) {
    if (indicado < 0 || tamanhoBuffer < static_cast<SQLLEN>(sizeof(SQLWCHAR))) return indicado;
    const SQLLEN unidades = tamanhoBuffer / static_cast<SQLLEN>(sizeof(SQLWCHAR));
    SQLLEN n = 0;
    bool suspeito = false;
    while (n < unidades && texto[n] != 0) {
        if (pareceSurrogate(texto[n])) suspeito = true;
        ++n;
    }
    if (!suspeito) return indicado;
    // Cut: the rest follows in the next call, whose total the driver miscounted too.
    if (r == SQL_SUCCESS_WITH_INFO) return SQL_NO_TOTAL;
    const SQLLEN real = n * static_cast<SQLLEN>(sizeof(SQLWCHAR));
    return real > indicado ? real : indicado;
}

}  // namespace quelvar::db

extern "C" SQLRETURN SQL_API SQLGetData(SQLHSTMT comando, SQLUSMALLINT coluna, SQLSMALLINT tipo, SQLPOINTER valor,
                                        SQLLEN tamanho, SQLLEN* indicador) {
    const FuncaoGetData real = getDataDoGerenciador();
    if (!real) return SQL_ERROR;
    const SQLRETURN r = real(comando, coluna, tipo, valor, tamanho, indicador);
    if (tipo == SQL_C_WCHAR && valor && indicador && (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO))
        *indicador = quelvar::db::comprimentoCorrigido(r, static_cast<const SQLWCHAR*>(valor), tamanho, *indicador);
    return r;
}
