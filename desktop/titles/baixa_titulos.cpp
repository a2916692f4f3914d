#include "baixa_titulos.h"
#include "lotes.h"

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
#include "valores_sql.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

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

void registraNoLog(const QString& sql, const QVariantList& valores) {
    GravaLogGeral(kLog + InstrucaoNoLog(sql, valores));
}

int diasVencido(const LinhaBaixaTitulos& l) { return l.vencido.trimmed().toInt(); }

// Runs `faz` over `ids` 999 at a time, with the "?, ?" list of each part.
template <typename F>
void emLotes(const QVariantList& ids, F faz) {
    db::EmLotes(ids, [&faz](const QVariantList& parte) { faz(parte, db::Marcadores(parte.size())); });
}

// The discount and document of each marked title, read 999 at a time.
QHash<qint64, std::pair<Moeda, QString>> descontosMarcados(const PedidoBaixaTitulos& p) {
    QHash<qint64, std::pair<Moeda, QString>> r;
    QVariantList ids;
    for (const LinhaBaixaTitulos& l : p.linhas)
        if (l.marca == kSim && l.digitacao_id > 0) ids << id64(l.digitacao_id);
    emLotes(ids, [&r](const QVariantList& parte, const QString& marcas) {
        QSqlQuery q = db::executar(
            strConn, QStringLiteral("SELECT digitacao_id, desconto, docto FROM digitacao WHERE digitacao_id IN (") +
                         marcas + u')',
            parte);
        while (q.next())
            r.insert(q.value(0).toLongLong(),
                     {Moeda::deDouble(Arredondar(q.value(1).toDouble(), 2)), q.value(2).toString()});
    });
    return r;
}

// A title as its lock finds it.
struct TituloTravado {
    bool aberto = false;  // neither settled nor deleted
    Moeda valor, desconto;  // to the cent, as the list and the question show them
    bool prorrogado = false, protesto = false;
    QDate vencimento;
};

// The rows of `ids`, locked until the run ends, 999 to a statement. In ascending
// id, so that two runs over lists that overlap take their locks in the same order.
QHash<qint64, TituloTravado> travaTitulos(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QVariantList valores;
    for (qint64 id : ids) valores << id64(id);
    QHash<qint64, TituloTravado> r;
    emLotes(valores, [&r](const QVariantList& parte, const QString& marcas) {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT digitacao_id, baixado, excluido, valor, desconto, prorrogado, "
                                                  "protesto, vencimento FROM digitacao WHERE digitacao_id IN (") +
                                       marcas + QStringLiteral(") FOR UPDATE"),
                                   parte);
        while (q.next()) {
            TituloTravado t;
            t.aberto = q.value(1).toInt() == 0 && q.value(2).toInt() == 0;
            t.valor = Moeda::deDouble(Arredondar(q.value(3).toDouble(), 2));
            t.desconto = Moeda::deDouble(Arredondar(q.value(4).toDouble(), 2));
            t.prorrogado = q.value(5).toInt() != 0;
            t.protesto = q.value(6).toInt() != 0;
            t.vencimento = q.value(7).toDate();
            r.insert(q.value(0).toLongLong(), t);
        }
    });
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

enum class GravacaoTitulo { Baixado, OutraEstacao, Alterado, SituacaoAlterada };

// Whether a title the user decided on is still the one the list and the questions showed:
// settled or deleted by another workstation meanwhile, or with another value or discount,
// or extended, protested or given another due date (the kind and the overdue questions
// went by those) is left out.
GravacaoTitulo confereTitulo(const PlanoTitulo& t, const TituloTravado* r) {
    if (!r || !r->aberto) return GravacaoTitulo::OutraEstacao;
    const Moeda descontoVisto = t.respostaDesconto ? t.desconto : Moeda{};
    if (r->valor != t.valor || (r->desconto > Moeda{} ? r->desconto : Moeda{}) != descontoVisto)
        return GravacaoTitulo::Alterado;
    const LinhaBaixaTitulos& l = *t.linha;
    if (r->prorrogado != (l.prorrogado == kSim) || r->protesto != (l.protestado == kSim))
        return GravacaoTitulo::SituacaoAlterada;
    if (!l.vencimento.trimmed().isEmpty() && lerDataDigitada(l.vencimento.trimmed()) != r->vencimento)
        return GravacaoTitulo::SituacaoAlterada;
    return GravacaoTitulo::Baixado;
}

