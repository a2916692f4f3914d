#pragma once
// What the picker windows share (frmBuscaClientes, frmBuscaSacado and the client
// records' frm_cadastrados): a name box, a document box and the grid vg1, the keys the
// window sees before its controls, the refill on activation, and hiding and unloading.
// Also the navigation pickers' installation function.
#include "seletores.h"
#include "teclas.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace quelvar {

// Registers the pickers and the two small edit windows of the navigation
// ("frmBuscaClientes", "frmBuscaSacado", "frmCliAltera", "frm_cadastro_socios",
// "frm_cadastro_socios.Carregasocio"). Zizuzedav calls it after InstalaNavegacao.
void InstalaSeletores();

// The texts that tell the pickers apart.
struct DesenhoBusca {
    QString legenda;             // caption
    QString rotuloNome;          // label before txNome
    QString rotuloDocumento;     // label before txCpf_cnpj
    QString cabecalhoDocumento;  // header of column 1 (key "CNPJ")
    QString chaveNome;           // key of column 2 (header "Nome")
    bool focoNaGrade = false;    // a fill that finds rows gives the grid the focus
    bool nomeAoAtivar = false;   // activation ends with the focus in the name box
    QString mensagemPoucasLinhas;  // Down in the document box with fewer than two rows
    qint64* resultado = nullptr;   // the result global a pick writes
};

class JanelaBusca : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1;  // before the name box
    QLabel* Label2;  // before the document box
    QLineEdit* txNome;
    QLineEdit* txCpf_cnpj;
    QTableWidget* vg1;

    // Fills the grid with the search that the document box and `nome` choose.
    void CarregaClientes(const QString& nome);
    // Picks the selected row: hides the window, writes its key into the result global
    // and unloads the window. Nothing without a selected row.
    virtual void AbreCliente();

    // The grid's rows and the key of row n (from 0).
    int linhas() const;
    qint64 chaveDaLinha(int n) const;
    // The selected row, -1 when none.
    int linhaSelecionada() const;
    // Selects row 1, when there is one.
    void selecionaPrimeira();

protected:
    JanelaBusca(const DesenhoBusca& desenho, const TabelaBusca& tabela);

    // Document box keys (Enter, Down, ...); true when handled.
    virtual bool teclaDocumento(int tecla);
    // Runs when the window is shown, before its first fill: clears the result global.
    virtual void aoMostrar();
    // Column widths from the grid's width in pixels.
    void larguraColunas(int larguraGrade);

    // Hides the window, and unloads it once the current event is over.
    void descarrega();
    // A Tab keystroke queued behind the current key; cancelaTab() drops it.
    void agendaTab();
    void cancelaTab();
    // The name box in upper case.
    void nomeMaiusculo();
    // The grid has the focus and row 1 is selected.
    void vaiParaGrade();

    bool eventFilter(QObject* obj, QEvent* ev) override;
    bool event(QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    // Esc and the close box: hidden and unloaded, no pick.
    void reject() override;

private:
    void ativada();
    bool teclaNome(int tecla);

    DesenhoBusca desenho_;
    const TabelaBusca& tabela_;
    bool recarregaAoVoltar_ = false;
    int tabGeracao_ = 0;
};

// The focus reasons that are not the user leaving a box: a message box or a popup
// taking the focus for a moment.
bool saidaDeVerdade(const QEvent* focusOut);


}  // namespace quelvar
