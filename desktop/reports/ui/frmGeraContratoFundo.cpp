/*
 * Offers two ways to the fund contract of a client. The button generates the HTML page for the id
 * that aoAchar stored in Cliente_contrato. GerarContrato instead loads the rich-text template into
 * frmProcura, reads the client, fills a copy of the text and puts it back.
 */
#include "frmGeraContratoFundo.h"

#include "banco.h"
#include "contratos.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "frmProcura.h"
#include "frmRelatorioHTML.h"
#include "janelas.h"
#include "pastas.h"
#include "prompter.h"

#include <QLineEdit>

namespace quelvar {

frmGeraContratoFundo::frmGeraContratoFundo()
    : JanelaContratoCliente(QStringLiteral("Gerar Contrato de Cessão de Direitos Creditórios"), true) {}

QString frmGeraContratoFundo::mostraDocumento(const QVariant& cpf_cnpj) const {
    return DocumentoArroba(cpf_cnpj, kMascaraCnpjArroba);
}

void frmGeraContratoFundo::aoAchar(qint64 cli_id) { Cliente_contrato = cli_id; }

void frmGeraContratoFundo::gera() { frmRelatorioHTML::contrato_recebiveis(Cliente_contrato); }

void frmGeraContratoFundo::GerarContrato(qint64 TScli_id) {
    frmProcura& previa = Janelas::obter<frmProcura>();
    if (!previa.CarregaRtf(PastaPrograma() + QStringLiteral("/arquivos/") + kModeloContratoRtfFundo)) return;
    DadosContrato d;
    try {
        d = LeDadosContrato(strConn, TScli_id, TipoContrato::Recebiveis);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    // The filling works on this copy, so frmProcura keeps the unfilled template until
    // DefineTextoRtb is reached.
    ContratoRtf c{previa.TextoRtb(), txNome->text(), txCpf_cnpj->text(), false};
    PreencheContratoRtf(c, d);
    txNome->setText(c.txNome);
    txCpf_cnpj->setText(c.txCpf_cnpj);
    // The boxes are updated before this check, so without a contract date they show the client
    // while the preview still holds the bare template.
    if (c.semData) {
        MsgBox(QStringLiteral("Sem data de contrato!"), Icone::Informacao, QStringLiteral("Atenção"));
        return;
    }
    previa.DefineTextoRtb(c.texto);
}

}  // namespace quelvar
