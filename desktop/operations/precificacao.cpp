/*
 * Prices a worksheet by walking its titles and rewriting the result fields of a PlanilhaModelo,
 * with database reads behind FonteDadosPlanilha. Precificacao::CalculaPlanilha keeps passes from
 * nesting and repeats them on request; passe builds a fresh Passe, whose rodar runs the steps in a
 * fixed order. The model's texts are the shared state: one step writes txtotal_faturado or
 * tx_liquido and later ones read it back, so moving a step can change the amounts. Terms are kept
 * apart, by grid row, in vectors of the Passe. A failed calculation is thrown and rodar turns it
 * into the failure display.
 */
#include "precificacao.h"

#include "arquivo_linhas.h"
#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "numeros.h"
#include "planilha_modelo.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace quelvar {

// ---- database side ----

QString FonteDadosBanco::str() const { return conexao_.isEmpty() ? strConn : conexao_; }

void FonteDadosBanco::conectar() { db::conexao(str()); }

std::optional<double> FonteDadosBanco::somaAcertos(qint64 cliId) {
    QSqlQuery q = db::executar(str(),
                               QStringLiteral("SELECT SQL_NO_CACHE SUM(valor) As ValorTotal From acertos WHERE cli_id = ?"),
                               {QVariant(cliId)});
    // SUM without GROUP BY gives one row even when the client has no adjustments, and its value is
    // then NULL, so the null test is what yields nullopt.
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    return q.value(0).toDouble();
}

Feriados FonteDadosBanco::feriados(const QDate& de, const QDate& ate) { return Feriados::carregar(str(), de, ate); }

QList<TituloArmazenado> FonteDadosBanco::titulosDaOperacao(qint64 operacaoId) {
    QSqlQuery q = db::executar(str(),
                               QStringLiteral("SELECT SQL_NO_CACHE vencimento, Valor FROM digitacao WHERE operacao_id = ?"),
                               {QVariant(operacaoId)});
    QList<TituloArmazenado> r;
    while (q.next()) {
        TituloArmazenado t;
        // A NULL column keeps the member's empty state and the row is still returned.
        if (!q.value(0).isNull()) t.vencimento = q.value(0).toDate();
        // The driver may give the decimal as text with a point: read it as C does.
        if (!q.value(1).isNull()) t.valor = q.value(1).toDouble();
        r.append(t);
    }
    return r;
}

namespace {

// Answers each read once from the source and then from memory.
class FonteMemorizada : public FonteDadosPlanilha {
public:
    explicit FonteMemorizada(std::shared_ptr<FonteDadosPlanilha> fonte) : fonte_(std::move(fonte)) {}

