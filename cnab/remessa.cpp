/*
 * Turns the selected titles of one account into a bank's remittance file. The bank number and, for
 * Banco do Brasil, the length of the convênio choose the layout; one query brings the titles, and
 * each may be shortened by the user through a callback before it is laid out as one or two records
 * between header and trailer. One counter numbers the records, or the titles for Nossa Caixa, so
 * they have to be built in file order. MontaRemessa does this in memory; Remessa adds the file,
 * written only once the records are complete.
 */
#include "remessa.h"

#include "campos.h"
#include "cp1252.h"
#include "formatos.h"
#include "layouts_remessa.h"
#include "leitura_blocos.h"
#include "numeros.h"
#include "registros.h"
#include "remessa_487.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace quelvar::cnab {

namespace {

using namespace reg;

// Columns of the title query, in its order.
enum Coluna {
    // Each name is the position of its column in the SELECT of consultaTitulos, so a column added
    // or moved there must be added or moved here. The Cli_dados columns that end the SELECT have
    // no name and are not read.
    cId, cVencimento, cEsp, cEmissao, cMora, cDocto, cCnpjCpf, cValor, cObs, cEnderecoCob, cPraca, cBairro, cCep,
    cUf, cSacado, cCliNome, cCliCnpj
};

// Builds the query and its bound values side by side: a limit adds one "?" and one value, in the
// same order, and an invalid date adds neither. With just data and opFim valid, the values are
// data, opFim and the account. The joins are inner ones, so a title whose drawee, client or client
// data row is missing does not appear.
QString consultaTitulos(const PedidoRemessa& p, QVariantList* valores) {
    QString sql = QStringLiteral(
        "SELECT digitacao.digitacao_id, digitacao.vencimento, "
        "digitacao.esp, digitacao.emissao, digitacao.mora, "
        "digitacao.docto, digitacao.cnpj_cpf, digitacao.valor, digitacao.CNAB_obs, "
        "sacados.endereco_cob, sacados.praca_pagto, sacados.bairro As sac_bairro, "
        "sacados.cep As sac_cep, sacados.uf As sac_uf, sacados.sacado, "
        "Clientes.nome As cli_nome, Clientes.cpf_cnpj As cli_cnpj, "
        "Cli_dados.endereco, Cli_dados.cep, Cli_dados.cli_id,"
        "Cli_dados.cidade, Cli_dados.uf "
        "FROM digitacao JOIN (sacados, Clientes, Cli_dados) ON "
        "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
        "digitacao.cli_id = Clientes.cli_id AND "
        "digitacao.cli_id = Cli_dados.cli_id) "
        "WHERE digitacao.baixado = 0 AND digitacao.esp = 2 AND digitacao.excluido = 0 AND ");
    const auto limite = [&](const QDate& d, const char* condicao) {
        if (!d.isValid()) return;
        sql += QLatin1String(condicao);
        valores->append(d);
    };
    limite(p.data, "digitacao.data_tr >= ? AND ");
    limite(p.dataFim, "digitacao.data_tr <= ? AND ");
    limite(p.op, "digitacao.data_digitacao >= ? AND ");
    limite(p.opFim, "digitacao.data_digitacao <= ? AND ");
    // The text so far ends in AND, so the account condition must come last. Ordering by title and
    // then by drawee row keeps the repeated rows of a title together and fixes which comes first:
    // the one with the lowest sacados_id.
    sql += QStringLiteral("digitacao.conta_id = ? ORDER BY digitacao.digitacao_id, sacados.sacados_id");
    valores->append(p.conta.conta_id);
    return sql;
}

enum class Layout { Nenhum, Bradesco, BB12, BB10, Itau, Unibanco, NossaCaixa, Deutsche, Real, Hsbc, B479 };

// The texts a layout offers to the shorten prompt, in its order.
enum class Texto { Endereco, Cidade, Estado, Nome };
struct Pergunta {
    Texto texto;
    int limite;
};

// State of one run, built by MontaRemessa and driven by executa. It holds references to the
// request and to the prompt, so it must not outlive that call. The record builders name their
// local record r, which hides the result r; executa and mostra are the methods that fill the
// result.
struct Execucao {
    const PedidoRemessa& p;
    const Encurtador& encurta;
    QDateTime agora;
    QDate hoje;
    Layout layout = Layout::Nenhum;
    ResultadoRemessa r;
    // Starts at the header's number. executa raises it before a further record is built, and the
    // builders just read it.
    int contador = 1;
    QString contaOnde = kOndeConta;
    Config487 config487;

