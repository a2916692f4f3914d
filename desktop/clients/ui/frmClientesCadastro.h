#pragma once
// "Cadastro Geral do Cliente": the client's general data in cli_dados.
#include "campos_ficha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quelvar {

struct DadosCadastro;

class frmClientesCadastro : public JanelaFicha {
    Q_OBJECT
public:
    frmClientesCadastro();

    // Loads the client that the hub names.
    void CarregaCliente();
    // "Salvar".
    void cmdSave_Click();

    QLineEdit* txFantasia;
    QLineEdit* txIe_rg;
    QComboBox* txRep_id;
    QGroupBox* Frame1;  // "Dados da Empresa"
    QLineEdit* txCep;
    QLineEdit* txEndereco;
    QLineEdit* txBairro;
    QLineEdit* txComplemento;
    QLineEdit* txCidade;
    QLineEdit* txUf;
    QLineEdit* txFone;
    QLineEdit* txCelular;
    QLineEdit* txFax;
    QLineEdit* txContato;
    QLineEdit* txEmail;
    QLineEdit* txcontrato_data_2;
    QLineEdit* txcontrato_data_fundo;
    QLineEdit* txmora;
    QPlainTextEdit* txObservacoes;
    QCheckBox* ck_lista_negra;
    QPushButton* cmdSave;

private:
    DadosCadastro leCampos() const;
};

}  // namespace quelvar
