#pragma once
// The risk drill-down list: the titles behind one figure of a risk summary (a kind code
// and one of three states as of a date, for a client, a drawee or the whole portfolio),
// one line per title grouped by due date, each group closed by a TOTAL line.
// No windows here; frm_risco_procura_tit shows what these give.
#include "busca_titulos.h"
#include "numeros.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace quelvar {

// The arguments of `tits`, as the risk panels pass them.
struct PedidoRiscoTitulos {
    qint16 esp = 0;           // kind code: 1-5 kinds, 10 extended, 11 paid late, else every kind
    bool liquidado = false;   // settled as of data_idx
    bool avencer = false;     // open, due on or after data_idx
    bool vencido = false;     // open, due before data_idx
    double Cliente_id = 0;    // used when above 0 and sacado_id is not
    double sacado_id = 0;     // used when above 0
    QDate data_idx;           // read only when a flag is set
};

ConsultaTitulos MontaRiscoTitulos(const PedidoRiscoTitulos& p);

// The list's columns: the first 32 of the title search, same order and headers.
inline constexpr int kColunasRisco = 32;
QStringList CabecalhosRisco();

// A line of the list: a title (key digitacao_id) or, with key 0, the TOTAL of the due
// date `vencimento` ("TOTAL", the sum, the date; the other cells empty).
struct LinhaRiscoTitulos {
    qint64 chave = 0;
    QStringList celulas;
    QDate vencimento;
    bool total() const { return chave == 0; }
};

// Runs the query and hands each line to `porLinha` as it is read, so that a failure
// half way leaves the lines already given; `porLinha` returns false to stop reading.
// Throws db::Erro.
void RiscoTitulos(const QString& strConn, const PedidoRiscoTitulos& p,
                  const std::function<bool(const LinhaRiscoTitulos&)>& porLinha);
QList<LinhaRiscoTitulos> RiscoTitulos(const QString& strConn, const PedidoRiscoTitulos& p);

// The list's columns over a title's fields as read: the field each shows and its format
// (the texts of LinhaRiscoTitulos::celulas, made when shown).
const QList<ColunaApresentada>& ColunasRisco();
// The same reading in blocks, with each title's fields as read (valid during the call):
// titles go to `titulo` with their key and due date, TOTAL lines to `total`; either
// returns false to stop. Throws db::Erro.
using TituloLido = std::function<bool(const CampoLido* campos, int n, qint64 chave, const QDate& vencimento)>;
void RiscoTitulosLidos(const QString& strConn, const PedidoRiscoTitulos& p, const TituloLido& titulo,
                       const std::function<bool(const LinhaRiscoTitulos&)>& total);

}  // namespace quelvar
