/*
 * Fills the client risk panel from a series of queries on the shared connection string, in stages.
 * The client is looked up first, and the id found then drives the queries on titles, adjustments
 * and operations, while the stored document drives the one on the client as drawee. Figures are
 * gathered in a local array and copied to the first grid at each stage, so the order of the
 * queries decides what is visible after a failure. Amounts travel as integers in ten-thousandths
 * and become text only when a row is built.
 */
#include "figuras_cliente.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"

#include <QSqlQuery>
#include <cmath>

namespace quelvar {

namespace {

using namespace linha_risco;
using namespace figuras_risco;

QString texto(const QSqlQuery& q, int coluna) {
    const QVariant v = q.value(coluna);
    return v.isNull() ? QString() : v.toString();
}

LinhaRisco linhaResumo(const char* rotulo, qint64 dezmilesimos, const QString& qtd = QString()) {
    return {QString::fromUtf8(rotulo), textoValor(dezmilesimos), qtd, std::nullopt, std::nullopt};
}

}  // namespace

bool ClienteNaListaNegra(qint64 cli_id) {
    // A NULL flag, or a value other than 1, also counts as not blacklisted.
    const QVariant v =
        db::escalar(strConn, QStringLiteral("SELECT lista_negra from cli_dados where cli_id = ?"), {cli_id});
    return v.isValid() && !v.isNull() && v.toInt() == 1;
}

qint64 DocumentoDoCliente(qint64 cli_id) {
    const QVariant v =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cpf_cnpj FROM clientes WHERE cli_id = ?"), {cli_id});
    return v.isValid() ? v.toLongLong() : 0;
}

// The result is reset first, so nothing of a previously shown client survives, even when this one
// is not found.
void LeFigurasCliente(const QString& cpfcnpj, qint64 clienteSolicitado, const QDate& hoje, FigurasCliente& r) {
    r = FigurasCliente{};
    r.txcnpj_cpf = cpfcnpj;
    std::array<Figura, acertos> f{};  // rows 1 to 19
    // Row numbers start at 1 and the array at 0; n must stay within 1 to acertos, as nothing
    // checks it.
    auto figura = [&f](int n) -> Figura& { return f[static_cast<size_t>(n - 1)]; };
    // What was read so far stays on the panel when a later query fails.
    auto publicar = [&](int ate) {
        // The grid is rebuilt from row 1 on each call, so figures changed since the last call are
        // picked up too.
        r.vg1.clear();
        for (int n = 1; n <= ate; ++n) r.vg1.append(linha(n, figura(n)));
        if (ate >= acertos) r.vg1[acertos - 1].posicao = QStringLiteral("Acertos");
        aplicarCores(r.vg1, cor_risco::azul);
    };
    // Runs before the search: an unknown client still gets the first rows, with zero figures.
    publicar(outrosLiquidados);

    const QString busca = QStringLiteral(
        "SELECT SQL_NO_CACHE clientes.cli_id, clientes.nome, clientes.cpf_cnpj, cli_dados.Endereco, cli_dados.cep, "
        "cli_dados.cidade, cli_dados.bairro, cli_dados.uf, cli_dados.observacoes, cli_dados.fone, cli_dados.celular, "
        "cli_dados.fax, cli_dados.contato FROM Clientes JOIN cli_dados ON clientes.cli_id = cli_dados.cli_id WHERE ");
    // A requested id wins over the document. CodigoCPFCNPJ's result is rounded to a whole number
    // before it is bound, since a plain cast would cut a fraction off.
    QSqlQuery q = clienteSolicitado >= 1
                      ? db::executar(strConn, busca + QStringLiteral("clientes.cli_id = ?"), {clienteSolicitado})
                      : db::executar(strConn, busca + QStringLiteral("cpf_cnpj = ?"),
                                     {static_cast<qint64>(std::llround(CodigoCPFCNPJ(cpfcnpj)))});
    if (!q.next()) return;
    r.encontrado = true;
    r.cli_id = q.value(0).toLongLong();
    r.nome = texto(q, 1);
    r.documento = q.value(2).toLongLong();
    // From here the stored document replaces the one the caller passed, which may belong to
    // another client when an id was requested.
    r.txcnpj_cpf = CPFCNPJDoCodigo(q.value(2).toString());
    ContatoCliente& c = r.contato;
    c.txEndereco = texto(q, 3);
    // The postal code is read as a number, so its leading zeros are put back: 1310100 becomes
    // "01310100". NULL stays empty instead of turning into "00000000".
    c.txCep = q.value(4).isNull() ? QString() : QStringLiteral("%1").arg(q.value(4).toLongLong(), 8, 10, QLatin1Char('0'));
    c.txCidade = texto(q, 5);
    c.txBairro = texto(q, 6);
    c.txUf = texto(q, 7);
    c.txObservacoes = texto(q, 8);
    c.txFone = texto(q, 9);
    c.txContatoFone = texto(q, 10);
    c.txFax = texto(q, 11);
    c.txContato = texto(q, 12);
    q.finish();

    const qint64 id = r.cli_id;
    // The client's id is always bound first, so cli_id = ? must be the first placeholder of each
    // statement passed here; extra values follow in order.
    auto consultar = [&](const QString& sql, QVariantList valores = {}) {
        valores.prepend(id);
        return db::executar(strConn, sql, valores);
    };

    // The client found, not the first one holding its document.
    q = consultar(QStringLiteral("SELECT operacao.operacao_id from operacao WHERE operacao.cli_id = ? LIMIT 1"));
    if (!q.next()) {
        r.semOperacoes = true;
        r.vg1.clear();
        return;
    }
    q.finish();

    // The order matters, as lerBlocos asks for them by index: settled, open and not yet due, open
    // and overdue. A title due today falls in the second, so no open title is counted twice.
    const QString blocos[] = {
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cli_id = ? AND excluido = 0 AND fechado = 1 AND baixado > 0 GROUP BY esp"),
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cli_id = ? AND excluido = 0 AND baixado = 0 AND vencimento >= CURDATE() AND (fechado = 1 OR "
                       "substituto = 1) "
                       "GROUP BY esp"),
        QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE "
                       "cli_id = ? AND excluido = 0 AND baixado = 0 AND vencimento < CURDATE() AND (fechado = 1 OR "
                       "substituto = 1) "
                       "GROUP BY esp"),
    };
    const BlocosRisco b = lerBlocos([&](int i) { return consultar(blocos[i]); }, f.data());
    const Bloco& liquidados = b.liquidados;
    const Bloco& vencidos = b.vencidos;
    r.vpb_dup = b.barras.vpb_dup;
    r.vpb_che = b.barras.vpb_che;
    r.vpb_venc = b.barras.vpb_venc;
    publicar(totalRisco);

