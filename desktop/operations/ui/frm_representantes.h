#pragma once
// "Cadastro de Representante": lists every sales representative in name order (vg1, row
// key rep_id) and adds new ones from its twelve boxes. A double-click opens the row in
// frm_representantes_atualiza; the list is reloaded whenever the window becomes active.
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class GradeTextos;

class frm_representantes : public QWidget {
    Q_OBJECT
public:
    frm_representantes();

    // Refills the grid from the table. A call made while a reload runs is done once
    // after it.
    Q_INVOKABLE void CarregaRepresentantes();
    // Inserts the boxes' representative and reloads the list; true when it was written.
    bool Adiciona();
    // The Click of cmdInclui: checks the name and the CPF, adds, empties the boxes.
    void cmdInclui_Click();
    // Opens the edit window on grid row n (from 0).
    void abreLinha(int linha);

    GradeTextos& grade() const { return *modelo_; }

    QLineEdit* txnome;
    QLineEdit* txtelefone;
    QLineEdit* txcelular;
    QLineEdit* txcpf;
    QLineEdit* txrg;
    QLineEdit* txcep;
    QLineEdit* txendereco;
    QLineEdit* txbairro;
    QLineEdit* txcidade;
    QLineEdit* txuf;
    QLineEdit* txpx_desagio;
    QLineEdit* txobservacoes;
    QPushButton* cmdInclui;
    QTableView* vg1;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QList<QLineEdit*> caixas() const;

    GradeTextos* modelo_;
    bool carregando_ = false;
    bool recarregar_ = false;
};

}  // namespace quelvar
