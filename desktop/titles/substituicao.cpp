/*
 * Replaces open titles by new ones: the old are settled as substituted, the new join the same
 * operation, and the postings are made in one transaction. ConfereEntrega and LeSubstituidos serve
 * the choice of the old titles; SalvaSubstituto checks a new title and saves its drawee before it
 * is listed. The new titles wait as rows of text, which CelulasSubstituto writes and
 * SubstitutoDasCelulas reads back. SubstituiTitulos then repeats the checks, since time passes
 * between the choice and the commit, and compares the stored values with those the user was shown.
 */
#include "substituicao.h"

#include "baixa_titulos.h"
#include "banco.h"
#include "checagem_campos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "lancamento_baixa.h"
#include "lancamentos.h"
#include "log_geral.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace quelvar {

namespace {

const QString kAtencaoExcl = QStringLiteral("Atenção!");
// The text of a marked row, the same that CelulasBaixa puts in the first cell. SubstituiTitulos
// compares the marks with it exactly.
const QString kSim = QStringLiteral("Sim");
const QString kSelecaoMudou = QStringLiteral("A seleção de títulos mudou; substitua novamente.");
const QString kOutraEstacao = QStringLiteral("Título já baixado em outra estação: substituição cancelada.");

QString zeroSeVazio(const QString& s) { return s.isEmpty() ? QStringLiteral("0") : s; }

// SimNao is used both ways: from the number to the list's text here, and from that text back to
// the number in dadoSimNao.
QString simNao(int dado) { return SimNao(QString::number(dado)); }
int dadoSimNao(const QString& texto) { return SimNao(texto).toInt(); }

// An amount as typed or shown; nothing when it does not read (or is beyond Moeda).
std::optional<Moeda> quantia(const QString& texto) { return QuantiaDigitada(texto); }

// What keeps a listed title from being stored, or an empty text.
QString recusaDoTitulo(const TituloDigitado& t) {
    // Kinds 1 to 4 are the ones ItensTipoDocBaixa offers. An amount that does not read passes the
    // test for zero below, so both callers also test the amount on their own.
    if (t.esp < 1 || t.esp > 4) return QStringLiteral("A espécie do título %1 não é válida.").arg(t.txdocto);
    // A replacement of nothing, or of less, would post the substituted value as a discount.
    if (const std::optional<Moeda> v = quantia(t.txvalor); v && !(Moeda{} < *v))
        return QStringLiteral("O valor do título %1 deve ser maior que zero.").arg(t.txdocto);
    return ConfereValoresTitulo(t);
}

// Handed to LancaResumoBaixa as its logging callback, so that its statements carry the
// substitution's prefix in the general log.
void registraSubstitui(const QString& sql, const QVariantList& valores) {
    GravaLogGeral(QStringLiteral("Substitui >>> ") + InstrucaoNoLog(sql, valores));
}

}  // namespace

QStringList CelulasSubstituicao(const TituloBaixa& t, const QString& conta, const QDate& servidor) {
    // The operation number goes after the settlement's twelve cells, as the thirteenth.
    return CelulasBaixa(t, conta, servidor) << QString::number(t.operacao_id);
}

FimEntrega ConfereEntrega(int linhas, bool temConta, int marcados) {
    // The questions go from the number of rows to the account to the marks, and the first failure
    // ends the check, so the user sees one message at a time. Nothing is read from the database
    // here.
    if (!ConfirmaQuantidadeTitulos(linhas, QStringLiteral("substituir"), QStringLiteral("impossível")))
        return FimEntrega::Desistiu;
    if (!temConta) {
        MsgBox(QStringLiteral("Selecione uma conta."), Icone::Informacao, kAtencaoExcl);
        return FimEntrega::SemConta;
    }
    if (marcados == 0) {
        MsgBox(QStringLiteral("Marque ao menos um título."), Icone::Informacao, kAtencaoExcl);
        return FimEntrega::NadaMarcado;
    }
    return FimEntrega::Entregue;
}

