#pragma once
// The return wizard: the file and the account to credit, the records, their binding, the
// orphan, paid, sent and ignored lists, the report to print or save, and "Concluir", which
// applies the return. The "Proximo" buttons walk the pages forward.
#include "retorno.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

class QPrinter;

namespace quelvar {
class GradeTextos;
}

namespace quelvar::cnab {

class frmRetorno : public QDialog {
    Q_OBJECT
public:
    frmRetorno();
    // Opens the connection and fills the account list; throws db::Erro when the
    // connection cannot be opened.
    void Form_Load(const QStringList& tags);

    QTabWidget* SSTab1;
    QLineEdit* txArquiv;
    QComboBox* cmbContas;
    QListWidget* lsHeader;
    QPushButton *cmdAbrir, *CmdProx1, *CmdProx2, *CmdProx3, *cmdprox4, *cmdprox5, *cmdprox6, *cmdprox7;
    QPushButton *cmdPrint, *Command2, *cmdConcluir;
    QTableView *vg1, *vg2, *vgOrf, *vgPay, *vgEnv, *vgIgn;
    GradeTextos *grade1, *grade2, *gradeOrf, *gradePay, *gradeEnv, *gradeIgn;
    QTextEdit* TxRelat;

    void AbreArquivo(const QString& caminho);
    void cmdAbrir_Click();
    void CmdProx1_Click();
    void CmdProx2_Click();
    void CmdProx3_Click();
    void cmdprox4_Click();
    void cmdprox5_Click();
    void cmdprox6_Click();
    void cmdprox7_Click();
    void cmdPrint_Click();
    void Command2_Click();
    void cmdConcluir_Click();
    bool Imprime(QPrinter& impressora);

    const ArquivoRetorno& arquivo() const { return arquivo_; }

    void reject() override { close(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool temConta();
    void mostraClasse(Classe classe, QList<LinhaClasse>* lista, GradeTextos* g, QTableView* v, int pagina);

    ArquivoRetorno arquivo_;
    bool arquivoLido_ = false;  // a file was opened (without one the bank is 0)
    QList<RegistroRetorno> registros_;
    QList<Vinculo> vinculos_;
    QList<LinhaClasse> orfaos_, pagos_, enviados_, ignorados_;
};

}  // namespace quelvar::cnab
