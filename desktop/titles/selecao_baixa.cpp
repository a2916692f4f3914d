/*
 * Turns the settlement window's filters into a query for open titles and gives the texts its list
 * shows. The filters go through MontaBuscaBaixa, which keeps the SQL and its values in step, and
 * the rows come back through leTitulos, which the lookup by id shares. From a TituloBaixa, an
 * account name and the server's date, CelulasBaixa makes one list row. ContinuaBuscaBaixa is asked
 * with the count of rows already listed, before the next is added.
 */
#include "selecao_baixa.h"

#include "banco.h"
#include "datas.h"
#include "formatos.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <cmath>

namespace quelvar {

namespace {

// Ends in WHERE for both callers to complete. leTitulos reads these columns by number, so a change
// in their order has to be made there too. The inner join drops titles without a drawee row, while
// a missing client only leaves the name null.
const QString kBusca = QStringLiteral(
    "SELECT SQL_NO_CACHE STRAIGHT_JOIN digitacao.digitacao_id, digitacao.docto, digitacao.vencimento, "
    "digitacao.esp, digitacao.valor, sacados.sacado, clientes.nome, digitacao.conta_id, digitacao.recompra, "
    "digitacao.recompra_em_op, digitacao.protesto, digitacao.prorrogado, digitacao.operacao_id, digitacao.cli_id "
    "From digitacao JOIN sacados ON "
    "digitacao.cnpj_cpf = sacados.cnpj_cpf LEFT JOIN clientes ON digitacao.cli_id = clientes.cli_id WHERE ");

const QString kAtencao = QStringLiteral("Atenção");

// A typed id as a 64-bit number; any other text goes as typed, so that it compares as
// the server compares a quoted text with a number.
QVariant idOuTexto(const QString& texto) {
    bool ok = false;
    const qlonglong v = texto.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(texto);
}

// The operation number written as a whole number without grouping; a text that is no
// number goes as typed.
QVariant operacaoComoNumero(const QString& texto) {
    const std::optional<double> n = LerNumero(texto);
    // 9.2e18 is just under the 64-bit limit, which keeps llround within range; beyond it, or for
    // an infinity, the text is bound as typed. A number with a fraction is rounded to the nearest
    // whole, halves away from zero: 12.5 searches operation 13.
    if (!n || !std::isfinite(*n) || std::fabs(*n) >= 9.2e18) return QVariant(texto);
    return QVariant::fromValue<qlonglong>(std::llround(*n));
}

// Both one-sided comparisons include the amount itself. A code outside ComparacaoValor gives an
// empty text, on which MontaBuscaBaixa leaves the value filter out.
QString operadorValor(int comparacao) {
    switch (static_cast<ComparacaoValor>(comparacao)) {
    case ComparacaoValor::MaiorA: return QStringLiteral("digitacao.valor >= ? AND ");
    case ComparacaoValor::MenorA: return QStringLiteral("digitacao.valor <= ? AND ");
    case ComparacaoValor::IgualA: return QStringLiteral("digitacao.valor = ? AND ");
    }
    return {};
}

}  // namespace

const QList<ItemLista>& ItensTipoDocBaixa() {
    // Position and kind code differ: position 0 is kind 2 and position 1 is kind 1. Callers pass
    // positions, so reordering the entries changes which kind a given position searches.
    static const QList<ItemLista> itens = {
        {QStringLiteral("Duplicatas"), 2},
        {QStringLiteral("Cheques"), 1},
        {QStringLiteral("Notas"), 3},
        {QStringLiteral("Outras"), 4},
    };
    return itens;
}

int PosicaoEspecieBaixa(int esp) {
    // Kind 2 gives 0, kind 1 gives 1 and kind 3 gives 2.
    const QList<ItemLista>& tipos = ItensTipoDocBaixa();
    for (int i = 0; i < tipos.size(); ++i)
        if (tipos[i].dado == esp) return i;
    return -1;
}

ConsultaBaixa MontaBuscaBaixa(const FiltrosBaixa& f) {
    ConsultaBaixa c{kBusca, {}};
    // Condition and value are added in one step, so the n-th question mark keeps matching the n-th
    // value whichever filters are filled in.
    auto poe = [&c](const QString& condicao, const QVariant& valor) {
        c.sql += condicao;
        c.valores << valor;
    };
    auto poeData = [&poe](const QString& texto, const QString& condicao) {
        const QDate d = lerDataDigitada(texto.trimmed());
        // A date that is empty or does not read adds no condition: that side of the range stays
        // open and no error is raised.
        if (d.isValid()) poe(condicao, d);
    };
    if (f.orfaos) c.sql += QStringLiteral("digitacao.conta_id = 0 AND ");
    poeData(f.vencInicial, QStringLiteral("digitacao.vencimento >= ? AND "));
    poeData(f.vencFinal, QStringLiteral("digitacao.vencimento <= ? AND "));
    if (!f.operacao.isEmpty()) poe(QStringLiteral("digitacao.operacao_id = ? AND "), operacaoComoNumero(f.operacao));
    if (!f.digitacao_id.isEmpty()) poe(QStringLiteral("digitacao.digitacao_id = ? AND "), idOuTexto(f.digitacao_id));
    if (!f.docto.isEmpty()) {
        // Only the typed part goes through escaparLike; the two outer percent signs stay
        // wildcards. For the whole number the text is compared as it is.
        if (f.doctoParcial)
            poe(QStringLiteral("digitacao.docto LIKE ? AND "),
                QStringLiteral("%") + db::escaparLike(f.docto) + QStringLiteral("%"));
        else
            poe(QStringLiteral("digitacao.docto = ? AND "), f.docto);
    }
    if (!f.valor.isEmpty()) {
        const QString op = operadorValor(f.comparacao);
        // Four decimals, and 0 for a text that is no number.
        if (!op.isEmpty()) poe(op, LerNumero(Formata4Casas(f.valor)).value_or(0));
    }
    const QList<ItemLista>& tipos = ItensTipoDocBaixa();
    // The kind code comes from the fixed list, not from typed text, so it is written into the SQL
    // unbound: position 0 gives esp = 2. The impossible condition for other positions keeps a
    // wrong index from listing all kinds together.
    if (f.tipoDoc >= 0 && f.tipoDoc < tipos.size())
        c.sql += QStringLiteral("digitacao.esp = %1 AND ").arg(tipos[f.tipoDoc].dado);
    else
        c.sql += QStringLiteral("0 = 1 AND ");
    if (f.cli_id > 0) poe(QStringLiteral("digitacao.cli_id = ? AND "), id64(f.cli_id));
    // Closes the trailing AND of the conditions before it, so the statement is well formed even
    // when no optional filter is set.
    c.sql += QStringLiteral(
        "digitacao.baixado = 0 AND digitacao.excluido = 0 ORDER BY digitacao.vencimento, digitacao.valor");
    return c;
}

namespace {

QList<TituloBaixa> leTitulos(QSqlQuery& q) {
    QList<TituloBaixa> r;
    while (q.next()) {
        TituloBaixa t;
        // A null column reads as 0 or an empty text here. A title with a null conta_id thus gets
        // 0, which NomeContaBaixa shows as an orphan.
        t.digitacao_id = q.value(0).toLongLong();
        t.docto = q.value(1).toString();
        t.vencimento = q.value(2).toDate();
        t.esp = static_cast<qint16>(q.value(3).toInt());
        t.valor = Moeda::deDouble(q.value(4).toDouble());
        t.sacado = q.value(5).toString();
        t.cliente = q.value(6).toString();
        t.conta_id = q.value(7).toLongLong();
        t.recompra = q.value(8).toInt();
        t.recompra_em_op = q.value(9).toInt();
        t.protesto = q.value(10).toInt();
        t.prorrogado = q.value(11).toInt();
        t.operacao_id = q.value(12).toLongLong();
        t.cli_id = q.value(13).toLongLong();
        r.append(t);
    }
    return r;
}

}  // namespace

QList<TituloBaixa> BuscaTitulosBaixa(const QString& strConn, const FiltrosBaixa& f) {
    const ConsultaBaixa c = MontaBuscaBaixa(f);
    QSqlQuery q = db::executar(strConn, c.sql, c.valores);
    return leTitulos(q);
}

std::optional<TituloBaixa> TituloBaixaPorId(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(strConn, kBusca + QStringLiteral("digitacao.digitacao_id = ?"), {id64(digitacao_id)});
    const QList<TituloBaixa> r = leTitulos(q);
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

QString NomeContaBaixa(const QString& strConn, qint64 conta_id) {
    if (conta_id > 0) {
        const QVariant nome = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome FROM contas WHERE conta_id = ?"),
                                          {id64(conta_id)});
        if (nome.isValid()) return nome.toString();
    }
    return QStringLiteral("Órfão");
}

QString TextoVencido(const QDate& vencimento, const QDate& servidor) {
    // Due on the 10th with the server at the 15th, daysTo gives 5 and the text is "-5". Due on or
    // after the server's date, or with either date invalid, the text is "0".
    const qint64 d = vencimento.isValid() && servidor.isValid() ? vencimento.daysTo(servidor) : 0;
    return d > 0 ? QString::number(-d) : QStringLiteral("0");
}

QStringList CelulasBaixa(const TituloBaixa& t, const QString& conta, const QDate& servidor) {
    const QString sim = QStringLiteral("Sim");
    const QString nao = QStringLiteral("Não");
    QString recomprado;
    // The "Em Op" mark counts only on a repurchased title; with recompra at 0 the cell stays empty
    // whatever recompra_em_op holds.
    if (t.recompra > 0) recomprado = t.recompra_em_op > 0 ? QStringLiteral("Em Op") : sim;
    // The order is the list's column order. The first cell is "Sim", so a row arrives marked, and
    // CelulasSubstituicao adds its own column after these.
    return {sim,
            t.docto,
            MostraValor(t.valor.paraDouble()),
            textoData(t.vencimento),
            NomeEspecie(t.esp).left(1),
            t.cliente,
            t.sacado,
            conta,
            recomprado,
            t.protesto > 0 ? sim : nao,
            t.prorrogado > 0 ? sim : nao,
            TextoVencido(t.vencimento, servidor)};
}

bool ContinuaBuscaBaixa(int linhas, ListaTitulos lista) {
    // The substitution asks at 30 rows exactly and at 31 goes on without a question. The
    // settlement does not ask at 30, but from 31 on it asks again for each further row. Both ask
    // at 10.
    if (lista == ListaTitulos::Substituicao && linhas == 30)
        return Pergunta(QStringLiteral("A busca está retornando mais de trinta resultados, continuar?\nAtenção"),
                        Botoes::YesNo, Icone::Pergunta, kAtencao, 2) == Resposta::Yes;
    if (linhas == 10)
        return Pergunta(QStringLiteral("A busca está retornando mais de dez resultados, continuar?"), Botoes::YesNo,
                        Icone::Pergunta, kAtencao, 1) == Resposta::Yes;
    if (lista == ListaTitulos::Baixa && linhas > 30)
        return Pergunta(QStringLiteral("A busca está retornando mais de trinta resultados, continuar?\n"
                                       "Pelo excesso de títulos, vou pedir confirmação com freqüência"),
                        Botoes::YesNo, Icone::Pergunta, kAtencao, 2) == Resposta::Yes;
    return true;
}

QString TextoTotalBaixa(int marcados, Moeda total) {
    return QString::number(marcados) + QStringLiteral(" Títulos, Valor Total de: ") + MostraValor(total.paraDouble());
}

}  // namespace quelvar
