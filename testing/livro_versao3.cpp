/*
 * Writes cash-book movements straight into a database taken back to `bd_versao` 3: titles settled,
 * reversed or repurchased, the bank return, operations, expenses, loans and transfers. A movement
 * is an `entradas` row and then the `caixa_nova` lines that carry its key; par() writes one of
 * each, and the functions that share an entry among several lines, or write one without a line,
 * spell out their own statements. Functions returning a list give the keys of the cash lines in
 * the order written. The bank return takes two steps: the records settle the titles and add up in
 * a RetornoEmCurso, and only then do its totals reach the cash book.
 */
#include "livro_versao3.h"

#include "banco.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace quelvar::teste::versao3 {

namespace {

// Account 1 takes the opposite sign of the others: emConta(100, 5) is 100 and emConta(100, 1) is
// -100. A discount is passed in already negative, so on account 1 it comes out positive.
double emConta(double natural, qint64 conta) { return conta == 1 ? -natural : natural; }

// Stands for the server's NOW() in a line's values.
QVariant agora() { return QVariant::fromValue(QStringLiteral("\x01NOW")); }
// The type is checked first, so numbers and dates don't match, and the leading control character
// keeps ordinary text from being taken for the marker.
bool eAgora(const QVariant& v) { return v.typeId() == QMetaType::QString && v.toString() == QStringLiteral("\x01NOW"); }

// One pair, statement by statement: the entry with the columns given, its key, then the
// line with its own.
qint64 par(const QString& conn, const QString& colunasEntrada, const QVariantList& entrada,
           const QString& colunasLinha, const QVariantList& linha) {
    // One placeholder per value: three values give "?, ?, ?". The column names are joined into the
    // statement as they are, so they must match the list in number and order. The agora() marker
    // is not looked for here; it works only in the line's values.
    QString marcas;
    for (qsizetype i = 0; i < entrada.size(); ++i) marcas += i ? QStringLiteral(", ?") : QStringLiteral("?");
    db::executar(conn, QStringLiteral("INSERT INTO entradas (") + colunasEntrada + QStringLiteral(") VALUES (") + marcas + u')',
                 entrada);
    // Read before the next insert on this connection, which would replace it.
    const qint64 chave = db::ultimoId(conn);
    marcas = QStringLiteral("?");
    QVariantList valores{id64(chave)};
    for (const QVariant& v : linha) {
        // NOW() goes in as SQL text and binds nothing, so its value must be left out of the list
        // to keep placeholders and values in step: {10, agora(), 3} gives "?, ?, NOW(), ?" bound
        // to the key, 10 and 3.
        marcas += eAgora(v) ? QStringLiteral(", NOW()") : QStringLiteral(", ?");
        if (!eAgora(v)) valores << v;
    }
    db::executar(conn,
                 QStringLiteral("INSERT INTO caixa_nova (entrada_id, ") + colunasLinha + QStringLiteral(") VALUES (") +
                     marcas + u')',
                 valores);
    // The key of the cash line; the entry's own key is not handed back.
    return db::ultimoId(conn);
}

// The title's own pair of the settlement road: entry and line naming it.
qint64 parDoTitulo(const QString& conn, qint64 titulo, int historico, double entrada, double linha, const QString& docto,
                   qint64 conta, const QDate& data, const QString& observacoes, int manual = 0) {
    // The entry and the line take separate values because their signs can differ: a reversal on an
    // ordinary account has 100 in the entry and -100 in the line. The history code and `manual`
    // are stored in the entry alone, so a line's kind is found through its entry.
    return par(conn, QStringLiteral("digitacao_id, historico_id, valor, manual, docto, conta_id, data_lanc"),
               {id64(titulo), historico, entrada, manual, docto, id64(conta), data},
               QStringLiteral("digitacao_id, valor, data_computer, conta_id, observacoes, data_lanc"),
               {id64(titulo), linha, agora(), id64(conta), observacoes, data});
}

QString docto(const QString& conn, qint64 titulo) {
    return db::escalar(conn, QStringLiteral("SELECT docto FROM digitacao WHERE digitacao_id = ?"), {id64(titulo)})
        .toString();
}

}  // namespace

