/*
 * Runs the agent's AFD handling against real files and checks what lands on disk. Records from
 * registroAfd go in through afd_cb, which feeds the delivered text file and the backlog, or
 * through afd_callback and the insert functions, which feed the SQLite store. Results are read
 * back as file text or over a separate SQLite connection and compared with golden files or
 * literals. The tests use relative names such as conf/ and offbkp7.csv, so the working folder has
 * to be set up before the first agent call.
 */
#include "acesso.h"
#include "acesso_teste.h"
#include "conector_teste.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace teste_afd {

using acesso_teste::LeitorTeste;
using acesso_teste::registroAfd;
using conector_teste::leArquivo;

// The golden files are found from QUELVAR_SOURCE_DIR, or from the current folder when it is unset.
std::string goldenAfd(const std::string& nome) {
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return leArquivo(std::string(fonte ? fonte : ".") + "/connectors/runtime/tests/golden/" + nome);
}

// These values shape the file names: serial 12345 is zero-filled for the AFD file and, one zero
// longer, for the store, while nro 7 gives offbkp7.csv and conf/7.nsr.
void empregador(vxa_reader& r) {
    r.serial = 12345;
    r.nro = 7;
    r.codigo = 1;
    std::snprintf(r.cpf_cnpj, sizeof r.cpf_cnpj, "12345678901");
    std::snprintf(r.nome_razao, sizeof r.nome_razao, "ACME");
}

// ddmmyyyyhhmm of a moment `dias` days before the real clock (the store's window uses it).
std::string diasAtras(int dias) {
    // A day is counted as 86400 seconds, and the long constant keeps the product out of int
    // arithmetic.
    const time_t t = time(nullptr) - dias * 86400L;
    struct tm l {};
    localtime_r(&t, &l);
    char b[40];
    std::snprintf(b, sizeof b, "%02d%02d%04d%02d%02d", l.tm_mday, l.tm_mon + 1, l.tm_year + 1900, l.tm_hour, l.tm_min);
    return b;
}

// Opens its own connection, so it sees what is in the database file and not the state of the
// agent's handle. Columns are joined with "|", giving rows such as "1|nsr". An SQL error is not
// reported; the caller gets the rows gathered until then, and the comparison shows the difference.
std::vector<std::string> linhasSql(const std::string& arquivo, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(arquivo.c_str(), &db);
    std::vector<std::string> r;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* u, int n, char** v, char**) {
            std::string l;
            // SQLite passes a null pointer for NULL, which std::string cannot take; the word NULL
            // also keeps it apart from an empty text.
            for (int i = 0; i < n; ++i) l += (i ? "|" : "") + std::string(v[i] ? v[i] : "NULL");
            static_cast<std::vector<std::string>*>(u)->push_back(l);
            // Any other value would make sqlite3_exec stop after this row.
            return 0;
        },
        &r, nullptr);
    sqlite3_close(db);
    return r;
}

}  // namespace teste_afd

using namespace teste_afd;

