#pragma once
// " Campos Adicionais": the report chooser of the title manager (frm_procura_tit). Loading
// fills the six field lists from the manager's grid and offers the listings that fit the
// manager's sort order and whose method is installed; "Gerar Relatório" runs one listing
// with a subtitle made of the manager's state boxes and unloads the chooser. The
// customised listings read the field lists while they run.
#include <QList>
#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace quelvar {

class frm_procura_tit_aux : public QWidget {
    Q_OBJECT
public:
    frm_procura_tit_aux();

    // Empties and fills the six field lists from the manager's grid columns.
    void CarregaCombos();
    // "Gerar Relatório".
    void cmdPrint_Click();
    // The listing of the chosen option, without the prefix "frmRelatorioHTML.".
    QString metodoEscolhido() const;
    // " Títulos em aberto", " Títulos vencidos", " Títulos a Vencer" for the ticked boxes.
    QString subtitulo() const;

    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QRadioButton* Option8;
    QRadioButton* Option9;
    QRadioButton* Option10;
    QComboBox* Cb1;
    QComboBox* Cb2;
    QComboBox* Cb3;
    QComboBox* cb4;
    QComboBox* cb5;
    QComboBox* cb6;
    QPushButton* cmdPrint;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void monta();
    void Form_Load();
    void atualizaImprimir();

    QList<QRadioButton*> opcoes_;  // Option1 to Option10
    QList<QComboBox*> campos_;     // Cb1 to cb6
    bool centrada_ = false;
};

}  // namespace quelvar
