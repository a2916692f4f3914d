// The upgrade's report of the titles undone since the mark whose settlement may have been
// booked back twice, or from an account that never held it.
#include "lancamentos_antigos_interno.h"
#include "log_geral.h"
#include "partes_retorno.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <QElapsedTimer>
#include <QHash>
#include <map>

namespace quelvar {

using namespace antigos_interno;

namespace {

const QString kSemDocumento = QStringLiteral(
    "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0");

}  // namespace

QList<ResumoAntigoEstornado> TotaisAntigosEstornados(const AvancoAtualizacao& avanco) {
    QList<ResumoAntigoEstornado> r;
    const qint64 marco = std::max<qint64>(MarcoDasLinhas(), 0);
    if (avanco) avanco(0, marco);
    if (marco == 0) return r;
    // In ranges of the lines below the mark, each through the index of the marks: a loaded
    // server leaves the window told within a range.
    db::FaixasPorTempo faixas(0, marco, 50000);
    for (qint64 de, ate; faixas.proxima(de, ate);) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.caixa_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS SIGNED), "
                           "e.historico_id, COALESCE(s.caixa_id, 0), CAST(COALESCE(s.valor, 0) * 10000 AS SIGNED), "
                           "e.cnab = 1, TRIM(COALESCE(e.docto, '')) FROM caixa_nova c JOIN entradas e ON c.entrada_id "
                           "= e.entrada_id LEFT JOIN caixa_nova s ON s.estorna_caixa_id = c.caixa_id AND s.caixa_id "
                           "<> c.caixa_id WHERE c.estornado = ? AND c.caixa_id >= ? AND c.caixa_id < ? AND "
                           "c.estorna_caixa_id IS NULL AND e.historico_id IN (25, 13, 17) AND ") +
                kSemDocumento + QStringLiteral(" ORDER BY c.caixa_id"),
            {kEstornadoNoCaixa, id64(de), id64(ate)});
        while (q.next()) {
            ResumoAntigoEstornado e;
            e.caixa_id = q.value(0).toLongLong();
            e.conta_id = q.value(1).toLongLong();
            e.data = q.value(2).toDate();
            e.valor = Moeda{q.value(3).toLongLong()};
            e.historico = q.value(4).toInt();
            e.estorno_caixa_id = q.value(5).toLongLong();
            e.estorno = Moeda{q.value(6).toLongLong()};
            e.doRetorno = q.value(7).toInt() != 0;
            e.docto = q.value(8).toString();
            r.append(e);
        }
        if (avanco) avanco(ate, marco);
    }
    return r;
}

namespace {

// A stored link as a row gives it, from column `de`: its kind, account and the keys of its
// totals of value, late interest and discount (0: none).
TotaisDoRetorno ligacaoLida(const QSqlQuery& q, int de) {
    TotaisDoRetorno t;
    t.ligacao = static_cast<LigacaoRetorno>(q.value(de).toInt());
    t.conta_id = q.value(de + 1).toLongLong();
    for (const auto& [coluna, h] :
         {std::pair{de + 2, kHistoricoBaixa}, std::pair{de + 3, kHistoricoMora}, std::pair{de + 4, kHistoricoDesconto}})
        if (const qint64 id = q.value(coluna).toLongLong(); id != 0) {
            TotalDoRetorno x;
            x.caixa_id = id;
            x.conta_id = t.conta_id;
            x.historico = h;
            t.totais.append(x);
        }
    return t;
}

} // namespace

QMap<qint64, TotaisDoRetorno> LigacoesAnteriores(const QString& tabela) {
    QMap<qint64, TotaisDoRetorno> r;
    if (db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                            "DATABASE() AND table_name = ?"),
                    {tabela})
            .toLongLong() == 0)
        return r;
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT cnab_id, ligacao, COALESCE(conta_id, 0), COALESCE(caixa_valor_id, "
                                              "0), COALESCE(caixa_mora_id, 0), COALESCE(caixa_desconto_id, 0) FROM ") +
                                   tabela + QStringLiteral(" WHERE ligacao = 0"));
    while (q.next()) r.insert(q.value(0).toLongLong(), ligacaoLida(q, 1));
    return r;
}

