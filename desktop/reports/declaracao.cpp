/*
 * Produces the firm's declaration and the repurchase letter. Both follow the same path: load the
 * template, read one row from the database, fill the placeholders, then write and open the page.
 * Reading and filling are separate functions, so the text can be built from given data and a given
 * date without database or clock. The two Gera functions handle errors: they catch db::Erro from
 * the reading step, show it and stop before a page is written.
 */
#include "declaracao.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "motor_relatorio.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

// Reads settings row 1 by its fixed id. When it is missing, the returned struct holds null
// QVariants, which TextoDocumento turns into empty text, so the declaration is still produced.
DadosDeclaracao LeDadosDeclaracao(const QString& strConn) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT empresa, cnpj, cidade, rep_legal FROM configs_empresa "
                                                       "WHERE configs_empresa_id = 1"));
    DadosDeclaracao d;
    if (!q.next()) return d;
    d.empresa = q.value(0);
    d.cnpj = q.value(1);
    d.cidade = q.value(2);
    d.rep_legal = q.value(3);
    return d;
}

// The date is a parameter and is split into three placeholders. 5 March 2024 gives "5", the
// month's name from NomeMes and "2024"; the day has no leading zero.
QString TextoDeclaracao(const QString& modelo, const DadosDeclaracao& d, const QDate& hoje) {
    const auto e = [](const QVariant& v) { return EscapaHtml(TextoDocumento(v)); };
    return Preenche(modelo, {{QStringLiteral("<#EMPRESA#>"), e(d.empresa)},
                             {QStringLiteral("<#CNPJ#>"), EscapaHtml(DocumentoArroba(d.cnpj, kMascaraCnpjArroba))},
                             {QStringLiteral("<#CIDADE#>"), e(d.cidade)},
                             {QStringLiteral("<#REPLEGAL#>"), e(d.rep_legal)},
                             {QStringLiteral("<#DIA#>"), QString::number(hoje.day())},
                             {QStringLiteral("<#MES#>"), NomeMes(static_cast<qint16>(hoje.month()))},
                             {QStringLiteral("<#ANO#>"), QString::number(hoje.year())}});
}

// The template is loaded first, so a missing one ends the job without a query.
void GeraDeclaracaoSimples() {
    const auto modelo = CarregaModeloInteiro(kModeloDeclaracao);
    if (!modelo) return;
    DadosDeclaracao dados;
    try {
        dados = LeDadosDeclaracao(strConn);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    GravaEMostraDocumento(TextoDeclaracao(*modelo, dados, relogio().hoje()));
}

// The settings id is tested in the ON clause and not in WHERE: in WHERE, a missing settings row
// would remove the client too, and the caller would report it as nonexistent.
std::optional<DadosCartaPrejuizo> LeDadosCartaPrejuizo(const QString& strConn, qint64 cli_id) {
    // The firm's single settings row beside the client; a client is found even when that
    // row were missing.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT configs_empresa.empresa, configs_empresa.endereco, configs_empresa.cidade, "
                       "configs_empresa.uf, clientes.nome FROM clientes LEFT JOIN configs_empresa ON "
                       "configs_empresa.configs_empresa_id = 1 WHERE clientes.cli_id = ?"),
        {id64(cli_id)});
    if (!q.next()) return std::nullopt;
    // Filled by position: the SELECT order must stay the firm's four columns, then the client's
    // name, as in the struct.
    return DadosCartaPrejuizo{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
}

// Each value is escaped on its way in, so a name such as "A & B" shows correctly in the page. NULL
// columns leave their places empty.
QString TextoCartaPrejuizo(const QString& modelo, const DadosCartaPrejuizo& d) {
    const auto e = [](const QVariant& v) { return EscapaHtml(TextoDocumento(v)); };
    return Preenche(modelo, {{QStringLiteral("<#EMPRESA#>"), e(d.empresa)},
                             {QStringLiteral("<#ENDERECO#>"), e(d.endereco)},
                             {QStringLiteral("<#CIDADE#>"), e(d.cidade)},
                             {QStringLiteral("<#UF#>"), e(d.uf)},
                             {QStringLiteral("<#CLIENTE#>"), e(d.nome)}});
}

// Three ways to end without a page: no template, a database error, or no client with that id. The
// last is not an exception but an empty optional, so it needs its own test before `*dados` is
// read.
void GeraCartaRecompraPrejuizo(qint64 cli_id) {
    const auto modelo = CarregaModeloInteiro(kModeloCartaRecompra);
    if (!modelo) return;
    std::optional<DadosCartaPrejuizo> dados;
    try {
        dados = LeDadosCartaPrejuizo(strConn, cli_id);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return;
    }
    if (!dados) {
        MsgBox(QStringLiteral("Cliente Inexistente"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    GravaEMostraDocumento(TextoCartaPrejuizo(*modelo, *dados));
}

}  // namespace quelvar
