#pragma once
// "Outras Informações:": the client's history, holdings, patrimony, limits and
// documents (cli_dados), on three pages saved separately.
#include "campos_ficha.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSet>
#include <array>

namespace quelvar {

struct DadosMaisInf;
struct ResultadoMaisInf;

class frmClientesMaisInf : public JanelaFicha {
    Q_OBJECT
public:
    frmClientesMaisInf();

    // Fills the window for the client that the hub names.
    void Carregamaisinf();
    void cmdSave_Click();   // "Histórico"
    void Command1_Click();  // "Participações e Patrimônio"
    void Command2_Click();  // "Patr. e Inf. Bancárias"

    QTabWidget* SSTab1;
    // "Histórico"
    QLineEdit* txfundac_dt;
    QLineEdit* txFundac_reg;
    QLineEdit* txUlt_alt_dt;
    QLineEdit* txult_alt_reg;
    QLineEdit* txcs_ini;
    QLineEdit* txcs_atual;
    QCheckBox* ckme_epp;
    QLineEdit* txConstituicao;
    QLineEdit* txramo_atividade;
    std::array<QLineEdit*, 3> txfornec{}, txfornec_fone{}, txfornec_contato{};  // txfornec1 ...
    QLineEdit* txVendas;
    QLineEdit* txvendas_a_vista;
    QLineEdit* txvendas_a_prazo;
    QLineEdit* txvendas_prazo;
    QPushButton* cmdSave;
    // "Participações e Patrimônio"
    std::array<QLineEdit*, 3> txpart{}, txpart_cnpj{}, txpart_part{};  // txpart1 ...
    QLineEdit* txdeclarado;
    QLineEdit* txdeclarado_rg;
    QLineEdit* txconferido;
    QLineEdit* txconferido_rg;
    QLineEdit* txdeclarado_data;
    QLineEdit* tximoveis;
    QLineEdit* txveiculos;
    QLineEdit* txestoque;
    QLineEdit* txalugueis;
    QLineEdit* txseguros;
    QLineEdit* txsalarios;
    QLineEdit* txoutros;
    QPushButton* Command1;
    // "Patr. e Inf. Bancárias"
    QLineEdit* txlimite_legal;
    QLineEdit* txlimite_operac;
    QLineEdit* txlimite_titulo;
    QPlainTextEdit* txrestricoes;
    QCheckBox* ckdocs_cont_social;
    QCheckBox* ckdocs_alterac;
    QCheckBox* ckdocs_cnpj;
    QPushButton* Command2;

private:
    DadosMaisInf leCampos() const;
    void aposGravar(const ResultadoMaisInf& r, QWidget* pagina);

    // The pages the user typed in since they were last saved: each "Salvar" writes its
    // own page only.
    QSet<QWidget*> paginasDigitadas_;
};

}  // namespace quelvar
