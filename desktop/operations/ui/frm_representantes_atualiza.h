#pragma once
// "Atualizar dados de Representante": one representative's boxes, saved back with
// "Salvar" and deleted with "Apagar Representante" after three questions. The window
// keeps the rep_id it shows (its Tag) until the list opens another row in it. Esc and the
// close box ask before changes typed and not saved are dropped.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_representantes_atualiza : public QDialog {
    Q_OBJECT
public:
    frm_representantes_atualiza();

    // The representative shown; the caller sets it before CarregaRep.
    void defineTag(qint64 rep_id);
    qint64 tag() const { return rep_id_; }

    // Fills the boxes from the row of the Tag; without a row they keep their text.
    Q_INVOKABLE void CarregaRep();
    // Writes the boxes over the row of the Tag; true when written.
    Q_INVOKABLE bool AtualizaRep();
    // The three questions, then the deletion; the window closes unless the deletion failed.
    void Command1_Click();

    QLineEdit* txnome;
    QLineEdit* txtelefone;
    QLineEdit* txcpf;
    QLineEdit* txrg;
    QLineEdit* txendereco;
    QLineEdit* txcidade;
    QLineEdit* txbairro;
    QLineEdit* txuf;
    QLineEdit* txcep;
    QLineEdit* txcelular;
    QLineEdit* txpx_desagio;
    QLineEdit* txobservacoes;
    QPushButton* cmdAtualiza;
    QPushButton* Command1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void descarrega();

    qint64 rep_id_ = 0;
};

}  // namespace quelvar
