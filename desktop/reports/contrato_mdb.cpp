/*
 * Fills a small SQLite database, despite its .mdb name, with one client's contract data: a row per
 * partner and one body row of ready-formatted text. The client is read from the main database
 * first, then a working copy is made from the template and both tables are written in one
 * transaction. The named connection is closed before the copy is replaced and again after writing,
 * because the file cannot be swapped reliably while open. Success is reported only when the body
 * row was written too.
 */
#include "contrato_mdb.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "documentos.h"
#include "estado.h"
#include "instrumento_quitacao.h"
#include "pastas.h"
#include "prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace quelvar {
namespace {

// A name of its own keeps this connection apart from the application's default one.
const QString kConexaoContrato = QStringLiteral("cnnMdbContrato");

// A stored document through its mask; empty when there is none.
QString documento(const QVariant& codigo, const QString& mascara) {
    return codigo.isNull() ? QString() : DocumentoArroba(codigo, mascara);
}

// Does nothing when the connection does not exist, so it can be called before and after the work.
// The inner block destroys the handle before removeDatabase, which Qt requires: a live handle
// leaves the connection in use. The false argument keeps the lookup from opening the file.
void fecha() {
    if (!QSqlDatabase::contains(kConexaoContrato)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConexaoContrato, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexaoContrato);
}

// The working copy made fresh from the template, or left as it is without one; false when
// neither is there or the copy failed.
bool preparaCopia() {
    const QString copia = CaminhoContratoMdb();
    if (!CriaPastaPrivada(QFileInfo(copia).path())) return false;
    if (QFile::exists(ModeloContratoMdb())) {
        // QFile::copy refuses to overwrite, so the old copy has to go first; if it cannot be
        // removed, the copy fails and the function returns false.
        QFile::remove(copia);
        if (!QFile::copy(ModeloContratoMdb(), copia)) return false;
        // The copy inherits the template's permissions; a read-only template would otherwise give
        // a database that cannot be written.
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
    }
    return QFile::exists(copia);
}

// Returns the error, or nullopt on success. Both tables go in one transaction, so a failure leaves
// neither half written. The handle and queries are local and gone on return, which the caller's
// fecha() relies on.
std::optional<QSqlError> grava(const QList<SocioQuitacao>& socios, const std::optional<QVariantList>& corpo) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexaoContrato);
    db.setDatabaseName(CaminhoContratoMdb());
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
    if (!db.open()) return db.lastError();
    if (!db.transaction()) return db.lastError();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO socios (nome , cpf , rg  , oe , naturalidade , uf , sexo , est_civil , "
                                  "conjuge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        db.rollback();
        return q.lastError();
    }
    for (const SocioQuitacao& s : socios) {
        // Bound by position, so this list must keep the column order of the INSERT. The statement
        // is prepared once, and after each exec the binding starts again at the first column.
        for (const QVariant& v : {s.nome, s.cpf, s.rg, s.oe, s.naturalidade, s.uf, s.sexo, s.est_civil, s.conjuge})
            q.addBindValue(TextoDocumento(v));
        if (!q.exec()) {
            const QSqlError erro = q.lastError();
            db.rollback();
            return erro;
        }
    }
    // Without a body the partners are still committed on their own.
    if (corpo) {
        QSqlQuery c(db);
        if (!c.prepare(QStringLiteral(
                "INSERT INTO corpo (Clientes_nome , Clientes_cpf_cnpj , cli_dados_endereco , cli_dados_cidade , "
                "cli_dados_uf , configs_empresa_empresa , configs_empresa_cnpj , configs_empresa_endereco , "
                "configs_empresa_cidade , configs_empresa_uf , configs_empresa_rep_legal , configs_empresa_rep_cpf , "
                "cli_dados_fiador_cpf , cli_dados_fiador_rg , cli_dados_fiador_oe , cli_dados_fiador_Cidade , "
                "cli_dados_fiador_estado , cli_dados_fiador_nome , cli_dados_fiador_est_civil , "
                "cli_dados_fiador_endereco , cabecalho , socios) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?)"))) {
            db.rollback();
            return c.lastError();
        }
        // The list must hold exactly 22 values in the order of the columns above, as built in
        // GeraContratoMdb.
        for (const QVariant& v : *corpo) c.addBindValue(v);
        if (!c.exec()) {
            const QSqlError erro = c.lastError();
            db.rollback();
            return erro;
        }
    }
    if (!db.commit()) {
        // Saved before the rollback, which could replace the connection's last error.
        const QSqlError erro = db.lastError();
        db.rollback();
        return erro;
    }
    return std::nullopt;
}

}  // namespace

