/*
 * Connects the application's windows to the functions that print reports. A window report finds
 * its window by name, copies grid cells and box texts into plain values and hands these to a
 * printing function. Other methods pass the connection strConn, identifiers or dates instead.
 * CelulasDaJanela and texto answer nullopt when a window or control is absent, and the grid
 * reports then end without a message. Nothing read is kept between calls, so a report shows what
 * the window holds at that moment. Several database reports run inside semErro, which turns a
 * db::Erro into a message box.
 */
#include "frmRelatorioHTML.h"

#include "aditivo.h"
#include "banco.h"
#include "bordero.h"
#include "contratos.h"
#include "declaracao.h"
#include "instrumento_quitacao.h"
#include "planilhas_impressas.h"
#include "datas.h"
#include "estado.h"
#include "janelas.h"
#include "listagem_caixa.h"
#include "listagens.h"
#include "notificacoes.h"
#include "notificacoes_operacao.h"
#include "apoio_escolha.h"
#include "relatorio_liquidez.h"
#include "relatorio_visao.h"
#include "relatorios_adicionais.h"
#include "relatorios_ccf.h"
#include "prompter.h"
#include "relatorios_gerenciais.h"
#include "relatorios_operacoes.h"
#include "relatorios_pagamentos.h"
#include "relogio.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quelvar {

// Copies the displayed text of a grid, found by window and object name. A missing window or grid
// gives nullopt, while a grid without rows gives an empty list, and callers rely on the
// difference: the first prints nothing, the second still reaches the printer. The column numbers
// count from 1, and an empty list of columns means the full width.
std::optional<CelulasGrade> CelulasDaJanela(const QString& janela, const QString& grade, const QList<int>& colunas) {
    QWidget* w = Janelas::achar(janela);
    const auto* vista = w ? w->findChild<QAbstractItemView*>(grade) : nullptr;
    const QAbstractItemModel* m = vista ? vista->model() : nullptr;
    if (!m) return std::nullopt;
    CelulasGrade r;
    const int n = m->rowCount();
    const int largura = m->columnCount();
    r.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList linha;
        if (colunas.isEmpty()) {
            for (int c = 0; c < largura; ++c) linha.append(m->index(i, c).data(Qt::DisplayRole).toString());
        } else {
            // Rows keep the grid's full width even when few columns are asked for, so that a cell
            // stays at its own position. With columns {2, 3, 4, 5} of a grid of six, linha[1] to
            // linha[4] are filled, and linha[0] and linha[5] stay empty. Numbers outside the grid
            // are skipped.
            linha.resize(largura);
            for (int c : colunas)
                if (c >= 1 && c <= largura) linha[c - 1] = m->index(i, c - 1).data(Qt::DisplayRole).toString();
        }
        r.append(linha);
    }
    return r;
}