namespace {

// An undo of older lines since the mark, per title: what it booked back by account, and by
// account the latest undo's date.
struct Desfeito {
    LinhasAntigas linhas;
    std::map<qint64, QDate> ate;
};
// The undos of older lines since the mark name themselves: found through that key.
std::map<qint64, Desfeito> desfeitosDesdeOMarco(qint64 marco) {
    std::map<qint64, Desfeito> desfeitos;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT c.digitacao_id, c.conta_id, e.historico_id, CAST(SUM(c.valor) * 10000 AS SIGNED), "
                       "MAX(c.data_lanc) FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE c.estorna_caixa_id "
                       ">= ? AND c.estorna_caixa_id = c.caixa_id AND c.digitacao_id > 0 AND e.historico_id IN (?, "
                       "?, ?) GROUP BY c.digitacao_id, c.conta_id, e.historico_id ORDER BY c.digitacao_id, "
                       "c.conta_id"),
        {id64(marco), kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto});
    while (q.next()) {
        Desfeito& d = desfeitos[q.value(0).toLongLong()];
        LinhasAntigas& l = d.linhas;
        const qint64 k = q.value(1).toLongLong();
        d.ate[k] = std::max(d.ate[k], q.value(4).toDate());
        if (l.contas.isEmpty() || l.contas.last().conta_id != k) l.contas.append({k, {}, {}, {}});
        LinhasAntigas::Conta& c = l.contas.last();
        const Moeda v{q.value(3).toLongLong()};
        switch (q.value(2).toInt()) {
        case kHistoricoMora: c.mora += v; break;
        case kHistoricoDesconto: c.desconto += v; break;
        default: c.valor += v; break;
        }
    }
    return desfeitos;
}

// Return totals that some titles' certain links make up whole hold no other title: per
// total, the titles linked to it.
QMap<qint64, QSet<qint64>> ligadosPorInteiro() {
    QMap<qint64, QSet<qint64>> ligados;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT COALESCE(caixa_valor_id, 0), COALESCE(caixa_mora_id, 0), "
                                                       "COALESCE(caixa_desconto_id, 0), digitacao_id FROM "
                                                       "cnab_ligacoes WHERE ligacao = 0 AND inteira = 1"));
    while (q.next())
        for (int i = 0; i < 3; ++i)
            if (q.value(i).toLongLong() != 0) ligados[q.value(i).toLongLong()].insert(q.value(3).toLongLong());
    return ligados;
}

// A day's totals by hand of an account could hold a title undone since only where the
// titles still settled by hand there on that day do not make up all of them: by how much
// they fall short, each day read once.
class FaltaNoDia {
public:
    explicit FaltaNoDia(qint64 marco) : marco(marco) {}
    Moeda operator()(qint64 conta, const QDate& dia) {
        const auto chave = std::pair{conta, dia.toJulianDay()};
        if (auto f = faltaNoDia.find(chave); f != faltaNoDia.end()) return f->second;
        const Moeda totais{db::escalar(strConn,
                                       QStringLiteral("SELECT CAST(COALESCE(SUM(ABS(c.valor)), 0) * 10000 AS SIGNED) FROM "
                                                      "caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                                                      "c.conta_id = ? AND c.data_lanc = ? AND c.caixa_id < ? AND "
                                                      "c.estorna_caixa_id IS NULL AND e.historico_id = 25 AND e.cnab = 0 "
                                                      "AND TRIM(e.docto) = 'AUTO' AND ") +
                                           kSemDocumento,
                                       {id64(conta), dia, id64(marco)})
                               .toLongLong()};
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED), COUNT(*) FROM digitacao WHERE "
                           "conta_id = ? AND baixa = ? AND baixado <> 0 AND tipo_baixa NOT IN (0, 3, 4, 5)"),
            {id64(conta), dia});
        q.next();
        // A cent of rounding per title still settled there.
        const Moeda f = totais - Moeda{q.value(0).toLongLong()} + Moeda{q.value(1).toLongLong() * kUmCentavo};
        faltaNoDia[chave] = f;
        return f;
    }

private:
    qint64 marco;
    std::map<std::pair<qint64, qint64>, Moeda> faltaNoDia;
};

