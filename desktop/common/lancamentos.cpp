/*
 * Posts to the ledger tables and reads them back with exact sums. Entries and their lines go
 * through GravaNoLivro, which checks the documents, inserts the entry, reads its key and hangs the
 * lines on it in batches. GravaLancamento feeds it ordinary lines, while EstornaLinha feeds it one
 * opposite line after locking and marking the original. Adjustments skip that path: they take the
 * client's lock and insert straight into acertos. Transactions nest, so EstornaOperacao can
 * combine reversals and adjustments that are kept or dropped together. Key reads depend on nothing
 * else inserting on strConn in between.
 */
#include "lancamentos.h"
#include "lancamentos_gravacao.h"

#include "lancamentos_antigos.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "situacao_pagamento.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QStringList>
#include <limits>
#include <algorithm>
#include <stdexcept>

namespace quelvar {

namespace {

// The one key read of the module: the entry's, or the first line's of a statement.
const QString kLeituraId = QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;");
// The six placeholders are bound by LancaAcerto in this column order; data_comp takes NOW() and
// has no value in the list.
const QString kInsertAcerto = QStringLiteral(
    "INSERT INTO acertos (valor, data_comp, data_lanc, cli_id, operacao_id, observacoes, historico_id) "
    "VALUES (?, NOW(), ?, ?, ?, ?, ?)");

// A SUM of DECIMAL(15,4) read exactly, in ten-thousandths.
Moeda soma(const QString& sql, const QVariantList& valores) {
    // `sql` starts at its FROM and the table must have a `valor` column. A sum over no rows is
    // NULL, which COALESCE turns into 0. The scaling is done by the server, so no floating point
    // is involved: 150.25 arrives as the integer 1502500.
    const QString s = QStringLiteral("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) ") + sql;
    return Moeda{db::escalar(strConn, s, valores).toLongLong()};
}

}  // namespace

namespace {

// Only an absent id becomes NULL. A given 0 is written as 0, which LancaNoCaixa uses for
// credito_id and which lets a reversal copy a stored 0 unchanged.
QVariant idOuNulo(const std::optional<qint64>& id) {
    return id ? id64(*id) : QVariant(QMetaType(QMetaType::LongLong));
}
// Absent and empty are different here: an absent text is written NULL, a given one goes through
// textoNaoNulo even when it is empty.
QVariant textoOuNulo(const std::optional<QString>& s) {
    return s ? QVariant(textoNaoNulo(*s)) : QVariant(QMetaType(QMetaType::QString));
}

// Eleven placeholders, in the order in which GravaNoLivro builds its `entrada` list; a column
// added here needs its value at the same position there.
const QString kInsertNovaEntrada = QStringLiteral(
    "INSERT INTO entradas (historico_id, digitacao_id, operacao_id, valor, manual, vencimento, docto, descricao, "
    "cnab, conta_id, data_lanc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// Stops at VALUES so that GravaNoLivro can append one group of placeholders per line.
const QString kInsertNovaLinha = QStringLiteral(
    "INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, digitacao_id, valor, data_computer, conta_id, "
    "observacoes, data_lanc, estorna_caixa_id) VALUES ");
// Nine bound values for ten columns: data_computer, between valor and conta_id, is NOW(). The
// number 9 is repeated where GravaNoLivro reserves its value list.
const QString kValoresNovaLinha = QStringLiteral("(?, ?, ?, ?, ?, NOW(), ?, ?, ?, ?)");

// Zero and negative ids count as naming nothing, just as an absent one does, since stored rows may
// hold 0 where there is no document.
bool nomeia(const std::optional<qint64>& id) { return id && *id > 0; }

// Tests only that the id needed by the line's kind is given, not that the row exists in the
// database. Other ids on the line are not looked at, so a title's line may name its operation too.
void confereDocumento(const NovaLinha& l) {
    switch (l.tipo) {
    case TipoLinha::Baixa:
    case TipoLinha::Mora:
    case TipoLinha::Desconto:
    case TipoLinha::Recompra:
    case TipoLinha::Substituicao:
    case TipoLinha::ChequeDevolvido:
        if (!nomeia(l.digitacao_id)) throw LinhaSemDocumento(l.tipo);
        return;
    case TipoLinha::Operacao:
        if (!nomeia(l.operacao_id)) throw LinhaSemDocumento(l.tipo);
        return;
    case TipoLinha::Pagamento:
        if (!nomeia(l.credito_id)) throw LinhaSemDocumento(l.tipo);
        return;
    // A typed line needs no document, and one it happens to carry is not refused.
    case TipoLinha::Avulsa:
        return;
    }
}

// The default serves the six title kinds; Avulsa would also land there, but confereDocumento never
// throws for it.
QString textoSemDocumento(TipoLinha tipo) {
    switch (tipo) {
    case TipoLinha::Operacao: return kMsgLinhaSemOperacao;
    case TipoLinha::Pagamento: return kMsgLinhaSemPagamento;
    default: return kMsgLinhaSemTitulo;
    }
}


// The 0 marks a line that reverses nothing. GravaNoLivro writes it as NULL, and a unique key
// accepts repeated NULLs, so ordinary lines do not collide on estorna_caixa_id.
QList<LinhaGravada> semEstorno(const QList<NovaLinha>& linhas) {
    QList<LinhaGravada> r;
    r.reserve(linhas.size());
    for (const NovaLinha& l : linhas) r.append({l, 0});
    return r;
}

}  // namespace

// With `leLinha` the key of the first line is read back too, which EstornaLinha needs for its
// result; other callers are spared the extra query and get no line key.
Gravado GravaNoLivro(const NovaEntrada& e, const QList<LinhaGravada>& linhas, const RegistraInstrucao& registra,
                     bool leLinha) {
    // The whole list is checked before the transaction opens, so a bad last line cannot leave an
    // entry with part of its lines.
    for (const LinhaGravada& l : linhas) confereDocumento(l.linha);
    db::Transacao t(strConn);
    const QVariantList entrada{e.historico_id,         idOuNulo(e.digitacao_id), idOuNulo(e.operacao_id),
                               quantia(e.valor),       e.manual ? 1 : 0,         db::dataOuNulo(e.vencimento),
                               textoOuNulo(e.docto),   textoOuNulo(e.descricao), e.cnab ? 1 : 0,
                               id64(e.conta_id),       db::dataOuNulo(e.data)};
    db::executar(strConn, kInsertNovaEntrada, entrada);
    Gravado g;
    // Read before any log line: it inserts on this same connection.
    g.entrada_id = db::escalar(strConn, kLeituraId).toLongLong();
    // What is reported is the same SQL and value list that was just executed, still inside the
    // transaction.
    if (registra) registra(kInsertNovaEntrada, entrada);
    if (AoGravarEntrada) AoGravarEntrada(g.entrada_id);
    // Builds the nine values of kValoresNovaLinha in order. The batch insert and the report to
    // `registra` both use it, so what is logged cannot drift from what is written. It captures `g`
    // by reference because the new entry's key goes into each line.
    const auto valoresDa = [&g](const LinhaGravada& lg) {
        const NovaLinha& l = lg.linha;
        return QVariantList{id64(g.entrada_id),
                            idOuNulo(l.credito_id),
                            idOuNulo(l.operacao_id),
                            idOuNulo(l.digitacao_id),
                            quantia(l.valor),
                            id64(l.conta_id),
                            textoOuNulo(l.observacoes),
                            db::dataOuNulo(l.data),
                            lg.estorna_caixa_id != 0 ? id64(lg.estorna_caixa_id) : QVariant(QMetaType(QMetaType::LongLong))};
    };
    // Each batch becomes one INSERT: for three lines the group is repeated three times, each with
    // a comma, the last comma is chopped off, and 27 values are bound. The first line's key is
    // read only while it is still 0, so later batches do not replace it.
    db::EmLotes(linhas, [&](const QList<LinhaGravada>& parte) {
        QVariantList valores;
        valores.reserve(parte.size() * 9);
        for (const LinhaGravada& l : parte) valores += valoresDa(l);
        db::executar(strConn,
                     kInsertNovaLinha + (kValoresNovaLinha + QLatin1Char(',')).repeated(parte.size()).chopped(1),
                     valores);
        // A statement of several rows gives the first one's key.
        if (leLinha && g.primeiraLinha == 0) g.primeiraLinha = db::escalar(strConn, kLeituraId).toLongLong();
    });
    // Reported only after the last batch, because `registra` may insert on this connection and
    // would change the LAST_INSERT_ID read inside the batches.
    if (registra)
        for (const LinhaGravada& l : linhas) registra(kInsertNovaLinha + kValoresNovaLinha, valoresDa(l));
    t.commit();
    return g;
}

// The title wins over the operation and the operation over the payment, whatever else the line
// names: title 7 with operation 3 under history 13 is Mora. The history matters only when there is
// a title. Repurchase, substitution and returned cheque cannot be told apart from these columns
// and come out as Baixa, which requires the same document.
TipoLinha TipoDaLinhaLida(const std::optional<qint64>& digitacao_id, const std::optional<qint64>& operacao_id,
                          const std::optional<qint64>& credito_id, int historico) {
    if (nomeia(digitacao_id))
        return historico == kHistoricoMora       ? TipoLinha::Mora
               : historico == kHistoricoDesconto ? TipoLinha::Desconto
                                                 : TipoLinha::Baixa;
    if (nomeia(operacao_id)) return TipoLinha::Operacao;
    if (nomeia(credito_id)) return TipoLinha::Pagamento;
    return TipoLinha::Avulsa;
}

// NULL gives nullopt rather than zero, so a caller can tell a missing amount from a real 0. The
// text is rewritten for Moeda::deTexto, which is given a decimal comma: "-150.0000" becomes
// "-150,0000".
std::optional<Moeda> MoedaDoBanco(const QVariant& valor) {
    if (valor.isNull()) return std::nullopt;
    QString texto = valor.toString();
    // The server writes a point for the decimals and no grouping.
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    try {
        return Moeda::deTexto(texto);
    } catch (const std::overflow_error&) {
        // An amount too large for Moeda is treated as unreadable, never cut down to something that
        // fits.
        return std::nullopt;
    }
}

// The message follows from the reason, with Inexistente as the last branch; reason and line are
// kept so that a caller can act on them without comparing texts.
LinhaNaoEstornada::LinhaNaoEstornada(MotivoLinhaNaoEstornada motivo, qint64 caixa_id)
    : db::Erro(motivo == MotivoLinhaNaoEstornada::Estorno       ? kMsgLinhaDeEstorno
               : motivo == MotivoLinhaNaoEstornada::JaEstornada ? kMsgJaEstornado
                                                                : kMsgLinhaInexistente,
               QString(), QString()),
      motivo_(motivo),
      caixa_id_(caixa_id) {}

// Code 1 is the close's history. A late-interest line under 13 is reversed under 13, so line and
// reversal cancel within that history, while 25 and 1 both move to 28.
int HistoricoDoEstorno(int historicoDaLinha) {
    return historicoDaLinha == kHistoricoBaixa || historicoDaLinha == 1 ? kHistoricoEstorno : historicoDaLinha;
}

// The order matters: the line is read under lock, then marked, then the opposite pair is posted,
// and last the title's late interest is corrected. A throw at any step leaves the transaction
// uncommitted, so a mark is not kept without its pair.
LinhaEstornada EstornaLinha(qint64 caixa_id, const EstornoDeLinha& e, const RegistraInstrucao& registra) {
    db::Transacao t(strConn);
    // FOR UPDATE holds the line, so its amount and mark cannot change before the UPDATE below. The
    // last column is 1 only for a manual entry where neither line nor entry names a title or an
    // operation; NULLIF makes a stored 0 count as none. The inner join drops a line without an
    // entry, which is then reported as Inexistente.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.conta_id, c.valor, c.data_lanc, c.digitacao_id, c.operacao_id, c.credito_id, "
                       "c.estorna_caixa_id, entradas.historico_id, entradas.manual <> 0 AND COALESCE(NULLIF("
                       "c.digitacao_id, 0), NULLIF(entradas.digitacao_id, 0), NULLIF(c.operacao_id, 0), NULLIF("
                       "entradas.operacao_id, 0)) IS NULL FROM caixa_nova c JOIN entradas ON c.entrada_id = "
                       "entradas.entrada_id WHERE c.caixa_id = ? FOR UPDATE"),
        {id64(caixa_id)});
    if (!q.next()) throw LinhaNaoEstornada(MotivoLinhaNaoEstornada::Inexistente, caixa_id);
    // The UPDATE below would refuse a reversal as well, but under the reason JaEstornada; testing
    // it here gives the caller the right one.
    if (!q.value(6).isNull()) throw LinhaNaoEstornada(MotivoLinhaNaoEstornada::Estorno, caixa_id);
    const qint64 conta = q.value(0).toLongLong();
    const std::optional<Moeda> lancado = MoedaDoBanco(q.value(1));
    // A line whose amount is NULL or unreadable has nothing that could be posted back, so it stops
    // here before it is marked.
    if (!lancado) throw db::Erro(kMsgLinhaInexistente, QString(), QString());
    const Moeda valor = -*lancado;
    const QDate data = e.data.isValid() ? e.data : q.value(2).toDate();
    // Keeps NULL and 0 apart, so the reversing pair stores these columns as the original line has
    // them.
    const auto lido = [](const QVariant& v) {
        return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
    };
    const std::optional<qint64> titulo = lido(q.value(3));
    const std::optional<qint64> operacao = lido(q.value(4));
    const std::optional<qint64> credito = lido(q.value(5));
    const int historicoDaLinha = q.value(7).toInt();
    // A line typed in the cash book keeps its own code, whatever the user filed it under.
    const int historico = q.value(8).toInt() != 0 ? historicoDaLinha : HistoricoDoEstorno(historicoDaLinha);
    // The result is closed before the next statements run on this connection; all needed values
    // have been copied out by now.
    q.finish();
    // The mark is the line's own lock's condition: of two reversals only one finds it unset.
    if (db::executarComando(strConn,
                            QStringLiteral("UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ? AND estornado = 0 "
                                           "AND estorna_caixa_id IS NULL"),
                            {id64(caixa_id)}) != 1)
        throw LinhaNaoEstornada(MotivoLinhaNaoEstornada::JaEstornada, caixa_id);
    // Only the entry loses its sign, never the line. Reversing a line of +200.00 with
    // entradaSemSinal gives an entry of 200.00 over a line of -200.00; without it both are
    // -200.00.
    const Moeda naEntrada = e.entradaSemSinal && valor < Moeda{} ? -valor : valor;
    // A null QString means the caller gave no text, and the column is then written NULL.
    const auto textoOuNada = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
    NovaEntrada n;
    n.historico_id = historico;
    n.digitacao_id = titulo;
    n.operacao_id = operacao;
    n.valor = naEntrada;
    n.manual = e.manual;
    n.vencimento = e.vencimento;
    n.docto = textoOuNada(e.docto);
    n.descricao = textoOuNada(e.descricao);
    n.conta_id = conta;
    n.data = data;
    NovaLinha l;
    // The kind of the document the line names, which the gate checks it still names.
    l.tipo = e.tipo.value_or(TipoDaLinhaLida(titulo, operacao, credito, historicoDaLinha));
    l.conta_id = conta;
    l.valor = valor;
    l.data = data;
    l.digitacao_id = titulo;
    l.operacao_id = operacao;
    l.credito_id = credito;
    l.observacoes = textoNaoNulo(e.observacoes);
    // Passing caixa_id with the line fills estorna_caixa_id, which ties the reversal to its
    // original, and `true` asks for the new line's key.
    const Gravado g = GravaNoLivro(n, {{l, caixa_id}}, registra, true);
    const qint64 entrada = g.entrada_id;
    const qint64 nova = g.primeiraLinha;
    // The row's late interest follows its line (the title's undo has cleared it already).
    if (historicoDaLinha == kHistoricoMora && titulo)
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET mora_valor = GREATEST(COALESCE(mora_valor, 0) - ?, 0) WHERE "
                                    "digitacao_id = ?"),
                     {quantia(ComSinalDaConta(*lancado, conta)), id64(*titulo)});
    // Committed after the late-interest update, so mark, pair and mora_valor change together.
    t.commit();
    return {entrada, nova};
}

