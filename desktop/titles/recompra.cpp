/*
 * Carries out the repurchase of an open title, in whole or in part. Recompra drives the window's
 * side: it checks the request, asks for confirmation, has GravaRecompra write, and then offers
 * late interest if the title is overdue. GravaRecompra posts the amount and settles the title in
 * one transaction; a partial repurchase also creates a new open title for what is left. Refusals
 * travel as RecusaRecompra codes, which AvisoDaRecusa turns into a message and the box to return
 * to.
 */
#include "recompra.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "lancamentos.h"
#include "lancamento_baixa.h"
#include "menu.h"
#include "numeros.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// GravaRecompra reads these columns by position, so a change of order here must be followed there.
const QString kTrava = QStringLiteral(
    "SELECT baixado, excluido, baixa, valor, cnpj_cpf, operacao_id, cli_id, vencimento FROM digitacao "
    "WHERE digitacao_id = ? FOR UPDATE");
const QString kAtualizaTotal = QStringLiteral(
    "UPDATE digitacao SET data_tr = ?, tipo_baixa = ?, baixa = ?, conta_id = ?, baixado = 1, recompra = 1 "
    "WHERE digitacao_id = ? AND baixado = 0");
// Takes its values in the same order as kAtualizaTotal, which lets one list of values serve both
// statements.
const QString kAtualizaParcial = QStringLiteral(
    "UPDATE digitacao SET fechado = 1, substituido_parcialmente = 1, data_tr = ?, tipo_baixa = ?, baixa = ?, "
    "conta_id = ?, baixado = 1, recompra = 1 WHERE digitacao_id = ? AND baixado = 0");
// The remainder starts open and not deleted, but already closed (fechado) and marked as a
// substitute.
const QString kRestante = QStringLiteral(
    "INSERT INTO digitacao (docto, sequecial, esp, banco, agencia, cmp, valor, vencimento, mora, desconto, "
    "custodia, substituto, conta_id, observacao, emissao, fechado, cnpj_cpf, data_digitacao,operacao_id, cli_id, "
    "baixado, excluido) VALUES(?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, 1, ?, ?, ?, ?, 0, 0)");

const QString kTituloRecompra = QStringLiteral("Recompra Titulo Vencido");

// A box that holds no number counts as 0.
double numeroOuZero(const QString& s) { return LerNumero(s).value_or(0); }

// The amount as the box holds it, to the cent.
std::optional<Moeda> quantiaDigitada(const QString& s) { return QuantiaDigitada(s, 2); }

// A money text as the boxes show it after leaving them.
QString comoMoeda(const QString& s) { return MoedaDoTexto(s).value_or(s); }

}  // namespace

AvisoRecompra AvisoDaRecusa(RecusaRecompra r) {
    const QString atencao = QStringLiteral("Atenção!");
    switch (r) {
    case RecusaRecompra::Nenhuma:
    // An amount below 1 yields an empty notice, and Recompra shows no box for an empty text: the
    // save just does not happen.
    case RecusaRecompra::ValorMenorQueUm: return {};
    case RecusaRecompra::SemValor:
        return {QStringLiteral("Entre com o valor da recompra"), QStringLiteral("Erro!"), Icone::Critico,
                FocoRecompra::Valor};
    case RecusaRecompra::DataInvalida:
        return {QStringLiteral("Data do lançamento inválida."), QStringLiteral("Erro!"), Icone::Critico,
                FocoRecompra::Nenhum};
    case RecusaRecompra::SemContaVinculo:
        return {QStringLiteral("Selecione uma conta de vínculo no Título"), atencao, Icone::Informacao,
                FocoRecompra::Nenhum};
    case RecusaRecompra::SemContaCredito:
        return {QStringLiteral("Selecione uma conta."), atencao, Icone::Informacao, FocoRecompra::ContaCredito};
    case RecusaRecompra::SemEspecie:
        return {QStringLiteral("Selecione a espécie do título."), atencao, Icone::Informacao, FocoRecompra::Nenhum};
    case RecusaRecompra::ValorSuperior:
        return {QStringLiteral("O valor da recompra é superior ao valor do título!"), atencao, Icone::Critico,
                FocoRecompra::Valor};
    case RecusaRecompra::Negada:
        return {QStringLiteral("Impossível realizar sua requisição!\r\nO título está com informações de baixa"),
                QStringLiteral("Operação Negada"), Icone::Critico, FocoRecompra::Nenhum};
    }
    return {};
}