// What the title's row says now.
struct RegistroDoDesfeito {
    QString docto;
    QDate entrada;
    qint64 cnabDoTitulo = 0;   // the row its undo went by
    qint64 contaDoTitulo = 0;  // the account the remittance sent it from
};
RegistroDoDesfeito registroDoDesfeito(qint64 titulo) {
    RegistroDoDesfeito t;
    QDate& entrada = t.entrada;
    qint64& cnabDoTitulo = t.cnabDoTitulo;
    qint64& contaDoTitulo = t.contaDoTitulo;
    QSqlQuery d = db::executar(
        strConn, QStringLiteral("SELECT docto, data_digitacao, COALESCE(cnab_id, 0), COALESCE(conta_id, 0) FROM "
                                "digitacao WHERE digitacao_id = ?"),
        {id64(titulo)});
    if (d.next()) {
        t.docto = d.value(0).toString().trimmed();
        entrada = d.value(1).toDate();
        cnabDoTitulo = d.value(2).toLongLong();
        contaDoTitulo = d.value(3).toLongLong();
    }
    return t;
}

// The row no longer says how it was settled: a title the bank return paid has its paid
// occurrences in `cnab`, each with the totals the sums linked it to.
struct PagoNoRetorno {
    qint64 cnab_id = 0;
    QDate pago;
    std::optional<TotaisDoRetorno> totais;
};
QList<PagoNoRetorno> pagamentosNoRetorno(qint64 titulo) {
    QList<PagoNoRetorno> pagamentos;
    QSqlQuery p = db::executar(
        strConn,
        QStringLiteral("SELECT c.cnab_id, DATE(c.retorno_data), l.ligacao, COALESCE(l.conta_id, 0), "
                       "COALESCE(l.caixa_valor_id, 0), COALESCE(l.caixa_mora_id, 0), "
                       "COALESCE(l.caixa_desconto_id, 0), ") +
            kPartesDaLigacao.arg(QStringLiteral("l")) +
            QStringLiteral(" FROM cnab c LEFT JOIN cnab_ligacoes l ON l.cnab_id = c.cnab_id AND l.digitacao_id "
                           "= c.digitacao_id WHERE c.digitacao_id = ? AND c.retorno LIKE '06%' AND "
                           "c.retorno_data IS NOT NULL ORDER BY c.cnab_id"),
        {id64(titulo)});
    while (p.next()) {
        PagoNoRetorno n{p.value(0).toLongLong(), p.value(1).toDate(), std::nullopt};
        if (!p.value(2).isNull()) {
            n.totais = ligacaoLida(p, 2);
            leParteDaLigacao(*n.totais, p, 7);
        }
        pagamentos.append(n);
    }
    return pagamentos;
}

QList<qint64> idsDosTotais(const TotaisDoRetorno& x) {
    QList<qint64> r;
    for (const TotalDoRetorno& t : x.totais) r << t.caixa_id;
    std::sort(r.begin(), r.end());
    return r;
}

// The row the undo went by, as the rule as it is now reads it: linked, or the files it could
// belong to (each by its accounts and totals, through the keys of its lines).
struct LidoAgora {
    bool ligadoAgora = false;
    QSet<qint64> contasAgora;
    bool estornadoAgora = false, moraAgora = false, descontoAgora = false;
};
LidoAgora lidoAgora(const PagoNoRetorno& p) {
    LidoAgora r;
    r.ligadoAgora = p.totais && p.totais->ligacao == LigacaoRetorno::Ligada;
    if (r.ligadoAgora) {
        r.contasAgora.insert(p.totais->conta_id);
    } else if (p.totais) {
        QSqlQuery a = db::executar(
            strConn,
            QStringLiteral("SELECT a.conta_id, COALESCE(MAX(v.estornado IN (?, ?) OR m.estornado IN (?, ?) OR "
                           "d.estornado IN (?, ?)), 0), MAX(a.caixa_mora_id IS NOT NULL), "
                           "MAX(a.caixa_desconto_id IS NOT NULL) FROM cnab_arquivos a LEFT JOIN caixa_nova v ON "
                           "v.caixa_id = a.caixa_valor_id LEFT JOIN caixa_nova m ON m.caixa_id = "
                           "a.caixa_mora_id LEFT JOIN caixa_nova d ON d.caixa_id = a.caixa_desconto_id WHERE "
                           "a.cnab_id = ? GROUP BY a.conta_id"),
            {kEstornadoNoCaixa, kEstornadoAmbiguo, kEstornadoNoCaixa, kEstornadoAmbiguo, kEstornadoNoCaixa,
             kEstornadoAmbiguo, id64(p.cnab_id)});
        while (a.next()) {
            r.contasAgora.insert(a.value(0).toLongLong());
            r.estornadoAgora = r.estornadoAgora || a.value(1).toInt() != 0;
            r.moraAgora = r.moraAgora || a.value(2).toInt() != 0;
            r.descontoAgora = r.descontoAgora || a.value(3).toInt() != 0;
        }
    }
    return r;
}

