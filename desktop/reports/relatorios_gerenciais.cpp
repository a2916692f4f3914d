/*
 * Builds the management pages: the postings of one expense, client adjustments in a period, the
 * cash flow of chosen operations, audits of due-date extensions and a monthly statement. Each
 * Imprime function loads its template before querying and stops if that fails, then assembles the
 * page in memory and hands it to gravaEMostra, which writes and opens it. Most pages repeat the
 * row section per record and blank leftover placeholders at the end; the monthly statement instead
 * fills numbered marks in one fixed page. No function here catches a database error, so one leaves
 * before anything is written.
 */
#include "relatorios_gerenciais.h"

#include "banco.h"
#include "busca_operacoes.h"
#include "controle_despesas.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "lancamentos.h"
#include "prompter.h"
#include "relatorios.h"
#include "valores_sql.h"

#include <QHash>
#include <QSqlQuery>

namespace quelvar {

namespace {

QString e(const QString& t) { return EscapaHtml(t); }
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
QString dataBr(const QVariant& v) {
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}
// When MoedaDoBanco gives no amount the value counts as zero, so its row still appears and the
// totals stay unchanged.
Moeda quantia(const QVariant& v) { return MoedaDoBanco(v).value_or(Moeda{}); }

// One copy of the row section with the placeholders filled in order.
QString linha(const QString& secao, const Preenchimentos& valores) { return Preenche(secao, valores); }

void gravaEMostra(const QString& pagina) {
    if (const auto caminho = GravaRelatorio(pagina)) AbreRelatorio(*caminho, true);
}

}  // namespace

// ---- one history's postings ----

void ImprimeDespesasHistorico(const QString& strConn, qint16 id, const QDate& inicio, const QDate& fim) {
    const auto modelo = CarregaModelo(kModeloDespesasHistorico, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    // The expense's name is joined through the bound id and the company through the fixed id 1, so
    // each row carries both and the heading can be taken from the first. The LEFT JOIN on
    // caixa_nova keeps an entry that has no cash line, and gives one row per line when it has
    // several.
    QString sql = QStringLiteral(
        "SELECT entradas.data_lanc, caixa_nova.conta_id, entradas.valor, caixa_nova.observacoes, contas.nome AS conta, "
        "configs_empresa.empresa, historico.historico, historico_cat.categoria FROM entradas LEFT JOIN caixa_nova ON "
        "caixa_nova.entrada_id = entradas.entrada_id LEFT JOIN historico ON historico.historico_id = ? LEFT JOIN "
        "historico_cat ON historico_cat.historico_cat_id = historico.historico_cat_id LEFT JOIN configs_empresa ON "
        "configs_empresa.configs_empresa_id = 1 LEFT JOIN contas ON contas.conta_id = caixa_nova.conta_id WHERE "
        "entradas.historico_id = ? ");
    QVariantList valores = {id64(id), id64(id)};
    // An invalid date leaves its side of the period open. Each date is bound right after its
    // condition is appended, which keeps values and marks in step.
    if (inicio.isValid()) {
        sql += QStringLiteral("AND entradas.data_lanc >= ? ");
        valores << inicio;
    }
    if (fim.isValid()) {
        sql += QStringLiteral("AND entradas.data_lanc <= ? ");
        valores << fim;
    }
    // The lines of one day in the order they were posted, so that a page never changes
    // between two runs.
    sql += QStringLiteral("ORDER BY data_lanc ASC, entradas.entrada_id, caixa_nova.caixa_id");
    QSqlQuery q = db::executar(strConn, sql, valores);

    const QString kConta = QStringLiteral("<#CONTA#>");
    const QString kValor = QStringLiteral("<#VALOR#>");
    const QString kObs = QStringLiteral("<#OBS#>");
    const QString& secao = modelo->secao1;
    QString pagina = modelo->cabecalho;
    QString empresa;
    QString titulo;
    bool primeira = true;
    QDate anterior;
    Moeda dia;
    Moeda total;
    const auto separador = [&] { pagina += LinhaSeparadora(secao, {kConta, kValor, kObs}); };
    const auto subtotal = [&](const QDate& data) {
        pagina += linha(secao, {{kConta, Negrito(data.toString(QStringLiteral("dd/MM/yyyy")))},
                                {kValor, Negrito(MoedaRegional(dia))},
                                {kObs, QString()}});
    };
    while (q.next()) {
        const QDate data = q.value(0).toDate();
        if (primeira) {
            empresa = texto(q.value(5));
            titulo = texto(q.value(7)) + QStringLiteral(" - ") + texto(q.value(6));
        }
        // Rows arrive sorted by date, so a change from `anterior` is enough to find a new day.
        if (primeira || data != anterior) {
            if (!primeira && total > Moeda{}) {
                subtotal(anterior);
                separador();
                dia = Moeda{};
            }
            pagina += linha(secao, {{kConta, Negrito(data.toString(QStringLiteral("dd/MM/yyyy")))},
                                    {kValor, QString()},
                                    {kObs, QString()}});
        }
        // A posting without a cash line or an account counts as not on account 1.
        const bool caixaGeral = !q.value(1).isNull() && q.value(1).toLongLong() == 1;
        // Account 1 keeps the stored sign and any other account reverses it: a stored 80.00 shows
        // as 80.00 on account 1 and as -80.00 on account 2. The sums take this same value, so they
        // agree with the printed lines.
        const Moeda mostrado = CentavosDe(caixaGeral ? quantia(q.value(2)) : -quantia(q.value(2)));
        pagina += linha(secao, {{kConta, e(texto(q.value(4)))}, {kValor, MoedaRegional(mostrado)}, {kObs, e(texto(q.value(3)))}});
        dia += mostrado;
        total += mostrado;
        anterior = data;
        primeira = false;
    }
    if (primeira) {
        // Nothing in the period: the company and the expense's name read apart.
        QSqlQuery c = db::executar(strConn,
                                   QStringLiteral("SELECT configs_empresa.empresa, historico.historico, "
                                                  "historico_cat.categoria FROM configs_empresa LEFT JOIN historico ON "
                                                  "historico.historico_id = ? LEFT JOIN historico_cat ON "
                                                  "historico_cat.historico_cat_id = historico.historico_cat_id WHERE "
                                                  "configs_empresa.configs_empresa_id = 1"),
                                   {id64(id)});
        if (c.next()) {
            empresa = texto(c.value(0));
            // configs_empresa is the table read from, so the company comes even when the id
            // matches no history; the title then stays empty.
            if (!c.value(1).isNull()) titulo = texto(c.value(2)) + QStringLiteral(" - ") + texto(c.value(1));
        }
    } else {
        // The loop writes a day's subtotal only when the next day starts, so the last day's is
        // written here.
        if (total > Moeda{}) subtotal(anterior);
        separador();
    }
    pagina += linha(secao, {{kConta, QStringLiteral("<b>Total das despesas:</b>")},
                            {kValor, Negrito(MoedaRegional(total))},
                            {kObs, QString()}});
    pagina += modelo->rodape;
    // Runs over the finished page, after the rows got their own values, so <#CONTA#>, <#VALOR#>
    // and <#OBS#> are blanked only where the head or foot still holds them.
    pagina = Preenche(std::move(pagina), {{QStringLiteral("<#EMPRESA#>"), e(empresa)},
                                          {kValor, QString()},
                                          {kObs, QString()},
                                          {QStringLiteral("<#DESPHIST#>"), e(titulo)},
                                          {kConta, QString()},
                                          {kMarcaRecord1, QString()},
                                          {kMarcaEndRecord1, QString()}});
    gravaEMostra(pagina);
}

// ---- adjustments of all clients ----

void ImprimeAcertosPeriodo(const QString& strConn, const QDate& dtini, const QDate& dtfim) {
    const auto modelo = CarregaModelo(kModeloAcertosPeriodo, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral(
            "SELECT acertos.operacao_id, acertos.valor, acertos.observacoes, acertos.data_lanc, clientes.nome, "
            "clientes.cpf_cnpj, historico.historico, historico_cat.categoria FROM acertos JOIN clientes ON "
            "clientes.cli_id = acertos.cli_id JOIN historico ON acertos.historico_id = historico.historico_id JOIN "
            "historico_cat ON historico_cat.historico_cat_id = historico.historico_cat_id WHERE acertos.data_lanc >= ? "
            "AND acertos.data_lanc <= ? ORDER BY acertos.data_lanc ASC"),
        {db::dataOuNulo(dtini), db::dataOuNulo(dtfim)});
    // Paired by index with `valores` below, whose order differs from the SELECT's columns; change
    // both lists together.
    const QStringList campos = {QStringLiteral("<#VAL#>"),  QStringLiteral("<#CLIENT#>"), QStringLiteral("<#DOC#>"),
                                QStringLiteral("<#OPER#>"), QStringLiteral("<#HIST#>"),   QStringLiteral("<#OBS#>"),
                                QStringLiteral("<#DTLANC#>")};
    QString pagina = modelo->cabecalho;
    while (q.next()) {
        const QStringList valores = {MoedaRegional(quantia(q.value(1))),
                                     e(texto(q.value(4))),
                                     e(q.value(5).isNull() ? QString() : CPFCNPJDoCodigo(q.value(5).toString())),
                                     e(texto(q.value(0))),
                                     e(texto(q.value(7)) + QStringLiteral(" - ") + texto(q.value(6))),
                                     e(texto(q.value(2))),
                                     dataBr(q.value(3))};
        Preenchimentos p;
        for (int i = 0; i < campos.size(); ++i) p.append({campos[i], valores[i]});
        pagina += linha(modelo->secao1, p);
    }
    // With no adjustment in the period the loop adds nothing and the page still comes out, as head
    // and foot with the two dates.
    pagina += modelo->rodape;
    Preenchimentos finais;
    for (const QString& c : campos) finais.append({c, QString()});
    finais += Preenchimentos{{QStringLiteral("<#EMPRESA#>"), e(IDR_EMPRESA)},
                             {QStringLiteral("<#DTINI#>"), dtini.toString(QStringLiteral("dd/MM/yyyy"))},
                             {QStringLiteral("<#DTFIM#>"), dtfim.toString(QStringLiteral("dd/MM/yyyy"))},
                             {kMarcaRecord1, QString()},
                             {kMarcaEndRecord1, QString()}};
    gravaEMostra(Preenche(std::move(pagina), finais));
}

// ---- cash flow ----

ConsultaFluxo MontaConsultaFluxo(const QList<qint64>& operacoes) {
    // Gives one condition per operation, joined by OR, with its id at the same position in
    // `valores`: ids 7 and 9 give two marks bound to 7 and 9. The list must not be empty, or WHERE
    // would be followed directly by GROUP BY; ImprimeFluxo returns early to keep this.
    ConsultaFluxo c;
    c.sql = QStringLiteral(
        "SELECT SUM(digitacao.valor) as val, COUNT(digitacao.valor) as num, MONTH(digitacao.vencimento) AS mes, "
        "YEAR(digitacao.vencimento) AS ano FROM digitacao WHERE ");
    for (int i = 0; i < operacoes.size(); ++i) {
        c.sql += i == 0 ? QStringLiteral("digitacao.operacao_id = ?") : QStringLiteral(" OR digitacao.operacao_id = ?");
        c.valores << id64(operacoes[i]);
    }
    // Year sorts ahead of month, so 12/2024 comes before 1/2025; grouping by both keeps the same
    // month of two years apart.
    c.sql += QStringLiteral(" GROUP BY MONTH(digitacao.vencimento), YEAR(digitacao.vencimento) ORDER BY "
                            "YEAR(digitacao.vencimento), MONTH(digitacao.vencimento)");
    return c;
}

void ImprimeFluxo(const QString& strConn, const QList<qint64>& operacoes) {
    if (operacoes.isEmpty()) return;
    const auto modelo = CarregaModelo(kModeloFluxo, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    const ConsultaFluxo c = MontaConsultaFluxo(operacoes);
    QSqlQuery q = db::executar(strConn, c.sql, c.valores);
    const QString kMes = QStringLiteral("<#MES#>");
    const QString kNum = QStringLiteral("<#NUM#>");
    const QString kTot = QStringLiteral("<#TOT#>");
    QString pagina = modelo->cabecalho;
    while (q.next()) {
        // Titles with no due date form a group of their own, shown with a blank month. Otherwise
        // month and year are joined without padding, as in 3/2025.
        const QString mes = q.value(2).isNull() ? QString() : texto(q.value(2)) + u'/' + texto(q.value(3));
        pagina += linha(modelo->secao1, {{kMes, mes}, {kNum, texto(q.value(1))}, {kTot, MoedaRegional(quantia(q.value(0)))}});
    }
    pagina += modelo->rodape;
    gravaEMostra(Preenche(std::move(pagina), {{QStringLiteral("<#EMPRESA#>"), e(IDR_EMPRESA)},
                                              {kMarcaRecord1, QString()},
                                              {kMarcaEndRecord1, QString()},
                                              {kMes, QString()},
                                              {kNum, QString()},
                                              {kTot, QString()}}));
}

// ---- extension audits ----

void ImprimeAuditoriaProrrogacoes(const QString& strConn, AuditoriaProrrogacao tipo, const QDate& hoje) {
    const auto modelo = CarregaModelo(kModeloAuditoria, VarianteModelo::UmaSecaoSemRodape);
    if (!modelo) return;
    // STRAIGHT_JOIN makes MySQL read the tables in the order written, starting from prorrogacoes.
    // The inner joins leave out an extension whose title, client or drawee is not found.
    QString sql = QStringLiteral(
        "SELECT STRAIGHT_JOIN digitacao.docto, digitacao.valor, digitacao.cnpj_cpf, digitacao.cli_id, clientes.nome, "
        "sacados.sacado, prorrogacoes.data_operacao, prorrogacoes.data_anterior, DATEDIFF(prorrogacoes.data_atual, "
        "prorrogacoes.data_anterior) As DiasProrrogado , configs_empresa. empresa, prorrogacoes.data_atual, "
        "prorrogacoes.motivo FROM prorrogacoes JOIN digitacao ON digitacao.digitacao_id = prorrogacoes.digitacao_id "
        "JOIN clientes ON clientes.cli_id = digitacao.cli_id JOIN sacados ON sacados.cnpj_cpf = digitacao.cnpj_cpf "
        "JOIN configs_empresa ON configs_empresa.configs_empresa_id = 1 WHERE ");
    QVariantList valores;
    QString vazio;
    switch (tipo) {
    case AuditoriaProrrogacao::MesAtual:
    case AuditoriaProrrogacao::MesAnterior: {
        int m = hoje.month();
        int a = hoje.year();
        // The month is lowered only for MesAnterior, because && stops before --m otherwise. In
        // January it reaches 0 and becomes December of the year before: 10/01/2025 gives 12 and
        // 2024.
        if (tipo == AuditoriaProrrogacao::MesAnterior && --m == 0) {
            m = 12;
            --a;
        }
        sql += QStringLiteral("MONTH(data_operacao) = ? AND YEAR(data_operacao) = ? ORDER BY DiasProrrogado DESC");
        valores << m << a;
        vazio = tipo == AuditoriaProrrogacao::MesAtual ? QStringLiteral("Nenhuma prorrogação realizada nesse mês!!")
                                                        : QStringLiteral("Nenhuma prorrogação realizada neo mês passado!!");
        break;
    }
    case AuditoriaProrrogacao::TresMeses:
    case AuditoriaProrrogacao::TresMesesCliente:
        // This window counts back from the server's CURDATE(), while the month audits take their
        // month from `hoje`.
        sql += QStringLiteral("prorrogacoes.data_operacao >= DATE_ADD(CURDATE(),INTERVAL - 3 MONTH)");
        // Names equal but for trailing blanks sort alike; their rows keep the order recorded.
        if (tipo == AuditoriaProrrogacao::TresMesesCliente)
            sql += QStringLiteral(" ORDER BY clientes.nome, prorrogacoes.prorrogacao_id");
        vazio = QStringLiteral("Nenhuma prorrogação realizada nos últimos 3 meses!!");
        break;
    }
    QSqlQuery q = db::executar(strConn, sql, valores);
    // This next() already stands on the first row, which is why the loop below is a do/while:
    // calling next() again before printing would skip that row. With no row the user gets the
    // message and no page is written.
    if (!q.next()) {
        MsgBox(vazio, Icone::Informacao, QStringLiteral("Atenção"));
        return;
    }

    const QStringList campos = {QStringLiteral("<#TIT#>"),    QStringLiteral("<#VALOR#>"),   QStringLiteral("<#CLI#>"),
                                QStringLiteral("<#SAC#>"),    QStringLiteral("<#OPDT#>"),    QStringLiteral("<#VENCINI#>"),
                                QStringLiteral("<#DIASPRO#>"), QStringLiteral("<#VENCFIM#>")};
    const QString& secao = modelo->secao1;
    const auto preenche = [&](const QStringList& valores) {
        Preenchimentos p;
        // value(i) gives an empty string past the end of the list, so `soma` can pass two texts
        // and have the other six columns blanked.
        for (int i = 0; i < campos.size(); ++i) p.append({campos[i], valores.value(i)});
        return linha(secao, p);
    };
    const auto soma = [&](Moeda s) {
        return preenche({QStringLiteral("<b>Total: </b>"), Negrito(MoedaRegional(s))});
    };
    const bool porCliente = tipo == AuditoriaProrrogacao::TresMesesCliente;
    const bool diasDoBanco = tipo == AuditoriaProrrogacao::MesAtual || tipo == AuditoriaProrrogacao::MesAnterior;
    const QString empresa = texto(q.value(9));
    QString pagina = modelo->cabecalho;
    Moeda subtotal;
    Moeda total;
    QString anterior;
    do {
        const QString nome = texto(q.value(4));
        // The first row finds a zero subtotal, so no total is printed ahead of it. Names are
        // compared trimmed, so "Alfa" and "Alfa " stay in one group, as the sort keeps them
        // together.
        if (porCliente && subtotal > Moeda{} && nome.trimmed() != anterior) {
            pagina += soma(subtotal);
            pagina += LinhaSeparadora(secao, campos);
            subtotal = Moeda{};
        }
        const QDate antes = q.value(7).toDate();
        const QDate depois = q.value(10).toDate();
        QString dias;
        // The month audits print the server's DATEDIFF; the others count here from the two dates,
        // 10/03 to 25/03 giving 15, and leave the cell blank if either is missing.
        if (diasDoBanco)
            dias = texto(q.value(8));
        else if (antes.isValid() && depois.isValid())
            dias = QString::number(antes.daysTo(depois));
        const Moeda valor = quantia(q.value(1));
        pagina += preenche({e(texto(q.value(0))), MoedaRegional(valor), e(nome), e(texto(q.value(5))), dataBr(q.value(6)),
                            dataBr(q.value(7)), dias, dataBr(q.value(10))});
        anterior = nome.trimmed();
        // Each title counts as its currency text shows it.
        subtotal += CentavosDe(valor);
        total += CentavosDe(valor);
    } while (q.next());
    // Only the per-client audit has sums. No following name closes the last client, so its
    // subtotal is written here, ahead of the total of all clients.
    if (porCliente) {
        pagina += soma(subtotal);
        pagina += LinhaSeparadora(secao, campos);
        pagina += soma(total);
    }
    Preenchimentos finais = {{QStringLiteral("<#EMPRESA#>"), e(empresa)},
                             {QStringLiteral("<#MES#>"), NomeMes(static_cast<qint16>(hoje.month()))},
                             {kMarcaRecord1, QString()},
                             {kMarcaEndRecord1, QString()}};
    for (const char* c : {"<#DOCTO#>", "<#VALOR#>", "<#CLI#>", "<#SAC#>", "<#OPDT#>", "<#VENCINI#>", "<#DIASPRO#>",
                          "<#VENCFIM#>"})
        finais.append({QLatin1String(c), QString()});
    gravaEMostra(Preenche(std::move(pagina), finais));
}

// ---- monthly management statement ----

const QList<LinhaRU>& LinhasRU() {
    // Pairs each line number of the statement with the id of the history summed into it. Lines of
    // one section must stay together, because ImprimeRU closes a section when the first two parts
    // of the number change; a line moved away from its section would be missing from the sum
    // printed for it.
    static const QList<LinhaRU> l = {
        {"2.1.1", 31},  {"2.1.2", 32},  {"2.1.3", 33},  {"2.1.4", 34},  {"2.1.5", 35},  {"2.1.6", 36},
        {"2.1.7", 37},  {"2.1.8", 38},  {"2.1.10", 39}, {"2.1.11", 40}, {"2.1.12", 41}, {"2.1.13", 122},
        {"2.2.1", 49},  {"2.2.2", 50},  {"2.2.3", 51},  {"2.2.4", 52},  {"2.2.5", 53},
        {"2.3.1", 59},  {"2.3.2", 60},  {"2.3.3", 61},  {"2.3.4", 62},  {"2.3.5", 63},  {"2.3.6", 64},
        {"2.3.7", 65},  {"2.3.8", 66},  {"2.3.9", 67},  {"2.3.10", 68}, {"2.3.12", 70}, {"2.3.13", 71},
        {"2.3.14", 72}, {"2.3.15", 73}, {"2.3.16", 74}, {"2.3.17", 75}, {"2.3.18", 76}, {"2.3.19", 77},
        {"2.3.20", 78}, {"2.3.21", 80}, {"2.3.22", 81},
        {"2.4.1", 88},  {"2.4.2", 89},  {"2.4.3", 90},  {"2.4.4", 91},
        {"2.5.1", 98},  {"2.5.2", 99},  {"2.5.3", 100}, {"2.5.4", 101}, {"2.5.5", 102}, {"2.5.6", 103},
        {"2.5.8", 104}, {"2.5.9", 105}, {"2.5.10", 106},
    };
    return l;
}

void ImprimeRU(const QString& strConn, int mes, int ano) {
    const QDate inicio(ano, mes, 1);
    if (!inicio.isValid()) return;
    // The first day of the next month less one day, so month lengths and leap years come right:
    // 2/2024 gives 29/02/2024.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    const auto modelo = CarregaModelo(kModeloRU, VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    // No section is repeated here, so the template's parts are joined into one page and each mark
    // is filled where it stands.
    QString pagina = modelo->cabecalho + modelo->secao1 + modelo->secao2 + modelo->rodape;

    const ResultadoControleDespesas despesas = CalculaDespesas(strConn, inicio, fim, 0);
    // The closing ## is part of the mark, so filling ##2## leaves ##2.1## and ##2.1.1## alone.
    pagina = Preenche(std::move(pagina), QStringLiteral("##2##"), e(despesas.historicos.last().celulas.value(3)));

    // Every line's sums in one statement: account 1 as stored, the others reversed.
    QString sql = QStringLiteral(
        "SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, caixa_nova.conta_id as conta, historico.historico_id As "
        "histID FROM caixa_nova JOIN (entradas, historico, historico_cat) ON caixa_nova.entrada_id = "
        "entradas.entrada_id AND entradas.historico_id = historico.historico_id AND historico.historico_cat_id = "
        "historico_cat.historico_cat_id WHERE caixa_nova.data_lanc >= ? AND caixa_nova.data_lanc <= ? AND "
        "historico.historico_id IN (");
    QVariantList valores = {inicio, fim};
    // One mark per line of LinhasRU, bound after the two dates, so a line added to the table
    // enters the query by itself.
    for (int i = 0; i < LinhasRU().size(); ++i) {
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        valores << id64(LinhasRU()[i].historico_id);
    }
    sql += QStringLiteral(") AND historico_cat.historico_cat_id > 1 GROUP BY historico.historico_id, "
                          "caixa_nova.conta_id");
    QHash<qint64, Moeda> porCodigo;
    QSqlQuery q = db::executar(strConn, sql, valores);
    while (q.next()) {
        const Moeda v = quantia(q.value(0));
        // Adds up a history's accounts with their signs: -500.00 on account 1 and 200.00 on
        // account 3 give -700.00. An id not seen before starts at zero.
        porCodigo[q.value(2).toLongLong()] += q.value(1).toLongLong() == 1 ? v : -v;
    }

    QString secao;
    Moeda somaSecao;
    // Fills the mark of the section just ended and restarts its sum. The first call comes before a
    // section was opened, so it only resets.
    const auto fechaSecao = [&] {
        if (!secao.isEmpty())
            pagina = Preenche(std::move(pagina), QStringLiteral("##") + secao + QStringLiteral("##"),
                              MoedaRegional(somaSecao));
        somaSecao = Moeda{};
    };
    for (const LinhaRU& l : LinhasRU()) {
        const QString numero = QString::fromLatin1(l.numero);
        // The first two parts name the section: 2.3.14 belongs to 2.3, whose sum goes to ##2.3##.
        const QString daSecao = numero.section(u'.', 0, 1);
        if (daSecao != secao) {
            fechaSecao();
            secao = daSecao;
        }
        // value() gives zero for a history with no postings, so its mark is still replaced and the
        // line prints a zero amount.
        const Moeda v = porCodigo.value(l.historico_id);
        pagina = Preenche(std::move(pagina), QStringLiteral("##") + numero + QStringLiteral("##"), MoedaRegional(v));
        somaSecao += v;
    }
    // No later line closes the last section, so its sum is filled in here.
    fechaSecao();
    gravaEMostra(pagina);
}

}  // namespace quelvar
