/*
 * Finds a client, reads what its contracts need and turns it into a filled HTML page or the plain
 * text of the rich-text contract. The data travels in one DadosContrato: LeDadosContrato gathers
 * it with three queries, TextoContrato and PreencheContratoRtf turn it into pairs of placeholder
 * and value, and PreencheUmaVez puts the pairs into the template. GeraContratoCliente drives the
 * HTML path from template to opened page and refuses on different grounds for the two contract
 * types. GravaContratoEmitido stands apart: it records an issue in its own transaction and
 * GeraContratoCliente does not call it.
 */
#include "contratos.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "motor_relatorio.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
// 41 underscores, the line to sign on, shared by the HTML blocks and the plain-text ones.
const QString kLinhaAssinatura = QString(41, QLatin1Char('_'));

// Escapes a column for the HTML page, NULL becoming empty text. PreencheContratoRtf must not use
// it, since its text is not HTML and would show the entities.
QString esc(const QVariant& v) { return EscapaHtml(TextoDocumento(v)); }
// Decodes the stored number and lays it on the mask without HTML escaping, so the page and the
// plain-text contract can share it.
QString formaCnpj(const QVariant& v) { return DocumentoArroba(v, kMascaraCnpjArroba); }
QString formaCpf(const QVariant& v) { return DocumentoArroba(v, kMascaraCpfArroba); }

// The client's document as the contract's box shows it: the fund always through the
// CNPJ mask, the zizuzedav contract by the stored number's length.
QString documentoCliente(const DadosContrato& d, TipoContrato tipo) {
    // A client that was not found or has no document prints an empty string, so the placeholder is
    // still replaced.
    if (!d.temCliente || d.cpf_cnpj.isNull()) return {};
    if (tipo == TipoContrato::Recebiveis || TextoDocumento(d.cpf_cnpj).size() == 15) return formaCnpj(d.cpf_cnpj);
    return formaCpf(d.cpf_cnpj);
}

