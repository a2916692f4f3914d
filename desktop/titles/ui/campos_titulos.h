#pragma once
// What the title manager and the checking window share about their filter fields: both
// name their fields alike, so the filters are read, the pick lists filled and the typed
// keys and dates handled here by the fields' object names. A window without one of the
// fields (the checking window has no "Substituto") reads it as empty.
#include "busca_titulos.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <functional>

class QCheckBox;
class QComboBox;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace quelvar {

// The filter panel both windows show, under the fields' own names.
struct PainelFiltrosTitulos {
    QTabWidget* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QComboBox* cbTipoDoc = nullptr;
    QLineEdit* txData_Incial = nullptr;
    QLineEdit* txData_final = nullptr;
    QLineEdit* txDocto = nullptr;
    QComboBox* txValorTipo = nullptr;
    QLineEdit* txValor = nullptr;
    QLineEdit* txOperacao = nullptr;
    QComboBox* cbCliente = nullptr;
    QComboBox* cmbContas = nullptr;
    QLineEdit* txData_digitacao = nullptr;
    QLineEdit* txNosso_numero = nullptr;
    QLineEdit* txBaixa_ini = nullptr;
    QLineEdit* txBaixa_fim = nullptr;
    QLineEdit* txEmissao = nullptr;
    QComboBox* cbSacado = nullptr;
    QCheckBox* ckOrfaos = nullptr;
    QCheckBox* ckfechado = nullptr;
    QCheckBox* ckabertas = nullptr;
    QCheckBox* ckBaixa_vencido = nullptr;
    QCheckBox* ckaberto = nullptr;
    QCheckBox* ckvenc = nullptr;
    QCheckBox* ckavenc = nullptr;
    QComboBox* cbRepresentante = nullptr;
    QComboBox* txMoraTipo = nullptr;
    QLineEdit* txMora = nullptr;
    QLineEdit* txbanco = nullptr;
    QLineEdit* txagencia = nullptr;
    QLineEdit* txcmp = nullptr;
    QLineEdit* txCnc7 = nullptr;
    QLineEdit* txDigitacao_id = nullptr;
    QLineEdit* txCustodia = nullptr;
    QLineEdit* txData_tr_ini = nullptr;
    QLineEdit* txData_tr_fim = nullptr;
    QComboBox* cbTipo_baixa = nullptr;
    QLineEdit* TxOperacao_data_2_ini = nullptr;
    QLineEdit* TxOperacao_data_2_fim = nullptr;
    QLineEdit* txObs = nullptr;
    QCheckBox* ckRecompra = nullptr;
    QCheckBox* ckProrrogado = nullptr;
    QCheckBox* ckSubstituido = nullptr;
    QCheckBox* ckNNausente = nullptr;
    QCheckBox* ckDevolvido = nullptr;
    QCheckBox* ckProtesto = nullptr;
    QCheckBox* ckEstornado = nullptr;
    QCheckBox* Check1 = nullptr;  // "Substituto": the manager's only
    QGroupBox* Frame5 = nullptr;
    QRadioButton* opCrescente = nullptr;
    QRadioButton* opDecrescente = nullptr;
    // The twenty sort keys, in the order of OpcoesOrdemTitulos().
    QList<QRadioButton*> opcoesOrdem;
    QPushButton* cmdBusca = nullptr;
};

// Builds the panel on `corpo`: the filter tabs in `abas` and, below them, Frame5 in
// `frame5` with the main sort keys, the direction and "&Buscar Títulos". The manager has a
// tab "Ordenar Por" for the other sort keys and the "Substituto" box; the checking window
// keeps those keys on "Opções Adicionais" and shows no "Data de Baixa". The tabs take the
// room their captions need, at least their design size; Frame5 moves down by what they
// gained, which is returned so that the window moves what lies below too.
// A sort key clears the other nineteen; it, the direction and the three state boxes call
// `esvazia`. The amount and digit fields get their key rules for paste and drop as well.
QSize MontaPainelFiltros(QWidget* corpo, PainelFiltrosTitulos& p, FormaBusca forma, const QRect& abas,
                         const QRect& frame5, const std::function<void()>& esvazia);

// The client and drawee lookups on a released key (the manager looks clients up with F2,
// the checking window with Enter; drawees with Enter in both): the picker, then the
// picked entry added, selected, and the focus on the search button. True when the key
// was a lookup key of the box.
bool TeclaBuscaTitulos(PainelFiltrosTitulos& p, FormaBusca forma, QObject* o, QKeyEvent* k);

// The filters as the window's fields hold them.
FiltrosTitulos LeFiltrosTitulos(const QWidget* janela);

// The load: money zero in "Valor", the fixed lists, "Todos" first in the others, then
// the representatives, settlement kinds, accounts and clients; every list on its first
// entry. A failing list query shows the error; the window opens with what it has.
void CarregaListasTitulos(QWidget* janela);

// A key pressed in a field: true when the field's key filter swallows it. Enter in the
// due-date fields runs the date rule (the initial one copied into the final one).
bool TeclaCampoTitulos(QWidget* janela, QObject* o, QKeyEvent* k);
// A field left: the date rule, and a client or drawee box whose text names no entry
// goes back to "Todos".
void SaiCampoTitulos(QWidget* janela, QObject* o);

}  // namespace quelvar

namespace quelvar {

// The window's event filter for its panel and list, the same in both windows: the
// fields' key filters and date rules, the lookups, and the list keys F10 and F12
// (F10 replaces `total`). `saindo` guards a date rule whose message takes the focus; a
// closed window runs no rule. True when the event was taken.
bool EventoPainelTitulos(QWidget* janela, PainelFiltrosTitulos& p, FormaBusca forma, const QTableView* vg1,
                         Moeda& total, bool fechada, bool& saindo, QObject* o, QEvent* e);

}  // namespace quelvar
