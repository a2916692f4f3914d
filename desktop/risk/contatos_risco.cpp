/*
 * Writes the contact data edited for a client or a drawee back to its row. Each function turns
 * autocommit on and then runs one UPDATE, so the change is stored at once with no COMMIT to
 * follow. Values are bound by position: a column added to a statement needs its value at the same
 * place in the list.
 */
#include "contatos_risco.h"

#include "banco.h"
#include "estado.h"

namespace quelvar {

namespace {

// Drops dots, dashes and spaces, so "12.345-678" becomes 12345678. Eighteen digits is the longest
// run that is sure to fit a signed 64-bit integer.
QVariant cepDoTexto(const QString& texto) {
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit()) digitos.append(c);
    return db::inteiroOuNulo(digitos.left(18));
}

}  // namespace

void SalvaContatoCliente(qint64 cli_id, const ContatoCliente& c) {
    db::executarComando(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
    db::executarComando(strConn,
                        QStringLiteral("UPDATE cli_dados SET endereco = ?, cidade = ?, Cep = ?, Uf = ?, fone = ?, "
                                       "fax = ?, contato = ?, celular = ?, observacoes = ?, bairro = ? "
                                       "WHERE cli_id = ? "),
                        {c.txEndereco, c.txCidade, cepDoTexto(c.txCep), c.txUf, c.txFone, c.txFax, c.txContato,
                         c.txContatoFone, c.txObservacoes, c.txBairro, cli_id});
}

// The document only selects the row and is not changed here; the name is.
void SalvaContatoSacado(qint64 documento, const QString& nome, const DetalheSacado& d) {
    db::executarComando(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
    db::executarComando(strConn,
                        QStringLiteral("UPDATE sacados SET endereco_cob = ?, praca_pagto = ?, Cep = ?, Uf = ?, "
                                       "sacado = ?, telefone = ?, fax = ?, contato = ?, telefone_contato = ?, "
                                       "observacoes = ?, bairro = ? WHERE cnpj_cpf = ? "),
                        {d.txEndereco, d.txCidade, cepDoTexto(d.txCep), d.txUf, nome, d.txFone, d.txFax,
                         d.txContato, d.txContatoFone, d.txObservacoes, d.txBairro, documento});
}

}  // namespace quelvar
