// The fiscal printer's module in the host's own module table: it reads conf/vxpdv.ini and
// defines its pages only when the library there is a maker's.
#include "conector_teste.h"
#include "host_teste.h"
#include "tarvos_host.h"
#include "vx_log.h"
#include "vxpdv.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace teste_modulo_vxpdv {

// The module keeps its settings in the globals fi_config and fi_log_level, so a test that starts
// the host changes them for the whole process. The fixture saves both before each test and puts
// them back afterwards, which lets the tests run in whatever order.
class ModuloVxpdv : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows are copied up to the one with a null name. That end row is not saved, so the
        // restore by index never touches it.
        for (const vx_getopt_entry* e = fi_config; e->name; ++e) configOriginal_.push_back(*e);
        nivelOriginal_ = fi_log_level;
        std::filesystem::create_directory("log");
        std::filesystem::create_directory("conf");
        opcoes_ = std::make_unique<conector_teste::OpcoesHost>(pasta_.em("www"));
    }
    void TearDown() override {
        // Still null in a test that starts no host. The stop comes first, while the options the
        // host was started with still exist.
        if (host_) tarvos_host_stop(host_);
        // The copies the module read go before the rows are put back.
        vx_getopt_release(fi_config);
        for (size_t i = 0; i < configOriginal_.size(); ++i) fi_config[i] = configOriginal_[i];
        fi_log_level = nivelOriginal_;
    }
    // Needs a started host, hence the ASSERT_NE on host_ before each use.
    bool temModulo(const char* nome) {
        tarvos_server* s = tarvos_host_server(host_);
        for (int i = 0; i < vx_tarvos_count(s); ++i)
            if (std::string(vx_tarvos_index(s, i)->name) == nome) return true;
        return false;
    }
    // Joins whatever files the folder holds, in no fixed order, so look for text within one line
    // and not for an order between files.
    std::string log() {
        std::string r;
        for (const auto& f : std::filesystem::directory_iterator("log")) r += conector_teste::leArquivo(f.path());
        return r;
    }

    conector_teste::PastaDeTrabalho pasta_;
    std::vector<vx_getopt_entry> configOriginal_;
    int nivelOriginal_ = 4;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes_;
    tarvos_host* host_ = nullptr;
};

TEST_F(ModuloVxpdv, ALibraryNoMakerLoadsLeavesTheModuleOut) {
    const std::string lib = pasta_.em("nao_ha.so");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host starts.
    std::ofstream("conf/vxpdv.ini") << "LIB=" << lib << "\nVERBOSITY=5\nPRINTER=" << pasta_.em("lp0")
                                    << "\nFORMAS_PAGAMENTO=Dinheiro;Cheque\n";
    host_ = tarvos_host_start(opcoes_->dados(), tarvos_modules);
    ASSERT_NE(host_, nullptr);
    EXPECT_FALSE(temModulo("vxpdv"));
    EXPECT_EQ(fi_log_level, 5);
    EXPECT_STREQ(vx_getopt_getValue(fi_config, "PRINTER"), pasta_.em("lp0").c_str());
    EXPECT_EQ(fi_get_indice_forma_pagamento("4"), 2);
    EXPECT_EQ(fi_context.lock, nullptr);
    EXPECT_NE(log().find("|VXPDV| Erro ao tentar carregar biblioteca \"" + lib + "\".\n"), std::string::npos) << log();
}

TEST_F(ModuloVxpdv, WithoutALibraryTheLoadMessageIsLoggedAndTheModuleLeftOut) {
    std::ofstream("conf/vxpdv.ini") << "LIB=\nVERBOSITY=4\n";
    host_ = tarvos_host_start(opcoes_->dados(), tarvos_modules);
    ASSERT_NE(host_, nullptr);
    EXPECT_FALSE(temModulo("vxpdv"));
    EXPECT_NE(log().find("|VXPDV| Erro ao tentar carregar biblioteca \"\".\n"), std::string::npos) << log();
}

