#pragma once
// The two risk panel pickers: a drawee (frm_risco_seleciona_sacado) or a client
// (frm_risco_seleciona_cliente) found by part of the name or the start of the document; the
// chosen row's document goes into the panel's txcnpj_cpf, which gets the focus.
#include "listas_risco.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace quelvar {

class JanelaSeletorRisco : public QWidget {
    Q_OBJECT
public:
    // Runs the search with the two boxes' texts and refills the grid.
    void Carrega();
    // Writes the selected row's document into the panel; false (nothing done) without a
    // row or without the panel.
    bool escolhe();

    QLabel* rotuloNome;
    QLineEdit* txNome;
    QLineEdit* txDocumento;
    QTableWidget* vg1;

protected:
    JanelaSeletorRisco(SeletorRisco tipo, const QString& painel);
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    SeletorRisco tipo_;
    QString painel_;
    quint64 geracao_ = 0;
    int buscando_ = 0;  // searches under way, one inside another
};

class frm_risco_seleciona_sacado : public JanelaSeletorRisco {
    Q_OBJECT
public:
    frm_risco_seleciona_sacado();
    Q_INVOKABLE void CarregaSacado() { Carrega(); }
    QLineEdit* txCpf_cnpj;
};

class frm_risco_seleciona_cliente : public JanelaSeletorRisco {
    Q_OBJECT
public:
    frm_risco_seleciona_cliente();
    Q_INVOKABLE void CarregaCliente() { Carrega(); }
    QLineEdit* txcnpj_cpf;
};

}  // namespace quelvar
