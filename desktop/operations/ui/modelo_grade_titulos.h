#pragma once
// The worksheet's title grid (GradeTitulos) as a table model, so a QTableView shows the
// engine's rows as they are: column n of the view is column n + 1 of the grid.
#include "planilha_modelo.h"

#include <QAbstractTableModel>

namespace quelvar {

class ModeloGradeTitulos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGradeTitulos(GradeTitulos& grade, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // After the rows were added, removed or cleared (the view has lost its current cell).
    void linhasRefeitas();

private:
    GradeTitulos& grade_;
};

}  // namespace quelvar
