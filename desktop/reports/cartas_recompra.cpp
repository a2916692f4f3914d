/*
 * Produces the repurchase letter for a chosen set of titles. One query brings the titles together
 * with the client's and company's names, a row of the template is repeated for each title, and the
 * names and dateline are filled in afterwards. The kind of letter matters only when choosing the
 * template; reading and filling are the same for all.
 */
#include "cartas_recompra.h"

#include "banco.h"
#include "estado.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

// The file number does not follow the enum's value: Devolucao is 0 but uses recompra3. Its case
// breaks to the final return, which also serves a value outside the enum.
QString ModeloCartaRecompra(CartaRecompra tipo) {
    switch (tipo) {
    case CartaRecompra::Renegociacao: return QStringLiteral("recompra1.html");
    case CartaRecompra::Direta: return QStringLiteral("recompra2.html");
    case CartaRecompra::Devolucao: break;
    }
    return QStringLiteral("recompra3.html");
}

DadosCartaRecompra LeDadosCartaRecompra(const QString& strConn, const QList<qint64>& ids) {
    // The text stops at an open WHERE, so an empty id list would give invalid SQL; callers must
    // pass at least one id.
    QString sql = QStringLiteral(
        "SELECT digitacao.docto, digitacao.vencimento, digitacao.valor, sacados.sacado, clientes.nome, "
        "configs_empresa.empresa, configs_empresa.cidade, configs_empresa.uf from digitacao join sacados on "
        "sacados.cnpj_cpf = digitacao.cnpj_cpf join clientes on clientes.cli_id = digitacao.cli_id join "
        "configs_empresa on configs_empresa.configs_empresa_id = 1 WHERE ");
    QVariantList valores;
    // Ids 7 and 9 give "digitacao_id = ? OR digitacao_id = ?" with 7 and 9 bound in that order. A
    // repeated id adds a condition but not a second copy of the title.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        sql += i == 0 ? QStringLiteral("digitacao_id = ?") : QStringLiteral(" OR digitacao_id = ?");
        valores.append(id64(ids[i]));
    }
    DadosCartaRecompra d;
    QSqlQuery q = db::executar(strConn, sql, valores);
    while (q.next()) {
        // The structure holds the value before the due date while the SELECT has them the other
        // way round, hence columns 0, 2, 1, 3.
        d.titulos.append({q.value(0), QuantiaDocumento(q.value(2)), DataColuna(q.value(1)), q.value(3)});
        // Overwritten on each row, so the letter names one client; the ids are expected to belong
        // to the same one.
        d.cliente = q.value(4);
        d.empresa = q.value(5);
        d.cidade = q.value(6);
        d.uf = q.value(7);
    }
    return d;
}

QString TextoCartaRecompra(const ModeloRelatorio& modelo, const DadosCartaRecompra& d, const QDate& hoje) {
    const auto e = [](const QVariant& v) { return EscapaHtml(TextoDocumento(v)); };
    QString texto = modelo.cabecalho;
    for (const TituloCartaRecompra& t : d.titulos)
        texto += Preenche(modelo.secao1, {{QStringLiteral("<#TIT#>"), e(t.docto)},
                                          {QStringLiteral("<#VALOR#>"), EscapaHtml(t.valor.formatar(2, true))},
                                          {QStringLiteral("<#VENC#>"), DataDocumento(t.vencimento)},
                                          {QStringLiteral("<#DEV#>"), e(t.sacado)}});
    texto += modelo.rodape;
    // Runs while the client, company and dateline placeholders are still unfilled, so it must
    // leave those in the text for the step below.
    texto = ApagaMarcadores(texto, false);
    // Kept unescaped because it is also built into the dateline, which is escaped as a whole;
    // escaping it here would escape it twice.
    const QString cidade = TextoDocumento(d.cidade);
    return Preenche(texto, {{QStringLiteral("<#CLI#>"), e(d.cliente)},
                            {QStringLiteral("<#EMPRESA#>"), e(d.empresa)},
                            {QStringLiteral("<#CIDADE#>"), EscapaHtml(cidade)},
                            {QStringLiteral("<#ESTADO#>"), e(d.uf)},
                            {QStringLiteral("<#CABEC#>"), EscapaHtml(DataEscrita(cidade, hoje) + QLatin1Char('.'))}});
}

// Today's date is read here and passed down, so the text depends only on its arguments.
void GeraCartaRecompra(CartaRecompra tipo, const QList<qint64>& ids) {
    const auto modelo = CarregaModelo(ModeloCartaRecompra(tipo), VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return;
    DadosCartaRecompra dados;
    try {
        dados = LeDadosCartaRecompra(strConn, ids);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    GravaEMostraDocumento(TextoCartaRecompra(*modelo, dados, relogio().hoje()));
}

}  // namespace quelvar
