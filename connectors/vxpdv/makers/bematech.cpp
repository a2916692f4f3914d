// Stand-in for the Bematech printer library: one printer whose state lives in
// "bematech.estado" beside the journal, so successive runs of vxpdv see the same coupon.
// 1 is success. A scripted "retorno" answers the call without touching the printer; a
// scripted "z_pendente=0|1" sets the pending Z reduction before the call is handled.
// Script keys of the status query: ack, st1, st2; of the flags: flags; of the coupon number:
// numero (the text filled).
#include "simulador.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

using vxpdv_simulador::arg;
using vxpdv_simulador::Estado;
using vxpdv_simulador::registra;
using vxpdv_simulador::Resposta;

namespace {

// Flag bits as the printer reports them.
constexpr int kCupomAberto = 1 << 0;
// An open coupon with a Z reduction pending reads as 1 | 8 = 9.
constexpr int kReducaoZPendente = 1 << 3;

constexpr int kOk = 1;
// Refusal for an argument the call cannot use; kStatusInvalido is the refusal for a call that does
// not fit the coupon's present state.
constexpr int kParametroInvalido = -2;
constexpr int kStatusInvalido = -27;

// The printer as the state file keeps it.
struct Impressora {
    // Each exported call builds its own Impressora, so a change made with poe reaches the next
    // call only through grava.
    Estado estado{"bematech"};
    bool aberto() const { return estado.inteiro("aberto", 0) != 0; }
    // Set by IniciaFechamentoCupom and cleared by fechaCupom. While it is set, items can be
    // neither sold nor cancelled, and payments are accepted.
    bool fechando() const { return estado.inteiro("fechando", 0) != 0; }
    bool zPendente() const { return estado.inteiro("z_pendente", 0) != 0; }
    // 0 means that no coupon was ever opened; CancelaCupom relies on this.
    int numero() const { return estado.inteiro("numero", 0); }
    // Cancelled items stay in this count, so the numbers of the other items do not shift.
    int itens() const { return estado.inteiro("itens", 0); }
    int pagamentos() const { return estado.inteiro("pagamentos", 0); }
    // The state keeps the cancelled item numbers as comma-separated text: "2,5" gives {2, 5}.
    // Empty pieces are skipped, so an empty text gives an empty set.
    std::set<int> cancelados() const {
        std::set<int> r;
        std::istringstream in(estado.texto("cancelados", ""));
        for (std::string n; std::getline(in, n, ',');)
            if (!n.empty()) r.insert(std::atoi(n.c_str()));
        return r;
    }
    // Items sold and not cancelled.
    int vendidos() const { return itens() - static_cast<int>(cancelados().size()); }
    // Appends to the list, so "2" followed by item 3 becomes "2,3". It checks neither range nor
    // repetition and does not save: the caller validates first and calls grava afterwards.
    void cancela(int item) {
        std::string t = estado.texto("cancelados", "");
        estado.poe("cancelados", t.empty() ? std::to_string(item) : t + "," + std::to_string(item));
    }
    // Item, payment and number entries are kept until the next AbreCupom, so the closed coupon can
    // still be cancelled. The single grava also saves whatever the caller put just before.
    void fechaCupom() {
        estado.poe("aberto", 0);
        estado.poe("fechando", 0);
        estado.grava();
    }
};

// Journals the call and takes its scripted answer; true when the script fixes the return.
bool chamada(const char* funcao, std::initializer_list<std::string> argumentos, Resposta* r, Impressora* p) {
    // Journaled before the script is consulted, so calls with a scripted return appear in the
    // journal too.
    registra(funcao, argumentos);
    *r = vxpdv_simulador::resposta(funcao);
    // Applied even when "retorno" is scripted as well, and saved, so the pending state lasts
    // beyond this call until a Z reduction or another script changes it.
    if (r->tem("z_pendente")) {
        p->estado.poe("z_pendente", r->inteiro("z_pendente", 0));
        p->estado.grava();
    }
    // On false the caller carries on with the simulated printer, but r may still hold scripted
    // output values that it must honour.
    return r->tem("retorno");
}

// Only null and "" count as empty; a text of blanks passes as filled.
bool vazio(const char* t) { return !t || !*t; }

}  // namespace