// Builds the opening paragraph of the zizuzedav contract: the client, its partners (`paragrafo`,
// already escaped by ParagrafoSocios), the firm, then the guarantor. Without the joint row the
// column values and the partners' text drop out, but the fixed phrases outside the `c` tests are
// still written.
QString cabecalhoZizuzedav(const DadosContrato& d, const QString& paragrafo) {
    QString h = QStringLiteral("Pelo presente Contrato de Cessão de Direitos ");
    const bool c = d.temConjunto;
    // The client's name hangs on its document: with a NULL number neither is printed and the
    // paragraph goes on with the address. A stored number of 15 characters takes the CNPJ wording,
    // another length the CPF wording.
    if (c && !d.clcpf_cnpj.isNull()) {
        if (TextoDocumento(d.clcpf_cnpj).size() == 15)
            h += esc(d.clnome) + QStringLiteral(", inscrita no CNPJ sob nº ") + formaCnpj(d.clcpf_cnpj) + QStringLiteral(",");
        else
            h += esc(d.clnome) + QStringLiteral(", inscrita no CPF sob nº ") + formaCpf(d.clcpf_cnpj) + QStringLiteral(",");
    }
    if (c) {
        h += QStringLiteral(" sediada na ") + esc(d.cdendereco) + QStringLiteral(", ") + esc(d.cdcidade) + QStringLiteral(", ");
        h += esc(d.cduf) + QStringLiteral(", doravante simplesmente designada Contratante, neste ato representada por ");
        h += paragrafo + QStringLiteral("; e ") + esc(d.ceempresa) + QStringLiteral(" inscrita no CNPJ nº ");
        // The firm's street address is tied to its CNPJ, so a NULL number leaves out both, while
        // city and state below are still written.
        if (!d.cecnpj.isNull())
            h += formaCnpj(d.cecnpj) + QStringLiteral(", sediada na ") + esc(d.ceendereco) + QStringLiteral(", ");
        h += esc(d.cecidade) + QStringLiteral(", ") + esc(d.ceuf) + QStringLiteral(", ");
        // Three outcomes: no representative gives the wording about the firm's statutes; a
        // representative with a CPF gives name and number; a representative whose CPF is NULL adds
        // no sentence here.
        if (TextoDocumento(d.cerep_legal).isEmpty()) {
            h += QStringLiteral("neste ato representada conforme seus estatutos sociais ");
        } else if (!d.cerep_cpf.isNull()) {
            // The CPF mask takes 11 digits, so the last 11 characters of the decoded number are
            // kept; a shorter text passes through right(11) unchanged.
            h += QStringLiteral("neste ato representada por ") + esc(d.cerep_legal) +
                 QStringLiteral(", inscrito no CPF sob nº ") +
                 FormataArroba(CPFCNPJDoCodigo(TextoDocumento(d.cerep_cpf)).right(11), kMascaraCpfArroba) +
                 QStringLiteral(" ");
        }
    }
    h += QStringLiteral("doravante simplesmente designada Contratada e ");
    if (c) h += esc(d.cfnome) + QStringLiteral(", ") + esc(d.cfec) + QStringLiteral(" ");
    // The guarantor's CPF phrase is dropped whole when the column is NULL, while the identity-card
    // phrase after it stays even with an empty number.
    if (c && !d.cfcpf.isNull()) h += QStringLiteral("inscrito(a) no CPF sob nº ") + formaCpf(d.cfcpf) + QStringLiteral(", ");
    h += QStringLiteral("portador(a) da cédula de identidade RG nº ");
    if (c) h += esc(d.cfrg) + QStringLiteral(" ") + esc(d.cfoe) + QStringLiteral(", ");
    h += QStringLiteral("residente e domiciliado(a) na cidade de ");
    if (c) {
        h += esc(d.cfcidade) + QStringLiteral(", à ");
        h += esc(d.cfendereco) + QStringLiteral(", doravante designada simplesmente Responsável Solidário;");
    }
    return h;
}

// Builds the opening paragraph of the fund contract, where the client is the assignor. Unlike
// cabecalhoZizuzedav it always takes the CNPJ mask, names neither firm nor guarantor, and keeps
// the partners' text when the joint row is missing.
QString cabecalhoRecebiveis(const DadosContrato& d, const QString& paragrafo) {
    QString h = QStringLiteral("Como CEDENTE e assim doravante denominada ");
    if (!d.temConjunto) return h + paragrafo + QStringLiteral(";");
    // As in the other contract, name and number go together: a NULL document prints neither, and
    // the sentence continues with the address.
    if (!d.clcpf_cnpj.isNull())
        h += esc(d.clnome) + QStringLiteral(" (CNPJ.MF. ") + formaCnpj(d.clcpf_cnpj) + QStringLiteral(") ");
    h += QStringLiteral("com sede no endereço  ") + esc(d.cdendereco) + QStringLiteral(", ") + esc(d.cdcidade) +
         QStringLiteral(", ");
    h += esc(d.cduf) + QStringLiteral(", neste ato representado por  ");
    return h + paragrafo + QStringLiteral(";");
}

// Shared end of both searches. It reads by position, so their SELECT lists must keep the order
// cli_id, nome, cpf_cnpj. The document stays a QVariant so that NULL can still be told from empty
// text.
std::optional<ClienteContrato> clienteDe(QSqlQuery& q) {
    if (!q.next()) return std::nullopt;
    return ClienteContrato{q.value(0).toLongLong(), TextoDocumento(q.value(1)), q.value(2)};
}

}  // namespace

std::optional<ClienteContrato> ProcuraClienteContrato(const QString& strConn, qint64 cli_id) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome, cpf_cnpj FROM clientes WHERE cli_id = ?"),
                               {id64(cli_id)});
    return clienteDe(q);
}

