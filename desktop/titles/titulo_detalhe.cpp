/*
 * Reads one title with its client, debtor and operation into display-ready texts, simulates late
 * interest and extensions on what the user types, and writes the edited title back. Loading turns
 * database numbers and dates into Brazilian-format text, and saving parses that text again into
 * bound values. SalvaTituloDetalhe throws on input that the document, number or limit checks
 * reject, so a caller that wants to tell the user which field is wrong runs those checks first.
 * Saving updates the title and then inserts or updates its debtor in one transaction. The
 * functions share no state beyond the constant SQL texts.
 */
#include "titulo_detalhe.h"

#include "banco.h"
#include "contas_lista.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"
#include "log_geral.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "salva_titulo.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

namespace quelvar {

namespace {

// The debtor, client, cli_dados and operation joins are inner, so a title lacking one of them
// yields no row, even though no cli_dados column is selected. Several extensions yield several
// rows, of which the loader reads the first. For an unsettled title, interest is rate / 100 / 30
// per day: 3% on 1000 at 10 days overdue gives 10, and before the due date it is negative.
const QString kTitulo = QStringLiteral(
    "SELECT SQL_NO_CACHE digitacao.vencimento, "
    "digitacao.operacao_id, digitacao.valor, "
    "digitacao.esp, digitacao.docto, "
    "digitacao.nosso_numero As nosso_numero, "
    "digitacao.baixa, "
    "digitacao.digitacao_id, "
    "digitacao.custodia, "
    "IFNULL(digitacao.data_tr, 'Órfão') As data_tr, "
    "IFNULL(digitacao.banco, '0') As banco, "
    "IFNULL(digitacao.agencia, '0') As agencia, "
    "IFNULL(digitacao.cmp, '0') As cmp, "
    "IFNULL(digitacao.cnc7, 'Ausente') As cnc7, "
    "digitacao.fechado, "
    "digitacao.baixa_vencido, "
    "digitacao.recompra, "
    "digitacao.prorrogado, "
    "IFNULL(digitacao.substituicao_id, '0') As substituicao_id, "
    "digitacao.devolvido, "
    "digitacao.protesto, "
    "digitacao.estorno, "
    "digitacao.mora, "
    "digitacao.desconto, "
    "digitacao.Notificado_cli, "
    "digitacao.Notificado_sac, "
    "digitacao.Verificado, "
    "digitacao.Substituido, "
    "digitacao.Substituto, "
    "digitacao.cli_id, digitacao.CNAB_obs, "
    "digitacao.data_digitacao, "
    "digitacao.emissao, "
    "digitacao.observacao, digitacao.cnpj_cpf, digitacao.baixado, "
    "IF(digitacao.baixado = 0, ((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), "
    "digitacao.vencimento)), IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, "
    "clientes.nome, "
    "sacados.sacado, sacados.cep, sacados.endereco_cob, sacados.bairro, sacados.praca_pagto, sacados.uf, "
    "prorrogacoes.data_anterior, "
    "digitacao.conta_id, "
    "operacao.data_2, "
    "IFNULL(tipo_baixa.tipo, 'Não Baixado') As Tipo_baixa "
    "FROM digitacao JOIN (sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
    "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND digitacao.operacao_id = "
    "operacao.operacao_id) "
    "LEFT JOIN tipo_baixa ON digitacao.tipo_baixa = tipo_baixa.tipo_baixa_id "
    "LEFT JOIN prorrogacoes ON digitacao.digitacao_id = prorrogacoes.digitacao_id "
    "WHERE  digitacao.digitacao_id = ? "
    // The earliest extension holds the due date the title had before any.
    "ORDER BY prorrogacoes.prorrogacao_id");

// Without matching rows this still returns one row, with a count of 0 and NULL sums;
// CarregaResumoOperacaoTitulo relies on that NULL.
const QString kResumo = QStringLiteral(
    "SELECT SQL_NO_CACHE Count(*) As qtdvalida, Sum(custodia) As custodia,  Sum(valor) As valor From digitacao "
    "WHERE operacao_id = ?");

const QString kContas = QStringLiteral("SELECT SQL_NO_CACHE conta_id, nome, ag, cc FROM contas ORDER BY nome");

// Database numbers arrive as numbers or as C-locale texts ("12.5000"), never in the
// Brazilian form that LerNumero reads.
std::optional<double> numeroBanco(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    // QVariant converts text by C-locale rules, so "12.5000" gives 12.5. Text that is no number
    // ends up like NULL, and each caller picks its own fallback.
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A text column as stored; NULL as an empty text.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A number column as stored: decimal comma, no trailing zeros; NULL as an empty text.
QString numero(const QVariant& v) {
    const auto d = numeroBanco(v);
    return d ? TextoNumero(*d) : texto(v);
}

// "dd/mm/yyyy" of a date column; a text that is no date ("Órfão") unchanged.
QString dataOuTexto(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) return textoData(v.toDate());
    const QString t = v.toString();
    // Ten characters are enough for the ISO date and drop a time part: "2024-03-05 00:00:00" is
    // read as "2024-03-05".
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    return d.isValid() ? textoData(d) : t;
}

// Any non-zero number sets the flag; NULL and unreadable text leave it off.
bool marcado(const QVariant& v) { return numeroBanco(v).value_or(0) != 0; }

// A number column loses the leading zeros of a postal code, so they are padded back to eight
// digits: 1310100 becomes "01310100". Negative or non-numeric content is shown as stored.
QString cepFormatado(const QVariant& v) {
    if (v.isNull()) return {};
    const QString t = v.toString();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n >= 0 ? QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) : t;
}

// Written with 8 decimals and read back.
double oitoCasas(double v) { return Arredondar(v, 8); }

// Blank input is told apart from zero, so the simulations can refuse to calculate on a missing
// field.
std::optional<double> numeroDigitado(const QString& texto) {
    if (texto.trimmed().isEmpty()) return std::nullopt;
    return LerNumero(texto);
}

// V × (D × ((M / 100) / 30)), each step at 8 decimals.
QString juros(double mora, double dias, double valor) {
    // The rounding between steps is part of the result and must not be merged into one formula.
    // With 5%, 10 days and 1,000,000, b is 0.00166667 and c is 0.0166667, which gives 16666.70,
    // where the unrounded calculation gives 16666.67.
    const double a = oitoCasas(mora / 100);
    const double b = oitoCasas(a / 30);
    const double c = oitoCasas(dias * b);
    return MostraValor(valor * c);
}

}  // namespace

