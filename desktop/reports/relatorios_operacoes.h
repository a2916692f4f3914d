#pragma once
// Reports printed from other windows' grids: the operations manager's list (plain, in
// the bookkeeping layouts, grouped by client or by date, and the detailed layouts with
// and without the period's cash-book figures), the portfolio position and the expense
// summary. Each is logic over cell texts: the window side reads the grids and boxes and
// hands them over as they stand.
//
// Amount cells are money texts ("R$      1.234,56") read exactly; sums and computed amounts
// are Moeda. Cell and box texts are HTML-escaped before they go into a page (a client name
// cut to its 20 characters first); the reports' own markup is not.
#include "listagens.h"
#include "numeros.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

inline const QString kModeloOperacoes = QStringLiteral("Rel_operacoes.htm");
inline const QString kModeloOperacoesCnpj = QStringLiteral("Rel_operacoes_cnpj.htm");
inline const QString kModeloOperacoesRS = QStringLiteral("Rel_operacoes_contabilidadeRS.htm");
inline const QString kModeloOperacoesDespesas = QStringLiteral("Rel_operacoes_contabilidade_depesas.htm");
inline const QString kModeloOperacoesIss = QStringLiteral("Rel_operacoes_iss_des_adv.htm");
inline const QString kModeloOperacoesDetalhado = QStringLiteral("Rel_operacoes_detalhado.html");
inline const QString kModeloOperacoesInterior = QStringLiteral("Rel_operacoes_detalhado_int.html");
inline const QString kModeloPosicao = QStringLiteral("posicao_carteira.htm");
inline const QString kModeloDespesa = QStringLiteral("relatorio_despesa.htm");

// What the operations reports read of the operations manager.
struct GradeOperacoes {
    CelulasGrade celulas;  // vg1, index 0 being column 1 "Operação"
    QString resumo;        // txResumo, every line ended by CR LF
};

// One line per operation and a total line.
enum class ListaOperacoes {
    Operacoes,          // "Rel_operacoes.htm", title tipo_relat
    OperacoesCnpj,      // the same with the client's document, "Rel_operacoes_cnpj.htm"
    RS,                 // discount = gross - net - ad valorem - IOF
    RScomreembolsos,    // services in "<#DEP#>", taken off the discount too
    FatorDespesa,       // services + expenses in "<#ADV#>"
};
// Grouped by a run of equal client names or dates, or (SemAgrupamento) one line each.
enum class OperacoesAgrupadas {
    Cliente,
    Venc,
    ClienteIssDesAdv,
    RSCliente,
    RSVenc,
    ClienteIssDesAdvSemAgrupamento,
};
// The detailed bookkeeping layouts group by date or by the client's first 20 characters.
enum class GrupoDetalhado { Data, Nome };

// The period's cash-book and reimbursement figures of the interior layout.
struct FigurasPeriodo {
    Moeda mora;       // history 13 on the other accounts minus that on account 1
    Moeda desconto;   // the same for history 17
    Moeda reembolso;  // subtot_reemb of every operation dated in the period
};

// The whole report text, or nullopt (the user told) when an amount cell does not read
// as a number.
std::optional<QString> TextoListaOperacoes(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                           ListaOperacoes tipo, const QString& tipo_relat);
std::optional<QString> TextoOperacoesAgrupadas(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                               OperacoesAgrupadas tipo, const QString& tipo_relat);
std::optional<QString> TextoOperacoesDetalhado(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                               GrupoDetalhado grupo, const QString& tipo_relat);
std::optional<QString> TextoOperacoesInterior(const ModeloRelatorio& modelo, const GradeOperacoes& grade,
                                              GrupoDetalhado grupo, const FigurasPeriodo& figuras,
                                              const QString& tipo_relat);

// frmPosicao.vg1: "Posição", "Valor", "Qtd", "Prazo"; the date is tipo_relat.
QString TextoPosicaoCarteira(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat);

// frm_despesasDescr: the category grid vg2, the detail grid vg1 (both "Despesa",
// "Lançados Caixa", "Lançados Manual", "Total", the last row holding the grand total) and
// the period boxes.
struct GradesDespesas {
    CelulasGrade vg1;
    CelulasGrade vg2;
    QString inicio;
    QString fim;
};
std::optional<QString> TextoDespesas(const ModeloRelatorio& modelo, const GradesDespesas& grades);

// The period's figures for the interior layout, both ends included. Throws db::Erro.
FigurasPeriodo LeFigurasPeriodo(const QString& strConn, const QDate& inicio, const QDate& fim);

// The template of each report.
QString ModeloDe(ListaOperacoes tipo);
QString ModeloDe(OperacoesAgrupadas tipo);

// Load the template, make the report, write Relatorio.htm and hand it to the report
// opener; on a failure the user is told and the opener is not called.
void ImprimeListaOperacoes(const GradeOperacoes& grade, ListaOperacoes tipo, const QString& tipo_relat);
void ImprimeOperacoesAgrupadas(const GradeOperacoes& grade, OperacoesAgrupadas tipo, const QString& tipo_relat);
void ImprimeOperacoesDetalhado(const GradeOperacoes& grade, GrupoDetalhado grupo, const QString& tipo_relat);
// The period boxes as they read ("dd/mm/yyyy"); both must hold dates.
void ImprimeOperacoesInterior(const QString& strConn, const GradeOperacoes& grade, GrupoDetalhado grupo,
                              const QString& inicio, const QString& fim, const QString& tipo_relat);
void ImprimePosicaoCarteira(const CelulasGrade& grade, const QString& tipo_relat);
void ImprimeDespesas(const GradesDespesas& grades);

}  // namespace quelvar
