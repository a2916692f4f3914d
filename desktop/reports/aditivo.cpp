/*
 * Issues the addendum of an operation, in a fund form or a company form. GeraAditivo loads the
 * template, LeDadosAditivo reads the operation with its client, guarantor and company, and
 * TextoAditivo replaces the placeholders with formatted values before the document is saved and
 * shown. pedido.fundo picks the template, the query and the list of placeholders, and the three
 * must agree: a field that one form does not read keeps its default value. Each failure ends in a
 * message or a quiet return, with no document made.
 */
#include "aditivo.h"

#include "banco.h"
#include "bordero.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {
std::optional<DadosAditivo> LeDadosAditivo(const QString& strConn, const PedidoAditivo& pedido) {
    // Bound to the single ? in juncoes, which both queries share.
    const QVariantList op = {id64(pedido.operacao)};
    // Outer joins: a client without its further data or guarantor still gets its
    // addendum. The two cities are named apart.
    const QString juncoes = QStringLiteral(
        " FROM operacao LEFT JOIN clientes ON operacao.cli_id = clientes.cli_id LEFT JOIN cli_dados ON operacao.cli_id "
        "= cli_dados.cli_id LEFT JOIN cli_dados_fiador ON operacao.cli_id = cli_dados_fiador.cli_id LEFT JOIN "
        "configs_empresa ON configs_empresa.configs_empresa_id = 1 WHERE operacao.operacao_id = ?");
    DadosAditivo d;
    // The fund form needs the legal representative and the fund's own contract date, but neither
    // the partners nor the charges.
    if (pedido.fundo) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT configs_empresa.rep_legal, configs_empresa.cidade AS CidEmp, operacao.data_2, "
                           "operacao.operacao_id, operacao.liquido, operacao.bruto, cli_dados.endereco, cli_dados.cidade "
                           "AS Cli_cidade, cli_dados.uf, cli_dados.contrato_data_fundo, clientes.nome, clientes.cpf_cnpj, "
                           "cli_dados_fiador.nome As FiadorNome, cli_dados_fiador.rg, cli_dados_fiador.cpf") +
                juncoes,
            op);
        // With outer joins, no row means that the operation itself does not exist.
        if (!q.next()) return std::nullopt;
        d.rep_legal = q.value(0);
        d.cidadeEmpresa = q.value(1);
        d.data_2 = DataColuna(q.value(2));
        d.operacao = q.value(3).toLongLong();
        d.liquido = QuantiaDocumento(q.value(4));
        // Values are read by position in the SELECT: operacao.bruto is column 5, so the client's
        // address is 6. A column added or moved there shifts every number after it here.
        d.endereco = q.value(6);
        d.cidade = q.value(7);
        d.uf = q.value(8);
        d.contrato = DataColuna(q.value(9));
        d.nome = q.value(10);
        d.cpf_cnpj = q.value(11);
        d.fiadorNome = q.value(12);
        d.fiadorRg = q.value(13);
        d.fiadorCpf = q.value(14);
        return d;
    }
    // The partners come from a query of their own, since there can be several for one operation
    // and the main query is read for one row.
    d.socios = LeSociosOperacao(strConn, pedido.operacao);
    // The discount is worked out by the server; a NULL figure counts as 0 in it.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT configs_empresa.empresa, configs_empresa.cnpj AS cecnpj, configs_empresa.endereco, "
                       "configs_empresa.cidade, configs_empresa.uf, operacao.data_2, operacao.operacao_id, "
                       "operacao.liquido, operacao.bruto, operacao.adval, operacao.subtot_iof, "
                       "(COALESCE(operacao.bruto, 0) - COALESCE(operacao.liquido, 0) - COALESCE(operacao.adval, 0) - "
                       "COALESCE(operacao.subtot_iof, 0)) As DesagioTOT, cli_dados.endereco As Cli_endereco, "
                       "cli_dados.cidade As Cli_cidade, cli_dados.uf As cli_uf, cli_dados.contrato_data_2, "
                       "clientes.nome, clientes.cpf_cnpj, cli_dados_fiador.nome As FiadorNome, cli_dados_fiador.rg, "
                       "cli_dados_fiador.cpf") +
            juncoes,
        op);
    if (!q.next()) return std::nullopt;
    d.empresa = q.value(0);
    d.cnpjEmpresa = q.value(1);
    d.enderecoEmpresa = q.value(2);
    d.cidadeEmpresa = q.value(3);
    d.ufEmpresa = q.value(4);
    d.data_2 = DataColuna(q.value(5));
    d.operacao = q.value(6).toLongLong();
    d.liquido = QuantiaDocumento(q.value(7));
    // Column 8 is operacao.bruto, hence the step from 7 to 9.
    d.adval = QuantiaDocumento(q.value(9));
    d.subtot_iof = QuantiaDocumento(q.value(10));
    // Gross less net, ad valorem and IOF: 10000 gross, 9300 net, 150 and 50 leave a discount of
    // 500.
    d.desagio = QuantiaDocumento(q.value(11));
    d.endereco = q.value(12);
    d.cidade = q.value(13);
    d.uf = q.value(14);
    // This form takes contrato_data_2, the fund form contrato_data_fundo; both land in the same
    // field, so TextoAditivo need not tell them apart.
    d.contrato = DataColuna(q.value(15));
    d.nome = q.value(16);
    d.cpf_cnpj = q.value(17);
    d.fiadorNome = q.value(18);
    d.fiadorRg = q.value(19);
    d.fiadorCpf = q.value(20);
    return d;
}

