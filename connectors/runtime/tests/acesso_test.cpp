/*
 * Tests how a badge reader's events reach a web system, and what is kept on disk when they don't.
 * Each test that touches files works in its own folder on a hand-set clock, fills a reader through
 * its option table, and calls the reader functions directly. A recorder stands in for the web
 * system: it hands out queued replies and keeps each request's address and fields for checking.
 * The tests then compare those requests with the status file, the backlog file and the day's log,
 * whose names follow from the reader's number and the clock.
 */
#include "acesso.h"
#include "acesso_teste.h"
#include "conector_teste.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace teste_acesso {

using acesso_teste::ChamadaWeb;
using acesso_teste::LeitorTeste;
using acesso_teste::WebGravada;
using conector_teste::leArquivo;

// A reader as the device programs make it: number 300 kept in 8 bits.
void prepara(LeitorTeste& l) {
    l.opcao("WEBHOST", "web.exemplo");
    l.opcao("WEBPORT", "8080");
    l.r.codigo = 1;
    // 300 - 256 = 44, so the status file, the backlog file and the posted nro_leitor below all
    // carry 44.
    l.r.nro = static_cast<uint8_t>(std::atoi("300"));
    std::snprintf(l.r.display, sizeof l.r.display, "%s", vx_getopt_getValue(l.r.options, "display"));
    std::snprintf(l.r.host, sizeof l.r.host, "10.0.0.9");
    std::snprintf(l.r.port, sizeof l.r.port, "3000");
}

// Builds a read dated 2 May 2013, 08:00:00. The year is held in two digits (13), and the members
// not set here stay zero, among them the minutes, the seconds and the codes that an online reply
// fills in later.
vxa_evento evento(const char* cartao, int sentido, unsigned tipo, int canal) {
    vxa_evento e{};
    std::snprintf(e.cartao, sizeof e.cartao, "%s", cartao);
    e.sentido = sentido;
    e.tipo_leitura = tipo;
    e.canal = static_cast<uint8_t>(canal);
    e.dia = 2;
    e.mes = 5;
    e.ano = 13;
    e.hora = 8;
    return e;
}

// The file name carries the date the Ambiente clock is set to, so a test that moves the clock past
// midnight would have to look elsewhere.
std::string logDoDia() { return leArquivo("log/monitor_20261215.log"); }

// A working folder with its "log" folder and the clock at 15/12/2026 10:30:00.
struct Ambiente {
    // Members are built before the constructor's body runs, so the relative "log" path is created
    // inside the working folder. Keep the folder as a member ahead of anything that writes files.
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio{conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0)};
    Ambiente() { std::filesystem::create_directory("log"); }
};

}  // namespace teste_acesso

using namespace teste_acesso;

