#include "banco.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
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
    // The connection died inside the running transaction: every statement of it fails
    // until its outermost guard ends; the next action reconnects.
    bool perdidaNaTransacao = false;
    // A statement of the running transaction met a lock conflict: the server rolled back
    // the statement (lock wait) or the whole transaction (deadlock); every later statement
    // of it fails, so that what is left of it is never committed.
    bool bloqueioNaTransacao = false;
    QElapsedTimer ultimoUso;
};

thread_local std::map<QString, Estado> t_conexoes;

// A connection idle this long may have been dropped by the server (wait_timeout, restart):
// it is checked before a write that could not be repeated.
constexpr qint64 kOciosoMs = 60 * 1000;

const char* kSessao =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";

QString textoDe(const QSqlError& e) {
    QString texto = e.driverText();
    if (!e.databaseText().isEmpty()) texto = e.databaseText();
    if (texto.isEmpty()) texto = e.text().trimmed();
    return texto;
}

// Lock wait timeout (1205) or deadlock (1213).
bool conflitoDeBloqueio(const QSqlError& e) {
    static const QStringList codigos{QStringLiteral("1205"), QStringLiteral("1213")};
    const QString n = e.nativeErrorCode();
    for (const QString& c : codigos)
        if (n == c || n.startsWith(c + QLatin1Char(';'))) return true;
    const QString t = e.text();
    return t.contains(QLatin1String("Deadlock found"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("Lock wait timeout exceeded"), Qt::CaseInsensitive);
}

Erro erroBloqueio(const QString& nativo, const QString& sql) {
    return Erro(kMsgBloqueioOutraEstacao, nativo, sql, false, true);
}

Erro erroDe(const QSqlError& e, const QString& sql) {
    if (conflitoDeBloqueio(e)) return erroBloqueio(e.nativeErrorCode(), sql);
    QString texto = textoDe(e);
    // A false return is a failure even when the driver says nothing about it.
    if (texto.isEmpty()) texto = QStringLiteral("O comando falhou sem descrição do servidor.");
    return Erro(texto, e.nativeErrorCode(), sql);
}

bool conexaoPerdida(const QSqlError& e) {
    // Qt's ODBC result returns false with no error at all when it cannot allocate a
    // statement handle: the driver already knows the link is broken.
    if (e.type() == QSqlError::NoError) return true;
    static const QStringList codigos{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                     QStringLiteral("1927"), QStringLiteral("4031"), QStringLiteral("1053")};
    const QString n = e.nativeErrorCode();
    for (const QString& c : codigos)
        if (n == c || n.startsWith(c + QLatin1Char(';'))) return true;
    // The ODBC layer may report the SQLSTATE of a broken or closed link instead.
    const QString t = e.text();
    return n.contains(QLatin1String("08S01")) || n.contains(QLatin1String("08003")) ||
           t.contains(QLatin1String("gone away"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("Lost connection"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("Connection not open"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("Connection was killed"), Qt::CaseInsensitive);
}

Erro erroPerdida(const QSqlError& e, const QString& sql, const QString& consequencia) {
    QString texto = textoDe(e);
    if (texto.isEmpty()) texto = QStringLiteral("A conexão com o servidor foi perdida.");
    return Erro(texto + QLatin1Char('\n') + consequencia, e.nativeErrorCode(), sql, true);
}

const QString kDesfeita = QStringLiteral("A operação foi desfeita: nada foi gravado.");

Erro erroTransacaoPerdida(const QString& sql) {
    return Erro(QStringLiteral("A conexão com o servidor foi perdida.\n") + kDesfeita, QString(), sql, true);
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
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db.close();
        throw erroDe(e, QString());
    }
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kSessao))) {
        const QSqlError e = q.lastError();
        q = QSqlQuery();
        db.close();
        throw erroDe(e, QString::fromLatin1(kSessao));
    }
    est.ultimoUso.start();
    return db;
}

// Drops a connection found lost; the next statement opens a new one.
void descartar(Estado& est) {
    QSqlDatabase db = QSqlDatabase::database(est.nome, false);
    if (db.isOpen()) db.close();
}

bool rodar(QSqlQuery& q, const QString& texto) {
    q.setForwardOnly(true);
    return q.exec(texto);
}