// The first two statements need the indexes and columns to be there, so this runs once on a
// database in the newer layout. The server commits each ALTER and DROP by itself, so a transaction
// around the call would not bring them back. The version number is written last, after the layout
// agrees with it.
void ComoVersao3(const QString& conn) {
    db::executar(conn, QStringLiteral("ALTER TABLE caixa_nova DROP INDEX uk_caixa_estorna, DROP COLUMN "
                                      "estorna_caixa_id, DROP INDEX idx_caixa_digitacao, DROP INDEX idx_caixa_estornado, "
                                      "DROP INDEX idx_caixa_estornado_conta"));
    db::executar(conn, QStringLiteral("ALTER TABLE configs_empresa DROP COLUMN caixa_marco_id"));
    db::executar(conn, QStringLiteral("DROP TABLE IF EXISTS cnab_ligacoes"));
    db::executar(conn, QStringLiteral("DROP TABLE IF EXISTS cnab_arquivos"));
    db::executar(conn, QStringLiteral("DROP TABLE IF EXISTS cnab_devolvidos"));
    db::executar(conn, QStringLiteral("DROP TABLE IF EXISTS cnab_totais_devolvidos"));
    db::executar(conn, QStringLiteral("DROP TABLE IF EXISTS cnab_devolvidos_possiveis"));
    db::executar(conn, QStringLiteral("UPDATE configs_empresa SET bd_versao = 3 WHERE configs_empresa_id = 1"));
}

// Each title gets its own discount and late-fee lines, and the face values go into one summary
// line at the end. Titles of 100 and 50 on account 5, the first with an accepted discount of 10,
// give -10 and then 150, a net of 140; on account 1 they give 10 and -150. An empty list still
// writes a summary pair, of zero.
QList<qint64> BaixaAMao(const QString& conn, const QList<TituloNaBaixa>& titulos, qint64 conta, const QDate& data) {
    QList<qint64> linhas;
    double total = 0;
    for (const TituloNaBaixa& t : titulos) {
        const QString doc = docto(conn, t.digitacao_id);
        // Stored on the title even when the discount is zero or not accepted; only the cash line
        // below depends on `aceitaDesconto`.
        db::executar(conn, QStringLiteral("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?"),
                     {t.desconto, id64(t.digitacao_id)});
        if (t.desconto > 0 && t.aceitaDesconto) {
            const double d = emConta(-t.desconto, conta);
            linhas << parDoTitulo(conn, t.digitacao_id, 17, d, d, doc, conta, data, QString(), 1);
        }
        total += t.valor;
        db::executar(conn,
                     QStringLiteral("UPDATE digitacao SET data_tr = ?, tipo_baixa = '1', baixa = ?, conta_id = ?, "
                                    "baixado = '1' WHERE digitacao_id = ?"),
                     {data, data, id64(conta), id64(t.digitacao_id)});
        // Settling into account 1 also marks the title as repurchased, as Recompra() does for
        // whatever account.
        if (conta == 1)
            db::executar(conn, QStringLiteral("UPDATE digitacao SET recompra = 1 WHERE digitacao_id = ?"),
                         {id64(t.digitacao_id)});
        // MoraRecebida() stores the fee on the title too and returns its single line, which lands
        // after this title's discount and before the next title's lines.
        if (t.mora > 0) linhas += MoraRecebida(conn, t.digitacao_id, t.mora, conta, data);
    }
    // The sign is applied once, to the sum. The summary pair names no title, so it can't be traced
    // to one by `digitacao_id`.
    const double resumo = emConta(total, conta);
    linhas << par(conn, QStringLiteral("historico_id, valor, manual, vencimento, docto, conta_id, data_lanc"),
                  {25, resumo, 0, data, QStringLiteral("AUTO"), id64(conta), data},
                  QStringLiteral("valor, data_computer, conta_id, observacoes, data_lanc"),
                  {resumo, agora(), id64(conta), QStringLiteral("BAIXA"), data});
    return linhas;
}

