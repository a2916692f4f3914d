/*
 * Computes the portfolio overview for one period and writes it as box texts in a VisaoGeral.
 * ExecutaVisaoGeral clears the old figures, builds one Execucao around the model, and passes it
 * through the calculation functions in a fixed order. Those functions query the database or the
 * registry and store formatted text, which later functions parse back into numbers, so a source
 * box must be filled before the figure that uses it. Database and conversion failures are caught
 * step by step and remembered as one flag, which becomes the result. ListagemDiariaVisao repeats
 * the whole run once per day.
 */
#include "visao_geral.h"

#include "banco.h"
#include "formatos.h"
#include "numeros.h"
#include "registro.h"

#include <QSqlQuery>
#include <cmath>
#include <functional>

namespace quelvar {

namespace {

using namespace caixa_visao;

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// A deleted title is in no figure, as in no list behind one.
const QString kJuncaoTitulos =
    QStringLiteral("From digitacao JOIN operacao ON digitacao.operacao_id = operacao.operacao_id AND "
                   "digitacao.excluido = 0 ");
// These are inner joins, so a posting counts only when its entry, history code and category all
// exist. The text ends in a space so that a WHERE can follow directly.
const QString kJuncaoCaixa = QStringLiteral(
    "FROM caixa_nova JOIN (entradas, historico, historico_cat) ON caixa_nova.entrada_id = entradas.entrada_id AND "
    "entradas.historico_id = historico.historico_id AND historico.historico_cat_id = historico_cat.historico_cat_id ");

QString moeda(double x) { return MostraMoeda(Moeda::deDouble(x)); }
double numero(const QString& texto) { return ConverteNumero(texto); }
// Keeps NULL apart from zero. SUM over no rows gives NULL, and some callers leave the box as it
// was in that case while others take 0.
std::optional<double> numeroDoCampo(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDouble();
}

// An empty box gives no bound; a text that is no date is bound as NULL (nothing matches it).
QVariant dataDoTexto(const QString& texto) {
    const QDate d = QDate::fromString(texto, kFormatoData);
    // The null still carries the date type. In SQL a comparison with NULL is not true, so the
    // bound shuts out the rows instead of dropping the filter as an empty box does.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// The state one run shares between its steps: the connection text, the model, the two period
// texts, the failure flag and the total left by prazoReal for taxas. It keeps a reference to the
// model, which must outlive it.
class Execucao {
public:
    // The period is read once here, so changing the period boxes during a run does not move the
    // bounds of its queries.
    Execucao(const QString& strConn, VisaoGeral& v) : strConn_(strConn), v_(v) {
        ini_ = v.texto(ini).trimmed();
        fim_ = v.texto(fim).trimmed();
    }

    // Returns a reference into the hash, which callers hold across several steps. Adding a new key
    // could move the entries, so the boxes written here must already exist; ExecutaVisaoGeral
    // creates them through CaixasFigurasVisao.
    QString& caixa(const QString& nome) { return v_.caixas[nome]; }
    // The number comes from the text, so later figures inherit its rounding and cuts. The lookup
    // is by value and adds no key, which keeps references from caixa() valid.
    double le(const QString& nome) const { return numero(v_.texto(nome)); }

    // One statement or step: a failure is written to the trace and the run goes on.
    template <class F>
    void passo(const char* nome, F f) {
        // A return inside f ends that step only. After an exception the box keeps what it held
        // before the failing statement, so several callers put a zero in it first.
        try {
            f();
        } catch (const db::Erro& e) {
            falha(nome, e.texto());
        } catch (const std::exception& e) {
            falha(nome, QString::fromUtf8(e.what()));
        }
    }

    // "col >= ?" and "col <= ?" for the boxes that are not empty, with their values.
    QStringList faixa(const QString& coluna, QVariantList& v) const {
        // Both bounds are inclusive. The values go into v in the order of their question marks, so
        // a caller adding a condition with its own value must append both after this call, as
        // receita does.
        QStringList c;
        if (!ini_.isEmpty()) {
            c << coluna + QStringLiteral(" >= ?");
            v << dataDoTexto(ini_);
        }
        if (!fim_.isEmpty()) {
            c << coluna + QStringLiteral(" <= ?");
            v << dataDoTexto(fim_);
        }
        return c;
    }
    // For balances and positions: the start of the period is ignored, and rows from the beginning
    // up to FIM count.
    QStringList ateFim(const QString& coluna, QVariantList& v) const {
        if (fim_.isEmpty()) return {};
        v << dataDoTexto(fim_);
        return {coluna + QStringLiteral(" <= ?")};
    }
    // FIM as a value of the position's own conditions (not a period bound): NULL when empty.
    QVariant dFim() const { return fim_.isEmpty() ? QVariant(QMetaType(QMetaType::QDate)) : dataDoTexto(fim_); }

    // The trailing space lets GROUP BY be appended directly. With no conditions the result is
    // empty, so the text before it must end in a space of its own.
    static QString onde(const QStringList& c) {
        return c.isEmpty() ? QString() : QStringLiteral("WHERE ") + c.join(QStringLiteral(" AND ")) + u' ';
    }
    QSqlQuery executa(const QString& sql, const QVariantList& v) { return db::executar(strConn_, sql, v); }

    bool falhou() const { return falhou_; }
    double totalPrazo = 0;

private:
    void falha(const char* nome, const QString& texto) {
        falhou_ = true;
        GravaDebug(QStringLiteral("Visão geral, ") + QLatin1String(nome) + QStringLiteral(": ") + texto);
    }

    QString strConn_;
    VisaoGeral& v_;
    QString ini_, fim_;
    bool falhou_ = false;
};

void operacoes(Execucao& x) {
    x.passo("txOperacoes", [&] {
        QVariantList v;
        QStringList c = x.faixa(QStringLiteral("operacao.data_2"), v);
        c << QStringLiteral("invalida = 0");
        // COUNT gives a row even when nothing matches, so an empty period shows 0; the box stays
        // blank only if the statement fails.
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Operac FROM operacao ") + x.onde(c), v);
        if (q.next()) x.caixa(QStringLiteral("txOperacoes")) = QString::number(q.value(0).toLongLong());
    });
    x.passo("tx_acertos", [&] {
        QVariantList v;
        const QStringList c = x.faixa(QStringLiteral("data_2"), v);
        QSqlQuery q = x.executa(QStringLiteral("SELECT SUM(subtot_reemb) as valor FROM operacao ") + x.onde(c), v);
        if (q.next()) x.caixa(QStringLiteral("tx_acertos")) = moeda(numeroDoCampo(q.value(0)).value_or(0));
    });
    x.passo("txBruto", [&] {
        QVariantList v;
        QStringList c = x.faixa(QStringLiteral("operacao.data_2"), v);
        c << QStringLiteral("invalida = 0");
        // One statement fills three boxes, so they succeed or fail together. The columns come as
        // custodiado, bruto, liquido, which is why the indexes below are 1, 2 and 0.
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE SUM(custodiado) As custodiado, SUM(bruto) As "
                                               "Valorbruto, SUM(liquido) As Valorliquido FROM operacao ") +
                                    x.onde(c),
                                v);
        if (!q.next()) return;
        x.caixa(QStringLiteral("txBruto")) = moeda(numeroDoCampo(q.value(1)).value_or(0));
        x.caixa(QStringLiteral("txLiquido")) = moeda(numeroDoCampo(q.value(2)).value_or(0));
        x.caixa(QStringLiteral("txCustodia")) = moeda(numeroDoCampo(q.value(0)).value_or(0));
    });
}

// Income of one history code: its postings on the other accounts less those on the general cash.
void receita(Execucao& x, const QString& nome, int historico) {
    QString& caixa = x.caixa(nome);
    caixa = moeda(0);
    // Runs the same sum for one account condition. The account condition has no value of its own,
    // so the bound values are the period first and the history code last.
    const auto soma = [&](const char* conta) {
        QVariantList v;
        QStringList c{QLatin1String(conta)};
        c += x.faixa(QStringLiteral("caixa_nova.data_lanc"), v);
        c << QStringLiteral("historico.historico_id = ?");
        v << historico;
        // The trailing space of the join text is cut because the next piece starts with one.
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.Valor) As Sd_parcial ") +
                                    kJuncaoCaixa.left(kJuncaoCaixa.size() - 1) +
                                    QStringLiteral(" JOIN contas ON contas.conta_id = caixa_nova.conta_id ") + x.onde(c),
                                v);
        return q.next() ? numeroDoCampo(q.value(0)) : std::nullopt;
    };
    x.passo(qPrintable(nome), [&] {
        // The general cash sum enters with its sign turned. With 120 on the general cash and 500
        // on the other accounts, the box holds -120 here and 380 after the next step. A NULL sum
        // leaves the zero in place.
        if (const auto s = soma("caixa_nova.conta_id = 1")) caixa = TextoNumero(-Arredondar(*s, 2));
    });
    x.passo(qPrintable(nome), [&] {
        if (const auto s = soma("caixa_nova.conta_id > 1")) caixa = moeda(x.le(nome) + *s);
    });
}

