#pragma once
// The risk figures every risk panel shows: the position rows (label, amount, count, colours),
// the four index bars, the drill-down of a row, and the drawee's figures over every title
// that names it (all clients together). The worksheet's "Risco" tab and the drawee risk
// panel read the drawee through LeFigurasSacado; the client risk panel builds its own rows
// with the same helpers. Reads only.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

#include <QSqlQuery>

namespace quelvar {

struct Moeda;

struct CorRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const CorRgb&) const = default;
};

namespace cor_risco {
inline constexpr CorRgb cinzaClaro{224, 224, 224};
inline constexpr CorRgb verde{0, 192, 0};
inline constexpr CorRgb vermelho{255, 0, 0};
inline constexpr CorRgb laranja{255, 128, 0};
inline constexpr CorRgb azul{0, 0, 255};
}  // namespace cor_risco

// Rows of the position grid, numbered from 1 as the panels name them.
namespace linha_risco {
inline constexpr int chequesLiquidados = 1, duplicatasLiquidadas = 2, outrosLiquidados = 3;
inline constexpr int chequesAVencer = 4, duplicatasAVencer = 5, outrosAVencer = 6, totalAVencer = 7;
inline constexpr int chequesVencidos = 8, duplicatasVencidas = 9, outrosVencidos = 10, totalVencidos = 11;
inline constexpr int totalRisco = 12, emCompensacao = 13, protestados = 14, recomprados = 15;
inline constexpr int prorrogados = 16, pagosEmAtraso = 17, multasPagas = 18;
inline constexpr int primeiraOperacao = 19, ultimaOperacao = 20;
inline constexpr int acertos = 19;  // the client's row 19
inline constexpr int quantidade = 20;
}  // namespace linha_risco

// Columns "Posição", "Valor", "Qtd".
struct LinhaRisco {
    QString posicao;
    QString valor;
    QString qtd;
    // nullopt: the grid's default colour. A colour covers the row's three cells.
    std::optional<CorRgb> fundo;
    std::optional<CorRgb> texto;
    bool operator==(const LinhaRisco&) const = default;
};

struct BarraRisco {
    double indice = 0;  // the percentage x
    int valor = 0;      // x rounded down
    QString texto;      // x with two decimals and "%"; empty on a cleared bar
    // Where the bar is drawn: valor held within 0..100 (the text shows the figure).
    int posicao() const { return qBound(0, valor, 100); }
    bool operator==(const BarraRisco&) const = default;
};

// The titles a double-click on a position row lists in the drill-down (loader `tits`,
// with the panel's client or drawee and today); nullopt for rows that list nothing.
struct DetalheLinhaRisco {
    qint16 esp;  // 0 every kind, 3 kinds above 2, 10 extended, 11 settled late
    bool liquidado, avencer, vencido;
    bool operator==(const DetalheLinhaRisco&) const = default;
};
// The drawee's rows (worksheet tab and drawee panel).
std::optional<DetalheLinhaRisco> detalheDaLinhaRisco(int linha);
// The client panel's rows: the drawee's, and rows 16 and 17.
std::optional<DetalheLinhaRisco> detalheDaLinhaRiscoCliente(int linha);

namespace figuras_risco {

// One figure: an exact amount and a count, empty until a query finds a title.
struct Figura {
    qint64 dezmilesimos = 0;
    std::optional<qint64> qtd;
};

// An amount read from SQL in ten-thousandths; NULL is 0.
qint64 valorDoSql(const QVariant& v);
// Rounded to the cent, half away from zero: the amount as shown.
qint64 centavos(qint64 dezmilesimos);
// The amount as currency text, two decimals ("R$ 1.234,56").
QString textoValor(qint64 dezmilesimos);
// x = numerador / denominador (denominador > 0): text with two decimals, value rounded down.
BarraRisco barra(qint64 numerador, qint64 denominador);
BarraRisco barraZero();
BarraRisco barraCem();

// A block of three rows grouped by kind: kind 1, kind 2, every other kind together.
struct Bloco {
    std::array<Figura, 3> linhas;
    qint64 totalCentavos = 0;  // each group rounded to the cent before it is added
    std::optional<qint64> totalQtd;
    Figura total() const { return {totalCentavos * 100, totalQtd}; }
};
// Reads Total, esp, ValorTotal rows.
Bloco lerBloco(QSqlQuery& q);
// A single figure (first row only), taken when its count is above 0.
void lerFigura(QSqlQuery& q, Figura& f, int colunaTotal, int colunaValor);

// The three bars over rows 4, 5, 7 and 11 as shown.
struct BarrasAVencer {
    BarraRisco vpb_dup, vpb_che, vpb_venc;
};
BarrasAVencer barrasAVencer(const Bloco& aVencer, const Bloco& vencidos);
// The three kind blocks (0 settled, 1 to fall due, 2 overdue), each read from the statement
// `consulta` runs for it, into rows 1 to 12 of `linhas` (linhas[0] is row 1), with the bars
// over rows 4, 5, 7 and 11.
struct BlocosRisco {
    Bloco liquidados, aVencer, vencidos;
    BarrasAVencer barras;
};
BlocosRisco lerBlocos(const std::function<QSqlQuery(int bloco)>& consulta, Figura* linhas);

// 100 - 100 x problems / settled, in cents; 100 when either is 0 (or `semLiquidados`
// when nothing was settled).
BarraRisco barraLiquidez(qint64 problemasDezmilesimos, qint64 liquidadoCentavos, const BarraRisco& semLiquidados);

// First day of the clearing window that ends `hoje`; none on a weekend.
std::optional<QDate> inicioCompensacao(const QDate& hoje);

// Label of row `linha` (1 to 20; 19 is "Primeira Operação").
QString rotulo(int linha);
// The row with its label, amount and count.
LinhaRisco linha(int linha, const Figura& f);
// Grey settled and overdue rows, green total to fall due, red total overdue, and the total
// risk in `corTotalRisco`.
void aplicarCores(QList<LinhaRisco>& linhas, CorRgb corTotalRisco);

}  // namespace figuras_risco

// The drawee's record as the panels show it, named after their boxes.
struct DetalheSacado {
    QString txsacado, txEndereco, txCep, txCidade, txBairro, txUf, txFone, txFax, txContato, txContatoFone,
        txObservacoes;
    bool operator==(const DetalheSacado&) const = default;
};

// Where the drawee panels differ.
struct OpcoesFigurasSacado {
    // Liquidity when nothing was settled: 0 on the worksheet, 100 on the drawee panel.
    bool liquidezZeroSemLiquidados = false;
    // A drawee not found: the panel keeps rows 1 to 3 at zero; the worksheet no row.
    bool linhasLiquidadasSemSacado = false;
    // CEP shown with eight digits ("00000000"), as the drawee panel does.
    bool cepOitoDigitos = false;
};

struct FigurasSacado {
    bool encontrado = false;
    qint64 sacadoId = 0;
    qint64 documento = 0;  // stored CPF/CNPJ ("1" and the digits)
    QString txcnpj_cpf;    // bare digits
    DetalheSacado detalhe;
    QList<LinhaRisco> linhas;
    BarraRisco vpb_dup, vpb_che, vpb_venc, vpb_liq;
};

// The drawee's figures for a document in bare digits, with `hoje` the workstation's date.
// `eventos` runs once, after the drawee's row is read. Throws db::Erro when a query fails;
// `r` then holds what was read so far.
void LeFigurasSacado(const QString& cpfcnpj, const QDate& hoje, const OpcoesFigurasSacado& opcoes,
                     const std::function<void()>& eventos, FigurasSacado& r);

}  // namespace quelvar
