#include "aplica_retorno.h"
#include "lotes.h"

#include "banco.h"
#include "campos.h"
#include "estado.h"
#include "formatos.h"
#include "lancamentos.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace quelvar::cnab {

namespace {

constexpr int kDiasAtraso = 3;

QVariantList valoresIds(const QList<qint64>& ids) {
    QVariantList v;
    v.reserve(ids.size());
    for (qint64 id : ids) v.append(id64(id));
    return v;
}

struct Estado {
    int baixado = 0;
    qint64 conta = 0;
    QDate vencimento;
    Moeda valor;
    bool prorrogado = false, protesto = false;
};

// Whether the due date, extension or protest are as they were when the questions were
// asked: the late-payment question went by them.
bool mesmaSituacao(const Estado& visto, const Estado& travado) {
    return visto.vencimento == travado.vencimento && visto.prorrogado == travado.prorrogado &&
           visto.protesto == travado.protesto;
}

// A face value in the file more than a cent away from the stored one is no rounding: such
// a record is not settled as the file says.
bool valorConfere(Moeda arquivo, Moeda guardado) {
    const Moeda diferenca = arquivo - guardado;
    const Moeda centavo{Moeda::kEscala / 100};
    return diferenca <= centavo && -diferenca <= centavo;
}

QString textoValores(Moeda arquivo, Moeda guardado) {
    return MostraMoeda(arquivo) + QStringLiteral(" no arquivo, ") + MostraMoeda(guardado) + QStringLiteral(" gravado");
}

// The titles' state, locked until the transaction ends when `bloqueia`: then in ascending
// id across the statements, as every action that locks several titles takes them, so that
// a settlement by hand of some of them waits for this one instead of crossing it.
QHash<qint64, Estado> leTitulos(const QString& strConn, QList<qint64> ids, bool bloqueia) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QHash<qint64, Estado> r;
    db::EmLotes(ids, [&](const QList<qint64>& lote) {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT digitacao_id, baixado, conta_id, vencimento, CAST(valor * 10000 AS "
                                                  "SIGNED), prorrogado, protesto FROM digitacao "
                                                  "WHERE digitacao_id IN (") +
                                       db::Marcadores(lote.size()) + (bloqueia ? QStringLiteral(") FOR UPDATE") : QStringLiteral(")")),
                                   valoresIds(lote));
        while (q.next())
            r.insert(q.value(0).toLongLong(), {q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toDate(),
                                               Moeda{q.value(4).toLongLong()}, q.value(5).toInt() != 0,
                                               q.value(6).toInt() != 0});
    });
    return r;
}

// An UPDATE of digitacao joined to a table of values, one row per title:
// "UPDATE digitacao d JOIN (SELECT ? AS c1, ... UNION ALL SELECT ?, ...) v ON ..." .
QString tabelaValores(const QStringList& colunas, qsizetype linhas) {
    QString primeira = QStringLiteral("SELECT ");
    for (const QString& c : colunas) primeira += QStringLiteral("? AS ") + c + QStringLiteral(", ");
    primeira.chop(2);
    const QString outra = QStringLiteral(" UNION ALL SELECT ") + db::Marcadores(colunas.size());
    return u'(' + primeira + outra.repeated(linhas - 1) + u')';
}

const QString kInsertCnab = QStringLiteral("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES ");

// One cnab row per title of the batch; gives each title's new key.
QHash<qint64, qint64> insereCnab(const QString& strConn, const QList<qint64>& ids, const QVariantList& valores) {
    db::executar(strConn, kInsertCnab + QStringLiteral("(?, ?, ?, ?),").repeated(ids.size()).chopped(1), valores);
    // The rows of one INSERT get keys from the first one on; each title is once in it and
    // locked by this transaction, so its newest row from there is the one just written.
    const qint64 primeiro = db::escalar(strConn, QStringLiteral("SELECT LAST_INSERT_ID() AS ULTIMA_IDt;")).toLongLong();
    QVariantList v{id64(primeiro)};
    v += valoresIds(ids);
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT digitacao_id, MAX(cnab_id) FROM cnab WHERE cnab_id >= ? AND "
                                              "digitacao_id IN (") +
                                   db::Marcadores(ids.size()) + QStringLiteral(") GROUP BY digitacao_id"),
                               v);
    QHash<qint64, qint64> chaves;
    while (q.next()) chaves.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    if (chaves.size() != ids.size())
        throw db::Erro(QStringLiteral("As linhas do retorno gravadas não foram encontradas."), QString(), kInsertCnab);
    return chaves;
}

