#pragma once
// "Configurações Gerais": the firm's data and default rates (configs_empresa and
// configs_taxas, row 1). Loaded hidden at every start by CarregaEmpresa; other windows
// read txEmpresa, txCidade and txmora from it.
#include "configuracoes.h"

#include <QDialog>

class QEventLoop;
class QLineEdit;

namespace quelvar {

class frm_config_empresa : public QDialog {
    Q_OBJECT
public:
    // Loads: reads (creating) both rows, then the first-use check, which may show the
    // window and wait, or end the program. Throws db::Erro.
    explicit frm_config_empresa(QWidget* parent = nullptr);

    // Asks for the base rates while Pis, Cofins or ISS is empty (see verificaPrimeira).
    void CarregaPrimeira();
    // "," to "." in the numeric fields.
    void Substitue_ponto();
    // F12: stores both rows; no message, the window stays.
    void Salvar();

    // The fields as they stand.
    Configuracoes campos() const;

    // Unloads the loaded window after its closing check; false when the check kept it open.
    static bool Descarregar();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    // Esc: the edits dropped, the window loaded again hidden.
    void reject() override;

private:
    // The first rate box whose text is not a number; nullptr when all read.
    QLineEdit* taxaIlegivel() const;
    void montaTela();
    void carregar();
    void escreve(const Configuracoes& c);
    void escreveTaxas(const CamposTaxas& t);
    bool verificaPrimeira();
    void mostraEEspera();
    void esc();
    void buscaCep();
    void confereRepCpf();
    QLineEdit* edit(const QString& nome) const;

    QEventLoop* espera_ = nullptr;  // set while the first-use check waits for the user
    bool descarregando_ = false;
    bool conferindoCpf_ = false;
    bool posicionada_ = false;
};

// Makes the loaders read the settings through these windows (so the first-use check
// can show the settings window). Zizuzedav calls it before CarregaEmpresa.
void instalarJanelasConfiguracoes();

}  // namespace quelvar
