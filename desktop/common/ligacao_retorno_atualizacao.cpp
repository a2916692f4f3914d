// The upgrade's use of the link: reads the older return's rows and the ledger's totals, and
// writes what the link decided into cnab_ligacoes and cnab_arquivos.
#include "ligacao_retorno.h"
#include "ligacao_retorno_interno.h"
#include "lancamentos_gravacao.h"
#include "partes_retorno.h"

#include "banco.h"
#include "estado.h"
#include "log_geral.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvar {

namespace {

using ligacao_interna::kUmCentavo;

// Rows written per transaction by the upgrade's link: a ledger write at another
// workstation waits at most for one batch.
constexpr qsizetype kLoteLigacao = 1000;

const QString kSemDocumento = QStringLiteral(
    "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0");

qint64 aoCentavo(qint64 dezmilesimos) {
    const qint64 a = dezmilesimos < 0 ? -dezmilesimos : dezmilesimos;
    const qint64 r = (a + kUmCentavo / 2) / kUmCentavo * kUmCentavo;
    return dezmilesimos < 0 ? -r : r;
}

// A title's stored value from column `de` of `q` (then its late interest and discount,
// taken where they are still what its return said), each rounded to the cent.
void valoresDoTitulo(PagoDoRetorno& p, const QSqlQuery& q, int de, bool partes) {
    const qint64 v = q.value(de).toLongLong();
    p.valor = aoCentavo(v);
    p.valorComFracao = v % kUmCentavo != 0;
    if (!partes) return;
    p.mora = std::max<qint64>(aoCentavo(q.value(de + 1).toLongLong()), 0);
    p.desconto = std::max<qint64>(aoCentavo(q.value(de + 2).toLongLong()), 0);
}

// The upgrade's link, one step after another, each reading what the ones before it found.
class LigacaoDoRegistroAntigo {
public:
    explicit LigacaoDoRegistroAntigo(const AvancoAtualizacao& avanco) : avanco(avanco) {}
    // The keys each table gives, and the work they make, told before any.
    void medeORegistro();
    // Titles settled by the return whose row is gone, and the rows of titles paid again.
    void leOsTitulos();
    // The return totals below the mark, grouped into each application's.
    void leOsTotais();
    // The paid rows, decided in a window as they come, each written with its shares.
    void ligaOsPagos();
    // Rows whose key `cnab` no longer gives.
    void apagaOsDeNinguem();
    // Said in the activity log only where the older bank return left something.
    void registraNoLog() const;

    LigacoesRetorno r;

private:
    // The rows of titles reopened since (their row no longer settled by it), while undecided:
    // the lines naming the title below the mark and the undos of them since, and whether it
    // was reversed and never returned.
    struct DesfeitoAntigo {
        QList<LinhaDoDesfeito> linhas;
        bool soEstornos = false;
    };
    // A row and what it proves of its share of its file's late interest and discount; a row
    // left unlinked, its parts where its title's row still says what the return said (an
    // undo asked about another row of its files weighs them), negative where not known.
    struct Partes {
        int bits = 0;
        qint64 mora = 0, desconto = 0;
    };

    void avanca(qint64 mais);
    void grava();
    void escreve(const PagoDoRetorno& p, const LigacaoDoPago& d, const Partes& partes);
    void fechaTrecho();
    void decidido(const PagoDoRetorno& p, const LigacaoDoPago& d);
    void leOsPagosDeNovo(qint64 de, qint64 ate);
    void leOsDesfeitos(const QList<PagoDoRetorno>& faixa);
    QSet<qint64> comMoraDesde(const QList<PagoDoRetorno>& faixa, const QList<bool>& doTitulo) const;