namespace {

std::optional<CelulasGrade> celulas(const QString& janela, const QString& grade, const QList<int>& colunas = {}) {
    return CelulasDaJanela(janela, grade, colunas);
}

// A text box's text (a line box or a multi-line one); nullopt when it is not there.
std::optional<QString> texto(const QString& janela, const QString& caixa) {
    // The line box is tried before the multi-line one. An existing but empty box gives an empty
    // text, which differs from the nullopt of a missing box, though the callers here reduce both
    // to empty with value_or.
    QWidget* w = Janelas::achar(janela);
    if (!w) return std::nullopt;
    if (const auto* e = w->findChild<QLineEdit*>(caixa)) return e->text();
    // A multi-line box keeps lines, not their ends: each line is ended by CR LF.
    if (const auto* t = w->findChild<QPlainTextEdit*>(caixa))
        return t->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return std::nullopt;
}

const QString kGerenciador = QStringLiteral("frm_procura_oper");

// What the operations reports read of the operations manager: the grid's columns they
// print and the summary.
std::optional<GradeOperacoes> gradeOperacoes() {
    // Numbers count from 1 and must include each column that an operations report prints, because
    // the others arrive as empty text. A report that starts to use another column needs its number
    // added here.
    static const QList<int> kColunas = {1, 2, 3, 5, 7, 9, 10, 11, 16, 18, 21, 23, 24, 26, 29, 35, 38};
    auto c = celulas(kGerenciador, QStringLiteral("vg1"), kColunas);
    if (!c) return std::nullopt;
    // The summary is optional: without its box the report gets an empty text. The grid is not,
    // since its absence has already ended the function.
    return GradeOperacoes{std::move(*c), texto(kGerenciador, QStringLiteral("txResumo")).value_or(QString())};
}

// These small helpers share one rule: they read the operations manager again at each call, and
// print nothing when its grid is not there.
void lista(ListaOperacoes tipo, const QString& tipo_relat) {
    if (const auto g = gradeOperacoes()) ImprimeListaOperacoes(*g, tipo, tipo_relat);
}
void agrupada(OperacoesAgrupadas tipo, const QString& tipo_relat) {
    if (const auto g = gradeOperacoes()) ImprimeOperacoesAgrupadas(*g, tipo, tipo_relat);
}
void detalhado(GrupoDetalhado grupo, const QString& tipo_relat) {
    if (const auto g = gradeOperacoes()) ImprimeOperacoesDetalhado(*g, grupo, tipo_relat);
}
// Unlike the other operations helpers, this one also passes the connection and the two dates of
// the manager's second date range. The dates go as typed text, without being checked here, and a
// missing box counts as empty.
void interior(GrupoDetalhado grupo, const QString& tipo_relat) {
    const auto g = gradeOperacoes();
    if (!g) return;
    ImprimeOperacoesInterior(strConn, *g, grupo,
                             texto(kGerenciador, QStringLiteral("TxOperacao_data_2_ini")).value_or(QString()),
                             texto(kGerenciador, QStringLiteral("TxOperacao_data_2_fim")).value_or(QString()),
                             tipo_relat);
}

// An overload apart from the one above for operations: a window name as first argument selects
// this one. It reads the complete grid and leaves the grouping and columns to the listing
// definition it receives.
void lista(const QString& janela, const ListagemAgrupada& listagem, const QString& tipo_relat) {
    if (const auto grade = celulas(janela, QStringLiteral("vg1"))) ListaAgrupada(*grade, listagem, tipo_relat);
}

// The title manager's grid with the columns of the chooser's lists, read while it is loaded.
void personalizada(const QStringList& listas, const QString& tipo_relat) {
    // Two windows have to be loaded: the title manager, which holds the grid, and its chooser,
    // whose combo boxes say which columns to print. The column numbers come from the data attached
    // to the selected entries, not from their visible text.
    const QString gerenciador = QStringLiteral("frm_procura_tit");
    QWidget* escolha = Janelas::achar(QStringLiteral("frm_procura_tit_aux"));
    if (!escolha) return;
    QList<int> colunas;
    for (const QString& nome : listas) {
        const auto* c = escolha->findChild<QComboBox*>(nome);
        // A missing combo box or one without a selection adds 0 instead of being left out, so the
        // position in colunas still matches the position in listas.
        colunas.append(c ? c->currentData().toInt() : 0);
    }
    if (const auto grade = celulas(gerenciador, QStringLiteral("vg1")))
        ListaPersonalizada(*grade, TitulosDaGrade(gerenciador), colunas, tipo_relat);
}

}  // namespace

