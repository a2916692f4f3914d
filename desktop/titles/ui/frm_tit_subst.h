#pragma once
// "Titulos - Substituir": finds open titles of one client, lists them each marked "Sim",
// shows the count and value of the marked rows in lbTot and hands the marked rows to the
// entry window (frm_tit_substituicao), where their replacements are typed; the entry's
// commit settles them as substituted into this window's account on its date. The list's
// columns are those of JanelaListaTitulos, with "operacao" last.
#include "janela_lista_titulos.h"
#include "substituicao.h"

namespace quelvar {

class frm_tit_subst : public JanelaListaTitulos {
    Q_OBJECT
public:
    frm_tit_subst();

    // The set-up: lists filled (emptied first), the client that Label11 names selected
    // (else the first), today's date in txbaixa, the list emptied.
    Q_INVOKABLE void loadform();
    // Lists the one title `iddotit`, marked; "Título não encontrado ou excluído!" and the
    // list as it was when there is no such title (or no drawee row for it).
    Q_INVOKABLE void carregasubstituicao(qint64 iddotit);

    // "&Substituir Marcados": the checks, then the entry window loaded and shown.
    void cmdTranf_Click() override;
    void Imprimir() override;  // F11

    // The marked rows' ids, in list order.
    QList<qint64> marcados() const;
    // What the commit reads of this window.
    void preenchePedido(PedidoSubstituicao& p) const;
    // After a commit that stopped on this window's date or account.
    void aposSubstituicao(const ResultadoSubstituicao& r);

    FiltrosBaixa filtros() const override;

    QLabel* lbcliid;  // hidden: the client handed over
    QLabel* Label11;  // hidden: the client a caller asks the set-up to select

protected:
    bool teclaJanela(QObject* o, QKeyEvent* k) override;
    void saiCampo(QObject* o) override;
    void voltaListas() override;
};

}  // namespace quelvar