// Picks one search from the two boxes. A name of 2 or more characters wins and the document is
// then ignored: "AB" with a document searches by name, "A" with a document searches by document.
// With both shorter than 2 no query is run. The name must match by equality, not by prefix, and
// when several clients share it LIMIT 1 takes one, in no stated order.
std::optional<ClienteContrato> ProcuraClienteContrato(const QString& strConn, const QString& nome,
                                                      const QString& documento) {
    QSqlQuery q;
    if (nome.size() < 2) {
        if (documento.size() < 2) return std::nullopt;
        // The typed document is turned into the numeric code kept in the column, because the
        // column does not hold the punctuation of the typed form.
        q = db::executar(strConn,
                         QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome, cpf_cnpj FROM clientes WHERE cpf_cnpj = ? limit 1"),
                         {id64(static_cast<qlonglong>(CodigoCPFCNPJ(documento)))});
    } else {
        q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome, cpf_cnpj FROM clientes WHERE nome = ? limit 1"),
                         {nome});
    }
    return clienteDe(q);
}

// Runs three queries: the client alone, its partners, then the joint row. The client is read apart
// because the joint query gives nothing when no settings row exists, and the name and document
// must still be available then. An unknown id throws nothing; it comes back with temCliente and
// temConjunto false, so callers have to look at the flags.
DadosContrato LeDadosContrato(const QString& strConn, qint64 cli_id, TipoContrato tipo) {
    const QVariant id = id64(cli_id);
    const bool fundo = tipo == TipoContrato::Recebiveis;
    DadosContrato d;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome, cpf_cnpj FROM clientes WHERE cli_id = ?"),
                               {id});
    if (q.next()) {
        d.temCliente = true;
        d.nome = q.value(1);
        d.cpf_cnpj = q.value(2);
    }
    // The fund variant leaves out oe_data. It is therefore added last, as column 9, so that
    // columns 0 to 8 keep the same positions in both variants. ORDER BY nome fixes the order of
    // partners in the paragraph and in the signature blocks.
    q = db::executar(strConn,
                     QStringLiteral("SELECT SQL_NO_CACHE nome, cpf, rg, oe, naturalidade, uf, sexo, est_civil, conjuge") +
                         (fundo ? QString() : QStringLiteral(", oe_data")) +
                         QStringLiteral(" FROM cli_dados_socios WHERE cli_dados_socios.cli_id = ? ORDER BY nome"),
                     {id});
    // The braces fill SocioDocumento by position, with the issue date before the sex although the
    // query has them the other way round. Column 9 is read only when it was selected; for the fund
    // the date stays invalid. The CPF is kept as a QVariant because a NULL one changes the
    // signature block.
    while (q.next())
        d.socios.append({TextoDocumento(q.value(0)), q.value(1), TextoDocumento(q.value(2)), TextoDocumento(q.value(3)),
                         fundo ? QDate() : DataColuna(q.value(9)), TextoDocumento(q.value(6))});
    // The client's data and guarantor joined from outside: a client that lacks either row
    // still gets its own and the firm's pieces.
    q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE clientes.nome As clnome, clientes.cpf_cnpj As clcpf_cnpj, ") +
            (fundo ? QStringLiteral("cli_dados.contrato_data_fundo, ") : QStringLiteral("cli_dados.contrato_data_2, ")) +
            QStringLiteral(
                "cli_dados.endereco As cdendereco, cli_dados.cidade As cdcidade, cli_dados.uf As cduf, "
                "configs_empresa.empresa As ceempresa, configs_empresa.cnpj As cecnpj, "
                "configs_empresa.endereco As ceendereco, configs_empresa.cidade As cecidade, "
                "configs_empresa.uf As ceuf, configs_empresa.rep_legal As cerep_legal, "
                "configs_empresa.rep_cpf As cerep_cpf, cli_dados_fiador.cpf As cfcpf, "
                "cli_dados_fiador.rg As cfrg, cli_dados_fiador.oe As cfoe, "
                "cli_dados_fiador.Cidade As cfcidade, cli_dados_fiador.estado As cfestado, "
                "cli_dados_fiador.nome As cfnome, cli_dados_fiador.est_civil As cfec, "
                "cli_dados_fiador.endereco As cfendereco, cli_dados.cli_id As cdcli_id, "
                "cli_dados_fiador.cli_id As cfcli_id FROM clientes JOIN configs_empresa "
                "LEFT JOIN cli_dados ON clientes.cli_id = cli_dados.cli_id "
                "LEFT JOIN cli_dados_fiador ON clientes.cli_id = cli_dados_fiador.cli_id "
                "WHERE configs_empresa.configs_empresa_id > 0 AND clientes.cli_id = ? "
                "ORDER BY configs_empresa.configs_empresa_id LIMIT 1"),
        {id});
    if (q.next()) {
        d.temConjunto = true;
        // These 21 targets follow the SELECT list one for one, from position 0 (clnome) to 20
        // (cfendereco). A column added, removed or moved in the query needs the same change here,
        // or the values after it land in the wrong fields without an error.
        QVariant* const colunas[] = {&d.clnome,     &d.clcpf_cnpj,  &d.contrato, &d.cdendereco, &d.cdcidade,
                                     &d.cduf,       &d.ceempresa,   &d.cecnpj,   &d.ceendereco, &d.cecidade,
                                     &d.ceuf,       &d.cerep_legal, &d.cerep_cpf, &d.cfcpf,     &d.cfrg,
                                     &d.cfoe,       &d.cfcidade,    &d.cfestado, &d.cfnome,     &d.cfec,
                                     &d.cfendereco};
        int i = 0;
        for (QVariant* c : colunas) *c = q.value(i++);
        // After the loop `i` is 21, the position of cdcli_id, and the next one, 22, is cfcli_id.
        // These are the keys of the outer-joined tables: NULL means that the row does not exist,
        // which an ordinary NULL column could not prove.
        d.temDados = !q.value(i++).isNull();
        d.temFiador = !q.value(i).isNull();
    }
    return d;
}

