/*
 * Checks a typed title and stores it with its checagem row and its drawee. SalvaTitulo drives the
 * sequence: the checks that need only the typed texts come first, then a transaction locks the
 * operation and the client, inserts the title and writes the drawee, and a refusal at any step
 * returns before the commit. The converters turn unreadable text into zero or NULL without
 * complaint, so they depend on ConfereValoresTitulo having run before them. PreparaProximoTitulo
 * then readies the same struct for the next entry.
 */
#include "salva_titulo.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>
#include <utility>
#include <stdexcept>

namespace quelvar {
namespace {

// Accepts ASCII digits alone, where QChar::isDigit would let other scripts' digits through. Empty
// text is not a number.
bool soDigitos(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}

// Amounts and the rate as numbers: "1.234,56" and "R$ 1.234,56" are 1234.56; text that
// is no number is 0.
double valorDe(const QString& texto) {
    // deTexto throws std::overflow_error for an amount too large for Moeda; ConfereValoresTitulo
    // catches that case earlier and gives it a message.
    const auto m = Moeda::deTexto(texto);
    return m ? m->paraDouble() : 0.0;
}

double taxaDe(const QString& texto) { return LerNumero(texto).value_or(0.0); }

QVariant dataOuNula(const QString& texto) { return db::dataOuNulo(lerDataDigitada(texto)); }

// Stored as a number, so leading zeros are lost and the column has to be compared with numbers
// made the same way, as GravaSacado does.
qint64 documentoArmazenado(const QString& texto) { return std::llround(CodigoCPFCNPJ(texto)); }

// Looks at the first eight characters: "01310100" becomes 1310100, and text with anything but
// digits among them becomes 0.
qint64 cepNumero(const QString& txcep) {
    const QString oito = txcep.left(8);
    return soDigitos(oito) ? oito.toLongLong() : 0;
}

qint64 ordemNumero(const QString& txordem) {
    bool ok = false;
    const qint64 n = txordem.toLongLong(&ok);
    return ok ? n : 0;
}

// DECIMAL(15,4): eleven digits before the point.
const Moeda kMaiorQuantia{999999999999999LL};
// DOUBLE(13,5): eight digits before the point.
constexpr double kMaiorTaxa = 99999999.99999;

}  // namespace

// Gives the message for the first problem found, or an empty text. Readability and column ranges
// come first, then ConfereLimitesTitulo tests the business limits, which can therefore take the
// texts as readable.
QString ConfereValoresTitulo(const TituloDigitado& t) {
    const struct {
        const QString* texto;
        const char* campo;
        bool vazioEhZero;
    } quantias[] = {
        {&t.txvalor, "Valor", false},
        {&t.txdesc_2, "Desc ($)", true},
        {&t.txcustodia, "Custodia ($)", true},
    };
    for (const auto& q : quantias) {
        const QString campo = QString::fromUtf8(q.campo);
        // A blank discount or custody is stored as zero; a blank Valor goes on and is refused as
        // no number.
        if (q.vazioEhZero && q.texto->trimmed().isEmpty()) continue;
        std::optional<Moeda> m;
        // Overflow is caught here so that a huge amount is reported as out of range and not as
        // unreadable.
        try {
            m = Moeda::deTexto(*q.texto);
        } catch (const std::overflow_error&) {
            return QStringLiteral("O valor de %1 está fora da faixa permitida: \"%2\".").arg(campo, *q.texto);
        }
        if (!m) return QStringLiteral("O valor de %1 não é um número: \"%2\".").arg(campo, *q.texto);
        // An amount may fit Moeda and still be too large for the column, on either side of zero.
        if (*m > kMaiorQuantia || *m < -kMaiorQuantia)
            return QStringLiteral("O valor de %1 está fora da faixa permitida: \"%2\".").arg(campo, *q.texto);
    }
    if (!t.txmora.trimmed().isEmpty()) {
        const auto taxa = LerNumero(t.txmora);
        // NaN has to be refused here, because the comparison with kMaiorTaxa would be false for it
        // and let it through.
        if (!taxa || !std::isfinite(*taxa))
            return QStringLiteral("O valor de Mora % não é um número: \"%1\".").arg(t.txmora);
        if (std::fabs(*taxa) > kMaiorTaxa)
            return QStringLiteral("O valor de Mora % está fora da faixa permitida: \"%1\".").arg(t.txmora);
    }
    if (!lerDataDigitada(t.txvencimento).isValid())
        return QStringLiteral("A data de Vencimento não é válida: \"%1\".").arg(t.txvencimento);
    // A blank issue date is allowed and is stored as NULL; text that cannot be read as a date is
    // refused, as it would otherwise be stored as NULL unnoticed.
    if (t.esp != 1 && !t.txemissao.isEmpty() && !lerDataDigitada(t.txemissao).isValid())
        return QStringLiteral("A data de Emissão não é válida: \"%1\".").arg(t.txemissao);
    // A cheque's issue date is not stored.
    return ConfereLimitesTitulo(t.txvalor, t.txdesc_2, t.txmora, t.txvencimento, t.esp != 1 ? t.txemissao : QString());
}

// Tests only what it can read: blank or unreadable texts are passed over, not reported. An empty
// result thus means that no limit is broken, not that the fields are valid.
QString ConfereLimitesTitulo(const QString& valor, const QString& desconto, const QString& mora,
                             const QString& vencimento, const QString& emissao) {
    const auto quantia = [](const QString& texto) -> std::optional<Moeda> {
        if (texto.trimmed().isEmpty()) return std::nullopt;
        try {
            return Moeda::deTexto(texto);
        } catch (const std::overflow_error&) {
            // Not reported here: an amount beyond Moeda's range is left to ConfereValoresTitulo.
            return std::nullopt;
        }
    };
    const std::optional<Moeda> v = quantia(valor), d = quantia(desconto);
    if (v && *v <= Moeda{}) return QStringLiteral("O valor de Valor deve ser maior que zero: \"%1\".").arg(valor);
    if (d && *d < Moeda{}) return QStringLiteral("O valor de Desc ($) não pode ser negativo: \"%1\".").arg(desconto);
    // Equality passes: on a Valor of 100,00 a discount of 100,00 is accepted and 100,01 is
    // refused.
    if (d && v && *d > *v)
        return QStringLiteral("O valor de Desc ($) não pode ser maior que o Valor: \"%1\".").arg(desconto);
    if (!mora.trimmed().isEmpty()) {
        const auto taxa = LerNumero(mora);
        if (taxa && *taxa < 0) return QStringLiteral("O valor de Mora % não pode ser negativo: \"%1\".").arg(mora);
    }
    const QDate primeiroDia(1900, 1, 1);
    const QDate venc = lerDataDigitada(vencimento);
    if (venc.isValid() && venc < primeiroDia)
        return QStringLiteral("A data de Vencimento não pode ser anterior a 1900: \"%1\".").arg(vencimento);
    const QDate emi = lerDataDigitada(emissao);
    if (emi.isValid() && emi < primeiroDia)
        return QStringLiteral("A data de Emissão não pode ser anterior a 1900: \"%1\".").arg(emissao);
    return {};
}

QStringList CamposQueFaltam(const TituloDigitado& t) {
    QStringList faltam;
    const std::pair<const QString*, const char*> campos[] = {
        {&t.txvalor, "Valor"},       {&t.txvencimento, "Vencimento"}, {&t.txdocto, "Número Doc"},
        {&t.txcnpj_cpf, "CNPJ/CPF"}, {&t.txsacado, "Sacado"},
    };
    for (const auto& [texto, nome] : campos) {
        // A single character counts as missing, so a Valor typed as "5" is reported while "5,00"
        // is not.
        bool falta = texto->size() < 2;
        // Beyond 14 digits the stored number would no longer be exact.
        if (texto == &t.txcnpj_cpf) falta = falta || !soDigitos(t.txcnpj_cpf) || t.txcnpj_cpf.size() > 14;
        if (falta) faltam << QString::fromUtf8(nome);
    }
    return faltam;
}

QString MensagemTituloIncompleto(const TituloDigitado& t) {
    QStringList faltam = CamposQueFaltam(t);
    if (faltam.isEmpty()) return {};
    // Taking the last name off lets the rest be joined by commas: three names read "Valor,
    // Vencimento e Sacado", two "Valor e Sacado", and one stands without the " e ".
    const QString ultimo = faltam.takeLast();
    const QString lista = faltam.isEmpty() ? ultimo : faltam.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
    return QStringLiteral("O título não foi salvo: preencha ") + lista + u'.';
}

bool TituloCompleto(const TituloDigitado& t) { return CamposQueFaltam(t).isEmpty(); }

// True when the drawee's details were loaded for one document and the document was changed
// afterwards; saving would write one drawee's name and address over another's row. An empty
// sacadoCarregadoDe means there is no such load to compare with.
bool SacadoDeOutroDocumento(const TituloDigitado& t) {
    return !t.sacadoCarregadoDe.isEmpty() && t.sacadoCarregadoDe != t.txcnpj_cpf;
}

// Strips separators and keeps the rest in order: "<123<456>" becomes "123456".
QString LimpaCMC7(const QString& linha) {
    QString r = linha;
    for (QChar c : {QChar(u'ç'), QChar(u'<'), QChar(u'>'), QChar(u','), QChar(u'.')}) r.remove(c);
    return r;
}

// Columns and values grow side by side, so whatever is added to one must be added to the other at
// the same point. Two rows are written, and the caller's transaction is what keeps a title from
// being stored without its checagem row.
qint64 InsereTitulo(const QString& conn, TituloDigitado& t, qint64 operacao_id, qint64 cli_id, const QDate& hoje,
                    const OpcoesTitulo& o) {
    QString colunas = QStringLiteral("INSERT INTO digitacao (docto, sequecial, esp, ");
    QVariantList valores{t.txdocto, ordemNumero(t.txordem), t.esp};
    if (t.esp == 1) {
        // Changes the caller's struct as well, so the blank bank fields read "0" after the save.
        for (QString* s : {&t.txbanco, &t.txagencia, &t.txcmp})
            if (s->isEmpty()) *s = QStringLiteral("0");
        colunas += QStringLiteral("banco, agencia, cmp, ");
        valores << t.txbanco << t.txagencia << t.txcmp;
    } else {
        colunas += QStringLiteral("emissao,");
        valores << dataOuNula(t.txemissao);
    }
    colunas += QStringLiteral(
        "valor, vencimento, mora, desconto, custodia, CNC7, conta_id, cnpj_cpf, data_digitacao,operacao_id, cli_id, "
        "baixado, excluido, CNAB_obs, observacao ");
    valores << valorDe(t.txvalor) << dataOuNula(t.txvencimento) << taxaDe(t.txmora) << valorDe(t.txdesc_2)
            << valorDe(t.txcustodia) << LimpaCMC7(t.lbCMC7) << id64(o.conta_id)
            << documentoArmazenado(t.txcnpj_cpf) << QVariant(hoje) << id64(operacao_id)
            << id64(cli_id) << 0 << 0 << t.txCNAB_obs << t.txobservacao;
    if (o.substituto) {
        // A replacement joins its operation closed.
        colunas += QStringLiteral(", substituto, fechado ");
        valores << 1 << 1;
    }
    QStringList marcas;
    // Counting the values keeps the markers right in every branch: a cheque has 3 + 3 + 15 = 21,
    // another title 3 + 1 + 15 = 19, and a replacement two more.
    for (qsizetype i = 0; i < valores.size(); ++i) marcas << QStringLiteral("?");
    db::executar(conn, colunas + QStringLiteral(") VALUES(") + marcas.join(u',') + QStringLiteral(")"), valores);
    // Must be read on this connection before the checagem insert, which could replace the last id
    // with its own.
    const qint64 id =
        db::escalar(conn, QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;")).toLongLong();
    // Here the document is bound as the typed text, while digitacao receives it as a number.
    db::executar(conn,
                 QStringLiteral("INSERT INTO checagem (digitacao_id, telefone_pessoa, cnpj_cpf, nome_pessoa, "
                                "nota_fiscal_original, nota_fiscal_xerox, canhoto_original, porte_documento, "
                                "restritivo, notificacao)VALUES (?,?,?,?,?,?,?,?,?,?)"),
                 {id64(id), t.txTelefone, t.txcnpj_cpf, t.txnome_pessoa,
                  t.nota_fiscal_original, t.nota_fiscal_xerox, t.canhoto_original, t.porte_documento, t.restritivo,
                  t.notificacao});
    return id;
}

// Inserts or updates by document and tells the caller which of the two happened. Called after
// InsereTitulo inside one transaction, so SemNome obliges the caller to leave without committing.
SacadoGravado GravaSacado(const QString& conn, const TituloDigitado& t) {
    // A nameless row would stand for the drawee in every list and letter.
    if (t.txsacado.trimmed().isEmpty()) return SacadoGravado::SemNome;
    const qint64 documento = documentoArmazenado(t.txcnpj_cpf);
    QSqlQuery achou =
        db::executar(conn, QStringLiteral("SELECT SQL_NO_CACHE sacados_id FROM sacados WHERE cnpj_cpf = ?"), {documento});
    const bool novo = !achou.next();
    // Releases the result before the connection is used for the write.
    achou.finish();
    const qint64 cep = cepNumero(t.txcep);
    if (novo) {
        // primeira_op is set here and not in the update, so it keeps the date of the first title.
        // telefone, fax and observacoes start out empty, since the form's phone belongs to
        // telefone_contato.
        db::executar(conn,
                     QStringLiteral("INSERT INTO sacados (cnpj_cpf, endereco_cob, praca_pagto, cep, uf, sacado, "
                                    "primeira_op, telefone, fax, contato, bairro, telefone_contato, observacoes, "
                                    "ultima_op) VALUES(?,?,?,?,?,?, CURDATE(),?,?,?,?,?,?,CURDATE())"),
                     {documento, t.txendereco_cob, t.txpraca_pagto, cep, t.txuf, t.txsacado, QString(), QString(),
                      t.txnome_pessoa, t.txbairro, t.txTelefone, QString()});
    } else {
        // The typed details replace the stored ones, blanks included; primeira_op, telefone, fax
        // and observacoes are left as they are.
        db::executar(conn,
                     QStringLiteral("UPDATE sacados SET ultima_op = CURDATE(), endereco_cob = ?, praca_pagto = ?, "
                                    "Cep = ?, Uf = ?, sacado = ?, bairro = ?, telefone_contato = ?, contato = ? "
                                    "WHERE cnpj_cpf = ?"),
                     {t.txendereco_cob, t.txpraca_pagto, cep, t.txuf, t.txsacado, t.txbairro, t.txTelefone,
                      t.txnome_pessoa, documento});
    }
    return novo ? SacadoGravado::Inserido : SacadoGravado::Atualizado;
}

TituloSalvo SalvaTitulo(const QString& conn, TituloDigitado& t, qint64 operacao_id, qint64 cli_id, const QDate& hoje) {
    TituloSalvo r;
    // Returns without a reason in recusa; MensagemTituloIncompleto supplies the wording for this
    // case.
    if (!TituloCompleto(t)) return r;
    if (SacadoDeOutroDocumento(t)) {
        r.recusa = kSacadoDeOutroDocumento;
        return r;
    }
    r.recusa = ConfereValoresTitulo(t);
    if (!r.recusa.isEmpty()) return r;

    // Opened after the text checks, so a mistyped title takes no locks. Every return between here
    // and the commit abandons the writes.
    db::Transacao tr(conn);
    // The close, the reopening and the deletion take this lock too: a title joins an
    // open operation or none.
    {
        QSqlQuery op = db::executar(
            conn, QStringLiteral("SELECT SQL_NO_CACHE situacao FROM operacao WHERE operacao_id = ? FOR UPDATE"),
            {operacao_id});
        // An operation that no longer exists is reported like a closed one.
        if (!op.next() || op.value(0).toInt() != 0) {
            r.operacaoFechada = true;
            return r;
        }
    }
    // The client's row shared until the commit: a deletion of the client counts its open
    // titles under its own lock on that row, so it either sees this title or went first.
    {
        QSqlQuery cli = db::executar(
            conn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM clientes WHERE cli_id = ? LOCK IN SHARE MODE"),
            {id64(cli_id)});
        if (!cli.next()) {
            r.recusa = kClienteExcluidoTitulo;
            return r;
        }
    }
    // The id is set before the outcome is known, which is why the refusal below puts it back to 0.
    r.digitacao_id = InsereTitulo(conn, t, operacao_id, cli_id, hoje, {});
    const SacadoGravado sacado = GravaSacado(conn, t);
    if (sacado == SacadoGravado::SemNome) {
        // Rolled back with the title.
        r.digitacao_id = 0;
        r.recusa = kSacadoEmBranco;
        return r;
    }
    r.sacadoNovo = sacado == SacadoGravado::Inserido;
    tr.commit();
    r.gravou = true;
    return r;
}

// Clears what changes from title to title and keeps the fields not named here, among them the
// document, the due date and the bank data, for a run of titles from one source.
void PreparaProximoTitulo(TituloDigitado& t) {
    t.txdocto.clear();
    t.txvalor.clear();
    t.txdesc_2.clear();
    t.txcustodia = MostraValor(0);
    t.txsacado.clear();
    t.txendereco_cob.clear();
    t.txpraca_pagto.clear();
    t.txuf.clear();
    t.lbCMC7.clear();
    // "7" becomes "8" and "007" also becomes "8". Blank, "0" and text that is no integer stay as
    // they are, so numbering begins once the user types a first number.
    if (!t.txordem.isEmpty() && t.txordem != QStringLiteral("0")) {
        bool ok = false;
        const qint64 n = t.txordem.toLongLong(&ok);
        if (ok) t.txordem = QString::number(n + 1);
    }
}

}  // namespace quelvar
