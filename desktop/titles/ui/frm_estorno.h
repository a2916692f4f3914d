#pragma once
// "Estornar Titulo": reopens one settled title and takes its value, late interest and
// discount back out of the account it was settled into.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_estorno : public QWidget {
    Q_OBJECT
public:
    frm_estorno();

    // Shows the title's drawee, document, client and value and keeps its id (the
    // window's Tag) and its account (the Tag of cmdSalva).
    void Carregadoc(qint64 digitacao_id);
    void cmdSalva_Click();

    QString tag() const { return tag_; }
    QString tagSalva() const;
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLabel* lbSacado;
    QLabel* lbdocto;
    QLabel* lbcliente;
    QLabel* lbValor;
    QLineEdit* txdata_dev;
    QLineEdit* txobservacao;
    QPushButton* cmdSalva;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fecha();

    QString tag_;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
