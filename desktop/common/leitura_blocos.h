#pragma once
// A large result read in blocks of rows: one ODBC call fetches a block, with every
// column bound to a text buffer, instead of one call per row and column. For the long
// lists (thousands of rows and more); everything else goes through executar().
#include "campos_lidos.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace quelvar::db {

class LeitorBlocos {
public:
    // Runs the statement (values bound as executar() binds them) on this thread's
    // connection for strConn. Throws Erro.
    LeitorBlocos(const QString& strConn, const QString& sql, const QVariantList& valores = {}, int linhasPorBloco = 1000);
    ~LeitorBlocos();
    LeitorBlocos(const LeitorBlocos&) = delete;
    LeitorBlocos& operator=(const LeitorBlocos&) = delete;

    int colunas() const;
    // Moves to the next row; false after the last. Throws Erro.
    bool proxima();
    // The current row's column c (from 0): NULL, or its text as the server gives it.
    bool nulo(int c) const;
    QString texto(int c) const;
    // The same without a copy: valid until the next proxima().
    CampoLido campo(int c) const;
    // Every column of the current row the same way, into destino[0 .. colunas()).
    void campos(CampoLido* destino) const;
    // A column that holds a whole number (a key); 0 for NULL or no number.
    qint64 inteiro(int c) const;
    // Frees the statement; the reader then has no rows.
    void fechar();

private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};

}  // namespace quelvar::db
