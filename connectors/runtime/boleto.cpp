/*
 * Builds the 44-digit bar code of Brazilian bank slips for ten bank layouts, and converts between
 * that code and its typeable line. A 1-based index picks a row of a constant table,
 * barras_tabela_init copies that row's fields into a caller's table, and the values come either
 * from an argument list (barras_make) or from a JSON record (fillTags). Both check the lengths
 * before barras_build joins the parts, which matters because barras_build copies the values whole
 * into a fixed buffer. The direct functions return new text, empty on failure, while the parsers
 * write into the caller's value buffer and record.
 */
#include "boleto.h"

#include "parser_funcs.h"
#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct campoFixo {
    const char* name;
    // Exact number of characters the value must have; 0 leaves it free, as for the date and the
    // amount, which are converted later.
    int length;
};

struct banco {
    const char* name;
    const char* code;
    // At least one slot must stay unused, since barras_tabela_init walks the array until it meets
    // the null name.
    campoFixo campos[BARRAS_MAX_CAMPOS - 1];  // after `banco`; ends with a null name
    int due;                                   // how factor and amount are written
};

// kZeros writes factor and amount as zeros whatever was given. kSempre converts both, so a missing
// date prints an error and gives 0000. kSeHouver converts the date only when it has 10 characters
// and the amount only when it is set, leaving zeros without a message otherwise.
enum { kZeros, kSempre, kSeHouver };

// A row's position plus one is its index, repeated in the cases of campoLivre and in the numbers
// the direct functions and parsers pass, so new rows belong at the end. The order of the fields is
// also the order of the arguments in barras_make. The lengths must agree with campoLivre, whose
// pieces have to add up to 25.
const banco bancos[] = {
    {"BB sem registro", "001", {{"agencia", 4}, {"conta", 5}, {"nosso_nro", 11}, {"vencimento", 0}, {"valor", 0}}, kZeros},
    {"Banco do Brasil", "001", {{"nosso_nro", 17}, {"carteira", 2}, {"vencimento", 0}, {"valor", 0}}, kSempre},
    {"Bradesco", "237",
     {{"agencia", 4}, {"conta", 7}, {"nosso_nro", 11}, {"carteira", 2}, {"vencimento", 0}, {"valor", 0}}, kSempre},
    {"Santander", "033", {{"cod_cedente", 7}, {"nosso_nro", 13}, {"carteira", 3}, {"vencimento", 0}, {"valor", 0}},
     kSempre},
    {"Caixa Economica Federal", "104",
     {{"agencia", 4}, {"cod_cedente", 11}, {"nosso_nro", 10}, {"vencimento", 0}, {"valor", 0}}, kSempre},
    {"Itau", "341",
     {{"agencia", 4}, {"cod_cedente", 6}, {"nosso_nro", 8}, {"carteira", 3}, {"vencimento", 0}, {"valor", 0}},
     kSempre},
    {"Itau carteira 198", "341",
     {{"carteira", 3}, {"nosso_nro", 8}, {"nro_documento", 7}, {"cod_cedente", 5}, {"vencimento", 0}, {"valor", 0}},
     kSeHouver},
    {"Panamericano", "623",
     {{"agencia", 4}, {"carteira", 3}, {"cod_cedente", 7}, {"nosso_nro", 10}, {"vencimento", 0}, {"valor", 0}},
     kSeHouver},
    {"Citibank", "745", {{"carteira", 3}, {"cod_cedente", 9}, {"nosso_nro", 11}, {"vencimento", 0}, {"valor", 0}},
     kSeHouver},
    {"CEF sigcb", "104", {{"cod_cedente", 6}, {"nosso_nro", 15}, {"carteira", 1}, {"vencimento", 0}, {"valor", 0}},
     kSeHouver},
};
constexpr int kBancos = sizeof bancos / sizeof bancos[0];

