#pragma once
// "Comunicação com Serasa": writes the credit bureau's file of a period, saved under the
// name the user chooses.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frmSerasa : public QWidget {
    Q_OBJECT
public:
    frmSerasa();

    Q_INVOKABLE void cmdGerar_Click();
    // Writes the file of the period and the boxes shown; false (after a message) when
    // nothing was written.
    bool GeraSerasa();
    // The working file, rewritten by every generation.
    static QString arquivoTrabalho();
    bool fechada() const { return fechada_; }

    QLineEdit* TxOperacao_data_2_ini;
    QLineEdit* TxOperacao_data_2_fim;
    QCheckBox* ckcorrecao;
    QCheckBox* ckmes;
    QPushButton* cmdGerar;
    QLabel* lbProgress;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
