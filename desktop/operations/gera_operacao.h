#pragma once
// F12 of the worksheet: turns the priced worksheet into an operation. One planilhas row,
// one planilha_detalhada row per title of vg1 and one operacao row, written in one
// transaction after every question has been answered.
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quelvar {

class PlanilhaModelo;

// What F12 needs of the windows; each hook may stay empty (tests, benchmarks).
struct GanchosGeracao {
    // One pricing pass of the worksheet; empty: the engine's own pass on the model.
    std::function<void()> calcula;
    // frmLivres shown modally; the text left in its cmdOper (empty: nothing chosen).
    std::function<QString()> escolheNumeroLivre;
    // The client picker in selection mode, modally.
    std::function<void()> escolheCliente;
    // Makes the client current again after the commit (CarregaFichaCliente).
    std::function<void(qint64 cliId)> abreCliente;
    // The print chooser, modally. Empty when none is installed: no print offer is made.
    std::function<void()> imprime;
};

enum class SituacaoGeracao {
    Gerada,             // the three tables written and committed
    EmCalculo,          // F12 arrived during a pricing pass: ignored
    ListaNegra,         // blacklisted client: refused with its messages
    SemCliente,         // no current client: the picker was offered
    FalhaPrecificacao,  // the pricing pass failed: refused with a message
    NaoAutorizada,      // the generation question answered other than Yes
    Erro,               // a conversion or database failure: shown, nothing stays
};

struct ResultadoGeracao {
    SituacaoGeracao situacao = SituacaoGeracao::Erro;
    qint64 operacaoId = 0;
    qint64 planilhaId = 0;
    int linhasDetalhadas = 0;
    // The worksheet closes after a generation and after a question answered other than
    // Yes; it stays open otherwise.
    bool fechaPlanilha() const {
        return situacao == SituacaoGeracao::Gerada || situacao == SituacaoGeracao::NaoAutorizada;
    }
};

// The whole of F12. `pedeNumeroLivre`: Shift, Ctrl or Alt was held. Uses quelvar::strConn,
// IDR_CLIENTE and IDR_NOME_CLIENTE; on success sets IDR_OPERACAO and the model's Label13.
// Asks and tells through the prompter; never throws.
ResultadoGeracao GeraOperacao(PlanilhaModelo& modelo, bool pedeNumeroLivre, const GanchosGeracao& ganchos = {});

// ---- its steps, for tests and benchmarks ----

// The bound values of the three statements, read from the worksheet's texts. Throws
// ErroTipoIncompativel for a field that must be a number and is not.
struct ValoresGeracao {
    QVariantList planilha;              // planilhas, in column order (data_2 is CURDATE())
    QList<QVariantList> linhas;         // planilha_detalhada without planilha_id
    QVariantList operacao;              // operacao without planilha_id and operacao_id
};
ValoresGeracao ValoresDaPlanilha(const PlanilhaModelo& modelo, qint64 cliId);

// A chosen free number that another workstation has taken meanwhile.
class NumeroOcupado : public std::runtime_error {
public:
    explicit NumeroOcupado(qint64 numero);
    qint64 numero() const { return numero_; }

private:
    qint64 numero_;
};

struct OperacaoGravada {
    qint64 planilhaId = 0;
    qint64 operacaoId = 0;
};
// Writes the three tables in one transaction on strConn, with the activity-log lines of
// the two header statements. Throws NumeroOcupado or db::Erro, leaving nothing written.
OperacaoGravada GravaOperacao(const QString& strConn, const ValoresGeracao& valores,
                              std::optional<qint64> numeroLivre);

}  // namespace quelvar
