/*
 * Keeps what a time clock reports in a SQLite store for each serial, remembers the next NSR in a
 * small text file, and turns stored punches into an AFD text file. Arriving records go through
 * afd_callback, which moves the NSR file forward and inserts a row; afd_get_nsr reads that file
 * first and falls back on the store. afd_export goes the other way, from rows through a temporary
 * file to the final one, which afd_write_final closes with a totals line. The functions share no
 * memory, only these files, whose relative paths make the working folder matter.
 */
#include "acesso.h"

#include "vx_log.h"

#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limits of afd_save_nsr_conf: a number must lie in 1 to kNsrMax and at most kNsrSalto above the
// one on file. With 500 on file, 10500 is accepted and 10501 refused.
constexpr int kNsrMax = 1277500;
constexpr int kNsrSalto = 10000;

// ddmmyyyyhhmm as yyyy-mm-dd hh:mm.
void dataSql(const char* d, char* out) {
    // "010220240830" becomes "2024-02-01 08:30": 16 characters and the terminator, hence the 17
    // bytes each caller provides. Year-first order lets SQLite compare the dates as text in
    // afd_get_nsr and read them with strftime in afd_export.
    std::snprintf(out, 17, "%c%c%c%c-%c%c-%c%c %c%c:%c%c", d[4], d[5], d[6], d[7], d[2], d[3], d[0], d[1], d[8], d[9],
                  d[10], d[11]);
}

// Blanks past the end of a shorter text keep the date conversion within the record.
void dataSqlDe(const char* campo, char* out) {
    // The filler is the digit 0: "01022024" gives "2024-02-01 00:00", and an empty field gives
    // "0000-00-00 00:00", which still satisfies the NOT NULL column.
    char d[13];
    std::memset(d, '0', 12);
    d[12] = '\0';
    // At most 12 characters are looked at and copied, so the terminator set at d[12] survives a
    // longer field.
    std::memcpy(d, campo, strnlen(campo, 12));
    dataSql(d, out);
}

// The file sits in the working folder itself. afd_write_final builds this name by its own format,
// so the two must change together.
void nomeTemporario(const vxa_reader* r, char* out, int size) {
    std::snprintf(out, size, "%017llu.tmp", static_cast<unsigned long long>(r->serial));
}

// Keyed by reader number, whereas the store and the AFD files are keyed by serial: another device
// put under the same nro continues this count but gets its own store.
void nomeNsr(const vxa_reader* r, char* out, int size) { std::snprintf(out, size, "conf/%d.nsr", r->nro); }

// The working folder's "conf" holds the NSR files and the stores.
void pastaConf() { mkdir("conf", 0700); }

bool existe(const char* path) { return access(path, F_OK) == 0; }

// NSR 42 gives "000000042", then the type, the twelve date digits and the PIS. The nine-digit
// padding puts the type at index 9, where afd_write_final looks for it.
int escrevePonto(FILE* f, const afd_record* r) {
    return std::fprintf(f, "%09d%c%s%s\r\n", r->NSR, r->tipo_registro, r->datahora, r->pis);
}

// Takes over the statement and finalizes it whatever the outcome, so callers must not touch it
// afterwards. A row whose NSR is already stored breaks the UNIQUE rule and ends here as -1.
int passo(sqlite3_stmt* st, vx_db* db) {
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE) return 1;
    verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
    return -1;
}

// A statement with its values bound in order: texts, except the second (the NSR).
int insere(vx_db* db, const char* sql, const char* const* textos, int nsr, int n) {
    // `n` counts the texts without the NSR, so the SQL needs n + 1 placeholders, with nsr as its
    // second column.
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db->db, sql, -1, &st, nullptr) != SQLITE_OK) {
        verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
        return -1;
    }
    sqlite3_bind_text(st, 1, textos[0], -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, nsr);
    // Text 0 went to placeholder 1 and the NSR to 2, so text i goes to i + 2: with n = 4, texts 1
    // to 3 fill placeholders 3 to 5. SQLITE_TRANSIENT makes SQLite copy each text, so the callers'
    // local buffers suffice.
    for (int i = 1; i < n; ++i) sqlite3_bind_text(st, i + 2, textos[i], -1, SQLITE_TRANSIENT);
    return passo(st, db);
}

