#pragma once
// " Sócio": one partner of a client (a row of cli_dados_socios) for correction. The
// partner list calls Carregasocio and then shows the window modally; "Atualizar Sócio"
// writes the row back and leaves the window open.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quelvar {

struct DadosSocio;

class frm_cadastro_socios : public QDialog {
    Q_OBJECT
public:
    frm_cadastro_socios();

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

    // Fills the window with the partner `socio_id`; the Tag of cm_ctr_socio keeps the id
    // when the row exists.
    void Carregasocio(qint64 socio_id);
    // "Atualizar Sócio".
    void cm_ctr_socio_Click();

    // The key kept in cm_ctr_socio's Tag, as decimal text; empty when no row was loaded.
    QString tag() const;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void reject() override;

private:
    void escreve(const DadosSocio& d);
    DadosSocio le() const;
    void descarrega();
};

}  // namespace quelvar