TEST(LeitorStatus, WrittenInMemberOrderAndReadBackWithTheTimeOffline) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    EXPECT_EQ(l.r.nro, 44);
    l.r.qty_online = 2;
    l.r.qty_offline = 3;
    l.r.last_nsr = 77;
    l.r.serial = 12345;
    EXPECT_EQ(vxa_save_status(&l.r), 0);
    const time_t agora = conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0);
    // Compared as raw text, not as parsed JSON, so the order of the members, the quoting and the
    // zero padding of the serial number are all part of what is checked.
    EXPECT_EQ(leArquivo("log/status_44.json"),
              "{\"codigo\":1,\"nro\":44,\"nome\":\"    Vexilo\",\"host\":\"10.0.0.9\",\"port\":\"3000\",\"qty_online\":2,"
              "\"qty_offline\":3,\"msg\":\"ONLINE nsr: 77\",\"posicao\":0,\"descricao\":\"\",\"unixtime\":" +
                  std::to_string(agora) + ",\"serial\":\"00000000000012345\"}");

    // The argument is in milliseconds: 100 * 1000 comes back as 100 seconds offline. At that age
    // the saved message is still returned unchanged.
    vx_sleep(100 * 1000);
    json_value* s = vxa_get_status(44);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(json_get_int(json_object_find(s, "segundos_offline")), 100);
    EXPECT_STREQ(json_get_string(json_object_find(s, "msg")), "ONLINE nsr: 77");
    json_value_free(s);
    // 100 + 80 = 180 seconds since the save, and the message read back turns into "3 min OFFLINE".
    // The switch lies somewhere after 100 seconds and no later than 180.
    vx_sleep(80 * 1000);
    s = vxa_get_status(44);
    EXPECT_EQ(json_get_int(json_object_find(s, "segundos_offline")), 180);
    EXPECT_STREQ(json_get_string(json_object_find(s, "msg")), "3 min OFFLINE");
    json_value_free(s);

    // A position other than zero wins over the record number: last_nsr is still 77, yet the
    // message shows the transfer's percentage. The serial also comes out empty in this second
    // save, although the test itself does not reset it.
    l.r.posicao = 40;
    vxa_save_status(&l.r);
    const auto j = nlohmann::json::parse(leArquivo("log/status_44.json"));
    EXPECT_EQ(j["msg"], "(40%) transferindo...");
    EXPECT_EQ(j["serial"], "");
    l.r.posicao = 0;
    // With neither a position nor a record number, the message is the bare word.
    l.r.last_nsr = 0;
    vxa_save_status(&l.r);
    EXPECT_EQ(nlohmann::json::parse(leArquivo("log/status_44.json"))["msg"], "ONLINE");

    // The counters come back at the next start.
    LeitorTeste outro;
    // Only the number is set, since it alone selects the file; the counters 2 and 3 must come from
    // what the first reader saved.
    outro.r.nro = 44;
    EXPECT_EQ(vxa_sync_status(&outro.r), 0);
    EXPECT_EQ(outro.r.qty_online, 2);
    EXPECT_EQ(outro.r.qty_offline, 3);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. An array is valid JSON but not the object expected, and it is refused
    // with 1.
    std::ofstream("log/status_44.json") << "[1,2]";
    EXPECT_EQ(vxa_sync_status(&outro.r), 1);
    EXPECT_EQ(vxa_get_status(45), nullptr);
    outro.r.nro = 45;
    // A missing file gives the same 1 as an invalid one; only the log lines checked below tell the
    // two cases apart.
    EXPECT_EQ(vxa_sync_status(&outro.r), 1);
    EXPECT_NE(logDoDia().find("(45) Inicia arquivo de status.\n"), std::string::npos);
    EXPECT_NE(logDoDia().find("(44) Arquivo de status invalido.\n"), std::string::npos);
}

TEST(LeitorMensagens, EventTextAsTheSerializerWritesItOnTheOnlinePage) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    WebGravada web;
    EXPECT_EQ(send_msg(&l.r, "Gera arquivo de registros OFF. %d registro(s).", 2), 0);
    // ASSERT rather than EXPECT, because the next lines index the list and would read past its end
    // if no call had been recorded.
    ASSERT_EQ(web.chamadas.size(), 1u);
    // WEBPATH empty: the page begins with a slash after the port's.
    EXPECT_EQ(web.chamadas[0].url, "http://web.exemplo:8080/online.php");
    EXPECT_EQ(web.chamadas[0].campo("eventos"),
              "[{\"cod_leitor\":1,\"nro_leitor\":\"44\",\"sentido\":\"I\",\"descricao\":\"Gera arquivo de registros "
              "OFF. 2 registro(s).\"}]");
    // A name with quotes and a long message still make one valid JSON text.
    const std::string longa(5000, 'x');
    // The 5000 characters must arrive whole, so the formatted message may not be cut to a fixed
    // buffer, and the quotes must be escaped for the parse to succeed.
    send_msg(&l.r, "Empregado \"%s\" %s", "Ze", longa.c_str());
    const auto j = nlohmann::json::parse(web.chamadas[1].campo("eventos"));
    EXPECT_EQ(j[0]["descricao"], "Empregado \"Ze\" " + longa);
    // A null reader is refused before anything is posted: the count of calls stays at 2.
    EXPECT_EQ(send_msg(nullptr, "x"), -1);
    EXPECT_EQ(web.chamadas.size(), 2u);

    // Host, port and page given here take the place of the reader's own. Port 443 makes the
    // address https, while 8080 above gave http.
    send_event(&l.r, "outro.host", "443", "pagina.php", "Teste %d", 1);
    EXPECT_EQ(web.chamadas[2].url, "https://outro.host:443/pagina.php");

    // The pages are made at each use; the table keeps the configured values.
    LeitorTeste p;
    p.opcao("WEBPATH", "cliente");
    char pagina[128];
    // Two rounds, because a path written back into the table would show up in the second one as
    // "cliente/cliente/online.php".
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_STREQ(vxa_page(p.r.options, "ONLINE", pagina, sizeof pagina), "cliente/online.php");
        EXPECT_STREQ(vxa_page(p.r.options, "OFFLINE", pagina, sizeof pagina), "cliente/offline.php");
        EXPECT_STREQ(vxa_page(p.r.options, "DB", pagina, sizeof pagina), "cliente/json_db.php?leitores=1");
    }
    EXPECT_STREQ(vx_getopt_getValue(p.r.options, "ONLINE"), "online.php");
    // This reader never went through prepara, so the host and port are the table's defaults,
    // localhost and 443.
    send_msg(&p.r, "x");
    EXPECT_EQ(web.chamadas.back().url, "https://localhost:443/cliente/online.php");
}