// What its undo booked of its late interest and discount, where the rule as it is now would
// not book that: linked, its share of its file's total as proven (not proven, it asks), or
// none where the file wrote no such total; not linked, none that no file it could belong to
// wrote.
void partesNaoConfirmadas(qint64 titulo, const PagoNoRetorno& p, const LidoAgora& a0, const LinhasAntigas& estornado,
                          TituloEstornadoDuasVezes& t) {
    const bool ligadoAgora = a0.ligadoAgora, moraAgora = a0.moraAgora, descontoAgora = a0.descontoAgora;
    Moeda mora, desconto;
    std::optional<QList<TotalDoRetorno>> arquivosAgora;  // its files' totals, read where needed
    QMap<qint64, std::optional<Moeda>> outrosAgora;
    QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos> candidatosAgora;
    for (const LinhasAntigas::Conta& c : estornado.contas) {
        mora += absoluto(c.mora);
        desconto += absoluto(c.desconto);
    }
    for (const auto& [h, estornadaAssim] : {std::pair{kHistoricoMora, mora}, std::pair{kHistoricoDesconto, desconto}}) {
        if (!p.totais) break;
        const QString nome = h == kHistoricoMora ? QStringLiteral("mora") : QStringLiteral("desconto");
        const QString estornada = QStringLiteral("estornado com %1 de ").arg(nome) + MostraMoeda(estornadaAssim);
        if (!ligadoAgora) {
            if (estornadaAssim == Moeda{}) continue;
            if (!(h == kHistoricoMora ? moraAgora : descontoAgora)) {
                t.partesNaoConfirmadas << estornada +
                                              QStringLiteral(", e nenhum arquivo a que o seu registro do retorno "
                                                             "podia pertencer lançou total de ") +
                                              nome;
                continue;
            }
            if (!arquivosAgora) {
                arquivosAgora = arquivosDoPago(titulo);
                outrosAgora = partesDosOutros(titulo, *arquivosAgora);
                candidatosAgora = candidatosDosArquivos(titulo, *arquivosAgora);
            }
            const ParteDoPerguntado c =
                parteDoPerguntado(*arquivosAgora, outrosAgora, candidatosAgora, h, estornadaAssim);
            const QString essa =
                (h == kHistoricoMora ? QStringLiteral("essa ") : QStringLiteral("esse ")) + nome;
            if (c == ParteDoPerguntado::NaoLancada)
                t.partesNaoConfirmadas << estornada + QStringLiteral(", e nenhum total de ") + nome +
                                              QStringLiteral(" dos arquivos a que o seu registro do retorno "
                                                             "podia pertencer pode conter ") +
                                              essa +
                                              QStringLiteral(" além das partes que os outros títulos do arquivo "
                                                             "provam");
            else if (c == ParteDoPerguntado::Incerta)
                t.partesNaoConfirmadas << estornada + QStringLiteral(", e só alguns dos arquivos a que o seu "
                                                                     "registro do retorno podia pertencer "
                                                                     "lançaram um total de ") +
                                              nome + QStringLiteral(" que pode conter ") + essa +
                                              (h == kHistoricoMora ? QStringLiteral(": nada diz se o seu arquivo a lançou")
                                                                   : QStringLiteral(": nada diz se o seu arquivo o lançou"));
            continue;
        }
        const bool temTotal = std::any_of(p.totais->totais.begin(), p.totais->totais.end(),
                                          [h](const TotalDoRetorno& x) { return x.historico == h; });
        const bool provada = p.totais->partes & (h == kHistoricoMora ? kMoraProvada : kDescontoProvado);
        const Moeda doArquivo = h == kHistoricoMora ? p.totais->moraParte : p.totais->descontoParte;
        if (!temTotal) {
            if (estornadaAssim != Moeda{})
                t.partesNaoConfirmadas << estornada + QStringLiteral(", e o seu arquivo não lançou total de ") + nome;
        } else if (!provada) {
            t.partesNaoConfirmadas << estornada +
                                          QStringLiteral(", e a sua parte no total de %1 do seu arquivo não se "
                                                         "pode provar")
                                              .arg(nome);
        } else if (estornadaAssim != doArquivo) {
            t.partesNaoConfirmadas << estornada +
                                          QStringLiteral(", e a sua parte no total de %1 do seu arquivo é ")
                                              .arg(nome) +
                                          MostraMoeda(doArquivo);
        }
    }
}