// One title's line under a posting of several titles' total.
struct ParteDoTotal {
    qint64 digitacao_id = 0;
    Moeda valor;  // as it moves the account
};

// One posting of a total (an entry of the return, naming no title) and, under it, each
// title's line naming the title.
void lancaTotal(qint64 conta, int historico, Moeda total, const QString& docto, const QString& descricao,
                const QDate& data, const QList<ParteDoTotal>& linhas) {
    NovaEntrada e;
    e.historico_id = historico;
    e.valor = total;
    e.conta_id = conta;
    e.data = data;
    e.digitacao_id = 0;
    e.cnab = true;
    e.docto = docto;
    e.descricao = descricao;
    const TipoLinha tipo = historico == kHistoricoMora       ? TipoLinha::Mora
                           : historico == kHistoricoDesconto ? TipoLinha::Desconto
                                                             : TipoLinha::Baixa;
    QList<NovaLinha> novas;
    novas.reserve(linhas.size());
    for (const ParteDoTotal& l : linhas) novas.append(LinhaDoTitulo(tipo, l.digitacao_id, l.valor, conta, data));
    GravaLancamento(e, novas);
}

// A paid title as the questions left it: the record applied, the late mark as answered, the
// state the answers went by, and the title's other records at its face value, applied by
// none.
struct Pago {
    qint64 id = 0;
    const LinhaClasse* linha = nullptr;
    bool vencido = false;
    Estado visto;
    QList<const LinhaClasse*> repetidos;
};

// A paid record that can be settled, with its title's key.
struct RegistroPago {
    qint64 id = 0;
    const LinhaClasse* linha = nullptr;
};

// What the closing message names, gathered from the questions on: every paid record the
// return settles nowhere, and the discounts of those it settles.
struct Relato {
    QList<const LinhaClasse*> naoEncontrados;     // each with its line and amount
    QList<QList<const LinhaClasse*>> jaBaixados;  // a title's records, on one line
    QList<std::pair<const LinhaClasse*, int>> repetidos;  // and the line applied instead
    QStringList valorMudou;
    QList<const LinhaClasse*> situacaoMudou, comDesconto;
};

// "4", "4 e 9", "4, 9 e 12".
QString listaLinhas(const QList<const LinhaClasse*>& ls) {
    QStringList n;
    for (const LinhaClasse* l : ls) n << QString::number(l->linha);
    const QString ultima = n.takeLast();
    return n.isEmpty() ? ultima : n.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

QString textoNaoEncontrado(const LinhaClasse& l) {
    return QStringLiteral("Titulo ") + NomeDoTitulo(l) + QStringLiteral(" não encontrado: não baixado (linha %1, ").arg(l.linha) +
           MostraMoeda(l.valorMoeda) + QStringLiteral(").");
}

QString textoJaBaixado(const QList<const LinhaClasse*>& ls) {
    const QString titulo = QStringLiteral("Titulo ") + NomeDoTitulo(*ls.first());
    if (ls.size() == 1) return titulo + QStringLiteral(" já baixado.");
    return titulo + QStringLiteral(" já baixado (linhas ") + listaLinhas(ls) + QStringLiteral(").");
}

QString textoRepetido(const LinhaClasse& l, int linhaAplicada) {
    return QStringLiteral("Titulo ") + NomeDoTitulo(l) +
           QStringLiteral(" repetido no arquivo: linha %1 não aplicada, o título foi tratado pela linha %2.")
               .arg(l.linha)
               .arg(linhaAplicada);
}

QString textoSituacaoMudou(const LinhaClasse& l) {
    return QStringLiteral("Titulo ") + NomeDoTitulo(l) +
           QStringLiteral(" não baixado: prorrogação, protesto ou vencimento alterado em outra estação.");
}

QString textoDesconto(const LinhaClasse& l) {
    return QStringLiteral("Titulo ") + NomeDoTitulo(l) + QStringLiteral(" PAGO COM DESCONTO. Desconto de: ") + l.desconto;
}

QString nomeDoBanco(int numero, const QString& nome) {
    const QString n = QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0'));
    return nome.trimmed().isEmpty() ? n : n + QStringLiteral(" (") + nome.trimmed() + u')';
}

// Whether the return may be posted to the account: refused (the why in `erro`) when the
// account's bank is another, asked once when the account has none.
bool contaDoBancoDoArquivo(const QString& strConn, const PedidoAplicacao& pedido, ResultadoAplicacao* r) {
    // A title settled into the general cash is a repurchase by the client, posted with that
    // account's own signs; what a bank paid belongs in a bank account.
    if (pedido.conta == kContaFechamento) {
        r->erro = QStringLiteral("A conta escolhida é o caixa geral, não uma conta de banco: o retorno não foi aplicado.");
        return false;
    }
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT banco_numero, banco FROM contas WHERE conta_id = ?"),
                               {id64(pedido.conta)});
    if (!q.next()) {
        r->erro = QStringLiteral("A conta escolhida não foi encontrada: o retorno não foi aplicado.");
        return false;
    }
    const QString doArquivo = nomeDoBanco(pedido.bancoArquivo, pedido.nomeBancoArquivo);
    const auto numero = NumeroDoBanco(q.value(0).toString());
    if (!numero) {
        if (Pergunta(QStringLiteral("A conta escolhida não tem o número do banco cadastrado.\r\nO arquivo de retorno é "
                                    "do banco ") +
                         doArquivo + QStringLiteral(". Deseja aplicar o retorno nesta conta?"),
                     Botoes::YesNo, Icone::Pergunta, kTituloConfereBanco) == Resposta::Yes)
            return true;
        r->cancelado = true;
        return false;
    }
    if (*numero == pedido.bancoArquivo) return true;
    r->erro = QStringLiteral("O arquivo de retorno é do banco ") + doArquivo +
              QStringLiteral(" e a conta escolhida é do banco ") + nomeDoBanco(*numero, q.value(1).toString()) +
              QStringLiteral(": o retorno não foi aplicado.");
    return false;
}

