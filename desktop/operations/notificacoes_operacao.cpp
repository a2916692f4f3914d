/*
 * Gathers what a notification letter to each drawee of an operation needs and writes it, one
 * drawee at a time, into a small SQLite file. LeNotificacoesMdb reads drawees and titles from the
 * main database into memory, CabecalhoNotificacao builds the city and date line, and
 * GravaNotificacaoMdb puts one drawee and that line into a fresh copy of the template. The drawee
 * and title queries share CondicaoTituloNotificado, so they select by the same rule. Each
 * successful write replaces the previous file, so a letter must be used before the next one is
 * written.
 */
#include "notificacoes_operacao.h"

#include "banco.h"
#include "datas.h"
#include "formatos.h"
#include "lancamentos.h"
#include "pastas.h"
#include "prompter.h"
#include "titulos_notificados.h"
#include "valores_sql.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>

namespace quelvar {

QStringList SacadosNotificacao(const QString& strConn, qint64 operacao) {
    // GROUP BY gives one entry per document however many titles it has; an operation without a
    // matching title gives an empty list.
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT cnpj_cpf FROM digitacao WHERE operacao_id = ? AND ") +
                                   CondicaoTituloNotificado() + QStringLiteral(" GROUP BY cnpj_cpf"),
                               {id64(operacao)});
    QStringList r;
    while (q.next()) r.append(q.value(0).toString());
    return r;
}

QString TextoCabecalhoNotificacao(const QString& cidade, const QDate& data) {
    QString r = cidade + QStringLiteral(", ");
    // For "Santos" and day 5 the full text starts "Santos, 05 de "; an invalid date stops it at
    // "Santos, ".
    if (!data.isValid()) return r;
    return r + QStringLiteral("%1").arg(data.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(" de ") +
           NomeMes(static_cast<qint16>(data.month())) + QStringLiteral(" de ") + QString::number(data.year());
}

std::optional<QString> CabecalhoNotificacao(const QString& strConn, const QString& operacao) {
    bool ok = false;
    const qint64 id = operacao.trimmed().toLongLong(&ok);
    // An empty or non-numeric text fails the conversion and gives nullopt, the same answer as an
    // operation that is not found.
    if (!ok) return std::nullopt;
    // The join condition does not tie configs_empresa to the operation, it only admits ids from 0
    // up; the first row returned supplies the city.
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE configs_empresa.cidade As Ccidade, operacao.data_2 "
                                              "FROM operacao JOIN configs_empresa ON "
                                              "configs_empresa.configs_empresa_id >= 0 WHERE operacao.operacao_id = ? "),
                               {id64(id)});
    if (!q.next()) return std::nullopt;
    const QVariant data = q.value(1);
    QDate d;
    // The value may come as a QDate or as something whose text begins with yyyy-MM-dd, hence the
    // cut to ten characters. NULL leaves d invalid, and the heading then ends after the city.
    if (!data.isNull())
        d = data.typeId() == QMetaType::QDate ? data.toDate()
                                              : QDate::fromString(data.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return TextoCabecalhoNotificacao(q.value(0).isNull() ? QString() : q.value(0).toString(), d);
}

QString CaminhoNotificacaoMdb() { return PastaUsuario() + QStringLiteral("/Quelvar_Temp/notificacao.mdb"); }

QString ModeloNotificacaoMdb() { return PastaPrograma() + QStringLiteral("/relatorios/bd/mae/notificacao.mdb"); }