// An earlier link of it, where the rule as it is now would not have booked the title back
// from the account it was booked back from: linked to totals of another account, or not
// linked and its files of other accounts (or of several, or none), or one of them reversed.
// Its totals, as the ledger has them.
void ligacaoNaoConfirmada(const PagoNoRetorno& p, const LidoAgora& a0, const LinhasAntigas& estornado,
                          const QMap<qint64, TotaisDoRetorno>& anteriores, const QString& comoLigadas,
                          TituloEstornadoDuasVezes& t) {
    const bool ligadoAgora = a0.ligadoAgora, estornadoAgora = a0.estornadoAgora;
    const QSet<qint64>& contasAgora = a0.contasAgora;
    const auto ids = idsDosTotais;
    const auto antes = anteriores.find(p.cnab_id);
    if (antes == anteriores.end()) return;
    if (ligadoAgora && ids(*p.totais) == ids(*antes)) return;
    QSet<qint64> daUndo;
    for (const LinhasAntigas::Conta& c : estornado.contas)
        if (c.valor != Moeda{}) daUndo.insert(c.conta_id);
    if (!estornadoAgora && daUndo.size() == 1 && contasAgora == daUndo) return;
    const QList<qint64> deles = ids(*antes);
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT caixa_id, conta_id, data_lanc, CAST(valor * 10000 AS SIGNED), estornado FROM "
                       "caixa_nova WHERE caixa_id IN (") +
            db::Marcadores(deles.size()) + QStringLiteral(") ORDER BY caixa_id"),
        QVariantList(deles.begin(), deles.end()));
    while (q.next()) t.ligacaoNaoConfirmada.append(resumoLido(q));
    t.comoLigado = comoLigadas;
}

// The lines of the files a row left among files only could be (cnab_arquivos), every kind.
QSet<qint64> linhasDosArquivos(qint64 cnab_id) {
    QSet<qint64> r;
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT caixa_valor_id, COALESCE(caixa_mora_id, 0), "
                                              "COALESCE(caixa_desconto_id, 0) FROM cnab_arquivos WHERE cnab_id = ?"),
                               {id64(cnab_id)});
    while (q.next())
        for (int i = 0; i < 3; ++i)
            if (q.value(i).toLongLong() != 0) r.insert(q.value(i).toLongLong());
    return r;
}

