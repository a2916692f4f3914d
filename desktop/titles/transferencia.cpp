/*
 * Searches for open titles, shapes them for the transfer list and writes a chosen account into the
 * marked ones. The filters become one SQL text with a parallel list of bound values, which the
 * search runs and turns into typed rows; separate helpers turn those rows and the running total
 * into text. The ids picked from the result then go to the transfer, which tests each title's
 * state again because it may have changed since the search. No state is shared between calls
 * except the constant query text and the fixed pick lists.
 */
#include "transferencia.h"

#include "banco.h"
#include "contas_lista.h"
#include "datas.h"
#include "formatos.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// Ends in an open WHERE, to which the builder appends its conditions. The inner joins drop a title
// that lacks its drawee, client, client details or operation, while the LEFT JOIN keeps one
// without an account and names it 'Órfão'. BuscaTitulosTransferencia reads these ten columns by
// position, so their order is fixed.
const QString kBusca = QStringLiteral(
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.digitacao_id, digitacao.docto, "
    "digitacao.vencimento, IFNULL(contas.nome, 'Órfão') As Banc, digitacao.esp, digitacao.valor, sacados.sacado, "
    "clientes.nome, digitacao.conta_id, digitacao.observacao From digitacao JOIN (sacados, clientes, cli_dados, "
    "operacao) ON (digitacao.operacao_id = operacao.operacao_id AND digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
    "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id) LEFT JOIN contas ON "
    "digitacao.conta_id = contas.conta_id WHERE ");

// Both "Maior a" and "Menor a" include the typed value itself: 100 with "Maior a" also finds a
// title of exactly 100. An unknown code gives an empty text, which makes the caller leave the
// value filter out.
QString operadorValor(int comparacao) {
    switch (static_cast<ComparacaoValor>(comparacao)) {
    case ComparacaoValor::MaiorA: return QStringLiteral("digitacao.valor >= ? AND ");
    case ComparacaoValor::IgualA: return QStringLiteral("digitacao.valor = ? AND ");
    case ComparacaoValor::MenorA: return QStringLiteral("digitacao.valor <= ? AND ");
    }
    return {};
}

}  // namespace

// A typed number as a 64-bit id; any other text goes as typed, so that it compares as
// the server compares a quoted text with a number.
QVariant IdOuTexto(const QString& texto) {
    // Surrounding spaces are ignored for the number test only: " 12 " binds as the integer 12,
    // while "12a" binds as the text unchanged.
    bool ok = false;
    const qlonglong v = texto.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(texto);
}

// The item data is not the stored kind code: "Cheques" is item 3 but esp 1, and "Notas" is item 4
// but esp 3. The codes are literals here, so no value has to be bound.
QString CondicaoEspecie(int tipoDoc) {
    switch (static_cast<TipoDocTransferencia>(tipoDoc)) {
    case TipoDocTransferencia::Duplicatas: return QStringLiteral("digitacao.esp = 2 AND ");
    case TipoDocTransferencia::Cheques: return QStringLiteral("digitacao.esp = 1 AND ");
    case TipoDocTransferencia::Notas: return QStringLiteral("digitacao.esp = 3 AND ");
    case TipoDocTransferencia::Outras: return QStringLiteral("digitacao.esp = 4 AND ");
    // A pair is one term, so that every other condition applies to both kinds.
    case TipoDocTransferencia::DuplicatasECheques: return QStringLiteral("(digitacao.esp = 1 OR digitacao.esp = 2) AND ");
    case TipoDocTransferencia::DuplicatasENotas: return QStringLiteral("(digitacao.esp = 2 OR digitacao.esp = 3) AND ");
    case TipoDocTransferencia::ChequesENotas: return QStringLiteral("(digitacao.esp = 1 OR digitacao.esp = 3) AND ");
    default: return {};
    }
}

// Built on the first call and returned by reference afterwards. The numbers must match
// TipoDocTransferencia, since CondicaoEspecie casts them back to it.
const QList<ItemLista>& ItensTipoDoc() {
    static const QList<ItemLista> itens = {
        {QStringLiteral("Todos"), 1},
        {QStringLiteral("Duplicatas"), 2},
        {QStringLiteral("Cheques"), 3},
        {QStringLiteral("Notas"), 4},
        {QStringLiteral("Outras"), 5},
        {QStringLiteral("Duplicatas e Cheques"), 6},
        {QStringLiteral("Duplicatas e Notas"), 7},
        {QStringLiteral("Cheques e Notas"), 8},
    };
    return itens;
}

// The numbers must match ComparacaoValor, which operadorValor casts them back to.
const QList<ItemLista>& ItensComparacaoValor() {
    static const QList<ItemLista> itens = {
        {QStringLiteral("Maior a"), 1}, {QStringLiteral("Menor a"), 2}, {QStringLiteral("Igual a"), 3}};
    return itens;
}

