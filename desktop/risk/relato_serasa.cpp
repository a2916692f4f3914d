/*
 * Turns the trade bills of a period into fixed-width text records: a header, then for each drawee
 * a relationship record followed by its title records, then a trailer with the counts. MontaRelato
 * checks the company's CNPJ first and gives up with a refusal text if it is unusable, so a caller
 * has to look at `recusa` before using the records. It then loads the drawees' first operation
 * dates into a hash and walks the titles in document order, where a change of document starts a
 * new drawee. TextoRelato is a separate last step that encodes the finished records.
 */
#include "relato_serasa.h"

#include "banco.h"
#include "cp1252.h"
#include "cpfcnpj.h"
#include "figuras_risco.h"

#include <QHash>
#include <QSqlQuery>

namespace quelvar {

namespace {

QString brancos(int n) { return QString(n, QLatin1Char(' ')); }

// "yyyymmdd"; blanks for a missing date, so the record keeps its width.
QString dataRelato(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : brancos(8); }

// Eleven digits with leading zeros, so 42 becomes "00000000042".
QString contagem(qint64 n) { return QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0')); }

// The widths add up to 130 only with a CNPJ of exactly 14 digits, which the caller has checked. A
// correction wins over the monthly flag: it writes a blank type and puts a word of eight letters
// where the start date would stand.
QString cabecalho(const QString& cnpj, const PedidoRelato& p) {
    const QString tipo = p.correcao ? QStringLiteral(" ") : p.mensal ? QStringLiteral("M") : QStringLiteral("D");
    return QStringLiteral("00") + FormataEsquerdaDireita(QStringLiteral("RELATO COMP NEGOCIOS"), 20, QStringLiteral(" ")) +
           cnpj + (p.correcao ? QStringLiteral("CORRECAO") : dataRelato(p.inicio)) + dataRelato(p.fim) + tipo +
           brancos(15) + QStringLiteral("028") + brancos(29) + QStringLiteral("V.") + QStringLiteral("01") + brancos(26);
}

// The title's written dates: due, issue and (settled only) payment.
struct DatasTitulo {
    QDate vencimento, emissao, pagamento;
};

// Adjusts the dates so that they follow one another, each step building on the one before. Due 20
// March, issued 10 March and settled 5 March, with the period ending on the 31st, gives due 4
// March, payment 5 March and issue 4 March.
DatasTitulo datasEscritas(const QDate& venc, const QDate& emissao, const QDate& baixa, const QDate& ultimoDia) {
    DatasTitulo d;
    // Settled before it was due: the due date becomes the day before the settlement.
    d.vencimento = (baixa.isValid() && baixa.daysTo(venc) >= 1) ? baixa.addDays(-1) : venc;
    // A missing issue date, or one after the original due date, becomes the day before that due
    // date.
    d.emissao = (emissao.isValid() && emissao <= venc) ? emissao : venc.addDays(-1);
    if (baixa.isValid()) {
        // A settlement on or after the period's last day is written as the day before it, which
        // also covers titles bought in the period and settled later.
        d.pagamento = baixa >= ultimoDia ? ultimoDia.addDays(-1) : baixa;
        if (d.pagamento.daysTo(d.emissao) >= 2) d.emissao = d.pagamento.addDays(-1);
    }
    // Runs last because the due date may have been moved above. An issue date one day after the
    // due date is left alone; only two days or more are corrected.
    if (d.vencimento.daysTo(d.emissao) >= 2) d.emissao = d.vencimento.addDays(-1);
    return d;
}

// An unsettled title goes by its id, a settled one by its document number. That number is cut to
// ten characters before the separators go, so "12345678/9-01" becomes "123456789" and one blank.
QString numeroTitulo(qint64 id, const QDate& baixa, const QString& docto) {
    if (!baixa.isValid()) return FormataEsquerdaDireita(QString::number(id), 10, QStringLiteral(" "));
    QString n = docto.left(10);
    n.remove(QLatin1Char('/'));
    n.remove(QLatin1Char('-'));
    return FormataEsquerdaDireita(n, 10, QStringLiteral(" "));
}

}  // namespace

QString FormataEsquerdaDireita(const QString& texto, int largura, const QString& preenche) {
    // The test for an empty fill also protects at(0) below.
    if (texto.size() >= largura || preenche.isEmpty()) return texto;
    return texto + QString(largura - texto.size(), preenche.at(0));
}

// An invalid date gives 2, since daysTo then returns 0.
qint16 TempoRelacionamento(const QDate& data, const QDate& hoje) { return data.daysTo(hoje) > 365 ? 1 : 2; }

Relato MontaRelato(const QString& strConn, const PedidoRelato& pedido, const std::function<void(qint64)>& progresso) {
    Relato r;
    {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT  cnpj From configs_empresa WHERE configs_empresa_id = 1"));
        if (q.next()) {
            // The settings keep the CNPJ as typed, punctuation and all: the header takes its digits.
            QString digitos;
            // Keeps digits only, because any punctuation left would fail the length test and widen
            // the header.
            for (const QChar c : CPFCNPJDoCodigo(q.value(0).toString()))
                if (c.isDigit()) digitos += c;
            if (digitos.size() != 14) {
                // Returns with no records at all, as the header is added only after this check.
                r.recusa = QStringLiteral("CNPJ da empresa inválido nas configurações.");
                return r;
            }
            r.registros << cabecalho(digitos, pedido);
        }
    }
    // Trade bills only, bought or settled in the period, each range found through its own
    // date index (one condition over both ranges read every title of the table).
    const QString periodo = QStringLiteral(
        "SELECT digitacao.digitacao_id FROM operacao JOIN digitacao ON digitacao.operacao_id = operacao.operacao_id "
        "WHERE operacao.data_2 >= ? AND operacao.data_2 <= ? AND digitacao.esp = 2 UNION SELECT digitacao_id FROM "
        "digitacao WHERE baixa >= ? AND baixa <= ? AND esp = 2");
    // The period text has four placeholders and is spliced once into each of the two statements
    // below, so one list serves both.
    const QVariantList datas{pedido.inicio, pedido.fim, pedido.inicio, pedido.fim};
    // The first operation of every drawee of the period in one pass: the lowest operation id
    // among the drawee's titles. A drawee whose lowest id names no operation is asked alone.
    QHash<QString, QDate> primeiras;
    {
        QSqlQuery p = db::executar(
            strConn,
            QStringLiteral("SELECT primeiras.cnpj_cpf, operacao.operacao_id, operacao.data_2 FROM (SELECT cnpj_cpf, "
                           "MIN(operacao_id) AS operacao_id FROM digitacao WHERE cnpj_cpf IN (SELECT "
                           "digitacao.cnpj_cpf FROM (") +
                periodo +
                QStringLiteral(") periodo JOIN digitacao ON digitacao.digitacao_id = periodo.digitacao_id) GROUP BY "
                               "cnpj_cpf) primeiras LEFT JOIN operacao ON operacao.operacao_id = "
                               "primeiras.operacao_id"),
            datas);
        // Tests the operation id, not its date: the LEFT JOIN leaves it null when no operation
        // matches, and that drawee is then looked up in the loop.
        while (p.next())
            if (!p.value(1).isNull()) primeiras.insert(p.value(0).toString(), p.value(2).toDate());
    }
    // A title repeated by the joins comes right after itself.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral(
            "SELECT STRAIGHT_JOIN digitacao.digitacao_id, digitacao.vencimento, digitacao.emissao, digitacao.baixa, "
            "digitacao.docto, digitacao.cnpj_cpf, digitacao.valor FROM (") +
            periodo +
            QStringLiteral(
                ") periodo JOIN digitacao ON digitacao.digitacao_id = periodo.digitacao_id JOIN (sacados, clientes, "
                "cli_dados, operacao) ON digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id "
                "AND digitacao.cli_id = cli_dados.cli_id AND digitacao.operacao_id = operacao.operacao_id ORDER BY "
                "digitacao.cnpj_cpf, digitacao.digitacao_id"),
        datas);
    qint64 processados = 0, sacadosPJ = 0, sacadosPF = 0, titulosPJ = 0, titulosPF = 0;
    qint64 anteriorId = 0;
    QString anteriorDoc = QStringLiteral("0");
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // Comparing with the previous id is enough only because the rows are ordered by document
        // and then by id.
        if (id == anteriorId) continue;
        if (progresso) progresso(processados);
        ++processados;
        anteriorId = id;
        const QDate baixa = q.value(3).toDate();
        const DatasTitulo d = datasEscritas(q.value(1).toDate(), q.value(2).toDate(), baixa, pedido.fim);
        const QString armazenado = q.value(5).toString();
        const QString doc = CPFCNPJDoCodigo(armazenado);
        // Any length other than 14 is treated as a person, in the record codes as well as in the
        // counts.
        const bool empresa = doc.size() == 14;
        // Zeros go on the right: the 11 digits "01234567890" become "01234567890000".
        const QString campoDoc = FormataEsquerdaDireita(doc, 14, QStringLiteral("0"));
        // Compares the stored text, the same form that keys the hash. The drawee's record must
        // come out before its first title.
        if (armazenado != anteriorDoc) {
            const auto conhecida = primeiras.constFind(armazenado);
            const QDate primeira =
                conhecida != primeiras.cend()
                    ? *conhecida
                    : db::escalar(strConn,
                            QStringLiteral("SELECT operacao.data_2 As opdata FROM digitacao JOIN operacao ON "
                                           "digitacao.operacao_id = operacao.operacao_id WHERE digitacao.cnpj_cpf = ? "
                                           "ORDER by operacao.operacao_id ASC LIMIT 1"),
                            {q.value(5)})
                    .toDate();
            r.registros << QStringLiteral("01") + campoDoc + (empresa ? QStringLiteral("01") : QStringLiteral("08")) +
                               dataRelato(primeira) +
                               QString::number(TempoRelacionamento(primeira, pedido.hoje)) + brancos(103);
            ++(empresa ? sacadosPJ : sacadosPF);
        }
        // A correction fills the field with nines instead of an amount. Otherwise it holds cents
        // with leading zeros: 1,234.56 is written "0000000123456".
        const QString valor = pedido.correcao ? QStringLiteral("9999999999999")
                                              : QStringLiteral("%1").arg(figuras_risco::centavos(figuras_risco::valorDoSql(
                                                                             q.value(6))),
                                                                         13, 10, QLatin1Char('0'));
        // An unsettled title has no payment date, and dataRelato fills that place with blanks to
        // keep the columns after it aligned.
        r.registros << QStringLiteral("01") + campoDoc + (empresa ? QStringLiteral("05") : QStringLiteral("09")) +
                           numeroTitulo(id, baixa, q.value(4).toString()) + dataRelato(d.emissao) + valor +
                           dataRelato(d.vencimento) + dataRelato(d.pagamento) + brancos(35) +
                           QStringLiteral("000000000000000") + brancos(5) + QStringLiteral("SC") + brancos(8);
        ++(empresa ? titulosPJ : titulosPF);
        anteriorDoc = armazenado;
    }
    // The order is company drawees, company titles, person drawees, person titles, with the blanks
    // after the first count.
    r.registros << QStringLiteral("99") + contagem(sacadosPJ) + brancos(44) + contagem(titulosPJ) +
                       contagem(sacadosPF) + contagem(titulosPF) + brancos(40);
    return r;
}

QByteArray TextoRelato(const QStringList& registros) {
    QByteArray b;
    // Room for one byte per character plus CR LF, 132 bytes a record.
    b.reserve(registros.size() * (kTamanhoRegistroRelato + 2));
    for (const QString& r : registros) {
        b += ParaCp1252(r);
        b += "\r\n";
    }
    return b;
}

}  // namespace quelvar