// DataColuna gives an invalid date for NULL and for text that is no calendar date, so a stored
// "0000-00-00" counts as undated. PreencheContratoRtf relies on a false answer here for the joint
// row, the guarantor and a valid date.
bool ContratoSemData(const DadosContrato& d) {
    return !d.temConjunto || !d.temDados || !d.temFiador || !DataColuna(d.contrato).isValid();
}

// Collects pairs of placeholder and value and applies them in one pass at the end. There are two
// ways to have no value: a pair with empty text clears the placeholder, while a pair that is not
// added gives PreencheUmaVez nothing to put there. Values must arrive escaped, because the list
// also carries intended tags such as <br>.
QString TextoContrato(const QString& modelo, const DadosContrato& d, TipoContrato tipo, const QString& nomeJanela) {
    const bool fundo = tipo == TipoContrato::Recebiveis;
    // Only the zizuzedav contract asks for the issue date of the identity card, matching the
    // query, which reads oe_data for that type alone. The paragraph keeps the default escaping
    // option, as it goes into HTML.
    OpcoesSocios opcoes;
    opcoes.comDataEmissao = !fundo;
    opcoes.semCpfNulo = true;
    const QString paragrafo = ParagrafoSocios(d.socios, opcoes);

    // One block per partner; a partner without CPF leaves its block empty.
    QString assinaturas;
    for (const SocioDocumento& s : d.socios) {
        if (!s.cpf.isNull())
            assinaturas += QStringLiteral("<br>") + kLinhaAssinatura + QStringLiteral("<br>") + kCrLf +
                           EscapaHtml(s.nome) + kCrLf + QStringLiteral("<br>CPF: ") + formaCpf(s.cpf) +
                           QStringLiteral("<BR>") + EscapaHtml(nomeJanela) + QStringLiteral("<BR>") + kCrLf +
                           QStringLiteral("RG: ") + EscapaHtml(s.rg) + QStringLiteral("<BR>") + kCrLf;
        // Added outside the test, so a partner without a CPF still contributes a line end.
        assinaturas += kCrLf;
    }

    Preenchimentos p;
    const bool c = d.temConjunto;
    // The firm's signature block needs its CNPJ; with a NULL one the pair is not added.
    if (c && !d.cecnpj.isNull())
        p.append({QStringLiteral("<#Lzizuzedav#>"), kLinhaAssinatura + QStringLiteral(" <br>") + esc(d.ceempresa) + kCrLf +
                                                       QStringLiteral("<br>CNPJ: ") + formaCnpj(d.cecnpj) +
                                                       QStringLiteral("<br> ") + kCrLf});
    // A missing guarantor row and a guarantor with NULL columns are treated apart. Here the
    // placeholders are cleared; in the branch below a NULL column leaves its pair out. The
    // <#ffiador#> marker is filled only for the fund contract.
    if (c && !d.temFiador) {
        // No guarantor row: the guarantor's pieces are empty.
        for (const char* m : {"<#Lfiador#>", "<#fiador#>", "<#fiadorcpf#>"}) p.append({QString::fromLatin1(m), QString()});
        if (fundo) p.append({QStringLiteral("<#ffiador#>"), QString()});
    } else if (c) {
        if (!d.cfcpf.isNull())
            p.append({QStringLiteral("<#Lfiador#>"),
                      kLinhaAssinatura + QStringLiteral(" <br>") + QStringLiteral("Responsável Solidário<br>") + kCrLf +
                          esc(d.cfnome) + kCrLf + QStringLiteral("<br>CPF: ") + formaCpf(d.cfcpf) + kCrLf +
                          QStringLiteral("<BR>RG: ") + esc(d.cfrg) + QStringLiteral(" <BR> ") + kCrLf});
        if (!d.cfnome.isNull()) p.append({QStringLiteral("<#fiador#>"), esc(d.cfnome)});
        if (!d.cfcpf.isNull()) p.append({QStringLiteral("<#fiadorcpf#>"), formaCpf(d.cfcpf)});
        if (fundo && !d.cfnome.isNull()) p.append({QStringLiteral("<#ffiador#>"), esc(d.cfnome)});
    }
    // Name and document come from the separate client query, so they are filled even when the
    // joint row is missing.
    p.append({QStringLiteral("<#empresa#>"), d.temCliente ? esc(d.nome) : QString()});
    p.append({QStringLiteral("<#empresacnpj#>"), documentoCliente(d, tipo)});
    p.append({QStringLiteral("<#cabecalho#>"),
              fundo ? cabecalhoRecebiveis(d, paragrafo) : cabecalhoZizuzedav(d, paragrafo)});
    if (c && !d.cecidade.isNull()) p.append({QStringLiteral("<#cidade#>"), esc(d.cecidade)});
    if (c && !d.ceuf.isNull()) p.append({QStringLiteral("<#uf#>"), esc(d.ceuf)});
    p.append({QStringLiteral("<#socios#>"), assinaturas});
    const QDate data = DataColuna(d.contrato);
    // The zizuzedav contract can reach this point undated, because only the fund contract is
    // refused for that in GeraContratoCliente. Its <#data#> pair is then left out.
    if (c && data.isValid()) p.append({QStringLiteral("<#data#>"), EscapaHtml(DataEscrita(TextoDocumento(d.cecidade), data))});
    return PreencheUmaVez(modelo, p);
}

