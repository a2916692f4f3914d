// How the undo's messages and the upgrade's reports name accounts, amounts, reversed totals,
// files and what each gave back.
#include "lancamentos_antigos_interno.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace quelvar::antigos_interno {

// Each distinct account goes in with an empty name first and the query then overwrites the ones it
// finds, so an account with no row in contas still has its key in the result. Skipping a repeated
// id keeps one placeholder to each bound value: 2, 2, 5 asks for IN (?,?) with 2 and 5.
QMap<qint64, QString> nomesDasContas(const QList<qint64>& contas) {
    QMap<qint64, QString> r;
    QStringList marcas;
    QVariantList valores;
    for (qint64 c : contas) {
        if (r.contains(c)) continue;
        r.insert(c, QString());
        marcas << QStringLiteral("?");
        valores << id64(c);
    }
    // IN () is not valid SQL, so an empty list returns before the query is built.
    if (marcas.isEmpty()) return r;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT conta_id, nome FROM contas WHERE conta_id IN (") + marcas.join(u',') + u')',
        valores);
    while (q.next()) r.insert(q.value(0).toLongLong(), q.value(1).toString().trimmed());
    return r;
}
QString nomeDaConta(const QMap<qint64, QString>& nomes, qint64 conta_id) {
    // value() gives an empty text for an id the map does not hold, so an account left out of
    // `nomes` and one without a name both read as "conta 2", with no empty parentheses.
    const QString nome = nomes.value(conta_id);
    return QStringLiteral("conta %1").arg(conta_id) + (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')');
}
// The amounts go to MostraMoeda with the sign they come in; unlike descreveDevolvido, nothing here
// turns a negative discount positive.
QString partes(Moeda valor, Moeda mora, Moeda desconto) {
    return QStringLiteral("valor ") + MostraMoeda(valor) + QStringLiteral(", mora ") + MostraMoeda(mora) +
           QStringLiteral(", desconto ") + MostraMoeda(desconto);
}
// "conta 2 (BANCO A): valor R$ 1,00, mora R$ 0,00, desconto R$ 0,00; conta ...".
QString porConta(const LinhasAntigas& l, const QMap<qint64, QString>& nomes) {
    // With no accounts in `l` the result is an empty text.
    QStringList r;
    for (const LinhasAntigas::Conta& c : l.contas)
        r << nomeDaConta(nomes, c.conta_id) + QStringLiteral(": ") + partes(c.valor, c.mora, c.desconto);
    return r.join(QStringLiteral("; "));
}
// "lançamento 12 de 12/03/2026 na conta 2 (BANCO A), R$ 1.000,00, estornado pelo
// lançamento 15, -R$ 1.000,00".
QString descreveResumos(const QList<ResumoAntigoEstornado>& resumos, const QMap<qint64, QString>& nomes) {
    QStringList r;
    for (const ResumoAntigoEstornado& e : resumos) {
        QString t = QStringLiteral("lançamento %1 de %2 na ")
                        .arg(e.caixa_id)
                        .arg(e.data.toString(QStringLiteral("dd/MM/yyyy"))) +
                    nomeDaConta(nomes, e.conta_id) + QStringLiteral(", ") + MostraMoeda(e.valor);
        // The ambiguous mark is tested first: a row that has it names no reversing line, even when
        // estorno_caixa_id is filled in. An id of 0 means the reversing line is not known, and
        // then only the fact of the reversal is told.
        if (e.ambiguo)
            t += QStringLiteral(", com um estorno que não se pode ligar com certeza a um só lançamento");
        else if (e.estorno_caixa_id != 0)
            t += QStringLiteral(", estornado pelo lançamento %1, ").arg(e.estorno_caixa_id) + MostraMoeda(e.estorno);
        else
            t += QStringLiteral(", estornado");
        r << t;
    }
    return r.join(QStringLiteral("; "));
}

