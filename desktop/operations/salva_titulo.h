#pragma once
// Saving a title of title entry: its digitacao row, its checagem checklist and its
// drawee in sacados (inserted when new, updated otherwise), in one transaction; and the
// fields kept or cleared for the next title.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quelvar {

// The entry fields as the window holds them (texts as typed), the kind and the six
// checklist answers by their item data.
struct TituloDigitado {
    QString txordem, txvalor, txdocto, txvencimento;
    int esp = 2;  // 1 cheque, 2 duplicata, 3 nota fiscal, 4 outros
    QString txbanco, txagencia, txcmp;
    QString txmora, txdesc_2, txcustodia;
    QString txcnpj_cpf, txsacado, txTelefone, txnome_pessoa;
    QString txemissao, txcep, txendereco_cob, txbairro, txpraca_pagto, txuf;
    QString txCNAB_obs, txobservacao;
    QString lbCMC7;
    // The document whose sacados record filled the drawee's boxes; empty when they were
    // typed. Boxes loaded for another document are never written onto a drawee.
    QString sacadoCarregadoDe;
    int nota_fiscal_original = 0, nota_fiscal_xerox = 0, canhoto_original = 0, porte_documento = 0, restritivo = 0,
        notificacao = 0;
};

// Name, document, document number, due date and value hold two characters or more
// (and the document is at most 14 digits).
bool TituloCompleto(const TituloDigitado& t);

// The boxes that keep the title from being complete, in the window's order ("Valor",
// "Vencimento", "Número Doc", "CNPJ/CPF", "Sacado"); empty for a complete title.
QStringList CamposQueFaltam(const TituloDigitado& t);
// "O título não foi salvo: preencha ..." naming only those boxes; empty when complete.
QString MensagemTituloIncompleto(const TituloDigitado& t);

// True when the drawee's boxes hold the record loaded for another document than the one
// the title names.
bool SacadoDeOutroDocumento(const TituloDigitado& t);

// The CMC-7 line as stored: without "ç", "<", ">", "," and ".".
QString LimpaCMC7(const QString& linha);

// The amounts and dates of a complete title as the columns can hold them: the message
// that names the first field that cannot be stored (not a number, beyond the columns'
// range, no valid date), or an empty text. An empty discount or custody is 0.
QString ConfereValoresTitulo(const TituloDigitado& t);

// The limits of a title's figures, from the boxes as typed: the value above zero, the
// discount neither negative nor above the value, the late-interest rate not negative, the
// due and issue dates from 1900 on. The message that names the first field out of them,
// or an empty text. An empty discount, rate or date, or a box that reads as no number
// (ConfereValoresTitulo says so), is not checked here.
QString ConfereLimitesTitulo(const QString& valor, const QString& desconto, const QString& mora,
                             const QString& vencimento, const QString& emissao);

struct TituloSalvo {
    bool gravou = false;      // false: the title was incomplete or refused, nothing written
    QString recusa;           // the refusal to show (ConfereValoresTitulo); empty when none
    qint64 digitacao_id = 0;
    bool sacadoNovo = false;  // the drawee's document was not on file
    bool operacaoFechada = false;  // the operation is closed or gone: nothing written
};

// The refusal of a title whose client was deleted meanwhile on another workstation.
inline const QString kClienteExcluidoTitulo =
    QStringLiteral("O cliente desta operação foi excluído em outra estação: o título não foi gravado.");

// The refusal of a title whose drawee boxes were loaded for another document.
inline const QString kSacadoDeOutroDocumento = QStringLiteral(
    "O título não foi salvo: os dados do sacado na tela são de outro CNPJ/CPF. Saia do campo CNPJ/CPF para "
    "carregar os dados deste sacado.");

// Writes the title when it is complete, its drawee boxes belong to its document (else
// `recusa`), its values can be stored (else `recusa`) and its
// operation, locked for the while, is still open (another workstation may have closed it
// since the window loaded) and its client still on file (else `recusa`). A cheque's empty bank, branch and clearing
// code become "0" in `t` too, as the window then shows them. All or nothing: throws
// db::Erro after rolling back.
TituloSalvo SalvaTitulo(const QString& strConn, TituloDigitado& t, qint64 operacao_id, qint64 cli_id,
                        const QDate& hoje);

// What differs between the titles that the program inserts.
struct OpcoesTitulo {
    qint64 conta_id = 0;      // collecting account
    bool substituto = false;  // a replacement of substituted titles: substituto 1, fechado 1
};

// Inserts the title (a cheque's empty bank, branch and clearing code become "0" in `t`)
// and its checagem row on the caller's transaction; gives the new digitacao_id. The
// fields are not checked here. Throws db::Erro.
qint64 InsereTitulo(const QString& strConn, TituloDigitado& t, qint64 operacao_id, qint64 cli_id, const QDate& hoje,
                    const OpcoesTitulo& opcoes);

// What became of the title's drawee.
enum class SacadoGravado {
    Inserido,    // no sacados row held its document
    Atualizado,  // its row rewritten
    SemNome,     // refused: no name (kSacadoEmBranco), nothing written
};
inline const QString kSacadoEmBranco = QStringLiteral("Sacado não pode ficar em branco");

// The title's drawee: inserted when no sacados row holds its document, updated otherwise
// (so a drawee is never inserted twice); never written without a name. Throws db::Erro.
[[nodiscard]] SacadoGravado GravaSacado(const QString& strConn, const TituloDigitado& t);

// The fields after a save: document, value, discount, name, address block and CMC-7
// line cleared, custody at zero, order number moved to the next row (0 and empty stay).
void PreparaProximoTitulo(TituloDigitado& t);

}  // namespace quelvar
