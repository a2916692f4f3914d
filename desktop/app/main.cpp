// Zizuzedav: the back office.
#include "abridor_qt.h"
#include "frm_cadastrados.h"
#include "instala_ficha.h"
#include "instala_operacoes.h"
#include "instala_relatorios.h"
#include "instala_resumo.h"
#include "instala_digitacao.h"
#include "instala_titulos.h"
#include "instala_transferencia.h"
#include "instala_feriados.h"
#include "frm_mod_op_clie.h"
#include "instala_baixa.h"
#include "instala_gerenciador_titulos.h"
#include "instala_prorrogacao_estorno.h"
#include "instala_risco_titulos.h"
#include "instala_protesto.h"
#include "instala_titulos_operacao.h"
#include "navegacao.h"
#include "seletores_ui.h"
#include "principal.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zizuzedav"));
    QApplication::setQuitOnLastWindowClosed(false);
    quelvar::PrompterQt prompter;
    quelvar::instalarPrompter(&prompter);
    static quelvar::AbridorQt abridor;
    quelvar::instalarAbridorRelatorios(&abridor);
    quelvar::InstalaNavegacao();
    quelvar::InstalaSeletores();
    quelvar::InstalaSeletorClientes();
    quelvar::InstalaFichaCliente();
    quelvar::InstalaOperacoes();
    quelvar::InstalaResumoOperacao();
    quelvar::InstalaDigitacao();
    quelvar::InstalaTitulos();
    quelvar::InstalaMudancaCliente();
    quelvar::InstalaTitulosOperacao();
    quelvar::InstalaBaixa();
    quelvar::InstalaGerenciadorTitulos();
    quelvar::InstalaProrrogacaoEstorno();
    quelvar::InstalaRiscoTitulos();
    quelvar::InstalaProtesto();
    quelvar::InstalaTransferencia();
    quelvar::InstalaFeriados();
    quelvar::InstalaRelatorios();
    // The items come after the program's name, as the system's command line has them.
    quelvar::Main(app.arguments().mid(1).join(QLatin1Char(' ')));
    return app.exec();
}
