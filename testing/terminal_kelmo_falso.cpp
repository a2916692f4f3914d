/*
 * Runs a small TCP server on a loopback port and answers framed binary requests from state that a
 * test sets up beforehand. One background thread accepts a connection, reads a request, records
 * it, builds the reply and sends it, then goes back to waiting; clients are served one after
 * another. The test's thread calls the setters and getters meanwhile, and a single mutex guards
 * the state both sides use. Frames are an 8-byte header closed by an XOR byte, then content with
 * its own XOR byte when there is any. Command 0x85 wraps a second packet format, with a sum and an
 * end byte, for the fingerprint module.
 */
#include "terminal_kelmo_falso.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace terminal_kelmo {

namespace {

// XOR of a whole range, 0 for an empty one. For example 0x02, 0x01 gives 0x03.
uint8_t xorDe(const uint8_t* d, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= d[i];
    return x;
}

// One recv may hand over only part of a frame, so it loops until n bytes are in. False means the
// peer closed or the read failed, and atende then gives the connection up.
bool leTudo(int c, uint8_t* d, size_t n) {
    size_t feito = 0;
    while (feito < n) {
        const ssize_t r = recv(c, d + feito, n - feito, 0);
        if (r <= 0) return false;
        feito += static_cast<size_t>(r);
    }
    return true;
}

// MSG_NOSIGNAL keeps a client that has already gone from killing the test process with SIGPIPE.
void mandaTudo(int c, const std::vector<uint8_t>& d) { send(c, d.data(), d.size(), MSG_NOSIGNAL); }

// A reply header announcing `tamanho` x `quantidade` content bytes.
std::vector<uint8_t> cabecalho(uint8_t comando, uint8_t tamanho, int quantidade) {
    // The count goes low byte first: 384 becomes 0x80, 0x01. The last byte is the XOR of the seven
    // before it, so it must be added after they are final.
    std::vector<uint8_t> h = {0xFE, comando, 0x71, 0x00, tamanho, static_cast<uint8_t>(quantidade & 0xFF),
                              static_cast<uint8_t>(quantidade >> 8)};
    h.push_back(xorDe(h.data(), h.size()));
    return h;
}

std::vector<uint8_t> cabecalhoDe(uint8_t comando, size_t n) { return cabecalho(comando, 1, static_cast<int>(n)); }

// A report of up to 255 bytes is one element; a longer one (a fingerprint template) is counted
// in single bytes.
std::vector<uint8_t> cabecalhoRelato(size_t n) {
    // The element size has one header byte, so 255 is its limit. A 14-byte report is announced as
    // 14 x 1, a 400-byte one as 1 x 400.
    return n <= 255 ? cabecalho(0x90, static_cast<uint8_t>(n), 1) : cabecalhoDe(0x90, n);
}

}  // namespace

// Builds exactly 13 bytes. Command 0x03 with parameter 0, size 2 and flag 0x61 sums to 0x40 + 0x03
// + 0x02 + 0x61 = 0xA6, which becomes byte 11.
std::vector<uint8_t> pacoteModulo(uint8_t comando, uint32_t parametro, uint32_t tamanho, uint8_t flag) {
    std::vector<uint8_t> p = {0x40, comando};
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(parametro >> (8 * i)));
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(tamanho >> (8 * i)));
    p.push_back(flag);
    unsigned soma = 0;
    for (uint8_t b : p) soma += b;
    p.push_back(static_cast<uint8_t>(soma));
    p.push_back(0x0A);
    return p;
}

// Looks only at the first 13 bytes, so a packet followed by data, such as an enrolment with its
// template, can be passed whole.
bool pacoteValido(const std::vector<uint8_t>& p) {
    if (p.size() < 13 || p[0] != 0x40 || p[12] != 0x0A) return false;
    unsigned soma = 0;
    for (size_t i = 0; i < 11; ++i) soma += p[i];
    return p[11] == static_cast<uint8_t>(soma);
}