    const AvancoAtualizacao& avanco;
    qint64 marco = 0;
    qint64 cnabDe = 0, cnabFim = 0, cnabNovo = 0, cnabAte = 0, quantos = 0;
    qint64 entradaDe = 0, entradaAte = 0, tituloDe = 0, tituloAte = 0;
    qint64 feito = 0, total = 0;
    qint64 reabertosSemRegistro = 0;
    // The rows of titles paid here again -> the reversal line each was written after.
    std::unordered_map<qint64, qint64> depoisDe;
    // The next key `cnab` gives: keys from the last row up to it were purged at the end.
    qint64 proximaChave = 0;
    QList<TotaisDeUmRetorno> totais;
    // What is written, a batch at a time.
    QVariantList valores, chaves, arquivos;
    qsizetype naLeva = 0, arquivosNaLeva = 0;
    std::unordered_map<qint64, DesfeitoAntigo> desfeitos;
    // The rows of one run are handed over one after another: its shares are decided once the
    // run is whole, from every row's parts and what the older undos of those reopened since
    // posted.
    QList<std::pair<PagoDoRetorno, LigacaoDoPago>> doTrecho;
};

QVariant idOuNulo(qint64 id) { return id != 0 ? id64(id) : QVariant(QMetaType(QMetaType::LongLong)); }
QVariant quantiaOuNulo(qint64 q) { return q >= 0 ? quantia(Moeda{q}) : QVariant(QMetaType(QMetaType::Double)); }

void LigacaoDoRegistroAntigo::medeORegistro() {
    marco = MarcoDasLinhas();
    const auto limites = [](const QString& tabela, const QString& chave) {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT MIN(%1), MAX(%1) FROM %2").arg(chave, tabela));
        // An empty table: no range.
        if (!q.next() || q.value(0).isNull()) return std::pair<qint64, qint64>{0, 0};
        return std::pair<qint64, qint64>{q.value(0).toLongLong(), q.value(1).toLongLong() + 1};
    };
    std::tie(cnabDe, cnabFim) = limites(QStringLiteral("cnab"), QStringLiteral("cnab_id"));
    // This program's own return writes only from the mark on, so its rows come after every
    // row the older one wrote: the first of them ends the older log. Its rows are told by
    // the lines its value postings write naming each title (the older return named none):
    // a title's last rows, as many as such lines name it, are this program's (a title the
    // older return settled, undone and settled again here keeps its older row before).
    cnabNovo =
        marco > 0 && cnabFim > cnabDe
            ? db::escalar(strConn,
                          QStringLiteral(
                              "SELECT COALESCE(MIN(x.cnab_id), 0) FROM (SELECT c.cnab_id, n.vezes, ROW_NUMBER() OVER "
                              "(PARTITION BY c.digitacao_id ORDER BY c.cnab_id DESC) AS ordem FROM cnab c JOIN (SELECT "
                              "l.digitacao_id, COUNT(*) AS vezes FROM caixa_nova l JOIN entradas e ON e.entrada_id = "
                              "l.entrada_id WHERE l.caixa_id >= ? AND l.digitacao_id > 0 AND l.estorna_caixa_id IS NULL "
                              "AND e.cnab = 1 AND e.historico_id = ? GROUP BY l.digitacao_id) n ON n.digitacao_id = "
                              "c.digitacao_id WHERE c.retorno LIKE '06%') x WHERE x.ordem <= x.vezes"),
                          {id64(marco), kHistoricoBaixa})
                  .toLongLong()
            : 0;
    cnabAte = cnabNovo > 0 ? std::min(cnabFim, cnabNovo) : cnabFim;
    // With no paid occurrence there is nothing to link: the ledger is not read.
    quantos =
        marco > 0 && cnabAte > cnabDe
            ? db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%' AND cnab_id < ?"),
                          {id64(cnabAte)})
                  .toLongLong()
            : 0;
    std::tie(entradaDe, entradaAte) =
        quantos > 0 ? limites(QStringLiteral("entradas"), QStringLiteral("entrada_id")) : std::pair<qint64, qint64>{0, 0};
    // Titles settled by the return are counted only where the ledger holds older lines.
    std::tie(tituloDe, tituloAte) =
        marco > 0 ? limites(QStringLiteral("digitacao"), QStringLiteral("digitacao_id")) : std::pair<qint64, qint64>{0, 0};
    total = (cnabAte - cnabDe) * (quantos > 0) + (entradaAte - entradaDe) + quantos + (tituloAte - tituloDe);
    if (avanco) avanco(0, total);
}