// There is no IF NOT EXISTS, so running this on a store that already has the table fails;
// afd_open_db runs it just for an absent file. UNIQUE on nsr works because a store belongs to one
// serial, and it keeps a record delivered twice from being stored twice. Columns the inserts leave
// out become null or take their default.
const char* kCreate =
    "\n\nCREATE TABLE registro (\n"
    "    id integer NOT NULL PRIMARY KEY,\n"
    "    dtcadastro timestamp NOT NULL DEFAULT current_timestamp,\n"
    "    -- nro integer NOT NULL,\n"
    "    serial varchar(20) NULL,\n"
    "    nsr integer NOT NULL UNIQUE,\n"
    "    datahora timestamp NOT NULL,\n"
    "    tipo_registro char(1) NOT NULL, -- 1,2,3,4,5 Vide documentacao AFD\n"
    "    tipo_operacao char(1) NULL, -- I,A,E Vide documentacao AFD\n"
    "    tipo_doc char(1) NULL,\n"
    "    cpf_cnpj char(14) NULL,\n"
    "    cei char(12) NULL,\n"
    "    local varchar(100) NULL,\n"
    "    nome_razao varchar(150) NULL,\n"
    "    pis varchar(12) NULL,\n"
    "    datahora_ajustada timestamp NULL,\n"
    "    cartao varchar(20) NULL,\n"
    "    liberado integer NOT NULL DEFAULT 1,\n"
    "    mensagem varchar(50) NOT NULL DEFAULT ' '\n"
    ");\n"
    "CREATE INDEX registro_datahora ON registro (datahora);\n";

}  // namespace

// The first ten characters are NSR zero and type 1, so the header passes the type test of
// afd_write_final like other lines. The period starts at the date of the record that caused the
// file to be created; in an export that is the punch with the lowest NSR. The result is fprintf's:
// the length written, negative on failure.
int afd_write_header(vxa_reader* reader, const afd_record* record, FILE* stream) {
    if (!reader || !record || !stream) return -1;
    const struct tm t = vx_localtime();
    const char* d = record->datahora;
    return std::fprintf(stream, "0000000001" "1%14s%12s%150s%017llu%c%c%c%c%c%c%c%c31122020%02d%02d%04d%02d%02d\r\n",
                        reader->cpf_cnpj, reader->cei, reader->nome_razao,
                        static_cast<unsigned long long>(reader->serial), d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                        d[7], t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min);
}

// The header is written once, when the temporary file is created; a file already there is
// continued at its end. The caller closes the stream.
FILE* afd_open(vxa_reader* reader, const afd_record* record) {
    if (!reader || !record) return nullptr;
    char nome[128];
    nomeTemporario(reader, nome, sizeof nome);
    if (existe(nome)) {
        FILE* f = std::fopen(nome, "ab");
        if (!f) verbose(stderr, "Falha ao tentar appendar AFD (temporario): '%s'\n", nome);
        return f;
    }
    FILE* f = std::fopen(nome, "wb");
    if (!f) {
        verbose(stderr, "Falha ao tentar criar AFD (temporario): '%s'\n", nome);
        return nullptr;
    }
    afd_write_header(reader, record, f);
    return f;
}

int afd_write_incremental(vxa_reader* reader, const afd_record* record) {
    if (!reader || !record) return -1;
    // Other record types return 0 before the file is opened, so they never create a temporary
    // file.
    if (record->tipo_registro != '3') return 0;
    FILE* f = afd_open(reader, record);
    if (!f) return -1;
    escrevePonto(f, record);
    std::fclose(f);
    return 1;
}

// Both streams are set on result 0 alone, and then belong to the caller. -1 means no temporary
// file, 1 that the final file already exists, -2 that it could not be created; in these cases both
// stay null and nothing is left open.
int afd_open_final(const char* temporary, const char* final_name, FILE** in, FILE** out) {
    *in = nullptr;
    *out = nullptr;
    FILE* t = std::fopen(temporary, "rb");
    if (!t) return -1;
    if (existe(final_name)) {
        std::fclose(t);
        return 1;
    }
    FILE* f = std::fopen(final_name, "wb");
    if (!f) {
        verbose(stderr, "afd_open_final: falha ao tentar criar '%s'\n", final_name);
        std::fclose(t);
        return -2;
    }
    *in = t;
    *out = f;
    return 0;
}

