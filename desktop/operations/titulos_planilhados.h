#pragma once
// The priced rows of an operation's worksheet, as the priced-titles list
// (frm_tit_digitacao_tits) shows them for title entry to pick from.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quelvar {

struct TituloPlanilhado {
    qint32 sequecial = 0;  // the row's key: what a choice gives back
    QString numero, venc, valor, prazo;  // cells "nº", "Venc", "Valor", "Prazo"
};

// The worksheet rows of the operation in ascending sequecial order. A failing query
// gives no rows, as the list skips whatever fails.
QList<TituloPlanilhado> CarregaTitulosPlanilhados(const QString& strConn, qint64 operacaoId);

}  // namespace quelvar
