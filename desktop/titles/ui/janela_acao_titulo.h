#pragma once
// The small windows that act on one settled or overdue title (reversal, returned cheque,
// late interest received): the frame with its drawee, document, client and value, a date
// box that takes digits and moves to a business day, an observation and "Salvar". The
// title's id is the window's Tag and the posting account the Tag of cmdSalva.
#include <QDate>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

struct TituloEstorno;
enum class FimEstorno;

class JanelaAcaoTitulo : public QWidget {
    Q_OBJECT
public:
    virtual void cmdSalva_Click() = 0;

    QString tag() const { return tag_; }
    QString tagSalva() const;
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLabel* lbSacado;
    QLabel* lbdocto;
    QLabel* lbcliente;
    QLabel* lbValor;
    QLineEdit* txdata_dev;
    QLineEdit* txobservacao;
    QPushButton* cmdSalva;

protected:
    // `quadro` captions the frame of the title's details; `rotuloData` labels the date box.
    JanelaAcaoTitulo(const QString& legenda, const QString& quadro, const QString& rotuloData);
    // The grid of the typed boxes (date in row 0, observation in row 1): a window may add
    // its own rows above them, then calls termina().
    QGridLayout* grade() const { return grade_; }
    void termina();

    // The labels and the Tag; the Tag of cmdSalva is set by the caller.
    void mostraTitulo(const TituloEstorno& t);
    void defineTagSalva(const QString& texto);
    // Loads the title with its drawee and client, the Tag of cmdSalva its account; without
    // the title the window keeps what it held.
    void carregaComConta(qint64 digitacao_id);
    // The save of a window that reopens a settled title: a date box that holds no date is
    // refused with "Entre com a data da devolução."; then `acao` with the loaded id, the
    // date and the observation. A refusal is shown and the window stays; done, it closes.
    // `confirmado`: the question of FimEstorno::AntigoPergunta the user agreed to; `detalhe`
    // gets the action's own message.
    using Reabertura = std::function<FimEstorno(qint64 digitacao_id, const QDate& data, const QString& observacao,
                                                const QString& confirmado, QString* detalhe)>;
    void salvaReabertura(const Reabertura& acao);
    // The loaded id; false when nothing is loaded.
    bool idCarregado(qint64& id) const;
    // Hidden and unloaded.
    void fecha();

    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QGridLayout* grade_;
    QString tag_;
    bool fechada_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