int afd_write_final(vxa_reader* reader, const char* folder) {
    if (!reader || !folder) return -1;
    char temporario[128];
    char final_name[128];
    std::snprintf(temporario, sizeof temporario, "%017lld.tmp", static_cast<long long>(reader->serial));
    std::snprintf(final_name, sizeof final_name, "%s/%017lld.txt", folder, static_cast<long long>(reader->serial));
    FILE* in = nullptr;
    FILE* out = nullptr;
    afd_open_final(temporario, final_name, &in, &out);
    // An existing final file is never overwritten: the result is 0 and the temporary file stays
    // where it is.
    if (!in || !out) return 0;
    int tipos[10] = {};
    char linha[4096];
    while (std::fgets(linha, sizeof linha, in)) {
        // A line needs at least ten characters to have a type at index 9. Lines with a type
        // outside 1 to 5 are neither copied nor counted.
        if (std::strlen(linha) > 9 && linha[9] >= '1' && linha[9] <= '5') {
            std::fputs(linha, out);
            ++tipos[linha[9] - '0'];
        }
    }
    // The totals line has nine nines, a nine-digit count for each of types 2 to 5, and a closing
    // 9. Three punches alone give 000000003 in the second count and zeros in the others; the
    // header's type 1 is counted but not reported.
    std::fprintf(out, "999999999%09d%09d%09d%09d9\r\n", tipos[2], tipos[3], tipos[4], tipos[5]);
    std::fclose(in);
    std::fclose(out);
    // Removed once its lines are in the final file; otherwise the next afd_open would append to
    // these punches instead of starting a file with a new header.
    std::remove(temporario);
    verbose(stderr, "afd_write_final: Exclui arquivo temporario: '%s'\n", temporario);
    return 1;
}

// Returns -1 both for a missing file and for one without a number, and a stored zero or negative
// number as it stands; callers therefore test for a value above zero.
int afd_get_nsr_conf(vxa_reader* reader) {
    if (!reader) return -1;
    char nome[64];
    nomeNsr(reader, nome, sizeof nome);
    FILE* f = std::fopen(nome, "rb");
    int nsr = -1;
    if (f) {
        if (std::fscanf(f, "%d", &nsr) != 1) nsr = -1;
        std::fclose(f);
    }
    if (!f) {
        verbose(stderr, "(%d) Erro ao tentar recuperar NSR: '%s'\n", reader->nro, nome);
        return -1;
    }
    verbose(stderr, "(%d) Recupera NSR: %d\n", reader->nro, nsr);
    return nsr;
}

// Returns 0 when stored, -1 when the number is refused, -2 when writing fails. The stored value is
// the next NSR expected, not the last one received.
int afd_save_nsr_conf(vxa_reader* reader, int nsr) {
    if (!reader) return -1;
    if (nsr <= 0 || nsr > kNsrMax) {
        verbose(stderr, "(%d) NSR invalido: '%d'\n", reader->nro, nsr);
        return -1;
    }
    const int atual = afd_get_nsr_conf(reader);
    // Keeps a stray record from moving the count backwards or far ahead; the same number again is
    // accepted. Without a usable number on file this test is skipped and the range alone decides.
    if (atual > 0 && (nsr < atual || nsr > atual + kNsrSalto)) {
        verbose(stderr, "(%d) Divergencia NSR: ultimo/atual %d/%d\n", reader->nro, atual, nsr);
        return -1;
    }
    char nome[64];
    nomeNsr(reader, nome, sizeof nome);
    pastaConf();
    FILE* f = std::fopen(nome, "wb");
    // The result of fclose counts too, since buffered text may reach the file only then.
    if (!f || std::fprintf(f, "%d\n", nsr) < 0 || std::fclose(f) != 0) {
        verbose(stderr, "(%d) Falha ao tentar salvar: '%s'\n", reader->nro, nome);
        return -2;
    }
    return 0;
}

