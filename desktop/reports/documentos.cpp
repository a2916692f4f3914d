/*
 * Shared helpers that turn database values into the text of the printed documents, plus the two
 * ends of the job: loading a template whole and writing and opening the page. The converters
 * return a plain fallback (empty text, zero or the input) for NULL or out-of-range values, so one
 * bad column does not stop a document. ParagrafoSocios is the one larger builder; it works on
 * partners that a caller has read, for instance with LeSociosOperacao.
 */
#include "documentos.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "extenso.h"
#include "formatos.h"
#include "lancamentos.h"
#include "prompter.h"
#include "relatorios.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <stdexcept>

namespace quelvar {

QString TextoDocumento(const QVariant& valor) { return valor.isNull() ? QString() : valor.toString(); }

// Zero stands for both an absent value and one too large for Moeda, so the caller cannot tell them
// from a real zero.
Moeda QuantiaDocumento(const QVariant& valor) {
    try {
        return MoedaDoBanco(valor).value_or(Moeda{});
    } catch (const std::overflow_error&) {
        return {};
    }
}

// Passes the amount through text to bring it to 2 decimal places. If that overflows, the amount
// comes back as it was.
Moeda CentavosDocumento(Moeda valor) {
    try {
        return Moeda::deTexto(valor.paraTexto(), 2).value_or(Moeda{});
    } catch (const std::overflow_error&) {
        return valor;
    }
}

QString MoedaDocumento(Moeda valor) { return MostraMoeda(valor); }

// An amount outside the range that Extenso can spell gives empty text, not an exception.
QString QuantiaPorExtenso(Moeda valor) {
    try {
        return Extenso(valor, QStringLiteral("Reais"), QStringLiteral("Real"));
    } catch (const std::out_of_range&) {
        return {};
    }
}

QString DocumentoArroba(const QVariant& codigo, const QString& mascara) {
    return FormataArroba(CPFCNPJDoCodigo(TextoDocumento(codigo)), mascara);
}

// Restores zeros lost by numeric storage: 1310100 becomes "01310100". Text that is not a whole
// number, such as "01310-100", comes back trimmed but otherwise unchanged, and NULL gives an empty
// string.
QString CepOitoDigitos(const QVariant& cep) {
    const QString t = TextoDocumento(cep).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) : t;
}

// Accepts a real date or text starting with one: "2024-03-05 10:20:00" is cut to its first 10
// characters and parsed. NULL or unparsable text gives an invalid date, which callers test with
// isValid().
QDate DataColuna(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString DataDocumento(const QDate& data) {
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// With an invalid date the result is the city and the comma alone, for example "Santos, ".
QString DataEscrita(const QString& cidade, const QDate& data) {
    QString r = cidade + QStringLiteral(", ");
    if (!data.isValid()) return r;
    return r + QString::number(data.day()) + QStringLiteral(" de ") + NomeMes(static_cast<qint16>(data.month())) +
           QStringLiteral(" de ") + QString::number(data.year());
}

// The separators are always written, so three NULL columns give ",  - ".
QString EnderecoDocumento(const QVariant& endereco, const QVariant& cidade, const QVariant& uf) {
    return TextoDocumento(endereco) + QStringLiteral(", ") + TextoDocumento(cidade) + QStringLiteral(" - ") +
           TextoDocumento(uf);
}

// Joins one phrase per partner, with wording that follows the sex column. Name, card number and
// issuer are copied as they are; escaping happens once at the end, so callers must not escape the
// result again.
QString ParagrafoSocios(const QList<SocioDocumento>& socios, const OpcoesSocios& opcoes) {
    // Built plain, so the separator rule counts the characters as written, then escaped.
    QString r;
    for (const SocioDocumento& s : socios) {
        // Tests the length gathered so far, not the partner's position: with separadorApos at 10
        // the first partner, at length 0, gets no comma.
        if (r.size() > opcoes.separadorApos) r += QStringLiteral(", ");
        const QString sexo = s.sexo.toUpper();
        // A partner registered without "F" or "M" is still the representative: the forms
        // that fit either.
        const bool mulher = sexo == QStringLiteral("F"), homem = sexo == QStringLiteral("M");
        const QString inscrito = mulher ? QStringLiteral("inscrita") : homem ? QStringLiteral("inscrito")
                                                                             : QStringLiteral("inscrito(a)");
        const QString portador = mulher ? QStringLiteral("portadora") : homem ? QStringLiteral("portador")
                                                                              : QStringLiteral("portador(a)");
        r += s.nome + QStringLiteral(", ") + inscrito + QStringLiteral(" no CPF nº ");
        // With semCpfNulo a NULL CPF prints nothing after "nº"; without it the NULL goes through
        // the mask as empty text.
        if (!opcoes.semCpfNulo || !s.cpf.isNull()) r += DocumentoArroba(s.cpf, kMascaraCpfArroba);
        r += QStringLiteral(", ") + portador + QStringLiteral(" da cédula de identidade RG nº ") + s.rg +
             QStringLiteral(" - ") + s.oe;
        if (opcoes.comDataEmissao && s.oe_data.isValid())
            r += QStringLiteral(" emitido em: ") + DataDocumento(s.oe_data);
    }
    return opcoes.escapaHtml ? EscapaHtml(r) : r;
}

// Reaches the partners through the operation's client. The issue date is not selected and stays
// invalid, so ParagrafoSocios prints none for these partners whatever its options say. An unknown
// operation gives an empty list.
QList<SocioDocumento> LeSociosOperacao(const QString& strConn, qint64 operacao) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE nome, cpf, rg, oe, naturalidade, uf, sexo, est_civil, conjuge FROM "
                       "cli_dados_socios JOIN operacao ON operacao.cli_id = cli_dados_socios.cli_id WHERE "
                       "operacao.operacao_id = ? ORDER BY nome"),
        {id64(operacao)});
    QList<SocioDocumento> r;
    while (q.next())
        r.append({TextoDocumento(q.value(0)), q.value(1), TextoDocumento(q.value(2)), TextoDocumento(q.value(3)), {},
                  TextoDocumento(q.value(6))});
    return r;
}

// The loader splits a template into parts; joining header, section and footer in this order
// rebuilds one text for documents that have no repeated rows.
std::optional<QString> CarregaModeloInteiro(const QString& arquivo) {
    const auto m = CarregaModelo(arquivo, VarianteModelo::UmaSecaoComRodape);
    if (!m) return std::nullopt;
    return m->cabecalho + m->secao1 + m->rodape;
}

// True means that the page was written; the outcome of opening it is not checked.
bool GravaEMostraDocumento(const QString& texto) {
    const auto caminho = GravaRelatorio(texto);
    if (!caminho) return false;
    AbreRelatorio(*caminho, true);
    return true;
}

void MostraErroDocumento(const QString& texto) { MsgBox(texto, Icone::Critico, QStringLiteral("Erro")); }

}  // namespace quelvar