Substituidos LeSubstituidos(const QString& strConn, const QList<qint64>& ids, bool registra) {
    // With several titles the result keeps the highest operation number, the client of the last
    // title found and the sum of the values: titles of operations 40 and 52 give 52. Nothing is
    // locked, so these are figures to show; SubstituiTitulos reads the values again before it
    // writes.
    Substituidos r;
    for (qint64 id : ids) {
        if (registra)
            GravaLogGeral(QStringLiteral("select operacao_id, nome from digitacao join clientes on clientes.cli_id = "
                                         "digitacao.cli_id where digitacao_id = ") +
                          QString::number(id));
        // The value comes as a whole number of ten-thousandths, the unit Moeda is built from:
        // 1234.56 arrives as 12345600. No floating point is involved, which lets the sum be
        // compared exactly later.
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("select operacao_id, nome, CAST(valor * 10000 AS SIGNED) from digitacao "
                                                  "join clientes on clientes.cli_id = digitacao.cli_id where "
                                                  "digitacao_id = ?"),
                                   {id64(id)});
        // An id without a title, or whose client is missing, is skipped and adds nothing to the
        // sum.
        if (!q.next()) continue;
        r.operacao_id = std::max(r.operacao_id, q.value(0).toLongLong());
        r.cliente = q.value(1).toString();
        r.valor += Moeda{q.value(2).toLongLong()};
    }
    return r;
}

QStringList CelulasSubstituto(const TituloSubstituto& s) {
    const TituloDigitado& t = s.titulo;
    // The order is a contract with SubstitutoDasCelulas, which reads the cells back by number from
    // 1 to 32. A cell added or moved here has to move there as well.
    return {t.txordem,
            t.txdocto,
            QString::number(t.esp),
            t.txvalor,
            t.txvencimento,
            t.txbanco,
            t.txagencia,
            t.txcmp,
            zeroSeVazio(t.txmora),
            zeroSeVazio(t.txdesc_2),
            zeroSeVazio(t.txcustodia),
            QStringLiteral("0"),  // "Multa %": nothing fills it
            t.txsacado,
            t.txcnpj_cpf,
            t.txTelefone,
            t.txnome_pessoa,
            t.txemissao,
            t.txcep,
            t.txendereco_cob,
            t.txbairro,
            t.txpraca_pagto,
            t.txuf,
            t.txCNAB_obs,
            simNao(t.nota_fiscal_original),
            simNao(t.nota_fiscal_xerox),
            simNao(t.canhoto_original),
            simNao(t.porte_documento),
            simNao(t.notificacao),
            simNao(t.restritivo),
            t.txobservacao,
            t.lbCMC7,
            QString::number(s.conta_id)};
}

TituloSubstituto SubstitutoDasCelulas(const QStringList& c) {
    TituloSubstituto s;
    TituloDigitado& t = s.titulo;
    // Numbers columns from 1, as the list does. QStringList::value gives an empty text past the
    // end, so a short row yields empty fields and zeros instead of an out-of-range read.
    const auto celula = [&c](int coluna) { return c.value(coluna - 1); };
    t.txordem = celula(1);
    t.txdocto = celula(2);
    t.esp = celula(3).toInt();
    t.txvalor = celula(4);
    t.txvencimento = celula(5);
    t.txbanco = celula(6);
    t.txagencia = celula(7);
    t.txcmp = celula(8);
    t.txmora = celula(9);
    t.txdesc_2 = celula(10);
    t.txcustodia = celula(11);
    // Column 12 is skipped: it holds the constant "0" and has no field to return to. The round
    // trip is otherwise exact except for empty mora, discount and custody, which come back as "0".
    t.txsacado = celula(13);
    t.txcnpj_cpf = celula(14);
    t.txTelefone = celula(15);
    t.txnome_pessoa = celula(16);
    t.txemissao = celula(17);
    t.txcep = celula(18);
    t.txendereco_cob = celula(19);
    t.txbairro = celula(20);
    t.txpraca_pagto = celula(21);
    t.txuf = celula(22);
    t.txCNAB_obs = celula(23);
    t.nota_fiscal_original = dadoSimNao(celula(24));
    t.nota_fiscal_xerox = dadoSimNao(celula(25));
    t.canhoto_original = dadoSimNao(celula(26));
    t.porte_documento = dadoSimNao(celula(27));
    t.notificacao = dadoSimNao(celula(28));
    t.restritivo = dadoSimNao(celula(29));
    t.txobservacao = celula(30);
    t.lbCMC7 = celula(31);
    s.conta_id = celula(32).toLongLong();
    return s;
}