// Undoes a settlement with up to three pairs. A title of 100 with a late fee of 5 and a discount
// of 10 on account 5 gives lines of -100, -5 and 10, together -95; on account 1 each sign is
// turned. The entries stay positive in both cases.
QList<qint64> EstornoDoTitulo(const QString& conn, qint64 titulo, const QDate& data) {
    QSqlQuery q = db::executar(
        conn, QStringLiteral("SELECT ROUND(valor, 2), COALESCE(mora_valor, 0), COALESCE(desconto, 0), conta_id, docto "
                             "FROM digitacao WHERE digitacao_id = ?"),
        {id64(titulo)});
    // The title must exist: its row is read without a test.
    q.next();
    const double valor = q.value(0).toDouble(), mora = q.value(1).toDouble(), desconto = q.value(2).toDouble();
    const qint64 conta = q.value(3).toLongLong();
    const QString doc = q.value(4).toString();
    q.finish();
    // `data_tr` takes the server's current day, while the reversal date is the one given. The
    // account, late fee and discount stay on the title.
    db::executar(conn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, estorno = 1, estorno_data = ? WHERE digitacao_id = ?"),
                 {data, id64(titulo)});
    QList<qint64> linhas;
    linhas << parDoTitulo(conn, titulo, 28, valor, emConta(-valor, conta), doc, conta, data, QString());
    if (mora > 0) linhas << parDoTitulo(conn, titulo, 13, mora, emConta(-mora, conta), doc, conta, data, QString());
    if (desconto > 0)
        linhas << parDoTitulo(conn, titulo, 17, desconto, emConta(desconto, conta), doc, conta, data, QString());
    return linhas;
}

// The entry keeps the value as given and only the line follows the account: 100 on account 1 is
// 100 in `entradas` and -100 in `caixa_nova`. Neither row carries the title's key; the document
// number and the due date are what they take from it.
QList<qint64> Recompra(const QString& conn, qint64 titulo, double valor, qint64 conta, const QDate& data) {
    db::executar(conn,
                 QStringLiteral("UPDATE digitacao SET baixado = '1', baixa = ?, tipo_baixa = '3', data_tr = ?, "
                                "conta_id = ?, recompra = '1' WHERE digitacao_id = ?"),
                 {data, data, id64(conta), id64(titulo)});
    const QDate vencimento =
        db::escalar(conn, QStringLiteral("SELECT vencimento FROM digitacao WHERE digitacao_id = ?"), {id64(titulo)})
            .toDate();
    return {par(conn, QStringLiteral("historico_id, valor, manual, vencimento, docto, conta_id, data_lanc"),
                {25, valor, 0, vencimento, docto(conn, titulo), id64(conta), data},
                QStringLiteral("valor, data_computer, conta_id, data_lanc"),
                {emConta(valor, conta), agora(), id64(conta), data})};
}

QList<qint64> ChequeDevolvido(const QString& conn, qint64 titulo, const QDate& data) {
    // Read before the update, which sets `conta_id` to 0; afterwards the account for the cash pair
    // would be lost.
    QSqlQuery q = db::executar(conn, QStringLiteral("SELECT ROUND(valor, 2), conta_id, docto FROM digitacao WHERE "
                                                    "digitacao_id = ?"),
                               {id64(titulo)});
    q.next();
    const double valor = q.value(0).toDouble();
    const qint64 conta = q.value(1).toLongLong();
    const QString doc = q.value(2).toString();
    q.finish();
    db::executar(conn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, devolvido = 1, observacao = '', conta_id = 0 WHERE digitacao_id = ?"),
                 {id64(titulo)});
    // Its cash line is negative whatever the account, the general cash's too.
    return {parDoTitulo(conn, titulo, 28, valor, -valor, doc, conta, data, QString())};
}

// Here the entry follows the account's sign as well, so on account 1 both rows are negative. The
// amount is not tested: a call with zero writes a pair of zero, which is why BaixaAMao() checks
// first.
QList<qint64> MoraRecebida(const QString& conn, qint64 titulo, double mora, qint64 conta, const QDate& data) {
    db::executar(conn, QStringLiteral("UPDATE digitacao SET mora_valor = ?, observacao = '' WHERE digitacao_id = ?"),
                 {mora, id64(titulo)});
    const double m = emConta(mora, conta);
    return {parDoTitulo(conn, titulo, 13, m, m, docto(conn, titulo), conta, data, QString())};
}

