#include "perguntas.h"

#include "comportamento_janelas.h"

#include "estado.h"
#include "frmMoraBox.h"
#include "janelas.h"

#include <QApplication>

namespace quelvar {
namespace {

// Shows a fresh box modally, centred on the window that asks. Each question unloads the box
// afterwards, so the next one starts from its design state.
void mostraPergunta(const QString& titulo, const QString& pergunta, bool comSim) {
    frmMoraBox& f = Janelas::obter<frmMoraBox>();
    QWidget* dono = JanelaDona();
    if (dono && dono != &f) f.setParent(dono, f.windowFlags());
    f.Command1->setVisible(comSim);
    f.setWindowTitle(titulo);
    f.lbAviso->setText(TextoDaCaixa(pergunta));
    f.adjustSize();
    CentraNaJanela(&f, dono);
    f.exec();
}

}  // namespace

QString PerguntaMora(const QString& pergunta) {
    RespostaMora.clear();
    mostraPergunta(QStringLiteral("Mora"), pergunta, true);
    const QString resposta = RespostaMora;
    Janelas::descarregar<frmMoraBox>();
    return resposta;
}

QString PerguntaProrrogacao(const QString& pergunta) {
    RespostaProrrogacao.clear();
    mostraPergunta(QStringLiteral("Prorrogação"), pergunta, false);
    const QString resposta = RespostaProrrogacao;
    Janelas::descarregar<frmMoraBox>();
    return resposta;
}

}  // namespace quelvar