    // Sets which texts are checked, in what order and to what length. An empty list, as for
    // Deutsche Bank, leaves the texts as read.
    QList<Pergunta> perguntas() const {
        using T = Texto;
        switch (layout) {
            case Layout::BB12:
            case Layout::BB10: return {{T::Endereco, 37}, {T::Nome, 40}};
            case Layout::Bradesco:
            case Layout::Itau: return {{T::Endereco, 40}, {T::Nome, 40}};
            case Layout::Unibanco: return {{T::Endereco, 40}, {T::Cidade, 15}, {T::Estado, 2}, {T::Nome, 40}};
            case Layout::NossaCaixa: return {{T::Nome, 40}, {T::Endereco, 40}, {T::Cidade, 15}};
            case Layout::Real: return {{T::Nome, 40}, {T::Endereco, 40}, {T::Cidade, 15}};
            case Layout::Hsbc: return {{T::Endereco, 38}, {T::Cidade, 15}, {T::Estado, 2}, {T::Nome, 40}};
            case Layout::B479: return {{T::Endereco, 37}, {T::Cidade, 15}, {T::Estado, 2}, {T::Nome, 40}};
            case Layout::Deutsche:
            case Layout::Nenhum: return {};
        }
        return {};
    }

    Titulo titulo(const db::LeitorBlocos& q) {
        // Given in the member order of ColunasTitulo, with cEsp left out. The members are all
        // integers, so two swapped entries would compile and put one column's text into another's
        // field.
        static const ColunasTitulo colunas{cId,  cVencimento, cEmissao, cMora,  cDocto, cCnpjCpf, cValor,   cObs,
                                           cEnderecoCob, cPraca, cBairro, cCep, cUf,   cSacado,  cCliNome, cCliCnpj};
        Titulo t = LeTitulo(q, colunas, hoje);
        // What the user leaves serves this title only. A state must have 2 characters;
        // the prompt closes at 2 or fewer.
        for (const Pergunta& x : perguntas()) {
            const auto pede = [&](QString& campo, bool fora, const char* legenda) {
                // The answer is cut to the limit again, so a callback that hands back a longer
                // text cannot overrun it. For the state the test is a different length, not a
                // longer one: "S" or an empty state is asked about too.
                if (fora) campo = encurta(x.limite, QString::fromUtf8(legenda), campo).left(x.limite);
            };
            switch (x.texto) {
                case Texto::Endereco:
                    pede(t.endereco, t.endereco.size() > x.limite, "Alterar endereço do Sacado");
                    break;
                case Texto::Cidade: pede(t.praca, t.praca.size() > x.limite, "Alterar endereço da Cidade"); break;
                case Texto::Estado: pede(t.uf, t.uf.size() != x.limite, "Estado (UF) Irregular"); break;
                case Texto::Nome: pede(t.sacado, t.sacado.size() > x.limite, "Alterar nome do Sacado"); break;
            }
        }
        return t;
    }

    QString contador6(const QString& onde) { return numero(contador, 6, onde, QStringLiteral("número do registro")); }

