#pragma once
// General client data (frmClientesCadastro): the client's general columns of cli_dados
// and the list of sales representatives.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

struct Representante {
    qint64 rep_id = 0;
    QString nome;
};

// The general boxes, as texts the way the window shows them.
struct DadosCadastro {
    QString fantasia, ie_rg, cep, endereco, bairro, complemento, cidade, uf, fone, celular, fax, email, contato,
        observacoes, contrato_data_2, contrato_data_fundo;  // dates as "dd/mm/yyyy"
    qint64 rep_id = 0;                  // the chosen representative; 0 is "Nenhum"
    std::optional<bool> lista_negra;    // the load leaves the check box alone on NULL
};

struct CadastroCarregado {
    bool linhaAchada = false;            // the client has its cli_dados row
    DadosCadastro dados;
    QList<Representante> representantes; // "Nenhum" (0) first, then by name
};

// Reads the client's row and the representatives. Traps every error: what was read
// before it stays.
CadastroCarregado LeCadastroCliente(const QString& strConn, qint64 cli_id);

// The index of the representative to select: the one with rep_id, else "Nenhum" (0).
int IndiceRepresentante(const QList<Representante>& lista, qint64 rep_id);

// "Salvar": one UPDATE; the columns written only when not empty are left out when
// their box is. Throws db::Erro.
void SalvaCadastroCliente(const QString& strConn, qint64 cli_id, const DadosCadastro& d);

// "Salvar" as the window runs it: the save, then "Dados Processados." or the error
// message; false on error.
bool GravaCadastroCliente(const QString& strConn, qint64 cli_id, const DadosCadastro& d);

}  // namespace quelvar
