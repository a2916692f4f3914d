#pragma once
// "Carta de Recompra": the two choosers of the repurchase letter kind. frm_rec_aux lists
// the titles marked in the settlement window (frm_tit_baixas), frm_rec_aux_2 the one title
// of the repurchase window (frmRecompra); both read their opener when "Gerar Carta" is
// clicked, and unload themselves after the letter. Esc unloads them without one.
#include "cartas_recompra.h"

#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;
class QRadioButton;

namespace quelvar {

class EscolhaCartaRecompra : public QWidget {
    Q_OBJECT
public:
    EscolhaCartaRecompra();

    // "Gerar Carta".
    void cmd_gera_cr_Click();
    CartaRecompra escolhida() const;

    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QPushButton* cmd_gera_cr;

protected:
    // The titles of the letter as the opener shows them now; empty when there are none.
    virtual QList<qint64> titulos() const = 0;
    void showEvent(QShowEvent* e) override;

private:
    bool centrada_ = false;
};

class frm_rec_aux : public EscolhaCartaRecompra {
    Q_OBJECT
public:
    frm_rec_aux();

protected:
    QList<qint64> titulos() const override;
};

class frm_rec_aux_2 : public EscolhaCartaRecompra {
    Q_OBJECT
public:
    frm_rec_aux_2();

protected:
    QList<qint64> titulos() const override;
};

}  // namespace quelvar
