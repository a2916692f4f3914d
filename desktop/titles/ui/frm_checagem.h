#pragma once
// "Checagem de Títulos": one title's verification checklist (contact, phone, note and
// six checks). "Salvar" updates the title's checagem row or inserts it, then closes.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_checagem : public QWidget {
    Q_OBJECT
public:
    frm_checagem();

    // Keeps the title id and shows its drawee and checklist.
    Q_INVOKABLE void Carregachecagem(qint64 digitacao_id);
    void Salvar();  // cmdSave

    // The title id the window holds, as text (its Tag).
    const QString& tag() const { return tag_; }
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLabel* lbSacado;
    QLabel* lbCNPJ;
    QLabel* lbDocto;
    QLabel* lbValor;
    QLineEdit* txnome_pessoa;
    QLineEdit* txTelefone;
    QLineEdit* txHistorico_banco;
    QCheckBox* cknota_fiscal_original;
    QCheckBox* cknota_fiscal_xerox;
    QCheckBox* ckcanhoto_original;
    QCheckBox* ckporte_documento;
    QCheckBox* cknotificacao;
    QCheckBox* ckrestritivo;
    QPushButton* cmdSave;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString tag_;
    bool fechada_ = false;
};

}  // namespace quelvar
