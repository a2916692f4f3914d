#pragma once
// "Selecione o documento": the document picker of the title and repurchase windows. The
// callers show it modally and read the selected item of lsResultados (a digitacao_id).
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvar {

class frm_titulos_aux : public QDialog {
    Q_OBJECT
public:
    frm_titulos_aux();

    // Lists the titles whose document number is the text of txDocto.
    void Procura();
    // The digitacao_id of the selected item; 0 without one.
    qint64 escolhido() const;

    QLineEdit* txDocto;
    QPushButton* cmdProcura;
    QListWidget* lsResultados;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
};

// Shows the picker modally; the chosen title's id, 0 when none was chosen. The picker is
// unloaded afterwards.
qint64 EscolheDocumento();

}  // namespace quelvar