    // ---- Bradesco ----
    QString headerBradesco() {
        const ContaRemessa& c = p.conta;
        Registro r(contaOnde);
        // The start of a field is the start of the one before plus its width: 12 + 15 = 27, 27 +
        // 20 = 47. Changing a width means moving the fields behind it and taking the difference
        // from a blank stretch, so that the record number stays at 395.
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
        r.campo(27, 20, numero(c.convenio, 20, contaOnde, QStringLiteral("convênio")));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 3, numero(c.banco_numero, 3, contaOnde, QStringLiteral("número do banco")));
        r.campo(80, 15, texto(c.cnab_banco, 15));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 8, brancos(8));
        r.campo(109, 2, QStringLiteral("MX"));
        r.campo(111, 7, numero(p.sequencial, 7, contaOnde, QStringLiteral("número da remessa")));
        r.campo(118, 277, brancos(277));
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheBradesco(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        r.campo(1, 1, QStringLiteral("1"));
        r.campo(2, 5, zeros(5));
        r.campo(7, 1, brancos(1));
        r.campo(8, 5, zeros(5));
        r.campo(13, 7, zeros(7));
        r.campo(20, 1, brancos(1));
        r.campo(21, 1, QStringLiteral("0"));
        r.campo(22, 8, numero(c.ag, 8, contaOnde, QStringLiteral("agência")));
        r.campo(30, 8, numero(c.cc, 8, contaOnde, QStringLiteral("conta")));
        r.campo(38, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
        r.campo(63, 3, zeros(3));
        r.campo(66, 5, zeros(5));
        r.campo(71, 11, zeros(11));
        r.campo(82, 1, brancos(1));
        r.campo(83, 10, zeros(10));
        r.campo(93, 1, QStringLiteral("1"));
        r.campo(94, 1, brancos(1));
        r.campo(95, 10, brancos(10));
        r.campo(105, 1, QStringLiteral("R"));
        r.campo(106, 1, QStringLiteral("1"));
        r.campo(107, 2, brancos(2));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        // Amounts go without a decimal point: 1234.56 is 123456 centavos and becomes
        // 0000000123456.
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, zeros(3));
        r.campo(143, 5, zeros(5));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        // The protest code and its days go together: 06 with the days asked for, or 00 with 00.
        // More than 99 days does not fit the next field and is refused.
        r.campo(157, 2, p.protesto ? QStringLiteral("06") : QStringLiteral("00"));
        r.campo(159, 2, p.protesto ? numero(p.diasProtesto, 2, contaOnde, QStringLiteral("dias de protesto")) : zeros(2));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 40, texto(t.sacado, 40));
        r.campo(275, 40, texto(t.endereco, 40));
        r.campo(315, 12, brancos(12));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        // The zero in front lets a client without a document through: an empty text would be
        // refused, while "0" fills the field with zeros. A 14-digit document still fits in the 15.
        r.campo(335, 15, numero(QStringLiteral("0") + t.cliDoc, 15, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
        r.campo(350, 2, brancos(2));
        r.campo(352, 43, texto(t.cliNome, 43));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }
    QString mensagemBradesco(const Titulo& t) {
        // Built only for an observation of more than 2 characters, under a record number of its
        // own. The text is cut at 320 characters without asking the user.
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        r.campo(1, 1, QStringLiteral("2"));
        r.campo(2, 320, texto(t.obs, 320));
        r.campo(322, 45, brancos(45));
        r.campo(367, 8, numero(c.ag, 8, contaOnde, QStringLiteral("agência")));
        r.campo(375, 8, numero(c.cc, 8, contaOnde, QStringLiteral("conta")));
        r.campo(383, 11, zeros(11));
        r.campo(394, 1, QStringLiteral("0"));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    // ---- Banco do Brasil ----
    QString ccSemDigito() const { return p.conta.cc.trimmed().chopped(1); }
    // The last character of the account is taken as its digit and the rest as its number: "123456"
    // gives 00012345 and 6. The digit is not tested, so a letter passes; a hyphen would stay in
    // the number part and be refused by numero.
    QString ccDigito() const { return p.conta.cc.trimmed().right(1); }
    QString ccNumero() const {
        const QString s = ccSemDigito();
        // A one-character account leaves no number part, which then counts as zero.
        return numero(s.isEmpty() ? QStringLiteral("0") : s, 8, contaOnde, QStringLiteral("conta"));
    }
    QString headerBB() {
        const ContaRemessa& c = p.conta;
        const bool doze = layout == Layout::BB12;
        Registro r(contaOnde);
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 8, QStringLiteral("COBRANCA"));
        r.campo(20, 7, brancos(7));
        r.campo(27, 5, numero(c.ag, 5, contaOnde, QStringLiteral("agência")));
        r.campo(32, 8, ccNumero());
        r.campo(40, 1, ccDigito());
        // A convênio of 12 has its first 6 digits here; one of 10 leaves zeros and puts its first
        // 7 characters further on, at 130. Both branches below must reach position 394, so that
        // the record number lands at 395.
        r.campo(41, 6, doze ? numero(c.convenio.left(6), 6, contaOnde, QStringLiteral("convênio")) : zeros(6));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 18, QStringLiteral("001BANCO DO BRASIL"));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 7, numero(p.sequencial, 7, contaOnde, QStringLiteral("número da remessa")));
        if (doze) {
            r.campo(108, 287, brancos(287));
        } else {
            r.campo(108, 22, brancos(22));
            r.campo(130, 7, c.convenio.left(7));
            r.campo(137, 258, brancos(258));
        }
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheBB(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        const bool doze = layout == Layout::BB12;
        Registro r(t.onde);
        r.campo(1, 1, doze ? QStringLiteral("1") : QStringLiteral("7"));
        r.campo(2, 2, QStringLiteral("02"));
        // Refused before direita, which would keep the last 14 characters and silently lose the
        // first ones. A CNPJ typed with its punctuation has 18 and stops here.
        if (c.cnab_cnpj.size() > 14) recusa(contaOnde, QStringLiteral("CNPJ da empresa"), QStringLiteral("com mais de 14 caracteres"));
        r.campo(4, 14, direita(c.cnab_cnpj, 14));
        r.campo(18, 5, numero(c.ag, 5, contaOnde, QStringLiteral("agência")));
        r.campo(23, 8, ccNumero());
        r.campo(31, 1, ccDigito());
        // Both branches fill positions 32 to 94 but split the convênio differently. Of 12 digits,
        // the first 6 go to 32 and the last 6 to 83. Of 10, such as 1234567019, 1234567 goes to
        // 32, 019 to 92 and the last two, 19, to 107 below.
        if (doze) {
            r.campo(32, 6, numero(c.convenio.left(6), 6, contaOnde, QStringLiteral("convênio")));
            r.campo(38, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
            r.campo(63, 11, zeros(11));
            r.campo(74, 1, QStringLiteral("0"));
            r.campo(75, 2, zeros(2));
            r.campo(77, 2, zeros(2));
            r.campo(79, 3, brancos(3));
            r.campo(82, 1, QStringLiteral("A"));
            r.campo(83, 6, c.convenio.right(6));
            r.campo(89, 1, QStringLiteral("0"));
            r.campo(90, 5, zeros(5));
        } else {
            r.campo(32, 7, numero(c.convenio.left(7), 7, contaOnde, QStringLiteral("convênio")));
            r.campo(39, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
            r.campo(64, 17, zeros(17));
            r.campo(81, 2, zeros(2));
            r.campo(83, 2, zeros(2));
            r.campo(85, 3, brancos(3));
            r.campo(88, 1, QStringLiteral("A"));
            r.campo(89, 3, brancos(3));
            r.campo(92, 3, c.convenio.right(3));
        }
        r.campo(95, 1, QStringLiteral("0"));
        r.campo(96, 6, zeros(6));
        r.campo(102, 5, brancos(5));
        r.campo(107, 2, doze ? QStringLiteral("11") : c.convenio.right(2));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, QStringLiteral("001"));
        r.campo(143, 4, zeros(4));
        r.campo(147, 1, brancos(1));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        r.campo(157, 2, zeros(2));
        r.campo(159, 2, zeros(2));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 37, texto(t.sacado, 37));
        r.campo(272, 3, brancos(3));
        r.campo(275, 37, texto(t.endereco, 37));
        r.campo(312, 15, brancos(15));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        r.campo(335, 15, texto(t.praca, 15));
        r.campo(350, 2, texto(t.uf, 2));
        const QString cliDoc = t.cliDoc.isEmpty() ? QStringLiteral("0") : t.cliDoc;
        // 25 characters of name, a blank and 14 digits make exactly 40. A shorter name is not
        // filled up first, so the digits follow it directly and the blanks come last.
        r.campo(352, 40, texto(t.cliNome.left(25) + QLatin1Char(' ') +
                                   numero(cliDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do cliente")), 40));
        r.campo(392, 2, zeros(2));
        r.campo(394, 1, brancos(1));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    // ---- Itaú ----
    QString headerItau() {
        const ContaRemessa& c = p.conta;
        Registro r(contaOnde);
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
        r.campo(27, 4, numero(c.ag, 4, contaOnde, QStringLiteral("agência")));
        r.campo(31, 2, zeros(2));
        // The whole account is one number here, with no digit split off as for Banco do Brasil.
        // More than 6 digits after leading zeros, or a hyphen, stops the run.
        r.campo(33, 6, numero(c.cc, 6, contaOnde, QStringLiteral("conta")));
        r.campo(39, 8, brancos(8));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 3, numero(c.banco_numero, 3, contaOnde, QStringLiteral("número do banco")));
        r.campo(80, 15, texto(c.cnab_banco, 15));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 294, brancos(294));
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheItau(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        // The client's document decides its type, 04 for 14 digits and 03 for 11, so an empty one
        // stops the run at this title. The Bradesco and Banco do Brasil records write zeros for it
        // instead.
        QString cliTipo;
        if (t.cliDoc.size() == 14 && soDigitos(t.cliDoc)) cliTipo = QStringLiteral("04");
        else if (t.cliDoc.size() == 11 && soDigitos(t.cliDoc)) cliTipo = QStringLiteral("03");
        else recusa(t.onde, QStringLiteral("CPF/CNPJ do cliente"), QStringLiteral("sem 11 nem 14 dígitos: ") + t.cliDoc);
        r.campo(1, 1, QStringLiteral("1"));
        r.campo(2, 2, cliTipo);
        r.campo(4, 14, numero(t.cliDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
        r.campo(18, 4, numero(c.ag, 4, contaOnde, QStringLiteral("agência")));
        r.campo(22, 2, zeros(2));
        r.campo(24, 6, numero(c.cc, 6, contaOnde, QStringLiteral("conta")));
        r.campo(30, 4, brancos(4));
        r.campo(34, 4, zeros(4));
        // Filled with blanks on the left, where Bradesco and Banco do Brasil use zeros: title 1234
        // is 21 blanks and 1234.
        r.campo(38, 25, direita(QString::number(t.id), 25));
        r.campo(63, 8, zeros(8));
        r.campo(71, 13, zeros(13));
        r.campo(84, 3, numero(c.convenio, 3, contaOnde, QStringLiteral("convênio")));
        r.campo(87, 21, brancos(21));
        r.campo(108, 1, QStringLiteral("I"));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, QStringLiteral("341"));
        r.campo(143, 5, zeros(5));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        r.campo(157, 4, brancos(4));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 30, texto(t.sacado, 30));
        r.campo(265, 10, brancos(10));
        r.campo(275, 40, texto(t.endereco, 40));
        // Neither this text nor the city below is in the prompt list for Itaú, so both are cut to
        // their fields without asking.
        r.campo(315, 12, texto(t.bairro, 12));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        r.campo(335, 15, texto(t.praca, 15));
        r.campo(350, 2, texto(t.uf, 2));
        r.campo(352, 30, texto(t.cliNome, 30));
        r.campo(382, 4, brancos(4));
        r.campo(386, 6, zeros(6));
        r.campo(392, 2, zeros(2));
        r.campo(394, 1, brancos(1));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    // Screen output of one title: its report line and its grid row.
    void mostra(const Titulo& t) {
        r.relatorio << QStringLiteral("TÍTULO ") + t.docto + QStringLiteral(" - ") + t.sacado;
        // Moeda is given a hundred times the centavos: 123456 becomes 12345600 for 1234.56.
        r.linhas << LinhaEnviada{t.id, t.docto, t.sacado, MostraMoeda(Moeda{t.centavos * 100}),
                                 t.vencimento.toString(QStringLiteral("dd/MM/yyyy"))};
    }

    // Appends header, titles and trailer in that order. With Bradesco and two titles, the first
    // with an observation, the numbers run header 1, detail 2, message 3, detail 4, trailer 5. A
    // refusal along the way leaves by exception, and MontaRemessa drops what was gathered.
    void executa(const QString& strConn) {
        const ContaRemessa& c = p.conta;
        switch (layout) {
            case Layout::Bradesco: r.registros << headerBradesco(); break;
            case Layout::BB12:
            case Layout::BB10: r.registros << headerBB(); break;
            case Layout::Itau: r.registros << headerItau(); break;
            case Layout::Unibanco: r.registros << layouts::headerUnibanco(c, hoje, contador); break;
            case Layout::NossaCaixa:
                // Records of 240; the counter numbers the titles.
                contador = 0;
                r.registros << layouts::headerArquivoNossaCaixa(c, agora, p.sequencial)
                            << layouts::headerLoteNossaCaixa(c, hoje);
                break;
            case Layout::Deutsche:
                config487 = LeConfig487(true, false);
                r.registros << Header487({c.convenio, c.cnab_empresa, c.banco_numero, QStringLiteral("Deutsche Bank"),
                                          hoje, p.sequencial},
                                         contador, contaOnde);
                r.relatorio << QStringLiteral("HEADER COMPLETO");
                break;
            case Layout::Real: r.registros << layouts::headerReal(c, hoje, contador); break;
            case Layout::Hsbc: r.registros << layouts::headerHsbc(c, hoje, contador); break;
            case Layout::B479: r.registros << layouts::header479(c, hoje, contador); break;
            case Layout::Nenhum: return;
        }
        // Copied from config487, so it has to come after the switch that loads it. For the other
        // banks it holds defaults that nothing reads.
        const Variante487 variante{config487.carteira, config487.agencia, config487.conta, config487.digito,
                                   QStringLiteral("00001"), true, true};
        QVariantList valores;
        const QString sql = consultaTitulos(p, &valores);
        // Opened after the header is built, so an account setting the header refuses stops the run
        // before the query.
        db::LeitorBlocos q(strConn, sql, valores);
        QSet<qint64> vistos;
        int titulos = 0;
        while (q.proxima()) {
            // A document with two drawee rows comes twice: its first row serves.
            const qint64 id = q.texto(cId).toLongLong();
            // Skipped before titulo is called, so a repeated row neither prompts the user again
            // nor counts twice in the total.
            if (vistos.contains(id)) continue;
            vistos.insert(id);
            const Titulo t = titulo(q);
            ++contador;
            ++titulos;
            // For Deutsche Bank the total stays 0 in the result too, not just off the screen.
            if (layout != Layout::Deutsche) r.totalCentavos += t.centavos;
            switch (layout) {
                case Layout::Bradesco:
                    r.registros << detalheBradesco(t);
                    // A shorter observation gets no message record. The second raise gives the
                    // message its own number, and the next title goes on from there.
                    if (t.obs.size() > 2) {
                        ++contador;
                        r.registros << mensagemBradesco(t);
                    }
                    break;
                case Layout::BB12:
                case Layout::BB10: r.registros << detalheBB(t); break;
                case Layout::Itau: r.registros << detalheItau(t); break;
                case Layout::Unibanco:
                    r.registros << layouts::detalheUnibanco(c, t, contador);
                    if (t.obs.size() > 2) {
                        ++contador;
                        r.registros << layouts::mensagemUnibanco(c, t, contador);
                    }
                    break;
                case Layout::NossaCaixa:
                    // Both segments carry the same title number, so the counter is raised once for
                    // two records.
                    r.registros << layouts::segmentoPNossaCaixa(c, t, contador)
                                << layouts::segmentoQNossaCaixa(t, contador);
                    break;
                case Layout::Deutsche: r.registros << Detalhe487(variante, t, contador); break;
                case Layout::Real: r.registros << layouts::detalheReal(c, t, contador); break;
                case Layout::Hsbc: r.registros << layouts::detalheHsbc(c, t, contador); break;
                case Layout::B479: r.registros << layouts::detalhe479(c, t, contador); break;
                case Layout::Nenhum: break;
            }
            mostra(t);
        }
        // Each layout's trailer; Deutsche Bank shows no total.
        r.relatorio << QStringLiteral("CRIANDO ARQUIVO DE REMESSA ");
        switch (layout) {
            case Layout::Unibanco: r.registros << layouts::trailerUnibanco(p.sequencial, ++contador); break;
            case Layout::NossaCaixa:
                // Not raised here: for this bank the counter already equals the number of titles,
                // which is what both trailers take.
                r.registros << layouts::trailerLoteNossaCaixa(contador) << layouts::trailerArquivoNossaCaixa(contador);
                break;
            case Layout::Deutsche: r.registros << Trailer487(++contador, contaOnde); return;
            case Layout::Real: r.registros << layouts::trailerReal(titulos, r.totalCentavos, ++contador); break;
            case Layout::Hsbc: r.registros << layouts::trailerHsbc(++contador); break;
            default:  // the common trailer
                ++contador;
                // 1 + 393 + 6 = 400, put together without a Registro, so the sum has to be kept by
                // hand. Bradesco, both Banco do Brasil layouts, Itaú and bank 479 end with it.
                r.registros << QStringLiteral("9") + brancos(393) + contador6(contaOnde);
                break;
        }
        r.relatorio << QStringLiteral("Valor Transferido: ") + MostraMoeda(Moeda{r.totalCentavos * 100});
    }
};

Layout escolheLayout(const ContaRemessa& c) {
    const auto n = NumeroDoBanco(c.banco_numero);
    if (!n) return Layout::Nenhum;
    switch (*n) {
        case 479: return Layout::B479;
        case 1:
            // The length is taken as stored, blanks included. Any length but 12 or 10 is reported
            // as an unsupported bank, not as a wrong convênio.
            if (c.convenio.size() == 12) return Layout::BB12;
            if (c.convenio.size() == 10) return Layout::BB10;
            return Layout::Nenhum;
        case 237: return Layout::Bradesco;
        case 151: return Layout::NossaCaixa;
        case 399: return Layout::Hsbc;
        case 356: return Layout::Real;
        case 409: return Layout::Unibanco;
        case 341: return Layout::Itau;
        case 487: return Layout::Deutsche;
        default: return Layout::Nenhum;
    }
}

}  // namespace

ResultadoRemessa MontaRemessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                              const QDateTime& agora) {
    // Filled by position, in the order of Execucao's members, so a member added there needs its
    // place here. The layout is chosen at once, and an unsupported bank ends before settings or
    // database are touched.
    Execucao e{pedido, encurta, agora, agora.date(), escolheLayout(pedido.conta), {}, 1, kOndeConta, {}};
    if (e.layout == Layout::Nenhum) {
        ResultadoRemessa r;
        r.situacao = SituacaoRemessa::BancoNaoSuportado;
        r.mensagem = QStringLiteral("Banco nao Suportado pelo sistema.");
        return r;
    }
    try {
        // Checked for each layout before any record. Banco do Brasil depends on it: ccDigito would
        // be empty, and its 1-character field would fail as a malformed record with no hint about
        // the box to fill.
        if (pedido.conta.cc.trimmed().isEmpty()) recusaVazio(e.contaOnde, QStringLiteral("conta"));
        e.executa(strConn);
    } catch (const Recusa& x) {
        // A fresh result, so records, report lines and totals gathered before the refusal are
        // dropped. Only Recusa is caught; other exceptions reach the caller.
        ResultadoRemessa r;
        r.situacao = SituacaoRemessa::Recusada;
        r.mensagem = x.mensagem;
        return r;
    }
    // At this point Gravada means that the records are ready. No file has been written, and a run
    // without titles gets it too, holding just header and trailer; Remessa settles both.
    e.r.situacao = SituacaoRemessa::Gravada;
    return e.r;
}

QByteArray TextoArquivo(const QStringList& registros) {
    QByteArray b;
    // Room for 400 characters and the line end; records of 240 need less.
    b.reserve(registros.size() * 402);
    for (const QString& r : registros) {
        b += ParaCp1252(r);
        b += "\r\n";
    }
    return b;
}

// Returns an empty text on success. QSaveFile writes to a temporary file and puts it in place at
// commit, so a failure on the way leaves an earlier file of that name as it was. The commit must
// stay last in the chain, after the write it completes.
QString GravaRegistros(const QString& caminho, const QStringList& registros) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(TextoArquivo(registros)) < 0 || !f.commit())
        return QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho) +
               QStringLiteral(": ") + f.errorString();
    return {};
}

ResultadoRemessa Remessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                         const QDateTime& agora) {
    ResultadoRemessa r = MontaRemessa(strConn, pedido, encurta, agora);
    if (r.situacao != SituacaoRemessa::Gravada) return r;
    // Tested before writing, so a run without titles neither leaves a file of header and trailer
    // alone nor replaces an earlier one.
    if (r.linhas.isEmpty()) {
        r.situacao = SituacaoRemessa::SemTitulos;
        r.mensagem = kMsgRemessaSemTitulos;
        return r;
    }
    if (const QString erro = GravaRegistros(pedido.arquivo, r.registros); !erro.isEmpty()) {
        r.situacao = SituacaoRemessa::Recusada;
        r.mensagem = erro;
        return r;
    }
    // Added after the write has succeeded, so the report does not announce a file that could not
    // be saved.
    r.relatorio << QStringLiteral("CRIADO ARQUIVO ") + pedido.arquivo;
    return r;
}

}  // namespace quelvar::cnab
