/*
 * Fills a field model from an operation and its worksheet, then takes one of two paths: a closed
 * operation shows the figures stored in its own row, an open one has its titles priced again by
 * the engine over the same model. The enabled state of bt_fechar is the record of which case
 * applies, so it is set before any pricing. CarregaPlanilha leads to CarregaDigitacao, which reads
 * the additional time, and that to CalculaPlanilha. ReabreOperacao works on the database alone and
 * leaves a loaded model as it was, so the operation has to be loaded again to show as open.
 */
#include "resumo_operacao.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "lancamentos.h"
#include "numeros.h"
#include "opcoes_planilha.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

namespace quelvar {

namespace {

// The driver gives decimals as texts with a point: read as C does.
std::optional<double> numeroDoBanco(const QVariant& v) {
    // An invalid value, such as a column the record lacks, is treated like NULL.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number also gives nullopt, so the fields built from it stay empty instead of
    // showing a zero.
    if (!ok) return std::nullopt;
    return d;
}

// "Stored value as text": the number's plain text; an empty field for NULL.
QString textoArmazenado(const QVariant& v) {
    const auto d = numeroDoBanco(v);
    return d ? TextoNumero(*d) : QString();
}

// Money text with two decimals; an empty field for NULL.
QString textoValor(const QVariant& v) {
    const auto d = numeroDoBanco(v);
    return d ? MostraValor(*d) : QString();
}

// Ticked for exactly 1; NULL, unreadable text and other numbers leave the box unticked.
bool marcado(const QVariant& v) { return numeroDoBanco(v).value_or(0) == 1; }

}  // namespace

ResumoOperacao::ResumoOperacao(std::shared_ptr<FonteDadosPlanilha> fonte) : fonte_(std::move(fonte)) {
    using namespace campo;
    // The design texts of the tax boxes.
    for (const QString& c : {txPis, txCofins, txIss, txCsll, txIrpf, txsubtot_iof, txCpmf, txsubtot_impostos})
        modelo_.definirTexto(c, QStringLiteral("0"));
    for (const QString& c : {txplanbruto, txplanliquido, txplanqtd, txplanpmc, txplanfm, txobserva})
        modelo_.definirTexto(c, QString());
    // Until a load finds an open operation aberta() is false, so an early CalculaPlanilha does
    // nothing.
    modelo_.habilitar(bt_fechar, false);
    if (Recebiveis) modelo_.habilitar(txData_2, false);
}

// The button doubles as the state: code that enables or disables it also decides whether
// CalculaPlanilha runs.
bool ResumoOperacao::aberta() const { return modelo_.habilitado(campo::bt_fechar); }

QString ResumoOperacao::legenda() const { return QStringLiteral("Resumo da Operação ") + QString::number(operacao_); }

bool ResumoOperacao::CarregaPlanilha(qint64 operacaoId) {
    using namespace campo;
    PlanilhaModelo& m = modelo_;
    QSqlQuery op = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * From operacao WHERE operacao_id = ?"),
                                {id64(operacaoId)});
    // Leaves before the globals and the fields are touched, so the operation shown earlier stays
    // whole.
    if (!op.next()) return false;
    const QSqlRecord o = op.record();

    IDR_OPERACAO = operacaoId;
    operacao_ = operacaoId;
    m.definirTexto(lboperacao_id, QString::number(operacaoId));
    IDR_PLANILHA = o.value(QStringLiteral("planilha_id")).toLongLong();
    m.definirTexto(txData_2, textoData(o.value(QStringLiteral("data_2")).toDate()));

    // 0 is open and other values are closed; toInt also turns a NULL into 0. This local hides the
    // method of the same name until the function ends.
    const bool aberta = o.value(QStringLiteral("situacao")).toInt() == 0;
    // Has to come before CarregaDigitacao below, since CalculaPlanilha asks the button whether it
    // may price.
    m.habilitar(bt_fechar, aberta);