// A statement that only reads, and whose answer does not depend on the session that
// was lost, can be sent again on a fresh connection.
bool leituraRepetivel(const QString& sql) {
    thread_local const QRegularExpression leitura(
        QStringLiteral("^[\\s(]*(SELECT|SHOW|DESCRIBE|DESC|EXPLAIN)\\b"), QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression sessao(
        QStringLiteral("LAST_INSERT_ID|FOUND_ROWS|ROW_COUNT|GET_LOCK|\\bINTO\\b|(^|[^@])@[A-Za-z_`'\"]"),
        QRegularExpression::CaseInsensitiveOption);
    return leitura.match(sql).hasMatch() && !sessao.match(sql).hasMatch();
}

// The connection answers; a lost one is replaced. Only for connections outside a transaction.
QSqlDatabase conexaoViva(const QString& strConn, Estado& est) {
    QSqlDatabase db = abrir(strConn, est);
    if (est.ultimoUso.isValid() && est.ultimoUso.elapsed() < kOciosoMs) return db;
    QSqlQuery q(db);
    if (rodar(q, QStringLiteral("SELECT 1"))) {
        est.ultimoUso.start();
        return db;
    }
    const QSqlError e = q.lastError();
    q = QSqlQuery();
    if (!conexaoPerdida(e)) throw erroDe(e, QStringLiteral("SELECT 1"));
    descartar(est);
    return abrir(strConn, est);
}

QSqlQuery executarNaConexao(const QString& strConn, const QString& sql, const QString& texto, bool repetivel) {
    Estado& est = estadoDe(strConn);
    if (est.perdidaNaTransacao && est.profundidadeTransacao > 0) throw erroTransacaoPerdida(sql);
    if (est.bloqueioNaTransacao && est.profundidadeTransacao > 0) throw erroBloqueio(QString(), sql);
    QSqlDatabase db = est.profundidadeTransacao == 0 && !repetivel ? conexaoViva(strConn, est) : abrir(strConn, est);
    {
        QSqlQuery q(db);
        if (rodar(q, texto)) {
            est.ultimoUso.start();
            return q;
        }
        const QSqlError falha = q.lastError();
        if (!conexaoPerdida(falha)) {
            if (est.profundidadeTransacao > 0 && conflitoDeBloqueio(falha)) est.bloqueioNaTransacao = true;
            throw erroDe(falha, sql);
        }
        q = QSqlQuery();
        descartar(est);
        if (est.profundidadeTransacao > 0) {
            est.perdidaNaTransacao = true;
            throw erroPerdida(falha, sql, kDesfeita);
        }
        // A write may have been applied before the link broke: it is never sent twice.
        if (!repetivel)
            throw erroPerdida(falha, sql, QStringLiteral("O comando pode não ter sido gravado; confira antes de repetir."));
    }
    db = abrir(strConn, est);
    QSqlQuery q(db);
    if (rodar(q, texto)) {
        est.ultimoUso.start();
        return q;
    }
    const QSqlError falha = q.lastError();
    q = QSqlQuery();
    if (conexaoPerdida(falha)) {
        descartar(est);
        throw erroPerdida(falha, sql, QString());
    }
    throw erroDe(falha, sql);
}

}  // namespace

Erro::Erro(const QString& texto, const QString& nativo, const QString& sql, bool perdida, bool bloqueio)
    : std::runtime_error(texto.toStdString()),
      texto_(texto),
      nativo_(nativo),
      sql_(sql),
      perdida_(perdida),
      bloqueio_(bloqueio) {}

QString textoParaBanco(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.isNull()) continue;
        if (c.isHighSurrogate()) {
            if (i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
                r += c;
                r += texto[++i];
            }
            continue;
        }
        if (c.isLowSurrogate()) continue;
        r += c;
    }
    return r;
}

QString cortarTexto(const QString& texto, qsizetype caracteres) {
    if (caracteres <= 0) return {};
    qsizetype i = 0;
    for (qsizetype n = 0; i < texto.size() && n < caracteres; ++n)
        i += texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate() ? 2 : 1;
    return texto.left(i);
}

namespace {

void anexaDigitos(QString& r, int v, int largura) {
    char16_t d[10];
    for (int i = largura - 1; i >= 0; --i, v /= 10) d[i] = char16_t(u'0' + v % 10);
    r.append(reinterpret_cast<const QChar*>(d), largura);
}

// 'yyyy-MM-dd', written by hand: a statement of thousands of rows holds thousands of dates.
void anexaData(QString& r, const QDate& d) {
    if (!d.isValid()) return;
    int ano = 0, mes = 0, dia = 0;
    d.getDate(&ano, &mes, &dia);
    if (ano < 0 || ano > 9999) {
        r += d.toString(QStringLiteral("yyyy-MM-dd"));
        return;
    }
    anexaDigitos(r, ano, 4);
    r += u'-';
    anexaDigitos(r, mes, 2);
    r += u'-';
    anexaDigitos(r, dia, 2);
}

void anexaHora(QString& r, const QTime& t) {
    if (!t.isValid()) return;
    anexaDigitos(r, t.hour(), 2);
    r += u':';
    anexaDigitos(r, t.minute(), 2);
    r += u':';
    anexaDigitos(r, t.second(), 2);
}

void anexaHex(QString& r, const QByteArray& b) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    const qsizetype inicio = r.size();
    r.resize(inicio + 2 * b.size());
    char16_t* p = reinterpret_cast<char16_t*>(r.data()) + inicio;
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        *p++ = kHex[u >> 4];
        *p++ = kHex[u & 0xF];
    }
}

