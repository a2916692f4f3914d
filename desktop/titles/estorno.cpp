#include "estorno.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "numeros.h"

#include "formatos.h"

#include <QSqlQuery>
#include <QStringList>
#include <utility>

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

QString MensagemEstorno(FimEstorno f, const QString& detalhe) {
    switch (f) {
    case FimEstorno::NaoBaixado: return QStringLiteral("Este título não está baixado.");
    case FimEstorno::RecompradoParcial:
        return QStringLiteral("Título recomprado parcialmente não pode ser estornado.");
    case FimEstorno::Substituido:
        return QStringLiteral("Título baixado por substituição não pode ser estornado: os títulos que o "
                              "substituíram estão na operação.");
    case FimEstorno::Antigo:
    case FimEstorno::AntigoPergunta: return detalhe;
    case FimEstorno::Feito: break;
    }
    return {};
}

namespace {

ParteEstorno parteDoHistorico(int historico) {
    return historico == kHistoricoMora       ? ParteEstorno::Mora
           : historico == kHistoricoDesconto ? ParteEstorno::Desconto
                                             : ParteEstorno::Valor;
}

QString nomeDaConta(qint64 conta_id) {
    const QVariant nome =
        db::escalar(strConn, QStringLiteral("SELECT nome FROM contas WHERE conta_id = ?"), {id64(conta_id)});
    return QStringLiteral("conta %1").arg(conta_id) +
           (nome.isValid() && !nome.toString().trimmed().isEmpty() ? QStringLiteral(" (") + nome.toString().trimmed() + u')'
                                                                    : QString());
}

QString partes(Moeda valor, Moeda mora, Moeda desconto) {
    return QStringLiteral("valor ") + MostraMoeda(valor) + QStringLiteral(", mora ") + MostraMoeda(mora) +
           QStringLiteral(", desconto ") + MostraMoeda(desconto);
}

// A title settled before the mark: what its lines older than the mark left, as the one
// account that holds the settlement shows it, or the row where none holds anything.
FimEstorno partesAntigas(qint64 digitacao_id, qint64 marco, int tipo, TituloBaixado& t, const QString& confirmado) {
    const LancadoNoTitulo antigo = LeLancadoNoTitulo(digitacao_id, marco);
    if (antigo.contas.size() == 1 && antigo.contas[0].valor != Moeda{}) {
        const LancadoNoTitulo::Conta& c = antigo.contas[0];
        for (const auto& [parte, v] : {std::pair{ParteEstorno::Valor, c.valor}, std::pair{ParteEstorno::Mora, c.mora},
                                       std::pair{ParteEstorno::Desconto, c.desconto}})
            if (v != Moeda{}) t.aEstornar.append({parte, c.conta_id, v, 0});
        return FimEstorno::Feito;
    }
    if (!antigo.contas.isEmpty()) {
        QStringList contas;
        for (const LancadoNoTitulo::Conta& c : antigo.contas)
            contas << nomeDaConta(c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
        t.detalhe = QStringLiteral("Este título foi baixado antes da atualização do sistema e os seus lançamentos não "
                                   "dizem o que estornar: nada foi gravado. Lançado por conta: ") +
                    contas.join(QStringLiteral("; ")) + u'.';
        return FimEstorno::Antigo;
    }
    // Nothing of the settlement names the title: the row is all there is.
    const QList<ParteLancada> doRegistro{
        {ParteEstorno::Valor, t.conta_id, ComSinalDaConta(t.valor, t.conta_id), 0},
        {ParteEstorno::Mora, t.conta_id, ComSinalDaConta(t.mora, t.conta_id), 0},
        {ParteEstorno::Desconto, t.conta_id, ComSinalDaConta(-t.desconto, t.conta_id), 0},
    };
    // The older bank return and repurchase left the row's account as it was and may have
    // paid another amount: the row is a guess the user confirms, or nothing is done.
    const bool retorno = tipo == static_cast<int>(TipoBaixa::RetornoBanco);
    if (marco > 0 && (retorno || tipo == static_cast<int>(TipoBaixa::Recompra))) {
        const QString como = retorno ? QStringLiteral("pelo retorno do banco") : QStringLiteral("por recompra");
        if (t.conta_id == 0) {
            t.detalhe = QStringLiteral("Este título foi baixado ") + como +
                        QStringLiteral(" antes da atualização do sistema e não diz em que conta a baixa entrou: nada "
                                       "foi gravado. No título: ") +
                        partes(t.valor, t.mora, t.desconto) + u'.';
            return FimEstorno::Antigo;
        }
        t.detalhe = QStringLiteral("Este título foi baixado ") + como +
                    QStringLiteral(" antes da atualização do sistema, e os lançamentos dessa baixa não dizem em que "
                                   "conta ela entrou. Estornar da ") +
                    nomeDaConta(t.conta_id) + QStringLiteral(", a conta do título: ") +
                    partes(t.valor, t.mora, t.desconto) + u'?';
        if (confirmado != t.detalhe) return FimEstorno::AntigoPergunta;
    }
    for (const ParteLancada& p : doRegistro)
        if (p.lancado != Moeda{}) t.aEstornar.append(p);
    return FimEstorno::Feito;
}

}  // namespace

FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t, const QString& confirmado) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT baixado, excluido, substituido_parcialmente, conta_id, docto, "
                                              "valor, mora_valor, desconto, substituido, tipo_baixa FROM digitacao "
                                              "WHERE digitacao_id = ? FOR UPDATE"),
                               {id64(digitacao_id)});
    if (!q.next() || q.value(0).toInt() == 0 || q.value(1).toInt() != 0) return FimEstorno::NaoBaixado;
    if (q.value(2).toInt() != 0) return FimEstorno::RecompradoParcial;
    const int tipo = q.value(9).toInt();
    if (q.value(8).toInt() != 0 || tipo == static_cast<int>(TipoBaixa::Substituicao)) return FimEstorno::Substituido;
    t.conta_id = q.value(3).toLongLong();
    t.docto = q.value(4).toString();
    t.valor = Moeda::deDouble(Arredondar(q.value(5).toDouble(), 2));
    t.mora = quantiaDe(q.value(6));
    t.desconto = quantiaDe(q.value(7));
    q.finish();

    t.aEstornar.clear();
    t.detalhe.clear();
    // Exactly the title's live lines, in whatever account each stands.
    const QList<LinhaViva> vivas = LinhasVivasDoTitulo(digitacao_id);
    const qint64 marco = MarcoDasLinhas();
    // A title whose settlement wrote no line from the mark on was settled before it (late
    // interest or a discount may have come after).
    const bool baixaNova =
        db::escalar(strConn,
                    QStringLiteral("SELECT COUNT(*) FROM caixa_nova c JOIN entradas ON c.entrada_id = entradas.entrada_id "
                                   "WHERE c.digitacao_id = ? AND c.caixa_id >= ? AND entradas.historico_id = ?"),
                    {id64(digitacao_id), id64(marco), kHistoricoBaixa})
            .toLongLong() > 0;
    if (!baixaNova) {
        if (const FimEstorno f = partesAntigas(digitacao_id, marco, tipo, t, confirmado); f != FimEstorno::Feito)
            return f;
    }
    for (const LinhaViva& l : vivas) t.aEstornar.append({parteDoHistorico(l.historico), l.conta_id, l.valor, l.caixa_id});
    return FimEstorno::Feito;
}

