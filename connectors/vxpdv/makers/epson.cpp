// Stand-in for Epson's printer library: the names vxpdv loads for Epson, each journaled with
// its arguments, over one simulated printer kept in "epson.estado" between runs. Success is
// 0. A script line "<function> retorno=N" makes the call fail with N without touching the
// printer; "estado=<text>" on EPSON_Obter_Estado_Impressora or EPSON_Obter_Estado_Cupom, and
// "tabela=<text>" on EPSON_Obter_Tabela_Pagamentos, fill the out-text with that text instead.
//
// Printer state text: 2 hex digits the last command's error (0 when it succeeded), 2 its
// parameter, 4 the port state (0 opened by the last opening, 1 was already open), 4 the printer
// bits (bit 15 on line, bit 0 drawer opened), 4 the fiscal bits (bit 0 coupon open, bit 1 day
// open), 4 the last command (its place in the load table, from 1).
// Coupon state text: "01" open or "00" closed, the coupon number in 6 digits, the item count
// in 4. Payment table: 20 entries of 44 characters, number (2), name (15), then 27 zeros; an
// empty entry has a blank name.
#include "simulador.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vxpdv_simulador::arg;
using vxpdv_simulador::copia;
using vxpdv_simulador::Estado;
using vxpdv_simulador::registra;
using vxpdv_simulador::resposta;

// The stand-in printer's own error codes.
constexpr int kPortaFechada = 0x0101;
// Callers get the whole code, but textoEstado prints only its low byte: kCupomFechado returns 258
// and shows as 02 in the state text.
constexpr int kCupomFechado = 0x0102;
constexpr int kCupomAberto = 0x0103;
constexpr int kItemInvalido = 0x0104;
constexpr int kFormaInvalida = 0x0105;
constexpr int kPagamentoInsuficiente = 0x0106;
constexpr int kDiaFechado = 0x0107;

// These two fix the payment table at 20 * 44 = 880 characters, which fits the 1024 bytes that
// EPSON_Obter_Tabela_Pagamentos gives copia. kEntradas is also the highest payment position that
// the configuring and paying commands accept.
constexpr int kEntradas = 20;
constexpr int kEntrada = 44;

// The place of each command in the load table, for the state's last-command field.
const char* const kComandos[] = {
    "EPSON_RelatorioFiscal_LeituraX",   "EPSON_Serial_Abrir_Porta",
    "EPSON_RelatorioFiscal_Abrir_Dia",  "EPSON_Serial_Abrir_PortaEx",
    "EPSON_Serial_Obter_Estado_Com",    "EPSON_Fiscal_Abrir_Cupom",
    "EPSON_Fiscal_Vender_Item",         "EPSON_Fiscal_Pagamento",
    "EPSON_Fiscal_Desconto_Acrescimo_Subtotal", "EPSON_Fiscal_Fechar_Cupom",
    "EPSON_Fiscal_Fechar_CupomEx",      "EPSON_Fiscal_Cancelar_Cupom",
    "EPSON_RelatorioFiscal_RZ",         "EPSON_NaoFiscal_Sangria",
    "EPSON_Impressora_Abrir_Gaveta",    "EPSON_Obter_Estado_Impressora",
    "EPSON_Fiscal_Cancelar_Ultimo_Item", "EPSON_Fiscal_Cancelar_Item",
    "EPSON_Fiscal_Dados_Usuario",       "EPSON_Obter_Estado_Cupom",
    "EPSON_Config_Operador",            "EPSON_Config_Forma_Pagamento",
    "EPSON_Obter_Tabela_Pagamentos",    "EPSON_Obter_Dados_Arquivos_MF_MFD",
};

// Searches kComandos for the exact name and answers its index plus one, so
// EPSON_Fiscal_Abrir_Cupom, sixth in the list, gives 6. A name outside the list gives 0.
// Reordering the list changes the numbers callers read in the state text.
int lugar(const char* comando) {
    for (size_t i = 0; i < sizeof kComandos / sizeof kComandos[0]; ++i)
        if (std::strcmp(kComandos[i], comando) == 0) return static_cast<int>(i) + 1;
    return 0;
}

