// Stand-in of the Daruma fiscal-printer library: the names vxpdv loads, with C linkage, over
// one simulated printer (coupon open or closed, coupon number, items, payments, Z and X
// pending), kept in "daruma.estado" between runs. Every call is journaled with its arguments.
//
// Script keys (simulador.h): "retorno" makes the call fail with that code (the printer's state
// is left as it was) or succeed when it is 1; "erro" is the extended error code that
// Daruma_FI_RetornaErroExtendido gives after the call; "texto" is the text an out-buffer is
// filled with; Daruma_FI_RetornoImpressora takes "ack", "st1" and "st2".
//
// The printer on its own: opening a coupon while one is open fails with error 56; selling,
// paying or closing without an open coupon fails with 11; cancelling an item that is not
// there fails with 15; cancelling with no coupon ever opened fails with 12; a sale with an
// empty quantity or price fails with 45, one of quantity zero with 28; a closed coupon
// leaves a Z pending and the Z leaves an X pending.
//
// Each exported function can be left out of a build by defining SEM_<its name> (for a
// library that lacks one name of the set).
#include "simulador.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using vxpdv_simulador::arg;
using vxpdv_simulador::registra;

// What an out-buffer held when the call came: vxpdv hands it over empty.
[[maybe_unused]] std::string buffer(const char* b) { return b ? std::string(b, strnlen(b, 20)) : "(null)"; }

// A field left empty or blank: "Campo obrigatório em branco" (45).
[[maybe_unused]] bool emBranco(const char* campo) {
    for (const char* c = campo ? campo : ""; *c; ++c)
        if (*c != ' ') return false;
    return true;
}

// A number that holds no digit other than 0 (0, 0,000): "Foi encontrado um campo em zero" (28).
[[maybe_unused]] bool semAlgarismoAlemDeZero(const char* campo) {
    for (const char* c = campo ? campo : ""; *c; ++c)
        if (*c >= '1' && *c <= '9') return false;
    return true;
}

// One call to the printer: its scripted answer and the printer's state.
class Impressora {
public:
    explicit Impressora(const char* funcao) : resposta_(vxpdv_simulador::resposta(funcao)), estado_("daruma") {}

    // The script makes this call fail: the code, the state untouched but for the error.
    bool roteiroFalha() const { return resposta_.tem("retorno") && resposta_.retorno(1) != 1; }
    int falhaDoRoteiro() { return termina(resposta_.retorno(0), resposta_.texto("erro", "000")); }

    bool cupomAberto() const { return estado_.inteiro("cupom", 0) == 1; }
    int numero() const { return estado_.inteiro("numero", 0); }
    int inteiro(const char* chave) const { return estado_.inteiro(chave, 0); }
    std::string texto(const char* chave, const std::string& padrao) const { return estado_.texto(chave, padrao); }
    void poe(const char* chave, const std::string& valor) { estado_.poe(chave, valor); }
    void poe(const char* chave, int valor) { estado_.poe(chave, valor); }

    // The printer refuses the call with its own error code.
    int falha(int erro) {
        char t[8];
        std::snprintf(t, sizeof t, "%03d", erro);
        return termina(0, resposta_.texto("erro", t));
    }
    int sucesso() { return termina(1, resposta_.texto("erro", "000")); }

    // Fills an out-buffer of 'tamanho' bytes: the scripted text, else the printer's.
    void preenche(char* destino, int tamanho, const std::string& proprio) const {
        vxpdv_simulador::copia(destino, tamanho, resposta_.texto("texto", proprio));
    }

    // A coupon closed: a Z is due.
    void fechaCupom() {
        poe("cupom", 0);
        poe("z", 1);
    }

private:
    int termina(int codigo, const std::string& erro) {
        estado_.poe("erro", erro);
        estado_.grava();
        return codigo;
    }
    vxpdv_simulador::Resposta resposta_;
    vxpdv_simulador::Estado estado_;
};

// Calls that only need an open coupon and change nothing else.
[[maybe_unused]] int comCupomAberto(const char* funcao) {
    Impressora p(funcao);
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    return p.sucesso();
}

// Calls the printer always accepts.
[[maybe_unused]] int aceita(const char* funcao) {
    Impressora p(funcao);
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    return p.sucesso();
}

// Calls that keep a setting.
[[maybe_unused]] int guarda(const char* funcao, const char* chave, const char* valor) {
    Impressora p(funcao);
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    p.poe(chave, arg(valor));
    return p.sucesso();
}

// Calls that fill a 20-byte out-text.
[[maybe_unused]] int informa(const char* funcao, char* destino, const std::string& proprio) {
    Impressora p(funcao);
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    p.preenche(destino, 20, proprio);
    return p.sucesso();
}

