#pragma once
// The desktop's own remittance (fund mode): the trade bills transferred to one collecting
// account within a period, written as the fund's Deutsche Bank (487) file. It reads the
// database only and stores nothing.
#include <QDate>
#include <QString>
#include <QStringList>

namespace quelvar {

struct PedidoRemessaFundo {
    qint64 conta_id = 0;
    QString empresa;       // the account's cnab_empresa
    QDate inicio, fim;     // transferred after inicio, up to and on fim
    qint64 sequencial = 0;
    QString arquivo;       // the name chosen; ".txt" is appended
};

struct ResultadoRemessaFundo {
    bool gravada = false;
    QString mensagem;    // why nothing was written
    QStringList linhas;  // progress lines, in order, from "HEADER COMPLETO" to "CRIADO ARQUIVO "
    QString caminho;     // the file written
};

// Empty when the bank-487 settings the fund's records need are there, else the refusal.
QString RecusaConfiguracaoFundo();

// Builds the whole file, then writes it beside its target and renames it over it; a title
// or setting that does not fit writes nothing. Throws db::Erro.
ResultadoRemessaFundo RemessaFundo(const QString& strConn, const PedidoRemessaFundo& p, const QDate& hoje);

}  // namespace quelvar
