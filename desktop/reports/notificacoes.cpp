/*
 * Produces the HTML notice to one drawee, from choosing the template to showing or printing the
 * finished page. GeraNotificacaoHtml runs the chain: it loads the template, has
 * LeDadosNotificacaoHtml read the titles, client, drawee and company, and passes the result to
 * TextoNotificacaoHtml, which needs no database. The reader and the text builder must be given the
 * same form, because the endorsement form reads fewer columns and leaves the matching fields null.
 */
#include "notificacoes.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "relatorios.h"
#include "titulos_notificados.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

// Both purchase forms share one template; they differ only in whether the consent placeholders are
// filled or emptied.
QString ModeloNotificacaoHtml(FormaNotificacaoHtml forma) {
    return forma == FormaNotificacaoHtml::Endosso ? QStringLiteral("notificacao_endosso.html")
                                                  : QStringLiteral("notificacao_compra.html");
}

DadosNotificacaoHtml LeDadosNotificacaoHtml(const QString& strConn, qint64 operacao, const QString& sacado,
                                            FormaNotificacaoHtml forma) {
    // True for the purchase notice with consent as well, since the test is against the endorsement
    // form.
    const bool compra = forma != FormaNotificacaoHtml::Endosso;
    bool ok = false;
    const qint64 documento = sacado.trimmed().toLongLong(&ok);
    // The column is unsigned: -1 finds no drawee, where a text would compare as 0.
    const QVariant docto = id64(ok ? documento : -1);

    DadosNotificacaoHtml d;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT digitacao.docto, digitacao.valor, digitacao.vencimento, clientes.nome as clinome, ") +
            (compra ? QStringLiteral("clientes.cpf_cnpj as clicnpj, ") : QString()) +
            QStringLiteral("cli_dados.fone, contas.nome as conome FROM digitacao JOIN clientes ON clientes.cli_id = "
                           "digitacao.cli_id LEFT JOIN contas ON contas.conta_id = digitacao.conta_id JOIN cli_dados "
                           "ON cli_dados.cli_id = digitacao.cli_id WHERE digitacao.operacao_id = ? AND "
                           "digitacao.cnpj_cpf = ? AND ") +
            CondicaoTituloNotificado(),
        {id64(operacao), docto});
    // The purchase query has one extra column, the client's document at position 4, so everything
    // after it moves by one: the phone is at 4 for the endorsement and 5 for a purchase, the
    // account name at 5 or 6.
    const int c = compra ? 1 : 0;
    // With no title found, the list stays empty and the client's fields stay null; that is not an
    // error here.
    while (q.next()) {
        d.titulos.append({q.value(0), QuantiaDocumento(q.value(1)), DataColuna(q.value(2)), q.value(5 + c)});
        d.cliente = q.value(3);
        if (compra) d.clienteDocumento = q.value(4);
        d.clienteFone = q.value(4 + c);
    }

    // Outer-joined, so a drawee without a row still gets the company's lines.
    QSqlQuery s = db::executar(
        strConn,
        QStringLiteral("SELECT sacados.sacado, sacados.endereco_cob, sacados.cep as cepsac, sacados.praca_pagto, "
                       "sacados.uf as ufsac, configs_empresa.empresa, configs_empresa.endereco, "
                       "configs_empresa.cidade, configs_empresa.uf as ufem, ") +
            (compra ? QStringLiteral("configs_empresa.cep as cepem, ") : QString()) +
            QStringLiteral("configs_empresa.telefone, configs_empresa.fax from configs_empresa LEFT JOIN sacados ON "
                           "sacados.cnpj_cpf = ? WHERE configs_empresa.configs_empresa_id = 1"),
        {docto});
    // Without a company row all these fields remain null and the page is still built.
    if (s.next()) {
        d.sacado = s.value(0);
        d.enderecoSacado = s.value(1);
        d.cepSacado = s.value(2);
        d.pracaSacado = s.value(3);
        d.ufSacado = s.value(4);
        d.empresa = s.value(5);
        d.enderecoEmpresa = s.value(6);
        d.cidadeEmpresa = s.value(7);
        d.ufEmpresa = s.value(8);
        // The same shift as above: the company's post code is at position 9 in the purchase query
        // only, so the phone is at 9 or 10 and the fax at 10 or 11.
        if (compra) d.cepEmpresa = s.value(9);
        d.telefoneEmpresa = s.value(9 + c);
        d.faxEmpresa = s.value(10 + c);
    }
    return d;
}

namespace {

// For database values going into the page: converted to text first, then escaped, so that
// characters with a meaning in HTML show as themselves.
QString escapa(const QVariant& v) { return EscapaHtml(TextoDocumento(v)); }

// A post code padded with zeros to 8 digits; empty for NULL.
QString cepOitoDigitos(const QVariant& v) {
    if (v.isNull()) return {};
    const QString t = v.toString().trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // The padding brings back zeros that a numeric form has lost: 1310100 becomes "01310100". Text
    // that is no plain number, such as "01310-100", comes back trimmed but otherwise unchanged, as
    // does a negative number. More than 8 digits are not cut.
    return ok && n >= 0 ? QString::number(n).rightJustified(8, QLatin1Char('0')) : t;
}

}  // namespace

