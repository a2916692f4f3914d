/*
 * Records payments paid out and expenses, and reads what the payment windows show before issuing
 * one. A window's fields go through one of the Monta* builders, which settle signs, blanks and
 * accounts, and GravaPagamento then writes the creditos row, its posting and its cash lines.
 * EmitePagamentoOperacao and GravaDespesas wrap that writer in a wider transaction: the first to
 * check the operation under a lock, the second to book expenses that carry the new credito_id.
 * Work runs on strConn, and a result counts only once the outermost transaction commits.
 */
#include "pagamentos.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lancamentos.h"
#include "situacao_pagamento.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

QString comBranco(const QString& s) { return s + QLatin1Char(' '); }

// Thirteen placeholders for fourteen columns, since the server's CURDATE() fills emitido_em.
// GravaPagamento binds its values in this column order, so a change here must be made there too.
const QString kInsertCredito = QStringLiteral(
    "INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, emitente, favorecido, numero_doc, "
    "operacao_id, verso, observacao, fav_banco_id, fav_ag, fav_cc) "
    "VALUES (?, CURDATE(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// LAST_INSERT_ID() belongs to the connection, so this must run on the one that did the insert and
// before another insert replaces the id.
const QString kLeituraCredito = QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;");

// The common starting point that each builder then adjusts. The amount stays positive in creditos
// and in the posting but is negated for the cash lines: a cheque of 150.00 gives valor 150.00 and
// valorLinhas -150.00. docto and descricao get the trailing blank here, while observacoes stays as
// typed.
Pagamento base(const CamposCheque& c) {
    Pagamento p;
    p.historico_id = c.historico_id;
    p.data = c.data;
    p.valor = c.valor;
    p.valorLinhas = -c.valor;
    p.conta_id = c.conta_id;
    p.segundaConta = kContaFechamento;
    p.operacao_id = c.operacao_id;
    p.emitente = c.emitente;
    p.favorecido = c.favorecido;
    p.numero_doc = c.numero_doc;
    p.verso = c.verso;
    p.observacao = c.observacao;
    p.fav_banco_id = c.fav_banco_id;
    p.fav_ag = c.fav_ag;
    p.fav_cc = c.fav_cc;
    p.docto = comBranco(c.numero_doc);
    p.descricao = comBranco(c.observacao);
    p.observacoes = c.observacao;
    return p;
}

}  // namespace

const QList<TipoPagamento>& TiposPagamento() {
    static const QList<TipoPagamento> t = {{QStringLiteral("CHEQUE"), 20},
                                           {QStringLiteral("DOC"), 21},
                                           {QStringLiteral("TED"), 22},
                                           {QStringLiteral("TRANSFERÊNCIA"), 24},
                                           {QStringLiteral("PAGAMENTO ONLINE"), 27}};
    return t;
}

Pagamento MontaPagamentoOperacao(const CamposCheque& c) {
    Pagamento p = base(c);
    p.emitente = comBranco(c.emitente);
    p.favorecido = comBranco(c.favorecido);
    p.numero_doc = comBranco(c.numero_doc);
    p.verso = comBranco(c.verso);
    p.observacao = comBranco(c.observacao);
    return p;
}

// operacao_id is 0 but semOperacao stays false, so the posting and its lines store 0, not NULL.
// The favorecido set by base() is kept without a trailing blank.
Pagamento MontaPagamentoDespesa(const CamposCheque& c) {
    Pagamento p = base(c);
    p.operacao_id = 0;
    p.emitente = comBranco(c.emitente);
    p.numero_doc = comBranco(c.numero_doc);
    p.verso = QStringLiteral(" ");
    p.observacao = comBranco(c.observacao);
    p.fav_banco_id = 0;
    p.fav_ag = QStringLiteral("0");
    p.fav_cc = QStringLiteral("0");
    return p;
}

// Expects an unsigned amount: 500.00 stays 500.00 under code 117 and becomes -500.00 under any
// other, such as 118.
Moeda ValorComSinalEmprestimo(Moeda valor, int historico_id) {
    return historico_id == kHistoricoEmprestimos ? valor : -valor;
}

Pagamento MontaPagamentoEmprestimo(const CamposCheque& c, qint64 segundaConta) {
    Pagamento p = base(c);
    p.valor = ValorComSinalEmprestimo(c.valor, c.historico_id);
    // Copied after the sign is settled, replacing the negation made by base(), so the creditos
    // row, the posting and the lines carry the same sign.
    p.valorLinhas = p.valor;
    p.segundaConta = segundaConta;
    p.operacao_id = 0;
    // Leaves operacao_id NULL in the posting and its lines; the creditos row still receives the 0
    // set above.
    p.semOperacao = true;
    p.fav_banco_id = 0;
    p.fav_ag.clear();
    p.fav_cc.clear();
    // Set again from the typed fields to drop the trailing blank that base() added.
    p.docto = c.numero_doc;
    p.descricao = c.observacao;
    return p;
}

