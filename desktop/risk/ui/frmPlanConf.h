#pragma once
// "Dados do Sacado": one drawee's titles by state and kind, looked up by the CPF or CNPJ
// typed into its document box. The worksheet shows it modally; it writes nothing.
#include "dados_sacado.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace quelvar {

class frmPlanConf : public QWidget {
    Q_OBJECT
public:
    frmPlanConf();

    // Loads the drawee of a document in bare digits (an empty text looks up the number 1).
    Q_INVOKABLE void CarregaRiscoSacado(const QString& cpfcnpj);
    // Loads the drawee `sac_id`; nothing for 0 or less or an id that no drawee has.
    Q_INVOKABLE void CarregaCNPJCliente(qint64 sac_id);

    bool Carregando = false;
    bool fechada() const { return fechada_; }

    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* Text1;
    QComboBox* txesp;
    QLineEdit* Text2;

    // The four blocks: value total, count total, and value box and count label per kind.
    QLineEdit *txLIQtot, *txLIQqtot, *txLIQctot, *txLIQdtot, *txLIQotot;
    QLabel *lbLIQc, *lbLIQd, *lbLIQo;
    QLineEdit *txAVNtot, *txAVNqtot, *txAVNctot, *txAVNdtot, *txAVNotot;
    QLabel *lbAVNc, *lbAVNd, *lbAVNo;
    QLineEdit *txVNCtot, *txVNCqtot, *txVNCctot, *txVNCdtot, *txVNCotot;
    QLabel *lbVNCc, *lbVNCd, *lbVNCo;
    QLineEdit *txTOTtot, *txTOTqtot, *txTOTctot, *txTOTdtot, *txTOTotot;
    QLabel *lbTOTc, *lbTOTd, *lbTOTo;

    // Flag figures and the bottom line.
    QLineEdit *txTOTcomp, *txTOTqcomp, *txTOTprot, *txTOTqprot, *txTOTrecom, *txTOTqrecom;
    QLineEdit *txTOTproro, *txTOTqproro, *txTOTcustodia, *txTOTqcustodia, *txTOTatraso, *txTOTqatraso;
    QLineEdit* txTOTmultas;
    QLabel* lbPrimeiraOP;
    QLabel* lbUltimaOP;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostra(const DadosSacado& d);
    bool fechada_ = false;
};

}  // namespace quelvar