namespace {

// The server's clock pinned for the connection, when given; let run again by soltaRelogio.
void fixaRelogio(const QString& conn, const QDateTime& servidor) {
    // Setting the session's `timestamp` makes NOW() and CURDATE() return that moment on this
    // connection until it is released. An invalid moment leaves the clock running.
    if (servidor.isValid())
        db::executar(conn, QStringLiteral("SET timestamp = ?"), {QVariant::fromValue<qlonglong>(servidor.toSecsSinceEpoch())});
}
void soltaRelogio(const QString& conn, const QDateTime& servidor) {
    // Takes the same moment as fixaRelogio(), so that a clock which was not pinned is not touched.
    if (servidor.isValid()) db::executar(conn, QStringLiteral("SET timestamp = DEFAULT"));
}

// The workstation's moment, from its own clock, never read from the server: the pinned
// moment or this process's clock, moved by how far it runs ahead.
QString momentoDaEstacao(const Aplicacao& a) {
    // With the server pinned at 10:00:00 and the workstation 90 seconds ahead, this gives
    // 10:01:30; a negative figure puts it behind.
    const QDateTime estacao = a.servidor.isValid() ? a.servidor : QDateTime::currentDateTime();
    return estacao.addSecs(a.estacaoAdiante).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// Logs one paid title and settles it. The log row goes first because the title stores its key in
// `cnab_id`. No cash line is written here: the amounts go into `r`, for LancaTotaisDoRetorno() to
// post as totals.
qint64 registro(const QString& conn, const PagoNoRetorno& p, RetornoEmCurso& r, const QString& evento) {
    db::executar(conn,
                 QStringLiteral("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES (?, ?, ?, "
                                "?)"),
                 {evento, id64(p.digitacao_id), QString::fromLatin1(kOcorrenciaPaga),
                  QDateTime(p.pagamento, QTime(0, 0))});
    const qint64 chave = db::ultimoId(conn);
    SomaNoRetorno(r, p);
    db::executar(conn,
                 QStringLiteral("UPDATE digitacao SET baixado = 5, baixa = ?, mora_valor = ?, desconto = ?, "
                                "tipo_baixa = 5, observacao = '06', cnab_id = ? WHERE digitacao_id = ?"),
                 {p.pagamento, p.mora, p.desconto, id64(chave), id64(p.digitacao_id)});
    return chave;
}
}  // namespace

void SomaNoRetorno(RetornoEmCurso& r, const PagoNoRetorno& p) {
    // Gives a RetornoEmCurso without a date a floor for the comparison below. The date ends as the
    // latest payment: payments of 3 and 5 March leave 5 March, in whatever order they come.
    if (!r.data.isValid()) r.data = QDate(2000, 1, 1);
    r.data = std::max(r.data, p.pagamento);
    r.valor += p.valor;
    // Late fees and discounts that are zero or negative add nothing, so they can't lower the
    // total.
    if (p.mora > 0) r.mora += p.mora;
    if (p.desconto > 0) r.desconto += p.desconto;
}

// Up to three totals, in a fixed order, leaving out those not above zero. With 300 paid, no late
// fee and a discount of 10, the list is {25, 300} and {17, -10}, so the discount is at position 1
// and not 2.
QList<TotalDoRetorno> TotaisDoRetorno(const RetornoEmCurso& r) {
    QList<TotalDoRetorno> t;
    if (r.valor > 0) t.append({25, r.valor, QStringLiteral("BAIXAS"), QStringLiteral("BAIXA DE TÍTULOS VIA CNAB")});
    if (r.mora > 0) t.append({13, r.mora, QStringLiteral("MORA"), QStringLiteral("MORA DE TÍTULOS VIA CNAB")});
    if (r.desconto > 0)
        t.append({17, -r.desconto, QStringLiteral("DESCONTO"), QStringLiteral("DESCONTO DE TÍTULOS VIA CNAB")});
    return t;
}

RetornoEmCurso RegistrosDoRetorno(const QString& conn, const QList<PagoNoRetorno>& pagos, qint64 conta,
                                  const Aplicacao& a) {
    fixaRelogio(conn, a.servidor);
    // Once for all the rows, as its window applies them within the second.
    const QString evento = momentoDaEstacao(a);
    // With no payments this stays at zero totals, and posting it writes nothing.
    RetornoEmCurso r;
    r.conta = conta;
    r.data = QDate(2000, 1, 1);
    for (const PagoNoRetorno& p : pagos) registro(conn, p, r, evento);
    soltaRelogio(conn, a.servidor);
    return r;
}

// For a return applied record by record: the caller keeps `r` between calls and sets its account,
// which is not touched here. The workstation's moment is taken anew at each call, so without a
// pinned clock the records may differ in `data_evento`. The result is the key in `cnab`, not a
// cash line.
qint64 RegistroDoRetorno(const QString& conn, const PagoNoRetorno& pago, RetornoEmCurso& r, const Aplicacao& a) {
    fixaRelogio(conn, a.servidor);
    const qint64 chave = registro(conn, pago, r, momentoDaEstacao(a));
    soltaRelogio(conn, a.servidor);
    return chave;
}

QList<qint64> LancaTotaisDoRetorno(const QString& conn, const RetornoEmCurso& r, const QDateTime& servidor,
                                   int quantos, int desde) {
    fixaRelogio(conn, servidor);
    QList<qint64> linhas;
    // `desde` skips totals and `quantos` limits how many are written, so a posting can stop
    // halfway and go on later. With three totals, (1, 0) writes the first and (2, 1) the other
    // two. Positions count in the list after empty totals are left out.
    for (const TotalDoRetorno& t : TotaisDoRetorno(r).mid(desde)) {
        if (linhas.size() >= quantos) break;
        // The totals keep their sign on account 1 too, as emConta() is not applied. Both rows have
        // `digitacao_id` 0 and are dated by the latest payment, while `data_computer` is the
        // server's moment.
        linhas << par(conn, QStringLiteral("digitacao_id, historico_id, cnab, valor, docto, descricao, conta_id, data_lanc"),
                      {0, t.historico, 1, t.valor, t.docto, t.descricao, id64(r.conta), r.data},
                      QStringLiteral("valor, data_computer, data_lanc, digitacao_id, conta_id"),
                      {t.valor, agora(), r.data, 0, id64(r.conta)});
    }
    soltaRelogio(conn, servidor);
    return linhas;
}

QList<qint64> RetornoDoBanco(const QString& conn, const QList<PagoNoRetorno>& pagos, qint64 conta,
                             const QDateTime& momento, qint64 estacaoAdiante) {
    // The records must be finished before the totals are known. The clock is released and pinned
    // again between the two steps, so with a valid moment both see the same time; the log's
    // `data_evento` differs from the lines' `data_computer` by `estacaoAdiante`.
    return LancaTotaisDoRetorno(conn, RegistrosDoRetorno(conn, pagos, conta, {momento, estacaoAdiante}), momento);
}

// TRUNCATE also restarts the key counter, so later records take keys from 1 again, while the
// `cnab_id` already stored on titles stays. ApagaCnab() deletes rows and leaves the counter alone.
void EsvaziaCnab(const QString& conn) { db::executar(conn, QStringLiteral("TRUNCATE TABLE cnab")); }

void ApagaCnab(const QString& conn, qint64 ateChave) {
    // 0 stands for the whole table; otherwise the given key is included, so 10 removes keys up to
    // and including 10.
    if (ateChave == 0)
        db::executar(conn, QStringLiteral("DELETE FROM cnab"));
    else
        db::executar(conn, QStringLiteral("DELETE FROM cnab WHERE cnab_id <= ?"), {id64(ateChave)});
}

void EditaTitulo(const QString& conn, qint64 titulo, const EdicaoDoTitulo& e) {
    QStringList colunas;
    QVariantList valores;
    // Only the fields that hold a value are changed, and a held 0 is written as 0. With the value
    // and the discount given, the statement sets "valor = ?, desconto = ?". The cash book is left
    // as it was.
    for (const auto& [coluna, v] : {std::pair{"valor", e.valor}, std::pair{"mora_valor", e.mora},
                                    std::pair{"desconto", e.desconto}})
        if (v) {
            colunas << QStringLiteral("%1 = ?").arg(QLatin1String(coluna));
            valores << *v;
        }
    // Without a column the SET clause would be empty and the statement invalid.
    if (colunas.isEmpty()) return;
    // Added last because the WHERE placeholder comes after those of the columns.
    valores << id64(titulo);
    db::executar(conn,
                 QStringLiteral("UPDATE digitacao SET ") + colunas.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE digitacao_id = ?"),
                 valores);
}

// The net value goes to account 1 with the sign it is given, the same in entry and line.
// ExclusaoDaOperacao() later writes the opposite of this pair.
QList<qint64> Fechamento(const QString& conn, qint64 operacao, double liquido, const QDate& data) {
    return {par(conn, QStringLiteral("historico_id, operacao_id, valor, manual, docto, descricao, conta_id, data_lanc"),
                {1, id64(operacao), liquido, 0, QStringLiteral("0"), QString(QLatin1String("")), 1, data},
                QStringLiteral("credito_id, operacao_id, valor, data_computer, conta_id, observacoes, data_lanc"),
                {0, id64(operacao), liquido, agora(), 1, QString(QLatin1String("")),
                 data})};
}

QList<qint64> ExclusaoDaOperacao(const QString& conn, qint64 operacao) {
    // Everything needed later is read now, as the operation and its worksheet are deleted below.
    // The LEFT JOIN keeps an operation without a worksheet, with adjustments of 0.
    QSqlQuery q = db::executar(
        conn, QStringLiteral("SELECT o.situacao, ROUND(o.liquido, 2), o.data_2, o.cli_id, o.planilha_id, "
                             "ROUND(COALESCE(p.subtot_reemb, 0), 2) FROM operacao o LEFT JOIN planilhas p ON "
                             "p.planilha_id = o.planilha_id WHERE o.operacao_id = ?"),
        {id64(operacao)});
    q.next();
    const bool fechada = q.value(0).toInt() != 0;
    const double liquido = q.value(1).toDouble(), acertos = q.value(5).toDouble();
    const QDate data = q.value(2).toDate();
    const qint64 cliente = q.value(3).toLongLong(), planilha = q.value(4).toLongLong();
    q.finish();
    QList<qint64> linhas;
    // Only a closed operation has its net value reversed: 950 gives an entry and a line of -950,
    // dated by the operation's `data_2` and not by today. An open one is deleted with no cash
    // line, and the list returned is empty.
    if (fechada)
        linhas << par(conn, QStringLiteral("historico_id, operacao_id, valor, manual, docto, descricao, conta_id, data_lanc"),
                      {28, id64(operacao), -liquido, 0, QStringLiteral("0"), QString(QLatin1String("")), 1, data},
                      QStringLiteral("credito_id, operacao_id, valor, data_computer, conta_id, observacoes, data_lanc"),
                      {0, id64(operacao), -liquido, agora(), 1, QString(QLatin1String("")), data});
    // The worksheet's adjustments go back to the client as a new `acertos` row, since the
    // worksheet that held them is about to go. Its key is not part of the result.
    if (fechada && acertos != 0)
        db::executar(conn,
                     QStringLiteral("INSERT INTO acertos (valor, data_comp, data_lanc, cli_id, operacao_id, observacoes, "
                                    "historico_id) VALUES (?, NOW(), ?, ?, ?, ?, 15)"),
                     {acertos, data, id64(cliente), id64(operacao),
                      QStringLiteral("(AUTO) Exclusão de OP: %1").arg(operacao)});
    db::executar(conn, QStringLiteral("DELETE FROM digitacao WHERE operacao_id = ?"), {id64(operacao)});
    db::executar(conn, QStringLiteral("DELETE FROM operacao WHERE operacao_id = ?"), {id64(operacao)});
    db::executar(conn, QStringLiteral("DELETE FROM planilhas WHERE planilha_id = ?"), {id64(planilha)});
    db::executar(conn, QStringLiteral("DELETE FROM planilha_detalhada WHERE planilha_id = ?"), {id64(planilha)});
    return linhas;
}

// Entries go to the account given, but the lines always go to account 1. Here an entry may have no
// line, which par() can't write: the first one, of history 25, has none.
QList<qint64> Substituicao(const QString& conn, double substituido, double substitutos, qint64 conta) {
    const auto entrada = [&](int historico, double v) {
        db::executar(conn,
                     QStringLiteral("INSERT INTO entradas (historico_id, valor, manual, vencimento, docto, conta_id, "
                                    "data_lanc) VALUES (?, ?, 0, NOW(), '0', ?, CURDATE())"),
                     {historico, v, id64(conta)});
        return db::ultimoId(conn);
    };
    const auto linha = [&](qint64 chave, double v, const QString& observacoes) {
        db::executar(conn,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, data_computer, conta_id, data_lanc, "
                                    "observacoes) VALUES (?, ?, NOW(), 1, CURDATE(), ?)"),
                     {id64(chave), v, observacoes});
        return db::ultimoId(conn);
    };
    entrada(25, substituido);
    QList<qint64> linhas;
    // Replacing 100 with 120 gives a line of 20 under history 14 and one of -20 under 13, which
    // cancel out on account 1. With equal sums both entries are still written, at zero, but no
    // lines, and the list is empty.
    if (substitutos >= substituido) {
        const double d = substitutos - substituido;
        const QString obs = QStringLiteral("mora da substituição(AUTO)");
        const qint64 e14 = entrada(14, d);
        if (d > 0) linhas << linha(e14, d, obs);
        const qint64 e13 = entrada(13, d);
        if (d > 0) linhas << linha(e13, -d, obs);
    } else {
        // Replacing 100 with 80 gives 20 under history 17 and -20 under 14, again a net of zero.
        const double d = substituido - substitutos;
        const QString obs = QStringLiteral("desconto da substituição(AUTO)");
        linhas << linha(entrada(17, d), d, obs);
        linhas << linha(entrada(14, d), -d, obs);
    }
    return linhas;
}