void LigacaoDoRegistroAntigo::avanca(qint64 mais) {
    feito += mais;
    if (avanco) avanco(feito, total);
}

void LigacaoDoRegistroAntigo::leOsTitulos() {
    // Titles settled by the return (as it marks them, 5 and 5) whose row is gone (the log
    // purged, its keys given again) are counted: they take no part in the split (a file
    // that held one no longer adds up, and is left over), and their undo searches the
    // reversed totals of their dates. The log lost rows: the totals at its start could be
    // theirs, and the first rows are left in doubt as after keys missing.
    // A title reopened since keeps the key of its settlement's row: where that key now names
    // another title's row, or lies outside the keys the log gives, the log lost its row too
    // (a key missing in between is seen where it is).
    proximaChave =
        marco > 0 ? db::escalar(strConn, QStringLiteral("SELECT COALESCE(AUTO_INCREMENT, 0) FROM "
                                                       "information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                       "DATABASE() AND TABLE_NAME = 'cnab'"))
                        .toLongLong()
                  : 0;
    {
        db::FaixasPorTempo faixasTitulos(tituloDe, tituloAte);
        for (qint64 de, ate; faixasTitulos.proxima(de, ate);) {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT COALESCE(SUM(d.tipo_baixa = 5 AND d.baixado = 5), 0), COALESCE(SUM(NOT "
                               "(d.tipo_baixa = 5 AND d.baixado = 5) AND d.cnab_id > 0 AND (c.cnab_id IS NOT NULL OR "
                               "d.cnab_id < ? OR d.cnab_id >= ?)), 0) FROM digitacao d LEFT JOIN cnab c ON c.cnab_id = "
                               "d.cnab_id WHERE d.digitacao_id >= ? AND d.digitacao_id < ? AND (c.cnab_id IS NULL OR "
                               "COALESCE(c.digitacao_id, 0) <> d.digitacao_id)"),
                {id64(cnabDe), id64(std::max(proximaChave, cnabFim)), id64(de), id64(ate)});
            if (q.next()) {
                r.semRegistro += q.value(0).toLongLong();
                reabertosSemRegistro += q.value(1).toLongLong();
            }
            q.finish();
            if (quantos > 0) leOsPagosDeNovo(de, ate);
            avanca(ate - de);
        }
    }
}

// A title paid here more than once was reopened before each later row: its n-th
// row was written after its (n-1)-th reversal line below the mark (the older
// Estornar's or a returned cheque's, each naming it), and so were that row's
// totals. Few titles.
void LigacaoDoRegistroAntigo::leOsPagosDeNovo(qint64 de, qint64 ate) {
    std::unordered_map<qint64, QList<qint64>> linhasDe;  // title -> its paid rows, in order
    QList<qint64> repagos;
    QSqlQuery c = db::executar(
        strConn,
        QStringLiteral("SELECT c.digitacao_id, c.cnab_id FROM cnab c JOIN (SELECT digitacao_id FROM cnab "
                       "WHERE digitacao_id >= ? AND digitacao_id < ? AND retorno LIKE '06%' AND cnab_id < ? "
                       "GROUP BY digitacao_id HAVING COUNT(*) > 1) v ON v.digitacao_id = c.digitacao_id "
                       "WHERE c.retorno LIKE '06%' AND c.cnab_id < ? ORDER BY c.digitacao_id, c.cnab_id"),
        {id64(de), id64(ate), id64(cnabAte), id64(cnabAte)});
    while (c.next()) {
        QList<qint64>& l = linhasDe[c.value(0).toLongLong()];
        if (l.isEmpty()) repagos.append(c.value(0).toLongLong());
        l.append(c.value(1).toLongLong());
    }
    c.finish();
    db::EmLotes(repagos, [&](const QList<qint64>& parte) {
        std::unordered_map<qint64, qint64> quitadoPor;  // title -> the row that settles it now
        QSqlQuery d = db::executar(
            strConn,
            QStringLiteral("SELECT digitacao_id, COALESCE(cnab_id, 0) FROM digitacao WHERE digitacao_id IN (") +
                db::Marcadores(parte.size()) + QStringLiteral(") AND baixado = 5 AND tipo_baixa = 5"),
            QVariantList(parte.begin(), parte.end()));
        while (d.next()) quitadoPor[d.value(0).toLongLong()] = d.value(1).toLongLong();
        d.finish();
        QSqlQuery m = db::executar(
            strConn,
            QStringLiteral("SELECT c.digitacao_id, c.caixa_id FROM caixa_nova c JOIN entradas e ON "
                           "e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                db::Marcadores(parte.size()) +
                QStringLiteral(") AND e.historico_id = ? ORDER BY c.digitacao_id, c.caixa_id"),
            QVariantList(parte.begin(), parte.end()) << kHistoricoEstorno);
        std::unordered_map<qint64, std::pair<QList<qint64>, qsizetype>> estornos;  // below the mark; all
        while (m.next()) {
            auto& [abaixo, todas] = estornos[m.value(0).toLongLong()];
            if (m.value(1).toLongLong() < marco) abaixo.append(m.value(1).toLongLong());
            ++todas;
        }
        for (const qint64 titulo : parte) {
            const QList<qint64>& l = linhasDe[titulo];
            const auto e = estornos.find(titulo);
            if (e == estornos.end()) continue;
            const auto& [abaixo, todas] = e->second;
            for (const auto& [linha, estorno] : LimitesDoPagoDeNovo(
                     l, abaixo, todas, quitadoPor.count(titulo) && quitadoPor[titulo] == l.last()))
                depoisDe[linha] = estorno;
        }
    });
}

void LigacaoDoRegistroAntigo::leOsTotais() {
    // The return totals below the mark, found through their entries, then their lines.
    std::vector<LinhaDeTotal> linhas;
    db::FaixasPorTempo faixasEntradas(entradaDe, entradaAte);
    for (qint64 de, ate; faixasEntradas.proxima(de, ate);) {
        QMap<qint64, int> historicos;
        {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT entrada_id, historico_id FROM entradas WHERE entrada_id >= ? AND entrada_id < ? "
                               "AND cnab = 1 AND historico_id IN (25, 13, 17) AND COALESCE(digitacao_id, 0) = 0 AND "
                               "COALESCE(operacao_id, 0) = 0"),
                {id64(de), id64(ate)});
            while (q.next()) historicos.insert(q.value(0).toLongLong(), q.value(1).toInt());
        }
        const QList<qint64> entradas = historicos.keys();
        db::EmLotes(entradas, [&](const QList<qint64>& parte) {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT c.caixa_id, c.entrada_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS "
                               "SIGNED) FROM caixa_nova c WHERE c.entrada_id IN (") +
                    db::Marcadores(parte.size()) +
                    QStringLiteral(") AND c.caixa_id < ? AND c.estorna_caixa_id IS NULL AND ") + kSemDocumento,
                QVariantList(parte.begin(), parte.end()) << id64(marco));
            while (q.next())
                linhas.push_back({q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(3).toDate(),
                                  q.value(4).toLongLong(), historicos.value(q.value(1).toLongLong())});
        });
        avanca(ate - de);
    }
    std::sort(linhas.begin(), linhas.end(),
              [](const LinhaDeTotal& a, const LinhaDeTotal& b) { return a.caixa_id < b.caixa_id; });
    totais = AgrupaTotais(linhas);
}

