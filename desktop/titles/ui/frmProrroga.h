#pragma once
// " Prorrogar Título": moves one title's due date, showing first the late interest of
// the extra days and offering to charge it to the client through the adjustments.
#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quelvar {

class frmProrroga : public QDialog {
    Q_OBJECT
public:
    frmProrroga();

    // Fills the window for the title and proposes the new date, written back into
    // nova_data. Callers show the window modally right after.
    void Prorroga(qint64 digitacao_id, QDate& nova_data);
    void cmdProrroga_Click();

    // The title id as text (the Tag of cmdProrroga).
    QString tag() const;
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLineEdit* txdata_anterior;
    QLineEdit* txdata_atual;
    QLineEdit* txMotivo;
    QPushButton* cmdProrroga;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // "Cargo do Cliente": the adjustments window with the extension's interest proposed.
    void cobraDoCliente(qint64 id);

    // The due date as the loader read it: the extension is written only while the title
    // still has it.
    QDate vencimentoLido_;
    bool fechada_ = false;
};

}  // namespace quelvar
