#pragma once
// "Otimizando Banco de Dados": shows the table being worked on while the maintenance
// pass runs.
#include <QLabel>
#include <QWidget>

namespace quelvar {

class frmOtimiza : public QWidget {
    Q_OBJECT
public:
    frmOtimiza();

    // Runs the whole pass and ends by closing (unloading) this window.
    void StartOtim();

    QLabel* lbstatus;
};

}  // namespace quelvar
