/*
 * Supplies title entry with database reads, display texts and yes/no questions; its own statements
 * only select. LeOperacao follows the operation's key to its worksheet and client, setting the
 * shared IDR_ variables on the way. CargaDigitacao combines LeTotais and LeTitulosDigitados and
 * remembers the highest key listed, so repeated loads fetch only later rows. ConfereOrdem looks an
 * order number up among the typed titles and then among the priced rows, and separate functions
 * put the outcome to the user.
 */
#include "digitacao.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace quelvar {
namespace {

QString textoDe(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

OperacaoDigitacao LeOperacao(const QString& conn, qint64 operacao_id) {
    OperacaoDigitacao o;
    o.operacao_id = operacao_id;
    // Set before the first query, so it already holds the new key if a statement below throws.
    // Each later lookup uses a key found before it; with no operation row, planilha_id stays 0 and
    // the worksheet is searched with 0.
    IDR_OPERACAO = operacao_id;
    {
        QSqlQuery q = db::executar(conn, QStringLiteral("SELECT SQL_NO_CACHE planilha_id From operacao WHERE operacao_id = ?"),
                                   {operacao_id});
        if (q.next()) o.planilha_id = q.value(0).toLongLong();
    }
    IDR_PLANILHA = o.planilha_id;
    {
        QSqlQuery q = db::executar(
            conn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, prazo, total_faturado From planilhas WHERE planilha_id = ?"),
            {o.planilha_id});
        if (q.next()) {
            // A worksheet without a prazo shows an empty text; the default "0" remains only when
            // the worksheet row itself is missing.
            o.lbpmc = q.value(1).isNull() ? QString() : TextoNumero(q.value(1).toDouble());
            o.lbtotal_faturado = MostraValor(q.value(2).toDouble());
            o.cli_id = q.value(0).toLongLong();
        }
    }
    IDR_CLIENTE_OPERACAO = o.cli_id;
    o.lbqtdtit = db::escalar(conn,
                             QStringLiteral("SELECT SQL_NO_CACHE Count(*) As qtdtit From planilha_detalhada WHERE "
                                            "planilha_id = ?"),
                             {o.planilha_id})
                     .toString();
    o.lb_cliente = textoDe(db::escalar(conn, QStringLiteral("SELECT SQL_NO_CACHE nome From clientes WHERE cli_id = ?"),
                                       {o.cli_id}));
    return o;
}

// A text that already has a comma is only trimmed: "1.234,5" stays as it is, while "2.5" becomes
// "2,5".
QString MoraDaConfiguracao(const QString& textoConfig) {
    QString t = textoConfig.trimmed();
    // Read as Brazilian text, "2.5" would be 25.
    if (!t.contains(u',')) t.replace(u'.', u',');
    return t;
}

QString MoraPadrao(const QString& conn) {
    const QVariant v =
        db::escalar(conn, QStringLiteral("SELECT SQL_NO_CACHE mora FROM configs_taxas WHERE configs_taxas_id = ?"), {1});
    // Empty, not "0", when row 1 is missing or its rate is NULL, so that no rate differs from a
    // rate of zero.
    return v.isNull() || !v.isValid() ? QString() : TextoNumero(v.toDouble());
}

TotaisDigitados LeTotais(const QString& conn, qint64 operacao_id) {
    TotaisDigitados t;
    QSqlQuery q = db::executar(conn,
                               QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_NO_CACHE Count(*) As qtdvalida, "
                                              "Sum(valor) As valor, Sum(custodia) As custodia  From digitacao WHERE "
                                              "operacao_id = ?"),
                               {operacao_id});
    // Without titles the aggregate still returns one row, with a count of 0 and a NULL sum; the
    // defaults then stand.
    if (q.next() && !q.value(1).isNull()) {
        t.lbqtd = q.value(0).toString();
        // Four-decimal amounts, so that the difference has no binary residue.
        const Moeda valor = Moeda::deDouble(q.value(1).toDouble());
        const Moeda custodia = Moeda::deDouble(q.value(2).toDouble());
        t.lbvalor = MostraValor((valor - custodia).paraDouble());
    }
    return t;
}

QString SiglaEspecie(int esp) {
    // The cast to qint16 would wrap: 65537 would become 1 and show the letters of another kind.
    if (esp < -32768 || esp > 32767) return {};
    return NomeEspecie(static_cast<qint16>(esp)).left(2);
}

QList<TituloListado> LeTitulosDigitados(const QString& conn, qint64 operacao_id, qint64 acimaDe) {
    QList<TituloListado> r;
    QSqlQuery q = db::executar(
        conn,
        QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_NO_CACHE digitacao.digitacao_id, digitacao.sequecial, "
                       "digitacao.docto, digitacao.esp, digitacao.valor, digitacao.vencimento, sacados.sacado From "
                       "digitacao JOIN sacados ON digitacao.cnpj_cpf = sacados.cnpj_cpf WHERE operacao_id = ? AND "
                       "digitacao.digitacao_id > ? ORDER BY digitacao.digitacao_id DESC"),
        {operacao_id, acimaDe});
    while (q.next()) {
        TituloListado t;
        t.digitacao_id = q.value(0).toLongLong();
        t.numero = textoDe(q.value(1));
        t.docto = textoDe(q.value(2));
        t.esp = SiglaEspecie(q.value(3).toInt());
        t.valor = MostraValor(q.value(4).toDouble());
        t.venc = textoData(q.value(5).toDate());
        t.sacado = textoDe(q.value(6));
        r.append(t);
    }
    return r;
}

