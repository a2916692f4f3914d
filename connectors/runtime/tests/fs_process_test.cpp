#include "conector_teste.h"
#include "vx_fs.h"
#include "vx_log.h"
#include "vx_process.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace teste_fs_processo {

using conector_teste::PastaDeTrabalho;

struct Coleta {
    std::set<std::string> nomes;
    std::set<std::string> pastas;
    std::string parar;
    fs_file* guardado = nullptr;
};

int coleta(fs_dir*, fs_file* f, void* user) {
    auto* c = static_cast<Coleta*>(user);
    c->nomes.insert(f->name);
    if (f->is_dir) c->pastas.insert(f->name);
    if (c->parar == f->name) {
        c->guardado = f;
        return 1;
    }
    return 0;
}

void escreve(const std::string& caminho, const std::string& texto) { std::ofstream(caminho) << texto; }

// Polls until the predicate holds (a child's work lands when the system schedules it).
template <typename F>
bool ate(F f) {
    for (int i = 0; i < 500; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

}  // namespace teste_fs_processo

using namespace teste_fs_processo;

TEST(PastaArquivos, ListsEntriesWithoutDotsAndStopsWhereTheFunctionSays) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory("vazia");
    fs_dir* vazia = fs_dir_new("vazia");
    ASSERT_NE(vazia, nullptr);
    Coleta nada;
    EXPECT_EQ(fs_dir_iter(vazia, coleta, &nada), 2);
    EXPECT_TRUE(nada.nomes.empty());
    EXPECT_EQ(fs_dir_free(vazia), 0);

    std::filesystem::create_directory("log");
    std::filesystem::create_directory("log/sub");
    escreve("log/list_7_a.json", "{\"a\":1}");
    escreve("log/offbkp1.csv", "x");
    const int antes = vx_mem_count();
    fs_dir* d = fs_dir_new("log");
    Coleta todos;
    EXPECT_EQ(fs_dir_iter(d, coleta, &todos), 5);
    EXPECT_EQ(todos.nomes, (std::set<std::string>{"sub", "list_7_a.json", "offbkp1.csv"}));
    EXPECT_EQ(todos.pastas, (std::set<std::string>{"sub"}));
    fs_dir_free(d);
    EXPECT_EQ(vx_mem_count(), antes);

    // The file whose call stopped the walk is the caller's.
    d = fs_dir_new("log");
    Coleta um;
    um.parar = "list_7_a.json";
    fs_dir_iter(d, coleta, &um);
    fs_dir_free(d);
    ASSERT_NE(um.guardado, nullptr);
    EXPECT_STREQ(um.guardado->path, "log/list_7_a.json");
    EXPECT_EQ(um.guardado->size, 7);
    EXPECT_GT(um.guardado->ctime, 0);
    char* conteudo = nullptr;
    EXPECT_EQ(fs_file_get_content(um.guardado, &conteudo), 7);
    EXPECT_STREQ(conteudo, "{\"a\":1}");
    vx_free(conteudo);
    EXPECT_EQ(fs_file_free(um.guardado), 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(fs_dir_new("nao_existe"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "|FILESYSTEM| Falha ao tentar abrir diretorio: 'nao_existe'.\n");
    EXPECT_EQ(fs_dir_new(nullptr), nullptr);
    EXPECT_EQ(fs_dir_iter(nullptr, coleta, nullptr), -1);
    EXPECT_EQ(fs_dir_free(nullptr), -1);
    fs_file* sem = fs_file_new(".", "sem_arquivo");
    EXPECT_EQ(fs_file_get_content(sem, &conteudo), -1);
    fs_file_free(sem);
}

TEST(PastaArquivos, NameCheckNeedsRoomForPrefixAndSuffix) {
    struct Caso {
        const char* nome;
        const char* prefixo;
        const char* sufixo;
        int esperado;
    } casos[] = {
        {"offbkp1.csv", "offbkp", ".csv", 1},
        {"offbkp1.csv", "offbkp1.csv", ".csv", 0},
        {"offbkp.csv", "offbkp", ".csv", 1},
        {"list_7_a.json", "list_7_", ".json", 1},
        {"list_7_a.txt", "list_7_", ".json", 0},
        {"xlist_7_a.json", "list_7_", ".json", 0},
    };
    for (const Caso& c : casos) {
        fs_file* f = fs_file_new(".", c.nome);
        EXPECT_EQ(fs_file_check(f, c.prefixo, c.sufixo), c.esperado) << c.nome << " " << c.prefixo;
        fs_file_free(f);
    }
}

TEST(PastaArquivos, ProcessWalkFindsThisProcessWithItsParentAndThreads) {
    struct Achado {
        int pid = 0;
        int ppid = 0;
        int threads = 0;
        std::string nome;
        int vistos = 0;
    } a;
    const int n = fs_proc_iter(
        [](const char* nome, int pid, int ppid, int threads, void* u) {
            auto* x = static_cast<Achado*>(u);
            ++x->vistos;
            if (pid != getpid()) return 0;
            x->pid = pid;
            x->ppid = ppid;
            x->threads = threads;
            x->nome = nome;
            return 1;
        },
        &a);
    EXPECT_EQ(a.pid, getpid());
    EXPECT_EQ(a.ppid, getppid());
    EXPECT_GE(a.threads, 1);
    EXPECT_EQ(a.nome, std::string(program_invocation_short_name).substr(0, 15));
    EXPECT_EQ(n, a.vistos);
}

TEST(Processos, QuotedCommandLineAndParameterLookUp) {
    char p0[] = "prog.exe", p1[] = "a b";
    char* args[] = {p0, p1, nullptr};
    char* linha = w32_make_args(args);
    EXPECT_STREQ(linha, "\"prog.exe\" \"a b\" ");
    vx_free(linha);

    char n1[] = "nro", v1[] = "3", n2[] = "modelo", v2[] = "kelmo";
    char* lista[] = {n1, v1, n2, v2, nullptr};
    EXPECT_STREQ(process_get_param(lista, "modelo"), "kelmo");
    EXPECT_STREQ(process_get_param(lista, "porta"), "");
    EXPECT_STREQ(process_get_param(nullptr, "nro"), "");
}

TEST(Processos, SelectionPassesOnlyMatchingEntriesAndNeverStartedKillGivesMinusTwo) {
    conector_teste::RelogioManual relogio(1700000000);
    process_context* c = process_context_new(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    char nro[] = "nro", tres[] = "3", quatro[] = "4", cod[] = "cod", um[] = "1";
    char* s3[] = {nro, tres, cod, um, nullptr};
    char* s4[] = {nro, quatro, nullptr};
    char bin[] = "/bin/true";
    char* args[] = {bin, nullptr};
    process* a = process_add(c, s3, args, nullptr, nullptr);
    process* b = process_add(c, s4, args, "kelmo", nullptr);
    process_add(c, nullptr, args, nullptr, nullptr);
    EXPECT_EQ(a->state, 0);
    EXPECT_STREQ(a->program, "");
    EXPECT_STREQ(b->program, "kelmo");
    EXPECT_EQ(process_kill(a), -2);
    EXPECT_EQ(process_kill(nullptr), -1);

    std::vector<process*> vistos;
    auto junta = [](process* p, param_list, void* u) { static_cast<std::vector<process*>*>(u)->push_back(p); };
    char* sel[] = {nro, tres, nullptr};
    process_select_where_params(c, junta, sel, &vistos);
    EXPECT_EQ(vistos, std::vector<process*>{a});
    vistos.clear();
    process_select_where_params(c, junta, nullptr, &vistos);
    EXPECT_EQ(vistos.size(), 3u);

    char outro[] = "/bin/false";
    char* novos[] = {outro, nullptr};
    EXPECT_EQ(process_update(b, nullptr, novos, nullptr, nullptr), 0);
    EXPECT_STREQ(b->args[0], "/bin/false");
    EXPECT_STREQ(process_get_param(b->select_params, "nro"), "4");
    EXPECT_EQ(process_update(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(process_remove(c, b), 0);
    EXPECT_EQ(vetor_length(c->entries), 2);
    EXPECT_EQ(process_remove(nullptr, a), -1);
    process_remove(c, a);
    process_remove(c, static_cast<process*>(vetor_get_index(c->entries, 0)));
    process_context_free(c);
}

TEST(Processos, StartedChildReadsItsStandardInputAndStopsOnKill) {
    PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio(1700000000);
    int iniciados = 0;
    process_context* c = process_context_new(
        [](process*, void* u) { ++*static_cast<int*>(u); }, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
        &iniciados);
    char dd[] = "/bin/dd", saida[] = "of=saida.txt", quieto[] = "status=none", bloco[] = "bs=512";
    char* args[] = {dd, saida, quieto, bloco, nullptr};
    process* p = process_add(c, nullptr, args, nullptr, nullptr);
    EXPECT_EQ(process_start_all(c), 1);
    EXPECT_EQ(iniciados, 1);
    ASSERT_GT(p->handle, 0);
    EXPECT_EQ(p->state, 2);
    // A second start of a running entry gives its handle and starts nothing.
    EXPECT_EQ(process_start(p), p->handle);
    EXPECT_EQ(process_writeln(p, "suspend 7\n"), 10);
    EXPECT_EQ(process_writeln_all(c, "resume 7\n"), 0);
    EXPECT_TRUE(ate([&] { return conector_teste::leArquivo(pasta.em("saida.txt")) == "suspend 7\nresume 7\n"; }));
    const pid_t pid = p->handle;
    EXPECT_EQ(process_kill(p), 0);
    EXPECT_EQ(p->handle, 0);
    EXPECT_EQ(p->state, 0);
    // Reaped: no such child any more.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(process_writeln(p, "x\n"), -1);
    process_remove(c, p);
    process_context_free(c);
}

TEST(Processos, EndedChildIsStoppedAfterTwoSecondsAndAutoCleanRemovesIt) {
    conector_teste::RelogioManual relogio(1700000000);
    struct Estado {
        int voltas = 0;
    } estado;
    process_context* c = process_context_new(
        nullptr, nullptr,
        [](process_context* ctx) {
            ++static_cast<Estado*>(ctx->user)->voltas;
            return 2;
        },
        nullptr, nullptr, 0, nullptr, &estado);
    char bin[] = "/bin/true", sleep[] = "/bin/sleep", dez[] = "10";
    char* curto[] = {bin, nullptr};
    char* longo[] = {sleep, dez, nullptr};
    process* fim = process_add(c, nullptr, curto, nullptr, nullptr);
    process* vivo = process_add(c, nullptr, longo, nullptr, nullptr);
    process* limpo = process_add(c, nullptr, curto, nullptr, nullptr);
    process_set_auto_clean(limpo);
    process_start_all(c);
    EXPECT_TRUE(ate([&] {
        process_run_once(c);
        return fim->state != 2;
    }));
    EXPECT_TRUE(ate([&] {
        process_run_once(c);
        return vetor_length(c->entries) == 2;
    }));
    EXPECT_EQ(fim->state, 1);
    EXPECT_EQ(vivo->state, 2);
    // The run loop's start-all does not restart an ended entry that still holds its handle.
    process_start_all(c);
    EXPECT_EQ(fim->state, 1);
    for (int i = 0; i < 60; ++i) process_run_once(c);  // 3 s of the manual clock
    EXPECT_EQ(fim->state, 0);
    EXPECT_NE(fim->handle, 0);
    const pid_t antigo = fim->handle;
    EXPECT_GT(process_start(fim), 0);
    EXPECT_NE(fim->handle, antigo);
    EXPECT_GT(estado.voltas, 60);
    EXPECT_EQ(process_restart_all(c), 0);
    EXPECT_EQ(vivo->state, 2);
    process_kill_all(c);
    process_remove(c, fim);
    process_remove(c, vivo);
    process_context_free(c);
    EXPECT_EQ(process_start_all(nullptr), -1);
}
