#pragma once
// "&Baixar Marcados" of the settlement window: every marked row of the list settled on the
// typed date into the chosen account, with its discount, settlement kind and late-interest
// choice, and one summary posting for the batch. Every question is asked first; all the
// writes of one run then go in one transaction. No windows here: the late-interest and
// adjustments windows are reached through their targets once the run has committed.
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace quelvar {

// One row of vg1 as the settlement reads it (column numbers of the window's header).
struct LinhaBaixaTitulos {
    qint64 digitacao_id = 0;  // row item data
    QString marca;            // 0 "Sim" when marked
    QString titulo;           // 1
    QString valor;            // 2, money text
    QString sacado;           // 6
    QString protestado;       // 9 "Sim"/"Não"
    QString prorrogado;       // 10 "Sim"/"Não"
    QString vencido;          // 11, negative days when overdue, else "0"
    QString vencimento;       // 3, the due date shown (dd/mm/yyyy); empty when none is
};

struct PedidoBaixaTitulos {
    QList<LinhaBaixaTitulos> linhas;    // every row, marked or not
    QString dataBaixa;                  // txbaixa
    std::optional<qint64> conta_id;     // cmbContas item data; nullopt when none is selected
    QString textoTotal;                 // lbTot
};

enum class FimBaixaTitulos {
    Desistiu,       // a No to a confirmation: nothing written
    DataCorrigida,  // the date was later than today: put `hoje` into txbaixa
    DataInvalida,   // the date does not read as one
    SemConta,       // no account: the focus goes to cmbContas
    NadaABaixar,    // empty list
    Baixada,        // committed: open the late-interest follow-ups, then search again
    Erro,           // the database failed: shown, everything rolled back, the list stays
};

// A late-interest answer that opens a window once the settlement has committed.
struct MoraDaBaixa {
    qint64 digitacao_id = 0;
    bool cargoCliente = false;  // "C": adjustments window; else "S": late-interest window
};

struct ResultadoBaixaTitulos {
    FimBaixaTitulos fim = FimBaixaTitulos::Desistiu;
    QDate hoje;                // DataCorrigida
    qint64 conta_id = 0;       // Baixada
    QDate dataBaixa;           // Baixada
    Moeda total;               // Baixada: sum of the settled titles' values
    QList<MoraDaBaixa> mora;   // Baixada, in list order
};

// The starts of the messages that name, after a commit, the marked titles left out because
// another workstation changed their value or discount since the list was loaded, or their
// extension, protest or due date (what the settlement kind and the overdue questions went
// by), and those whose value cell holds no amount (documents follow, separated by ", ").
inline const QString kTitulosAlterados =
    QStringLiteral("Títulos com valor ou desconto alterado em outra estação, não baixados: ");
inline const QString kTitulosSituacaoAlterada = QStringLiteral(
    "Títulos com prorrogação, protesto ou vencimento alterado em outra estação, não baixados: ");
inline const QString kTitulosSemValor = QStringLiteral("Títulos sem valor legível na lista, não baixados: ");

// The late-interest question (PerguntaMora): "S", "N", "C" or empty.
using PerguntaMoraBaixa = std::function<QString(const QString& pergunta)>;

// A statement as the activity log shows it: values in place, texts and dates quoted.
QString InstrucaoNoLog(const QString& sql, const QVariantList& valores);

// The confirmations asked before acting on a list of `n` titles, marked or not: none up to
// 20, one from 21 to 40, three from 41 on; `verbo` ("baixar", "substituir") names the
// action and `desfazer` ("difícil", "impossível") how hard it is to undo. False on a No.
bool ConfirmaQuantidadeTitulos(int n, const QString& verbo, const QString& desfazer);

// The whole settlement of the marked rows, on quelvar::strConn. Asks through the prompter
// and `perguntaMora`; never throws (a database error is shown with MostraErroBanco). The
// titles are locked, settled and posted 999 to a statement; each one's kind comes
// from its locked row (extended, protested), which must still be as the list showed it.
// A row whose due date cell is empty is compared by its extension and protest alone.
ResultadoBaixaTitulos BaixaMarcados(const PedidoBaixaTitulos& pedido, const PerguntaMoraBaixa& perguntaMora);

// After a committed settlement, title by title: "S" loads "frm_mora.Carregadoc"
// (digitacao_id, conta_id, settlement date) and shows "frm_mora" modally; "C" loads
// "frm_acertos.Carregadoc" (digitacao_id) and "frm_acertos.CarregaAcertos" with the
// title's client, then shows "frm_acertos" modally, so each title's proposal is seen in
// turn. Each only when its targets are registered. Never throws.
void AbreMoraDaBaixa(const ResultadoBaixaTitulos& r);

}  // namespace quelvar