// Fills a figure whose source is set in the registry. Mode 1 adds the accounts marked under the
// binding's key, mode 2 takes the fixed number stored in "Valor", and another mode leaves the box
// at "0". With saldo the accounts are summed from the beginning up to FIM, otherwise within the
// period.
void vinculado(Execucao& x, const QString& vinculo, const QString& nome, bool saldo) {
    QString& caixa = x.caixa(nome);
    caixa = QStringLiteral("0");
    const int modo = ModoVinculo(vinculo);
    const ChaveRegistro chave = AbreChave(HKEY_CURRENT_USER, ChaveVinculoVisao(vinculo));
    if (modo == 1) {
        x.passo(qPrintable(nome), [&] {
            QVariantList v;
            const QStringList c = saldo ? x.ateFim(QStringLiteral("caixa_nova.data_lanc"), v)
                                        : x.faixa(QStringLiteral("caixa_nova.data_lanc"), v);
            QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.Valor) As Sd_parcial, "
                                                   "caixa_nova.conta_id FROM caixa_nova ") +
                                        x.onde(c) + QStringLiteral("GROUP BY caixa_nova.conta_id"),
                                    v);
            while (q.next()) {
                // The account's id is the name of its registry value. An account whose value is
                // not "True", in either letter case, is skipped, so a new account stays out until
                // it is marked.
                const QString marca = LeValorRegistro(chave, QString::number(q.value(1).toLongLong()));
                if (marca.compare(kVerdadeiro, Qt::CaseInsensitive) != 0) continue;
                caixa = TextoNumero(x.le(nome) + numeroDoCampo(q.value(0)).value_or(0));
            }
        });
        x.passo(qPrintable(nome), [&] { caixa = moeda(x.le(nome)); });
    } else if (modo == 2) {
        // When "Valor" holds no number the box keeps the "0" set above, which the next step turns
        // into currency text.
        if (const auto valor = LerNumero(LeValorRegistro(chave, QStringLiteral("Valor")))) caixa = TextoNumero(*valor);
        x.passo(qPrintable(nome), [&] { caixa = moeda(x.le(nome)); });
    }
}

