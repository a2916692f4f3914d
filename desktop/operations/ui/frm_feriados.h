#pragma once
// "Feriados": the holiday table, listed by date; "Adiciona" adds the picked date, Delete
// in the list removes the selected row after asking. Esc closes and unloads it, asking
// first while a description typed is not yet added.
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frm_feriados : public QDialog {
    Q_OBJECT
public:
    frm_feriados();

    // Refills the list from the table.
    void CarregaFeriados();

    QTableWidget* vg1;
    QDateEdit* dtvenc;
    QLineEdit* txdesc;
    QPushButton* Command1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void adiciona();
    void removeSelecionado();
    void descarrega();

    // Reloads under way: the reload yields to events, Esc among them, and the window is
    // unloaded only once they are over.
    int carregando_ = 0;
};

}  // namespace quelvar