QString TextoAditivo(const QString& modelo, const DadosAditivo& d, const PedidoAditivo& pedido) {
    // The template is HTML, so a name such as A & B must be escaped or it would be read as markup.
    const auto e = [](const QString& t) { return EscapaHtml(t); };
    const QString cliente = e(TextoDocumento(d.nome));
    const QString cnpjCliente = e(DocumentoArroba(d.cpf_cnpj, kMascaraCnpjArroba));
    // The heading joins the company's city, not the client's, with the operation's data_2.
    const QString cabecalho = e(DataEscrita(TextoDocumento(d.cidadeEmpresa), d.data_2));
    const QString fiadorCpf = e(DocumentoArroba(d.fiadorCpf, kMascaraCpfArroba));
    // The amount appears twice, in figures and in words, and both come from d.liquido so that they
    // cannot disagree. A placeholder added to the fund template needs an entry in this list.
    if (pedido.fundo)
        return PreencheUmaVez(modelo, {{QStringLiteral("#REPRESENTANTE#"), e(TextoDocumento(d.rep_legal))},
                                 {QStringLiteral("#BDR#"), QString::number(d.operacao)},
                                 {QStringLiteral("#DTRECEB#"), DataDocumento(d.contrato)},
                                 {QStringLiteral("#CLIENT#"), cliente},
                                 {QStringLiteral("#CLICNPJ#"), cnpjCliente},
                                 {QStringLiteral("#ENDERECO#"), e(EnderecoDocumento(d.endereco, d.cidade, d.uf))},
                                 {QStringLiteral("#LIQ#"), e(MoedaDocumento(d.liquido))},
                                 {QStringLiteral("#LIQEXT#"), e(QuantiaPorExtenso(d.liquido))},
                                 {QStringLiteral("#FIADOR#"), e(TextoDocumento(d.fiadorNome))},
                                 {QStringLiteral("#CABECALHO#"), cabecalho},
                                 {QStringLiteral("#FIADORRG#"), e(TextoDocumento(d.fiadorRg))},
                                 {QStringLiteral("#FIADORCPF#"), fiadorCpf}});
    // Worked out once because two placeholders, #ENDERECOEMP# and #ENDE#, take the same address.
    const QString enderecoEmpresa = e(EnderecoDocumento(d.enderecoEmpresa, d.cidadeEmpresa, d.ufEmpresa));
    // Net, IOF, ad valorem and discount each fill a pair, figures and words, from one value.
    // #SOCIOS# goes in without escaping here, as ParagrafoSocios returns a finished paragraph;
    // escaping it again would show its tags as text.
    return PreencheUmaVez(modelo, {{QStringLiteral("#EMPRESA#"), e(TextoDocumento(d.empresa))},
                             {QStringLiteral("#EMPRESACNPJ#"), e(DocumentoArroba(d.cnpjEmpresa, kMascaraCnpjArroba))},
                             {QStringLiteral("#BDR#"), QString::number(d.operacao)},
                             {QStringLiteral("#DTRECEB#"), DataDocumento(d.contrato)},
                             {QStringLiteral("#CLIENT#"), cliente},
                             {QStringLiteral("#CLICNPJ#"), cnpjCliente},
                             {QStringLiteral("#ENDERECOEMP#"), enderecoEmpresa},
                             {QStringLiteral("#ENDE#"), enderecoEmpresa},
                             {QStringLiteral("#ENDERECOCLI#"), e(EnderecoDocumento(d.endereco, d.cidade, d.uf))},
                             {QStringLiteral("#LIQ#"), e(MoedaDocumento(d.liquido))},
                             {QStringLiteral("#LIQEXT#"), e(QuantiaPorExtenso(d.liquido))},
                             {QStringLiteral("#IOF#"), e(MoedaDocumento(d.subtot_iof))},
                             {QStringLiteral("#IOFEXT#"), e(QuantiaPorExtenso(d.subtot_iof))},
                             {QStringLiteral("#ADVAL#"), e(MoedaDocumento(d.adval))},
                             {QStringLiteral("#ADVALEXT#"), e(QuantiaPorExtenso(d.adval))},
                             {QStringLiteral("#DESAGIO#"), e(MoedaDocumento(d.desagio))},
                             {QStringLiteral("#DESAGIOEXT#"), e(QuantiaPorExtenso(d.desagio))},
                             {QStringLiteral("#SOCIOS#"), ParagrafoSocios(d.socios)},
                             {QStringLiteral("#FIADOR#"), e(TextoDocumento(d.fiadorNome))},
                             {QStringLiteral("#CABECALHO#"), cabecalho},
                             {QStringLiteral("#FIADORRG#"), e(TextoDocumento(d.fiadorRg))},
                             {QStringLiteral("#FIADORCPF#"), fiadorCpf}});
}

void GeraAditivo(const PedidoAditivo& pedido) {
    const auto modelo = CarregaModeloInteiro(pedido.fundo ? kModeloAditivoFundo : kModeloAditivo);
    // The template is loaded before the database is read, so without one the routine ends here and
    // no query runs.
    if (!modelo) return;
    // Declared outside the try block because it is used after it.
    std::optional<DadosAditivo> dados;
    try {
        dados = LeDadosAditivo(strConn, pedido);
    } catch (const db::Erro& e) {
        // A database error gets its own message, apart from the operation that was not found.
        MostraErroDocumento(e.texto());
        return;
    }
    if (!dados) {
        MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Critico, QStringLiteral("Ilustre Usuário"));
        return;
    }
    // Only a warning: the document is still issued, with the guarantor's name blank. The fund form
    // is issued without this check.
    if (!pedido.fundo && FiadorEmBranco(dados->fiadorNome))
        MsgBox(QStringLiteral("Fiador em Branco"), Icone::Critico, QStringLiteral("Atenção"));
    GravaEMostraDocumento(TextoAditivo(*modelo, *dados, pedido));
}

}  // namespace quelvar
