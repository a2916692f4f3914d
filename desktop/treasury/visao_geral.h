#pragma once
// The portfolio overview's run: every figure of the period between the two period boxes,
// computed over a model of the window's box texts. Each step writes its box's text, and
// later steps read those texts back as numbers, so the texts (and their rounding and cuts)
// are what the window, the F12 listing and the printout take. One connection serves the
// whole run; nothing is written to the database.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvar {

// Box names of the overview window, as the printout and the listing read them.
namespace caixa_visao {
inline const QString ini = QStringLiteral("TxOperacao_data_2_ini");
inline const QString fim = QStringLiteral("TxOperacao_data_2_fim");
inline const QString Label11 = QStringLiteral("Label11");
}  // namespace caixa_visao

// The bound figures, each with its key under "Software\Quelvar\VisaoGeral\".
inline const QStringList kVinculosVisao = {QStringLiteral("CapSocial"), QStringLiteral("Caixas"),
                                           QStringLiteral("Distr"), QStringLiteral("CL")};
QString ChaveVinculoVisao(const QString& vinculo);
// The stored truth values of the accounts of a binding.
inline const QString kVerdadeiro = QStringLiteral("True");
inline const QString kFalso = QStringLiteral("False");
// "0" followed by the stored mode, read as a whole number: 0 when the figure is not bound.
int ModoVinculo(const QString& vinculo);

// What the window shows and a run rewrites: the box texts by name (the two period boxes
// and the caption of Label11 among them), the partners' loans grid and the picture.
struct VisaoGeral {
    QHash<QString, QString> caixas;
    QList<QStringList> emprestimos;  // "Sócio", "Valor", "Juros em 30 dias"; the last row "Total"
    bool feliz = true;               // imHappy shown, ImSad hidden
    QString texto(const QString& caixa) const { return caixas.value(caixa); }
};

// The figure boxes of a run, in the window's order.
QStringList CaixasFigurasVisao();

// One run over the period in the two period boxes. Statements that fail are skipped and
// written to the trace; the result is false when any was.
bool ExecutaVisaoGeral(const QString& strConn, VisaoGeral& v);

// The day-by-day listing: the run once per day from `inicio` to `fim`, each day a line
// "dd/mm/yyyy", tab, result, tab, active titles, CR LF. Empty when fim is before inicio.
// `falhou` tells whether any statement of any day failed.
QString ListagemDiariaVisao(const QString& strConn, VisaoGeral& v, const QDate& inicio, const QDate& fim,
                            bool& falhou);

}  // namespace quelvar