// The reversed totals that could hold what its undo booked back, account by account. For the
// bank return: linked, its own totals that the cash book reversed, of the kinds it holds; not
// linked, a return total no other titles' links make up whole, dated from the payment date,
// within the span in any account, past it in the account it was booked back from (a row left
// among files only, with its files known: only theirs, as the undo reads it). By hand or
// by repurchase: a total of the account it was booked back from, between the title's entry
// and its undo.
void resumosQuePodiamConter(qint64 titulo, const Desfeito& desfeito, const QDate& entrada,
                            const QList<PagoNoRetorno>& pagamentos, const QList<ResumoAntigoEstornado>& estornados,
                            const QMap<qint64, QSet<qint64>>& ligados, FaltaNoDia& falta, TituloEstornadoDuasVezes& t) {
    const LinhasAntigas& estornado = desfeito.linhas;
    QHash<qint64, QSet<qint64>> seus;  // per row left among files only, its files' lines
    for (const PagoNoRetorno& p : pagamentos)
        if (p.totais && p.totais->ligacao == LigacaoRetorno::Ambigua)
            seus.insert(p.cnab_id, linhasDosArquivos(p.cnab_id));
    QSet<qint64> vistos;
    const auto junta = [&](QList<ResumoAntigoEstornado>& em, const ResumoAntigoEstornado& e) {
        if (!vistos.contains(e.caixa_id)) {
            vistos.insert(e.caixa_id);
            em.append(e);
        }
    };
    for (const LinhasAntigas::Conta& c : estornado.contas) {
        const Moeda valor = absoluto(c.valor);
        if (valor == Moeda{}) continue;
        const Moeda parte[] = {valor, absoluto(c.mora), absoluto(c.desconto)};
        const auto parteDe = [&](int h) {
            return h == kHistoricoMora ? parte[1] : h == kHistoricoDesconto ? parte[2] : parte[0];
        };
        for (const PagoNoRetorno& p : pagamentos) {
            // Linked: its own totals that the cash book reversed, of the kinds it holds.
            if (p.totais && p.totais->ligacao == LigacaoRetorno::Ligada) {
                for (const TotalDoRetorno& x : p.totais->totais) {
                    if (!(Moeda{} < parteDe(x.historico))) continue;
                    for (const ResumoAntigoEstornado& e : estornados)
                        if (e.caixa_id == x.caixa_id) junta(t.resumos, e);
                }
                continue;
            }
            // Not linked: a return total no other titles' links make up whole, dated from
            // the payment date, within the span in any account, past it in the account it
            // was booked back from.
            const auto deOutros = [&](qint64 total) {
                const auto l = ligados.find(total);
                return l != ligados.end() && !l->contains(titulo);
            };
            const QSet<qint64> arquivos = seus.value(p.cnab_id);
            for (const ResumoAntigoEstornado& e : estornados)
                if (e.doRetorno && !deOutros(e.caixa_id) && (arquivos.isEmpty() || arquivos.contains(e.caixa_id)) &&
                    e.data >= p.pago &&
                    (e.data <= p.pago.addDays(kDiasRetornoSemLigacao) || e.conta_id == c.conta_id) &&
                    totalCabe(e.historico, e.valor, parteDe(e.historico)))
                    junta(t.resumos, e);
        }
        if (!pagamentos.isEmpty()) continue;
        // By hand or by repurchase: a total of the account it was booked back from,
        // between the title's entry and its undo. A repurchase's total names the title;
        // totals by hand hold it only on a day whose titles still settled there fall
        // short of them.
        const QDate de = entrada.isValid() ? entrada : QDate(1900, 1, 1), ate = desfeito.ate.at(c.conta_id);
        for (const ResumoAntigoEstornado& e : estornados) {
            if (e.doRetorno || e.historico != kHistoricoBaixa || e.conta_id != c.conta_id || e.data < de ||
                ate < e.data)
                continue;
            if (e.docto.compare(QStringLiteral("AUTO"), Qt::CaseInsensitive) != 0) {
                if (!t.docto.isEmpty() && e.docto == t.docto) junta(t.resumos, e);
                continue;
            }
            if (!(absoluto(e.valor) + Moeda{kUmCentavo} < valor) && !(falta(e.conta_id, e.data) < valor))
                junta(t.resumos, e);
        }
    }
}

}  // namespace

