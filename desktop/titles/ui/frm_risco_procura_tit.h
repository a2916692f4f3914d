#pragma once
// "Gerenciador de Títulos" of the risk panels: the titles behind one figure of a risk
// summary, one line per title grouped by due date with a TOTAL line after each date.
//
// vg1 shows the 32 columns of CabecalhosRisco() in that order (the list's report reads the
// cells by column number through its model); each row carries its key (digitacao_id, 0 on
// a TOTAL line) as Qt::UserRole. Title rows are kept as read and their texts made when
// shown.
#include <QDate>
#include <QWidget>

class QMenu;
class QTableView;

namespace quelvar {

class GradeTextos;
class MenuAcoesTitulo;

class frm_risco_procura_tit : public QWidget {
    Q_OBJECT
public:
    frm_risco_procura_tit();

    // Replaces the list with the titles of one figure (see PedidoRiscoTitulos).
    Q_INVOKABLE void tits(qint16 esp, bool liquidado, bool avencer, bool vencido, double Cliente_id,
                          double sacado_id, const QDate& data_idx);

    // The title window on the selected row's title (the double click); 0 on a TOTAL row.
    Q_INVOKABLE void AbreTIT();

    qint64 chaveLinha(int linha) const;
    GradeTextos& grade() const { return *modelo_; }
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }

    QTableView* vg1;
    // The title actions, a popup over the grid only.
    MenuAcoesTitulo* acoes;
    QMenu* mnuTitulo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    GradeTextos* modelo_;
    bool preenchendo_ = false;
    bool fechada_ = false;
    bool centrada_ = false;
    // Each fill's number; a fill started meanwhile ends the one before.
    quint64 geracao_ = 0;
};

}  // namespace quelvar
