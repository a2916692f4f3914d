#pragma once
// Listings made from a window's grid: titles grouped by a date ("Rel_tit_vencimento.htm",
// with late interest "Rel_tit_vencimento_mora.htm", "Rel_tit_baixa.htm"), by client or
// drawee (the risk and checking listings), with chosen columns, and a client's
// adjustments ("Rel_acertos.html"). The grid comes as rows of cell texts, index 0 being
// the grid's first column.
#include "motor_relatorio.h"
#include "numeros.h"

#include <QByteArray>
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
inline const QString kModeloPersonalizado3 = QStringLiteral("Rel_tit_person_d.htm");
inline const QString kModeloPersonalizado6 = QStringLiteral("Rel_tit_person_t.htm");
inline const QString kModeloRiscoClienteDetalhadoMora = QStringLiteral("Rel_risco_cliente_detalhado_mora.htm");
inline const QString kModeloRiscoClienteDetalhado = QStringLiteral("Rel_risco_cliente_detalhado.htm");
inline const QString kModeloRiscoSacadoDetalhado = QStringLiteral("Rel_risco_sacado_detalhado.htm");
inline const QString kModeloRiscoClienteSimplificado = QStringLiteral("Rel_risco_cliente_simplificado.htm");
inline const QString kModeloRiscoSacadoSimplificado = QStringLiteral("Rel_risco_sacado_simplificado.htm");
inline const QString kModeloChecagemCliente = QStringLiteral("chec_risco_cliente_detalhado.htm");
inline const QString kModeloChecagemSacado = QStringLiteral("chec_risco_sacado_detalhado.htm");
inline const QString kModeloChecagemVencimento = QStringLiteral("Chec_tit_vencimento.htm");

// A grid cell that must be an amount and is not: the user is told.
void AvisaValorInvalido(const QString& texto);
// A cell read exactly as an amount ("R$      1.234,56"); nullopt, after AvisaValorInvalido,
// when it is no number (an empty cell included).
std::optional<Moeda> QuantiaDaCelula(const QString& texto);

// Which rows of the grid a listing takes.
enum class FiltroListagem {
    Todas,
    MarcadasSim,       // the first column reads "Sim"
    SemLinhasTotal,    // the column `especie` holds more than one character
};

// What a row puts in one placeholder.
enum class ValorCampo {
    Vazio,      // the empty text
    Regra,      // the horizontal rule
    Texto,      // `texto`, the report's own markup
    Celula,     // the row's cell `coluna`, its first `corte` characters (all when -1)
    Inicial,    // the first character of the cell `coluna`
    Quantia,    // the cell `coluna` read as a number, as an amount text
    Chave,      // the group's key, in bold
    Soma,       // the group's value sum, in bold
    SomaMora,   // the group's late-interest sum, in bold
    Total,      // the value total, in bold
    TotalMora,  // the late-interest total, in bold
    Contagem,   // "<b>" + texto + the grid's row count + " títulos</b>"
};

struct CampoListagem {
    QString marcador;
    ValorCampo poe = ValorCampo::Vazio;
    int coluna = -1;
    int corte = -1;
    QString texto;
};

// One kind of row: the record section it copies and its fillings, in order.
struct LinhaListagem {
    bool existe = true;
    int secao = 1;
    QList<CampoListagem> campos;
    bool regraNoRS = false;  // the text "R$" becomes the rule too, after the placeholders
};

// A listing of a grid in runs of equal key: a header opens a run whose sum is still 0,
// a subtotal and a separator close a run whose sum is above 0 when the key changes, and
// the last run is closed whatever its sum, before the total. Columns count from 0.
// A placeholder that some kind of row fills in a section comes out empty in the rows of
// the kinds of that section that leave it alone, unless a final substitution fills it.
struct ListagemAgrupada {
    QString modelo = kModeloVencimento;
    VarianteModelo variante = VarianteModelo::UmaSecaoComRodape;
    int chave = 2;
    int valor = 1;
    int mora = -1;                // late interest, -1 for none
    bool moraSoPositiva = false;  // only values above zero enter its sums
    int data = 2;                 // the first and last rows' dates give the period
    QString nomeData = QStringLiteral("vencimento");  // named in the message about a bad date
    FiltroListagem filtro = FiltroListagem::Todas;
    int especie = 3;  // the column SemLinhasTotal looks at
    LinhaListagem cabecalho, detalhe, subtotal, subtotalFinal, separador, separadorFinal, total;
    Preenchimentos finaisExtras;  // filled over the whole report after "<#EMPRESA#>"
};

