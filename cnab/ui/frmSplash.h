#pragma once
// The bank program's start form: send a remittance, read a return or test a file.
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <functional>

namespace quelvar::cnab {

class frmEnvio;
class frmLeitor;
class frmRetorno;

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
    frmRetorno* retorno() const { return retorno_; }
    frmLeitor* leitor() const { return leitor_; }

private:
    // Opens a window that needs the database, behind the wait window.
    template <typename Janela>
    bool abre(Janela* f, Janela** guarda);

    QStringList tags_;
    frmEnvio* envio_ = nullptr;
    frmRetorno* retorno_ = nullptr;
    frmLeitor* leitor_ = nullptr;
};

}  // namespace quelvar::cnab
