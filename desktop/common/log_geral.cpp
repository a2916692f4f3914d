#include "log_geral.h"

#include "banco.h"
#include "estado.h"
#include "registro.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace quelvar {
namespace {

// Built-in keys for installations that never set their own.
const QString kPadraoHistorico = QStringLiteral("Kq7Zv");
const QString kPadraoUsuario = QStringLiteral("W4xr");

QString lerChave(const char* valor, const QString& padrao) {
    const QString v = GetString(HKEY_CURRENT_USER, QString::fromLatin1(kChaveConfigLog), QString::fromLatin1(valor));
    return v.isEmpty() ? padrao : v;
}

thread_local std::optional<ChavesLog> t_chavesDaAcao;
thread_local std::optional<QStringList> t_loteDaAcao;

const QString kValoresLinha = QStringLiteral("(HEX(AES_ENCRYPT(?, ?)),LEFT(HEX(AES_ENCRYPT(?, ?)), 45),NOW())");

// The asterisk stands in for the apostrophe in every row already written, so the export
// shows the same text whether or not the value is bound.
QString textoLog(const QString& texto) {
    QString historico = texto;
    historico.replace(QLatin1Char('\''), QLatin1Char('*'));
    return historico;
}

ChavesLog chavesEmUso() { return t_chavesDaAcao ? *t_chavesDaAcao : ChavesLogGeral(); }

}  // namespace

LinhasLogEmLote::LinhasLogEmLote() {
    if (t_loteDaAcao) return;
    t_loteDaAcao.emplace();
    dono_ = true;
}

LinhasLogEmLote::~LinhasLogEmLote() {
    if (dono_) t_loteDaAcao.reset();
}

void LinhasLogEmLote::grava() {
    if (!dono_ || t_loteDaAcao->isEmpty()) return;
    const QStringList linhas = std::move(*t_loteDaAcao);
    t_loteDaAcao->clear();
    const ChavesLog chaves = chavesEmUso();
    // Every row's key and workstation cipher are the same: put once in the session, beside
    // the rows in one transaction, instead of with each of thousands of lines (a statement
    // costs the program in proportion to its length), and taken out again after.
    db::Transacao tr(strConn);
    db::executar(strConn, QStringLiteral("SET @log_chave = ?, @log_usuario = LEFT(HEX(AES_ENCRYPT(?, ?)), 45)"),
                 {chaves.historico, IDR_WORKSTATION, chaves.usuario});
    const auto esquece = qScopeGuard([] {
        try {
            db::executar(strConn, QStringLiteral("SET @log_chave = NULL, @log_usuario = NULL"));
        } catch (const db::Erro&) {
            // The transaction failed already: its error is the one told.
        }
    });
    // Rows in order within one statement; a few hundred per statement keeps it small.
    constexpr qsizetype kPorInstrucao = 500;
    const QString linhaDoLote = QStringLiteral("(HEX(AES_ENCRYPT(?, @log_chave)),@log_usuario,NOW())");
    for (qsizetype i = 0; i < linhas.size(); i += kPorInstrucao) {
        const qsizetype n = std::min(kPorInstrucao, linhas.size() - i);
        QString sql = QStringLiteral("INSERT INTO log_geral(historico, user, data_trans) VALUES ");
        sql.reserve(sql.size() + n * (linhaDoLote.size() + 1));
        QVariantList valores;
        valores.reserve(n);
        for (qsizetype k = 0; k < n; ++k) {
            if (k) sql += QLatin1Char(',');
            sql += linhaDoLote;
            valores << linhas[i + k];
        }
        db::executar(strConn, sql, valores);
    }
    tr.commit();
}

ChavesLogDaAcao::ChavesLogDaAcao() {
    if (t_chavesDaAcao) return;
    t_chavesDaAcao = ChavesLogGeral();
    dono_ = true;
}

ChavesLogDaAcao::~ChavesLogDaAcao() {
    if (dono_) t_chavesDaAcao.reset();
}

ChavesLog ChavesLogGeral() {
    return {lerChave(kValorChaveHistorico, kPadraoHistorico), lerChave(kValorChaveUsuario, kPadraoUsuario)};
}

void GravaLogGeral(const QString& texto) {
    if (t_loteDaAcao) {
        t_loteDaAcao->append(textoLog(texto));
        return;
    }
    const ChavesLog chaves = chavesEmUso();
    db::executar(strConn, QStringLiteral("INSERT INTO log_geral(historico, user, data_trans) VALUES ") + kValoresLinha,
                 {textoLog(texto), chaves.historico, IDR_WORKSTATION, chaves.usuario});
}

namespace {

// How a notice not yet seen starts, and how it reads once it was.
const QString kAvisoNaoVisto = QStringLiteral("Aviso ainda não visto: ");
const QString kAvisoVisto = QStringLiteral("Aviso mostrado: ");

// The notices not yet seen, by key, with their texts: the lines of the log with no date
// (every other line is dated as it is written).
QList<std::pair<qint64, QString>> avisosNaoVistos() {
    const ChavesLog chaves = chavesEmUso();
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT log_geral_id, CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR) FROM "
                                              "log_geral WHERE data_trans IS NULL ORDER BY log_geral_id"),
                               {chaves.historico});
    QList<std::pair<qint64, QString>> r;
    while (q.next())
        if (const QString t = q.value(1).toString(); t.startsWith(kAvisoNaoVisto))
            r.append({q.value(0).toLongLong(), t.mid(kAvisoNaoVisto.size())});
    return r;
}

}  // namespace

void GravaAvisoNaoVisto(const QString& texto) {
    const ChavesLog chaves = chavesEmUso();
    db::executar(strConn,
                 QStringLiteral("INSERT INTO log_geral(historico, user, data_trans) VALUES (HEX(AES_ENCRYPT(?, ?)), "
                                "LEFT(HEX(AES_ENCRYPT(?, ?)), 45), NULL)"),
                 {textoLog(kAvisoNaoVisto + texto), chaves.historico, IDR_WORKSTATION, chaves.usuario});
}

QStringList AvisosNaoVistos() {
    QStringList r;
    for (const auto& [id, texto] : avisosNaoVistos())
        if (!r.contains(texto)) r << texto;
    return r;
}

void AvisoVisto(const QString& texto) {
    const ChavesLog chaves = chavesEmUso();
    const QString lido = textoLog(texto);
    for (const auto& [id, t] : avisosNaoVistos())
        if (t == lido)
            db::executar(strConn,
                         QStringLiteral("UPDATE log_geral SET historico = HEX(AES_ENCRYPT(?, ?)), data_trans = NOW() "
                                        "WHERE log_geral_id = ? AND data_trans IS NULL"),
                         {kAvisoVisto + t, chaves.historico, id});
}

}  // namespace quelvar
