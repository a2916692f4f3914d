#pragma once
// "Gerar Contrato de Fomento Mercantil": the current client's zizuzedav contract, and the
// record of each contract issued.
#include "janela_contrato.h"

namespace quelvar {

class frmGeraContrato : public JanelaContratoCliente {
    Q_OBJECT
public:
    frmGeraContrato();

    // The page of the client, then its record in contratos when the page was written.
    void GerarContrato(qint64 TScli_id);
    // The earlier generator: loads the rich-text template into frmProcura (not shown) and
    // the client into the boxes; replaces nothing and writes nothing.
    void GerarContratoOLD(qint64 TScli_id);

protected:
    QString mostraDocumento(const QVariant& cpf_cnpj) const override;
    void aoProcurarId(qint64 cli_id) override;
    void aoAchar(qint64 cli_id) override;
    void gera() override;
};

}  // namespace quelvar
