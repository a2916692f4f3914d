#pragma once
// The two one-page documents of the firm: the company declaration ("Declaração Simples",
// the firm's name, CNPJ, city and representative with today's date) and the
// repurchase-of-loss letter (the firm's name and address and one client's name).
// Templates read whole, placeholders written "<#NAME#>".
#include "documentos.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

inline const QString kModeloDeclaracao = QStringLiteral("declaracao_simples.html");
inline const QString kModeloCartaRecompra = QStringLiteral("crp.html");

// The firm's settings row; NULL columns (or no row) print empty.
struct DadosDeclaracao {
    QVariant empresa, cnpj, cidade, rep_legal;
};
// Throws db::Erro.
DadosDeclaracao LeDadosDeclaracao(const QString& strConn);
QString TextoDeclaracao(const QString& modelo, const DadosDeclaracao& dados, const QDate& hoje);
// Loads the template, reads the firm, writes and opens the page dated by the workstation.
void GeraDeclaracaoSimples();

struct DadosCartaPrejuizo {
    QVariant empresa, endereco, cidade, uf;  // the firm's
    QVariant nome;                           // the client's
};
// nullopt when no client has that id. Throws db::Erro.
std::optional<DadosCartaPrejuizo> LeDadosCartaPrejuizo(const QString& strConn, qint64 cli_id);
QString TextoCartaPrejuizo(const QString& modelo, const DadosCartaPrejuizo& dados);
// An id with no client: "Cliente Inexistente" and no page.
void GeraCartaRecompraPrejuizo(qint64 cli_id);

}  // namespace quelvar