// The operations methods below differ in the layout they name and in the helper they use: lista,
// agrupada, detalhado or interior. Those helpers read the same manager window, so a change to its
// columns affects them together.
void frmRelatorioHTML::Relatorio_operacoes(const QString& t) { lista(ListaOperacoes::Operacoes, t); }
void frmRelatorioHTML::Relatorio_operacoesRS(const QString& t) { lista(ListaOperacoes::RS, t); }
void frmRelatorioHTML::Relatorio_operacoesRScomreembolsos(const QString& t) {
    lista(ListaOperacoes::RScomreembolsos, t);
}
void frmRelatorioHTML::Relatorio_operacoesFATORDESPESA(const QString& t) { lista(ListaOperacoes::FatorDespesa, t); }
void frmRelatorioHTML::Relatorio_operacoes_cliente(const QString& t) { agrupada(OperacoesAgrupadas::Cliente, t); }
void frmRelatorioHTML::Relatorio_operacoes_venc(const QString& t) { agrupada(OperacoesAgrupadas::Venc, t); }
void frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv(const QString& t) {
    agrupada(OperacoesAgrupadas::ClienteIssDesAdv, t);
}
void frmRelatorioHTML::Relatorio_operacoes_RS_cliente(const QString& t) { agrupada(OperacoesAgrupadas::RSCliente, t); }
void frmRelatorioHTML::Relatorio_operacoes_RS_venc(const QString& t) { agrupada(OperacoesAgrupadas::RSVenc, t); }
void frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv_sa(const QString& t) {
    agrupada(OperacoesAgrupadas::ClienteIssDesAdvSemAgrupamento, t);
}
void frmRelatorioHTML::Relatorio_operacoes_cnpj(const QString& t) { lista(ListaOperacoes::OperacoesCnpj, t); }
// Reads no window: the start arrives as text and the end as a date, and both go to the printer as
// given.
void frmRelatorioHTML::Relatorio_liquidez_op(const QString& data_ini, const QDate& data_fim) {
    ImprimeLiquidez(strConn, data_ini, data_fim);
}
// The two detailed reports differ in their grouping, by date or by name. The _interior pair uses
// the same two groupings through the helper that also takes the database and the date range.
void frmRelatorioHTML::Relatorio_operacoes_brenvoldi(const QString& t) { detalhado(GrupoDetalhado::Data, t); }
void frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome(const QString& t) { detalhado(GrupoDetalhado::Nome, t); }
void frmRelatorioHTML::Relatorio_operacoes_brenvoldi_interior(const QString& t) { interior(GrupoDetalhado::Data, t); }
void frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome_interior(const QString& t) {
    interior(GrupoDetalhado::Nome, t);
}

void frmRelatorioHTML::Relatorio_Posicao_Carteira(const QString& tipo_relat) {
    if (const auto g = celulas(QStringLiteral("frmPosicao"), QStringLiteral("vg1"))) ImprimePosicaoCarteira(*g, tipo_relat);
}

// The numeric argument is not used. The printer asks for its values one at a time through the
// function passed here, by control name.
void frmRelatorioHTML::relatorio_impressao_visao(qint16) {
    const QString janela = QStringLiteral("frmReceitas");
    QWidget* w = Janelas::achar(janela);
    if (!w) return;
    ImprimeVisaoGeral([&](const QString& caixa) {
        // Labels are tried before boxes, and a name that matches neither gives an empty text. The
        // function holds references to local variables, so it is valid only while
        // ImprimeVisaoGeral runs.
        if (const auto* l = w->findChild<QLabel*>(caixa)) return l->text();
        return texto(janela, caixa).value_or(QString());
    });
}

// The text argument is not used, as the period comes from the window's two date boxes.
void frmRelatorioHTML::Relatorio_Despesas(const QString&) {
    const QString janela = QStringLiteral("frm_despesasDescr");
    const auto vg1 = celulas(janela, QStringLiteral("vg1"));
    const auto vg2 = celulas(janela, QStringLiteral("vg2"));
    // Both grids are required, and one missing grid ends the report. The date boxes are not, and
    // count as empty when absent.
    if (!vg1 || !vg2) return;
    ImprimeDespesas({*vg1, *vg2, texto(janela, QStringLiteral("Txdata_lancni")).value_or(QString()),
                     texto(janela, QStringLiteral("Txdata_lancfim")).value_or(QString())});
}