// Appends the first n characters of the field's value (blank-padded if the value is short).
void poe(char*& out, const barras_tabela* t, const char* name, int from = 0, int n = -1) {
    // An unknown or unset field counts as empty text, so it yields n blanks, or nothing when n is
    // left out. No terminator is written; the caller adds one where it needs it.
    const char* v = barras_get_value(t, name);
    if (!v) v = "";
    const int len = static_cast<int>(std::strlen(v));
    if (n < 0) n = len - from;
    for (int i = 0; i < n; ++i) *out++ = from + i < len ? v[from + i] : ' ';
}

void poeTexto(char*& out, const char* s) {
    while (*s) *out++ = *s++;
}

// The 25 digits of the free field.
void campoLivre(const barras_tabela* t, char* out) {
    // Each case must write exactly 25 characters, because barras_build takes the check digit over
    // 43: 18 before this field and 25 in it. Case 3, for example, writes 4 + 2 + 11 + 7 + 1.
    char* p = out;
    switch (t->banco) {
    case 1:
        poe(p, t, "nosso_nro"), poe(p, t, "agencia"), poeTexto(p, "000"), poe(p, t, "conta"), poeTexto(p, "17");
        break;
    case 2:
        poeTexto(p, "000000"), poe(p, t, "nosso_nro"), poe(p, t, "carteira");
        break;
    case 3:
        poe(p, t, "agencia"), poe(p, t, "carteira"), poe(p, t, "nosso_nro"), poe(p, t, "conta"), poeTexto(p, "0");
        break;
    case 4:
        poeTexto(p, "9"), poe(p, t, "cod_cedente"), poe(p, t, "nosso_nro"), poeTexto(p, "0"), poe(p, t, "carteira");
        break;
    case 5:
        poe(p, t, "nosso_nro"), poe(p, t, "agencia"), poe(p, t, "cod_cedente");
        break;
    case 6: {
        // The digit covers 20 characters in another order than they are stored: agencia, the first
        // 5 of the 6 in cod_cedente, carteira and nosso_nro (4 + 5 + 3 + 8). They are therefore
        // gathered in a buffer of their own.
        char conta[32], *q = conta;
        poe(q, t, "agencia"), poe(q, t, "cod_cedente", 0, 5), poe(q, t, "carteira"), poe(q, t, "nosso_nro");
        *q = '\0';
        poe(p, t, "carteira"), poe(p, t, "nosso_nro");
        *p++ = calc_DAC10(conta, 0, static_cast<int>(q - conta));
        poe(p, t, "agencia"), poe(p, t, "cod_cedente"), poeTexto(p, "000");
        break;
    }
    case 7:
        // These four fields make the 23 characters the digit covers, so it is taken straight from
        // the output. The terminator has to come first, because calc_DAC10 measures the text with
        // strlen.
        poe(p, t, "carteira"), poe(p, t, "nosso_nro"), poe(p, t, "nro_documento"), poe(p, t, "cod_cedente");
        *p = '\0';
        *p++ = calc_DAC10(out, 0, 23);
        poeTexto(p, "0");
        break;
    case 8: {
        // The digit covers agencia, carteira and nosso_nro (4 + 3 + 10 = 17) but not cod_cedente,
        // which stands between them in the output; hence the separate buffer.
        char conta[32], *q = conta;
        poe(q, t, "agencia"), poe(q, t, "carteira"), poe(q, t, "nosso_nro");
        *q = '\0';
        poe(p, t, "agencia"), poe(p, t, "carteira"), poe(p, t, "cod_cedente"), poe(p, t, "nosso_nro");
        *p++ = calc_DAC10(conta, 0, 17);
        break;
    }
    case 9: {
        poeTexto(p, "3"), poe(p, t, "carteira"), poe(p, t, "cod_cedente"), poe(p, t, "nosso_nro");
        // Only the 11 characters of nosso_nro enter this digit, not the carteira and cod_cedente
        // written before it.
        const char* nn = barras_get_value(t, "nosso_nro");
        *p++ = calc_DAC11(nn, 0, 11);
        break;
    }
    case 10: {
        const char* ced = barras_get_value(t, "cod_cedente");
        poe(p, t, "cod_cedente");
        *p++ = calc_DAC11_cef(ced, 0, 6);
        // nosso_nro is cut in three: characters 0 to 2, then carteira, 3 to 5, then a fixed 4, and
        // 6 to 14. With cod_cedente and its digit that makes 24 characters, over which the last
        // digit is taken.
        poe(p, t, "nosso_nro", 0, 3), poe(p, t, "carteira"), poe(p, t, "nosso_nro", 3, 3), poeTexto(p, "4");
        poe(p, t, "nosso_nro", 6, 9);
        *p = '\0';
        *p++ = calc_DAC11_cef(out, 0, 24);
        break;
    }
    }
    *p = '\0';
}

