// Fingerprint backup, restore and delete against the fake terminal and the fake web system,
// the command-file scan of "log", and the older wait and collection against scripted bytes.
#include "kelmo_teste.h"

#include "sistema_web_falso.h"
#include "vx_getopt.h"

#include <algorithm>
#include <fstream>
#include <sys/socket.h>

namespace kelmo_bio_arquivos_teste {

using namespace kelmo_teste;

// Two uppercase digits per byte, high half first, so 0x2F becomes "2F" and a 384-byte template
// becomes the 768 digits that the JSON files carry.
std::string hexDe(const Bytes& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s;
}

// Byte i is semente + 3i modulo 256: seed 1 gives 1, 4, 7 and so on. Two different seeds differ at
// each position, so a template stored under the wrong identifier, or shifted by a few bytes, fails
// the comparison.
Bytes modeloDe(uint8_t semente) {
    Bytes m(384);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(semente + i * 3);
    return m;
}

// Replaces a file that already exists. The stream closes on return, so the text is complete on
// disk before the code under test opens it. The folder has to exist already; a failed open is not
// reported here.
void escreve(const std::string& caminho, const std::string& texto) {
    std::ofstream out(caminho, std::ios::binary);
    out << texto;
}

// One module packet that reached the terminal: its command, the coded identifier and, for an
// enrolment, the template.
struct PacoteRecebido {
    uint8_t comando;
    std::array<uint8_t, 4> codigo;
    Bytes modelo;
    bool operator==(const PacoteRecebido&) const = default;
};

// Reads the module packets carried inside terminal command 0x85: payload byte 1 is the module
// command and bytes 2 to 5 the coded identifier. The bytes are indexed without a size check, so a
// recorded payload needs at least six of them.
std::vector<PacoteRecebido> pacotesDe(TerminalKelmoFalso& t) {
    std::vector<PacoteRecebido> r;
    for (const auto& q : t.recebidos(0x85)) {
        PacoteRecebido p{q.payload[1], {q.payload[2], q.payload[3], q.payload[4], q.payload[5]}, {}};
        // An enrolment is recognised by its size: 13 bytes before the template, 384 of template
        // and 2 after it make 399. For other sizes modelo stays empty, which is what the expected
        // delete packets hold.
        if (q.payload.size() == 399) p.modelo.assign(q.payload.begin() + 13, q.payload.begin() + 397);
        r.push_back(p);
    }
    return r;
}

// The reader posts to the fake web system: its own option table pointing there.
class KelmoBio : public KelmoQuadros {
protected:
    KelmoBio() {
        // The copy stops at the nameless entry that ends acesso_config, so the terminator has to
        // be added again below; code walking the table by name would otherwise run past the
        // vector.
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) opcoes.push_back(*e);
        opcoes.push_back(vx_getopt_entry{0, 0, 0, nullptr, nullptr, 0, nullptr});
        porta = web.porta();
        vx_getopt_setValue(opcoes.data(), "WEBHOST", "127.0.0.1");
        vx_getopt_setValue(opcoes.data(), "WEBPORT", porta.c_str());
        // Taken after the last push_back, because growing the vector can move its storage. Adding
        // an option later would leave the reader with a dangling pointer.
        leitor->options = opcoes.data();
        web.responder("online.php", "OK");
    }

    // The descriptions the web system received, in order.
    std::vector<std::string> mensagens() {
        std::vector<std::string> r;
        for (const auto& p : web.postsDe("online.php")) {
            const std::string e = p.valor("eventos");
            const std::string inicio = R"([{"cod_leitor":0,"nro_leitor":"5","sentido":"I","descricao":")";
            // rfind with position 0 matches at the start and nowhere else, so this also pins the
            // reader code 0, reader number 5 and direction "I" sent with each description.
            EXPECT_EQ(e.rfind(inicio, 0), 0u) << e;
            // Cuts the fixed start and the three closing characters, quote, brace and bracket,
            // leaving for example "Biometria cadastrada: 55.". A value too short for that is
            // returned whole, so the caller's comparison shows what arrived.
            r.push_back(e.size() > inicio.size() + 3 ? e.substr(inicio.size(), e.size() - inicio.size() - 3) : e);
        }
        return r;
    }

    // Goes through a real file because bio_restore takes an open FILE. The stream is closed here,
    // so bio_restore has to leave it open.
    int restaura(const std::string& texto) {
        escreve(pasta.em("bio.json"), texto);
        FILE* f = std::fopen(pasta.em("bio.json").c_str(), "rb");
        const int r = bio_restore(leitor, f);
        std::fclose(f);
        return r;
    }

    sistema_web_falso::SistemaWebFalso web;
    std::string porta;
    std::vector<vx_getopt_entry> opcoes;
};