// Gives the first failing check, so the order decides which message the user sees. It looks at the
// typed request alone; what depends on the stored title is left to GravaRecompra.
RecusaRecompra ConfereRecompra(const PedidoRecompra& p) {
    const std::optional<Moeda> valor = quantiaDigitada(p.valorRecompra);
    if (!valor) return RecusaRecompra::SemValor;
    // One whole unit is the least accepted: 0.99 is refused, 1.00 passes.
    if (*valor < Moeda{Moeda::kEscala}) return RecusaRecompra::ValorMenorQueUm;
    if (!lerDataDigitada(p.dataLancamento).isValid()) return RecusaRecompra::DataInvalida;
    // The linked account and the kind are written to the remainder title, so a total repurchase,
    // which creates none, does not ask for them.
    if (!p.total && !p.contaVinculo) return RecusaRecompra::SemContaVinculo;
    if (!p.contaCredito) return RecusaRecompra::SemContaCredito;
    if (!p.total && !p.esp) return RecusaRecompra::SemEspecie;
    return RecusaRecompra::Nenhuma;
}

RecompraGravada GravaRecompra(const PedidoRecompra& p, const QDate& hoje) {
    RecompraGravada r;
    // Checked here again, whatever the caller did, because the lines below dereference the amount,
    // the account and, for a partial one, the kind and linked account.
    r.recusa = ConfereRecompra(p);
    if (r.recusa != RecusaRecompra::Nenhuma) return r;
    const Moeda quantiaRecompra = *quantiaDigitada(p.valorRecompra);
    const QDate data = lerDataDigitada(p.dataLancamento);
    const qint64 conta = *p.contaCredito;

    db::Transacao t(strConn);
    QSqlQuery q = db::executar(strConn, kTrava, {id64(p.digitacao_id)});
    // A title that carries a settlement date is refused even when its baixado flag is 0.
    if (!q.next() || q.value(0).toInt() != 0 || q.value(1).toInt() != 0 || !q.value(2).isNull()) {
        r.recusa = RecusaRecompra::Negada;
        return r;
    }
    const Moeda guardado = Moeda::deDouble(q.value(3).toDouble());
    // A partial repurchase must leave something over: of 1000.00, 999.99 passes and leaves 0.01,
    // while 1000.00 is refused. A total one is not compared with the stored value.
    if (!p.total && quantiaRecompra >= guardado) {
        r.recusa = RecusaRecompra::ValorSuperior;
        return r;
    }
    const qint64 cnpj_cpf = q.value(4).toLongLong();
    const qint64 operacao_id = q.value(5).toLongLong();
    const qint64 cli_id = q.value(6).toLongLong();
    // The due date as the box shows it (moved to a business day on leaving it).
    QDate vencimento = lerDataDigitada(p.vencimento);
    // An empty or unreadable box falls back on the stored due date, which then serves the posting
    // and the remainder alike.
    if (!vencimento.isValid()) vencimento = q.value(7).toDate();

    r.entrada_id = LancaRecompra(p.digitacao_id, quantiaRecompra, vencimento, p.docto, conta, data);
    // The posting date fills both data_tr and baixa, and the credited account replaces the title's
    // conta_id.
    const QVariantList valores{db::dataOuNulo(data), static_cast<int>(TipoBaixa::Recompra), db::dataOuNulo(data),
                               id64(conta), id64(p.digitacao_id)};
    // The posting above is already made, so anything but exactly one updated row has to leave
    // before the commit.
    if (db::executarComando(strConn, p.total ? kAtualizaTotal : kAtualizaParcial, valores) != 1) {
        // Clears the entry id as well, so that the caller does not receive the number of a posting
        // that was not kept.
        r = {RecusaRecompra::Negada, 0, 0};
        return r;
    }
    if (!p.total) {
        // The note quotes the two amounts as the boxes hold them, whereas the remainder's value is
        // taken from the stored one: 1000 less 400 gives a new title of 600.
        const QString observacao = QStringLiteral("RESTANTE DA RECOMPRA PARCIAL (") + comoMoeda(p.valorTitulo) +
                                   QStringLiteral(") - (") + comoMoeda(p.valorRecompra) + QStringLiteral(").");
        // Drawee, operation and client come from the locked row, not from the request, so the
        // remainder stays with the same ones as the title it continues.
        db::executar(strConn, kRestante,
                     {textoNaoNulo(p.docto), *p.esp, textoNaoNulo(p.banco), textoNaoNulo(p.agencia),
                      textoNaoNulo(p.cmp), quantia(guardado - quantiaRecompra), db::dataOuNulo(vencimento),
                      numeroOuZero(p.mora), numeroOuZero(p.desconto), numeroOuZero(p.custodia), id64(*p.contaVinculo),
                      observacao, db::dataOuNulo(lerDataDigitada(p.emissao)), id64(cnpj_cpf), db::dataOuNulo(hoje),
                      id64(operacao_id), id64(cli_id)});
        // Must follow the insert directly: another insert on this connection would change the last
        // id.
        r.restante_id = db::ultimoId(strConn);
    }
    t.commit();
    return r;
}

