#pragma once
// The service invoices of a period: one per client with operations dated in it (every
// operation, open, closed or invalid), the service value being the sum of their ad
// valorem fees and the ISS at the typed rate. Each invoice is a block of fixed-column
// text lines for a pre-printed form, sent to the raw printer as one job in CP1252. Two
// forms: the normal one (numbered, asked client by client) and the reduced one.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace quelvar {

struct ClienteNotaFiscal {
    double adval = 0;  // the service value
    QVariant nome, endereco, cep, cidade, uf, cpf_cnpj;
};

// The clients of the period (both dates included) in name order; only `cliente` when it
// is not 0. Clients without a cli_dados row are left out. Throws db::Erro.
QList<ClienteNotaFiscal> LeClientesNotaFiscal(const QString& strConn, const QDate& inicio, const QDate& fim,
                                              qint64 cliente);

// The invoice's text without the final CR LF that the write adds.
QString TextoNotaFiscal(const ClienteNotaFiscal& c, qint64 nota, const QDate& emissao, double iss);
QString TextoNotaFiscalReduzida(const ClienteNotaFiscal& c, const QDate& emissao, double iss);

// The file that stands for the printer when there is no destination.
QString ArquivoNotaFiscal();

// The invoice printer, never shown: each operation asks for the printer, selects the
// clients, prints their invoices and stops at the first failure, after showing it; false
// when the printer was declined or a failure stopped the run.
class frm_notafiscal {
public:
    // The normal form, numbered from `nota`, each client asked for.
    static bool carreganf(double nota, const QDate& data_emissao, double iss, const QString& data_inicio,
                          const QDate& data_fim);
    // The reduced form: no number, no question per client.
    static bool carreganfRdz(double nota, const QDate& data_emissao, double iss, const QString& data_inicio,
                             const QDate& data_fim);
};

}  // namespace quelvar
