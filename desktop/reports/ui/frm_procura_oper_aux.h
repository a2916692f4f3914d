#pragma once
// " Relatórios": the report chooser of the operations manager (frm_procura_oper). Loading
// reads the manager's sort order and period; it offers the reports that fit them and
// those whose method is installed; "Gerar Relatório" runs one report method of
// frmRelatorioHTML on the manager's grid with an empty subtitle and unloads the chooser.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvar {

class frm_procura_oper_aux : public QWidget {
    Q_OBJECT
public:
    frm_procura_oper_aux();

    // Empties and fills the field lists (grid columns 7 to the last but one) and the list
    // of special reports (8 entries, 10 when the manager is sorted by client or date).
    void CarregaCombos();
    // Recreates the working copy relatorios.mdb; failures pass silently.
    void GerarDB();
    // Copies the manager's grid into the working copy; a failure is shown.
    void Relatorio();
    // "Gerar Relatório".
    void cmdPrint_Click();
    // The method "Gerar Relatório" runs for the chosen option, without the prefix
    // "frmRelatorioHTML."; empty for "Personalizado de 3 campos", which runs none.
    QString metodoEscolhido() const;

    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QCheckBox* Check2;
    QComboBox* cbRelat;
    QComboBox* Cb1;
    QComboBox* Cb2;
    QComboBox* Cb3;
    QPushButton* cmdPrint;
    QLineEdit* Text1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void monta();
    void Form_Load();
    void cbRelat_LostFocus();
    // cmdPrint follows the chosen option: disabled while its method is not installed.
    void atualizaImprimir();

    bool centrada_ = false;
};

}  // namespace quelvar