    void conectar() override {
        // The flag is set only after the source has connected, so a connection that throws is
        // tried again by the next pass.
        if (conectado_) return;
        fonte_->conectar();
        conectado_ = true;
    }
    std::optional<double> somaAcertos(qint64 cliId) override {
        const auto it = acertos_.constFind(cliId);
        // A stored nullopt is an answer too: a client without adjustments is not asked about
        // twice.
        if (it != acertos_.cend()) return *it;
        const auto v = fonte_->somaAcertos(cliId);
        acertos_.insert(cliId, v);
        return v;
    }
    Feriados feriados(const QDate& de, const QDate& ate) override {
        // Only the latest range is remembered and both ends must match; a narrower range inside it
        // is read again.
        if (!feriadosLidos_ || de != feriadosDe_ || ate != feriadosAte_) {
            feriados_ = fonte_->feriados(de, ate);
            feriadosDe_ = de;
            feriadosAte_ = ate;
            feriadosLidos_ = true;
        }
        return feriados_;
    }
    QList<TituloArmazenado> titulosDaOperacao(qint64 operacaoId) override {
        const auto it = titulos_.constFind(operacaoId);
        if (it != titulos_.cend()) return *it;
        const auto l = fonte_->titulosDaOperacao(operacaoId);
        titulos_.insert(operacaoId, l);
        return l;
    }

private:
    std::shared_ptr<FonteDadosPlanilha> fonte_;
    bool conectado_ = false;
    QHash<qint64, std::optional<double>> acertos_;
    bool feriadosLidos_ = false;
    QDate feriadosDe_, feriadosAte_;
    Feriados feriados_;
    QHash<qint64, QList<TituloArmazenado>> titulos_;
};

// A run-time failure of the pass (the system's division by zero, overflow, invalid
// procedure call).
struct FalhaPasse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Floating-point division gives infinity or NaN instead of stopping, so both cases are turned into
// an exception before they can reach a field.
double dividir(double a, double b) {
    if (b == 0) throw FalhaPasse("divisão por zero");
    const double r = a / b;
    if (!std::isfinite(r)) throw FalhaPasse("estouro");
    return r;
}

double potencia(double base, double expoente) {
    // A negative base has no real power with a fractional exponent: -8 to the 0.5 would give NaN,
    // while -8 to the 2 is accepted.
    if (base < 0 && expoente != std::trunc(expoente)) throw FalhaPasse("potência inválida");
    if (base == 0 && expoente < 0) throw FalhaPasse("divisão por zero");
    const double r = std::pow(base, expoente);
    if (!std::isfinite(r)) throw FalhaPasse("estouro");
    return r;
}

double lerTexto(const QString& texto) {
    const auto v = LerNumero(texto);
    if (!v) throw ErroTipoIncompativel(texto);
    return *v;
}

// A 16-bit whole number, as the system's Integer variables hold it.
qint16 inteiro16(double valor) {
    // The coarse limit keeps the rounding within range; the exact 16-bit limits are tested
    // afterwards. 35000 passes here and fails below.
    if (!std::isfinite(valor) || std::fabs(valor) > 40000) throw FalhaPasse("estouro");
    const qint64 n = ArredondarPar(valor);
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        throw FalhaPasse("estouro");
    return static_cast<qint16>(n);
}

// A grid or field date: dd/mm/yyyy (day and month of one or two digits), or the typed
// forms of ten characters.
QDate dataDoTexto(const QString& texto) {
    const QStringList partes = texto.split(u'/');
    // "5/3/2024" is read as 5 March. Text of this shape is settled here: if its parts are not
    // digits the result is an invalid date, with no second try by lerDataDigitada.
    if (partes.size() == 3 && partes[0].size() >= 1 && partes[0].size() <= 2 && partes[1].size() >= 1 &&
        partes[1].size() <= 2 && partes[2].size() == 4) {
        bool okD = false, okM = false, okA = false;
        const int d = partes[0].toInt(&okD), m = partes[1].toInt(&okM), a = partes[2].toInt(&okA);
        // toInt also accepts a sign, so "+5" would pass as a day without this digit test.
        const auto soDigitos = [](const QString& s) {
            for (QChar c : s)
                if (c < u'0' || c > u'9') return false;
            return true;
        };
        if (okD && okM && okA && soDigitos(partes[0]) && soDigitos(partes[1]) && soDigitos(partes[2]) && a > 0)
            return QDate(a, m, d);
        return {};
    }
    return texto.size() == 10 ? lerDataDigitada(texto) : QDate();
}

bool vazio(const QString& texto) { return texto.trimmed().isEmpty(); }

// The state of one pass. It holds references to the model, options, source and yield callback, so
// they must outlive it, and it is built anew for each pass so that no term or total carries over.
class Passe {
public:
    Passe(PlanilhaModelo& m, const OpcoesPrecificacao& o, FonteDadosPlanilha& fonte, const std::function<void()>& ceder)
        : m_(m), o_(o), fonte_(fonte), ceder_(ceder) {}

    // Returns true when Checksum_plan asked for another pass.
    bool rodar(bool podeReprecificar) {
        bool reprecificar = false;
        try {
            preparar();
            lerTitulos();
            passarTitulos();
            if (totais_) {
                prazosMedios();
                custodiaEBruto();
                encargos();
            }
            // Needs the terms stored by passarTitulos, and runs even when the totals were skipped.
            if (o_.escrevePorTitulo) liquidoPorTitulo();
            // The total is a divisor in this step and in percentual, so both are skipped when it
            // is not above zero.
            if (ler(campo::txtotal_faturado) > 0) taxaEfetiva();
            acertosEForma();
            if (o_.calculaPercentual && ler(campo::txtotal_faturado) > 0) percentual();
            // Checksum_plan stands first in the condition so that it runs even when another pass
            // is not allowed.
            if (o_.salvaLinhas) reprecificar = Checksum_plan(m_) && podeReprecificar;
            if (o_.marcaLiquidoAcimaDoValor && ler(campo::txtotal_faturado) < ler(campo::tx_liquido))
                m_.definirVermelho(campo::tx_liquido, true);
        } catch (const std::exception&) {
            // Exceptions end here, so the caller learns of a failure only through falhou() and the
            // red net value.
            falhou_ = true;
            m_.definirTexto(campo::tx_liquido, MostraValor(0));
            m_.definirVermelho(campo::tx_liquido, true);
        }
        return reprecificar;
    }

