/*
 * Turns the text typed in a picker into one SQL statement, and the rows it finds into display
 * text. CarregaBusca drives the path: MontaConsultaBusca picks the statement from the document and
 * name texts, LeLinhasBusca runs it, and DocumentoExibido formats each stored number. The two
 * table descriptions supply the column names, so the same code serves clients and drawees. Those
 * fixed descriptions are joined into the SQL, while typed text travels as bound values.
 */
#include "seletores.h"

#include "banco.h"
#include "cpfcnpj.h"

#include <QSqlQuery>

namespace quelvar {

const TabelaBusca& TabelaBuscaClientes() {
    static const TabelaBusca t{QStringLiteral("SELECT SQL_NO_CACHE * From clientes "), QStringLiteral("cli_id"),
                               QStringLiteral("cpf_cnpj"), QStringLiteral("nome"), QStringLiteral("cpf_cnpj"), false};
    return t;
}

const TabelaBusca& TabelaBuscaSacados() {
    static const TabelaBusca t{QStringLiteral("SELECT SQL_NO_CACHE sacados_id, cnpj_cpf, sacado From sacados "),
                               QStringLiteral("sacados_id"), QStringLiteral("cnpj_cpf"), QStringLiteral("sacado"),
                               QStringLiteral("sacado"), true};
    return t;
}

std::optional<QString> TextoCodigoCPFCNPJ(const QString& documento) {
    if (documento.contains(u'_')) return QStringLiteral("0");
    QString t = documento;
    t.remove(u',').remove(u'.').remove(u'/').remove(u'-');
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    // Only trailing blanks were cut above, so a blank in front or inside refuses the text just as
    // a letter does: "123 456" gives nothing.
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    // "123.456.789-09" becomes "112345678909". With the 1 in front, 11 CPF digits make 12
    // characters and 14 CNPJ digits make 15, the two lengths DocumentoExibido tests.
    return QStringLiteral("1") + t;
}

std::optional<ConsultaBusca> MontaConsultaBusca(const TabelaBusca& t, const QString& documento,
                                                const QString& nome) {
    const QString porNome = QStringLiteral("ORDER BY ") + t.colunaNome + QStringLiteral(" limit 1000");
    const QString nomeComo = QStringLiteral("WHERE ") + t.colunaNome + QStringLiteral(" LIKE ? ");
    // Typed text matches literally: its own % and _ are no wildcards.
    if (documento.isEmpty() && nome.size() > 1)
        return ConsultaBusca{t.inicio + nomeComo + porNome,
                             {QStringLiteral("%") + db::escaparLike(nome) + QStringLiteral("%")}};
    if (documento.isEmpty() && nome.size() == 1)
        return ConsultaBusca{t.inicio + nomeComo + porNome, {db::escaparLike(nome) + QStringLiteral("%")}};
    // Reached with both texts empty or with a one-character document; in the second case the name
    // is ignored, even when it is filled in.
    if (documento.size() < 2) return ConsultaBusca{t.inicio + porNome, {}};
    const std::optional<QString> codigo = TextoCodigoCPFCNPJ(documento);
    if (!codigo) return std::nullopt;
    return ConsultaBusca{t.inicio + QStringLiteral("WHERE ") + t.colunaDocumento + QStringLiteral(" LIKE ? ORDER BY ") +
                             t.ordemDocumento + QStringLiteral(" limit 1000"),
                         {QStringLiteral("%") + *codigo + QStringLiteral("%")}};
}

QString DocumentoExibido(const TabelaBusca& t, const QString& codigo) {
    if (codigo.size() == 15) return FormataArroba(CPFCNPJDoCodigo(codigo), kMascaraCnpjArroba);
    if (t.soCpfOuCnpj && codigo.size() != 12) return {};
    return FormataArroba(CPFCNPJDoCodigo(codigo), kMascaraCpfArroba);
}

QList<LinhaBusca> LeLinhasBusca(const QString& strConn, const TabelaBusca& t, const ConsultaBusca& c) {
    QSqlQuery q = db::executar(strConn, c.sql, c.valores);
    QList<LinhaBusca> linhas;
    while (q.next()) {
        LinhaBusca l;
        l.id = q.value(t.colunaId).toLongLong();
        l.documento = DocumentoExibido(t, q.value(t.colunaDocumento).toString());
        l.nome = q.value(t.colunaNome).toString();
        linhas.append(l);
    }
    return linhas;
}

QList<LinhaBusca> CarregaBusca(const QString& strConn, const TabelaBusca& t, const QString& documento,
                               const QString& nome) {
    const std::optional<ConsultaBusca> c = MontaConsultaBusca(t, documento, nome);
    if (!c) return {};
    try {
        return LeLinhasBusca(strConn, t, *c);
    } catch (const db::Erro&) {
        return {};
    }
}

}  // namespace quelvar