// SetUp leaves conf empty. The host must start all the same, with the failed read logged.
TEST_F(ModuloVxpdv, WithoutItsIniTheModuleIsLeftOut) {
    host_ = tarvos_host_start(opcoes_->dados(), tarvos_modules);
    ASSERT_NE(host_, nullptr);
    EXPECT_FALSE(temModulo("vxpdv"));
    EXPECT_NE(log().find("Falha ao tentar ler: conf/vxpdv.ini\n"), std::string::npos) << log();
}

// Covers two ways into the log: the parameters of a request and the parameter list of a call. The
// level is set by hand because no ini is read here.
TEST_F(ModuloVxpdv, NoPasswordOfARequestOrCallReachesTheLog) {
    fi_log_level = 5;
    // A writable array, since the parameters point into it; it must outlive the request.
    char corpo[] = "call=Nada&senha=s3gr3d0&Password=p4ss&operador=Ana&PWD=s3gr3d0&Token=s3gr3d0&api_SECRET=s3gr3d0"
                   "&chave=s3gr3d0&dados={\"usuario\":\"ana\",\"senha\":\"s3gr3d0\",\"itens\":[{\"Token\":\"p4ss\"}]}"
                   "&json-call={\"name\":\"Nada\",\"parameters\":{\"senha\":\"s3gr3d0\",\"n\":\"1\"}}";
    vx_http* pedido = vx_http_new(-1);
    pedido->body_params = tokenizer_params(corpo);
    char* saida = nullptr;
    call_FI_base(pedido, &saida);
    vx_free(saida);
    vx_free(pedido->body_params);  // the array only: its texts are in the test's buffer
    // Cleared so that vx_http_free is not handed the array freed just above.
    pedido->body_params = nullptr;
    vx_http_free(pedido);
    char valorSenha[] = "s3gr3d0", valorPass[] = "p4ss", valorNome[] = "Ana", valorChave[] = "s3gr3d0";
    char valorJson[] = "{\"cpf\":\"1\",\"SenhaFiscal\":\"p4ss\"}";
    const service_parameter_list parametros[] = {{1, "senha", valorSenha},     {1, "pass", valorPass},
                                                 {1, "operador", valorNome},   {1, "ChaveAcesso", valorChave},
                                                 {1, "dados", valorJson},      {0, nullptr, nullptr}};
    const fi_func tabela[] = {{reinterpret_cast<fi_proc>(&call_FI_base), "Daruma_FI_Abre"}, {nullptr, nullptr}};
    fi_get_func_and_log(&call_FI_base, tabela, parametros);
    const std::string texto = log();
    EXPECT_EQ(texto.find("s3gr3d0"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("p4ss"), std::string::npos) << texto;
    // The two searches above would also pass on an empty log, so the masked lines themselves must
    // be there. Keys count in mixed case, as part of a longer name and inside nested JSON:
    // "SenhaFiscal":"p4ss" becomes "***" while "cpf":"1" stays.
    for (const char* linha :
         {"'senha':'***'", "'Password':'***'", "'operador':'Ana'", "'pass':'***'", "'PWD':'***'", "'Token':'***'",
          "'api_SECRET':'***'", "'chave':'***'", "'ChaveAcesso':'***'",
          "'dados':'{\"usuario\":\"ana\",\"senha\":\"***\",\"itens\":[{\"Token\":\"***\"}]}'",
          "'json-call':'{\"name\":\"Nada\",\"parameters\":{\"senha\":\"***\",\"n\":\"1\"}}'",
          "'dados':'{\"cpf\":\"1\",\"SenhaFiscal\":\"***\"}'"})
        EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
    // The mode must be exactly 0600: a group, other or execute bit fails the comparison.
    for (const auto& f : std::filesystem::directory_iterator("log"))
        EXPECT_EQ(std::filesystem::status(f.path()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace teste_modulo_vxpdv