void anexaLiteral(QString& r, const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        r += QLatin1String("NULL");
        return;
    }
    switch (v.metaType().id()) {
        case QMetaType::Bool: r += v.toBool() ? u'1' : u'0'; return;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong: r += QString::number(v.toLongLong()); return;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: r += QString::number(v.toULongLong()); return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                throw Erro(QStringLiteral("Valor numérico inválido (não finito) para o banco de dados."), QString(),
                           QString());
            r += QString::number(d, 'g', 17);
            return;
        }
        case QMetaType::QDate:
            r += u'\'';
            anexaData(r, v.toDate());
            r += u'\'';
            return;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            r += u'\'';
            if (dt.isValid()) {
                anexaData(r, dt.date());
                r += u' ';
                anexaHora(r, dt.time());
            }
            r += u'\'';
            return;
        }
        case QMetaType::QTime:
            r += u'\'';
            anexaHora(r, v.toTime());
            r += u'\'';
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            if (b.isEmpty()) {
                r += QLatin1String("''");
                return;
            }
            r += QLatin1String("X'");
            anexaHex(r, b);
            r += u'\'';
            return;
        }
        default: {
            const QByteArray b = textoParaBanco(v.toString()).toUtf8();
            if (b.isEmpty()) {
                r += QLatin1String("''");
                return;
            }
            r += QLatin1String("_utf8mb4 X'");
            anexaHex(r, b);
            r += u'\'';
            return;
        }
    }
}

}  // namespace

QString literalSql(const QVariant& v) {
    QString r;
    anexaLiteral(r, v);
    return r;
}

QString comValores(const QString& sql, const QVariantList& valores) {
    // Room for the texts as hex too: a batch's statement of hundreds of lines, grown a piece
    // at a time, is copied over and over.
    qsizetype tamanho = sql.size();
    for (const QVariant& v : valores) {
        const int tipo = v.metaType().id();
        tamanho += tipo == QMetaType::QString      ? 2 * v.toString().size() + 12
                   : tipo == QMetaType::QByteArray ? 2 * v.toByteArray().size() + 3
                                                   : 24;
    }
    QString r;
    r.reserve(tamanho);
    qsizetype usados = 0;
    QChar aspa;  // inside a quoted text or name when not null
    const QChar* const texto = sql.constData();
    const qsizetype n = sql.size();
    qsizetype copiado = 0;  // sql[copiado, i) is still to be copied
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (!aspa.isNull()) {
            if (c == '\\' && aspa != '`' && i + 1 < n) {
                ++i;
            } else if (c == aspa) {
                aspa = QChar();
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            aspa = c;
        } else if (c == '?') {
            if (usados >= valores.size())
                throw Erro(QStringLiteral("Faltam valores para os parâmetros da instrução"), QString(), sql);
            r.append(texto + copiado, i - copiado);
            anexaLiteral(r, valores[usados++]);
            copiado = i + 1;
        }
    }
    r.append(texto + copiado, n - copiado);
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
    // Values are checked before anything reaches the server.
    const QString texto = valores.isEmpty() ? sql : comValores(sql, valores);
    return executarNaConexao(strConn, sql, texto, leituraRepetivel(sql));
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
    if (est.profundidadeTransacao == 0) {
        est.perdidaNaTransacao = false;
        est.bloqueioNaTransacao = false;
        // Nothing is written yet: a connection that died while idle is replaced at once.
        QSqlDatabase db = conexaoViva(strConn, est);
        if (!db.transaction()) {
            const QSqlError e = db.lastError();
            if (!conexaoPerdida(e)) throw erroDe(e, QStringLiteral("START TRANSACTION"));
            descartar(est);
            db = abrir(strConn, est);
            if (!db.transaction()) {
                const QSqlError e2 = db.lastError();
                if (conexaoPerdida(e2)) descartar(est);
                throw erroDe(e2, QStringLiteral("START TRANSACTION"));
            }
        }
        dono_ = true;
    }
    ++est.profundidadeTransacao;
}

Transacao::~Transacao() {
    Estado& est = estadoDe(strConn_);
    if (est.profundidadeTransacao > 0) --est.profundidadeTransacao;
    if (dono_ && !feito_) {
        QSqlDatabase db = QSqlDatabase::database(est.nome, false);
        if (db.isOpen() && !db.rollback()) descartar(est);
        est.profundidadeTransacao = 0;
    }
    if (est.profundidadeTransacao == 0) {
        est.perdidaNaTransacao = false;
        est.bloqueioNaTransacao = false;
    }
}

void Transacao::commit() {
    if (feito_) return;
    feito_ = true;
    if (!dono_) return;
    Estado& est = estadoDe(strConn_);
    QSqlDatabase db = QSqlDatabase::database(est.nome, false);
    if (est.perdidaNaTransacao || !db.isOpen()) {
        descartar(est);
        throw erroTransacaoPerdida(QStringLiteral("COMMIT"));
    }
    if (est.bloqueioNaTransacao) {
        if (!db.rollback()) descartar(est);
        throw erroBloqueio(QString(), QStringLiteral("COMMIT"));
    }
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        if (conexaoPerdida(e)) {
            descartar(est);
            // The server may have committed before the link broke.
            throw erroPerdida(e, QStringLiteral("COMMIT"),
                              QStringLiteral("Não se sabe se a operação foi gravada; confira antes de repetir."));
        }
        if (!db.rollback()) descartar(est);
        throw erroDe(e, QStringLiteral("COMMIT"));
    }
    est.ultimoUso.start();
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