CargaDigitacao::Resultado CargaDigitacao::carrega(const QString& conn) {
    Resultado r;
    r.totais = LeTotais(conn, operacao_);
    // Taken before ultimo_ moves, or the first load would not be reported as complete. It stays
    // true on later loads as long as no title has been listed.
    r.completa = ultimo_ == 0;
    r.novos = LeTitulosDigitados(conn, operacao_, ultimo_);
    // The rows come in descending key order, so the first has the highest: after keys 12, 11 and 9
    // the next load asks for keys above 12. A change to a title already listed, or its removal,
    // reaches the list only after reinicia().
    if (!r.novos.isEmpty()) ultimo_ = std::max(ultimo_, r.novos.first().digitacao_id);
    return r;
}

bool OperacaoRecebeTitulos(const QString& strConn, qint64 operacao_id) {
    const QVariant situacao = db::escalar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE situacao FROM operacao WHERE operacao_id = ?"),
        {id64(operacao_id)});
    // An invalid QVariant converts to 0, the value of an open operation, so validity is tested
    // first.
    return situacao.isValid() && situacao.toInt() == 0;
}

Conclusao PerguntaConclusao(const QString& lbqtdtit, const QString& lbqtd, const QString& lbtotal_faturado,
                            const QString& lbvalor) {
    const auto planilhados = LerNumero(lbqtdtit);
    const auto digitados = LerNumero(lbqtd);
    // A count that cannot be read is treated like differing counts, and nothing is asked.
    if (!planilhados || !digitados || *planilhados != *digitados) return Conclusao::SemPergunta;
    // Both amounts were shown to the cent, so agreeing to the cent is equal.
    const auto total = Moeda::deTexto(lbtotal_faturado, 2);
    const auto valor = Moeda::deTexto(lbvalor, 2);
    // An amount that cannot be read counts as different: the question is still asked, with the
    // second text.
    const bool iguais = total && valor && *total == *valor;
    const QString texto = iguais ? QStringLiteral("Os Valores e a quantidade dos títulos coincide, finalizar?")
                                 : QStringLiteral("A quantidade dos títulos coincide, porém os valores não. Finalizar?");
    return Pergunta(texto, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Concluir Digitação")) == Resposta::Yes
               ? Conclusao::Sim
               : Conclusao::Nao;
}

ConfereOrdemResultado ConfereOrdem(const QString& conn, const QString& txordem, qint64 operacao_id,
                                   qint64 planilha_id) {
    using Tipo = ConfereOrdemResultado::Tipo;
    ConfereOrdemResultado r;
    if (txordem.isEmpty()) {
        r.tipo = Tipo::Vazia;
        return r;
    }
    const auto lido = LerNumero(txordem);
    // The limit is 2^31, tested on the double because converting an out-of-range value to an
    // integer is undefined. 2147483647 still passes.
    if (!lido || std::abs(*lido) >= 2147483648.0) return r;
    // 7.9 gives 7; 0.5 gives 0 and ends at the next test.
    const qint64 ordem = static_cast<qint64>(*lido);  // integer part
    if (ordem == 0) return r;  // a title typed without a priced row

    try {
        QSqlQuery q = db::executar(conn,
                                   QStringLiteral("SELECT SQL_NO_CACHE sequecial FROM digitacao WHERE sequecial  = ? "
                                                  "AND operacao_id = ?"),
                                   {ordem, operacao_id});
        // Typed titles are searched first, so an order number found there does not offer its
        // priced row.
        if (q.next()) {
            r.tipo = Tipo::JaDigitada;
            return r;
        }
    } catch (const db::Erro&) {
        // A failing step is skipped.
    }
    try {
        QSqlQuery q = db::executar(conn,
                                   QStringLiteral("SELECT SQL_NO_CACHE vencimento, valor, cpf_cnpj FROM "
                                                  "planilha_detalhada WHERE planilha_id = ? AND sequecial = ?"),
                                   {planilha_id, ordem});
        if (!q.next()) return r;
        r.tipo = Tipo::Planilhado;
        r.titulo.vencimento = textoData(q.value(0).toDate());
        r.titulo.valor = MostraValor(q.value(1).toDouble());
        const QString doc = textoDe(q.value(2));
        // One or two characters, such as "0", count as no document and leave cpfcnpj empty.
        if (doc.size() > 2) r.titulo.cpfcnpj = CPFCNPJDoCodigo(doc);
    } catch (const db::Erro&) {
        // tipo was set before the columns were read, so it is taken back here; a caller that tests
        // it then ignores a half-filled titulo.
        r.tipo = Tipo::Nada;
    }
    return r;
}

bool PerguntaVerPlanilhados() {
    return Pergunta(QStringLiteral("Deseja visualizar os títulos planilhados?"), Botoes::YesNo, Icone::Pergunta,
                    QStringLiteral("Visualizar"), 2) == Resposta::Yes;
}

void AvisaOrdemJaDigitada() {
    MsgBox(QStringLiteral("Este número de ordem já foi digitado"), Icone::Exclamacao, QStringLiteral("Atenção"));
}

bool ConfirmaValorPlanilhado(const QString& valor) {
    return Pergunta(QStringLiteral("O Valor do Título é de: ") + valor + QStringLiteral("?"), Botoes::YesNo,
                    Icone::Pergunta, QStringLiteral("Confirmação")) == Resposta::Yes;
}

bool ConfirmaVencimentoPlanilhado(const QString& vencimento) {
    return Pergunta(QStringLiteral("O VENCIMENTO do Título é: ") + vencimento + QStringLiteral("?"), Botoes::YesNo,
                    Icone::Pergunta, QStringLiteral("Confirmação")) == Resposta::Yes;
}

}  // namespace quelvar
