/*
 * Holds the worksheet or operation summary as named texts, boxes and a grid of title rows, and
 * signals changes to whoever is bound to them. Setters compare before they store, so writing the
 * same value again raises no signal. Field reads accept unknown names, while field writes create
 * them. retrato copies the state and restaurar puts it back, signalling the differences.
 * MostraValor and FormaMoeda produce the money texts, and definirTexto applies the latter to the
 * fields listed in formaMoeda_.
 */
#include "planilha_modelo.h"

#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "numeros.h"
#include "relogio.h"

namespace quelvar {

const std::array<ColunaGrade, coluna::total>& colunasVg1() {
    static const std::array<ColunaGrade, coluna::total> c = {{
        {QStringLiteral("nº"), 30},
        {QStringLiteral("Venc"), 70},
        {QStringLiteral("Valor"), 80},
        {QStringLiteral("Prazo"), 40},
        {QStringLiteral("Liq"), 0},
        {QStringLiteral("CPF / CNPJ"), 150},
        {QStringLiteral("Docto"), 60},
        {QStringLiteral("Esp"), 30},
        {QStringLiteral("Emissão"), 70},
    }};
    return c;
}

QString GradeTitulos::celula(int linha, int col) const {
    // Callers count rows and columns from 1 and the storage from 0. Row 0, which means no
    // selection, therefore falls outside and gives an empty text.
    if (linha < 1 || linha > linhas() || col < 1 || col > coluna::total) return {};
    return linhas_[linha - 1][col - 1];
}

void GradeTitulos::definirCelula(int linha, int col, const QString& texto) {
    if (linha < 1 || linha > linhas() || col < 1 || col > coluna::total) return;
    QString& c = linhas_[linha - 1][col - 1];
    // Stopping here on an equal text keeps a bound control that writes back what it was just given
    // from starting a signal loop.
    if (c == texto) return;
    c = texto;
    emit celulaAlterada(linha, col);
}

int GradeTitulos::adicionarLinha() {
    linhas_.emplaceBack();
    emit linhasAlteradas();
    return linhas();
}

void GradeTitulos::removerLinha(int linha) {
    if (linha < 1 || linha > linhas()) return;
    linhas_.removeAt(linha - 1);
    // The selection keeps its number unless that row is gone: with row 3 of 3 selected, removing
    // any row selects row 2. Removing the only row gives 0, no selection.
    if (linhaSelecionada > linhas()) linhaSelecionada = linhas();
    emit linhasAlteradas();
}

void GradeTitulos::limpar() {
    linhas_.clear();
    linhaSelecionada = 0;
    colunaSelecionada = 0;
    emit linhasAlteradas();
}

void GradeTitulos::substituirLinhas(const QList<Linha>& linhas) {
    // With a different row count the rows are swapped whole under one linhasAlteradas. With the
    // same count, definirCelula signals just the cells whose text differs. The parameter hides the
    // method linhas(), hence this->linhas().
    if (linhas.size() != linhas_.size()) {
        linhas_ = linhas;
        if (linhaSelecionada > this->linhas()) linhaSelecionada = this->linhas();
        emit linhasAlteradas();
        return;
    }
    for (int i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < coluna::total; ++c) definirCelula(i + 1, c + 1, linhas[i][c]);
}

namespace {

const QStringList& camposPlanilhamento() {
    using namespace campo;
    static const QStringList c = {
        txVencto, txvalor, txCNPJ, txData_2, txFator, txF_float, txaf, txferiados, txadval_px,
        txdesp_doc, txdesp_check, txdesp_transp, txdesp_outras, txSubtot_serv, txSubtot_reemb, tx_rec,
        txcustodia, tx_retido, txobserva, txtotal_faturado, txBruto, txPrazo, txpmc, txfm, txPor,
        txEfet, txAdv, txDes, txDespesas, txPis, txCofins, txCsll, txIrpf, txIss, txCpmf,
        txsubtot_iof, txsubtot_impostos, tx_liquido, Label13,
    };
    return c;
}

const QStringList& camposResumo() {
    using namespace campo;
    static const QStringList c = {
        lboperacao_id, txData_2, txFator, txF_float, txaf, txferiados, txadval_px, txdesp_doc,
        txdesp_check, txdesp_transp, txdesp_outras, txSubtot_serv, txSubtot_reemb, tx_rec, txCustodia,
        tx_retido, txtotal_faturado, txbruto, txPrazo, txpmc, txfm, txEfet, txAdv, txDes, txDespesas,
        txPis, txCofins, txCsll, txIrpf, txIss, txCpmf, txsubtot_iof, txsubtot_impostos, tx_liquido,
    };
    return c;
}

}  // namespace

PlanilhaModelo::PlanilhaModelo(Janela janela, QObject* parent) : QObject(parent), janela_(janela) {
    // The list decides which fields exist from the start, and so which names nomesCampos gives
    // before anything is written.
    const QStringList& nomes = janela == Janela::Planilhamento ? camposPlanilhamento() : camposResumo();
    for (const QString& n : nomes) campos_.insert(n, Campo{});
    for (const QString& c : {campo::ck_fds, campo::ck_modoCNPJ, campo::cktemp_adic, campo::ckadval_prorata,
                             campo::ckfloat_prorata, campo::ckdias_comp})
        caixas_.insert(c, false);
    // Locked fields that nothing fills: they count as their initial 0.
    campos_[campo::txCsll].texto = QStringLiteral("0");
    // Stored directly and not through definirTexto, so the text stays "0" and does not take the
    // money form.
    campos_[campo::txIrpf].texto = QStringLiteral("0");
    if (janela == Janela::Planilhamento) {
        campos_[campo::txferiados].texto = QStringLiteral("0");
        formaMoeda_ = {campo::tx_retido, campo::txAdv,    campo::txBruto, campo::txCofins, campo::txCpmf,
                       campo::txCsll,    campo::txDespesas, campo::txIrpf, campo::txIss,    campo::txsubtot_iof};
    } else {
        // Present for its enabled state, not for a text: titulosArmazenados names it in
        // exigeHabilitado. It starts enabled, like any new Campo.
        campos_.insert(campo::bt_fechar, Campo{});
    }
}

QString PlanilhaModelo::texto(const QString& nome) const {
    const auto it = campos_.constFind(nome);
    return it == campos_.cend() ? QString() : it->texto;
}

void PlanilhaModelo::definirTexto(const QString& nome, const QString& texto) {
    Campo& c = campos_[nome];
    // The money form is made before the comparison, so typing 1234,5 over "R$ 1.234,50" counts as
    // no change and sends no signal.
    const QString novo = formaMoeda_.contains(nome) ? FormaMoeda(texto) : texto;
    if (c.texto == novo) return;
    c.texto = novo;
    emit campoAlterado(nome);
}

bool PlanilhaModelo::vermelho(const QString& nome) const {
    const auto it = campos_.constFind(nome);
    return it != campos_.cend() && it->vermelho;
}

void PlanilhaModelo::definirVermelho(const QString& nome, bool vermelho) {
    Campo& c = campos_[nome];
    if (c.vermelho == vermelho) return;
    c.vermelho = vermelho;
    emit campoAlterado(nome);
}

bool PlanilhaModelo::habilitado(const QString& nome) const {
    const auto it = campos_.constFind(nome);
    // An unknown name counts as enabled, matching the default of a new Campo.
    return it == campos_.cend() || it->habilitado;
}

void PlanilhaModelo::habilitar(const QString& nome, bool habilitado) {
    Campo& c = campos_[nome];
    if (c.habilitado == habilitado) return;
    c.habilitado = habilitado;
    emit campoAlterado(nome);
}

bool PlanilhaModelo::marcado(const QString& caixa) const { return caixas_.value(caixa, false); }

void PlanilhaModelo::marcar(const QString& caixa, bool marcado) {
    bool& c = caixas_[caixa];
    if (c == marcado) return;
    c = marcado;
    emit caixaAlterada(caixa);
}

QStringList PlanilhaModelo::nomesCampos() const {
    QStringList n = campos_.keys();
    // QHash gives its keys in no fixed order; sorting makes the list the same each time.
    n.sort();
    return n;
}

PlanilhaModelo::Retrato PlanilhaModelo::retrato() const {
    // The values follow the member order of Retrato, so a member added there needs its place here
    // and in restaurar. The running-pass flags and the pass count are left out: they describe the
    // model's activity, not its figures.
    return {campos_, caixas_, vg1_.todasLinhas(), vg1_.linhaSelecionada, vg1_.colunaSelecionada, TempoAdicional,
            falhou_};
}

void PlanilhaModelo::restaurar(const Retrato& r) {
    // Fields created since the snapshot are removed first. The iterator stays live across the
    // signal, so a slot reacting to it must not add fields to the model.
    for (auto it = campos_.begin(); it != campos_.end();) {
        if (r.campos.contains(it.key())) {
            ++it;
            continue;
        }
        const QString nome = it.key();
        it = campos_.erase(it);
        emit campoAlterado(nome);
    }
    for (auto it = r.campos.cbegin(); it != r.campos.cend(); ++it) {
        Campo& c = campos_[it.key()];
        if (c == it.value()) continue;
        // The whole Campo is copied, colour and enabled state included, and the text goes back
        // exactly as taken, without passing through FormaMoeda again.
        c = it.value();
        emit campoAlterado(it.key());
    }
    for (auto it = r.caixas.cbegin(); it != r.caixas.cend(); ++it) marcar(it.key(), it.value());
    vg1_.substituirLinhas(r.linhas);
    // Set after the rows, because substituirLinhas may lower the selected row to fit the new
    // count.
    vg1_.linhaSelecionada = r.linhaSelecionada;
    vg1_.colunaSelecionada = r.colunaSelecionada;
    // These last values change without a signal, so slots called during the steps above still see
    // the old ones.
    TempoAdicional = r.tempoAdicional;
    falhou_ = r.falhou;
}

bool PlanilhaModelo::formaMoedaAoMudar(const QString& nome) const { return formaMoeda_.contains(nome); }

void PlanilhaModelo::preencherPadroes() {
    definirTexto(campo::txFator, TextoNumero(ConfigEmpresa.fator));
    definirTexto(campo::txF_float, TextoNumero(ConfigEmpresa.float_padrao));
    definirTexto(campo::txData_2, textoData(relogio().hoje()));
    definirTexto(campo::txadval_px, TextoNumero(ConfigEmpresa.adv));
    definirTexto(campo::txaf, TextoNumero(ConfigEmpresa.tempo_adic));
    definirTexto(campo::txferiados, QStringLiteral("0"));
    // This overwrites the box, so CarregaConfigs has to run after this method for the saved state
    // to win.
    marcar(campo::cktemp_adic, true);
    // Kept equal to the text just put in txaf, so the days are right even before a pass reads that
    // field.
    TempoAdicional = ConfigEmpresa.tempo_adic;
    // Fields are only disabled here; when Recebiveis is false they keep whatever enabled state
    // they had.
    if (Recebiveis) {
        for (const QString& c : {campo::txData_2, campo::txPis, campo::txCofins, campo::txIss, campo::txCsll,
                                 campo::txIrpf, campo::txsubtot_iof, campo::txCpmf})
            habilitar(c, false);
    }
}

QString MostraValor(double valor) {
    const QString numero = FormatarNumero(valor, 2, true);
    // The sign goes before the currency symbol, as the Brazilian settings show it.
    if (numero.startsWith(u'-')) return QStringLiteral("-R$ ") + numero.mid(1);
    return QStringLiteral("R$ ") + numero;
}

QString FormaMoeda(const QString& texto) {
    // Rounding once from the text matters: 1,00496 gives 1,00, whereas rounding to four decimals
    // and then to two would give 1,01.
    if (auto moeda = MoedaDoTexto(texto)) return *std::move(moeda);
    // Reached when MoedaDoTexto gives no result; a text that still cannot be read as a number
    // counts as 0.
    return MostraValor(LerNumero(Formata4Casas(texto)).value_or(0));
}

}  // namespace quelvar
