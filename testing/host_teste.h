// The options of a web-module host in the connector tests: loopback, the port given ("0": one
// the system picks), the login admin / segredo stored as its hash, and the folder of pages.
#pragma once

#include "tarvos_host.h"
#include "vx_log.h"

#include <string>
#include <utility>
#include <vector>

namespace conector_teste {

class OpcoesHost {
public:
    // `iteracoes`: the hash's strength (the program's is 200000; the tests take a light one).
    explicit OpcoesHost(std::string www, std::string porta = "0", int iteracoes = 1000)
        : www_(std::move(www)), porta_(std::move(porta)) {
        char* h = tarvos_password_hash("segredo", iteracoes);
        hash_ = h;
        vx_free(h);
        opcoes_ = {
            {0, 'x', 1, "WEBHOST", "127.0.0.1", 0, ""}, {0, 'p', 2, "WEBPORT", porta_.c_str(), 0, ""},
            {0, 'u', 1, "USER", "admin", 0, ""},        {0, 'x', 1, "PASSHASH", hash_.c_str(), 0, ""},
            {0, 'w', 1, "WWW", www_.c_str(), 0, ""},    {0, 'm', 2, "MAXCONN", "64", 0, ""},
            {0, 't', 2, "HEADERTIMEOUT", "10", 0, ""},  {0, 'a', 2, "MAXCONNADDR", "0", 0, ""},
            {0, 0, 0, nullptr, nullptr, 0, nullptr},
        };
    }
    OpcoesHost(const OpcoesHost&) = delete;
    OpcoesHost& operator=(const OpcoesHost&) = delete;

    vx_getopt_entry* dados() { return opcoes_.data(); }
    // A row, to change a value in a test (USER is row 2, PASSHASH row 3, MAXCONN row 5,
    // HEADERTIMEOUT row 6, MAXCONNADDR row 7), before the host starts for the last three.
    vx_getopt_entry& operator[](size_t linha) { return opcoes_[linha]; }

private:
    std::string www_, porta_, hash_;
    std::vector<vx_getopt_entry> opcoes_;
};

}  // namespace conector_teste
