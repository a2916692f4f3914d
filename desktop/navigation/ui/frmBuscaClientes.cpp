/*
 * Sets up the shared search window for clients and runs it as a blocking call. The picked id
 * travels through the global IDR_CLIENTE_BUSCA, whose address is given to the base window, so it
 * outlives the window itself.
 */
#include "frmBuscaClientes.h"

#include "estado.h"
#include "janelas.h"

namespace quelvar {

namespace {

DesenhoBusca desenho() {
    DesenhoBusca d;
    d.legenda = QStringLiteral("Busca de Clientes");
    d.rotuloNome = QStringLiteral("Razão Social");
    d.rotuloDocumento = QStringLiteral("CNPJ:");
    d.cabecalhoDocumento = QStringLiteral("CNPJ");
    d.chaveNome = QStringLiteral("Nome do Cliente");
    d.focoNaGrade = true;
    d.nomeAoAtivar = true;
    d.mensagemPoucasLinhas = QStringLiteral("Informe o Cliente corretamente\nCliente Inexistente");
    d.resultado = &IDR_CLIENTE_BUSCA;
    return d;
}

}  // namespace

frmBuscaClientes::frmBuscaClientes() : JanelaBusca(desenho(), TabelaBuscaClientes()) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(544, 320);
}

// The texts must be in the boxes before exec, which blocks until the window closes. After
// descarregar the reference f must not be used; the result is read from the global.
qint64 BuscaCliente(const QString& nome, const QString& documento) {
    frmBuscaClientes& f = Janelas::obter<frmBuscaClientes>();
    f.txNome->setText(nome);
    f.txCpf_cnpj->setText(documento);
    f.exec();
    Janelas::descarregar<frmBuscaClientes>();
    return IDR_CLIENTE_BUSCA;
}

}  // namespace quelvar
