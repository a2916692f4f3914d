#pragma once
// "Visão geral da Carteira": the firm's figures for the period typed in the two period
// boxes. "Exibir" runs them; F11 prints the overview, F12 copies a day-by-day listing to
// the clipboard; the four bound figures open their bindings, "Despesas:" the expense window.
#include "visao_geral.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frmReceitas : public QWidget {
    Q_OBJECT
public:
    frmReceitas();

    // One run over the period in the boxes; a warning after it when a figure failed.
    Q_INVOKABLE void cmdExibir_Click();
    // The day-by-day listing (F12): two date prompts, a run per day, the clipboard.
    void ListagemDiaria();
    bool fechada() const { return fechada_; }
    QLineEdit* caixa(const QString& nome) const { return caixas_.value(nome); }

    QLineEdit* TxOperacao_data_2_ini;
    QLineEdit* TxOperacao_data_2_fim;
    QPushButton* cmdExibir;
    QPushButton* cmdFundo;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* imHappy;
    QLabel* ImSad;
    QTableWidget* vg1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool tecla(QKeyEvent* k);
    // The boxes into the model and back.
    VisaoGeral modelo() const;
    void mostra(const VisaoGeral& v);
    void abreDespesas();
    void abreVinculo(const QString& vinculo);
    void imprime();
    void atualizaComandos();

    QHash<QString, QLineEdit*> caixas_;
    QHash<QObject*, QString> vinculos_;
    bool fechada_ = false;
};

}  // namespace quelvar