// Each row replaced: a step cut short writes the same again.
void LigacaoDoRegistroAntigo::grava() {
    if (naLeva == 0) return;
    db::Transacao t(strConn);
    db::executar(strConn,
                 QStringLiteral("REPLACE INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao, conta_id, "
                                "caixa_valor_id, caixa_mora_id, caixa_desconto_id, inteira, partes, mora_parte, "
                                "desconto_parte) VALUES ") +
                     QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?), ").repeated(naLeva).chopped(2),
                 valores);
    db::executar(strConn,
                 QStringLiteral("DELETE FROM cnab_arquivos WHERE cnab_id IN (") + db::Marcadores(naLeva) + u')',
                 chaves);
    // The files an occurrence left unlinked could belong to, each by its value total.
    for (qsizetype a = 0; a < arquivosNaLeva; a += kLoteLigacao) {
        const qsizetype m = std::min<qsizetype>(kLoteLigacao, arquivosNaLeva - a);
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id, caixa_mora_id, "
                                    "caixa_desconto_id) VALUES ") +
                         QStringLiteral("(?, ?, ?, ?, ?), ").repeated(m).chopped(2),
                     arquivos.mid(a * 5, m * 5));
    }
    t.commit();
    avanca(naLeva);
    valores.clear();
    chaves.clear();
    arquivos.clear();
    naLeva = arquivosNaLeva = 0;
}