TEST(LeitorBacklog, LinesSortedCleanedAndPostedUntilTheWebSystemSaysOk) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    {
        FILE* f = std::fopen("offbkp44.csv", "a");
        // A clock record is stored with a "P" in front, the 12-digit number and the record number
        // 77, and a time without seconds, as its source "020520130800" has none.
        afd_record p = acesso_teste::registroAfd('3', 77, "020520130800", "012345678901");
        afd_write_offbkp(f, &p, "1");
        vxa_evento e = evento("123", 0, 1, 0);
        EXPECT_EQ(save_off(f, &e, 1), 0);
        vxa_evento errado = evento("12A", 0, 1, 0);
        // A badge with a letter gives -2 and a null file gives -1. Neither leaves a line behind,
        // as the file's text below shows.
        EXPECT_EQ(save_off(f, &errado, 1), -2);
        EXPECT_EQ(save_off(nullptr, &e, 1), -1);
        // Two damaged lines are put in by hand: one has a stray quote but all its fields, the
        // other is too short. The first is still posted with the quote turned into a blank; the
        // second is left out of the post.
        std::fputs("1;9;1;2013-05-01 \"07:00:00;S;\n", f);
        std::fputs("1;curta;\n", f);
        // The writes are buffered, so the file has to be closed before its text is compared and
        // sent.
        std::fclose(f);
    }
    EXPECT_EQ(leArquivo("offbkp44.csv"),
              "P1;012345678901;77;2013-05-02 08:00;I;\n1;123;1;2013-05-02 08:00:00;E;\n"
              "1;9;1;2013-05-01 \"07:00:00;S;\n1;curta;\n");
    // Replies are used up in order, one for each send: a wrong-case "ok", no reply at all, then
    // "OKAY".
    WebGravada web({std::string("ok"), std::nullopt, std::string("OKAY")});
    // The order is that of the lines as text, not of their dates: "1;123" comes before "1;9"
    // although it is a day later, and "P1" comes last. For the "P" line, the record number 77
    // fills both canal and nsr.
    const std::string esperado =
        "[{\"canal\":\"1\",\"datahora\":\"2013-05-02 08:00:00\",\"sentido\":\"E\",\"cod_leitor\":\"1\",\"nro\":\"123\"},"
        "{\"canal\":\"1\",\"datahora\":\"2013-05-01  07:00:00\",\"sentido\":\"S\",\"cod_leitor\":\"1\",\"nro\":\"9\"},"
        "{\"canal\":\"77\",\"datahora\":\"2013-05-02 08:00\",\"sentido\":\"I\",\"cod_leitor\":\"1\","
        "\"pis\":\"012345678901\",\"nsr\":\"77\"}]";
    // Lower-case "ok" keeps the file; no reply keeps it too; "OKAY" confirms.
    EXPECT_EQ(vxa_send_off(&l.r), 0);
    EXPECT_TRUE(std::filesystem::exists("offbkp44.csv"));
    // No reply gives -2, which separates it from a reply that does not confirm.
    EXPECT_EQ(vxa_send_off(&l.r), -2);
    EXPECT_TRUE(std::filesystem::exists("offbkp44.csv"));
    EXPECT_EQ(vxa_send_off(&l.r), 0);
    EXPECT_FALSE(std::filesystem::exists("offbkp44.csv"));
    ASSERT_EQ(web.chamadas.size(), 3u);
    // All three attempts must carry the same text: a send that was not confirmed may not change or
    // shorten what the next one posts.
    for (const ChamadaWeb& c : web.chamadas) {
        EXPECT_EQ(c.url, "http://web.exemplo:8080/offline.php");
        EXPECT_EQ(c.campo("events"), esperado);
    }
    // The line's own end is shown escaped: the entry stays one line.
    EXPECT_NE(logDoDia().find("offbkp - possivel perda de evento: '1;9;1;2013-05-01  07:00:00;S;\\n'\n"),
              std::string::npos);
    // The confirmed send removed the file, and with no backlog to read the result is -1.
    EXPECT_EQ(vxa_send_off(&l.r), -1);

    std::ofstream("offbkp44.csv") << "1;5;1;2013-05-02 08:00:00;E;\n";
    WebGravada ok({std::string("OK")});
    EXPECT_EQ(vxa_send_off(&l.r), 0);
    EXPECT_FALSE(std::filesystem::exists("offbkp44.csv"));
}