SubstitutoSalvo SalvaSubstituto(const QString& strConn, const TituloSubstituto& s, Moeda total, Moeda substituido) {
    const TituloDigitado& t = s.titulo;
    SubstitutoSalvo r;
    // On a refusal the caller gets its own total back unchanged; the new amount is counted only
    // once the title can be listed.
    r.total = total;
    if (t.txvalor.isEmpty()) {
        MsgBox(QStringLiteral("Valor não pode ficar em branco"), Icone::Critico, QString());
        return r;
    }
    const std::optional<Moeda> valor = quantia(t.txvalor);
    bool lidos = valor.has_value();
    // Discount and custody may be blank, but what is typed must read as an amount. Mora is tested
    // as a plain number instead, because it is a rate and not money.
    for (const QString* q : {&t.txdesc_2, &t.txcustodia})
        if (!q->trimmed().isEmpty() && !quantia(*q)) lidos = false;
    if (!t.txmora.trimmed().isEmpty() && !LerNumero(t.txmora)) lidos = false;
    if (!lidos) {
        MsgBox(QStringLiteral("Valor inválido."), Icone::Critico, QString());
        r.fim = FimSalvaSubstituto::ValorInvalido;
        return r;
    }
    // The dates and ranges the columns hold, so that a listed title can be stored.
    if (const QString recusa = recusaDoTitulo(t); !recusa.isEmpty()) {
        MsgBox(recusa, Icone::Critico, QString());
        r.fim = FimSalvaSubstituto::ValorInvalido;
        return r;
    }
    if (!DocumentoSacadoValido(t.txcnpj_cpf)) {
        AvisaDocumentoInvalido();
        r.fim = FimSalvaSubstituto::DocumentoInvalido;
        return r;
    }
    // Boxes loaded for another document would be written over this one's drawee.
    if (SacadoDeOutroDocumento(t)) {
        MsgBox(kSacadoDeOutroDocumento, Icone::Critico, QString());
        r.fim = FimSalvaSubstituto::DocumentoInvalido;
        return r;
    }
    // With 800 already listed, a title of 300 makes 1100 and raises the question when 1000 is
    // being substituted. At exactly 1000 nothing is asked. The opposite case, too little, is asked
    // in SubstituiTitulos, when the list is complete.
    const Moeda novo = total + *valor;
    if (substituido < novo &&
        Pergunta(QStringLiteral("A soma dos valores dos títulos substituídos ultrapassou o valor do título a ser "
                                "substituído!\nDeseja prosseguir?"),
                 Botoes::YesNo, Icone::Exclamacao, QStringLiteral("Atenção!!!")) != Resposta::Yes) {
        r.fim = FimSalvaSubstituto::Desistiu;
        return r;
    }
    // Comes after the question, so that answering No leaves the drawee as it was. Only the drawee
    // is written at this point; the title exists as a list row until SubstituiTitulos inserts it.
    const SacadoGravado sacado = GravaSacado(strConn, t);
    if (sacado == SacadoGravado::SemNome) {
        MsgBox(kSacadoEmBranco, Icone::Critico, QString());
        r.fim = FimSalvaSubstituto::SemSacado;
        return r;
    }
    r.sacadoNovo = sacado == SacadoGravado::Inserido;
    r.total = novo;
    r.fim = FimSalvaSubstituto::Listado;
    return r;
}

