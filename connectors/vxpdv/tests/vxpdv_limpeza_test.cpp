// Old-file cleanup by prefix, suffix and age, ages measured against the runtime's clock.
#include "vxpdv.h"

#include "conector_teste.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vxpdv_limpeza_teste {

using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

// The creation time as the folder walk reports it.
time_t criadoEm(const std::string& pasta, const std::string& nome) {
    fs_file* f = fs_file_new(pasta.c_str(), nome.c_str());
    const time_t t = f->ctime;
    fs_file_free(f);
    return t;
}

void cria(const std::string& caminho) { std::ofstream(caminho) << "x"; }

struct Removido {
    std::vector<std::string> nomes;
};

void anota(const char* pasta, const char* nome, void* user) {
    static_cast<Removido*>(user)->nomes.push_back(std::string(pasta) + "|" + nome);
}

std::string logDe(const PastaDeTrabalho& p) {
    std::string r;
    for (const auto& f : std::filesystem::directory_iterator(p.em("log"))) r += conector_teste::leArquivo(f.path());
    return r;
}

TEST(VxpdvLimpeza, AFileGoesOnceItIsOldEnoughAndItsNameMatches) {
    constexpr time_t dia = 86400;
    struct Caso {
        const char* nome;
        const char* prefixo;
        const char* sufixo;
        int idadeMinima;
        time_t idade;
        int removidos;
    };
    const Caso casos[] = {
        {"monitor_20240101.log", "monitor_", ".log", 30, 31 * dia, 1},
        {"monitor_20240101.log", "monitor_", ".log", 30, 29 * dia + 23 * 3600, 0},
        {"monitor_20240101.log", "monitor_", ".log", 30, 30 * dia, 1},
        {"monitor_20240101.log", "monitor_", ".log", 0, 0, 1},
        {"monitor_20240101.log", "monitor_", "", 30, 31 * dia, 1},
        {"monitor_20240101.log", "", ".log", 30, 31 * dia, 1},
        {"monitor_20240101.txt", "monitor_", ".log", 30, 31 * dia, 0},
        {"outro_20240101.log", "monitor_", ".log", 30, 31 * dia, 0},
        {"og", "", ".log", 0, 0, 0},
        {"a", "a", "a", 0, 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " idade " + std::to_string(c.idade) + " minimo " +
                     std::to_string(c.idadeMinima));
        PastaDeTrabalho p;
        std::filesystem::create_directory(p.em("velhos"));
        cria(p.em("velhos/") + c.nome);
        RelogioManual relogio(criadoEm(p.em("velhos"), c.nome) + c.idade);
        Removido r;
        EXPECT_EQ(execute_delete(p.em("velhos").c_str(), c.prefixo, c.sufixo, c.idadeMinima, 0, anota, &r), c.removidos);
        EXPECT_EQ(std::filesystem::exists(p.em("velhos/") + c.nome), c.removidos == 0);
        if (c.removidos)
            EXPECT_EQ(r.nomes, (std::vector<std::string>{p.em("velhos") + "|" + c.nome}));
        else
            EXPECT_TRUE(r.nomes.empty());
    }
}

TEST(VxpdvLimpeza, RecursiveRunCountsTheSubFoldersDeletions) {
    for (int recursivo : {1, 0}) {
        SCOPED_TRACE(recursivo);
        PastaDeTrabalho p;
        std::filesystem::create_directories(p.em("velhos/sub"));
        for (const char* n : {"velhos/monitor_1.log", "velhos/monitor_2.log", "velhos/sub/monitor_3.log",
                              "velhos/sub/monitor_4.log", "velhos/sub/monitor_5.log", "velhos/fica.txt",
                              "velhos/sub/fica.txt"})
            cria(p.em(n));
        RelogioManual relogio(std::time(nullptr) + 40 * 86400);
        Removido r;
        EXPECT_EQ(execute_delete(p.em("velhos").c_str(), "monitor_", ".log", 30, recursivo, anota, &r),
                  recursivo ? 5 : 2);
        EXPECT_EQ(r.nomes.size(), recursivo ? 5u : 2u);
        EXPECT_TRUE(std::filesystem::exists(p.em("velhos/fica.txt")));
        EXPECT_TRUE(std::filesystem::exists(p.em("velhos/sub/fica.txt")));
        EXPECT_EQ(std::filesystem::exists(p.em("velhos/sub/monitor_3.log")), recursivo == 0);
        EXPECT_TRUE(std::filesystem::is_directory(p.em("velhos/sub")));
    }
}