vx_db* db_connect(const char* file) {
    if (!file) return nullptr;
    sqlite3* s = nullptr;
    if (sqlite3_open(file, &s) != SQLITE_OK) {
        verbose(stderr, "Falha ao tentar abrir: '%s' - %s\n", file, s ? sqlite3_errmsg(s) : "");
        // sqlite3_open usually hands back a handle even when it fails, and it must be closed;
        // closing null does nothing.
        sqlite3_close(s);
        return nullptr;
    }
    auto* db = static_cast<vx_db*>(vx_malloc(sizeof(vx_db)));
    std::snprintf(db->name, sizeof db->name, "%s", file);
    db->db = s;
    return db;
}

// Finalize the connection's statements first: sqlite3_close refuses to close while one is still
// open.
int db_close(vx_db* db) {
    if (!db) return -1;
    sqlite3_close(db->db);
    vx_free(db);
    return 0;
}

// Called by sqlite3_exec for each row; a nonzero result would stop the query. The first row also
// supplies the column names, so a query without rows leaves `fields` null. Names and values are
// duplicated because SQLite's own texts last only for the call.
int callback(void* result, int count, char** values, char** names) {
    auto* r = static_cast<vx_db_result*>(result);
    if (!r) return -1;
    if (!r->fields) {
        r->nfields = count;
        r->fields = static_cast<char**>(vx_malloc((count + 1) * sizeof(char*)));
        for (int i = 0; i < count; ++i) r->fields[i] = vx_strdup(names[i] ? names[i] : "");
        r->fields[count] = nullptr;
    }
    auto** linha = static_cast<char**>(vx_malloc((count + 1) * sizeof(char*)));
    // A NULL column becomes an empty text, so readers of the result cannot tell the two apart.
    for (int i = 0; i < count; ++i) linha[i] = vx_strdup(values[i] ? values[i] : "");
    linha[count] = nullptr;
    // Newest first while collecting; db_query turns the list round.
    r->rows = vx_slist_prepend(r->rows, linha);
    return 0;
}

// Null comes back for both failure and no rows; `status` tells them apart: -1 for an SQL error, 1
// for no rows, 0 with a result. Null arguments leave `status` untouched. The caller frees a result
// with vx_db_free_result.
vx_db_result* db_query(vx_db* db, const char* statement, int* status) {
    if (!db || !statement) return nullptr;
    auto* r = static_cast<vx_db_result*>(vx_malloc(sizeof(vx_db_result)));
    std::memset(r, 0, sizeof *r);
    char* erro = nullptr;
    if (sqlite3_exec(db->db, statement, callback, r, &erro) != SQLITE_OK) {
        verbose(stderr, "SQL error: %s\n", erro ? erro : sqlite3_errmsg(db->db));
        sqlite3_free(erro);
        vx_db_free_result(r);
        if (status) *status = -1;
        return nullptr;
    }
    if (!r->rows) {
        vx_db_free_result(r);
        if (status) *status = 1;
        return nullptr;
    }
    vx_slist* invertida = nullptr;
    // Relinks the nodes in place, without copying: 3, 2, 1 becomes 1, 2, 3, the order in which
    // SQLite gave the rows.
    for (vx_slist* n = r->rows; n;) {
        vx_slist* seguinte = n->next;
        n->next = invertida;
        invertida = n;
        n = seguinte;
    }
    r->rows = invertida;
    if (status) *status = 0;
    return r;
}

// Returns -1 when the file cannot be opened and -2 when the tables cannot be created. The
// connection is closed again; afd_open_db opens its own.
int afd_init_db(const char* file) {
    pastaConf();
    vx_db* db = db_connect(file);
    if (!db) return -1;
    char* erro = nullptr;
    int r = 0;
    if (sqlite3_exec(db->db, kCreate, nullptr, nullptr, &erro) != SQLITE_OK) {
        verbose(stderr, "SQL error: %s\n", erro ? erro : "");
        r = -2;
    }
    sqlite3_free(erro);
    db_close(db);
    return r;
}