ResultadoSubstituicao SubstituiTitulos(const PedidoSubstituicao& p) {
    ResultadoSubstituicao r;
    try {
        // Without new titles the default result goes back and no message is shown.
        if (p.substitutos.isEmpty()) return r;
        Moeda t;
        // An amount that does not read counts as zero here so that the sum can be formed. It is
        // refused by the check of the listed titles further down, before the transaction begins.
        for (const TituloSubstituto& s : p.substitutos) t += quantia(s.titulo.txvalor).value_or(Moeda{});
        // Asked when the new titles are worth less than the old: 900 for 1000 asks, 1000 for 1000
        // does not. All the questions to the user come before the transaction, so no row stays
        // locked while an answer is awaited.
        if (p.substituidoMostrado > t &&
            Pergunta(QStringLiteral("O valor substituído é menor que o valor do título anterior. Deseja continuar?"),
                     Botoes::YesNo, Icone::Critico, kAtencaoExcl) != Resposta::Yes) {
            r.fim = FimSubstituicao::Desistiu;
            return r;
        }
        if (!p.janelaAberta) {
            MsgBox(kSelecaoMudou, Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimSubstituicao::SemJanela;
            return r;
        }
        if (!p.contaBaixa) {
            MsgBox(QStringLiteral("Selecione uma conta."), Icone::Informacao, kAtencaoExcl);
            r.fim = FimSubstituicao::SemConta;
            return r;
        }
        // Read once, so the date check, the entry date of the new titles and the summary agree
        // even if midnight passes in between.
        const QDate hoje = relogio().hoje();
        const QDate data = lerDataDigitada(p.dataBaixa.trimmed());
        if (!data.isValid()) {
            MsgBox(QStringLiteral("Data de baixa inválida."), Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimSubstituicao::DataInvalida;
            return r;
        }
        // Only a later day is refused; today gives 0 and passes. The result carries today's date
        // back for the window, and the user has to start the substitution again.
        if (hoje.daysTo(data) > 0) {
            MsgBox(QStringLiteral("Data de baixa superior a data de hoje\nEstou alterando para o dia de hoje, data: ") +
                       textoData(hoje) + QStringLiteral("\nConfira e tente baixar novamente"),
                   Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimSubstituicao::DataCorrigida;
            r.hoje = hoje;
            return r;
        }
        if (p.linhas.isEmpty()) {
            MsgBox(QStringLiteral("Nada a substituir."), Icone::Informacao, kAtencaoExcl);
            r.fim = FimSubstituicao::NadaMarcado;
            return r;
        }
        QList<qint64> marcados;
        for (const LinhaSubstituicao& l : p.linhas)
            if (l.marca == kSim) marcados.append(l.digitacao_id);
        QList<qint64> entregues = p.entregues;
        // Both lists are sorted so that the order of marking does not matter: 7, 3 matches 3, 7.
        // One id more, less or different means the totals on screen belong to another choice.
        std::sort(marcados.begin(), marcados.end());
        std::sort(entregues.begin(), entregues.end());
        if (marcados.isEmpty() || marcados != entregues) {
            MsgBox(kSelecaoMudou, Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimSubstituicao::SelecaoMudou;
            return r;
        }
        // The titles are checked again because they come from the request and not from
        // SalvaSubstituto directly. One refusal stops the whole substitution before anything is
        // locked.
        for (const TituloSubstituto& s : p.substitutos) {
            QString recusa = recusaDoTitulo(s.titulo);
            if (recusa.isEmpty() && !quantia(s.titulo.txvalor)) recusa = QStringLiteral("Valor inválido.");
            if (!recusa.isEmpty()) {
                MsgBox(recusa, Icone::Exclamacao, QStringLiteral("Atenção"));
                r.fim = FimSubstituicao::ValorInvalido;
                return r;
            }
        }
        // The account was tested above, so there is a value to take.
        const qint64 conta = *p.contaBaixa;

        QList<qint64> novos;
        Moeda s;
        // A refusal found under the locks is shown once they are released.
        QString recusa;
        // Starts with the outcome that most refusals under the locks report; only a changed sum
        // replaces it.
        FimSubstituicao fimRecusa = FimSubstituicao::OutraEstacao;
        // The lambda bounds the life of the transaction. A return before commit leaves through
        // tr's destructor, so no lock is held while the message box below waits for the user.
        [&] {
            db::Transacao tr(strConn);
            // The operation first, as every writer of its titles' state takes it: the
            // replacements join it closed, so it has to be closed still.
            QSqlQuery op = db::executar(
                strConn, QStringLiteral("SELECT situacao FROM operacao WHERE operacao_id = ? FOR UPDATE"),
                {id64(p.operacao_id)});
            if (!op.next() || op.value(0).toInt() == 0) {
                recusa = QStringLiteral("A operação %1 não está fechada: substituição cancelada.").arg(p.operacao_id);
                return;
            }
            // Frees the result that was read; the row lock itself lasts until the transaction
            // ends, so the operation cannot be reopened meanwhile.
            op.finish();
            // One placeholder for each id. The list is not empty at this point, which matters
            // because IN with empty parentheses is not valid SQL.
            QStringList marcas;
            QVariantList valores;
            for (qint64 id : marcados) {
                marcas << QStringLiteral("?");
                valores << id64(id);
            }
            // The rows are locked in id order, so two stations with overlapping choices wait for
            // each other instead of each holding a row the other needs.
            QSqlQuery q = db::executar(strConn,
                                       QStringLiteral("SELECT baixado, excluido, CAST(valor * 10000 AS SIGNED), "
                                                      "digitacao_id FROM digitacao WHERE digitacao_id IN (%1) ORDER "
                                                      "BY digitacao_id FOR UPDATE")
                                           .arg(marcas.join(u',')),
                                       valores);
            int achados = 0;
            bool abertos = true;
            // Each title's share of the summary, so that its line names it.
            QList<ParteResumo> partes;
            while (q.next()) {
                ++achados;
                if (q.value(0).toInt() != 0 || q.value(1).toInt() != 0) abertos = false;
                const Moeda v{q.value(2).toLongLong()};
                s += v;
                partes.append({q.value(3).toLongLong(), v});
            }
            // Fewer rows than ids means that a title is gone. IN also returns a repeated id once,
            // so a duplicate in the selection is refused by the same test.
            if (!abertos || achados != marcados.size()) {
                recusa = kOutraEstacao;
                return;
            }
            // The question and the labels were about these values.
            if (s != p.substituidoMostrado) {
                recusa = kSelecaoMudou;
                fimRecusa = FimSubstituicao::SelecaoMudou;
                return;
            }
            for (const TituloSubstituto& st : p.substitutos) {
                // Works on a copy, so the request keeps the titles as they were listed.
                TituloDigitado titulo = st.titulo;
                // The new title enters with today's date and not the settlement date typed, and
                // with the account chosen for it, which may differ from the one the old titles are
                // settled on. Its id reaches the result only after the commit.
                novos.append(InsereTitulo(strConn, titulo, p.operacao_id, p.cli_id, hoje, {st.conta_id, true}));
            }
            // Called once with both totals and not per title, since several old titles may be
            // replaced by a different number of new ones.
            LancaSubstituicao(s, t, p.contaLancamentos);
            // The old titles take the typed date and the settlement account. The condition on
            // baixado and the count of 1 confirm that this update is what settled the title;
            // otherwise the return drops the new titles and the postings made above as well.
            for (qint64 id : marcados) {
                const int n = db::executarComando(
                    strConn,
                    QStringLiteral("UPDATE digitacao SET substituido = 1, data_tr = ?, tipo_baixa = 4, baixa = ?, "
                                   "conta_id = ?, baixado = 1 WHERE digitacao_id = ? AND baixado = 0"),
                    {data, data, id64(conta), id64(id)});
                if (n != 1) {
                    recusa = kOutraEstacao;
                    return;
                }
            }
            const LinhaSubstituicao& primeira = p.linhas.first();
            // A list of a single row is named by its title and the first 20 characters of its
            // drawee. A longer list uses the window's total line, which covers the marked rows
            // together.
            const QString observacao =
                p.linhas.size() == 1
                    ? QStringLiteral("BAIXA ") + primeira.titulo + u' ' + db::cortarTexto(primeira.sacado, 20)
                    : p.textoTotal;
            // Each old title goes with its own value, as read under the lock. Both dates are
            // passed: today's and the settlement date.
            LancaResumoBaixa(partes, hoje, conta, observacao, data, registraSubstitui, TipoLinha::Substituicao);
            // The last step, so the new titles, the postings, the settled titles and the summary
            // take effect together or not at all.
            tr.commit();
        }();
        // tr is gone by now, so the locks are released before the message opens.
        if (!recusa.isEmpty()) {
            MsgBox(recusa, Icone::Exclamacao, kAtencaoExcl);
            r.fim = fimRecusa;
            return r;
        }
        MsgBox(QStringLiteral("Título substituído com sucesso!"), Icone::Nenhum, QStringLiteral("Parabéns!"));
        r.fim = FimSubstituicao::Substituida;
        // The ids and totals are filled in only after the commit, so a refusal returns none of
        // them.
        r.novos = novos;
        r.substituido = s;
        r.substitutos = t;
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        // An exception inside the lambda passes through tr without a commit. The result is then
        // cleared before the outcome is set, so the caller gets no ids or totals with an error.
        // Exceptions other than db::Erro go on to the caller.
        r = {};
        r.fim = FimSubstituicao::Erro;
    }
    return r;
}

}  // namespace quelvar
