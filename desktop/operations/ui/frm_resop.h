#pragma once
// "Resumo da Operação": one operation beside the worksheet it came from. Its fields are
// bound to the summary's model (ResumoOperacao); loading and pricing are the logic's.
#include "resumo_operacao.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace quelvar {

class frm_resop : public QWidget {
    Q_OBJECT
public:
    frm_resop();

    // Loads the operation (and prices it when open); does not show the window.
    Q_INVOKABLE void CarregaPlanilha(qint64 operacao_id);
    // Prices the stored titles; nothing while the operation is closed.
    Q_INVOKABLE void CalculaPlanilha();
    void CarregaDigitacao(qint64 operacao_id);
    void CarregaDigitacao2();

    // Commands.
    void DigitacaoTitulos();  // bt_tit
    void ModificaDadosOp();   // bt_modificar
    void ExibeDetalhes();     // Command1
    void Fecha();             // bt_fechar
    void Exclui();            // bt_exclui
    void Reabre();            // Ctrl+A
    void Documentacao();      // cmdDocto
    void Notificacoes();      // cmdnot
    void GeraBordero();       // mnubdr
    void GeraAditivo();       // mnuAditivo

    ResumoOperacao& resumo() { return resumo_; }
    // The box bound to a field of the model; nullptr for any other name.
    QLineEdit* caixa(const QString& nome) const { return caixas_.value(nome); }
    // Pricings the window ran since it was made, and whether one is waiting to run.
    int precificacoes() const { return precificacoes_; }
    bool precificacaoAgendada() const { return debounce_.isActive(); }

    QLabel* lbNome;
    QLabel* lbFechada;
    QLabel* lboperacao_id;
    QCheckBox* cktemp_adic;
    QCheckBox* ckfloat_prorata;
    QCheckBox* ck_fds;
    QCheckBox* ckdias_comp;
    QCheckBox* ckadval_prorata;
    QPushButton* cmdDocto;
    QPushButton* bt_tit;
    QPushButton* bt_modificar;
    QPushButton* bt_exclui;
    QPushButton* Command1;
    QPushButton* cmdnot;
    QPushButton* bt_fechar;
    QMenuBar* barraMenu;
    QMenu* mnudocto;
    QAction* mnubdr;
    QAction* mnuAditivo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void vincula();
    void mostraCampo(const QString& nome);
    void mostraCaixaMarcar(const QString& nome);
    void atualizaJanela();
    void agendaPrecificacao();
    bool teclaJanela(QKeyEvent* k);
    void entraCampo(QLineEdit* e);
    void saiCampo(QLineEdit* e);
    void descarrega();
    // The figures-only close of an open operation before a document; false when it
    // ended in an error (shown by the close). Gives the operation number taken first.
    bool gravaAntesDoDocumento(qint64* operacao);
    void abreDocumento(const QString& janela);

    ResumoOperacao resumo_;
    QHash<QString, QLineEdit*> caixas_;
    QHash<QString, QCheckBox*> caixasMarcar_;
    QTimer debounce_;
    QPalette paleta_;
    int precificacoes_ = 0;
    bool centrada_ = false;
};

}  // namespace quelvar
