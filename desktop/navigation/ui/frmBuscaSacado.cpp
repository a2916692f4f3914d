/*
 * Sets up the shared search window for drawees and runs it as a blocking call that returns the id
 * as text. The base window gets the address of IDR_SACADO_BUSCA, so the id can still be read once
 * the window is unloaded.
 */
#include "frmBuscaSacado.h"

#include "estado.h"
#include "janelas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace quelvar {

namespace {

DesenhoBusca desenho() {
    DesenhoBusca d;
    d.legenda = QStringLiteral("Busca de Sacado");
    d.rotuloNome = QStringLiteral("Nome");
    d.rotuloDocumento = QStringLiteral("CPF  CNPJ");
    d.cabecalhoDocumento = QStringLiteral("CNPJ - CPF");
    d.chaveNome = QStringLiteral("Nome do Sacado");
    d.focoNaGrade = true;
    d.nomeAoAtivar = true;
    d.mensagemPoucasLinhas = QStringLiteral("Informe os dados corretamente\nSacado Inexistente");
    d.resultado = &IDR_SACADO_BUSCA;
    return d;
}

}  // namespace

frmBuscaSacado::frmBuscaSacado() : JanelaBusca(desenho(), TabelaBuscaSacados()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    resize(544, 320);
}

void frmBuscaSacado::showEvent(QShowEvent* ev) {
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; skipping it keeps the place the user moved the window to.
    if (!ev->spontaneous()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    }
    JanelaBusca::showEvent(ev);
}

QString BuscaSacado(const QString& nome, const QString& documento) {
    frmBuscaSacado& f = Janelas::obter<frmBuscaSacado>();
    f.txNome->setText(nome);
    f.txCpf_cnpj->setText(documento);
    f.exec();
    // The reference f must not be used after this; the id is taken from the global.
    Janelas::descarregar<frmBuscaSacado>();
    return QString::number(IDR_SACADO_BUSCA);
}

}  // namespace quelvar