// Six fixed bytes, then the badge, so `tamanho` must be at least 6. The seconds are scattered over
// three bytes: 45 = 32 + 13 leaves the top bit of byte 1 clear, sets the top bit of byte 2 and
// puts 13 in the high half of byte 3.
std::vector<uint8_t> codificaEvento(const Evento& e, int tamanho) {
    std::vector<uint8_t> b(static_cast<size_t>(tamanho), 0);
    b[0] = static_cast<uint8_t>((e.sentido & 1) | ((e.tipoLeitura & 3) << 2) | (e.estadoZero ? 0x20 : 0));
    b[1] = static_cast<uint8_t>((e.segundo & 16) ? 0x80 : 0);
    b[2] = static_cast<uint8_t>((e.ano & 0x7F) | ((e.segundo & 32) ? 0x80 : 0));
    b[3] = static_cast<uint8_t>((e.mes & 0x0F) | ((e.segundo & 15) << 4));
    // Day and hour need five bits but get four here; their fifth bits go to bits 6 and 7 of the
    // next byte. Day 17, 20:05 gives 0x41 and then 0xC5.
    b[4] = static_cast<uint8_t>((e.dia & 0x0F) | ((e.hora & 15) << 4));
    b[5] = static_cast<uint8_t>((e.minuto & 0x3F) | ((e.dia & 16) ? 0x40 : 0) | ((e.hora & 16) ? 0x80 : 0));
    // Digits right-aligned over the badge bytes, two to a byte.
    const int digitos = (tamanho - 6) * 2;
    std::string d = e.cracha;
    // With `tamanho` 14 there are 8 badge bytes, 16 digits: "1234" is padded with twelve zeros and
    // ends in 0x12, 0x34. A badge longer than the space keeps its leading digits.
    if (static_cast<int>(d.size()) < digitos) d.insert(0, static_cast<size_t>(digitos) - d.size(), '0');
    for (int i = 0; i < tamanho - 6; ++i)
        b[static_cast<size_t>(6 + i)] = static_cast<uint8_t>(((d[static_cast<size_t>(2 * i)] - '0') << 4) |
                                                             (d[static_cast<size_t>(2 * i + 1)] - '0'));
    return b;
}

// Reuses the event layout by passing the state as the year. The year field keeps seven bits, so
// 127 still fits. The default 8 badge bytes give a 14-byte report.
std::vector<uint8_t> codificaRelato(const Relato& r) {
    Evento e;
    e.sentido = r.sentido;
    e.tipoLeitura = r.tipoLeitura;
    e.estadoZero = false;
    e.dia = r.dia;
    e.mes = r.mes;
    e.ano = r.estado;
    e.hora = r.hora;
    e.minuto = r.minuto;
    e.segundo = r.segundo;
    e.cracha = r.cracha;
    return codificaEvento(e, 6 + r.bytesCracha);
}

// Content only; the header and the XOR byte are added when it is sent.
std::vector<uint8_t> anuncioRegistros() { return {0x93, 0x00}; }

TerminalKelmoFalso::TerminalKelmoFalso() {
    escuta_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    // The port was left at 0 in the bind, so the kernel picked a free one; it is read back here
    // for porta().
    getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    listen(escuta_, 4);
    configuracao_[0] = 2;
    // Same field order as relogio(): year, month, day, hour, minute, then six zero bytes, so the
    // clock starts at midnight on 1 January of year 24.
    relogio_ = {24, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Started last, because the thread uses the listening socket and the state set above. A client
    // may connect before the thread first polls, since the socket is already listening.
    thread_ = std::thread([this] { serve(); });
}

TerminalKelmoFalso::~TerminalKelmoFalso() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        parar_ = true;
        // Wakes a recv that atende may be blocked in; closing the descriptor is left to serve.
        if (conexao_ >= 0) shutdown(conexao_, SHUT_RDWR);
    }
    shutdown(escuta_, SHUT_RDWR);
    // Joined outside the lock, as the thread needs the mutex to see parar_ and finish. The
    // listening socket is closed only after that, when nothing polls it any more.
    thread_.join();
    close(escuta_);
}

