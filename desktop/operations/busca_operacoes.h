#pragma once
// The operations manager's search: the statement its filters and sort key build, the 38
// cell texts of a grid row, the running totals and their label, and the lists the window
// loads. No windows here; frm_procura_oper shows what these give.
//
// Every value the user typed or picked is bound; the statement text is otherwise fixed,
// and the table expression (joins and conditions) is kept apart with its values so the
// summary statements run over exactly the rows of the search.
#include "leitura_blocos.h"
#include "numeros.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quelvar {

// The eleven sort keys, in the order of OpcoesOrdemOperacoes().
enum class OrdemOperacoes : int {
    Operacao,
    NomeCliente,
    NomeRepresentante,
    DataOperacao,
    AdVal,
    Desagio,
    PrazoReal,
    FatorReal,
    TotalImpostos,
    Bruto,
    Liquido,
};

struct OpcaoOrdemOperacoes {
    OrdemOperacoes ordem;
    QString controle;  // the option's object name
    QString legenda;
    bool naAba;        // on the tab "Organizar Por"; else in the search frame
    QString coluna;    // the ORDER BY column, a fixed identifier
};
const QList<OpcaoOrdemOperacoes>& OpcoesOrdemOperacoes();

// Keys of the comparison lists ("Maior a" 1, "Menor a" 2, "Igual a" 3) and of the
// operation-number bound ("a partir de" 1, "até" 2).
struct ItemComparacao {
    QString texto;
    int chave;
};
const QList<ItemComparacao>& ItensComparacaoOperacoes();
const QList<ItemComparacao>& ItensLimiteOperacoes();

// The filters as the window holds them: texts as typed, ticks, the keys of the lists.
// A key of 0 means no entry of that list is chosen.
struct FiltrosOperacoes {
    int limiteTipo = 1;          // cboppart
    QString limite;              // txoppart
    int liquidoTipo = 1;         // txValorTipo
    QString liquido;             // txValor
    int brutoTipo = 1;           // cbBruto
    QString bruto;               // txBruto
    int desagioTipo = 1;         // cbDes
    QString desagio;             // txDes
    int fatorRealTipo = 1;       // cbfator_real
    QString fatorReal;           // txfator_real
    int prazoTipo = 1;           // cbpmc
    QString prazo;               // txpmc
    QString operacao;            // txOperacao
    bool fechadas = false;       // ckfechado
    bool abertas = false;        // ckAberto
    QString dataInicial;         // TxOperacao_data_2_ini, dd/mm/yyyy or empty
    QString dataFinal;           // TxOperacao_data_2_fim
    qint64 rep_id = 0;           // cbRepresentante
    qint64 cli_id = 0;           // cbCliente
    OrdemOperacoes ordem = OrdemOperacoes::Operacao;
    bool crescente = false;      // opCrescente; else opDecrescente
};

// SQL text with its "?" values in binding order.
struct SqlComValores {
    QString sql;
    QVariantList valores;
};

// From "FROM operacao JOIN " through "invalida = 0 ".
SqlComValores ExpressaoTabelaOperacoes(const FiltrosOperacoes& f);
// The select list, the table expression, the sort column and the direction.
SqlComValores MontaBuscaOperacoes(const FiltrosOperacoes& f);

// The grid's columns.
inline constexpr int kColunasOperacoes = 38;
const QStringList& CabecalhosOperacoes();

// One operation found: its key, its 38 cell texts, whether it is open (red), and its
// gross and net values each rounded to cents (NULL counts as zero).
struct LinhaOperacao {
    qint64 operacao_id = 0;
    QStringList celulas;
    bool aberta = false;
    Moeda bruto;
    Moeda liquido;
};
// A result row of the search: column i (from 0) as NULL or as the server's text.
using ColunaDaBusca = std::function<QVariant(int)>;
LinhaOperacao LinhaDaBusca(const ColunaDaBusca& v);
// The key, state and values of a result row, without the cell texts.
void DadosDaLinha(const ColunaDaBusca& v, LinhaOperacao& l);
// The grid's 38 columns over a result row: the field each shows and its format (the
// cell texts of LinhaDaBusca, made when shown).
const QList<ColunaApresentada>& ColunasOperacoes();

// The running totals of a search.
struct TotaisOperacoes {
    Moeda bruto;
    Moeda liquido;
    void soma(const LinhaOperacao& l) {
        bruto += l.bruto;
        liquido += l.liquido;
    }
};
// lbTOT after a search that listed rows, and its text when nothing is listed.
QString TextoTotaisOperacoes(const TotaisOperacoes& t);
QString TextoTotaisIniciais();

// Amount forms of the manager: "R$ 1.234,56" (two decimals, grouped).
QString MoedaRegional(Moeda valor);
// A DECIMAL/DOUBLE as the driver gives it (text with a decimal point, or a number) as an
// exact amount; nullopt for NULL or no number.
std::optional<Moeda> MoedaDoServidor(const QVariant& v);
// Rounded half away from zero to two decimals.
Moeda CentavosDe(Moeda valor);

// Runs the search, reading its result in blocks, and hands its rows over one at a
// time. Throws db::Erro.
class LeitorOperacoes {
public:
    LeitorOperacoes(const QString& strConn, const FiltrosOperacoes& f);
    // The next row; false after the last one.
    bool proxima(LinhaOperacao& l);
    // The next row as read: key, state and values in `l` (no cell texts), its fields in
    // campos() until the next call.
    bool proximaLida(LinhaOperacao& l);
    const CampoLido* campos() const { return campos_; }
    const SqlComValores& expressao() const { return expressao_; }
    void fechar() { blocos_.fechar(); }

private:
    SqlComValores expressao_;
    db::LeitorBlocos blocos_;
    CampoLido campos_[kColunasOperacoes];
};

// An entry of the client and representative lists.
struct EntradaCombo {
    QString texto;
    qint64 chave = 0;
};
// The load's lists, without their first entry "Todos". Throw db::Erro.
QList<EntradaCombo> RepresentantesDaBusca(const QString& strConn);
QList<EntradaCombo> ClientesDaBusca(const QString& strConn);
// The entry the client lookup adds for the picked id; nullopt when the id is not above 0
// or finds no row. Throws db::Erro.
std::optional<EntradaCombo> ClienteDaBusca(const QString& strConn, qint64 cli_id);

}  // namespace quelvar