QString nomeDaParte(int historico) {
    // Any history other than late interest and discount reads as "valor", so a new kind of part
    // needs its own case here.
    return historico == kHistoricoMora       ? QStringLiteral("mora")
           : historico == kHistoricoDesconto ? QStringLiteral("desconto")
                                             : QStringLiteral("valor");
}
// "o arquivo de 10/03/2026 na conta 4 (BANCO C) lançou R$ 1.770,00 de valor (lançamento 7) e
// já devolveu R$ 1.000,00, pelo título 5 (X)".
QString descreveDevolvido(const TotalDoRetorno& t, const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos,
                          const QMap<qint64, QString>& nomes) {
    // A total with no entry in `devolvidos` gets a default Devolvido, whose empty title list leads
    // to "nada devolveu" below.
    const FatosBaixaAntiga::Devolvido d = devolvidos.value(t.caixa_id);
    // A discount total is negative in the ledger, so its size is shown and the word for the part
    // tells which kind it is.
    QString r = QStringLiteral("o arquivo de ") + t.data.toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(" na ") + nomeDaConta(nomes, t.conta_id) + QStringLiteral(" lançou ") +
                MostraMoeda(absoluto(t.valor)) + QStringLiteral(" de ") + nomeDaParte(t.historico) +
                QStringLiteral(" (lançamento %1) e ").arg(t.caixa_id);
    // The list of titles decides this, not the amount in d.valor.
    if (d.titulos.isEmpty()) return r + QStringLiteral("nada devolveu");
    r += QStringLiteral("já devolveu ") + MostraMoeda(d.valor) +
         (d.titulos.size() == 1 ? QStringLiteral(", pelo título ") : QStringLiteral(", pelos títulos ")) +
         d.titulos.join(QStringLiteral(", "));
    // Draws the older program made itself are told apart from later undos. With one title in all,
    // "foi" is enough; with titles 5 and 8 and only 8 in `antigos`, the text must say which: "o do
    // título 8 foi".
    if (d.antigos.size() == 1)
        r += QStringLiteral(" (") + (d.titulos.size() == 1 ? QStringLiteral("foi") : QStringLiteral("o do título ") + d.antigos.first() + QStringLiteral(" foi")) +
             QStringLiteral(" o estorno do programa anterior, antes da atualização, e não um título estornado desde então)");
    else if (d.antigos.size() > 1)
        r += QStringLiteral(" (os dos títulos ") + d.antigos.join(QStringLiteral(", ")) +
             QStringLiteral(" foram estornos do programa anterior, antes da atualização, e não títulos estornados desde "
                            "então)");
    return r;
}
// "o de 12/03/2026 na conta 2 (BANCO A), total R$ 1.500,00 (lançamento 7); o de ...", by
// their value totals, the first kArquivosNaPergunta, then how many more.
QString listaArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                      const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos) {
    QStringList r;
    qsizetype mais = 0;
    for (const TotalDoRetorno& t : arquivos) {
        // `arquivos` may hold up to three kinds of total for the same file; counting value totals
        // alone names a file once and keeps the others out of `mais`.
        if (t.historico != kHistoricoBaixa) continue;
        // `r` holds one text per file named so far, so its size is the count against the limit.
        // With 14 value totals, 12 are named and `mais` ends at 2, giving "e mais 2 arquivos";
        // with 13 it gives "e mais um arquivo".
        if (r.size() == kArquivosNaPergunta) {
            ++mais;
            continue;
        }
        r << QStringLiteral("o de ") + t.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" na ") +
                 nomeDaConta(nomes, t.conta_id) + QStringLiteral(", total ") + MostraMoeda(t.valor) +
                 QStringLiteral(" (lançamento %1").arg(t.caixa_id) +
                 // What the undos since the upgrade gave back from it, where any did.
                 (devolvidos.contains(t.caixa_id)
                      ? QStringLiteral(", do qual já foram devolvidos ") + MostraMoeda(devolvidos[t.caixa_id].valor)
                      : QString()) +
                 u')';
    }
    // These go in after the loop, since an extra entry in `r` would upset the count against
    // kArquivosNaPergunta.
    if (mais == 1) r << QStringLiteral("e mais um arquivo");
    if (mais > 1) r << QStringLiteral("e mais %1 arquivos").arg(mais);
    return r.join(QStringLiteral("; "));
}
// "O seu registro do retorno podia ser de qualquer destes arquivos: ... . ", empty where none.
QString descreveArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                         const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos) {
    // The list is also empty when `arquivos` holds late-interest or discount totals but no value
    // total; the whole sentence is then left out. The closing space lets the caller's next
    // sentence follow directly.
    const QString lista = listaArquivos(arquivos, nomes, devolvidos);
    if (lista.isEmpty()) return QString();
    return QStringLiteral("O seu registro do retorno podia ser de qualquer destes arquivos: ") + lista +
           QStringLiteral(". ");
}

}  // namespace quelvar::antigos_interno