void frmRelatorioHTML::Relatorio_acertos(const QString& tipo_relat) {
    if (const auto grade = celulas(QStringLiteral("frm_acertos"), QStringLiteral("vg1")))
        ListaAcertos(*grade, tipo_relat);
}

void frmRelatorioHTML::Relatorio_transferir_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_transferir"), ListagemTransferir(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulos(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_vencimento_mora(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulosMora(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_baixa(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemTitulosBaixa(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_baixar(const QString& tipo_relat) {
    const QString baixas = QStringLiteral("frm_tit_baixas");
    const QString subst = QStringLiteral("frm_tit_subst");
    QWidget* ativa = QApplication::activeWindow();
    QString janela = baixas;
    // Two windows can feed this report. The substitution window is used when it is loaded and
    // either is the active window or stands alone; otherwise the write-off window is. With both
    // loaded and a third window active, frm_tit_baixas is read. With neither loaded, that name is
    // kept, and the list ends without printing.
    if (QWidget* s = Janelas::achar(subst); s && (s == ativa || !Janelas::achar(baixas))) janela = subst;
    lista(janela, ListagemBaixar(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_transferir(const QString& tipo_relat) {
    lista(QStringLiteral("frm_tit_baixas"), ListagemBaixasTransferir(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_risco_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frm_risco_procura_tit"), ListagemRisco(), tipo_relat);
}

// The names are matched with their exact case, so the change from "Cb3" to "cb4" has to stay as it
// is in the chooser. The order of the names is the order of the printed columns.
void frmRelatorioHTML::Relatorio_titulos_person_3(const QString& tipo_relat) {
    personalizada({QStringLiteral("Cb1"), QStringLiteral("Cb2"), QStringLiteral("Cb3"), QStringLiteral("cb4"),
                   QStringLiteral("cb5"), QStringLiteral("cb6")},
                  tipo_relat);
}

void frmRelatorioHTML::Relatorio_titulos_person_2(const QString& tipo_relat) {
    personalizada({QStringLiteral("Cb1"), QStringLiteral("Cb2"), QStringLiteral("Cb3")}, tipo_relat);
}

// The risk reports below read the same title manager grid as the maturity lists. What sets them
// apart is the listing definition, so a change to the columns of frm_procura_tit concerns them
// too.
void frmRelatorioHTML::Relatorio_risco_cliente_detalhado_mora(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemRiscoClienteDetalhadoMora(), tipo_relat);
}
void frmRelatorioHTML::Relatorio_risco_cliente_detalhado(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemRiscoClienteDetalhado(), tipo_relat);
}
void frmRelatorioHTML::Relatorio_risco_sacado_detalhado(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemRiscoSacadoDetalhado(), tipo_relat);
}
void frmRelatorioHTML::Relatorio_risco_cliente_simplificado(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemRiscoClienteSimplificado(), tipo_relat);
}
void frmRelatorioHTML::Relatorio_risco_sacado_simplificado(const QString& tipo_relat) {
    lista(QStringLiteral("frm_procura_tit"), ListagemRiscoSacadoSimplificado(), tipo_relat);
}

// The three checking lists share the grid of frmChecagem and differ only in the listing
// definition.
void frmRelatorioHTML::checagem_risco_cliente_detalhado(const QString& tipo_relat) {
    lista(QStringLiteral("frmChecagem"), ListagemChecagemCliente(), tipo_relat);
}
void frmRelatorioHTML::checagem_risco_sacado_detalhado(const QString& tipo_relat) {
    lista(QStringLiteral("frmChecagem"), ListagemChecagemSacado(), tipo_relat);
}
void frmRelatorioHTML::checagem_titulos_vencimento(const QString& tipo_relat) {
    lista(QStringLiteral("frmChecagem"), ListagemChecagemVencimento(), tipo_relat);
}

void frmRelatorioHTML::Relatorio_caixa(const QString& tipo_relat) {
    if (const auto grade = celulas(QStringLiteral("frm_CaixaNovo"), QStringLiteral("vg1"))) ImprimeLivroCaixa(*grade, tipo_relat);
}

