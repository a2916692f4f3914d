#include "estorno.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

// An empty amount counts as none; DECIMAL(15,4) fits a double's 15 digits.
Moeda quantiaDe(const QVariant& v) { return v.isNull() ? Moeda{} : Moeda::deDouble(v.toDouble()); }

}  // namespace

std::optional<TituloEstorno> CarregaTituloEstorno(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE sacados.sacado, digitacao.docto, clientes.nome, digitacao.valor, "
                       "digitacao.digitacao_id, digitacao.conta_id FROM digitacao JOIN (sacados, clientes) ON "
                       "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id) WHERE "
                       "digitacao.digitacao_id = ?"),
        {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TituloEstorno t;
    t.sacado = q.value(0).toString();
    t.docto = q.value(1).toString();
    t.nome = q.value(2).toString();
    t.valor = q.value(3).toDouble();
    t.digitacao_id = q.value(4).toLongLong();
    t.conta_id = q.value(5).toLongLong();
    return t;
}

bool EstornaBaixa(const Estorno& e) {
    db::Transacao t(strConn);
    Moeda mora, desconto;
    {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT mora_valor, desconto FROM digitacao WHERE digitacao_id = ?"),
                                   {id64(e.digitacao_id)});
        if (!q.next()) return false;
        mora = quantiaDe(q.value(0));
        desconto = quantiaDe(q.value(1));
    }
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, estorno = 1, estorno_data = ? WHERE digitacao.digitacao_id = ?"),
                 {db::dataOuNulo(e.dataRetorno), id64(e.digitacao_id)});
    LancaEstorno(ParteEstorno::Valor, e.digitacao_id, e.valor, e.docto, e.conta_id, e.observacao, e.dataRetorno);
    if (mora > Moeda{})
        LancaEstorno(ParteEstorno::Mora, e.digitacao_id, mora, e.docto, e.conta_id, e.observacao, e.dataRetorno);
    if (desconto > Moeda{})
        LancaEstorno(ParteEstorno::Desconto, e.digitacao_id, desconto, e.docto, e.conta_id, e.observacao,
                     e.dataRetorno);
    t.commit();
    return true;
}

}  // namespace quelvar