// The last byte is twice the identifier: 55 gives 110 and 57 gives 114. The later tests follow the
// same coding, with 7 as 14 and 12 as 24.
const std::array<uint8_t, 4> kId55 = {0x00, 0x00, 0x00, 110};
const std::array<uint8_t, 4> kId57 = {0x00, 0x00, 0x00, 114};

TEST_F(KelmoBio, RestauroDeUmArquivo) {
    // 768 zero digits, the full length of a template. Under an identifier with "#" such an entry
    // leads to a delete and no enrolment.
    const std::string zero(768, '0');
    const Bytes t1 = modeloDe(1), t2 = modeloDe(2);
    // resultado counts the entries gone through, not the templates stored: a short template or a
    // refused identifier still counts. An entry lacking a field stops the file and is not counted
    // itself.
    struct Caso {
        const char* nome;
        std::string texto;
        int resultado;
        std::vector<PacoteRecebido> pacotes;
        std::vector<std::string> mensagens;
        std::string saida;
        std::string log;
    };
    // The sizes in the log are bytes: "ABCD" is 4 digits, so 2/384. The entry with blanks has 700
    // + 68 = 768 characters, the right text length, but its 700 digits give 350/384, which shows
    // that blanks are not counted. In the file whose second entry has no template, the result is 1
    // and the valid third entry is not sent.
    const Caso casos[] = {
        {"exclui uma vez e cadastra sob o mesmo id",
         R"([{"nro":"#55","template":")" + zero + R"("},{"nro":"55","template":")" + hexDe(t1) + R"("}])",
         2,
         {{0x16, kId55, {}}, {0x07, kId55, t1}},
         {"Exclui biometria: #55.", "Biometria cadastrada: 55."},
         "Exclui ID: #55\nEnvia biometria: 55\n",
         ""},
        {"modelo curto pulado, o seguinte enviado",
         R"([{"nro":"56","template":"ABCD"},{"nro":"57","template":")" + hexDe(t2) + R"("}])",
         2,
         {{0x07, kId57, t2}},
         {"Biometria cadastrada: 57."},
         "Envia biometria: 57\n",
         "(5) Template - tamanho invalido: 2/384 - ID: '56'"},
        {"modelo com brancos entre os digitos contado so pelos digitos",
         R"([{"nro":"56","template":")" + std::string(700, 'A') + std::string(68, ' ') + R"("}])",
         1,
         {},
         {},
         "",
         "(5) Template - tamanho invalido: 350/384 - ID: '56'"},
        {"entrada sem nro encerra o arquivo",
         R"([{"template":")" + hexDe(t1) + R"("},{"nro":"57","template":")" + hexDe(t2) + R"("}])",
         0,
         {},
         {},
         "",
         ""},
        {"entrada sem template encerra o arquivo",
         R"([{"nro":"57","template":")" + hexDe(t2) + R"("},{"nro":"58"},{"nro":"55","template":")" + hexDe(t1) +
             R"("}])",
         1,
         {{0x07, kId57, t2}},
         {"Biometria cadastrada: 57."},
         "Envia biometria: 57\n",
         ""},
        {"identificador longo demais recusado sem ir ao terminal",
         R"([{"nro":"123456789","template":")" + hexDe(t1) + R"("}])",
         1,
         {},
         {"Erro ao tentar cadastrar biometria: 123456789."},
         "Envia biometria: 123456789\n",
         "Identificador biometrico invalido: 123456789"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalKelmoFalso modulo;
        // Identifier 55 starts with another template, so the delete in the first case has
        // something to remove.
        modulo.digital(kId55, modeloDe(9));
        std::strcpy(leitor->port, modulo.porta().c_str());
        // The reader may still be connected to the previous case's terminal. Closing that
        // connection and setting -1 makes the next command connect to the port just copied in.
        if (leitor->socket >= 0) vx_closesocket(leitor->socket);
        leitor->socket = -1;
        web.limpar();
        // The log grows across cases, and two of them expect nearly the same size message.
        // Searching from this length on keeps an earlier case's line from satisfying a later one.
        const std::string logAntes = log();

        testing::internal::CaptureStdout();
        EXPECT_EQ(restaura(c.texto), c.resultado);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.saida);
        EXPECT_EQ(pacotesDe(modulo), c.pacotes);
        EXPECT_EQ(mensagens(), c.mensagens);
        // An empty log field means the log is not checked, not that it has to stay unchanged.
        if (!c.log.empty()) {
            EXPECT_NE(log().find(c.log, logAntes.size()), std::string::npos) << log();
        }
    }
}

