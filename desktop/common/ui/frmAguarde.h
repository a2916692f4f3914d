#pragma once
// Wait window: borderless, centred, one bold line.
#include <QLabel>
#include <QWidget>

namespace quelvar {

class frmAguarde : public QWidget {
    Q_OBJECT
public:
    frmAguarde();
    QLabel* Label1;
    // Shows the window without waiting and lets it paint.
    void mostrar(const QString& texto);
};

}  // namespace quelvar