// Average term in days from operation to due date, weighted by title value. Titles of 1000 for 30
// days and 3000 for 60 days give (30000 + 180000) / 4000 = 52.5.
void prazoReal(Execucao& x) {
    x.totalPrazo = 0;
    x.passo("txpmp", [&] {
        QVariantList v;
        QStringList c = x.faixa(QStringLiteral("operacao.data_2"), v);
        c << QStringLiteral("operacao.data_2 IS NOT NULL") << QStringLiteral("(custodia = 0 OR custodia = Null)");
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*), SUM(DATEDIFF(digitacao.vencimento, "
                                               "operacao.data_2) * digitacao.Valor), SUM(ROUND(digitacao.Valor, 4)) ") +
                                    kJuncaoTitulos + x.onde(c),
                                v);
        // Without titles the box stays blank and totalPrazo stays 0, which makes taxas skip both
        // rates.
        if (!q.next() || q.value(0).toLongLong() == 0) return;
        const double soma = q.value(1).toDouble();
        const double total = q.value(2).toDouble();
        x.totalPrazo = total;
        // The zero test avoids a division by zero. The text is cut, not rounded, to six
        // characters, and taxas calculates with that cut value.
        x.caixa(QStringLiteral("txpmp")) = TextoNumero(total > 0 || total < 0 ? soma / total : 0).left(6);
    });
}

