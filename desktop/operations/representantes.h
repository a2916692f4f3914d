#pragma once
// The sales representatives register: the rows of `representante`, read in name order,
// added, corrected and deleted. Every column is written as the text typed.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

struct DadosRepresentante {
    qint64 rep_id = 0;
    QString nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, celular, px_desagio, observacoes;
};

// The register's grid: headers and the twelve cells of a row, in column order.
const QStringList& CabecalhosRepresentantes();
QStringList CelulasRepresentante(const DadosRepresentante& r);

// Every representative in name order. Throws db::Erro.
QList<DadosRepresentante> ListaRepresentantes(const QString& strConn);
// One representative; nullopt when the row is gone. NULL columns read as empty texts.
// Throws db::Erro.
std::optional<DadosRepresentante> LeRepresentante(const QString& strConn, qint64 rep_id);
// Inserts r (its rep_id is ignored) and gives the new key. Throws db::Erro.
qint64 IncluiRepresentante(const QString& strConn, const DadosRepresentante& r);
// Writes r over its row; false when the row is gone. Throws db::Erro.
bool AtualizaDadosRepresentante(const QString& strConn, const DadosRepresentante& r);
// Deletes the row; false when it was already gone. Throws db::Erro.
bool ApagaRepresentante(const QString& strConn, qint64 rep_id);

}  // namespace quelvar
