/*
 * Fills a discharge template with text drawn from the database. The read functions turn rows into
 * structs and keep most columns as QVariant, so that the clause functions can still tell a NULL
 * from an empty text. GeraInstrumentoQuitacao drives the path: template, client record, partners,
 * filled text, then the page written and shown. Once the reads are done, the text functions work
 * on DadosQuitacao alone and need no database. LeClienteQuitacao stands apart from that path and
 * serves callers that want just a name and a document.
 */
#include "instrumento_quitacao.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "motor_relatorio.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

// The sort decides which settings row LIMIT 1 keeps: with ids 2 and 5 in configs_empresa, the row
// with id 2 is used.
std::optional<FichaQuitacao> LeFichaQuitacao(const QString& strConn, qint64 cli_id) {
    // Outer joins: a client without further data or guarantor still has its parties
    // described; the firm's first settings row stands beside it.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral(
            "SELECT SQL_NO_CACHE clientes.nome As clnome, clientes.cpf_cnpj As clcpf_cnpj, cli_dados.contrato_data_2, "
            "cli_dados.endereco As cdendereco, cli_dados.cidade As cdcidade, cli_dados.uf As cduf, "
            "configs_empresa.empresa As ceempresa, configs_empresa.cnpj As cecnpj, "
            "configs_empresa.endereco As ceendereco, configs_empresa.cidade As cecidade, "
            "configs_empresa.uf As ceuf, configs_empresa.rep_legal As cerep_legal, "
            "configs_empresa.rep_cpf As cerep_cpf, cli_dados_fiador.cpf As cfcpf, "
            "cli_dados_fiador.rg As cfrg, cli_dados_fiador.oe As cfoe, "
            "cli_dados_fiador.Cidade As cfcidade, cli_dados_fiador.estado As cfestado, "
            "cli_dados_fiador.nome As cfnome, cli_dados_fiador.est_civil As cfec, "
            "cli_dados_fiador.endereco As cfendereco, configs_empresa.configs_empresa_id FROM clientes "
            "LEFT JOIN cli_dados ON clientes.cli_id = cli_dados.cli_id "
            "LEFT JOIN cli_dados_fiador ON clientes.cli_id = cli_dados_fiador.cli_id "
            "LEFT JOIN configs_empresa ON configs_empresa.configs_empresa_id > 0 "
            "WHERE clientes.cli_id = ? ORDER BY configs_empresa.configs_empresa_id LIMIT 1"),
        {id64(cli_id)});
    // The outer joins cannot remove the client, so no row here means that clientes has no such id.
    if (!q.next()) return std::nullopt;
    FichaQuitacao f;
    // Columns are read by position, 0 to 21, in the order of the SELECT list. A column added or
    // moved in the query shifts these indexes too.
    f.clnome = q.value(0);
    f.clcpf_cnpj = q.value(1);
    f.contrato_data_2 = DataColuna(q.value(2));
    f.cdendereco = q.value(3);
    f.cdcidade = q.value(4);
    f.cduf = q.value(5);
    f.ceempresa = q.value(6);
    f.cecnpj = q.value(7);
    f.ceendereco = q.value(8);
    f.cecidade = q.value(9);
    f.ceuf = q.value(10);
    f.cerep_legal = q.value(11);
    f.cerep_cpf = q.value(12);
    f.cfcpf = q.value(13);
    f.cfrg = q.value(14);
    f.cfoe = q.value(15);
    f.cfcidade = q.value(16);
    f.cfestado = q.value(17);
    f.cfnome = q.value(18);
    f.cfec = q.value(19);
    f.cfendereco = q.value(20);
    // The join accepts only ids above 0, so a NULL id here means that no settings row matched. The
    // other firm columns could not tell this, since a row that exists may hold NULL in them.
    f.comEmpresa = !q.value(21).isNull();
    return f;
}

std::optional<ClienteQuitacao> LeClienteQuitacao(const QString& strConn, qint64 cli_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome, cpf_cnpj FROM clientes WHERE cli_id = ?"),
                               {id64(cli_id)});
    if (!q.next()) return std::nullopt;
    // The emptiness check below is made on the extracted text, before the mask is applied, so a
    // client without a document shows an empty string and not a bare mask.
    const QString digitos = CPFCNPJDoCodigo(TextoDocumento(q.value(2)));
    return ClienteQuitacao{q.value(0).toLongLong(), TextoDocumento(q.value(1)),
                           digitos.isEmpty() ? QString() : FormataArroba(digitos, kMascaraCnpjArroba)};
}

QList<SocioQuitacao> LeSociosQuitacao(const QString& strConn, qint64 cli_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE nome, cpf, rg, oe, naturalidade, uf, sexo, est_civil, "
                                              "conjuge FROM cli_dados_socios WHERE cli_dados_socios.cli_id = ? ORDER BY "
                                              "nome"),
                               {id64(cli_id)});
    QList<SocioQuitacao> r;
    while (q.next()) {
        SocioQuitacao s;
        s.nome = q.value(0);
        s.cpf = q.value(1);
        s.rg = q.value(2);
        s.oe = q.value(3);
        s.naturalidade = q.value(4);
        s.uf = q.value(5);
        s.sexo = q.value(6);
        s.est_civil = q.value(7);
        s.conjuge = q.value(8);
        // The raw columns above stay as read; this second form is what the clauses use. Its cpf
        // goes over without conversion, the other columns given here become text, and the fifth
        // member keeps its empty value.
        s.socio = {TextoDocumento(s.nome), s.cpf, TextoDocumento(s.rg), TextoDocumento(s.oe), {}, TextoDocumento(s.sexo)};
        r.append(s);
    }
    return r;
}

