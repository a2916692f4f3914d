#include "principal.h"

#include "atualiza_ui.h"
#include "atualizacoes.h"
#include "banco.h"
#include "configuracoes.h"
#include "estado.h"
#include "frmAguarde.h"
#include "frmHeader.h"
#include "frmProgressoAtualizacao.h"
#include "frm_config_empresa.h"
#include "inicio.h"
#include "janelas.h"
#include "log_geral.h"
#include "programa.h"
#include "registro.h"

#include <exception>

namespace quelvar {
namespace {
void trace(const QString& rotulo) { GravaDebug(QStringLiteral("Sub Main() ") + rotulo); }
}  // namespace

void Main(const QString& linhaComando) {
    LeModoDebug();
    try {
        EstabeleceConexao(linhaComando);
        {
            // The open may wait for the server up to the connection's time limit.
            frmAguarde aguarde;
            AbreConexaoInicial(AvisoConectando(aguarde));
        }
        trace(QStringLiteral("Carregando Configurações da empresa"));
        instalarJanelasConfiguracoes();
        CarregaEmpresa();
        trace(QStringLiteral("CarregaEmpresa"));
        CarregaImpostos();
        trace(QStringLiteral("CarregaImpostos"));
        // A long step shows how far it is in a window of its own.
        static ProgressoAtualizacaoQt progresso;
        instalarProgressoAtualizacao(&progresso);
        ExecutaAtualizacoes();
        // Enabling the clock timer is what first loads the header bar.
        aoLigarTimerRelogio() = [] { Janelas::obter<frmHeader>().tmrDataHora->start(); };
        AtualizaAutomatic();
        trace(QStringLiteral("AtualizaAutomatic"));
        frmHeader& header = Janelas::obter<frmHeader>();
        GravaLogGeral(QStringLiteral("Quelvar Inicializado no modulo Main OK"));
        header.setWindowTitle(QStringLiteral("Quelvar ") + header.lblTit->text());
        header.lblTit->setText(QStringLiteral("V.") + QString::number(kVersaoRevisao));
        trace(QStringLiteral("frmHeader.Caption"));
        trace(Recebiveis ? QStringLiteral("Recebiveis = True") : QStringLiteral("Zizuzedav"));
        header.LigaTimer();
        trace(QStringLiteral("frmHeader.Show"));
        header.show();
    } catch (const db::Erro& e) {
        FalhaConexaoInicio(e, strConn);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        // No window may stay without the program able to go on.
        trace(QStringLiteral("ERRO ") + QString::fromUtf8(e.what()));
        EncerraPrograma(1);
    }
}

}  // namespace quelvar