// Sums the ValorTotal of every row of the statements into the box, then currency text.
void somaTitulos(Execucao& x, const QString& nome, const QList<QPair<QString, QVariantList>>& consultas) {
    QString& caixa = x.caixa(nome);
    caixa = QStringLiteral("0");
    for (const auto& consulta : consultas)
        x.passo(qPrintable(nome), [&] {
            // Column 2 is ValorTotal in the statements built by consulta in carteira. Its column
            // order must stay as it is, since grupos also reads by position.
            QSqlQuery q = x.executa(consulta.first, consulta.second);
            while (q.next()) caixa = TextoNumero(numeroDoCampo(q.value(2)).value_or(0) + x.le(nome));
        });
    x.passo(qPrintable(nome), [&] { caixa = moeda(x.le(nome)); });
}

// Calculates the title position at FIM, plus tx_rec and txDocs, which follow the period. It must
// run before resultado, which subtracts tx_rec, and before balanco, which uses txativos.
void carteira(Execucao& x) {
    x.passo("tx_rec", [&] {
        x.caixa(QStringLiteral("tx_rec")) = moeda(0);
        QVariantList v;
        const QStringList c = x.faixa(QStringLiteral("data_2"), v);
        QSqlQuery q = x.executa(QStringLiteral("SELECT SUM(tot_rec) AS rec FROM operacao ") + x.onde(c), v);
        if (q.next())
            if (const auto r = numeroDoCampo(q.value(0))) x.caixa(QStringLiteral("tx_rec")) = moeda(*r);
    });

    // With an empty FIM this is NULL, so the date comparisons below match nothing and the settled,
    // due and overdue figures come out as zero.
    const QVariant fim = x.dFim();
    // Titles of the operations up to FIM, with the position's own conditions.
    // The titles still open at FIM are few beside the settled ones: those statements read the
    // settlement-date index first rather than every operation up to FIM.
    const auto consulta = [&](const QString& condicoes, int nFim, const QString& colunas, bool emAberto) {
        // The operation date bound, when there is one, comes first, followed by nFim copies of
        // FIM. nFim must equal the number of question marks in condicoes.
        QVariantList v;
        QStringList c = x.ateFim(QStringLiteral("operacao.data_2"), v);
        for (int i = 0; i < nFim; ++i) v << fim;
        c << condicoes;
        // STRAIGHT_JOIN makes MySQL read the tables in the order written, so digitacao has to stay
        // first in kJuncaoTitulos for the open-title statements.
        return QPair<QString, QVariantList>(
            (emAberto ? QStringLiteral("SELECT STRAIGHT_JOIN SQL_NO_CACHE ") : QStringLiteral("SELECT SQL_NO_CACHE ")) +
                QStringLiteral("COUNT(*) As Total, esp, SUM(valor) As ValorTotal, ") + colunas + u' ' +
                kJuncaoTitulos + x.onde(c) + QStringLiteral("GROUP BY esp, ") + colunas,
            v);
    };
    // Settled by FIM, counting that day, and not substituted.
    somaTitulos(x, QStringLiteral("txLiq"),
                {consulta(QStringLiteral("baixa <= ? AND substituido = 0"), 1, QStringLiteral("substituido"), false)});

    // The open titles at FIM, read once by kind and substitution.
    struct Grupo {
        int esp = 0;
        bool substituido = false;
        double valor = 0;
    };
    // Rows are gathered in a separate list and handed over only after the last one is read, so a
    // failure midway gives an empty list and not a partial sum.
    const auto grupos = [&](const char* nome, const QPair<QString, QVariantList>& c) {
        QList<Grupo> g;
        x.passo(nome, [&] {
            QSqlQuery q = x.executa(c.first, c.second);
            QList<Grupo> lidos;
            while (q.next()) lidos.append({q.value(1).toInt(), q.value(3).toInt() != 0, q.value(2).toDouble()});
            g = lidos;
        });
        return g;
    };
    // Open at FIM means not settled, or settled later. With FIM on 31/03, a title due on 31/03 and
    // settled on 05/04 belongs here: the due date itself still counts as to fall due.
    const QList<Grupo> aVencer = grupos(
        "txavenc", consulta(QStringLiteral("vencimento >= ? AND (baixa > ? OR baixa IS NULL) AND (custodia = 0 OR "
                                           "custodia = Null)"),
                            2, QStringLiteral("substituido"), true));
    // The strict comparison on the due date keeps this list apart from aVencer, so no title is
    // counted in both.
    const QList<Grupo> vencidos = grupos(
        "txvenc", consulta(QStringLiteral("(baixa > ? OR baixa IS NULL) AND vencimento < ? AND (custodia = 0 OR "
                                          "custodia = Null)"),
                           2, QStringLiteral("substituido"), true));
    // Each group's sum added into the box as plain number text, then currency text.
    const auto soma = [&](const QString& nome, const std::function<bool(const Grupo&, bool vencido)>& conta) {
        QString& caixa = x.caixa(nome);
        caixa = QStringLiteral("0");
        for (const bool vencido : {false, true})
            for (const Grupo& g : vencido ? vencidos : aVencer)
                if (conta(g, vencido)) caixa = TextoNumero(g.valor + x.le(nome));
        x.passo(qPrintable(nome), [&] { caixa = moeda(x.le(nome)); });
    };
    soma(QStringLiteral("txavenc"), [](const Grupo&, bool vencido) { return !vencido; });
    soma(QStringLiteral("txvenc"), [](const Grupo&, bool vencido) { return vencido; });
    x.passo("txativos", [&] {
        // Adds the two box texts, so the total agrees with what the window shows in them. Both
        // must be filled first.
        x.caixa(QStringLiteral("txativos")) = moeda(x.le(QStringLiteral("txvenc")) + x.le(QStringLiteral("txavenc")));
    });
    // The part to fall due leaves substituted titles out; the overdue part keeps them.
    const auto porEspecie = [&](const QString& nome, bool (*especie)(int)) {
        // With 100 to fall due, 40 more to fall due but substituted, and 25 overdue and
        // substituted, all of kind 1, txCheques gets 125 while txativos gets 165. The kind boxes
        // therefore need not add up to txativos.
        soma(nome, [especie](const Grupo& g, bool vencido) { return especie(g.esp) && (vencido || !g.substituido); });
    };
    porEspecie(QStringLiteral("txCheques"), [](int esp) { return esp == 1; });
    porEspecie(QStringLiteral("txDupli"), [](int esp) { return esp == 2; });
    porEspecie(QStringLiteral("txOutros"), [](int esp) { return esp > 2; });

    x.passo("txDocs", [&] {
        QVariantList v;
        const QStringList c = x.faixa(QStringLiteral("operacao.data_2"), v);
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Ops ") + kJuncaoTitulos + x.onde(c), v);
        if (q.next()) x.caixa(QStringLiteral("txDocs")) = QString::number(q.value(0).toLongLong());
    });

    x.passo("txvencidos", [&] {
        // The overdue share of the open titles: 25 overdue and 75 to fall due give 25%. With
        // nothing to fall due the division is skipped and the box shows 100%.
        const double avenc = x.le(QStringLiteral("txavenc"));
        double i = 0;
        if (avenc > 0) i = x.le(QStringLiteral("txvenc")) / x.le(QStringLiteral("txativos"));
        i *= 100;
        if (avenc == 0) i = 100;
        x.caixa(QStringLiteral("txvencidos")) = FormatarNumero(i, 2, true) + u'%';
    });
}

