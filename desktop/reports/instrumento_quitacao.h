#pragma once
// The reciprocal discharge instrument of one client ("Instrumento de Quitação
// Recíproca"): the client, represented by its partners as managers, and the firm,
// represented by its legal representative or by its statutes. Template
// "instrumento_quitacao.html", read whole, placeholders written "<#NAME#>".
// Also the client's contract record that the local working copy receives.
#include "documentos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

inline const QString kModeloQuitacao = QStringLiteral("instrumento_quitacao.html");

// The client's contract record: the client beside its further data, its guarantor and the
// firm's settings row, NULL where the client lacks a row.
struct FichaQuitacao {
    bool comEmpresa = false;  // the firm's settings row was found
    QVariant clnome, clcpf_cnpj;
    QDate contrato_data_2;
    QVariant cdendereco, cdcidade, cduf;
    QVariant ceempresa, cecnpj, ceendereco, cecidade, ceuf, cerep_legal, cerep_cpf;
    QVariant cfcpf, cfrg, cfoe, cfcidade, cfestado, cfnome, cfec, cfendereco;
};
// nullopt when no client has that id. Throws db::Erro.
std::optional<FichaQuitacao> LeFichaQuitacao(const QString& strConn, qint64 cli_id);

// One partner as the contracts' working copy stores it, every column as read.
struct SocioQuitacao {
    SocioDocumento socio;
    QVariant nome, cpf, rg, oe, naturalidade, uf, sexo, est_civil, conjuge;
};
// The client's partners, by name. Throws db::Erro.
QList<SocioQuitacao> LeSociosQuitacao(const QString& strConn, qint64 cli_id);

// The client as the letter and instrument windows show it: its name and its document
// through the CNPJ mask whatever its length (empty when none is stored).
struct ClienteQuitacao {
    qint64 cli_id = 0;
    QString nome;
    QString documento;
};
// nullopt when no client has that id. Throws db::Erro.
std::optional<ClienteQuitacao> LeClienteQuitacao(const QString& strConn, qint64 cli_id);

struct DadosQuitacao {
    FichaQuitacao ficha;
    QList<SocioDocumento> socios;
};

// "sua sócia-gerente ", "seu sócio-gerente ", "seus sócios-gerentes " or empty: the
// last F or M partner's words, the plural for more than one partner.
QString GerentesQuitacao(const QList<SocioDocumento>& socios);
// The two parties' clauses, escaped.
QString ClausulaClienteQuitacao(const DadosQuitacao& dados);
QString ClausulaEmpresaQuitacao(const FichaQuitacao& ficha);
QString TextoQuitacao(const QString& modelo, const DadosQuitacao& dados);

// Loads the template, reads the client, writes and opens the page. An id with no
// client: "Cliente Inexistente" and no page.
void GeraInstrumentoQuitacao(qint64 cli_id);

}  // namespace quelvar