void EstornaPartes(qint64 digitacao_id, const TituloBaixado& t, const QDate& data, const QString& observacao) {
    for (const ParteLancada& p : t.aEstornar) {
        if (p.caixa_id != 0) {
            EstornoDeLinha e;
            e.data = data;
            e.observacoes = observacao.isNull() ? QString(QLatin1String("")) : observacao;
            e.docto = t.docto.isNull() ? QString(QLatin1String("")) : t.docto;
            e.entradaSemSinal = true;
            EstornaLinha(p.caixa_id, e);
        } else {
            MarcaEstornoSemLinha(
                LancaEstornoDoLancado(p.parte, digitacao_id, p.lancado, t.docto, p.conta_id, observacao, data));
        }
    }
}

FimEstorno EstornaBaixa(const Estorno& e, QString* detalhe, const QString& confirmado) {
    db::Transacao tr(strConn);
    TituloBaixado t;
    if (const FimEstorno f = TravaTituloBaixado(e.digitacao_id, t, confirmado); f != FimEstorno::Feito) {
        if (detalhe) *detalhe = t.detalhe;
        return f;
    }
    // The late interest is booked back, so the row no longer claims it.
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, estorno = 1, estorno_data = ?, mora_valor = 0 WHERE "
                                "digitacao.digitacao_id = ?"),
                 {db::dataOuNulo(e.dataRetorno), id64(e.digitacao_id)});
    EstornaPartes(e.digitacao_id, t, e.dataRetorno, e.observacao);
    tr.commit();
    return FimEstorno::Feito;
}

}  // namespace quelvar