// The two types check in a different order, which decides what the user is told first. The
// zizuzedav contract loads its template before touching the database; the fund contract reads the
// data, refuses an undated client, and only then loads its template.
bool GeraContratoCliente(qint64 cli_id, TipoContrato tipo, const QString& nomeJanela) {
    const bool fundo = tipo == TipoContrato::Recebiveis;
    std::optional<QString> modelo;
    if (!fundo) {
        modelo = CarregaModeloInteiro(kModeloContratoZizuzedav);
        if (!modelo) return false;
    }
    DadosContrato d;
    // Only the database read can throw db::Erro as handled here; it is shown and ends the job
    // before a page is written.
    try {
        d = LeDadosContrato(strConn, cli_id, tipo);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return false;
    }
    if (!fundo && d.socios.isEmpty()) {
        MsgBox(QStringLiteral("Não existem sócios cadastrados!"), Icone::Critico, QStringLiteral("Atenção"));
        return false;
    }
    if (fundo) {
        // This also stops an unknown client, which has no joint row and so counts as undated.
        if (ContratoSemData(d)) {
            MsgBox(QStringLiteral("Sem data de contrato!"), Icone::Informacao, QStringLiteral("Atenção"));
            return false;
        }
        modelo = CarregaModeloInteiro(kModeloContratoRecebiveis);
        if (!modelo) return false;
    }
    // `modelo` is set on both paths by now: each type has loaded its own or has returned.
    return GravaEMostraDocumento(TextoContrato(*modelo, d, tipo, nomeJanela));
}

