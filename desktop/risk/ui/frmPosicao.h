#pragma once
// "Posição da Carteira": the eighteen position rows at the date in txData, four bars, a
// double-click that lists a row's titles and closes the window, F11 the position report.
#include "posicao_carteira.h"

#include <QWidget>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quelvar {

class QuadroRisco;

class frmPosicao : public QWidget {
    Q_OBJECT
public:
    frmPosicao();
    ~frmPosicao() override;

    // Rebuilds the rows and bars for the date in txData; does not show the window. False
    // when the box holds no date (nothing changes) or a statement failed (shown; the grid
    // is emptied).
    Q_INVOKABLE bool GerarPos();
    // txData set to `data`, then GerarPos: the form other windows call month by month.
    bool GerarPosEm(const QDate& data);
    // txData set to `data` and the rows and bars of a position already computed for it.
    void MostraPosicao(const QDate& data, const PosicaoCarteira& p);
    // The cell of row `linha` and column `coluna`, both from 1 as the readers name them.
    QString celula(int linha, int coluna) const;
    bool fechada() const { return fechada_; }

    QLabel* Label3;
    QLineEdit* txData;
    QPushButton* cmdCarga;
    QTableWidget* vg1;
    QGroupBox* Frame1;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_clis;
    QLabel* Label30;
    QAction* mnuPrint;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostra(const PosicaoCarteira& p);
    void imprime();
    void duploClique(int linha);
    void atualizaComandos();

    std::unique_ptr<QuadroRisco> quadro_;
    bool fechada_ = false;
};

}  // namespace quelvar