ConsultaTransferencia MontaBuscaTransferencia(const FiltrosTransferencia& f) {
    ConsultaTransferencia c{kBusca, {}};
    // Adds a condition and its value together, because the placeholders are positional: the nth
    // "?" takes the nth entry of valores.
    auto poe = [&c](const QString& condicao, const QVariant& valor) {
        c.sql += condicao;
        c.valores << valor;
    };
    // For the due and operation dates, text that does not read as a date leaves the filter out, so
    // an empty or half-typed box does not narrow the search.
    auto poeData = [&poe](const QString& texto, const QString& condicao) {
        const QDate d = lerDataDigitada(texto.trimmed());
        if (d.isValid()) poe(condicao, d);
    };
    if (f.orfaos) c.sql += QStringLiteral("digitacao.conta_id = 0 AND ");
    poeData(f.vencInicial, QStringLiteral("digitacao.vencimento >= ? AND "));
    poeData(f.vencFinal, QStringLiteral("digitacao.vencimento <= ? AND "));
    poeData(f.opDataInicial, QStringLiteral("operacao.data_2 >= ? AND "));
    poeData(f.opDataFinal, QStringLiteral("operacao.data_2 <= ? AND "));
    if (!f.operacao.isEmpty()) poe(QStringLiteral("digitacao.operacao_id = ? AND "), IdOuTexto(f.operacao));
    if (!f.valor.isEmpty()) {
        const QString op = operadorValor(f.comparacao);
        // Four decimals, and 0 for a text that is no number.
        if (!op.isEmpty()) poe(op, LerNumero(Formata4Casas(f.valor)).value_or(0));
    }
    if (!f.digitacao_id.isEmpty()) poe(QStringLiteral("digitacao.digitacao_id = ? AND "), IdOuTexto(f.digitacao_id));
    c.sql += CondicaoEspecie(f.tipoDoc);
    // Only checked for emptiness: a text that is no date matches nothing.
    if (!f.transfInicial.isEmpty())
        poe(QStringLiteral("digitacao.data_tr >= ? AND "), db::dataOuNulo(lerDataDigitada(f.transfInicial.trimmed())));
    if (!f.transfFinal.isEmpty())
        poe(QStringLiteral("digitacao.data_tr <= ? AND "), db::dataOuNulo(lerDataDigitada(f.transfFinal.trimmed())));
    // 0 stands for all clients and adds no condition.
    if (f.cli_id > 0) poe(QStringLiteral("digitacao.cli_id = ? AND "), id64(f.cli_id));
    // When the flag is off there is no condition at all, so titles of both open and closed
    // operations are found.
    if (f.fechado) c.sql += QStringLiteral("digitacao.fechado = 1 AND ");
    // These two conditions always apply and carry no trailing AND, so the statement is valid even
    // when no filter is set.
    c.sql += QStringLiteral(
        "digitacao.baixado = 0 AND digitacao.excluido = 0 ORDER BY digitacao.vencimento, digitacao.valor");
    return c;
}

QList<TituloTransferencia> BuscaTitulosTransferencia(const QString& strConn, const FiltrosTransferencia& f) {
    const ConsultaTransferencia c = MontaBuscaTransferencia(f);
    QSqlQuery q = db::executar(strConn, c.sql, c.valores);
    QList<TituloTransferencia> r;
    while (q.next()) {
        TituloTransferencia t;
        t.digitacao_id = q.value(0).toLongLong();
        t.docto = q.value(1).toString();
        t.vencimento = q.value(2).toDate();
        t.conta = q.value(3).toString();
        t.esp = static_cast<qint16>(q.value(4).toInt());
        // The amount is held as Moeda from here on and returns to double only to be formatted.
        t.valor = Moeda::deDouble(q.value(5).toDouble());
        t.sacado = q.value(6).toString();
        t.cliente = q.value(7).toString();
        t.conta_id = q.value(8).toLongLong();
        t.observacao = q.value(9).toString();
        r.append(t);
    }
    return r;
}

// The order of the cells is the order of the list's columns. The kind is cut to its first letter.
QStringList CelulasTransferencia(const TituloTransferencia& t) {
    return {QStringLiteral("Sim"),
            t.docto,
            MostraValor(t.valor.paraDouble()),
            textoData(t.vencimento),
            NomeEspecie(t.esp).left(1),
            t.cliente,
            t.sacado,
            t.conta,
            t.observacao};
}

QList<ItemLista> CarregaContasDestino(const QString& strConn) {
    QList<ItemLista> r;
    // Keeps the order CarregaListaContas gives, with conta_id as the item data that
    // TransfereTitulos later receives.
    for (const EntradaConta& c : CarregaListaContas(strConn)) r.append({c.texto, c.conta_id});
    return r;
}

QList<ItemLista> CarregaClientesTransferencia(const QString& strConn) {
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN nome, cli_id FROM clientes ORDER BY nome"));
    QList<ItemLista> r;
    while (q.next()) r.append({q.value(0).toString(), q.value(1).toLongLong()});
    return r;
}

// The label keeps its leading space when the count is left out: 3 titles read "3 Títulos, Valor
// Total de: ...", and none reads " Títulos, Valor Total de: ...".
QString TextoTotalTransferencia(int marcados, Moeda total) {
    return (marcados > 0 ? QString::number(marcados) : QString()) + QStringLiteral(" Títulos, Valor Total de: ") +
           MostraValor(total.paraDouble());
}

int TransfereTitulos(const QString& strConn, const QList<qint64>& ids, qint64 conta_id, QList<qint64>* naoGravados) {
    QList<qint64> validos;
    for (qint64 id : ids)
        if (id > 0) validos.append(id);
    // With no usable id it returns before a transaction is opened.
    if (validos.isEmpty()) return 0;
    int escritos = 0;
    db::Transacao t(strConn);
    for (qint64 id : validos) {
        // The state is tested inside the UPDATE, so there is no gap between check and write.
        // CURDATE() takes the date from the server, so workstation clocks play no part.
        const int n = db::executarComando(strConn,
                                          QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), conta_id = ? WHERE "
                                                         "digitacao_id = ? AND baixado = 0 AND excluido = 0"),
                                          {id64(conta_id), id64(id)});
        escritos += n;
        // Ids are added as the loop runs, before the commit, so the list is meaningful only once
        // the function has returned normally. A caller that passes no list still gets the count.
        if (n == 0 && naoGravados) naoGravados->append(id);
    }
    // Reached only when every UPDATE has run without throwing, which keeps the transfer all or
    // nothing.
    t.commit();
    return escritos;
}

}  // namespace quelvar