    bool falhou() const { return falhou_; }

private:
    // ---- reading and showing ----
    double ler(const QString& c) const { return lerTexto(m_.texto(c)); }
    void valor(const QString& c, double v) { m_.definirTexto(c, MostraValor(v)); }
    void numero(const QString& c, double v) {
        if (!std::isfinite(v)) throw FalhaPasse("estouro");
        m_.definirTexto(c, TextoNumero(v));
    }
    // The test reads the shown text back, so -0.004, shown as zero to the cent, is not marked red.
    void vermelhoSeNegativo(const QString& c) { m_.definirVermelho(c, ler(c) < 0); }
    void ceder() {
        if (ceder_) ceder_();
    }

    // ---- steps before the titles ----
    void preparar() {
        using namespace campo;
        if (o_.normalizaAcertos) {
            // A text of one character counts as no amount: a lone "7" becomes zero, while "70" is
            // kept and rewritten in money form.
            if (m_.texto(txSubtot_reemb).size() < 2)
                valor(txSubtot_reemb, 0);
            else
                valor(txSubtot_reemb, ler(txSubtot_reemb));
        }
        fonte_.conectar();
        // An amount of 1 or more stays from pass to pass; below 1 it is the client's sum again.
        if (o_.preencheAcertosDoCliente && IDR_CLIENTE != 0 && ler(txSubtot_reemb) < 1)
            valor(txSubtot_reemb, fonte_.somaAcertos(IDR_CLIENTE).value_or(0));
        if (o_.tempoAdicionalFixo) {
            tempoAdicional_ = *o_.tempoAdicionalFixo;
        } else {
            // The leading zero lets an empty field read as 0 and leaves "15" as 15. The model's
            // TempoAdicional is updated only on this path, not when the options fix the time.
            m_.TempoAdicional = inteiro16(lerTexto(QStringLiteral("0") + m_.texto(txaf)));
            tempoAdicional_ = m_.TempoAdicional;
        }
        // Clears the red an earlier pass may have left; the end of this pass decides again.
        m_.definirVermelho(tx_liquido, false);
        // The cap is written into the field itself, so the later steps read it: 150 becomes 99 for
        // the discount and the net value per title.
        if (o_.limitaFator && ler(txFator) > 99) m_.definirTexto(txFator, QStringLiteral("99"));
        for (const QString& c : {txdesp_doc, txdesp_transp, txdesp_check, txdesp_outras, tx_rec})
            if (vazio(m_.texto(c))) valor(c, 0);
    }

    void lerTitulos() {
        if (o_.fonte == OpcoesPrecificacao::Fonte::TitulosDaOperacao) {
            // Stored titles go into a grid private to the pass, so the model's own grid keeps its
            // rows while g_ points to the copy.
            const qint64 id = ArredondarPar(ler(campo::lboperacao_id));
            const QList<TituloArmazenado> lista = fonte_.titulosDaOperacao(id);
            for (const TituloArmazenado& t : lista) {
                const int i = local_.adicionarLinha();
                local_.definirCelula(i, coluna::venc, textoData(t.vencimento));
                if (t.valor) local_.definirCelula(i, coluna::valor, TextoNumero(*t.valor));
            }
            g_ = &local_;
            // Stays false when the titles come from the model's grid; the totals then depend on
            // totaisPelaPrimeiraLinha.
            algumaLinhaLida_ = !lista.isEmpty();
            return;
        }
        g_ = &m_.vg1();
        if (!o_.arrumaGrade) return;
        GradeTitulos& g = *g_;
        if (g.linhas() == 0) g.adicionarLinha();
        // The index advances only when a row is kept, because a removal brings the next row to the
        // same place: with row 2 of 3 removed, the old row 3 is examined as row 2. The last
        // remaining row stays even without a date, and the count is read again because ceder may
        // run events that change the grid.
        for (int i = 1; i <= g.linhas();) {
            ceder();
            if (g.linhas() > 1 && i <= g.linhas() && !dataDoTexto(g.celula(i, coluna::venc)).isValid()) {
                g.removerLinha(i);
                continue;
            }
            ++i;
        }
        // Numbering comes after the removals, so it has no gaps.
        for (int i = 1; i <= g.linhas(); ++i) g.definirCelula(i, coluna::numero, QString::number(i));
    }

