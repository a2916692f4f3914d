#pragma once
// What the settlement window (frm_tit_baixas) and the multiple substitution window
// (frm_tit_subst) share: the "Procurar" frame with its filters, the account and the date of
// the action, the list of open titles each marked "Sim" (a double-click on the mark toggles
// it, a header click sorts), the count and value of the marked rows in lbTot, and the
// window's keys. Each window says what differs in its Opcoes and acts on the marked rows
// in cmdTranf_Click.
//
// vg1 columns, read by number by the actions and the reports, in this order:
// 0 "Baixar" (the mark), 1 "Titulo", 2 "Valor", 3 "Venc.", 4 "Esp", 5 "Cliente",
// 6 "Sacado", 7 "Conta", 8 "Recomprado", 9 "Protestado", 10 "Prorrogado", 11 "Vencido",
// and in the substitution 12 "operacao". Column 0 carries the row key (digitacao_id) as
// Qt::UserRole; each header item carries its column key as Qt::UserRole.
#include "selecao_baixa.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class JanelaListaTitulos : public QWidget {
    Q_OBJECT
public:
    struct Opcoes {
        QString titulo;                 // the window's caption
        QString botaoAcao;              // cmdTranf's caption
        QString nomeValor;              // object name of the value box
        ListaTitulos lista = ListaTitulos::Baixa;
        bool clienteTodos = true;       // a first client entry "Todos" (all clients)
        QString logCarga;               // activity-log line of the load; empty for none
    };

    // The search by the filters as they stand (cmdBusca, Enter).
    Q_INVOKABLE void cmdBusca_Click();
    // Counts and sums the marked rows into lbTot.
    Q_INVOKABLE void Recalc();
    // Acts on the marked rows.
    virtual void cmdTranf_Click() = 0;
    virtual void Imprimir() = 0;  // F11

    qint64 chaveLinha(int linha) const;
    QString textoCelula(int linha, int coluna) const;
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }
    // A fill or a walk over the list is serving events.
    bool ocupada() const { return preenchendo_; }
    virtual FiltrosBaixa filtros() const;

    QGroupBox* Procurar;
    QComboBox* cbTipoDoc;
    QLineEdit* txData_Incial;
    QLineEdit* txData_final;
    QLineEdit* txOperacao;
    QComboBox* txValorTipo;
    QLineEdit* txValor;
    QLineEdit* txdigitacao_id;
    QComboBox* cbCliente;
    QLineEdit* txDocto;
    QComboBox* cmbContas;
    QLineEdit* txbaixa;
    QPushButton* cmdBusca;
    QPushButton* cmdTranf;
    QTableWidget* vg1;
    QLabel* lbTot;

protected:
    explicit JanelaListaTitulos(const Opcoes& opcoes);

    // Fills the lists; the subclass calls it once its own controls stand. With `cliente`
    // above 0 that client is selected, else the first entry.
    void carregaListas(qint64 cliente = 0);
    // The kind and the comparison (and, where there is "Todos", the client) back on their
    // first entries.
    virtual void voltaListas();
    // Puts the titles into the list, each marked; no fitting of the columns.
    void listaTitulos(const QList<TituloBaixa>& titulos);
    int colunas() const;
    // The frame's grid: row 2 holds "Documento" and its box in columns 0 and 1, the search
    // button in 6 and 7; row 3 the account, the date and the action button.
    QGridLayout* grade() const { return grade_; }

    // Keys of the window; true when handled.
    virtual bool teclaJanela(QObject* o, QKeyEvent* k);
    // Leaving a control (the user's own leaving, not a message box taking the focus).
    virtual void saiCampo(QObject* o);

    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

    // Boxes that take digits only, and amounts only.
    QList<QLineEdit*> caixasNumeros_;
    QList<QLineEdit*> caixasValores_;
    bool preenchendo_ = false;

private:
    void monta();
    void marca(int linha, int coluna);
    void ordena(int coluna);

    Opcoes opcoes_;
    QGridLayout* grade_ = nullptr;
    // Per column: the next header click sorts descending.
    QList<bool> descendente_;
    bool fechada_ = false;
    bool saindo_ = false;
    bool validadores_ = false;
};

}  // namespace quelvar