// A payment of 300 from account 5 for expenses of 200 and 100 gives lines of -300 on account 5,
// -300 on account 1, then 200 and 100 on account 1, which ends at zero. That holds only if the
// expenses add up to `valor`, which is not checked. Every line carries the credit's key.
QList<qint64> PagamentoDeDespesa(const QString& conn, double valor, qint64 conta, const QDate& data,
                                 const QList<LinhaDespesa>& despesas, qint64* credito) {
    db::executar(conn,
                 QStringLiteral("INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, emitente, "
                                "favorecido, numero_doc, operacao_id, verso, observacao, fav_banco_id, fav_ag, fav_cc) "
                                "VALUES (20, CURDATE(), ?, ?, ?, 'EMPRESA ', 'FORNECEDOR', '9 ', 0, ' ', 'DESPESA ', 0, 0, "
                                "0)"),
                 {data, valor, id64(conta)});
    const qint64 c = db::ultimoId(conn);
    if (credito) *credito = c;
    db::executar(conn,
                 QStringLiteral("INSERT INTO entradas (historico_id, operacao_id, valor, manual, docto, descricao, "
                                "conta_id, data_lanc) VALUES (20, 0, ?, 1, '9 ', 'DESPESA ', ?, ?)"),
                 {valor, id64(conta), data});
    const qint64 entrada = db::ultimoId(conn);
    QList<qint64> linhas;
    // Both lines share the one entry, whose value is positive while theirs is negative.
    for (const qint64 k : {conta, qint64{1}}) {
        db::executar(conn,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, data_computer, "
                                    "conta_id, observacoes, data_lanc) VALUES (?, ?, 0, ?, NOW(), ?, 'DESPESA', ?)"),
                     {id64(entrada), id64(c), -valor, id64(k), data});
        linhas << db::ultimoId(conn);
    }
    for (const LinhaDespesa& d : despesas)
        linhas << par(conn, QStringLiteral("historico_id, valor, manual, vencimento, docto, descricao, conta_id, data_lanc"),
                      {d.historico, d.valor, 1, data, QStringLiteral("9"), QStringLiteral("DESPESA"), id64(conta), data},
                      QStringLiteral("credito_id, valor, data_computer, conta_id, observacoes, data_lanc"),
                      {id64(c), d.valor, agora(), 1, QStringLiteral("DESPESA"), data});
    return linhas;
}

