#pragma once
// A data grid (vg1 and the like) as a table model: rows of cell texts or of fields as
// read, each row with its key (item data) and, when set, a text and a background colour
// for its first cells or all of them. Rows are kept compactly: their bytes lie one after
// the other in large blocks, each field behind its length, so a row costs its bytes and
// a small header, and a search of hundreds of thousands of rows fills without one
// allocation per cell.
//
// Two kinds of rows, which may mix: rows of cell texts (adiciona), shown as given, and
// rows of fields as the server gave them (adicionaCampos), whose cell texts each column
// makes through its format when a cell is shown or read.
//
// Readers (reports, other windows) address cells by row and column from 0, as the
// system's grids do from 1; the column order is their interface. Columns carry keys
// "1", "2", ... beside their headers.
//
// While drawing is suspended, appended rows wait and reach the views in one insert
// when it resumes (or at mostraPendentes()), so a long fill does not update the view
// per row.
#include "campos_lidos.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableView;

namespace quelvar {

// How a row is drawn: its text and background colours, over its first `colunas` cells
// (all of them when below 0).
struct EstiloLinha {
    std::optional<QColor> texto;
    std::optional<QColor> fundo;
    int colunas = -1;
};

class GradeTextos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GradeTextos(QObject* pai = nullptr);

    // Replaces the columns (and removes every row). With `apresentacao` (one entry per
    // header), rows of fields show column c as field apresentacao[c].campo through its
    // format; without it, rows of fields show field c as read.
    void defineColunas(const QStringList& cabecalhos, const QList<ColunaApresentada>& apresentacao = {});
    QString cabecalho(int coluna) const { return cabecalhos_.value(coluna); }
    QString chaveColuna(int coluna) const { return QString::number(coluna + 1); }
    int colunas() const { return static_cast<int>(cabecalhos_.size()); }
    // The alignment of a column's cells (the view's default when never set).
    void alinhaColuna(int coluna, Qt::Alignment a);

    // Removes every row, the waiting ones too.
    void limpa();
    // Appends a row of cell texts; missing cells are empty, extra ones are dropped.
    void adiciona(const QStringList& textos, qint64 chave, std::optional<QColor> cor = std::nullopt);
    void adiciona(const QStringList& textos, qint64 chave, const EstiloLinha& estilo);
    // Appends a row of `n` fields as read (copied; the caller's buffer may go).
    void adicionaCampos(const CampoLido* campos, int n, qint64 chave, const EstiloLinha& estilo = {});

    void suspendeDesenho();
    void retomaDesenho();
    bool desenhoSuspenso() const { return suspenso_; }
    // Shows the rows that wait, while drawing stays suspended.
    void mostraPendentes();

    // Rows appended, shown or waiting.
    int linhas() const { return static_cast<int>(linhas_.size()); }
    QString texto(int linha, int coluna) const;
    qint64 chave(int linha) const;
    // The text colour of the row's first cell (nullopt: the view's).
    std::optional<QColor> cor(int linha) const { return corTexto(linha, 0); }
    std::optional<QColor> corTexto(int linha, int coluna) const;
    // Sets the text colour of every cell of the row (nullopt: the view's again).
    void defineCorTexto(int linha, std::optional<QColor> cor);
    std::optional<QColor> corFundo(int linha, int coluna) const;
    // The longest text of each column in characters (headers included), for fitting the
    // widths of a fixed-pitch font. Rows of fields are measured as Qt's own fitting does
    // on long lists: a sample (the first rows), and here also the row with the longest
    // field behind each column.
    int maiorTexto(int coluna) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    // Stable, by the cells' values: numbers and dd/mm/yyyy dates as such, before texts.
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;
    // Stable, the column read as one kind: dd/mm/yyyy dates, texts (case ignored) or
    // numbers (money texts included). Empty cells, and cells that do not read as the
    // kind, come first in either direction.
    enum class TipoOrdem { Data, Texto, Numero };
    void ordena(int coluna, TipoOrdem tipo, Qt::SortOrder ordem);
    // The same, each cell read through `lido` first (a window's mark beside a value taken
    // off, so the value sorts and the mark stays shown).
    void ordena(int coluna, TipoOrdem tipo, Qt::SortOrder ordem, const std::function<QString(const QString&)>& lido);

private:
    struct Linha {
        const char* bytes = nullptr;  // the fields, each behind its length
        qint64 chave = 0;
        QRgb texto = 0;
        QRgb fundo = 0;
        qint32 colunasCor = -1;
        quint8 marcas = 0;  // kPronta, kTemTexto, kTemFundo
    };
    static constexpr quint8 kPronta = 1, kTemTexto = 2, kTemFundo = 4;
    struct Maior {
        qsizetype bytes = -1;
        int linha = -1;
    };

    template <class Chave, class Menor>
    void reordena(const std::vector<Chave>& chaves, Menor menor);
    char* reserva(qsizetype n);
    void guarda(const CampoLido* campos, int n, qint64 chave, const EstiloLinha& estilo, bool pronta);
    CampoLido campo(int linha, int indice) const;

    QStringList cabecalhos_;
    QList<ColunaApresentada> apresentacao_;
    QVector<Qt::Alignment> alinhamentos_;
    std::vector<Linha> linhas_;
    std::vector<std::unique_ptr<char[]>> blocos_;
    qsizetype livre_ = 0;       // bytes left in the last block
    QVector<int> maiores_;      // per column, over headers and rows of texts
    QVector<Maior> maioresCampos_;  // per field, over rows of fields
    int mostradas_ = 0;
    bool suspenso_ = false;
};

// A header click's direction: each column alternates on its own, ascending first.
class DirecoesColunas {
public:
    Qt::SortOrder proxima(int coluna);
    void esquece() { descendentes_.clear(); }

private:
    QList<int> descendentes_;  // columns whose next click sorts descending
};

// Serves pending events during a long fill, not after each row: every few hundred rows it
// looks at the clock, and once 50 ms have passed it lets the event loop run.
class PausasDoPreenchimento {
public:
    PausasDoPreenchimento() { relogio_.start(); }
    // After each row; true when events were served (the caller checks what they changed).
    bool linha();
    // The time between two turns; tests set 0 to have events served every few hundred
    // rows, whatever the machine's speed.
    static inline int intervaloMs = 50;

private:
    QElapsedTimer relogio_;
    int linhas_ = 0;
};

// The fixed-pitch font of the data grids.
QFont FonteGrade();
// Sets each column's width to its longest text (fixed-pitch font of the view) plus
// `folga` pixels; only the first `quantas` columns when that is 0 or more.
void AjustaColunas(QTableView* v, const GradeTextos& g, int folga, int quantas = -1);
// The row of the view's current selection, -1 when none.
int LinhaSelecionada(const QTableView* v);

}  // namespace quelvar
