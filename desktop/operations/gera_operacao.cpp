/*
 * Prices the worksheet, puts the remaining questions to the operator and stores the result as one
 * planilhas row, its planilha_detalhada rows and one operacao row. GeraOperacao drives it: checks
 * and questions come first, ValoresDaPlanilha then freezes the model's texts into bound values,
 * and GravaOperacao writes those values in a single transaction. The three tables stay untouched
 * until the operator has said Yes, so a refusal needs no undoing. A chosen number found taken
 * surfaces as NumeroOcupado, which leads back to the number picker with the same frozen values.
 * Client, current operation and connection string are globals.
 */
#include "gera_operacao.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "log_geral.h"
#include "menu.h"
#include "numeros.h"
#include "numeros_livres.h"
#include "opcoes_planilha.h"
#include "planilha_modelo.h"
#include "precificacao.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <cmath>

namespace quelvar {

namespace {

// Placeholders are bound by position: ValoresDaPlanilha builds its planilha list in this column
// order, and data_2 takes no value because the server fills it in. Adding or moving a column means
// changing that list at the same place.
const QString kInsertPlanilha = QStringLiteral(
    "INSERT INTO planilhas (cli_id, pessoa, data_2, tot_rec, fator, F_float, dias_comp, temp_adic, prazo, custodia, "
    "pis, cofins, csll, irpf, issqn, cpmf, adval, adval_prorata, adval_px, des, retido, bruto, subtot_serv, "
    "subtot_iof, subtot_reemb, liquido, fm, pmc, observa, total_faturado, af, despesas, desp_doc, desp_check, "
    "desp_transp, desp_outras, float_prorata, subtot_impostos, feriados) Values (?, ?, CURDATE(), ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The first placeholder is the new planilha_id, which GravaOperacao puts in front of each row; the
// other six come from ValoresDaPlanilha.
const QString kInsertLinha = QStringLiteral(
    "INSERT INTO planilha_detalhada (planilha_id, sequecial, vencimento, valor, prazo, liquido, cpf_cnpj) "
    "VALUES(?, ?, ?, ?, ?, ?, ?)");

const QString kInsertOperacao = QStringLiteral(
    "INSERT INTO operacao (cli_id, data_2, horario, user_id, prazo, fator, fator_real, liquido, bruto, planilha_id, "
    "situacao, invalida) Values (?, ?, CURTIME(), ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Here operacao_id is the sixth bound value, right after fator. GravaOperacao splits its list
// after the fifth value to serve both statements.
const QString kInsertOperacaoComNumero = QStringLiteral(
    "INSERT INTO operacao (cli_id, data_2, horario, user_id, prazo, fator, operacao_id, fator_real, liquido, bruto, "
    "planilha_id, situacao, invalida) Values (?, ?, CURTIME(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// NumeroSQL's value: four decimals, 0 for a text that is not a number.
double numeroSQL(const QString& texto) { return LerNumero(Formata4Casas(texto)).value_or(0); }

// Integer part of a field that must hold a number; an empty field counts as 0.
qint64 parteInteira(const QString& texto) {
    if (texto.trimmed().isEmpty()) return 0;
    const double v = ConverteNumero(texto);
    // Up to 9e15 a double still holds whole numbers exactly (the limit is 2^53, about 9.007e15),
    // and the cast to qint64 cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 9e15) throw ErroTipoIncompativel(texto);
    // floor goes towards minus infinity, not towards zero: 12.7 gives 12, but -1.5 gives -2.
    return static_cast<qint64>(std::floor(v));
}

// A grid cell's integer part; a cell that is empty or no number stores 0.
qint64 parteInteiraCelula(const QString& texto) {
    const auto v = LerNumero(texto);
    // Same range as parteInteira, but a bad cell becomes 0 instead of an exception, so one
    // unreadable cell does not stop the generation.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 9e15) return 0;
    return static_cast<qint64>(std::floor(*v));
}

int caixa(const PlanilhaModelo& m, const QString& nome) { return m.marcado(nome) ? 1 : 0; }

// The stored CPF/CNPJ form: "1" and the 11 or 14 digits; 0 for anything else.
qint64 documentoArmazenado(const QString& texto) {
    if (texto.size() != 11 && texto.size() != 14) return 0;
    // A punctuated CPF such as 000.000.000-00 is also 14 characters long, so the length test alone
    // would let it through.
    for (const QChar c : texto)
        if (c < u'0' || c > u'9') return 0;
    // The leading 1 keeps the zeros that an integer would lose: "01234567890" becomes
    // 101234567890.
    return (QStringLiteral("1") + texto).toLongLong();
}

QVariant dataOuNulo(const QString& texto) { return db::dataOuNulo(lerDataDigitada(texto)); }

// 1062 is MySQL's duplicate-key code; the message text is searched too, for an error that arrives
// without that code in nativo().
bool ehChaveDuplicada(const db::Erro& e) {
    return e.nativo() == QLatin1String("1062") || e.texto().contains(QLatin1String("Duplicate entry"), Qt::CaseInsensitive);
}

// The free number chosen in frmLivres: shown once more when it comes back empty.
std::optional<qint64> pedeNumero(const GanchosGeracao& g) {
    // With no picker installed the answer is nullopt, which makes GravaOperacao use the insert
    // without operacao_id.
    if (!g.escolheNumeroLivre) return std::nullopt;
    QString texto = g.escolheNumeroLivre();
    if (texto.isEmpty()) texto = g.escolheNumeroLivre();
    return LeNumeroLivre(texto);
}

void gravaLogSemFalha(const QString& texto) {
    // After the commit the operation exists: a lost log line must not undo it.
    try {
        // Only db::Erro is swallowed; an exception of another type would still leave this
        // function.
        GravaLogGeral(texto);
    } catch (const db::Erro&) {
    }
}

}  // namespace

NumeroOcupado::NumeroOcupado(qint64 numero)
    : std::runtime_error("operation number taken"), numero_(numero) {}

// Runs no statement, so a conversion error comes out before any transaction is open. Fields read
// through n() turn an unreadable text into 0; those that go through ConverteNumero or parteInteira
// are the ones that can be refused.
ValoresGeracao ValoresDaPlanilha(const PlanilhaModelo& m, qint64 cliId) {
    using namespace campo;
    auto n = [&m](const QString& c) { return QVariant(numeroSQL(m.texto(c))); };
    ValoresGeracao v;
    const double fator = ConverteNumero(m.texto(txFator));
    // Cut to six characters before conversion, so "3,45678" is stored from "3,4567". The same
    // value serves planilhas.fm and operacao.fator_real.
    const QVariant fm(numeroSQL(m.texto(txfm).left(6)));
    v.planilha = {
        id64(cliId),
        QStringLiteral("J"),
        m.texto(tx_rec).trimmed().isEmpty() ? 0.0 : ConverteNumero(m.texto(tx_rec)),
        fator,
        n(txF_float),
        caixa(m, ck_fds),
        caixa(m, cktemp_adic),
        n(txPrazo),
        n(txcustodia),
        n(txPis),
        n(txCofins),
        n(txCsll),
        n(txIrpf),
        n(txIss),
        n(txCpmf),
        n(txAdv),
        caixa(m, ckadval_prorata),
        n(txadval_px),
        n(txDes),
        n(tx_retido),
        n(txBruto),
        n(txSubtot_serv),
        n(txsubtot_iof),
        n(txSubtot_reemb),
        n(tx_liquido),
        fm,
        n(txpmc),
        db::cortarTexto(m.texto(txobserva), 255),  // kept as typed, to the column's length
        n(txtotal_faturado),
        id64(parteInteira(m.texto(txaf))),
        n(txDespesas),
        n(txdesp_doc),
        n(txdesp_check),
        n(txdesp_transp),
        n(txdesp_outras),
        caixa(m, ckfloat_prorata),
        n(txsubtot_impostos),
        id64(parteInteira(m.texto(txferiados))),
    };
    const GradeTitulos& g = m.vg1();
    for (int i = 1; i <= g.linhas(); ++i) {
        // Rows whose value cell has fewer than two characters are passed over whatever their other
        // cells hold, so linhas can be shorter than the grid.
        if (g.celula(i, coluna::valor).size() <= 1) continue;  // the empty entry row
        v.linhas.append({
            db::inteiroOuNulo(g.celula(i, coluna::numero)),
            dataOuNulo(g.celula(i, coluna::venc)),
            numeroSQL(g.celula(i, coluna::valor)),
            id64(parteInteiraCelula(g.celula(i, coluna::prazo))),
            numeroSQL(g.celula(i, coluna::liq)),
            id64(documentoArmazenado(g.celula(i, coluna::cnpj))),
        });
    }
    // The order matters: GravaOperacao cuts this list after fator, the fifth value. The literal 0
    // is bound to user_id.
    v.operacao = {
        id64(cliId), dataOuNulo(m.texto(txData_2)), 0, n(txpmc), fator, fm, n(tx_liquido), n(txBruto),
    };
    return v;
}

// One attempt at the whole write. An exception leaves before t.commit(), so nothing of the attempt
// stays and the caller may try again with the same values.
OperacaoGravada GravaOperacao(const QString& strConn, const ValoresGeracao& v, std::optional<qint64> numeroLivre) {
    OperacaoGravada r;
    db::Transacao t(strConn);

    // planilhas goes first because both other tables store its generated key.
    db::executar(strConn, kInsertPlanilha, v.planilha);
    // Read before the log line: it inserts on this same connection.
    r.planilhaId = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;")).toLongLong();
    // Unlike the last log line of GeraOperacao, this one runs before the commit: a db::Erro from
    // it abandons the whole write.
    GravaLogGeral(QStringLiteral("planilhamento keydown") + db::comValores(kInsertPlanilha, v.planilha));

    for (const QVariantList& linha : v.linhas) {
        QVariantList valores{id64(r.planilhaId)};
        valores += linha;
        db::executar(strConn, kInsertLinha, valores);
    }

    // cli_id, data_2, user_id, prazo, fator, [operacao_id], fator_real, liquido, bruto,
    // planilha_id, situacao, invalida
    QVariantList op = v.operacao.mid(0, 5);
    if (numeroLivre) {
        // Checked again although the number was offered as free, since time has passed while the
        // operator answered. Check and insert are still two steps, so a number taken between them
        // shows up as a duplicate key, which the catch below turns into the same NumeroOcupado.
        if (!OperacaoLivre(strConn, *numeroLivre)) throw NumeroOcupado(*numeroLivre);
        op << id64(*numeroLivre);
    }
    // With number 57 the list runs cli_id, data_2, user_id, prazo, fator, 57, fator_real and so
    // on; without a number the two halves simply join again.
    op += v.operacao.mid(5);
    op << id64(r.planilhaId) << 0 << 0;
    const QString sql = numeroLivre ? kInsertOperacaoComNumero : kInsertOperacao;
    try {
        db::executar(strConn, sql, op);
    } catch (const db::Erro& e) {
        // Without a chosen number there is nothing to choose again, so a duplicate key then goes
        // on as a plain db::Erro.
        if (numeroLivre && ehChaveDuplicada(e)) throw NumeroOcupado(*numeroLivre);
        throw;
    }
    const qint64 ultimo =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_IDt;")).toLongLong();
    // LAST_INSERT_ID() does not reflect an explicit key.
    r.operacaoId = numeroLivre ? *numeroLivre : ultimo;
    GravaLogGeral(QStringLiteral("planilhamento keydown >>>") + db::comValores(sql, op));

    t.commit();
    return r;
}

ResultadoGeracao GeraOperacao(PlanilhaModelo& modelo, bool pedeNumeroLivre, const GanchosGeracao& ganchos) {
    // situacao starts as Erro, so the catch blocks return r as it is; each refusal sets its own
    // value before returning.
    ResultadoGeracao r;
    // A key handled during a pass's yield would write half-priced figures.
    if (modelo.passeEmCurso()) {
        r.situacao = SituacaoGeracao::EmCalculo;
        return r;
    }
    const auto calcula = [&] {
        if (ganchos.calcula)
            ganchos.calcula();
        else
            Precificacao(modelo).CalculaPlanilha();
    };

    std::optional<qint64> numeroLivre;
    ValoresGeracao valores;
    try {
        SalvaConfigs(modelo);
        GravaLogGeral(QStringLiteral("Fechando planilha"));

        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT lista_negra from cli_dados where cli_id = ?"),
                                   {id64(IDR_CLIENTE)});
        const bool temDados = q.next();
        // A client with no cli_dados row, or with NULL in lista_negra, does not count as
        // blacklisted and goes on.
        if (temDados && q.value(0).toInt() == 1) {
            MsgBox(QStringLiteral("Cliente na Lista Negra!!!"), Icone::Critico, QStringLiteral("Atenção!!!"));
            GravaLogGeral(QStringLiteral("Cliente na Lista Negra ID ") + QString::number(IDR_CLIENTE));
            MsgBox(QStringLiteral("Para gerar a operação com esse cliente, desmarque o campo lista negra no cadastro do "
                                  "cliente."),
                   Icone::Informacao, QStringLiteral("Atenção!"));
            r.situacao = SituacaoGeracao::ListaNegra;
            return r;
        }

        if (IDR_CLIENTE == 0) {
            if (Pergunta(QStringLiteral("Nenhum Cliente está aberto, deseja selecionar um cliente?"), Botoes::YesNo,
                         Icone::Pergunta, QStringLiteral("Vincular")) == Resposta::Yes &&
                ganchos.escolheCliente)
                ganchos.escolheCliente();
            // The run ends here even when a client has just been picked; the operation needs a new
            // call with that client current.
            r.situacao = SituacaoGeracao::SemCliente;
            return r;
        }

        // Always priced before writing, so that the rows hold what the screen shows.
        calcula();
        if (!modelo.ultimoPasseFalhou() &&
            modelo.texto(campo::tx_liquido).compare(modelo.texto(campo::txBruto)) > 0)
            calcula();
        // Asked after the optional second pass as well, so a failure in either one stops the
        // generation before the operator is questioned.
        if (modelo.ultimoPasseFalhou()) {
            MsgBox(QStringLiteral("Não foi possível calcular a planilha; a operação não foi gerada."), Icone::Critico,
                   QStringLiteral("Gerar Operação"));
            r.situacao = SituacaoGeracao::FalhaPrecificacao;
            return r;
        }

        // Only for a client with its cli_dados row, as the key always did.
        if (temDados && pedeNumeroLivre) numeroLivre = pedeNumero(ganchos);

        // No and Cancel are treated alike: both end as NaoAutorizada, for which fechaPlanilha() is
        // true.
        if (Pergunta(QStringLiteral("Deseja gerar uma operação para o cliente ") + IDR_NOME_CLIENTE + QStringLiteral("?"),
                     Botoes::YesNoCancel, Icone::Pergunta, QStringLiteral("Gerar Operação")) != Resposta::Yes) {
            r.situacao = SituacaoGeracao::NaoAutorizada;
            return r;
        }

        // Taken once, after the Yes and before the write loop: a retry under another number stores
        // the same figures, whatever happens to the worksheet while the picker is open.
        valores = ValoresDaPlanilha(modelo, IDR_CLIENTE);
        GravaLogGeral(QStringLiteral("Autorizada geração de OP para ") + IDR_NOME_CLIENTE);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return r;
    } catch (const ErroTipoIncompativel& e) {
        MsgBox(QString::fromUtf8(e.what()), Icone::Critico, QStringLiteral("Gerar Operação"));
        return r;
    }

    OperacaoGravada gravada;
    // Only a taken number repeats the loop. If pedeNumero then returns nullopt, the next attempt
    // lets the database number the operation, and NumeroOcupado can no longer occur, so the
    // operator is not trapped in the picker.
    for (;;) {
        try {
            gravada = GravaOperacao(strConn, valores, numeroLivre);
            break;
        } catch (const NumeroOcupado&) {
            // Taken by another workstation since it was offered: choose again.
            MsgBox(QStringLiteral("Essa operação não está livre!"), Icone::Critico, QStringLiteral("Atenção"));
            numeroLivre = pedeNumero(ganchos);
        } catch (const db::Erro& e) {
            MostraErroBanco(e);
            return r;
        }
    }

    r.situacao = SituacaoGeracao::Gerada;
    r.operacaoId = gravada.operacaoId;
    r.planilhaId = gravada.planilhaId;
    r.linhasDetalhadas = static_cast<int>(valores.linhas.size());

    if (ganchos.abreCliente) ganchos.abreCliente(IDR_CLIENTE);
    const QString gerada =
        QStringLiteral("Gerada Operação ") + QString::number(r.operacaoId) + QStringLiteral(" com sucesso!");
    MsgBox(gerada, Icone::Informacao, QStringLiteral("Operação"));
    gravaLogSemFalha(QStringLiteral("planilhamento keydown >>> ") + gerada);

    // Set after abreCliente has run, so the new operation's number is what remains, whatever that
    // hook did to either of them.
    IDR_OPERACAO = r.operacaoId;
    modelo.definirTexto(campo::Label13, QString::number(r.operacaoId));

    // The hook is tested first, so without one the question is not even asked.
    if (ganchos.imprime && Pergunta(QStringLiteral("Deseja imprimir a planilha agora?"), Botoes::YesNo,
                                    Icone::Pergunta, QStringLiteral("imprimir")) == Resposta::Yes)
        ganchos.imprime();
    return r;
}

}  // namespace quelvar