// Late means at least one day past the date in the box: due on the 10th, there is no question on
// the 10th and there is one on the 11th. An unreadable date asks nothing, with no fallback to the
// stored one.
std::optional<QString> PerguntaMoraRecompra(const PedidoRecompra& p, const QDate& hoje) {
    const QDate vencimento = lerDataDigitada(p.vencimento);
    if (!vencimento.isValid() || vencimento.daysTo(hoje) <= 0) return std::nullopt;
    return QStringLiteral("O título ") + p.docto + QStringLiteral(" do sacado: ") + p.sacado +
           QStringLiteral(" está vencido, deseja incidir mora sobre o título?");
}

// The request is checked before the confirmation, so the user is not asked to confirm something
// that would be refused at once. GravaRecompra can still refuse afterwards, when the stored title
// does not allow it, and both refusals go through the same lambda.
FimRecompra Recompra(const PedidoRecompra& p, const QDate& hoje, const AbreMoraRecompra& abreMora) {
    auto recusa = [](RecusaRecompra r) {
        const AvisoRecompra a = AvisoDaRecusa(r);
        if (!a.texto.isEmpty()) MsgBox(a.texto, a.icone, a.titulo);
        return FimRecompra{false, a.foco};
    };
    if (const RecusaRecompra r = ConfereRecompra(p); r != RecusaRecompra::Nenhuma) return recusa(r);
    if (Pergunta(QStringLiteral("Deseja Realmente Efetivar a Recompra?"), Botoes::YesNo, Icone::Pergunta,
                 kTituloRecompra) != Resposta::Yes)
        return {};
    RecompraGravada g;
    try {
        g = GravaRecompra(p, hoje);
    } catch (const db::Erro& e) {
        // Rolled back whole: the window keeps what was typed for another try.
        MostraErroBanco(e);
        return {};
    }
    if (g.recusa != RecusaRecompra::Nenhuma) return recusa(g.recusa);
    // Asked once the repurchase is committed, since late interest is accepted only on a title
    // already settled. Answering No, or passing no abreMora, leaves the repurchase standing.
    if (const std::optional<QString> pergunta = PerguntaMoraRecompra(p, hoje)) {
        if (Pergunta(*pergunta, Botoes::YesNo, Icone::Pergunta, kTituloRecompra) == Resposta::Yes && abreMora)
            abreMora(p.digitacao_id, *p.contaCredito, lerDataDigitada(p.dataLancamento));
    }
    MsgBox(QStringLiteral("Recompra Realizada com Sucesso!"), Icone::Informacao, QStringLiteral("Atenção!"));
    return {true, FocoRecompra::Nenhum};
}

}  // namespace quelvar
