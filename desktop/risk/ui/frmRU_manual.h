#pragma once
// "Entrada Manual na RU": a list of manual statement lines, each a standard line of
// ru_hist with a date and a value. The list lives only while the window is open; nothing
// is stored ("Salvar" does nothing) and the statement does not show it.
#include "grade_textos.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class frmRU_manual : public QWidget {
    Q_OBJECT
public:
    frmRU_manual();
    // The loaded window, a fresh one when the last was closed.
    static frmRU_manual& Aberta();

    // "Adicionar": a line of the chosen standard line, the date and the value; nothing
    // without a chosen line or a value.
    void Adicionar();

    const GradeTextos& grade() const { return *grade_; }
    bool fechada() const { return fechada_; }

    QComboBox* cbHist;
    QLineEdit* txData;
    QLineEdit* txValor;
    QPushButton* cmdAdd;
    QTableView* vg1;
    QPushButton* Command2;

signals:
    void encerrada();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    GradeTextos* grade_;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
