/*
 * Turns the filters of the operations search into one SELECT with bound values, and each row found
 * into the cells of a grid. ExpressaoTabelaOperacoes makes the FROM and WHERE part,
 * MontaBuscaOperacoes puts the select list and ORDER BY round it, and LeitorOperacoes steps
 * through the result. Positions hold the parts together: kCampos fixes the order of the result,
 * and ColunasOperacoes maps it to the order of the grid, which CabecalhosOperacoes shares. The
 * functions at the end read the representatives and clients offered as filters.
 */
#include "busca_operacoes.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"
#include "valores_sql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvar {

namespace {

// STRAIGHT_JOIN makes the server join the tables in the order the FROM clause names them, so
// reordering that clause changes how the query runs.
const QString kCabecaSelect = QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS SQL_NO_CACHE ");

// The position of each entry is used as a number elsewhere: DadosDaLinha reads 0, 8, 10 and 11,
// and ColunasOperacoes refers to all of them. An entry put in the middle shifts those after it.
// The array must also be filled up to kColunasOperacoes, since listaSelect reads that many
// pointers.
const char* const kCampos[kColunasOperacoes] = {
    "operacao.operacao_id",
    "operacao.data_2",
    "clientes.nome",
    "clientes.cpf_cnpj",
    "planilhas.prazo",
    "operacao.pmc",
    "operacao.fator",
    "operacao.fator_real",
    "operacao.situacao",
    "operacao.custodiado",
    "operacao.bruto",
    "operacao.liquido",
    "planilhas.pis",
    "planilhas.cofins",
    "planilhas.csll",
    "planilhas.irpf",
    "planilhas.issqn",
    "planilhas.cpmf",
    "planilhas.adval",
    "IFNULL(operacao.aval_prorata, '0') As aval_prorata",
    "planilhas.adval_px",
    "planilhas.des",
    "planilhas.retido",
    "planilhas.subtot_iof",
    "planilhas.subtot_serv",
    "planilhas.subtot_reemb",
    "planilhas.despesas",
    "planilhas.desp_doc",
    "planilhas.desp_check",
    "planilhas.desp_transp",
    "planilhas.desp_outras",
    "planilhas.f_float",
    "planilhas.af",
    "planilhas.feriados",
    "planilhas.dias_comp",
    "planilhas.subtot_impostos",
    "representante.nome As Rep_Nome",
    "operacao.observa",
};

QString listaSelect() {
    QString s = kCabecaSelect;
    for (int i = 0; i < kColunasOperacoes; ++i) {
        s += QLatin1String(kCampos[i]);
        s += i + 1 < kColunasOperacoes ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    return s;
}

// "Maior a" is >= and "Menor a" is <=, so the typed value itself matches.
void comparacao(SqlComValores& t, int chave, const QString& texto, const char* coluna) {
    // An empty text or a key outside 1 to 3 adds neither condition nor value, which keeps
    // placeholders and values in step.
    if (texto.isEmpty()) return;
    const char* op = nullptr;
    switch (chave) {
    case 1: op = " >= ? AND "; break;
    case 3: op = " = ? AND "; break;
    case 2: op = " <= ? AND "; break;
    default: return;
    }
    // A column name cannot be bound, so it goes into the text itself; the calls here pass fixed
    // names. The typed number is bound.
    t.sql += QLatin1String(coluna) + QLatin1String(op);
    t.valores << NumeroSQL(texto).toDouble();
}

// The period fields hold dd/mm/yyyy; anything else adds no bound.
QDate dataDoCampo(const QString& texto) { return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")); }

// The cells ------------------------------------------------------------------------

// Drivers give DECIMAL and DOUBLE columns as text with a decimal point.
std::optional<double> numeroDoServidor(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A number column as plain text: decimal comma, no trailing zeros, no rounding.
QString numero(const QVariant& v) {
    // A value that is no number is shown as it came instead of being lost.
    const std::optional<double> d = numeroDoServidor(v);
    return d ? TextoNumero(*d) : texto(v);
}

// Besides real date types this takes text, of which the first ten characters are read as an ISO
// date: "2024-03-05 10:00:00" gives 5 March 2024.
QString data(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return textoData(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime) return textoData(v.toDateTime().date());
    return textoData(QDate::fromString(v.toString().left(10), Qt::ISODate));
}

// NULL and unreadable values both become zero. An operation without a matching planilhas row,
// which the LEFT JOIN lets through, therefore shows zero amounts.
Moeda moedaOuZero(const QVariant& v) { return MoedaDoServidor(v).value_or(Moeda{}); }

QString dinheiro(const QVariant& v) { return FormataReal(QVariant(moedaOuZero(v).paraDouble())); }

QString percentual(const QVariant& v) { return moedaOuZero(v).formatar(2, true) + QStringLiteral("%"); }

}  // namespace

// The column texts go into ORDER BY unbound, so they must stay fixed names of tables in the FROM
// clause. The first entry also serves as the fallback for an order that is not in the list.
const QList<OpcaoOrdemOperacoes>& OpcoesOrdemOperacoes() {
    static const QList<OpcaoOrdemOperacoes> o = {
        {OrdemOperacoes::Operacao, "opORDoperacao_id", "Operação", false, "operacao.operacao_id"},
        {OrdemOperacoes::NomeCliente, "opORDcliente_nome", "Nome do Cliente", false, "clientes.nome"},
        {OrdemOperacoes::NomeRepresentante, "opORDrepresentante", "Nome do Representante", false, "representante.nome"},
        {OrdemOperacoes::DataOperacao, "opORDoperacao_data_2", "Data da Operação", false, "planilhas.data_2"},
        {OrdemOperacoes::AdVal, "opORDadval", "Taxa de Ad Val.", true, "operacao.adval"},
        {OrdemOperacoes::Desagio, "opORDdes", "Deságio", true, "operacao.des"},
        {OrdemOperacoes::PrazoReal, "opORDpmc", "Prazo Real", true, "operacao.pmc"},
        {OrdemOperacoes::FatorReal, "opORDfator_real", "Fator Real", true, "operacao.fator_real"},
        {OrdemOperacoes::TotalImpostos, "opORDsubtot_impostos", "Total de Impostos", true, "operacao.subtot_impostos"},
        {OrdemOperacoes::Bruto, "opORDbruto", "Bruto da Operação", true, "operacao.bruto"},
        {OrdemOperacoes::Liquido, "opORDValor", "Liq. da Operação", true, "operacao.liquido"},
    };
    return o;
}

// The keys are the ones comparacao switches on: 1 is >=, 2 is <= and 3 is equality.
const QList<ItemComparacao>& ItensComparacaoOperacoes() {
    static const QList<ItemComparacao> i = {{"Maior a", 1}, {"Menor a", 2}, {"Igual a", 3}};
    return i;
}

// The keys are compared with limiteTipo: 1 makes the number a lower bound, 2 an upper one, both
// inclusive.
const QList<ItemComparacao>& ItensLimiteOperacoes() {
    static const QList<ItemComparacao> i = {{"a partir de", 1}, {"até", 2}};
    return i;
}

// Each optional condition ends in AND and the fixed "invalida = 0" closes the list, so the WHERE
// is complete even without filters. Values must be appended in the order of their placeholders. A
// limite of "100" with type 1 and cli_id 7 gives "operacao.operacao_id >= ? AND operacao.cli_id =
// ? AND invalida = 0" with the values 100 and 7.
SqlComValores ExpressaoTabelaOperacoes(const FiltrosOperacoes& f) {
    SqlComValores t;
    t.sql = QStringLiteral(
        "FROM operacao JOIN "
        "clientes ON operacao.cli_id = clientes.cli_id "
        "LEFT JOIN cli_dados ON operacao.cli_id = cli_dados.cli_id "
        "LEFT JOIN representante ON cli_dados.rep_id = representante.rep_id "
        "LEFT JOIN planilhas ON operacao.planilha_id = planilhas.planilha_id "
        "WHERE ");
    if (!f.limite.isEmpty() && (f.limiteTipo == 1 || f.limiteTipo == 2)) {
        t.sql += f.limiteTipo == 1 ? QStringLiteral("operacao.operacao_id >= ? AND ")
                                   : QStringLiteral("operacao.operacao_id <= ? AND ");
        // Digits only reach the box; anything else bounds nothing below every number.
        bool ok = false;
        // Digits too many for 64 bits fail here as well and are bound as the number LerNumero
        // reads, or as 0.
        const qlonglong n = f.limite.toLongLong(&ok);
        t.valores << (ok ? id64(n) : QVariant(LerNumero(f.limite).value_or(0)));
    }
    comparacao(t, f.liquidoTipo, f.liquido, "operacao.liquido");
    comparacao(t, f.brutoTipo, f.bruto, "operacao.bruto");
    comparacao(t, f.desagioTipo, f.desagio, "operacao.des");
    comparacao(t, f.fatorRealTipo, f.fatorReal, "operacao.fator_real");
    comparacao(t, f.prazoTipo, f.prazo, "operacao.pmc");
    if (!f.operacao.isEmpty()) {
        t.sql += QStringLiteral("operacao.operacao_id = ? AND ");
        t.valores << NumeroSQL(f.operacao).toDouble();
    }
    // Setting both fechadas and abertas asks for two values of situacao at once and matches no
    // row.
    if (f.fechadas) t.sql += QStringLiteral("operacao.situacao = '1' AND ");
    if (const QDate d = dataDoCampo(f.dataInicial); d.isValid()) {
        t.sql += QStringLiteral("operacao.data_2 >= ? AND ");
        t.valores << d;
    }
    if (f.abertas) t.sql += QStringLiteral("operacao.situacao = '0' AND ");
    if (const QDate d = dataDoCampo(f.dataFinal); d.isValid()) {
        t.sql += QStringLiteral("operacao.data_2 <= ? AND ");
        t.valores << d;
    }
    // An id of 0 or less means no choice and adds no condition, here and for the client.
    if (f.rep_id > 0) {
        t.sql += QStringLiteral("cli_dados.rep_id = ? AND ");
        t.valores << id64(f.rep_id);
    }
    if (f.cli_id > 0) {
        t.sql += QStringLiteral("operacao.cli_id = ? AND ");
        t.valores << id64(f.cli_id);
    }
    t.sql += QStringLiteral("invalida = 0 ");
    return t;
}

SqlComValores MontaBuscaOperacoes(const FiltrosOperacoes& f) {
    SqlComValores c = ExpressaoTabelaOperacoes(f);
    QString coluna = OpcoesOrdemOperacoes().front().coluna;
    for (const OpcaoOrdemOperacoes& o : OpcoesOrdemOperacoes())
        if (o.ordem == f.ordem) coluna = o.coluna;
    // Neither the select list nor the ORDER BY has a placeholder, so the values of the table
    // expression still fit. Ties are ordered by ascending date even when the main order is
    // descending.
    c.sql = listaSelect() + c.sql + QStringLiteral(" ORDER BY ") + coluna +
            (f.crescente ? QStringLiteral(" ASC, operacao.data_2 ASC ") : QStringLiteral(" DESC, operacao.data_2 ASC "));
    return c;
}

// The headers follow the order of ColunasOperacoes, not that of the select list; a change in one
// needs the same change in the other.
const QStringList& CabecalhosOperacoes() {
    static const QStringList c = {
        "Operação",     "Data",        "Cliente",        "Prazo",         "Prazo Real",    "Fator",
        "Fator Real",   "Fechada",     "Custódia",       "Vl.Bruto",      "Vl.Líquido",    "Pis",
        "Cofins",       "CSLL",        "IRPF",           "ISS",           "CPMF",          "Ad.Val. (R$)",
        "Pró-Rata",     "Ad.Val. (%)", "Deságio",        "Retido",        "IOF",           "Serviços",
        "Acertos",      "Despesas Totais", "Desp. DOC",  "Desp. Checagem", "Desp. Transp", "Outras Desp.",
        "Float",        "AF",          "Feriados",       "AF. Ativado",   "Total Impostos", "Representante",
        "Observações",  "CNPJ",
    };
    return c;
}

// Gives nothing for NULL, for empty text and for text with a comma, so callers can tell those from
// a real zero. Floating types and whole numbers are converted directly; the rest goes through
// text.
std::optional<Moeda> MoedaDoServidor(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::Double || tipo == QMetaType::Float) return Moeda::deDouble(v.toDouble());
    if (tipo != QMetaType::QString && tipo != QMetaType::QByteArray) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // A whole number carries no fraction, so scaling it is exact. A type that does not convert
        // falls through to the text path.
        if (ok) return Moeda{n * Moeda::kEscala};
    }
    QString s = v.toString().trimmed();
    // After the swap below, "1234.50" is read as "1234,50". A comma already present would be
    // confused with the decimal one, so such text is refused.
    if (s.isEmpty() || s.contains(QLatin1Char(','))) return std::nullopt;
    // The server's decimal point is our decimal comma (a point would read as grouping).
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return Moeda::deTexto(s);
}

// Rounds to the cent, halves away from zero. The remainder has the sign of the value, hence the
// two tests: 12345 leaves 45 and gives 12300, 12350 leaves 50 and gives 12400, and -12350 leaves
// -50 and gives -12400.
Moeda CentavosDe(Moeda valor) {
    const qint64 resto = valor.dezmilesimos % 100;
    qint64 base = valor.dezmilesimos - resto;
    if (resto >= 50) base += 100;
    if (resto <= -50) base -= 100;
    return Moeda{base};
}

// Rounding comes before the sign test, so a value of -40 ten-thousandths becomes 0 and is shown
// without a minus. The sign stands before the currency symbol, so the formatter gets a positive
// amount.
QString MoedaRegional(Moeda valor) {
    const Moeda c = CentavosDe(valor);
    if (c.dezmilesimos < 0) return QStringLiteral("-R$ ") + (-c).formatar(2, true);
    return QStringLiteral("R$ ") + c.formatar(2, true);
}

namespace {

QString situacao(const QVariant& v) { return SituacaoOperacao(v); }
QString regional(const QVariant& v) { return MoedaRegional(moedaOuZero(v)); }
QString simNaoProRata(const QVariant& v) { return SimNao(v.isNull() ? QStringLiteral("0") : v.toString()); }
QString documento(const QVariant& v) { return CPFCNPJDoCodigo(v.isNull() ? QString() : v.toString()); }

}  // namespace

// Each entry pairs a position in the result with the function that formats it, and the order of
// the entries is the order of the grid. Counting from 0, grid column 3 shows field 4, and the last
// one, column 37, shows field 3. The list is built on the first call and shared afterwards.
const QList<ColunaApresentada>& ColunasOperacoes() {
    static const QList<ColunaApresentada> c = [] {
        QList<ColunaApresentada> r;
        // The select list and the grid share their order up to column 4: the document is
        // fourth there and last here.
        r << ColunaApresentada{0, numero} << ColunaApresentada{1, data} << ColunaApresentada{2, texto};
        for (int i = 4; i <= 7; ++i) r << ColunaApresentada{i, numero};
        r << ColunaApresentada{8, situacao} << ColunaApresentada{9, regional};
        // The ranges follow kCampos: 10 to 18 run from operacao.bruto to planilhas.adval, and 21
        // to 30 from planilhas.des to planilhas.desp_outras. A column moved there would get its
        // neighbour's format.
        for (int i = 10; i <= 18; ++i) r << ColunaApresentada{i, dinheiro};
        r << ColunaApresentada{19, simNaoProRata} << ColunaApresentada{20, percentual};
        for (int i = 21; i <= 30; ++i) r << ColunaApresentada{i, dinheiro};
        for (int i = 31; i <= 34; ++i) r << ColunaApresentada{i, numero};
        r << ColunaApresentada{35, dinheiro} << ColunaApresentada{36, texto} << ColunaApresentada{37, texto}
          << ColunaApresentada{3, documento};
        return r;
    }();
    return c;
}

// v takes positions of the select list, not of the grid. The cells of l are left untouched, so
// proximaLida can use this without formatting anything.
void DadosDaLinha(const ColunaDaBusca& v, LinhaOperacao& l) {
    l.operacao_id = v(0).toLongLong();
    l.bruto = CentavosDe(moedaOuZero(v(10)));
    l.liquido = CentavosDe(moedaOuZero(v(11)));
    const QVariant situacao = v(8);
    // Open means that the value reads as exactly 0; NULL or unreadable text counts as not open.
    l.aberta = !situacao.isNull() && numeroDoServidor(situacao) == 0.0;
}

// Calls v once or more for the same field, so v must give the same value each time while the row
// is current.
LinhaOperacao LinhaDaBusca(const ColunaDaBusca& v) {
    LinhaOperacao l;
    DadosDaLinha(v, l);
    l.celulas.reserve(kColunasOperacoes);
    for (const ColunaApresentada& c : ColunasOperacoes()) l.celulas << c.formato(v(c.campo));
    return l;
}

QString TextoTotaisOperacoes(const TotaisOperacoes& t) {
    return QStringLiteral("Bruto das operações: ") + MoedaRegional(t.bruto) + QStringLiteral(" - Liquido das Operações: ") +
           MoedaRegional(t.liquido);
}

QString TextoTotaisIniciais() { return QStringLiteral("Total em Operações: R$ 0,00"); }

// The text and the values are taken from two builds of the same filters, which agree because the
// build depends on nothing but f. expressao_ keeps the table expression without select list and
// order.
LeitorOperacoes::LeitorOperacoes(const QString& strConn, const FiltrosOperacoes& f)
    : expressao_(ExpressaoTabelaOperacoes(f)),
      blocos_(strConn, MontaBuscaOperacoes(f).sql, MontaBuscaOperacoes(f).valores) {}

// Formats every cell at once; at the end of the result it gives false and leaves l as it was.
bool LeitorOperacoes::proxima(LinhaOperacao& l) {
    if (!blocos_.proxima()) return false;
    l = LinhaDaBusca([this](int i) { return blocos_.campo(i).valor(); });
    return true;
}

// Reads a row without formatting it: the raw fields are copied to campos_ and the cell list is
// left empty. The next call overwrites campos_, so whoever needs those fields must use them before
// then.
bool LeitorOperacoes::proximaLida(LinhaOperacao& l) {
    if (!blocos_.proxima()) return false;
    for (int i = 0; i < kColunasOperacoes; ++i) campos_[i] = blocos_.campo(i);
    l.celulas.clear();
    DadosDaLinha([this](int i) { return campos_[i].valor(); }, l);
    return true;
}

QList<EntradaCombo> RepresentantesDaBusca(const QString& strConn) {
    QList<EntradaCombo> r;
    // Here the id is column 0 and the name column 1, the reverse of the query in ClientesDaBusca;
    // the value() indexes differ accordingly.
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE  rep_id, nome  from representante ORDER by nome"));
    while (q.next()) r.append({q.value(1).toString(), q.value(0).toLongLong()});
    return r;
}

QList<EntradaCombo> ClientesDaBusca(const QString& strConn) {
    QList<EntradaCombo> r;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_NO_CACHE nome, cli_id FROM clientes ORDER BY nome"));
    while (q.next()) r.append({q.value(0).toString(), q.value(1).toLongLong()});
    return r;
}

// An id of 0 or less is answered without a query, and an id with no row gives the same empty
// result.
std::optional<EntradaCombo> ClienteDaBusca(const QString& strConn, qint64 cli_id) {
    if (cli_id <= 0) return std::nullopt;
    QSqlQuery q =
        db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome FROM clientes WHERE cli_id = ?"), {id64(cli_id)});
    if (!q.next()) return std::nullopt;
    return EntradaCombo{q.value(1).toString(), q.value(0).toLongLong()};
}

}  // namespace quelvar