// Handles one connection at a time: a second client waits in the listen queue until atende returns
// for the first.
void TerminalKelmoFalso::serve() {
    for (;;) {
        // The 50 ms timeout bounds how long an idle thread takes to notice parar_.
        pollfd p{escuta_, POLLIN, 0};
        if (poll(&p, 1, 50) < 0) return;
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (parar_) return;
        }
        if (!(p.revents & POLLIN)) continue;
        const int c = accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        {
            std::lock_guard<std::mutex> l(mutex_);
            conexao_ = c;
            ++conexoes_;
            // The destructor may have run between the check above and this block. It then found
            // conexao_ at -1 and shut nothing down, so the new connection is shut here or atende
            // would keep serving it and the join would hang.
            if (parar_) shutdown(c, SHUT_RDWR);
        }
        atende(c);
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Cleared before the close, since the descriptor number can be reused at once and the
            // destructor must not shut down an unrelated socket.
            conexao_ = -1;
        }
        close(c);
    }
}

// Serves one connection until the client leaves, a read fails or responde asks for a close.
// `falou` is local, so after a reconnect unasked reports wait again for a first request.
void TerminalKelmoFalso::atende(int c) {
    bool falou = false;
    for (;;) {
        // Between requests the terminal sends what it reports by itself, once its client has
        // spoken (a report must not pass for the answer to a first request).
        for (;;) {
            if (falou) enviaEspontaneos(c);
            pollfd p{c, POLLIN, 0};
            const int r = poll(&p, 1, 20);
            if (r < 0) return;
            // A hang-up also ends the wait; the read below then returns false and the connection
            // is over.
            if (r > 0) break;
        }
        Quadro q;
        if (!leTudo(c, q.cabecalho.data(), 8)) return;
        const auto& h = q.cabecalho;
        q.comando = h[1];
        q.grupo = h[2];
        q.b3 = h[3];
        q.tamanho = h[4];
        q.quantidade = h[5] + 256 * h[6];
        // A bad check byte does not stop the exchange: the frame is recorded with the flag false
        // and goes on to responde, so a test can assert on it.
        q.cabecalhoValido = h[0] == 0xFE && xorDe(h.data(), 7) == h[7];
        // Command 0x97 selects what it reads with bytes 3 to 6 and carries no payload.
        const size_t n = q.comando == 0x97 ? 0 : static_cast<size_t>(q.tamanho) * static_cast<size_t>(q.quantidade);
        // A request without payload has no payload check byte either; reading one would swallow
        // the first byte of the next header or block.
        if (n > 0) {
            q.payload.resize(n);
            uint8_t check = 0;
            if (!leTudo(c, q.payload.data(), n) || !leTudo(c, &check, 1)) return;
            q.payloadValido = xorDe(q.payload.data(), n) == check;
        }
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Recorded before the reply is built, so a client that has its answer can count on
            // finding the request in recebidos().
            quadros_.push_back(q);
        }
        chegou_.notify_all();
        if (!responde(c, q)) return;
        falou = true;
    }
}