    QSqlQuery pl = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * FROM planilhas WHERE planilha_id = ?"),
                                {id64(IDR_PLANILHA)});
    if (!pl.next()) return true;
    const QSqlRecord p = pl.record();
    // A name the record does not have yields an invalid value, which the helpers above turn into
    // an empty field or an unticked box.
    auto v = [&p](const char* c) { return p.value(QLatin1String(c)); };

    // Factors, rates and day counts keep their stored decimals through textoArmazenado, while
    // money goes through textoValor and is cut to two.
    m.definirTexto(txFator, textoArmazenado(v("fator")));
    m.definirTexto(txF_float, textoArmazenado(v("F_float")));
    m.marcar(cktemp_adic, marcado(v("temp_adic")));
    m.definirTexto(txPrazo, textoArmazenado(v("prazo")));
    m.definirTexto(txCustodia, textoValor(v("custodia")));
    m.definirTexto(txadval_px, textoArmazenado(v("adval_px")));
    m.definirTexto(txaf, textoArmazenado(v("af")));
    m.definirTexto(txferiados, textoArmazenado(v("feriados")));
    m.marcar(ckfloat_prorata, marcado(v("float_prorata")));
    m.marcar(ck_fds, marcado(v("dias_comp")));
    m.marcar(ckadval_prorata, marcado(v("adval_prorata")));
    m.definirTexto(txDespesas, textoValor(v("despesas")));
    m.definirTexto(txdesp_doc, textoValor(v("desp_doc")));
    m.definirTexto(txdesp_transp, textoValor(v("desp_transp")));
    m.definirTexto(txdesp_check, textoValor(v("desp_check")));
    m.definirTexto(txdesp_outras, textoValor(v("desp_outras")));
    m.definirTexto(txSubtot_reemb, textoValor(v("subtot_reemb")));
    m.definirTexto(txSubtot_serv, textoValor(v("subtot_serv")));
    m.definirTexto(tx_rec, textoValor(v("tot_rec")));
    // The worksheet's own net and gross go to the txplan fields; tx_liquido and txbruto hold the
    // operation's figures, so both can be compared.
    m.definirTexto(txplanliquido, textoValor(v("liquido")));
    m.definirTexto(txplanbruto, textoValor(v("bruto")));
    m.definirTexto(txplanfm, textoArmazenado(v("fm")));
    m.definirTexto(txplanpmc, textoArmazenado(v("pmc")));
    cliente_ = v("cli_id").toLongLong();

    nome_ = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome From clientes WHERE cli_id = ?"),
                        {id64(cliente_)})
                .toString();
    const QVariant qtd = db::escalar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE Count(*) As qtd FROM planilha_detalhada WHERE planilha_id = ?"),
        {id64(IDR_PLANILHA)});
    m.definirTexto(txplanqtd, QString::number(qtd.toLongLong()));

    // A closed operation shows what was stored in operacao and is not priced again, so later
    // changes to titles or settings cannot alter its figures. Several names exist in both tables:
    // ov reads the operation's liquido, bruto and pmc, v the worksheet's.
    if (!aberta) {
        auto ov = [&o](const char* c) { return o.value(QLatin1String(c)); };
        m.definirTexto(txPis, textoValor(ov("pis")));
        m.definirTexto(txCofins, textoValor(ov("cofins")));
        m.definirTexto(txIss, textoValor(ov("issqn")));
        m.definirTexto(txCsll, textoValor(ov("csll")));
        m.definirTexto(txIrpf, textoValor(ov("irpf")));
        m.definirTexto(txsubtot_iof, textoValor(ov("subtot_iof")));
        m.definirTexto(txCpmf, textoValor(ov("cpmf")));
        m.definirTexto(txsubtot_impostos, textoValor(ov("subtot_impostos")));
        m.definirTexto(txDes, textoValor(ov("des")));
        m.definirTexto(tx_liquido, textoValor(ov("liquido")));
        m.definirTexto(txpmc, textoArmazenado(ov("pmc")));
        // The operation's factor is in fator_real, where the worksheet's is in fm.
        m.definirTexto(txfm, textoArmazenado(ov("fator_real")));
        m.definirTexto(txAdv, textoValor(ov("adval")));
        m.definirTexto(txbruto, textoValor(ov("bruto")));
        // The stored net value, as "Valor Liq Liberado" shows it.
        m.definirTexto(txtotal_faturado, textoValor(ov("liquido")));
        m.definirTexto(tx_retido, textoValor(ov("retido")));
        return true;
    }
    CarregaDigitacao(operacaoId);
    return true;
}

// The other fields keep their contents; the red zero in tx_liquido is the sign that they do not
// belong to a finished pricing.
void ResumoOperacao::falhaNaCarga() {
    modelo_.definirTexto(campo::tx_liquido, MostraValor(0));
    modelo_.definirVermelho(campo::tx_liquido, true);
}

