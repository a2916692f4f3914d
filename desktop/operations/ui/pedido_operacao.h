#pragma once
// The small prompts that issue one operation's document ("Gerar Borderô", "Aditivo"): a
// bold instruction, "Operação Nº:", the digits-only box txOpe and the default button
// Command1. The button refuses an empty box, or a pasted text that is no whole number,
// with "Coloque o número do Borderô" and stays open; otherwise it issues the document
// and only then hides and unloads the window, so the document can read the window's
// controls. Esc hides and unloads it without issuing anything.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quelvar {

class PedidoOperacao : public QWidget {
    Q_OBJECT
public:
    void Command1_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txOpe;
    QPushButton* Command1;

protected:
    PedidoOperacao(const QString& titulo, const QString& instrucao, const QString& botao);
    // Issues the document of the operation.
    virtual void gera(qint64 operacao) = 0;
    // Where a window adds its own controls, under the number row.
    QVBoxLayout* corpo() const { return corpo_; }
    // Fixes the size once the controls are in.
    void terminaMontagem();

    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QVBoxLayout* corpo_;
};

}  // namespace quelvar
