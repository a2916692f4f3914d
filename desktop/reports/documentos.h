#pragma once
// The shared machinery of the operation and client documents (bordero, addendum,
// contracts, letters): each document is a function from an input struct to the page
// text, filled from a template with the pieces below; the window side only reads its
// controls into the struct, then writes and shows the page. Every value from the
// database or a window is HTML-escaped here; the documents' own markup is not.
#include "motor_relatorio.h"
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

// A text column as a document prints it: empty for NULL.
QString TextoDocumento(const QVariant& valor);
// An amount column read exactly; 0 for NULL or a text that is no number.
Moeda QuantiaDocumento(const QVariant& valor);
// The amount rounded to the cent.
Moeda CentavosDocumento(Moeda valor);
// Currency text with two decimals: "R$ 1.234,56", "-R$ 0,50".
QString MoedaDocumento(Moeda valor);
// The amount in words with "Reais" and "Real"; empty for 0; "Menos ..." below 0.
QString QuantiaPorExtenso(Moeda valor);
// A stored CPF/CNPJ ("1" + digits, as text or number) without its first digit, laid into
// the "@" mask (kMascaraCnpjArroba, kMascaraCpfArroba); NULL or short gives the bare mask.
QString DocumentoArroba(const QVariant& codigo, const QString& mascara);
// A date column (a date, or the server's "yyyy-mm-dd" text); invalid for NULL.
QDate DataColuna(const QVariant& valor);
// "dd/mm/yyyy"; empty for an invalid date.
QString DataDocumento(const QDate& data);
// The city, ", ", the day without a leading zero, " de ", the month's name, " de " and the
// year: "Curitiba, 5 de Março de 2024". An invalid date gives the city and ", " alone.
QString DataEscrita(const QString& cidade, const QDate& data);
// A postal code column as eight digits with leading zeros ("01234567"); empty for NULL.
QString CepOitoDigitos(const QVariant& cep);
// Street, ", ", city, " - ", state; NULL parts count as empty.
QString EnderecoDocumento(const QVariant& endereco, const QVariant& cidade, const QVariant& uf);

// One partner of a client (cli_dados_socios).
struct SocioDocumento {
    QString nome;
    QVariant cpf;  // stored form
    QString rg;
    QString oe;
    QDate oe_data;
    QString sexo;
};
// How a document writes its partners' paragraph.
struct OpcoesSocios {
    // ", " goes before a partner only when the paragraph is already longer than this.
    int separadorApos = 20;
    // Adds " emitido em: " and the RG's issue date when there is one (the contracts).
    bool comDataEmissao = false;
    // A NULL CPF drops its piece (the contracts) instead of printing the bare mask.
    bool semCpfNulo = false;
    // False for plain text (the rich-text contract).
    bool escapaHtml = true;
};
// "NOME, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº 1 - SSP,
// ..." in the partners' order; a partner whose sexo is neither F nor M adds only the
// separator rule's ", ". The result is escaped unless the options say otherwise.
QString ParagrafoSocios(const QList<SocioDocumento>& socios, const OpcoesSocios& opcoes = {});
// The partners of the operation's client, by name. Throws db::Erro.
QList<SocioDocumento> LeSociosOperacao(const QString& strConn, qint64 operacao);

// A template read whole, with no sections: its lines each ended by CR LF. A missing
// template is told to the user and gives nullopt.
std::optional<QString> CarregaModeloInteiro(const QString& arquivo);
// Writes the page as Relatorio.htm and opens it in the browser; false, after telling the
// user, when it could not be written.
bool GravaEMostraDocumento(const QString& texto);

// A database failure or a bad number inside a document, told as the database says it.
void MostraErroDocumento(const QString& texto);

}  // namespace quelvar