// The settlement of titles of one kind, 999 to a statement, each while it is still
// open (they are locked: a part that settles fewer rows than it names is a fault).
void baixaTitulos(const QList<qint64>& ids, TipoBaixa tipo, bool vencido, qint64 conta, const QDate& data) {
    const QString sql =
        (vencido ? QStringLiteral("UPDATE digitacao SET baixa_vencido = 1, data_tr = ?")
                 : QStringLiteral("UPDATE digitacao SET data_tr = ?")) +
        QStringLiteral(", tipo_baixa = ?, baixa = ?, conta_id = ?, baixado = 1") +
        (conta == kContaFechamento ? QStringLiteral(", recompra = 1") : QString()) +
        QStringLiteral(" WHERE baixado = 0 AND digitacao_id IN (");
    QVariantList valores;
    for (qint64 id : ids) valores << id64(id);
    emLotes(valores, [&](const QVariantList& parte, const QString& marcas) {
        QVariantList v{data, static_cast<int>(tipo), data, id64(conta)};
        v += parte;
        if (db::executarComando(strConn, sql + marcas + u')', v) != parte.size())
            throw db::Erro(QStringLiteral("Um título marcado mudou durante a baixa."), QString(), sql);
    });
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
        QStringList situacaoAlterada;
        {
            db::Transacao tr(strConn);
            // Two lines per title: written together before the commit.
            LinhasLogEmLote linhasLog;
            QList<qint64> aTravar;
            for (const PlanoTitulo& t : planos)
                if (!t.respostaDesconto || *t.respostaDesconto != Resposta::Cancel)
                    aTravar.append(t.linha->digitacao_id);
            const QHash<qint64, TituloTravado> travados = travaTitulos(aTravar);
            QSet<qint64> tomados;  // a title listed twice is settled once
            std::map<std::pair<TipoBaixa, bool>, QList<qint64>> porTipo;
            QList<ParteResumo> partes;
            const QString d = data.toString(Qt::ISODate);
            for (const PlanoTitulo& t : planos) {
                const LinhaBaixaTitulos& l = *t.linha;
                if (t.respostaDesconto) {
                    GravaLogGeral(kLog + QString::number(static_cast<int>(*t.respostaDesconto)));
                    // Cancelled at its discount: the title stays as it is.
                    if (*t.respostaDesconto == Resposta::Cancel) continue;
                }
                const auto achado = travados.constFind(l.digitacao_id);
                const GravacaoTitulo g = tomados.contains(l.digitacao_id)
                                             ? GravacaoTitulo::OutraEstacao
                                             : confereTitulo(t, achado == travados.cend() ? nullptr : &*achado);
                if (g == GravacaoTitulo::OutraEstacao) outraEstacao.append(l.titulo);
                if (g == GravacaoTitulo::Alterado) alterados.append(l.titulo);
                if (g == GravacaoTitulo::SituacaoAlterada) situacaoAlterada.append(l.titulo);
                if (g != GravacaoTitulo::Baixado) continue;
                tomados.insert(l.digitacao_id);
                const TituloTravado& travado = *achado;
                if (t.respostaDesconto && *t.respostaDesconto == Resposta::Yes)
                    LancaDescontoBaixa(l.digitacao_id, travado.desconto, l.titulo, conta, data, registraNoLog);
                // The kind from the locked row, which is as the list showed it.
                const TipoBaixa tipo = TipoBaixaManual(travado.protesto, travado.prorrogado, t.marcadoVencido, n);
                const bool vencido = tipo == TipoBaixa::Vencido;
                // The log shows each title's statement with its values in place.
                GravaLogGeral(kLog +
                              (vencido ? QStringLiteral("UPDATE digitacao SET baixa_vencido = 1, data_tr = '")
                                       : QStringLiteral("UPDATE digitacao SET data_tr = '")) +
                              d + QStringLiteral("', tipo_baixa = '") + QString::number(static_cast<int>(tipo)) +
                              QStringLiteral("', baixa = '") + d + QStringLiteral("', conta_id = '") +
                              QString::number(conta) + QStringLiteral("', baixado = '1' WHERE digitacao_id = ") +
                              QString::number(l.digitacao_id));
                porTipo[{tipo, vencido}].append(l.digitacao_id);
                partes.append({l.digitacao_id, travado.valor});
                total += travado.valor;
                if (t.mora == QLatin1String("S") || t.mora == QLatin1String("C"))
                    mora.append({l.digitacao_id, t.mora == QLatin1String("C")});
            }
            for (const auto& [chave, ids] : porTipo) baixaTitulos(ids, chave.first, chave.second, conta, data);
            // A run that settled nothing (titles left out, or cancelled at their discount)
            // posts nothing: the summary is the settled titles' lines.
            if (!partes.isEmpty()) {
                const LinhaBaixaTitulos& primeira = p.linhas.first();
                const QString observacao = n == 1 ? QStringLiteral("BAIXA ") + primeira.titulo + u' ' +
                                                        db::cortarTexto(primeira.sacado, 20)
                                                  : p.textoTotal;
                LancaResumoBaixa(partes, hoje, conta, observacao, data, registraNoLog);
            }
            linhasLog.grava();
            tr.commit();
        }
        QStringList avisos;
        if (!outraEstacao.isEmpty()) avisos << kTitulosDeOutraEstacao + outraEstacao.join(QStringLiteral(", "));
        if (!alterados.isEmpty()) avisos << kTitulosAlterados + alterados.join(QStringLiteral(", "));
        if (!situacaoAlterada.isEmpty())
            avisos << kTitulosSituacaoAlterada + situacaoAlterada.join(QStringLiteral(", "));
        if (!semValor.isEmpty()) avisos << kTitulosSemValor + semValor.join(QStringLiteral(", "));
        if (!avisos.isEmpty()) MsgBox(avisos.join(QStringLiteral("\n\n")), Icone::Exclamacao, kAtencaoExcl);
        r.fim = FimBaixaTitulos::Baixada;
        r.conta_id = conta;
        r.dataBaixa = data;
        r.total = total;
        r.mora = mora;
    } catch (const db::Erro& e) {
        if (e.bloqueio())
            MsgBox(db::kMsgTitulosEmUso, Icone::Exclamacao, kAtencaoExcl);
        else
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