// The delivered .txt is a handover: while it lies in the folder it is not touched, and new punches
// wait in the .tmp. The first record after its removal also delivers what has gathered.
TEST(ArquivoAfd, DeliveredByteForByteAndGatheredWhileTheFileLiesInTheFolder) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("afd");
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
    LeitorTeste l;
    empregador(l.r);
    l.opcao("AFDPATH", pasta.em("afd"));
    const std::string entregue = pasta.em("afd/00000000000012345.txt");

    afd_record p1 = registroAfd('3', 11, "010520130800", "012345678901");
    EXPECT_EQ(afd_cb(&l.r, &p1), 0);
    EXPECT_EQ(leArquivo(entregue), goldenAfd("afd_primeira_entrega.txt"));
    EXPECT_FALSE(std::filesystem::exists("00000000000012345.tmp"));

    // While nobody takes the file, punches gather in the temporary file with a new header.
    vx_sleep(15 * 60 * 1000);
    afd_record p2 = registroAfd('3', 12, "010520131730", "098765432109");
    afd_cb(&l.r, &p2);
    // NSR 13 here and 10 in the export test lead to the same golden file, so the number of an
    // employer record does not appear in it.
    afd_record empresa = registroAfd('2', 13, "010520131800", "");
    std::snprintf(empresa.nome_razao, sizeof empresa.nome_razao, "ACME");
    afd_cb(&l.r, &empresa);
    EXPECT_EQ(leArquivo(entregue), goldenAfd("afd_primeira_entrega.txt"));
    EXPECT_TRUE(std::filesystem::exists("00000000000012345.tmp"));

    // Plays the part of the system that collects the file. Nothing is delivered at this moment; p3
    // triggers it, and punches 12 and 14 go out together.
    std::filesystem::remove(entregue);
    vx_sleep(60 * 60 * 1000);
    afd_record p3 = registroAfd('3', 14, "020520130805", "012345678901");
    afd_cb(&l.r, &p3);
    EXPECT_EQ(leArquivo(entregue), goldenAfd("afd_segunda_entrega.txt"));
    EXPECT_FALSE(std::filesystem::exists("00000000000012345.tmp"));

    // Every punch reached the backlog as well, the employer record did not.
    EXPECT_EQ(leArquivo("offbkp7.csv"),
              "P1;012345678901;11;2013-05-01 08:00;I;\n"
              "P1;098765432109;12;2013-05-01 17:30;I;\n"
              "P1;012345678901;14;2013-05-02 08:05;I;\n");
    EXPECT_EQ(l.r.qty_offline, 3);
}

TEST(ArquivoAfd, SingleCharacterFolderWritesNoAfdFileButTheBacklogLine) {
    conector_teste::PastaDeTrabalho pasta;
    LeitorTeste l;
    empregador(l.r);
    l.opcao("AFDPATH", ".");
    // The time 020520130800 (ddmmyyyyhhmm) becomes 2013-05-02 08:00 in the backlog, with NSR 77 as
    // the third field.
    afd_record p = registroAfd('3', 77, "020520130800", "012345678901");
    afd_cb(&l.r, &p);
    EXPECT_FALSE(std::filesystem::exists("00000000000012345.tmp"));
    EXPECT_FALSE(std::filesystem::exists("00000000000012345.txt"));
    EXPECT_EQ(leArquivo("offbkp7.csv"), "P1;012345678901;77;2013-05-02 08:00;I;\n");
    // An unwritable backlog loses the line without counting it.
    std::filesystem::remove("offbkp7.csv");
    // A folder under the backlog's name makes opening it for writing fail. The count of 1 below
    // comes from the first call.
    std::filesystem::create_directory("offbkp7.csv");
    afd_cb(&l.r, &p);
    EXPECT_EQ(l.r.qty_offline, 1);
}

// With no number stored, the highest accepted is 1277500, and zero or less is refused. With one
// stored, a new number may not be lower nor more than 10000 ahead: from 500, 10500 passes and
// 10501 does not.
TEST(ArquivoNsr, StoredNumbersFollowTheLimitAndJumpRules) {
    conector_teste::PastaDeTrabalho pasta;
    LeitorTeste l;
    l.r.nro = 3;
    // No file has been written yet, which reads as -1.
    EXPECT_EQ(afd_get_nsr_conf(&l.r), -1);
    struct Passo {
        int nsr;
        bool aceito;
    };
    // Without a stored number: the limits alone.
    for (const Passo& p : {Passo{0, false}, Passo{1277501, false}, Passo{-5, false}, Passo{1277500, true}}) {
        // Without this, a number left by an earlier step would bring in the jump rule as well.
        std::filesystem::remove("conf/3.nsr");
        EXPECT_EQ(afd_save_nsr_conf(&l.r, p.nsr) == 0, p.aceito) << p.nsr;
    }
    std::filesystem::remove("conf/3.nsr");
    ASSERT_EQ(afd_save_nsr_conf(&l.r, 500), 0);
    EXPECT_EQ(leArquivo("conf/3.nsr"), "500\n");
    // With 500 stored: each step from that state.
    for (const Passo& p : {Passo{10501, false}, Passo{499, false}, Passo{500, true}, Passo{10500, true}}) {
        // This reset has to pass the rules too. From 10500 a save of 500 would be refused as
        // lower, so the step to 10500 stands last; the check after the loop also relies on it.
        afd_save_nsr_conf(&l.r, 500);
        EXPECT_EQ(afd_save_nsr_conf(&l.r, p.nsr) == 0, p.aceito) << p.nsr;
        // A refused number must leave the stored 500 in place.
        EXPECT_EQ(afd_get_nsr_conf(&l.r), p.aceito ? p.nsr : 500) << p.nsr;
    }
    // The stored number is the resume point ahead of the store.
    EXPECT_EQ(afd_get_nsr(&l.r), 10500);
}