// Builds the reply under the lock and sends it after unlocking. True keeps the connection, even
// when nothing was answered; false makes atende return and serve close it.
bool TerminalKelmoFalso::responde(int c, const Quadro& q) {
    std::unique_lock<std::mutex> l(mutex_);
    // Comes before the faults are looked up, so a fault set for this command is still pending once
    // the silence is lifted.
    if (silencio_) return true;
    bool silencio = false, checkErrado = false, curto = false;
    const auto f = falhas_.find(q.comando);
    if (f != falhas_.end()) {
        const Falha falha = f->second;
        // Removed as it is used, which makes a fault hit one request only. The value was copied
        // first because the erase destroys the entry.
        falhas_.erase(f);
        if (falha == Falha::Fecha) return false;
        silencio = falha == Falha::Silencio;
        checkErrado = falha == Falha::CheckErrado;
        curto = falha == Falha::Curto;
    }
    if (q.comando == 0x85 && q.payload.size() >= 2 && f == falhas_.end()) {
        // Payload byte 1 is the module packet's command. The search takes the oldest matching
        // entry, so two faults queued for one command hit two successive requests.
        const auto m = std::find_if(falhasModulo_.begin(), falhasModulo_.end(),
                                    [&](const auto& x) { return x.first == q.payload[1]; });
        if (m != falhasModulo_.end()) {
            const Falha falha = m->second;
            falhasModulo_.erase(m);
            if (falha == Falha::Fecha) return false;
            silencio = falha == Falha::Silencio;
        }
    }
    if (silencio) return true;

    std::vector<uint8_t> h;
    std::vector<uint8_t> conteudo;
    // Cleared for replies that are a header alone, which carry no content check byte.
    bool comCheck = true;
    switch (q.comando) {
    case 0x90:  // poll: the next queued report, or an empty header
        if (relatorios_.empty() && nadaAReportar_) {
            h = cabecalho(0x90, 1, 1);
            conteudo = {0x00};
        } else if (relatorios_.empty()) {
            h = cabecalho(0x90, 0, 0);
            comCheck = false;
        } else {
            conteudo = relatorios_.front();
            // The report is gone once taken, even if a fault then spoils the reply. Stored records
            // differ: 0x93 leaves them in place until 0x89 removes them.
            relatorios_.pop_front();
            h = cabecalhoRelato(conteudo.size());
        }
        break;
    case 0x99: {
        // A negative contagem_ means the real number of records. A count of 300 is sent as 0x2C,
        // 0x01.
        const int n = contagem_ >= 0 ? contagem_ : static_cast<int>(registros_.size());
        h = cabecalho(0x99, 2, 1);
        conteudo = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
        break;
    }
    case 0x93:
        h = cabecalho(0x93, static_cast<uint8_t>(tamanhoRegistro_), static_cast<int>(registros_.size()));
        // Records are laid end to end, so each must be tamanhoRegistro_ bytes long for the content
        // to match the header: three of 16 make 48 bytes.
        for (const auto& r : registros_) conteudo.insert(conteudo.end(), r.begin(), r.end());
        if (registros_.empty()) comCheck = false;
        break;
    case 0x89: {
        // The payload says how many of the oldest records to drop, low byte first. The number is
        // capped at what is stored, and a payload under two bytes drops none.
        const size_t n = q.payload.size() >= 2 ? static_cast<size_t>(q.payload[0] + 256 * q.payload[1]) : 0;
        registros_.erase(registros_.begin(), registros_.begin() + static_cast<long>(std::min(n, registros_.size())));
        h = cabecalho(0x89, 0, 0);
        comCheck = false;
        break;
    }
    case 0x92:
        h = cabecalho(0x92, 0x0B, 1);
        conteudo.assign(relogio_.begin(), relogio_.end());
        break;
    case 0x82:
        // Only a full 11-byte payload changes the clock; other lengths get the same reply and
        // leave it as it was. Command 0x81 treats its 64 bytes alike.
        if (q.payload.size() == 11) std::copy(q.payload.begin(), q.payload.end(), relogio_.begin());
        h = cabecalho(0x82, 0, 0);
        comCheck = false;
        break;
    case 0x91:
        h = cabecalho(0x91, 0x40, 1);
        conteudo.assign(configuracao_.begin(), configuracao_.end());
        break;
    case 0x81:
        if (q.payload.size() == 64) std::copy(q.payload.begin(), q.payload.end(), configuracao_.begin());
        h = cabecalho(0x81, 0, 0);
        comCheck = false;
        break;
    case 0x80:  // the online message has no reply
        return true;
    case 0x86:
        if (q.grupo == 0x72) {
            conteudo = respostaRep(q, h);
        } else {
            h = cabecalho(0x86, 0, 0);
            comCheck = false;
        }
        break;
    case 0x97:
        // For this command the size field is a selector, not a length: 0xFF asks for the employer
        // content, other values for the serial.
        conteudo = q.tamanho == 0xFF ? empregador_ : serial_;
        h = cabecalhoDe(0x97, conteudo.size());
        break;
    case 0x85: {
        // The module's replies carry their own closing bytes.
        std::vector<uint8_t> corpo = respostaModulo(q, h);
        // Leaves before the common ending below, so of the faults only Silencio and Fecha act on
        // module requests.
        l.unlock();
        h.insert(h.end(), corpo.begin(), corpo.end());
        mandaTudo(c, h);
        return true;
    }
    case 0x98:
        h = cabecalho(0x98, 0x10, 1);
        conteudo.assign(memoria_.begin(), memoria_.end());
        break;
    default:  // standard message, turnstile and anything else: the header alone
        h = cabecalho(q.comando, 0, 0);
        comCheck = false;
        break;
    }
    // The reply is in local variables by now, so a slow send does not hold up the test's calls.
    l.unlock();
    std::vector<uint8_t> saida = h;
    // The header still announces the full length, so the client is left waiting. Half is rounded
    // down: 5 of 11 bytes are sent, and no check byte.
    if (curto) {
        saida.insert(saida.end(), conteudo.begin(), conteudo.begin() + static_cast<long>(conteudo.size() / 2));
        mandaTudo(c, saida);
        return true;
    }
    saida.insert(saida.end(), conteudo.begin(), conteudo.end());
    if (comCheck) {
        uint8_t x = xorDe(conteudo.data(), conteudo.size());
        // XOR with a non-zero value changes the byte whatever it was, so the check is sure to
        // fail.
        if (checkErrado) x ^= 0x5A;
        saida.push_back(x);
    }
    mandaTudo(c, saida);
    return true;
}

