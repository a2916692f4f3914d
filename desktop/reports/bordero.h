#pragma once
// The bordero: the statement of one operation for the client who sold its titles. Titles
// by due date (substitutes and substituted ones left out), the numbered charge lines, the
// gross and net in figures and in words, the firm, the client and the guarantor, and a
// heading with the firm's city and the operation's date written out. Three-section
// template: head, title row, middle, charge row, foot. Zizuzedav ("bordero.htm") and fund
// ("bordero_fundo.htm") layouts.
#include "documentos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

inline const QString kModeloBordero = QStringLiteral("bordero.htm");
inline const QString kModeloBorderoFundo = QStringLiteral("bordero_fundo.htm");

struct PedidoBordero {
    qint64 operacao = 0;
    bool omitirDespesas = false;  // "Omitir despesas": read by the zizuzedav layout only
    bool fundo = false;
};

struct TituloBordero {
    QDate vencimento;
    QString docto;
    QString sacado;
    QString praca;
    Moeda valor;
};

// The operation's charges, each rounded to the cent as the document reads it.
struct FigurasBordero {
    Moeda des, adval, subtot_impostos, subtot_serv, subtot_iof, subtot_reemb;
    Moeda desp_outras, desp_transp, desp_doc, desp_check;
};

// The heading's row: firm, operation, client, the client's further data and guarantor
// (NULL where the client has none of those rows).
struct CabecalhoBordero {
    QVariant empresa, cnpjEmpresa, cidadeEmpresa;
    QDate data_2;
    qint64 operacao = 0;
    Moeda liquido, bruto;
    QVariant endereco, cidade, uf;
    QDate contrato_data_2;
    QVariant nome, cpf_cnpj;
    QVariant fiadorNome, fiadorRg, fiadorCpf;
};

struct DadosBordero {
    QList<TituloBordero> titulos;
    FigurasBordero figuras;
    std::optional<CabecalhoBordero> cabecalho;
    QVariant rep_legal;  // fund layout
};

// Every row the bordero reads; nullopt when the operation has no row. Throws db::Erro.
std::optional<DadosBordero> LeDadosBordero(const QString& strConn, const PedidoBordero& pedido);
// The page.
QString TextoBordero(const ModeloRelatorio& modelo, const DadosBordero& dados, const PedidoBordero& pedido);
// Fewer than 2 characters (NULL counts as empty): the documents warn "Fiador em Branco".
bool FiadorEmBranco(const QVariant& nome);
// Loads the template, reads the operation and writes and opens the page. A missing
// operation: "Operação não encontrada ou excluída!" and nothing written; a zizuzedav
// bordero with a blank guarantor warns and goes on.
void GeraBordero(const PedidoBordero& pedido);

}  // namespace quelvar