    // ---- titles and terms ----
    bool participa(int i) const {
        // The value is judged by the length of its text, not its amount; the minimum comes from
        // the options.
        return g_->celula(i, coluna::valor).size() >= o_.tamanhoMinimoValor &&
               dataDoTexto(g_->celula(i, coluna::venc)).isValid();
    }

    void guardar(int i, double prazo, qint16 dias) {
        // The vectors grow here when rows were added during a yield, after passarTitulos had sized
        // them.
        if (static_cast<int>(prazos_.size()) < i) {
            prazos_.resize(i, 0);
            dias_.resize(i, 0);
        }
        prazos_[i - 1] = prazo;
        dias_[i - 1] = dias;
    }
    // A row beyond the stored ones has term zero, so it adds nothing to the weighted sums.
    double prazoDe(int i) const { return i <= static_cast<int>(prazos_.size()) ? prazos_[i - 1] : 0; }
    double diasDe(int i) const { return i <= static_cast<int>(dias_.size()) ? dias_[i - 1] : 0; }

    // The business day on or after d, with the holidays loaded once for the whole pass.
    QDate diaUtil(const QDate& d, double flt) {
        // The range must also cover the days the business-day search may move past d, or a holiday
        // there would go unseen. A date outside it causes a new load.
        if (!feriadosCarregados_ || d < feriadosDe_ || d.addDays(kMaxMovimentosDiaUtil) > feriadosAte_) {
            // Every date of the pass: the due dates (a weekend one moves two days at most),
            // plus the float and the weekend steps, plus the business-day search.
            QDate menor = d, maior = d;
            for (int i = 1; i <= g_->linhas(); ++i) {
                const QDate v = dataDoTexto(g_->celula(i, coluna::venc));
                if (!v.isValid()) continue;
                if (v < menor) menor = v;
                if (v > maior) maior = v;
            }
            // A float of 2 gives 2 × 2 + 5 = 9 days on each side: due dates from 10 to 20 June
            // load from 1 June to 29 June plus the search days. The cap on the float keeps the
            // conversion to a whole number in range.
            const qint64 margem = static_cast<qint64>(std::min(std::fabs(flt), 100000.0)) * 2 + 5;
            feriadosDe_ = std::min(d, menor.addDays(-margem));
            feriadosAte_ = std::max(d, maior.addDays(margem)).addDays(kMaxMovimentosDiaUtil);
            feriados_ = fonte_.feriados(feriadosDe_, feriadosAte_);
            feriadosCarregados_ = true;
        }
        const QDate r = dataDoTexto(DiaUtil(textoData(d), feriados_));
        if (!r.isValid()) throw FalhaPasse("data inválida");
        return r;
    }