// MAX always yields one row, so a missing configuration row or a NULL mark both read as 0, and
// then no line is excluded by its id.
qint64 MarcoDasLinhas() {
    return db::escalar(strConn,
                       QStringLiteral("SELECT COALESCE(MAX(caixa_marco_id), 0) FROM configs_empresa WHERE "
                                      "configs_empresa_id = 1"))
        .toLongLong();
}

namespace {

// Live lines naming one document: `coluna` is caixa_nova's column of the document's kind.
QList<LinhaViva> linhasVivas(const QString& coluna, qint64 documento, const QList<int>& historicos, qint64 marco) {
    QList<LinhaViva> r;
    // An empty list would produce IN (), which is not valid SQL; no histories simply means no
    // lines.
    if (historicos.isEmpty()) return r;
    // Bound in the order of the text below: document, mark, then the histories. For {13, 17} the
    // IN list becomes "?, ?" and four values are bound.
    QVariantList valores{id64(documento), id64(marco)};
    QStringList marcas;
    for (int h : historicos) {
        marcas << QStringLiteral("?");
        valores << h;
    }
    // A column name cannot be bound, so `coluna` is joined into the text; the two callers pass
    // fixed names, and it must never come from user input. Testing estornado = 0 leaves out the
    // ambiguous lines (2) along with the reversed ones (1).
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.caixa_id, c.conta_id, entradas.historico_id, CAST(c.valor * 10000 AS SIGNED) FROM "
                       "caixa_nova c JOIN entradas ON c.entrada_id = entradas.entrada_id WHERE c.") +
            coluna +
            QStringLiteral(" = ? AND c.estornado = 0 AND c.estorna_caixa_id IS NULL AND c.caixa_id >= ? AND "
                           "entradas.historico_id IN (") +
            marcas.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY c.caixa_id"),
        valores);
    while (q.next())
        r.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(), Moeda{q.value(3).toLongLong()}});
    return r;
}

}  // namespace

