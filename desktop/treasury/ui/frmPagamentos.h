#pragma once
// "Pagamentos": the issued payments of a period, narrowed by kind, amount, document and
// payee, with a total row and a count. A double-click prints a payment's cheque, F11 the
// listing, a header click sorts.
//
// vg1 columns, read by the listing in this order: "Lançamento", "Valor", "Favorecido",
// "Historico", "Docto", "Banco", "Operacao", "Obs"; each payment row's key is its
// credito_id, the total row carries 0.
#include "grade_textos.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class frmPagamentos : public QWidget {
    Q_OBJECT
public:
    frmPagamentos();

    // Rebuilds the grid and the count from the filters.
    void CarregaCaixa();
    // A double-click on row `linha`.
    void ImprimeLinha(int linha);
    void OrdenaColuna(int coluna);

    const GradeTextos& grade() const { return *grade_; }
    bool fechada() const { return fechada_; }

    QLineEdit* Txdata_lancni;
    QLineEdit* Txdata_lancfim;
    QLineEdit* txDocto;
    QComboBox* txValorTipo;
    QLineEdit* txValor;
    QLineEdit* txFavorecido;
    QComboBox* cmbtipo;
    QPushButton* cmdExibir;
    QTableView* vg1;
    QLabel* lbltot;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool teclaJanela(QKeyEvent* k);
    void exibir();

    GradeTextos* grade_;
    DirecoesColunas direcoes_;
    bool preenchendo_ = false;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