    void passarTitulos() {
        using namespace campo;
        GradeTitulos& g = *g_;
        // The sum builds up in this field, so it must start from zero or the previous pass's total
        // would be added.
        m_.definirTexto(txtotal_faturado, QStringLiteral("0"));
        prazos_.assign(g.linhas(), 0);
        dias_.assign(g.linhas(), 0);
        for (int i = 1; i <= g.linhas(); ++i) {
            ceder();
            // The yield may have removed rows, so the index is checked again before the row is
            // read.
            if (i > g.linhas()) break;
            if (!participa(i)) {
                guardar(i, 0, 0);
                continue;
            }
            QDate venc = dataDoTexto(g.celula(i, coluna::venc));
            if (o_.moveVencimentoFimDeSemana) {
                const int dia = venc.dayOfWeek();
                if (dia == Qt::Sunday || dia == Qt::Saturday) {
                    // Sunday plus one and Saturday plus two both land on Monday. The moved date is
                    // written back to the grid, so a later pass finds it already moved.
                    venc = venc.addDays(dia == Qt::Sunday ? 1 : 2);
                    g.definirCelula(i, coluna::venc, textoData(venc));
                }
            }
            const QDate base = dataDoTexto(m_.texto(txData_2));
            if (!base.isValid()) throw ErroTipoIncompativel(m_.texto(txData_2));
            // Calendar days from the base date, negative for a title due before it: 1 March to 31
            // March gives 30. A distance beyond 16 bits fails the pass.
            const qint16 dias = inteiro16(static_cast<double>(base.daysTo(venc)));
            const double flt = ler(txF_float);
            const bool comTempo = m_.marcado(cktemp_adic);
            const double a = comTempo ? tempoAdicional_ : 0;
            double prazo = 0;
            // The two orders add the same parts, but floating-point sums can differ in their last
            // digits with the order, so each is kept as written.
            if (o_.prazoComecaPeloFloat)
                prazo = comTempo ? flt + a + dias : flt + dias;
            else
                prazo = comTempo ? dias + flt + a : dias + flt;

            if (m_.marcado(ck_fds)) {
                // The float end: the due date plus the float.
                const double ate = comTempo ? prazo - a : prazo;
                // Checked before the conversion to whole days, which is undefined for a value out
                // of range.
                if (!std::isfinite(ate) || std::fabs(ate) > 3e6) throw FalhaPasse("estouro");
                const QDate fim = base.addDays(static_cast<qint64>(std::floor(ate)));
                QDate alvo = fim;
                if (!comTempo) {
                    const qint64 inteiro = ArredondarPar(flt);
                    // Both weekend days reach the same target: with a float of 2, Saturday moves
                    // three days and Sunday two, both to Tuesday. With additional time on, this
                    // shift is skipped and diaUtil alone moves the date.
                    if (fim.dayOfWeek() == Qt::Sunday) alvo = fim.addDays(inteiro);
                    else if (fim.dayOfWeek() == Qt::Saturday) alvo = fim.addDays(inteiro + 1);
                }
                // Adds the calendar days waited. With 30 days and a float of 1 the term is 31; if
                // that day is a Saturday, the target is Monday and the term becomes 33, or more if
                // Monday is a holiday.
                prazo += static_cast<double>(fim.daysTo(diaUtil(alvo, flt)));
            }

            if (o_.escrevePorTitulo) g.definirCelula(i, coluna::prazo, TextoNumero(prazo));
            guardar(i, prazo, dias);
            // Each partial total goes through the field's text and is rounded there. A value that
            // cannot be read as a number fails the pass.
            numero(txtotal_faturado, lerTexto(NumeroTela(g.celula(i, coluna::valor))) +
                                         lerTexto(NumeroTela(m_.texto(txtotal_faturado))));
        }
        // With this option one first row lacking a date or value turns the totals off, even if
        // later rows took part in the sum.
        if (o_.totaisPelaPrimeiraLinha)
            totais_ = g.celula(1, coluna::venc).size() > 1 && g.celula(1, coluna::valor).size() > 1;
        else
            totais_ = algumaLinhaLida_;
    }

    void prazosMedios() {
        GradeTitulos& g = *g_;
        double somaPrazo = 0, somaDias = 0;
        for (int i = 1; i <= g.linhas(); ++i) {
            ceder();
            const QString v = g.celula(i, coluna::valor);
            if (v.isEmpty()) continue;
            const double valor = lerTexto(v);
            // Average weighted by value: 1000 at 30 days and 3000 at 60 give 210000 / 4000 = 52.5.
            // Rows left out by participa have term zero and add nothing.
            somaPrazo += valor * prazoDe(i);
            somaDias += valor * diasDe(i);
        }
        // The divisor must still be the full total, so this runs before custodiaEBruto takes the
        // custody off it.
        numero(campo::txpmc, dividir(somaDias, ler(campo::txtotal_faturado)));
        numero(campo::txPrazo, dividir(somaPrazo, ler(campo::txtotal_faturado)));
    }

    void custodiaEBruto() {
        using namespace campo;
        const QString& cust = o_.campoCustodia;
        if (vazio(m_.texto(cust)))
            valor(cust, 0);
        else
            valor(cust, ler(cust));
        // The gross is copied before the deduction: a total of 1000 with custody of 20 leaves 1000
        // here and 980 in txtotal_faturado for the later steps.
        valor(o_.campoBruto, ler(txtotal_faturado));
        valor(txtotal_faturado, ler(txtotal_faturado) - ler(cust));
    }

