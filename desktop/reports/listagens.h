#pragma once
// Listings made from a window's grid: titles grouped by a date column ("Rel_tit_vencimento.htm",
// with late interest "Rel_tit_vencimento_mora.htm" and "Rel_tit_baixa.htm") and a client's
// adjustments ("Rel_acertos.html"), all one section, foot kept. The grid comes as rows of
// cell texts, index 0 being the grid's first column.
#include "motor_relatorio.h"
#include "numeros.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

using CelulasGrade = QList<QStringList>;

inline const QString kModeloVencimento = QStringLiteral("Rel_tit_vencimento.htm");
inline const QString kModeloVencimentoMora = QStringLiteral("Rel_tit_vencimento_mora.htm");
inline const QString kModeloBaixa = QStringLiteral("Rel_tit_baixa.htm");
inline const QString kModeloAcertos = QStringLiteral("Rel_acertos.html");

// A grid cell that must be an amount and is not: the user is told.
void AvisaValorInvalido(const QString& texto);
// A cell read exactly as an amount ("R$      1.234,56"); nullopt, after AvisaValorInvalido,
// when it is no number (an empty cell included).
std::optional<Moeda> QuantiaDaCelula(const QString& texto);

// Which rows of the grid a listing takes.
enum class FiltroListagem {
    Todas,
    MarcadasSim,       // the first column reads "Sim"
    SemLinhasTotal,    // the column `esp` holds more than one character
};

// Where a listing by date finds its values (0-based columns) and what it lists.
struct ListagemVencimento {
    QString modelo = kModeloVencimento;
    int titulo = 0;
    int valor = 1;
    int vencimento = 2;  // the grouping key, shown in "<#VENC#>"
    int especie = 3;
    int cliente = 4;
    int sacado = 5;
    int corteCliente = 28;
    int corteSacado = 30;
    // Late interest in "<#MORA#>" with its sums; -1 for none.
    int mora = -1;
    bool moraSoPositiva = false;  // only values above zero enter the sums
    FiltroListagem filtro = FiltroListagem::Todas;
    // The total row counts the grid's rows ("<n> títulos"), in "<#SAC#>" or "<#TIT#>".
    bool contaTitulos = false;
    bool contagemEmTitulo = false;
    // Named in the message about a key that is no date.
    QString nomeData = QStringLiteral("vencimento");
};

// The transfer window's grid: "Transf", "Titulo", "Valor", "Venc.", "Esp", "Cliente",
// "Sacado", ...; the rows ticked "Sim".
ListagemVencimento ListagemTransferir();
// The title manager's grid: "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", ...;
// every row, the total row counting them.
ListagemVencimento ListagemTitulos();
// The title manager's grid by due date with late interest ("Mora", column 15), and by
// settlement date ("Baixado em:", column 12).
ListagemVencimento ListagemTitulosMora();
ListagemVencimento ListagemTitulosBaixa();
// The risk drill-down list, laid out as the title manager's; its TOTAL rows left out.
ListagemVencimento ListagemRisco();
// The settlement grids: "Baixar", "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado",
// ...; the rows ticked "Sim" or, for the transfer listing, every row.
ListagemVencimento ListagemBaixar();
ListagemVencimento ListagemBaixasTransferir();

// The whole report text of a listing by date, final substitutions and marker
// erasure done. A value that is no number or a first or last due date that is no date
// is told to the user and gives nullopt.
std::optional<QString> TextoListagemVencimento(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                               const ListagemVencimento& listagem, const QString& tipo_relat);

// The adjustments listing of a grid "Valor", "Data", "Historico", "Observação", with the
// client's name as the subtitle. A value that is no number gives nullopt, as above.
std::optional<QString> TextoRelatorioAcertos(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const QString& tipo_relat);

// Loads the listing's template, makes the report, writes Relatorio.htm and shows it through the
// report opener; on any failure the user is told and nothing is shown.
void ListaPorVencimento(const CelulasGrade& grade, const ListagemVencimento& listagem, const QString& tipo_relat);
void ListaAcertos(const CelulasGrade& grade, const QString& tipo_relat);

}  // namespace quelvar