TEST(LeitorCallbacks, OnlineReplyFieldsDecideTheAnswer) {
    // Each row gives a reply split at "|" and the outcome. Counting from 0, field 1 is the access
    // code, 2 is L or B, 3 the direction, 4 and 5 the two halves of the display text, 7 the person
    // and 10 the card. The row that stops at field 9 is treated like no reply; fields after 10 are
    // ignored.
    struct Caso {
        const char* resposta;  // nullptr: no reply
        // Chosen to differ from the reply's direction in the first two rows, so that the change is
        // visible: 1 becomes 0 on "E", 0 becomes 1 on "S". On "I" or an unknown letter the event
        // keeps the direction it had.
        int sentidoAntes;
        // 1 for a granted "E", 2 for "S", 129 for "I", 4 for an unknown letter or an unusable
        // reply, and 0 when blocked, whatever the direction.
        int acao;
        int sentido;
        const char* display;
        int acesso, pessoa, cartao;
        // Decides which of the two counters goes up and whether the read must be in the backlog
        // file.
        bool usavel;
    } casos[] = {
        {"1|123|L|E|BEM |VINDO|x|456|x|x|789", 1, 1, 0, "BEM VINDO", 123, 456, 789, true},
        {"1|123|L|S|ATE |LOGO|x|456|x|x|789|mais|campos", 0, 2, 1, "ATE LOGO", 123, 456, 789, true},
        {"1|123|B|E|BLOQUEADO||x|456|x|x|789", 1, 0, 0, "BLOQUEADO", 123, 456, 789, true},
        {"1|123|L|I|LIVRE||x|456|x|x|789", 1, 129, 1, "LIVRE", 123, 456, 789, true},
        {"1|12\r\n|L|X|OLA\n||x|4|x|x|7", 0, 4, 0, "OLA", 12, 4, 7, true},
        {"1|123|L|E|BEM |VINDO|x|456|x|x", 1, 4, 1, "REGISTRO OK", 0, 0, 0, false},
        {nullptr, 0, 4, 0, "REGISTRO OK", 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        // A new folder for each row; otherwise the backlog written by one row would still exist
        // when the next one checks for it.
        Ambiente a;
        LeitorTeste l;
        prepara(l);
        WebGravada web;
        web.responde(c.resposta ? std::optional<std::string>(c.resposta) : std::nullopt);
        vxa_evento e = evento("000123", c.sentidoAntes, 0, 0);
        vxa_resposta r{4, "", 0};
        online_cb(&l.r, &e, &r);
        SCOPED_TRACE(c.resposta ? c.resposta : "(sem resposta)");
        EXPECT_EQ(r.acao, c.acao);
        EXPECT_EQ(e.sentido, c.sentido);
        EXPECT_STREQ(r.display, c.display);
        EXPECT_EQ(r.tempo, 4);
        EXPECT_EQ(e.cod_acesso, c.acesso);
        EXPECT_EQ(e.cod_pessoa, c.pessoa);
        EXPECT_EQ(e.cod_cartao, c.cartao);
        EXPECT_EQ(l.r.qty_online, c.usavel ? 1 : 0);
        EXPECT_EQ(l.r.qty_offline, c.usavel ? 0 : 1);
        ASSERT_EQ(web.chamadas.size(), 1u);
        const ChamadaWeb& w = web.chamadas[0];
        EXPECT_EQ(w.url, "http://web.exemplo:8080/online.php");
        // The request leaves before the reply can change the direction, so the posted letter comes
        // from the value before the call: the first row posts "S" although the event ends at 0.
        const std::string sentido(1, get_char_sentido(c.sentidoAntes));
        // Comparing the whole vector also fixes the order of the fields. The card "000123" goes
        // out without its zeros, and for read type 0 the channel follows the direction: 0 gives 1,
        // 1 gives 2.
        EXPECT_EQ(w.campos, (std::vector<std::pair<std::string, std::string>>{{"sentido", sentido},
                                                                              {"nro_leitor", "44"},
                                                                              {"cartao", "123"},
                                                                              {"canal", c.sentidoAntes ? "2" : "1"},
                                                                              {"datahora", "2013-05-02 08:00:00"}}));
        // The fallback stores the read with the time it happened here.
        EXPECT_EQ(std::filesystem::exists("offbkp44.csv"), !c.usavel);
        if (!c.usavel) {
            // The line carries the clock's 2026 time, not the 2013 time in the event, which is
            // what the request above carried.
            EXPECT_EQ(leArquivo("offbkp44.csv"), "1;123;" + std::string(c.sentidoAntes ? "2" : "1") +
                                                     ";2026-12-15 10:30:00;" + sentido + ";\n");
        }
    }
}

TEST(LeitorCallbacks, DisplayTimeZeroBadgeAndCameraRequest) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    WebGravada web;
    // The display time has a floor of 3 seconds: "1" and "2" both give 3, while "10" passes
    // through.
    for (auto [espera, tempo] : {std::pair{"1", 3}, {"2", 3}, {"10", 10}}) {
        l.opcao("READER_TIMEOUT", espera);
        vxa_evento e = evento("0000", 2, 1, 0);
        vxa_resposta r{};
        online_cb(&l.r, &e, &r);
        EXPECT_EQ(r.tempo, tempo) << espera;
        // A badge made of zeros alone loses all of them and is posted as an empty text.
        EXPECT_EQ(web.chamadas.back().campo("cartao"), "");
        // Read type 1 with an undetermined direction: channel 3.
        EXPECT_EQ(web.chamadas.back().campo("canal"), "3");
        EXPECT_EQ(web.chamadas.back().campo("sentido"), "I");
    }
    // Camera configured: a GET after the usable reply, blocked or not.
    web.chamadas.clear();
    l.opcao("RECHOST", "cam.exemplo");
    // The camera number goes into the request as nro=2; 0 means the reader has no camera.
    l.r.cam = 2;
    // Replies are taken in the order queued: the first answers the online post, the second the
    // camera's GET.
    web.responde("1|55|B|E|NAO||x|1|x|x|1");
    web.responde("gravando");
    vxa_evento e = evento("9", 0, 4, 7);
    vxa_resposta r{};
    online_cb(&l.r, &e, &r);
    ASSERT_EQ(web.chamadas.size(), 2u);
    // Read type 4 posts the event's own channel instead of one worked out from the direction.
    EXPECT_EQ(web.chamadas[0].campo("canal"), "7");
    EXPECT_TRUE(web.chamadas[1].get);
    // Port and path are the table's defaults. The id uses access code 55, which the event receives
    // from the online reply, so the camera request can only be made after that reply is read.
    EXPECT_EQ(web.chamadas[1].url, "http://cam.exemplo:9000/modipcam/rec?posrec=5&id=acesso_55&nro=2");
    EXPECT_NE(logDoDia().find("REC resp -->gravando<--"), std::string::npos);
    l.r.cam = 0;
    // 1 means no request applies, either because the camera number is 0 or, further down, because
    // the path is empty.
    EXPECT_EQ(request_rec(&l.r, &e), 1);
    l.r.cam = 2;
    EXPECT_EQ(request_rec(&l.r, &e), 0);
    l.opcao("RECPATH", "");
    EXPECT_EQ(request_rec(&l.r, &e), 1);
}

