#pragma once
// A data grid (vg1 and the like) as a table model of rows of cell texts, each row with
// its key (item data) and, when set, a text colour for all its cells. Rows are kept
// compactly (one block of UTF-8 per row) and cell texts are made when shown, so a grid
// of tens of thousands of rows costs little more than its texts.
//
// Readers (reports, other windows) address cells by row and column from 0, as the
// system's grids do from 1; the column order is their interface. Columns carry keys
// "1", "2", ... beside their headers.
//
// While drawing is suspended, appended rows wait and reach the views in one insert
// when it resumes (or at mostrarPendentes()), so a long fill does not update the view
// per row.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>
#include <optional>

class QTableView;

namespace quelvar {

class GradeTextos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GradeTextos(QObject* pai = nullptr);

    // Replaces the columns (and removes every row).
    void defineColunas(const QStringList& cabecalhos);
    QString cabecalho(int coluna) const { return cabecalhos_.value(coluna); }
    QString chaveColuna(int coluna) const { return QString::number(coluna + 1); }
    int colunas() const { return static_cast<int>(cabecalhos_.size()); }

    // Removes every row, the waiting ones too.
    void limpa();
    // Appends a row; missing cells are empty, extra ones are dropped.
    void adiciona(const QStringList& textos, qint64 chave, std::optional<QColor> cor = std::nullopt);

    void suspendeDesenho();
    void retomaDesenho();
    bool desenhoSuspenso() const { return suspenso_; }
    // Shows the rows that wait, while drawing stays suspended.
    void mostraPendentes();

    // Rows appended, shown or waiting.
    int linhas() const { return static_cast<int>(linhas_.size()); }
    QString texto(int linha, int coluna) const;
    qint64 chave(int linha) const;
    std::optional<QColor> cor(int linha) const;
    // The longest text of each column in characters (headers included), for fitting the
    // widths of a fixed-pitch font without measuring every cell.
    int maiorTexto(int coluna) const { return maiores_.value(coluna); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;

private:
    struct Linha {
        QByteArray celulas;  // (colunas + 1) offsets of 32 bits, then the UTF-8 texts
        qint64 chave = 0;
        QRgb cor = 0;
        bool temCor = false;
    };
    QStringList cabecalhos_;
    QVector<Linha> linhas_;
    QVector<int> maiores_;
    int mostradas_ = 0;
    bool suspenso_ = false;
};

// The fixed-pitch font of the data grids.
QFont FonteGrade();
// Sets each column's width to its longest text (fixed-pitch font of the view) plus
// `folga` pixels.
void AjustaColunas(QTableView* v, const GradeTextos& g, int folga);
// The row of the view's current selection, -1 when none.
int LinhaSelecionada(const QTableView* v);

}  // namespace quelvar