vx_db* afd_open_db(vxa_reader* reader) {
    if (!reader) return nullptr;
    char nome[128];
    std::snprintf(nome, sizeof nome, "conf/%018lld.db", static_cast<long long>(reader->serial));
    // The table must be made before the normal open, because sqlite3_open would itself create a
    // missing file, leaving a store without a table. The name pads the serial to 18 digits,
    // against 17 in the AFD file names.
    if (!existe(nome)) afd_init_db(nome);
    vx_db* db = existe(nome) ? db_connect(nome) : nullptr;
    if (!db) verbose(stderr, "AFD - Erro ao tentar abrir: '%s'\n", nome);
    return db;
}

int afd_insert_registro_empregador(uint64_t serial, vx_db* db, const afd_record* r) {
    char s[24], d[17], t[2] = {r->tipo_registro, 0};
    std::snprintf(s, sizeof s, "%018lld", static_cast<long long>(serial));
    dataSqlDe(r->datahora, d);
    // The order follows the column list with nsr left out, since insere puts that second: seven
    // texts for eight placeholders. A column added to the SQL needs its text at the same place and
    // a higher count.
    const char* textos[] = {s, d, t, r->nome_razao, r->cpf_cnpj, r->cei, r->local};
    return insere(db,
                  "INSERT INTO registro (serial, nsr, datahora, tipo_registro, nome_razao, cpf_cnpj, cei, local) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                  textos, r->NSR, 7);
}

int afd_insert_registro_ponto(uint64_t serial, vx_db* db, const afd_record* r) {
    char s[24], d[17], t[2] = {r->tipo_registro, 0};
    std::snprintf(s, sizeof s, "%018llu", static_cast<unsigned long long>(serial));
    dataSqlDe(r->datahora, d);
    const char* textos[] = {s, d, t, r->pis};
    return insere(db, "INSERT INTO registro (serial, nsr, datahora, tipo_registro, pis) VALUES (?, ?, ?, ?, ?);",
                  textos, r->NSR, 4);
}

int afd_insert_registro_datahora(uint64_t serial, vx_db* db, const afd_record* r) {
    char s[24], d[17], a[17], t[2] = {r->tipo_registro, 0};
    std::snprintf(s, sizeof s, "%018lld", static_cast<long long>(serial));
    dataSqlDe(r->datahora, d);
    // The adjusted time goes through the same conversion, so a short or empty field is filled with
    // zeros rather than stored as null.
    dataSqlDe(r->datahora_ajustada, a);
    const char* textos[] = {s, d, t, a};
    return insere(db,
                  "INSERT INTO registro (serial, nsr, datahora, tipo_registro, datahora_ajustada) "
                  "VALUES (?, ?, ?, ?, ?);",
                  textos, r->NSR, 4);
}

int afd_insert_registro_empregado(uint64_t serial, vx_db* db, const afd_record* r) {
    // One-character fields become two-byte texts for binding; an operation of zero is stored as an
    // empty text, not as null.
    char s[24], d[17], t[2] = {r->tipo_registro, 0}, o[2] = {r->tipo_operacao, 0};
    std::snprintf(s, sizeof s, "%018llu", static_cast<unsigned long long>(serial));
    dataSqlDe(r->datahora, d);
    const char* textos[] = {s, d, t, r->nome_razao, r->pis, o};
    return insere(db,
                  "INSERT INTO registro (serial, nsr, datahora, tipo_registro, nome_razao, pis, tipo_operacao) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?);",
                  textos, r->NSR, 6);
}

// Returns 0 in every case, so failures appear in the log alone. The store is opened first: if that
// fails, the NSR file does not move.
int afd_callback(vxa_reader* reader, const afd_record* record) {
    if (!reader || !record) return 0;
    vx_db* db = afd_open_db(reader);
    if (!db) return 0;
    // Record 41 puts 42 in the file. A refused number does not stop the insert below, so an older
    // record sent again can still fill a gap in the store.
    afd_save_nsr_conf(reader, record->NSR + 1);
    switch (record->tipo_registro) {
    case '2': afd_insert_registro_empregador(reader->serial, db, record); break;
    case '3': afd_insert_registro_ponto(reader->serial, db, record); break;
    case '4': afd_insert_registro_datahora(reader->serial, db, record); break;
    case '5': afd_insert_registro_empregado(reader->serial, db, record); break;
    default: break;
    }
    db_close(db);
    return 0;
}

// The NSR file wins when it holds a positive number. Otherwise the result is the first number
// missing from the store's last 40 days, or one past the highest if none is missing; -2 means no
// recent rows or an SQL error, -1 no reader or store.
int afd_get_nsr(vxa_reader* reader) {
    if (!reader) return -1;
    const int conf = afd_get_nsr_conf(reader);
    if (conf > 0) return conf;
    vx_db* db = afd_open_db(reader);
    if (!db) return -1;
    // The rows are walked as they come: the store may hold a million of them.
    sqlite3_stmt* st = nullptr;
    int n = -2;
    if (sqlite3_prepare_v2(db->db,
                           "SELECT nsr FROM registro WHERE datahora > datetime('now','localtime','-40 days') ORDER BY 1;",
                           -1, &st, nullptr) != SQLITE_OK) {
        verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
    } else {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // `n` is the number expected next. Rows 10, 11, 13 give 11, then 12; 13 differs, so
            // the walk stops and 12 is returned. This depends on the ascending order of the query.
            n = sqlite3_column_int(st, 0) + 1;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const int nsr = sqlite3_column_int(st, 0);
                if (nsr != n) {
                    verbose(stderr, "(%d) AFD - Recupera quebra de sequencia: %d - %d\n", reader->nro, nsr, n);
                    break;
                }
                ++n;
            }
        }
        // Leaving the loop at a gap keeps rc at SQLITE_ROW, so a gap is not taken for an error; a
        // failure midway discards the number reached so far.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
            n = -2;
        }
    }
    sqlite3_finalize(st);
    db_close(db);
    return n;
}

