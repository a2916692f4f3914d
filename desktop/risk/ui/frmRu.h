#pragma once
// "RU": the yearly management statement in a grid, one row per line and one column per
// month. No menu opens it; it is a target of its own. Insert opens the manual lines and
// generates again once they close; Esc closes. Registered as "frmRu" and "frmRu.GerarRU".
#include "grade_textos.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableView;

namespace quelvar {

class frmRu : public QWidget {
    Q_OBJECT
public:
    frmRu();
    ~frmRu() override;

    // The statement of the year in cbAno, replacing every row. Does nothing unless the year
    // is four digits, or while a statement is being made.
    Q_INVOKABLE void GerarRU();

    const GradeTextos& grade() const { return *grade_; }
    bool gerando() const { return gerando_; }
    bool fechada() const { return fechada_; }

    QComboBox* cbAno;
    QPushButton* Command1;
    QTableView* vg1;
    QStatusBar* StatusBar1;
    QLabel* painelStatus;  // the status bar's first panel

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void carregaAnos();
    // Insert, on release; true when handled.
    bool tecla(QKeyEvent* k);
    void abreLinhasManuais();

    GradeTextos* grade_;
    bool gerando_ = false;
    bool fechada_ = false;
};

}  // namespace quelvar