// A null pointer becomes an empty text, because building a std::string from null is undefined.
std::string texto(const char* t) { return t ? t : ""; }
// atoll stops at the first character that is not a digit, so "350" gives 350 but "3,50" gives 3.
// Null and text without leading digits give 0, which the position checks of the callers then
// refuse.
long long numero(const char* t) { return t ? std::atoll(t) : 0; }

// The printer between calls.
class Impressora {
public:
    // Building the object loads the state file. Each exported function that needs the printer
    // makes its own Impressora, so calls share nothing in memory and see only what an earlier fim
    // saved.
    Impressora() : estado_("epson") {}

    // A key missing from the state counts as 0, so a printer without a state file starts with its
    // port and coupon closed.
    bool portaAberta() const { return estado_.inteiro("porta", 0) == 1; }
    bool cupomAberto() const { return estado_.inteiro("cupom", 0) == 1; }

    // Ends a command: its code and place go to the state, which is saved.
    int fim(const char* comando, int codigo) {
        // The setters only change the map in memory, and the grava below is what makes a command's
        // changes last. Failed commands end here too, so their code can be read later. Handing the
        // code back lets callers finish with one return.
        estado_.poe("erro", codigo);
        estado_.poe("ultimo", lugar(comando));
        estado_.grava();
        return codigo;
    }

    // The checks every printing command makes first; 0 when it may go on.
    int exige(bool porta, int cupom) const {
        // The port is checked first, so a closed port hides a wrong coupon state. For cupom, 1
        // demands an open coupon, 0 demands a closed one, and another value such as -1 skips the
        // coupon check.
        if (porta && !portaAberta()) return kPortaFechada;
        if (cupom == 1 && !cupomAberto()) return kCupomFechado;
        if (cupom == 0 && cupomAberto()) return kCupomAberto;
        return 0;
    }

    void abrePorta() {
        // The old port state must be read before the next line sets it. The first opening stores 0
        // in "com" and a second one stores 1; in the reverse order it would be 1 each time.
        estado_.poe("com", portaAberta() ? 1 : 0);
        estado_.poe("porta", 1);
    }

    // Builds 20 characters from the saved keys. With no error, a first port opening, coupon and
    // day open and the sixth command last, the text is "00000000800000030006".
    std::string textoEstado() const {
        char t[32];
        const int erro = estado_.inteiro("erro", 0);
        // Bit 15 is set unconditionally, so the simulated printer reports itself on line in its
        // own text; only a scripted text can say otherwise.
        const int impressora = 0x8000 | (estado_.inteiro("gaveta", 0) ? 1 : 0);
        // An open day with an open coupon gives 3, an open day alone gives 2.
        const int fiscal = (cupomAberto() ? 1 : 0) | (estado_.inteiro("dia", 0) ? 2 : 0);
        // The masks keep each field at its fixed width. Without them a code such as 0x0107 would
        // print three digits, and a scripted -1 would print eight instead of FF, shifting the
        // fields after it.
        std::snprintf(t, sizeof t, "%02X%02X%04X%04X%04X%04X", erro & 0xFF, 0, estado_.inteiro("com", 0) & 0xFFFF,
                      impressora, fiscal, estado_.inteiro("ultimo", 0) & 0xFFFF);
        return t;
    }

    std::string textoCupom() const {
        char t[32];
        // Coupon 7, open with two items, gives "010000070002". Cancelled items stay in the count,
        // since poeItens stores the length of the whole list.
        std::snprintf(t, sizeof t, "%s%06d%04d", cupomAberto() ? "01" : "00", estado_.inteiro("numero", 0),
                      estado_.inteiro("itens", 0));
        return t;
    }

    std::string formaPagamento(int posicao) const {
        static const char* const iniciais[] = {"Dinheiro", "Credito", "Debito"};
        // Only positions 1 to 3 have a built-in name, and the range test also guards the array
        // index. The name is a fallback: one saved by EPSON_Config_Forma_Pagamento under the same
        // key wins.
        const std::string padrao = posicao >= 1 && posicao <= 3 ? iniciais[posicao - 1] : "";
        return estado_.texto("forma" + std::to_string(posicao), padrao);
    }