// Works in two passes: the head, one filled section per title and the foot are first put together,
// then the placeholders of the letter itself are filled over the whole text.
QString TextoNotificacaoHtml(const ModeloRelatorio& modelo, const DadosNotificacaoHtml& d,
                             FormaNotificacaoHtml forma, const QString& cabecalho) {
    QString texto = modelo.cabecalho;
    for (const TituloNotificacaoHtml& t : d.titulos) {
        // The length is measured before escaping, because an escaped character takes several: the
        // name "A&" counts as 2 and prints as a dash.
        const QString conta = TextoDocumento(t.conta);
        texto += Preenche(modelo.secao1,
                          {{QStringLiteral("<#TIT#>"), escapa(t.docto)},
                           {QStringLiteral("<#VALOR#>"), EscapaHtml(t.valor.formatar(2, true))},
                           {QStringLiteral("<#BANCO#>"), conta.size() > 2 ? EscapaHtml(conta) : QStringLiteral("-")},
                           {QStringLiteral("<#DATA#>"), DataDocumento(t.vencimento)}});
    }
    texto += modelo.rodape;
    // Done on the assembled text, so one call covers the head, all copies of the title section and
    // the foot.
    texto = ApagaMarcadores(texto, false);

    // The address lines go together: none at all without a collection address.
    const bool comEndereco = !TextoDocumento(d.enderecoSacado).isEmpty();
    const auto endereco = [comEndereco](const QString& valor) { return comEndereco ? valor : QString(); };
    const QString cepSacado = cepOitoDigitos(d.cepSacado);
    // Both forms below use these by index: name, address, post code, city, state. The name alone
    // does not depend on the address. The "CEP: " label and the " - " after the city are part of
    // the values, so they vanish together with a null post code or city.
    const QString sacado[] = {
        escapa(d.sacado),
        endereco(escapa(d.enderecoSacado)),
        endereco(d.cepSacado.isNull() ? QString() : QStringLiteral("CEP: ") + EscapaHtml(cepSacado)),
        endereco(d.pracaSacado.isNull() ? QString() : escapa(d.pracaSacado) + QStringLiteral(" - ")),
        endereco(escapa(d.ufSacado)),
    };
    const auto P = [](const char* nome) { return QString::fromLatin1(nome); };
    // The same placeholder means different things in the two forms: TEL is the company's phone
    // here, but the client's in the purchase notice, where the company's is TELEMP.
    if (forma == FormaNotificacaoHtml::Endosso)
        return Preenche(texto, {{P("<#SACADO#>"), sacado[0]},
                                {P("<#ENDERSAC#>"), sacado[1]},
                                {P("<#CEPSAC#>"), sacado[2]},
                                {P("<#CIDADESAC#>"), sacado[3]},
                                {P("<#UFSAC#>"), sacado[4]},
                                {P("<#EMPRESA#>"), escapa(d.empresa)},
                                {P("<#TEL#>"), escapa(d.telefoneEmpresa)},
                                {P("<#FAX#>"), escapa(d.faxEmpresa)},
                                {P("<#END#>"), escapa(d.enderecoEmpresa)},
                                {P("<#CIDADE#>"), escapa(d.cidadeEmpresa)},
                                {P("<#UF#>"), escapa(d.ufEmpresa)},
                                {P("<#CLIENTE#>"), escapa(d.cliente)},
                                {P("<#CABEC#>"), EscapaHtml(cabecalho)}});
    // Without consent the three placeholders are replaced by empty text rather than skipped,
    // otherwise their names would remain in the page.
    const bool anuencia = forma == FormaNotificacaoHtml::CompraAnuencia;
    return Preenche(
        texto, {{P("<#CABEC#>"), EscapaHtml(cabecalho)},
                {P("<#SACADO#>"), sacado[0]},
                {P("<#ENDERSAC#>"), sacado[1]},
                {P("<#CEPSAC#>"), sacado[2]},
                {P("<#CIDADESAC#>"), sacado[3]},
                {P("<#UFSAC#>"), sacado[4]},
                {P("<#CLIENTE#>"), escapa(d.cliente)},
                {P("<#CLICNPJ#>"), EscapaHtml(CPFCNPJDoCodigo(TextoDocumento(d.clienteDocumento)))},
                {P("<#TEL#>"), escapa(d.clienteFone)},
                {P("<#CIENTE#>"), anuencia ? QStringLiteral("Ciente e de acordo") : QString()},
                {P("<#LINHA#>"), anuencia ? QString(39, QLatin1Char('_')) : QString()},
                {P("<#CLIASS#>"), anuencia ? escapa(d.cliente) : QString()},
                {P("<#EMPRESA#>"), escapa(d.empresa)},
                {P("<#TELEMP#>"), escapa(d.telefoneEmpresa)},
                {P("<#END#>"), escapa(d.enderecoEmpresa)},
                {P("<#CEP#>"), EscapaHtml(cepOitoDigitos(d.cepEmpresa))},
                {P("<#CIDADE#>"), escapa(d.cidadeEmpresa)},
                {P("<#UF#>"), escapa(d.ufEmpresa)}});
}

bool GeraNotificacaoHtml(FormaNotificacaoHtml forma, qint64 operacao, const QString& sacado,
                         const QString& cabecalho, bool lote) {
    // Loaded before the data is read, so a missing template costs no query.
    const auto modelo = CarregaModelo(ModeloNotificacaoHtml(forma), VarianteModelo::UmaSecaoComRodape);
    if (!modelo) return false;
    DadosNotificacaoHtml dados;
    try {
        // The connection string is not a parameter of this function but comes from the surrounding
        // scope.
        dados = LeDadosNotificacaoHtml(strConn, operacao, sacado, forma);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return false;
    }
    // A drawee without titles still gets a page, unlike in MontaCartaNotificacaoCompra, which then
    // returns no letter.
    const auto caminho = GravaRelatorio(TextoNotificacaoHtml(*modelo, dados, forma, cabecalho));
    if (!caminho) return false;
    // A batch sends each notice to the printer instead of opening a browser page for each one.
    if (lote)
        ImprimeRelatorio(*caminho);
    else
        AbreRelatorio(*caminho, true);
    return true;
}

}  // namespace quelvar
