#include "baixa_titulos.h"

#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "log_geral.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"

#include <QHash>
#include <QSqlQuery>

namespace quelvar {

namespace {

const QString kLog = QStringLiteral("frmtitbaixas cmdTranf_Click >>> ");
const QString kSim = QStringLiteral("Sim");
const QString kNao = QStringLiteral("Não");
const QString kAtencao = QStringLiteral("Atenção");
const QString kAtencaoExcl = QStringLiteral("Atenção!");

// What the user decided for one marked title, before anything is written.
struct PlanoTitulo {
    const LinhaBaixaTitulos* linha = nullptr;
    Moeda valor;  // as the list showed it; the posting takes the locked row's, when equal
    std::optional<Resposta> respostaDesconto;  // asked only when the title has a discount
    Moeda desconto;  // as the question showed it; 0 when none was asked
    bool marcadoVencido = false;
    QString mora;
};

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

void registraNoLog(const QString& sql, const QVariantList& valores) {
    GravaLogGeral(kLog + InstrucaoNoLog(sql, valores));
}

int diasVencido(const LinhaBaixaTitulos& l) { return l.vencido.trimmed().toInt(); }

// The discount and document of each marked title, read a thousand at a time.
QHash<qint64, std::pair<Moeda, QString>> descontosMarcados(const PedidoBaixaTitulos& p) {
    QHash<qint64, std::pair<Moeda, QString>> r;
    QVariantList ids;
    for (const LinhaBaixaTitulos& l : p.linhas)
        if (l.marca == kSim && l.digitacao_id > 0) ids << id64(l.digitacao_id);
    constexpr qsizetype kPorInstrucao = 1000;
    for (qsizetype i = 0; i < ids.size(); i += kPorInstrucao) {
        const QVariantList parte = ids.mid(i, kPorInstrucao);
        QStringList marcas(parte.size(), QStringLiteral("?"));
        QSqlQuery q =
            db::executar(strConn,
                         QStringLiteral("SELECT digitacao_id, desconto, docto FROM digitacao WHERE digitacao_id IN (") +
                             marcas.join(u',') + u')',
                         parte);
        while (q.next())
            r.insert(q.value(0).toLongLong(),
                     {Moeda::deDouble(Arredondar(q.value(1).toDouble(), 2)), q.value(2).toString()});
    }
    return r;
}

// Every question of the run, title by title in list order; a Cancel to the discount
// leaves the title out.
QList<PlanoTitulo> perguntaTitulos(const PedidoBaixaTitulos& p, const PerguntaMoraBaixa& perguntaMora,
                                   QStringList& semValor) {
    QList<PlanoTitulo> planos;
    const QHash<qint64, std::pair<Moeda, QString>> descontos = descontosMarcados(p);
    for (const LinhaBaixaTitulos& l : p.linhas) {
        if (l.marca != kSim || l.digitacao_id <= 0) continue;
        PlanoTitulo t;
        t.linha = &l;
        // A cell that holds no amount cannot be compared with the title: left out, named.
        const std::optional<Moeda> valor = QuantiaDigitada(l.valor, 2);
        if (!valor) {
            semValor.append(l.titulo);
            continue;
        }
        t.valor = *valor;
        if (const auto d = descontos.constFind(l.digitacao_id); d != descontos.cend()) {
            const Moeda desconto = d->first;
            if (desconto > Moeda{}) {
                t.desconto = desconto;
                t.respostaDesconto =
                    Pergunta(QStringLiteral("O título ") + d->second +
                                 QStringLiteral(" foi pago com desconto de: ") + MostraValor(desconto.paraDouble()) +
                                 QStringLiteral(". Confirma?\n\nObs.: Caso cancelar o titulo não será baixado."),
                             Botoes::YesNoCancel, Icone::Nenhum, QStringLiteral("Título pago com desconto"));
                if (*t.respostaDesconto == Resposta::Cancel) {
                    // Kept only for its line in the log: the title stays as it is.
                    planos.append(t);
                    continue;
                }
            }
        }
        const int dias = diasVencido(l);
        if (l.prorrogado != kSim && l.protestado == kNao && dias < 0)
            t.marcadoVencido = Pergunta(QStringLiteral("O título ") + l.titulo + QStringLiteral(" do sacado: ") +
                                            l.sacado + QStringLiteral(" está vencido há ") + l.vencido.trimmed() +
                                            QStringLiteral(" dia(s), deseja marcar como Baixa Vencido?"),
                                        Botoes::YesNo, Icone::Pergunta, QStringLiteral("Baixa Titulo Vencido")) ==
                               Resposta::Yes;
        if (dias < 0 && perguntaMora)
            t.mora = perguntaMora(QStringLiteral("O título ") + l.titulo + QStringLiteral(" do sacado: ") + l.sacado +
                                  QStringLiteral(" está vencido, deseja incidir mora sobre o título?"));
        planos.append(t);
    }
    return planos;
}

enum class GravacaoTitulo { Baixado, Cancelado, OutraEstacao, Alterado };

// The writes of one title inside the run's transaction: not settled when it was cancelled
// at the discount, when another workstation settled or deleted it meanwhile, or when its
// value or discount is no longer the one the list and the question showed. `valor` gets
// the locked row's value.
GravacaoTitulo gravaTitulo(const PlanoTitulo& t, int linhas, qint64 conta, const QDate& data, Moeda& valor) {
    const LinhaBaixaTitulos& l = *t.linha;
    const QVariant id = id64(l.digitacao_id);
    if (t.respostaDesconto) {
        GravaLogGeral(kLog + QString::number(static_cast<int>(*t.respostaDesconto)));
        if (*t.respostaDesconto == Resposta::Cancel) return GravacaoTitulo::Cancelado;
    }
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT baixado, excluido, valor, desconto FROM digitacao WHERE "
                                              "digitacao_id = ? FOR UPDATE"),
                               {id});
    if (!q.next() || q.value(0).toInt() != 0 || q.value(1).toInt() != 0) return GravacaoTitulo::OutraEstacao;
    // To the cent, as the list and the question show them.
    valor = Moeda::deDouble(Arredondar(q.value(2).toDouble(), 2));
    const Moeda desconto = Moeda::deDouble(Arredondar(q.value(3).toDouble(), 2));
    const Moeda descontoVisto = t.respostaDesconto ? t.desconto : Moeda{};
    if (valor != t.valor || (desconto > Moeda{} ? desconto : Moeda{}) != descontoVisto) return GravacaoTitulo::Alterado;
    q.finish();
    if (t.respostaDesconto && *t.respostaDesconto == Resposta::Yes)
        LancaDescontoBaixa(l.digitacao_id, desconto, l.titulo, conta, data, registraNoLog);
    const TipoBaixa tipo = TipoBaixaManual(l.protestado == kSim, l.prorrogado == kSim, t.marcadoVencido, linhas);
    const bool vencido = tipo == TipoBaixa::Vencido;
    const QString d = data.toString(Qt::ISODate);
    const QString codigo = QString::number(static_cast<int>(tipo));
    // The log shows the statement with its values in place.
    GravaLogGeral(kLog + (vencido ? QStringLiteral("UPDATE digitacao SET baixa_vencido = 1, data_tr = '")
                                  : QStringLiteral("UPDATE digitacao SET data_tr = '")) +
                  d + QStringLiteral("', tipo_baixa = '") + codigo + QStringLiteral("', baixa = '") + d +
                  QStringLiteral("', conta_id = '") + QString::number(conta) +
                  QStringLiteral("', baixado = '1' WHERE digitacao_id = ") + QString::number(l.digitacao_id));
    db::executar(strConn,
                 (vencido ? QStringLiteral("UPDATE digitacao SET baixa_vencido = 1, data_tr = ?")
                          : QStringLiteral("UPDATE digitacao SET data_tr = ?")) +
                     QStringLiteral(", tipo_baixa = ?, baixa = ?, conta_id = ?, baixado = 1 WHERE digitacao_id = ?"),
                 {data, static_cast<int>(tipo), data, id64(conta), id});
    if (conta == kContaFechamento)
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET recompra = 1 WHERE digitacao_id = ?"), {id});
    return GravacaoTitulo::Baixado;
}

}  // namespace