// Closes the open coupon.
[[maybe_unused]] int fecha(const char* funcao) {
    Impressora p(funcao);
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    p.fechaCupom();
    return p.sucesso();
}

// Cancels item n (1-based) of the open coupon, once.
[[maybe_unused]] int cancelaItem(Impressora& p, int n) {
    const std::string cancelados = p.texto("cancelados", ";");
    const std::string marca = ";" + std::to_string(n) + ";";
    if (n < 1 || n > p.inteiro("itens") || cancelados.find(marca) != std::string::npos) return p.falha(15);
    p.poe("cancelados", cancelados + std::to_string(n) + ";");
    return p.sucesso();
}

[[maybe_unused]] std::string zeroUm(int v) { return v ? "1" : "0"; }

}  // namespace

#ifndef SEM_Daruma_Registry_Porta
VXPDV_EXPORTA int Daruma_Registry_Porta(const char* porta) {
    registra("Daruma_Registry_Porta", {arg(porta)});
    return guarda("Daruma_Registry_Porta", "porta", porta);
}
#endif

#ifndef SEM_Daruma_Registry_Velocidade
VXPDV_EXPORTA int Daruma_Registry_Velocidade(const char* velocidade) {
    registra("Daruma_Registry_Velocidade", {arg(velocidade)});
    return guarda("Daruma_Registry_Velocidade", "velocidade", velocidade);
}
#endif

#ifndef SEM_Daruma_FI_RetornoImpressora
// The status after the last command; it leaves the extended error of that command alone.
VXPDV_EXPORTA int Daruma_FI_RetornoImpressora(int* ack, int* st1, int* st2) {
    registra("Daruma_FI_RetornoImpressora", {});
    const vxpdv_simulador::Resposta r = vxpdv_simulador::resposta("Daruma_FI_RetornoImpressora");
    if (ack) *ack = r.inteiro("ack", 6);
    if (st1) *st1 = r.inteiro("st1", 0);
    if (st2) *st2 = r.inteiro("st2", 0);
    return r.retorno(1);
}
#endif

#ifndef SEM_Daruma_FI_RetornaErroExtendido
VXPDV_EXPORTA int Daruma_FI_RetornaErroExtendido(char* erro) {
    registra("Daruma_FI_RetornaErroExtendido", {buffer(erro)});
    const vxpdv_simulador::Resposta r = vxpdv_simulador::resposta("Daruma_FI_RetornaErroExtendido");
    const vxpdv_simulador::Estado e("daruma");
    vxpdv_simulador::copia(erro, 20, r.texto("texto", e.texto("erro", "000")));
    return r.retorno(1);
}
#endif

#ifndef SEM_Daruma_FI_VersaoFirmware
VXPDV_EXPORTA int Daruma_FI_VersaoFirmware(char* versao) {
    registra("Daruma_FI_VersaoFirmware", {buffer(versao)});
    return informa("Daruma_FI_VersaoFirmware", versao, "01.00.00");
}
#endif

