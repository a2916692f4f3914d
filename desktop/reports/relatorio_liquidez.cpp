/*
 * Lists the titles still open in the operations of a period, grouped by operation, with a subtotal
 * for each and a grand total, both showing the open value and the share already settled.
 * ImprimeLiquidez checks the dates, loads the template and reports database errors; TextoLiquidez
 * runs the query and builds the page in a single pass. That pass keeps running sums and notices a
 * new operation by comparing each row with the one before, so it depends on the rows being ordered
 * by operation.
 */
#include "relatorio_liquidez.h"

#include "banco.h"
#include "busca_operacoes.h"
#include "datas.h"
#include "estado.h"
#include "lancamentos.h"
#include "prompter.h"
#include "relatorios.h"

#include <QSqlQuery>

namespace quelvar {
namespace {

const QString kOper = QStringLiteral("<#OPER#>");
const QString kClient = QStringLiteral("<#CLIENT#>");
const QString kTit = QStringLiteral("<#TIT#>");
const QString kVenc = QStringLiteral("<#VENC#>");
const QString kE = QStringLiteral("<#E#>");
const QString kVal = QStringLiteral("<#VAL#>");
const QString kSac = QStringLiteral("<#SAC#>");

// The share of the gross value no longer open, in per cent; 0 for a gross value of 0.
QString liquidez(Moeda bruto, Moeda aberto) {
    // Guards the division below. A gross value of 1000 with 250 still open gives (1000 - 250) *
    // 100 / 1000 = 75.
    if (bruto.dezmilesimos == 0) return TextoQuantia(0);
    return TextoQuantia((bruto - aberto).paraDouble() * 100 / bruto.paraDouble());
}

QString letraDaEspecie(int esp) {
    switch (esp) {
    case 1: return QStringLiteral("C");
    case 2: return QStringLiteral("D");
    case 3: return QStringLiteral("N");
    case 4: return QStringLiteral("O");
    default: return {};
    }
}

}  // namespace

// Both dates are included. An operation whose titles are all settled has no row here, so its gross
// value is missing from the grand total as well.
QString TextoLiquidez(const QString& strConn, const ModeloRelatorio& modelo, const QDate& inicio, const QDate& fim) {
    // Invalid operations and deleted titles are listed like the others.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("select straight_join operacao.operacao_id, operacao.bruto, operacao.liquido, clientes."
                       "nome, digitacao.docto, digitacao.esp, digitacao.valor, digitacao.digitacao_id, "
                       "digitacao.vencimento, digitacao.baixado from operacao join clientes "
                       "on clientes.cli_id = operacao.cli_id JOIN digitacao ON digitacao."
                       "operacao_id = operacao.operacao_id WHERE operacao.data_2 >= ? AND operacao.data_2 <= ? "
                       "AND digitacao.baixado = 0 ORDER BY operacao_id"),
        {inicio, fim});
    // The first section is the heading of an operation; the second serves for titles, subtotals,
    // separators and the grand total.
    const QString& cabecalho = modelo.secao1;
    // The total and separator rows fill the client and drawee cells of the second
    // section; title and subtotal rows get them empty.
    const QStringList daSecao = {kClient, kVenc, kTit, kE, kSac, kVal};
    const QString& secao = modelo.secao2;
    const QString secaoTitulo = SecaoDoTipo(secao, daSecao, {kTit, kVenc, kE, kVal});
    // The fills common to every piece, prepared once. Each piece goes through fecha after its own
    // cells are filled, so whatever is appended to the text is already finished.
    const Preenchimentos finais = [] {
        Preenchimentos f = {{QStringLiteral("<#TIPO#>"), QString()}};
        f += MarcadoresApagados(true);
        f += {{QStringLiteral("<#EMPRESA#>"), EscapaHtml(IDR_EMPRESA)},
              {QStringLiteral("<#STVENC#>"), QString()},
              {QStringLiteral("<#ENDVENC#>"), QString()}};
        return f;
    }();
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };
    // A row with a rule in every cell. The section's own "R$" is replaced too, or it would stand
    // beside the rule in the value column.
    const QString separador = fecha(Preenche(
        Preenche(secao, {{kClient, kLinhaHorizontal}, {kVenc, kLinhaHorizontal}, {kTit, kLinhaHorizontal},
                         {kE, kLinhaHorizontal}, {kSac, kLinhaHorizontal}, {kVal, kLinhaHorizontal}}),
        QStringLiteral("R$"), kLinhaHorizontal));

    QString texto = fecha(modelo.cabecalho);
    Moeda abertoOperacao;
    Moeda brutoOperacao;
    Moeda abertoTotal;
    Moeda brutoTotal;
    qint64 titulos = 0;
    QString anterior;
    // Reads the running sums at the moment of the call, so it has to run before they are reset or
    // take in the next operation's row.
    const auto subtotal = [&] {
        texto += fecha(Preenche(secaoTitulo,
                                {{kTit, QStringLiteral("<b>Total</b>")},
                                 {kVenc, Negrito(liquidez(brutoOperacao, abertoOperacao) + QStringLiteral(" %"))},
                                 {kE, QString()},
                                 {kVal, Negrito(MoedaRegional(abertoOperacao))}}));
        texto += separador;
    };
    while (q.next()) {
        const QString operacao = q.value(0).toString();
        const Moeda bruto = MoedaDoBanco(q.value(1)).value_or(Moeda{});
        const Moeda valor = MoedaDoBanco(q.value(6)).value_or(Moeda{});
        // A title of value 0 at an operation's start leaves its open value at 0: the next
        // title gets a header again.
        if (abertoOperacao > Moeda{} && operacao != anterior) {
            subtotal();
            abertoOperacao = {};
        }
        if (abertoOperacao == Moeda{})
            texto += fecha(Preenche(cabecalho, {{kOper, Negrito(EscapaHtml(operacao))},
                                                {kClient, Negrito(EscapaHtml(q.value(3).toString()))}}));
        // A kind without a letter leaves its cell empty.
        texto += fecha(Preenche(secaoTitulo, {{kTit, EscapaHtml(q.value(4).toString())},
                                              {kVenc, textoData(q.value(8).toDate())},
                                              {kE, letraDaEspecie(q.value(5).toInt())},
                                              {kVal, MoedaRegional(valor)}}));
        // The gross value comes repeated on every title row, so it is added only when the
        // operation changes: 1000 with three titles counts as 1000, not 3000.
        if (operacao != anterior) brutoTotal += bruto;
        anterior = operacao;
        // Set after the subtotal check, which still needs the previous operation's gross value.
        brutoOperacao = bruto;
        abertoOperacao += valor;
        abertoTotal += valor;
        ++titulos;
    }
    // No further row comes to trigger the last operation's subtotal. With no rows at all, this and
    // the total below show zeros.
    subtotal();
    // The share is worked out from the sums, not averaged over operations: 500 open of 1000 and
    // 300 open of 3000 give 800 of 4000, so 80%, not the 70% between 50 and 90.
    texto += fecha(Preenche(
        secao, {{kClient, QStringLiteral("<b>Total</b>")},
                {kTit, QString()},
                {kVenc, Negrito(liquidez(brutoTotal, abertoTotal) + QStringLiteral("%"))},
                {kE, QString()},
                {kSac, Negrito(QString::number(titulos) + QStringLiteral(" títulos"))},
                {kVal, QStringLiteral("<b>R$ ") + TextoQuantia(abertoTotal.paraDouble()) + QStringLiteral("</b>")}}));
    texto += fecha(modelo.rodape);
    return texto;
}

// The start arrives as typed text and the end as a date, so only the start is parsed. A start
// later than the end passes this check and simply matches no operation.
void ImprimeLiquidez(const QString& strConn, const QString& data_ini, const QDate& data_fim) {
    const QDate inicio = lerDataDigitada(data_ini.trimmed());
    if (!inicio.isValid() || !data_fim.isValid()) {
        MsgBox(QStringLiteral("Preencha o período da busca (Op. Realizada em / Até)."), Icone::Exclamacao,
               QStringLiteral("Relatório"));
        return;
    }
    const auto modelo = CarregaModelo(kModeloLiquidez, VarianteModelo::DuasSecoesComRodape);
    if (!modelo) return;
    QString texto;
    // A failed statement ends the command before anything is written.
    try {
        texto = TextoLiquidez(strConn, *modelo, inicio, data_fim);
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Relatório"));
        return;
    }
    // The page is opened only if it could be written.
    if (const auto caminho = GravaRelatorio(texto)) AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