std::optional<TituloDetalhe> CarregaTituloDetalhe(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(strConn, kTitulo, {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TituloDetalhe t;
    t.digitacao_id = q.value("digitacao_id").toLongLong();
    t.operacao_id = q.value("operacao_id").toLongLong();
    t.cli_id = q.value("cli_id").toLongLong();
    t.conta_id = q.value("conta_id").toLongLong();
    t.esp = q.value("esp").toInt();
    t.fechado = q.value("fechado").toInt() == 1;

    // A NULL value is shown as a formatted zero, unlike the rate, discount and custody below,
    // which stay empty.
    t.valor = MostraValor(numeroBanco(q.value("valor")).value_or(0));
    t.vencimento = dataOuTexto(q.value("vencimento"));
    t.docto = texto(q.value("docto"));
    t.banco = texto(q.value("banco"));
    t.agencia = texto(q.value("agencia"));
    t.cmp = texto(q.value("cmp"));
    t.mora = numero(q.value("mora"));
    // Read as text; its decimal point becomes the decimal comma before it is shown.
    if (const QVariant m = q.value("mora_valor"); !m.isNull()) {
        const auto n = LerNumero(m.toString().replace(u'.', u','));
        // Text that LerNumero cannot read is shown as it came rather than dropped.
        t.moraValor = n ? MostraValor(*n) : m.toString();
    }
    t.desconto = numero(q.value("desconto"));
    t.custodia = numero(q.value("custodia"));
    t.cnpj_cpf = CPFCNPJDoCodigo(q.value("cnpj_cpf").toString());
    t.sacado = texto(q.value("sacado"));
    t.emissao = dataOuTexto(q.value("emissao"));
    t.cep = cepFormatado(q.value("cep"));
    t.endereco_cob = texto(q.value("endereco_cob"));
    t.bairro = texto(q.value("bairro"));
    t.praca_pagto = texto(q.value("praca_pagto"));
    t.uf = texto(q.value("uf"));
    t.observacao = texto(q.value("observacao"));
    t.nosso_numero = texto(q.value("nosso_numero"));
    t.CNAB_obs = texto(q.value("CNAB_obs"));
    t.cnc7 = texto(q.value("cnc7"));
    t.tipoBaixa = texto(q.value("Tipo_baixa"));
    // Empty for a title that was never extended, because the left join then gives NULL.
    t.vencOrg = dataOuTexto(q.value("data_anterior"));
    t.dtBaixa = dataOuTexto(q.value("baixa"));
    // May hold the word "Órfão" instead of a date, since the query substitutes it for NULL and
    // dataOuTexto passes it through.
    t.dtTransf = dataOuTexto(q.value("data_tr"));
    t.nomeCliente = texto(q.value("nome"));

    t.baixado = numeroBanco(q.value("baixado")).value_or(0) >= 1;
    t.recompra = marcado(q.value("recompra"));
    t.prorrogado = marcado(q.value("prorrogado"));
    t.protesto = marcado(q.value("protesto"));
    t.verificado = marcado(q.value("Verificado"));
    t.devolvido = marcado(q.value("devolvido"));
    t.estorno = marcado(q.value("estorno"));
    t.substituido = marcado(q.value("Substituido"));
    t.substituto = marcado(q.value("Substituto"));
    t.notificadoCli = marcado(q.value("Notificado_cli"));
    t.notificadoSac = marcado(q.value("Notificado_sac"));
    return t;
}

std::optional<ResumoOperacaoTitulo> CarregaResumoOperacaoTitulo(const QString& strConn, qint64 operacao_id) {
    QSqlQuery q = db::executar(strConn, kResumo, {id64(operacao_id)});
    if (!q.next()) return std::nullopt;
    const auto valor = numeroBanco(q.value("valor"));
    // The aggregate query returns a row even for an operation without titles, so the NULL sum, not
    // the missing row, is what reveals that case.
    if (!valor) return std::nullopt;
    // Custody missing on every row counts as none.
    const double custodia = numeroBanco(q.value("custodia")).value_or(0);
    // The amount is net of custody: titles worth 1000 with 25 of custody show 975.
    return ResumoOperacaoTitulo{q.value("qtdvalida").toString(), MostraValor(*valor - custodia)};
}

QList<ContaTitulo> CarregaContasTitulo(const QString& strConn) {
    QList<ContaTitulo> contas;
    for (const EntradaConta& c : CarregaListaContas(strConn)) contas.append({c.conta_id, c.texto});
    return contas;
}

// The position in the list is not the code: "D" comes first but is 2, and "C" is 1. Look entries
// up by their code. The list is built on the first call and lives until the program ends, so the
// reference stays valid.
const QList<EspecieTitulo>& EspeciesTitulo() {
    static const QList<EspecieTitulo> e = {
        {QStringLiteral("D"), 2}, {QStringLiteral("C"), 1}, {QStringLiteral("N"), 3}, {QStringLiteral("O"), 4}};
    return e;
}

// Positive when the date falls after the due date, negative before it: from 10/03/2024 to
// 25/03/2024 is 15.
std::optional<qint64> DiasDesdeVencimento(const QString& vencimento, const QDate& data) {
    const QDate v = lerDataDigitada(vencimento);
    if (!v.isValid() || !data.isValid()) return std::nullopt;
    return v.daysTo(data);
}

QString SimulaJuros(const QString& mora, const QString& dias, const QString& valor) {
    const auto m = numeroDigitado(mora);
    const auto d = numeroDigitado(dias);
    const auto v = numeroDigitado(valor);
    // One blank or unreadable field is enough to show zero instead of an error, so this can run
    // while the user is still typing.
    if (!m || !d || !v) return MostraValor(0);
    return juros(*m, *d, *v);
}

SimulacaoProrrogacao SimulaProrrogacao(const QString& vencimento, const QString& novaData, const QString& mora,
                                       const QString& valor) {
    SimulacaoProrrogacao s{MostraValor(0), std::nullopt};
    // A full dd/mm/yyyy has 10 characters; a half-typed date keeps the zero result and does not
    // reach the parser.
    if (novaData.size() != 10 || mora.isEmpty()) return s;
    const auto d = DiasDesdeVencimento(vencimento, lerDataDigitada(novaData));
    const auto m = numeroDigitado(mora);
    const auto v = numeroDigitado(valor);
    if (!d || !m || !v) return s;
    s.valor = juros(*m, static_cast<double>(*d), *v);
    // The day count is set only after a real calculation, so an empty one tells the caller that
    // the zero value is a placeholder. A new date before the due date gives negative days and
    // negative interest.
    s.dias = *d;
    return s;
}

QString VencimentoMaisDias(const QString& vencimento, const QString& dias) {
    const QDate v = lerDataDigitada(vencimento);
    bool ok = false;
    // Only whole numbers count; blank or fractional input gives an empty text. A negative count
    // moves back, and month ends carry over: 28/02/2024 plus 2 is 01/03/2024.
    const qint64 n = dias.toLongLong(&ok);
    if (!v.isValid() || !ok) return {};
    return textoData(v.addDays(n));
}

namespace {

// SalvaTituloDetalhe cuts "valor = ?," and "desconto = ?," out of this text by exact match and
// drops list entries 1 and 7 with them. Reordering or respacing the columns means changing those
// removals and both value lists too.
const QString kAtualizaTitulo = QStringLiteral(
    "UPDATE digitacao SET docto = ?,valor = ?,esp = ?,banco = ?,agencia = ?,cmp = ?,mora = ?,desconto = ?,"
    "custodia = ?,cnpj_cpf = ?,emissao = ?,observacao = ?,nosso_numero = ?,CNAB_obs = ?,cnc7 = ? "
    "WHERE digitacao_id = ?");
const QString kAchaSacado = QStringLiteral("SELECT SQL_NO_CACHE sacados_id FROM sacados WHERE cnpj_cpf = ?");
// Twelve placeholders for fourteen columns: the first and last operation dates both come from
// CURDATE().
const QString kInsereSacado = QStringLiteral(
    "INSERT INTO sacados (cnpj_cpf, endereco_cob, praca_pagto, cep, uf, sacado, primeira_op, telefone, fax, contato, "
    "bairro, telefone_contato, observacoes, ultima_op) VALUES(?,?,?,?,?,?, CURDATE(),?,?,?,?,?,?,CURDATE())");
// Phone, contact, notes and the operation dates are not listed, so an existing debtor keeps them.
// The document is the last parameter here, not the first as in the insert.
const QString kAtualizaSacado = QStringLiteral(
    "UPDATE sacados SET endereco_cob = ?, praca_pagto = ?, Cep = ?, Uf = ?, sacado = ?, bairro = ? "
    "WHERE cnpj_cpf = ? ");
const QString kLog = QStringLiteral("frmtitulos Queryunload >>> ");

// The statement as the activity log records it: each value between single quotes.
QString textoDoComando(const QString& sql, const QStringList& textos) {
    QString r;
    qsizetype i = 0;
    for (QChar c : sql) {
        // The loop walks the SQL and not the result, so a question mark inside a value is not
        // taken for a placeholder. The text is only a record; the statement that runs binds its
        // values separately.
        if (c == u'?' && i < textos.size())
            r += u'\'' + textos[i++] + u'\'';
        else
            r += c;
    }
    return r;
}

// "1234.5600" (NumeroSQL) as the number it is.
double numeroSql(const QString& texto) { return NumeroSQL(texto).toDouble(); }

// The rate with its comma as a point; what makes no number is 0.
QString moraSql(const QString& texto) {
    QString t = texto;
    t.replace(u',', u'.');
    return t;
}
// A blank rate is stored as 0, while the log, built from moraSql, shows it as ''. "2,5" is stored
// as 2.5.
double moraNumero(const QString& texto) {
    bool ok = false;
    const double d = moraSql(texto).toDouble(&ok);
    return ok ? d : 0.0;
}

// The postal code column is a number; a text that is not all digits is 0.
qint64 cepNumero(const QString& texto) {
    bool ok = !texto.isEmpty();
    // isDigit() also accepts digits of other scripts, so the range is limited to ASCII. "01310100"
    // is stored as 1310100, and cepFormatado restores the zero on loading.
    for (QChar c : texto) ok = ok && c.isDigit() && c.unicode() < 128;
    return ok ? texto.toLongLong() : 0;
}

std::optional<qint64> idDigitado(const QString& texto) {
    bool ok = false;
    const qint64 id = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// An id that is not a whole number returns empty without querying, and an invalid or NULL result
// also counts as not found.
std::optional<qint64> primeiroId(const QString& strConn, const QString& sql, const QString& txdigitacao_id) {
    const auto id = idDigitado(txdigitacao_id);
    if (!id) return std::nullopt;
    const QVariant v = db::escalar(strConn, sql, {*id});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

}  // namespace

// Turns the typed document into the number used as the key between titles and debtors. The
// exception for a malformed document becomes an empty result, so callers need no try block of
// their own.
std::optional<qint64> DocumentoArmazenadoTitulo(const QString& cnpj_cpf) {
    try {
        const double d = CodigoCPFCNPJ(cnpj_cpf);
        // Beyond 2^53 the number would no longer be exact.
        if (!std::isfinite(d) || d < 0 || d > 9007199254740992.0) return std::nullopt;
        return std::llround(d);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// Returns the label of the first offending field, or an empty text when none is found. The value
// is required, while rate and discount may be blank.
QString CampoNaoNumericoTitulo(const TituloEditado& t) {
    if (!EhNumero(t.valor)) return QStringLiteral("Valor");
    if (!t.mora.trimmed().isEmpty() && !EhNumero(t.mora)) return QStringLiteral("Mora %");
    if (!t.desconto.trimmed().isEmpty() && !EhNumero(t.desconto)) return QStringLiteral("Desc ($)");
    return {};
}

QString LimitesTituloEditado(const TituloEditado& t) {
    return ConfereLimitesTitulo(t.valor, t.desconto, t.mora, QString(), t.emissao);
}

// Input is checked before the transaction opens, so a throw for bad input leaves the database
// untouched. The result tells the caller what was really written: whether the title was found,
// whether value and discount were saved, and whether the debtor is new.
TituloDetalheSalvo SalvaTituloDetalhe(const QString& strConn, const TituloEditado& t) {
    const auto documento = DocumentoArmazenadoTitulo(t.cnpj_cpf);
    if (!documento) throw std::invalid_argument("cnpj_cpf");
    if (!CampoNaoNumericoTitulo(t).isEmpty()) throw std::invalid_argument("numero");
    if (!LimitesTituloEditado(t).isEmpty()) throw std::invalid_argument("limites");
    const QString doc = QString::number(*documento);
    const QDate emissao = lerDataDigitada(t.emissao);
    const QString emissaoSql = emissao.isValid() ? emissao.toString(QStringLiteral("yyyy-MM-dd")) : QString();

    TituloDetalheSalvo r;
    // The two lists run in parallel, both in the order of kAtualizaTitulo: this one feeds the log,
    // the next one is bound. An entry added to or removed from one must be matched in the other.
    QStringList textos{t.docto, NumeroSQL(t.valor), QString::number(t.esp), t.banco, t.agencia, t.cmp,
                       moraSql(t.mora), NumeroSQL(t.desconto), NumeroSQL(t.custodia), doc, emissaoSql,
                       t.observacao, t.nosso_numero, t.CNAB_obs, t.cnc7, QString::number(t.digitacao_id)};
    QVariantList valores{t.docto, numeroSql(t.valor), t.esp, t.banco, t.agencia, t.cmp, moraNumero(t.mora),
                         numeroSql(t.desconto), numeroSql(t.custodia), *documento, db::dataOuNulo(emissao),
                         t.observacao, t.nosso_numero, t.CNAB_obs, t.cnc7, t.digitacao_id};

    db::Transacao tr(strConn);
    // The value may change only while the operation is open and the title not settled, as
    // the title is now; the discount only while the title is not settled. What a
    // settlement posted stays as posted, whatever the operation's state.
    int fechado = 0, baixado = 0;
    {
        // FOR UPDATE holds the row until the transaction ends, so the title cannot be closed or
        // settled by someone else between this check and the update.
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT fechado, baixado FROM digitacao WHERE digitacao_id = ? FOR UPDATE"),
            {t.digitacao_id});
        if (!q.next()) {
            r.encontrado = false;
            return r;
        }
        // NULL reads as 0 here, so a title without these marks counts as open and unsettled.
        fechado = q.value(0).toInt();
        baixado = q.value(1).toInt();
    }
    QString sql = kAtualizaTitulo;
    // Index 7 is the discount's place; removed first so that the value's index stays.
    if (baixado != 0) {
        r.descontoGravado = false;
        sql.remove(QStringLiteral("desconto = ?,"));
        textos.removeAt(7);
        valores.removeAt(7);
    }
    // A settled title loses both columns, leaving 14 of the 16 parameters; one that is closed but
    // not settled loses only the value, leaving 15.
    if (fechado != 0 || baixado != 0) {
        r.valorGravado = false;
        sql.remove(QStringLiteral("valor = ?,"));
        textos.removeAt(1);
        valores.removeAt(1);
    }
    // Built after the removals, so the log names only the columns that were written.
    r.sqlTitulo = textoDoComando(sql, textos);
    db::executar(strConn, sql, valores);
    GravaLogGeral(kLog + r.sqlTitulo);

    QSqlQuery achou = db::executar(strConn, kAchaSacado, {*documento});
    r.sacadoNovo = !achou.next();
    // Releases the result set before the next statement; the row test above has to come first, as
    // nothing can be read afterwards.
    achou.finish();
    const qint64 cep = cepNumero(t.cep);
    if (r.sacadoNovo) {
        // Phone, fax, contact and notes are not part of the edited title, so a new debtor starts
        // with them empty. The log gets the postal code as typed, the table gets the number.
        r.sqlSacado = textoDoComando(kInsereSacado, {doc, t.endereco_cob, t.praca_pagto, t.cep, t.uf, t.sacado,
                                                      QString(), QString(), QString(), t.bairro, QString(), QString()});
        db::executar(strConn, kInsereSacado,
                     {*documento, t.endereco_cob, t.praca_pagto, cep, t.uf, t.sacado, QString(), QString(), QString(),
                      t.bairro, QString(), QString()});
    } else {
        r.sqlSacado =
            textoDoComando(kAtualizaSacado, {t.endereco_cob, t.praca_pagto, t.cep, t.uf, t.sacado, t.bairro, doc});
        // The debtor row is shared by every title with the same document, so a new name or address
        // here shows up on all of them.
        db::executar(strConn, kAtualizaSacado,
                     {t.endereco_cob, t.praca_pagto, cep, t.uf, t.sacado, t.bairro, *documento});
    }
    GravaLogGeral(kLog + r.sqlSacado);
    // Title and debtor become permanent together; an exception on the way here skips the commit.
    tr.commit();
    return r;
}

std::optional<qint64> ClienteDoTitulo(const QString& strConn, const QString& txdigitacao_id) {
    return primeiroId(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM digitacao WHERE digitacao_id = ?"),
                      txdigitacao_id);
}

// The debtor is reached through the document stored on the title, so the result is empty when no
// debtor row carries that document, even if the title exists.
std::optional<qint64> SacadoDoTitulo(const QString& strConn, const QString& txdigitacao_id) {
    return primeiroId(strConn,
                      QStringLiteral("SELECT SQL_NO_CACHE sacados_id FROM sacados JOIN digitacao ON "
                                     "digitacao.cnpj_cpf = sacados.cnpj_cpf  WHERE digitacao.digitacao_id = ?"),
                      txdigitacao_id);
}

}  // namespace quelvar