void taxas(Execucao& x) {
    // No weighted term means no rate: both boxes stay blank, as ExecutaVisaoGeral left them.
    if (!(x.totalPrazo > 0)) return;
    x.passo("txEfet", [&] {
        const double B = x.le(QStringLiteral("txBruto")), N = x.le(QStringLiteral("txLiquido")),
                     T = x.le(QStringLiteral("txpmp"));
        if (B == 0 || N == 0 || T == 0) return;
        // Compound rate: the discount over the net value is spread over the term as a daily rate,
        // then compounded for 30 days. With B 1000, N 950 and T 45, d is about 0.0526 and m about
        // 0.0348, shown as roughly 3.48%.
        const double d = (B - N) / N;
        const double r = std::pow(1 + d, 1 / T) - 1;
        double m = std::pow(1 + r, 30) - 1;
        if (TextoNumero(m).startsWith(u'0')) m *= 100;
        x.caixa(QStringLiteral("txEfet")) = TextoNumero(m).left(6) + u'%';
    });
    x.passo("txEfetmes", [&] {
        const double A = x.le(QStringLiteral("txApurado")), M = x.le(QStringLiteral("txMora")),
                     D = x.le(QStringLiteral("txDescontos")), B = x.le(QStringLiteral("txBruto")),
                     N = x.le(QStringLiteral("txLiquido")), T = x.le(QStringLiteral("txpmp"));
        if (B == 0 || N == 0 || T == 0) return;
        // Simple proportion to 30 days, without compounding. With A 60, M 10, D 0, B 1000 and T 45
        // it is 5% over 45 days, so 3.333%.
        const double m = (A - M + D) / B * 100 / T * 30;
        x.caixa(QStringLiteral("txEfetmes")) = FormatarNumero(m, 3, true) + u'%';
    });
}

