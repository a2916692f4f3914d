#pragma once
// The worksheet's printouts, in three layouts: the simple one and two complete ones. They
// print what the worksheet shows at that moment (its boxes, Label13 and its title grid)
// with the company and the current client; no query. The complete layouts take a
// reduced template, without the term, real factor and rate, when the print chooser's
// Label2 holds exactly "n".
#include "listagens.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace quelvar {

enum class LayoutPlanilha { Simples, Completa, CompletaStd1 };

// What a printout reads.
struct CamposPlanilha {
    // The worksheet's boxes by name (CaixasPlanilhaImpressa), as shown.
    QHash<QString, QString> caixas;
    QString Label13;  // the operation F12 has just generated; empty before
    QString Label2;   // the chooser's "n" (figures hidden), "s" or empty
    // vg1's cells as shown, each row from column 1 ("nº"); columns 2 to 5 are read.
    CelulasGrade vg1;
    QString empresa;
    QString nomeCliente;      // empty when no client is open
    qint64 cnpjCliente = 0;   // stored form; 0 when no client is open
};

// The worksheet boxes the printouts read.
const QStringList& CaixasPlanilhaImpressa();
// The template of a layout for the chooser's Label2.
QString ModeloPlanilhaImpressa(LayoutPlanilha layout, const QString& Label2);
// The page: the head, one copy of the record section per grid row, the foot, the markers
// erased, then the document placeholders filled in their order.
QString TextoPlanilhaImpressa(const ModeloRelatorio& modelo, const CamposPlanilha& campos, LayoutPlanilha layout);
// Loads the template, writes Relatorio.htm and opens it.
void ImprimePlanilha(const CamposPlanilha& campos, LayoutPlanilha layout);

}  // namespace quelvar