// Called by responde with the lock held; returns the content and fills `h` with its header.
// Payload byte 3 selects the inner command, and a shorter payload falls through to the employee
// answer.
std::vector<uint8_t> TerminalKelmoFalso::respostaRep(const Quadro& q, std::vector<uint8_t>& h) {
    std::vector<uint8_t> conteudo;
    const uint8_t comando = q.payload.size() > 3 ? q.payload[3] : 0;
    if (comando == 0x94) {  // records from an NSR
        // Payload bytes 4 to 12 are the NSR in decimal, compared as a number: "000000012" selects
        // records from 12 on.
        const int desde = std::stoi(std::string(q.payload.begin() + 4, q.payload.begin() + 13));
        conteudo = {0x02, 0x00, 0x00, 0x94};
        for (const auto& r : memoriaRep_)
            if (std::stoi(r.substr(0, 9)) >= desde) conteudo.insert(conteudo.end(), r.begin(), r.end());
    } else if (comando == 0x93) {  // the NSR of a date
        // Nine digits and the terminator; only the digits are copied into the content.
        char nsr[10];
        std::snprintf(nsr, sizeof nsr, "%09d", nsrDaData_);
        conteudo = {0x02, 0x00, 0x0D, 0x93};
        conteudo.insert(conteudo.end(), nsr, nsr + 9);
    } else {  // employee
        conteudo = {0x06};
    }
    h = cabecalhoDe(0x86, conteudo.size());
    return conteudo;
}