QString InstrucaoNoLog(const QString& sql, const QVariantList& valores) {
    QString r;
    qsizetype k = 0;
    for (const QChar c : sql) {
        if (c != u'?' || k >= valores.size()) {
            r += c;
            continue;
        }
        const QVariant& v = valores[k++];
        if (v.isNull()) r += QStringLiteral("NULL");
        else if (v.metaType().id() == QMetaType::QString) r += u'\'' + v.toString() + u'\'';
        else if (v.metaType().id() == QMetaType::QDate) r += u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
        else if (v.metaType().id() == QMetaType::Double) r += QString::number(v.toDouble(), 'f', 4);
        else r += v.toString();
    }
    return r;
}

bool ConfirmaQuantidadeTitulos(int n, const QString& verbo, const QString& desfazer) {
    if (n <= 20) return true;
    const QString qtd = QString::number(n);
    if (Pergunta(QStringLiteral("Realmente deseja ") + verbo + u' ' + qtd + QStringLiteral(" Títulos, continuar?"),
                 Botoes::YesNo, Icone::Pergunta, kAtencao) != Resposta::Yes)
        return false;
    // 40 rows go with the smaller lists: one question.
    if (n <= 40) return true;
    if (Pergunta(QStringLiteral("ATENÇÃO!!!!!! Realmente deseja ") + verbo + u' ' + qtd +
                     QStringLiteral(" Títulos, continuar?"),
                 Botoes::YesNo, Icone::Critico, kAtencao, 2) != Resposta::Yes)
        return false;
    return Pergunta(QStringLiteral("Caso ") + verbo + QStringLiteral(" por acidente muitos títulos, esta operação será ") +
                        desfazer + QStringLiteral(" de ser desfeita, continuar?"),
                    Botoes::YesNo, Icone::Critico, kAtencao, 2) == Resposta::Yes;
}

