#include "fechamento.h"

#include "banco.h"
#include "comandos_menu.h"
#include "datas.h"
#include "estado.h"
#include "log_geral.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "resumo_operacao.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace quelvar {

namespace {

const QString kLogFechando = QStringLiteral("RESOP FECHANDO OP ");
const QString kTitulo = QStringLiteral("Fechar Operação");

// The statement as the activity log shows it: each value in place, texts between
// apostrophes (the log turns them into asterisks), amounts with four decimals.
QString instrucaoLegivel(const QString& sql, const QVariantList& valores) {
    QString r;
    qsizetype k = 0;
    for (const QChar c : sql) {
        if (c != u'?' || k >= valores.size()) {
            r += c;
            continue;
        }
        const QVariant& v = valores[k++];
        if (v.metaType().id() == QMetaType::QString) {
            r += QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        } else if (v.metaType().id() == QMetaType::Double && Arredondar(v.toDouble(), 4) == v.toDouble()) {
            r += QString::number(v.toDouble(), 'f', 4);
        } else {
            r += db::literalSql(v);
        }
    }
    return r;
}

void registraNoLog(const QString& sql, const QVariantList& valores) {
    GravaLogGeral(kLogFechando + instrucaoLegivel(sql, valores));
}

void gravaLogSemFalha(const QString& texto) {
    // The ending runs whatever happened before it: a lost log line must not stop it.
    try {
        GravaLogGeral(texto);
    } catch (const db::Erro&) {
    }
}

// A money text to the cent; nullopt when it is no amount.
std::optional<qint64> centavos(const QString& texto) {
    std::optional<Moeda> m;
    try {
        m = Moeda::deTexto(texto);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    if (!m) return std::nullopt;
    const qint64 v = m->dezmilesimos;
    qint64 c = v / 100;
    const qint64 resto = v % 100;
    if (resto >= 50) ++c;
    if (resto <= -50) --c;
    return c;
}

bool liquidosConferem(const PlanilhaModelo& m) {
    const auto planilhado = centavos(m.texto(campo::txplanliquido));
    const auto precificado = centavos(m.texto(campo::tx_liquido));
    return planilhado && precificado && *planilhado == *precificado;
}

// Integer part of a field that must hold a number; an empty field counts as 0.
qint64 parteInteira(const QString& texto) {
    if (texto.trimmed().isEmpty()) return 0;
    const double v = ConverteNumero(texto);
    if (!std::isfinite(v) || std::fabs(v) > 2e9) throw ErroTipoIncompativel(texto);
    return static_cast<qint64>(std::floor(v));
}

// tx_rec as the number it shows, in full precision; an empty field counts as 0.
double numeroCompleto(const QString& texto) {
    if (texto.trimmed().isEmpty()) return 0;
    const double v = ConverteNumero(texto);
    if (!std::isfinite(v)) throw ErroTipoIncompativel(texto);
    return v;
}

int caixa(const PlanilhaModelo& m, const QString& nome) { return m.marcado(nome) ? 1 : 0; }

struct Instrucao {
    QString sql;
    QVariantList valores;
};

// The UPDATE of operacao with the window's figures; without situacao when only the
// figures are stored.
Instrucao atualizacaoOperacao(const PlanilhaModelo& m, qint64 op, const QDate& data, bool soFiguras) {
    using namespace campo;
    QStringList atribuicoes;
    QVariantList v;
    const auto por = [&](const char* coluna, const QVariant& valor) {
        atribuicoes << QLatin1String(coluna) + QStringLiteral(" = ?");
        v << valor;
    };
    const auto numero = [&](const char* coluna, const QString& campo) {
        por(coluna, quantia(QuantiaDoCampo(m.texto(campo))));
    };

    por("data_2", db::dataOuNulo(data));
    atribuicoes << QStringLiteral("horario = CURTIME()");
    numero("prazo", txPrazo);
    numero("fator", txFator);
    por("fator_real", quantia(QuantiaDoCampo(m.texto(txfm).left(6))));
    if (!soFiguras) por("situacao", 1);
    numero("custodiado", txCustodia);
    numero("bruto", txbruto);
    numero("liquido", tx_liquido);
    numero("pis", txPis);
    numero("cofins", txCofins);
    numero("csll", txCsll);
    numero("irpf", txIrpf);
    numero("issqn", txIss);
    numero("cpmf", txCpmf);
    numero("adval", txAdv);
    por("aval_prorata", caixa(m, ckadval_prorata));
    numero("adval_px", txadval_px);
    numero("des", txDes);
    numero("retido", tx_retido);
    numero("subtot_iof", txsubtot_iof);
    numero("subtot_serv", txSubtot_serv);
    numero("subtot_reemb", txSubtot_reemb);
    numero("despesas", txDespesas);
    numero("desp_doc", txdesp_doc);
    numero("desp_check", txdesp_check);
    numero("desp_transp", txdesp_transp);
    numero("desp_outras", txdesp_outras);
    por("float_prorata", caixa(m, ckfloat_prorata));
    numero("f_float", txF_float);
    por("af", id64(parteInteira(m.texto(txaf))));
    por("feriados", id64(parteInteira(m.texto(txferiados))));
    por("dias_comp", caixa(m, ckdias_comp));
    por("temp_adic", caixa(m, cktemp_adic));
    por("observa", m.texto(txobserva) + QLatin1Char(' '));
    numero("pmc", txpmc);
    por("tot_rec", numeroCompleto(m.texto(tx_rec)));
    numero("subtot_impostos", txsubtot_impostos);
    por("invalida", 0);
    v << id64(op);
    return {QStringLiteral("UPDATE operacao SET ") + atribuicoes.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE operacao_id = ?"),
            v};
}

// The operation as another workstation may have left it since the window loaded it.
class OperacaoMudou : public std::runtime_error {
public:
    explicit OperacaoMudou(bool existe) : std::runtime_error("operation changed"), existe(existe) {}
    bool existe;
};

// The client's adjustments balance is no longer the one the close was confirmed on.
class SaldoMudou : public std::runtime_error {
public:
    SaldoMudou() : std::runtime_error("balance changed") {}
};

void passa(PontoFechamento p) {
    if (AoPassarFechamento) AoPassarFechamento(p);
}

// saldoVisto: the client's balance when the close was confirmed (only read when the
// operation settles adjustments).
void grava(const ResumoOperacao& resumo, bool soFiguras, const std::optional<Moeda>& saldoVisto) {
    using namespace campo;
    const PlanilhaModelo& m = resumo.modelo();
    const qint64 op = resumo.operacao();
    const QDate data = lerDataDigitada(m.texto(txData_2));
    if (!data.isValid()) throw ErroTipoIncompativel(m.texto(txData_2));
    const Instrucao atualiza = atualizacaoOperacao(m, op, data, soFiguras);
    const Moeda liquido = QuantiaDoCampo(m.texto(tx_liquido));
    const Moeda acertos = QuantiaDoCampo(m.texto(txSubtot_reemb));
    const QString observacoes = m.texto(txobserva);

    db::Transacao t(strConn);
    // Locked until the commit, so that two workstations cannot close it twice, nor
    // reopen, delete or add a title to it meanwhile.
    QSqlQuery linha = db::executar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE situacao, cli_id FROM operacao WHERE operacao_id = ? FOR UPDATE"),
        {id64(op)});
    if (!linha.next()) throw OperacaoMudou(false);
    if (linha.value(0).toInt() != 0) throw OperacaoMudou(true);
    const qint64 cliente = linha.value(1).toLongLong();
    linha.finish();
    if (!soFiguras && acertos != Moeda{}) {
        // Read again under the client's lock: what was confirmed must still hold.
        const Moeda saldo = SaldoAcertosCliente(cliente, true);
        if (!saldoVisto || saldo != *saldoVisto) throw SaldoMudou();
    }

    db::executar(strConn, atualiza.sql, atualiza.valores);
    registraNoLog(atualiza.sql, atualiza.valores);
    passa(PontoFechamento::OperacaoAtualizada);
    if (!soFiguras) {
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET fechado = ? WHERE operacao_id = ?"), {1, id64(op)});
        LancaNoCaixa(1, op, liquido, data, observacoes, registraNoLog);
        passa(PontoFechamento::LiquidoLancado);
        if (acertos != Moeda{}) {
            LancaAcerto(cliente, -acertos, data, op, QStringLiteral("(AUTO) ACERTO NA OP: ") + QString::number(op), 15,
                        registraNoLog);
            // Out and back in on account 1: the pair leaves the balance as it was.
            const Moeda absoluto = acertos < Moeda{} ? -acertos : acertos;
            LancaNoCaixa(13, op, -absoluto, data, observacoes, registraNoLog);
            LancaNoCaixa(15, op, absoluto, data, observacoes, registraNoLog);
        }
    }
    passa(PontoFechamento::AntesDoCommit);
    t.commit();
}

void encerra() {
    gravaLogSemFalha(QStringLiteral("RESOP FECHAR OP"));
    if (!Recebiveis) return;
    gravaLogSemFalha(QStringLiteral("AUTO COMUNICAÇÃO A RECEBÍVEIS"));
    // A missing program is reported and the ending goes on.
    IniciaProgramaMenu(QStringLiteral("QuelvarUpdater.exe"), EstiloJanela::MinimizadaSemFoco);
    MsgBox(QStringLiteral("A enviar arquivo do Fundo de Recebíveis"), Icone::Informacao, QStringLiteral("Arquivo"));
    IniciaProgramaMenu(QStringLiteral("recebiveis_transf/Transfer.exe"), EstiloJanela::Normal);
}

}  // namespace

