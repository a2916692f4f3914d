// The built tarvos as its users run it: help, options and what it says on standard error.
#include "conector_teste.h"
#include "tarvos_compilacao.h"
#include "tarvos_host.h"
#include "vx_log.h"

#include <chrono>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvos_programa_teste {

struct Saida {
    int codigo = -1;
    std::string erros;
};

// Starts tarvos in the working folder with `args` and `entrada` as its standard input;
// `enquanto` runs while it lives (with its pid and its standard-error file) and may stop it.
// The user the next tarvos runs as (the test's own when none): a host run for another user.
std::optional<std::pair<uid_t, gid_t>> usuarioDoTarvos;
// The program the next tarvos runs: the built one, or a copy that user can reach.
std::string programaDoTarvos = TARVOS_PROGRAMA;
// The limit of open files (soft and hard) the next tarvos runs with; 0: the test's own.
rlim_t arquivosDoTarvos = 0;

template <typename Enquanto>
Saida rodaTarvos(std::vector<std::string> args, const std::string& entrada, Enquanto enquanto) {
    const std::string programa = programaDoTarvos;
    args.insert(args.begin(), programa);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ofstream("tarvos.in", std::ios::binary) << entrada;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("tarvos.in", "r", stdin) || !freopen("tarvos.err", "w", stderr)) _exit(127);
        if (usuarioDoTarvos && (setgroups(0, nullptr) != 0 || setgid(usuarioDoTarvos->second) != 0 ||
                                setuid(usuarioDoTarvos->first) != 0))
            _exit(126);
        const rlimit arquivos{arquivosDoTarvos, arquivosDoTarvos};
        if (arquivosDoTarvos > 0 && setrlimit(RLIMIT_NOFILE, &arquivos) != 0) _exit(126);
        execv(programa.c_str(), argv.data());
        _exit(127);
    }
    enquanto(pid);
    Saida s;
    int status = 0;
    waitpid(pid, &status, 0);
    s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s.erros = conector_teste::leArquivo("tarvos.err");
    return s;
}

Saida rodaTarvos(std::vector<std::string> args, const std::string& entrada = "") {
    return rodaTarvos(std::move(args), entrada, [](pid_t) {});
}