// Matches the title named by the line itself; a title named only by the entry above it is not
// found.
QList<LinhaViva> LinhasVivasDoTitulo(qint64 digitacao_id, const QList<int>& historicos, qint64 marco) {
    return linhasVivas(QStringLiteral("digitacao_id"), digitacao_id, historicos, marco);
}

QList<LinhaViva> LinhasVivasDaOperacao(qint64 operacao_id, const QList<int>& historicos, qint64 marco) {
    return linhasVivas(QStringLiteral("operacao_id"), operacao_id, historicos, marco);
}

// The lines keep the default kind Avulsa, so no document is demanded. Moving 100 from account 3 to
// account 5 writes +100 on 5, -100 on 3, then +100 and -100 on account 1: the four add up to zero
// and account 1 ends where it was.
qint64 LancaTransferencia(const TransferenciaContas& tr, const RegistraInstrucao& registra) {
    const QString obs = textoNaoNulo(tr.observacoes);
    NovaEntrada e;
    e.historico_id = kHistoricoTransferencia;
    e.valor = tr.valor;
    e.conta_id = tr.para;
    e.data = tr.data;
    e.manual = true;
    e.vencimento = tr.data;
    e.docto = QStringLiteral(" ");
    e.descricao = obs;
    const auto linha = [&](Moeda valor, qint64 conta) {
        NovaLinha l;
        l.conta_id = conta;
        l.valor = valor;
        l.data = tr.data;
        l.observacoes = obs;
        return l;
    };
    return GravaLancamento(e,
                           {linha(tr.valor, tr.para), linha(-tr.valor, tr.de), linha(tr.valor, kContaFechamento),
                            linha(-tr.valor, kContaFechamento)},
                           registra);
}