namespace {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// "00000-000"; empty for NULL.
QString cepComHifen(const QVariant& v) {
    if (v.isNull()) return {};
    // A number has lost its leading zeros: 1234567 is padded to "01234567" and becomes
    // "01234-567".
    const QString d = QString::number(v.toLongLong()).rightJustified(8, QLatin1Char('0'));
    return d.left(d.size() - 3) + QLatin1Char('-') + d.right(3);
}

// An invalid QDate stands for NULL and for a text that does not parse, so the caller tests
// isValid().
QDate dataColuna(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// A name of its own keeps this connection apart from the others and lets GravaNotificacaoMdb
// remove it after each write.
const QString kConexaoMdb = QStringLiteral("cnnMdbNotificacao");

}  // namespace

QList<SacadoNotificacaoMdb> LeNotificacoesMdb(const QString& strConn, qint64 operacao) {
    const QVariant op = id64(operacao);
    // GROUP BY reduces the joined rows to one per drawee. The WHERE on digitacao drops rows the
    // RIGHT JOIN would fill with NULL, so a document without a sacados row gets no entry.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral(
            "SELECT SQL_NO_CACHE clientes.nome As CLnome, cli_dados.fone As CLfone,sacados.sacado, "
            "sacados.endereco_cob, sacados.praca_pagto, sacados.cep As Scep, sacados.uf As Suf, sacados.cnpj_cpf As "
            "Scnpj, configs_empresa.empresa As Cempresa, configs_empresa.uf As Cuf, configs_empresa.cep As Ccep, "
            "configs_empresa.endereco As Cendereco, configs_empresa.cidade As Ccidade, configs_empresa.telefone As "
            "Ctelefone, configs_empresa.fax As Cfax, operacao.data_2 FROM digitacao RIGHT JOIN (operacao, clientes, "
            "configs_empresa, cli_dados, sacados) ON (digitacao.cli_id = operacao.cli_id AND digitacao.cnpj_cpf = "
            "sacados.cnpj_cpf AND configs_empresa.configs_empresa_id >= 0 AND digitacao.cli_id = clientes.cli_id AND "
            "digitacao.cli_id = cli_dados.cli_id) WHERE digitacao.operacao_id = ? AND ") +
            CondicaoTituloNotificado() + QStringLiteral(" GROUP BY digitacao.cnpj_cpf "),
        {op});
    QList<SacadoNotificacaoMdb> r;
    while (q.next()) {
        SacadoNotificacaoMdb s;
        s.documento = texto(q.value(7));
        // The order must follow the columns of the corpo insert in gravaMdb, sac_nome to fct_uf,
        // because the texts are bound by position. The indexes are positions in the SELECT above.
        s.corpo = {texto(q.value(2)),  texto(q.value(3)).left(50), cepComHifen(q.value(5)), texto(q.value(4)),
                   texto(q.value(6)),  texto(q.value(0)),          texto(q.value(1)),       texto(q.value(8)),
                   texto(q.value(13)), texto(q.value(14)),         texto(q.value(11)),      cepComHifen(q.value(10)),
                   texto(q.value(12)), texto(q.value(9))};
        r.append(s);
    }
    // Every title of the operation in one read, handed to its drawee.
    QHash<qint64, QList<TituloNotificacaoMdb>> porSacado;
    // Sorted by descending value, an order that append keeps within each drawee's list.
    QSqlQuery t = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE digitacao.cnpj_cpf, digitacao.docto, digitacao.valor, "
                                              "digitacao.vencimento FROM digitacao WHERE digitacao.operacao_id = ? AND ") +
                                   CondicaoTituloNotificado() + QStringLiteral(" ORDER BY digitacao.valor DESC"),
                               {op});
    while (t.next()) {
        const QDate venc = dataColuna(t.value(3));
        porSacado[t.value(0).toLongLong()].append(
            {texto(t.value(1)), MostraMoeda(MoedaDoBanco(t.value(2)).value_or(Moeda{})),
             venc.isValid() ? venc.toString(QStringLiteral("dd/MM/yyyy")) : QString()});
    }
    // Documents are matched as integers, so the text form of either query does not matter. A
    // document missing from the hash gives an empty list.
    for (SacadoNotificacaoMdb& s : r) s.titulos = porSacado.value(s.documento.toLongLong());
    return r;
}

