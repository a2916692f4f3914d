#pragma once
// "Risco do Sacado": one drawee's risk figures (vg1 positions, four index bars and the
// monthly chart msc1), its name and contact data, which can be corrected and saved, and
// drill-downs from a figure to the titles behind it.
#include "figuras_risco.h"
#include "quadro_risco.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QChartView;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frmRiscoSacado : public QWidget {
    Q_OBJECT
public:
    frmRiscoSacado();

    // Shows the drawee `sac_id`; nothing for 0 or less, an id with no drawee, or while a
    // load runs.
    Q_INVOKABLE void CarregaCNPJCliente(qint64 sac_id);
    // Fills the panel for a document in bare digits.
    Q_INVOKABLE void CarregaRiscoSacado(const QString& cpfcnpj);
    // Fills the name combo's list with "Todos" and every drawee (cleared first).
    Q_INVOKABLE void carrega_combo_sac();
    Q_INVOKABLE void cmdSave_Click();
    void duploCliqueVg1(int linha);

    qint64 SacadoAtual = 0;
    bool DadosAlterados = false;
    bool Carregando = false;
    bool fechada() const { return fechada_; }
    // The chart's twelve values, January first.
    std::array<double, 12> valoresGrafico() const { return grafico_; }

    // The modal drawee picker (BuscaSacado): the chosen sacados_id, 0 without a pick.
    std::function<qint64(const QString& nome, const QString& documento)> buscaSacado;

    QLineEdit* txcnpj_cpf;
    QComboBox* cb_sacado;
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
    QTableWidget* vg1;
    QChartView* msc1;
    QGroupBox* Frame1;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_liq;
    QPushButton* cmdSave;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostraGrafico();
    DetalheSacado detalhe() const;
    bool confereUf();
    void salva();
    qint64 escolhePicker();
    void abrePicker();

    std::unique_ptr<QuadroRisco> quadro_;
    std::array<double, 12> grafico_{};
    qint64 documentoAtual_ = 0;
    bool preenchendo_ = false;
    bool fechada_ = false;
    bool conferindoUf_ = false;
};

}  // namespace quelvar
