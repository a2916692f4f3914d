#pragma once
// History codes and their categories as the register shows and adds them.
#include <QList>
#include <QString>

namespace quelvar {

struct HistoricoCadastrado {
    QString texto;  // "categoria - historico (Débito)" or "(Crédito)"
    qint64 historico_id = 0;
};
// Every code whose category exists, by category. Throws db::Erro.
QList<HistoricoCadastrado> CarregaHistoricosCadastro(const QString& strConn);

// A new code; c_d 1 credit, 0 debit. Throws db::Erro.
void InsereHistorico(const QString& strConn, qint64 historico_cat_id, int c_d, const QString& historico);

// The shortest category name accepted.
inline constexpr int kMinimoCategoria = 6;
// A new category; false, writing nothing, when the name is shorter than kMinimoCategoria.
// Throws db::Erro.
bool InsereCategoria(const QString& strConn, const QString& categoria);

}  // namespace quelvar
