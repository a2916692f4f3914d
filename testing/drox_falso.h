#pragma once
// A drox registering time clock on 127.0.0.1, built from the clock's message layout alone:
// "!", command, kind, three-digit length, data, checksum (sum of the bytes before it modulo
// 256 as two upper-case hexadecimal digits). It keeps a punch memory the test fills, answers
// the set-clock, collect, employee and template messages, and records every message it gets.
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace drox_teste {

struct Batida {
    uint32_t nsr;
    int dia, mes, ano;  // ano in two digits
    int hora, minuto, segundo;
    std::string pis;  // 12 characters
};

struct MensagemRecebida {
    std::string comando;  // two digits
    char tipo = 0;        // S, R or I
    std::string dados;
    bool somaConfere = false;
    std::string bruta;  // the whole message as it came
};

inline std::string somaDrox(const std::string& texto) {
    unsigned soma = 0;
    for (unsigned char c : texto) soma += c;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", soma % 256);
    return hex;
}

// A whole message: the prefix up to the data's comma, the data, the comma and the checksum.
inline std::string mensagemDrox(const std::string& comando, char tipo, const std::string& dados) {
    char cabeca[16];
    std::snprintf(cabeca, sizeof cabeca, "!%s,%c,%03d,", comando.c_str(), tipo, static_cast<int>(dados.size()));
    const std::string corpo = cabeca + dados + ",";
    return corpo + somaDrox(corpo);
}

// The data of a collection reply: count, 8 bytes, 22 bytes per punch, the serial as text.
inline std::string dadosColeta(const std::vector<Batida>& batidas, const std::string& serial) {
    std::string d(1, static_cast<char>(batidas.size()));
    d += std::string(8, '\0');
    for (const Batida& b : batidas) {
        for (int i = 0; i < 4; ++i) d += static_cast<char>((b.nsr >> (8 * i)) & 0xFF);
        for (int v : {b.dia, b.mes, b.ano, b.hora, b.minuto, b.segundo}) d += static_cast<char>(v);
        d += b.pis;
    }
    return d + serial;
}

class RelogioDroxFalso {
public:
    RelogioDroxFalso() {
        escuta_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        listen(escuta_, 4);
        thread_ = std::thread([this] { atendeConexoes(); });
    }
    ~RelogioDroxFalso() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            fim_ = true;
            if (conexao_ >= 0) shutdown(conexao_, SHUT_RDWR);
        }
        shutdown(escuta_, SHUT_RDWR);
        thread_.join();
        close(escuta_);
    }
    RelogioDroxFalso(const RelogioDroxFalso&) = delete;
    RelogioDroxFalso& operator=(const RelogioDroxFalso&) = delete;

    std::string porta() const { return std::to_string(porta_); }

    // The punch memory: a collect request gets the punches after its NSR, a few at a time.
    void guardaBatida(const Batida& b) {
        std::lock_guard<std::mutex> g(mutex_);
        memoria_.push_back(b);
    }
    void defineSerial(const std::string& serial) {
        std::lock_guard<std::mutex> g(mutex_);
        serial_ = serial;
    }
    void defineBatidasPorResposta(int n) {
        std::lock_guard<std::mutex> g(mutex_);
        porResposta_ = n;
    }
    // The next collect request is answered with these bytes in place of the memory's reply.
    void respondeProximaColeta(const std::string& mensagem) {
        std::lock_guard<std::mutex> g(mutex_);
        coletasRoteiro_.push_back(mensagem);
    }
    // Employee and template messages are answered (the default) or met with silence.
    void respondeCadastros(bool sim) {
        std::lock_guard<std::mutex> g(mutex_);
        respondeCadastros_ = sim;
    }
    // The connection is closed once this many collect requests were answered (0: never).
    void fechaAposColetas(int n) {
        std::lock_guard<std::mutex> g(mutex_);
        fechaAposColetas_ = n;
    }
    // A message sent on the clock's own, on the open connection.
    bool enviaPorContaPropria(const std::string& mensagem) {
        std::lock_guard<std::mutex> g(mutex_);
        return conexao_ >= 0 && send(conexao_, mensagem.data(), mensagem.size(), MSG_NOSIGNAL) ==
                                    static_cast<ssize_t>(mensagem.size());
    }
    void fechaConexao() {
        std::lock_guard<std::mutex> g(mutex_);
        if (conexao_ >= 0) shutdown(conexao_, SHUT_RDWR);
    }

    std::vector<MensagemRecebida> mensagens() const {
        std::lock_guard<std::mutex> g(mutex_);
        return recebidas_;
    }
    std::vector<MensagemRecebida> mensagensDoComando(const std::string& comando) const {
        std::vector<MensagemRecebida> r;
        for (auto& m : mensagens())
            if (m.comando == comando) r.push_back(m);
        return r;
    }
    int conexoes() const {
        std::lock_guard<std::mutex> g(mutex_);
        return conexoes_;
    }
    // Waits (with a generous limit against a hung program) until the condition holds.
    bool espera(const std::function<bool(const std::vector<MensagemRecebida>&)>& condicao,
                std::chrono::seconds limite = std::chrono::seconds(60)) const {
        std::unique_lock<std::mutex> g(mutex_);
        return mudou_.wait_for(g, limite, [&] { return condicao(recebidas_); });
    }
    // Until a connection is open.
    bool esperaConexao(std::chrono::seconds limite = std::chrono::seconds(60)) const {
        std::unique_lock<std::mutex> g(mutex_);
        return mudou_.wait_for(g, limite, [&] { return conexao_ >= 0; });
    }
    // Until the connection in progress (or the last one) has ended.
    bool esperaFim(std::chrono::seconds limite = std::chrono::seconds(60)) const {
        std::unique_lock<std::mutex> g(mutex_);
        return mudou_.wait_for(g, limite, [&] { return conexoes_ > 0 && conexao_ < 0; });
    }

