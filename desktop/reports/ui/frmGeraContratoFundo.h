#pragma once
// "Gerar Contrato de Cessão de Direitos Creditórios": the current client's
// receivables-fund contract; it records nothing.
#include "janela_contrato.h"

namespace quelvar {

class frmGeraContratoFundo : public JanelaContratoCliente {
    Q_OBJECT
public:
    frmGeraContratoFundo();

    // The client the button generates for; 0 until one is found.
    qint64 Cliente_contrato = 0;

    // The rich-text contract filled in frmProcura (loaded, not shown).
    void GerarContrato(qint64 TScli_id);

protected:
    QString mostraDocumento(const QVariant& cpf_cnpj) const override;
    void aoAchar(qint64 cli_id) override;
    void gera() override;
};

}  // namespace quelvar