namespace {

// The rows of one drawee; the first error.
std::optional<QSqlError> gravaMdb(const SacadoNotificacaoMdb& s, const QString& cabecalho) {
    // An early return leaves the transaction uncommitted, and SQLite discards it when the
    // connection closes, so the file gets the whole letter or none of its rows.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexaoMdb);
    db.setDatabaseName(CaminhoNotificacaoMdb());
    if (!db.open()) return db.lastError();
    if (!db.transaction()) return db.lastError();
    QSqlQuery c(db);
    if (!c.prepare(QStringLiteral("INSERT INTO corpo (sac_nome, sac_endereco, sac_cep, sac_cidade, sac_uf, cli_nome, "
                                  "cli_fone, fct_nome, fct_tel, fct_fax, fct_endereco, fct_cep, fct_cidade, fct_uf, "
                                  "cabecalho) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return c.lastError();
    // corpo must hold exactly the 14 texts LeNotificacoesMdb sets, since the heading has to land
    // on the fifteenth placeholder.
    for (const QString& v : s.corpo) c.addBindValue(v);
    c.addBindValue(cabecalho);
    if (!c.exec()) return c.lastError();
    QSqlQuery d(db);
    if (!d.prepare(QStringLiteral("INSERT INTO duplicatas (sacado, duplicata, valor, vencimento, banco) VALUES "
                                  "(?, ?, ?, ?, ?)")))
        return d.lastError();
    // The prepared statement is reused: after exec() binding starts again at the first
    // placeholder.
    for (const TituloNotificacaoMdb& t : s.titulos) {
        // The first text of corpo is the drawee's name, so each title row carries the same name as
        // sac_nome.
        d.addBindValue(s.corpo.value(0));
        d.addBindValue(t.duplicata);
        d.addBindValue(t.valor);
        d.addBindValue(t.vencimento);
        d.addBindValue(QStringLiteral(" "));
        if (!d.exec()) return d.lastError();
    }
    if (!db.commit()) return db.lastError();
    return std::nullopt;
}

}  // namespace

bool GravaNotificacaoMdb(const SacadoNotificacaoMdb& s, const QString& cabecalho) {
    // Tested before anything is removed, so a missing template leaves the previous file as it was.
    if (!QFile::exists(ModeloNotificacaoMdb())) {
        MsgBox(QStringLiteral("Modelo não encontrado: ") + ModeloNotificacaoMdb(), Icone::Critico,
               QStringLiteral("Erro"));
        return false;
    }
    const QString pasta = PastaUsuario() + QStringLiteral("/Quelvar_Temp");
    // QFile::copy does not overwrite, so the old file has to go first; if it cannot be removed,
    // the copy fails and the message below is shown.
    QFile::remove(CaminhoNotificacaoMdb());
    // The copy takes over the template's permissions, so they are replaced with read and write for
    // the owner; a read-only template would otherwise give a file that cannot be filled.
    if (!CriaPastaPrivada(pasta) || !QFile::copy(ModeloNotificacaoMdb(), CaminhoNotificacaoMdb()) ||
        !QFile::setPermissions(CaminhoNotificacaoMdb(), QFile::ReadOwner | QFile::WriteOwner)) {
        MsgBox(QStringLiteral("Não foi possível gravar: ") + CaminhoNotificacaoMdb(), Icone::Critico,
               QStringLiteral("Erro"));
        return false;
    }
    std::optional<QSqlError> erro = gravaMdb(s, cabecalho);
    // Must wait until gravaMdb has returned and its database handle and queries are destroyed, or
    // Qt warns that the connection is still in use. erro is a value of its own and stays readable.
    QSqlDatabase::removeDatabase(kConexaoMdb);
    if (!erro) return true;
    MsgBox(QStringLiteral("Erro: ") + erro->nativeErrorCode() + QStringLiteral("\r\n") + erro->databaseText() +
               QStringLiteral("\r\n") + erro->driverText(),
           Icone::Critico, QStringLiteral("Erro"));
    return false;
}

}  // namespace quelvar
