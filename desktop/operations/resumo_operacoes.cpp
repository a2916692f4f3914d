/*
 * Builds the summary by appending lines to one string while a single query object is pointed at
 * one statement after another. Each statement is a select list, the search's expression with its
 * values, and at times a GROUP BY tail, so the totals, the states and the clients all describe the
 * same rows. The helpers read whatever row the query stands on, which makes the order of reading
 * and advancing matter. The text ends early when there is no client to name or just one to report.
 */
#include "resumo_operacoes.h"

#include "banco.h"
#include "formatos.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

const QString kFim = QStringLiteral("\r\n");

// Neither cabeca nor cauda may hold a placeholder of its own: t.valores covers exactly those
// inside t.sql.
QSqlQuery roda(const QString& strConn, const QString& cabeca, const SqlComValores& t, const QString& cauda = {}) {
    return db::executar(strConn, cabeca + t.sql + cauda, t.valores);
}

// A sum without value (no row had one) counts as zero.
Moeda soma(const QSqlQuery& q, const char* coluna) { return MoedaDoServidor(q.value(QLatin1String(coluna))).value_or(Moeda{}); }

// Goes through soma, so a total with no values prints as zero money and not as a blank.
QString dinheiro(const QSqlQuery& q, const char* coluna) { return MoedaRegional(soma(q, coluna)); }

}  // namespace