// Needs txApurado from ExecutaVisaoGeral and tx_rec from carteira, so it runs after both.
void resultado(Execucao& x, VisaoGeral& v) {
    QString& desp = x.caixa(QStringLiteral("txDespesas"));
    desp = QStringLiteral("0");
    const auto soma = [&](const char* conta) {
        QVariantList vs;
        QStringList c = x.faixa(QStringLiteral("caixa_nova.data_lanc"), vs);
        // Postings whose category is number 1 are left out of the expenses.
        c << QStringLiteral("historico_cat.historico_cat_id > 1") << QLatin1String(conta);
        QSqlQuery q = x.executa(QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor ") + kJuncaoCaixa +
                                    x.onde(c),
                                vs);
        return q.next() ? numeroDoCampo(q.value(0)).value_or(0) : 0.0;
    };
    // The general cash with its own sign, every other account with the opposite one.
    x.passo("txDespesas", [&] { desp = TextoNumero(x.le(QStringLiteral("txDespesas")) + soma("caixa_nova.conta_id > 1")); });
    // The sign is turned between the two sums so that it affects only the other accounts. With
    // -300 there and 40 on the general cash, the box goes -300, 300, 340.
    x.passo("txDespesas", [&] { desp = TextoNumero(x.le(QStringLiteral("txDespesas")) * -1); });
    x.passo("txDespesas", [&] { desp = TextoNumero(x.le(QStringLiteral("txDespesas")) + soma("caixa_nova.conta_id = 1")); });
    x.passo("txDespesas", [&] { desp = moeda(x.le(QStringLiteral("txDespesas"))); });

    x.passo("txResultado", [&] {
        x.caixa(QStringLiteral("txResultado")) = moeda(x.le(QStringLiteral("txApurado")) -
                                                       x.le(QStringLiteral("txDespesas")) - x.le(QStringLiteral("tx_rec")));
    });
    // A comparison that cannot be made shows the happy picture.
    v.feliz = true;
    // The comparison is strict: expenses equal to the earnings give false.
    x.passo("imHappy", [&] { v.feliz = x.le(QStringLiteral("txDespesas")) < x.le(QStringLiteral("txApurado")); });
}

// Takes no period bound: the balances cover all postings of the accounts, so they are the same
// whatever the period boxes say. The interest is 2.6% of the balance, 260 on 10000.
void emprestimos(Execucao& x, VisaoGeral& v) {
    x.passo("vg1", [&] {
        QSqlQuery q = x.executa(
            QStringLiteral("select contas.nome As Conta, SUM(caixa_nova.valor) As Emprestimos, SUM(caixa_nova.valor) * "
                           "0.026 AS Juros FROM contas JOIN caixa_nova ON contas.conta_id = caixa_nova.conta_id WHERE "
                           "contas.nome LIKE ? GROUP BY contas.conta_id ORDER BY Emprestimos DESC"),
            {QStringLiteral("EMPR%")});
        QList<QStringList> linhas;
        double total = 0, juros = 0;
        while (q.next()) {
            // Upper case comes first because the removal below is case-sensitive.
            QString nome = q.value(0).toString().toUpper();
            nome.remove(QStringLiteral("EMPRESTIMO")).remove(QStringLiteral("EMPRÉSTIMO"));
            const double e = q.value(1).toDouble(), j = q.value(2).toDouble();
            linhas.append({nome, moeda(e), moeda(j)});
            // The totals add the unformatted values, so they can differ slightly from the sum of
            // the amounts shown in the rows.
            total += e;
            juros += j;
        }
        // Without such accounts the grid stays empty and txEmprestimos blank; balanco then turns
        // the blank into zero.
        if (linhas.isEmpty()) return;
        linhas.append({QStringLiteral("Total"), moeda(total), moeda(juros)});
        v.emprestimos = linhas;
        x.caixa(QStringLiteral("txEmprestimos")) = moeda(total);
    });
}