qint64 GravaPagamento(const Pagamento& p) {
    db::Transacao t(strConn);
    db::executar(strConn, kInsertCredito,
                 {p.historico_id, p.data, quantia(p.valor), id64(p.conta_id), textoNaoNulo(p.emitente),
                  textoNaoNulo(p.favorecido), textoNaoNulo(p.numero_doc), id64(p.operacao_id), textoNaoNulo(p.verso),
                  textoNaoNulo(p.observacao), id64(p.fav_banco_id), textoNaoNulo(p.fav_ag), textoNaoNulo(p.fav_cc)});
    // Read before GravaLancamento, whose own inserts would change the last id. The cash lines need
    // this value to be tied to their payment.
    const qint64 credito = db::escalar(strConn, kLeituraCredito).toLongLong();
    const std::optional<qint64> operacao =
        p.semOperacao ? std::nullopt : std::optional<qint64>(p.operacao_id);
    NovaEntrada e;
    e.historico_id = p.historico_id;
    e.valor = p.valor;
    e.conta_id = p.conta_id;
    e.data = p.data;
    e.operacao_id = operacao;
    e.manual = true;
    e.docto = textoNaoNulo(p.docto);
    e.descricao = textoNaoNulo(p.descricao);
    QList<NovaLinha> linhas;
    for (const qint64 conta : {p.conta_id, p.segundaConta}) {
        // Only the second account may be left out: the paying account gets its line even when it
        // is 0, so the posting has at least one. Accounts 5 and 1 give two lines of the full
        // valorLinhas each, not a split; 5 and 0 give one.
        if (conta == 0 && !linhas.isEmpty()) continue;
        NovaLinha l;
        l.tipo = TipoLinha::Pagamento;
        l.conta_id = conta;
        l.valor = p.valorLinhas;
        l.data = p.data;
        l.credito_id = credito;
        l.operacao_id = operacao;
        l.observacoes = textoNaoNulo(p.observacoes);
        linhas.append(l);
    }
    GravaLancamento(e, linhas);
    t.commit();
    return credito;
}

std::optional<ChequeEmitido> ProcuraChequeEmitido(const QString& numero, qint64 conta_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT docto, valor, data_lanc FROM entradas WHERE docto = ? AND "
                                              "conta_id = ?"),
                               {numero, id64(conta_id)});
    if (!q.next()) return std::nullopt;
    return ChequeEmitido{MoedaDoBanco(q.value(1)).value_or(Moeda{}), q.value(2).toDate()};
}

QString TextoChequeEmitido(const ChequeEmitido& c) {
    return QStringLiteral("Um Cheque com o mesmo número e conta foi emitido\nValor: ") + MostraMoeda(c.valor) +
           QStringLiteral("\nEmitido em: ") + c.data_lanc.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral("\n\nDeseja Continuar?");
}

// GROUP BY makes an operation without standing payments return no row, hence nullopt; a bare SUM
// would return one row holding NULL.
std::optional<Moeda> TotalPagoOperacao(qint64 operacao_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT operacao_id, SUM(valor) As TotalPago FROM creditos WHERE "
                                              "operacao_id = ? AND ") +
                                   SqlPagamentoDePe(QStringLiteral("creditos")) +
                                   QStringLiteral(" GROUP BY operacao_id"),
                               {id64(operacao_id)});
    if (!q.next()) return std::nullopt;
    return MoedaDoBanco(q.value(1)).value_or(Moeda{});
}

// The inner join also gives nullopt when the operation exists but its client row does not.
std::optional<OperacaoAPagar> LeOperacaoAPagar(qint64 operacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE operacao.liquido, clientes.nome, operacao.data_2 As Dataop FROM operacao "
                       "JOIN clientes ON operacao.cli_id = clientes.cli_id WHERE operacao_id = ?"),
        {id64(operacao_id)});
    if (!q.next()) return std::nullopt;
    return OperacaoAPagar{MoedaDoBanco(q.value(0)).value_or(Moeda{}), q.value(1).toString(), q.value(2).toDate()};
}