// Fixes the table as SQLite itself describes it, then stores one record through each of the four
// insert functions. The texts hold quotes and SQL, and they must come back unchanged, which works
// only while values are bound and not pasted into the statement.
TEST(RegistroAfd, TableAsSqliteReportsItAndBoundInsertsOfEveryType) {
    conector_teste::PastaDeTrabalho pasta;
    LeitorTeste l;
    empregador(l.r);
    vx_db* db = afd_open_db(&l.r);
    ASSERT_NE(db, nullptr);
    const std::string arquivo = "conf/000000000000012345.db";
    EXPECT_STREQ(db->name, arquivo.c_str());
    // lower() makes the check independent of the case of the declared types; notnull is quoted
    // because it is also an SQLite keyword.
    EXPECT_EQ(linhasSql(arquivo, "SELECT cid, name, lower(type), \"notnull\", dflt_value, pk FROM pragma_table_info('registro')"),
              (std::vector<std::string>{
                  "0|id|integer|1|NULL|1",
                  "1|dtcadastro|timestamp|1|current_timestamp|0",
                  "2|serial|varchar(20)|0|NULL|0",
                  "3|nsr|integer|1|NULL|0",
                  "4|datahora|timestamp|1|NULL|0",
                  "5|tipo_registro|char(1)|1|NULL|0",
                  "6|tipo_operacao|char(1)|0|NULL|0",
                  "7|tipo_doc|char(1)|0|NULL|0",
                  "8|cpf_cnpj|char(14)|0|NULL|0",
                  "9|cei|char(12)|0|NULL|0",
                  "10|local|varchar(100)|0|NULL|0",
                  "11|nome_razao|varchar(150)|0|NULL|0",
                  "12|pis|varchar(12)|0|NULL|0",
                  "13|datahora_ajustada|timestamp|0|NULL|0",
                  "14|cartao|varchar(20)|0|NULL|0",
                  "15|liberado|integer|1|1|0",
                  "16|mensagem|varchar(50)|1|' '|0",
              }));
    // Origin 'u' picks the indexes made by a UNIQUE constraint and leaves out those of a primary
    // key or a CREATE INDEX.
    EXPECT_EQ(linhasSql(arquivo, "SELECT i.\"unique\", c.name FROM pragma_index_list('registro') i, "
                                 "pragma_index_info(i.name) c WHERE i.origin = 'u'"),
              std::vector<std::string>{"1|nsr"});
    // sqlite_master keeps the text of the CREATE TABLE with its SQL comments, so the commented-out
    // nro column can be checked here though the column list above lacks it.
    const auto sql = linhasSql(arquivo, "SELECT sql FROM sqlite_master WHERE name = 'registro'");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_NE(sql[0].find("-- nro integer NOT NULL,"), std::string::npos);
    EXPECT_NE(sql[0].find("-- 1,2,3,4,5 Vide documentacao AFD"), std::string::npos);
    EXPECT_NE(sql[0].find("-- I,A,E Vide documentacao AFD"), std::string::npos);

    afd_record t2 = registroAfd('2', 1, "010520130800", "");
    t2.tipo_doc = '1';
    std::snprintf(t2.nome_razao, sizeof t2.nome_razao, "D'Avila & Filhos");
    std::snprintf(t2.cpf_cnpj, sizeof t2.cpf_cnpj, "12345678000190");
    std::snprintf(t2.cei, sizeof t2.cei, "123456789012");
    std::snprintf(t2.local, sizeof t2.local, "Rua O'Higgins, 10");
    afd_record t3 = registroAfd('3', 2, "010520130805", "0123'567890");
    afd_record t4 = registroAfd('4', 3, "010520130900", "");
    std::snprintf(t4.datahora_ajustada, sizeof t4.datahora_ajustada, "010520130915");
    afd_record t5 = registroAfd('5', 4, "010520131000", "012345678901");
    t5.tipo_operacao = 'I';
    // Pasted into a statement, this text would end the string and drop the table.
    std::snprintf(t5.nome_razao, sizeof t5.nome_razao, "Joana D'Arc'); DROP TABLE registro; --");
    EXPECT_EQ(afd_insert_registro_empregador(l.r.serial, db, &t2), 1);
    EXPECT_EQ(afd_insert_registro_ponto(l.r.serial, db, &t3), 1);
    EXPECT_EQ(afd_insert_registro_datahora(l.r.serial, db, &t4), 1);
    EXPECT_EQ(afd_insert_registro_empregado(l.r.serial, db, &t5), 1);
    // A repeated NSR breaks the unique rule: an SQL error, nothing stored.
    EXPECT_EQ(afd_insert_registro_ponto(l.r.serial, db, &t3), -1);
    // dtcadastro is left out because it holds the time of the insert. liberado and mensagem show
    // their defaults, 1 and a blank, as no insert sets them.
    EXPECT_EQ(linhasSql(arquivo, "SELECT serial, nsr, datahora, tipo_registro, tipo_operacao, tipo_doc, cpf_cnpj, cei, "
                                 "local, nome_razao, pis, datahora_ajustada, cartao, liberado, mensagem FROM registro "
                                 "ORDER BY nsr"),
              (std::vector<std::string>{
                  "000000000000012345|1|2013-05-01 08:00|2|NULL|NULL|12345678000190|123456789012|Rua O'Higgins, "
                  "10|D'Avila & Filhos|NULL|NULL|NULL|1| ",
                  "000000000000012345|2|2013-05-01 08:05|3|NULL|NULL|NULL|NULL|NULL|NULL|0123'567890|NULL|NULL|1| ",
                  "000000000000012345|3|2013-05-01 09:00|4|NULL|NULL|NULL|NULL|NULL|NULL|NULL|2013-05-01 "
                  "09:15|NULL|1| ",
                  "000000000000012345|4|2013-05-01 10:00|5|I|NULL|NULL|NULL|NULL|Joana D'Arc'); DROP TABLE registro; "
                  "--|012345678901|NULL|NULL|1| ",
              }));

    // Query rows as texts, an empty text for NULL; status 1 without rows, -1 on an error.
    int status = 99;
    vx_db_result* r = db_query(db, "SELECT nsr, pis FROM registro WHERE nsr < 3 ORDER BY nsr;", &status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(status, 0);
    // Row 0 is the employer record, whose pis is NULL in the table.
    EXPECT_STREQ(vx_db_get_value(r, 0, "pis"), "");
    EXPECT_STREQ(vx_db_get_value(r, 1, "nsr"), "2");
    EXPECT_STREQ(vx_db_get_value(r, 1, "pis"), "0123'567890");
    vx_db_free_result(r);
    // The statement is valid but yields no rows, so the result is null with status 1; the null
    // pointer alone does not tell this from an error.
    EXPECT_EQ(db_query(db, "UPDATE registro SET cartao = '1' WHERE nsr = 0;", &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(db_query(db, "SELECT x FROM nada;", &status), nullptr);
    EXPECT_EQ(status, -1);
    // Set to a value the calls above did not return, to show that a null query leaves the status
    // alone.
    status = 99;
    EXPECT_EQ(db_query(db, nullptr, &status), nullptr);
    EXPECT_EQ(status, 99);
    EXPECT_EQ(db_close(db), 0);
    EXPECT_EQ(db_close(nullptr), -1);
}

TEST(RegistroAfd, ResumePointIsTheFirstGapOfTheLastFortyDays) {
    // Traced: 5, 6, 7, 9 lacks 8; 5, 7, 8 lacks 6; a lone 5 has no gap, so the number after it, 6,
    // is next; with nothing in the window the result is -2.
    struct Caso {
        std::vector<int> nsrs;
        int esperado;
    } casos[] = {{{5, 6, 7, 9}, 8}, {{5, 7, 8}, 6}, {{5}, 6}, {{}, -2}};
    for (const Caso& c : casos) {
        // A new folder per case, so that neither a store nor a saved number carries over.
        conector_teste::PastaDeTrabalho pasta;
        LeitorTeste l;
        empregador(l.r);
        vx_db* db = afd_open_db(&l.r);
        // An older record outside the window does not count.
        afd_record antigo = registroAfd('3', 1, diasAtras(50).c_str(), "012345678901");
        // Were it counted, the first gap after 1 would be 2 in each of the four cases.
        afd_insert_registro_ponto(l.r.serial, db, &antigo);
        for (int n : c.nsrs) {
            // The insert functions are called directly, which saves no number under conf/, so
            // afd_get_nsr has to work from the store.
            afd_record p = registroAfd('3', n, diasAtras(2).c_str(), "012345678901");
            afd_insert_registro_ponto(l.r.serial, db, &p);
        }
        db_close(db);
        EXPECT_EQ(afd_get_nsr(&l.r), c.esperado) << ::testing::PrintToString(c.nsrs);
    }
}

TEST(RegistroAfd, StoringARecordSavesTheNextNsrAndExportWritesThePunches) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("afd");
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 45, 0));
    LeitorTeste l;
    empregador(l.r);
    // With no punches to write the export returns -2, as opposed to -1 when the store cannot be
    // opened.
    EXPECT_EQ(afd_export(&l.r, "afd"), -2);
    afd_record empresa = registroAfd('2', 10, "010520130700", "");
    std::snprintf(empresa.nome_razao, sizeof empresa.nome_razao, "ACME");
    afd_record p2 = registroAfd('3', 12, "010520131730", "098765432109");
    afd_record p3 = registroAfd('3', 14, "020520130805", "012345678901");
    for (afd_record* r : {&empresa, &p2, &p3}) EXPECT_EQ(afd_callback(&l.r, r), 0);
    // The highest NSR was 14 and the file holds the next one to ask for, 15.
    EXPECT_EQ(leArquivo("conf/7.nsr"), "15\n");
    // Three records are stored but two counted: the employer record is not a punch.
    EXPECT_EQ(afd_export(&l.r, "afd"), 2);
    EXPECT_EQ(leArquivo("afd/00000000000012345.txt"), goldenAfd("afd_segunda_entrega.txt"));
    EXPECT_FALSE(std::filesystem::exists("00000000000012345.tmp"));

    // A store that cannot be made: -1.
    LeitorTeste outro;
    outro.r.serial = 99;
    // A folder where the database file should be keeps SQLite from opening it; the name is serial
    // 99 zero-filled.
    std::filesystem::create_directories("conf/000000000000000099.db/x");
    EXPECT_EQ(afd_export(&outro.r, "afd"), -1);
    EXPECT_EQ(afd_get_nsr(&outro.r), -1);
}