#ifndef SEM_Daruma_FI_LeituraX
VXPDV_EXPORTA int Daruma_FI_LeituraX() {
    registra("Daruma_FI_LeituraX", {});
    Impressora p("Daruma_FI_LeituraX");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    p.poe("x", 0);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_AbreCupom
VXPDV_EXPORTA int Daruma_FI_AbreCupom(const char* cpf_cnpj) {
    registra("Daruma_FI_AbreCupom", {arg(cpf_cnpj)});
    Impressora p("Daruma_FI_AbreCupom");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (p.cupomAberto()) return p.falha(56);
    p.poe("cupom", 1);
    p.poe("numero", p.numero() + 1);
    p.poe("itens", 0);
    p.poe("cancelados", ";");
    p.poe("pagamentos", 0);
    p.poe("consumidor", arg(cpf_cnpj));
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_VendeItem
VXPDV_EXPORTA int Daruma_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota,
                                      const char* tipo_quantidade, const char* quantidade, short casas_decimais,
                                      const char* valor, const char* tipo_desconto, const char* valor_desconto) {
    registra("Daruma_FI_VendeItem", {arg(codigo), arg(descricao), arg(aliquota), arg(tipo_quantidade), arg(quantidade),
                                     std::to_string(casas_decimais), arg(valor), arg(tipo_desconto),
                                     arg(valor_desconto)});
    Impressora p("Daruma_FI_VendeItem");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    // The printer sells nothing of no quantity or no price.
    if (emBranco(quantidade) || emBranco(valor)) return p.falha(45);
    if (semAlgarismoAlemDeZero(quantidade)) return p.falha(28);
    p.poe("itens", p.inteiro("itens") + 1);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_EfetuaFormaPagamento
VXPDV_EXPORTA int Daruma_FI_EfetuaFormaPagamento(const char* forma, const char* valor) {
    registra("Daruma_FI_EfetuaFormaPagamento", {arg(forma), arg(valor)});
    Impressora p("Daruma_FI_EfetuaFormaPagamento");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    p.poe("pagamentos", p.inteiro("pagamentos") + 1);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_EfetuaFormaPagamentoDescricaoForma
VXPDV_EXPORTA int Daruma_FI_EfetuaFormaPagamentoDescricaoForma(const char* forma, const char* valor,
                                                              const char* descricao) {
    registra("Daruma_FI_EfetuaFormaPagamentoDescricaoForma", {arg(forma), arg(valor), arg(descricao)});
    Impressora p("Daruma_FI_EfetuaFormaPagamentoDescricaoForma");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    p.poe("pagamentos", p.inteiro("pagamentos") + 1);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_FechaCupom
VXPDV_EXPORTA int Daruma_FI_FechaCupom(const char* forma, const char* acrescimo_desconto, const char* tipo,
                                       const char* valor_acrescimo_desconto, const char* valor_pago,
                                       const char* mensagem) {
    registra("Daruma_FI_FechaCupom", {arg(forma), arg(acrescimo_desconto), arg(tipo), arg(valor_acrescimo_desconto),
                                      arg(valor_pago), arg(mensagem)});
    return fecha("Daruma_FI_FechaCupom");
}
#endif

#ifndef SEM_Daruma_FI_NumeroCupom
VXPDV_EXPORTA int Daruma_FI_NumeroCupom(char* numero) {
    registra("Daruma_FI_NumeroCupom", {buffer(numero)});
    const vxpdv_simulador::Estado e("daruma");
    char t[16];
    std::snprintf(t, sizeof t, "%06d", e.inteiro("numero", 0));
    return informa("Daruma_FI_NumeroCupom", numero, t);
}
#endif

#ifndef SEM_Daruma_FI_IniciaFechamentoCupom
VXPDV_EXPORTA int Daruma_FI_IniciaFechamentoCupom(const char* acrescimo_desconto, const char* tipo,
                                                  const char* valor) {
    registra("Daruma_FI_IniciaFechamentoCupom", {arg(acrescimo_desconto), arg(tipo), arg(valor)});
    return comCupomAberto("Daruma_FI_IniciaFechamentoCupom");
}
#endif

#ifndef SEM_Daruma_FI_TerminaFechamentoCupom
VXPDV_EXPORTA int Daruma_FI_TerminaFechamentoCupom(const char* mensagem) {
    registra("Daruma_FI_TerminaFechamentoCupom", {arg(mensagem)});
    return fecha("Daruma_FI_TerminaFechamentoCupom");
}
#endif

#ifndef SEM_Daruma_FI_FechaCupomResumido
VXPDV_EXPORTA int Daruma_FI_FechaCupomResumido(const char* forma, const char* mensagem) {
    registra("Daruma_FI_FechaCupomResumido", {arg(forma), arg(mensagem)});
    return fecha("Daruma_FI_FechaCupomResumido");
}
#endif

#ifndef SEM_Daruma_FI_CancelaCupom
// The open coupon, else the last one closed.
VXPDV_EXPORTA int Daruma_FI_CancelaCupom() {
    registra("Daruma_FI_CancelaCupom", {});
    Impressora p("Daruma_FI_CancelaCupom");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (p.numero() == 0) return p.falha(12);
    p.poe("cupom", 0);
    p.poe("cancelado", p.numero());
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_ReducaoZ
VXPDV_EXPORTA int Daruma_FI_ReducaoZ(const char* data, const char* hora) {
    registra("Daruma_FI_ReducaoZ", {arg(data), arg(hora)});
    Impressora p("Daruma_FI_ReducaoZ");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (p.cupomAberto()) return p.falha(10);
    p.poe("z", 0);
    p.poe("x", 1);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_Sangria
VXPDV_EXPORTA int Daruma_FI_Sangria(const char* valor) {
    registra("Daruma_FI_Sangria", {arg(valor)});
    Impressora p("Daruma_FI_Sangria");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (p.cupomAberto()) return p.falha(10);
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_AcionaGaveta
VXPDV_EXPORTA int Daruma_FI_AcionaGaveta() {
    registra("Daruma_FI_AcionaGaveta", {});
    return aceita("Daruma_FI_AcionaGaveta");
}
#endif

#ifndef SEM_Daruma_FI_VerificaEstadoImpressora
VXPDV_EXPORTA int Daruma_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    registra("Daruma_FI_VerificaEstadoImpressora", {});
    if (ack) *ack = 6;
    if (st1) *st1 = 0;
    if (st2) *st2 = 0;
    return aceita("Daruma_FI_VerificaEstadoImpressora");
}
#endif

#ifndef SEM_Daruma_FI_CancelaItemAnterior
VXPDV_EXPORTA int Daruma_FI_CancelaItemAnterior() {
    registra("Daruma_FI_CancelaItemAnterior", {});
    Impressora p("Daruma_FI_CancelaItemAnterior");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    return cancelaItem(p, p.inteiro("itens"));
}
#endif

#ifndef SEM_Daruma_FI_CancelaItemGenerico
VXPDV_EXPORTA int Daruma_FI_CancelaItemGenerico(const char* numero_item) {
    registra("Daruma_FI_CancelaItemGenerico", {arg(numero_item)});
    Impressora p("Daruma_FI_CancelaItemGenerico");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    if (!p.cupomAberto()) return p.falha(11);
    return cancelaItem(p, numero_item ? std::atoi(numero_item) : 0);
}
#endif

#ifndef SEM_Daruma_FI_IdentificaConsumidor
VXPDV_EXPORTA int Daruma_FI_IdentificaConsumidor(const char* nome, const char* endereco, const char* cpf_cnpj) {
    registra("Daruma_FI_IdentificaConsumidor", {arg(nome), arg(endereco), arg(cpf_cnpj)});
    return guarda("Daruma_FI_IdentificaConsumidor", "consumidor", cpf_cnpj);
}
#endif

#ifndef SEM_Daruma_FI_StatusCupomFiscal
// "1" while a coupon is open, else "0".
VXPDV_EXPORTA int Daruma_FI_StatusCupomFiscal(char* status) {
    registra("Daruma_FI_StatusCupomFiscal", {buffer(status)});
    Impressora p("Daruma_FI_StatusCupomFiscal");
    if (p.roteiroFalha()) return p.falhaDoRoteiro();
    // abreCupom hands over 16 bytes.
    p.preenche(status, 16, zeroUm(p.cupomAberto()));
    return p.sucesso();
}
#endif

#ifndef SEM_Daruma_FI_VerificaZPendente
VXPDV_EXPORTA int Daruma_FI_VerificaZPendente(char* pendente) {
    registra("Daruma_FI_VerificaZPendente", {buffer(pendente)});
    const vxpdv_simulador::Estado e("daruma");
    return informa("Daruma_FI_VerificaZPendente", pendente, zeroUm(e.inteiro("z", 0)));
}
#endif

#ifndef SEM_Daruma_FI_VerificaXPendente
VXPDV_EXPORTA int Daruma_FI_VerificaXPendente(char* pendente) {
    registra("Daruma_FI_VerificaXPendente", {buffer(pendente)});
    const vxpdv_simulador::Estado e("daruma");
    return informa("Daruma_FI_VerificaXPendente", pendente, zeroUm(e.inteiro("x", 0)));
}
#endif

#ifndef SEM_Daruma_FI_EnviarTextoCNF
VXPDV_EXPORTA int Daruma_FI_EnviarTextoCNF(const char* texto) {
    registra("Daruma_FI_EnviarTextoCNF", {arg(texto)});
    return aceita("Daruma_FI_EnviarTextoCNF");
}
#endif

#ifndef SEM_Daruma_FI_ProgramaFormasPagamento
VXPDV_EXPORTA int Daruma_FI_ProgramaFormasPagamento(const char* formas) {
    registra("Daruma_FI_ProgramaFormasPagamento", {arg(formas)});
    return guarda("Daruma_FI_ProgramaFormasPagamento", "formas", formas);
}
#endif

#ifndef SEM_Daruma_FIMFD_AcionarGuilhotina
VXPDV_EXPORTA int Daruma_FIMFD_AcionarGuilhotina(const char* tipo_corte) {
    registra("Daruma_FIMFD_AcionarGuilhotina", {arg(tipo_corte)});
    return aceita("Daruma_FIMFD_AcionarGuilhotina");
}
#endif

#ifndef SEM_Daruma_FI_ProgramaOperador
VXPDV_EXPORTA int Daruma_FI_ProgramaOperador(const char* nome) {
    registra("Daruma_FI_ProgramaOperador", {arg(nome)});
    return guarda("Daruma_FI_ProgramaOperador", "operador", nome);
}
#endif
