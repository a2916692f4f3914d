/*
 * Loads and saves the general data of one client as the texts shown in its window. Loading builds
 * the representative list first and then converts the client's row column by column, returning
 * whatever it had when an error stops it. Saving assembles a single UPDATE whose column list
 * depends on which boxes hold text, and the outermost function turns its outcome into a message
 * and a bool. Postcodes are numbers in the database and eight-digit texts in the window, so they
 * are converted in both directions.
 */
#include "cadastro_cliente.h"

#include "banco.h"
#include "campos_cliente.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvar {
namespace {

// Restores the leading zeros a number loses: 1310100 becomes "01310100". NULL gives an empty text,
// and a value that is not a whole number is shown unchanged.
QString cepOitoDigitos(const QVariant& v) {
    if (v.isNull()) return {};
    const QString s = v.toString();
    bool ok = false;
    const qulonglong n = s.toULongLong(&ok);
    return ok ? QString::number(n).rightJustified(8, u'0') : s;
}

// Reverse of cepOitoDigitos: "01310100" is bound as 1310100. With a hyphen, as in "01310-100", the
// parse fails and the text itself is bound.
QVariant cepParaBanco(const QString& texto) {
    bool ok = false;
    const qulonglong n = texto.toULongLong(&ok);
    return ok ? QVariant::fromValue(n) : QVariant(texto);
}

}  // namespace

CadastroCarregado LeCadastroCliente(const QString& strConn, qint64 cli_id) {
    CadastroCarregado c;
    try {
        // Must stay the first entry, because IndiceRepresentante answers 0 for an id it does not
        // find.
        c.representantes << Representante{0, QStringLiteral("Nenhum")};
        // The list does not depend on the client's row: a client without one can still
        // be saved with "Nenhum".
        QSqlQuery r = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE  rep_id, nome  from representante ORDER by nome"));
        while (r.next()) c.representantes << Representante{r.value(0).toLongLong(), TextoDoBanco(r.value(1))};

        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * From cli_dados WHERE cli_id =?"),
                                   {id64(cli_id)});
        if (!q.next()) return c;
        c.linhaAchada = true;
        auto v = [&](const char* col) { return q.value(QString::fromLatin1(col)); };
        auto t = [&](const char* col) { return TextoDoBanco(v(col)); };
        DadosCadastro& d = c.dados;
        d.fantasia = t("fantasia");
        d.rep_id = v("rep_id").toLongLong();
        d.ie_rg = t("ie_rg");
        d.cep = cepOitoDigitos(v("cep"));
        d.endereco = t("endereco");
        d.bairro = t("bairro");
        d.complemento = t("complemento");
        d.cidade = t("cidade");
        d.uf = t("uf");
        d.fone = t("fone");
        d.celular = t("celular");
        d.fax = t("fax");
        d.email = t("email");
        d.observacoes = t("observacoes");
        d.contato = t("contato");
        d.contrato_data_2 = DataDoBanco(v("contrato_data_2"));
        d.contrato_data_fundo = DataDoBanco(v("contrato_data_fundo"));
        // On NULL the optional stays unset, which differs from a stored 0, read as false.
        if (!v("lista_negra").isNull()) d.lista_negra = v("lista_negra").toLongLong() == 1;
    } catch (const db::Erro&) {
        // The load stops quietly where it failed.
    }
    return c;
}

int IndiceRepresentante(const QList<Representante>& lista, qint64 rep_id) {
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (lista[i].rep_id == rep_id) return static_cast<int>(i);
    return 0;
}

void SalvaCadastroCliente(const QString& strConn, qint64 cli_id, const DadosCadastro& d) {
    QString sql = QStringLiteral("UPDATE cli_dados SET ");
    QVariantList valores;
    // Adds the column and its value together, so that the placeholders and the bound list keep the
    // same order. An empty box adds neither, and the column keeps its stored value.
    auto seNaoVazio = [&](const char* coluna, const QString& texto, const QVariant& valor) {
        if (texto.isEmpty()) return;
        sql += QLatin1String(coluna) + QStringLiteral(" = ?,");
        valores << valor;
    };
    seNaoVazio("fantasia", d.fantasia, d.fantasia);
    seNaoVazio("ie_rg", d.ie_rg, d.ie_rg);
    seNaoVazio("cep", d.cep, cepParaBanco(d.cep));
    // Written even when empty, so clearing this box does clear the column.
    sql += QStringLiteral("endereco = ?,");
    valores << d.endereco;
    seNaoVazio("bairro", d.bairro, d.bairro);
    seNaoVazio("complemento", d.complemento, d.complemento);
    seNaoVazio("cidade", d.cidade, d.cidade);
    seNaoVazio("uf", d.uf, d.uf);
    seNaoVazio("fone", d.fone, d.fone);
    seNaoVazio("celular", d.celular, d.celular);
    seNaoVazio("fax", d.fax, d.fax);
    seNaoVazio("email", d.email, d.email);
    sql += QStringLiteral("rep_id = ?,");
    valores << id64(d.rep_id);
    seNaoVazio("contato", d.contato, d.contato);
    seNaoVazio("observacoes", d.observacoes, d.observacoes);
    seNaoVazio("contrato_data_2", d.contrato_data_2, DataParaBanco(d.contrato_data_2));
    if (!d.contrato_data_fundo.isEmpty()) {
        sql += QStringLiteral("contrato_data_fundo = ?, ");
        valores << DataParaBanco(d.contrato_data_fundo);
    }
    // Closes the list without a comma, as the pieces before it end in one. With only fantasia
    // filled, the SET part reads fantasia, endereco, rep_id, excluido, lista_negra, and five
    // values are bound, cli_id last. An unset lista_negra is written as 0, and each save also
    // resets excluido.
    sql += QStringLiteral(" excluido = 0, lista_negra = ? WHERE cli_id = ?");
    valores << (d.lista_negra.value_or(false) ? 1 : 0) << id64(cli_id);

    db::executar(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
    db::executar(strConn, sql, valores);
}

bool GravaCadastroCliente(const QString& strConn, qint64 cli_id, const DadosCadastro& d) {
    try {
        SalvaCadastroCliente(strConn, cli_id, d);
    } catch (const db::Erro& e) {
        MostraErroGravacao(e);
        return false;
    }
    MsgBox(QStringLiteral("Dados Processados."), Icone::Informacao, QStringLiteral("Atenção"));
    return true;
}

}  // namespace quelvar
