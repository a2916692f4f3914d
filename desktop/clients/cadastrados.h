#pragma once
// The client picker of the client records (frm_cadastrados) without its window: its
// searches, what Enter in the document box does, and the quick creation of a client.
#include "seletores.h"

#include <QString>

namespace quelvar {

// The picker's table: clients, searched with the server hints of this picker.
const TabelaBusca& TabelaCadastrados();

// What Enter in the document box does after its search by name.
enum class EnterDocumento {
    Recarrega,  // fewer than 11 characters: search by the document, focus to the name
    Valida,     // 11 or 14 characters, or 18 with a name of 5 or more: validate and look up
    Nada,       // any other length
};
EnterDocumento AcaoEnterDocumento(const QString& documento, const QString& nome);

// Valid as a CPF or as a CNPJ, the text unchanged.
bool DocumentoCadastroValido(const QString& documento);

// Whether a client holds this document's stored number. Throws db::Erro.
bool ClienteComDocumento(const QString& strConn, const QString& documento);

// "Deseja Cadastrar o Cliente <nome>?"
QString PerguntaCadastroRapido(const QString& nome);

// Creates the client (clientes, cli_dados with the server's NOW(), cli_dados_fiador) in
// one transaction and gives its id. The document is written as its stored number (an
// empty one gives 1). Throws db::Erro; nothing is written then.
qint64 CadastraClienteRapido(const QString& strConn, const QString& nome, const QString& documento);

}  // namespace quelvar
