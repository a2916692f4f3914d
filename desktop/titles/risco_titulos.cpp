/*
 * Builds the query for the titles behind a risk figure and turns its rows into title lines, with a
 * TOTAL line after the titles of a due date. MontaRiscoTitulos appends conditions and bound values
 * side by side, and RiscoTitulosLidos runs the result and does the grouping, relying on the
 * due-date order the query ends with. The two RiscoTitulos overloads sit on that reader: one
 * formats the cells of a title, the other gathers the lines into a list. The select list, the
 * Campo positions and kPosicoes describe the same columns and have to change together.
 */
#include "risco_titulos.h"

#include "banco.h"
#include "celulas_titulo.h"
#include "datas.h"
#include "formatos.h"
#include "planilha_modelo.h"

#include "leitura_blocos.h"
#include "valores_sql.h"

#include <vector>
#include <cmath>

namespace quelvar {

namespace {

// Ends in WHERE, so a condition appended to it closes with AND and the last one does not. The
// inner joins drop a title without a drawee, client, cli_dados or operation row; the left joins
// keep it and show a fallback text. For an open title mora_valor is computed from a monthly
// percentage: value 1000, mora 3 and 10 days past due give 3 * 1000 / 100 / 30 * 10 = 10. Before
// the due date the same formula is negative.
const QString kCabeca = QStringLiteral(
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS  digitacao.vencimento, "
    "digitacao.operacao_id, digitacao.valor, "
    "digitacao.esp, digitacao.docto, "
    "digitacao.nosso_numero As nosso_numero, "
    "digitacao.baixa, "
    "digitacao.digitacao_id, "
    "digitacao.custodia, "
    "IFNULL(digitacao.data_tr, 'Órfão') As data_tr, "
    "IFNULL(digitacao.banco, '0') As banco, "
    "IFNULL(digitacao.agencia, '0') As agencia, "
    "IFNULL(digitacao.cmp, '0') As cmp, "
    "IFNULL(digitacao.cnc7, 'Ausente') As cnc7, "
    "digitacao.fechado, "
    "digitacao.baixa_vencido, "
    "digitacao.recompra, "
    "digitacao.prorrogado, "
    "IFNULL(digitacao.substituicao_id, '0') As substituicao_id, "
    "digitacao.devolvido, "
    "digitacao.protesto, "
    "digitacao.estorno, "
    "digitacao.cli_id, "
    "digitacao.data_digitacao, "
    "digitacao.emissao, "
    "digitacao.observacao, "
    "IF(digitacao.baixado = 0, ((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), "
    "digitacao.vencimento)), IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, "
    "clientes.nome, "
    "sacados.sacado, "
    "IFNULL(contas.nome, 'Órfão') AS Conta_nome, "
    "operacao.data_2, "
    "IFNULL(representante.nome, 'Sem Representante') As Rep_nome, "
    "IFNULL(tipo_baixa.tipo, 'Não Baixado') As Tipo_baixa "
    "FROM digitacao JOIN (sacados, clientes, cli_dados, operacao) ON digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
    "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND "
    "digitacao.operacao_id = operacao.operacao_id "
    "LEFT JOIN (contas) ON digitacao.conta_id = contas.conta_id "
    "LEFT JOIN (representante) ON cli_dados.rep_id = representante.rep_id "
    "LEFT JOIN (tipo_baixa) ON digitacao.tipo_baixa = tipo_baixa.tipo_baixa_id "
    "WHERE ");

// Select-list positions.
enum Campo {
    // The values count up from 0 in the order of kCabeca's select list, down to fTipoBaixa at 32.
    // A column added in the middle of the query needs its name at the same place here, or the
    // fields after it are read from their neighbour.
    fVencimento, fOperacao, fValor, fEsp, fDocto, fNossoNumero, fBaixa, fDigitacaoId, fCustodia, fDataTr,
    fBanco, fAgencia, fCmp, fCnc7, fFechado, fBaixaVencido, fRecompra, fProrrogado, fSubstituicao, fDevolvido,
    fProtesto, fEstorno, fCliId, fDataDigitacao, fEmissao, fObservacao, fMora, fCliente, fSacado, fConta,
    fData2, fRepresentante, fTipoBaixa,
};

// An id that is a whole number goes as a 64-bit integer; any other matches no row, as
// its decimal text would.
QVariant idDoDouble(double id) {
    // 9.0e18 lies below the largest 64-bit integer, so the cast cannot overflow. 12.0 is bound as
    // 12, while 12.5, an infinity or a NaN fails the test and is bound as the double.
    if (std::trunc(id) == id && std::fabs(id) < 9.0e18) return id64(static_cast<qint64>(id));
    return id;
}

using celula::comoData;
using celula::numeroDoServidor;

// The initialisers are positional: they follow the members of celula::PosicoesTitulo, not the
// select list. Two entries swapped would still compile and show one field under the other's
// header. The -1 entries are no position in the query.
const celula::PosicoesTitulo kPosicoes{
    fDocto,     fValor,      fVencimento,  fEsp,         fCliente,      fSacado,     fOperacao,   fDataDigitacao,
    fNossoNumero, fEmissao,  fFechado,     fBaixa,       fBaixaVencido, fRepresentante, fMora,    fCustodia,
    fDataTr,    fTipoBaixa,  fData2,       fBanco,       fAgencia,      fCmp,        fCnc7,       fDevolvido,
    fRecompra,  fProrrogado, fSubstituicao, fProtesto,   fEstorno,      fDigitacaoId, fConta,     fObservacao,
    -1,         -1,          -1,           true,
};

// chave keeps its default 0, which is how LinhaRiscoTitulos::total() tells this line from a title.
// The cells are created at full width first, so a TOTAL has as many columns as a title line.
LinhaRiscoTitulos linhaTotal(const QDate& vencimento, Moeda soma) {
    LinhaRiscoTitulos l;
    l.vencimento = vencimento;
    l.celulas = QStringList(kColunasRisco, QString());
    l.celulas[0] = QStringLiteral("TOTAL");
    l.celulas[1] = FormataReal(soma.paraDouble());
    l.celulas[2] = textoData(vencimento);
    return l;
}

}  // namespace

QStringList CabecalhosRisco() { return CabecalhosTitulos().mid(0, kColunasRisco); }

ConsultaTitulos MontaRiscoTitulos(const PedidoRiscoTitulos& p) {
    ConsultaTitulos c{kCabeca, {}};
    auto fixo = [&c](const char* condicao) { c.sql += QLatin1String(condicao); };
    // The request's codes are not the stored ones beyond 2: 3 takes all kinds above 2, while 4 and
    // 5 pick the stored kinds 3 and 4. A code without a case adds no condition.
    switch (p.esp) {
    case 1: fixo("digitacao.esp = 1 AND "); break;
    case 2: fixo("digitacao.esp = 2 AND "); break;
    case 3: fixo("digitacao.esp > 2 AND "); break;
    case 4: fixo("digitacao.esp = 3 AND "); break;
    case 5: fixo("digitacao.esp = 4 AND "); break;
    case 10: fixo("digitacao.prorrogado = '1' AND "); break;
    case 11: fixo("digitacao.baixa_vencido = '1' AND "); break;
    default: break;
    }
    const QVariant d = db::dataOuNulo(p.data_idx);
    // The three flags are independent conditions joined by AND, not alternatives. With vencido and
    // avencer both set, no due date can be before the date and also on or after it, so the list is
    // empty.
    if (p.vencido) {
        fixo("digitacao.vencimento < ? AND digitacao.baixado = 0 AND ");
        c.valores << d;
    }
    if (p.avencer) {
        fixo("digitacao.vencimento >= ? AND digitacao.baixado = 0 AND ");
        c.valores << d;
    }
    if (p.liquidado) {
        fixo("operacao.data_2 <= ? AND digitacao.baixa <= ? AND ");
        // Two values for two placeholders. Binding is by position, so the values must be appended
        // in the order in which the question marks enter the text.
        c.valores << d << d;
    }
    if (p.sacado_id > 0) {
        // The drawee's document named on digitacao too: the join order starts from digitacao,
        // which then reads its document index instead of every title.
        fixo("sacados.sacados_id = ? AND digitacao.cnpj_cpf = (SELECT cnpj_cpf FROM sacados WHERE sacados_id = ?) AND ");
        c.valores << idDoDouble(p.sacado_id) << idDoDouble(p.sacado_id);
    } else if (p.Cliente_id > 0) {
        fixo("digitacao.cli_id = ? AND ");
        c.valores << idDoDouble(p.Cliente_id);
    }
    // The due-date order is needed by RiscoTitulosLidos, which closes a group when the date
    // changes; unordered rows would split one date over several TOTAL lines. Settled titles come
    // latest first, the others earliest first.
    fixo(p.liquidado ? "digitacao.excluido = 0 ORDER BY digitacao.vencimento DESC"
                     : "digitacao.excluido = 0 ORDER BY digitacao.vencimento ");
    return c;
}

const QList<ColunaApresentada>& ColunasRisco() {
    // Built from kPosicoes on the first call and kept for the life of the program, so the returned
    // reference can be held.
    static const QList<ColunaApresentada> c = celula::Colunas(kPosicoes);
    return c;
}

void RiscoTitulosLidos(const QString& strConn, const PedidoRiscoTitulos& p, const TituloLido& titulo,
                       const std::function<bool(const LinhaRiscoTitulos&)>& total) {
    const ConsultaTitulos c = MontaRiscoTitulos(p);
    db::LeitorBlocos q(strConn, c.sql, c.valores);
    std::vector<CampoLido> campos(static_cast<size_t>(q.colunas()));
    QDate grupo;
    Moeda soma;
    // Titles of 100 and 50 due on the 10th and of 30 due on the 11th give: title, title, TOTAL
    // 150, title, TOTAL 30. On the first row grupo is still an invalid date, but the sum is 0, so
    // no TOTAL precedes it.
    while (q.proxima()) {
        q.campos(campos.data());
        const QDate vencimento = comoData(campos[fVencimento].valor());
        // A group whose sum is not above 0 gets no TOTAL; its amount runs on into the next.
        if (vencimento != grupo && soma > Moeda{}) {
            if (!total(linhaTotal(grupo, soma))) return;
            soma = Moeda{};
        }
        grupo = vencimento;
        // Each value is rounded to cents before it is added, so the TOTAL is a sum of rounded
        // amounts: two titles of 10.006 give 20.02, where rounding the sum would give 20.01. A
        // value that is no number adds nothing, and its title is still listed.
        if (const std::optional<double> v = numeroDoServidor(campos[fValor].valor()))
            soma += Moeda::deDouble(Arredondar(*v, 2));
        // A false answer ends the reading at once, and the group in progress then gets no TOTAL.
        if (!titulo(campos.data(), q.colunas(), q.inteiro(fDigitacaoId), vencimento)) return;
    }
    // The loop closes a group only when the next date arrives, so the last one is closed here. The
    // answer is ignored because nothing is left to read.
    if (soma > Moeda{}) total(linhaTotal(grupo, soma));
}

void RiscoTitulos(const QString& strConn, const PedidoRiscoTitulos& p,
                  const std::function<bool(const LinhaRiscoTitulos&)>& porLinha) {
    // porLinha also serves as the TOTAL callback, so both kinds of line reach the caller in
    // reading order and false on either stops the reading.
    RiscoTitulosLidos(
        strConn, p,
        [&porLinha](const CampoLido* campos, int, qint64 chave, const QDate& vencimento) {
            LinhaRiscoTitulos l;
            l.chave = chave;
            l.vencimento = vencimento;
            l.celulas = celula::Celulas(ColunasRisco(), [campos](int i) { return campos[i].valor(); });
            return porLinha(l);
        },
        porLinha);
}

QList<LinhaRiscoTitulos> RiscoTitulos(const QString& strConn, const PedidoRiscoTitulos& p) {
    QList<LinhaRiscoTitulos> r;
    RiscoTitulos(strConn, p, [&r](const LinhaRiscoTitulos& l) {
        r.append(l);
        return true;
    });
    return r;
}

}  // namespace quelvar
