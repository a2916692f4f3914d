#pragma once
// "Alterar Dados do Cliente" (frmCliAltera): reads and corrects the name and the
// CPF/CNPJ of the current client's `clientes` row.
#include <QString>

namespace quelvar {

struct DadosCliAltera {
    bool achado = false;
    QString nome;
    QString documento;  // the stored number's digits
};

// The client's name and document digits. Throws db::Erro.
DadosCliAltera CarregaCliAltera(const QString& strConn, qint64 cliId);

// The digits handed to the validators: the text without the mask's "," "." "/" "-" and
// trailing blanks. Any other character is kept, so that the validators refuse it.
QString DigitosDocumento(const QString& documento);

// Valid as a CNPJ (14 digits or the 8-digit root) or as a CPF.
bool DocumentoCliAlteraValido(const QString& documento);

// Writes the name as typed and the document as "1" followed by its digits. The document
// must be valid. Throws db::Erro.
void SalvaCliAltera(const QString& strConn, qint64 cliId, const QString& nome, const QString& documento);

}  // namespace quelvar