// Entry and line get the same amount, account and operation, so SomaEntradasOperacao and
// SomaCaixaOperacao move equally. The amount is posted with the sign received: ComSinalDaConta is
// not applied although the account is 1.
void LancaNoCaixa(int historico, qint64 operacaoId, Moeda valor, const QDate& data, const QString& observacoes,
                  const RegistraInstrucao& registra) {
    NovaEntrada e;
    e.historico_id = historico;
    e.operacao_id = operacaoId;
    e.valor = valor;
    e.conta_id = kContaFechamento;
    e.data = data;
    e.docto = QStringLiteral("0");
    e.descricao = textoNaoNulo(QString());
    NovaLinha l;
    l.tipo = TipoLinha::Operacao;
    l.conta_id = kContaFechamento;
    l.valor = valor;
    l.data = data;
    l.operacao_id = operacaoId;
    l.credito_id = 0;  // as the close has always written it
    l.observacoes = textoNaoNulo(observacoes);
    GravaLancamento(e, {l}, registra);
}

// Replacing 1000 with 1050 posts 1000 under 25, then 50 under 14 with a +50 line and 50 under 13
// with a -50 line. Replacing it with 950 posts the 50 under 17 and then 14 instead.
void LancaSubstituicao(Moeda substituido, Moeda substitutos, qint64 conta_id, const RegistraInstrucao& registra) {
    db::Transacao t(strConn);
    // Dated by the server, as the substituted titles are.
    const QDate hoje = db::escalar(strConn, QStringLiteral("SELECT CURDATE()")).toDate();
    // The entries carry the caller's account, while the cash lines built further down go to
    // kContaFechamento.
    const auto entrada = [&](int historico, Moeda valor) {
        NovaEntrada e;
        e.historico_id = historico;
        e.valor = valor;
        e.conta_id = conta_id;
        e.data = hoje;
        e.vencimento = hoje;
        e.docto = QStringLiteral("0");
        return e;
    };
    GravaLancamento(entrada(kHistoricoBaixa, substituido), {}, registra);
    // Equal totals count as an excess, giving entries 14 and 13 of zero. Subtracting the smaller
    // from the larger keeps `diferenca` from being negative in either case.
    const bool excesso = !(substitutos < substituido);
    const Moeda diferenca = excesso ? substitutos - substituido : substituido - substitutos;
    const QString observacao =
        excesso ? QStringLiteral("mora da substituição(AUTO)") : QStringLiteral("desconto da substituição(AUTO)");
    // Position decides the sign as well: the first history gets the positive line, the second the
    // negative one.
    const int historicos[2] = {excesso ? 14 : 17, excesso ? 13 : 14};
    for (int i = 0; i < 2; ++i) {
        QList<NovaLinha> linhas;
        // With no difference the entry is still written, just without a line.
        if (Moeda{} < diferenca) {
            NovaLinha l;
            l.conta_id = kContaFechamento;
            l.valor = i == 0 ? diferenca : -diferenca;
            l.data = hoje;
            l.observacoes = observacao;
            linhas.append(l);
        }
        GravaLancamento(entrada(historicos[i], diferenca), linhas, registra);
    }
    t.commit();
}

