#pragma once
// The credit bureau's "Relato" file of a period: the trade bills bought in it and the titles
// settled in it, grouped by drawee, in fixed records of 130 characters. Reads only.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelvar {

inline constexpr int kTamanhoRegistroRelato = 130;

struct PedidoRelato {
    QDate inicio, fim;     // both included
    bool correcao = false;  // "Arquivo de Correção"
    bool mensal = false;    // "Arquivo Mensal"
    QDate hoje;             // for the relationship code
};

struct Relato {
    QStringList registros;  // each of kTamanhoRegistroRelato characters, no line end
    QString recusa;         // set when no file may be written
};

// The text followed by the fill's first character up to the width; never cut.
QString FormataEsquerdaDireita(const QString& texto, int largura, const QString& preenche);
// 2 when `data` lies 365 days or less before `hoje`, 1 when longer ago.
qint16 TempoRelacionamento(const QDate& data, const QDate& hoje);

// The records of the file. `progresso` gets the number of titles processed before each
// title. Throws db::Erro when a statement fails.
Relato MontaRelato(const QString& strConn, const PedidoRelato& pedido,
                   const std::function<void(qint64)>& progresso = {});

// The records in CP1252, each ended by CR LF.
QByteArray TextoRelato(const QStringList& registros);

}  // namespace quelvar
