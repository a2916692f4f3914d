#pragma once
// "Pré Visualização de Relatórios": the rich-text preview. Its box rtb1 holds a
// document's plain text, wrapped as on an A4 portrait page with 360-twip margins; the
// menu saves it as an .rtf file ("Salvar") or prints it ("Imprimir"). The contract fillers
// load and fill it without showing the window.
#include <QMainWindow>

class QTextEdit;

namespace quelvar {

class frmProcura : public QMainWindow {
    Q_OBJECT
public:
    frmProcura();

    QTextEdit* rtb1;

    // Loads a rich-text file as its plain text; false, after a message, when the file is
    // missing, unreadable or not understood (the box keeps what it held).
    bool CarregaRtf(const QString& caminho);
    // The box's plain text with CR LF line ends, and the same written back.
    QString TextoRtb() const;
    void DefineTextoRtb(const QString& texto);

    // The menu's two commands.
    void Salvar();
    void Imprimir();

protected:
    // Esc and the close box: hidden and unloaded.
    void closeEvent(QCloseEvent* ev) override;
};

}  // namespace quelvar
