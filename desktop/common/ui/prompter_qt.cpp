/*
 * Asks the user through modal Qt dialogs and hands back plain values: an answer, a text or a path.
 * The message box, the input box and the folder dialog are built the same way: filled, sized,
 * centred over the window that JanelaDona gives, then run with exec, which blocks until they are
 * closed. Open and save go through Qt's static functions instead. No state is kept between calls.
 */
#include "prompter_qt.h"

#include "comportamento_janelas.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace quelvar {

Resposta PrompterQt::mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                              int botaoPadrao) {
    QWidget* dona = JanelaDona();
    QMessageBox box(dona);
    box.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    box.setText(TextoDaCaixa(texto));
    switch (icone) {
        case Icone::Critico: box.setIcon(QMessageBox::Critical); break;
        case Icone::Pergunta: box.setIcon(QMessageBox::Question); break;
        case Icone::Exclamacao: box.setIcon(QMessageBox::Warning); break;
        case Icone::Informacao: box.setIcon(QMessageBox::Information); break;
        case Icone::Nenhum: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Btn {
        QMessageBox::StandardButton qt;
        Resposta r;
    };
    // Pairs each Qt button with the program's answer. The buttons shown, the default, the Esc
    // button and the final answer are all read from this list. Its order counts, since botaoPadrao
    // indexes it and the last entry is the fallback.
    std::vector<Btn> lista;
    switch (botoes) {
        case Botoes::Ok: lista = {{QMessageBox::Ok, Resposta::Ok}}; break;
        case Botoes::OkCancel: lista = {{QMessageBox::Ok, Resposta::Ok}, {QMessageBox::Cancel, Resposta::Cancel}}; break;
        case Botoes::AbortRetryIgnore:
            lista = {{QMessageBox::Abort, Resposta::Abort}, {QMessageBox::Retry, Resposta::Retry},
                     {QMessageBox::Ignore, Resposta::Ignore}};
            break;
        case Botoes::YesNoCancel:
            lista = {{QMessageBox::Yes, Resposta::Yes}, {QMessageBox::No, Resposta::No},
                     {QMessageBox::Cancel, Resposta::Cancel}};
            break;
        case Botoes::YesNo: lista = {{QMessageBox::Yes, Resposta::Yes}, {QMessageBox::No, Resposta::No}}; break;
        case Botoes::RetryCancel:
            lista = {{QMessageBox::Retry, Resposta::Retry}, {QMessageBox::Cancel, Resposta::Cancel}};
            break;
    }
    QMessageBox::StandardButtons todos;
    for (const Btn& b : lista) todos |= b.qt;
    box.setStandardButtons(todos);
    // botaoPadrao counts from 1: with YesNo, 2 gives index 1, the No button. Zero, a negative
    // number or one past the list, such as 3 with YesNo, falls back to the first button.
    const size_t padrao = botaoPadrao >= 1 && static_cast<size_t>(botaoPadrao) <= lista.size()
                              ? static_cast<size_t>(botaoPadrao - 1)
                              : 0;
    box.setDefaultButton(lista[padrao].qt);
    // Portuguese captions, as the users expect them.
    if (auto* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
    // button() gives null for a button the box does not hold, so a caption is set only where it
    // applies. This must follow setStandardButtons, which creates the buttons.
    if (auto* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("&Não"));
    if (auto* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Cancelar"));
    if (auto* b = box.button(QMessageBox::Abort)) b->setText(QStringLiteral("&Anular"));
    if (auto* b = box.button(QMessageBox::Retry)) b->setText(QStringLiteral("&Repetir"));
    if (auto* b = box.button(QMessageBox::Ignore)) b->setText(QStringLiteral("&Ignorar"));
    // Esc answers as closing the box does.
    const Btn* escape = &lista.back();
    // Cancel if the list has it, else the last button: No for YesNo, Ignore for AbortRetryIgnore.
    // Without an escape button Qt would ignore Esc.
    for (const Btn& b : lista)
        if (b.r == Resposta::Cancel) escape = &b;
    box.setEscapeButton(box.button(escape->qt));
    TextoLongoRola(&box);
    // Sized before it is centred, so that the position suits the final size.
    box.adjustSize();
    CentraNaJanela(&box, dona);
    // The box takes the keyboard as it opens, whichever window had it, so that Enter and Esc
    // answer it at once.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
        if (QPushButton* b = box.defaultButton()) b->setFocus(Qt::ActiveWindowFocusReason);
    });
    box.exec();
    // With no button clicked, standardButton gives NoButton, which matches no entry and leads to
    // the fallback below.
    const auto escolhido = box.standardButton(box.clickedButton());
    for (const Btn& b : lista)
        if (b.qt == escolhido) return b.r;
    // Closed with Esc or the close box: Cancel when there is one, else the last button.
    for (const Btn& b : lista)
        if (b.r == Resposta::Cancel) return b.r;
    return lista.back().r;
}

// An empty optional means the user cancelled; confirming an empty field gives an empty text, so
// the two can be told apart.
std::optional<QString> PrompterQt::entrada(const QString& texto, const QString& titulo, const QString& padrao,
                                           bool mascarado) {
    QWidget* dona = JanelaDona();
    QInputDialog d(dona);
    d.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    d.setLabelText(TextoDaCaixa(texto));
    d.setTextValue(padrao);
    d.setTextEchoMode(mascarado ? QLineEdit::Password : QLineEdit::Normal);
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Cancelar"));
    TextoLongoRola(&d);
    d.adjustSize();
    CentraNaJanela(&d, dona);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.textValue();
}

// Cancelling gives a null QString, for which isEmpty() is true.
QString PrompterQt::abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) {
    return QFileDialog::getOpenFileName(JanelaDona(), titulo, pasta, filtro);
}

QString PrompterQt::salvarArquivo(const QString& titulo, const QString& pasta, const QString& filtro) {
    return QFileDialog::getSaveFileName(JanelaDona(), titulo, pasta, filtro);
}

QString PrompterQt::escolherPasta(const QString& titulo, const QString& pasta) {
    QWidget* dona = JanelaDona();
    // Qt's own dialog, which the program can place: over the window that asked, as the
    // message boxes open (a desktop's dialog may open anywhere).
    QFileDialog d(dona, titulo, pasta);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.adjustSize();
    CentraNaJanela(&d, dona);
    // Cancelling gives an empty path, as in the two file dialogs above.
    if (d.exec() != QDialog::Accepted) return {};
    const QStringList escolhidas = d.selectedFiles();
    return escolhidas.isEmpty() ? QString() : escolhidas.first();
}

}  // namespace quelvar
