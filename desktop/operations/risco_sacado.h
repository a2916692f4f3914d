#pragma once
// The worksheet's drawee risk panel (tab "Risco", CarregaRiscoSacado): the drawee's
// record, twenty risk figures over every title of that drawee in digitacao (all clients
// together), four index bars and the bad-cheque registry answer, as a plain struct the
// window shows. Reads only.
#include "consulta_ccf.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace quelvar {

struct CorRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const CorRgb&) const = default;
};

namespace cor_risco {
inline constexpr CorRgb cinzaClaro{224, 224, 224};
inline constexpr CorRgb verde{0, 192, 0};
inline constexpr CorRgb vermelho{255, 0, 0};
inline constexpr CorRgb laranja{255, 128, 0};
}  // namespace cor_risco

// Rows of vgRisco1, numbered from 1 as the panel names them.
namespace linha_risco {
inline constexpr int chequesLiquidados = 1, duplicatasLiquidadas = 2, outrosLiquidados = 3;
inline constexpr int chequesAVencer = 4, duplicatasAVencer = 5, outrosAVencer = 6, totalAVencer = 7;
inline constexpr int chequesVencidos = 8, duplicatasVencidas = 9, outrosVencidos = 10, totalVencidos = 11;
inline constexpr int totalRisco = 12, emCompensacao = 13, protestados = 14, recomprados = 15;
inline constexpr int prorrogados = 16, pagosEmAtraso = 17, multasPagas = 18;
inline constexpr int primeiraOperacao = 19, ultimaOperacao = 20;
inline constexpr int quantidade = 20;
}  // namespace linha_risco

// Columns of vgRisco1: keys "1" "Posição", "2" "Valor", "3" "Qtd".
struct LinhaRisco {
    QString posicao;
    QString valor;
    QString qtd;
    // nullopt: the grid's default colour. A colour covers the row's three cells.
    std::optional<CorRgb> fundo;
    std::optional<CorRgb> texto;
    bool operator==(const LinhaRisco&) const = default;
};

struct BarraRisco {
    double indice = 0;  // the percentage x
    int valor = 0;      // x rounded down
    QString texto;      // x with two decimals and "%"; empty on a cleared bar
    // Where the bar is drawn: valor held within 0..100 (the text shows the figure).
    int posicao() const { return qBound(0, valor, 100); }
    bool operator==(const BarraRisco&) const = default;
};

// The detail boxes, named after their controls.
struct DetalheSacado {
    QString txsacado, txEndereco, txCep, txCidade, txBairro, txUf, txFone, txFax, txContato, txContatoFone,
        txObservacoes;
    bool operator==(const DetalheSacado&) const = default;
};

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

// The titles a double-click on row `linha` lists in the drill-down (loader `tits` with
// Cliente_id 0, the current drawee and today); nullopt for rows that list nothing.
struct DetalheLinhaRisco {
    qint16 esp;  // 0 every kind, 3 kinds above 2
    bool liquidado, avencer, vencido;
    bool operator==(const DetalheLinhaRisco&) const = default;
};
std::optional<DetalheLinhaRisco> detalheDaLinhaRisco(int linha);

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