    // ---- charges, taxes and net value ----
    void adValorem() {
        using namespace campo;
        const double t = ler(txtotal_faturado);
        // Part days are dropped, and terms up to 30 days pay the flat rate. On 10000 at 0.5 the
        // flat charge is 50, while 45.7 days prorated counts 45 and gives about 75, before the
        // rounding of the daily rate's text.
        const double inteiroPrazo = std::floor(ler(txPrazo));
        if (m_.marcado(ckadval_prorata) && inteiroPrazo > 30) {
            const double diaria = lerTexto(FormatarNumero(ler(txadval_px) / 100 / 30, 6, false));
            valor(txAdv, diaria * t * inteiroPrazo);
        } else if (vazio(m_.texto(txadval_px))) {
            valor(txAdv, 0);
        } else {
            valor(txAdv, ler(txadval_px) / 100 * t);
        }
    }

    void iss() {
        // Taken on the ad valorem amount, so adValorem must have run first, as both orders in
        // encargos ensure.
        valor(campo::txIss, ler(campo::txAdv) * TaxasPadrao.iss / 100);
        vermelhoSeNegativo(campo::txIss);
    }

    void despesas() {
        using namespace campo;
        valor(txDespesas, ler(txdesp_doc) + ler(txdesp_check) + ler(txdesp_transp) + ler(txdesp_outras));
    }

    void desconto() {
        using namespace campo;
        m_.definirTexto(txDes, TextoDesagio(ler(txtotal_faturado), ler(txFator), ler(txPrazo)));
    }

    // A monthly rate from a ratio over the average real term, as both rates compute it.
    double taxaMensal(double razao) {
        // Brings the ratio to one day and then to 30: 0.03 over 60 days gives about 0.0149 a
        // month. A zero average term fails the pass. The two forms below agree in theory, but
        // taking 1 off and adding it back can change the last digits.
        const double r = dividir(1, ler(campo::txpmc));
        if (o_.fatorRealDireto) return potencia(potencia(1 + razao, r), 30) - 1;
        const double diaria = potencia(1 + razao, r) - 1;
        return potencia(1 + diaria, 30) - 1;
    }

    // Only the first six characters of the number's text are shown.
    void mostrarTaxa(const QString& c, double taxa) {
        numero(c, taxa);
        // The text is cut, not rounded: 2.98765 keeps four decimals as 2.9876.
        m_.definirTexto(c, m_.texto(c).left(6));
    }

    void encargos() {
        using namespace campo;
        // Neither side reads what the other writes, so the order does not change the amounts; it
        // decides which fields are already filled if the discount fails.
        if (o_.descontoAntesDoAdValorem) {
            desconto();
            adValorem();
            iss();
            despesas();
        } else {
            adValorem();
            iss();
            despesas();
            desconto();
        }
        // Blank fields become zero because the sums below read them as numbers.
        for (const QString& c : {txtotal_faturado, txDespesas, txSubtot_serv, txSubtot_reemb, tx_retido})
            if (vazio(m_.texto(c))) m_.definirTexto(c, QStringLiteral("0"));

        const double t = ler(txtotal_faturado);
        valor(tx_liquido, t - ler(txDespesas) - ler(txSubtot_serv) - ler(tx_retido));
        // tx_liquido serves as the running net value. The line above rounds it to the cent, while
        // this one keeps the number's digits: 990.00 less 0.25, 30 and 5 gives 954.75.
        numero(tx_liquido, ler(tx_liquido) - ler(txIss) - ler(txDes) - ler(txAdv) - ler(tx_rec));

        const double iofDiario = lerTexto(FormatarNumero(TaxasPadrao.iof_pj / 365, 5, false));
        // The daily rate is multiplied by the average of the raw days, not by txPrazo, which also
        // carries the float and additional time.
        const double iofLote = ler(txpmc) * iofDiario;
        const double baseIof = lerTexto(MostraValor(ler(tx_liquido) - ler(txAdv)));
        valor(txsubtot_iof, iofLote * baseIof / 100);
        numero(tx_liquido, ler(tx_liquido) - ler(txsubtot_iof));

        const double baseCpmf = lerTexto(FormatarNumero(ler(tx_liquido), 4, false));
        valor(txCpmf, baseCpmf * TaxasPadrao.cpmf / 100);
        vermelhoSeNegativo(txCpmf);
        valor(tx_liquido, ler(tx_liquido) - ler(txCpmf));
        // Keeps the net value after CPMF aside, since the estimates below overwrite the field
        // while they work.
        double k = ler(tx_liquido);

        // First estimates: they only enlarge the base of the final PIS and COFINS.
        valor(txPis, (t - ler(tx_liquido) - ler(txsubtot_iof)) * (TaxasPadrao.pis + 0.39) / 100);
        vermelhoSeNegativo(txPis);
        numero(tx_liquido, ler(tx_liquido) - ler(txPis));
        // The field has already lost the PIS estimate, so this base is larger than the one PIS was
        // estimated on.
        valor(txCofins, (t - ler(tx_liquido) - ler(txsubtot_iof)) * (TaxasPadrao.cofins + 0.39) / 100);
        vermelhoSeNegativo(txCofins);
        numero(tx_liquido, ler(tx_liquido) - ler(txCofins));

        // What was charged apart from IOF: a total of 1000, a net of 950 and IOF of 4 give 46.
        // Both final taxes use this one base.
        const double base = t - ler(tx_liquido) - ler(txsubtot_iof);
        valor(txPis, base * TaxasPadrao.pis / 100);
        vermelhoSeNegativo(txPis);
        // The tax is read back from its field, so the net value falls by the amount shown, to the
        // cent.
        k -= ler(txPis);
        valor(txCofins, base * TaxasPadrao.cofins / 100);
        vermelhoSeNegativo(txCofins);
        k -= ler(txCofins);
        // The final net starts from k, so the estimates themselves are not deducted.
        numero(tx_liquido, k);

        // txCsll and txIrpf are not calculated by the steps of this class; they enter with
        // whatever the model holds.
        valor(txsubtot_impostos, ler(txPis) + ler(txCofins) + ler(txIss) + ler(txCsll) + ler(txIrpf) +
                                     ler(txsubtot_iof) + ler(txCpmf));

        if (ler(txtotal_faturado) > 0) {
            const double d = ler(txDes);
            const double tt = ler(txtotal_faturado);
            // The discount is compared with what remains after it: 30 on 1000 gives 30 / 970,
            // about 0.0309, and a discount equal to the total fails as a division by zero.
            double mensal = taxaMensal(dividir(d, tt - d));
            // The scale is chosen from the text: 0.0309 starts with 0 and becomes 3.09, while a
            // negative rate starts with its sign and is not multiplied.
            if (TextoNumero(mensal).startsWith(u'0')) mensal *= 100;
            mostrarTaxa(txfm, mensal);
        }
    }

