/*
 * Builds a year's statement as a table of twelve month columns: revenue, expenses by category and
 * history, profit, then balance and portfolio figures. GeraDemonstrativoRu runs the sections in
 * order, each appending rows to one Montagem and filling them by row number. Later sections find
 * earlier rows by fixed distance from R, the first profit row, so the order and number of appended
 * rows are part of the calculation. The month-end portfolio figures come from a FontePosicaoRu;
 * PosicaoCalculadaRu computes them in parallel threads.
 */
#include "demonstrativo_ru.h"

#include "banco.h"
#include "numeros.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quelvar {

using namespace tipo_linha_ru;
using namespace figuras_risco;

namespace {

using Meses = std::array<std::optional<qint64>, 12>;  // cents, January first

// The sums of a query whose rows are (sum, month), each rounded to the cent.
Meses somasPorMes(const QString& strConn, const QString& sql, const QVariantList& valores) {
    // Months 1 to 12 go to indexes 0 to 11; a row with another month, such as the 0 read from a
    // NULL date, is ignored.
    Meses m;
    QSqlQuery q = db::executar(strConn, sql, valores);
    while (q.next()) {
        const int mes = q.value(1).toInt();
        if (mes >= 1 && mes <= 12) m[mes - 1] = centavos(valorDoSql(q.value(0)));
    }
    return m;
}

// The comma join in parentheses, as the server reads it with ON.
const QString kSomaCaixa = QStringLiteral(
    "SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, MONTH(caixa_nova.data_lanc) AS mes FROM caixa_nova JOIN "
    "(entradas, historico) ON caixa_nova.entrada_id = entradas.entrada_id AND entradas.historico_id = "
    "historico.historico_id ");
// Starts with AND, so a WHERE condition must come before it, and ends the placeholders, so the
// year is bound last.
const QString kDoAno = QStringLiteral(" AND YEAR(caixa_nova.data_lanc) = ? GROUP BY MONTH(caixa_nova.data_lanc)");

// The rows below the profit lines, from R+10 to R+55.
const char* const kBalanco[] = {
    "",
    "BALANÇO PATRIMONIAL",
    "ATIVO",
    "CURTO PRAZO",
    "CAIXA",
    "APLICAÇÕES FINANCEIRAS",
    "CHEQUES A RECEBER",
    "DUPLICATAS A RECEBER",
    "NOTAS DE SEGURO",
    "CONSÓRCIO / PREV PRIVADA",
    "CAPITAL A INTEGRALIZAR",
    "LONGO PRAZO",
    "CLIENTES EM NEGOCIAÇÃO",
    "OUTROS / IMOBILIZADO",
    "PASSIVO",
    "PROV ACUMULADO - ANO - IR/CS",
    "PROV 13o SALÁRIO - FUNC",
    "PROV FÉRIAS - FUNC",
    "OUTROS",
    "EMPRESTIMOS DE SÓCIOS",
    "INTERZIZUZEDAV",
    "EMPRESTIMOS BANCÁRIOS",
    "PATRIM LÍQUIDO + PROVISÕES",
    "PATRIMÔNIO LÍQUIDO",
    "CAPITAL SOCIAL",
    "LUCROS ACUMULADOS",
    "RESULTADO DO EXERCÍCIO",
    "",
    "PATRIMÔNIO APÓS DISTRIBUIÇÃO",
    "LUCRO LIQ MÊS / PL MÊS ANT (%)",
    "REC BRUTA MÊS / ATIVO TTL MÊS (%)",
    "PRAZO MÉDIO CARTEIRA",
    "NÚMERO DE OPERAÇÕES",
    "NÚMERO DE DOCUMENTOS",
    "NÚMERO TOTAL DE CLIENTES",
    "NÚMERO DE CLIENTE ATIVOS",
    "SD CHEQUES DEV ULT DIA MÊS",
    "CHEQUES DEV / CART TOTAL (%)",
    "SD DUPL VENC ULT DIA MÊS",
    "DUPL VENC / CART TOTAL (%)",
    "PATRIM LÍQUIDO MÊS ANT.",
    "PL ANTERIOR / PL ATUAL (%)",
    "CL ACUMULADO NO ANO",
    "CL DO MÊS",
    "CL CARTEIRA TOTAL",
    "NÚMERO DE FUNCIONÁRIOS",
};
// Entry i of the list becomes row R+10+i: "CAIXA", entry 4, is R+14. An entry inserted or removed
// shifts the rows after it, and the offsets in kCopias and balanco must then move too.
static_assert(std::size(kBalanco) == 46);

// The month-end copies: statement row (from R) and position row and column.
struct CopiaPosicao {
    // deR is a distance from R, not a row number; linha counts the position's rows from 1.
    int deR, linha, coluna;
};
// The column numbers celula understands: these two pick valor and prazo, and any other number
// gives posicao.
constexpr int kValor = 2, kPrazo = 4;
const CopiaPosicao kCopias[] = {
    {16, linha_posicao::chequesAVencer, kValor},    {17, linha_posicao::duplicatasAVencer, kValor},
    {18, linha_posicao::outrosAVencer, kValor},     {41, linha_posicao::totalAVencer, kPrazo},
    {42, linha_posicao::operacoesMes, kValor},      {43, linha_posicao::documentosMes, kValor},
    {44, linha_posicao::clientes, kValor},          {45, linha_posicao::clientesAtivos, kValor},
    {46, linha_posicao::chequesVencidos, kValor},   {48, linha_posicao::duplicatasVencidas, kValor},
};

// The statement as it is laid out: the rows and, beside them, the cents each cell holds.
// A cell read back is its shown amount (the text carries two decimals), so the totals
// work on the cents.
class Montagem {
public:
    // Appends to the rows and to the cents together, since both lists share one index. The number
    // returned counts from 1: the first row is 1 and sits at index 0.
    int adiciona(const QString& rotulo, int tipo = nenhum, std::optional<CorRgb> cor = {}, qint64 chave = 0) {
        LinhaRu l;
        l.rotulo = rotulo;
        l.tipo = tipo;
        l.cor = cor;
        l.chave = chave;
        d.linhas.append(l);
        valores_.emplace_back();
        return static_cast<int>(d.linhas.size());
    }
    // The row counts from 1 but the month from 0. Text and cents are written together so that sums
    // match what is shown; textoValor takes ten-thousandths, so 12345 cents go in as 1234500.
    void poe(int linha, int mes, qint64 cents) {
        valores_[linha - 1][mes] = cents;
        d.linhas[linha - 1].meses[mes] = textoValor(cents * 100);
    }
    // Months without a value are skipped, so their cells stay blank and still count as zero in
    // sums.
    void poe(int linha, const Meses& m) {
        for (int mes = 0; mes < 12; ++mes)
            if (m[mes]) poe(linha, mes, *m[mes]);
    }
    // Writes the text only: valor and soma go on seeing the cell's earlier cents, or zero if it
    // had none. Use it for cells no total reads.
    void poeTexto(int linha, int mes, const QString& texto) { d.linhas[linha - 1].meses[mes] = texto; }
    qint64 valor(int linha, int mes) const { return valores_[linha - 1][mes].value_or(0); }
    // The sum of the non-empty cells of rows de..ate whose kind passes `tipoConta`.
    qint64 soma(int de, int ate, int mes, const std::function<bool(int)>& tipoConta) const {
        qint64 s = 0;
        for (int r = de; r <= ate; ++r)
            if (tipoConta(d.linhas[r - 1].tipo)) s += valor(r, mes);
        return s;
    }

