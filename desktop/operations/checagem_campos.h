#pragma once
// Field checks of title entry: the document number against the operation and a
// cheque's CMC-7 line, where the focus goes by kind of title, the issue date, the
// drawee's document with the drawee's data and history, and the postal-code lookup.
// Only the drawee's document and the issue date hold the focus; the save decides alone
// whether a title is written.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

// ---- Document number ----
// True when the operation already has a title with this document. Throws db::Erro.
bool DocumentoRepetido(const QString& strConn, qint64 operacao_id, const QString& docto);
void AvisaDocumentoRepetido();

// A cheque reader's line: "<" first and more than 30 characters.
struct LinhaCMC7 {
    QString banco;    // positions 2-4
    QString agencia;  // 5-8
    QString cmp;      // 11-13
    QString docto;    // 14-19
    QString linha;    // the whole line, for lbCMC7
};
std::optional<LinhaCMC7> DivideCMC7(const QString& texto);

// ---- Kind of title ----
// Entering the kind with a document number shorter than two characters: the warning.
// True when it was shown.
bool AvisaDocumentoCurto(const QString& txdocto);
// Leaving the kind: every kind but the cheque (1) loses bank, branch, clearing code
// and issue date, and skips the cheque fields.
bool ApagaCamposCheque(int esp);
QString CampoAposEspecie(int esp);  // "txbanco" or "txmora"
// Leaving the person contacted: a cheque skips the issue date and the address block
// ("cbnota_fiscal_original"); other kinds go on (empty).
QString CampoAposPessoa(int esp);

// ---- Issue date ----
// The typed issue date as dd/mm/yyyy, not moved to a business day; an empty text for
// one that is no date (with the warning of DiaUtil when its length rules it out).
QString NormalizaEmissao(const QString& texto);

struct EmissaoConferida {
    QString texto;  // what the field shows afterwards
    enum class Foco { Segue, Volta, Cep } foco = Foco::Segue;
    bool seleciona = false;  // the whole text selected
};
// The issue date on leaving txemissao, with its messages. A due date that is no date
// is not compared.
EmissaoConferida ConfereEmissao(const QString& txemissao, const QString& txvencimento, int esp, const QDate& hoje);

// ---- Drawee ----
// Bare digits that ValidaCNPJ or ValidaCPF accepts.
bool DocumentoSacadoValido(const QString& digitos);
void AvisaDocumentoInvalido();

// The drawee's row as the fields show it.
struct SacadoCadastro {
    QString txTelefone, txnome_pessoa, txsacado, txcep, txendereco_cob, txbairro, txpraca_pagto, txuf;
    QString lbprimeiraoper, lbultimaoper;
};
// The drawee of a valid document; nothing when not on file. Throws db::Erro.
std::optional<SacadoCadastro> SacadoDoDocumento(const QString& strConn, const QString& digitos);

// The four sums of the drawee's titles, of every client and operation, in money form.
struct HistoricoSacado {
    QString lbliquidados, lbavencer, lbvencidos, lbpagosatraso;
};
HistoricoSacado HistoricoDoSacado(const QString& strConn, const QString& digitos, const QDate& hoje);

// ---- Postal code ----
struct CepConferido {
    enum class Acao {
        Nada,      // wrong length, or the address found was not confirmed
        Endereco,  // focus to the billing address (typed by hand)
        Preenche,  // the fields below were confirmed: fill them, focus to txuf
    } acao = Acao::Nada;
    QString txendereco_cob, txbairro, txpraca_pagto, txuf;
};
// On leaving txcep: looks an 8-digit code up while the address is shorter than two
// characters, asks for confirmation and, on Yes, for the street number (promptEndereco).
// Throws db::Erro.
CepConferido ConfereCep(const QString& strConn, const QString& txcep, const QString& txendereco_cob);

}  // namespace quelvar
