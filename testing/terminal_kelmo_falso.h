#pragma once
// A Kelmo 7x terminal on 127.0.0.1 for the connector's tests: it answers the frames of the
// terminal's command table from a scripted state and records every frame it received, decoded.
// Plain C++ (no Qt, no runtime of the connectors), so it cannot share the code under test.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace terminal_kelmo {

// One frame as it arrived: the header's fields, the payload, and whether both check bytes held.
struct Quadro {
    std::array<uint8_t, 8> cabecalho{};
    uint8_t comando = 0;
    uint8_t grupo = 0;  // header byte 2
    uint8_t b3 = 0;
    uint8_t tamanho = 0;
    int quantidade = 0;
    std::vector<uint8_t> payload;
    bool cabecalhoValido = false;  // 0xFE and the header's XOR byte
    bool payloadValido = true;     // the payload's XOR byte (true when there is no payload)
};

enum class Falha {
    Silencio,     // the request is read and nothing is answered
    Fecha,        // the connection is closed when the request arrives
    CheckErrado,  // the reply's content check byte is wrong
    Curto,        // the reply's content stops half-way; nothing more is sent
};

// A stored event or an online report: the event bytes with the bit-packed date and time and the
// badge in packed decimal, right-aligned in bytes 6 up to `tamanho`.
struct Evento {
    int sentido = 0;
    int tipoLeitura = 0;
    bool estadoZero = true;  // bit 5 of byte 0
    int dia = 1, mes = 1, ano = 24, hora = 0, minuto = 0, segundo = 0;
    std::string cracha;
};
std::vector<uint8_t> codificaEvento(const Evento& e, int tamanho);

// An online report: event bytes whose year byte carries the report's state (127 a read waiting
// for a decision, 100 to 126 a state of the terminal, 0 to 99 an event that took place, then
// its year), with `bytesCracha` badge bytes.
struct Relato {
    int sentido = 0;
    int tipoLeitura = 0;
    int estado = 127;
    int dia = 15, mes = 12, hora = 12, minuto = 0, segundo = 0;
    std::string cracha;
    int bytesCracha = 8;
};
std::vector<uint8_t> codificaRelato(const Relato& r);
// The announcement that events are stored: content byte 0 = 0x93.
std::vector<uint8_t> anuncioRegistros();

// A fingerprint module packet: 0x40, command, parameter and size little-endian, flag, sum of
// bytes 0 to 10, 0x0A.
std::vector<uint8_t> pacoteModulo(uint8_t comando, uint32_t parametro, uint32_t tamanho, uint8_t flag);
bool pacoteValido(const std::vector<uint8_t>& p);

class TerminalKelmoFalso {
public:
    TerminalKelmoFalso();
    ~TerminalKelmoFalso();
    TerminalKelmoFalso(const TerminalKelmoFalso&) = delete;
    TerminalKelmoFalso& operator=(const TerminalKelmoFalso&) = delete;

    std::string porta() const { return std::to_string(porta_); }

    // Scripted state.
    void configuracao(int byte, uint8_t valor);
    std::array<uint8_t, 64> configuracaoAtual();
    void relogio(int ano, int mes, int dia, int hora, int minuto);
    std::array<uint8_t, 11> relogioAtual();
    void registros(const std::vector<std::vector<uint8_t>>& eventos, int tamanhoRegistro);
    size_t registrosGuardados();
    // The count that command 0x99 reports; by default the number of stored records.
    void contagemInformada(int contagem);
    void memoria(const std::array<uint8_t, 16>& bloco);
    void relatorio(const std::vector<uint8_t>& conteudo);
    // Registering clock: its memory as AFD record texts (each from its NSR), the NSR that a
    // date look-up answers, the employer content and the serial content.
    void memoriaRep(const std::vector<std::string>& registros);
    void nsrDaData(int nsr);
    void empregador(const std::vector<uint8_t>& conteudo);
    void serial(const std::vector<uint8_t>& conteudo);
    // Fingerprint module: identifiers in their 4-byte coding with a template each.
    void digital(const std::array<uint8_t, 4>& codigo, const std::vector<uint8_t>& modelo);
    size_t digitais();
    // The result flag of the next enrolment (once).
    void flagCadastro(uint8_t flag);
    // The next request of this command meets the fault (once).
    void falha(uint8_t comando, Falha f);

    // Online traffic: a content sent by the terminal itself, unasked, as soon as the connection
    // is idle after a first request (`relatorio` queues one for the next poll instead).
    void espontaneo(const std::vector<uint8_t>& conteudo);
    // Queued and unasked contents not yet sent.
    size_t relatoriosPendentes();
    // While on, no request gets an answer (requests are still recorded).
    void silencio(bool ligado);
    // While on, a poll with nothing queued gets a content of one zero byte (nothing to report)
    // instead of an empty header.
    void nadaAReportar(bool ligado);

    // What arrived.
    std::vector<Quadro> recebidos();
    std::vector<Quadro> recebidos(uint8_t comando);
    // Waits (bounded) until `n` frames arrived; false when they did not.
    bool esperaQuadros(size_t n);
    int conexoes();

private:
    void serve();
    void atende(int conexao);
    bool responde(int conexao, const Quadro& q);
    std::vector<uint8_t> respostaRep(const Quadro& q, std::vector<uint8_t>& h);
    std::vector<uint8_t> respostaModulo(const Quadro& q, std::vector<uint8_t>& h);

    int escuta_ = -1;
    int porta_ = 0;
    int conexao_ = -1;
    bool parar_ = false;
    int conexoes_ = 0;
    std::mutex mutex_;
    std::condition_variable chegou_;
    std::thread thread_;

    std::array<uint8_t, 64> configuracao_{};
    std::array<uint8_t, 11> relogio_{};
    std::vector<std::vector<uint8_t>> registros_;
    int tamanhoRegistro_ = 16;
    int contagem_ = -1;
    std::array<uint8_t, 16> memoria_{};
    std::deque<std::vector<uint8_t>> relatorios_;
    std::map<uint8_t, Falha> falhas_;
    std::vector<std::string> memoriaRep_;
    int nsrDaData_ = 1;
    std::vector<uint8_t> empregador_;
    std::vector<uint8_t> serial_;
    std::vector<std::pair<std::array<uint8_t, 4>, std::vector<uint8_t>>> digitais_;
    int flagCadastro_ = 0x61;
    std::vector<Quadro> quadros_;
    std::deque<std::vector<uint8_t>> espontaneos_;
    bool silencio_ = false;
    bool nadaAReportar_ = false;
    void enviaEspontaneos(int conexao);

public:
    // The next module packet of this module command meets the fault (Silencio or Fecha); each
    // call queues one.
    void falhaModulo(uint8_t comandoModulo, Falha f);

private:
    std::vector<std::pair<uint8_t, Falha>> falhasModulo_;
};

}  // namespace terminal_kelmo