// Called with the lock held. The payload length tells the requests apart: 13 is a bare packet, 399
// is a packet with a 384-byte template, sum and end byte (13 + 384 + 2). Other lengths give an
// empty reply.
std::vector<uint8_t> TerminalKelmoFalso::respostaModulo(const Quadro& q, std::vector<uint8_t>& h) {
    const auto& p = q.payload;
    std::vector<uint8_t> r;
    // XOR over everything in `r` so far, so it has to be the last step of a reply.
    auto fecha = [&r] { r.push_back(xorDe(r.data(), r.size())); };
    std::array<uint8_t, 4> codigo{};
    if (p.size() >= 13) std::copy(p.begin() + 2, p.begin() + 6, codigo.begin());
    // Bytes 2 to 5 are read low byte first, as pacoteModulo writes them, so the reply repeats the
    // same four bytes: 01 02 00 00 is 513. The top byte is widened before its shift to keep it out
    // of the sign bit of an int.
    const uint32_t parametro = static_cast<uint32_t>(codigo[0] | (codigo[1] << 8) | (codigo[2] << 16)) |
                               (static_cast<uint32_t>(codigo[3]) << 24);
    auto acha = [&] {
        return std::find_if(digitais_.begin(), digitais_.end(), [&](const auto& d) { return d.first == codigo; });
    };
    if (p.size() == 399) {  // enrolment: packet, template, sum, 0x0A
        const uint8_t flag = static_cast<uint8_t>(flagCadastro_);
        // Back to the default, so a scripted flag affects one enrolment.
        flagCadastro_ = 0x61;
        // Flags above 0x62 leave the store unchanged. Enrolling a code again adds a second entry
        // beside the first.
        if (flag <= 0x62) digitais_.emplace_back(codigo, std::vector<uint8_t>(p.begin() + 13, p.begin() + 397));
        r = pacoteModulo(0x07, parametro, 0, flag);
        fecha();
    } else if (p.size() == 13) {
        switch (p[1]) {
        case 0x03: {
            r = pacoteModulo(0x03, 0, static_cast<uint32_t>(digitais_.size()), 0x61);
            fecha();
            break;
        }
        case 0x18: {  // 128 identifiers a batch, one per template, then their sum and 0x0A
            std::vector<std::array<uint8_t, 4>> ids;
            for (const auto& d : digitais_) ids.push_back(d.first);
            // The parameter's low byte is the batch number. With 300 templates, batch 2 starts at
            // 256 and holds 44 identifiers, 176 bytes; batch 3 starts at the cap of 300 and is
            // empty.
            const size_t inicio = std::min(ids.size(), static_cast<size_t>(p[2]) * 128);
            const size_t n = std::min<size_t>(128, ids.size() - inicio);
            r = pacoteModulo(0x18, static_cast<uint32_t>(n), static_cast<uint32_t>(n * 4), 0x61);
            unsigned soma = 0;
            for (size_t i = inicio; i < inicio + n; ++i)
                for (uint8_t b : ids[i]) {
                    r.push_back(b);
                    soma += b;
                }
            r.push_back(static_cast<uint8_t>(soma));
            r.push_back(0x0A);
            break;
        }
        case 0x89: {  // one template: the reply packet, the data packet, 384 bytes, sum, 0x0A, XOR
            std::vector<uint8_t> modelo(384, 0);
            // Picks among templates sharing one code. The countdown runs only on entries whose
            // code matches, so index 1 takes the second of them; with no such entry the 384 zero
            // bytes are sent.
            int indice = p[8];
            for (const auto& d : digitais_)
                if (d.first == codigo && indice-- == 0) modelo = d.second;
            r = pacoteModulo(0x89, parametro, 384, 0x61);
            const auto dados = pacoteModulo(0x89, parametro, 384, 0x61);
            r.insert(r.end(), dados.begin(), dados.end());
            unsigned soma = 0;
            for (uint8_t b : modelo) soma += b;
            r.insert(r.end(), modelo.begin(), modelo.end());
            r.push_back(static_cast<uint8_t>(soma));
            r.push_back(0x0A);
            fecha();
            break;
        }
        case 0x16: {
            bool achou = false;
            // Searches afresh after each erase, because erasing invalidates the iterator, and so
            // removes every template of this code. Flag 0x69 answers when there was none.
            for (auto i = acha(); i != digitais_.end(); i = acha()) {
                digitais_.erase(i);
                achou = true;
            }
            r = pacoteModulo(0x16, parametro, 0, achou ? 0x61 : 0x69);
            fecha();
            break;
        }
        case 0x17:
            digitais_.clear();
            r = pacoteModulo(0x17, 0, 0, 0x61);
            fecha();
            break;
        default:
            // A command not handled above is echoed with flag 0x99.
            r = pacoteModulo(p[1], 0, 0, 0x99);
            fecha();
            break;
        }
    }
    // Counts the whole module reply including its closing bytes: a lone packet with its XOR is 14.
    h = cabecalhoDe(0x85, r.size());
    return r;
}

