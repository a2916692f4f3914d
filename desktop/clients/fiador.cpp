/*
 * Reads and writes the single guarantor row of a client, with texts in window form on both sides.
 * Loading starts from blank boxes and an empty CPF mask and overwrites them when a row is found.
 * Saving builds one UPDATE that starts with the CPF and ends with the name, with the filled boxes
 * in between, and the outer function reports the result to the user.
 */
#include "fiador.h"

#include "banco.h"
#include "campos_cliente.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {
namespace {

// "00000000" laid over a number text; any other text stays as it is.
QString cepOitoDigitos(const QString& s) {
    // An empty text, which is also what a NULL column arrives as, does not parse and stays empty
    // instead of turning into eight zeros.
    bool ok = false;
    const qulonglong n = s.toULongLong(&ok);
    return ok ? QString::number(n).rightJustified(8, u'0') : s;
}

}  // namespace

DadosFiador LeFiador(const QString& strConn, qint64 cli_id) {
    DadosFiador d;
    // Set before the query, so that a client without a row still gets the mask and not an empty
    // text.
    d.cpf = CpfDaMascara({});
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * From cli_dados_fiador WHERE cli_id = ?"),
                               {id64(cli_id)});
    if (!q.next()) return d;
    auto t = [&](const char* col) { return TextoDoBanco(q.value(QString::fromLatin1(col))); };
    d.nome = t("nome");
    d.cpf = CpfDaMascara(t("cpf"));
    d.rg = t("rg");
    d.naturalidade = t("naturalidade");
    d.oe = t("oe");
    d.oe_data = DataDoBanco(q.value(QStringLiteral("oe_data")));
    d.sexo = t("sexo");
    d.est_civil = t("est_civil");
    d.conjugue = t("conjugue");
    d.filiacao1 = t("filiacao1");
    d.filiacao2 = t("filiacao2");
    d.cep = cepOitoDigitos(t("cep"));
    d.endereco = t("endereco");
    d.bairro = t("bairro");
    d.complemento = t("complemento");
    d.cidade = t("cidade");
    d.estado = t("estado");
    return d;
}

void SalvaFiador(const QString& strConn, qint64 cli_id, const DadosFiador& d) {
    QString sql = QStringLiteral("UPDATE cli_dados_fiador SET cpf = ?,");
    // First in the list because cpf is the first placeholder; a mask left unfilled is stored as 0.
    QVariantList valores{CpfArmazenado(d.cpf)};
    // Column text and bound value are added in one step to keep them aligned. Skipped boxes leave
    // their columns as stored, so emptying one of them does not erase its old content.
    auto seNaoVazio = [&](const char* coluna, const QString& texto, const QVariant& valor, const char* fim = ",") {
        if (texto.isEmpty()) return;
        sql += QLatin1String(coluna) + QStringLiteral(" = ?") + QLatin1String(fim);
        valores << valor;
    };
    seNaoVazio("rg", d.rg, d.rg);
    seNaoVazio("oe", d.oe, d.oe);
    seNaoVazio("oe_data", d.oe_data, DataParaBanco(d.oe_data));
    seNaoVazio("naturalidade", d.naturalidade, d.naturalidade);
    seNaoVazio("sexo", d.sexo, d.sexo);
    seNaoVazio("est_civil", d.est_civil, d.est_civil);
    seNaoVazio("conjugue", d.conjugue, d.conjugue);
    seNaoVazio("filiacao1", d.filiacao1, d.filiacao1);
    seNaoVazio("filiacao2", d.filiacao2, d.filiacao2);
    seNaoVazio("endereco", d.endereco, d.endereco);
    seNaoVazio("cep", d.cep, d.cep);
    seNaoVazio("bairro", d.bairro, d.bairro);
    seNaoVazio("complemento", d.complemento, d.complemento);
    // MySQL compares column names without regard to case, so the capital letter makes no
    // difference.
    seNaoVazio("Cidade", d.cidade, d.cidade);
    seNaoVazio("estado", d.estado, d.estado, ", ");
    // The name comes last and has no comma after it, which keeps the statement valid even if the
    // optional boxes are all empty: SET cpf = ?,nome = ? with three bound values, counting cli_id.
    sql += QStringLiteral("nome = ?  WHERE cli_id = ?");
    valores << d.nome << id64(cli_id);
    db::executar(strConn, sql, valores);
}

bool GravaFiador(const QString& strConn, qint64 cli_id, const DadosFiador& d) {
    try {
        SalvaFiador(strConn, cli_id, d);
    } catch (const db::Erro& e) {
        MostraErroGravacao(e);
        return false;
    }
    MsgBox(QStringLiteral("Dados Processados."), Icone::Informacao, QStringLiteral("Atenção"));
    return true;
}

}  // namespace quelvar