void frmRelatorioHTML::Relatorio_pgto(const QString& tipo_relat) {
    if (const auto grade = celulas(QStringLiteral("frmPagamentos"), QStringLiteral("vg1"))) ImprimeListaPagamentos(*grade, tipo_relat);
}

// The number is passed straight to the cheque printer, and no window is read here.
void frmRelatorioHTML::Relatorio_impressao_cheques(qint64 tipo_relat) { ImprimeCheque(tipo_relat); }
namespace {

// A database failure inside a report: told, nothing written.
template <class F>
void semErro(F f) {
    // Only db::Erro is caught. Other exceptions go on to the caller. The work has to be inside the
    // function passed in, because an error raised while preparing its arguments outside would not
    // be caught.
    try {
        f();
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
}

// The clock is read here, so the four audit methods share the same meaning of today and differ
// only in the period or grouping they name.
void auditoria(AuditoriaProrrogacao tipo) {
    semErro([&] { ImprimeAuditoriaProrrogacoes(strConn, tipo, relogio().hoje()); });
}

}  // namespace

void frmRelatorioHTML::relatorio_impressao_despesas(qint16 id) {
    const QString janela = QStringLiteral("frm_despesasDescr");
    // The dates are taken from what is typed in the expenses window. A missing window or box is
    // treated like an empty one, and the outcome of the conversion is not checked here before the
    // dates go to the printer.
    const QDate inicio = lerDataDigitada(texto(janela, QStringLiteral("Txdata_lancni")).value_or(QString()));
    const QDate fim = lerDataDigitada(texto(janela, QStringLiteral("Txdata_lancfim")).value_or(QString()));
    semErro([&] { ImprimeDespesasHistorico(strConn, id, inicio, fim); });
}

void frmRelatorioHTML::relatorio_impressao_acertos(const QString& dtini, const QDate& dtfim) {
    // The start comes as text and must be in year-month-day form, such as "2026-03-01";
    // "01/03/2026" gives an invalid date. An invalid start or end stops the report without a
    // message.
    const QDate inicio = QDate::fromString(dtini, QStringLiteral("yyyy-MM-dd"));
    if (!inicio.isValid() || !dtfim.isValid()) return;
    semErro([&] { ImprimeAcertosPeriodo(strConn, inicio, dtfim); });
}

// Collects the operations marked in the grid and prints their flow. It reads the model directly
// instead of using CelulasDaJanela, because it needs the hidden value of a cell as well as its
// text.
void frmRelatorioHTML::relatorio_fluxo() {
    QWidget* w = Janelas::achar(QStringLiteral("frm_relat_fluxo"));
    const auto* vista = w ? w->findChild<QAbstractItemView*>(QStringLiteral("vg1")) : nullptr;
    const QAbstractItemModel* m = vista ? vista->model() : nullptr;
    if (!m) return;
    QList<qint64> operacoes;
    for (int i = 0; i < m->rowCount(); ++i) {
        const QModelIndex marca = m->index(i, 0);
        // The first column does two jobs: its visible text says whether the row is chosen, and its
        // UserRole data holds the operation id. Whatever fills the grid has to set both, and the
        // text must be exactly "Sim".
        if (marca.data(Qt::DisplayRole).toString() == QStringLiteral("Sim"))
            operacoes.append(marca.data(Qt::UserRole).toLongLong());
    }
    // The printer is called even when no row is marked, with an empty list.
    semErro([&] { ImprimeFluxo(strConn, operacoes); });
}

void frmRelatorioHTML::AUTO_RU(const QString&, const QString& PeriodoMes, const QString& PeriodoAno) {
    bool mesOk = false;
    bool anoOk = false;
    const int mes = PeriodoMes.toInt(&mesOk);
    const int ano = PeriodoAno.toInt(&anoOk);
    // Rejects a period that is not a real month and a four-character year, without a message. "3"
    // and "2026" pass as 3 and 2026, while month "13" or year "26" ends here. The length is taken
    // from the text, so spaces around the year count too.
    if (!mesOk || !anoOk || mes < 1 || mes > 12 || PeriodoAno.size() != 4) return;
    semErro([&] { ImprimeRU(strConn, mes, ano); });
}

// The text argument of the four audit methods is not used, because the period is fixed by the
// method called.
void frmRelatorioHTML::Relatorio_auditoria_prorrogado(const QString&) { auditoria(AuditoriaProrrogacao::MesAtual); }
void frmRelatorioHTML::Relatorio_auditoria_prorrogado_mes_ant(const QString&) {
    auditoria(AuditoriaProrrogacao::MesAnterior);
}
void frmRelatorioHTML::Relatorio_auditoria_prorrogado_tres_mes_ant(const QString&) {
    auditoria(AuditoriaProrrogacao::TresMeses);
}
void frmRelatorioHTML::Relatorio_auditoria_prorrogado_tres_mes_ant_cedente(const QString&) {
    auditoria(AuditoriaProrrogacao::TresMesesCliente);
}

// The numeric argument is ignored in both CCF reports. The choice between clients and drawees lies
// in the method itself.
void frmRelatorioHTML::relatorio_ccf_cliente(double) { ImprimeRelatorioCCF(QuemCCF::Clientes); }

void frmRelatorioHTML::relatorio_ccf_sacado(double) { ImprimeRelatorioCCF(QuemCCF::Sacados); }

namespace {

// Shared path of the additional reports: the connection, the kind of report, the caller's text and
// today's date go to one printer, with database errors shown in a message box.
void adicional(RelatorioAdicional r, const QString& tipo_relat) {
    semErro([&] { ImprimeRelatorioAdicional(strConn, r, tipo_relat, relogio().hoje()); });
}

// What the printouts read of the worksheet and its print chooser.
void planilha(LayoutPlanilha layout) {
    const QString janela = QStringLiteral("frm_tit_planilhamento");
    QWidget* w = Janelas::achar(janela);
    // Without the worksheet window there is nothing to print. Past this point a missing control
    // merely leaves its field empty, and the printout goes ahead.
    if (!w) return;
    CamposPlanilha c;
    // The list of boxes comes from the printing side, so this function needs no change when a box
    // is added there. The values are stored under the same names.
    for (const QString& caixa : CaixasPlanilhaImpressa()) c.caixas.insert(caixa, texto(janela, caixa).value_or(QString()));
    if (const auto* l = w->findChild<QLabel*>(QStringLiteral("Label13"))) c.Label13 = l->text();
    // The print chooser is a separate window and may not be loaded, in which case Label2 keeps its
    // default.
    if (QWidget* escolha = Janelas::achar(QStringLiteral("frm_print_planilha")))
        if (const auto* l = escolha->findChild<QLabel*>(QStringLiteral("Label2"))) c.Label2 = l->text();
    // Columns 2 to 5 are read and keep their positions, with the first cell of a row left empty. A
    // missing grid becomes one without rows.
    c.vg1 = celulas(janela, QStringLiteral("vg1"), {2, 3, 4, 5}).value_or(CelulasGrade());
    // The company and the client come from the program's global state, not from the worksheet
    // window.
    c.empresa = IDR_EMPRESA;
    c.nomeCliente = IDR_NOME_CLIENTE;
    c.cnpjCliente = IDR_CNPJ_CLIENTE;
    ImprimePlanilha(c, layout);
}

// "Omitir despesas" of the bordero window, while it is loaded.
QString nomeDaJanela(const QString& janela) {
    // Gives the text of the window's txNome box, or an empty text when the window or the box is
    // not there. The contract methods use it for the client's name as it is currently typed.
    QWidget* w = Janelas::achar(janela);
    const auto* c = w ? w->findChild<QLineEdit*>(QStringLiteral("txNome")) : nullptr;
    return c ? c->text() : QString();
}

bool omitirDespesas() {
    // Answers false when the bordero window is not loaded, so expenses are omitted only on an
    // explicit tick.
    QWidget* w = Janelas::achar(QStringLiteral("frmBorderoGerar"));
    const auto* c = w ? w->findChild<QCheckBox*>(QStringLiteral("Check2")) : nullptr;
    return c && c->isChecked();
}

// One notice, for the summary's operation under the notices window's heading as they
// read now.
void notificacao(FormaNotificacaoHtml forma, const QString& sacado, bool lote) {
    // The operation is known only through the label of the summary window, so its text is
    // converted back to a number. A missing window, a missing label or a text that is not a number
    // leaves ok false.
    QWidget* resumo = Janelas::achar(QStringLiteral("frm_resop"));
    const auto* rotulo = resumo ? resumo->findChild<QLabel*>(QStringLiteral("lboperacao_id")) : nullptr;
    bool ok = false;
    const qint64 operacao = rotulo ? rotulo->text().trimmed().toLongLong(&ok) : 0;
    // An exception is used because the public methods return nothing. Without it a caller could
    // not tell a notice that was not produced from one that was.
    if (!ok) throw NotificacaoInterrompida();
    QWidget* janela = Janelas::achar(QStringLiteral("frmNotifica"));
    const auto* cabecalho = janela ? janela->findChild<QLineEdit*>(QStringLiteral("txCabecalho")) : nullptr;
    // A missing heading box counts as an empty heading and does not stop the notice. A false
    // result from the generator does, by the same exception as above.
    if (!GeraNotificacaoHtml(forma, operacao, sacado, cabecalho ? cabecalho->text() : QString(), lote))
        throw NotificacaoInterrompida();
}

}  // namespace

// The methods from here to the customer list carry one RelatorioAdicional value apiece and share
// adicional, so a new report of this kind needs a value, a method and its printing.
void frmRelatorioHTML::AUTO_Relatorio_concentra_sacado(const QString& t) { adicional(RelatorioAdicional::ConcentraSacado, t); }
void frmRelatorioHTML::AUTO_Relatorio_concentra_sacado_venc(const QString& t) { adicional(RelatorioAdicional::ConcentraSacadoVenc, t); }
void frmRelatorioHTML::AUTO_Relatorio_concentra_cliente(const QString& t) { adicional(RelatorioAdicional::ConcentraCliente, t); }
void frmRelatorioHTML::AUTO_Relatorio_concentra_cliente_venc(const QString& t) { adicional(RelatorioAdicional::ConcentraClienteVenc, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos_cliente_venc(const QString& t) { adicional(RelatorioAdicional::VencidosClienteVenc, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos(const QString& t) { adicional(RelatorioAdicional::Vencidos, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos_dupl(const QString& t) { adicional(RelatorioAdicional::VencidosDupl, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos_cheques(const QString& t) { adicional(RelatorioAdicional::VencidosCheques, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos_total(const QString& t) { adicional(RelatorioAdicional::VencidosTotal, t); }
void frmRelatorioHTML::AUTO_Relatorio_vencidos_total_nome(const QString& t) { adicional(RelatorioAdicional::VencidosTotalNome, t); }
void frmRelatorioHTML::AUTO_Relatorio_baixados(const QString& t) { adicional(RelatorioAdicional::Baixados, t); }
void frmRelatorioHTML::AUTO_Relatorio_baixados_mes(const QString& t) { adicional(RelatorioAdicional::BaixadosMes, t); }
void frmRelatorioHTML::AUTO_Relatorio_operacoes_mes(const QString& t) { adicional(RelatorioAdicional::OperacoesMes, t); }
void frmRelatorioHTML::AUTO_Relatorio_concentra_cliente_simples(const QString& t) { adicional(RelatorioAdicional::ConcentraClienteSimples, t); }
void frmRelatorioHTML::AUTO_Relatorio_concentra_sacado_simples(const QString& t) { adicional(RelatorioAdicional::ConcentraSacadoSimples, t); }
void frmRelatorioHTML::AUTO_Relatorio__cliente_lista(const QString& t) { adicional(RelatorioAdicional::ClientesListaNegra, t); }
// The text argument of the three worksheet methods is not used; they differ only in the layout.
void frmRelatorioHTML::planilha_simples(const QString&) { planilha(LayoutPlanilha::Simples); }
void frmRelatorioHTML::planilha_completa(const QString&) { planilha(LayoutPlanilha::Completa); }
void frmRelatorioHTML::planilha_completa_std1(const QString&) { planilha(LayoutPlanilha::CompletaStd1); }

// The omit-expenses option is read from the bordero window at the moment of the call. The fund
// version below does not consult it and passes false.
void frmRelatorioHTML::GerarBordero(qint64 operacao_id) { GeraBordero({operacao_id, omitirDespesas(), false}); }
void frmRelatorioHTML::GerarBorderoFundo(qint64 operacao_id) { GeraBordero({operacao_id, false, true}); }
// The quelvar:: prefix is needed: inside the class the bare name finds this method first, which
// hides the free function of the same name. The second value in the braces selects the fund
// layout.
void frmRelatorioHTML::GeraAditivo(qint64 operacao_id) { quelvar::GeraAditivo({operacao_id, false}); }
void frmRelatorioHTML::GeraAditivoFundo(qint64 operacao_id) { quelvar::GeraAditivo({operacao_id, true}); }
// The identifier is not passed on, so the declaration is the same call whatever the argument.
void frmRelatorioHTML::declaracao_simples(qint64) { GeraDeclaracaoSimples(); }
void frmRelatorioHTML::carta_recompra(qint64 TScli_id) { GeraCartaRecompraPrejuizo(TScli_id); }
// The result tells frmGeraContrato whether the page was made, and it records the contract only on
// true. The client's name is read from that window's box, so an edited name reaches the generator
// as typed.
bool frmRelatorioHTML::contrato_fomento_mercantil(qint64 TScli_id) {
    return GeraContratoCliente(TScli_id, TipoContrato::Zizuzedav, nomeDaJanela(QStringLiteral("frmGeraContrato")));
}
// Same path as above with the receivables contract and the other window's name box. Here
// frmGeraContratoFundo ignores the result, as it keeps no record.
bool frmRelatorioHTML::contrato_recebiveis(qint64 TScli_id) {
    return GeraContratoCliente(TScli_id, TipoContrato::Recebiveis, nomeDaJanela(QStringLiteral("frmGeraContratoFundo")));
}
void frmRelatorioHTML::instrumento_quitacao(qint64 TScli_id) { GeraInstrumentoQuitacao(TScli_id); }

// The notice methods come in pairs that differ in the last flag, which tells the generator that
// the notice belongs to a batch. Both can raise NotificacaoInterrompida, so a caller has to be
// ready for it.
void frmRelatorioHTML::notificacao_compra(const QString& s) { notificacao(FormaNotificacaoHtml::Compra, s, false); }
void frmRelatorioHTML::notificacao_compra_lote(const QString& s) { notificacao(FormaNotificacaoHtml::Compra, s, true); }
void frmRelatorioHTML::notificacao_compra_anuencia(const QString& s) {
    notificacao(FormaNotificacaoHtml::CompraAnuencia, s, false);
}
void frmRelatorioHTML::notificacao_compra_anuencia_lote(const QString& s) {
    notificacao(FormaNotificacaoHtml::CompraAnuencia, s, true);
}
void frmRelatorioHTML::notificacao_endosso(const QString& s) { notificacao(FormaNotificacaoHtml::Endosso, s, false); }
void frmRelatorioHTML::notificacao_endosso_lote(const QString& s) { notificacao(FormaNotificacaoHtml::Endosso, s, true); }

}  // namespace quelvar
