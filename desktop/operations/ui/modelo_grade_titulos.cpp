/*
 * Presents the title grid to a Qt view without keeping a copy: each read goes to the grid, and the
 * grid's signals are passed on as model signals. The grid counts rows and columns from 1 and Qt
 * from 0, so every crossing shifts by one.
 */
#include "modelo_grade_titulos.h"

namespace quelvar {

ModeloGradeTitulos::ModeloGradeTitulos(GradeTitulos& grade, QObject* parent)
    : QAbstractTableModel(parent), grade_(grade) {
    connect(&grade_, &GradeTitulos::celulaAlterada, this, [this](int linha, int col) {
        // Grid cell (1, 1) is index (0, 0) here.
        const QModelIndex i = index(linha - 1, col - 1);
        emit dataChanged(i, i, {Qt::DisplayRole});
    });
    // The grid tells after the fact and not which rows: the view reads everything again.
    connect(&grade_, &GradeTitulos::linhasAlteradas, this, [this] {
        beginResetModel();
        endResetModel();
        // Sent after the reset has ended, so a receiver can set a current cell that lasts.
        emit linhasRefeitas();
    });
}

int ModeloGradeTitulos::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : grade_.linhas();
}

int ModeloGradeTitulos::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : coluna::total; }

QVariant ModeloGradeTitulos::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1;
    if (role == Qt::DisplayRole) return grade_.celula(index.row() + 1, col);
    if (role == Qt::TextAlignmentRole) {
        // The two amounts and the term line up on the right, other columns on the left.
        const bool direita = col == coluna::valor || col == coluna::liq || col == coluna::prazo;
        return QVariant::fromValue(Qt::AlignVCenter | (direita ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant ModeloGradeTitulos::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers fall to the base class, which numbers them from 1; the range test keeps section
    // inside colunasVg1().
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= coluna::total)
        return QAbstractTableModel::headerData(section, orientation, role);
    return colunasVg1()[section].cabecalho;
}

Qt::ItemFlags ModeloGradeTitulos::flags(const QModelIndex& index) const {
    // Rows are typed through the entry line; a cell is never edited in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace quelvar
