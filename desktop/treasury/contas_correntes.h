#pragma once
// The accounts register: an account's fields, a new account and saving the fields of an
// existing one.
#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

struct DadosConta {
    QString nome, banco, banco_numero, ag, cc, convenio, cnab_empresa, cnab_cnpj, cnab_banco, cnab_pasta_rem,
        cnab_pasta_ret;
    bool cnab = false;
    bool banco_cc = false;
};

// nullopt when there is no such account. Throws db::Erro.
std::optional<DadosConta> CarregaConta(const QString& strConn, qint64 conta_id);

// A new account created on `hoje`, not disabled, with what was typed for it before it
// was created (name, bank data, flags, CNAB data) written as a save writes them, in one
// transaction; a name alone leaves the other columns at their defaults. Gives its id.
// Throws db::Erro.
qint64 InsereConta(const QString& strConn, const DadosConta& d, const QDate& hoje);

// Writes the name, bank data, flags and return folder of the account (not the remittance
// folder). Throws db::Erro.
void ModificaConta(const QString& strConn, qint64 conta_id, const DadosConta& d);

}  // namespace quelvar
