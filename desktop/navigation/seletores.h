#pragma once
// The searches behind the client and drawee pickers (frmBuscaClientes, frmBuscaSacado)
// and the client picker of the client records (frm_cadastrados): which statement a
// name and a document text choose, and the rows it gives.
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace quelvar {

// A searchable table and how its rows are listed.
struct TabelaBusca {
    QString inicio;           // the statement up to the table name and one blank
    QString colunaId;         // row key
    QString colunaDocumento;  // stored CPF/CNPJ number
    QString colunaNome;
    QString ordemDocumento;   // ORDER BY of a document search
    bool soCpfOuCnpj = false; // only 15 (CNPJ) and 12 (CPF) characters are shown
};

const TabelaBusca& TabelaBuscaClientes();  // frmBuscaClientes
const TabelaBusca& TabelaBuscaSacados();   // frmBuscaSacado

// The stored number of a document text as the statements write it: "0" while the text
// holds "_", otherwise "1" followed by the text without "," "." "/" "-". Nothing when
// what is left is not a number.
std::optional<QString> TextoCodigoCPFCNPJ(const QString& documento);

struct ConsultaBusca {
    QString sql;
    QVariantList valores;
};

// The statement chosen by the document box's text and the name argument, first match:
// name anywhere (document empty, name of 2+ characters), name beginning (one
// character), every row by name (document of 0 or 1 character), document anywhere.
// The name goes into the pattern unchanged, so "%" and "_" keep their LIKE meaning.
// Nothing when the document is not a number: no statement is run then.
std::optional<ConsultaBusca> MontaConsultaBusca(const TabelaBusca& t, const QString& documento,
                                                const QString& nome);

struct LinhaBusca {
    qint64 id = 0;
    QString documento;  // as displayed
    QString nome;
};

// The document column as a picker shows it: the CNPJ form for 15 characters; the CPF
// form for any other length, or only for 12 characters in a table marked soCpfOuCnpj
// (any other length is then shown empty).
QString DocumentoExibido(const TabelaBusca& t, const QString& codigo);

// Runs the statement (at most 1000 rows). Throws db::Erro.
QList<LinhaBusca> LeLinhasBusca(const QString& strConn, const TabelaBusca& t, const ConsultaBusca& c);

// The picker's search: the rows of the chosen statement, none when no statement applies
// or it fails (the pickers show no message for a failed search).
QList<LinhaBusca> CarregaBusca(const QString& strConn, const TabelaBusca& t, const QString& documento,
                               const QString& nome);

}  // namespace quelvar
