/*
 * Runs a query straight on the ODBC connection under Qt's and reads its result in blocks of rows,
 * which saves a driver call per row. The constructor executes the statement, sizes a buffer for
 * each column from its description and binds those buffers; proxima then steps through the block
 * in memory and fetches another when it runs out. Whole numbers and dates arrive in binary form
 * and are turned into text once per block, so the reading methods find the same layout in every
 * column: UTF-8 bytes and a length or null mark. The reading methods need a current row, so
 * proxima must have returned true before them.
 */
#include "leitura_blocos.h"

#include "banco.h"

#include <QSqlDriver>
#include <sql.h>
#include <sqlext.h>
#include <charconv>
#include <vector>

namespace quelvar::db {

namespace {

// Texts longer than this (in bytes) are cut; the lists show no such column.
constexpr SQLULEN kMaiorTexto = 1024;

// Takes the first diagnostic record of the handle. It must be called before another ODBC call on
// the same handle, which would clear the record.
QString diagnostico(SQLSMALLINT tipo, SQLHANDLE h) {
    SQLWCHAR estado[6] = {};
    SQLWCHAR texto[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER nativo = 0;
    SQLSMALLINT tam = 0;
    const SQLRETURN r = SQLGetDiagRecW(tipo, h, 1, estado, &nativo, texto, SQL_MAX_MESSAGE_LENGTH - 1, &tam);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) return QStringLiteral("Erro do driver ODBC");
    // The length is counted up to the terminator because `tam` gives the full message's length,
    // which is more than the buffer holds when the message was cut.
    qsizetype n = 0;
    while (n < SQL_MAX_MESSAGE_LENGTH && texto[n] != 0) ++n;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(texto), n);
}

// SQL_NO_DATA is not a success here, so proxima tests for it first. SQL_SUCCESS_WITH_INFO has to
// pass: a cut text or column name reports it.
bool ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// Writes n digits of v, zero-padded.
char* digitos(char* p, unsigned v, int n) {
    // Filled from the right, so 7 in two digits gives "07". No terminator is written; the returned
    // pointer is where the next character goes.
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + n;
}

char* escreveData(char* p, const DATE_STRUCT& d) {
    p = digitos(p, static_cast<unsigned>(d.year), 4);
    *p++ = '-';
    p = digitos(p, d.month, 2);
    *p++ = '-';
    return digitos(p, d.day, 2);
}

}  // namespace

// The driver keeps the addresses of `lidas` and of the column buffers between fetches, so this
// object must stay in place and its vectors must not be resized once bound.
struct LeitorBlocos::Dados {
    QString sql;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLULEN porBloco = 0;
    SQLULEN lidas = 0;      // rows in the current block
    // 0 while no row is current, so the accessors index the block with atual - 1.
    SQLULEN atual = 0;      // the current row in the block, from 1
    bool fim = false;
    // Whole numbers and dates are fetched as such and written out here as the server
    // writes them: the driver's own conversion of each of them to text costs more than the
    // rest of the fetch.
    enum class Tipo { Texto, Inteiro, SemSinal, Data, DataHora };
    struct Coluna {
        SQLULEN largura = 0;  // units of each row's buffer, terminator included
        std::vector<char> dados;  // UTF-8, as the connection's character set gives it
        // Per row, the length in bytes or SQL_NULL_DATA, as the driver sets it; escreveTextos
        // replaces the length for typed columns.
        std::vector<SQLLEN> indicadores;
        Tipo tipo = Tipo::Texto;
        int casas = 0;  // fractional digits of a date and time
        // Holds unsigned values too, as the same 64 bits; escreveTextos casts them back.
        std::vector<SQLBIGINT> inteiros;
        std::vector<DATE_STRUCT> datas;
        std::vector<TIMESTAMP_STRUCT> horas;
    };
    // The block's typed values of column c as text, into its text buffer.
    void escreveTextos(Coluna& col) const;
    std::vector<Coluna> colunas;

    [[noreturn]] void falha() {
        const QString t = diagnostico(SQL_HANDLE_STMT, stmt);
        throw Erro(t, QString(), sql);
    }
};

