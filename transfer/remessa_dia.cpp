/*
 * Prepares the day's run on the company database and builds its two texts. PreparaDia must come
 * first: it commits the remittance number and the title assignments, and its PreparoDia carries
 * the account and number into TextoCobranca. TextoFundo needs none of that and selects its titles
 * itself. Both return bare records, which Junta joins into one text.
 */
#include "remessa_dia.h"

#include "banco.h"
#include "leitura_blocos.h"
#include "pastas.h"
#include "registros.h"
#include "remessa_487.h"

#include <QSet>

namespace quelvar::transfer {

using cnab::reg::Recusa;
using cnab::reg::recusa;
using cnab::reg::recusaVazio;

PreparoDia PreparaDia(const QString& strConn, const QDate& hoje) {
    const QString onde = QStringLiteral("Conta de cobrança");
    db::Transacao tr(strConn);
    PreparoDia p;
    QSqlQuery e = db::executar(strConn, QStringLiteral("SELECT rep_legal FROM configs_empresa WHERE configs_empresa_id = 1"));
    if (!e.next()) throw Recusa{QStringLiteral("Os dados da empresa não estão cadastrados (configs_empresa 1).")};
    p.repLegal = e.value(0).toString();
    // The row lock makes a second run wait here until the first commits; it then reads the raised
    // seq, so two runs cannot take the same number.
    QSqlQuery c = db::executar(strConn, QStringLiteral("SELECT conta_id, seq, convenio, ag, cc, cnab_banco FROM contas "
                                                       "WHERE cnab = 1 ORDER BY conta_id LIMIT 1 FOR UPDATE"));
    if (!c.next()) throw Recusa{QStringLiteral("Nenhuma conta está marcada para cobrança CNAB.")};
    p.conta.conta_id = c.value(0).toLongLong();
    p.conta.banco_numero = QStringLiteral("237");
    p.conta.convenio = c.value(2).toString().trimmed();
    p.conta.ag = c.value(3).toString().trimmed();
    p.conta.cc = c.value(4).toString().trimmed();
    p.conta.cnab_banco = c.value(5).toString();
    p.conta.cnab_empresa = p.repLegal;
    p.sequencial = c.value(1).toLongLong() + 1;
    // The texts could not be built with these: refuse before the number is spent.
    cnab::reg::numero(p.conta.convenio, 20, onde, QStringLiteral("convênio"));
    cnab::reg::numero(p.conta.ag, 8, onde, QStringLiteral("agência"));
    if (p.conta.cc.isEmpty()) recusaVazio(onde, QStringLiteral("conta"));
    cnab::reg::numero(p.conta.cc, 8, onde, QStringLiteral("conta"));
    // The raised number is checked, not the stored one, since it is the one that goes into the
    // text.
    cnab::reg::numero(p.sequencial, 7, onde, QStringLiteral("número da remessa"));
    db::executarComando(strConn, QStringLiteral("UPDATE contas SET seq = ? WHERE conta_id = ?"),
                        {p.sequencial, p.conta.conta_id});
    // Only titles with conta_id 0 are touched, so a second run the same day leaves earlier
    // assignments as they are. A title due yesterday stays without an account.
    db::executarComando(strConn,
                        QStringLiteral("UPDATE digitacao SET data_tr = ?, conta_id = ? "
                                       "WHERE conta_id = 0 AND vencimento >= ? AND excluido = 0"),
                        {hoje, p.conta.conta_id, hoje});
    // From here the number is spent, even if a later step of the run fails or is cancelled.
    tr.commit();
    return p;
}

// The period is the single day of `agora`, which must be the `hoje` given to PreparaDia, or the
// titles just assigned fall outside it. Any result but Gravada becomes a Recusa, so the caller
// handles it like a refusal of PreparaDia.
QStringList TextoCobranca(const QString& strConn, const PreparoDia& p, const cnab::Encurtador& encurta,
                          const QDateTime& agora) {
    cnab::PedidoRemessa pedido;
    pedido.conta = p.conta;
    pedido.data = agora.date();
    pedido.dataFim = agora.date();
    pedido.sequencial = p.sequencial;
    cnab::ResultadoRemessa r = cnab::MontaRemessa(strConn, pedido, encurta, agora);
    if (r.situacao != cnab::SituacaoRemessa::Gravada) throw Recusa{r.mensagem};
    return r.registros;
}

QStringList TextoFundo(const QString& strConn, const QString& empresa, const QDate& processamento, const QDate& hoje,
                       qint64* totalCentavos) {
    using namespace cnab;
    const QString onde = QStringLiteral("Texto do fundo");
    int contador = 1;
    QStringList registros;
    registros << Header487({QString(20, u'0'), empresa, QStringLiteral("611"), QStringLiteral("PAULISTA S.A."), hoje, 1},
                           contador, onde);
    // These are inner joins: a title without its drawee, client, Cli_dados or operation row is
    // left out, though Cli_dados gives no column.
    QString sql = QStringLiteral(
        "SELECT digitacao.digitacao_id, digitacao.vencimento, digitacao.emissao, digitacao.mora, digitacao.docto, "
        "digitacao.cnpj_cpf, digitacao.valor, sacados.endereco_cob, sacados.cep As sac_cep, sacados.sacado, "
        "Clientes.nome As cli_nome, Clientes.cpf_cnpj As cli_cnpj "
        "FROM digitacao JOIN (sacados, Clientes, Cli_dados, operacao) ON "
        "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = Clientes.cli_id AND "
        "digitacao.cli_id = Cli_dados.cli_id AND digitacao.operacao_id = operacao.operacao_id) "
        "WHERE digitacao.baixado = 0 AND digitacao.excluido = 0 AND ");
    QVariantList valores;
    // The condition and its value are added together, so the placeholders match `valores`.
    if (processamento.isValid()) {
        sql += QStringLiteral("operacao.data_2 = ? AND ");
        valores << processamento;
    }
    // NULL needs its own test, as NULL = 0 is not true in SQL. The order puts the drawee row with
    // the lowest sacados_id first, the one kept below.
    sql += QStringLiteral("(digitacao.substituto IS NULL OR digitacao.substituto = 0) "
                          "ORDER BY digitacao.digitacao_id, sacados.sacados_id");
    // Positions in the SELECT above, 0 to 11; the -1 entries have no column there. Reordering the
    // SELECT means changing these too.
    static const reg::ColunasTitulo colunas{0, 1, 2, 3, 4, 5, 6, -1, 7, -1, -1, 8, -1, 9, 10, 11};
    const Variante487 variante{QStringLiteral("9"), QStringLiteral("9999"), QStringLiteral("99999"), QStringLiteral("9"),
                               QStringLiteral("00001"), true, true};
    qint64 total = 0;
    db::LeitorBlocos q(strConn, sql, valores);
    QSet<qint64> vistos;
    while (q.proxima()) {
        // A document with two drawee rows comes twice: its first row serves.
        const qint64 id = q.inteiro(0);
        if (vistos.contains(id)) continue;
        vistos.insert(id);
        const reg::Titulo t = reg::LeTitulo(q, colunas, hoje);
        // A repeated row is skipped before this, so the numbering has no gap: with two titles the
        // header is 1, the details 2 and 3, the trailer 4.
        registros << Detalhe487(variante, t, ++contador);
        total += t.centavos;
    }
    // The total is handed over only once every record is built; `totalCentavos` must not be null.
    registros << Trailer487(++contador, onde);
    *totalCentavos = total;
    return registros;
}

QString Junta(const QStringList& registros) { return registros.join(QStringLiteral("\r\n")); }

// The name depends on the date alone, so every run of one day gets the same path.
QString ArquivoFundo(const QDate& hoje) {
    return PastaUsuario() + QLatin1Char('/') + hoje.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace quelvar::transfer