QString TextoResumoOperacoes(const QString& strConn, const SqlComValores& t) {
    // The text opens with an empty line.
    QString r = kFim;
    auto linha = [&r](const QString& s) { r += s + kFim; };
    linha(QStringLiteral("Resumo das Operações Listadas"));
    linha(QStringLiteral("-----------------------------"));
    linha(QString());

    QSqlQuery q = roda(strConn, QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Operac "), t);
    const qint64 operacoes = q.next() ? q.value(0).toLongLong() : 0;
    linha(QStringLiteral("Foram encontradas ") + QString::number(operacoes) + QStringLiteral(" operações."));

    q = roda(strConn,
             QStringLiteral(
                 "SELECT SQL_NO_CACHE SUM(custodiado) As custodiado, SUM(operacao.subtot_serv) As subtot_serv, "
                 "SUM(operacao.desp_transp) As desp_transp, SUM(operacao.desp_outras) As desp_outras, SUM(operacao.tot_rec) "
                 "as rec, SUM(operacao.desp_check) As desp_check, SUM(operacao.desp_doc) As desp_doc, "
                 "SUM(operacao.subtot_reemb) AS subtot_reemb,  SUM(operacao.bruto) As Valorbruto, SUM(operacao.liquido) As "
                 "Valorliquido, SUM(operacao.subtot_impostos) As Valorlimpostos, SUM(operacao.des) As Valorldes, "
                 "SUM(operacao.adval) As Valorladval, SUM(operacao.subtot_iof) As Valorliof, SUM(operacao.cpmf) As "
                 "Valorlcpmf "),
             t);
    // Sums without GROUP BY give one row even when no operation matches; the columns are then NULL
    // and print as zero.
    q.next();
    linha(QStringLiteral("Com um Total Bruto de: ") + dinheiro(q, "Valorbruto"));
    linha(QStringLiteral(" Total Líquido de: ") + dinheiro(q, "Valorliquido"));
    linha(QStringLiteral(" Total Custodiado de: ") + dinheiro(q, "custodiado"));
    // Each operand as its currency text shows it.
    const Moeda lucro =
        CentavosDe(soma(q, "Valorbruto")) - CentavosDe(soma(q, "Valorliquido")) - CentavosDe(soma(q, "custodiado"));
    // Gross less net less custodied: 1.000,00, 900,00 and 20,00 give 80,00. As the operands are
    // taken in cents first, the result agrees with a subtraction of the three amounts printed
    // above it.
    linha(QStringLiteral(" Total Lucro Bruto de: ") + MoedaRegional(lucro));
    linha(QStringLiteral(" ----------------------------"));
    linha(QStringLiteral(" Total de recompras realizadas em operação de: ") + dinheiro(q, "rec"));
    linha(QStringLiteral(" Total de Deságio: ") + dinheiro(q, "Valorldes"));
    linha(QStringLiteral(" Total de Ad Valorem : ") + dinheiro(q, "Valorladval"));
    linha(QStringLiteral(" Total de Impostos : ") + dinheiro(q, "Valorlimpostos"));
    linha(QStringLiteral(" Total de Despesas (Transportes) : ") + dinheiro(q, "desp_transp"));
    linha(QStringLiteral(" Total de Despesas (Documentação) : ") + dinheiro(q, "desp_doc"));
    linha(QStringLiteral(" Total de Despesas (Checagem) : ") + dinheiro(q, "desp_check"));
    linha(QStringLiteral(" Total de Despesas (Outros) : ") + dinheiro(q, "desp_outras"));
    linha(QStringLiteral(" Total de Despesas (Serviços) : ") + dinheiro(q, "subtot_serv"));
    linha(QStringLiteral(" Total de Acertos : ") + dinheiro(q, "subtot_reemb"));
    linha(QStringLiteral(" ----------------------------"));
    linha(QStringLiteral(" Total de IOF : ") + dinheiro(q, "Valorliof"));
    linha(QStringLiteral(" Total de CPMF : ") + dinheiro(q, "Valorlcpmf"));

    // One row for each state present, so a state without operations gets no line, and an empty
    // search leaves the heading alone.
    q = roda(strConn, QStringLiteral("SELECT SQL_NO_CACHE operacao.situacao, COUNT(*) As Operac "), t,
             QStringLiteral(" GROUP BY operacao.situacao "));
    linha(QStringLiteral("Dentre essas operações existem: "));
    while (q.next()) {
        const qint64 n = q.value(1).toLongLong();
        const QString estado = SituacaoOperacao(q.value(0));
        // The plural puts an s on the state's name as well, so that name has to be one whose
        // plural is formed that way.
        if (n > 1)
            linha(QStringLiteral(" - ") + QString::number(n) + QStringLiteral(" operações ") + estado + QStringLiteral("s"));
        else
            linha(QStringLiteral(" - ") + QString::number(n) + QStringLiteral(" operação ") + estado);
    }

    // Grouped by client, the number of rows is the number of clients; the count inside each row is
    // not read.
    q = roda(strConn, QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Operac "), t, QStringLiteral(" GROUP BY operacao.cli_id"));
    qint64 clientes = 0;
    while (q.next()) ++clientes;
    if (clientes > 1)
        linha(QStringLiteral("Foram listados ") + QString::number(clientes) + QStringLiteral(" clientes onde: "));
    else if (clientes == 1)
        linha(QStringLiteral("Foi listado apenas 1 cliente "));

    // Needs the search's expression to bring in the clientes table. Descending order makes the
    // first row the client with the highest gross value, and it is that value, not the number of
    // operations, that decides who operated most.
    q = roda(strConn,
             QStringLiteral("SELECT SQL_NO_CACHE clientes.nome, COUNT(*) As Operac, SUM(operacao.bruto) As Valorbruto "), t,
             QStringLiteral(" GROUP BY operacao.cli_id ORDER BY Valorbruto DESC"));
    if (!q.next()) return r;
    // Copies the current row into texts, so the results outlive the next q.next().
    auto cliente = [&q] {
        return std::make_tuple(q.value(0).toString(), QString::number(q.value(1).toLongLong()), dinheiro(q, "Valorbruto"));
    };
    const auto [nome, ops, valor] = cliente();
    if (clientes > 1)
        linha(QStringLiteral("O Cliente que mais operou foi: ") + nome + QStringLiteral(" um valor de: ") + valor +
              QStringLiteral(" em ") + ops + QStringLiteral(" operações."));
    else
        linha(nome + QStringLiteral(" operou um valor de: ") + valor + QStringLiteral(" em ") + ops + QStringLiteral(" operações."));
    // With a single client the ranking would repeat the line just written.
    if (clientes <= 1) return r;
    linha(clientes < 20 ? QStringLiteral("O seu Top ") + QString::number(clientes) + QStringLiteral(" de clientes: ")
                        : QStringLiteral("O seu Top 20 de clientes: "));
    int lidas = 0;
    // The query already stands on the first client, read above for the top line, so the body runs
    // before advancing; a plain while would drop that client from the ranking. The count is tested
    // before q.next(): with 25 clients, lidas reaches 20 after the twentieth line and the loop
    // stops, and with 3 it ends when q.next() fails.
    do {
        const auto [n, o, v] = cliente();
        linha(QStringLiteral(" - ") + n + QStringLiteral(", ") + o + QStringLiteral(" operação(ões), com um valor total de: ") + v);
    } while (++lidas < 20 && q.next());
    return r;
}

}  // namespace quelvar
