#pragma once
// The clients whose titles name one drawee (the client risk panel's "Risco Como Sacado").
#include <QWidget>

class QTableWidget;

namespace quelvar {

class frmRiscoDuplo : public QWidget {
    Q_OBJECT
public:
    frmRiscoDuplo();

    // Replaces the list with the clients of the drawee `clicnpj` (stored document) and
    // names the risk panel's client in the caption. Does not show the window.
    Q_INVOKABLE void CarregaRiscoDuplo(qint64 clicnpj);
    bool fechada() const { return fechada_; }

    QTableWidget* vg1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
};

}  // namespace quelvar
