#pragma once
// Protest of a title: one row of protestos per protest and the title's protesto flag.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quelvar {

// What the window shows of the title.
struct DetalhesProtesto {
    QString sacado;
    QString docto;
    QString nome;  // the client's name
};

// The title id held as text, read as a 64-bit id; nullopt when it is not one.
std::optional<qint64> IdProtesto(const QString& texto);

// The drawee, document and client of the title; nullopt when no row matches (a title
// without its drawee or client row matches none). Throws db::Erro.
std::optional<DetalhesProtesto> CarregaDetalhesProtesto(const QString& strConn, qint64 digitacao_id);

struct Protesto {
    QDate data_protesto;
    QString cartorio;
    QString observacao;  // may be empty
};

// Inserts the protestos row, then sets the title's flag, in one transaction. A title id
// that matches no row still gets its protestos row. Throws db::Erro (nothing written).
void GravaProtesto(const QString& strConn, qint64 digitacao_id, const Protesto& p);

}  // namespace quelvar