// Applying it twice gives back the amount, so it also converts a stored line to its natural value.
// EstornaLinha relies on this: late interest of 30 stored as -30 in account 1 is taken off
// mora_valor as +30.
Moeda ComSinalDaConta(Moeda natural, qint64 conta_id) { return conta_id == kContaFechamento ? -natural : natural; }

// The amount is stored as given, so the caller applies ComSinalDaConta first when account 1 may be
// involved.
NovaLinha LinhaDoTitulo(TipoLinha tipo, qint64 digitacao_id, Moeda valor, qint64 conta_id, const QDate& data,
                        const std::optional<QString>& observacoes) {
    NovaLinha l;
    l.tipo = tipo;
    l.conta_id = conta_id;
    l.valor = valor;
    l.data = data;
    l.digitacao_id = digitacao_id;
    l.observacoes = observacoes;
    return l;
}

qint64 LancaRecompra(qint64 digitacao_id, Moeda quantiaRecompra, const QDate& vencimento, const QString& docto,
                     qint64 conta_id, const QDate& dataRecompra, const RegistraInstrucao& registra) {
    // The sign received is dropped, so 300 and -300 post the same: an entry of 300 and a line of
    // +300, or -300 in account 1.
    const Moeda absoluto = quantiaRecompra < Moeda{} ? -quantiaRecompra : quantiaRecompra;
    NovaEntrada e;
    e.historico_id = kHistoricoBaixa;
    e.valor = absoluto;
    e.conta_id = conta_id;
    e.data = dataRecompra;
    e.digitacao_id = digitacao_id;
    e.vencimento = vencimento;
    e.docto = docto;
    return GravaLancamento(
        e, {LinhaDoTitulo(TipoLinha::Recompra, digitacao_id, ComSinalDaConta(absoluto, conta_id), conta_id, dataRecompra)},
        registra);
}