Moeda QuantiaDoCampo(const QString& texto) {
    try {
        return Moeda::deTexto(texto).value_or(Moeda{});
    } catch (const std::overflow_error&) {
        throw ErroTipoIncompativel(texto);
    }
}

ResultadoFechamento FechaOperacao(ResumoOperacao& resumo, const std::function<void()>& calcula) {
    using namespace campo;
    const ChavesLogDaAcao chavesLog;  // a line per statement: the settings are read once
    const PlanilhaModelo& m = resumo.modelo();
    if (m.texto(tx_liquido).size() <= 1) {
        MsgBox(QStringLiteral("Digite a operação"), Icone::Critico, QStringLiteral("Atenção"));
        return ResultadoFechamento::SemOperacao;
    }

    ResultadoFechamento r = ResultadoFechamento::NaoConfere;
    if (!liquidosConferem(m)) {
        MsgBox(QStringLiteral("Valores digitados não conferem com os valores planilhados."), Icone::Critico,
               QStringLiteral("Erro"));
    } else {
        MsgBox(QStringLiteral("A planilha será Recalculada antes de Fechar"), Icone::Informacao, kTitulo);
        if (calcula)
            calcula();
        else
            resumo.CalculaPlanilha();
        const bool soFiguras = resumo.GravarSemFechar;
        resumo.GravarSemFechar = false;
        // Figures that no longer agree abandon the close without a word.
        const bool conferem = liquidosConferem(m);
        std::optional<Moeda> acertos, saldo;
        try {
            if (conferem && !soFiguras) {
                acertos = QuantiaDoCampo(m.texto(txSubtot_reemb));
                if (*acertos != Moeda{}) saldo = SaldoAcertosCliente(resumo.cliente());
            }
        } catch (const db::Erro& e) {
            MostraErroBanco(e);
            return ResultadoFechamento::Erro;
        } catch (const ErroTipoIncompativel& e) {
            MsgBox(QString::fromStdString(e.what()), Icone::Critico, kTitulo);
            return ResultadoFechamento::Erro;
        }
        bool sim = conferem && Pergunta(QStringLiteral("Deseja fechar esta operação?"), Botoes::YesNo, Icone::Pergunta,
                                        kTitulo) == Resposta::Yes;
        // An adjustment typed on purpose stays possible; a stale one is seen.
        if (sim && saldo && *saldo != *acertos)
            sim = Pergunta(QStringLiteral("O saldo de acertos do cliente é ") + MostraValor(saldo->paraDouble()) +
                               QStringLiteral(" e a operação acerta ") + MostraValor(acertos->paraDouble()) +
                               QStringLiteral(". Deseja fechar assim mesmo?"),
                           Botoes::YesNo, Icone::Pergunta, kTitulo) == Resposta::Yes;
        if (!sim) {
            r = ResultadoFechamento::Desistiu;
        } else {
            try {
                grava(resumo, soFiguras, saldo);
            } catch (const db::Erro& e) {
                MostraErroBanco(e);
                return ResultadoFechamento::Erro;
            } catch (const ErroTipoIncompativel& e) {
                MsgBox(QString::fromStdString(e.what()), Icone::Critico, kTitulo);
                return ResultadoFechamento::Erro;
            } catch (const SaldoMudou&) {
                MsgBox(QStringLiteral("O saldo de acertos do cliente mudou. Recalcule a operação."), Icone::Critico,
                       kTitulo);
                return ResultadoFechamento::Erro;
            } catch (const OperacaoMudou& e) {
                if (e.existe)
                    MsgBox(QStringLiteral("Esta operação está fechada!"), Icone::Informacao, QStringLiteral("Atenção"));
                else
                    MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Informacao,
                           QStringLiteral("Ilustre Usuário"));
                return ResultadoFechamento::Erro;
            }
            r = soFiguras ? ResultadoFechamento::Gravada : ResultadoFechamento::Fechada;
        }
    }
    encerra();
    return r;
}

}  // namespace quelvar
