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

#include <cmath>
#include <optional>

namespace quelvar {

namespace {

const QString kLogFechando = QStringLiteral("RESOP FECHANDO OP ");
const QString kTitulo = QStringLiteral("Fechar Operação");

const QString kInsertEntrada = QStringLiteral(
    "INSERT INTO entradas (historico_id, operacao_id, valor, manual, docto, descricao, conta_id, data_lanc) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertCaixa = QStringLiteral(
    "INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, data_computer, conta_id, observacoes, "
    "data_lanc) VALUES (?, ?, ?, ?, NOW(), ?, ?, ?)");
const QString kInsertAcerto = QStringLiteral(
    "INSERT INTO acertos (valor, data_comp, data_lanc, cli_id, operacao_id, observacoes, historico_id) "
    "VALUES (?, NOW(), ?, ?, ?, ?, ?)");

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

// An amount goes to the server as a number; DECIMAL(15,4) keeps its four decimals exactly.
QVariant quantia(Moeda m) { return m.paraDouble(); }

// A null QString would be bound as NULL; the columns get an empty text.
QVariant textoSql(const QString& s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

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

void grava(const ResumoOperacao& resumo, bool soFiguras) {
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
    // Locked until the commit, so that two workstations cannot close it twice.
    const QVariant situacao = db::escalar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE situacao FROM operacao WHERE operacao_id = ? FOR UPDATE"),
        {id64(op)});
    if (!situacao.isValid()) throw OperacaoMudou(false);
    if (situacao.toInt() != 0) throw OperacaoMudou(true);

    db::executar(strConn, atualiza.sql, atualiza.valores);
    registraNoLog(atualiza.sql, atualiza.valores);
    if (!soFiguras) {
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET fechado = ? WHERE operacao_id = ?"), {1, id64(op)});
        LancaNoCaixa(1, op, liquido, data, observacoes, registraNoLog);
        if (acertos != Moeda{}) {
            const QVariantList acerto{quantia(-acertos),  db::dataOuNulo(data),
                                      id64(resumo.cliente()), id64(op),
                                      QStringLiteral("(AUTO) ACERTO NA OP: ") + QString::number(op), 15};
            db::executar(strConn, kInsertAcerto, acerto);
            registraNoLog(kInsertAcerto, acerto);
            // Out and back in on account 1: the pair leaves the balance as it was.
            const Moeda absoluto = acertos < Moeda{} ? -acertos : acertos;
            LancaNoCaixa(13, op, -absoluto, data, observacoes, registraNoLog);
            LancaNoCaixa(15, op, absoluto, data, observacoes, registraNoLog);
        }
    }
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

qint64 GravaParLancamento(const QString& insertEntrada, const QVariantList& entrada, const QString& leituraId,
                          const QString& insertLinha, const QVariantList& linha, const RegistraInstrucao& registra) {
    db::Transacao t(strConn);
    db::executar(strConn, insertEntrada, entrada);
    // Read before the log line: it inserts on this same connection.
    const qint64 entradaId = db::escalar(strConn, leituraId).toLongLong();
    if (registra) registra(insertEntrada, entrada);
    QVariantList valores{id64(entradaId)};
    valores += linha;
    db::executar(strConn, insertLinha, valores);
    if (registra) registra(insertLinha, valores);
    t.commit();
    return entradaId;
}

void LancaNoCaixa(int historico, qint64 operacaoId, Moeda valor, const QDate& data, const QString& observacoes,
                  const RegistraInstrucao& registra) {
    const QVariantList entrada{historico,          id64(operacaoId), quantia(valor), 0, QStringLiteral("0"),
                               textoSql(QString()), 1,               db::dataOuNulo(data)};
    const QVariantList linha{0, id64(operacaoId), quantia(valor), 1, textoSql(observacoes), db::dataOuNulo(data)};
    GravaParLancamento(kInsertEntrada, entrada,
                       QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ENTR_ID;"), kInsertCaixa, linha,
                       registra);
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
        // Figures that no longer agree abandon the close without a word.
        const bool sim = liquidosConferem(m) && Pergunta(QStringLiteral("Deseja fechar esta operação?"), Botoes::YesNo,
                                                         Icone::Pergunta, kTitulo) == Resposta::Yes;
        const bool soFiguras = resumo.GravarSemFechar;
        resumo.GravarSemFechar = false;
        if (!sim) {
            r = ResultadoFechamento::Desistiu;
        } else {
            try {
                grava(resumo, soFiguras);
            } catch (const db::Erro& e) {
                MostraErroBanco(e);
                return ResultadoFechamento::Erro;
            } catch (const ErroTipoIncompativel& e) {
                MsgBox(QString::fromStdString(e.what()), Icone::Critico, kTitulo);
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
