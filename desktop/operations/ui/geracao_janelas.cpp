/*
 * Connects the F12 key of the worksheet to windows: it fills the hooks that GeraOperacao asks
 * through, runs the generation and acts on its result. The worksheet is hidden first, the summary
 * is then loaded and shown, and the worksheet is closed last.
 */
#include "geracao_janelas.h"

#include "alvos.h"
#include "cliente_atual.h"
#include "frmLivres.h"
#include "frm_cadastrados.h"
#include "frm_print_planilha.h"
#include "frm_resop.h"
#include "frm_tit_planilhamento.h"
#include "instala_ficha.h"
#include "janelas.h"
#include "navegacao.h"

#include <QWidget>

namespace quelvar {

namespace {
const QString kImpressao = QStringLiteral("frm_print_planilha");
}

GanchosGeracao GanchosDasJanelas(std::function<void()> calcula) {
    GanchosGeracao g;
    g.calcula = std::move(calcula);
    g.escolheNumeroLivre = &EscolheNumeroLivre;
    g.escolheCliente = [] { SelecionaClienteModal(); };
    g.abreCliente = [](qint64 id) { CarregaFichaCliente(id); };
    // Tested on each F12, when the hooks are built; if the window is not registered, imprime stays
    // empty.
    if (RegistroAlvos::ehJanela(kImpressao))
        g.imprime = [] {
            // Looked up when the hook runs, and skipped if the target is no QWidget.
            if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kImpressao))) MostraModal(w);
        };
    return g;
}

void AposGerarOperacao(qint64 operacaoId) {
    frm_resop& resumo = Janelas::obter<frm_resop>();
    resumo.CarregaPlanilha(operacaoId);
    FechaCliente();
    MostraJanelaMenu(&resumo, false);
}

ResultadoGeracao TeclaF12(QWidget* planilha, PlanilhaModelo& modelo, Qt::KeyboardModifiers modificadores,
                          std::function<void()> calcula) {
    const bool livre = modificadores & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // calcula is moved into the hooks here and must not be used afterwards.
    GanchosGeracao ganchos = GanchosDasJanelas(std::move(calcula));
    // The chooser gets the worksheet's show-or-hide choice each time it opens.
    if (auto* p = qobject_cast<frm_tit_planilhamento*>(planilha); p && ganchos.imprime)
        ganchos.imprime = [p] { MostraEscolhaPlanilha(p->rotuloImpressao()); };
    const ResultadoGeracao r = GeraOperacao(modelo, livre, ganchos);
    if (r.situacao == SituacaoGeracao::Gerada) {
        planilha->hide();
        AposGerarOperacao(r.operacaoId);
    }
    // Separate from the test above, because some results close the worksheet without having
    // generated an operation.
    if (r.fechaPlanilha()) planilha->close();
    return r;
}

}  // namespace quelvar
