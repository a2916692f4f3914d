/*
 * Builds the additional reports as HTML text from one shared engine. Each report is described by a
 * Membro: its template, its statements, where their columns are, and tables of placeholders with
 * the functions that fill them. The engine reads and checks all rows first, settles their order,
 * then writes header, row, subtotal, separator and total pieces while the running sums in Somas
 * decide where a group opens and closes. The concentration reports use a second statement that
 * gives the order of their groups. The print entry point saves the finished text and opens it.
 */
#include "relatorios_adicionais.h"

#include "busca_operacoes.h"
#include "cp1252.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "formatos.h"
#include "leitura_blocos.h"
#include "motor_relatorio.h"
#include "prompter.h"
#include "relatorios.h"

#include <QHash>
#include <QList>
#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace quelvar {
namespace {

// Placeholders of the templates' row sections. A table names the ones it fills itself; what it
// leaves in a piece goes on to the page's own fillings.
const QString kClient = QStringLiteral("<#CLIENT#>");
const QString kVenc = QStringLiteral("<#VENC#>");
const QString kBaixa = QStringLiteral("<#BAIXA#>");
const QString kValor = QStringLiteral("<#VALOR#>");
const QString kTit = QStringLiteral("<#TIT#>");
const QString kO = QStringLiteral("<#O#>");
const QString kE = QStringLiteral("<#E#>");
const QString kSac = QStringLiteral("<#SAC#>");
const QString kTelSac = QStringLiteral("<#TELSAC#>");
const QString kTelCli = QStringLiteral("<#TELCLI#>");
const QString kOp = QStringLiteral("<#OP#>");
const QString kData = QStringLiteral("<#DATA#>");
const QString kBruto = QStringLiteral("<#BRUTO#>");
const QString kLiq = QStringLiteral("<#LIQ#>");
const QString kAdv = QStringLiteral("<#ADV#>");
const QString kP = QStringLiteral("<#P#>");
const QString kCnpj = QStringLiteral("<#CNPJ#>");
const QString kReais = QStringLiteral("R$");

// Ready-made bold markup for the closing rows; it goes into the page as it stands, without
// escaping.
const QString kTotal = QStringLiteral("<b>Total</b>");
const QString kReaisNegrito = QStringLiteral("<b>R$</b>");

// ---- statements ----

// The shared select list of the title reports, and its joins.
const QString kSelecaoTitulos = QStringLiteral(
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.vencimento, digitacao.operacao_id, "
    "digitacao.valor, digitacao.esp, digitacao.docto, digitacao.nosso_numero As nosso_numero, digitacao.baixa, "
    "digitacao.digitacao_id, digitacao.custodia, IFNULL(digitacao.data_tr, 'Órfão') As data_tr,  "
    "configs_empresa.empresa as empressa, configs_empresa.rep_legal as representante,IFNULL(digitacao.banco, '0') As "
    "banco, IFNULL(digitacao.agencia, '0') As agencia, IFNULL(digitacao.cmp, '0') As cmp, IFNULL(digitacao.cnc7, "
    "'Ausente') As cnc7, digitacao.fechado, digitacao.baixa_vencido, digitacao.recompra, digitacao.prorrogado, "
    "IFNULL(digitacao.substituicao_id, '0') As substituicao_id, digitacao.devolvido, digitacao.protesto, "
    "digitacao.estorno, digitacao.cli_id, digitacao.data_digitacao, digitacao.emissao, digitacao.observacao, "
    "IF(digitacao.baixado = 0, ((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), "
    "digitacao.vencimento)), IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, clientes.nome, "
    "sacados.sacado, IFNULL(contas.nome, 'Órfão') AS Conta_nome, operacao.data_2, IFNULL(representante.nome, 'Sem "
    "Representante') As Rep_nome, IFNULL(tipo_baixa.tipo, 'Não Baixado') As Tipo_baixa ");
// The inner joins drop a title that lacks its drawee, client, client data or operation, while
// account, representative and settlement type are optional. The company comes from the single
// settings row 1, so it repeats on each title.
const QString kJuncoesTitulos = QStringLiteral(
    "JOIN (sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = "
    "clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND digitacao.operacao_id = operacao.operacao_id) LEFT "
    "JOIN contas ON digitacao.conta_id = contas.conta_id LEFT JOIN representante ON cli_dados.rep_id = "
    "representante.rep_id LEFT JOIN tipo_baixa ON digitacao.tipo_baixa = tipo_baixa.tipo_baixa_id JOIN "
    "configs_empresa on configs_empresa.configs_empresa_id = 1 ");

// The concentration reports: the grouping query, groups largest first (the key keeps
// groups of equal sums apart), and the titles of every group in one statement, by group
// key and then the member's title order, with the key as a last column; the titles are
// then put in the groups' order.
QString consultaGrupos(const char* chave) {
    const QString k = QLatin1String(chave);
    // Column 0 is the sum and column 1 the key, and the reader of this statement relies on those
    // positions. Only open, undeleted titles count, overdue or not.
    return QStringLiteral("SELECT SUM(digitacao.valor) AS SomaValor, digitacao.") + k +
           QStringLiteral(" FROM digitacao WHERE digitacao.valor >= '0.0000' AND digitacao.baixado = 0 AND "
                          "digitacao.excluido = 0 GROUP BY digitacao.") +
           k + QStringLiteral(" ORDER BY  SomaValor DESC, digitacao.") + k;
}

// The titles of all groups, kept together by key. `soVencidos` leaves only those already due;
// `ordemTitulos` is the order inside a group, and the title number settles ties so that the order
// is repeatable.
QString consultaConcentracao(const char* chave, bool soVencidos, const char* ordemTitulos) {
    const QString k = QLatin1String(chave);
    // The select list ends in a space, which is cut so that the comma follows the last column
    // directly. The key thus becomes column 35, after the 35 columns numbered 0 to 34.
    return kSelecaoTitulos.chopped(1) + QStringLiteral(", digitacao.") + k +
           QStringLiteral(" AS chave_grupo FROM digitacao ") + kJuncoesTitulos +
           QStringLiteral("WHERE digitacao.valor >= '0.0000' ") +
           (soVencidos ? QStringLiteral("AND digitacao.vencimento < NOW() ") : QString()) +
           QStringLiteral("AND digitacao.baixado = 0 AND digitacao.excluido = 0 ORDER BY digitacao.") + k +
           QStringLiteral(", ") + QLatin1String(ordemTitulos) + QStringLiteral(", digitacao.digitacao_id");
}

// Open titles due at least 15 days before the server's date: on 20 March, those due up to and
// including 5 March. `filtroEspecie` is pasted right before ORDER BY, so it must be empty or a
// whole "AND ..." condition ending in a space.
QString consultaVencidos15(const char* filtroEspecie) {
    return QStringLiteral(
               "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.vencimento, digitacao.operacao_id,  "
               "configs_empresa.empresa as empressa, configs_empresa.rep_legal as representante, digitacao.valor, "
               "digitacao.esp, digitacao.docto, digitacao.nosso_numero As nosso_numero, digitacao.baixa, "
               "digitacao.digitacao_id, digitacao.custodia, IFNULL(digitacao.data_tr, 'Órfão') As data_tr, "
               "IFNULL(digitacao.banco, '0') As banco, IFNULL(digitacao.agencia, '0') As agencia, "
               "IFNULL(digitacao.cmp, '0') As cmp, IFNULL(digitacao.cnc7, 'Ausente') As cnc7, digitacao.fechado, "
               "digitacao.baixa_vencido, digitacao.recompra, digitacao.prorrogado, IFNULL(digitacao.substituicao_id, "
               "'0') As substituicao_id, digitacao.devolvido, digitacao.protesto, digitacao.estorno, digitacao.cli_id, "
               "digitacao.data_digitacao, digitacao.emissao, digitacao.observacao, IF(digitacao.baixado = 0, "
               "((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), digitacao.vencimento)), "
               "IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, clientes.nome, "
               "sacados.sacado, IFNULL(contas.nome, 'Órfão') AS Conta_nome, operacao.data_2, "
               "IFNULL(representante.nome, 'Sem Representante') As Rep_nome, IFNULL(tipo_baixa.tipo, 'Não Baixado') "
               "As Tipo_baixa, sacados.telefone_contato as telsac, cli_dados.fone as telcli FROM digitacao JOIN "
               "(sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
               "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND digitacao.operacao_id "
               "= operacao.operacao_id) LEFT JOIN contas ON digitacao.conta_id = contas.conta_id LEFT JOIN "
               "representante ON cli_dados.rep_id = representante.rep_id LEFT JOIN configs_empresa ON "
               "configs_empresa.configs_empresa_id =1 LEFT JOIN tipo_baixa ON digitacao.tipo_baixa = "
               "tipo_baixa.tipo_baixa_id WHERE digitacao.valor >= '0.0000' AND digitacao.baixado = 0 AND "
               "digitacao.excluido = 0 AND digitacao.vencimento <= DATE_ADD(CURDATE(),INTERVAL - 15 DAY) ") +
           QLatin1String(filtroEspecie) +
           QStringLiteral("ORDER BY  digitacao.vencimento DESC, digitacao.digitacao_id");
}

// Open titles due before the server's date; one due today is not listed. Every join is a left
// join, so a title without drawee, telephone or operation record still comes back, with NULL in
// those columns. `ordem` must bring equal group texts together, as the groups are runs of
// neighbouring rows.
QString consultaVencidosTotal(const char* ordem) {
    return QStringLiteral(
               "SELECT SQL_BIG_RESULT STRAIGHT_JOIN digitacao.vencimento, digitacao.operacao_id, "
               "configs_empresa.empresa as empressa, configs_empresa.rep_legal as representante, digitacao.valor, "
               "digitacao.esp, digitacao.docto, digitacao.digitacao_id, digitacao.observacao, clientes.nome, "
               "sacados.sacado, operacao.data_2, sacados.telefone_contato as telsac, cli_dados.fone as telcli, "
               "digitacao.cli_id FROM digitacao LEFT JOIN sacados ON digitacao.cnpj_cpf = sacados.cnpj_cpf LEFT JOIN "
               "clientes ON digitacao.cli_id = clientes.cli_id LEFT JOIN cli_dados ON digitacao.cli_id = "
               "cli_dados.cli_id LEFT JOIN configs_empresa ON configs_empresa.configs_empresa_id =1 LEFT JOIN "
               "operacao ON operacao.operacao_id = digitacao.operacao_id WHERE digitacao.valor >= '0.0000' AND "
               "digitacao.baixado = 0 AND digitacao.excluido = 0 AND digitacao.vencimento < CURDATE() ORDER BY  ") +
           QLatin1String(ordem) + QStringLiteral(", digitacao.digitacao_id");
}

// Settled titles, with the settlement date as column 0 where the overdue query has the due date.
// Either the calendar month of the server's date, or the 30 days up to it with both ends included:
// on 31 March, from 1 March to 31 March.
QString consultaBaixados(bool doMes) {
    return QStringLiteral(
               "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.baixa, digitacao.operacao_id,  "
               "configs_empresa.empresa as empressa, configs_empresa.rep_legal as representante, digitacao.valor, "
               "digitacao.esp, digitacao.docto, digitacao.nosso_numero As nosso_numero, digitacao.baixa, "
               "digitacao.digitacao_id, digitacao.custodia, IFNULL(digitacao.data_tr, 'Órfão') As data_tr, "
               "IFNULL(digitacao.banco, '0') As banco, IFNULL(digitacao.agencia, '0') As agencia, "
               "IFNULL(digitacao.cmp, '0') As cmp, IFNULL(digitacao.cnc7, 'Ausente') As cnc7, digitacao.fechado, "
               "digitacao.baixa_vencido, digitacao.recompra, digitacao.prorrogado, IFNULL(digitacao.substituicao_id, "
               "'0') As substituicao_id, digitacao.devolvido, digitacao.protesto, digitacao.estorno, digitacao.cli_id, "
               "digitacao.data_digitacao, digitacao.emissao, digitacao.observacao, IF(digitacao.baixado = 0, "
               "((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), digitacao.vencimento)), "
               "IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, clientes.nome, "
               "sacados.sacado, IFNULL(contas.nome, 'Órfão') AS Conta_nome, operacao.data_2, "
               "IFNULL(representante.nome, 'Sem Representante') As Rep_nome, IFNULL(tipo_baixa.tipo, 'Não Baixado') "
               "As Tipo_baixa FROM digitacao JOIN (sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = "
               "sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND "
               "digitacao.operacao_id = operacao.operacao_id) LEFT JOIN contas ON digitacao.conta_id = "
               "contas.conta_id LEFT JOIN representante ON cli_dados.rep_id = representante.rep_id LEFT JOIN "
               "configs_empresa ON configs_empresa.configs_empresa_id =1 LEFT JOIN tipo_baixa ON digitacao.tipo_baixa "
               "= tipo_baixa.tipo_baixa_id WHERE digitacao.valor >= '0.0000' AND digitacao.baixado = 1 AND "
               "digitacao.excluido = 0 AND ") +
           (doMes ? QStringLiteral("MONTH(digitacao.baixa) = MONTH(CURDATE()) AND YEAR(digitacao.baixa) = "
                                   "YEAR(CURDATE()) ORDER BY digitacao.baixa DESC")
                  : QStringLiteral("digitacao.baixa >= DATE_ADD(CURDATE(),INTERVAL - 30 DAY) AND digitacao.baixa <= "
                                   "CURDATE()ORDER BY digitacao.baixa DESC")) +
           QStringLiteral(", digitacao.digitacao_id");
}

// The month of the server's date, not "this month or later".
const QString kConsultaOperacoesMes = QStringLiteral(
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS operacao.operacao_id, operacao.cli_id,   "
    "configs_empresa.empresa as empressa, configs_empresa.rep_legal as representante,operacao.bruto, operacao.liquido, "
    "operacao.data_2, operacao.adval, operacao.prazo, (clientes.nome) As nome FROM operacao LEFT JOIN clientes ON "
    "(clientes.cli_id = operacao.cli_id) LEFT JOIN configs_empresa ON configs_empresa.configs_empresa_id = 1 WHERE "
    "MONTH(operacao.data_2) = MONTH(CURDATE()) AND YEAR(operacao.data_2) = YEAR(CURDATE()) AND operacao.situacao=1 "
    "ORDER BY operacao.operacao_id");

// Read by position: number, name, CPF/CNPJ. It carries no company column, so this list takes the
// company name from the program instead.
const QString kConsultaListaNegra = QStringLiteral(
    "SELECT cli_dados.cli_id, clientes.nome, clientes.cpf_cnpj from cli_dados JOIN clientes on clientes.cli_id = "
    "cli_dados.cli_id WHERE cli_dados.lista_negra = 1 ORDER BY cli_dados.cli_id");

// ---- the frame ----

// What one result row holds, read.
struct Linha {
    QString id;        // the title's, operation's or client's number, for messages
    // Used only to match a title with its group in the grouping query; it is never printed.
    QString chave;     // the group key of the concentration reports
    // A change in this text closes a group, so rows are grouped by what is printed and not by the
    // key.
    QString grupo;     // the group text, as the server gives it
    // Invalid when the report has no date column, as in the client list; an invalid date prints as
    // empty text.
    QDate data;        // the row's date (due, settlement or operation date)
    QString nome, sacado, docto, operacao, telsac, telcli, documento;
    int esp = 0;
    // The title's value is in the first place alone. The operations report fills all four with
    // gross, net, ad valorem and term.
    std::array<Moeda, 4> valores{};  // rounded to the cent
};

// The running sums: the open group's and the report's.
struct Somas {
    // Set back to zero when a group closes. A zero first sum is also the sign that a header is
    // due, so it is more than a figure to print.
    std::array<Moeda, 4> grupo{};
    std::array<Moeda, 4> total{};
    QString anterior;  // the previous row's group text
};

using Valor = std::function<QString(const Linha&, const Somas&)>;
// One placeholder and the function that makes its text when a piece is written. It is given the
// current row and the sums as they stand at that moment.
struct Celula {
    QString marcador;
    Valor valor;
};
using Tabela = QList<Celula>;

// Where a statement's columns are; -1 for none.
struct Colunas {
    // Positions count from 0 in the select list, so a column added to or moved within a statement
    // must be followed here. A field left at -1 reads as empty text, a zero amount or an invalid
    // date.
    int id = -1, grupo = -1, data = -1, nome = -1, sacado = -1, docto = -1, operacao = -1, esp = -1;
    int telsac = -1, telcli = -1, documento = -1, empresa = -1, representante = -1;
    int chave = -1;  // the group key of the concentration reports
    std::array<int, 4> valores{-1, -1, -1, -1};
};

// How the report's date is shown: not at all, as a day, or as month and year.
enum class Hoje { Nenhum, Dia, Mes };

// The full description of one report. The defaults suit a grouped report with a row per title,
// subtotals and a total; a builder changes only what differs.
struct Membro {
    QString modelo;
    QString sql;
    // When set, the rows of `sql` must come sorted by `col.chave`, because the engine looks for
    // one unbroken range per key.
    QString sqlGrupos;  // the grouping query whose order the titles take; empty for none
    Colunas col;
    // Columns whose NULL stops the report, with what the message says is missing.
    QList<QPair<int, QString>> obrigatorias;
    // Article and noun for the message about a missing value, so that it reads like "o título 123
    // está sem valor".
    QString quem;  // "o título", "a operação", "o cliente"
    // Takes the row pieces from the template's first section, which is otherwise used for group
    // headers alone.
    bool rowsDaSecao1 = false;
    // When false the rows are still read and summed; only their own lines are left out.
    bool titulos = true;  // rows per title (the one-line reports write none)
    bool fecha = true;    // subtotal, separator and total rows after the last row
    // When false there are no headers and no subtotals between rows, and `cabecalho` is not used.
    bool agrupa = true;
    Tabela cabecalho, linha, subtotal, separador, total;
    bool tipo = true;
    // Placeholders to blank over the whole page, for those that some of the tables do not fill.
    QStringList vaziosFinais;
    // When true the company is read from the first row and a NULL there stops the report; when
    // false the built-in name is used.
    bool empresaDoBanco = true;
    QString title, titulo;
    Hoje hoje = Hoje::Nenhum;
    // Whether the page shows the dates of the first and last rows written.
    bool periodo = true;
};

QString escapa(QStringView t) {
    QString r;
    AcrescentaEscapado(r, t);
    return r;
}
QString dataBr(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString quantia(Moeda m) { return m.formatar(2, true); }
QString vazio(const Linha&, const Somas&) { return {}; }
QString regra(const Linha&, const Somas&) { return kLinhaHorizontal; }
// The text is held by the function itself, so a table may be built from temporaries and used long
// after.
Valor literal(const QString& t) {
    return [t](const Linha&, const Somas&) { return t; };
}
Valor somaGrupo(int k) {
    // Reads the sums when the piece is written, not when the table is built, so one table serves
    // every group.
    return [k](const Linha&, const Somas& s) { return Negrito(quantia(s.grupo[k])); };
}
Valor somaTotal(int k) {
    return [k](const Linha&, const Somas& s) { return Negrito(quantia(s.total[k])); };
}
// The same cell for a list of placeholders: empty by default, or a horizontal rule when `regra` is
// passed for a separator row.
Tabela vazias(const QStringList& marcadores, const Valor& v = vazio) {
    Tabela t;
    for (const QString& m : marcadores) t.append({m, v});
    return t;
}

// A cell read from the current row, through the workstation's date for bold.
struct Celulas {
    // The date given by the caller, against which due dates are compared for bold. The statements
    // use the server's date instead.
    QDate hoje;
    Valor cliente28() const {
        // Cut to 28 characters before escaping, so that an escape sequence is never cut in half
        // and the limit counts the characters the reader sees.
        return [](const Linha& l, const Somas&) { return escapa(QStringView(l.nome).left(28)); };
    }
    Valor sacado30() const {
        return [](const Linha& l, const Somas&) { return escapa(QStringView(l.sacado).left(30)); };
    }
    Valor data(bool negritoSeAntes) const {
        // The date is copied into the function because the Celulas object lives only while the
        // report's description is built, and the cells run later.
        return [h = hoje, negritoSeAntes](const Linha& l, const Somas&) {
            const QString d = dataBr(l.data);
            // Strictly before: a title due today stays plain.
            return negritoSeAntes && l.data < h ? Negrito(d) : d;
        };
    }
    Valor valor(bool negritoSeAntes) const {
        return [h = hoje, negritoSeAntes](const Linha& l, const Somas&) {
            const QString v = quantia(l.valores[0]);
            // Bold follows the row's date and not the amount, so that an overdue line stands out
            // in both columns.
            return negritoSeAntes && l.data < h ? Negrito(v) : v;
        };
    }
    static Valor quantiaDe(int k) {
        return [k](const Linha& l, const Somas&) { return quantia(l.valores[k]); };
    }
    static Valor docto() {
        return [](const Linha& l, const Somas&) { return escapa(l.docto); };
    }
    static Valor operacao() {
        return [](const Linha& l, const Somas&) { return escapa(l.operacao); };
    }
    static Valor especie() {
        // The kind takes one letter in the row, the first of its name.
        return [](const Linha& l, const Somas&) { return NomeEspecie(static_cast<qint16>(l.esp)).left(1); };
    }
    // Takes a pointer to the field, so one function serves name, telephones and any other text of
    // the row.
    static Valor texto(QString Linha::*campo) {
        return [campo](const Linha& l, const Somas&) { return escapa(l.*campo); };
    }
    // The group's text in bold in a header row: a name whole, a date as dd/mm/yyyy.
    static Valor nomeNegrito(QString Linha::*campo) {
        // Escaped first and made bold after, or the bold tags would themselves be escaped.
        return [campo](const Linha& l, const Somas&) { return Negrito(escapa(l.*campo)); };
    }
    static Valor dataNegrito() {
        return [](const Linha& l, const Somas&) { return Negrito(dataBr(l.data)); };
    }
};

// ---- the members ----

// Where each statement's columns are.
// The title report query.
const Colunas kColunasTitulos{.id = 7, .data = 0, .nome = 29, .sacado = 30, .docto = 4, .operacao = 1, .esp = 3,
                              .empresa = 10, .representante = 11, .valores = {2, -1, -1, -1}};
// The 15-day and the settled queries: the company after the operation; the 15-day one with
// the telephones at the end.
const Colunas kColunasBaixados{.id = 9, .data = 0, .nome = 29, .sacado = 30, .docto = 6, .operacao = 1, .esp = 5,
                               .empresa = 2, .representante = 3, .valores = {4, -1, -1, -1}};
// The first 35 columns stand as in the settled query, so its positions are reused and only the two
// telephones are added, at 35 and 36.
Colunas colunasVencidos15() {
    Colunas c = kColunasBaixados;
    c.telsac = 35;
    c.telcli = 36;
    return c;
}
const Colunas kColunasVencidosTotal{.id = 7, .data = 0, .nome = 9, .sacado = 10, .docto = 6, .operacao = 1, .esp = 5,
                                    .telsac = 12, .telcli = 13, .empresa = 2, .representante = 3,
                                    .valores = {4, -1, -1, -1}};

// The columns are checked in this order and the first NULL found is the one the message names.
// `comSacado` is false for a report that accepts a title without a drawee.
QList<QPair<int, QString>> obrigatoriasTitulo(const Colunas& c, bool comSacado) {
    QList<QPair<int, QString>> r = {{c.data, QStringLiteral("data")},
                                    {c.valores[0], QStringLiteral("valor")},
                                    {c.docto, QStringLiteral("número do documento")},
                                    {c.operacao, QStringLiteral("operação")},
                                    {c.esp, QStringLiteral("espécie")},
                                    {c.nome, QStringLiteral("cliente")}};
    if (comSacado) r.append({c.sacado, QStringLiteral("sacado")});
    return r;
}

// The rows every title report makes after a group and at the end, with the separator
// ruling the value and "R$" (concentration reports).
void fechamentoConcentracao(Membro& m) {
    // Neither this row nor the total reads the current row, since both may be written when it
    // belongs to the next group or to none.
    m.subtotal = {{kVenc, literal(kTotal)}, {kTit, vazio},   {kE, vazio},
                  {kO, vazio},              {kClient, vazio}, {kSac, vazio},
                  {kValor, somaGrupo(0)}};
    // Here the value and "R$" columns are ruled as well, while the overdue and settled lists leave
    // the value column empty in their separator.
    m.separador = vazias({kClient, kVenc, kTit, kO, kE, kSac, kValor, kReais}, regra);
    m.total = {{kClient, literal(kTotal)}, {kVenc, vazio}, {kTit, vazio}, {kO, vazio},
               {kE, vazio},                {kSac, vazio},                       {kValor, somaTotal(0)}};
}

// Builds seven reports from three choices: grouped by drawee or by client, titles by due date or
// by value, and with or without the title lines. Flags, statements, tables and template must agree
// on the grouping side.
Membro concentracao(RelatorioAdicional r, const Celulas& cel) {
    const bool porSacado = r == RelatorioAdicional::ConcentraSacado || r == RelatorioAdicional::ConcentraSacadoVenc ||
                           r == RelatorioAdicional::ConcentraSacadoSimples;
    // Titles in due order within a group; in the other reports the largest value comes first.
    const bool porVencimento = r == RelatorioAdicional::ConcentraSacadoVenc ||
                               r == RelatorioAdicional::ConcentraClienteVenc ||
                               r == RelatorioAdicional::VencidosClienteVenc;
    const bool simples =
        r == RelatorioAdicional::ConcentraClienteSimples || r == RelatorioAdicional::ConcentraSacadoSimples;
    Membro m;
    // The same column must go into both statements, because their keys are matched as text
    // afterwards.
    const char* chave = porSacado ? "cnpj_cpf" : "cli_id";
    m.sqlGrupos = consultaGrupos(chave);
    // Only the titles are limited to the overdue ones. The grouping query still covers all open
    // titles, so it can return clients that have no row here.
    m.sql = consultaConcentracao(chave, r == RelatorioAdicional::VencidosClienteVenc,
                                 porVencimento ? "digitacao.vencimento" : "digitacao.valor DESC");
    m.col = kColunasTitulos;
    // The key is the column appended after the shared select list, whose last position is 34.
    m.col.chave = 35;
    // The break and the header use the name, while the key only puts the rows in place.
    m.col.grupo = porSacado ? m.col.sacado : m.col.nome;
    m.quem = QStringLiteral("o título");
    const QString& marcadorNome = porSacado ? kSac : kClient;
    // In the short reports the group's name takes its own column and this other one is blanked.
    const QString& outroNome = porSacado ? kClient : kSac;
    // A pointer to the field, so the header reads the drawee or the client without a second
    // version of the cell.
    const auto campoNome = porSacado ? &Linha::sacado : &Linha::nome;
    m.cabecalho = {{marcadorNome, Celulas::nomeNegrito(campoNome)}};
    fechamentoConcentracao(m);
    if (simples) {
        m.modelo = porSacado ? QStringLiteral("AUTO_Relatorio_concentra_sacado_simpl.htm")
                             : QStringLiteral("AUTO_Relatorio_concentra_cliente_simpl.htm");
        // No title lines, but each title still passes through the loop, since the group's sum is
        // built from them.
        m.titulos = false;
        // Only the group name and the value are read.
        m.obrigatorias = {{m.col.grupo, porSacado ? QStringLiteral("sacado") : QStringLiteral("cliente")},
                          {m.col.valores[0], QStringLiteral("valor")},
                          {m.col.data, QStringLiteral("data")}};
        // The group's line: its name whole, beside the word Total and its sum.
        m.subtotal = {{kVenc, literal(kTotal)},
                      {kTit, vazio},
                      {kE, vazio},
                      {kO, vazio},
                      {outroNome, vazio},
                      {marcadorNome, [](const Linha&, const Somas& s) { return Negrito(escapa(s.anterior)); }},
                      {kValor, somaGrupo(0)}};
    } else {
        m.modelo = porSacado ? QStringLiteral("AUTO_Relatorio_concentra_sacado.htm")
                             : QStringLiteral("AUTO_Relatorio_concentra_cliente.htm");
        // Each title line prints the drawee, so here a missing one stops the report even when the
        // groups are clients.
        m.obrigatorias = obrigatoriasTitulo(m.col, true);
        // Date and value both turn bold for an overdue title, since these lists mix titles due and
        // not yet due.
        m.linha = {{kClient, cel.cliente28()},    {kVenc, cel.data(true)}, {kValor, cel.valor(true)},
                   {kTit, Celulas::docto()},      {kO, Celulas::operacao()}, {kE, Celulas::especie()},
                   {kSac, cel.sacado30()}};
    }
    return m;
}

// The reports with both telephones and a bold "R$" in their sums (overdue lists).
Membro vencidos15(RelatorioAdicional r, const Celulas& cel) {
    Membro m;
    m.modelo = QStringLiteral("AUTO_relatorio_vencidos.htm");
    // Stays empty for the list of all kinds, which leaves the statement without a condition on the
    // kind.
    const char* filtro = "";
    m.titulo = QStringLiteral("Títulos Vencidos há mais de 15 dias");
    // The filter and the heading are chosen together, so that the heading matches the titles
    // listed.
    if (r == RelatorioAdicional::VencidosDupl) {
        filtro = "AND digitacao.esp = '2' ";
        m.titulo = QStringLiteral("Duplicatas Vencidas há mais de 15 dias");
    } else if (r == RelatorioAdicional::VencidosCheques) {
        filtro = "AND digitacao.esp = '1' ";
        m.titulo = QStringLiteral("Cheques Vencidos há mais de 15 dias");
    }
    m.sql = consultaVencidos15(filtro);
    m.col = colunasVencidos15();
    // One group per due date; the newest comes first because the statement sorts the dates
    // downwards.
    m.col.grupo = m.col.data;
    m.quem = QStringLiteral("o título");
    m.obrigatorias = obrigatoriasTitulo(m.col, true);
    m.cabecalho = {{kVenc, Celulas::dataNegrito()}};
    // Only the date can turn bold here; the value is asked for without it.
    m.linha = {{kClient, cel.cliente28()},      {kVenc, cel.data(true)},   {kValor, cel.valor(false)},
               {kTit, Celulas::docto()},        {kO, Celulas::operacao()}, {kE, Celulas::especie()},
               {kSac, cel.sacado30()},          {kTelSac, Celulas::texto(&Linha::telsac)},
               {kTelCli, Celulas::texto(&Linha::telcli)}};
    m.subtotal = vazias({kTit, kE, kO, kSac, kClient, kTelSac, kTelCli});
    // The date column carries the word Total, so it is left out of the blank list above and put in
    // here.
    m.subtotal.prepend({kVenc, literal(kTotal)});
    m.subtotal += Tabela{{kReais, literal(kReaisNegrito)}, {kValor, somaGrupo(0)}};
    m.separador = vazias({kClient, kVenc, kTit, kO, kE, kSac, kTelSac, kTelCli}, regra);
    // The value stays blank in the separator, unlike the other columns, which get a rule.
    m.separador += Tabela{{kValor, vazio}, {kReais, regra}};
    m.total = {{kClient, literal(kTotal)}, {kVenc, vazio}};
    m.total += vazias({kTit, kO, kE, kSac, kTelSac, kTelCli});
    m.total += Tabela{{kReais, literal(kReaisNegrito)}, {kValor, somaTotal(0)}};
    m.title = QStringLiteral("Relatórios Vencidos há mais de 15 dias");
    m.hoje = Hoje::Dia;
    return m;
}

// Builds four lists: overdue by date, overdue by client name, settled in the last 30 days and
// settled this month. Any report that is neither settled nor by name is taken as overdue by date.
Membro listaTitulos(RelatorioAdicional r, const Celulas& cel) {
    const bool baixados = r == RelatorioAdicional::Baixados || r == RelatorioAdicional::BaixadosMes;
    const bool porNome = r == RelatorioAdicional::VencidosTotalNome;
    // The settled template has a settlement date column where the overdue ones have a due date;
    // every table below uses this name for it.
    const QString& kDataTitulo = baixados ? kBaixa : kVenc;
    Membro m;
    m.quem = QStringLiteral("o título");
    // Only the list of the month shows month and year; a list of the last 30 days can span two
    // months and shows the day.
    m.hoje = r == RelatorioAdicional::BaixadosMes ? Hoje::Mes : Hoje::Dia;
    if (baixados) {
        const bool mes = r == RelatorioAdicional::BaixadosMes;
        m.modelo = QStringLiteral("AUTO_relatorio_baixados.htm");
        m.sql = consultaBaixados(mes);
        m.col = kColunasBaixados;
        m.col.grupo = m.col.data;
        m.obrigatorias = obrigatoriasTitulo(m.col, true);
        m.title = mes ? QStringLiteral("Títulos baixados no mês") : QStringLiteral("Títulos baixados nos últimos 30 dias");
        m.titulo = mes ? QStringLiteral("Relatório de títulos baixados neste mês")
                       : QStringLiteral("Relatório de títulos baixados nos últimos 30 dias");
    } else {
        m.modelo = porNome ? QStringLiteral("AUTO_relatorio_vencidos_tot_nome.htm")
                           : QStringLiteral("AUTO_relatorio_vencidos_tot.htm");
        // The sort must match the grouping chosen below: by name for one run per client, by date
        // for one run per day.
        m.sql = consultaVencidosTotal(porNome ? "clientes.nome ASC" : "digitacao.vencimento DESC");
        m.col = kColunasVencidosTotal;
        // Both choices are columns already in use, and the name is not read from the server a
        // second time.
        m.col.grupo = porNome ? m.col.nome : m.col.data;
        // A missing drawee or telephone prints empty.
        m.obrigatorias = obrigatoriasTitulo(m.col, false);
        m.title = QStringLiteral("Relatórios Vencidos");
        m.titulo = QStringLiteral("Títulos Vencidos");
        // The header and total tables do not fill the telephones, so they are blanked over the
        // whole page at the end.
        m.vaziosFinais = {kTelSac, kTelCli};
    }
    // The header holds the text that the group breaks on: the client's name or the group's date.
    m.cabecalho = {{kDataTitulo, porNome ? Celulas::nomeNegrito(&Linha::nome) : Celulas::dataNegrito()}};
    // The name list shows the due date in the client column, the name being in the header.
    m.linha = {{kClient, porNome ? Valor([](const Linha& l, const Somas&) { return dataBr(l.data); }) : cel.cliente28()},
               {kDataTitulo, cel.data(true)},
               {kValor, cel.valor(false)},
               {kTit, Celulas::docto()},
               {kO, Celulas::operacao()},
               {kE, Celulas::especie()},
               {kSac, cel.sacado30()}};
    // Empty for the settled lists, so the shared tables below can add it without asking again
    // which report this is.
    QStringList telefones;
    if (!baixados) {
        telefones = {kTelSac, kTelCli};
        m.linha += Tabela{{kTelSac, Celulas::texto(&Linha::telsac)}, {kTelCli, Celulas::texto(&Linha::telcli)}};
    }
    // By name, the word Total goes under the client column and the date is blanked; by date it is
    // the other way round.
    if (porNome) {
        m.subtotal = {{kClient, literal(kTotal)}};
        m.subtotal += vazias(QStringList{kTit, kE, kO, kSac} + telefones + QStringList{kVenc});
    } else {
        m.subtotal = {{kDataTitulo, literal(kTotal)}};
        m.subtotal += vazias(QStringList{kTit, kE, kO, kSac} + telefones + QStringList{kClient});
    }
    m.subtotal += Tabela{{kReais, literal(kReaisNegrito)}, {kValor, somaGrupo(0)}};
    m.separador = vazias(QStringList{kClient, kDataTitulo, kTit, kO, kE, kSac} + telefones, regra);
    m.separador += Tabela{{kValor, vazio}, {kReais, regra}};
    m.total = {{kClient, literal(kTotal)}, {kDataTitulo, vazio}};
    m.total += vazias({kTit, kO, kE, kSac});
    m.total += Tabela{{kReais, literal(kReaisNegrito)}, {kValor, somaTotal(0)}};
    return m;
}

// One group per operation date, with three amounts summed. Rows come by operation number, so a
// date that returns after another one opens a group again.
Membro operacoesMes() {
    Membro m;
    m.modelo = QStringLiteral("AUTO_relatorio_operacao_mes.htm");
    m.sql = kConsultaOperacoesMes;
    // Gross, net, ad valorem and term are its amounts; the date is its group.
    m.col = {.id = 0, .grupo = 6, .data = 6, .nome = 9, .operacao = 0, .empresa = 2, .representante = 3,
             .valores = {4, 5, 7, 8}};
    m.quem = QStringLiteral("a operação");
    // Every column that is printed or summed must be present; a NULL amount stops the report
    // instead of counting as zero.
    m.obrigatorias = {{0, QStringLiteral("número")},       {9, QStringLiteral("cliente")},
                      {6, QStringLiteral("data")},         {4, QStringLiteral("valor bruto")},
                      {5, QStringLiteral("valor líquido")}, {7, QStringLiteral("ad valorem")},
                      {8, QStringLiteral("prazo")}};
    // The header and the rows share one section of the template, so the header table must fill or
    // blank every column of a row.
    m.rowsDaSecao1 = true;
    // The group's date is put in the client column, and the date column of the header stays empty.
    m.cabecalho = {{kOp, vazio}, {kClient, Celulas::dataNegrito()}};
    m.cabecalho += vazias({kData, kAdv, kP, kBruto, kLiq});
    // The term is read and shown as an amount (32.5 days print as 32,50).
    m.linha = {{kClient, [](const Linha& l, const Somas&) { return escapa(QStringView(l.nome).left(28)); }},
               {kData, [](const Linha& l, const Somas&) { return dataBr(l.data); }},
               {kBruto, Celulas::quantiaDe(0)},
               {kLiq, Celulas::quantiaDe(1)},
               {kAdv, Celulas::quantiaDe(2)},
               {kOp, Celulas::operacao()},
               {kP, Celulas::quantiaDe(3)}};
    // The term is blanked because a sum of days means nothing here; the indexes 0, 1 and 2 are
    // gross, net and ad valorem.
    m.subtotal = {{kOp, literal(kTotal)}, {kClient, vazio},       {kData, vazio},         {kAdv, somaGrupo(2)},
                  {kP, vazio},            {kBruto, somaGrupo(0)}, {kLiq, somaGrupo(1)}};
    m.separador = vazias({kOp, kClient, kData, kAdv, kP, kBruto, kLiq}, regra);
    m.total = {{kOp, vazio}, {kClient, literal(kTotal)}, {kData, vazio},         {kAdv, somaTotal(2)},
               {kP, vazio},  {kBruto, somaTotal(0)},     {kLiq, somaTotal(1)}};
    m.title = QStringLiteral("Operações do mês");
    m.titulo = QStringLiteral("Relatório das operações do mês");
    m.hoje = Hoje::Mes;
    return m;
}

// A plain list: no groups, sums, period, report type or date, and no company from the database.
// With those switches off, only the row table is used.
Membro listaNegra() {
    Membro m;
    m.modelo = QStringLiteral("Rel_cliente_lista.htm");
    m.sql = kConsultaListaNegra;
    m.col = {.id = 0, .nome = 1, .documento = 2};
    m.quem = QStringLiteral("o cliente");
    m.obrigatorias = {{1, QStringLiteral("nome")}, {2, QStringLiteral("CPF/CNPJ")}};
    m.rowsDaSecao1 = true;
    // Without amounts the group sum would stay at zero, and a header would be written before every
    // client.
    m.agrupa = false;
    m.fecha = false;
    m.tipo = false;
    m.empresaDoBanco = false;
    m.periodo = false;
    // The name is printed whole, without the cut at 28 characters that the title lists make.
    m.linha = {{kClient, Celulas::texto(&Linha::nome)},
               {kCnpj, [](const Linha& l, const Somas&) { return escapa(MascaraCPFCNPJ(l.documento)); }}};
    return m;
}

// The single place that ties a report to its builder. Reports sent to the same builder are told
// apart inside it by `r`, so a new one needs both a case here and its flags there.
Membro membro(RelatorioAdicional r, const QDate& hoje) {
    const Celulas cel{hoje};
    switch (r) {
    case RelatorioAdicional::ConcentraSacado:
    case RelatorioAdicional::ConcentraSacadoVenc:
    case RelatorioAdicional::ConcentraCliente:
    case RelatorioAdicional::ConcentraClienteVenc:
    case RelatorioAdicional::VencidosClienteVenc:
    case RelatorioAdicional::ConcentraClienteSimples:
    case RelatorioAdicional::ConcentraSacadoSimples: return concentracao(r, cel);
    case RelatorioAdicional::Vencidos:
    case RelatorioAdicional::VencidosDupl:
    case RelatorioAdicional::VencidosCheques: return vencidos15(r, cel);
    case RelatorioAdicional::VencidosTotal:
    case RelatorioAdicional::VencidosTotalNome:
    case RelatorioAdicional::Baixados:
    case RelatorioAdicional::BaixadosMes: return listaTitulos(r, cel);
    case RelatorioAdicional::OperacoesMes: return operacoesMes();
    case RelatorioAdicional::ClientesListaNegra: return listaNegra();
    }
    // Reached only by a value that is none of the cases; the description is then empty, with no
    // template and no statement.
    return {};
}

// Fills the table's placeholders one after another in a copy of the section, so the template can
// be used again for the next group.
QString preenche(const QString& secao, const Tabela& t, const Linha& l, const Somas& s) {
    QString r = secao;
    for (const Celula& c : t) r = Preenche(std::move(r), c.marcador, c.valor(l, s));
    return r;
}

// Turns an absent column and a NULL alike into empty text. The bytes are decoded into a string of
// its own, so the text stays valid when the reader moves to the next row.
void paraTexto(const db::LeitorBlocos& q, int c, QString& destino) {
    if (c < 0 || q.nulo(c)) {
        destino.clear();
        return;
    }
    const CampoLido f = q.campo(c);
    destino = QString::fromUtf8(f.dados, f.tamanho);
}

// Absent, NULL and unreadable amounts all give zero. Rounding each amount before it is summed
// keeps the totals equal to the printed lines: two values of 10.004 print as 10.00 and add up to
// 20.00, not 20.01.
Moeda centavos(const db::LeitorBlocos& q, int c) {
    if (c < 0 || q.nulo(c)) return {};
    return CentavosDe(MoedaDoServidor(QVariant(q.texto(c))).value_or(Moeda{}));
}

void avisa(const QString& texto) { MsgBox(texto, Icone::Critico, QStringLiteral("Relatório")); }

}  // namespace

// The date is used only when cells are run, which does not happen here, so an empty one will do.
QString ModeloRelatorioAdicional(RelatorioAdicional r) { return membro(r, {}).modelo; }
QString ConsultaRelatorioAdicional(RelatorioAdicional r) {
    const Membro m = membro(r, {});
    // For a concentration report both statements are given, the grouping one first, though the
    // report itself runs them the other way round.
    return m.sqlGrupos.isEmpty() ? m.sql : m.sqlGrupos + QStringLiteral(";\n") + m.sql;
}

// Gives no text when the template does not load, a required column is NULL or the company is
// missing; the last two are told to the user here. A period with no rows is no failure: the page
// comes out with its closing rows at zero where the report has them.
std::optional<QString> TextoRelatorioAdicional(const QString& strConn, RelatorioAdicional r, const QString& tipo_relat,
                                               const QDate& hoje) {
    const Membro m = membro(r, hoje);
    const auto modelo = CarregaModelo(m.modelo, VarianteModelo::DuasSecoesComRodape);
    if (!modelo) return std::nullopt;
    const QString& secaoCabecalho = modelo->secao1;
    // Header and rows come from different sections unless the report says that its rows use the
    // first one too.
    const QString& secaoLinhas = m.rowsDaSecao1 ? modelo->secao1 : modelo->secao2;

    const Colunas& col = m.col;
    // Every row read first, checked and kept; then written in the order the report needs.
    std::vector<Linha> linhas;
    QString empresa;
    {
        // The reader lives in this block alone, so it is gone before the grouping query opens its
        // own.
        db::LeitorBlocos q(strConn, m.sql);
        while (q.proxima()) {
            // Checked for every row before anything is written, so that one bad title leaves no
            // half-made report.
            for (const auto& [c, falta] : m.obrigatorias)
                if (q.nulo(c)) {
                    // Names the record by its number, so that the user can find and complete it.
                    avisa(QStringLiteral("Relatório não gerado: %1 %2 está sem %3.")
                              .arg(m.quem, col.id >= 0 ? q.texto(col.id) : QString(), falta));
                    return std::nullopt;
                }
            // The company is the same on every row, so only the first is looked at. A result
            // without rows never gets here and raises no complaint.
            if (linhas.empty() && m.empresaDoBanco) {
                if (q.nulo(col.empresa)) {
                    avisa(QStringLiteral("Relatório não gerado: faltam os dados da empresa nas configurações."));
                    return std::nullopt;
                }
                const QString nome = q.texto(col.empresa);
                // A name beginning with "FUNDO" is printed as "FUNDO - " and the representative
                // instead of the name itself; a missing representative leaves the prefix alone.
                empresa = nome.startsWith(QLatin1String("FUNDO"))
                              ? QStringLiteral("FUNDO - ") +
                                    (q.nulo(col.representante) ? QString() : q.texto(col.representante))
                              : nome;
            }
            // The reference holds only until the next row is added, which may move the vector's
            // contents.
            Linha& l = linhas.emplace_back();
            paraTexto(q, col.id, l.id);
            paraTexto(q, col.chave, l.chave);
            paraTexto(q, col.nome, l.nome);
            paraTexto(q, col.sacado, l.sacado);
            if (col.grupo == col.nome)
                l.grupo = l.nome;
            else if (col.grupo == col.sacado)
                l.grupo = l.sacado;
            else
                paraTexto(q, col.grupo, l.grupo);
            paraTexto(q, col.docto, l.docto);
            paraTexto(q, col.operacao, l.operacao);
            paraTexto(q, col.telsac, l.telsac);
            paraTexto(q, col.telcli, l.telcli);
            paraTexto(q, col.documento, l.documento);
            l.esp = col.esp >= 0 ? int(q.inteiro(col.esp)) : 0;
            // Expects the server's yyyy-mm-dd form; any other text gives an invalid date, which
            // prints as nothing.
            l.data = col.data >= 0 ? QDate::fromString(q.texto(col.data), Qt::ISODate) : QDate();
            // Places without a column become zero, so adding all four to the sums does no harm to
            // a report with one amount.
            for (std::size_t k = 0; k < l.valores.size(); ++k) l.valores[k] = centavos(q, col.valores[k]);
        }
    }
    // The titles come by group key; the groups go largest first.
    QList<qsizetype> ordem;
    // Positions in `linhas` in the order of writing; the rows themselves are never moved.
    ordem.reserve(qsizetype(linhas.size()));
    if (m.sqlGrupos.isEmpty()) {
        for (std::size_t i = 0; i < linhas.size(); ++i) ordem.append(qsizetype(i));
    } else {
        // For each key, its first position and the one after its last. Keys A, A, B give A the
        // range 0 to 2 and B the range 2 to 3.
        QHash<QString, QPair<qsizetype, qsizetype>> faixas;
        for (std::size_t i = 0; i < linhas.size();) {
            std::size_t j = i + 1;
            while (j < linhas.size() && linhas[j].chave == linhas[i].chave) ++j;
            // A key seen a second time would replace its earlier range and lose those rows, which
            // is why the statement must sort by key.
            faixas.insert(linhas[i].chave, {qsizetype(i), qsizetype(j)});
            i = j;
        }
        db::LeitorBlocos g(strConn, m.sqlGrupos);
        QString chave;
        while (g.proxima()) {
            // Column 1 is the key; column 0, the sum, serves only the server's ordering and is not
            // read.
            paraTexto(g, 1, chave);
            const auto f = faixas.constFind(chave);
            // A group may have no titles here: its titles may not be overdue, or the inner joins
            // may have dropped them.
            if (f == faixas.constEnd()) continue;
            // With the ranges above and the groups arriving as B, A, the order becomes 2, 0, 1.
            // The order inside each group is kept.
            for (qsizetype i = f->first; i < f->second; ++i) ordem.append(i);
        }
    }
    // Rows may have been read and yet none placed by the grouping query; the page then looks the
    // same as one without rows.
    if (ordem.isEmpty()) empresa.clear();

    // The page's own fillings, known once the rows are read, put into each piece as it is
    // written: no placeholder runs across the line ends that close every piece, so this is
    // the same as filling the finished page.
    Preenchimentos finais;
    if (m.tipo) finais.append({QStringLiteral("<#TIPO#>"), EscapaHtml(tipo_relat)});
    finais += MarcadoresApagados(true);
    for (const QString& v : m.vaziosFinais) finais.append({v, QString()});
    // The built-in name serves the client list; elsewhere this is the name from the first row,
    // empty when there is none.
    finais.append({QStringLiteral("<#EMPRESA#>"), EscapaHtml(m.empresaDoBanco ? empresa : IDR_EMPRESA)});
    if (m.hoje != Hoje::Nenhum) {
        // The headings are constants of this code and go in without escaping, unlike the type text
        // given by the caller.
        finais.append({QStringLiteral("<#TITLE#>"), m.title});
        finais.append({QStringLiteral("<#TITULO#>"), m.titulo});
        finais.append({QStringLiteral("<#HOJE#>"), hoje.toString(m.hoje == Hoje::Mes ? QStringLiteral("MM/yyyy")
                                                                                   : QStringLiteral("dd/MM/yyyy"))});
    }
    if (m.periodo) {
        // The first and the last row written, the earlier first.
        QDate inicio, fim;
        if (!ordem.isEmpty()) {
            // In a list sorted by date these are its two ends. In a concentration report they are
            // merely the first and last titles printed, and other rows may lie outside them.
            inicio = linhas[std::size_t(ordem.first())].data;
            fim = linhas[std::size_t(ordem.last())].data;
            if (inicio > fim) std::swap(inicio, fim);
        }
        finais.append({QStringLiteral("<#STVENC#>"), ordem.isEmpty() ? QString() : dataBr(inicio)});
        finais.append({QStringLiteral("<#ENDVENC#>"), ordem.isEmpty() ? QString() : dataBr(fim)});
    }
    // Holds `finais` by reference and is first used below, once the list is complete.
    const auto fecha = [&](QString parte) { return Preenche(std::move(parte), finais); };

    // The order of these names is the order in which the row values must be handed over, since
    // they are matched by position.
    QStringList campos;
    for (const Celula& c : m.linha) campos.append(c.marcador);
    // The row section is prepared once, with the page's own fillings already given to it, so the
    // title rows do not pass through `fecha`.
    const SecaoPreparada linhaTitulo(secaoLinhas, campos, finais);
    QList<QString> valores(campos.size());
    // Views into the strings of `valores`, so each of those must stay unchanged until its row has
    // been appended.
    QList<QStringView> vistas(campos.size());

    QString texto = fecha(modelo->cabecalho);
    // An estimate that spares repeated growth: the fixed part of each title row plus 150
    // characters for its values, a few group rows and the foot. A low guess costs time, not
    // correctness.
    texto.reserve(texto.size() + ordem.size() * (m.titulos ? linhaTitulo.tamanhoFixo() + 150 : 0) +
                  4 * secaoLinhas.size() + modelo->rodape.size());
    // Comes after the reserve because growth would move the text to another buffer; the capacity
    // counts QChars and is turned into bytes.
    AconselhaPaginasGrandes(texto.data(), texto.capacity() * qsizetype(sizeof(QChar)));
    Somas s;
    for (const qsizetype i : ordem) {
        const Linha& l = linhas[std::size_t(i)];
        // Rows of 100 and 50 in one group and 70 in the next give: header, two rows, subtotal 150,
        // separator, header, one row. The closing rows then show subtotal 70 and total 220.
        if (m.agrupa) {
            // A group is a run of rows with the same text; one whose sum is not above 0
            // runs on and repeats its header.
            if (s.grupo[0] > Moeda{} && l.grupo != s.anterior) {
                // At this point `l` is already the first row of the next group, so a subtotal must
                // take its figures and its name from `s`.
                texto += fecha(preenche(secaoLinhas, m.subtotal, l, s));
                texto += fecha(preenche(secaoLinhas, m.separador, l, s));
                // Only after both rows are written, and before the test below, which takes the
                // zero as the start of a group.
                s.grupo = {};
            }
            // True for the first row of the report as well, which therefore gets its header
            // without a break before it.
            if (s.grupo[0] == Moeda{}) texto += fecha(preenche(secaoCabecalho, m.cabecalho, l, s));
        }
        if (m.titulos) {
            for (qsizetype k = 0; k < campos.size(); ++k) {
                valores[k] = m.linha[k].valor(l, s);
                // Taken after the assignment, which may give the string a new buffer and leave an
                // older view pointing at the former one.
                vistas[k] = valores[k];
            }
            linhaTitulo.acrescenta(texto, std::span<const QStringView>(vistas.constData(), std::size_t(vistas.size())));
        }
        // Kept for the next turn: it is compared with the next row's group, and the short reports
        // print it as the name in their subtotal.
        s.anterior = l.grupo;
        // Added after the row is written, so the break test and the subtotal of the next turn see
        // only rows already on the page.
        for (std::size_t k = 0; k < l.valores.size(); ++k) {
            s.grupo[k] += l.valores[k];
            s.total[k] += l.valores[k];
        }
    }
    // The loop closes a group only when another one follows, so the last group is closed here.
    // Without rows the same three pieces are written with zero sums.
    if (m.fecha) {
        // An empty row stands in, as no current one exists any more; the closing tables read only
        // the sums.
        const Linha nenhuma;
        texto += fecha(preenche(secaoLinhas, m.subtotal, nenhuma, s));
        texto += fecha(preenche(secaoLinhas, m.separador, nenhuma, s));
        texto += fecha(preenche(secaoLinhas, m.total, nenhuma, s));
    }
    texto += fecha(modelo->rodape);
    return texto;
}

// Builds the whole text before touching the output, so a report that was refused writes no file
// and opens nothing.
void ImprimeRelatorioAdicional(const QString& strConn, RelatorioAdicional r, const QString& tipo_relat,
                               const QDate& hoje) {
    const auto texto = TextoRelatorioAdicional(strConn, r, tipo_relat, hoje);
    if (!texto) return;
    // The page is opened only if saving it gave back a path.
    if (const auto caminho = GravaRelatorio(*texto)) AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
