#pragma once
// "Tipo de planilha": which worksheet printout to make. Each button calls its printout
// and then hides and unloads the chooser; Esc unloads it without printing. The hidden
// Label2 carries the worksheet's "n" (figures hidden) or "s" to the complete printouts,
// and is empty again once the chooser is unloaded.
#include <QWidget>

class QLabel;
class QPushButton;

namespace quelvar {

class frm_print_planilha : public QWidget {
    Q_OBJECT
public:
    frm_print_planilha();

    QLabel* Label1;
    QPushButton* cmdSimples;
    QPushButton* cmdCompleta;
    QLabel* Label3;
    QPushButton* cmdSimplesStd2;
    QPushButton* cmdCompletaStd2;
    QLabel* Label4;
    QLabel* Label2;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void imprime(const QString& metodo);
};

// Loads the chooser, writes the worksheet's show-or-hide choice into its Label2 and shows
// it modally; nothing when the chooser is not installed.
void MostraEscolhaPlanilha(const QString& rotulo);

}  // namespace quelvar