// The lock is on the clientes row, not on acertos, so it also holds back writers for a client who
// has no adjustments yet. Taking it again in the same transaction does not wait.
void BloqueiaAcertosCliente(qint64 cliId) {
    db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM clientes WHERE cli_id = ? FOR UPDATE"),
                 {id64(cliId)});
}

void LancaAcerto(qint64 cliId, Moeda valor, const QDate& data, qint64 operacaoId, const QString& observacoes,
                 int historico, const RegistraInstrucao& registra) {
    db::Transacao t(strConn);
    // Taken before the insert, so another transaction that decides from this client's balance
    // under the same lock never sees it change midway.
    BloqueiaAcertosCliente(cliId);
    // Follows the column order of kInsertAcerto; an operation of 0 is written NULL, so the sums by
    // operation do not pick it up.
    const QVariantList valores{quantia(valor),
                               db::dataOuNulo(data),
                               id64(cliId),
                               operacaoId != 0 ? id64(operacaoId) : QVariant(QMetaType(QMetaType::LongLong)),
                               textoNaoNulo(observacoes),
                               historico};
    db::executar(strConn, kInsertAcerto, valores);
    if (registra) registra(kInsertAcerto, valores);
    t.commit();
}

QList<qint64> LancaAcertosDigitados(qint64 cliId, const QList<NovoAcerto>& novos) {
    QList<qint64> ids;
    // Nothing to store, so neither a transaction nor the client's lock is taken.
    if (novos.isEmpty()) return ids;
    db::Transacao t(strConn);
    BloqueiaAcertosCliente(cliId);
    for (const NovoAcerto& n : novos) {
        db::executar(strConn,
                     QStringLiteral("INSERT INTO acertos (valor, data_lanc, historico_id, cli_id, observacoes) "
                                    "VALUES (?, CURDATE(), ?, ?, ?)"),
                     {quantia(n.valor), id64(n.historico_id), id64(cliId), n.observacoes});
        // Read straight after its own INSERT, since the next one in the loop replaces the
        // connection's last id.
        ids.append(db::ultimoId(strConn));
    }
    t.commit();
    return ids;
}

