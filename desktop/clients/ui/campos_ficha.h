#pragma once
// Field behaviour of the client record windows: the key filters SoNumeros/SoValores,
// "select all" on entering a field, a handler on leaving it, and the base of the four
// sub-windows (placement under the header, Esc and the close box, the client they were
// loaded for).
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace quelvar {

enum class TeclasCampo { Numeros, Valores };

// Printable keys that the filter refuses are swallowed; control keys pass.
void FiltraTeclas(QWidget* campo, TeclasCampo teclas);
// The whole text is selected whenever the field gets the focus.
void SelecionaAoEntrar(QLineEdit* campo);
// Runs `acao` when the focus leaves the field for another field of the application
// (not for a message box or a popup), once at a time.
void AoSair(QWidget* campo, std::function<void()> acao);

// A text box named `nome`; `limite` (0: none) limits what is typed, never what a load
// writes (EscreveCaixa), so that a longer stored text is not cut.
QLineEdit* NovaCaixa(QWidget* pai, const char* nome, int limite = 0);
void EscreveCaixa(QLineEdit* caixa, const QString& texto);
// An editable combo box without insertion.
QComboBox* NovoCombo(QWidget* pai, const char* nome);
// A label over its control in a grid (two grid rows per line).
void PoeComRotulo(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* w, int largura = 1);

// The design size (twips), widened to what the layout needs.
void TamanhoInicial(QWidget* janela, int larguraTwips, int alturaTwips);

// The header bar's height and the hub's width, 0 for a window that is not loaded.
int AlturaCabecalho();
int LarguraFicha();

// A sub-window of the client record. It keeps the client it was loaded for and saves
// under that id; its open flag is cleared whenever it unloads.
class JanelaFicha : public QDialog {
    Q_OBJECT
public:
    qint64 clienteId() const { return cliente_; }
    // Left at the hub's width, top at the header's height.
    void Posiciona();

protected:
    explicit JanelaFicha(bool* aberta);
    ~JanelaFicha() override;

    // Takes the client from the hub's txIDCLIENTE and txCLIENTE and sets the open flag.
    void identificaPeloHub();
    const QString& nomeCliente() const { return nome_; }

    bool event(QEvent* e) override;
    // Esc and the close box (after asking about typed, unsaved data): hides and unloads.
    void reject() override;

private:
    bool* aberta_;
    qint64 cliente_ = 0;
    QString nome_;
};

}  // namespace quelvar
