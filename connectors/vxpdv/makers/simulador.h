// What the stand-in printer libraries share: the script of what the next calls return, the
// journal of every call with its arguments, and the printer's state kept between runs.
//
// Script (file named by VXPDV_SIM_ROTEIRO): one answer a line, "<function> key=value ...";
// blank lines and lines beginning with '#' are skipped. A call of a function takes the first
// line naming it and removes it from the file, so the lines script the next calls in order;
// a line with "vezes=0" stays and answers every call, "vezes=N" answers N calls. A value may
// be double-quoted, with \" \\ \n \t and \xHH inside. The key "retorno" is the return code;
// the other keys are each stand-in's own (filled texts, status words).
//
// Journal (file named by VXPDV_SIM_DIARIO): one line a call, the function's name and then each
// argument after a tab; in the arguments a backslash, tab, line feed and carriage return are
// written \\ \t \n \r and every other byte below 32 or from 127 up as \xHH.
//
// State: "<maker>.estado" beside the journal (or in the working folder without a journal),
// lines "key=value" with values written as in the journal.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

// Marks a library function: C linkage, exported (everything else of a stand-in is hidden).
#define VXPDV_EXPORTA extern "C" __attribute__((visibility("default")))

namespace vxpdv_simulador {

// One scripted answer; empty when the script holds none for the function.
class Resposta {
public:
    bool existe() const { return existe_; }
    int retorno(int padrao) const { return inteiro("retorno", padrao); }
    bool tem(const std::string& chave) const { return campos_.count(chave) != 0; }
    std::string texto(const std::string& chave, const std::string& padrao) const;
    int inteiro(const std::string& chave, int padrao) const;

private:
    friend Resposta resposta(const char* funcao);
    bool existe_ = false;
    std::map<std::string, std::string> campos_;
};

// Takes the next scripted answer for the function from the script.
Resposta resposta(const char* funcao);

// Appends the call to the journal.
void registra(const char* funcao, std::initializer_list<std::string> argumentos);
// The text of an argument that may be null, for the journal ("(null)" then).
std::string arg(const char* texto);

// The printer's state of one maker, read when made, written by grava().
class Estado {
public:
    explicit Estado(const char* fabricante);
    std::string texto(const std::string& chave, const std::string& padrao) const;
    int inteiro(const std::string& chave, int padrao) const;
    void poe(const std::string& chave, const std::string& valor) { valores_[chave] = valor; }
    void poe(const std::string& chave, int valor) { valores_[chave] = std::to_string(valor); }
    void grava() const;

private:
    std::string arquivo_;
    std::map<std::string, std::string> valores_;
};

// Copies the text into the caller's buffer of that size, cut to fit and zero-ended.
void copia(char* destino, int tamanho, const std::string& texto);

// Escaping of the journal and the state file, and its reverse.
std::string escapa(const std::string& texto);
std::string desescapa(const std::string& texto);

}  // namespace vxpdv_simulador