// Keeps no trace in the state: the other calls do not check that the port was opened.
VXPDV_EXPORTA int Bematech_FI_AbrePortaSerial() {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_AbrePortaSerial", {}, &r, &p)) return r.retorno(kOk);
    return kOk;
}

// Status words of the last command: ACK 6, ST1 0, ST2 0 unless scripted.
VXPDV_EXPORTA int Bematech_FI_RetornoImpressora(int* ack, int* st1, int* st2) {
    Resposta r;
    Impressora p;
    // No early return here: the three status words must be filled even when the return code is
    // scripted.
    const bool fixo = chamada("Bematech_FI_RetornoImpressora", {}, &r, &p);
    if (ack) *ack = r.inteiro("ack", 6);
    if (st1) *st1 = r.inteiro("st1", 0);
    if (st2) *st2 = r.inteiro("st2", 0);
    return fixo ? r.retorno(kOk) : kOk;
}

VXPDV_EXPORTA int Bematech_FI_VersaoFirmware(char* versao) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_VersaoFirmware", {arg(versao)}, &r, &p)) return r.retorno(kOk);
    // Six characters and the terminator make the 7 bytes.
    vxpdv_simulador::copia(versao, 7, r.texto("versao", "010000"));
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_LeituraX() {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_LeituraX", {}, &r, &p)) return r.retorno(kOk);
    return p.aberto() ? kStatusInvalido : kOk;
}

VXPDV_EXPORTA int Bematech_FI_AbreCupom(const char* cpf) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_AbreCupom", {arg(cpf)}, &r, &p)) return r.retorno(kOk);
    // Refused before any change, so the coupon already open keeps its items and number.
    if (p.aberto() || p.zPendente()) return kStatusInvalido;
    p.estado.poe("aberto", 1);
    p.estado.poe("fechando", 0);
    // The number is taken on opening, so a coupon cancelled later still uses it up.
    p.estado.poe("numero", p.numero() + 1);
    p.estado.poe("itens", 0);
    p.estado.poe("cancelados", "");
    p.estado.poe("pagamentos", 0);
    // Makes CancelaCupom possible again after an earlier coupon was cancelled.
    p.estado.poe("ultimo_cancelado", 0);
    p.estado.grava();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota,
                                        const char* tipo_quantidade, const char* quantidade, int casas_decimais,
                                        const char* valor_unitario, const char* tipo_desconto,
                                        const char* desconto) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_VendeItem",
                {arg(codigo), arg(descricao), arg(aliquota), arg(tipo_quantidade), arg(quantidade),
                 std::to_string(casas_decimais), arg(valor_unitario), arg(tipo_desconto), arg(desconto)},
                &r, &p))
        return r.retorno(kOk);
    // State comes before arguments: an empty code with no coupon open gives -27, not -2.
    if (!p.aberto() || p.fechando()) return kStatusInvalido;
    if (vazio(codigo) || vazio(quantidade) || vazio(valor_unitario)) return kParametroInvalido;
    // The new count is also the item's number, starting at 1, which CancelaItemGenerico expects.
    p.estado.poe("itens", p.itens() + 1);
    p.estado.grava();
    return kOk;
}

