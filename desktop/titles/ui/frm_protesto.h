#pragma once
// "Protestar Título": records that a title went to a notary's office for protest.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_protesto : public QWidget {
    Q_OBJECT
public:
    frm_protesto();

    // Keeps the title id (as text, its Tag) and shows its drawee, document and client.
    Q_INVOKABLE void CarregaDados(const QString& Tdigitacao_id);
    void cmdProtesta_Click();

    const QString& tag() const { return tag_; }
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLabel* lbSacado;
    QLabel* lbdocto;
    QLabel* lbcliente;
    QLineEdit* txdata_protesto;
    QLineEdit* txmotivo;
    QLineEdit* txcartorio;
    QLineEdit* txobservacao;
    QPushButton* cmdProtesta;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void saiData();

    QString tag_;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
