#pragma once
// Substitution of titles: open titles of one client, marked in the multiple substitution
// window (frm_tit_subst), are replaced by titles typed in the entry window
// (frm_tit_substituicao). The replacements join the operation closed, the difference of
// the two totals is posted as late interest or discount, and the marked titles are settled
// as substituted: all of it in one transaction, after every check, or nothing. No windows
// here.
#include "numeros.h"
#include "salva_titulo.h"
#include "selecao_baixa.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

// ---- the multiple substitution window's list ----

// The thirteen cells of a row: the settlement list's twelve, the mark first, and the
// operation.
QStringList CelulasSubstituicao(const TituloBaixa& t, const QString& conta, const QDate& servidor);

enum class FimEntrega {
    Desistiu,     // a No to a confirmation
    SemConta,     // "Selecione uma conta.": the focus goes to cmbContas
    NadaMarcado,  // "Marque ao menos um título."
    Entregue,     // open the entry window
};
// The hand-over's checks, with their questions and messages: the confirmations by the
// number of rows in the list, the account, a marked row.
FimEntrega ConfereEntrega(int linhas, bool temConta, int marcados);

// ---- the titles handed over, as the entry window shows them ----

struct Substituidos {
    Moeda valor;             // sum of their stored values
    qint64 operacao_id = 0;  // the greatest operation among them
    QString cliente;         // the client of the last one
};
// Reads the titles (marked rows in list order); with `registra` each statement goes to
// the activity log. Throws db::Erro.
Substituidos LeSubstituidos(const QString& strConn, const QList<qint64>& ids, bool registra);

// ---- the replacement list ----

struct TituloSubstituto {
    TituloDigitado titulo;
    qint64 conta_id = 0;  // cbconta_id item data
};

// The 32 cells of the list `vg1` of the entry window, and back. Mora, discount, custody and
// fine are "0" when empty; the checklist answers "Sim"/"Não"; the kind and the account
// their item data.
QStringList CelulasSubstituto(const TituloSubstituto& t);
TituloSubstituto SubstitutoDasCelulas(const QStringList& celulas);

enum class FimSalvaSubstituto {
    SemValor,           // "Valor não pode ficar em branco"
    ValorInvalido,      // "Valor inválido."
    DocumentoInvalido,  // "CPF ou CNPJ inválido"
    Desistiu,           // No to the excess question: the total as it was
    SemSacado,          // "Sacado não pode ficar em branco": nothing listed, no drawee written
    Listado,            // list the row; the drawee is written
};
struct SubstitutoSalvo {
    FimSalvaSubstituto fim = FimSalvaSubstituto::SemValor;
    Moeda total;  // the replacements' total afterwards
    bool sacadoNovo = false;
};
// Leaving txobservacao: checks the amounts and the drawee's document, adds the value to
// `total`, asks when that passes `substituido`, and writes the drawee at once (inserted
// when no row holds its document, else updated). Throws db::Erro.
SubstitutoSalvo SalvaSubstituto(const QString& strConn, const TituloSubstituto& t, Moeda total, Moeda substituido);

// ---- the commit ----

// A row of frm_tit_subst's list as the commit reads it.
struct LinhaSubstituicao {
    qint64 digitacao_id = 0;  // row item data
    QString marca;            // column 1
    QString titulo;           // column 2
    QString sacado;           // column 7
};

struct PedidoSubstituicao {
    // The entry window.
    QList<TituloSubstituto> substitutos;  // vg1, in list order
    Moeda substituidoMostrado;            // the value of the handed-over titles it shows
    QList<qint64> entregues;              // the titles handed over
    qint64 operacao_id = 0;               // lboperacao_id
    qint64 contaLancamentos = 0;          // cbconta_id
    // frm_tit_subst, when it is still open.
    bool janelaAberta = false;
    qint64 cli_id = 0;                    // lbcliid
    QList<LinhaSubstituicao> linhas;      // every row, marked or not
    QString dataBaixa;                    // txbaixa
    std::optional<qint64> contaBaixa;     // cmbContas; nullopt when none is selected
    QString textoTotal;                   // lbTot
};

enum class FimSubstituicao {
    Vazia,           // nothing listed: nothing happens
    Desistiu,        // No to "O valor substituído é menor ..."
    SemJanela,       // the multiple substitution window was closed
    SemConta,        // no account there: the focus goes to its cmbContas
    DataCorrigida,   // the date was after today: put `hoje` into its txbaixa
    DataInvalida,
    NadaMarcado,     // "Nada a substituir."
    SelecaoMudou,    // the marks are not those handed over, or the titles changed
    ValorInvalido,   // a listed title whose amounts or dates do not read
    OutraEstacao,    // a marked title settled or deleted meanwhile: nothing written
    Substituida,     // committed: close the entry window
    Erro,            // the database failed: shown, rolled back
};

struct ResultadoSubstituicao {
    FimSubstituicao fim = FimSubstituicao::Vazia;
    QDate hoje;               // DataCorrigida
    QList<qint64> novos;      // Substituida: the replacements' ids
    Moeda substituido;        // Substituida: S, read under the lock
    Moeda substitutos;        // Substituida: T
};

// "Salvar" of the entry window: every check and question, then one transaction that locks
// the marked titles, inserts the replacements with their checklists, posts the difference,
// settles the marked titles and posts their settlement; then "Título substituído com
// sucesso!". Never throws.
ResultadoSubstituicao SubstituiTitulos(const PedidoSubstituicao& p);

}  // namespace quelvar
