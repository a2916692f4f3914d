#pragma once
// The search of the settlement window: open titles of one kind by its filters, what the
// list shows of each, the questions that keep a long list from loading unawares, and the
// total line of the marked rows. No windows here; frm_tit_baixas shows what these give.
#include "numeros.h"
#include "transferencia.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quelvar {

// The entries of `cbTipoDoc`; an entry's position is what CarregaTitulo takes, its item
// data the kind code (digitacao.esp).
const QList<ItemLista>& ItensTipoDocBaixa();
// The position in that list of the entry for a kind code (what CarregaTitulo takes as
// tipo_doc); -1 for a code the list does not hold.
int PosicaoEspecieBaixa(int esp);

// The filters as the window holds them: texts as typed, the list positions and data.
// The comparison list is the transfer window's (ItensComparacaoValor).
struct FiltrosBaixa {
    int tipoDoc = 0;           // cbTipoDoc position
    QString vencInicial;       // txData_Incial
    QString vencFinal;         // txData_final
    QString operacao;          // txOperacao
    int comparacao = static_cast<int>(ComparacaoValor::MaiorA);  // txValorTipo item data
    QString valor;             // txValor
    QString digitacao_id;      // txdigitacao_id
    qint64 cli_id = 0;         // cbCliente; 0 for "Todos"
    QString docto;             // txDocto
    bool orfaos = true;        // ckOrfaos
    bool doctoParcial = false; // the document as part of the number (LIKE), not the whole
};

// One title found.
struct TituloBaixa {
    qint64 digitacao_id = 0;
    QString docto;
    QDate vencimento;
    qint16 esp = 0;
    Moeda valor;
    QString sacado;
    QString cliente;
    qint64 conta_id = 0;
    int recompra = 0;
    int recompra_em_op = 0;
    int protesto = 0;
    int prorrogado = 0;
    qint64 operacao_id = 0;
    qint64 cli_id = 0;
};

struct ConsultaBaixa {
    QString sql;
    QVariantList valores;
};
// The statement of the search with its values in binding order. A kind position outside
// the list restricts to no kind at all.
ConsultaBaixa MontaBuscaBaixa(const FiltrosBaixa& f);

// Open titles that match, by due date then value. Throws db::Erro.
QList<TituloBaixa> BuscaTitulosBaixa(const QString& strConn, const FiltrosBaixa& f);

// One title by its id, whatever its state; nothing when there is no such title or its
// drawee has no sacados row. Throws db::Erro.
std::optional<TituloBaixa> TituloBaixaPorId(const QString& strConn, qint64 digitacao_id);

// The name of account `conta_id`, or "Órfão" when it is 0 or no longer exists. Throws db::Erro.
QString NomeContaBaixa(const QString& strConn, qint64 conta_id);

// Days overdue as the list shows them: minus the days from the due date to `servidor`,
// "0" when not overdue.
QString TextoVencido(const QDate& vencimento, const QDate& servidor);

// The twelve cell texts of a list row, the mark first ("Sim"); `conta` is column 8.
QStringList CelulasBaixa(const TituloBaixa& t, const QString& conta, const QDate& servidor);

// Which list asks.
enum class ListaTitulos { Baixa, Substituicao };

// Asked before a row is added to a list already holding `linhas` rows: at exactly 10, and
// at more than 30 in the settlement, at exactly 30 in the substitution. False when the
// user answered No.
bool ContinuaBuscaBaixa(int linhas, ListaTitulos lista = ListaTitulos::Baixa);

// The caption of `lbTot`.
QString TextoTotalBaixa(int marcados, Moeda total);

}  // namespace quelvar