// Days from 1 March of year 0 (proleptic Gregorian).
long diasCivis(int y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its end. That lets (153 * m + 2) / 5 give the days before each month
    // without a leap test: 0 for March, 31 for April, 61 for May. Only differences between two
    // results are meaningful here.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

int doisDigitos(const char* s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// Returns a new 60-byte buffer holding at most 59 characters of the text; it comes from vx_malloc,
// and whoever receives it releases it with vx_free.
char* novoTexto(const char* s) {
    char* r = static_cast<char*>(vx_malloc(60));
    std::snprintf(r, 60, "%s", s);
    return r;
}

// Lays the values out as barras_make expects them: an ignored first entry, the index as text, then
// the fields in table order. Any error becomes an empty string, so callers test for empty text and
// not for null.
char* direta(int index, const char* const* valores, int n) {
    const char* args[BARRAS_MAX_CAMPOS + 2];
    char indice[8];
    std::snprintf(indice, sizeof indice, "%d", index);
    args[0] = "";
    args[1] = indice;
    for (int i = 0; i < n; ++i) args[2 + i] = valores[i];
    char out[60] = "";
    if (barras_make(out, n + 2, args) != 0) out[0] = '\0';
    return novoTexto(out);
}

// Length of the text if it holds digits only, else -1. Empty text gives 0, so fillTags pads an
// empty value to all zeros.
int digitos(const char* s) {
    int n = 0;
    for (; *s; ++s, ++n)
        if (*s < '0' || *s > '9') return -1;
    return n;
}

// Fills the table from the record, else the globals; every field must be given.
bool fillTags(barras_tabela* t, json_value* result, json_value* record, json_value* params) {
    json_value* globals = result ? json_object_find(result, "globals") : nullptr;
    for (int i = 0; i < t->count; ++i) {
        barras_campo& c = t->campos[i];
        // params maps the layout's field name to the name used in the data; the record is searched
        // first, and the globals only when it has no such entry.
        const char* campo = param_get_value(params, c.name);
        json_value* v = *campo ? json_object_find(record, campo) : nullptr;
        if (!v && *campo) v = json_object_find(globals, campo);
        if (v) {
            // The bank's code can be replaced this way too; without a mapping or a match, field 0
            // keeps the code set by barras_tabela_init, which is why only i > 0 is an error.
            barras_set_value(t, c.name, json_get_string(v));
        } else if (i > 0) {
            std::fprintf(stderr, "Faltam campos.\n");
            return false;
        }
        if (!c.length) continue;
        const int len = static_cast<int>(std::strlen(c.value));
        // Short all-digit values get zeros on the left: "12345" for a length of 7 prints a 0 two
        // wide and becomes "0012345". Short values with other characters, and long ones, are
        // refused. barras_make does not pad.
        if (len < c.length && digitos(c.value) >= 0) {
            char cheio[64];
            std::snprintf(cheio, sizeof cheio, "%0*d%s", c.length - len, 0, c.value);
            std::snprintf(c.value, sizeof c.value, "%s", cheio);
        } else if (len != c.length) {
            std::fprintf(stderr, "Campo '%s': tamanho invalido, deveria ter %d.\n", c.name, c.length);
            return false;
        }
    }
    return true;
}

// On any failure value is left as it was and nothing is added to the record. room counts
// characters without the terminator, hence the + 1. When params names a "linha" field, the
// typeable line is also added to the record under that name.
void parserBarras(int index, char* value, int room, json_value* result, json_value* record, json_value* params) {
    barras_tabela t;
    barras_tabela_init(&t, index);
    if (!fillTags(&t, result, record, params)) return;
    char codigo[45];
    if (barras_build(&t, codigo) != 0) return;
    std::snprintf(value, static_cast<size_t>(room) + 1, "%s", codigo);
    char* linha = barras2linha(codigo);
    const char* nome = param_get_value(params, "linha");
    if (record && *nome) json_object_add(record, nome, json_string_new(linha));
    vx_free(linha);
}

}  // namespace

int barras_bancos() { return kBancos; }

const char* barras_banco_nome(int index) { return index >= 1 && index <= kBancos ? bancos[index - 1].name : nullptr; }

// Returns the number of fields, the bank included, or 0 with the table untouched for an index out
// of range. Only the bank's field starts as set; the others read as null until barras_set_value
// fills them.
int barras_tabela_init(barras_tabela* t, int index) {
    if (index < 1 || index > kBancos) return 0;
    const banco& b = bancos[index - 1];
    t->banco = index;
    t->count = 1;
    t->campos[0] = barras_campo{"banco", 3, {}, true};
    std::snprintf(t->campos[0].value, sizeof t->campos[0].value, "%s", b.code);
    for (const campoFixo* c = b.campos; c->name; ++c) t->campos[t->count++] = barras_campo{c->name, c->length, {}, false};
    return t->count;
}

// Null means either an unknown field or one not set yet. The pointer leads into the table itself,
// so setting the same field again changes the text behind it.
const char* barras_get_value(const barras_tabela* t, const char* name) {
    for (int i = 0; i < t->count; ++i)
        if (std::strcmp(t->campos[i].name, name) == 0) return t->campos[i].set ? t->campos[i].value : nullptr;
    return nullptr;
}

// A null value marks the field as unset again. Returns -1 for an unknown name. Text too long for
// the slot is cut without notice and the layout's length is not checked, so callers check it
// themselves.
int barras_set_value(barras_tabela* t, const char* name, const char* value) {
    for (int i = 0; i < t->count; ++i)
        if (std::strcmp(t->campos[i].name, name) == 0) {
            std::snprintf(t->campos[i].value, sizeof t->campos[i].value, "%s", value ? value : "");
            t->campos[i].set = value != nullptr;
            return 0;
        }
    return -1;
}

// Modulo 10 digit of text[start, end): weights 2 and 1 alternate from the right, and a product
// above 9 loses 9, which equals adding its two digits. For "18": 8 * 2 = 16 gives 7, 1 * 1 gives
// 1, the sum is 8 and the digit 2. Null text, text shorter than end or an empty range gives a
// blank.
char calc_DAC10(const char* text, int start, int end) {
    if (!text || static_cast<int>(std::strlen(text)) < end || start >= end) return ' ';
    int soma = 0, peso = 2;
    for (int i = end - 1; i >= start; --i) {
        int p = (text[i] - '0') * peso;
        if (p > 9) p -= 9;
        soma += p;
        peso = peso == 2 ? 1 : 2;
    }
    const int d = 10 - soma % 10;
    return static_cast<char>('0' + (d == 10 ? 0 : d));
}

namespace {
// Weighted sum modulo 11, with weights 2 to 9 from the right and then 2 again. For "123": 3 * 2 +
// 2 * 3 + 1 * 4 = 16, remainder 5.
int resto11(const char* text, int start, int end) {
    int soma = 0, peso = 2;
    for (int i = end - 1; i >= start; --i) {
        soma += (text[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma % 11;
}
}  // namespace

// Gives 11 minus the remainder, so "123" with remainder 5 gives 6. Remainders 0 and 1 would give
// 11 and 10, which do not fit one digit, and become 1; the result for digits is thus never 0.
char calc_DAC11(const char* text, int start, int end) {
    if (!text || static_cast<int>(std::strlen(text)) < end || start >= end) return ' ';
    const int r = resto11(text, start, end);
    return static_cast<char>('0' + (r == 0 || r == 1 || r == 10 ? 1 : 11 - r));
}

// Differs from calc_DAC11 in the results 10 and 11, which become 0 here and 1 there.
char calc_DAC11_cef(const char* text, int start, int end) {
    if (!text || static_cast<int>(std::strlen(text)) < end || start >= end) return ' ';
    const int d = 11 - resto11(text, start, end);
    return static_cast<char>('0' + (d >= 10 ? 0 : d));
}

// Days from 07/10/1997 to a dd/mm/yyyy date, as four digits; out needs 5 bytes. 21/02/2025 gives
// 9999 and the next day, 10000 days away, gives 1000, after which the values 1000 to 9999 repeat.
// Null or short text prints an error and gives 0000.
void calc_fator(const char* date, char* out) {
    if (!date || std::strlen(date) < 10) {
        std::fprintf(stderr, "Erro ao tentar calcular fator...\n");
        std::snprintf(out, 5, "0000");
        return;
    }
    // Only the day, the month and the last two digits of the year are read, at fixed positions;
    // the century is taken as 2000.
    long dias = diasCivis(2000 + doisDigitos(date + 8), doisDigitos(date + 3), doisDigitos(date)) -
                diasCivis(1997, 10, 7);
    // The four digits ran out on 21/02/2025 (9999); the banks start again at 1000.
    if (dias > 9999) dias = 1000 + (dias - 10000) % 9000;
    if (dias < 0) dias = 0;
    std::snprintf(out, 5, "%04ld", dias);
}

// Amount in cents. The first comma starts the decimals, other non-digits are skipped, and zeros
// fill up to two decimals: "1.234,5" collects 12345 with one decimal and becomes 123450, while
// "10" becomes 1000. Null gives 0, and -1 means more than 10 digits.
long long calc_valor(const char* text) {
    if (!text) return 0;
    long long n = 0;
    int decimais = -1;
    for (const char* p = text; *p; ++p) {
        if (*p == ',' && decimais < 0) {
            decimais = 0;
        } else if (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p - '0');
            if (decimais >= 0) ++decimais;
            // Checked at every digit, so a long text stops here before n can overflow.
            if (n > 9999999999LL) return -1;
        }
    }
    for (int d = decimais < 0 ? 0 : decimais; d < 2; ++d) n *= 10;
    return n > 9999999999LL ? -1 : n;
}

// Needs a valid index in the table and values already checked for length, as corpo has no room for
// arbitrary text. out must hold 45 bytes and is written only on success; -5 means the amount does
// not fit.
int barras_build(const barras_tabela* t, char* out) {
    const banco& b = bancos[t->banco - 1];
    char corpo[64];
    char* p = corpo;
    poe(p, t, "banco");
    *p++ = '9';
    char fator[5] = "0000";
    long long valor = 0;
    const char* venc = barras_get_value(t, "vencimento");
    const char* val = barras_get_value(t, "valor");
    if (b.due == kSempre) {
        calc_fator(venc, fator);
        valor = calc_valor(val);
    } else if (b.due == kSeHouver) {
        if (venc && std::strlen(venc) == 10) calc_fator(venc, fator);
        if (val) valor = calc_valor(val);
    }
    if (valor < 0) {
        std::fprintf(stderr, "Campo 'valor': nao cabe em 10 digitos.\n");
        return -5;
    }
    char fv[40];
    // Four characters of factor and ten of amount, zero-filled; the copy takes just these 14,
    // without the terminator.
    std::snprintf(fv, sizeof fv, "%s%010lld", fator, valor);
    std::memcpy(p, fv, 14);
    p += 14;
    campoLivre(t, p);
    // General check digit over the other 43, put in as the fifth.
    char dv = calc_DAC11(corpo, 0, 43);
    // corpo lacks the check digit, so its first 4 characters go out, then the digit, then the
    // other 39: 4 + 1 + 39 = 44.
    std::memcpy(out, corpo, 4);
    out[4] = dv;
    std::memcpy(out + 5, corpo + 4, 39);
    out[44] = '\0';
    return 0;
}

// Takes arguments laid out like those of a main function: args[0] is ignored, args[1] is the
// 1-based index and the fields follow. Returns 0, or -1 for an index missing or below 1, -2 for
// one past the table, -3 for a missing field, -4 for a wrong length, and the result of
// barras_build otherwise.
int barras_make(char* out, int count, const char* const* args) {
    const int index = count > 1 && args[1] ? std::atoi(args[1]) : 0;
    if (index < 1) {
        std::fprintf(stderr, "(1) Indice banco invalido: %s\n", count > 1 && args[1] ? args[1] : "");
        return -1;
    }
    if (index > kBancos) {
        std::fprintf(stderr, "(2) Indice banco invalido: %d\n", index - 1);
        return -2;
    }
    barras_tabela t;
    barras_tabela_init(&t, index);
    for (int i = 1; i < t.count; ++i) {
        // Field 0 is the bank, which the index already gives, so field 1 comes from args[2].
        const int a = i + 1;
        if (a >= count || !args[a]) {
            std::fprintf(stderr, "Faltam campos.\n");
            return -3;
        }
        barras_campo& c = t.campos[i];
        if (c.length && static_cast<int>(std::strlen(args[a])) != c.length) {
            std::fprintf(stderr, "Campo '%s': tamanho invalido, deveria ter %d.\n", c.name, c.length);
            return -4;
        }
        barras_set_value(&t, c.name, args[a]);
    }
    return barras_build(&t, out);
}

// Here and in the direct functions below, the array must follow the field order of the table row
// whose number goes to direta. This layout requires a date and an amount but writes both as zeros.
char* barras_bb_sem_registro(const char* agencia, const char* conta, const char* nosso_nro, const char* vencimento,
                             const char* valor) {
    const char* v[] = {agencia, conta, nosso_nro, vencimento, valor};
    return direta(1, v, 5);
}
char* barras_bb(const char* nosso_nro, const char* carteira, const char* vencimento, const char* valor) {
    const char* v[] = {nosso_nro, carteira, vencimento, valor};
    return direta(2, v, 4);
}
char* barras_bradesco(const char* agencia, const char* conta, const char* nosso_nro, const char* carteira,
                      const char* vencimento, const char* valor) {
    const char* v[] = {agencia, conta, nosso_nro, carteira, vencimento, valor};
    return direta(3, v, 6);
}
char* barras_santander(const char* cod_cedente, const char* nosso_nro, const char* carteira, const char* vencimento,
                       const char* valor) {
    const char* v[] = {cod_cedente, nosso_nro, carteira, vencimento, valor};
    return direta(4, v, 5);
}
char* barras_cef(const char* agencia, const char* cod_cedente, const char* nosso_nro, const char* vencimento,
                 const char* valor) {
    const char* v[] = {agencia, cod_cedente, nosso_nro, vencimento, valor};
    return direta(5, v, 5);
}
char* barras_itau(const char* agencia, const char* cod_cedente, const char* nosso_nro, const char* carteira,
                  const char* vencimento, const char* valor) {
    const char* v[] = {agencia, cod_cedente, nosso_nro, carteira, vencimento, valor};
    return direta(6, v, 6);
}
// The parameters start with carteira and include nro_documento, following row 7 and not the order
// of barras_itau.
char* barras_itau_198(const char* carteira, const char* nosso_nro, const char* nro_documento,
                      const char* cod_cedente, const char* vencimento, const char* valor) {
    const char* v[] = {carteira, nosso_nro, nro_documento, cod_cedente, vencimento, valor};
    return direta(7, v, 6);
}
char* barras_panamericano(const char* agencia, const char* carteira, const char* cod_cedente, const char* nosso_nro,
                          const char* vencimento, const char* valor) {
    const char* v[] = {agencia, carteira, cod_cedente, nosso_nro, vencimento, valor};
    return direta(8, v, 6);
}
char* barras_citi(const char* carteira, const char* cod_cedente, const char* nosso_nro, const char* vencimento,
                  const char* valor) {
    const char* v[] = {carteira, cod_cedente, nosso_nro, vencimento, valor};
    return direta(9, v, 5);
}
char* barras_cef_sigcb(const char* cod_cedente, const char* nosso_nro, const char* carteira, const char* vencimento,
                       const char* valor) {
    const char* v[] = {cod_cedente, nosso_nro, carteira, vencimento, valor};
    return direta(10, v, 5);
}

// Moves the free field to the front: bank, the fixed 9 and free digits 1 to 5, then 6 to 15, then
// 16 to 25, each group followed by its own modulo 10 digit. The general check digit and the 14
// characters of factor and amount close the line, 54 characters with points and spaces. Null or
// fewer than 44 characters gives an empty string.
char* barras2linha(const char* b) {
    char out[60] = "";
    if (b && std::strlen(b) >= 44) {
        char c1[10], c2[11], c3[11];
        std::memcpy(c1, b, 4), std::memcpy(c1 + 4, b + 19, 5), c1[9] = '\0';
        std::memcpy(c2, b + 24, 10), c2[10] = '\0';
        std::memcpy(c3, b + 34, 10), c3[10] = '\0';
        std::snprintf(out, sizeof out, "%.5s.%.4s%c %.5s.%.5s%c %.5s.%.5s%c %c %.14s", c1, c1 + 5,
                      calc_DAC10(c1, 0, 9), c2, c2 + 5, calc_DAC10(c2, 0, 10), c3, c3 + 5, calc_DAC10(c3, 0, 10), b[4],
                      b + 5);
    }
    return novoTexto(out);
}

// Text shorter than the 54 characters barras2linha writes gives an empty string, so 47 bare digits
// do too.
char* linha2barras(const char* linha) {
    if (!linha || std::strlen(linha) < 54) return novoTexto("");
    char d[61];
    std::snprintf(d, sizeof d, "%.60s", linha);
    core_purge_spaces(d);
    char out[60] = "";
    // The offsets count the 47 digits without separators. Positions 9, 20 and 31 hold the groups'
    // own digits, which are dropped without being compared; 32 is the general check digit, and 33
    // to 46 are factor and amount.
    if (std::strlen(d) >= 47)
        std::snprintf(out, sizeof out, "%.4s%c%.14s%.5s%.10s%.10s", d, d[32], d + 33, d + 4, d + 10, d + 21);
    return novoTexto(out);
}

// Takes the digit over the whole text; null or empty text gives a single blank, not an empty
// string.
char* barras_DAC10(const char* text) {
    const char r[2] = {calc_DAC10(text, 0, text ? static_cast<int>(std::strlen(text)) : 0), '\0'};
    return novoTexto(r);
}

char* barras_DAC11(const char* text) {
    const char r[2] = {calc_DAC11(text, 0, text ? static_cast<int>(std::strlen(text)) : 0), '\0'};
    return novoTexto(r);
}

// This parser and those below differ only in the layout number given to parserBarras; the three
// unnamed JSON arguments are not used.
void parser_bradesco(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                     json_value* p) {
    parserBarras(3, v, room, res, rec, p);
}
void parser_santander(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                      json_value* p) {
    parserBarras(4, v, room, res, rec, p);
}
void parser_bb(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
               json_value* p) {
    parserBarras(2, v, room, res, rec, p);
}
void parser_caixa(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                  json_value* p) {
    parserBarras(5, v, room, res, rec, p);
}
void parser_itau(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                 json_value* p) {
    parserBarras(6, v, room, res, rec, p);
}
void parser_itau198(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                    json_value* p) {
    parserBarras(7, v, room, res, rec, p);
}
void parser_panamericano(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                         json_value* p) {
    parserBarras(8, v, room, res, rec, p);
}
void parser_citi(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                 json_value* p) {
    parserBarras(9, v, room, res, rec, p);
}
void parser_cef_sigcb(char* v, int room, json_value* res, json_value* rec, json_value*, json_value*, json_value*,
                      json_value* p) {
    parserBarras(10, v, room, res, rec, p);
}

// Reads the typeable line from v and leaves it there. The bar code goes only to the record, under
// the name that params gives for "codigo_barras", and is an empty string when the line is too
// short.
void parser_linha2barras(char* v, int, json_value*, json_value* rec, json_value*, json_value*, json_value*,
                         json_value* p) {
    char* codigo = linha2barras(v);
    const char* nome = param_get_value(p, "codigo_barras");
    if (rec && *nome) json_object_add(rec, nome, json_string_new(codigo));
    vx_free(codigo);
}
