/*
 * Loads the extended client data and saves it in three independent groups: company history,
 * shareholdings with declared assets, and credit limits with document flags. Loading reads one
 * cli_dados row into window texts, and the saves turn those texts back into numbers and dates for
 * an UPDATE of their own columns. A common helper runs each UPDATE and shows either the success or
 * the error message, so the save functions just return its result. Only the shareholdings are
 * checked beforehand, and a failed check names the box concerned.
 */
#include "mais_informacoes.h"

#include "banco.h"
#include "campos_cliente.h"
#include "cpfcnpj.h"
#include "numeros.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace quelvar {
namespace {

// Written in place of a missing foundation date and recognised again on loading, where it is shown
// as an empty box.
const QDate kSemData(1900, 1, 1);

// A whole field number as an integer, anything else as a decimal.
QVariant numeroCampo(const QString& texto) {
    const double v = ValorDoCampo(texto);
    // Below 9.0e15 a double still holds whole numbers exactly, so the cast loses nothing. "30" is
    // bound as the integer 30, "30,5" as the decimal 30.5, and an empty box as the integer 0.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15) return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(v));
    return v;
}

QVariant valorMoeda(const QString& texto) { return ValorDoCampo(texto); }

// "1" and the digits of a holding's CNPJ as a number; 1 for an empty field.
QVariant cnpjArmazenado(const QString& texto) {
    // The leading 1 protects zeros at the start: "01234567000195" becomes 101234567000195.
    return QVariant::fromValue<qulonglong>((QStringLiteral("1") + texto).toULongLong());
}

bool executa(const QString& strConn, const QString& sql, const QVariantList& valores) {
    try {
        // With autocommit on, the single UPDATE that follows takes effect at once and needs no
        // commit.
        db::executar(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
        db::executar(strConn, sql, valores);
    } catch (const db::Erro& e) {
        MostraErroGravacao(e);
        return false;
    }
    prompter().mensagem(QStringLiteral("Dados Processados!"), Botoes::Ok, Icone::Nenhum,
                        QStringLiteral("Dados Processados"));
    return true;
}

}  // namespace

// A database error is not caught here, unlike in the saves, and goes to the caller.
MaisInfCarregada LeMaisInf(const QString& strConn, qint64 cli_id) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT * from cli_dados WHERE cli_id = ?"), {id64(cli_id)});
    const bool linha = q.next();
    // Without a row each column reads as a null QVariant. The helpers below then give empty texts
    // and zero amounts, so the same code fills the form for a client that has no data yet.
    auto v = [&](const QString& col) { return linha ? q.value(col) : QVariant(); };
    auto t = [&](const QString& col) { return TextoDoBanco(v(col)); };
    auto moeda = [&](const char* col) { return FormaMoeda(NumeroDoBanco(v(QLatin1String(col)))); };
    auto numero = [&](const char* col) { return TextoNumero(NumeroDoBanco(v(QLatin1String(col)))); };