QList<qint64> Emprestimo(const QString& conn, int historico, double valor, qint64 conta, qint64 segunda,
                         const QDate& data, qint64* credito) {
    // History 117 keeps the sign and any other turns it: 500 becomes 500 or -500. The same signed
    // value goes into the credit, the entry and the lines, unlike Pagamento(), where only the
    // lines are negative.
    const double s = historico == 117 ? valor : -valor;
    db::executar(conn,
                 QStringLiteral("INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, emitente, "
                                "favorecido, numero_doc, verso, observacao, fav_banco_id, fav_ag, fav_cc) VALUES (?, "
                                "CURDATE(), ?, ?, ?, 'EMPRESA', 'SOCIO', '5', '', 'EMPRESTIMO', 0, '', '')"),
                 {historico, data, s, id64(conta)});
    const qint64 c = db::ultimoId(conn);
    if (credito) *credito = c;
    db::executar(conn,
                 QStringLiteral("INSERT INTO entradas (historico_id, valor, manual, docto, descricao, conta_id, "
                                "data_lanc) VALUES (?, ?, 1, '5', 'EMPRESTIMO', ?, ?)"),
                 {historico, s, id64(conta), data});
    const qint64 entrada = db::ultimoId(conn);
    QList<qint64> linhas;
    for (const qint64 k : {conta, segunda}) {
        // An account of 0 gets no line, so a `segunda` of 0 leaves a loan with a single line.
        if (k == 0) continue;
        // The window sends an empty operation, which the column takes as 0.
        db::executar(conn,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, data_computer, "
                                    "conta_id, observacoes, data_lanc) VALUES (?, ?, 0, ?, NOW(), ?, 'EMPRESTIMO', ?)"),
                     {id64(entrada), id64(c), s, id64(k), data});
        linhas << db::ultimoId(conn);
    }
    return linhas;
}

