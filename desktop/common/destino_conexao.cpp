/*
 * Splits an ODBC connection string into host, port, socket, user, password and database. The
 * string is first parsed into a table of upper-case keys, and each field is then looked up under
 * its accepted names. Fields the string leaves empty are asked of the data source through the
 * driver manager's library, which is loaded at the first such question. Failures raise no error
 * here: a missing library, setting or key ends as an empty text.
 */
#include "destino_conexao.h"

#include <QHash>
#include <QStringList>
#include <dlfcn.h>

namespace quelvar {
namespace {

// key=value pairs separated by ";"; a value in braces may hold ";" and "}}" stands for "}".
QHash<QString, QString> pares(const QString& s) {
    QHash<QString, QString> r;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype igual = s.indexOf(QLatin1Char('='), i);
        // Trailing text without "=" ends the parse; the pairs read so far are kept.
        if (igual < 0) break;
        const QString chave = s.mid(i, igual - i).trimmed().toUpper();
        i = igual + 1;
        QString valor;
        if (i < s.size() && s[i] == QLatin1Char('{')) {
            ++i;
            while (i < s.size()) {
                if (s[i] == QLatin1Char('}')) {
                    // The doubled brace is tested before the closing one, so {a}}b;c} gives a}b;c
                    // and the ";" inside does not split the value.
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('}')) {
                        valor += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                valor += s[i++];
            }
            // Anything between the closing brace and the next ";" is skipped.
            const qsizetype fim = s.indexOf(QLatin1Char(';'), i);
            i = fim < 0 ? s.size() : fim + 1;
        } else {
            const qsizetype fim = s.indexOf(QLatin1Char(';'), i);
            valor = s.mid(i, (fim < 0 ? s.size() : fim) - i).trimmed();
            i = fim < 0 ? s.size() : fim + 1;
        }
        // A repeated key keeps its last value, since insert replaces the earlier one.
        if (!chave.isEmpty()) r.insert(chave, valor);
    }
    return r;
}

using FuncaoPerfil = int (*)(const char*, const char*, const char*, char*, int, const char*);

// The driver manager's reader of data source settings (user and system odbc.ini), loaded
// only when a data source is used.
FuncaoPerfil leitorPerfil() {
    // Runs once per process, so a failed load is remembered as null and not tried again.
    static const FuncaoPerfil f = [] {
        void* lib = dlopen("libodbcinst.so.2", RTLD_LAZY);
        return lib ? reinterpret_cast<FuncaoPerfil>(dlsym(lib, "SQLGetPrivateProfileString")) : nullptr;
    }();
    return f;
}

QString valorFonte(const QString& dsn, const char* chave) {
    const FuncaoPerfil f = leitorPerfil();
    if (!f) return {};
    char buf[1024] = {};
    const QByteArray nome = dsn.toLocal8Bit();
    const int n = f(nome.constData(), chave, "", buf, sizeof buf, "odbc.ini");
    // The count is capped at the text really present in buf, so a larger returned length cannot
    // read past it.
    return n > 0 ? QString::fromLocal8Bit(buf, qMin<int>(n, static_cast<int>(qstrnlen(buf, sizeof buf)))).trimmed()
                 : QString();
}

}  // namespace

DestinoConexao LeDestinoConexao(const QString& strConn) {
    QString s = strConn.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s.chop(1);
    // A first item without "=" is a data source's name (the form Qt's plugin gives a DSN).
    QString dsn;
    const qsizetype pontoVirgula = s.indexOf(QLatin1Char(';'));
    const QString primeiroItem = pontoVirgula < 0 ? s : s.left(pontoVirgula);
    // For "Fonte;UID=ana" the name is Fonte and only "UID=ana" goes on to the parser, which would
    // otherwise take "Fonte;UID" as a key.
    if (!primeiroItem.contains(QLatin1Char('='))) {
        dsn = primeiroItem.trimmed();
        s = pontoVirgula < 0 ? QString() : s.mid(pontoVirgula + 1);
    }
    const QHash<QString, QString> v = pares(s);
    if (dsn.isEmpty()) dsn = v.value(QStringLiteral("DSN"));
    // The first non-empty name wins, so SERVER goes before HOST. A key present with an empty value
    // counts as left out, and a string that names a DRIVER never consults the data source.
    auto primeiro = [&](std::initializer_list<const char*> chaves) {
        for (const char* c : chaves) {
            const QString t = v.value(QString::fromLatin1(c));
            if (!t.isEmpty()) return t;
        }
        // What the string leaves out comes from its data source.
        if (!dsn.isEmpty() && !v.contains(QStringLiteral("DRIVER"))) {
            for (const char* c : chaves) {
                const QString t = valorFonte(dsn, c);
                if (!t.isEmpty()) return t;
            }
        }
        return QString();
    };
    DestinoConexao d;
    d.host = primeiro({"SERVER", "HOST"});
    d.porta = primeiro({"PORT"});
    d.socket = primeiro({"SOCKET"});
    d.usuario = primeiro({"UID", "USER"});
    d.senha = primeiro({"PWD", "PASSWORD"});
    d.banco = primeiro({"DATABASE", "DB"});
    return d;
}

}  // namespace quelvar