bool GravaContratoEmitido(const QString& strConn, qint64 cli_id, const QDate& data) {
    const QVariant id = id64(cli_id);
    // The transaction has to be open before the SELECT below: FOR UPDATE holds its row lock until
    // the transaction ends, and that is what keeps the client in place until the INSERT is
    // committed. Returning early leaves before the INSERT, and commit() is reached only after it.
    db::Transacao t(strConn);
    // The client is locked while its contract is recorded: one deleted meanwhile gets none.
    if (!db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM clientes WHERE cli_id = ? FOR UPDATE"), {id})
             .isValid())
        return false;
    db::executar(strConn, QStringLiteral("INSERT INTO contratos (data_emissao, cli_id) VALUES(?, ?)"),
                 {db::dataOuNulo(data), id});
    t.commit();
    return true;
}

// Plain-text counterpart of TextoContrato, always with the fund's opening wording. It works in two
// stages: the window's boxes are updated first, then the text, unless the contract is undated. No
// value is HTML-escaped.
void PreencheContratoRtf(ContratoRtf& c, const DadosContrato& d) {
    // A NULL column leaves what the box already held. This must come before the signature blocks
    // and the <#empresa#> pair, which both print c.txNome.
    if (d.temCliente && !d.nome.isNull()) c.txNome = TextoDocumento(d.nome);
    if (d.temCliente && !d.cpf_cnpj.isNull()) c.txCpf_cnpj = formaCnpj(d.cpf_cnpj);

    OpcoesSocios opcoes;
    // The separator is wanted between partners. The text is empty before the first one, 0 > 10 is
    // false and no comma is written; after it the fixed words alone exceed 10 characters, so the
    // second gets ", " in front.
    opcoes.separadorApos = 10;
    opcoes.semCpfNulo = true;
    opcoes.escapaHtml = false;
    const QString qualificacao = ParagrafoSocios(d.socios, opcoes);
    QString assinaturas;
    for (const SocioDocumento& s : d.socios)
        assinaturas += kLinhaAssinatura + kCrLf + c.txNome + kCrLf + s.nome + kCrLf + QStringLiteral("CPF: ") +
                       TextoDocumento(s.cpf) + kCrLf + QStringLiteral("RG: ") + s.rg;

    // Leaves after the boxes were filled and before c.texto is touched. Past this point the joint
    // row, the guarantor row and a valid date are certain, so the code below tests single columns
    // for NULL and not the flags.
    if (ContratoSemData(d)) {
        c.semData = true;
        return;
    }
    const auto t = [](const QVariant& v) { return TextoDocumento(v); };
    QString preambulo = QStringLiteral("Como CEDENTE e assim doravante denominada ");
    if (!d.clcpf_cnpj.isNull())
        preambulo += t(d.clnome) + QStringLiteral(" (CNPJ.MF. ") + formaCnpj(d.clcpf_cnpj) + QStringLiteral(") ");
    preambulo += QStringLiteral("com sede no endereço  ") + t(d.cdendereco) + QStringLiteral(", ") + t(d.cdcidade) +
                 QStringLiteral(", ");
    preambulo += t(d.cduf) + QStringLiteral(", neste ato representado por  ") + qualificacao + QStringLiteral(";");

    // The guarantor's full description, which goes into <#ffiador#>; on the HTML page the same
    // marker receives only the guarantor's name. It also gives the state after the city, which
    // cabecalhoZizuzedav does not.
    QString fiador = t(d.cfnome) + QStringLiteral(", ") + t(d.cfec) + QStringLiteral(" ");
    if (!d.cfcpf.isNull()) fiador += QStringLiteral("inscrito(a) no CPF sob nº ") + formaCpf(d.cfcpf) + QStringLiteral(", ");
    fiador += QStringLiteral("portador(a) da cédula de identidade RG nº ");
    fiador += t(d.cfrg) + QStringLiteral(" ") + t(d.cfoe) + QStringLiteral(", ");
    fiador += QStringLiteral("residente e domiciliado(a) na cidade de ");
    fiador += t(d.cfcidade) + QStringLiteral(", ") + t(d.cfestado) + QStringLiteral(", à ");
    fiador += t(d.cfendereco);

    // The same rule for NULL as on the HTML page: a pair not added here leaves its placeholder in
    // the text.
    Preenchimentos p;
    if (!d.cecnpj.isNull())
        p.append({QStringLiteral("<#Lzizuzedav#>"), kLinhaAssinatura + kCrLf + t(d.ceempresa) + kCrLf +
                                                       QStringLiteral("CNPJ: ") + formaCnpj(d.cecnpj)});
    if (!d.clcpf_cnpj.isNull())
        p.append({QStringLiteral("<#Lempresa#>"), kLinhaAssinatura + kCrLf + t(d.clnome) + kCrLf +
                                                     QStringLiteral("CNPJ: ") + formaCnpj(d.clcpf_cnpj)});
    if (!d.cfcpf.isNull())
        p.append({QStringLiteral("<#Lfiador#>"), kLinhaAssinatura + kCrLf + QStringLiteral("FIADOR") + kCrLf + t(d.cfnome) +
                                                    kCrLf + QStringLiteral("CPF: ") + formaCpf(d.cfcpf) + kCrLf +
                                                    QStringLiteral("RG: ") + t(d.cfrg)});
    if (!d.cfnome.isNull()) p.append({QStringLiteral("<#fiador#>"), t(d.cfnome)});
    p.append({QStringLiteral("<#ffiador#>"), fiador});
    if (!d.cfcpf.isNull()) p.append({QStringLiteral("<#fiadorcpf#>"), formaCpf(d.cfcpf)});
    p.append({QStringLiteral("<#empresa#>"), c.txNome});
    p.append({QStringLiteral("<#empresacnpj#>"), c.txCpf_cnpj});
    p.append({QStringLiteral("<#cabecalho#>"), preambulo});
    if (!d.cecidade.isNull()) p.append({QStringLiteral("<#cidade#>"), t(d.cecidade)});
    if (!d.ceuf.isNull()) p.append({QStringLiteral("<#uf#>"), t(d.ceuf)});
    p.append({QStringLiteral("<#socios#>"), assinaturas});
    p.append({QStringLiteral("<#data#>"), DataEscrita(t(d.cecidade), DataColuna(d.contrato))});
    // The filled text replaces the template text in the same field, so filling for another client
    // needs the template loaded again.
    c.texto = PreencheUmaVez(c.texto, p);
}

}  // namespace quelvar