TEST_F(KelmoBio, RestauroGuardaNoModuloOQueOArquivoPede) {
    terminal.digital(kId55, modeloDe(9));
    const Bytes t1 = modeloDe(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(restaura(R"([{"nro":"#55","template":")" + std::string(768, '0') + R"("},{"nro":"#55","template":")" +
                       hexDe(t1) + R"("}])"),
              2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exclui ID: #55\nEnvia biometria: #55\n");
    // The second "#55" deletes nothing more; its template goes in under 55.
    EXPECT_EQ(pacotesDe(terminal), (std::vector<PacoteRecebido>{{0x16, kId55, {}}, {0x07, kId55, t1}}));
    // One template is left: the one stored at the start was deleted, then t1 went in.
    EXPECT_EQ(terminal.digitais(), 1u);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Exclui biometria: #55.", "Biometria cadastrada: #55."}));
}

TEST_F(KelmoBio, ArquivoDeModelosDaPastaLog) {
    const Bytes t1 = modeloDe(1);
    // The 5 after the prefix is the reader's own number; with another number the scan would leave
    // the file alone.
    escreve(pasta.em("log/bio_5_20240101.json"),
            R"([{"nro":"#55","template":")" + std::string(768, '0') + R"("},{"nro":"55","template":")" + hexDe(t1) +
                R"("}])");
    // The empty last entry ends the table, since no length is passed with it.
    const vxa_json_handler tabela[] = {{"bio_", ".json", bio_restore}, {}};
    testing::internal::CaptureStdout();
    // The scan returns the number of files handed over, here 1, while bio_restore called directly
    // on the same two entries returns 2.
    EXPECT_EQ(vxa_send_json_data(leitor, tabela), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(pasta.em("log/bio_5_20240101.json")));
    EXPECT_EQ(pacotesDe(terminal), (std::vector<PacoteRecebido>{{0x16, kId55, {}}, {0x07, kId55, t1}}));
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Exclui biometria: #55.", "Biometria cadastrada: 55."}));
}

TEST_F(KelmoBio, ArquivoQueNaoEhListaRecusado) {
    // An object, plain text and an empty file all give -1. That keeps them apart from a list whose
    // first entry is incomplete, which returns 0.
    for (const char* texto : {R"({"nro":"55","template":""})", "isto nao e json", ""}) {
        SCOPED_TRACE(texto);
        testing::internal::CaptureStderr();
        EXPECT_EQ(restaura(texto), -1);
        // The parser may say why before.
        const std::string erro = testing::internal::GetCapturedStderr();
        const std::string fim = "Arquivo JSON invalido.\n";
        // Compares the end of the captured text, because the parser may have printed its own
        // message first.
        EXPECT_TRUE(erro.size() >= fim.size() && erro.compare(erro.size() - fim.size(), fim.size(), fim) == 0) << erro;
    }
    EXPECT_TRUE(terminal.recebidos().empty());
    EXPECT_TRUE(web.posts().empty());
}

TEST_F(KelmoBio, CadastroQueFalhaTentaDeNovoEmOutraConexao) {
    const Bytes t1 = modeloDe(1);
    const std::string texto = R"([{"nro":"55","template":")" + hexDe(t1) + R"("}])";

    // The fake answers an enrolment with flag 0x6E, which the reader reports as an existing user
    // ID. One refusal is enough here: the second attempt goes through on a new connection, hence
    // two identical packets and two connections but a single message to the web system.
    terminal.flagCadastro(0x6E);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(restaura(texto), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Envia biometria: 55\nEnvia biometria: 55\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "suprema_send_bio - Erro: 'The requested user ID exists.'\nclosesocket - Tentativa 1 - ret: -7\n");
    EXPECT_EQ(terminal.conexoes(), 2);
    EXPECT_EQ(pacotesDe(terminal), (std::vector<PacoteRecebido>{{0x07, kId55, t1}, {0x07, kId55, t1}}));
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Biometria cadastrada: 55."});

    // Three failures: the web system hears of it and the file goes on.
    web.limpar();
    // Three failures use up the attempts. The "Tentativa" line belongs to closing the connection
    // before another try, so it appears for 1 and 2 and not for 3. The result is still 1, because
    // the entry counts even though its enrolment failed.
    for (int i = 0; i < 3; ++i) terminal.falhaModulo(0x07, Falha::Fecha);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(restaura(texto), 1);
    const std::string erro = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Envia biometria: 55\nEnvia biometria: 55\nEnvia biometria: 55\n");
    EXPECT_NE(erro.find("closesocket - Tentativa 2 - ret: -5\n"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("Tentativa 3"), std::string::npos) << erro;
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Erro ao tentar cadastrar biometria: 55."});
}

TEST(KelmoArquivos, NomeDoArquivoDoLeitor) {
    // A name matches on prefix, number and ending together. The whole number is compared, so
    // reader 12 refuses 120 and 1. A name with no digits after the prefix reads as 0: reader 0
    // takes "list_.json" and "list_x.json", reader 5 does not. The twenty-digit number must not
    // overflow into a match for reader 7.
    const struct {
        int nro;
        const char* nome;
        const char* prefixo;
        const char* sufixo;
        int resultado;
    } casos[] = {
        {12, "list_12_20240101_120000_1A.json", "list_", ".json", 1},
        {12, "list_12.json", "list_", ".json", 1},
        {12, "list_120_x.json", "list_", ".json", 0},
        {12, "list_12_x.txt", "list_", ".json", 0},
        {12, "bio_3.json", "bio_", ".json", 0},
        {12, "bio_12_a.json", "list_", ".json", 0},
        {12, "list_1.json", "list_", ".json", 0},
        {0, "list_.json", "list_", ".json", 1},
        {0, "list_x.json", "list_", ".json", 1},
        {0, "list_json", "list_", ".json", 0},
        {5, "list_.json", "list_", ".json", 0},
        {7, "list_99999999999999999999.json", "list_", ".json", 0},
    };
    kelmo* leitor = kelmo_new();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        leitor->nro = static_cast<uint8_t>(c.nro);
        EXPECT_EQ(check_filename(leitor, c.nome, c.prefixo, c.sufixo), c.resultado);
    }
    kelmo_free(leitor);
}