private:
    void atendeConexoes() {
        for (;;) {
            const int c = accept(escuta_, nullptr, nullptr);
            if (c < 0) return;
            {
                std::lock_guard<std::mutex> g(mutex_);
                if (fim_) {
                    close(c);
                    return;
                }
                conexao_ = c;
                ++conexoes_;
                coletasAtendidas_ = 0;
                mudou_.notify_all();
            }
            atende(c);
            std::lock_guard<std::mutex> g(mutex_);
            conexao_ = -1;
            close(c);
            mudou_.notify_all();
        }
    }

    static bool leExato(int c, std::string& destino, size_t n) {
        while (n > 0) {
            char buf[1024];
            const ssize_t r = recv(c, buf, n < sizeof buf ? n : sizeof buf, 0);
            if (r <= 0) return false;
            destino.append(buf, r);
            n -= r;
        }
        return true;
    }

    void atende(int c) {
        for (;;) {
            std::string m;
            if (!leExato(c, m, 10)) return;
            if (m[0] != '!' || m[3] != ',' || m[5] != ',' || m[9] != ',') {
                registra(MensagemRecebida{m.substr(1, 2), m[4], "", false, m});
                return;
            }
            const int tamanho = std::atoi(m.substr(6, 3).c_str());
            if (!leExato(c, m, tamanho + 3)) return;
            MensagemRecebida r;
            r.comando = m.substr(1, 2);
            r.tipo = m[4];
            r.dados = m.substr(10, tamanho);
            r.somaConfere = m[10 + tamanho] == ',' && m.substr(11 + tamanho, 2) == somaDrox(m.substr(0, 11 + tamanho));
            r.bruta = m;
            registra(r);
            if (!responde(c, r)) return;
        }
    }

    void registra(const MensagemRecebida& r) {
        std::lock_guard<std::mutex> g(mutex_);
        recebidas_.push_back(r);
        mudou_.notify_all();
    }

    // False when the connection is to close.
    bool responde(int c, const MensagemRecebida& r) {
        std::string resposta;
        bool fecha = false;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (r.comando == "02" && r.tipo == 'S') {
                resposta = mensagemDrox("02", 'I', "06");
            } else if (r.comando == "06" && r.tipo == 'R' && r.dados.size() == 4) {
                resposta = respostaColeta(r.dados);
                fecha = fechaAposColetas_ > 0 && ++coletasAtendidas_ >= fechaAposColetas_;
            } else if ((r.comando == "03" || r.comando == "04" || r.comando == "05") && respondeCadastros_) {
                resposta = mensagemDrox(r.comando, 'I', "06");
            }
        }
        if (!resposta.empty() && send(c, resposta.data(), resposta.size(), MSG_NOSIGNAL) < 0) return false;
        return !fecha;
    }

    std::string respostaColeta(const std::string& dados) {
        if (!coletasRoteiro_.empty()) {
            std::string s = coletasRoteiro_.front();
            coletasRoteiro_.pop_front();
            return s;
        }
        uint32_t depois = 0;
        for (int i = 3; i >= 0; --i) depois = depois * 256 + static_cast<unsigned char>(dados[i]);
        std::vector<Batida> novas;
        for (const Batida& b : memoria_)
            if (b.nsr > depois && static_cast<int>(novas.size()) < porResposta_) novas.push_back(b);
        if (novas.empty()) return mensagemDrox("06", 'I', "15");
        return mensagemDrox("06", 'R', dadosColeta(novas, serial_));
    }

    int escuta_ = -1;
    int porta_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable mudou_;
    bool fim_ = false;
    int conexao_ = -1;
    int conexoes_ = 0;
    std::vector<MensagemRecebida> recebidas_;
    std::vector<Batida> memoria_;
    std::string serial_ = "4004650006789";
    int porResposta_ = 10;
    std::deque<std::string> coletasRoteiro_;
    bool respondeCadastros_ = true;
    int fechaAposColetas_ = 0;
    int coletasAtendidas_ = 0;
};

}  // namespace drox_teste