TEST(LeitorCallbacks, ConfirmationPostsItsFieldsAndLogsAMissingReply) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    // One reply for two confirmations: the second call finds none left, which is the case that
    // must be logged.
    WebGravada web({std::string("ok")});
    vxa_evento e = evento("123", 0, 1, 0);
    e.cod_acesso = 321;
    e.cod_pessoa = 45;
    e.cod_cartao = 67;
    EXPECT_EQ(confirma_cb(&l.r, &e), 0);
    confirma_cb(&l.r, &e);
    ASSERT_EQ(web.chamadas.size(), 2u);
    EXPECT_EQ(web.chamadas[0].url, "http://web.exemplo:8080/online.php");
    EXPECT_EQ(web.chamadas[0].campos, (std::vector<std::pair<std::string, std::string>>{{"access_code", "321"},
                                                                                       {"cod_pessoa", "45"},
                                                                                       {"cod_unidade", "0"},
                                                                                       {"cod_cartao", "67"},
                                                                                       {"cod_cargo", "0"},
                                                                                       {"sentido", "E"}}));
    const std::string log = logDoDia();
    // First and last occurrence are the same, so the line was not written twice. They would also
    // be equal if it were absent, which the next check rules out.
    EXPECT_EQ(log.find("Confirmacao de Giro SEM RESPOSTA. (321) Leitor: 44 Sentido: E\n"),
              log.rfind("Confirmacao de Giro SEM RESPOSTA. (321) Leitor: 44 Sentido: E\n"));
    EXPECT_NE(log.find("|ACESSO_CALLBACKS| Confirmacao de Giro SEM RESPOSTA. (321) Leitor: 44 Sentido: E\n"),
              std::string::npos);
}