// The last item sold and not yet cancelled.
VXPDV_EXPORTA int Bematech_FI_CancelaItemAnterior() {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_CancelaItemAnterior", {}, &r, &p)) return r.retorno(kOk);
    const int ultimo = p.itens();
    // If the last item sold is already cancelled the call is refused; it does not step back to the
    // one before. With 3 sold and "3" cancelled the answer is -27.
    if (!p.aberto() || p.fechando() || ultimo == 0 || p.cancelados().count(ultimo)) return kStatusInvalido;
    p.cancela(ultimo);
    p.estado.grava();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_CancelaItemGenerico(const char* numero) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_CancelaItemGenerico", {arg(numero)}, &r, &p)) return r.retorno(kOk);
    if (!p.aberto() || p.fechando()) return kStatusInvalido;
    // Null, empty and non-numeric text all become 0, which the range check below turns into
    // kParametroInvalido.
    const int item = vazio(numero) ? 0 : std::atoi(numero);
    if (item < 1 || item > p.itens()) return kParametroInvalido;
    // Refusing a repeat keeps the list free of duplicates.
    if (p.cancelados().count(item)) return kStatusInvalido;
    p.cancela(item);
    p.estado.grava();
    return kOk;
}

namespace {

// A payment of the coupon whose closing has begun.
int efetuaPagamento(Impressora* p, const char* forma, const char* valor) {
    // No separate test of aberto is needed: closing begins only on an open coupon, and fechaCupom
    // clears both flags together.
    if (!p->fechando()) return kStatusInvalido;
    if (vazio(forma) || vazio(valor)) return kParametroInvalido;
    // Payments are counted, not added up; TerminaFechamentoCupom asks only for at least one.
    p->estado.poe("pagamentos", p->pagamentos() + 1);
    p->estado.grava();
    return kOk;
}

// Closes at once a coupon with items whose closing has not begun.
int fechaDireto(Impressora* p) {
    // A coupon whose items were all cancelled counts as having none: 2 sold and 2 cancelled give
    // 0, and it cannot be closed.
    if (!p->aberto() || p->fechando() || p->vendidos() == 0) return kStatusInvalido;
    p->fechaCupom();
    return kOk;
}

}  // namespace

VXPDV_EXPORTA int Bematech_FI_EfetuaFormaPagamento(const char* forma, const char* valor) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_EfetuaFormaPagamento", {arg(forma), arg(valor)}, &r, &p)) return r.retorno(kOk);
    return efetuaPagamento(&p, forma, valor);
}

VXPDV_EXPORTA int Bematech_FI_EfetuaFormaPagamentoDescricaoForma(const char* forma, const char* valor,
                                                                 const char* descricao) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_EfetuaFormaPagamentoDescricaoForma", {arg(forma), arg(valor), arg(descricao)}, &r,
                &p))
        return r.retorno(kOk);
    // The description goes to the journal only; the payment is handled as in EfetuaFormaPagamento.
    return efetuaPagamento(&p, forma, valor);
}

VXPDV_EXPORTA int Bematech_FI_IniciaFechamentoCupom(const char* acrescimo_desconto, const char* tipo,
                                                    const char* valor) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_IniciaFechamentoCupom", {arg(acrescimo_desconto), arg(tipo), arg(valor)}, &r, &p))
        return r.retorno(kOk);
    if (!p.aberto() || p.fechando() || p.vendidos() == 0) return kStatusInvalido;
    // From here the items are frozen, and the way on is payments followed by
    // TerminaFechamentoCupom, or a cancellation.
    p.estado.poe("fechando", 1);
    p.estado.grava();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_TerminaFechamentoCupom(const char* mensagem) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_TerminaFechamentoCupom", {arg(mensagem)}, &r, &p)) return r.retorno(kOk);
    if (!p.fechando() || p.pagamentos() == 0) return kStatusInvalido;
    p.fechaCupom();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_FechaCupomResumido(const char* forma, const char* mensagem) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_FechaCupomResumido", {arg(forma), arg(mensagem)}, &r, &p)) return r.retorno(kOk);
    // The argument is checked before the coupon here, so an empty payment form gives -2 even when
    // no coupon is open.
    if (vazio(forma)) return kParametroInvalido;
    return fechaDireto(&p);
}

