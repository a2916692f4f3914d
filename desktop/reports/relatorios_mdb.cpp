/*
 * Keeps a small SQLite file that one call rebuilds empty and another fills from a grid. The
 * rebuild deletes the file, creates the two tables and leaves the named Qt connection open; the
 * copy reuses that connection, or opens it again, then inserts the rows, updates the names row and
 * closes it. The rebuild has to run first, because the copy creates no tables and adds to whatever
 * rows are already there.
 */
#include "relatorios_mdb.h"

#include "numeros.h"
#include "pastas.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace quelvar {
namespace {

const QString kConexao = QStringLiteral("cnnMdb");

// SQLite's refusal of a value of the wrong type in a STRICT table.
constexpr int kErroTipo = 3091;  // SQLITE_CONSTRAINT_DATATYPE

// Fetches a registered connection without opening it implicitly (the false), so a failed open
// shows in isOpen() and lastError() of the returned handle, which the callers check.
QSqlDatabase abre() {
    QSqlDatabase db = QSqlDatabase::contains(kConexao) ? QSqlDatabase::database(kConexao, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
    if (db.isOpen()) return db;
    db.setDatabaseName(CaminhoRelatoriosMdb());
    db.open();
    return db;
}

void fecha() {
    if (!QSqlDatabase::contains(kConexao)) return;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase object left on a
        // connection when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(kConexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
}

// A cell as its column takes it: a number where it reads as one, else the text, which a
// numeric column refuses.
QVariant numeroOuTexto(const QString& texto) {
    if (const auto v = LerNumero(texto)) return *v;
    return texto;
}

const QString& celula(const QStringList& linha, int coluna) {
    static const QString kVazia;
    return coluna >= 1 && coluna <= linha.size() ? linha[coluna - 1] : kVazia;
}

}  // namespace

QString CaminhoRelatoriosMdb() { return PastaUsuario() + QStringLiteral("/Quelvar_Temp/relatorios.mdb"); }

bool GeraRelatoriosMdb() {
    fecha();
    const QString pasta = PastaUsuario() + QStringLiteral("/Quelvar_Temp");
    if (!CriaPastaPrivada(pasta)) return false;
    QFile::remove(CaminhoRelatoriosMdb());
    // Created empty and private before SQLite writes into it.
    {
        QFile f(CaminhoRelatoriosMdb());
        // WriteOnly truncates, so a file that could not be removed still starts empty; SQLite
        // takes a file of zero bytes as a new database.
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QSqlDatabase db = abre();
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE oper (cliente TEXT, oper TEXT, data TEXT, bruto REAL, liquido REAL, "
                                 "prazo_real REAL, taxa_efetiva REAL, add1 REAL, add2 REAL, add3 REAL) STRICT")) &&
           q.exec(QStringLiteral("CREATE TABLE oper_nome (titulo TEXT, cm1 TEXT, cm2 TEXT, cm3 TEXT) STRICT")) &&
           q.exec(QStringLiteral("INSERT INTO oper_nome (titulo, cm1, cm2, cm3) VALUES ('', '', '', '')"));
}

namespace {

// The copy itself; the error of the first statement that fails.
std::optional<QSqlError> copia(const CopiaParaMdb& c) {
    QSqlDatabase db = abre();
    if (!db.isOpen()) return db.lastError();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO oper (cliente , oper , data , bruto, liquido, prazo_real, taxa_efetiva, "
                                  "add1, add2, add3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return q.lastError();
    for (const QStringList& l : c.grade) {
        // The order is that of the INSERT's columns, not the grid's: cliente comes from column 3
        // and oper from column 1.
        const QVariantList valores = {
            celula(l, 3),
            celula(l, 1),
            celula(l, 2),
            numeroOuTexto(celula(l, 10)),
            numeroOuTexto(celula(l, 11)),
            numeroOuTexto(celula(l, 5)),
            numeroOuTexto(celula(l, 7)),
            numeroOuTexto(c.impostos ? celula(l, 23) : celula(l, c.colunas[0])),
            numeroOuTexto(c.impostos ? celula(l, 16) : celula(l, c.colunas[1])),
            numeroOuTexto(c.impostos ? celula(l, 13) : celula(l, c.colunas[2])),
        };
        for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
        if (!q.exec()) return q.lastError();
    }
    QSqlQuery u(db);
    // There is no WHERE because the one row inserted by the rebuild is the target; the binds below
    // follow the statement's order, with titulo third.
    if (!u.prepare(QStringLiteral("UPDATE oper_nome SET cm1 = ?, cm2 = ?, titulo = ?, cm3 = ?"))) return u.lastError();
    const bool imp = c.impostos;
    u.addBindValue(imp ? QStringLiteral("IOF") : c.titulos[0]);
    u.addBindValue(imp ? QStringLiteral("ISS") : c.titulos[1]);
    u.addBindValue(c.titulo);
    u.addBindValue(imp ? QStringLiteral("COFINS") : c.titulos[2]);
    if (!u.exec()) return u.lastError();
    return std::nullopt;
}

}  // namespace

bool CopiaGradeParaMdb(const CopiaParaMdb& c) {
    // copia is a function of its own so that its database and query objects are gone before fecha
    // removes the connection.
    const std::optional<QSqlError> erro = copia(c);
    fecha();
    if (!erro) return true;
    // 3091 is SQLite's general constraint code 19 plus 12 × 256; the test on the message text
    // still recognises the refusal if just 19 is reported.
    if (erro->nativeErrorCode().toInt() == kErroTipo || erro->databaseText().contains(QLatin1String("cannot store")))
        MsgBox(QStringLiteral("Um campo que escolheu não pode ser processado corretamente, tente novamente "
                              "utilizando um campo com dados."),
               Icone::Critico, QStringLiteral("Erro"));
    else
        MsgBox(QStringLiteral("Erro: ") + erro->nativeErrorCode() + QStringLiteral("\r\n") + erro->databaseText() +
                   QStringLiteral("\r\n") + erro->driverText(),
               Icone::Critico, QStringLiteral("Erro"));
    return false;
}

}  // namespace quelvar
