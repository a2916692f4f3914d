#pragma once
// The titles of one operation as the operation's title list shows them, and the removal
// of one title's row.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quelvar {

// One line of the list, already in its shown form.
struct TituloOperacao {
    qint64 digitacao_id = 0;
    QString sequecial;   // "" when the title has none
    QString docto;
    QString esp;         // first two letters of the kind's name, "" for an unknown kind
    QString valor;       // "R$ 1.234,56"
    QString vencimento;  // dd/mm/yyyy
    QString sacado;
};

// The operation's titles in id order, leaving out substitutes, repurchased titles and
// titles whose drawee row is missing. Throws db::Erro.
QList<TituloOperacao> CarregaTitulosOperacao(const QString& strConn, qint64 operacao_id);

// "CH", "DU", "NO", "OU" for kinds 1 to 4, "" otherwise.
QString SiglaEspecie(qint16 esp);

// Pixel width of a column that takes `fracao` of a grid `larguraGrade` pixels wide,
// reckoned in twips (15 a pixel) divided by 15.1.
int LarguraColuna(int larguraGrade, double fracao);

// Deletes the title's row from digitacao and nothing else, only while its operation is
// open and it is not settled (checked by the DELETE itself, so a stale list cannot remove
// a title closed or settled elsewhere). The rows deleted: 0 when it was already gone or
// is closed or settled. Throws db::Erro.
int RemoveTitulo(const QString& strConn, qint64 digitacao_id);

// What the list says when RemoveTitulo removed nothing of a title that still exists.
inline const QString kTituloNaoRemovivel =
    QStringLiteral("Título de operação fechada ou baixado não pode ser removido.");

}  // namespace quelvar