ResultadoBaixaTitulos BaixaMarcados(const PedidoBaixaTitulos& p, const PerguntaMoraBaixa& perguntaMora) {
    ResultadoBaixaTitulos r;
    const ChavesLogDaAcao chavesLog;  // a line per title: the settings are read once
    try {
        GravaLogGeral(kLog);
        const int n = static_cast<int>(p.linhas.size());
        if (!ConfirmaQuantidadeTitulos(n, QStringLiteral("baixar"), QStringLiteral("difícil"))) return r;

        const QDate hoje = relogio().hoje();
        const QDate data = lerDataDigitada(p.dataBaixa.trimmed());
        if (!data.isValid()) {
            MsgBox(QStringLiteral("Data de baixa inválida."), Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimBaixaTitulos::DataInvalida;
            return r;
        }
        if (hoje.daysTo(data) > 0) {
            MsgBox(QStringLiteral("Data de baixa superior a data de hoje\nEstou alterando para o dia de hoje, data: ") +
                       textoData(hoje) + QStringLiteral("\nConfira e tente baixar novamente"),
                   Icone::Exclamacao, kAtencaoExcl);
            r.fim = FimBaixaTitulos::DataCorrigida;
            r.hoje = hoje;
            return r;
        }
        if (!p.conta_id) {
            MsgBox(QStringLiteral("Selecione uma conta."), Icone::Informacao, kAtencaoExcl);
            r.fim = FimBaixaTitulos::SemConta;
            return r;
        }
        if (n == 0) {
            MsgBox(QStringLiteral("Nada a baixar."), Icone::Informacao, kAtencaoExcl);
            r.fim = FimBaixaTitulos::NadaABaixar;
            return r;
        }
        if (Pergunta(QStringLiteral("Deseja baixar todos os títulos selecionados?"), Botoes::YesNo, Icone::Pergunta,
                     kAtencaoExcl) != Resposta::Yes)
            return r;

        const qint64 conta = *p.conta_id;
        QStringList semValor;
        const QList<PlanoTitulo> planos = perguntaTitulos(p, perguntaMora, semValor);

        Moeda total;
        QList<MoraDaBaixa> mora;
        QStringList outraEstacao;
        QStringList alterados;
        {
            db::Transacao tr(strConn);
            // Two lines per title: written together before the commit.
            LinhasLogEmLote linhasLog;
            QList<ParteResumo> partes;
            for (const PlanoTitulo& t : planos) {
                Moeda valor;
                const GravacaoTitulo g = gravaTitulo(t, n, conta, data, valor);
                if (g == GravacaoTitulo::OutraEstacao) outraEstacao.append(t.linha->titulo);
                if (g == GravacaoTitulo::Alterado) alterados.append(t.linha->titulo);
                if (g != GravacaoTitulo::Baixado) continue;
                partes.append({t.linha->digitacao_id, valor});
                total += valor;
                if (t.mora == QLatin1String("S") || t.mora == QLatin1String("C"))
                    mora.append({t.linha->digitacao_id, t.mora == QLatin1String("C")});
            }
            // A run left with nothing because titles were left out posts no summary; one
            // where every title was cancelled at its discount still does.
            if (!partes.isEmpty() || (outraEstacao.isEmpty() && alterados.isEmpty() && semValor.isEmpty())) {
                const LinhaBaixaTitulos& primeira = p.linhas.first();
                const QString observacao = n == 1 ? QStringLiteral("BAIXA ") + primeira.titulo + u' ' +
                                                        db::cortarTexto(primeira.sacado, 20)
                                                  : p.textoTotal;
                LancaResumoBaixa(total, hoje, conta, observacao, data, registraNoLog, partes);
            }
            linhasLog.grava();
            tr.commit();
        }
        QStringList avisos;
        if (!outraEstacao.isEmpty()) avisos << kTitulosDeOutraEstacao + outraEstacao.join(QStringLiteral(", "));
        if (!alterados.isEmpty()) avisos << kTitulosAlterados + alterados.join(QStringLiteral(", "));
        if (!semValor.isEmpty()) avisos << kTitulosSemValor + semValor.join(QStringLiteral(", "));
        if (!avisos.isEmpty()) MsgBox(avisos.join(QStringLiteral("\n\n")), Icone::Exclamacao, kAtencaoExcl);
        r.fim = FimBaixaTitulos::Baixada;
        r.conta_id = conta;
        r.dataBaixa = data;
        r.total = total;
        r.mora = mora;
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        r = {};
        r.fim = FimBaixaTitulos::Erro;
    }
    return r;
}

void AbreMoraDaBaixa(const ResultadoBaixaTitulos& r) {
    const QString moraCarrega = QStringLiteral("frm_mora.Carregadoc");
    const QString acertos = QStringLiteral("frm_acertos");
    for (const MoraDaBaixa& m : r.mora) {
        try {
            if (!m.cargoCliente) {
                if (!RegistroAlvos::disponivel(moraCarrega)) continue;
                RegistroAlvos::chamar(moraCarrega, {id64(m.digitacao_id), id64(r.conta_id), r.dataBaixa});
                if (QObject* w = RegistroAlvos::janela(QStringLiteral("frm_mora")); w && exibeJanela())
                    exibeJanela()(w, true);
                continue;
            }
            if (!RegistroAlvos::disponivel(acertos + QStringLiteral(".Carregadoc"))) continue;
            // Loaded whole before it shows: modal, one title after the other, so that no
            // proposal replaces the one before it unseen.
            RegistroAlvos::chamar(acertos + QStringLiteral(".Carregadoc"), {id64(m.digitacao_id)});
            const QVariant cli = db::escalar(
                strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM digitacao WHERE digitacao_id = ?"),
                {id64(m.digitacao_id)});
            if (cli.isValid()) RegistroAlvos::chamar(acertos + QStringLiteral(".CarregaAcertos"), {id64(cli.toLongLong())});
            if (QObject* w = RegistroAlvos::janela(acertos); w && exibeJanela()) exibeJanela()(w, true);
        } catch (const db::Erro& e) {
            MostraErroBanco(e);
        }
    }
}

}  // namespace quelvar