void LigacaoDoRegistroAntigo::escreve(const PagoDoRetorno& p, const LigacaoDoPago& d, const Partes& partes) {
    const TotaisDeUmRetorno* t = d.ligacao == LigacaoRetorno::Ligada ? &totais[d.totais] : nullptr;
    valores << id64(p.cnab_id) << id64(p.digitacao_id) << static_cast<int>(d.ligacao)
            << idOuNulo(t ? t->conta_id : 0) << idOuNulo(t ? t->caixaValor : 0) << idOuNulo(t ? t->caixaMora : 0)
            << idOuNulo(t ? t->caixaDesconto : 0) << int(d.inteira) << partes.bits
            << quantiaOuNulo(partes.mora) << quantiaOuNulo(partes.desconto);
    chaves << id64(p.cnab_id);
    if (d.ligacao != LigacaoRetorno::Ligada)
        for (const qsizetype g : d.arquivos) {
            const TotaisDeUmRetorno& a = totais[g];
            arquivos << id64(p.cnab_id) << id64(a.caixaValor) << id64(a.conta_id) << idOuNulo(a.caixaMora)
                     << idOuNulo(a.caixaDesconto);
            ++arquivosNaLeva;
        }
    switch (d.ligacao) {
    case LigacaoRetorno::Ligada: ++r.ligadas; break;
    case LigacaoRetorno::Ambigua: ++r.ambiguas; break;
    case LigacaoRetorno::SemTotais:
        ++r.semTotais;
        if (d.arquivos.isEmpty()) ++r.semArquivo;
        break;
    }
    if (++naLeva == kLoteLigacao) grava();
}

void LigacaoDoRegistroAntigo::fechaTrecho() {
    if (doTrecho.isEmpty()) return;
    const TotaisDeUmRetorno& t = totais[doTrecho.first().second.totais];
    QList<ParteDaLinha> moras, descontos;
    for (const auto& [p, d] : doTrecho) {
        const auto lido = desfeitos.find(p.cnab_id);
        const PartesLidas l =
            lido == desfeitos.end()
                ? PartesLidas{}
                : PartesDoDesfeito(lido->second.linhas, t.caixaValor, lido->second.soEstornos, marco);
        if (l.desdeOMarco) {
            moras.append({l.mora, -1});
            descontos.append({l.desconto, -1});
        } else {
            moras.append({p.mora, l.mora});
            descontos.append({p.desconto, l.desconto});
        }
    }
    const QList<ParteProvada> mora = PartesDoTotal(moras, t.caixaMora != 0 ? t.mora : 0);
    const QList<ParteProvada> desconto = PartesDoTotal(descontos, t.caixaDesconto != 0 ? t.desconto : 0);
    for (qsizetype i = 0; i < doTrecho.size(); ++i) {
        const PagoDoRetorno& p = doTrecho[i].first;
        // Neither its row nor its older undo says it: its part is not known.
        const auto desconhecida = [i](const QList<ParteDaLinha>& l) { return l[i].atual < 0 && l[i].lida < 0; };
        Partes partes{(mora[i].provada ? kMoraProvada : 0) | (desconto[i].provada ? kDescontoProvado : 0) |
                          (desconhecida(moras) || desconhecida(descontos) ? kParteDesconhecida : 0),
                      mora[i].parte, desconto[i].parte};
        desfeitos.erase(p.cnab_id);
        escreve(p, doTrecho[i].second, partes);
    }
    doTrecho.clear();
}

