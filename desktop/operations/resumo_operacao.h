#pragma once
// The operation summary (frm_resop) without the window: loading an operation and its
// worksheet into the summary's fields, pricing its stored titles with the engine's
// stored-titles options, and reopening it.
#include "lancamentos.h"
#include "planilha_modelo.h"
#include "precificacao.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quelvar {

// Fields of the summary that the worksheet does not have.
namespace campo {
inline const QString txplanbruto = QStringLiteral("txplanbruto");
inline const QString txplanliquido = QStringLiteral("txplanliquido");
inline const QString txplanqtd = QStringLiteral("txplanqtd");
inline const QString txplanpmc = QStringLiteral("txplanpmc");
inline const QString txplanfm = QStringLiteral("txplanfm");
}  // namespace campo

class ResumoOperacao {
public:
    // fonte: where the pricing reads titles and holidays (the company database by default).
    explicit ResumoOperacao(std::shared_ptr<FonteDadosPlanilha> fonte = nullptr);

    PlanilhaModelo& modelo() { return modelo_; }
    const PlanilhaModelo& modelo() const { return modelo_; }

    // Loads the operation into the fields and, when it is open, prices its titles. Sets
    // IDR_OPERACAO and IDR_PLANILHA. False, with nothing changed, when no operacao row has
    // this number. A missing worksheet row leaves everything after the open or closed
    // state as it was. Throws db::Erro while reading the operation and its worksheet;
    // the pricing's own failures only show in tx_liquido.
    bool CarregaPlanilha(qint64 operacaoId);
    // Reads the worksheet's additional time (AfPlanilha) and prices; any failure gives the
    // failure display (zero in red in tx_liquido).
    void CarregaDigitacao(qint64 operacaoId);
    // Prices the stored titles; nothing while the operation is closed.
    void CalculaPlanilha();

    // Open while "Fechar" would be enabled (operacao.situacao 0 at the last load).
    bool aberta() const;
    qint64 operacao() const { return operacao_; }
    qint64 cliente() const { return cliente_; }          // the window's tag
    const QString& nomeCliente() const { return nome_; }  // lbNome
    QString legenda() const;                             // the window's caption
    std::optional<qint16> AfPlanilha() const { return af_; }

    // Run once per stored title during a pricing (the window lets its events run).
    std::function<void()> cederEventos;

    // When true the next close stores the operation's figures without closing it (the
    // document menus set it); false while the window lives unless they do.
    bool GravarSemFechar = false;

private:
    void falhaNaCarga();

    PlanilhaModelo modelo_{PlanilhaModelo::Janela::ResumoOperacao};
    std::shared_ptr<FonteDadosPlanilha> fonte_;
    qint64 operacao_ = 0;
    qint64 cliente_ = 0;
    QString nome_;
    std::optional<qint16> af_;
    bool afValido_ = false;
};

// Ctrl+A: what the close posted booked back (from the operation's own ledger rows), the
// operation open again with the reopening note in observa, and its titles no longer
// closed; one transaction on quelvar::strConn's ledger (`strConn` must be that same
// connection string). False, with nothing written, when the operation is not closed (or
// no longer exists), and also, with `recusa` saying why, when the close cannot be booked
// back (a close from before the ledger's mark whose line was reversed in the cash book).
// Throws db::Erro. The payments not reversed stay with the operation (a reopening is a
// correction before closing again); `pagamentos` gets them, read under the same lock, for
// the warning that names them.
bool ReabreOperacao(const QString& strConn, qint64 operacaoId, const QDate& hoje,
                    QList<PagamentoDaOperacao>* pagamentos = nullptr, QString* recusa = nullptr);

inline const QString kMsgReabertaComPagamentos =
    QStringLiteral("A operação foi reaberta. Estes pagamentos já feitos continuam ligados a ela:");

}  // namespace quelvar
