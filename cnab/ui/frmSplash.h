#pragma once
// The bank program's start form: send a remittance, read a return or test a file.
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <functional>

namespace quelvar::cnab {

class frmEnvio;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QStringList tags);
    QRadioButton *optEnviar, *optReceber, *optTestar;
    QPushButton* Ir;

    // Hides the form and opens the chosen window. False when the database could not be
    // reached (the driver's message was shown).
    bool Ir_Click();
    frmEnvio* envio() const { return envio_; }

private:
    QStringList tags_;
    frmEnvio* envio_ = nullptr;
};

}  // namespace quelvar::cnab