// Builds the balance sheet from boxes already filled, without touching the database. It goes last
// because it draws on vinculado, carteira, resultado and emprestimos.
void balanco(Execucao& x) {
    const auto zeraVazia = [&](const char* nome) {
        QString& c = x.caixa(QLatin1String(nome));
        // A box is still blank when its step failed or found nothing. It is shown as zero here and
        // enters the sums as such.
        if (c.isEmpty()) c = moeda(0);
    };
    const auto soma = [&](const char* destino, const char* a, const char* b) {
        x.passo(destino, [&] { x.caixa(QLatin1String(destino)) = moeda(x.le(QLatin1String(a)) + x.le(QLatin1String(b))); });
    };
    zeraVazia("txCL");
    zeraVazia("txDistr");
    soma("txCLDistr", "txDistr", "txCL");
    zeraVazia("txativos");
    zeraVazia("txCaixas");
    soma("txAtivoTotal", "txCaixas", "txativos");
    zeraVazia("txEmprestimos");
    zeraVazia("txCapSocial");
    soma("txPassivoTotal", "txCapSocial", "txEmprestimos");
    const QString resultado = x.caixa(QStringLiteral("txResultado"));
    x.caixa(QStringLiteral("txResultado2")) = resultado;
    // Uses txAtivoTotal and txCLDistr, so both sums above must come first. Assets of 1000, loans
    // of 300 and 50 in txCLDistr leave 650.
    x.passo("txPL", [&] {
        x.caixa(QStringLiteral("txPL")) = moeda(x.le(QStringLiteral("txAtivoTotal")) -
                                                x.le(QStringLiteral("txEmprestimos")) - x.le(QStringLiteral("txCLDistr")));
    });
}

}  // namespace

QString ChaveVinculoVisao(const QString& vinculo) { return QStringLiteral("Software\\Quelvar\\VisaoGeral\\") + vinculo; }

int ModoVinculo(const QString& vinculo) {
    // The leading "0" ensures there is a digit to read: an empty value gives 0, "2" becomes "02"
    // and gives 2, and "abc" gives 0. Stopping at nine digits keeps the number within an int.
    const QString texto = QStringLiteral("0") + GetString(HKEY_CURRENT_USER, ChaveVinculoVisao(vinculo), QStringLiteral("Modo"));
    // The leading digits, as a whole number.
    qsizetype n = 0;
    while (n < texto.size() && texto[n].isDigit() && n < 9) ++n;
    return texto.left(n).toInt();
}

// A box written by the run must be listed here. The list is what clears old figures, and it
// creates the hash entries that the references from Execucao::caixa rely on.
QStringList CaixasFigurasVisao() {
    return {QStringLiteral("txBruto"),       QStringLiteral("txLiquido"),      QStringLiteral("txCustodia"),
            QStringLiteral("tx_acertos"),    QStringLiteral("txMora"),         QStringLiteral("txDescontos"),
            QStringLiteral("tx_rec"),        QStringLiteral("txServicos"),     QStringLiteral("txOperacoes"),
            QStringLiteral("txDocs"),        QStringLiteral("txApurado"),      QStringLiteral("txDespesas"),
            QStringLiteral("txResultado"),   QStringLiteral("txavenc"),        QStringLiteral("txvenc"),
            QStringLiteral("txativos"),      QStringLiteral("txLiq"),          QStringLiteral("txvencidos"),
            QStringLiteral("txCheques"),     QStringLiteral("txDupli"),        QStringLiteral("txOutros"),
            QStringLiteral("txCapSocial"),   QStringLiteral("txCaixas"),       QStringLiteral("txDistr"),
            QStringLiteral("txCL"),          QStringLiteral("txpmp"),          QStringLiteral("txEfet"),
            QStringLiteral("txEfetmes"),     QStringLiteral("txEmprestimos"),  QStringLiteral("txAtivoTotal"),
            QStringLiteral("txPassivoTotal"), QStringLiteral("txProvisoes"),   QStringLiteral("txCLDistr"),
            QStringLiteral("txoutrec"),      QStringLiteral("txResultado2"),   QStringLiteral("txPL")};
}