    // No clearing window on Saturday and Sunday: the row stays at zero.
    if (const auto inicio = inicioCompensacao(hoje)) {
        q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                     "digitacao WHERE cli_id = ? AND excluido = 0 AND fechado = 1 AND baixado = 1 AND "
                                     "baixa <= "
                                     "CURDATE() AND baixa >= ? AND valor <= 300 AND esp = 1 GROUP BY esp"),
                      {*inicio});
        // The sum is column 2 here because esp sits between it and the count; the counters below
        // have no esp and use column 1.
        lerFigura(q, figura(emCompensacao), 0, 2);
    }

    // Each statement gives at most one row, because the grouped column is fixed by its own filter.
    // The last one has no GROUP BY, so it returns a row even with no match, and it sums the late
    // charges, not the title values.
    const std::pair<int, const char*> contadores[] = {
        {protestados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cli_id = ? AND excluido = 0 AND fechado = 1 AND protesto = 1 GROUP BY protesto"},
        {recomprados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cli_id = ? AND excluido = 0 AND fechado = 1 AND recompra = 1 GROUP BY recompra"},
        {prorrogados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cli_id = ? AND excluido = 0 AND fechado = 1 AND prorrogado = 1 GROUP BY prorrogado"},
        {pagosEmAtraso, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                        "cli_id = ? AND excluido = 0 AND fechado = 1 AND baixa_vencido = 1 GROUP BY baixa_vencido"},
        {multasPagas, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(mora_valor) As ValorTotal From digitacao WHERE "
                      "cli_id = ? AND excluido = 0 AND fechado = 1 AND mora_valor > 0 "},
    };
    for (const auto& [n, sql] : contadores) {
        q = consultar(QString::fromLatin1(sql));
        lerFigura(q, figura(n), 0, 1);
    }

    // Only the overdue total against the settled total.
    r.vpb_liq = barraLiquidez(vencidos.totalCentavos * 100, liquidados.totalCentavos, barraCem());

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE SUM(valor) As ValorTotal From acertos WHERE cli_id = ?"));
    if (q.next()) figura(acertos).dezmilesimos = valorDoSql(q.value(0));
    publicar(acertos);

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(bruto) As ValorTotal From operacao WHERE "
                                 "cli_id = ?  AND situacao = 1 "));
    qint64 operado = 0, operacoes = 0;
    if (q.next()) {
        operacoes = q.value(0).toLongLong();
        // With no closed operation the count is 0 and SUM is NULL, so the sum is read only when
        // something was counted.
        if (operacoes > 0) operado = valorDoSql(q.value(1));
    }
    r.vg2.append(linhaResumo("Total Operado", operado, operacoes > 0 ? QString::number(operacoes) : QString()));
    // The average of the exact total, to the cent, half away from zero; no closed operation: 0.
    qint64 media = 0;
    if (operacoes > 0) {
        // Example: 10.00 over 3 operations is 100000; a = 200000 + 300 = 200300, divided by 600
        // gives 333 cents, stored as 33300. Working on the absolute value and restoring the sign
        // makes negatives round like positives.
        const qint64 a = std::llabs(operado) * 2 + 100 * operacoes;  // (2|x| + 100n) / 200n
        media = (operado < 0 ? -1 : 1) * (a / (200 * operacoes)) * 100;
    }
    r.vg2.append(linhaResumo("Média por OP", media));
    r.vg2.append(linhaResumo(
        "Total Liquidados",
        (centavos(figura(1).dezmilesimos) + centavos(figura(2).dezmilesimos) + centavos(figura(3).dezmilesimos)) * 100));

    // Matches the drawee's document, not cli_id, so it finds open titles that name this client as
    // drawee, whichever client they belong to.
    const QVariant comoSacado = db::escalar(
        strConn,
        QStringLiteral("SELECT SUM(digitacao.valor) As ValorTotal FROM digitacao WHERE digitacao.baixado = 0 AND "
                       "digitacao.excluido = 0 AND cnpj_cpf = ?"),
        {r.documento});
    const qint64 risco = valorDoSql(comoSacado);
    r.vg2.append(linhaResumo("Risco Como Sacado", risco > 0 ? risco : 0));
}

}  // namespace quelvar