TEST(VxpdvLimpeza, ARecursiveRunDoesNotFollowLinks) {
    PastaDeTrabalho p;
    std::filesystem::create_directories(p.em("velhos/sub"));
    std::filesystem::create_directories(p.em("fora"));
    for (const char* n : {"velhos/monitor_1.log", "velhos/sub/monitor_2.log", "fora/monitor_3.log"}) cria(p.em(n));
    // One link back up the tree, one out of it.
    std::filesystem::create_directory_symlink("..", p.em("velhos/sub/acima"));
    std::filesystem::create_directory_symlink(p.em("fora"), p.em("velhos/outra"));
    RelogioManual relogio(std::time(nullptr) + 40 * 86400);
    EXPECT_EQ(execute_delete(p.em("velhos").c_str(), "monitor_", ".log", 30, 1, nullptr, nullptr), 2);
    EXPECT_TRUE(std::filesystem::exists(p.em("fora/monitor_3.log")));
}

TEST(VxpdvLimpeza, AMatchingFolderCannotBeDeletedAndIsLogged) {
    PastaDeTrabalho p;
    std::filesystem::create_directories(p.em("log"));
    std::filesystem::create_directories(p.em("velhos/monitor_dir.log"));
    cria(p.em("velhos/monitor_1.log"));
    EXPECT_EQ(execute_delete(p.em("velhos").c_str(), "monitor_", ".log", 0, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_directory(p.em("velhos/monitor_dir.log")));
    EXPECT_NE(logDe(p).find("|DELETE| Falha ao tentar remover '" + p.em("velhos/monitor_dir.log") + "'\n"),
              std::string::npos)
        << logDe(p);
}

TEST(VxpdvLimpeza, EmptyAffixesAndAMissingFolderAreRefused) {
    PastaDeTrabalho p;
    std::filesystem::create_directory(p.em("velhos"));
    cria(p.em("velhos/monitor_1.log"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(execute_delete(p.em("velhos").c_str(), "", "", 0, 1, nullptr, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "|DELETE| E necessario definir o prefixo e/ou sufixo.\n");
    EXPECT_TRUE(std::filesystem::exists(p.em("velhos/monitor_1.log")));

    const std::string falta = p.em("nao_ha");
    testing::internal::CaptureStderr();
    EXPECT_EQ(execute_delete(falta.c_str(), "monitor_", "", 0, 0, nullptr, nullptr), -2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("|DELETE| Diretorio nao encontrado: '" + falta + "'.\n"),
              std::string::npos);
}

TEST(VxpdvLimpeza, NewestAndOldestMatchingFiles) {
    PastaDeTrabalho p;
    const std::string pasta = p.em("velhos");
    std::filesystem::create_directories(pasta + "/monitor_sub.log");
    cria(pasta + "/monitor_1.log");
    const time_t antigo = criadoEm(pasta, "monitor_1.log");
    // The next file is born in a later second.
    while (std::time(nullptr) <= antigo) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cria(pasta + "/monitor_2.log");
    cria(pasta + "/outro.txt");
    const time_t novo = criadoEm(pasta, "monitor_2.log");
    ASSERT_GT(novo, antigo);

    RelogioManual relogio(novo + 1000);
    time_t maisNovo = -1, maisVelho = -1;
    EXPECT_EQ(delete_get_new_old(pasta.c_str(), "monitor_", ".log", &maisNovo, &maisVelho), 0);
    EXPECT_EQ(maisNovo, novo);
    EXPECT_EQ(maisVelho, antigo);
    // Nothing matches: 0 and now.
    EXPECT_EQ(delete_get_new_old(pasta.c_str(), "nada_", "", &maisNovo, &maisVelho), 0);
    EXPECT_EQ(maisNovo, 0);
    EXPECT_EQ(maisVelho, novo + 1000);
    // Empty affixes count every file.
    EXPECT_EQ(delete_get_new_old(pasta.c_str(), "", "", &maisNovo, &maisVelho), 0);
    EXPECT_EQ(maisNovo, criadoEm(pasta, "outro.txt"));
    EXPECT_EQ(maisVelho, antigo);

    const std::string falta = p.em("nao_ha");
    testing::internal::CaptureStderr();
    EXPECT_EQ(delete_get_new_old(falta.c_str(), "", "", &maisNovo, &maisVelho), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("|DELETE| Diretorio nao encontrado: '" + falta + "'.\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(pasta + "/monitor_1.log"));
}

}  // namespace vxpdv_limpeza_teste
