#pragma once
// "Notificações": the notices to every drawee of the operation shown in the summary
// (frm_resop), purchase or endorsement, shown one at a time, printed in batch or, for
// purchase notices, printed straight as letters. The heading box is read by each notice
// as it is made; the operation box only drives the heading.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frmNotifica : public QWidget {
    Q_OBJECT
public:
    frmNotifica();

    void cmdCompra_Click();
    void CmdEndosso_Click();
    // The older notice path: the local working file per drawee of `operacao`; `opcao` is
    // not used (there is no window to hand it to).
    void GerarNot(double operacao, const QString& opcao);

    QLabel* Label1;
    QLineEdit* txCabecalho;
    QLabel* Label2;
    QLineEdit* txOpe;
    QCheckBox* Check1;
    QCheckBox* checklote;
    QCheckBox* Check2;
    QPushButton* cmdCompra;
    QPushButton* CmdEndosso;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void atualizaCabecalho();
    // The drawees of the summary's operation; false after a failure was shown.
    bool sacados(QStringList& lista);
    // One notice through its report target; false when it stopped.
    bool notifica(const QString& metodo, const QString& sacado);
    void sequencial(const QStringList& lista);

    // The user wrote the heading and no notice has carried it yet.
    bool cabecalhoDigitado_ = false;
};

// What the printer question names: the default printer, or else the PDF the letters go to.
QString ImpressoraNotificacao();

}  // namespace quelvar