    DemonstrativoRu d;

private:
    std::vector<Meses> valores_;
};

// A history that begins with a two-digit number is numbered under its category: "2.1 PESSOAL" and
// "03Aluguel" give "2.1.03 - Aluguel". Without the number, "Aluguel" gives "2.1 PESSOAL -
// Aluguel".
QString rotuloHistorico(const QString& categoria, const QString& historico) {
    if (EhNumero(historico.left(2)))
        return categoria.left(3) + u'.' + historico.left(2) + QStringLiteral(" - ") + historico.mid(2);
    return categoria + QStringLiteral(" - ") + historico;
}

// Must be the first section: its total has to be row 1, the number GeraDemonstrativoRu later
// passes to lucros.
void receitas(const QString& strConn, int ano, Montagem& m) {
    const int r1 = m.adiciona(QStringLiteral("1. RECEITA OPERACIONAL BRUTA"), totalSecao, cor_ru::azul);
    const int r2 = m.adiciona(QStringLiteral("1.1 TAXA DE ZIZUZEDAV"));
    const int r3 = m.adiciona(QStringLiteral("1.2 TAXA DE SERVIÇO"));
    const int r4 = m.adiciona(QStringLiteral("1.3 RECEB MORA"));
    const int r5 = m.adiciona(QStringLiteral("1.4 OUTRAS"));

    // Every operation dated in the year, whatever its state.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE SUM(des) As Desagio, SUM(liquido) As liquido, SUM(bruto) As bruto, "
                       "SUM(subtot_reemb) As subtot_reemb, MONTH(data_2) As mes FROM operacao WHERE YEAR(data_2) = ? "
                       "GROUP BY MONTH(data_2)"),
        {ano});
    while (q.next()) {
        const int mes = q.value(4).toInt();
        if (mes < 1 || mes > 12) continue;
        const qint64 des = centavos(valorDoSql(q.value(0)));
        const qint64 liquido = centavos(valorDoSql(q.value(1)));
        const qint64 bruto = centavos(valorDoSql(q.value(2)));
        const qint64 reemb = centavos(valorDoSql(q.value(3)));
        m.poe(r2, mes - 1, bruto - liquido);
        m.poe(r3, mes - 1, bruto - liquido - des - reemb);
    }

    // Late interest and adjustments less discounts, in the months that have any of them.
    const Meses todos = somasPorMes(
        strConn,
        kSomaCaixa + QStringLiteral(" WHERE (historico.historico_id = 13 OR historico.historico_id = 15 OR "
                                    "historico.historico_id = 17)") + kDoAno,
        {ano});
    // With no such entry in the whole year the two detail queries are not run and the row stays
    // blank. Otherwise a side missing in a month counts as zero: interest of 50.00 and discounts
    // of 20.00 give 30.00, and discounts of 20.00 alone give -20.00.
    if (std::any_of(todos.begin(), todos.end(), [](const auto& v) { return v.has_value(); })) {
        const Meses mora = somasPorMes(
            strConn, kSomaCaixa + QStringLiteral("WHERE (historico.historico_id = 13 OR historico.historico_id = 15)") +
                         kDoAno,
            {ano});
        const Meses desconto =
            somasPorMes(strConn, kSomaCaixa + QStringLiteral(" WHERE historico.historico_id = 17") + kDoAno, {ano});
        for (int mes = 0; mes < 12; ++mes)
            if (todos[mes]) m.poe(r4, mes, mora[mes].value_or(0) - desconto[mes].value_or(0));
    }

    // Runs after the rows below the total are filled. It writes all twelve months, so a month
    // without revenue shows a zero, not a blank.
    for (int mes = 0; mes < 12; ++mes) m.poe(r1, mes, m.soma(r2, r5, mes, [](int) { return true; }));
}

