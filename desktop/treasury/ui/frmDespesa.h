#pragma once
// "Descrição da Despesa": money spent split into expense lines, each booked as one posting
// with one cash line. Opened by the cash book (Insert, modal, on the account in the tag)
// or by the general expense payment (cheque mode: the lines must add up to the payment,
// which is recorded with them in one transaction).
#include "grade_textos.h"
#include "pagamentos.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class frmDespesa : public QWidget {
    Q_OBJECT
public:
    frmDespesa();
    // The loaded window, a fresh one when the last was closed.
    static frmDespesa& Aberta();

    // Cheque mode: the payment's amount, account and date.
    void CarregaCheque(Moeda Valor, qint64 Conta, const QDate& Data_ch);
    // Removes every line (the columns stay).
    void LimpaLinhas();
    // The account of the lines, as text.
    QString Tag;

    void Adicionar();
    void Salvar();

    bool modoCheque() const { return cheque_; }
    bool fechada() const { return fechada_; }
    const GradeTextos& grade() const { return *grade_; }
    Moeda totalLinhas() const;

    QComboBox* cbDesp;
    QLineEdit* txValor;
    QLineEdit* txData;
    QLineEdit* txDocto;
    QLineEdit* txLanc;
    QLineEdit* txDescr;
    QPushButton* cmdAdd;
    QLabel* lbCh;
    QLabel* lbCheque;
    QLabel* lbDesp;
    QTableView* vg1;
    QPushButton* cmdSave;

signals:
    // The window was closed, saved or not.
    void encerrada();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void carregaDespesas(bool categoria1);
    void mostraTotal();

    GradeTextos* grade_;
    QList<LinhaDespesa> linhas_;
    bool cheque_ = false;
    Moeda valorCheque_;
    qint64 contaCheque_ = 0;
    QDate dataCheque_;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