// The liquidations of the paid list that name a title; those whose amounts cannot be read
// (an amount that cannot be read is not 0) or that carry no payment date are left out,
// named in `ilegiveis` and `semData`.
QList<RegistroPago> registrosPagos(const QList<LinhaClasse>& pagos, QStringList* ilegiveis, QStringList* semData) {
    QList<RegistroPago> r;
    for (const LinhaClasse& l : pagos) {
        if (l.marcador || l.id.isEmpty() || !l.motivo.startsWith(QLatin1String("06"))) continue;
        const auto id = ChaveTitulo(l.id);
        if (!id) continue;
        if (!l.ilegiveis.isEmpty()) {
            *ilegiveis << QStringLiteral("Linha %1, ID Interno %2: ").arg(l.linha).arg(*id) +
                              l.ilegiveis.join(QStringLiteral(", "));
            continue;
        }
        if (!l.dataPagamento.isValid()) {
            *semData << NomeDoTitulo(l);
            continue;
        }
        r.append({*id, &l});
    }
    return r;
}

// The paid titles to settle, as read before the transaction, each with its late mark asked.
// A title gone since the file was read, or settled already, is named in the relato with
// every record of it; a record at another face value than the title's is named at once;
// of a title's records at its face value the first is applied, the others are repeats.
QList<Pago> decidePagos(const QString& strConn, const QList<LinhaClasse>& linhas, Relato* relato) {
    QStringList ilegiveis, semData;
    const QList<RegistroPago> registros = registrosPagos(linhas, &ilegiveis, &semData);
    QList<qint64> ids;
    ids.reserve(registros.size());
    for (const RegistroPago& x : registros) ids << x.id;
    const QHash<qint64, Estado> antes = leTitulos(strConn, ids, false);

    QList<Pago> pagos;
    QHash<qint64, qsizetype> pagoDe, baixadoDe;  // a title's place in `pagos`, in `jaBaixados`
    QStringList diferentes;
    for (const RegistroPago& x : registros) {
        const LinhaClasse& l = *x.linha;
        const auto e = antes.constFind(x.id);
        if (e == antes.cend()) {
            relato->naoEncontrados << &l;
            continue;
        }
        if (e->baixado > 0) {
            if (const auto j = baixadoDe.constFind(x.id); j != baixadoDe.cend()) {
                relato->jaBaixados[*j] << &l;
            } else {
                baixadoDe.insert(x.id, relato->jaBaixados.size());
                relato->jaBaixados.append({&l});
            }
            continue;
        }
        if (!valorConfere(l.valorMoeda, e->valor)) {
            diferentes << QStringLiteral("Linha %1, ID Interno %2: ").arg(l.linha).arg(x.id) + textoValores(l.valorMoeda, e->valor);
            continue;
        }
        if (const auto p = pagoDe.constFind(x.id); p != pagoDe.cend()) {
            pagos[*p].repetidos << &l;
            continue;
        }
        pagoDe.insert(x.id, pagos.size());
        pagos.append({x.id, &l, false, *e, {}});
    }

    // Left out beside the unreadable ones, in one message.
    QStringList fora;
    if (!ilegiveis.isEmpty())
        fora << QStringLiteral("Títulos pagos com valor ilegível no arquivo, não baixados:\r\n") +
                    ilegiveis.join(QStringLiteral("\r\n"));
    if (!diferentes.isEmpty())
        fora << QStringLiteral("Títulos pagos com valor diferente do título gravado, não baixados:\r\n") +
                    diferentes.join(QStringLiteral("\r\n"));
    if (!fora.isEmpty()) MsgBox(fora.join(QStringLiteral("\r\n\r\n")), Icone::Exclamacao, QStringLiteral("Atencao"));
    if (!semData.isEmpty())
        MsgBox(QStringLiteral("Títulos pagos sem data de pagamento, não baixados: ") + semData.join(QStringLiteral(", ")),
               Icone::Exclamacao, QStringLiteral("Atencao"));

    for (Pago& p : pagos) {
        const LinhaClasse& l = *p.linha;
        const qint64 dias = p.visto.vencimento.isValid() ? p.visto.vencimento.daysTo(l.dataPagamento) : 0;
        if (dias > kDiasAtraso)
            p.vencido = Pergunta(QStringLiteral("Titulo ") + NomeDoTitulo(l) + QStringLiteral(" está vencido há: ") +
                                     QString::number(dias) + QStringLiteral(" dias, deseja marcar como vencido?"),
                                 Botoes::YesNo, Icone::Informacao, QStringLiteral("Titulo pago fora da Data")) ==
                        Resposta::Yes;
    }
    return pagos;
}