struct HistoricoRu {
    qint64 id = 0, categoriaId = 0;
    QString historico, categoria;
};

// The order by category id keeps the histories of a category together, which the headings in
// GeraDemonstrativoRu rely on. Category 1 and names of one or two bytes are left out; a history
// whose category row is missing still appears, with an empty category name.
QList<HistoricoRu> historicosDespesa(const QString& strConn) {
    QList<HistoricoRu> h;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE historico.historico_id, historico.c_d, historico.historico, "
                       "historico_cat.categoria,historico.historico_cat_id FROM historico LEFT JOIN historico_cat ON "
                       "historico.historico_cat_id = historico_cat.historico_cat_id WHERE LENGTH(historico.historico) "
                       "> 2 AND historico.historico_cat_id <> 1 ORDER BY historico.historico_cat_id, "
                       "historico.historico "));
    while (q.next())
        h.append({q.value(0).toLongLong(), q.value(4).toLongLong(), q.value(2).toString(), q.value(3).toString()});
    return h;
}

// Rows R to R+9; returns R.
int lucros(Montagem& m, int r1, int r6) {
    // These ten rows fix the distances used later; net profit, for one, is R+8. The totals in r1
    // and r6 must already be filled. Revenue of 500.00 and expenses of 300.00 give 200.00 at R,
    // and the same 200.00 in net profit, because the provisions and the C.L. row are zero.
    const int r = m.adiciona(QStringLiteral("2.6 LUCRO ANTES PROV E CL"));
    const int prov = m.adiciona(QStringLiteral("2.7 PROVISÕES DO MÊS"), provisoes, cor_ru::oliva);
    for (const char* t : {"2.7.1 13º SALÁRIO - FUNC", "2.7.2 FÉRIAS - FUNC", "2.7.3 IR", "2.7.4 CONTR. SOC."})
        m.adiciona(QString::fromUtf8(t));
    const int depois = m.adiciona(QStringLiteral("2.8 LUCRO DEPOIS PROV"));
    const int cl = m.adiciona(QStringLiteral("2.9 C.L. DEBITO DO MÊS"));
    const int liquido = m.adiciona(QStringLiteral("3. LUCRO LÍQUIDO"), nenhum, cor_ru::verde);
    const int distrib = m.adiciona(QStringLiteral("4. LUCRO DISTRIB NO MÊS"), nenhum, cor_ru::azul);
    for (int mes = 0; mes < 12; ++mes) {
        m.poe(r, mes, m.valor(r1, mes) - m.valor(r6, mes));
        // Its sub-rows carry no value and not its kind: always zero.
        m.poe(prov, mes, m.soma(prov + 1, prov + 4, mes, [](int t) { return t == provisoes; }));
        m.poe(depois, mes, m.valor(r, mes) - m.valor(prov, mes));
        m.poe(cl, mes, 0);
        m.poe(liquido, mes, m.valor(depois, mes) - m.valor(cl, mes));
        m.poe(distrib, mes, 0);
    }
    return r;
}

