#pragma once
// The shorten prompt: a text longer than its field, cut by the user; Enter closes it only
// once the text fits.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace quelvar::cnab {

class FrmAltera : public QDialog {
    Q_OBJECT
public:
    FrmAltera(double limite, const QString& legenda, const QString& texto);
    QLabel* lbErro;
    QLabel* lbAviso;
    QLineEdit* txAltera;
    QLabel* lbCont;

    void reject() override {}  // no way out but Enter

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void txAltera_Change();
    double limite_;
};

// Shows the prompt modally and returns the text as the user left it (at most `limite`
// characters).
QString LimitaTamanho(double limite, const QString& legenda, const QString& texto);

}  // namespace quelvar::cnab