QString CaminhoContratoMdb() { return PastaUsuario() + QStringLiteral("/Quelvar_Temp/contrato_zizuzedav.mdb"); }

QString ModeloContratoMdb() { return PastaPrograma() + QStringLiteral("/relatorios/bd/mae/contrato_zizuzedav.mdb"); }

// False does not mean that nothing was written: a client without a contract date has the partners
// saved and is then reported.
bool GeraContratoMdb(qint64 cli_id) {
    std::optional<FichaQuitacao> ficha;
    QList<SocioQuitacao> socios;
    try {
        ficha = LeFichaQuitacao(strConn, cli_id);
        if (ficha) socios = LeSociosQuitacao(strConn, cli_id);
    } catch (const db::Erro& erro) {
        MostraErroDocumento(erro.texto());
        return false;
    }
    if (!ficha) {
        MsgBox(QStringLiteral("Cliente Inexistente"), Icone::Critico, QStringLiteral("Atenção"));
        return false;
    }
    const FichaQuitacao& f = *ficha;
    std::optional<QVariantList> corpo;
    // The contract date decides whether there is a body row, since the dateline is written from
    // it.
    if (f.contrato_data_2.isValid()) {
        QList<SocioDocumento> descritos;
        for (const SocioQuitacao& s : socios) descritos.append(s.socio);
        OpcoesSocios opcoes;
        // The partners' paragraph goes into a database column, not a page, so HTML entities would
        // show up as text.
        opcoes.escapaHtml = false;
        const auto t = [](const QVariant& v) { return QVariant(TextoDocumento(v)); };
        // Same order as the corpo INSERT in grava. The dateline pairs the client's city, not the
        // firm's, with the contract date.
        corpo = QVariantList{t(f.clnome),
                             documento(f.clcpf_cnpj, kMascaraCnpjArroba),
                             t(f.cdendereco),
                             t(f.cdcidade),
                             t(f.cduf),
                             t(f.ceempresa),
                             documento(f.cecnpj, kMascaraCnpjArroba),
                             t(f.ceendereco),
                             t(f.cecidade),
                             t(f.ceuf),
                             t(f.cerep_legal),
                             documento(f.cerep_cpf, kMascaraCpfArroba),
                             documento(f.cfcpf, kMascaraCpfArroba),
                             t(f.cfrg),
                             t(f.cfoe),
                             t(f.cfcidade),
                             t(f.cfestado),
                             t(f.cfnome),
                             t(f.cfec),
                             t(f.cfendereco),
                             DataEscrita(TextoDocumento(f.cdcidade), f.contrato_data_2),
                             ParagrafoSocios(descritos, opcoes)};
    }
    // Drops any connection left from an earlier run, so the file is free to be replaced and the
    // name free to be added again.
    fecha();
    if (!preparaCopia()) {
        MsgBox(QStringLiteral("Arquivo de contrato não encontrado: ") + CaminhoContratoMdb(), Icone::Critico,
               QStringLiteral("Erro"));
        return false;
    }
    const std::optional<QSqlError> erro = grava(socios, corpo);
    // Closed before the result is looked at, so the error path releases the file as well.
    fecha();
    if (erro) {
        MsgBox(QStringLiteral("Erro: ") + erro->databaseText() + QStringLiteral("\r\n") + erro->driverText(),
               Icone::Critico, QStringLiteral("Erro"));
        return false;
    }
    // Checked after the write on purpose of order: the partners are already stored when the user
    // is told that the date is missing.
    if (!corpo) {
        MsgBox(QStringLiteral("Cliente ") + TextoDocumento(f.clnome) + QStringLiteral(" está sem data de contrato"),
               Icone::Critico, QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

}  // namespace quelvar
