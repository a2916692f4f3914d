#pragma once
// "Risco": one drawee's risk figures (vgRisco1 and the four index bars), its record, and
// the bad-cheque registry's answer below the figures. Opened only by its two loaders; it
// reads and stores nothing typed into it. Closing hands the screen back to the worksheet.
#include "quadro_risco.h"

#include <QWidget>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;

namespace quelvar {

class frmRiscoSacadoSimpl : public QWidget {
    Q_OBJECT
public:
    frmRiscoSacadoSimpl();

    // Loads the drawee of a CPF/CNPJ, digits with or without ",", ".", "/" and "-".
    Q_INVOKABLE void CarregaRiscoSacado(const QString& cpfcnpj);
    // Loads the drawee `sac_id`; nothing for 0 or less or an id that no drawee has.
    Q_INVOKABLE void CarregaCNPJCliente(double sac_id);
    // The registry's answer for the document in txcnpj_cpf, in place of the one shown.
    Q_INVOKABLE void CCFlookup();
    void duploCliqueVgRisco1(int linha);

    // The drawee shown (sacados_id), passed to the drill-down; 0 before any drawee.
    qint64 SacadoAtual = 0;
    bool Carregando = false;
    bool fechada() const { return fechada_; }

    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* txEndereco;
    QLineEdit* txCep;
    QLineEdit* txCidade;
    QLineEdit* txUf;
    QLineEdit* txBairro;
    QLineEdit* txFone;
    QLineEdit* txFax;
    QLineEdit* txContato;
    QLineEdit* txContatoFone;
    QPlainTextEdit* txObservacoes;
    QGroupBox* Frame1;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_liq;
    QTableWidget* vgRisco1;
    QLabel* Label15;
    QTableWidget* vgCCF1;
    QPlainTextEdit* tx_result;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<QuadroRisco> quadro_;
    bool fechada_ = false;
    bool centrada_ = false;
};

}  // namespace quelvar