// What the transaction writes, decided before it: orphans to release with their notes,
// paid titles to settle, sent titles to number.
struct Plano {
    QList<qint64> orfaos, enviados;
    QHash<qint64, QString> notas, numeros;
    QList<Pago> pagos;
};

// The questions, before anything is written; nothing when the return is not to be applied
// (the why in `r`).
std::optional<Plano> planeja(const QString& strConn, const PedidoAplicacao& pedido, ResultadoAplicacao* r,
                             Relato* relato) {
    Plano plano;
    try {
        if (!contaDoBancoDoArquivo(strConn, pedido, r)) return std::nullopt;
        plano.pagos = decidePagos(strConn, pedido.pagos, relato);
    } catch (const db::Erro& e) {
        r->erro = e.texto();
        return std::nullopt;
    }
    for (const LinhaClasse& l : pedido.orfaos) {
        if (l.marcador || l.id.isEmpty()) continue;
        const auto id = ChaveTitulo(l.id);
        if (!id || plano.notas.contains(*id)) continue;
        plano.orfaos << *id;
        plano.notas.insert(*id, l.motivo.trimmed());
    }
    for (const LinhaClasse& l : pedido.enviados) {
        if (l.marcador || l.id.isEmpty()) continue;
        const auto id = ChaveTitulo(l.id);
        if (!id) continue;
        if (!plano.numeros.contains(*id)) plano.enviados << *id;
        // The last record of a title wins, as in file order.
        plano.numeros.insert(*id, db::cortarTexto(l.nossoNumero, 20));
    }
    return plano;
}

// Every title the return writes, orphans, paid and sent alike, locked in ascending id;
// what follows decides from these rows.
QHash<qint64, Estado> travaTitulos(const QString& strConn, const Plano& plano) {
    QList<qint64> todos = plano.orfaos + plano.enviados;
    for (const Pago& p : plano.pagos) todos << p.id;
    return leTitulos(strConn, todos, true);
}

// The paid titles settled after all, as read under the lock: still there and open, with
// the face value, due date, extension and protest the questions went by. The others, and
// the records of a title the file repeats, go to the relato.
QList<Pago> confirmaPagos(const QList<Pago>& pagos, const QHash<qint64, Estado>& travados, Relato* relato) {
    QList<Pago> baixar;
    for (const Pago& p : pagos) {
        const auto e = travados.constFind(p.id);
        // Gone or settled meanwhile: no record of the title was applied.
        if (e == travados.cend()) {
            relato->naoEncontrados << p.linha << p.repetidos;
            continue;
        }
        if (e->baixado > 0) {
            relato->jaBaixados.append(QList<const LinhaClasse*>{p.linha} + p.repetidos);
            continue;
        }
        for (const LinhaClasse* l : p.repetidos) relato->repetidos.append({l, p.linha->linha});
        if (!valorConfere(p.linha->valorMoeda, e->valor)) {
            relato->valorMudou << QStringLiteral("Titulo ") + NomeDoTitulo(*p.linha) + QStringLiteral(" não baixado: ") +
                                      textoValores(p.linha->valorMoeda, e->valor) + u'.';
            continue;
        }
        if (!mesmaSituacao(p.visto, *e)) {
            relato->situacaoMudou << p.linha;
            continue;
        }
        baixar << p;
    }
    return baixar;
}