// A run that must end without serving: `atendeu` tells whether it began serving instead
// (then it is stopped), watched for five seconds at most.
Saida rodaTarvosSemAtender(std::vector<std::string> args, bool& atendeu) {
    atendeu = false;
    return rodaTarvos(std::move(args), "", [&](pid_t pid) {
        siginfo_t info{};
        for (int i = 0; i < 100; ++i) {
            info.si_pid = 0;
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return;
            if (conector_teste::leArquivo("tarvos.err").find("tarvos atendendo") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        atendeu = true;
        kill(pid, SIGTERM);
    });
}

// The port a tarvos started in the working folder says it serves on; 0 when it says nothing
// within ten seconds.
// A free port for the host to serve on (it takes none but 1 to 65535).
std::string portaDoTeste() { return conector_teste::portaLivre(); }

int portaAtendida() {
    for (int i = 0; i < 200; ++i) {
        const std::string erros = conector_teste::leArquivo("tarvos.err");
        const size_t p = erros.find("tarvos atendendo em 127.0.0.1:");
        if (p != std::string::npos) return std::atoi(erros.c_str() + p + 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// The status line of a request for a missing page with that login (404 when it gets in).
std::string statusComLogin(int porta, const std::string& usuario, const std::string& senha) {
    const std::string texto = usuario + ":" + senha;
    std::vector<unsigned char> codigo(4 * ((texto.size() + 2) / 3) + 1);
    EVP_EncodeBlock(codigo.data(), reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    const std::string r = conector_teste::pede(
        porta, "GET /nada.html HTTP/1.1\r\nAuthorization: Basic " + std::string(reinterpret_cast<char*>(codigo.data())) +
                   "\r\n\r\n");
    return r.substr(0, r.find("\r\n"));
}

// A copy of the built tarvos in a fresh folder anyone may enter, removed with the object: the
// build tree may lie where only its owner gets in (a home, a 0700 temporary folder), and another
// user could not run the program there. The program loads no library of the build tree and reads
// nothing beside itself unless a module is configured, so the program alone is copied.
class ProgramaAlcancavel {
public:
    ProgramaAlcancavel() {
        char modelo[] = "/tmp/tarvos-programa.XXXXXX";
        if (!mkdtemp(modelo)) {
            falha_ = std::string("mkdtemp em /tmp: ") + std::strerror(errno);
            return;
        }
        pasta_ = modelo;
        std::error_code ec;
        const std::filesystem::path copia = pasta_ / "tarvos";
        if (chmod(pasta_.c_str(), 0755) != 0)
            falha_ = "chmod 0755 de " + pasta_.string() + ": " + std::strerror(errno);
        else if (!std::filesystem::copy_file(TARVOS_PROGRAMA, copia, ec))
            falha_ = std::string("copia de ") + TARVOS_PROGRAMA + ": " + ec.message();
        else if (chmod(copia.c_str(), 0755) != 0)
            falha_ = "chmod 0755 de " + copia.string() + ": " + std::strerror(errno);
        else
            caminho_ = copia.string();
    }
    ~ProgramaAlcancavel() {
        std::error_code ec;
        if (!pasta_.empty()) std::filesystem::remove_all(pasta_, ec);
    }
    ProgramaAlcancavel(const ProgramaAlcancavel&) = delete;
    ProgramaAlcancavel& operator=(const ProgramaAlcancavel&) = delete;
    // Empty when the copy could not be made; `falha` then says why.
    const std::string& caminho() const { return caminho_; }
    const std::string& falha() const { return falha_; }

private:
    std::filesystem::path pasta_;
    std::string caminho_;
    std::string falha_;
};

// While it lives, the tarvos of the test runs as `nobody`, owner of the working folder, from a
// copy of the program that user can reach. `possivel` is false without root or the user; with
// them, `pronto` is false only when the run could not be prepared, and `falha` says why.
class ComoNobody {
public:
    explicit ComoNobody(const conector_teste::PastaDeTrabalho& pasta) {
        const passwd* p = getpwnam("nobody");
        if (!p || getuid() != 0) return;
        possivel_ = true;
        uid_ = p->pw_uid;
        gid_ = p->pw_gid;
        if (!programa_.emplace().caminho().empty()) {
            if (chown(pasta.caminho().c_str(), uid_, gid_) != 0) {
                falha_ = "chown da pasta de trabalho: " + std::string(std::strerror(errno));
                return;
            }
            usuarioDoTarvos = std::make_pair(uid_, gid_);
            programaDoTarvos = programa_->caminho();
        } else {
            falha_ = "o programa nao pode ser posto ao alcance de nobody: " + programa_->falha();
        }
    }
    ~ComoNobody() {
        usuarioDoTarvos.reset();
        programaDoTarvos = TARVOS_PROGRAMA;
    }
    ComoNobody(const ComoNobody&) = delete;
    ComoNobody& operator=(const ComoNobody&) = delete;
    bool possivel() const { return possivel_; }
    bool pronto() const { return usuarioDoTarvos.has_value(); }
    const std::string& falha() const { return falha_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

private:
    bool possivel_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::optional<ProgramaAlcancavel> programa_;
    std::string falha_;
};

// A file of the test with its owner and mode.
void gravaComDono(const std::string& caminho, const std::string& texto, uid_t uid, gid_t gid, mode_t modo) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
    ASSERT_EQ(chown(caminho.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(caminho.c_str(), modo), 0);
}

// Everything the day's logs of the working folder hold.
std::string logs() {
    std::string r;
    if (std::filesystem::exists("log"))
        for (const auto& e : std::filesystem::directory_iterator("log")) r += conector_teste::leArquivo(e.path());
    return r;
}

// A hash of the password, light enough for a test.
std::string hashDe(const char* senha) {
    char* h = tarvos_password_hash(senha, 1000);
    std::string r = h;
    vx_free(h);
    return r;
}

}  // namespace tarvos_programa_teste

using namespace tarvos_programa_teste;

TEST(ProgramaTarvos, HelpEndsWellWithTheBuildDayAndOneLetterPerOption) {
    conector_teste::PastaDeTrabalho pasta;
    const Saida ajuda = rodaTarvos({"-h"});
    EXPECT_EQ(ajuda.codigo, 0);
    const std::string dia = TARVOS_BUILD_DAY;
    const std::string data = dia.substr(6, 2) + "/" + dia.substr(4, 2) + "/" + dia.substr(0, 4) + " 00:00:00";
    EXPECT_EQ(ajuda.erros.rfind("tarvos - Servidor de modulos web.\nVersao 1.0.0 (rev. 0) de " + data + "\n", 0), 0u)
        << ajuda.erros;
    // Each option its own letter: WEBHOST keeps -x, PASSHASH has -k.
    std::set<std::string> letras;
    std::istringstream linhas(ajuda.erros);
    for (std::string linha; std::getline(linhas, linha);) {
        const size_t p = linha.find(") -");
        if (p == std::string::npos) continue;
        EXPECT_TRUE(letras.insert(linha.substr(p + 2, 2)).second) << linha;
    }
    EXPECT_NE(ajuda.erros.find("-x, --WEBHOST"), std::string::npos);
    EXPECT_NE(ajuda.erros.find("-k, --PASSHASH"), std::string::npos);
    EXPECT_EQ(rodaTarvos({"solto"}).codigo, 1);  // an argument that is no option
}

TEST(ProgramaTarvos, SetpassKeepsTheUserAndTheHashAndLeavesTheRestOfTheIni) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("conf");
    std::ofstream("conf/tarvos.ini", std::ios::binary) << "# nota\nWEBPORT=8081\nUSER=velho\n";
    chmod("conf/tarvos.ini", 0640);
    // The other options of the command line are for that run only; short letters reach theirs.
    const Saida s = rodaTarvos({"-u", "admin", "-p", "9999", "-m", "2", "-x", "10.1.2.3", "-k", "velho", "-s"},
                               "segredo\n");
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::string ini = conector_teste::leArquivo("conf/tarvos.ini");
    const std::string inicio = "# nota\nWEBPORT=8081\nUSER=admin\nPASSHASH=pbkdf2-sha256$200000$";
    EXPECT_EQ(ini.rfind(inicio, 0), 0u) << ini;
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 4) << ini;
    EXPECT_EQ(ini.back(), '\n');
    struct stat st {};
    ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640);  // the file's own
    // A user that would split the ini's line is refused, and so is a password no login can
    // match whole.
    EXPECT_EQ(rodaTarvos({"-u", "ana\nMAXCONN=1", "-s"}, "segredo\n").codigo, 1);
    EXPECT_EQ(conector_teste::leArquivo("conf/tarvos.ini"), ini);
    const Saida nulo = rodaTarvos({"-u", "admin", "-s"}, std::string("segredo\0junk\n", 13));
    EXPECT_EQ(nulo.codigo, 1);
    EXPECT_EQ(nulo.erros, "Senha com caractere nulo.\n");
    EXPECT_EQ(conector_teste::leArquivo("conf/tarvos.ini"), ini);
    // An ini others could read does not keep the hash readable to them.
    chmod("conf/tarvos.ini", 0644);
    EXPECT_EQ(rodaTarvos({"-u", "admin", "-s"}, "segredo\n").codigo, 0);
    ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640);
    // A file it makes is for its owner alone.
    std::filesystem::remove("conf/tarvos.ini");
    EXPECT_EQ(rodaTarvos({"-u", "admin", "-s"}, "segredo\n").codigo, 0);
    ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST(ProgramaTarvos, ARunningHostTakesANewPasswordAtOnce) {
    conector_teste::PastaDeTrabalho pasta;
    ASSERT_EQ(rodaTarvos({"-u", "admin", "--setpass"}, "segredo\n").codigo, 0);
    std::vector<std::string> status;
    const Saida s = rodaTarvos({"-p", portaDoTeste()}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) {
            status.push_back(statusComLogin(porta, "admin", "segredo"));
            // Another process sets a new password while the host runs.
            status.push_back(std::to_string(rodaTarvos({"-u", "admin", "--setpass"}, "nova\n").codigo));
            status.push_back(statusComLogin(porta, "admin", "segredo"));
            status.push_back(statusComLogin(porta, "admin", "nova"));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::vector<std::string> esperado = {"HTTP/1.1 404 Not Found", "0", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found"};
    EXPECT_EQ(status, esperado) << s.erros;
}

TEST(ProgramaTarvos, AModuleThatCannotStartIsSaidOnTheConsole) {
    conector_teste::PastaDeTrabalho pasta;  // no conf/acesso.ini, no conf/vxpdv.ini
    bool atendendo = false;
    const Saida s = rodaTarvos({"-p", portaDoTeste()}, "", [&](pid_t pid) {
        for (int i = 0; i < 200 && !atendendo; ++i) {
            atendendo = conector_teste::leArquivo("tarvos.err").find("tarvos atendendo em") != std::string::npos;
            if (!atendendo) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_TRUE(atendendo) << s.erros;
    EXPECT_EQ(s.codigo, 0);
    EXPECT_NE(s.erros.find("Falha ao iniciar o modulo 'acesso'.\n"), std::string::npos) << s.erros;
    EXPECT_NE(s.erros.find("Falha ao iniciar o modulo 'vxpdv'.\n"), std::string::npos) << s.erros;
}

TEST(ProgramaTarvos, WhatTheCommandLineGivesStaysWhenTheIniChanges) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("conf");
    std::ofstream("conf/tarvos.ini", std::ios::binary) << "USER=admin\nPASSHASH=" + hashDe("velha") + "\n";
    std::vector<std::string> status;
    const Saida s = rodaTarvos({"-p", portaDoTeste(), "-k", hashDe("dada")}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) {
            status.push_back(statusComLogin(porta, "admin", "dada"));
            status.push_back(statusComLogin(porta, "admin", "velha"));
            // A comment appended: the hash given stays, the ini's does not come back.
            std::ofstream("conf/tarvos.ini", std::ios::binary | std::ios::app) << "# nota\n";
            status.push_back(statusComLogin(porta, "admin", "dada"));
            status.push_back(statusComLogin(porta, "admin", "velha"));
            // The user, which the command line did not give, follows the ini.
            std::ofstream("conf/tarvos.ini.novo", std::ios::binary) << "USER=maria\nPASSHASH=" + hashDe("velha") + "\n";
            std::filesystem::rename("conf/tarvos.ini.novo", "conf/tarvos.ini");
            status.push_back(statusComLogin(porta, "maria", "dada"));
            status.push_back(statusComLogin(porta, "admin", "dada"));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::vector<std::string> esperado = {"HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized"};
    EXPECT_EQ(status, esperado) << s.erros;
}

TEST(ProgramaTarvos, SetpassKeepsTheIniOwnerAndModeOrRefusesSayingWhy) {
    conector_teste::PastaDeTrabalho pasta;
    const passwd* nobody = getpwnam("nobody");
    if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
    std::filesystem::create_directory("conf");
    // Root sets the password of a host that runs as nobody: the file stays nobody's, with its mode.
    gravaComDono("conf/tarvos.ini", "# nota\nUSER=velho\n", nobody->pw_uid, nobody->pw_gid, 0640);
    const Saida s = rodaTarvos({"-u", "admin", "--setpass"}, "segredo\n");
    EXPECT_EQ(s.codigo, 0) << s.erros;
    struct stat st {};
    ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(conector_teste::leArquivo("conf/tarvos.ini").rfind("# nota\nUSER=admin\nPASSHASH=pbkdf2-sha256$", 0), 0u);

    // Run by a user who can neither keep the owner nor read the file: refused, saying why.
    ComoNobody comoNobody(pasta);
    ASSERT_TRUE(comoNobody.pronto()) << comoNobody.falha();
    ASSERT_EQ(chown("conf", nobody->pw_uid, nobody->pw_gid), 0);
    struct Caso {
        const char* nome;
        mode_t modo;
        std::string erro;
    };
    const std::vector<Caso> casos = {
        {"another owner", 0644,
         "O arquivo 'conf/tarvos.ini' e de root:root e este usuario nao pode manter esse dono: rode --setpass como "
         "root; nada foi gravado.\n"},
        {"unreadable", 0600, "Nao foi possivel ler 'conf/tarvos.ini' (Permission denied): nada foi gravado.\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravaComDono("conf/tarvos.ini", "# nota\nUSER=velho\n", 0, 0, c.modo);
        const Saida r = rodaTarvos({"-u", "admin", "--setpass"}, "segredo\n");
        EXPECT_EQ(r.codigo, 1);
        EXPECT_EQ(r.erros, c.erro);
        ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, c.modo);
        EXPECT_EQ(conector_teste::leArquivo("conf/tarvos.ini"), "# nota\nUSER=velho\n");
        EXPECT_FALSE(std::filesystem::exists("conf/tarvos.ini.novo"));
    }
}

TEST(ProgramaTarvos, ARunningHostThatCannotReadItsChangedIniSaysSoAndKeepsItsLogin) {
    conector_teste::PastaDeTrabalho pasta;
    ComoNobody comoNobody(pasta);
    if (!comoNobody.possivel()) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_TRUE(comoNobody.pronto()) << comoNobody.falha();
    std::filesystem::create_directory("conf");
    std::filesystem::create_directory("log");
    ASSERT_EQ(chown("conf", comoNobody.uid(), comoNobody.gid()), 0);
    ASSERT_EQ(chown("log", comoNobody.uid(), comoNobody.gid()), 0);
    gravaComDono("conf/tarvos.ini", "USER=admin\nPASSHASH=" + hashDe("velha") + "\n", comoNobody.uid(),
                 comoNobody.gid(), 0600);
    std::vector<std::string> status;
    std::string logDaFalha;
    const Saida s = rodaTarvos({"-p", portaDoTeste()}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) {
            status.push_back(statusComLogin(porta, "admin", "velha"));
            // A new password written as root, in a file the host's user cannot read.
            gravaComDono("conf/tarvos.ini.novo", "USER=admin\nPASSHASH=" + hashDe("nova") + "\n", 0, 0, 0600);
            std::filesystem::rename("conf/tarvos.ini.novo", "conf/tarvos.ini");
            status.push_back(statusComLogin(porta, "admin", "velha"));
            status.push_back(statusComLogin(porta, "admin", "nova"));
            logDaFalha = logs();
            // Given to the host's user, it is read at once.
            EXPECT_EQ(chown("conf/tarvos.ini", comoNobody.uid(), comoNobody.gid()), 0);
            status.push_back(statusComLogin(porta, "admin", "velha"));
            status.push_back(statusComLogin(porta, "admin", "nova"));
            // A folder in the file's place cannot be read either.
            std::filesystem::remove("conf/tarvos.ini");
            std::filesystem::create_directory("conf/tarvos.ini");
            status.push_back(statusComLogin(porta, "admin", "nova"));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::vector<std::string> esperado = {"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found",
                                               "HTTP/1.1 401 Unauthorized", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found"};
    EXPECT_EQ(status, esperado) << s.erros;
    const std::string negado = "Nao foi possivel ler 'conf/tarvos.ini' (Permission denied): o login segue o anterior.\n";
    EXPECT_NE(logDaFalha.find(negado), std::string::npos) << logDaFalha;
    EXPECT_NE(s.erros.find(negado), std::string::npos) << s.erros;
    EXPECT_NE(logs().find("Nao foi possivel ler 'conf/tarvos.ini' (Is a directory): o login segue o anterior.\n"),
              std::string::npos);
}

TEST(ProgramaTarvos, AStartThatCannotReadItsIniSaysSoAndEnds) {
    conector_teste::PastaDeTrabalho pasta;
    const passwd* nobody = getpwnam("nobody");
    if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
    std::filesystem::create_directory("conf");
    std::filesystem::create_directory("log");
    ASSERT_EQ(chown("log", nobody->pw_uid, nobody->pw_gid), 0);
    struct Caso {
        const char* nome;
        bool comoNobody;
        std::string motivo;
    };
    const std::vector<Caso> casos = {{"a folder in its place", false, "Is a directory"},
                                     {"another user's file", true, "Permission denied"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all("conf/tarvos.ini");
        if (c.comoNobody)
            gravaComDono("conf/tarvos.ini", "WEBPORT=0\nUSER=admin\n", 0, 0, 0600);
        else
            std::filesystem::create_directory("conf/tarvos.ini");
        std::optional<ComoNobody> como;
        if (c.comoNobody) {
            como.emplace(pasta);
            ASSERT_TRUE(como->pronto()) << como->falha();
        }
        bool atendeu = false;
        const Saida s = rodaTarvosSemAtender({"-p", portaDoTeste()}, atendeu);
        EXPECT_FALSE(atendeu) << s.erros;
        EXPECT_EQ(s.codigo, 3);
        EXPECT_EQ(s.erros, "Nao foi possivel ler 'conf/tarvos.ini' (" + c.motivo + "): o servidor nao foi iniciado.\n");
    }
}

TEST(ProgramaTarvos, TheSampleIniListsEveryOptionThatTakesAValue) {
    const std::string exemplo = conector_teste::leArquivo(TARVOS_INI_EXEMPLO);
    ASSERT_FALSE(exemplo.empty());
    int listadas = 0;
    for (const vx_getopt_entry* o = tarvos_host_options; o->name; ++o) {
        if (o->type == 0) continue;  // switches count only on the command line
        ++listadas;
        const std::string linha = std::string(o->name) + "=";
        EXPECT_TRUE(exemplo.rfind(linha, 0) == 0 || exemplo.find("\n" + linha) != std::string::npos) << o->name;
    }
    EXPECT_GT(listadas, 0);
}

// A mistyped option is never passed over: the host does not start on what was not meant, says
// the usage and names the word. Values go in the next word: "--NAME=value" names no option.
TEST(ProgramaTarvos, AnOptionItDoesNotKnowOrWithoutItsValueIsRefusedWithTheUsage) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("conf");
    // The ini opens the host to the network; the command line meant to close it.
    std::ofstream("conf/tarvos.ini", std::ios::binary) << "WEBHOST=0.0.0.0\n";
    struct Caso {
        std::vector<std::string> args;
        std::string ultimaLinha;
    };
    const std::vector<Caso> casos = {
        {{"-p", portaDoTeste(), "--WEBHOST=127.0.0.1"},
         "tarvos: opcao desconhecida: '--WEBHOST=127.0.0.1' (o valor vem na palavra seguinte: --WEBHOST 127.0.0.1).\n"},
        {{"--MAXCONNADDR=4", "-p", portaDoTeste()},
         "tarvos: opcao desconhecida: '--MAXCONNADDR=4' (o valor vem na palavra seguinte: --MAXCONNADDR 4).\n"},
        {{"--WEBHOST=", "-p", portaDoTeste()}, "tarvos: opcao desconhecida: '--WEBHOST=' (o valor vem na palavra seguinte: --WEBHOST ).\n"},
        {{"-p", portaDoTeste(), "--zzz"}, "tarvos: opcao desconhecida: '--zzz'.\n"},
        {{"--zzz=1", "-p", portaDoTeste()}, "tarvos: opcao desconhecida: '--zzz=1'.\n"},
        {{"--webhost", "127.0.0.1", "-p", portaDoTeste()}, "tarvos: opcao desconhecida: '--webhost'.\n"},
        {{"-p", portaDoTeste(), "-q"}, "tarvos: opcao desconhecida: '-q'.\n"},
        {{"-p", portaDoTeste(), "-x"}, "tarvos: opcao sem valor: '-x'.\n"},
        {{"-p", portaDoTeste(), "--WEBHOST"}, "tarvos: opcao sem valor: '--WEBHOST'.\n"},
        {{"-xp", "127.0.0.1"}, "tarvos: opcao sem valor: '-xp'.\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        bool atendeu = false;
        const Saida s = rodaTarvosSemAtender(c.args, atendeu);
        EXPECT_FALSE(atendeu) << s.erros;
        EXPECT_EQ(s.codigo, 1) << s.erros;
        EXPECT_EQ(s.erros.rfind("tarvos - Servidor de modulos web.\n", 0), 0u) << s.erros;
        EXPECT_NE(s.erros.find("-x, --WEBHOST"), std::string::npos) << s.erros;
        ASSERT_GE(s.erros.size(), c.ultimaLinha.size());
        EXPECT_EQ(s.erros.substr(s.erros.size() - c.ultimaLinha.size()), c.ultimaLinha);
    }
    // Given as the options define it, the address is the command line's.
    std::string atendendo;
    rodaTarvos({"--WEBHOST", "127.0.0.1", "--MAXCONNADDR", "4", "-p", portaDoTeste()}, "", [&](pid_t pid) {
        if (portaAtendida()) atendendo = conector_teste::leArquivo("tarvos.err");
        kill(pid, SIGTERM);
    });
    EXPECT_NE(atendendo.find("tarvos atendendo em 127.0.0.1:"), std::string::npos) << atendendo;
}

TEST(ProgramaTarvos, APortOutside1To65535IsRefusedSayingSo) {
    conector_teste::PastaDeTrabalho pasta;
    for (const char* porta : {"0", "99999", "65536", "4294967376"}) {
        SCOPED_TRACE(porta);
        bool atendeu = false;
        const Saida s = rodaTarvosSemAtender({"-p", porta}, atendeu);
        EXPECT_FALSE(atendeu) << s.erros;
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.erros, std::string("tarvos: porta invalida: '") + porta + "' (de 1 a 65535).\n");
    }
    // One that is no number at all is named too, after the usage.
    for (const char* porta : {"8080x", "-1", "x"}) {
        SCOPED_TRACE(porta);
        bool atendeu = false;
        const Saida s = rodaTarvosSemAtender({"-p", porta}, atendeu);
        EXPECT_FALSE(atendeu) << s.erros;
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.erros.rfind("tarvos - Servidor de modulos web.\n", 0), 0u) << s.erros;
        const std::string ultima = std::string("tarvos: porta invalida: '") + porta + "' (de 1 a 65535).\n";
        ASSERT_GE(s.erros.size(), ultima.size());
        EXPECT_EQ(s.erros.substr(s.erros.size() - ultima.size()), ultima);
    }
    // Another number option given no number is named with its option.
    bool atendeu = false;
    const Saida s = rodaTarvosSemAtender({"-p", portaDoTeste(), "--MAXCONN", "muitas"}, atendeu);
    EXPECT_FALSE(atendeu) << s.erros;
    EXPECT_EQ(s.codigo, 1);
    const std::string ultima = "tarvos: numero invalido: '--MAXCONN muitas'.\n";
    ASSERT_GE(s.erros.size(), ultima.size());
    EXPECT_EQ(s.erros.substr(s.erros.size() - ultima.size()), ultima);
}

// MAXCONN is bounded by the descriptors the host may open: beyond them it serves what they
// allow, and says so; a host allowed few files serves too.
TEST(ProgramaTarvos, AMaxconnBeyondWhatTheDescriptorsAllowIsBoundedSayingSo) {
    conector_teste::PastaDeTrabalho pasta;
    struct Caso {
        const char* maxconn;
        rlim_t arquivos;  // 0: the test's own limit
    };
    for (const Caso caso : {Caso{"99999999", 0}, Caso{"99999999999999999999", 0}, Caso{"64", 100}}) {
        const char* maxconn = caso.maxconn;
        SCOPED_TRACE(std::string(maxconn) + ", " + std::to_string(caso.arquivos) + " files");
        std::filesystem::remove("tarvos.err");  // the run before said where it served
        std::string erros, status;
        arquivosDoTarvos = caso.arquivos;
        rodaTarvos({"-p", portaDoTeste(), "-m", maxconn}, "", [&](pid_t pid) {
            if (const int porta = portaAtendida()) {
                status = statusComLogin(porta, "admin", "x");
                erros = conector_teste::leArquivo("tarvos.err");
            }
            kill(pid, SIGTERM);
        });
        arquivosDoTarvos = 0;
        EXPECT_EQ(status, "HTTP/1.1 401 Unauthorized");
        const size_t p = erros.find(std::string("tarvos: MAXCONN ") + maxconn + " acima do que os descritores permitem: ");
        ASSERT_NE(p, std::string::npos) << erros;
        // "... atende ate N pedidos ao mesmo tempo (limite de M arquivos abertos)."
        long long ate = 0, limite = 0;
        ASSERT_EQ(std::sscanf(erros.c_str() + erros.find("atende ate ", p), "atende ate %lld pedidos ao mesmo tempo (limite de %lld",
                              &ate, &limite),
                  2)
            << erros;
        EXPECT_GT(ate, 0);
        EXPECT_LT(ate, limite);
    }
}

// The password is the first line without its end, whatever the file's; the host takes it typed.
TEST(ProgramaTarvos, SetpassTakesTheLineWithoutItsEndWhateverTheFiles) {
    conector_teste::PastaDeTrabalho pasta;
    struct Caso {
        const char* nome;
        std::string entrada;
    };
    const std::vector<Caso> casos = {{"LF", "P\n"},        {"CR LF", "P\r\n"},        {"CR", "P\r"},
                                     {"none", "P"},        {"CR LF, more lines", "P\r\nQ\r\n"},
                                     {"CR, more lines", "P\rQ\r"},
                                     {"UTF-8 byte-order mark", "\xEF\xBB\xBFP\r\n"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all("conf");
        const Saida s = rodaTarvos({"-u", "admin", "--setpass"}, c.entrada);
        ASSERT_EQ(s.codigo, 0) << s.erros;
        const std::string ini = conector_teste::leArquivo("conf/tarvos.ini");
        const size_t p = ini.find("PASSHASH=");
        ASSERT_NE(p, std::string::npos) << ini;
        const std::string hash = ini.substr(p + 9, ini.find('\n', p) - p - 9);
        EXPECT_EQ(tarvos_password_check(hash.c_str(), "P"), 1) << ini;
    }
    // A line that ends at once is an empty password, in any spelling of its end.
    for (const std::string vazia : {"\n", "\r\n", "\r", ""}) {
        const Saida s = rodaTarvos({"-u", "admin", "--setpass"}, vazia);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.erros, "Senha vazia.\n");
    }
    // The host lets in the password as typed.
    std::filesystem::remove_all("conf");
    ASSERT_EQ(rodaTarvos({"-u", "admin", "--setpass"}, "P\r\n").codigo, 0);
    std::string status;
    rodaTarvos({"-p", portaDoTeste()}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) status = statusComLogin(porta, "admin", "P");
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(status, "HTTP/1.1 404 Not Found");
}