bool ExecutaVisaoGeral(const QString& strConn, VisaoGeral& v) {
    // No figure of an earlier run may pass as this period's.
    for (const QString& c : CaixasFigurasVisao()) v.caixas[c].clear();
    v.emprestimos.clear();
    // Shows the FIM text as typed, even when it is empty or no date.
    v.caixas[Label11] = QStringLiteral("* Posição acima refere-se a data de: ") + v.texto(fim);

    // The order below matters: the receita boxes feed txApurado, prazoReal and txApurado feed
    // taxas, and balanco reads the results of the others.
    Execucao x(strConn, v);
    operacoes(x);
    receita(x, QStringLiteral("txMora"), 13);
    receita(x, QStringLiteral("txDescontos"), 17);
    receita(x, QStringLiteral("txServicos"), 5);
    // Gross less net less custody, plus the three incomes, less tx_acertos. For example 1000 - 950
    // - 5 + 10 + 0 + 8 - 3 = 60.
    x.passo("txApurado", [&] {
        x.caixa(QStringLiteral("txApurado")) =
            moeda(x.le(QStringLiteral("txBruto")) - x.le(QStringLiteral("txLiquido")) - x.le(QStringLiteral("txCustodia")) +
                  x.le(QStringLiteral("txMora")) + x.le(QStringLiteral("txDescontos")) +
                  x.le(QStringLiteral("txServicos")) - x.le(QStringLiteral("tx_acertos")));
    });
    vinculado(x, QStringLiteral("CapSocial"), QStringLiteral("txCapSocial"), true);
    vinculado(x, QStringLiteral("Caixas"), QStringLiteral("txCaixas"), true);
    vinculado(x, QStringLiteral("Distr"), QStringLiteral("txDistr"), false);
    vinculado(x, QStringLiteral("CL"), QStringLiteral("txCL"), false);
    prazoReal(x);
    carteira(x);
    taxas(x);
    resultado(x, v);
    emprestimos(x, v);
    balanco(x);
    return !x.falhou();
}

QString ListagemDiariaVisao(const QString& strConn, VisaoGeral& v, const QDate& inicio, const QDate& fim,
                            bool& falhou) {
    QString listagem;
    falhou = false;
    // An invalid inicio runs no day. Every day costs a complete run with all its queries, so a
    // long range takes proportionally longer.
    for (QDate d = inicio; d.isValid() && d <= fim; d = d.addDays(1)) {
        // Both period boxes get the same day, so period figures cover that day alone while
        // positions are taken at its end. The parameter fim hides the box name, hence the
        // qualified one. Afterwards the model keeps the last day's dates and figures.
        v.caixas[ini] = v.caixas[caixa_visao::fim] = d.toString(kFormatoData);
        // A failed day still gets its line, and the remaining days still run.
        if (!ExecutaVisaoGeral(strConn, v)) falhou = true;
        const auto texto = [&](const QString& caixa) {
            // Currency text becomes a plain number with two decimals. A box without a number gives
            // an empty column, and the tabs stay in place.
            const auto n = LerNumero(v.texto(caixa));
            return n ? FormatarNumero(*n, 2, true) : QString();
        };
        listagem += v.caixas[ini] + u'\t' + texto(QStringLiteral("txResultado")) + u'\t' + texto(QStringLiteral("txativos")) +
                    QStringLiteral("\r\n");
    }
    return listagem;
}

}  // namespace quelvar