void TerminalKelmoFalso::memoriaRep(const std::vector<std::string>& registros) {
    std::lock_guard<std::mutex> l(mutex_);
    memoriaRep_ = registros;
}

void TerminalKelmoFalso::nsrDaData(int nsr) {
    std::lock_guard<std::mutex> l(mutex_);
    nsrDaData_ = nsr;
}

void TerminalKelmoFalso::empregador(const std::vector<uint8_t>& conteudo) {
    std::lock_guard<std::mutex> l(mutex_);
    empregador_ = conteudo;
}

void TerminalKelmoFalso::serial(const std::vector<uint8_t>& conteudo) {
    std::lock_guard<std::mutex> l(mutex_);
    serial_ = conteudo;
}

// Appends without looking for the same code, so one identifier can hold several templates. The
// 0x89 reply announces 384 bytes, so `modelo` should have that length.
void TerminalKelmoFalso::digital(const std::array<uint8_t, 4>& codigo, const std::vector<uint8_t>& modelo) {
    std::lock_guard<std::mutex> l(mutex_);
    digitais_.emplace_back(codigo, modelo);
}

size_t TerminalKelmoFalso::digitais() {
    std::lock_guard<std::mutex> l(mutex_);
    return digitais_.size();
}

void TerminalKelmoFalso::flagCadastro(uint8_t flag) {
    std::lock_guard<std::mutex> l(mutex_);
    flagCadastro_ = flag;
}

// `byte` must be 0 to 63; the index is not checked.
void TerminalKelmoFalso::configuracao(int byte, uint8_t valor) {
    std::lock_guard<std::mutex> l(mutex_);
    configuracao_[static_cast<size_t>(byte)] = valor;
}

std::array<uint8_t, 64> TerminalKelmoFalso::configuracaoAtual() {
    std::lock_guard<std::mutex> l(mutex_);
    return configuracao_;
}

void TerminalKelmoFalso::relogio(int ano, int mes, int dia, int hora, int minuto) {
    std::lock_guard<std::mutex> l(mutex_);
    relogio_ = {static_cast<uint8_t>(ano), static_cast<uint8_t>(mes), static_cast<uint8_t>(dia),
                static_cast<uint8_t>(hora), static_cast<uint8_t>(minuto), 0, 0, 0, 0, 0, 0};
}

std::array<uint8_t, 11> TerminalKelmoFalso::relogioAtual() {
    std::lock_guard<std::mutex> l(mutex_);
    return relogio_;
}

// Replaces the stored records. `tamanhoRegistro` only goes into the 0x93 header, so it must agree
// with the length of the records given.
void TerminalKelmoFalso::registros(const std::vector<std::vector<uint8_t>>& eventos, int tamanhoRegistro) {
    std::lock_guard<std::mutex> l(mutex_);
    registros_ = eventos;
    tamanhoRegistro_ = tamanhoRegistro;
}

