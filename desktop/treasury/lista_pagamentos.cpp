/*
 * Builds the payments query from the filters and streams its rows to a callback as ready-to-show
 * cells, closing with a total row. MontaConsultaPagamentos produces the SQL and its values;
 * ListaPagamentos runs them, formats each row into buffers it reuses and keeps the counts and the
 * sum. The order of the selected columns, the r... positions and the grid's captions are tied
 * together by index alone, so a change to one must be carried to the others.
 */
#include "lista_pagamentos.h"

#include "banco.h"
#include "formatos.h"
#include "leitura_blocos.h"
#include "livro_caixa.h"
#include "pagamentos.h"
#include "situacao_pagamento.h"

#include <cstring>

namespace quelvar {

namespace {

// Columns of the listing statement.
enum { rObs = 0, rCreditoId, rData, rValor, rFavorecido, rNumeroDoc, rOperacao, rHistorico, rNome, rSituacao };

// Points at the caller's buffer without copying it, so the text must stay unchanged until the cell
// has been used.
CampoLido celula(const char* texto, int n) { return {texto, n, false}; }

// Escaping comes before the outer % signs are added; the other way round would escape those
// wildcards too.
QString contendo(const QString& texto) { return QStringLiteral("%") + db::escaparLike(texto) + QStringLiteral("%"); }

}  // namespace

const QStringList& CabecalhosPagamentos() {
    // Same order as ColunaPagamentos, which indexes the cells.
    static const QStringList c = {QStringLiteral("Lançamento"), QStringLiteral("Valor"), QStringLiteral("Favorecido"),
                                  QStringLiteral("Historico"),  QStringLiteral("Docto"), QStringLiteral("Banco"),
                                  QStringLiteral("Operacao"),   QStringLiteral("Obs")};
    return c;
}

const QList<EntradaMostrar>& EntradasMostrar() {
    // The ids have gaps (position 3 is 22, position 4 is 24), so an id must be looked up here, not
    // computed from the position.
    static const QList<EntradaMostrar> e = {{QStringLiteral("Todos"), 0},
                                            {QStringLiteral("Emissão de cheques"), 20},
                                            {QStringLiteral("Emissão de DOC"), 21},
                                            {QStringLiteral("Emissão de TED"), 22},
                                            {QStringLiteral("Transferência"), 24},
                                            {QStringLiteral("Pagamento OnLine"), 27}};
    return e;
}

ConsultaPagamentos MontaConsultaPagamentos(const FiltrosPagamentos& f) {
    ConsultaPagamentos c;
    c.sql = QStringLiteral(
        "SELECT SQL_NO_CACHE creditos.observacao, creditos.credito_id, creditos.data_de, creditos.valor, "
        "creditos.favorecido, creditos.numero_doc, creditos.operacao_id, historico.historico, contas.nome, ") +
        SqlSituacaoPagamento(QStringLiteral("creditos")) +
        QStringLiteral(
            " FROM creditos JOIN (historico, historico_cat, contas) "
        "ON creditos.historico_id = historico.historico_id AND "
        "historico.historico_cat_id = historico_cat.historico_cat_id AND "
        "contas.conta_id = creditos.conta_id WHERE ");
    // Each optional condition ends in "AND " and relies on the fixed last condition to close the
    // clause. Placeholders are positional, so each value is appended together with its condition.
    if (f.inicio.isValid()) {
        c.sql += QStringLiteral("creditos.data_de >= ? AND ");
        c.valores << f.inicio;
    }
    if (f.fim.isValid()) {
        c.sql += QStringLiteral("creditos.data_de <= ? AND ");
        c.valores << f.fim;
    }
    if (f.historico_id > 0) {
        c.sql += QStringLiteral("creditos.historico_id = ? AND ");
        c.valores << f.historico_id;
    }
    // Maior and Menor include the typed amount itself: 100,00 with Maior also lists payments of
    // exactly 100,00.
    if (!f.valor.isEmpty() && f.comparacao != ComparacaoPagamento::Nenhuma) {
        switch (f.comparacao) {
            case ComparacaoPagamento::Maior: c.sql += QStringLiteral("creditos.valor >= ? AND "); break;
            case ComparacaoPagamento::Menor: c.sql += QStringLiteral("creditos.valor <= ? AND "); break;
            default: c.sql += QStringLiteral("creditos.valor = ? AND "); break;
        }
        // Bound as the exact decimal text, so the comparison is made in decimals.
        c.valores << NumeroSQL(f.valor);
    }
    if (!f.docto.isEmpty()) {
        c.sql += QStringLiteral("creditos.numero_doc LIKE ? AND ");
        c.valores << contendo(f.docto);
    }
    if (!f.favorecido.isEmpty()) {
        c.sql += QStringLiteral("creditos.favorecido LIKE ? AND ");
        c.valores << contendo(f.favorecido);
    }
    // Every payment is listed: a reversed cheque was still issued.
    c.sql += QStringLiteral("creditos.credito_id > 0 ORDER BY creditos.data_de");
    return c;
}

ResumoPagamentos ListaPagamentos(const QString& strConn, const FiltrosPagamentos& f, const RecebeLinhaPagamento& recebe) {
    const ConsultaPagamentos c = MontaConsultaPagamentos(f);
    db::LeitorBlocos leitor(strConn, c.sql, c.valores);
    ResumoPagamentos r;
    CampoLido lidos[10];
    CampoLido cel[kColunasPagamentos];
    // The date takes exactly 10 bytes, with no terminator. The longest amount EscreveMoeda can
    // write is 26 bytes and the longer mark 18 in UTF-8, so 64 holds both; a longer mark must
    // still fit.
    char data[10], valor[64];
    const QByteArray marcaEstornado = kMarcaPagamentoEstornado.toUtf8();
    const QByteArray marcaSemLancamento = kMarcaPagamentoSemLancamento.toUtf8();
    while (leitor.proxima()) {
        leitor.campos(lidos);
        // In ten-thousandths: "1234.5" gives 12345000, shown as "R$ 1.234,50". Text that does not
        // parse counts as 0, and the row is still listed.
        const qint64 v = detalhe::LeDecimal(lidos[rValor].dados, lidos[rValor].tamanho).value_or(0);
        const auto situacao = static_cast<SituacaoPagamento>(leitor.inteiro(rSituacao));
        int n = detalhe::EscreveMoeda(valor, v);
        ++r.quantidade;
        // A payment that does not stand is listed, marked beside its amount, and not summed.
        if (PagamentoDePe(situacao)) {
            // Sums the unrounded value, so the total can differ from the sum of the amounts shown:
            // two payments of 0.0050 each show R$ 0,01 and total R$ 0,01.
            r.total += Moeda{v};
        } else {
            const QByteArray& marca =
                situacao == SituacaoPagamento::Estornado ? marcaEstornado : marcaSemLancamento;
            std::memcpy(valor + n, marca.constData(), static_cast<size_t>(marca.size()));
            n += static_cast<int>(marca.size());
            ++r.foraDoTotal;
        }
        // The cells borrow the reader's fields and the local buffers, which the next row
        // overwrites; the callback must copy whatever it keeps.
        cel[cpLancamento] = detalhe::DataTela(lidos[rData], data);
        cel[cpValor] = celula(valor, n);
        cel[cpFavorecido] = lidos[rFavorecido];
        cel[cpHistorico] = lidos[rHistorico];
        cel[cpDocto] = lidos[rNumeroDoc];
        cel[cpBanco] = lidos[rNome];
        cel[cpOperacao] = lidos[rOperacao];
        cel[cpObs] = lidos[rObs];
        recebe(cel, leitor.inteiro(rCreditoId));
    }
    // Clears the cells left from the last row. With no payments this row is still sent, showing R$
    // 0,00.
    for (CampoLido& x : cel) x = celula("", 0);
    cel[cpValor] = celula(valor, detalhe::EscreveMoeda(valor, r.total.dezmilesimos));
    recebe(cel, 0);
    return r;
}

QString ValorSemMarca(const QString& celula) {
    // Removes one mark at the end: "R$ 100,00 (ESTORNADO)" gives "R$ 100,00". A cell without a
    // mark comes back unchanged.
    for (const QString& marca : {kMarcaPagamentoEstornado, kMarcaPagamentoSemLancamento})
        if (celula.endsWith(marca)) return celula.chopped(marca.size());
    return celula;
}

QString TextoContagemPagamentos(qint64 n) {
    if (n == 0) return QStringLiteral("Nenhum lançamento");
    return QStringLiteral("Total de ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" lançamento") : QStringLiteral(" lançamentos"));
}

}  // namespace quelvar
