#pragma once
// "Cadastro de Fiador do Cliente": the client's guarantor (cli_dados_fiador).
#include "campos_ficha.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

struct DadosFiador;

class frmClientesFiador : public JanelaFicha {
    Q_OBJECT
public:
    frmClientesFiador();

    // Loads the client that the hub names.
    void CarregaFiador();
    // "Salvar".
    void cmdSave_Click();

    QGroupBox* Frame1;  // "Fiador"
    QLineEdit* txFiadornome;
    QLineEdit* txFiadorcpf;
    QLineEdit* txFiadorrg;
    QLineEdit* txFiadoroe;
    QLineEdit* txFiadoroe_data;
    QLineEdit* txFiadornaturalidade;
    QComboBox* cbFiadorsexo;
    QComboBox* cbFiadorest_civil;
    QLineEdit* txFiadorconjugue;
    QLineEdit* txFiadorfiliacao1;
    QLineEdit* txFiadorfiliacao2;
    QLineEdit* txFiadorcep;
    QLineEdit* txFiadorendereco;
    QLineEdit* txFiadorbairro;
    QLineEdit* txFiadorcomplemento;
    QLineEdit* txFiadorcidade;
    QLineEdit* txFiadorestado;
    QPushButton* cmdSave;

private:
    DadosFiador leCampos() const;
};

}  // namespace quelvar