QList<qint64> Transferencia(const QString& conn, double valor, qint64 de, qint64 para, const QDate& data,
                            const QString& observacao) {
    db::executar(conn,
                 QStringLiteral("INSERT INTO entradas (historico_id, valor, manual, vencimento, docto, descricao, "
                                "conta_id, data_lanc) VALUES (24, ?, 1, ?, ' ', ?, ?, ?)"),
                 {valor, data, observacao, id64(para), data});
    const qint64 entrada = db::ultimoId(conn);
    QList<qint64> linhas;
    // Moving 100 from account 5 to 7 writes 100 on 7, -100 on 5, then 100 and -100 on account 1,
    // whose balance doesn't change. The four lines share the entry, which names the destination
    // account.
    for (const auto& [v, k] : {std::pair{valor, para}, std::pair{-valor, de}, std::pair{valor, qint64{1}},
                               std::pair{-valor, qint64{1}}}) {
        db::executar(conn,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, data_computer, conta_id, observacoes, "
                                    "data_lanc) VALUES (?, ?, NOW(), ?, ?, ?)"),
                     {id64(entrada), v, id64(k), observacao, data});
        linhas << db::ultimoId(conn);
    }
    return linhas;
}

// The credit, the entry and both lines carry the operation's key. The lines take the value as
// negative, first on the paying account and then on account 1, and the result keeps that order.
QList<qint64> Pagamento(const QString& conn, qint64 operacao, double valor, qint64 conta, const QDate& data,
                        qint64* credito) {
    db::executar(conn,
                 QStringLiteral("INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, favorecido, "
                                "numero_doc, operacao_id) VALUES (20, ?, ?, ?, ?, 'FAVORECIDO', '7 ', ?)"),
                 {data, data, valor, id64(conta), id64(operacao)});
    const qint64 c = db::ultimoId(conn);
    if (credito) *credito = c;
    db::executar(conn,
                 QStringLiteral("INSERT INTO entradas (historico_id, operacao_id, valor, manual, docto, descricao, "
                                "conta_id, data_lanc) VALUES (20, ?, ?, 1, '7 ', 'PAGAMENTO ', ?, ?)"),
                 {id64(operacao), valor, id64(conta), data});
    const qint64 entrada = db::ultimoId(conn);
    QList<qint64> linhas;
    // The credit's key was saved in `c` because the entry's insert has since replaced the last
    // key.
    for (const qint64 k : {conta, qint64{1}}) {
        db::executar(conn,
                     QStringLiteral("INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, data_computer, "
                                    "conta_id, observacoes, data_lanc) VALUES (?, ?, ?, ?, NOW(), ?, 'PAGAMENTO', ?)"),
                     {id64(entrada), id64(c), id64(operacao), -valor, id64(k), data});
        linhas << db::ultimoId(conn);
    }
    return linhas;
}