QList<TituloEstornadoDuasVezes> TitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                                         const QMap<qint64, TotaisDoRetorno>& anteriores,
                                                         const AvancoAtualizacao& avanco, const QString& comoLigadas,
                                                         bool perguntavaPelaConta) {
    QList<TituloEstornadoDuasVezes> r;
    const qint64 marco = MarcoDasLinhas();
    if (marco <= 0) {
        if (avanco) avanco(0, 0);
        return r;
    }
    const std::map<qint64, Desfeito> desfeitos = desfeitosDesdeOMarco(marco);
    const QMap<qint64, QSet<qint64>> ligados = ligadosPorInteiro();
    FaltaNoDia falta(marco);
    const qint64 total = static_cast<qint64>(desfeitos.size());
    qint64 feito = 0;
    if (avanco) avanco(0, total);
    QElapsedTimer desdeOAviso;
    desdeOAviso.start();
    for (const auto& [titulo, desfeito] : desfeitos) {
        ++feito;
        // Told by time: a busy server answers a hundred titles slower than a quiet one.
        if (avanco && desdeOAviso.elapsed() >= db::FaixasPorTempo::kAlvoMs) {
            avanco(feito, total);
            desdeOAviso.restart();
        }
        const LinhasAntigas& estornado = desfeito.linhas;
        TituloEstornadoDuasVezes t;
        t.digitacao_id = titulo;
        t.estornado = estornado;
        const RegistroDoDesfeito registro = registroDoDesfeito(titulo);
        t.docto = registro.docto;
        const QList<PagoNoRetorno> pagamentos = pagamentosNoRetorno(titulo);
        QList<qint64> contasDaOutra;  // the file's account and the title's, for outraConta
        // The row the undo went by, as the rule as it is now decides it.
        for (const PagoNoRetorno& p : pagamentos) {
            if (p.cnab_id != registro.cnabDoTitulo) continue;
            const LidoAgora agora = lidoAgora(p);
            partesNaoConfirmadas(titulo, p, agora, estornado, t);
            // Linked, its value booked back with no question from its file's account while its
            // row names another: the title's own account now makes that a question. A release
            // that asked so already booked it back so only on a Yes.
            if (!perguntavaPelaConta && agora.ligadoAgora && registro.contaDoTitulo != 0 &&
                registro.contaDoTitulo != p.totais->conta_id &&
                std::any_of(estornado.contas.begin(), estornado.contas.end(), [&](const LinhasAntigas::Conta& c) {
                    return c.conta_id == p.totais->conta_id && c.valor != Moeda{};
                })) {
                t.outraConta = QStringLiteral("desfeito sem pergunta da %1, pela ligação ao seu arquivo, e o título é da "
                                              "%2, pela qual a remessa o enviou");
                contasDaOutra = {p.totais->conta_id, registro.contaDoTitulo};
            }
            ligacaoNaoConfirmada(p, agora, estornado, anteriores, comoLigadas, t);
        }
        resumosQuePodiamConter(titulo, desfeito, registro.entrada, pagamentos, estornados, ligados, falta, t);
        if (t.resumos.isEmpty() && t.ligacaoNaoConfirmada.isEmpty() && t.partesNaoConfirmadas.isEmpty() &&
            t.outraConta.isEmpty())
            continue;
        const auto porId = [](const ResumoAntigoEstornado& a, const ResumoAntigoEstornado& b) {
            return a.caixa_id < b.caixa_id;
        };
        std::sort(t.resumos.begin(), t.resumos.end(), porId);
        std::sort(t.ligacaoNaoConfirmada.begin(), t.ligacaoNaoConfirmada.end(), porId);
        QList<qint64> contas;
        for (const LinhasAntigas::Conta& c : estornado.contas) contas << c.conta_id;
        for (const ResumoAntigoEstornado& e : t.resumos) contas << e.conta_id;
        for (const ResumoAntigoEstornado& e : t.ligacaoNaoConfirmada) contas << e.conta_id;
        contas << contasDaOutra;
        t.nomesDasContas = nomesDasContas(contas);
        if (!t.outraConta.isEmpty())
            t.outraConta = t.outraConta.arg(nomeDaConta(t.nomesDasContas, contasDaOutra[0]),
                                            nomeDaConta(t.nomesDasContas, contasDaOutra[1]));
        r.append(t);
    }
    if (avanco && total > 0) avanco(total, total);
    return r;
}

