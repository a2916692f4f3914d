#pragma once
// The worksheet's drawee risk panel (tab "Risco", CarregaRiscoSacado): the drawee's
// record, twenty risk figures over every title of that drawee in digitacao (all clients
// together), four index bars and the bad-cheque registry answer, as a plain struct the
// window shows. Reads only.
#include "consulta_ccf.h"
#include "figuras_risco.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace quelvar {

struct RiscoSacado {
    QString txcnpj_cpf;
    bool encontrado = false;
    // The current drawee id (sacados_id), handed to the drill-down; 0 when not found.
    qint64 sacadoId = 0;
    // A drawee not in sacados leaves the details empty, the grid without rows and the
    // bars cleared: nothing of an earlier drawee stays on the panel.
    DetalheSacado detalhe;
    QList<LinhaRisco> vgRisco1;
    BarraRisco vpb_dup, vpb_che, vpb_venc, vpb_liq;
    ResultadoCCF ccf;  // vgCCF1 and tx_result
};

class PainelRiscoSacado {
public:
    PainelRiscoSacado();

    // Run where the load lets pending window events run (after the first rows, before
    // the registry query); the window passes its event processing. Empty: nothing.
    std::function<void()> processarEventos;
    // The registry query of every load; CCFlookup with the settings' address by default.
    std::function<ResultadoCCF(const QString&)> consultaCCF;

    // Loads the panel for a document in bare digits (11 or 14), on strConn and with the
    // workstation's date of relogio(). nullopt when another load of this panel is still
    // running (an event handled inside it asked again): that request is ignored.
    // Throws db::Erro when a query fails.
    std::optional<RiscoSacado> CarregaRiscoSacado(const QString& cpfcnpj);
    // The load for a sacados_id; nullopt for an id of 0, one not in sacados, or while
    // a load runs.
    std::optional<RiscoSacado> CarregaCNPJCliente(double sac_id);

    qint64 sacadoAtual() const { return sacadoAtual_; }
    bool carregando() const { return carregando_; }

private:
    RiscoSacado carregar(const QString& cpfcnpj);

    bool carregando_ = false;
    qint64 sacadoAtual_ = 0;
};

}  // namespace quelvar
