#include "log_geral.h"

#include "banco.h"
#include "estado.h"
#include "registro.h"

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

}  // namespace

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
    // The asterisk stands in for the apostrophe in every row already written, so the
    // export shows the same text whether or not the value is bound.
    QString historico = texto;
    historico.replace(QLatin1Char('\''), QLatin1Char('*'));
    const ChavesLog chaves = t_chavesDaAcao ? *t_chavesDaAcao : ChavesLogGeral();
    db::executar(strConn,
                 QStringLiteral("INSERT INTO log_geral(historico, user, data_trans) VALUES ("
                                "HEX(AES_ENCRYPT(?, ?)),LEFT(HEX(AES_ENCRYPT(?, ?)), 45),NOW())"),
                 {historico, chaves.historico, IDR_WORKSTATION, chaves.usuario});
}

}  // namespace quelvar