TEST(LeitorCallbacks, StoredEventsWrittenAtTheLastOfTheBatch) {
    Ambiente a;
    LeitorTeste l;
    prepara(l);
    WebGravada web;
    // The log level is shared by the whole program, so it is put back before the second half of
    // the test.
    const int nivel = vxa_log_level;
    vxa_log_level = 5;
    // One event not carried out: counted, never written.
    vxa_evento nao = evento("5", 0, 1, 0);
    // 127 marks the event as not carried out. It still raises qty_offline, and the message sent to
    // the web system reports 0 records.
    nao.situacao = 127;
    // The last two arguments are the event's place and the size of the batch; the file is written
    // when they are equal.
    EXPECT_EQ(off_cb(&l.r, &nao, 1, 1), 0);
    EXPECT_EQ(l.r.qty_offline, 1);
    EXPECT_EQ(leArquivo("offbkp44.csv"), "");
    ASSERT_EQ(web.chamadas.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(web.chamadas[0].campo("eventos"))[0]["descricao"],
              "Gera arquivo de registros OFF. 0 registro(s).");
    EXPECT_NE(logDoDia().find(" NAO REALIZADO\n"), std::string::npos);
    vxa_log_level = nivel;

    // A batch of three: leading zeros gone, a letter refused, newest first.
    vxa_evento e1 = evento("00123", 0, 1, 0), e2 = evento("12A", 1, 1, 0), e3 = evento("0456", 1, 4, 9);
    EXPECT_EQ(off_cb(&l.r, &e1, 1, 3), 0);
    // The zeros are removed in the caller's own event, not in a copy.
    EXPECT_STREQ(e1.cartao, "123");
    off_cb(&l.r, &e2, 2, 3);
    // Still only the call from the first half: nothing is posted before the batch's last event.
    EXPECT_EQ(web.chamadas.size(), 1u);
    off_cb(&l.r, &e3, 3, 3);
    EXPECT_EQ(leArquivo("offbkp44.csv"), "1;456;9;2013-05-02 08:00:00;S;\n1;123;1;2013-05-02 08:00:00;E;\n");
    EXPECT_EQ(nlohmann::json::parse(web.chamadas[1].campo("eventos"))[0]["descricao"],
              "Gera arquivo de registros OFF. 2 registro(s).");
    // 1 from the first half plus 3 here. The badge with a letter counts too, although just 2 lines
    // were written.
    EXPECT_EQ(l.r.qty_offline, 4);
    EXPECT_EQ(l.r.offline_queue, nullptr);

    // An unwritable backlog: reported to the caller and the web system, the queue kept.
    std::filesystem::remove("offbkp44.csv");
    // A folder with the backlog's name makes opening it as a file fail.
    std::filesystem::create_directory("offbkp44.csv");
    EXPECT_NE(off_cb(&l.r, &e1, 1, 1), 0);
    EXPECT_EQ(nlohmann::json::parse(web.chamadas[2].campo("eventos"))[0]["descricao"], "Erro ao tentar salvar arquivo OFF.");
    // The queue was empty after the batch of three, so what it holds now is the event whose write
    // failed, kept rather than lost.
    ASSERT_NE(l.r.offline_queue, nullptr);
    EXPECT_STREQ(l.r.offline_queue->cartao, "123");
    EXPECT_EQ(off_cb(nullptr, &e1, 1, 1), 0);
}