    void liquidoPorTitulo() {
        GradeTitulos& g = *g_;
        for (int i = 1; i <= g.linhas(); ++i) {
            const QString texto = g.celula(i, coluna::valor);
            // This length limit is separate from the one in participa; a row that passes here but
            // was left out there has term zero, so its net value equals its value.
            if (texto.size() <= 2) continue;
            const double f = 1 + ler(campo::txFator) / 30 / 100;
            const double v = lerTexto(texto);
            // With a value of 1000, a factor of 3 and a term of 30, the discount is 30.44 and the
            // net value 969.56.
            const double desconto = v * potencia(f, prazoDe(i)) - v;
            g.definirCelula(i, coluna::liq, MostraValor(v - desconto));
        }
    }

    void taxaEfetiva() {
        using namespace campo;
        const double t = ler(txtotal_faturado);
        // Charges without the taxes: 1000 less a net of 950 and taxes of 10 leaves 40, and the
        // ratio is 40 / 960. It runs before acertosEForma, so this pass's adjustments do not
        // affect the rate.
        const double x = t - ler(tx_liquido) - ler(txsubtot_impostos);
        double mensal = taxaMensal(dividir(x, t - x));
        // The two rules part at 1 and above: 1.2 stays 1.2 when judged by its text and becomes 120
        // when judged by its sign.
        const bool escala = o_.taxaEfetivaEscalaPeloTexto ? TextoNumero(mensal).startsWith(u'0') : mensal >= 0;
        if (escala) mensal *= 100;
        mostrarTaxa(txEfet, mensal);
    }

    void acertosEForma() {
        using namespace campo;
        if (o_.acertosSempreDeduzidos || (totais_ && ler(txSubtot_reemb) != 0))
            numero(tx_liquido, ler(tx_liquido) - ler(txSubtot_reemb));
        // Puts the net value in its final money form; a text that cannot be read back shows zero
        // here instead of failing the pass.
        valor(tx_liquido, LerNumero(Formata4Casas(m_.texto(tx_liquido))).value_or(0));
    }