qint64 EstornoNoCaixa(const QString& conn, qint64 caixa_id) {
    // The join is needed because the history code is kept only in the entry.
    QSqlQuery q = db::executar(
        conn, QStringLiteral("SELECT caixa_nova.conta_id, caixa_nova.valor, caixa_nova.data_lanc, entradas.historico_id "
                             "FROM caixa_nova JOIN entradas ON caixa_nova.entrada_id = entradas.entrada_id WHERE "
                             "caixa_id = ?"),
        {id64(caixa_id)});
    q.next();
    const qint64 conta = q.value(0).toLongLong();
    const double valor = ValorDoEstornoNoCaixa(q.value(1).toDouble());
    const QDate data = q.value(2).toDate();
    const int historico = q.value(3).toInt();
    q.finish();
    const QString estorno = QString::fromLatin1(kDescricaoEstornoNoCaixa);
    // The new pair repeats the account, history and date of the line it reverses, with the
    // opposite value in both rows. It doesn't store that line's key, and the line itself is not
    // changed; other lines of the same entry are not reversed.
    return par(conn, QStringLiteral("historico_id, valor, manual, vencimento, descricao, conta_id, data_lanc"),
               {historico, valor, 1, data, estorno, id64(conta), data},
               QStringLiteral("valor, data_computer, conta_id, observacoes, data_lanc"),
               {valor, agora(), id64(conta), estorno, data});
}

// Rounds to cents, halves away from zero, and turns the sign: 12.346 becomes 1235 cents and then
// -12.35, and -7.5 becomes 7.5.
double ValorDoEstornoNoCaixa(double valor) { return -std::round(valor * 100) / 100; }

}  // namespace quelvar::teste::versao3