// Goes through the rows fetched, not the block's capacity, as the last block may be partly filled.
// The longest text written here is a date and time with six decimals, 26 characters, which fits
// the 33 bytes a column has at least.
void LeitorBlocos::Dados::escreveTextos(Coluna& col) const {
    for (SQLULEN r = 0; r < lidas; ++r) {
        SQLLEN& ind = col.indicadores[r];
        if (ind == SQL_NULL_DATA) continue;
        char* const inicio = col.dados.data() + r * col.largura;
        char* p = inicio;
        switch (col.tipo) {
        case Tipo::Texto: continue;
        case Tipo::Inteiro: p = std::to_chars(p, inicio + col.largura - 1, col.inteiros[r]).ptr; break;
        case Tipo::SemSinal:
            p = std::to_chars(p, inicio + col.largura - 1, static_cast<SQLUBIGINT>(col.inteiros[r])).ptr;
            break;
        case Tipo::Data: p = escreveData(p, col.datas[r]); break;
        case Tipo::DataHora: {
            const TIMESTAMP_STRUCT& t = col.horas[r];
            p = escreveData(p, DATE_STRUCT{t.year, t.month, t.day});
            *p++ = ' ';
            p = digitos(p, t.hour, 2);
            *p++ = ':';
            p = digitos(p, t.minute, 2);
            *p++ = ':';
            p = digitos(p, t.second, 2);
            if (col.casas > 0) {
                *p++ = '.';
                // The fraction comes in nanoseconds.
                unsigned f = static_cast<unsigned>(t.fraction);
                // Drops the digits beyond `casas`: with 3 places, 123456000 is divided by ten six
                // times and leaves 123.
                for (int i = col.casas; i < 9; ++i) f /= 10;
                p = digitos(p, f, col.casas);
            }
            break;
        }
        }
        *p = 0;
        // The indicator held the size of the binary value; from here on it is the text's length,
        // as for a text column.
        ind = p - inicio;
    }
}

LeitorBlocos::LeitorBlocos(const QString& strConn, const QString& sql, const QVariantList& valores, int linhasPorBloco)
    : d_(std::make_unique<Dados>()) {
    // SQLExecDirectW runs below with no bound parameters, so the SQL text must already carry its
    // values.
    d_->sql = comValores(sql, valores);
    QSqlDatabase db = conexao(strConn);
    const QVariant h = db.driver()->handle();
    // The ODBC driver gives its connection handle (a SQLHANDLE, that is a void*).
    if (db.driverName() != QLatin1String("QODBC") || !h.isValid() || h.metaType().sizeOf() != sizeof(SQLHANDLE))
        throw Erro(QStringLiteral("A conexão não é ODBC"), QString(), d_->sql);
    SQLHDBC dbc = *static_cast<const SQLHANDLE*>(h.constData());
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &d_->stmt))) {
        // With no statement allocated, the reason has to be read from the connection handle.
        d_->stmt = SQL_NULL_HSTMT;
        throw Erro(diagnostico(SQL_HANDLE_DBC, dbc), QString(), d_->sql);
    }
    d_->porBloco = static_cast<SQLULEN>(std::max(1, linhasPorBloco));
    // A cursor type has to be set before the statement is executed.
    SQLSetStmtAttr(d_->stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    const std::u16string texto = d_->sql.toStdU16String();
    if (!ok(SQLExecDirectW(d_->stmt, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(texto.c_str())),
                           static_cast<SQLINTEGER>(texto.size()))))
        d_->falha();
    SQLSMALLINT n = 0;
    if (!ok(SQLNumResultCols(d_->stmt, &n))) d_->falha();
    d_->colunas.resize(static_cast<size_t>(n));
    for (SQLSMALLINT c = 0; c < n; ++c) {
        SQLULEN tamanho = 0;
        SQLSMALLINT tipo = 0, casas = 0, nulavel = 0, nome = 0;
        SQLWCHAR nomeBuf[2];
        if (!ok(SQLDescribeColW(d_->stmt, static_cast<SQLUSMALLINT>(c + 1), nomeBuf, 1, &nome, &tipo, &tamanho, &casas,
                                &nulavel)))
            d_->falha();
        // Room for a number's sign, point and exponent too, and up to 4 bytes a character.
        Dados::Coluna& col = d_->colunas[static_cast<size_t>(c)];
        // A column of 50 characters gets 50 * 4 + 8 = 208 bytes plus the terminator; one of 3 is
        // raised to 32 plus 1, and one of 300 is held to 1024 plus 1.
        col.largura = std::clamp<SQLULEN>(tamanho * 4 + 8, 32, kMaiorTexto) + 1;
        col.dados.assign(col.largura * d_->porBloco, 0);
        col.indicadores.assign(d_->porBloco, 0);
        switch (tipo) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            // Starts as signed, which stands if the driver does not answer. Only a BIGINT needs
            // the distinction, since the smaller unsigned types fit in a signed 64-bit value.
            SQLLEN semSinal = SQL_FALSE;
            SQLColAttributeW(d_->stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                             &semSinal);
            col.tipo = semSinal == SQL_TRUE && tipo == SQL_BIGINT ? Dados::Tipo::SemSinal : Dados::Tipo::Inteiro;
            col.inteiros.assign(d_->porBloco, 0);
            break;
        }
        case SQL_TYPE_DATE: col.tipo = Dados::Tipo::Data; col.datas.assign(d_->porBloco, {}); break;
        case SQL_TYPE_TIMESTAMP:
            col.tipo = Dados::Tipo::DataHora;
            col.casas = std::clamp<int>(casas, 0, 6);
            col.horas.assign(d_->porBloco, {});
            break;
        // Other types, decimals among them, stay Texto and the driver converts them.
        default: break;
        }
    }
    SQLSetStmtAttr(d_->stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(d_->stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(d_->porBloco), 0);
    SQLSetStmtAttr(d_->stmt, SQL_ATTR_ROWS_FETCHED_PTR, &d_->lidas, 0);
    // Binding comes after the loop that sizes the buffers, since SQLBindCol records their
    // addresses.
    for (SQLSMALLINT c = 0; c < n; ++c) {
        Dados::Coluna& col = d_->colunas[static_cast<size_t>(c)];
        SQLRETURN r = SQL_ERROR;
        const auto coluna = static_cast<SQLUSMALLINT>(c + 1);
        switch (col.tipo) {
        case Dados::Tipo::Texto:
            // Narrow texts: no conversion in the driver, one UTF-8 decoding here.
            r = SQLBindCol(d_->stmt, coluna, SQL_C_CHAR, col.dados.data(), static_cast<SQLLEN>(col.largura),
                           col.indicadores.data());
            break;
        case Dados::Tipo::Inteiro:
        case Dados::Tipo::SemSinal:
            r = SQLBindCol(d_->stmt, coluna, col.tipo == Dados::Tipo::Inteiro ? SQL_C_SBIGINT : SQL_C_UBIGINT,
                           col.inteiros.data(), sizeof(SQLBIGINT), col.indicadores.data());
            break;
        case Dados::Tipo::Data:
            r = SQLBindCol(d_->stmt, coluna, SQL_C_TYPE_DATE, col.datas.data(), sizeof(DATE_STRUCT),
                           col.indicadores.data());
            break;
        case Dados::Tipo::DataHora:
            r = SQLBindCol(d_->stmt, coluna, SQL_C_TYPE_TIMESTAMP, col.horas.data(), sizeof(TIMESTAMP_STRUCT),
                           col.indicadores.data());
            break;
        }
        if (!ok(r)) d_->falha();
    }
}

