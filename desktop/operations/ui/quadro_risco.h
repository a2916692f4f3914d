#pragma once
// The position grid and the four index bars of a risk panel, made and filled one way for
// every panel (the worksheet's "Risco" tab and the client and drawee risk panels). The
// host places `grade` and `moldura` in its own layout.
#include "figuras_risco.h"

#include <QList>
#include <QStringList>
#include <optional>

class QGroupBox;
class QProgressBar;
class QTableWidget;
class QWidget;

namespace quelvar {

// A row's cell texts and its colours over all of them.
struct CelulasRisco {
    QStringList textos;
    std::optional<CorRgb> fundo;
    std::optional<CorRgb> texto;
};

class QuadroRisco {
public:
    // The grid takes the object name `nomeGrade` ("vg1", "vgRisco1"), the frame `nomeMoldura`.
    // With `barraClientes` the fourth bar is the share of active clients ("vpb_clis",
    // blue on white) in place of the liquidity index; it is still held in vpb_liq.
    QuadroRisco(QWidget* pai, const QString& nomeGrade, const QString& nomeMoldura, bool barraClientes = false);

    // Rows with their texts and colours; the columns then fit their contents, 15 pixels wider.
    void mostraLinhas(const QList<LinhaRisco>& linhas);
    // The same for a grid of any number of columns.
    void mostraCelulas(const QList<CelulasRisco>& linhas);
    // The bar is drawn within 0..100 and its text shows the figure; an empty text hides it.
    static void mostraBarra(QProgressBar* pb, const BarraRisco& b);
    void mostraBarras(const BarraRisco& dup, const BarraRisco& che, const BarraRisco& venc, const BarraRisco& liq);
    void limpa();

    QTableWidget* grade;
    QGroupBox* moldura;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_liq;
};

}  // namespace quelvar