// Inside a transaction a plain read may show an older snapshot. The locking read returns the
// latest committed rows, and the client's lock, taken first, keeps other writers waiting until the
// caller has acted on the balance.
Moeda SaldoAcertosCliente(qint64 cliId, bool bloqueia) {
    if (!bloqueia) return soma(QStringLiteral("FROM acertos WHERE cli_id = ?"), {id64(cliId)});
    BloqueiaAcertosCliente(cliId);
    return soma(QStringLiteral("FROM acertos WHERE cli_id = ? FOR UPDATE"), {id64(cliId)});
}

LancadoNaOperacao LeLancadoNaOperacao(qint64 operacaoId) {
    LancadoNaOperacao r;
    // Plain reads: every writer of these rows holds the operation's lock, taken first in
    // the transaction, so they are as committed. Locking reads would lock index gaps that
    // a close of another operation inserts into while it waits for the client's lock.
    r.liquido = soma(QStringLiteral("FROM entradas WHERE operacao_id = ? AND conta_id = 1 AND historico_id IN (1, 28)"),
                     {id64(operacaoId)});
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT cli_id, CAST(SUM(valor) * 10000 AS SIGNED) FROM acertos "
                                              "WHERE operacao_id = ? GROUP BY cli_id ORDER BY cli_id"),
                               {id64(operacaoId)});
    while (q.next()) {
        // A client whose rows cancel out is left out, so reversing an operation twice posts no
        // second adjustment.
        const Moeda v{q.value(1).toLongLong()};
        if (v != Moeda{}) r.acertos.append({q.value(0).toLongLong(), v});
    }
    return r;
}

