#pragma once
// What the payment windows laid out as a cheque share (operation payment, general expense
// payment, loans and distributions): controls placed in twips on a white client area,
// the kinds, month and account lists, today's date from the server, the company city,
// the amount and its words, the key filters, Esc, and printing the window's own image
// with its two buttons hidden.
#include "pagamentos.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvar {

class JanelaCheque : public QWidget {
    Q_OBJECT
public:
    bool fechada() const { return fechada_; }
    // The credito_id of the last payment recorded, as text.
    QString Tag() const { return tag_; }

    QComboBox* cmbContas = nullptr;
    QComboBox* cmbhistorico_id = nullptr;
    QLineEdit* txnumero_doc = nullptr;
    QLineEdit* txvalor = nullptr;
    QLineEdit* txExt1 = nullptr;
    QLineEdit* txExt2 = nullptr;
    QLineEdit* txfavorecido = nullptr;
    QLineEdit* txCidade = nullptr;
    QLineEdit* txDia = nullptr;
    QComboBox* cmbMes = nullptr;
    QLineEdit* txAno = nullptr;
    QLineEdit* txverso = nullptr;
    QLineEdit* txobservacao = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdEmitir = nullptr;

    // "Imprimir": the window's image with both buttons hidden meanwhile.
    void ImprimeCheque();

    // The amount box as money with two decimals and its words into txExt1.
    void AtualizaExtenso();

protected:
    // A white client area of `largura` × `altura` twips.
    JanelaCheque(const QString& legenda, int largura, int altura);

    QLabel* rotulo(const char* nome, const char* texto, int l, int t, int w, int h);
    QLineEdit* caixa(const char* nome, int l, int t, int w, int h, int maximo = 0);
    QComboBox* lista(const char* nome, int l, int t, int w, int h);
    QPushButton* botao(const char* nome, const char* texto, int l, int t, int w, int h);
    QRadioButton* opcao(const char* nome, const char* texto, int l, int t, int w, int h);

    // The focus order, in the order given.
    void ordemTab(std::initializer_list<QWidget*> controles);
    // The kinds of TiposPagamento after `antes`, the first selected.
    void carregaTipos(const QList<TipoPagamento>& antes = {});
    // Server's date into the month list, txDia and txAno; the company city into txCidade.
    void carregaDataECidade();
    // The day, month and year fields as a date (invalid when they make none).
    QDate dataDigitada() const;
    // The day, month and year fields set from `d`.
    void mostraData(const QDate& d);
    // The amount box read as money; nullopt when it holds no number.
    std::optional<Moeda> valorDigitado() const;
    // The chosen entry's item data; 0 when none is chosen.
    static qint64 escolhido(const QComboBox* c);
    // True when every box or list named has a text.
    static bool preenchidos(std::initializer_list<const QWidget*> controles);

    // The cheque's fields; false when the date, the amount or the account make none.
    bool leCampos(CamposCheque& c) const;

    // Bank accounts by name into `c` (after `primeira`, item data 0, when given). With
    // `todasSelecionam` every entry is selected as it is added, else only those with
    // agency and account number; the one equal to `preSelecao` is selected too.
    void preencheContas(QComboBox* c, qint64 preSelecao, bool todasSelecionam, const QString& primeira = {});

    // The boxes that take only digits.
    QList<QLineEdit*> soNumeros_;
    QString tag_;
    // Bank accounts exist, none marked C/C: what the empty list says.
    bool semMarcaCC_ = false;

    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // What was typed went into a payment: Esc asks no more.
    void pagamentoGravado();
    // A box of the subclass left by the user.
    virtual void saiuDe(QObject*) {}
    // A key of the subclass; true when it was taken.
    virtual bool tecla(QObject*, QKeyEvent*) { return false; }

private:
    bool fechada_ = false;
    bool saindo_ = false;
};

// The message of a payment window opened while no bank account exists.
inline const QString kSemContaCorrente = QStringLiteral(
    "Não há conta corrente cadastrada para pagar. Cadastre uma no menu Caixa, \"Minhas Contas Correntes\".");
// The message of a payment window opened while bank accounts exist and none is marked as a
// current account; the account list's empty text then.
inline const QString kSemContaMarcadaCC = QStringLiteral(
    "Nenhuma conta está marcada como conta corrente (C/C) para pagar. Marque a caixa \"C/C\" da conta no menu "
    "Caixa, \"Minhas Contas Correntes\", aba \"Conta Corrente\".");
inline const QString kListaSemContaCorrente = QStringLiteral("Nenhuma conta corrente cadastrada");
inline const QString kListaSemContaMarcadaCC = QStringLiteral("Nenhuma conta marcada como C/C");
// The message of a refused or impossible payment.
inline const QString kPreenchaDados = QStringLiteral("Preencha os dados corretamente");
// The message of a payment whose rows could not be written.
void MostraErroPagamento(const QString& descricao);

}  // namespace quelvar