TEST(LeitorCallbacks, DirectionChannelAndSmallHelpers) {
    struct Canal {
        unsigned tipo;
        int sentido;
        int canal;
        int esperado;
    } canais[] = {{4, 0, 9, 9}, {0, 0, 9, 1}, {1, 1, 9, 2}, {0, 5, 9, 3}, {1, -1, 9, 3}, {2, 0, 9, 3}, {7, 1, 9, 3}};
    // Type 4 uses the event's own channel. Types 0 and 1 go by direction: 0 gives 1, 1 gives 2,
    // anything else 3. The other types in the table give 3 even for a direction of 0 or 1.
    for (const Canal& c : canais) {
        vxa_evento e = evento("1", c.sentido, c.tipo, c.canal);
        EXPECT_EQ(get_canal(&e), c.esperado) << c.tipo << "/" << c.sentido;
    }
    EXPECT_EQ(get_char_sentido(0), 'E');
    EXPECT_EQ(get_char_sentido(1), 'S');
    EXPECT_EQ(get_char_sentido(2), 'I');
    EXPECT_EQ(get_sentido('E'), 0);
    EXPECT_EQ(get_sentido('S'), 1);
    // "C" has a value of its own, while an unknown letter falls back to 2, the undetermined
    // direction.
    EXPECT_EQ(get_sentido('C'), 3);
    EXPECT_EQ(get_sentido('x'), 2);
    int s[6] = {};
    // One number for each of six characters, so the array needs room for six: A gives 2, E 0, S 1,
    // and both "X" and the blank give 5. A shorter text is refused with -1.
    EXPECT_EQ(vxa_char2sentido("AESX E", s), 0);
    EXPECT_EQ(std::vector<int>(s, s + 6), (std::vector<int>{2, 0, 1, 5, 5, 0}));
    EXPECT_EQ(vxa_char2sentido("AES", s), -1);
    // Writable arrays, because the zeros are removed in place. The result is how many were
    // removed, and a text of zeros alone ends up empty.
    char zeros[] = "0000", misto[] = "00120", nada[] = "12";
    EXPECT_EQ(retira_zeros_esquerda(zeros), 4);
    EXPECT_STREQ(zeros, "");
    EXPECT_EQ(retira_zeros_esquerda(misto), 2);
    EXPECT_STREQ(misto, "120");
    EXPECT_EQ(retira_zeros_esquerda(nada), 0);
    EXPECT_EQ(retira_zeros_esquerda(nullptr), -1);
    char linha[] = "1;a'b\x01;z{\n";
    // The quote, the control character and the brace each become a blank, hence 3. The length
    // stays the same, and the separators and the final line feed are left alone.
    EXPECT_EQ(limpa_off(linha), 3);
    EXPECT_STREQ(linha, "1;a b ;z \n");
    // Both texts are longer than their fields: 60 letters are cut to 52 plus the terminator, and
    // 13 digits to 12. The pis is compared by length, without relying on a terminator after it.
    vxa_empregado* emp = vxa_empregado_new(std::string(60, 'N').c_str(), "0123456789012", "texto", 1, 2);
    EXPECT_EQ(std::string(emp->nome, 52), std::string(52, 'N'));
    EXPECT_EQ(emp->nome[52], '\0');
    EXPECT_EQ(std::string(emp->pis, 12), "012345678901");
    EXPECT_STREQ(emp->texto, "texto");
    EXPECT_EQ(emp->flag_a, 1);
    EXPECT_EQ(emp->flag_b, 2);
    vx_free(emp);
    EXPECT_EQ(vxa_sync_log(), 0);
}

// A clock program takes from the file what the supervisor would pass it from there, and the
// device login and password; never the device's own options, the host's port or the hours list.
TEST(LeitorConfig, LoginPasswordAndTheWebSystemFromTheIniWhenThereIsOne) {
    Ambiente a;
    LeitorTeste l;
    // There is no conf folder yet, so the table's defaults must survive the call.
    vxa_driver_ini(l.r.options);
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "login"), "sontraAcesso");
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "pass"), "09273");

    std::filesystem::create_directory("conf");
    // Names differing only in case are separate options: "NRO=2" is taken while "nro=4" is not,
    // and likewise WEBHOST against host.
    std::ofstream("conf/acesso.ini") << "login=porteiro\npass=s3gredo\nhost=10.9.9.9\nport=3001\nnro=4\n"
                                        "WEBHOST=web.exemplo\nWEBPORT=8080\nWEBPATH=empresa\nONLINE=on.php\n"
                                        "OFFLINE=off.php\nREADER_TIMEOUT=6\nAFDPATH=afd\nNRO=2\nVERBOSITY=5\n"
                                        "RECHOST=cam.exemplo\nRECPORT=9001\nRECPATH=rec\nTIMEDIFF=1:-2\n"
                                        "MODPORT=8181\nDB=db.php\nREADERS=1,2\n";
    vxa_driver_ini(l.r.options);
    const std::pair<const char*, const char*> valores[] = {
        {"login", "porteiro"},      {"pass", "s3gredo"},   {"WEBHOST", "web.exemplo"}, {"WEBPORT", "8080"},
        {"WEBPATH", "empresa"},     {"ONLINE", "on.php"},  {"OFFLINE", "off.php"},     {"READER_TIMEOUT", "6"},
        {"AFDPATH", "afd"},         {"NRO", "2"},          {"VERBOSITY", "5"},         {"RECHOST", "cam.exemplo"},
        {"RECPORT", "9001"},        {"RECPATH", "rec"},
        // Not taken: the defaults stay.
        {"host", ""},               {"port", "3000"},      {"nro", "1"},               {"TIMEDIFF", ""},
        {"MODPORT", "0"},           {"DB", "json_db.php?leitores=1"},                  {"READERS", ""},
    };
    for (const auto& [nome, valor] : valores) EXPECT_STREQ(vx_getopt_getValue(l.r.options, nome), valor) << nome;
    // The command line, read after it, wins.
    std::string a0 = "drox", a1 = "--WEBPORT", a2 = "9090";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    ASSERT_EQ(vx_getopt(l.r.options, 3, argv), 0);
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "WEBPORT"), "9090");
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "WEBHOST"), "web.exemplo");

    // A later file without a password leaves the one already set; an empty page is taken.
    std::ofstream("conf/acesso.ini") << "login=outro\npass=\nWEBPATH=\n";
    vxa_driver_ini(l.r.options);
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "login"), "outro");
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "pass"), "s3gredo");
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "WEBPATH"), "");
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "WEBHOST"), "web.exemplo");
}

