#pragma once
// The remittance wizard: account, transfer and typing dates, number and file on the first
// tab; the titles sent on the second; the summary, to print or save, on the third.
#include "remessa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

class QPrinter;

namespace quelvar {
class GradeTextos;
}

namespace quelvar::cnab {

inline const QString kMsgFaltaDataTransferencia =
    QStringLiteral("Informe o intervalo de datas de transferência (de: e ate:) com datas válidas.");
inline const QString kMsgDataDigitacaoInvalida = QStringLiteral("A data de digitação informada não é uma data válida.");
inline const QString kMsgFaltaSequencial = QStringLiteral("Informe o número sequencial do arquivo (de 1 a 9999999).");
inline const QString kMsgFaltaPasta =
    QStringLiteral("Informe a pasta onde o arquivo de envio será salvo: digite-a ou escolha-a no botão \"...\".");
// %1: the folder as typed.
inline const QString kMsgPastaInexistente =
    QStringLiteral("A pasta \"%1\" não existe: digite o caminho completo de uma pasta existente ou escolha-a no "
                   "botão \"...\".");
// Where the remittance folder used last is kept ("pasta_envio"): the folder dialog opens there.
inline const QString kChavePastaEnvio = QStringLiteral("Software\\Quelvar\\CNAB");
inline const QString kMsgFaltaNomeArquivo = QStringLiteral("Informe o nome do arquivo de envio.");
inline const QString kMsgFaltaExtensao = QStringLiteral("Informe a extensão do arquivo de envio.");
inline const QString kMsgFaltaDiasProtesto = QStringLiteral("Informe os dias do protesto automático (de 0 a 99).");

class frmEnvio : public QDialog {
    Q_OBJECT
public:
    frmEnvio();
    // Opens the connection and fills the account list; throws db::Erro when the
    // connection cannot be opened.
    void Form_Load(const QStringList& tags);

    QTabWidget* SSTab1;
    QComboBox* cmbContas;
    QLineEdit *txData, *txDatafim, *TXop, *TXopFim, *txSeq, *txDias, *txPasta, *txArquivo, *txExt;
    QCheckBox* ckProtesto;
    QPushButton *Command3, *CmdProx1, *Command1, *cmdPrint, *Command2, *cmdClose;
    QTableView* vg1;
    GradeTextos* grade;
    QTextEdit* txEnvio;

    // The shorten prompt the writer uses (the real prompt unless a test scripts it).
    Encurtador encurtador;

    void cmbContas_LostFocus();
    void txData_LostFocus(QLineEdit* caixa);
    // The folder dialog at the box's folder when it is one, else at the folder used last,
    // else at the user's home.
    void Command3_Click();
    void CmdProx1_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdPrint_Click();
    // Prints the report box on this printer (cmdPrint_Click uses the default one).
    bool Imprime(QPrinter& impressora);

    // Esc closes the window like "Fechar": the program ends with it.
    void reject() override { close(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void acrescentaLinha(const QString& linha);
};

}  // namespace quelvar::cnab
