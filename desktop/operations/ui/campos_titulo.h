#pragma once
// The fields of a title typed by hand and what title entry and the substitution's entry
// do with them alike: their lists, reading them, the keys, the drawee's look-up by its
// document and the postal code's.
#include "salva_titulo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace quelvar {

// A window's controls of one title.
struct CaixasTitulo {
    QLineEdit *txordem, *txvalor, *txdocto, *txvencimento;
    QComboBox* txesp;
    QLineEdit *txbanco, *txagencia, *txcmp, *txmora, *txdesc_2, *txcustodia, *Text1;
    QLineEdit *txcnpj_cpf, *txsacado, *txTelefone, *txnome_pessoa, *txemissao;
    QLineEdit *txcep, *txendereco_cob, *txbairro, *txpraca_pagto, *txuf;
    QComboBox* txCNAB_obs;
    QLineEdit* txobservacao;
    QLabel* lbCMC7;
    // The checklist, in the order of checagem's columns.
    QComboBox *nota_fiscal_original, *nota_fiscal_xerox, *canhoto_original, *porte_documento, *restritivo,
        *notificacao;
    // "Informações de sacado".
    QLabel *lbvencidos, *lbavencer, *lbpagosatraso, *lbliquidados, *lbprimeiraoper, *lbultimaoper;
    bool valorSoValores = false;  // txvalor takes the amount filter too

    QList<QComboBox*> checagem() const {
        return {notificacao, restritivo, canhoto_original, porte_documento, nota_fiscal_original, nota_fiscal_xerox};
    }
};

// "Sim" (item data 1) and "Não" (0), left on "Não", the last entry.
void PreencheChecagem(const QList<QComboBox*>& listas);
// "D" (2), "C" (1), "N" (3), "O" (4), left on "D".
void PreencheEspecies(QComboBox* txesp);
// The messages of mensagem_cnab by text (item data mensagem_id), none selected and the
// text empty. A database failure is shown.
void PreencheMensagensCnab(QComboBox* txCNAB_obs);
// The company's late-interest rate: the settings window's txmora when it is loaded, else
// the stored default.
QString MoraDaEmpresa();

// The fields as typed, the kind and the checklist answers by their item data.
TituloDigitado LeCaixasTitulo(const CaixasTitulo& c);
// The checklist back on "Não" and the drawee's history empty, for the next title.
void ProximoTituloCaixas(const CaixasTitulo& c);

// A key pressed in one of the fields: Enter moves on (`segue`) in the document, agency,
// clearing code, discount and custody, and saves the title (`salva`) in the note, the last
// box; typed letters arrive in upper case; the digit and amount boxes swallow what their
// filter refuses. True when the key was dealt with.
bool TeclaDoTitulo(const CaixasTitulo& c, QObject* o, QKeyEvent* k, const std::function<void()>& segue,
                   const std::function<void()>& salva);
// A key released in a full bank (3), agency (4), clearing-code (3) or postal-code (8) box:
// the caller moves on (a Tab typed ahead into a question this raises is dropped,
// AvancouSozinha).
bool CaixaCheia(const CaixasTitulo& c, QObject* o);

// Leaving the drawee's document. Not a CPF or CNPJ: Invalido, nothing changed (the caller
// warns with AvisaDocumentoInvalido). On file: its row fills the fields, Conhecido. Not on
// file: the address block emptied and today as the first operation, Novo. The history
// sums in both cases. A database failure is shown (Erro).
// The boxes are loaded for a new document only: leaving the box again with the same new
// drawee keeps what was typed for it, and a new drawee after a known one empties its name
// and state too.
// A document corrected from one not on file to another keeps what was typed for the new
// drawee; `outroTitulo` (the document came with another title, from the worksheet) empties
// it as for a first look-up.
enum class SacadoDoTitulo { Invalido, Novo, Conhecido, Erro };
SacadoDoTitulo BuscaSacadoDoTitulo(const CaixasTitulo& c, const QDate& hoje, bool outroTitulo = false);
// True when the document's box holds another document than the drawee's boxes were
// looked up for (changed by a look-up, or typed and not left yet).
bool SacadoPorCarregar(const CaixasTitulo& c);
// The drawee's boxes as they stand: name, telephone, contact, postal code, address,
// district, town and state.
QStringList TextosDoSacado(const CaixasTitulo& c);
// A save's first step: a document typed and not left yet (the button takes no focus) has
// its drawee looked up by `busca`, as leaving the box does. True when the save may go on:
// nothing to look up, or the look-up left the boxes as they were. When it changed what
// they hold, the save stops with kSacadoTrocadoAoSalvar so that the user sees them.
bool SacadoConferidoAntesDeSalvar(const CaixasTitulo& c, const std::function<void()>& busca);
inline const QString kSacadoTrocadoAoSalvar = QStringLiteral(
    "O CPF/CNPJ do sacado mudou e os dados do sacado foram carregados de novo: o título não foi salvo. Confira os "
    "dados e salve novamente.");

// The drawee's boxes were emptied for the next title: they stand for no document.
void SacadoEsquecido(const CaixasTitulo& c);

// Leaving the postal code (ConfereCep): the address confirmed fills the fields. Gives the
// field the focus goes to, nullptr for none. A database failure is shown.
QWidget* CepDoTitulo(const CaixasTitulo& c);

}  // namespace quelvar
