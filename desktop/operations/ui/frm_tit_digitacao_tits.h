#pragma once
// "Titulos Planilhados": the worksheet rows of an operation, for title entry to pick the
// row a title belongs to; the choice goes into frm_tit_digitacao.txordem.
#include <QDialog>

class QTableWidget;

namespace quelvar {

class frm_tit_digitacao_tits : public QDialog {
    Q_OBJECT
public:
    frm_tit_digitacao_tits();

    // Fills the grid with the operation's worksheet rows and selects the first.
    Q_INVOKABLE void CarregaPlanilhaSequencial(qint64 operacao_id);
    // Writes the selected row's key into title entry's order field and hides; nothing is
    // written without a row.
    void Escolhe();

    QTableWidget* vg1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
};

}  // namespace quelvar