    std::string textoTabela() const {
        std::string t;
        for (int i = 1; i <= kEntradas; ++i) {
            // One byte more than the entry, for the closing zero that snprintf writes.
            char e[kEntrada + 1];
            // The name is padded and also cut to 15, so 2 + 15 + 27 makes 44 characters whatever
            // its length. Entry i therefore starts at (i - 1) * 44, "02Credito" at offset 44.
            std::snprintf(e, sizeof e, "%02d%-15.15s%s", i, formaPagamento(i).c_str(), std::string(27, '0').c_str());
            t += e;
        }
        return t;
    }

    // Gives commands direct access to the keys. What they set through it is lost unless they end
    // with fim.
    Estado& estado() { return estado_; }

    // The values of the coupon's items, a cancelled one as -1.
    std::vector<long long> itens() const {
        std::vector<long long> r;
        const std::string t = estado_.texto("valores", "");
        // The saved text is a comma list: "350,-1,200" gives 350, -1 and 200. An empty text never
        // enters the loop and gives no items.
        size_t i = 0;
        while (i < t.size()) {
            size_t j = t.find(',', i);
            // The last value has no comma after it, so it runs to the end of the text; stepping
            // past that end is what stops the loop.
            if (j == std::string::npos) j = t.size();
            r.push_back(std::atoll(t.substr(i, j - i).c_str()));
            i = j + 1;
        }
        return r;
    }
    // Writes the values and their count together, so that the count in the coupon text cannot
    // drift from the list. Item changes should go through here rather than set either key alone.
    void poeItens(const std::vector<long long>& v) {
        std::string t;
        for (size_t i = 0; i < v.size(); ++i) t += (i ? "," : "") + std::to_string(v[i]);
        estado_.poe("valores", t);
        estado_.poe("itens", static_cast<int>(v.size()));
    }
    // Adds the positive values, which leaves out cancelled items, and subtracts the saved
    // discount. A surcharge is saved as a negative discount, so subtracting raises the total:
    // items 700, -1 and 300 give 900 with "100" and 1100 with "-100".
    long long total() const {
        long long s = 0;
        for (long long v : itens())
            if (v > 0) s += v;
        return s - std::atoll(estado_.texto("desconto", "0").c_str());
    }

    // Clears what belongs to a single coupon: payments, discount and items. The coupon number, the
    // day and the consumer stay. EPSON_Fiscal_Abrir_Cupom calls it too, to start from nothing.
    void fechaCupom() {
        estado_.poe("cupom", 0);
        estado_.poe("pago", "0");
        estado_.poe("desconto", "0");
        poeItens({});
    }

    // A cancelled item's value.
    static constexpr long long kCancelado = -1;

private:
    Estado estado_;
};

// The scripted failure of a call, 0 when there is none; `r` keeps the rest of the answer.
int falhaRoteirizada(const vxpdv_simulador::Resposta& r) { return r.existe() ? r.retorno(0) : 0; }

// 2 gives 100. Zero or negative places give 1 and more than 12 are treated as 12, so the result is
// fit to divide by and stays within long long.
long long potencia10(int casas) {
    long long p = 1;
    for (int i = 0; i < casas && i < 12; ++i) p *= 10;
    return p;
}

}  // namespace

// Answers 0 for an open port and 1 for a closed one. It does not call fim, so the query leaves the
// saved error and last command as they were.
VXPDV_EXPORTA int EPSON_Serial_Obter_Estado_Com() {
    registra("EPSON_Serial_Obter_Estado_Com", {});
    Impressora p;
    const auto r = resposta("EPSON_Serial_Obter_Estado_Com");
    // A script line decides the answer here even when its code is 0, whereas falhaRoteirizada lets
    // a 0 go on to the real work.
    if (r.existe()) return r.retorno(0);
    return p.portaAberta() ? 0 : 1;
}

VXPDV_EXPORTA int EPSON_Serial_Abrir_PortaEx() {
    // The call is journaled before anything can fail, so a scripted failure leaves its trace as
    // well. The other commands keep this order.
    registra("EPSON_Serial_Abrir_PortaEx", {});
    Impressora p;
    // The variable is nonzero only for a scripted failure, which skips the command's own effect.
    // fim still records the code and the command, so a later state query reports them.
    if (const int f = falhaRoteirizada(resposta("EPSON_Serial_Abrir_PortaEx"))) return p.fim("EPSON_Serial_Abrir_PortaEx", f);
    p.abrePorta();
    return p.fim("EPSON_Serial_Abrir_PortaEx", 0);
}

