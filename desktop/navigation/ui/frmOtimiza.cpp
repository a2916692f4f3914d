/*
 * Runs the table maintenance pass and shows which table is being worked on. StartOtim does the
 * whole job in one blocking call, from the warning to the result message, and unloads the window
 * at the end, so a caller must not use the window after it.
 */
#include "frmOtimiza.h"

#include "banco.h"
#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"
#include "manutencao.h"
#include "prompter.h"

#include <QApplication>
#include <QScreen>

namespace quelvar {

frmOtimiza::frmOtimiza()
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Otimizando Banco de Dados"));
    setFixedSize(Twips(4545), Twips(510));
    lbstatus = new QLabel(this);
    lbstatus->setObjectName(QStringLiteral("lbstatus"));
    lbstatus->setGeometry(Twips(120), Twips(120), Twips(4335), Twips(255));
    // Without this the label would not paint its background, and the white set in the palette
    // would not show.
    lbstatus->setAutoFillBackground(true);
    QPalette p = lbstatus->palette();
    p.setColor(QPalette::Window, Qt::white);
    lbstatus->setPalette(p);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void frmOtimiza::StartOtim() {
    const auto fecha = [this] {
        hide();
        // Deletes this window: nothing may touch it afterwards.
        Janelas::descarregar<frmOtimiza>();
    };
    try {
        // Comes before the warning, so a connection error ends the run without asking the user to
        // close anything.
        db::conexao(strConn);
        MsgBox(QStringLiteral("Para realizar este procedimento feche o Quelvar em todas as máquinas"),
               Icone::Exclamacao, QStringLiteral("Atenção"));
        const QList<ProblemaTabela> problemas = OtimizaTabelas(strConn, [this](const QString& tabela) {
            QApplication::processEvents();
            lbstatus->setText(QStringLiteral("Otimizando ") + tabela);
            // Draws the name at once; the pass holds this thread, so a normal update would wait
            // for the next processEvents.
            lbstatus->repaint();
        });
        MsgBox(TextoResultadoManutencao(problemas), Icone::Exclamacao,
               problemas.isEmpty() ? QStringLiteral("Parabéns!") : QStringLiteral("Atenção"));
    } catch (...) {
        fecha();
        throw;
    }
    // Outside the try block, so an exception raised while closing does not close the window a
    // second time.
    fecha();
}

}  // namespace quelvar