QString celula(const PosicaoCarteira& p, int linha, int coluna) {
    // A row the position does not have gives an empty text instead of an access outside the list.
    if (linha < 1 || linha > p.linhas.size()) return {};
    const LinhaPosicaoCarteira& l = p.linhas[linha - 1];
    return coluna == kValor ? l.valor : coluna == kPrazo ? l.prazo : l.posicao;
}

// Has to run straight after lucros: its rows are simply appended and are expected to start at
// R+10, and it reads the net profit at R+8.
void balanco(const QString& strConn, int ano, int r, FontePosicaoRu& fonte, Montagem& m) {
    for (const char* t : kBalanco) m.adiciona(QString::fromUtf8(t));

    // The bank accounts' lines of each month of the year.
    m.poe(r + 14, somasPorMes(strConn,
                              QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As CaixaValor, "
                                             "MONTH(caixa_nova.data_lanc) As Mes FROM caixa_nova JOIN contas ON "
                                             "caixa_nova.conta_id = contas.conta_id WHERE contas.banco_cc = '1' AND "
                                             "YEAR(caixa_nova.data_lanc) = ? GROUP BY MONTH(caixa_nova.data_lanc)"),
                              {ano}));

    QList<QDate> dias;
    for (int mes = 1; mes <= 12; ++mes) dias.append(FimDoMesRu(ano, mes));
    // The source must return one position for each date, in the same order, because the loop takes
    // position 0 as January.
    const QList<PosicaoCarteira> posicoes = fonte.posicoes(dias);
    for (int mes = 0; mes < 12; ++mes) {
        const PosicaoCarteira& p = posicoes.at(mes);
        for (const CopiaPosicao& c : kCopias) m.poeTexto(r + c.deR, mes, celula(p, c.linha, c.coluna));
        const double duplicatas = LerNumero(celula(p, linha_posicao::duplicatasAVencer, kValor)).value_or(0);
        // The row stays blank unless both amounts are usable; the test on the total also avoids a
        // division by zero.
        if (duplicatas > 0) {
            const double total = LerNumero(celula(p, linha_posicao::totalAVencer, kValor)).value_or(0);
            // The plain quotient, as a number text.
            if (total != 0) m.poeTexto(r + 49, mes, TextoNumero(duplicatas / total));
        }
        // Repeats the net profit of R+8 as text at R+36. The cents are not copied, as no sum is
        // made after this point.
        m.poeTexto(r + 36, mes, m.d.linhas[r + 8 - 1].meses[mes]);
    }
}

}  // namespace