// The speed and port number go to the journal only. The effect on the state is the same as that of
// EPSON_Serial_Abrir_PortaEx.
VXPDV_EXPORTA int EPSON_Serial_Abrir_Porta(int velocidade, short porta) {
    registra("EPSON_Serial_Abrir_Porta", {std::to_string(velocidade), std::to_string(porta)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta("EPSON_Serial_Abrir_Porta"))) return p.fim("EPSON_Serial_Abrir_Porta", f);
    p.abrePorta();
    return p.fim("EPSON_Serial_Abrir_Porta", 0);
}

VXPDV_EXPORTA int EPSON_RelatorioFiscal_Abrir_Dia() {
    const char* nome = "EPSON_RelatorioFiscal_Abrir_Dia";
    registra(nome, {});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    // The -1 lets the day be opened whatever the coupon state; opening a day that is already open
    // succeeds and changes nothing.
    if (const int e = p.exige(true, -1)) return p.fim(nome, e);
    p.estado().poe("dia", 1);
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_RelatorioFiscal_LeituraX() {
    const char* nome = "EPSON_RelatorioFiscal_LeituraX";
    registra(nome, {});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    // An open coupon refuses the reading with kCupomAberto, and the counter is then left alone.
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    p.estado().poe("leiturasx", p.estado().inteiro("leiturasx", 0) + 1);
    return p.fim(nome, 0);
}

// Needs an open port, no open coupon and an open day, checked in that order. The underscore in
// nome_ keeps it apart from the local that holds the function's name.
VXPDV_EXPORTA int EPSON_Fiscal_Abrir_Cupom(char* cpf, char* nome_, char* endereco1, char* endereco2, int posicao) {
    const char* nome = "EPSON_Fiscal_Abrir_Cupom";
    registra(nome, {arg(cpf), arg(nome_), arg(endereco1), arg(endereco2), std::to_string(posicao)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    if (!p.estado().inteiro("dia", 0)) return p.fim(nome, kDiaFechado);
    // The reset has to come before "cupom" is set, because fechaCupom puts it to 0. The number
    // then goes up by one, so the first coupon of a new state is 1.
    p.fechaCupom();
    p.estado().poe("cupom", 1);
    p.estado().poe("numero", p.estado().inteiro("numero", 0) + 1);
    p.estado().poe("consumidor", texto(cpf));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Vender_Item(char* codigo, char* descricao, char* qtd, int casasQtd, char* tipoQtd,
                                           char* preco, int casasValor, char* aliquota, int linhas) {
    const char* nome = "EPSON_Fiscal_Vender_Item";
    registra(nome, {arg(codigo), arg(descricao), arg(qtd), std::to_string(casasQtd), arg(tipoQtd), arg(preco),
                    std::to_string(casasValor), arg(aliquota), std::to_string(linhas)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    auto itens = p.itens();
    // The value stays in the unit of preco: "350" times "1500" with three quantity places is
    // 525000 / 1000 = 525. Multiplying first keeps the fraction of the quantity, and the division
    // drops what is left over.
    itens.push_back(numero(preco) * numero(qtd) / potencia10(casasQtd));
    p.poeItens(itens);
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Cancelar_Item(char* item) {
    const char* nome = "EPSON_Fiscal_Cancelar_Item";
    registra(nome, {arg(item)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    auto itens = p.itens();
    // Items are numbered from 1 in the order sold. A null or unreadable number becomes 0 and is
    // refused below.
    const long long n = numero(item);
    // The range tests must stand before the indexing. An item already cancelled is refused, so a
    // second cancellation of the same number fails.
    if (n < 1 || n > static_cast<long long>(itens.size()) || itens[n - 1] == Impressora::kCancelado)
        return p.fim(nome, kItemInvalido);
    // The item is marked rather than removed, so the items after it keep their numbers.
    itens[n - 1] = Impressora::kCancelado;
    p.poeItens(itens);
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Cancelar_Ultimo_Item() {
    const char* nome = "EPSON_Fiscal_Cancelar_Ultimo_Item";
    registra(nome, {});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    auto itens = p.itens();
    // Looks only at the last place in the list. After one success a second call fails instead of
    // stepping back to an earlier item.
    if (itens.empty() || itens.back() == Impressora::kCancelado) return p.fim(nome, kItemInvalido);
    itens.back() = Impressora::kCancelado;
    p.poeItens(itens);
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Pagamento(char* forma, char* valor, int casas, char* descr1, char* descr2) {
    const char* nome = "EPSON_Fiscal_Pagamento";
    registra(nome, {arg(forma), arg(valor), std::to_string(casas), arg(descr1), arg(descr2)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    const long long posicao = numero(forma);
    // Position 0, one above 20 or one without a name is refused. The cast to int comes after the
    // range tests, so it cannot lose digits.
    if (posicao < 1 || posicao > kEntradas || p.formaPagamento(static_cast<int>(posicao)).empty())
        return p.fim(nome, kFormaInvalida);
    // Payments add up over several calls: "500" and then "300" leave 800, which
    // EPSON_Fiscal_Fechar_Cupom compares with the total. The sum is kept as text because the
    // integer setter takes only an int.
    p.estado().poe("pago", std::to_string(std::atoll(p.estado().texto("pago", "0").c_str()) + numero(valor)));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Desconto_Acrescimo_Subtotal(char* valor, int casas, int desconto, int percentual) {
    const char* nome = "EPSON_Fiscal_Desconto_Acrescimo_Subtotal";
    registra(nome, {arg(valor), std::to_string(casas), std::to_string(desconto), std::to_string(percentual)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    long long v = numero(valor);
    // A percentage carries its own decimal places: on a total of 2000, "1000" with two places
    // means 10 percent, and 2000 * 1000 / 10000 gives 200.
    if (percentual) v = p.total() * v / (100 * potencia10(casas));
    // The sign carries the kind: a discount of 200 is saved as "200", a surcharge as "-200", ready
    // for total to subtract.
    p.estado().poe("desconto", std::to_string(desconto ? v : -v));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Fechar_Cupom(int cortaPapel, int adicional) {
    const char* nome = "EPSON_Fiscal_Fechar_Cupom";
    registra(nome, {std::to_string(cortaPapel), std::to_string(adicional)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    // Paying more than the total is accepted. Paying less leaves the coupon open with its
    // payments, so another payment can follow: 800 paid against 900 fails, and 100 more lets it
    // close.
    if (std::atoll(p.estado().texto("pago", "0").c_str()) < p.total()) return p.fim(nome, kPagamentoInsuficiente);
    p.fechaCupom();
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Fechar_CupomEx(char* valor) {
    const char* nome = "EPSON_Fiscal_Fechar_CupomEx";
    registra(nome, {arg(valor)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    // Closes whatever has been paid, without the comparison that EPSON_Fiscal_Fechar_Cupom makes;
    // valor is only journaled.
    p.fechaCupom();
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Cancelar_Cupom() {
    const char* nome = "EPSON_Fiscal_Cancelar_Cupom";
    registra(nome, {});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    // The same reset as a closing. The number is not given back, so the next coupon takes the
    // following one.
    p.fechaCupom();
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_RelatorioFiscal_RZ(char* data, char* hora, int horarioVerao, char* saida) {
    const char* nome = "EPSON_RelatorioFiscal_RZ";
    registra(nome, {arg(data), arg(hora), std::to_string(horarioVerao)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    // With the day closed, EPSON_Fiscal_Abrir_Cupom answers kDiaFechado until
    // EPSON_RelatorioFiscal_Abrir_Dia runs.
    p.estado().poe("dia", 0);
    p.estado().poe("reducoes", p.estado().inteiro("reducoes", 0) + 1);
    // Answers the count just raised, "1" after the first reduction. The caller's buffer is taken
    // to hold 28 bytes, and a null one is skipped by copia.
    copia(saida, 28, std::to_string(p.estado().inteiro("reducoes", 0)));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_NaoFiscal_Sangria(char* valor, int casas) {
    const char* nome = "EPSON_NaoFiscal_Sangria";
    registra(nome, {arg(valor), std::to_string(casas)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    // Withdrawals accumulate as text for the same range reason as payments.
    p.estado().poe("sangrias", std::to_string(std::atoll(p.estado().texto("sangrias", "0").c_str()) + numero(valor)));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Impressora_Abrir_Gaveta() {
    const char* nome = "EPSON_Impressora_Abrir_Gaveta";
    registra(nome, {});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, -1)) return p.fim(nome, e);
    // From now on the lowest printer bit of the state text is set.
    p.estado().poe("gaveta", 1);
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Fiscal_Dados_Usuario(char* cpf, char* nome_, char* endereco1, char* endereco2, int posicao) {
    const char* nome = "EPSON_Fiscal_Dados_Usuario";
    registra(nome, {arg(cpf), arg(nome_), arg(endereco1), arg(endereco2), std::to_string(posicao)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 1)) return p.fim(nome, e);
    // Replaces the consumer given at the opening. Only the first argument is kept; the others
    // reach the journal alone.
    p.estado().poe("consumidor", texto(cpf));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Config_Operador(char* operador) {
    const char* nome = "EPSON_Config_Operador";
    registra(nome, {arg(operador)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    p.estado().poe("operador", texto(operador));
    return p.fim(nome, 0);
}

VXPDV_EXPORTA int EPSON_Config_Forma_Pagamento(int vinculado, char* indice, char* forma) {
    const char* nome = "EPSON_Config_Forma_Pagamento";
    registra(nome, {std::to_string(vinculado), arg(indice), arg(forma)});
    Impressora p;
    if (const int f = falhaRoteirizada(resposta(nome))) return p.fim(nome, f);
    if (const int e = p.exige(true, 0)) return p.fim(nome, e);
    const long long posicao = numero(indice);
    if (posicao < 1 || posicao > kEntradas || texto(forma).empty()) return p.fim(nome, kFormaInvalida);
    // Cut to the 15 characters that a table entry can show. formaPagamento reads this same key, so
    // the new name is accepted for payment and appears in the table at once.
    p.estado().poe("forma" + std::to_string(posicao), texto(forma).substr(0, 15));
    return p.fim(nome, 0);
}

// The out-texts: a scripted text, else the printer's own.

VXPDV_EXPORTA int EPSON_Obter_Estado_Impressora(char* estado) {
    const char* nome = "EPSON_Obter_Estado_Impressora";
    registra(nome, {});
    Impressora p;
    const auto r = resposta(nome);
    // Returns without fim, so asking for the state does not overwrite the last command and error
    // that it reports.
    if (const int f = falhaRoteirizada(r)) return f;
    // 21 is the 20 characters of the text plus the closing zero; a longer scripted text is cut to
    // 20.
    copia(estado, 21, r.texto("estado", p.textoEstado()));
    return 0;
}

VXPDV_EXPORTA int EPSON_Obter_Estado_Cupom(char* estado) {
    const char* nome = "EPSON_Obter_Estado_Cupom";
    registra(nome, {});
    Impressora p;
    const auto r = resposta(nome);
    if (const int f = falhaRoteirizada(r)) return f;
    // The printer's own text normally takes 12 characters; the rest of the size leaves room for a
    // scripted one.
    copia(estado, 64, r.texto("estado", p.textoCupom()));
    return 0;
}

VXPDV_EXPORTA int EPSON_Obter_Tabela_Pagamentos(char* tabela) {
    const char* nome = "EPSON_Obter_Tabela_Pagamentos";
    registra(nome, {});
    Impressora p;
    const auto r = resposta(nome);
    if (const int f = falhaRoteirizada(r)) return f;
    // A scripted text may run to 1023 characters, more than the 880 of the table itself, so the
    // caller's buffer must hold 1024 bytes.
    copia(tabela, 1024, r.texto("tabela", p.textoTabela()));
    return 0;
}

// Touches no printer state: it answers the scripted code, or 0 without one.
VXPDV_EXPORTA int EPSON_Obter_Dados_Arquivos_MF_MFD() {
    registra("EPSON_Obter_Dados_Arquivos_MF_MFD", {});
    return resposta("EPSON_Obter_Dados_Arquivos_MF_MFD").retorno(0);
}
