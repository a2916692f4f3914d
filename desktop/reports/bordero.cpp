/*
 * Prints the statement of one operation: one part reads its rows into a plain structure, another
 * turns that structure and a template into HTML, and a driver joins the two with the user
 * messages. Control runs template, database, checks, text, output, so a failure at any step ends
 * before a page is written. The text step touches no database and no screen, which lets it run on
 * hand-made data. Fund and non-fund layouts share the code and part at the choice of template, the
 * charge lines and a few heading values.
 */
#include "bordero.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "leitura_blocos.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {
namespace {

// Used for the charges alone; title values, net and gross skip this rounding. Rounding before the
// sums keeps the printed lines adding up: two charges of 10.004 count as 10.00 each and total
// 20.00, where rounding the sum would give 20.01.
Moeda centavos(const QVariant& v) { return CentavosDocumento(QuantiaDocumento(v)); }

const QString kMensagemSemOperacao = QStringLiteral("Operação não encontrada ou excluída!");

}  // namespace

// A one-character filler such as "-" therefore counts as blank, while a two-letter name passes.
bool FiadorEmBranco(const QVariant& nome) { return TextoDocumento(nome).size() < 2; }

// Runs separate statements, with the operation's own row first because it alone decides whether
// there is a document. The later reads may come back empty and only leave their part of the result
// unset.
std::optional<DadosBordero> LeDadosBordero(const QString& strConn, const PedidoBordero& pedido) {
    DadosBordero d;
    const QVariantList op = {id64(pedido.operacao)};

    // Values are taken by position in this SELECT (3 to 7, then 9 to 13), so adding, dropping or
    // moving a column means renumbering the calls below.
    QSqlQuery f = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE custodiado, bruto, liquido, des, subtot_iof, adval, subtot_serv, "
                       "subtot_reemb, despesas, desp_doc, desp_check, desp_transp, desp_outras, subtot_impostos "
                       "FROM operacao WHERE operacao_id = ? limit 1"),
        op);
    if (!f.next()) return std::nullopt;
    FigurasBordero& g = d.figuras;
    g.des = centavos(f.value(3));
    g.subtot_iof = centavos(f.value(4));
    g.adval = centavos(f.value(5));
    g.subtot_serv = centavos(f.value(6));
    g.subtot_reemb = centavos(f.value(7));
    g.desp_doc = centavos(f.value(9));
    g.desp_check = centavos(f.value(10));
    g.desp_transp = centavos(f.value(11));
    g.desp_outras = centavos(f.value(12));
    g.subtot_impostos = centavos(f.value(13));

    // An operation of thousands of titles: read in blocks. The titles it holds now: a
    // replaced title gives way to its substitutes.
    db::LeitorBlocos t(strConn,
                       QStringLiteral("SELECT SQL_NO_CACHE digitacao.vencimento, digitacao.docto, digitacao.valor, "
                                      "sacados.praca_pagto, sacados.sacado FROM digitacao JOIN sacados ON "
                                      "digitacao.cnpj_cpf = sacados.cnpj_cpf WHERE digitacao.operacao_id = ? AND "
                                      "digitacao.substituido = 0 AND digitacao.excluido = 0 ORDER BY "
                                      "digitacao.vencimento"),
                       op);
    // The inner join leaves out a title whose cnpj_cpf has no sacados row. A NULL due date sorts
    // first, and titles due on the same day come in no fixed order among themselves.
    while (t.proxima()) {
        TituloBordero r;
        // A NULL due date becomes a null QDate and a NULL value becomes zero, so an incomplete
        // title still gets its row in the document.
        r.vencimento = t.nulo(0) ? QDate() : DataColuna(t.texto(0));
        r.docto = t.texto(1);
        r.valor = t.nulo(2) ? Moeda{} : QuantiaDocumento(t.texto(2));
        r.praca = t.texto(3);
        r.sacado = t.texto(4);
        d.titulos.append(std::move(r));
    }

    // Only the representative's name is taken from this row. The inner join needs both a client
    // and a firm row; without them rep_legal stays NULL and the page is still made.
    if (pedido.fundo) {
        QSqlQuery r = db::executar(
            strConn,
            QStringLiteral("SELECT SQL_NO_CACHE clientes.cli_id, clientes.nome, clientes.cpf_cnpj, "
                           "cli_dados.contrato_data_2, cli_dados.contrato_data_fundo, operacao.liquido, operacao.bruto, "
                           "operacao.data_2, configs_empresa.empresa, configs_empresa.cidade, configs_empresa.rep_legal, "
                           "operacao.custodiado FROM clientes JOIN (operacao, configs_empresa) ON (clientes.cli_id = "
                           "operacao.cli_id AND configs_empresa.configs_empresa_id >= 0) LEFT JOIN cli_dados ON "
                           "cli_dados.cli_id = operacao.cli_id WHERE operacao.operacao_id = ?"),
            op);
        if (r.next()) d.rep_legal = r.value(10);
    }

    // Outer joins: a client without its further data or guarantor still gets the firm,
    // operation and client lines.
    QSqlQuery c = db::executar(
        strConn,
        QStringLiteral("SELECT configs_empresa.empresa As EmpNome, configs_empresa.cnpj As CNNome, configs_empresa.cidade "
                       "As CidEmp, operacao.data_2, operacao.operacao_id, operacao.liquido, operacao.bruto, "
                       "cli_dados.endereco, cli_dados.cidade, cli_dados.uf, cli_dados.contrato_data_2, clientes.nome, "
                       "clientes.cpf_cnpj, cli_dados_fiador.nome As FiadorNome, cli_dados_fiador.rg, "
                       "cli_dados_fiador.cpf FROM operacao LEFT JOIN clientes ON operacao.cli_id = clientes.cli_id "
                       "LEFT JOIN cli_dados ON operacao.cli_id = cli_dados.cli_id LEFT JOIN cli_dados_fiador ON "
                       "operacao.cli_id = cli_dados_fiador.cli_id LEFT JOIN configs_empresa ON "
                       "configs_empresa.configs_empresa_id = 1 WHERE operacao.operacao_id = ?"),
        op);
    // One row is enough, since the filter is a single operation; if a client had several guarantor
    // rows, just the first one returned would be used. With no row at all, cabecalho stays empty
    // and TextoBordero skips the heading values.
    if (c.next()) {
        CabecalhoBordero h;
        h.empresa = c.value(0);
        h.cnpjEmpresa = c.value(1);
        h.cidadeEmpresa = c.value(2);
        h.data_2 = DataColuna(c.value(3));
        h.operacao = c.value(4).toLongLong();
        h.liquido = QuantiaDocumento(c.value(5));
        h.bruto = QuantiaDocumento(c.value(6));
        h.endereco = c.value(7);
        h.cidade = c.value(8);
        h.uf = c.value(9);
        h.contrato_data_2 = DataColuna(c.value(10));
        h.nome = c.value(11);
        h.cpf_cnpj = c.value(12);
        h.fiadorNome = c.value(13);
        h.fiadorRg = c.value(14);
        h.fiadorCpf = c.value(15);
        d.cabecalho = h;
    }
    return d;
}

