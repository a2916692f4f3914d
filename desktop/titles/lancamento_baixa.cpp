#include "lancamento_baixa.h"

#include "banco.h"
#include "estado.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

const QString kLeituraId = QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;");

// Entry of a pair that names its title (settlement discount, reversal).
const QString kEntradaTitulo = QStringLiteral(
    "INSERT INTO entradas (digitacao_id, historico_id, valor, manual, docto, conta_id, data_lanc) VALUES "
    "(?, ?, ?, ?, ?, ?, ?)");
const QString kLinhaTitulo = QStringLiteral(
    "INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, data_computer, conta_id, observacoes, data_lanc) "
    "VALUES (?, ?, ?, NOW(), ?, ?, ?)");
// Entry of the settlement summary, which names no title.
const QString kEntradaAvulsa = QStringLiteral(
    "INSERT INTO entradas (historico_id, valor, manual, vencimento, docto, conta_id, data_lanc) VALUES "
    "(?, ?, ?, ?, ?, ?, ?)");
const QString kLinhaResumo = QStringLiteral(
    "INSERT INTO caixa_nova (entrada_id, valor, data_computer, conta_id, observacoes, data_lanc) VALUES "
    "(?, ?, NOW(), ?, ?, ?)");

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }
// DECIMAL(15,4) keeps the four decimals of the amount exactly.
QVariant quantia(Moeda m) { return m.paraDouble(); }
// A null QString would be bound as NULL; the columns get an empty text.
QVariant texto(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

Moeda positivo(Moeda m) { return m < Moeda{} ? -m : m; }

}  // namespace

TipoBaixa TipoBaixaComum(int linhas) { return linhas == 1 ? TipoBaixa::ManualUnico : TipoBaixa::Manual; }

TipoBaixa TipoBaixaManual(bool protestado, bool prorrogado, bool marcadoVencido, int linhas) {
    if (prorrogado) return TipoBaixa::Prorrogado;
    if (!protestado && marcadoVencido) return TipoBaixa::Vencido;
    if (protestado) return TipoBaixa::Protestado;
    return TipoBaixaComum(linhas);
}

QList<ItemLista> CarregaTiposBaixa(const QString& strConn) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE tipo_baixa_id, tipo FROM tipo_baixa ORDER BY tipo"));
    QList<ItemLista> r;
    while (q.next()) r.append({q.value(1).toString(), q.value(0).toLongLong()});
    return r;
}

qint64 LancaDescontoBaixa(qint64 digitacao_id, Moeda desconto, const QString& docto, qint64 conta_id,
                          const QDate& dataBaixa, const RegistraInstrucao& registra) {
    const Moeda v = ComSinalDaConta(-positivo(desconto), conta_id);
    return GravaParLancamento(kEntradaTitulo,
                              {id64(digitacao_id), kHistoricoDesconto, quantia(v), 1, texto(docto), id64(conta_id),
                               db::dataOuNulo(dataBaixa)},
                              kLeituraId, kLinhaTitulo,
                              {id64(digitacao_id), quantia(v), id64(conta_id), texto(QString()),
                               db::dataOuNulo(dataBaixa)},
                              registra);
}

qint64 LancaResumoBaixa(Moeda total, const QDate& hoje, qint64 conta_id, const QString& observacao,
                        const QDate& dataBaixa, const RegistraInstrucao& registra, const QList<ParteResumo>& partes) {
    const Moeda v = ComSinalDaConta(total, conta_id);
    const QVariantList entrada{kHistoricoBaixa, quantia(v), 0, db::dataOuNulo(hoje), QStringLiteral("AUTO"),
                               id64(conta_id), db::dataOuNulo(dataBaixa)};
    if (partes.isEmpty())
        return GravaParLancamento(kEntradaAvulsa, entrada, kLeituraId, kLinhaResumo,
                                  {quantia(v), id64(conta_id), texto(observacao), db::dataOuNulo(dataBaixa)},
                                  registra);
    QList<QVariantList> linhas;
    for (const ParteResumo& p : partes)
        linhas.append({quantia(ComSinalDaConta(p.valor, conta_id)), id64(conta_id), texto(observacao),
                       db::dataOuNulo(dataBaixa), id64(p.digitacao_id)});
    // A settlement of thousands of titles: their lines a thousand to a statement.
    return GravaParLancamentoEmLote(kEntradaAvulsa, entrada, kLeituraId,
                                    QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, data_computer, conta_id, "
                                                   "observacoes, data_lanc, digitacao_id) VALUES (?, ?, NOW(), ?, ?, ?, ?)"),
                                    linhas, registra);
}

qint64 LancaMoraRecebida(qint64 digitacao_id, Moeda mora, const QString& docto, qint64 conta_id,
                         const QString& observacao, const QDate& dataLancamento, const RegistraInstrucao& registra) {
    const Moeda v = ComSinalDaConta(mora, conta_id);
    return GravaParLancamento(kEntradaTitulo,
                              {id64(digitacao_id), kHistoricoMora, quantia(v), 0, texto(docto), id64(conta_id),
                               db::dataOuNulo(dataLancamento)},
                              kLeituraId, kLinhaTitulo,
                              {id64(digitacao_id), quantia(v), id64(conta_id), texto(observacao),
                               db::dataOuNulo(dataLancamento)},
                              registra);
}

}  // namespace quelvar
