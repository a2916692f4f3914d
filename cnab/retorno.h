#pragma once
// The bank return reader: a CNAB 400 return file loaded into lines, its detail records cut
// by the layout of the bank in its header, bound to the stored titles through the key the
// remittance wrote, and sorted into orphans, paid, sent and ignored.
#include "numeros.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar::cnab {

// The loaded file. Linhas[0] exists and stays empty; lines are numbered from 1.
struct ArquivoRetorno {
    QStringList Linhas{QString()};
    int TotalLinhas = 0;
    int BancoArquivo = 0;
    QString NomeBancoArquivo;  // header 80-94
    QStringList cabecalho;  // the header fields as the header list shows them
};

// Larger files are refused: 10,000 records are about 4 MB.
inline constexpr qint64 kMaiorRetorno = 64LL * 1024 * 1024;
inline const QString kMsgRetornoGrande = QStringLiteral("Arquivo grande demais para um retorno (mais de 64 MB).");
inline const QString kMsgBancoNaoSuportado = QStringLiteral("Banco nao Suportado pelo sistema.");
inline const QString kMsgSelecioneConta = QStringLiteral("Selecione uma Conta Corrente!");
inline const QString kMsgRetornoSemRegistros = QStringLiteral("O arquivo não contém registros de retorno.");
inline const QString kMsgNaoERetorno =
    QStringLiteral("O arquivo não é um arquivo de retorno de cobrança: a primeira linha não é o cabeçalho de um retorno.");

// The file's bytes (CP1252) split into lines: CR, CR LF and a lone LF end a line. With
// `comCabecalho` the header of a file of three lines or more is read into `cabecalho` and
// `BancoArquivo` (0 otherwise, and for a bank code that is no number).
void LeTextoRetorno(const QByteArray& bytes, ArquivoRetorno* arquivo, bool comCabecalho);

enum class CargaRetorno { Lida, NaoAbriu, GrandeDemais };
struct ResultadoCarga {
    CargaRetorno situacao = CargaRetorno::NaoAbriu;
    QString erro;  // why it could not be read
};
// Empties the buffer, then reads the file into it (nothing is kept of a refused file).
ResultadoCarga CarregaRetorno(const QString& caminho, ArquivoRetorno* arquivo, bool comCabecalho);

// Why a loaded file cannot be read as a return (empty when it can): nothing in it but
// blanks, or a header with no detail record before the trailer, holds no return records;
// a first line that is no return header (type 0, file 2 or the literal RETORNO) is no
// return file at all.
QString ConfereArquivoRetorno(const ArquivoRetorno& arquivo);

// A field written in cents as money text ("0000000012345" gives "R$ 123,45"); a field that
// is not all digits counts 0.
QString ValorCentavos(const QString& campo);
Moeda CentavosDoCampo(const QString& campo);

// The date of a ddmmyy field; an invalid QDate (the zero date) for an empty or
// non-numeric field, year 00 and a day that does not exist. Two-digit years as every
// typed year (anoCompleto).
QDate DataCNAB(const QString& campo);

// "cc - text" of the occurrence code at the bank, the code alone when the bank has no text
// for it, an empty text for a bank the reader does not know or a negative code.
QString TextoOcorrencia(int codigo, int banco);

bool BancoSuportado(int banco);

// The title key of a record: 1 to 25 digits after trimming that fit 64 bits.
std::optional<qint64> ChaveTitulo(const QString& campo);

// One detail record, cut by the bank's layout.
struct RegistroRetorno {
    QString numero, docto, nossoNumero;
    Moeda valor;
    QDate vencimento;
    QString entrada, ocorrencia;
    Moeda valorPago, mora, desconto;
    std::optional<Moeda> outros, despesas;  // not set for 479
    QDate dataCredito;
    QString cobranca;  // occurrence text of positions 109-110
    int linha = 0;     // the line of the file it was read from
    // The amount fields that hold anything but digits (an all-blank interest or discount
    // reads 0), named with their positions: such a record is not applied.
    QStringList ilegiveis;
    // The 14 cells of the titles list.
    QStringList textos() const;
};

// The record of one detail line for the bank (a line shorter than 400 reads as if
// blank-filled).
RegistroRetorno LeRegistro(const QString& linha, int banco);

// The detail lines from line 2 up to the trailer (first character "9") or the end; blank
// lines are skipped.
QList<RegistroRetorno> LeRegistros(const ArquivoRetorno& arquivo);

// A record's binding to its stored title.
struct Vinculo {
    bool ok = false;
    qint64 id = 0;
    QString docto, nossoNumero, valor, vencimento;  // the cells of the binding list
};
inline const QString kStatusOk = QStringLiteral("OK");
inline const QString kStatusIgnorado = QStringLiteral("Ignorado");
// The cell of an amount field that holds no amount (left out of the totals).
inline const QString kIlegivel = QStringLiteral("ilegível");

// Looks the keys up in batches, one row per record in order.
QList<Vinculo> Vincula(const QString& strConn, const QList<RegistroRetorno>& registros);

// A row of a class list: the record's cells and, for paid rows, what is applied.
struct LinhaClasse {
    QString id, docto, nossoNumero, valor, vencimento, motivo, mora, desconto, pagamento;
    Moeda valorMoeda, moraMoeda, descontoMoeda;
    QDate dataPagamento;
    int linha = 0;
    QStringList ilegiveis;
    bool marcador = false;  // the "none" row
    QStringList textos(bool pagos) const;
};

enum class Classe { Orfaos, Pagos, Enviados, Ignorados };
// The rows of one class, in record order; the "none" row when a list other than the
// orphans' is empty.
QList<LinhaClasse> Classifica(Classe classe, const QList<RegistroRetorno>& registros, const QList<Vinculo>& vinculos,
                              int banco);

// How a message names a row's title: its document number, or, when the file leaves that
// blank, its key and the bank's number.
QString NomeDoTitulo(const LinhaClasse& l);

// Sum of the amounts of a list (the "none" row counts 0).
Moeda SomaValores(const QList<LinhaClasse>& linhas);

// The report's lines.
QStringList RelatorioRetorno(const QList<RegistroRetorno>& registros, const QList<LinhaClasse>& orfaos,
                             const QList<LinhaClasse>& pagos, const QList<LinhaClasse>& enviados,
                             const QList<LinhaClasse>& ignorados);

}  // namespace quelvar::cnab