// Appends the sections in page order, filling the title and charge rows as they are added, and
// fills the heading values last over the whole text.
QString TextoBordero(const ModeloRelatorio& modelo, const DadosBordero& dados, const PedidoBordero& pedido) {
    const auto e = [](const QString& t) { return EscapaHtml(t); };
    const QString kVenc = QStringLiteral("<#VENC#>"), kSacado = QStringLiteral("<#SACADO#>"),
                  kDocto = QStringLiteral("<#DOCTO#>"), kPraca = QStringLiteral("<#PRACA#>"),
                  kValor = QStringLiteral("<#VALOR#>"), kN = QStringLiteral("<#N#>"), kDescr = QStringLiteral("<#DESCR#>");

    QString texto;
    // An estimate to avoid regrowing the string with thousands of titles: about 80 characters of
    // values per title and room for 8 charge rows. With 1000 titles and a 200-character row it
    // sets aside 280,000 for the titles. Falling short costs a reallocation, nothing else.
    texto.reserve(modelo.cabecalho.size() + modelo.rodape.size() + modelo.secao2.size() +
                  qsizetype(dados.titulos.size()) * (modelo.secao1.size() + 80) + 8 * modelo.secao3.size());
    texto += modelo.cabecalho;
    for (const TituloBordero& t : dados.titulos)
        texto += Preenche(modelo.secao1, {{kVenc, DataDocumento(t.vencimento)},
                                          {kSacado, e(t.sacado)},
                                          {kDocto, e(t.docto)},
                                          {kPraca, e(t.praca)},
                                          {kValor, e(MoedaDocumento(t.valor))}});
    texto += modelo.secao2;

    const FigurasBordero& g = dados.figuras;
    const bool fundo = pedido.fundo;
    // The fund layout ignores the option, so its expenses are listed whatever the request says.
    const bool omitir = !fundo && pedido.omitirDespesas;
    // Raised only when a line is written, so skipped charges leave no gap: with no tax line, the
    // factor is 1 and "Acertos" is 2.
    int n = 0;
    // The description goes in unescaped because each caller passes a literal without HTML special
    // characters; one taken from data would have to go through e() first.
    const auto linha = [&](const QString& descricao, Moeda valor) {
        texto += Preenche(modelo.secao3, {{kN, QString::number(++n)}, {kDescr, descricao}, {kValor, e(MoedaDocumento(valor))}});
    };
    // Outside the fund layout the IOF is taken out because it has its own line, and omitted
    // expenses are folded in so the total holds. With des 100, adval 10, taxes 8, services 5, IOF
    // 3 and expenses 7: listed, the factor is 120, plus 3 and 7; omitted, it is 127, plus 3. Both
    // come to 130. In the fund layout it is 123.
    Moeda fator = g.des + g.adval + g.subtot_impostos + g.subtot_serv;
    if (!fundo) fator -= g.subtot_iof;
    if (omitir) fator += g.desp_check + g.desp_doc + g.desp_transp + g.desp_outras;
    linha(fundo ? QStringLiteral("Fator") : QStringLiteral("Fator de Zizuzedav"), fator);
    if (!fundo && g.subtot_iof > Moeda{})
        linha(QStringLiteral("Imposto sobre Operações de Crédito"), g.subtot_iof);
    // Tested against zero rather than for a positive amount, as the other optional lines are, so a
    // negative adjustment is printed too.
    if (g.subtot_reemb != Moeda{}) linha(QStringLiteral("Acertos"), g.subtot_reemb);
    // When omitted, these amounts are already inside the factor, and listing them would count them
    // twice.
    if (!omitir) {
        if (g.desp_outras > Moeda{}) linha(QStringLiteral("Outras Despesas"), g.desp_outras);
        if (g.desp_transp > Moeda{}) linha(QStringLiteral("Despesas com Transporte"), g.desp_transp);
        if (g.desp_doc > Moeda{}) linha(QStringLiteral("Despesas com DOC / TED"), g.desp_doc);
        if (g.desp_check > Moeda{}) linha(QStringLiteral("Despesas com Checagem"), g.desp_check);
    }
    texto += modelo.rodape;

    if (const auto& c = dados.cabecalho) {
        const QString empresa = TextoDocumento(c->empresa);
        const QString facto =
            e(empresa + QStringLiteral(" - ") + DocumentoArroba(c->cnpjEmpresa, kMascaraCnpjArroba));
        Preenchimentos p;
        // The same placeholder differs by layout: FACTONOME is the legal representative in the
        // fund page and the firm's name in the other.
        if (fundo) {
            p = {{QStringLiteral("<#FACTO#>"), facto},
                 {QStringLiteral("<#BDR#>"), QString::number(c->operacao)},
                 {QStringLiteral("<#DATACONTR#>"), DataDocumento(c->contrato_data_2)},
                 {QStringLiteral("<#FACTONOME#>"), e(TextoDocumento(dados.rep_legal))},
                 // The fund layout's client takes the blank after the placeholder with it.
                 {QStringLiteral("<#CLIENT#> "), e(TextoDocumento(c->nome))}};
        } else {
            p = {{QStringLiteral("<#FACTONOME#>"), e(empresa)},
                 {QStringLiteral("<#FACTO#>"), facto},
                 {QStringLiteral("<#BDR#>"), QString::number(c->operacao)},
                 {QStringLiteral("<#DATACONTR#>"), DataDocumento(c->contrato_data_2)},
                 {QStringLiteral("<#CLIENT#>"), e(TextoDocumento(c->nome))}};
        }
        // Shared by both layouts. Figures and words come from the same amount, so they cannot
        // disagree. The heading line uses the firm's city and the operation's date, not the
        // client's city or the contract date.
        p += {{QStringLiteral("<#CLICNPJ#>"), e(DocumentoArroba(c->cpf_cnpj, kMascaraCnpjArroba))},
              {QStringLiteral("<#ENDERECO#>"), e(EnderecoDocumento(c->endereco, c->cidade, c->uf))},
              {QStringLiteral("<#LIQ#>"), e(MoedaDocumento(c->liquido))},
              {QStringLiteral("<#LIQEXT#>"), e(QuantiaPorExtenso(c->liquido))},
              {QStringLiteral("<#BRUTO#>"), e(MoedaDocumento(c->bruto))},
              {QStringLiteral("<#BRUTOEXT#>"), e(QuantiaPorExtenso(c->bruto))},
              {QStringLiteral("<#FIADOR#>"), e(TextoDocumento(c->fiadorNome))},
              {QStringLiteral("<#CABECALHO#>"), e(DataEscrita(TextoDocumento(c->cidadeEmpresa), c->data_2))},
              {QStringLiteral("<#FIADORRG#>"), e(TextoDocumento(c->fiadorRg))},
              {QStringLiteral("<#FIADORCPF#>"), e(DocumentoArroba(c->fiadorCpf, kMascaraCpfArroba))}};
        // Applied to the assembled page, so these placeholders may stand in the head, middle or
        // foot of the template alike.
        texto = Preenche(std::move(texto), p);
    }
    // Kept last, and outside the heading test, so that it also runs on a page whose heading row
    // was not found.
    return Preenche(std::move(texto), MarcadoresApagadosTresSecoes());
}

// Loads the template before querying, so a template that cannot be loaded costs no database work.
void GeraBordero(const PedidoBordero& pedido) {
    const auto modelo =
        CarregaModelo(pedido.fundo ? kModeloBorderoFundo : kModeloBordero, VarianteModelo::TresSecoesComRodape);
    if (!modelo) return;
    std::optional<DadosBordero> dados;
    try {
        dados = LeDadosBordero(strConn, pedido);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    if (!dados) {
        MsgBox(kMensagemSemOperacao, Icone::Critico, QStringLiteral("Ilustre Usuário"));
        return;
    }
    // Just a warning: the page is produced after the user closes it. The fund layout, or an
    // operation without a heading row, is not checked.
    if (!pedido.fundo && dados->cabecalho && FiadorEmBranco(dados->cabecalho->fiadorNome))
        MsgBox(QStringLiteral("Fiador em Branco"), Icone::Critico, QStringLiteral("Atenção"));
    GravaEMostraDocumento(TextoBordero(*modelo, *dados, pedido));
}

}  // namespace quelvar
