#pragma once
// A reader of the agent with its own copy of the option table, and the web calls of the
// agent recorded and answered from a script.
#include "acesso.h"
#include "vx_log.h"

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace acesso_teste {

class LeitorTeste {
public:
    LeitorTeste() {
        // The entry with a null name ends the loop uncopied, so the terminator is added by hand.
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) opcoes_.push_back(*e);
        opcoes_.push_back(vx_getopt_entry{0, 0, 0, nullptr, nullptr, 0, nullptr});
        std::memset(&r, 0, sizeof r);
        r.socket = -1;
        // Taken after the last push_back, since growth of the vector would move the entries under
        // this pointer.
        r.options = opcoes_.data();
    }
    ~LeitorTeste() {
        vx_getopt_release(opcoes_.data());
        for (vxa_evento* e = r.offline_queue; e;) {
            vxa_evento* s = e->next;
            vx_free(e);
            e = s;
        }
    }
    LeitorTeste(const LeitorTeste&) = delete;
    LeitorTeste& operator=(const LeitorTeste&) = delete;
    void opcao(const char* nome, const std::string& valor) {
        // A deque leaves earlier strings in place as it grows, so pointers handed out before stay
        // valid.
        valores_.push_back(valor);
        vx_getopt_setValue(opcoes_.data(), nome, valores_.back().c_str());
    }
    vxa_reader r;

private:
    std::vector<vx_getopt_entry> opcoes_;
    std::deque<std::string> valores_;
};

struct ChamadaWeb {
    std::string url;
    bool get = false;
    std::vector<std::pair<std::string, std::string>> campos;
    std::string campo(const std::string& nome) const {
        for (const auto& c : campos)
            if (c.first == nome) return c.second;
        return "(ausente)";
    }
};

// Installed for the life of the object: every call recorded, each answered with the next
// reply of the script (none left or nullopt: no reply).
class WebGravada {
public:
    explicit WebGravada(std::vector<std::optional<std::string>> respostas = {})
        : respostas_(respostas.begin(), respostas.end()) {
        atual_ = this;
        anterior_ = vxa_set_post(&WebGravada::posta);
    }
    ~WebGravada() {
        vxa_set_post(anterior_);
        atual_ = nullptr;
    }
    WebGravada(const WebGravada&) = delete;
    WebGravada& operator=(const WebGravada&) = delete;
    void responde(std::optional<std::string> r) { respostas_.push_back(std::move(r)); }
    std::vector<ChamadaWeb> chamadas;

private:
    static int posta(const char* url, param_list campos, char** resposta) {
        WebGravada* w = atual_;
        ChamadaWeb c;
        c.url = url;
        c.get = campos == nullptr;
        // Names and values alternate up to a null; a null list is recorded as a GET.
        for (int i = 0; campos && campos[i] && campos[i + 1]; i += 2) c.campos.emplace_back(campos[i], campos[i + 1]);
        w->chamadas.push_back(c);
        *resposta = nullptr;
        if (!w->respostas_.empty()) {
            // Copied because pop_front destroys the queued text right after.
            if (w->respostas_.front()) *resposta = vx_strdup(w->respostas_.front()->c_str());
            w->respostas_.pop_front();
        }
        return *resposta ? 0 : -1;
    }
    static inline WebGravada* atual_ = nullptr;
    vxa_post_function anterior_ = nullptr;
    std::deque<std::optional<std::string>> respostas_;
};

inline afd_record registroAfd(char tipo, int nsr, const char* datahora, const char* pis) {
    afd_record a{};
    a.tipo_registro = tipo;
    a.NSR = nsr;
    std::snprintf(a.datahora, sizeof a.datahora, "%s", datahora);
    std::snprintf(a.pis, sizeof a.pis, "%s", pis);
    return a;
}

}  // namespace acesso_teste