TEST(LeitorConfig, OptionTableRowsDefaultsAndHelp) {
    struct Linha {
        const char* nome;
        char letra;
        // Rows of type 2 have a number or nothing as their default, but the value is stored as
        // text for every type.
        int tipo;
        const char* valor;
    } linhas[] = {
        {"WEBHOST", 'x', 1, "localhost"}, {"WEBPORT", 'x', 2, "443"}, {"WEBPATH", 'x', 1, ""},
        {"OFFLINE", 'x', 1, "offline.php"}, {"ONLINE", 'x', 1, "online.php"}, {"DB", 'x', 1, "json_db.php?leitores=1"},
        {"READERS", 'x', 1, ""}, {"READER_TIMEOUT", 'x', 1, "4"}, {"AFDPATH", 'x', 1, ""}, {"NRO", 'x', 2, "1"},
        {"VERBOSITY", 'x', 2, "4"}, {"RECHOST", 'x', 1, ""}, {"RECPORT", 'x', 2, "9000"},
        {"RECPATH", 'x', 1, "modipcam/rec?posrec=5"}, {"TIMEDIFF", 'x', 1, ""}, {"host", 'h', 1, ""},
        {"port", 'p', 2, "3000"}, {"webport", 'w', 2, "80"}, {"codigo", 'c', 2, "1"}, {"nro", 'n', 2, "1"},
        {"display", 'd', 1, "    Vexilo"}, {"login", 'l', 1, "sontraAcesso"}, {"pass", 's', 1, "09273"},
        {"cam", 'r', 2, ""}, {"file", 'f', 1, ""}, {"bio", 'b', 0, ""}, {"version", 'v', 1, "3"},
        {"MODPORT", 'x', 2, "0"},
    };
    int i = 0;
    for (const Linha& esperada : linhas) {
        // The rows are compared by position. The null check stops the test at the end of a table
        // that is too short.
        const vx_getopt_entry& e = acesso_config[i++];
        ASSERT_NE(e.name, nullptr);
        EXPECT_STREQ(e.name, esperada.nome);
        EXPECT_EQ(e.opt, esperada.letra) << esperada.nome;
        EXPECT_EQ(e.type, esperada.tipo) << esperada.nome;
        EXPECT_STREQ(e.value, esperada.valor) << esperada.nome;
    }
    // A null name closes the table, so a row added without being listed above fails here.
    EXPECT_EQ(acesso_config[i].name, nullptr);
    EXPECT_STREQ(acesso_config[14].help,
                 "Diferenca em horas em relacao ao servidor. Ex: 1:-2,3:1  (Leitor nro 1 : -2 horas, nro 3: +1 hora)");
    EXPECT_STREQ(acesso_config[6].help, "Lista de leitores a serem inicializados. A lista deve conter os numeros dos "
                                        "leitores separados por virgula.");
    // -x sets the first row without a letter of its own.
    LeitorTeste l;
    // Several rows share the letter x, so the order of the table decides that -x reaches WEBHOST.
    char p0[] = "kelmo", p1[] = "-x", p2[] = "web.interno";
    char* argv[] = {p0, p1, p2, nullptr};
    EXPECT_EQ(vx_getopt(l.r.options, 3, argv), 0);
    EXPECT_STREQ(vx_getopt_getValue(l.r.options, "WEBHOST"), "web.interno");
}