// Orphans: released only while open and in an account.
void liberaOrfaos(const QString& strConn, const Plano& plano, const QHash<qint64, Estado>& travados,
                  const QDateTime& agora, ResultadoAplicacao* r) {
    QList<qint64> liberar;
    for (qint64 id : plano.orfaos) {
        const auto e = travados.constFind(id);
        if (e != travados.cend() && e->baixado == 0 && e->conta != 0) liberar << id;
    }
    db::EmLotes(liberar, [&](const QList<qint64>& lote) {
        QVariantList v, c;
        for (qint64 id : lote) {
            v << id64(id) << plano.notas.value(id);
            c << agora << id64(id) << plano.notas.value(id) << agora.date();
        }
        const int n = db::executarComando(
            strConn,
            QStringLiteral("UPDATE digitacao d JOIN ") + tabelaValores({"id", "nota"}, lote.size()) +
                QStringLiteral(" v ON d.digitacao_id = v.id SET d.data_tr = CURDATE(), d.conta_id = 0, "
                               "d.observacao = CONCAT(COALESCE(d.observacao, ''), ' CNAB: ', v.nota) WHERE "
                               "d.baixado = 0 AND d.conta_id <> 0"),
            v);
        if (n != lote.size())
            throw db::Erro(QStringLiteral("Um título do orfanato mudou durante a gravação."), QString(), QString());
        db::executar(strConn, kInsertCnab + QStringLiteral("(?, ?, ?, ?),").repeated(lote.size()).chopped(1), c);
        r->liberados += n;
    });
}

// Paid: each title settled (kind 5) with its cnab row; the totals and, per title, the
// lines the postings carry.
void baixaPagos(const QString& strConn, qint64 conta, const QList<Pago>& baixar, const QDateTime& agora,
                ResultadoAplicacao* r, Relato* relato) {
    QDate dataLanc(2000, 1, 1);
    QList<ParteDoTotal> linhasValor, linhasMora, linhasDesconto;
    db::EmLotes(baixar, [&](const QList<Pago>& lote) {
        QList<qint64> ids;
        QVariantList c;
        for (const Pago& p : lote) {
            ids << p.id;
            // A date alone is its midnight in a DATETIME column.
            c << agora << id64(p.id) << p.linha->motivo.trimmed() << p.linha->dataPagamento;
        }
        const QHash<qint64, qint64> chaves = insereCnab(strConn, ids, c);
        QVariantList v;
        for (const Pago& p : lote) {
            const LinhaClasse& l = *p.linha;
            v << id64(p.id) << l.dataPagamento << quantia(l.moraMoeda) << quantia(l.descontoMoeda) << l.motivo.trimmed()
              << id64(chaves.value(p.id)) << (p.vencido ? 1 : 0);
            if (l.dataPagamento > dataLanc) dataLanc = l.dataPagamento;
            r->totalValores += l.valorMoeda;
            if (l.valorMoeda != Moeda{}) linhasValor.append({p.id, l.valorMoeda});
            if (l.moraMoeda > Moeda{}) {
                r->totalMora += l.moraMoeda;
                linhasMora.append({p.id, l.moraMoeda});
            }
            if (l.descontoMoeda > Moeda{}) {
                r->totalDescontos += l.descontoMoeda;
                linhasDesconto.append({p.id, -l.descontoMoeda});
                relato->comDesconto << &l;
            }
        }
        const int n = db::executarComando(
            strConn,
            QStringLiteral("UPDATE digitacao d JOIN ") +
                tabelaValores({"id", "baixa", "mora", "descto", "nota", "cnab", "vencido"}, lote.size()) +
                QStringLiteral(" v ON d.digitacao_id = v.id SET d.baixado = 5, d.baixa = v.baixa, d.mora_valor = "
                               "v.mora, d.desconto = v.descto, d.tipo_baixa = 5, d.observacao = "
                               "CONCAT(COALESCE(d.observacao, ''), ' CNAB: ', v.nota), d.cnab_id = v.cnab, "
                               "d.baixa_vencido = IF(v.vencido = 1, 1, d.baixa_vencido), d.conta_id = ? "
                               "WHERE d.baixado = 0"),
            v << id64(conta));
        if (n != lote.size())
            throw db::Erro(QStringLiteral("Um título pago mudou durante a gravação."), QString(), QString());
        r->baixados += n;
    });

    // The postings, dated by the latest payment: one per total, a line per title under it
    // naming the title, so that each title's undo finds its own amounts and account.
    r->dataLancamento = dataLanc;
    if (r->totalValores > Moeda{})
        lancaTotal(conta, kHistoricoBaixa, r->totalValores, QStringLiteral("BAIXAS"),
                   QStringLiteral("BAIXA DE TÍTULOS VIA CNAB"), dataLanc, linhasValor);
    if (r->totalMora > Moeda{})
        lancaTotal(conta, kHistoricoMora, r->totalMora, QStringLiteral("MORA"), QStringLiteral("MORA DE TÍTULOS VIA CNAB"),
                   dataLanc, linhasMora);
    if (r->totalDescontos > Moeda{})
        lancaTotal(conta, kHistoricoDesconto, -r->totalDescontos, QStringLiteral("DESCONTO"),
                   QStringLiteral("DESCONTO DE TÍTULOS VIA CNAB"), dataLanc, linhasDesconto);
}