// The transfer window's grid: "Transf", "Titulo", "Valor", "Venc.", "Esp", "Cliente",
// "Sacado", ...; the rows ticked "Sim".
ListagemAgrupada ListagemTransferir();
// The title manager's grid: "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", ...;
// every row, the total row counting them.
ListagemAgrupada ListagemTitulos();
// The title manager's grid by due date with late interest ("Mora", column 15), and by
// settlement date ("Baixado em:", column 12).
ListagemAgrupada ListagemTitulosMora();
ListagemAgrupada ListagemTitulosBaixa();
// The risk drill-down list, laid out as the title manager's; its TOTAL rows left out.
ListagemAgrupada ListagemRisco();
// The settlement grids: "Baixar", "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado",
// ...; the rows ticked "Sim" or, for the transfer listing, every row.
ListagemAgrupada ListagemBaixar();
ListagemAgrupada ListagemBaixasTransferir();
// The title manager's grid by client or drawee: detailed (a header, the titles and a
// subtotal per run; with late interest, every value summed) or one row per run.
ListagemAgrupada ListagemRiscoClienteDetalhadoMora();
ListagemAgrupada ListagemRiscoClienteDetalhado();
ListagemAgrupada ListagemRiscoSacadoDetalhado();
ListagemAgrupada ListagemRiscoClienteSimplificado();
ListagemAgrupada ListagemRiscoSacadoSimplificado();
// The checking grid: "NF", "Entregue", "Canhoto", "DOCT", "RESTR", "NOTIF", then the title
// manager's columns; by client, by drawee or by due date, with the checklist answers.
ListagemAgrupada ListagemChecagemCliente();
ListagemAgrupada ListagemChecagemSacado();
ListagemAgrupada ListagemChecagemVencimento();

// The whole page of a grouped listing in CP1252, final substitutions and marker erasure
// done, handed to `entrega` in order a piece at a time as it is made: a listing may have a
// hundred thousand rows. false when the page is given up: a value that is no number or a
// first or last date that is no date (told to the user), or a piece `entrega` refused.
bool EscreveListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                             const ListagemAgrupada& listagem, const QString& tipo_relat, const EntregaPagina& entrega);
// Listed rows from which the title rows are made on several threads (when processors are
// free); tests lower it.
inline qsizetype LinhasParaListagemParalela = 20000;
// Threads that help the page with a long listing's rows: -1 for as many as processors are
// free now (none on a busy machine), at most six; tests set it.
inline int AjudantesParaListagem = -1;
// Called by a helper before each window of rows it makes; tests stall the helpers with it.
inline void (*AntesDaJanelaDoAjudante)() = nullptr;
// Helper threads that the last grouped listing made on this thread started (0 where it made
// its page alone); the benchmark prints it beside its figures.
inline thread_local int AjudantesDaUltimaListagem = 0;
// The same page whole; nullopt where it is given up.
std::optional<QByteArray> PaginaListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                                 const ListagemAgrupada& listagem, const QString& tipo_relat);
// The same page read back as text.
std::optional<QString> TextoListagemAgrupada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const ListagemAgrupada& listagem, const QString& tipo_relat);

// The title manager's grid, one shaded row per title with the fields of the chosen grid
// columns (counted from 1; `titulos` the grid's headers, index 0 being column 1) and a
// total row, in CP1252 handed to `entrega` a piece at a time. Failures as above.
bool EscreveListagemPersonalizada(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QStringList& titulos,
                                  const QList<int>& colunas, const QString& tipo_relat, const EntregaPagina& entrega);
// The same page read back as text.
std::optional<QString> TextoListagemPersonalizada(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                                  const QStringList& titulos, const QList<int>& colunas,
                                                  const QString& tipo_relat);

// The adjustments listing of a grid "Valor", "Data", "Historico", "Observação", with the
// client's name as the subtitle. A value that is no number gives nullopt, as above.
std::optional<QString> TextoRelatorioAcertos(const ModeloRelatorio& modelo, const CelulasGrade& grade,
                                             const QString& tipo_relat);

// Loads the listing's template, makes the report, writes Relatorio.htm and shows it through the
// report opener; on any failure the user is told and nothing is shown.
void ListaAgrupada(const CelulasGrade& grade, const ListagemAgrupada& listagem, const QString& tipo_relat);
// Three chosen columns use "Rel_tit_person_d.htm", six "Rel_tit_person_t.htm".
void ListaPersonalizada(const CelulasGrade& grade, const QStringList& titulos, const QList<int>& colunas,
                        const QString& tipo_relat);
void ListaAcertos(const CelulasGrade& grade, const QString& tipo_relat);

}  // namespace quelvar
