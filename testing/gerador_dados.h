#pragma once
// A firm's data set made up from a seed: clients, drawees, operations with their worksheets
// and detail rows, titles in their usual states over several years, the cash book with its
// postings, client adjustments and the holidays of every year; the titles the older bank
// return settled in its files, with its `cnab` log and each file's totals. The same profile and seed
// always give the same rows. Written as tab-separated files, one per table, and loaded in
// bulk (LOAD DATA LOCAL INFILE) into a database made from schema + seed.
#include "banco_teste.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quelvar::teste {

struct PerfilDados {
    QString nome;
    int clientes = 0;
    int sacados = 0;
    int operacoes = 0;
    int titulos = 0;
    int linhasCaixa = 0;  // caixa_nova rows, every one with its entradas row
    int acertos = 0;
    int anos = 6;
    // The drawee with most titles (sacados_id 1) has this many of them.
    int titulosSacadoMaior = 0;
    QDate fim;            // the last day with data; the data spans `anos` years before it
    quint64 semente = 0;
    // One file of the older bank return in twenty has its value total reversed by the older
    // cash book (an "ESTORNO" pair naming nothing): the ledger as it stands before the
    // upgrade pairs them, which is how the benchmarks of the link take it.
    bool estornosNoCaixaAntigo = true;
};

// 200 clients, 20,000 drawees, 50,000 operations, 500,000 titles, 1.5 M cash lines.
PerfilDados PerfilMedio();
// One tenth of it, for tests that need volume.
PerfilDados PerfilPequeno();
// A hundredth, for tests that only need every table and state present.
PerfilDados PerfilMinimo();
// By name ("medio", "pequeno", "minimo"); throws std::invalid_argument for another.
PerfilDados PerfilPorNome(const QString& nome);

// What the generator wrote: the tables in load order, each with its file and column list.
struct TabelaGerada {
    QString tabela;
    QString arquivo;
    QString colunas;  // "(a, b, c)" for LOAD DATA
    qint64 linhas = 0;
};

// Writes the profile's files into `pasta` (created if missing). Throws std::runtime_error.
QList<TabelaGerada> GeraArquivos(const PerfilDados& p, const QString& pasta);

// Creates database `banco` from db/schema.sql and db/seed.sql and loads the profile into
// it, the tables side by side through the mariadb client. Throws std::runtime_error.
void CarregaPerfil(const ServidorTeste& s, const QString& banco, const PerfilDados& p);

// A stored CPF (11 digits) or CNPJ (14 digits) with valid check digits, made from `base`.
QString CpfValido(quint64 base);
QString CnpjValido(quint64 base);

}  // namespace quelvar::teste