// Sent: the bank's number, counted by the titles whose number the statement changed (a
// title gone meanwhile, or numbered so already, is not).
void numeraEnviados(const QString& strConn, const Plano& plano, ResultadoAplicacao* r) {
    db::EmLotes(plano.enviados, [&](const QList<qint64>& lote) {
        QVariantList v;
        for (qint64 id : lote) v << id64(id) << plano.numeros.value(id);
        r->numerados += db::executarComando(
            strConn,
            QStringLiteral("UPDATE digitacao d JOIN ") + tabelaValores({"id", "nn"}, lote.size()) +
                QStringLiteral(" v ON d.digitacao_id = v.id SET d.nosso_numero = v.nn WHERE NOT (d.nosso_numero <=> v.nn)"),
            v);
    });
}

// The one closing message: the records settled nowhere first, each named, then the
// discounts of the titles settled.
void relata(const Relato& relato) {
    QStringList avisos;
    for (const LinhaClasse* l : relato.naoEncontrados) avisos << textoNaoEncontrado(*l);
    for (const auto& ls : relato.jaBaixados) avisos << textoJaBaixado(ls);
    for (const auto& [l, aplicada] : relato.repetidos) avisos << textoRepetido(*l, aplicada);
    avisos << relato.valorMudou;
    for (const LinhaClasse* l : relato.situacaoMudou) avisos << textoSituacaoMudou(*l);
    for (const LinhaClasse* l : relato.comDesconto) avisos << textoDesconto(*l);
    if (!avisos.isEmpty()) MsgBox(avisos.join(QStringLiteral("\r\n")), Icone::Exclamacao, kTituloAvisosRetorno);
}

}  // namespace

ResultadoAplicacao AplicaRetorno(const QString& strConn, const PedidoAplicacao& pedido,
                                 const std::function<void()>& aoIniciar) {
    ResultadoAplicacao r;
    if (strConn != quelvar::strConn) {
        r.erro = QStringLiteral("A conexão do retorno não é a do programa.");
        return r;
    }
    Relato relato;
    const std::optional<Plano> plano = planeja(strConn, pedido, &r, &relato);
    if (!plano) return r;

    if (aoIniciar) aoIniciar();
    try {
        db::Transacao t(strConn);
        const QDateTime agora = relogio().agora();
        const QHash<qint64, Estado> travados = travaTitulos(strConn, *plano);
        const QList<Pago> baixar = confirmaPagos(plano->pagos, travados, &relato);
        liberaOrfaos(strConn, *plano, travados, agora, &r);
        baixaPagos(strConn, pedido.conta, baixar, agora, &r, &relato);
        numeraEnviados(strConn, *plano, &r);
        t.commit();
    } catch (const db::Erro& e) {
        ResultadoAplicacao falha;
        falha.erro = e.bloqueio() ? db::kMsgTitulosEmUso : e.texto();
        return falha;
    }
    r.aplicado = true;
    relata(relato);
    return r;
}

}  // namespace quelvar::cnab