QList<PosicaoCarteira> PosicaoCalculadaRu::posicoes(const QList<QDate>& dias) {
    // Each position is a handful of statements over the whole portfolio: a few run side by
    // side, each thread on its own connection, closed when the thread ends.
    QList<PosicaoCarteira> feitas(dias.size());
    std::mutex trava;
    std::condition_variable fim;
    int proxima = 0, ativas = 0;
    std::exception_ptr falha;
    const auto trabalha = [&] {
        for (;;) {
            // Each thread takes the next free index under the lock, so no day is computed twice.
            // Once one thread has failed, the others finish their current day and take no more.
            int i = 0;
            {
                std::lock_guard<std::mutex> l(trava);
                if (falha || proxima >= dias.size()) break;
                i = proxima++;
            }
            try {
                // Both options are on only for the last day in the list: of twelve month ends,
                // index 11, December.
                const bool inteira = i + 1 == dias.size();
                // Computed without the lock, so that the threads really run side by side; only
                // storing the result is locked.
                PosicaoCarteira p = CalculaPosicaoCarteira(strConn_, dias[i], {inteira, inteira});
                std::lock_guard<std::mutex> l(trava);
                feitas[i] = std::move(p);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so the first one
                // is kept here and thrown again in the caller's thread after the joins.
                std::lock_guard<std::mutex> l(trava);
                if (!falha) falha = std::current_exception();
            }
        }
        // Called by the worker itself, before it reports its end, because the connections belong
        // to the thread that opened them.
        db::fecharConexoes();
        std::lock_guard<std::mutex> l(trava);
        --ativas;
        fim.notify_all();
    };
    // Four threads at most. An empty list starts none, passes the wait at once and returns an
    // empty result.
    const int quantas = static_cast<int>(std::min<qsizetype>(dias.size(), 4));
    std::vector<std::thread> threads;
    // Set before the first thread starts; set later, it could overwrite the count of a thread that
    // had already finished.
    ativas = quantas;
    for (int t = 0; t < quantas; ++t) threads.emplace_back(trabalha);
    {
        std::unique_lock<std::mutex> l(trava);
        while (ativas > 0) {
            // The short timeout lets aoEsperar_ run about every 30 ms even while no thread ends,
            // so the caller can stay responsive.
            fim.wait_for(l, std::chrono::milliseconds(30));
            if (aoEsperar_ && ativas > 0) {
                // The callback runs without the lock, otherwise the threads could neither store a
                // result nor take a new day meanwhile. It must not throw, since the threads are
                // joined only after this loop.
                l.unlock();
                aoEsperar_();
                l.lock();
            }
        }
    }
    // After the joins no thread is left, so falha and feitas can be read without the lock.
    for (std::thread& t : threads) t.join();
    if (falha) std::rethrow_exception(falha);
    return feitas;
}

// Each year appears once, in ascending order; AnoInicialRu relies on the oldest being first.
QList<int> AnosDoCaixa(const QString& strConn) {
    QList<int> anos;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE YEAR(caixa_nova.data_lanc) As ano FROM "
                                                       "caixa_nova GROUP BY YEAR(caixa_nova.data_lanc) ORDER BY ano"));
    while (q.next()) anos.append(q.value(0).toInt());
    return anos;
}