size_t TerminalKelmoFalso::registrosGuardados() {
    std::lock_guard<std::mutex> l(mutex_);
    return registros_.size();
}

// May differ from the number stored; a negative value goes back to the real number.
void TerminalKelmoFalso::contagemInformada(int contagem) {
    std::lock_guard<std::mutex> l(mutex_);
    contagem_ = contagem;
}

void TerminalKelmoFalso::memoria(const std::array<uint8_t, 16>& bloco) {
    std::lock_guard<std::mutex> l(mutex_);
    memoria_ = bloco;
}

void TerminalKelmoFalso::relatorio(const std::vector<uint8_t>& conteudo) {
    std::lock_guard<std::mutex> l(mutex_);
    relatorios_.push_back(conteudo);
}

// One fault per command: a second call before the first is used replaces it, whereas falhaModulo
// queues.
void TerminalKelmoFalso::falha(uint8_t comando, Falha f) {
    std::lock_guard<std::mutex> l(mutex_);
    falhas_[comando] = f;
}

// Returns a copy, so the caller can walk it while the server thread keeps adding frames.
std::vector<Quadro> TerminalKelmoFalso::recebidos() {
    std::lock_guard<std::mutex> l(mutex_);
    return quadros_;
}

std::vector<Quadro> TerminalKelmoFalso::recebidos(uint8_t comando) {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<Quadro> r;
    for (const auto& q : quadros_)
        if (q.comando == comando) r.push_back(q);
    return r;
}

bool TerminalKelmoFalso::esperaQuadros(size_t n) {
    std::unique_lock<std::mutex> l(mutex_);
    // `n` is the total since construction, not a number of new frames, and frames already recorded
    // count. The wait gives up after 10 seconds.
    return chegou_.wait_for(l, std::chrono::seconds(10), [&] { return quadros_.size() >= n; });
}

int TerminalKelmoFalso::conexoes() {
    // Connections accepted so far, closed ones included, so a reconnect shows as a higher number.
    std::lock_guard<std::mutex> l(mutex_);
    return conexoes_;
}

void TerminalKelmoFalso::falhaModulo(uint8_t comandoModulo, Falha f) {
    std::lock_guard<std::mutex> l(mutex_);
    falhasModulo_.emplace_back(comandoModulo, f);
}

void TerminalKelmoFalso::espontaneo(const std::vector<uint8_t>& conteudo) {
    // Stays queued while no client is connected; atende sends it on an idle turn, about 20 ms
    // apart.
    std::lock_guard<std::mutex> l(mutex_);
    espontaneos_.push_back(conteudo);
}

size_t TerminalKelmoFalso::relatoriosPendentes() {
    std::lock_guard<std::mutex> l(mutex_);
    return relatorios_.size() + espontaneos_.size();
}

void TerminalKelmoFalso::silencio(bool ligado) {
    std::lock_guard<std::mutex> l(mutex_);
    silencio_ = ligado;
}

void TerminalKelmoFalso::nadaAReportar(bool ligado) {
    std::lock_guard<std::mutex> l(mutex_);
    nadaAReportar_ = ligado;
}

// A report goes out whole: header announcing the content, the content, its XOR byte.
void TerminalKelmoFalso::enviaEspontaneos(int c) {
    // The lock is held through the sends, unlike in responde. A content leaves the queue before it
    // is sent, so relatoriosPendentes() can drop to zero only after the last one went to send.
    std::unique_lock<std::mutex> l(mutex_);
    while (!espontaneos_.empty()) {
        const std::vector<uint8_t> conteudo = espontaneos_.front();
        espontaneos_.pop_front();
        std::vector<uint8_t> saida = cabecalhoRelato(conteudo.size());
        saida.insert(saida.end(), conteudo.begin(), conteudo.end());
        saida.push_back(xorDe(conteudo.data(), conteudo.size()));
        mandaTudo(c, saida);
    }
}

}  // namespace terminal_kelmo