QList<PagamentoDaOperacao> PagamentosNaoEstornados(qint64 operacaoId) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.credito_id, c.valor, c.data_de, c.numero_doc, c.favorecido FROM creditos c WHERE "
                       "c.operacao_id = ? AND ") +
            SqlPagamentoDePe(QStringLiteral("c")) + QStringLiteral(" ORDER BY c.credito_id"),
        {id64(operacaoId)});
    QList<PagamentoDaOperacao> r;
    // An amount that is NULL or unreadable is listed as zero, so the payment still appears instead
    // of vanishing from the list.
    while (q.next())
        r.append({q.value(0).toLongLong(), MoedaDoBanco(q.value(1)).value_or(Moeda{}), q.value(2).toDate(),
                  q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    return r;
}

// Parts that are missing are skipped, except the number, which shows as 0: a payment with only an
// amount of 100 reads "Nº 0, R$ 100,00".
QString DescrevePagamento(const PagamentoDaOperacao& p) {
    QString r = QStringLiteral("Nº ") + (p.numero_doc.isEmpty() ? QStringLiteral("0") : p.numero_doc);
    if (p.data.isValid()) r += QStringLiteral(" de ") + p.data.toString(QStringLiteral("dd/MM/yyyy"));
    r += QStringLiteral(", ") + MostraMoeda(p.valor);
    if (!p.favorecido.isEmpty()) r += QStringLiteral(", ") + p.favorecido;
    return r;
}

QString EstornaOperacao(qint64 operacaoId, const QDate& data, const QString& observacoes, const QString& textoAcerto) {
    db::Transacao t(strConn);
    // Read once, so the old-close step and the search for live lines split the lines at the same
    // mark.
    const qint64 marco = MarcoDasLinhas();
    const EstornoOperacaoAntiga antigo = EstornaFechamentoAntigo(operacaoId, data, observacoes, marco);
    // Returns without committing; an outer transaction stays open, so the caller must check for a
    // non-empty text and roll back.
    if (antigo.fim == FimEstornoOperacaoAntiga::Recusado) return antigo.mensagem;
    // The pair as the close's own: document "0", no description, not manual.
    EstornoDeLinha e;
    e.data = data;
    e.observacoes = textoNaoNulo(observacoes);
    e.docto = QStringLiteral("0");
    e.descricao = QStringLiteral("");
    // Close lines in other accounts are passed over. No `registra` is handed on, so these
    // reversals are not reported to the caller.
    for (const LinhaViva& l : LinhasVivasDaOperacao(operacaoId, {1}, marco))
        if (l.conta_id == kContaFechamento) EstornaLinha(l.caixa_id, e);
    // The sums are read in full before the first insert, so the new rows do not affect the loop. A
    // client with a net of -80 gets a row of +80 under history 15.
    for (const LancadoNaOperacao::Acerto& a : LeLancadoNaOperacao(operacaoId).acertos)
        LancaAcerto(a.cliId, -a.valor, data, operacaoId, textoAcerto + QString::number(operacaoId), 15);
    t.commit();
    return {};
}

Moeda SomaEntradasOperacao(qint64 operacaoId) {
    return soma(QStringLiteral("FROM entradas WHERE operacao_id = ? AND conta_id = 1"), {id64(operacaoId)});
}

// Goes by the line's own operation and account, not those of its entry.
Moeda SomaCaixaOperacao(qint64 operacaoId) {
    return soma(QStringLiteral("FROM caixa_nova WHERE operacao_id = ? AND conta_id = 1"), {id64(operacaoId)});
}

// Adds across clients, so opposite balances of two clients cancel here, while LeLancadoNaOperacao
// keeps them apart.
Moeda SomaAcertosOperacao(qint64 operacaoId) {
    return soma(QStringLiteral("FROM acertos WHERE operacao_id = ?"), {id64(operacaoId)});
}

LinhaSemDocumento::LinhaSemDocumento(TipoLinha tipo)
    : db::Erro(textoSemDocumento(tipo), QString(), QString()), tipo_(tipo) {}

// The lines go in as reversing nothing, so a reversal has to come through EstornaLinha, which
// supplies the original line's id.
qint64 GravaLancamento(const NovaEntrada& e, const QList<NovaLinha>& linhas, const RegistraInstrucao& registra) {
    return GravaNoLivro(e, semEstorno(linhas), registra).entrada_id;
}

}  // namespace quelvar