// With 2024 as the current year, an empty list or one starting at 2024 gives "2024"; a list
// starting at 2019 gives the fixed "2005", whatever years it holds.
QString AnoInicialRu(const QList<int>& anos, int anoAtual) {
    if (anos.isEmpty() || anos.first() == anoAtual) return QString::number(anoAtual);
    return QStringLiteral("2005");
}

// Goes through the first of the next month, so month lengths and leap years come out right:
// February 2024 becomes 1 March less a day, 29 February.
QDate FimDoMesRu(int ano, int mes) { return QDate(ano, mes, 1).addMonths(1).addDays(-1); }

DemonstrativoRu GeraDemonstrativoRu(const QString& strConn, int ano, FontePosicaoRu& posicao,
                                    const std::function<void()>& aCadaHistorico) {
    Montagem m;
    receitas(strConn, ano, m);
    const int r6 = m.adiciona(QStringLiteral("2. DESPESAS"), totalSecao, cor_ru::vermelho);

    const QList<HistoricoRu> historicos = historicosDespesa(strConn);
    // Without histories the statement ends at the expenses heading, its sixth row: the profit and
    // balance sections are not added and linhaR is not set here.
    if (historicos.isEmpty()) return std::move(m.d);

    QString categoriaAnterior;
    for (const HistoricoRu& h : historicos) {
        if (aCadaHistorico) aCadaHistorico();
        // A change of name opens a new heading, which works because the list arrives sorted by
        // category.
        if (h.categoria != categoriaAnterior) {
            // Every history of the category counts, also those the list leaves out.
            const int c = m.adiciona(h.categoria, categoria, cor_ru::vermelho, h.categoriaId);
            m.poe(c, somasPorMes(strConn, kSomaCaixa + QStringLiteral(" WHERE historico.historico_cat_id = ?") + kDoAno,
                                 {h.categoriaId, ano}));
        }
        categoriaAnterior = h.categoria;
        // The history's id is kept as the row's key, as the category's id is for a heading, so a
        // row can be traced to its record.
        const int l = m.adiciona(rotuloHistorico(h.categoria, h.historico), historico, {}, h.id);
        m.poe(l, somasPorMes(strConn,
                             QStringLiteral("SELECT SQL_NO_CACHE SUM(caixa_nova.valor) As Valor, "
                                            "MONTH(caixa_nova.data_lanc) AS mes FROM caixa_nova JOIN entradas ON "
                                            "caixa_nova.entrada_id = entradas.entrada_id WHERE entradas.historico_id = "
                                            "?") + kDoAno,
                             {h.id, ano}));
    }
    const int ultima = static_cast<int>(m.d.linhas.size());
    // Adds the category rows only, as the history rows are their detail. A category of 300.00 with
    // histories of 200.00 and 100.00 counts as 300.00; adding every row would give 600.00.
    for (int mes = 0; mes < 12; ++mes)
        m.poe(r6, mes, m.soma(r6 + 1, ultima, mes, [](int t) { return t == categoria; }));

    // Row 1 is the gross revenue total; R is known only now, as it depends on how many categories
    // and histories were listed.
    const int r = lucros(m, 1, r6);
    m.d.linhaR = r;
    balanco(strConn, ano, r, posicao, m);
    // A member of a local object is not moved implicitly on return; without the move the whole
    // table would be copied.
    return std::move(m.d);
}

QList<LinhaPadraoRu> LinhasPadraoRu(const QString& strConn) {
    QList<LinhaPadraoRu> l;
    QSqlQuery q =
        db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE historico, ru_hist_id FROM ru_hist ORDER BY historico"));
    while (q.next()) l.append({q.value(1).toLongLong(), q.value(0).toString()});
    return l;
}

// No row gives nullopt, while a row whose text is NULL gives an empty string, so the caller can
// tell the two apart.
std::optional<QString> TextoLinhaPadraoRu(const QString& strConn, qint64 id) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE historico FROM ru_hist WHERE ru_hist_id = ?"),
                               {id64(id)});
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

}  // namespace quelvar