// Returns the number of punches read, or -2 on an SQL error or when there are none. The count does
// not show whether the final file was written, as the result of afd_write_final is not passed on.
int afd_export(vxa_reader* reader, const char* folder) {
    if (!reader) return -1;
    vx_db* db = afd_open_db(reader);
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    int n = 0;
    FILE* f = nullptr;
    if (sqlite3_prepare_v2(db->db,
                           "SELECT nsr, strftime('%d%m%Y%H%M',datahora) as datahora, tipo_registro, pis FROM registro "
                           "Where tipo_registro = '3' ORDER BY 1;",
                           -1, &st, nullptr) != SQLITE_OK) {
        verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
        db_close(db);
        return -2;
    }
    int rc;
    bool semArquivo = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        afd_record r{};
        r.NSR = sqlite3_column_int(st, 0);
        const auto* d = sqlite3_column_text(st, 1);
        const auto* t = sqlite3_column_text(st, 2);
        const auto* p = sqlite3_column_text(st, 3);
        // The query has turned the date back into ddmmyyyyhhmm. strftime gives null for a date it
        // cannot read, which becomes an empty text here. The column pointers last only until the
        // next step, hence the copies.
        std::snprintf(r.datahora, sizeof r.datahora, "%s", d ? reinterpret_cast<const char*>(d) : "");
        r.tipo_registro = t ? static_cast<char>(t[0]) : '3';
        std::snprintf(r.pis, sizeof r.pis, "%s", p ? reinterpret_cast<const char*>(p) : "");
        ++n;
        // The temporary file stays open for the whole export; the lines are those of one append per row.
        if (!f && !semArquivo) {
            f = afd_open(reader, &r);
            semArquivo = !f;
        }
        if (f) escrevePonto(f, &r);
    }
    // Must come before afd_write_final, which reads the file through a stream of its own and would
    // miss lines still in this one's buffer.
    if (f) std::fclose(f);
    if (rc != SQLITE_DONE) verbose(stderr, "SQL error: %s\n", sqlite3_errmsg(db->db));
    sqlite3_finalize(st);
    // After an error midway no final file is made from the partial rows; the temporary file
    // remains.
    if (rc != SQLITE_DONE || n == 0) {
        db_close(db);
        return -2;
    }
    afd_write_final(reader, folder);
    db_close(db);
    return n;
}