    MaisInfCarregada c;
    DadosMaisInf& d = c.dados;
    const QVariant fundacao = v(QStringLiteral("fundac_dt"));
    // The foundation date decides for the whole group: when it is NULL or 1900-01-01, the
    // registration and the last-change boxes stay empty too, whatever their columns hold.
    if (!fundacao.isNull() && fundacao.toDate() != kSemData) {
        d.fundac_dt = DataDoBanco(fundacao);
        d.ult_alt_dt = DataDoBanco(v(QStringLiteral("ult_alt_dt")));
        d.fundac_reg = t(QStringLiteral("fundac_reg"));
        d.ult_alt_reg = t(QStringLiteral("ult_alt_reg"));
    }
    d.cs_ini = moeda("cs_ini");
    d.cs_atual = moeda("cs_atual");
    c.marcaMeEpp = NumeroDoBanco(v(QStringLiteral("me_epp"))) == 1;
    d.me_epp = c.marcaMeEpp;
    d.constituicao = t(QStringLiteral("constituicao"));
    d.ramo_atividade = t(QStringLiteral("ramo_atividade"));
    for (int i = 0; i < 3; ++i) {
        // Columns are numbered from 1 and the array from 0: index 0 reads fornec1, fornec1_fone
        // and fornec1_contato.
        const QString n = QString::number(i + 1);
        d.fornecedores[i] = {t(QStringLiteral("fornec") + n), t(QStringLiteral("fornec") + n + QStringLiteral("_fone")),
                             t(QStringLiteral("fornec") + n + QStringLiteral("_contato"))};
    }
    d.vendas = moeda("vendas");
    d.vendas_a_vista = numero("vendas_a_vista");
    d.vendas_a_prazo = numero("vendas_a_prazo");
    d.vendas_prazo = numero("vendas_prazo");
    for (int i = 0; i < 3; ++i) {
        const QString p = QStringLiteral("part") + QString::number(i + 1);
        ParticipacaoCliente& h = d.participacoes[i];
        h.nome = t(p);
        const QVariant cnpj = v(p + QStringLiteral("_cnpj"));
        // Zero and NULL leave the box and its flag untouched. The 1 that cnpjArmazenado gives for
        // an empty box is not zero, so it does set the flag.
        if (!cnpj.isNull() && cnpj.toULongLong() != 0) {
            c.escreveCnpj[i] = true;
            h.cnpj = CPFCNPJDoCodigo(cnpj.toString());
        }
        const double part = NumeroDoBanco(v(p + QStringLiteral("_part")));
        // An empty share is saved as 0, and this test turns that 0 back into an empty box instead
        // of showing a zero.
        if (part != 0) {
            c.escrevePart[i] = true;
            h.part = TextoNumero(part);
        }
    }
    d.declarado = t(QStringLiteral("declarado"));
    d.declarado_rg = t(QStringLiteral("declarado_rg"));
    d.conferido = t(QStringLiteral("conferido"));
    d.conferido_rg = t(QStringLiteral("conferido_rg"));
    d.declarado_data = DataDoBanco(v(QStringLiteral("declarado_data")));
    d.imoveis = moeda("imoveis");
    d.estoque = moeda("estoque");
    d.veiculos = moeda("veiculos");
    d.alugueis = moeda("alugueis");
    d.seguros = moeda("seguros");
    d.salarios = moeda("salarios");
    d.outros = moeda("outros");
    // The document flags count as ticked for exactly 1; NULL or another number leaves them
    // unticked.
    d.docs_cont_social = NumeroDoBanco(v(QStringLiteral("docs_cont_social"))) == 1;
    d.docs_alterac = NumeroDoBanco(v(QStringLiteral("docs_alterac"))) == 1;
    d.docs_cnpj = NumeroDoBanco(v(QStringLiteral("docs_cnpj"))) == 1;
    d.limite_legal = moeda("limite_legal");
    d.limite_operac = moeda("limite_operac");
    d.limite_titulo = moeda("limite_titulo");
    d.restricoes = t(QStringLiteral("restricoes"));
    return c;
}

ResultadoMaisInf SalvaHistorico(const QString& strConn, qint64 cli_id, const DadosMaisInf& d) {
    const bool semFundacao = d.fundac_dt.size() < 2;
    const bool semAlteracao = d.ult_alt_dt.size() < 2;
    const QVariant fundac_dt = semFundacao ? QVariant(kSemData) : DataParaBanco(d.fundac_dt);
    // Three cases: with both dates missing, 1900-01-01 is stored; with just the foundation date,
    // say 01/02/2010, the last change takes that same date; otherwise the last change's own text
    // is used.
    const QVariant ult_alt_dt = semFundacao && semAlteracao ? QVariant(kSemData)
                                : d.fundac_dt.size() > 2 && semAlteracao ? DataParaBanco(d.fundac_dt)
                                                                         : DataParaBanco(d.ult_alt_dt);
    const bool regCurto = d.fundac_reg.size() < 2;
    const bool altRegCurto = d.ult_alt_reg.size() < 2;
    const QString fundac_reg = regCurto ? QStringLiteral("0") : d.fundac_reg;
    // Follows the pattern of the dates: no registrations give "0", and a foundation registration
    // of three or more characters is copied when the last change has none.
    const QString ult_alt_reg = regCurto && altRegCurto          ? QStringLiteral("0")
                                : d.fundac_reg.size() > 2 && altRegCurto ? d.fundac_reg
                                                                         : d.ult_alt_reg;
    // The order must match the placeholders of the UPDATE below: nine values here, nine for the
    // three suppliers, four for sales, and cli_id last, 23 together. A new column has to be
    // inserted at the same position in both lists.
    QVariantList valores{fundac_dt, fundac_reg, ult_alt_dt, ult_alt_reg, valorMoeda(d.cs_ini), valorMoeda(d.cs_atual),
                         d.me_epp ? 1 : 0, d.constituicao, d.ramo_atividade};
    for (const FornecedorCliente& f : d.fornecedores) valores << f.nome << f.fone << f.contato;
    valores << valorMoeda(d.vendas) << numeroCampo(d.vendas_a_vista) << numeroCampo(d.vendas_a_prazo)
            << numeroCampo(d.vendas_prazo) << id64(cli_id);
    const bool ok = executa(
        strConn,
        QStringLiteral("UPDATE cli_dados SET fundac_dt = ?, Fundac_reg = ?, ult_alt_dt = ?, ult_alt_reg = ?, "
                       "cs_ini = ?, cs_atual = ?, me_epp = ?, constituicao = ?, ramo_atividade = ?, fornec1 = ?, "
                       "fornec1_fone = ?, fornec1_contato = ?, fornec2 = ?, fornec2_fone = ?, fornec2_contato = ?, "
                       "fornec3 = ?, fornec3_fone = ?, fornec3_contato = ?, vendas = ?, vendas_a_vista = ?, "
                       "vendas_a_prazo = ?, vendas_prazo = ? WHERE cli_id = ?"),
        valores);
    return {ok, {}};
}