QString DescreveTituloEstornadoDuasVezes(const TituloEstornadoDuasVezes& t) {
    QStringList contas;
    for (const LinhasAntigas::Conta& c : t.estornado.contas)
        contas << nomeDaConta(t.nomesDasContas, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
    QString d = QStringLiteral("título %1").arg(t.digitacao_id) +
                (t.docto.isEmpty() ? QString() : QStringLiteral(" (") + t.docto + u')') +
                QStringLiteral(": estornado da ") + contas.join(QStringLiteral("; da "));
    if (!t.resumos.isEmpty())
        d += QStringLiteral("; no livro caixa: ") + descreveResumos(t.resumos, t.nomesDasContas);
    if (!t.ligacaoNaoConfirmada.isEmpty()) {
        QStringList totais;
        for (const ResumoAntigoEstornado& e : t.ligacaoNaoConfirmada)
            totais << QStringLiteral("lançamento %1 de %2 na ")
                              .arg(e.caixa_id)
                              .arg(e.data.toString(QStringLiteral("dd/MM/yyyy"))) +
                          nomeDaConta(t.nomesDasContas, e.conta_id) + QStringLiteral(", ") + MostraMoeda(e.valor);
        d += QStringLiteral("; ligado ") + t.comoLigado + QStringLiteral(" aos totais ") +
             totais.join(QStringLiteral(", ")) +
             QStringLiteral(", que a ordem em que o retorno os gravou não confirma");
    }
    if (!t.partesNaoConfirmadas.isEmpty()) d += QStringLiteral("; ") + t.partesNaoConfirmadas.join(QStringLiteral("; "));
    if (!t.outraConta.isEmpty()) d += QStringLiteral("; ") + t.outraConta;
    return d;
}

QString ComoFoiEstornado(const TituloEstornadoDuasVezes& t) {
    QStringList como;
    if (!t.resumos.isEmpty()) como << QStringLiteral("duas vezes");
    if (!t.ligacaoNaoConfirmada.isEmpty())
        como << QStringLiteral("pelos totais de um arquivo que a ordem do retorno não confirma");
    const auto com = [&](const QString& nome) {
        return std::any_of(t.partesNaoConfirmadas.begin(), t.partesNaoConfirmadas.end(), [&](const QString& p) {
            return p.startsWith(QStringLiteral("estornado com ") + nome + u' ');
        });
    };
    const bool mora = com(QStringLiteral("mora")), desconto = com(QStringLiteral("desconto"));
    if (mora || desconto)
        como << QStringLiteral("com ") +
                    (mora && desconto ? QStringLiteral("mora e desconto")
                     : mora           ? QStringLiteral("mora")
                                      : QStringLiteral("desconto")) +
                    QStringLiteral(" que o seu arquivo não confirma");
    if (!t.outraConta.isEmpty()) como << QStringLiteral("sem pergunta da conta do seu arquivo, e o título é de outra conta");
    return QStringLiteral("baixa estornada ") + como.join(QStringLiteral(" e "));
}

QString AvisaTitulosEstornadosDuasVezes(const QList<ResumoAntigoEstornado>& estornados,
                                        const QMap<qint64, TotaisDoRetorno>& anteriores,
                                        const AvancoAtualizacao& avanco,
                                        const QString& comoLigadas, bool perguntavaPelaConta) {
    const QList<TituloEstornadoDuasVezes> titulos =
        TitulosEstornadosDuasVezes(estornados, anteriores, avanco, comoLigadas, perguntavaPelaConta);
    if (titulos.isEmpty()) return {};
    QStringList linhas;
    for (const TituloEstornadoDuasVezes& t : titulos) {
        const QString d = DescreveTituloEstornadoDuasVezes(t);
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: ") + ComoFoiEstornado(t) + QStringLiteral(", ") + d);
        if (linhas.size() < kDuasVezesNaMensagem) linhas << d + u'.';
    }
    const qsizetype n = titulos.size();
    QString texto =
        QStringLiteral("Estes títulos foram estornados pelos dados do título depois da atualização anterior, mas um "
                       "lançamento que podia conter a sua baixa já tinha sido estornado no livro caixa antes dela, ou "
                       "foram estornados dos totais de um arquivo do retorno aos quais uma versão anterior os ligou ") +
        comoLigadas +
        QStringLiteral(": a baixa pode ter voltado duas vezes, ou de uma conta que não a recebeu, ou com mora ou "
                       "desconto que o seu arquivo não lançou. Confira cada um e corrija com um lançamento no livro "
                       "caixa:\n") +
        linhas.join(u'\n');
    // A screenful: the rest is in the activity log, one line a title.
    if (n > linhas.size())
        texto += QStringLiteral("\n... e mais %1 títulos. A lista completa, com os %2, está no log de atividades: "
                                "Acessórios › Gravar Log em arquivo, pedindo pelo menos %3 transações.")
                     .arg(n - linhas.size())
                     .arg(n)
                     .arg(n + 50);
    return texto;
}

}  // namespace quelvar