// What each handler of the scan received, in the order of the calls.
std::vector<std::string>* tratadosAtual = nullptr;

// c is an int so that a byte 0xFF in the file is not mistaken for EOF.
std::string conteudoDe(FILE* f) {
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

// The text "rejeitar" makes the handler fail, which lets the test check what the scan does with a
// file whose handler refuses it. The list is reached through a global because a plain function
// pointer cannot carry the fixture.
int listaGravada(vxa_reader*, FILE* f) {
    const std::string c = conteudoDe(f);
    tratadosAtual->push_back("list " + c);
    return c == "rejeitar" ? -1 : 0;
}

int bioGravada(vxa_reader*, FILE* f) {
    tratadosAtual->push_back("bio " + conteudoDe(f));
    return 0;
}

// Handlers are chosen by prefix and ending. The empty entry ends the table.
const vxa_json_handler kTabela[] = {{"bio_", ".json", bioGravada}, {"list_", ".json", listaGravada}, {}};

class KelmoVarredura : public ::testing::Test {
protected:
    KelmoVarredura() {
        tratadosAtual = &tratados;
        leitor = kelmo_new();
        leitor->nro = 12;
        leitor->verbosity = 5;
    }
    // The global is cleared because it points into this fixture. kelmo_free runs before the
    // members are destroyed, so the working folder still exists at that moment.
    ~KelmoVarredura() override {
        tratadosAtual = nullptr;
        kelmo_free(leitor);
    }
    // Leaves out the "monitor_" logs, which the reader writes into the same folder. Sorting is
    // needed because a directory iterator gives no fixed order.
    std::vector<std::string> restantes() {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(pasta.em("log")))
            if (e.path().filename().string().rfind("monitor_", 0) != 0) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

    std::string logDoDia() {
        std::string r;
        for (const auto& e : std::filesystem::directory_iterator(pasta.em("log")))
            if (e.path().filename().string().rfind("monitor_", 0) == 0) r += conector_teste::leArquivo(e.path());
        return r;
    }

    conector_teste::PastaDeTrabalho pasta;
    std::vector<std::string> tratados;
    kelmo* leitor = nullptr;
};

TEST_F(KelmoVarredura, ArquivosDoLeitorEntreguesEApagados) {
    std::filesystem::create_directory(pasta.em("log"));
    // An existing but empty folder gives 0, unlike a missing one, which gives -1.
    EXPECT_EQ(vxa_send_json_data(leitor, kTabela), 0);

    escreve(pasta.em("log/list_12_20240101_120000_1A.json"), "lista A");
    escreve(pasta.em("log/list_12.json"), "rejeitar");
    escreve(pasta.em("log/bio_12_x.json"), "modelos");
    // Each name fails for a different reason: number 120, ending ".txt", number 3, and a prefix
    // that is not in the table.
    for (const char* outro : {"list_120_x.json", "list_12_x.txt", "bio_3.json", "status_12.json"})
        escreve(pasta.em(std::string("log/") + outro), "outro");
    // A name the folder lists but that cannot be opened stays for the next turn.
    std::filesystem::create_symlink(pasta.em("nao_existe.json"), pasta.em("log/list_12_perdido.json"));
    // 8 + 130 + 5 = 143 characters. Prefix, number and ending all match, so the length is what
    // makes the scan leave this file in place.
    const std::string longo = "list_12_" + std::string(130, 'a') + ".json";
    escreve(pasta.em("log/" + longo), "longo");

    // The three are "lista A", "rejeitar" and "modelos": a file whose handler returns -1 is
    // counted and deleted like the others. The broken link and the long name are not counted.
    EXPECT_EQ(vxa_send_json_data(leitor, kTabela), 3);
    std::sort(tratados.begin(), tratados.end());
    EXPECT_EQ(tratados, (std::vector<std::string>{"bio modelos", "list lista A", "list rejeitar"}));
    // In byte order '0' comes before '_', so "list_120_x.json" precedes the "list_12_" names.
    EXPECT_EQ(restantes(), (std::vector<std::string>{"bio_3.json", "list_120_x.json", longo, "list_12_perdido.json",
                                                    "list_12_x.txt", "status_12.json"}));
    EXPECT_NE(logDoDia().find("Falha ao tentar abrir arquivo de dados: 'log/list_12_perdido.json'"),
              std::string::npos);
}

TEST_F(KelmoVarredura, PastaAusente) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(vxa_send_json_data(leitor, kTabela), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erro ao tentar ler diretorio: 'log'.\n");
}

TEST_F(KelmoVarredura, LeitorZeroComArquivoSemNumero) {
    std::filesystem::create_directory(pasta.em("log"));
    leitor->nro = 0;
    escreve(pasta.em("log/list_.json"), "sem numero");
    EXPECT_EQ(vxa_send_json_data(leitor, kTabela), 1);
    EXPECT_EQ(tratados, std::vector<std::string>{"list sem numero"});
    EXPECT_TRUE(restantes().empty());
}

TEST_F(KelmoBio, CopiaDeTodosOsModelosComIndicePorIdentificador) {
    const Bytes t7a = modeloDe(10), t12 = modeloDe(20), t7b = modeloDe(30);
    const std::array<uint8_t, 4> id7 = {0, 0, 0, 14}, id12 = {0, 0, 0, 24};
    terminal.digital(id7, t7a);
    terminal.digital(id12, t12);
    terminal.digital(id7, t7b);
    // Drops the connection on the first template read. The backup has to reconnect and ask for
    // that same template again without losing its place in the list.
    terminal.falhaModulo(0x89, Falha::Fecha);

    testing::internal::CaptureStderr();
    // The result is the number of templates, not of identifiers. In the progress lines the number
    // in brackets counts the templates of one identifier from 1, while the index sent to the
    // terminal counts from 0: "(2) - 7" is the read with index 1.
    EXPECT_EQ(bio_backup(leitor), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "1/3 (1) - 12\nclosesocket - Tentativa 1 - ret: -3\n2/3 (1) - 7\n3/3 (2) - 7\n");
    EXPECT_EQ(terminal.conexoes(), 2);

    // Identifier and template index of each read, in order: the failed one asked again.
    std::vector<std::pair<std::array<uint8_t, 4>, int>> leituras;
    for (const auto& q : terminal.recebidos(0x85))
        if (q.payload[1] == 0x89)
            leituras.emplace_back(std::array<uint8_t, 4>{q.payload[2], q.payload[3], q.payload[4], q.payload[5]},
                                  q.payload[8]);
    EXPECT_EQ(leituras, (std::vector<std::pair<std::array<uint8_t, 4>, int>>{{id12, 0}, {id12, 0}, {id7, 0}, {id7, 1}}));
    std::vector<std::pair<std::string, Bytes>> lidos;
    // The templates stay on the reader as a linked list, with the identifier as text. The failed
    // read must leave no extra entry, so three are expected after four requests.
    for (vx_slist* l = leitor->bio_ids; l; l = l->next) {
        const auto* b = static_cast<kelmo_bio*>(l->data);
        lidos.emplace_back(b->id, Bytes(b->modelo, b->modelo + 384));
    }
    EXPECT_EQ(lidos, (std::vector<std::pair<std::string, Bytes>>{{"12", t12}, {"7", t7a}, {"7", t7b}}));
}

TEST_F(KelmoBio, ListaQueFalha) {
    terminal.falha(0x85, Falha::Fecha);
    testing::internal::CaptureStderr();
    // The expected text has no "Tentativa" line: a list request that fails is reported at once,
    // without the retry seen for template reads.
    EXPECT_EQ(bio_list(leitor), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Leitor: 5 - Erro ao tentar recuperar lista.\n");
}

TEST_F(KelmoBio, ExclusaoPorArgumentos) {
    // resultado is the argument index where bio_delete stops. The six fixed words put the first
    // identifier at index 6, so one identifier gives 7, three give 9 and none gives 6. A failed
    // delete does not change it: 123456789 is refused without a packet and 7 is still deleted.
    struct Caso {
        const char* nome;
        std::vector<std::string> ids;
        bool fecha;
        int resultado;
        std::vector<PacoteRecebido> pacotes;
        std::string saida;
        std::string erro;
    };
    const std::array<uint8_t, 4> id7 = {0, 0, 0, 14};
    const Caso casos[] = {
        {"zero exclui todas", {"0"}, false, 7, {{0x17, {0, 0, 0, 0}, {}}}, "Leitor 5 - Todas as digitais foram excluidas.\n",
         ""},
        {"cada identificador", {"55", "123456789", "7"}, false, 9, {{0x16, kId55, {}}, {0x16, id7, {}}},
         "Leitor 5 - delete: 55 realizado.\nLeitor 5 - delete: 7 realizado.\n",
         "Leitor 5 - Erro ao tentar deletar 123456789.\n"},
        {"terminal que nao responde", {"0"}, true, 7, {{0x17, {0, 0, 0, 0}, {}}}, "",
         "Leitor 5 - Erro ao tentar deletar 0.\n"},
        {"sem identificadores", {}, false, 6, {}, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalKelmoFalso modulo;
        modulo.digital(kId55, modeloDe(1));
        modulo.digital(id7, modeloDe(2));
        if (c.fecha) modulo.falha(0x85, Falha::Fecha);
        std::strcpy(leitor->port, modulo.porta().c_str());
        if (leitor->socket >= 0) vx_closesocket(leitor->socket);
        leitor->socket = -1;
        std::vector<std::string> palavras = {"kelmo", "-x", "a", "b", "c", "d"};
        palavras.insert(palavras.end(), c.ids.begin(), c.ids.end());
        // The pointers lead into the strings of palavras, so they are collected after the last
        // insertion; a later one could move the strings.
        std::vector<char*> argv;
        for (auto& p : palavras) argv.push_back(p.data());

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(bio_delete(leitor, static_cast<int>(argv.size()), argv.data()), c.resultado);
        const std::string erro = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.saida);
        EXPECT_EQ(erro, c.erro);
        EXPECT_EQ(pacotesDe(modulo), c.pacotes);
    }
}

// The other end of the reader's connection, played from a script: bytes already waiting when
// the call starts, then for each step the number of bytes to take in before answering.
class PontaRoteirizada {
public:
    struct Passo {
        size_t espera;
        Bytes envia;
        bool fecha = false;
    };
    PontaRoteirizada(const Bytes& inicial, std::vector<Passo> passos) {
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
        // Sent before the thread starts, so these bytes are waiting before the reader makes its
        // first call. MSG_NOSIGNAL turns writing to an end already closed into an error instead of
        // a signal that would end the test program.
        if (!inicial.empty()) send(fds_[1], inicial.data(), inicial.size(), MSG_NOSIGNAL);
        thread_ = std::thread([this, passos] {
            for (const auto& p : passos) {
                Bytes b(p.espera);
                size_t feito = 0;
                // A stream may deliver the bytes in pieces, so the step reads on until it has the
                // full count. If the connection ends first the script stops, and the partial bytes
                // are not added to recebido_.
                while (feito < b.size()) {
                    const ssize_t n = recv(fds_[1], b.data() + feito, b.size() - feito, 0);
                    if (n <= 0) return;
                    feito += static_cast<size_t>(n);
                }
                recebido_.insert(recebido_.end(), b.begin(), b.end());
                if (!p.envia.empty()) send(fds_[1], p.envia.data(), p.envia.size(), MSG_NOSIGNAL);
                if (p.fecha) {
                    shutdown(fds_[1], SHUT_RDWR);
                    return;
                }
            }
        });
    }
    ~PontaRoteirizada() {
        // Wakes a thread still blocked in recv; without this the join could wait forever. The
        // descriptor is closed after the join, so the thread cannot use a number that has been
        // given to something else.
        shutdown(fds_[1], SHUT_RDWR);
        thread_.join();
        close(fds_[1]);
    }
    PontaRoteirizada(const PontaRoteirizada&) = delete;
    PontaRoteirizada& operator=(const PontaRoteirizada&) = delete;
    // The reader's end; the reader closes it.
    int socket() const { return fds_[0]; }
    Bytes recebido() {
        // Ends the script, so call it after the reader has finished. The join also makes recebido_
        // readable without a lock, since the thread was its only writer.
        shutdown(fds_[1], SHUT_RD);
        thread_.join();
        // An empty thread takes the place of the joined one, because the destructor joins again
        // and joining a thread that is not joinable throws.
        thread_ = std::thread([] {});
        return recebido_;
    }

private:
    int fds_[2] = {-1, -1};
    std::thread thread_;
    Bytes recebido_;
};

std::atomic<int> pausas{0};
// Counts each requested pause but sleeps 5 ms at most, which keeps the waits short and still gives
// the script's thread time to answer.
void pausaContada(int ms) {
    ++pausas;
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A header of the older layout: byte 4 as given, the content length in bytes 5-6.
Bytes cabecalhoAntigo(uint8_t comando, int tamanho) {
    Bytes h = {0xFE, comando, 0x71, 0x00, 0x01, static_cast<uint8_t>(tamanho & 0xFF), static_cast<uint8_t>(tamanho >> 8)};
    // The eighth byte is the XOR of the first seven. For command 0x90 and length 16 it is FE ^ 90
    // ^ 71 ^ 00 ^ 01 ^ 10 ^ 00 = 0E.
    h.push_back(h[0] ^ h[1] ^ h[2] ^ h[3] ^ h[4] ^ h[5] ^ h[6]);
    return h;
}

// Header, 16 content bytes (byte 0, byte 2, badge 12345 in bytes 6-15) and their XOR.
Bytes relatorioAntigo(uint8_t b0, uint8_t b2) {
    Bytes c(16, 0);
    c[0] = b0;
    c[2] = b2;
    // Two decimal digits per byte: 01 23 45 ends the ten badge bytes, which read as the twenty
    // digits 00000000000000012345.
    c[13] = 0x01;
    c[14] = 0x23;
    c[15] = 0x45;
    Bytes r = cabecalhoAntigo(0x90, 16);
    uint8_t x = 0;
    for (uint8_t b : c) x ^= b;
    r.insert(r.end(), c.begin(), c.end());
    r.push_back(x);
    return r;
}

// Takes a by value, so shared constants such as kPoll are not changed.
Bytes junta(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The header the reader sends when no report is waiting: length 0, and FE ^ 90 ^ 71 = 1F as the
// last byte.
const Bytes kPoll = {0xFE, 0x90, 0x71, 0x00, 0x00, 0x00, 0x00, 0x1F};

TEST_F(KelmoQuadros, LeituraAntigaDeCabecalho) {
    // The number of pauses tells the cases apart: with nothing received the read gives up after 20
    // and returns 0, while after 3 of 8 bytes it holds on for 200 and returns those 3. A closed
    // connection returns -1 without pausing.
    const struct {
        const char* nome;
        Bytes inicial;
        bool fecha;
        int resultado;
        int pausas;
    } casos[] = {
        {"cabecalho inteiro", kPoll, false, 8, 0},
        {"mais que um cabecalho", junta(kPoll, {1, 2, 3}), false, 8, 0},
        {"nada", {}, false, 0, 20},
        {"cabecalho pela metade", {0xFE, 0x90, 0x71}, false, 3, 200},
        {"conexao fechada", {}, true, -1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PontaRoteirizada ponta(c.inicial, c.fecha ? std::vector<PontaRoteirizada::Passo>{{0, {}, true}}
                                                  : std::vector<PontaRoteirizada::Passo>{});
        // Joins the script's thread, so the connection is certainly closed before the read starts.
        if (c.fecha) ponta.recebido();
        leitor->socket = ponta.socket();
        pausas = 0;
        uint8_t h[8] = {};
        EXPECT_EQ(read_old(leitor, h, [](int) { ++pausas; }), c.resultado);
        EXPECT_EQ(pausas.load(), c.pausas);
        if (c.resultado == 8) {
            EXPECT_EQ(Bytes(h, h + 8), kPoll);
        }
        vx_closesocket(leitor->socket);
        leitor->socket = -1;
    }
}

TEST_F(KelmoQuadros, EsperaAntiga) {
    using Passo = PontaRoteirizada::Passo;
    const Bytes anuncio = junta(cabecalhoAntigo(0x90, 16), junta({0x93}, Bytes(16, 0)));  // XOR of the content: 0x93
    // The result is the badge number for a read, 0 when stored events are announced and -1 on
    // failure. recebido shows whether the reader had to ask: it stays empty when a report was
    // already waiting. In the case of ignored reads sentido still ends as 'S', so a report that is
    // passed over leaves its direction behind.
    const struct {
        const char* nome;
        Bytes inicial;
        std::vector<Passo> passos;
        int resultado;
        char sentido;
        Bytes recebido;
    } casos[] = {
        {"relatorio sem pedir", relatorioAntigo(0x01, 0x18), {}, 12345, 'S', {}},
        {"nada: pergunta e eventos guardados", {}, {{8, anuncio}}, 0, '?', kPoll},
        {"nada a relatar, depois entrada", relatorioAntigo(0x00, 0x18), {{8, relatorioAntigo(0x20, 0x18)}}, 12345, 'E',
         kPoll},
        {"leitura esperando decisao e sem flags sao ignoradas", junta(relatorioAntigo(0x01, 0x7F), relatorioAntigo(0x01, 0x06)),
         {{8, anuncio}}, 0, 'S', kPoll},
        {"conteudo curto", junta(cabecalhoAntigo(0x90, 16), {1, 2, 3, 4, 5}), {}, -1, '?', {}},
        {"terminal fecha", {}, {{8, {}, true}}, -1, '?', kPoll},
        {"terminal mudo", {}, {{8, {}}}, -1, '?', kPoll},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PontaRoteirizada ponta(c.inicial, c.passos);
        leitor->socket = ponta.socket();
        // A value no report produces, so the cases where it survives show that the direction was
        // left untouched.
        char sentido = '?';
        EXPECT_EQ(kelmo_wait_old(leitor, &sentido, pausaContada), c.resultado);
        EXPECT_EQ(sentido, c.sentido);
        if (c.resultado > 0) {
            EXPECT_STREQ(leitor->badge_text, "00000000000000012345");
        }
        EXPECT_EQ(ponta.recebido(), c.recebido);
        vx_closesocket(leitor->socket);
        leitor->socket = -1;
    }
    // Comes from the short content case: 5 bytes arrived where 16 of content and 1 of XOR were
    // due.
    EXPECT_NE(log().find("Erro: read_bytes 5/17"), std::string::npos) << log();
}

// What the older collection handed over.
std::vector<std::string>* eventosAtual = nullptr;
int recusa = 0;
int eventoGravado(vxa_evento* e, const char* texto) {
    // The event is noted before recusa is returned, so a refused one is in the list too. That is
    // why the test clears the list before the second collection.
    eventosAtual->push_back(std::string(e->cartao) + " dia " + std::to_string(e->dia) + " [" + texto + "]");
    return recusa;
}

TEST_F(KelmoQuadros, ColetaAntigaEntregaTodosOsRegistros) {
    std::vector<std::string> eventos;
    eventosAtual = &eventos;
    Evento a;
    a.dia = 3;
    // 28 digits, one more than the event keeps. The badge "77" is padded with zeros to 28 digits
    // and cut in the same way, leaving 26 zeros and a single 7.
    a.cracha = "1234567890123456789012345678";
    Evento b;
    b.dia = 0;
    b.cracha = "77";
    terminal.registros({terminal_kelmo::codificaEvento(a, 20), terminal_kelmo::codificaEvento(b, 20)}, 20);

    // Refused by the callback: nothing is erased.
    recusa = 1;
    // Erasing has to wait until the callback has accepted the events. Here both records stay in
    // the terminal, and the next collection delivers them.
    EXPECT_EQ(kelmo_get_registros_old(leitor, eventoGravado), -1);
    EXPECT_TRUE(terminal.recebidos(0x89).empty());
    EXPECT_EQ(terminal.registrosGuardados(), 2u);

    eventos.clear();
    recusa = 0;
    EXPECT_EQ(kelmo_get_registros_old(leitor, eventoGravado), 2);
    // Every record, day 0 too, the badge cut to what the event holds.
    EXPECT_EQ(eventos, (std::vector<std::string>{"123456789012345678901234567 dia 3 []",
                                                 std::string(26, '0') + "7 dia 0 []"}));
    const auto apaga = terminal.recebidos(0x89);
    ASSERT_EQ(apaga.size(), 1u);
    EXPECT_EQ(cabecalhoDe(apaga[0]), (Bytes{0x89, 0x71, 0x00, 0x02, 0x01, 0x00}));
    // The number of records to erase, low byte first: 2 is sent as 02 00, in one request for both
    // records.
    EXPECT_EQ(apaga[0].payload, (Bytes{0x02, 0x00}));
    EXPECT_TRUE(apaga[0].payloadValido);
    EXPECT_EQ(terminal.registrosGuardados(), 0u);

    // Nothing stored: no read is asked for.
    const size_t lidos = terminal.recebidos(0x93).size();
    EXPECT_EQ(kelmo_get_registros_old(leitor, eventoGravado), 0);
    EXPECT_EQ(terminal.recebidos(0x93).size(), lidos);
    // eventos is local to this test, so the global must not keep pointing to it.
    eventosAtual = nullptr;
}

}  // namespace kelmo_bio_arquivos_teste
