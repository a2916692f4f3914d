#pragma once
// The client's guarantor (frmClientesFiador): its one row of cli_dados_fiador.
#include <QString>
#include <QtGlobal>

namespace quelvar {

// The boxes, as texts the way the window shows them.
struct DadosFiador {
    QString nome, cpf /* masked text */, rg, oe, oe_data /* dd/mm/yyyy */, naturalidade, sexo, est_civil, conjugue,
        filiacao1, filiacao2, endereco, cep, bairro, complemento, cidade, estado;
};

// The client's row; empty boxes (and the empty CPF mask) without one. Throws db::Erro.
DadosFiador LeFiador(const QString& strConn, qint64 cli_id);

// "Salvar": one UPDATE; the name and the CPF always, the other columns only when
// their box is not empty. Throws db::Erro.
void SalvaFiador(const QString& strConn, qint64 cli_id, const DadosFiador& d);

// "Salvar" as the window runs it: the save, then "Dados Processados." or the error
// message; false on error.
bool GravaFiador(const QString& strConn, qint64 cli_id, const DadosFiador& d);

}  // namespace quelvar
