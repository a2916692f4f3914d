#pragma once
// "Cadastro de Sócio do Cliente": the client's partners (cli_dados_socios).
#include "campos_ficha.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace quelvar {

struct DadosSocio;

class frmClientesSocios : public JanelaFicha {
    Q_OBJECT
public:
    frmClientesSocios();

    // Loads the grid for the client that the hub names; after an insert or a deletion
    // the window reloads it for the client it was loaded for.
    void CarregaSociosFG();
    // "Adicionar Sócio".
    void cm_ctr_socio_Click();
    // Delete on the grid.
    void RemoveSelecionado();
    // Double-click on a row: the partner edit window, modally.
    void EditaSocio(int linha);

    QGroupBox* Frame1;  // "Informações dos Sócios"
    QLineEdit* txcli_dados_nome;
    QLineEdit* txcli_dados_cpf;
    QLineEdit* txcli_dados_rg;
    QLineEdit* txcli_dados_oe;
    QLineEdit* txcli_dados_oe_data;
    QLineEdit* txcli_dados_naturalidade;
    QComboBox* txcli_dados_sexo;
    QComboBox* txcli_dados_est_civil;
    QLineEdit* txcli_dados_conjugue;
    QLineEdit* txcli_dados_filiacao1;
    QLineEdit* txcli_dados_filiacao2;
    QPushButton* cm_ctr_socio;
    QTableWidget* vg_cli_dados_socios;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DadosSocio leCampos() const;
    void carregaGrade();
    void limpaCampos(bool cpfTambem);
};

}  // namespace quelvar
