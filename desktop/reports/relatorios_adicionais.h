#pragma once
// The additional reports of "Operações › Relatórios Adicionais" that run their own
// queries: open titles concentrated by drawee or by client (in full or one line per
// name), titles overdue by 15 days or more, all overdue titles, titles settled in the
// last 30 days or this month, the closed operations of the month and the blacklisted
// clients. All run on one frame: a statement read once, groups as runs of equal group
// text, a header row per group, a subtotal and a separator row after it and a total row
// at the end, the page written to Relatorio.htm and handed to the browser.
//
// The server's date selects the rows; `hoje` (the workstation's date) decides bold and
// fills the date of printing. Amounts are read exactly, rounded to the cent and summed as
// rounded. Values from the database are HTML-escaped.
#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

enum class RelatorioAdicional {
    ConcentraSacado,          // open titles by drawee, largest first, titles by value
    ConcentraSacadoVenc,      // the same, titles by due date
    ConcentraCliente,         // open titles by client, largest first, titles by value
    ConcentraClienteVenc,     // the same, titles by due date
    VencidosClienteVenc,      // by client as above, only titles due before now
    Vencidos,                 // open titles due 15 days ago or earlier, by due date
    VencidosDupl,             // the same, trade bills
    VencidosCheques,          // the same, cheques
    VencidosTotal,            // every overdue open title, by due date
    VencidosTotalNome,        // the same, by client name
    Baixados,                 // settled in the last 30 days, by settlement date
    BaixadosMes,              // settled in the server's current month
    OperacoesMes,             // closed operations of the server's current month
    ConcentraClienteSimples,  // one line per client
    ConcentraSacadoSimples,   // one line per drawee
    ClientesListaNegra,       // blacklisted clients
};

// The template file each report reads, and the one statement it runs.
QString ModeloRelatorioAdicional(RelatorioAdicional r);
QString ConsultaRelatorioAdicional(RelatorioAdicional r);

// The finished page. nullopt, after telling the user, when the template is missing or a
// row lacks a value it needs (the message names the title, operation or client).
// Throws db::Erro.
std::optional<QString> TextoRelatorioAdicional(const QString& strConn, RelatorioAdicional r,
                                               const QString& tipo_relat, const QDate& hoje);

// The page written to Relatorio.htm and opened in the browser; on any stop nothing is
// written and the previous page stays. Throws db::Erro.
void ImprimeRelatorioAdicional(const QString& strConn, RelatorioAdicional r, const QString& tipo_relat,
                               const QDate& hoje);

}  // namespace quelvar