LeitorBlocos::~LeitorBlocos() { fechar(); }

int LeitorBlocos::colunas() const { return static_cast<int>(d_->colunas.size()); }

// Both counters start at 0, so the first call fetches. With 250 rows in blocks of 100, the fetches
// bring 100, 100 and 50 rows, and a fourth finds the end; `fim` then keeps later calls from
// fetching again.
bool LeitorBlocos::proxima() {
    if (d_->stmt == SQL_NULL_HSTMT || d_->fim) return false;
    if (d_->atual < d_->lidas) {
        ++d_->atual;
        return true;
    }
    const SQLRETURN r = SQLFetch(d_->stmt);
    if (r == SQL_NO_DATA) {
        d_->fim = true;
        return false;
    }
    if (!ok(r)) d_->falha();
    if (d_->lidas == 0) {
        d_->fim = true;
        return false;
    }
    for (Dados::Coluna& col : d_->colunas)
        if (col.tipo != Dados::Tipo::Texto) d_->escreveTextos(col);
    d_->atual = 1;
    return true;
}

bool LeitorBlocos::nulo(int c) const {
    return d_->colunas[static_cast<size_t>(c)].indicadores[d_->atual - 1] == SQL_NULL_DATA;
}

QString LeitorBlocos::texto(int c) const {
    const CampoLido l = campo(c);
    return l.nulo ? QString() : QString::fromUtf8(l.dados, l.tamanho);
}

// The pointer leads into the block's buffer, which the next fetch overwrites, so its bytes must be
// used before proxima moves to another block.
CampoLido LeitorBlocos::campo(int c) const {
    const Dados::Coluna& col = d_->colunas[static_cast<size_t>(c)];
    const SQLLEN ind = col.indicadores[d_->atual - 1];
    if (ind == SQL_NULL_DATA) return {};
    const char* p = col.dados.data() + (d_->atual - 1) * col.largura;
    // A cut text has an indicator that is its full length or a negative "no total", so the
    // terminator is searched for instead: 3000 bytes in a buffer of 1025 give 1024.
    const SQLULEN n = ind >= 0 && static_cast<SQLULEN>(ind) < col.largura ? static_cast<SQLULEN>(ind) : qstrnlen(p, col.largura - 1);
    return {p, static_cast<qsizetype>(n), false};
}

// `destino` must have room for colunas() elements.
void LeitorBlocos::campos(CampoLido* destino) const {
    for (int c = 0; c < colunas(); ++c) destino[c] = campo(c);
}

// Null, empty, non-numeric and out-of-range values give 0, an unsigned one above the signed
// maximum included. Reading stops at the first character that is not a digit, so "12.50" gives 12.
qint64 LeitorBlocos::inteiro(int c) const {
    const CampoLido l = campo(c);
    qint64 n = 0;
    if (l.nulo || std::from_chars(l.dados, l.dados + l.tamanho, n).ec != std::errc()) return 0;
    return n;
}

// Can be called more than once, as the destructor also calls it. Afterwards proxima returns false
// and there is no current row, while colunas() still answers. The connection handle belongs to Qt
// and is left alone.
void LeitorBlocos::fechar() {
    if (d_->stmt == SQL_NULL_HSTMT) return;
    SQLFreeStmt(d_->stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, d_->stmt);
    d_->stmt = SQL_NULL_HSTMT;
    d_->lidas = d_->atual = 0;
}

}  // namespace quelvar::db
