#pragma once
// "Históricos": every history code with its category, and a new code added under a
// chosen category. Insert opens "Adicionar Categoria".
#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvar {

class frm_historico : public QWidget {
    Q_OBJECT
public:
    frm_historico();

    // Refills lstHist.
    Q_INVOKABLE void Carrega_historicos();
    // "Adiciona".
    void Adiciona();
    // Insert: the category dialog, modally; the lists are read again afterwards.
    void AbreCategorias();

    QComboBox* cmbCat;
    QListWidget* lstHist;
    QLineEdit* txHistorico;
    QComboBox* cmb_cd;
    QPushButton* cmdAdd;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ativada();
    bool abrindo_ = false;
};

// "Adicionar Categoria": adds categories of six characters or more; stays open.
class frm_historicos_catadd : public QDialog {
    Q_OBJECT
public:
    frm_historicos_catadd();
    void Adicionar();

    QLineEdit* txcategoria;
    QPushButton* cmdadd;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace quelvar
