/*
 * Generates the contract of the client found by the base window and records its issue. Both ways
 * of finding a client store its id in the Tag property of the button, and gera reads it back from
 * there. GerarContrato then writes the page first and the record second.
 */
#include "frmGeraContrato.h"

#include "banco.h"
#include "contratos.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "frmProcura.h"
#include "frmRelatorioHTML.h"
#include "janelas.h"
#include "pastas.h"
#include "prompter.h"
#include "relogio.h"

#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

frmGeraContrato::frmGeraContrato()
    : JanelaContratoCliente(QStringLiteral("Gerar Contrato de Fomento Mercantil"), false) {}

QString frmGeraContrato::mostraDocumento(const QVariant& cpf_cnpj) const {
    return DocumentoArroba(cpf_cnpj,
                           TextoDocumento(cpf_cnpj).size() == 15 ? kMascaraCnpjArroba : kMascaraCpfArroba);
}

void frmGeraContrato::aoProcurarId(qint64 cli_id) { cmdGeraContrato->setProperty("Tag", QString::number(cli_id)); }

void frmGeraContrato::aoAchar(qint64 cli_id) { cmdGeraContrato->setProperty("Tag", QString::number(cli_id)); }

// A button without a Tag yields 0 here, since an empty text converts to 0.
void frmGeraContrato::gera() { GerarContrato(cmdGeraContrato->property("Tag").toString().toLongLong()); }

void frmGeraContrato::GerarContrato(qint64 TScli_id) {
    // Stopping here keeps a contract whose page was not generated from being recorded as issued.
    if (!frmRelatorioHTML::contrato_fomento_mercantil(TScli_id)) return;
    try {
        // A false result is reported as a missing client. The page already exists by then and is
        // not withdrawn.
        if (!GravaContratoEmitido(strConn, TScli_id, relogio().hoje()))
            MsgBox(QStringLiteral("Cliente Inexistente"), Icone::Critico, QStringLiteral("Atenção"));
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
    }
}

void frmGeraContrato::GerarContratoOLD(qint64 TScli_id) {
    frmProcura& previa = Janelas::obter<frmProcura>();
    // The template is loaded before the client is read, so a failed load leaves the boxes as they
    // were.
    if (!previa.CarregaRtf(PastaPrograma() + QStringLiteral("/arquivos/") + kModeloContratoRtfZizuzedav)) return;
    try {
        const DadosContrato d = LeDadosContrato(strConn, TScli_id, TipoContrato::Zizuzedav);
        if (d.temCliente) {
            txNome->setText(TextoDocumento(d.nome));
            txCpf_cnpj->setText(DocumentoArroba(d.cpf_cnpj, kMascaraCnpjArroba));
        }
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
    }
}

}  // namespace quelvar
