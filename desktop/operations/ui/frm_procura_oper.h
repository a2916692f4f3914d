#pragma once
// "Gerenciador de Operações": finds operations by client, representative, period,
// amounts, factor, term, number range and state, sorted by one of eleven keys; lists
// them in vg1 with their gross and net totals in lbTOT and, with "Resumo" ticked (after
// the supervisor password), writes the summary into txResumo.
//
// Read by the operation reports: the period fields (dd/mm/yyyy), the three ordering
// options opORDoperacao_id, opORDcliente_nome and opORDoperacao_data_2, the grid (the 38
// columns of CabecalhosOperacoes(), the row key being operacao_id) and txResumo.
#include "busca_operacoes.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace quelvar {

class GradeTextos;

class frm_procura_oper : public QWidget {
    Q_OBJECT
public:
    frm_procura_oper();

    // Opens the selected row's operation in its summary; nothing without a selection.
    Q_INVOKABLE void AbreOperacao();
    // The search of the search button.
    Q_INVOKABLE void cmdBusca_Click();

    FiltrosOperacoes filtros() const;
    // The key of grid row n (from 0); 0 when there is none.
    qint64 chaveLinha(int linha) const;
    int linhaSelecionada() const;
    GradeTextos& grade() const { return *modelo_; }
    // txResumo's text as the reports print it: every line ended by CR LF.
    QString textoResumo() const;
    // A search is filling the grid.
    bool preenchendo() const { return preenchendo_; }

    QGroupBox* Frame1;
    QPushButton* cmdBusca;
    QRadioButton* opORDoperacao_id;
    QRadioButton* opORDcliente_nome;
    QRadioButton* opORDrepresentante;
    QRadioButton* opORDoperacao_data_2;
    QRadioButton* opCrescente;
    QRadioButton* opDecrescente;
    // The eleven sort keys, in the order of OpcoesOrdemOperacoes().
    QList<QRadioButton*> opcoesOrdem;
    QTabWidget* SSTab1;
    QComboBox* cbCliente;
    QComboBox* txValorTipo;
    QLineEdit* txValor;
    QLineEdit* txOperacao;
    QComboBox* cbRepresentante;
    QLineEdit* TxOperacao_data_2_ini;
    QLineEdit* TxOperacao_data_2_fim;
    QComboBox* cbBruto;
    QLineEdit* txBruto;
    QComboBox* cbDes;
    QLineEdit* txDes;
    QComboBox* cbfator_real;
    QLineEdit* txfator_real;
    QComboBox* cbpmc;
    QLineEdit* txpmc;
    QComboBox* cboppart;
    QLineEdit* txoppart;
    QCheckBox* ckfechado;
    QCheckBox* ckAberto;
    QCheckBox* ckResumo;
    QTabWidget* SSTab2;
    QTableView* vg1;
    QLabel* lbTOT;
    QPlainTextEdit* txResumo;
    QLabel* Label1;
    QMenu* mnuOper;
    QAction* mnuAbrir;
    QAction* mnupayop;
    QAction* mnuRelatGera;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void Form_Load();
    void escolheOrdem(QRadioButton* escolhida);
    // Grid emptied without a new fill: totals label and summary back to nothing.
    void esvazia();
    void buscaCliente();
    void ckResumo_Click();
    void pagaOperacao();
    void geraRelatorio();
    void menuDaGrade(const QPoint& p);
    // Enables the commands whose targets are installed (and not during a fill).
    void atualizaComandos();
    bool teclaDigitada(QObject* o, QKeyEvent* k);
    void saiCampo(QObject* o);
    void restauraBotao();

    GradeTextos* modelo_;
    bool preenchendo_ = false;
    bool interromper_ = false;
    bool fechada_ = false;
    bool saindo_ = false;
    bool centrada_ = false;
};

}  // namespace quelvar