    void percentual() {
        using namespace campo;
        // The share of the total not paid out: 950 / 1000 is 0.95, less 1 is -0.05, times -100 is
        // 5. It uses the net value after adjustments, and each stage is rounded by passing through
        // the field.
        numero(txPor, dividir(ler(tx_liquido), ler(txtotal_faturado)));
        numero(txPor, ler(txPor) - 1);
        numero(txPor, ler(txPor) * -100);
    }

    PlanilhaModelo& m_;
    const OpcoesPrecificacao& o_;
    FonteDadosPlanilha& fonte_;
    const std::function<void()>& ceder_;

    bool falhou_ = false;
    GradeTitulos local_;
    // Points to local_ or to the model's grid; lerTitulos sets it before the other steps use it.
    GradeTitulos* g_ = nullptr;
    bool algumaLinhaLida_ = false;
    bool totais_ = false;
    qint16 tempoAdicional_ = 0;
    // PrazosTitulos and the raw days, by grid row from 1 (index 0).
    std::vector<double> prazos_;
    std::vector<qint16> dias_;
    Feriados feriados_;
    bool feriadosCarregados_ = false;
    QDate feriadosDe_, feriadosAte_;
};

}  // namespace

QString TextoDesagio(double total, double fator, double prazo) {
    // A total of 1000, a factor of 3 and a term of 30 give 1.001 to the 30th, about 1.03044, and
    // so a discount of 30.44.
    const double f = fator / 30 / 100 + 1;
    return MostraValor(total * potencia(f, prazo) - total);
}

// The model is held by reference and must outlive this object. Without a source, the pass reads
// from the database of strConn.
Precificacao::Precificacao(PlanilhaModelo& modelo, OpcoesPrecificacao opcoes, std::shared_ptr<FonteDadosPlanilha> fonte)
    : modelo_(modelo), opcoes_(std::move(opcoes)), fonte_(fonte ? std::move(fonte) : std::make_shared<FonteDadosBanco>()) {}

void Precificacao::memorizarLeituras(bool ligado) {
    // A kept original source doubles as the "on" mark, so turning it on twice does not wrap the
    // memory in another one.
    if (ligado == static_cast<bool>(fonteOriginal_)) return;
    if (ligado) {
        fonteOriginal_ = fonte_;
        fonte_ = std::make_shared<FonteMemorizada>(fonte_);
    } else {
        // Drops the wrapper with its answers, so turning it on again starts with an empty memory.
        fonte_ = std::move(fonteOriginal_);
        fonteOriginal_.reset();
    }
}

void Precificacao::CalculaPlanilha() {
    PlanilhaModelo& m = modelo_;
    // The flags live in the model, so two Precificacao objects working on the same model also
    // cannot nest their passes.
    if (m.passeEmCurso_) {
        // Asked from inside a running pass: one more pass when this one ends.
        m.outroPassePedido_ = true;
        m.pedidoSoDoChecksum_ = false;
        return;
    }
    // The destructor lowers the flag even if an exception leaves the loop; otherwise later calls
    // would only record a request and never price.
    struct Guarda {
        PlanilhaModelo& m;
        ~Guarda() { m.passeEmCurso_ = false; }
    } guarda{m};
    m.passeEmCurso_ = true;
    bool pedidoPeloChecksum = false;
    for (;;) {
        m.outroPassePedido_ = false;
        // Assumed true until a call made during the pass clears it, so an event's request
        // outweighs one from Checksum_plan.
        m.pedidoSoDoChecksum_ = true;
        passe(pedidoPeloChecksum);
        if (!m.outroPassePedido_) break;
        // If only Checksum_plan asked, the next pass may not ask again and the loop ends there,
        // unless an event asks for more. If an event asked, the next pass has its full rights.
        pedidoPeloChecksum = m.pedidoSoDoChecksum_;
    }
}

void Precificacao::passe(bool pedidoPeloChecksum) {
    // A disabled control skips the pass entirely: the count and the failure mark keep their
    // earlier values.
    if (!opcoes_.exigeHabilitado.isEmpty() && !modelo_.habilitado(opcoes_.exigeHabilitado)) return;
    ++modelo_.passes_;
    Passe p(modelo_, opcoes_, *fonte_, cederEventos);
    // A pass that Checksum_plan asked for saves the rows but asks for no other.
    if (p.rodar(!pedidoPeloChecksum)) modelo_.outroPassePedido_ = true;
    // Describes the latest pass only, so a repeat that succeeds clears an earlier failure.
    modelo_.falhou_ = p.falhou();
}

}  // namespace quelvar
