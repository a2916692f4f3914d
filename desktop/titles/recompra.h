#pragma once
// A client buying one of its titles back, in whole or in part. Everything the window
// holds is checked before anything is asked or written; then one transaction reads the
// title under its lock, writes the history-25 posting, settles the title as repurchased
// and, for a part, adds an open title for the remainder. The late-interest question and
// its window come after the commit.
#include "prompter.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace quelvar {

// What the repurchase window holds when "Recomprar" is pressed, as shown or typed.
struct PedidoRecompra {
    qint64 digitacao_id = 0;
    bool total = false;                  // "Recompra Total"; otherwise a part
    QString valorRecompra;               // txvalorRec
    QString dataLancamento;              // txdata_dev
    std::optional<qint64> contaCredito;  // cmbContas: the account that receives the money
    std::optional<qint64> contaVinculo;  // cbconta_id: the remainder's account
    std::optional<int> esp;              // kind code chosen in txesp
    // The title's boxes; the posting and the remainder take these.
    QString valorTitulo;                 // txvalor, as money
    QString vencimento, docto, sacado, banco, agencia, cmp, mora, desconto, custodia, emissao;
};

enum class RecusaRecompra {
    Nenhuma,
    SemValor,         // empty, or no number
    ValorMenorQueUm,  // refused without a message
    DataInvalida,
    SemContaVinculo,  // a part without the remainder's account
    SemContaCredito,
    SemEspecie,       // a part without a kind for the remainder
    ValorSuperior,    // a part not below the title's stored value
    Negada,           // settled, deleted or gone by the time of the commit
};

// Which box takes the focus after a refusal.
enum class FocoRecompra { Nenhum, Valor, ContaCredito };

struct AvisoRecompra {
    QString texto, titulo;  // empty text: no message
    Icone icone = Icone::Nenhum;
    FocoRecompra foco = FocoRecompra::Nenhum;
};
AvisoRecompra AvisoDaRecusa(RecusaRecompra r);

// The checks that need no database, in the order they are made.
RecusaRecompra ConfereRecompra(const PedidoRecompra& p);

struct RecompraGravada {
    RecusaRecompra recusa = RecusaRecompra::Nenhuma;
    qint64 entrada_id = 0;
    qint64 restante_id = 0;  // the remainder of a part; 0 otherwise
};

// ConfereRecompra, then one transaction on quelvar::strConn: the title read FOR UPDATE
// (it must exist, not deleted, open and without a settlement date), for a part its
// stored value above the amount, then the pair, the title's update and the remainder,
// whose value is the stored value less the amount. `hoje` is the remainder's entry date.
// A refusal writes nothing. Throws db::Erro (nothing written then).
RecompraGravada GravaRecompra(const PedidoRecompra& p, const QDate& hoje);

// The late-interest question, when the title is past its due date on `hoje`.
std::optional<QString> PerguntaMoraRecompra(const PedidoRecompra& p, const QDate& hoje);

// The whole click: the checks with their messages, the confirmation, the commit, and
// after it the late-interest question (Yes runs `abreMora` with the title, the credit
// account and the posting date) and the success message. True when the repurchase was
// written; the window then closes.
using AbreMoraRecompra = std::function<void(qint64 digitacao_id, qint64 conta_id, const QDate& data)>;
struct FimRecompra {
    bool feita = false;
    FocoRecompra foco = FocoRecompra::Nenhum;
};
FimRecompra Recompra(const PedidoRecompra& p, const QDate& hoje, const AbreMoraRecompra& abreMora);

}  // namespace quelvar
