/*
 * Loads the panel's figures into a plain struct, either by document or by an id that is first
 * turned into a document. Since pending events run in the middle of a load, carregando_ turns away
 * a second load started from one of them.
 */
#include "risco_sacado.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "relogio.h"

#include <cmath>

namespace quelvar {

namespace {

// Clears the flag however the load ends.
class Guarda {
public:
    explicit Guarda(bool& f) : f_(f) { f_ = true; }
    ~Guarda() { f_ = false; }
    Guarda(const Guarda&) = delete;
    Guarda& operator=(const Guarda&) = delete;

private:
    bool& f_;
};

}  // namespace

PainelRiscoSacado::PainelRiscoSacado() : consultaCCF([](const QString& d) { return CCFlookup(d); }) {}

std::optional<RiscoSacado> PainelRiscoSacado::CarregaRiscoSacado(const QString& cpfcnpj) {
    // Tested before the guard exists: a nested guard would clear the flag while the outer load is
    // still running.
    if (carregando_) return std::nullopt;
    Guarda guarda(carregando_);
    RiscoSacado r = carregar(cpfcnpj);
    // Reached when the load succeeded; after an exception the earlier drawee stays current.
    sacadoAtual_ = r.sacadoId;
    return r;
}

std::optional<RiscoSacado> PainelRiscoSacado::CarregaCNPJCliente(double sac_id) {
    // Written as a negation so that NaN is refused too.
    if (carregando_ || !(sac_id > 0)) return std::nullopt;
    const qint64 id = static_cast<qint64>(std::llround(sac_id));
    const QVariant cnpj =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cnpj_cpf FROM sacados WHERE sacados_id = ?"), {id});
    if (!cnpj.isValid()) return std::nullopt;
    std::optional<RiscoSacado> r = CarregaRiscoSacado(CPFCNPJDoCodigo(cnpj.toString()));
    if (r) {
        // The id asked for replaces the one found through the document.
        r->sacadoId = id;
        sacadoAtual_ = id;
    }
    return r;
}

RiscoSacado PainelRiscoSacado::carregar(const QString& cpfcnpj) {
    auto eventos = [this] {
        if (processarEventos) processarEventos();
    };
    FigurasSacado f;
    LeFigurasSacado(cpfcnpj, relogio().hoje(), OpcoesFigurasSacado{.liquidezZeroSemLiquidados = true}, eventos, f);

    RiscoSacado r;
    r.txcnpj_cpf = f.txcnpj_cpf;
    if (f.encontrado) {
        r.encontrado = true;
        r.sacadoId = f.sacadoId;
        r.detalhe = f.detalhe;
        r.vgRisco1 = f.linhas;
        r.vpb_dup = f.vpb_dup;
        r.vpb_che = f.vpb_che;
        r.vpb_venc = f.vpb_venc;
        r.vpb_liq = f.vpb_liq;
        eventos();
    }
    r.ccf = consultaCCF ? consultaCCF(r.txcnpj_cpf) : ResultadoCCF{};
    return r;
}

}  // namespace quelvar
