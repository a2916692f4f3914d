#pragma once
// A title's verification checklist: one row of checagem per title.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

struct ChecagemTitulo {
    QString sacado;  // shown only, never written
    QString nome_pessoa;
    QString telefone_pessoa;
    QString historico_banco;
    // 0 clear, 1 ticked.
    qint16 nota_fiscal_original = 0;
    qint16 nota_fiscal_xerox = 0;
    qint16 canhoto_original = 0;
    qint16 porte_documento = 0;
    qint16 notificacao = 0;
    qint16 restritivo = 0;
};

// The title's drawee and checklist; absent values empty or 0 (a title without a
// checklist row or a drawee row still loads). nullopt when no such title. Throws db::Erro.
std::optional<ChecagemTitulo> CarregaChecagem(const QString& strConn, qint64 digitacao_id);

enum class GravacaoChecagem { Inserida, Atualizada };

// Updates the title's checklist row (all nine columns) or inserts one when it has none.
// The texts are stored as typed. Throws db::Erro.
GravacaoChecagem GravaChecagem(const QString& strConn, qint64 digitacao_id, const ChecagemTitulo& c);

}  // namespace quelvar