ResultadoPagamentoOperacao EmitePagamentoOperacao(const Pagamento& p, Moeda totalCarregado, qint64* credito_id) {
    db::Transacao t(strConn);
    // Every payment of the operation takes this lock first, so the total stays as read.
    {
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT situacao FROM operacao WHERE operacao_id = ? FOR UPDATE"),
            {id64(p.operacao_id)});
        // The deletion and the reopening hold this lock too.
        if (!q.next() || q.value(0).toInt() != 1) return ResultadoPagamentoOperacao::OperacaoAlterada;
    }
    // Must follow the lock, or another payment could slip in between the check and the insert. No
    // payments counts as zero. If the window loaded 1,000.00 and another station has since paid
    // 300.00, the sum is 1,300.00 and nothing is written.
    if (TotalPagoOperacao(p.operacao_id).value_or(Moeda{}) != totalCarregado)
        return ResultadoPagamentoOperacao::TotalAlterado;
    const qint64 id = GravaPagamento(p);
    t.commit();
    // Handed over only after the commit, so the caller's variable is untouched on a refusal or an
    // error.
    if (credito_id) *credito_id = id;
    return ResultadoPagamentoOperacao::Gravado;
}

// Each block is its own query, sorted by history name even where the label starts with the
// category. The conditions on historico_cat_id drop codes without a category despite the LEFT
// JOIN. A code LUZ of category FIXAS reads "LUZ (FIXAS)", and OUTROS reads "FIXAS - OUTROS".
QList<EntradaDespesa> CarregaDespesasEscolha(bool categoria1) {
    const QString base = QStringLiteral(
        "SELECT SQL_NO_CACHE historico.historico_id, historico.historico, historico_cat.categoria FROM historico LEFT "
        "JOIN historico_cat ON historico.historico_cat_id = historico_cat.historico_cat_id WHERE "
        "LENGTH(historico.historico) > 2 AND ");
    const QString ordem = QStringLiteral(" ORDER BY historico.historico");
    struct Bloco {
        const char* condicao;
        bool nomePrimeiro;
    };
    QList<Bloco> blocos = {
        {"historico.historico NOT LIKE 'OUTR%' AND historico_cat.historico_cat_id > 1", true},
        {"historico.historico LIKE 'OUTR%' AND historico_cat.historico_cat_id > 1", false}};
    if (categoria1) blocos.append({"historico_cat.historico_cat_id = 1", false});
    QList<EntradaDespesa> r;
    for (const Bloco& b : blocos) {
        QSqlQuery q = db::executar(strConn, base + QLatin1String(b.condicao) + ordem);
        while (q.next()) {
            const QString h = q.value(1).toString(), c = q.value(2).toString();
            r.append({b.nomePrimeiro ? h + QStringLiteral(" (") + c + QStringLiteral(")") : c + QStringLiteral(" - ") + h,
                      q.value(0).toLongLong()});
        }
    }
    return r;
}

// The category comes first here even for codes that CarregaDespesasEscolha lists as "name
// (category)". A code without a category is still found, with nothing before the dash.
std::optional<QString> TextoDespesa(qint64 historico_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT historico.historico, historico_cat.categoria FROM historico LEFT "
                                              "JOIN historico_cat ON historico.historico_cat_id = "
                                              "historico_cat.historico_cat_id WHERE historico.historico_id = ?"),
                               {id64(historico_id)});
    if (!q.next()) return std::nullopt;
    return q.value(1).toString() + QStringLiteral(" - ") + q.value(0).toString();
}

qint64 GravaDespesas(const QList<LinhaDespesa>& linhas, qint64 conta_id, const Pagamento* pagamento) {
    db::Transacao t(strConn);
    // Written first because the expense lines below need its credito_id. It joins this
    // transaction, so a failure in a later line undoes the payment as well.
    const qint64 credito = pagamento ? GravaPagamento(*pagamento) : 0;
    for (const LinhaDespesa& l : linhas) {
        const QDate vencimento = l.vencimento.isValid() ? l.vencimento : l.data_lanc;
        NovaEntrada e;
        e.historico_id = static_cast<int>(l.historico_id);
        e.valor = l.valor;
        // The posting stays on the given account even when its cash line goes to kContaFechamento.
        e.conta_id = conta_id;
        e.data = l.data_lanc;
        e.manual = true;
        e.vencimento = vencimento;
        e.docto = textoNaoNulo(l.docto);
        e.descricao = textoNaoNulo(l.descricao);
        // Paid with a payment: its line in the general cash names the payment; else the
        // expense alone, in its account.
        NovaLinha linha;
        linha.tipo = pagamento ? TipoLinha::Pagamento : TipoLinha::Avulsa;
        linha.conta_id = pagamento ? kContaFechamento : conta_id;
        // Takes the amount with the sign it came with, as the posting does; unlike the lines built
        // by base(), nothing is negated here.
        linha.valor = l.valor;
        linha.data = l.data_lanc;
        if (pagamento) linha.credito_id = credito;
        linha.observacoes = textoNaoNulo(l.descricao);
        GravaLancamento(e, {linha});
    }
    t.commit();
    return credito;
}

}  // namespace quelvar