// A single partner whose sex is neither F nor M, in upper or lower case, gives empty text, as does
// an empty list. The words end in a space because the partners' paragraph is appended directly
// after them.
QString GerentesQuitacao(const QList<SocioDocumento>& socios) {
    if (socios.size() > 1) return QStringLiteral("seus sócios-gerentes ");
    QString r;
    for (const SocioDocumento& s : socios) {
        const QString sexo = s.sexo.toUpper();
        if (sexo == QStringLiteral("F")) r = QStringLiteral("sua sócia-gerente ");
        if (sexo == QStringLiteral("M")) r = QStringLiteral("seu sócio-gerente ");
    }
    return r;
}

namespace {

// Conversion to text comes first and escaping last, so markup characters in a stored name or
// address show as plain characters on the page.
QString e(const QVariant& v) { return EscapaHtml(TextoDocumento(v)); }

}  // namespace

// The client's name and document form one piece, put in only when the document column is not NULL;
// the seat, the address and the representation follow in either case.
QString ClausulaClienteQuitacao(const DadosQuitacao& d) {
    const FichaQuitacao& f = d.ficha;
    QString r;
    // A document that is not there drops the piece that formats it.
    if (!f.clcpf_cnpj.isNull())
        r += e(f.clnome) + QStringLiteral(", inscrita no CNPJ sob nº ") +
             EscapaHtml(DocumentoArroba(f.clcpf_cnpj, kMascaraCnpjArroba)) + QStringLiteral(",");
    r += QStringLiteral(" com sede na cidade ") + e(f.cdcidade) + QStringLiteral(" - ") + e(f.cduf) + QStringLiteral(", ");
    r += QStringLiteral("no endereço ") + e(f.cdendereco) + QStringLiteral(", neste ato representada");
    // GerentesQuitacao and ParagrafoSocios get the same list, so the singular or plural wording
    // agrees with the partners named after it.
    r += QStringLiteral(" por ") + GerentesQuitacao(d.socios) + ParagrafoSocios(d.socios);
    return r;
}

QString ClausulaEmpresaQuitacao(const FichaQuitacao& f) {
    // Without the firm's settings row there is no firm to describe.
    if (!f.comEmpresa) return {};
    QString r;
    if (!f.cecnpj.isNull())
        r += e(f.ceempresa) + QStringLiteral(", inscrita no CNPJ sob nº ") +
             EscapaHtml(DocumentoArroba(f.cecnpj, kMascaraCnpjArroba));
    r += QStringLiteral(" com sede na cidade ") + e(f.cecidade) + QStringLiteral(" - ") + e(f.ceuf);
    r += QStringLiteral(", no endereço ") + e(f.ceendereco);
    // Three cases: no representative's name gives the statutes wording; a name with a CPF gives
    // both; a name whose CPF is NULL adds nothing, and the clause ends at the address.
    if (TextoDocumento(f.cerep_legal).isEmpty()) {
        r += QStringLiteral(", neste ato representada conforme seus estatutos sociais ");
    } else if (!f.cerep_cpf.isNull()) {
        // Keeps the last 11 characters, the length of a CPF: a 14-character result such as
        // 00012345678901 becomes 12345678901 before the mask is applied.
        const QString cpf = CPFCNPJDoCodigo(TextoDocumento(f.cerep_cpf)).right(11);
        r += QStringLiteral(", neste ato representada por ") + e(f.cerep_legal) +
             QStringLiteral(", inscrito no CPF sob nº ") + EscapaHtml(FormataArroba(cpf, kMascaraCpfArroba)) +
             QStringLiteral(" ");
    }
    return r;
}

// The clauses arrive as finished markup, while the two plain names are escaped here. The template
// may use a name on its own, outside the clauses.
QString TextoQuitacao(const QString& modelo, const DadosQuitacao& d) {
    return Preenche(modelo, {{QStringLiteral("<#CLICABEC#>"), ClausulaClienteQuitacao(d)},
                             {QStringLiteral("<#EMPCABEC#>"), ClausulaEmpresaQuitacao(d.ficha)},
                             {QStringLiteral("<#CLIENTE#>"), e(d.ficha.clnome)},
                             {QStringLiteral("<#EMPRESA#>"), e(d.ficha.ceempresa)}});
}

void GeraInstrumentoQuitacao(qint64 cli_id) {
    // Loaded before any query, so a template that cannot be had ends the run without touching the
    // database.
    const auto modelo = CarregaModeloInteiro(kModeloQuitacao);
    if (!modelo) return;
    DadosQuitacao dados;
    // Both reads share one try: a failure in the partners' query also leaves before the page is
    // written, so no document appears with the client but without its partners.
    try {
        const std::optional<FichaQuitacao> ficha = LeFichaQuitacao(strConn, cli_id);
        if (!ficha) {
            MsgBox(QStringLiteral("Cliente Inexistente"), Icone::Critico, QStringLiteral("Atenção"));
            return;
        }
        dados.ficha = *ficha;
        // The query's order by name is kept, and it is the order in which the partners reach the
        // clause.
        for (const SocioQuitacao& s : LeSociosQuitacao(strConn, cli_id)) dados.socios.append(s.socio);
    } catch (const db::Erro& erro) {
        MostraErroDocumento(erro.texto());
        return;
    }
    GravaEMostraDocumento(TextoQuitacao(*modelo, dados));
}

}  // namespace quelvar