void LigacaoDoRegistroAntigo::decidido(const PagoDoRetorno& p, const LigacaoDoPago& d) {
    if (!doTrecho.isEmpty() && (d.ligacao != LigacaoRetorno::Ligada || d.totais != doTrecho.first().second.totais))
        fechaTrecho();
    if (d.ligacao == LigacaoRetorno::Ligada) {
        doTrecho.append({p, d});
        return;
    }
    Partes partes{0, p.mora, p.desconto};
    // Reopened since: what its undo posted, read after the first file it could belong to.
    if (const auto lido = desfeitos.find(p.cnab_id); lido != desfeitos.end() && !d.arquivos.isEmpty()) {
        qint64 primeiro = totais[d.arquivos.first()].caixaValor;
        for (const qsizetype g : d.arquivos) primeiro = std::min(primeiro, totais[g].caixaValor);
        const PartesLidas l = PartesDoDesfeito(lido->second.linhas, std::max(primeiro, p.totaisDepoisDe),
                                               lido->second.soEstornos, marco);
        if (l.mora >= 0) partes.mora = l.mora;
        if (l.desconto >= 0) partes.desconto = l.desconto;
    }
    desfeitos.erase(p.cnab_id);
    escreve(p, d, partes);
}

// What the undos of the titles reopened since posted: their lines below the mark, and
// the undos of those written since.
void LigacaoDoRegistroAntigo::leOsDesfeitos(const QList<PagoDoRetorno>& faixa) {
    std::unordered_map<qint64, QList<qint64>> porTitulo;  // title -> its rows here
    QList<qint64> reabertos;
    for (const PagoDoRetorno& p : faixa)
        if (desfeitos.count(p.cnab_id)) {
            if (porTitulo[p.digitacao_id].isEmpty()) reabertos.append(p.digitacao_id);
            porTitulo[p.digitacao_id].append(p.cnab_id);
        }
    std::sort(reabertos.begin(), reabertos.end());
    db::EmLotes(reabertos, [&](const QList<qint64>& parte) {
        QSqlQuery m = db::executar(
            strConn,
            QStringLiteral("SELECT c.digitacao_id, c.caixa_id, e.historico_id, CAST(c.valor * 10000 AS SIGNED), "
                           "c.data_lanc, c.conta_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                           "c.entrada_id WHERE c.digitacao_id IN (") +
                db::Marcadores(parte.size()) +
                QStringLiteral(") AND (c.caixa_id < ? OR c.estorna_caixa_id = c.caixa_id) AND e.historico_id IN "
                               "(?, ?, ?, ?) ORDER BY c.digitacao_id, c.caixa_id"),
            QVariantList(parte.begin(), parte.end())
                << id64(marco) << kHistoricoBaixa << kHistoricoEstorno << kHistoricoMora << kHistoricoDesconto);
        while (m.next()) {
            const LinhaDoDesfeito l{m.value(1).toLongLong(), m.value(2).toInt(),
                                    aoCentavo(m.value(3).toLongLong()), m.value(4).toDate(),
                                    m.value(5).toLongLong()};
            for (const qint64 c : porTitulo[m.value(0).toLongLong()]) desfeitos[c].linhas.append(l);
        }
    });
}

// Late interest received since the return (a line naming the title) took the row's
// mora_valor over: what the file said of it is no longer known. The return settled
// only a title that stood open: its lines up to its last reversal, and that
// reversal's own late interest (right after it, on its date and account, moving it
// the same way), came before the file, whose row wrote mora_valor afresh.
QSet<qint64> LigacaoDoRegistroAntigo::comMoraDesde(const QList<PagoDoRetorno>& faixa,
                                                   const QList<bool>& doTitulo) const {
    QList<qint64> titulos;
    for (qsizetype i = 0; i < faixa.size(); ++i)
        if (doTitulo[i]) titulos.append(faixa[i].digitacao_id);
    std::sort(titulos.begin(), titulos.end());
    titulos.erase(std::unique(titulos.begin(), titulos.end()), titulos.end());
    QSet<qint64> comMora;
    db::EmLotes(titulos, [&](const QList<qint64>& parte) {
        QSqlQuery m = db::executar(
            strConn,
            QStringLiteral("SELECT c.digitacao_id, e.historico_id, c.valor < 0, c.data_lanc, c.conta_id FROM "
                           "caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                db::Marcadores(parte.size()) +
                QStringLiteral(") AND e.historico_id IN (?, ?) ORDER BY c.digitacao_id, c.caixa_id"),
            QVariantList(parte.begin(), parte.end()) << kHistoricoMora << kHistoricoEstorno);
        qint64 titulo = 0;
        bool recebida = false;
        // The reversal its lines may follow: its sign, date and account.
        std::tuple<bool, QDate, qint64> desfeito;
        bool aposDesfeito = false;
        while (m.next()) {
            if (m.value(0).toLongLong() != titulo) {
                if (recebida) comMora.insert(titulo);
                titulo = m.value(0).toLongLong();
                recebida = aposDesfeito = false;
            }
            const std::tuple<bool, QDate, qint64> linha{m.value(2).toInt() != 0, m.value(3).toDate(),
                                                        m.value(4).toLongLong()};
            if (m.value(1).toInt() == kHistoricoEstorno) {
                desfeito = linha;
                aposDesfeito = true;
                recebida = false;
            } else if (!aposDesfeito || desfeito != linha) {
                aposDesfeito = false;
                recebida = true;
            }
        }
        if (recebida) comMora.insert(titulo);
    });
    return comMora;
}

void LigacaoDoRegistroAntigo::ligaOsPagos() {
    // The paid occurrences, in key order, with what each title's row still says of them, read
    // in ranges and decided in a window of rows as they come. Every row's key is looked at: a
    // key missing (a row deleted) says where the log was purged.
    LigacaoEmJanelas janela(totais);
    janela.decidido = [this](const PagoDoRetorno& p, const LigacaoDoPago& d) { decidido(p, d); };
    // Told by time while the window decides: a month of files may take it a while.
    QElapsedTimer desdeOAviso;
    desdeOAviso.start();
    janela.aviso = [&] {
        if (desdeOAviso.elapsed() < db::FaixasPorTempo::kAlvoMs) return;
        avanca(0);
        desdeOAviso.restart();
    };
    qint64 anterior = 0;
    bool lacuna = r.semRegistro > 0 || reabertosSemRegistro > 0;
    db::FaixasPorTempo faixasCnab(cnabDe, quantos > 0 ? cnabAte : cnabDe);
    for (qint64 de, ate; faixasCnab.proxima(de, ate);) {
        QList<PagoDoRetorno> faixa;
        QList<bool> doTitulo;  // the title's row names it back and stands settled by it
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.cnab_id, c.retorno LIKE '06%', COALESCE(c.digitacao_id, 0), DATE(c.retorno_data), "
                           "d.digitacao_id IS NOT NULL, COALESCE(d.cnab_id = c.cnab_id AND d.baixado = 5 AND "
                           "d.tipo_baixa = 5, 0), CAST(d.valor * 10000 AS SIGNED), CAST(COALESCE(d.mora_valor, 0) * "
                           "10000 AS SIGNED), CAST(COALESCE(d.desconto, 0) * 10000 AS SIGNED), COALESCE(d.estorno, 0) "
                           "<> 0 AND COALESCE(d.devolvido, 0) = 0 FROM cnab c LEFT JOIN "
                           "digitacao d ON d.digitacao_id = c.digitacao_id WHERE c.cnab_id >= ? AND c.cnab_id < ? "
                           "ORDER BY c.cnab_id"),
            {id64(de), id64(ate)});
        while (q.next()) {
            const qint64 chave = q.value(0).toLongLong();
            if (chave != anterior + 1) lacuna = true;
            anterior = chave;
            if (q.value(1).toInt() == 0) continue;
            PagoDoRetorno p;
            p.cnab_id = chave;
            p.digitacao_id = q.value(2).toLongLong();
            p.pago = q.value(3).isNull() ? QDate() : q.value(3).toDate();
            p.lacunaAntes = std::exchange(lacuna, false);
            if (const auto d = depoisDe.find(chave); d != depoisDe.end()) p.totaisDepoisDe = d->second;
            const bool existe = q.value(4).toInt() != 0, seu = q.value(5).toInt() != 0;
            if (existe) valoresDoTitulo(p, q, 6, seu);
            if (existe && !seu)
                desfeitos[chave].soEstornos = q.value(9).toInt() != 0;
            faixa.append(p);
            doTitulo.append(seu);
        }
        q.finish();
        leOsDesfeitos(faixa);
        const QSet<qint64> comMora = comMoraDesde(faixa, doTitulo);
        for (PagoDoRetorno& p : faixa) {
            if (comMora.contains(p.digitacao_id)) p.mora = -1;
            janela.junta(p);
        }
        avanca(ate - de);
    }
    // Keys given after the last row (up to this program's first): rows purged at the end.
    const bool lacunaNoFim = lacuna || (quantos > 0 && (cnabNovo > 0 ? cnabNovo : proximaChave) > anterior + 1);
    janela.termina(lacunaNoFim);
    fechaTrecho();
    grava();
}

void LigacaoDoRegistroAntigo::apagaOsDeNinguem() {
    // A row of a key no longer in `cnab` (the table emptied since) is no one's.
    db::executar(strConn, QStringLiteral("DELETE l FROM cnab_ligacoes l LEFT JOIN cnab c ON c.cnab_id = l.cnab_id AND "
                                         "c.digitacao_id = l.digitacao_id WHERE c.cnab_id IS NULL"));
    db::executar(strConn, QStringLiteral("DELETE a FROM cnab_arquivos a LEFT JOIN cnab_ligacoes l ON l.cnab_id = "
                                         "a.cnab_id WHERE l.cnab_id IS NULL"));
}

void LigacaoDoRegistroAntigo::registraNoLog() const {
    if (r.ligadas + r.ambiguas + r.semTotais > 0 || r.semRegistro > 0) {
        const auto quantas = [](qint64 n, const QString& uma, const QString& varias) {
            return QString::number(n) + u' ' + (n == 1 ? uma : varias);
        };
        GravaLogGeral(QStringLiteral("Atualização do banco de dados, baixas pelo retorno do banco anteriores à "
                                     "atualização: %1 aos totais que o seu arquivo lançou, pela ordem em que o retorno "
                                     "os gravou; sem ligação: %2 que mais de um arquivo podia conter, %3 que uma "
                                     "aplicação parada antes dos seus totais também podia ter gravado, %4 sem nenhum "
                                     "arquivo possível; %5 pelo retorno sem registro do retorno")
                          .arg(quantas(r.ligadas, QStringLiteral("ligada"), QStringLiteral("ligadas")),
                               QString::number(r.ambiguas), QString::number(r.semTotais - r.semArquivo),
                               QString::number(r.semArquivo),
                               quantas(r.semRegistro, QStringLiteral("título baixado"), QStringLiteral("títulos baixados"))));
    }
}

}  // namespace

LigacoesRetorno LigaRetornosAntigos(const AvancoAtualizacao& avanco) {
    LigacaoDoRegistroAntigo ligacao(avanco);
    ligacao.medeORegistro();
    ligacao.leOsTitulos();
    ligacao.leOsTotais();
    ligacao.ligaOsPagos();
    ligacao.apagaOsDeNinguem();
    ligacao.registraNoLog();
    return ligacao.r;
}

}  // namespace quelvar
