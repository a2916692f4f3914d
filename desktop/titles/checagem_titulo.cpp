/*
 * Reads and writes the verification checklist kept for a title. CarregaChecagem starts from the
 * title, so it can answer for one that has no checklist yet, and GravaChecagem looks for an
 * existing row to choose between inserting and updating. Both match columns to values by position,
 * so a change to a column list must be carried into the matching value list.
 */
#include "checagem_titulo.h"

#include "banco.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// "0" followed by the stored value, read as a number: NULL gives 0.
qint16 marca(const QVariant& v) {
    // The leading zero makes an empty text readable: "" becomes "0" and gives 0, "1" becomes "01"
    // and gives 1. Text that still does not parse also gives 0, because toInt returns 0 on
    // failure.
    return static_cast<qint16>((QStringLiteral("0") + (v.isNull() ? QString() : v.toString())).toInt());
}

}  // namespace

std::optional<ChecagemTitulo> CarregaChecagem(const QString& strConn, qint64 digitacao_id) {
    // Both joins are LEFT so that a missing checklist or drawee gives NULL columns instead of
    // losing the title's row. With inner joins such a title would look as if it did not exist.
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT sacados.sacado, checagem.nome_pessoa, "
                                              "checagem.historico_banco, checagem.nota_fiscal_original, "
                                              "checagem.nota_fiscal_xerox, checagem.canhoto_original, "
                                              "checagem.porte_documento, checagem.restritivo, "
                                              "checagem.notificacao, checagem.telefone_pessoa "
                                              "FROM digitacao LEFT JOIN checagem "
                                              "ON digitacao.digitacao_id = checagem.digitacao_id "
                                              "LEFT JOIN sacados ON "
                                              "digitacao.cnpj_cpf = sacados.cnpj_cpf "
                                              "WHERE digitacao.digitacao_id = ? "),
                               {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    ChecagemTitulo c;
    c.sacado = q.value(0).toString();
    c.nome_pessoa = q.value(1).toString();
    c.historico_banco = q.value(2).toString();
    // The indexes follow the SELECT, not the struct: notificacao is 8 and comes after restritivo,
    // and the phone is last at 9.
    c.nota_fiscal_original = marca(q.value(3));
    c.nota_fiscal_xerox = marca(q.value(4));
    c.canhoto_original = marca(q.value(5));
    c.porte_documento = marca(q.value(6));
    c.restritivo = marca(q.value(7));
    c.notificacao = marca(q.value(8));
    c.telefone_pessoa = q.value(9).toString();
    return c;
}

GravacaoChecagem GravaChecagem(const QString& strConn, qint64 digitacao_id, const ChecagemTitulo& c) {
    const QVariant id = id64(digitacao_id);
    // A valid result means a row was found; its checagem_id is not used, since the update goes by
    // digitacao_id.
    const bool existe =
        db::escalar(strConn, QStringLiteral("SELECT checagem_id FROM checagem WHERE digitacao_id = ?"), {id}).isValid();
    // One list serves both statements, so each must name the nine columns in this order. The id
    // goes in front for the INSERT and at the end for the UPDATE, where it fills the WHERE.
    const QVariantList valores = {c.nome_pessoa,      c.telefone_pessoa,   c.historico_banco,
                                  c.nota_fiscal_original, c.nota_fiscal_xerox, c.canhoto_original,
                                  c.porte_documento,  c.notificacao,       c.restritivo};
    if (!existe) {
        db::executarComando(strConn,
                            QStringLiteral("INSERT INTO checagem (digitacao_id, nome_pessoa, telefone_pessoa, "
                                           "historico_banco, nota_fiscal_original, nota_fiscal_xerox, "
                                           "canhoto_original, porte_documento, notificacao, restritivo) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "),
                            QVariantList{id} + valores);
        return GravacaoChecagem::Inserida;
    }
    db::executarComando(strConn,
                        QStringLiteral("UPDATE checagem SET nome_pessoa = ?, telefone_pessoa = ?, "
                                       "historico_banco = ?, nota_fiscal_original = ?, nota_fiscal_xerox = ?, "
                                       "canhoto_original = ?, porte_documento = ?, notificacao = ?, "
                                       "restritivo = ? WHERE digitacao_id = ?"),
                        valores + QVariantList{id});
    return GravacaoChecagem::Atualizada;
}

}  // namespace quelvar