// Looks the worksheet up from the operation again instead of relying on IDR_PLANILHA, so it can be
// called without CarregaPlanilha before it.
void ResumoOperacao::CarregaDigitacao(qint64 operacaoId) {
    try {
        const QVariant planilha = db::escalar(
            strConn, QStringLiteral("SELECT SQL_NO_CACHE planilha_id From operacao WHERE operacao_id = ?"), {id64(operacaoId)});
        // These throws go no further than the catch below, which turns them into the failure
        // display.
        if (!planilha.isValid()) throw db::Erro(QStringLiteral("Operação sem registro"), QString(), QString());
        IDR_OPERACAO = operacaoId;
        IDR_PLANILHA = planilha.toLongLong();
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT SQL_NO_CACHE prazo, total_faturado, data_2, F_float, af From planilhas WHERE planilha_id = ?"),
            {id64(IDR_PLANILHA)});
        if (!q.next()) throw db::Erro(QStringLiteral("Planilha sem registro"), QString(), QString());
        // Read by position: af is the fifth column of the select list, so a column put before it
        // would shift the index.
        const auto af = numeroDoBanco(q.value(4));
        // An additional time no 16-bit number holds cannot be priced.
        afValido_ = !af || (*af >= std::numeric_limits<qint16>::min() && *af <= std::numeric_limits<qint16>::max());
        // The range test comes first because converting a double outside the target's range is
        // undefined. 30 gives 30 and 2.7 is cut to 2; 40000 exceeds 32767, so af_ is empty and
        // afValido_ false. NULL also leaves af_ empty but is valid, which is how CalculaPlanilha
        // tells the two apart.
        af_ = af && afValido_ ? std::optional<qint16>(static_cast<qint16>(*af)) : std::nullopt;
    } catch (const std::exception&) {
        falhaNaCarga();
        return;
    }
    CalculaPlanilha();
}

void ResumoOperacao::CalculaPlanilha() {
    if (!aberta()) return;
    if (!afValido_) {
        falhaNaCarga();
        return;
    }
    // A NULL additional time counts as none.
    Precificacao motor(modelo_, OpcoesPrecificacao::titulosArmazenados(af_.value_or(0)), fonte_);
    // Set before the run, since the engine calls it while it goes through the titles.
    motor.cederEventos = cederEventos;
    motor.CalculaPlanilha();
}

bool ReabreOperacao(const QString& conn, qint64 operacaoId, const QDate& hoje, QList<PagamentoDaOperacao>* pagamentos,
                    QString* recusa) {
    db::Transacao t(conn);
    QSqlQuery q = db::executar(
        conn, QStringLiteral("SELECT SQL_NO_CACHE situacao, data_2 FROM operacao WHERE operacao_id = ? FOR UPDATE"),
        {id64(operacaoId)});
    // An operation that is missing or not at 1 returns with recusa untouched, which lets the
    // caller tell this from a refused reversal.
    if (!q.next() || q.value(0).toInt() != 1) return false;
    const QDate data = q.value(1).toDate();
    // Frees the result before other statements run; the row lock belongs to the transaction and
    // stays.
    q.finish();
    if (pagamentos) *pagamentos = PagamentosNaoEstornados(operacaoId);
    // What the close posted goes back, as its own rows say, before the operation opens.
    if (const QString r =
            EstornaOperacao(operacaoId, data.isValid() ? data : hoje, QString(), QStringLiteral("(AUTO) Reabertura de OP: "));
        !r.isEmpty()) {
        // A refusal reopens nothing, so no payments may be left in the list for the warning.
        if (pagamentos) pagamentos->clear();
        if (recusa) *recusa = r;
        return false;
    }
    // The note replaces what observa held. Together with the titles' update below it commits as
    // one, so an open operation is not left with closed titles.
    db::executar(conn, QStringLiteral("UPDATE operacao SET situacao = ?, observa = ? WHERE operacao_id = ?"),
                 {0, QStringLiteral("OP reaberta em: ") + textoData(hoje), id64(operacaoId)});
    db::executar(conn, QStringLiteral("UPDATE digitacao SET fechado = ? WHERE operacao_id = ?"), {0, id64(operacaoId)});
    t.commit();
    return true;
}

}  // namespace quelvar
