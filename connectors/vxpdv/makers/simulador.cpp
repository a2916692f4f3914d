#include "simulador.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace vxpdv_simulador {

namespace {

// An unset variable reads as an empty text, which callers take as no script or no journal.
std::string ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

int hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole text must be a number: "12" gives 12, while "12x" and an empty text give the default.
int paraInteiro(const std::string& t, int padrao) {
    if (t.empty()) return padrao;
    char* fim = nullptr;
    const long v = std::strtol(t.c_str(), &fim, 10);
    return fim && *fim == '\0' ? static_cast<int>(v) : padrao;
}

// Splits a script line into words; a double-quoted part keeps its blanks.
std::vector<std::string> palavras(const std::string& linha) {
    std::vector<std::string> r;
    std::string atual;
    bool tem = false, aspas = false;
    for (size_t i = 0; i < linha.size(); ++i) {
        const char c = linha[i];
        if (aspas) {
            if (c == '"') {
                aspas = false;
            } else if (c == '\\' && i + 1 < linha.size()) {
                // The backslash and the character after it are kept as they are, so an escaped
                // quote does not end the quoted part. desescapa decodes them once the word is
                // complete.
                atual += c;
                atual += linha[++i];
            } else {
                atual += c;
            }
        } else if (c == '"') {
            // Setting tem here makes "" count as a word, although it adds no characters.
            aspas = tem = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (tem) r.push_back(desescapa(atual));
            atual.clear();
            tem = false;
        } else {
            atual += c;
            tem = true;
        }
    }
    if (tem) r.push_back(desescapa(atual));
    return r;
}

std::vector<std::string> linhasDe(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream in(arquivo, std::ios::binary);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

void gravaLinhas(const std::string& arquivo, const std::vector<std::string>& linhas) {
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    for (const auto& l : linhas) out << l << '\n';
}

// A word written back between double quotes.
std::string entreAspas(const std::string& palavra) {
    std::string r;
    // escapa leaves quotes alone, and a bare one would end the word early when palavras reads the
    // line again, so it is written as \x22.
    for (char c : escapa(palavra)) r += c == '"' ? std::string("\\x22") : std::string(1, c);
    return r;
}

std::string pastaDoDiario() {
    const std::string d = ambiente("VXPDV_SIM_DIARIO");
    const size_t barra = d.rfind('/');
    return barra == std::string::npos ? std::string(".") : d.substr(0, barra);
}

}  // namespace

std::string escapa(const std::string& texto) {
    std::string r;
    // The bytes are taken as unsigned so that those from 128 up compare as large numbers and print
    // as two hex digits; C3 becomes \xC3.
    for (unsigned char c : texto) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\t': r += "\\t"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        default:
            if (c < 32 || c >= 127) {
                char b[8];
                std::snprintf(b, sizeof b, "\\x%02X", c);
                r += b;
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r;
}

std::string desescapa(const std::string& texto) {
    std::string r;
    for (size_t i = 0; i < texto.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (texto[i] != '\\' || i + 1 == texto.size()) {
            r += texto[i];
            continue;
        }
        const char c = texto[++i];
        if (c == 't') r += '\t';
        else if (c == 'n') r += '\n';
        else if (c == 'r') r += '\r';
        else if (c == 'x' && i + 2 < texto.size() && hexa(texto[i + 1]) >= 0 && hexa(texto[i + 2]) >= 0) {
            r += static_cast<char>(hexa(texto[i + 1]) * 16 + hexa(texto[i + 2]));
            i += 2;
        } else r += c;
    }
    return r;
}

std::string Resposta::texto(const std::string& chave, const std::string& padrao) const {
    auto i = campos_.find(chave);
    return i == campos_.end() ? padrao : i->second;
}

int Resposta::inteiro(const std::string& chave, int padrao) const {
    auto i = campos_.find(chave);
    return i == campos_.end() ? padrao : paraInteiro(i->second, padrao);
}

Resposta resposta(const char* funcao) {
    Resposta r;
    const std::string arquivo = ambiente("VXPDV_SIM_ROTEIRO");
    if (arquivo.empty() || !funcao) return r;
    std::vector<std::string> linhas = linhasDe(arquivo);
    for (size_t i = 0; i < linhas.size(); ++i) {
        std::vector<std::string> p = palavras(linhas[i]);
        if (p.empty() || p[0][0] == '#' || p[0] != funcao) continue;
        r.existe_ = true;
        for (size_t j = 1; j < p.size(); ++j) {
            const size_t igual = p[j].find('=');
            if (igual == std::string::npos) r.campos_[p[j]] = "";
            else r.campos_[p[j].substr(0, igual)] = p[j].substr(igual + 1);
        }
        // Without the key a line answers once. With vezes=3 the line is rewritten as 2, then as 1,
        // and the third call erases it. Zero matches neither branch, so the file stays untouched.
        const int vezes = r.inteiro("vezes", 1);
        if (vezes == 1) {
            linhas.erase(linhas.begin() + static_cast<long>(i));
            gravaLinhas(arquivo, linhas);
        } else if (vezes > 1) {
            // The line stays with one answer less.
            std::string resto = p[0];
            for (size_t j = 1; j < p.size(); ++j)
                if (p[j].rfind("vezes=", 0) != 0) resto += " \"" + entreAspas(p[j]) + "\"";
            linhas[i] = resto + " vezes=" + std::to_string(vezes - 1);
            gravaLinhas(arquivo, linhas);
        }
        break;
    }
    return r;
}

void registra(const char* funcao, std::initializer_list<std::string> argumentos) {
    const std::string arquivo = ambiente("VXPDV_SIM_DIARIO");
    if (arquivo.empty()) return;
    std::string linha = funcao ? funcao : "";
    for (const auto& a : argumentos) linha += "\t" + escapa(a);
    linha += "\n";
    // Opened to append and closed at each call, so every line is handed over before the function
    // goes on.
    if (FILE* f = std::fopen(arquivo.c_str(), "ab")) {
        std::fwrite(linha.data(), 1, linha.size(), f);
        std::fclose(f);
    }
}

std::string arg(const char* texto) { return texto ? texto : "(null)"; }

Estado::Estado(const char* fabricante) : arquivo_(pastaDoDiario() + "/" + fabricante + ".estado") {
    for (const auto& l : linhasDe(arquivo_)) {
        // Splits at the first equals sign, so a value may contain others.
        const size_t igual = l.find('=');
        if (igual != std::string::npos) valores_[l.substr(0, igual)] = desescapa(l.substr(igual + 1));
    }
}

std::string Estado::texto(const std::string& chave, const std::string& padrao) const {
    auto i = valores_.find(chave);
    return i == valores_.end() ? padrao : i->second;
}

int Estado::inteiro(const std::string& chave, int padrao) const {
    auto i = valores_.find(chave);
    return i == valores_.end() ? padrao : paraInteiro(i->second, padrao);
}

void Estado::grava() const {
    std::vector<std::string> linhas;
    for (const auto& [k, v] : valores_) linhas.push_back(k + "=" + escapa(v));
    gravaLinhas(arquivo_, linhas);
}

void copia(char* destino, int tamanho, const std::string& texto) {
    if (!destino || tamanho <= 0) return;
    // One byte is held back for the closing zero: a size of 21 copies at most 20 characters.
    const size_t n = std::min(texto.size(), static_cast<size_t>(tamanho - 1));
    std::memcpy(destino, texto.data(), n);
    destino[n] = '\0';
}

}  // namespace vxpdv_simulador
