#pragma once
// "Detalhes da Operação": the titles of one operation. A double-click opens a title in
// the title window; Delete, after the supervisor password and a confirmation, deletes
// the selected title's row (the list keeps showing it until it is loaded again).
//
// vg1 columns (keys "1" to "6" as Qt::UserRole of their headers): 0 "Nº", 1 "Docto",
// 2 "Esp", 3 "Valor", 4 "Venc.", 5 "Sacado". Column 0 carries digitacao_id as Qt::UserRole.
#include <QWidget>

class QTableWidget;

namespace quelvar {

class frm_resop_tits : public QWidget {
    Q_OBJECT
public:
    frm_resop_tits();

    // Clears and refills the list with the operation's titles.
    Q_INVOKABLE void Carrega_tits(qint64 operacao_t);

    // The title id a row carries; 0 for no row.
    qint64 tituloLinha(int linha) const;
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QTableWidget* vg1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void abreTitulo(int linha);
    void removeSelecionado();

    bool fechada_ = false;
    bool preenchendo_ = false;
};

}  // namespace quelvar
