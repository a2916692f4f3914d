#pragma once
// The client's contracts: the zizuzedav contract ("contrato_fomento_mercantil.htm") and
// the receivables-fund contract ("contrato_recebiveis.html"), HTML pages with placeholders
// written "<#name#>"; the record of each zizuzedav contract issued (`contratos`); and the
// rich-text contract ("fundo_contrato.rtf", "zizuzedav_contrato.rtf" in the `arquivos`
// folder) filled as plain text for the preview window.
#include "documentos.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

inline const QString kModeloContratoZizuzedav = QStringLiteral("contrato_fomento_mercantil.htm");
inline const QString kModeloContratoRecebiveis = QStringLiteral("contrato_recebiveis.html");
inline const QString kModeloContratoRtfFundo = QStringLiteral("fundo_contrato.rtf");
inline const QString kModeloContratoRtfZizuzedav = QStringLiteral("zizuzedav_contrato.rtf");

enum class TipoContrato { Zizuzedav, Recebiveis };

// What one contract reads of a client. Columns are NULL where the row lacks them.
struct DadosContrato {
    bool temCliente = false;
    QVariant nome, cpf_cnpj;  // the client statement
    QList<SocioDocumento> socios;
    // The joint row: the client, its data and guarantor (each may be missing) and the
    // firm's settings.
    bool temConjunto = false;
    bool temDados = false, temFiador = false;
    QVariant clnome, clcpf_cnpj;
    QVariant contrato;  // contrato_data_2, or contrato_data_fundo for the fund
    QVariant cdendereco, cdcidade, cduf;
    QVariant ceempresa, cecnpj, ceendereco, cecidade, ceuf, cerep_legal, cerep_cpf;
    QVariant cfcpf, cfrg, cfoe, cfcidade, cfestado, cfnome, cfec, cfendereco;
};

// The client the contract windows show.
struct ClienteContrato {
    qint64 cli_id = 0;
    QString nome;
    QVariant cpf_cnpj;  // stored form
};
// By id, or by the boxes: the name when it has 2 characters or more, else the document
// when it has; nullopt when nothing is found. Throws db::Erro.
std::optional<ClienteContrato> ProcuraClienteContrato(const QString& strConn, qint64 cli_id);
std::optional<ClienteContrato> ProcuraClienteContrato(const QString& strConn, const QString& nome,
                                                      const QString& documento);

// Throws db::Erro.
DadosContrato LeDadosContrato(const QString& strConn, qint64 cli_id, TipoContrato tipo);

// The fund contract's refusal: no contract date, no client data or no guarantor.
bool ContratoSemData(const DadosContrato& dados);

// The page; `nomeJanela` is the calling window's client-name box, printed in each
// partner's signature block.
QString TextoContrato(const QString& modelo, const DadosContrato& dados, TipoContrato tipo,
                      const QString& nomeJanela);

// Reads, fills, writes Relatorio.htm and opens it. True only when the page was written:
// a client without partners (zizuzedav: "Não existem sócios cadastrados!"), a fund
// contract without a date ("Sem data de contrato!"), a missing template or a database
// error write nothing.
bool GeraContratoCliente(qint64 cli_id, TipoContrato tipo, const QString& nomeJanela);

// Records one zizuzedav contract issued on `data`, with the client's row locked; false
// (nothing written) when the client no longer exists. Throws db::Erro.
bool GravaContratoEmitido(const QString& strConn, qint64 cli_id, const QDate& data);

// The rich-text contract of the fund window, on the plain text of the template.
struct ContratoRtf {
    QString texto;  // CR LF line ends
    QString txNome, txCpf_cnpj;  // the window's boxes, before and after
    bool semData = false;        // "Sem data de contrato!": the text stays as loaded
};
// Fills the placeholders in order; a value the data cannot give leaves its placeholder.
void PreencheContratoRtf(ContratoRtf& contrato, const DadosContrato& dados);

}  // namespace quelvar
