#pragma once
// The title manager's search: titles in every state by some forty filters and one of
// twenty sort keys, the 35 cell texts of a list line, the total line, the pick lists of
// the window's load and the lookups that add a client or a drawee to their boxes. The
// checking list is the same search with each title's checklist (41 columns).
// No windows here; frm_procura_tit and frmChecagem show what these give.
#include "campos_lidos.h"
#include "leitura_blocos.h"
#include "numeros.h"
#include "transferencia.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace quelvar {

// The twenty sort keys, in the order of OpcoesOrdemTitulos().
enum class OrdemTitulos : int {
    Vencimento,
    Emissao,
    Operacao,
    DataDigitacao,
    TipoBaixa,
    MoraValor,
    DataOperacao,
    Baixa,
    Valor,
    Conta,
    NossoNumero,
    Custodia,
    Especie,
    Protesto,
    DigitacaoId,
    DataTransferencia,
    Documento,
    NomeCliente,
    NomeSacado,
    NomeRepresentante,
};

// Where a sort option stands in the window.
enum class GrupoOrdem { Principal, OrdenarPor, TempoElevado };

struct OpcaoOrdemTitulos {
    OrdemTitulos ordem;
    QString controle;  // the option's object name
    QString legenda;
    GrupoOrdem grupo;
    QString peca;      // the ORDER BY column, a fixed identifier
};
const QList<OpcaoOrdemTitulos>& OpcoesOrdemTitulos();

// The filters as the window holds them: texts as typed, ticks, the item data of lists.
struct FiltrosTitulos {
    bool orfaos = false;          // ckOrfaos
    QString vencInicial;          // txData_Incial
    QString vencFinal;            // txData_final
    QString operacao;             // txOperacao
    int comparacaoValor = 1;      // txValorTipo
    QString valor;                // txValor
    int tipoDoc = 1;              // cbTipoDoc
    QString docto;                // txDocto
    QString dataDigitacao;        // txData_digitacao
    QString nossoNumero;          // txNosso_numero
    QString baixaInicial;         // txBaixa_ini
    QString baixaFinal;           // txBaixa_fim
    QString observacao;           // txObs
    int comparacaoMora = 1;       // txMoraTipo
    QString mora;                 // txMora
    QString digitacao_id;         // txDigitacao_id
    QString custodia;             // txCustodia
    QString transfInicial;        // txData_tr_ini
    QString transfFinal;          // txData_tr_fim
    QString opDataInicial;        // TxOperacao_data_2_ini
    QString opDataFinal;          // TxOperacao_data_2_fim
    QString banco;                // txbanco
    QString agencia;              // txagencia
    QString cmp;                  // txcmp
    QString cnc7;                 // txCnc7
    bool fechado = false;         // ckfechado
    bool abertas = false;         // ckabertas
    bool baixaVencido = false;    // ckBaixa_vencido
    bool recompra = false;        // ckRecompra
    bool prorrogado = false;      // ckProrrogado
    bool substituido = false;     // ckSubstituido
    bool devolvido = false;       // ckDevolvido
    bool protesto = false;        // ckProtesto
    bool estornado = false;       // ckEstornado
    bool vencidos = false;        // ckvenc
    bool aVencer = false;         // ckavenc
    bool emAberto = false;        // ckaberto
    bool nossoNumeroAusente = false;  // ckNNausente
    bool substituto = false;      // Check1
    qint64 tipo_baixa = 0;        // cbTipo_baixa; 0 for "Todos"
    qint64 sacados_id = 0;        // cbSacado
    qint64 rep_id = 0;            // cbRepresentante
    qint64 conta_id = 0;          // cmbContas
    qint64 cli_id = 0;            // cbCliente
    OrdemTitulos ordem = OrdemTitulos::Vencimento;
    bool crescente = false;       // opCrescente; else opDecrescente
};

struct ConsultaTitulos {
    QString sql;
    QVariantList valores;  // in binding order
};
// The title manager's search, or the checking list's: the same filters and order over
// titles with client, client details and operation on file, with each title's checklist,
// "Substituido" read from the substitution id, and no "Substituto" filter.
enum class FormaBusca { Gerenciador, Checagem };
ConsultaTitulos MontaBuscaTitulos(const FiltrosTitulos& f, FormaBusca forma = FormaBusca::Gerenciador);
// The statement with its values written in, for reading only (never run).
QString TextoDaConsulta(const ConsultaTitulos& c);

// Number of columns of the list and their header texts, in order.
inline constexpr int kColunasTitulos = 35;
const QStringList& CabecalhosTitulos();

// One title found: its key, the 35 cell texts (a cell whose value cannot be shown is
// empty) and its value rounded to cents (nullopt when it has none).
struct LinhaTitulo {
    qint64 digitacao_id = 0;
    QStringList celulas;
    std::optional<Moeda> valor;
};

// Runs the search. Throws db::Erro.
QList<LinhaTitulo> BuscaTitulos(const QString& strConn, const FiltrosTitulos& f,
                                FormaBusca forma = FormaBusca::Gerenciador);

// The list's columns over the search's fields: the field each shows and its format
// (the texts of LinhaTitulo::celulas, made when shown). The title manager's 35; the
// checking list's 41, the six of the checklist first and the last two empty.
const QList<ColunaApresentada>& ColunasTitulos(FormaBusca forma = FormaBusca::Gerenciador);

// The checking list's headers: the six of the checklist, then the title manager's.
inline constexpr int kColunasChecagem = 41;
const QStringList& CabecalhosChecagem();

// Runs the search and reads its result in blocks, handing each row over as read (its
// fields valid until the next row). Throws db::Erro.
class LeitorTitulos {
public:
    LeitorTitulos(const QString& strConn, const FiltrosTitulos& f, FormaBusca forma = FormaBusca::Gerenciador);
    bool proxima();
    int numeroCampos() const { return static_cast<int>(campos_.size()); }
    const CampoLido* campos() const { return campos_.data(); }
    qint64 digitacao_id() const;
    // The value rounded to cents, as the money cell shows it; nullopt when it has none.
    std::optional<Moeda> valor() const;
    void fechar() { blocos_.fechar(); }

private:
    LeitorTitulos(const QString& strConn, const ConsultaTitulos& c);
    db::LeitorBlocos blocos_;
    std::vector<CampoLido> campos_;
};

// The text of lbTOT.
QString TextoTotalTitulos(Moeda total);

// The load's lists, without their first entry "Todos" (item data 0). Throw db::Erro.
QList<ItemLista> CarregaRepresentantesGerenciador(const QString& strConn);
QList<ItemLista> CarregaTiposBaixaGerenciador(const QString& strConn);
QList<ItemLista> CarregaClientesGerenciador(const QString& strConn);

// The entry a lookup adds to its box for the picked id; nullopt when the id is not above
// 0 or finds no row. Throw db::Erro.
std::optional<ItemLista> ClienteEscolhido(const QString& strConn, qint64 cli_id);
std::optional<ItemLista> SacadoEscolhido(const QString& strConn, qint64 sacados_id);

}  // namespace quelvar