ResultadoMaisInf SalvaParticipacoes(const QString& strConn, qint64 cli_id, const DadosMaisInf& d) {
    // Paired by position with the messages below. The second text names the box and goes back to
    // the caller when the first is empty, so a new required field needs an entry in both arrays
    // and a higher loop bound.
    const std::pair<const QString*, const char*> obrigatorios[] = {
        {&d.declarado, "txdeclarado"},
        {&d.declarado_rg, "txdeclarado_rg"},
        {&d.conferido, "txconferido"},
        {&d.conferido_rg, "txconferido_rg"},
        {&d.declarado_data, "txdeclarado_data"},
    };
    const char* const mensagens[] = {
        "Declarado não pode ficar em branco!",
        "RG de quem declarou não pode ficar em branco!",
        "Conferido não pode ficar em branco!",
        "RG de quem conferiu não pode ficar em branco!",
        "Data da declaração não pode ficar em branco!",
    };
    for (int i = 0; i < 5; ++i) {
        // Stops at the first empty field, so the user sees one message at a time, in the order of
        // the array, and nothing has been written yet.
        if (obrigatorios[i].first->isEmpty()) {
            MsgBox(QString::fromUtf8(mensagens[i]), Icone::Critico, QStringLiteral("Atenção!"));
            return {false, QString::fromLatin1(obrigatorios[i].second)};
        }
    }
    // A CNPJ that never left its field unchecked must not reach the table.
    for (int i = 0; i < 3; ++i) {
        // The check shows its own message, so none is added here. The index becomes the number in
        // the box name: i = 1 gives "txpart2_cnpj".
        if (!ConfereCnpjParticipacao(d.participacoes[i].cnpj))
            return {false, QStringLiteral("txpart%1_cnpj").arg(i + 1)};
    }
    QVariantList valores;
    // Three values per holding in the order name, CNPJ, share, matching part1, part1_cnpj,
    // part1_part and so on. With five declaration values, seven amounts and cli_id, 22 are bound.
    // An empty share becomes 0.
    for (const ParticipacaoCliente& p : d.participacoes) valores << p.nome << cnpjArmazenado(p.cnpj) << ValorDoCampo(p.part);
    valores << d.declarado << d.declarado_rg << d.conferido << d.conferido_rg << DataParaBanco(d.declarado_data);
    // Loops over pointers so the texts are not copied; the order must stay that of the columns
    // from imoveis to outros.
    for (const QString* m : {&d.imoveis, &d.estoque, &d.veiculos, &d.alugueis, &d.seguros, &d.salarios, &d.outros})
        valores << valorMoeda(*m);
    valores << id64(cli_id);
    const bool ok = executa(
        strConn,
        QStringLiteral("UPDATE cli_dados SET  part1 = ?, part1_cnpj = ?, part1_part = ?, part2 = ?, part2_cnpj = ?, "
                       "part2_part = ?, part3 = ?, part3_cnpj = ?, part3_part = ?, declarado = ?, declarado_rg = ?, "
                       "conferido = ?, conferido_rg = ?, declarado_data = ?, imoveis = ?, estoque = ?, veiculos = ?, "
                       "alugueis = ?, seguros = ?, salarios = ?, outros = ? WHERE cli_id = ?"),
        valores);
    return {ok, {}};
}

// Has no required boxes: empty limits are stored as 0 and an empty restriction text as it is. The
// flags are written as 1 or 0, the form LeMaisInf tests for.
ResultadoMaisInf SalvaBancarias(const QString& strConn, qint64 cli_id, const DadosMaisInf& d) {
    const bool ok = executa(
        strConn,
        QStringLiteral("UPDATE cli_dados SET  limite_legal = ?, limite_operac = ?, limite_titulo = ?, restricoes = ?, "
                       "docs_cont_social = ?, docs_alterac = ?, docs_cnpj = ? WHERE cli_id = ?"),
        {valorMoeda(d.limite_legal), valorMoeda(d.limite_operac), valorMoeda(d.limite_titulo), d.restricoes,
         d.docs_cont_social ? 1 : 0, d.docs_alterac ? 1 : 0, d.docs_cnpj ? 1 : 0, id64(cli_id)});
    return {ok, {}};
}

bool ConfereCnpjParticipacao(const QString& texto) {
    // An empty box is accepted because a holding is optional; SalvaParticipacoes then stores 1 for
    // it.
    if (texto.isEmpty() || ValidaCNPJ(texto)) return true;
    MsgBox(QStringLiteral("CNPJ inválido!"), Icone::Critico, QStringLiteral("Atenção!"));
    return false;
}

}  // namespace quelvar
