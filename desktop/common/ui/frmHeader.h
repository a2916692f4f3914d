#pragma once
// The header bar: the program's main window, a strip along the top of the screen.
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

class QMenu;

namespace quelvar {

// A one-line label that never clips its text: a text wider than the label loses its
// middle to "…" (both ends stay readable) and shows whole in its tooltip.
class RotuloAjustado : public QLabel {
public:
    using QLabel::QLabel;
    // The text as drawn at the label's present width.
    QString textoMostrado() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};

class frmHeader : public QWidget {
    Q_OBJECT
public:
    frmHeader();
    ~frmHeader() override;

    // Enables the section buttons and runs the clock check once.
    void LigaTimer();
    // One clock check (a tick of tmrDataHora).
    void tmrDataHora_Timer();
    // One tick of the minute timer.
    void tmrRisco_Timer();
    void btFecha_Click();
    void cmdAtualiza_Click();

    // The menu a section button pops up; the navigation installs it.
    static std::function<QMenu*(const QString& secao)>& menus();

    QLabel* Image1;
    QLabel* lblTit;
    QLabel* lbHora;
    QPushButton* BTmnuClie;
    QPushButton* BTmnuOper;
    QPushButton* BTmnuRisco;
    QPushButton* BTmnuGeren;
    QPushButton* BTmnuCaixa;
    QPushButton* BTmnuConfig;
    QPushButton* btMin;
    QPushButton* btFecha;
    QWidget* Shape2;
    QLabel* lbcliente;
    QPushButton* cmdAtualiza;
    QTimer* tmrDataHora;
    QTimer* tmrRisco;
    QTimer* tmr_iniciaCarga;

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void carregar();
    void abreMenu(QPushButton* botao, const QString& secao);
    QPushButton* botaoSecao(const QString& nome, const QString& texto, int left, int width);
};

// Twips to pixels at 96 dots per inch.
constexpr int Twips(int t) { return t / 15; }

}  // namespace quelvar