VXPDV_EXPORTA int Bematech_FI_FechaCupom(const char* forma, const char* acrescimo_desconto, const char* tipo,
                                         const char* valor, const char* valor_pago, const char* mensagem) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_FechaCupom",
                {arg(forma), arg(acrescimo_desconto), arg(tipo), arg(valor), arg(valor_pago), arg(mensagem)}, &r, &p))
        return r.retorno(kOk);
    // The surcharge or discount fields and the message may be empty; they are journaled and not
    // checked.
    if (vazio(forma) || vazio(valor_pago)) return kParametroInvalido;
    return fechaDireto(&p);
}

// The open coupon, else the last one when it was not cancelled yet.
VXPDV_EXPORTA int Bematech_FI_CancelaCupom() {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_CancelaCupom", {}, &r, &p)) return r.retorno(kOk);
    // A second cancellation in a row is refused until AbreCupom clears the mark.
    if (p.numero() == 0 || p.estado.inteiro("ultimo_cancelado", 0)) return kStatusInvalido;
    p.estado.poe("ultimo_cancelado", 1);
    // Harmless on a coupon already closed, and its grava is what saves the mark set above.
    p.fechaCupom();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_NumeroCupom(char* numero) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_NumeroCupom", {arg(numero)}, &r, &p)) {
        // With a scripted return the buffer is left alone unless the script also gives the text.
        if (r.tem("numero")) vxpdv_simulador::copia(numero, 7, r.texto("numero", ""));
        return r.retorno(kOk);
    }
    char texto[16];
    // The remainder keeps the text at six digits: 42 gives "000042" and 1000001 gives "000001".
    std::snprintf(texto, sizeof texto, "%06d", p.numero() % 1000000);
    vxpdv_simulador::copia(numero, 7, r.texto("numero", texto));
    return kOk;
}

// The day ends: an open coupon is cancelled and the pending reduction cleared.
VXPDV_EXPORTA int Bematech_FI_ReducaoZ(const char* data, const char* hora) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_ReducaoZ", {arg(data), arg(hora)}, &r, &p)) return r.retorno(kOk);
    // Must come before fechaCupom, which clears aberto. With no coupon open the mark stays as it
    // was, so the last closed coupon can still be cancelled.
    if (p.aberto()) p.estado.poe("ultimo_cancelado", 1);
    p.estado.poe("z_pendente", 0);
    p.fechaCupom();
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_VerificaReducaoZAutomatica(short* automatica) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_VerificaReducaoZAutomatica", {}, &r, &p)) return r.retorno(kOk);
    // Reports automatic reduction as off; with a scripted return the output is not written.
    if (automatica) *automatica = 0;
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_Sangria(const char* valor) {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_Sangria", {arg(valor)}, &r, &p)) return r.retorno(kOk);
    if (p.aberto()) return kStatusInvalido;
    // The amount only has to be present; it is neither parsed nor kept in the state.
    return vazio(valor) ? kParametroInvalido : kOk;
}

VXPDV_EXPORTA int Bematech_FI_AcionaGaveta() {
    Resposta r;
    Impressora p;
    if (chamada("Bematech_FI_AcionaGaveta", {}, &r, &p)) return r.retorno(kOk);
    return kOk;
}

VXPDV_EXPORTA int Bematech_FI_FlagsFiscais(int* flags) {
    Resposta r;
    Impressora p;
    const bool fixo = chamada("Bematech_FI_FlagsFiscais", {}, &r, &p);
    // Read after chamada, so a "z_pendente" scripted for this very call already shows in the
    // flags.
    const int lidos = (p.aberto() ? kCupomAberto : 0) | (p.zPendente() ? kReducaoZPendente : 0);
    // A scripted value replaces the whole mask and is not merged with the bits read from the
    // state.
    if (flags) *flags = r.inteiro("flags", lidos);
    return fixo ? r.retorno(kOk) : kOk;
}
