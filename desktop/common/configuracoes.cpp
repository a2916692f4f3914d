/*
 * Loads and saves the company's data and tax rates, each kept in the row with id 1 of its table,
 * and copies some of them into globals used elsewhere. Reading turns columns into field texts in
 * the regional form; the settings' rates then pass through Substitue_ponto, because the parsing
 * and saving done here expect a decimal point. CarregaEmpresa and CarregaImpostos take their texts
 * from the installed FonteConfiguracoes, or from the direct database reader when none is
 * installed, and gather the fields they cannot read into one warning. SalvaConfiguracoes writes
 * both rows in one transaction.
 */
#include "configuracoes.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "formatos.h"
#include "numeros.h"
#include "programa.h"
#include "prompter.h"
#include "registro.h"
#include "valores_sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace quelvar {
namespace {

const QString kLeEmpresa = QStringLiteral("SELECT SQL_NO_CACHE * From configs_empresa WHERE configs_empresa_id = 1");
const QString kLeTaxas = QStringLiteral("SELECT SQL_NO_CACHE * From configs_taxas WHERE configs_taxas_id = 1");

// Nullable columns as the text boxes get them.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A stored number as the regional settings write it. The driver may hand DOUBLE
// columns over as text with a point, so the text is read in the C form, never the
// Brazilian one.
QString numeroRegional(const QVariant& v) {
    // NULL must stay an empty text, not "0": FaltamImpostosBasicos recognises a rate never filled
    // in by its emptiness.
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? TextoNumero(d) : v.toString();
}

QString cepOitoDigitos(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A number has lost the CEP's leading zeros, so it is padded to eight digits: 1310100 gives
    // 01310100. A value that is no number is shown as it came.
    return ok ? QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) : v.toString();
}

// Compares with ASCII 0 to 9, since QChar::isDigit also accepts the digits of other scripts. An
// empty text counts as not being digits.
bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Strips the mask before a value is stored: 01310-100 gives 01310100, and a text without digits
// gives an empty one.
QString digitos(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// A rate with a point. Empty is NULL, so the first-use check still sees it empty; a
// text that is no number goes as typed and strict mode refuses it with the server's words.
QVariant taxaSql(const QString& t) {
    const QString s = t.trimmed();
    if (s.isEmpty()) return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(t);
}

// The query must already stand on a row. SalvaConfiguracoes stores cnpj and rep_cpf as codes, not
// as typed, so both pass through CPFCNPJDoCodigo on the way to their fields.
CamposEmpresa empresaDaLinha(const QSqlQuery& q) {
    CamposEmpresa e;
    e.cnpj = CPFCNPJDoCodigo(texto(q.value(QStringLiteral("cnpj"))));
    e.empresa = texto(q.value(QStringLiteral("empresa")));
    e.cep = cepOitoDigitos(q.value(QStringLiteral("cep")));
    e.endereco = texto(q.value(QStringLiteral("endereco")));
    e.bairro = texto(q.value(QStringLiteral("bairro")));
    e.cidade = texto(q.value(QStringLiteral("cidade")));
    e.uf = texto(q.value(QStringLiteral("uf")));
    e.rep_legal = texto(q.value(QStringLiteral("rep_legal")));
    e.rep_cpf = CPFCNPJDoCodigo(texto(q.value(QStringLiteral("rep_cpf"))));
    e.rep_rg = texto(q.value(QStringLiteral("rep_rg")));
    e.telefone = texto(q.value(QStringLiteral("telefone")));
    e.fax = texto(q.value(QStringLiteral("fax")));
    e.email = texto(q.value(QStringLiteral("email")));
    return e;
}

CamposTaxas taxasDaLinha(const QSqlQuery& q) {
    CamposTaxas t;
    // Each entry pairs a column's base name with the member of CamposTaxas that holds it, so a
    // base x fills one CamposImposto from x, x_ret, x_maior, x_ME and x_MeRet. sqlAtualizaTaxas
    // builds its column names from the same table, which keeps reading and writing in step.
    for (const auto& [base, membro] : kImpostos) {
        const QString b = QString::fromLatin1(base);
        CamposImposto& c = t.*membro;
        c.taxa = numeroRegional(q.value(b));
        c.ret = numeroRegional(q.value(b + QStringLiteral("_ret")));
        c.maior = numeroRegional(q.value(b + QStringLiteral("_maior")));
        // An empty flag column is no number: SimNao shows it as "0".
        c.me = SimNao(texto(q.value(b + QStringLiteral("_ME"))));
        c.meRet = SimNao(texto(q.value(b + QStringLiteral("_MeRet"))));
    }
    t.fator = numeroRegional(q.value(QStringLiteral("fator")));
    t.mora = numeroRegional(q.value(QStringLiteral("mora")));
    t.float_padrao = numeroRegional(q.value(QStringLiteral("float_padrao")));
    t.tempo_adic = numeroRegional(q.value(QStringLiteral("tempo_adic")));
    return t;
}

// The order of the placeholders is a contract with SalvaConfiguracoes: the base rates, the four
// general values, then the _ret, _maior, _ME and _MeRet groups, each in the order of kImpostos.
// Changing it in one place only would still run, but would store values in the wrong columns.
QString sqlAtualizaTaxas() {
    QStringList itens;
    for (const auto& [base, membro] : kImpostos) itens << QString::fromLatin1(base);
    itens << QStringLiteral("fator") << QStringLiteral("mora") << QStringLiteral("float_padrao")
          << QStringLiteral("tempo_adic");
    for (const char* sufixo : {"_ret", "_maior", "_ME", "_MeRet"})
        for (const auto& [base, membro] : kImpostos) itens << QString::fromLatin1(base) + QLatin1String(sufixo);
    for (QString& i : itens) i += QStringLiteral(" = ?");
    return QStringLiteral("UPDATE configs_taxas SET ") + itens.join(u',') +
           QStringLiteral(" WHERE configs_taxas_id = 1;");
}

// The longest leading number written with a point, blanks anywhere ignored (no number
// reads 0); nullopt only when it overflows a double.
std::optional<double> valorPonto(const QString& texto) {
    QString s = texto;
    // Blanks go first, even between digits, so "1 250.5" reads as 1250.5.
    s.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
    // Anchored at the start only: "12.5abc" gives 12.5, and "1,5" gives 1 because the comma ends
    // the number.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eEdD][+-]?[0-9]+)?"));
    const auto m = numero.match(s);
    if (!m.hasMatch()) return 0.0;
    QString n = m.captured(0);
    n.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double d = n.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The source used while none is installed. It reads the database through the global strConn on
// each call and keeps nothing between load and unload, which is why both unload methods are empty.
class FonteDireta final : public FonteConfiguracoes {
public:
    Configuracoes carregaConfig() override {
        Configuracoes c = LeConfiguracoes(strConn);
        GravaDebug(QStringLiteral("frm_config_empresa Form_Load() Substitue_ponto"));
        // CarregaEmpresa reads fator, tempo_adic and float_padrao from this result with
        // valorPonto, which would stop at a comma and take "1,5" as 1.
        Substitue_ponto(c.taxas);
        GravaDebug(QStringLiteral("frm_config_empresa Form_Load() CarregaPrimeira"));
        // Without the window there is nothing to show on Yes.
        if (FaltamImpostosBasicos(c.taxas)) PerguntaCadastroImpostos();
        return c;
    }
    void descarregaConfig() override {}
    // These texts keep the form numeroRegional gave them: they are read by ValorCampoTaxa, not by
    // valorPonto.
    CamposTaxasOperacao carregaTaxasOperacao() override { return LeTaxasOperacao(strConn); }
    void descarregaTaxasOperacao() override {}
};

FonteDireta g_direta;
// Not owned: instalarFonteConfiguracoes only stores the pointer, so the installed object must live
// until it is replaced. Installing nullptr brings g_direta back.
FonteConfiguracoes* g_fonte = nullptr;

void avisaLeitura(const QString& titulo, const QString& oque) {
    prompter().mensagem(QStringLiteral("Não foi possível ler: ") + oque + u'.', Botoes::Ok, Icone::Exclamacao,
                        titulo);
}

}  // namespace

Configuracoes LeConfiguracoes(const QString& conn) {
    const QString rotulo = QStringLiteral("frm_config_empresa Form_Load() ");
    GravaDebug(rotulo + QStringLiteral("adOpenForwardOnly"));
    Configuracoes c;
    // A second pass happens only after the missing rates row was inserted; it reads both rows
    // again and returns. A failing insert throws out of the loop. The company row is handled
    // within the pass: it is inserted and read again at once, and its absence after that throws.
    for (;;) {
        GravaDebug(rotulo + QStringLiteral("configs_empresa_id = 1"));
        QSqlQuery e = db::executar(conn, kLeEmpresa);
        if (!e.next()) {
            // Always row 1: the table's numbering may be past 1.
            db::executar(conn, QStringLiteral("INSERT INTO configs_empresa (configs_empresa_id, empresa) VALUES (?, ?)"),
                         {1, QStringLiteral(" ")});
            e = db::executar(conn, kLeEmpresa);
            if (!e.next()) throw db::Erro(QStringLiteral("configs_empresa sem a linha 1"), {}, kLeEmpresa);
        }
        c.empresa = empresaDaLinha(e);

        GravaDebug(rotulo + QStringLiteral("configs_taxas_id = 1"));
        QSqlQuery t = db::executar(conn, kLeTaxas);
        if (t.next()) {
            c.taxas = taxasDaLinha(t);
            return c;
        }
        // Only the key is given, so the other columns take their defaults; a rate that is NULL
        // then reads as an empty text.
        db::executar(conn, QStringLiteral("INSERT INTO configs_taxas (configs_taxas_id) VALUES (?)"), {1});
    }
}

// Works in place on the rates and the four general values: "1,5" becomes "1.5". The me and meRet
// flags are left alone. Running it again changes nothing, so texts already converted can be passed
// to SalvaConfiguracoes.
void Substitue_ponto(CamposTaxas& taxas) {
    const auto ponto = [](QString& s) { s.replace(u',', u'.'); };
    for (const auto& [base, membro] : kImpostos) {
        CamposImposto& c = taxas.*membro;
        ponto(c.taxa);
        ponto(c.ret);
        ponto(c.maior);
    }
    ponto(taxas.fator);
    ponto(taxas.mora);
    ponto(taxas.float_padrao);
    ponto(taxas.tempo_adic);
}

// Only emptiness counts as missing: a rate of "0" is a filled-in rate and passes.
bool FaltamImpostosBasicos(const CamposTaxas& taxas) {
    return taxas.pis.taxa.isEmpty() || taxas.cofins.taxa.isEmpty() || taxas.iss.taxa.isEmpty();
}

void PerguntaCadastroImpostos() {
    if (Pergunta(QStringLiteral("Deseja cadastrar os impostos neste momento?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Cadastro")) == Resposta::No)
        EncerraPrograma(0);
}

std::optional<qint64> RepCpfArmazenado(const QString& texto) {
    // An empty CPF is stored as 1, the same code the cnpj column gets when it has no digits, "1"
    // followed by nothing.
    if (texto.isEmpty()) return 1;
    try {
        return static_cast<qint64>(std::llround(CodigoCPFCNPJ(texto)));
    } catch (const std::invalid_argument&) {
        // Lets the caller choose how to report it: SalvaConfiguracoes turns this into
        // invalid_argument.
        return std::nullopt;
    }
}

void AvisaRepCpfInvalido() {
    prompter().mensagem(QStringLiteral("Entre apenas com números no campo Rep. CPF"), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Erro"));
}

// The CPF is checked and the values are built before the transaction opens, so an invalid CPF
// throws with nothing sent to the server. A db::Erro from either update leaves the transaction
// without its commit, and both rows are rolled back.
void SalvaConfiguracoes(const QString& conn, const Configuracoes& c) {
    const CamposEmpresa& e = c.empresa;
    const auto repCpf = RepCpfArmazenado(e.rep_cpf);
    if (!repCpf) throw std::invalid_argument("Rep. CPF");
    const QString cep = digitos(e.cep);

    // Converted on a copy, so the caller's texts keep the commas they were typed with.
    CamposTaxas t = c.taxas;
    Substitue_ponto(t);
    // Must follow the column list of sqlAtualizaTaxas item by item. The binding compares only the
    // number of values with the number of placeholders, so a swapped pair would go unnoticed.
    QVariantList taxas;
    for (const auto& [base, membro] : kImpostos) taxas << taxaSql((t.*membro).taxa);
    taxas << taxaSql(t.fator) << taxaSql(t.mora) << taxaSql(t.float_padrao) << taxaSql(t.tempo_adic);
    for (const auto& [base, membro] : kImpostos) taxas << taxaSql((t.*membro).ret);
    for (const auto& [base, membro] : kImpostos) taxas << taxaSql((t.*membro).maior);
    for (const auto& [base, membro] : kImpostos) taxas << SimNao((t.*membro).me);
    for (const auto& [base, membro] : kImpostos) taxas << SimNao((t.*membro).meRet);

    db::Transacao tr(conn);
    // The 1 in front of the CNPJ keeps its leading zeros even where the code is handled as a
    // number. An empty CEP is stored as NULL.
    db::executarComando(
        conn,
        QStringLiteral("UPDATE configs_empresa SET cnpj = ?,empresa = ?,cep = ?,endereco = ?,bairro = ?,cidade = ?,"
                       "uf = ?,rep_legal = ?,rep_cpf = ?,rep_rg = ?,telefone = ?,fax = ?,email = ? "
                       "WHERE configs_empresa_id = 1;"),
        {QStringLiteral("1") + digitos(e.cnpj), textoNaoNulo(e.empresa), db::inteiroOuNulo(cep),
         textoNaoNulo(e.endereco), textoNaoNulo(e.bairro), textoNaoNulo(e.cidade), textoNaoNulo(e.uf),
         textoNaoNulo(e.rep_legal), QVariant(static_cast<qlonglong>(*repCpf)), textoNaoNulo(e.rep_rg),
         textoNaoNulo(e.telefone), textoNaoNulo(e.fax), textoNaoNulo(e.email)});
    db::executarComando(conn, sqlAtualizaTaxas(), taxas);
    tr.commit();
}

std::optional<EnderecoCep> BuscaCep(const QString& conn, const QString& cep) {
    // A CEP of 8 characters that are not all digits is no CEP: nothing to look up.
    if (cep.size() != 8 || !soDigitos(cep)) return std::nullopt;
    QSqlQuery q = db::executar(
        conn,
        // "JOIN bairros, localidades ON" is no longer valid SQL (the comma now binds looser
        // than JOIN); the parentheses give the join the old servers made of it.
        QStringLiteral("SELECT SQL_NO_CACHE logradouros.cep,logradouros.logradouro, logradouros.sigla, "
                       "bairros.bairro, localidades.localidade FROM logradouros JOIN (bairros, localidades) ON "
                       "logradouros.codbairroinicial = bairros.codbairro AND bairros.codlocalidade = "
                       "localidades.codlocalidade WHERE logradouros.cep = ?"),
        {cep.toLongLong()});
    if (!q.next()) return std::nullopt;
    // Columns are taken by position, and EnderecoCep has its uf last, hence index 2 after 4. The
    // search goes by number, 01310100 as 1310100, so MascaraCep puts back a zero the stored number
    // lacks.
    return EnderecoCep{MascaraCep(texto(q.value(0))), texto(q.value(1)), texto(q.value(3)), texto(q.value(4)),
                       texto(q.value(2))};
}

bool ConfirmaEndereco(const EnderecoCep& e) {
    const QString msg = QStringLiteral("Confirma Endereço?\r\nEndereço: ") + e.logradouro +
                        QStringLiteral("\r\nBairro: ") + e.bairro + QStringLiteral("\r\nCidade: ") + e.cidade +
                        QStringLiteral(" - ") + e.uf + QStringLiteral("\r\nEstão corretos?");
    // Only an explicit Yes confirms; whatever else the prompt returns counts as a refusal.
    return Pergunta(msg, Botoes::YesNo, Icone::Pergunta, QString()) == Resposta::Yes;
}

// "Rua A" with number 10 and complement "sala 2" gives "Rua A, 10 sala 2". The cep of `campos` is
// not touched, so it stays as the caller has it.
void AplicaEndereco(CamposEmpresa& campos, const EnderecoCep& e, const QString& numero, const QString& complemento) {
    campos.endereco = e.logradouro + QStringLiteral(", ") + numero;
    if (!complemento.isEmpty()) campos.endereco += u' ' + complemento;
    campos.bairro = e.bairro;
    campos.cidade = e.cidade;
    campos.uf = e.uf;
}

// One static slot handed out by reference, so that callers can assign to it. It starts empty, and
// calling an empty std::function throws, so test it before the call.
std::function<bool(const QString&, QString*, QString*)>& promptEndereco() {
    static std::function<bool(const QString&, QString*, QString*)> f;
    return f;
}

CamposTaxasOperacao LeTaxasOperacao(const QString& conn) {
    const QString rotulo = QStringLiteral("frm_impostos_config Form_Load() ");
    GravaDebug(rotulo);
    GravaDebug(rotulo + QStringLiteral("start_strConn"));
    CamposTaxasOperacao t;
    QSqlQuery q = db::executar(conn, kLeTaxas);
    // Unlike LeConfiguracoes, this does not create a missing row: the texts stay empty, and
    // ValorCampoTaxa reads them as 0.
    if (q.next()) {
        t.pis = numeroRegional(q.value(QStringLiteral("pis")));
        t.cofins = numeroRegional(q.value(QStringLiteral("cofins")));
        t.iss = numeroRegional(q.value(QStringLiteral("iss")));
        t.irpf = numeroRegional(q.value(QStringLiteral("irpf")));
        t.csll = numeroRegional(q.value(QStringLiteral("csll")));
        t.iof_pj = numeroRegional(q.value(QStringLiteral("iof_pj")));
        t.iof_pf = numeroRegional(q.value(QStringLiteral("iof_pf")));
        t.cpmf = numeroRegional(q.value(QStringLiteral("cpmf")));
        t.adv = numeroRegional(q.value(QStringLiteral("adv")));
    }
    GravaDebug(rotulo + QStringLiteral("End Sub"));
    return t;
}

// An overflowing number reads as 0 here, whereas DiasCampoConfig and CarregaEmpresa treat it as a
// failure.
double ValorCampoConfig(const QString& texto) {
    const auto v = valorPonto(texto);
    return v ? *v : 0;
}

std::optional<qint16> DiasCampoConfig(const QString& texto) {
    const auto v = valorPonto(texto);
    if (!v) return std::nullopt;
    qint64 dias = 0;
    try {
        dias = ArredondarPar(*v);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    // The range is tested on the rounded value, before the cast that would otherwise alter it:
    // "40000" exceeds 32767 and gives nullopt, the same answer as the two overflow cases above.
    if (dias < std::numeric_limits<qint16>::min() || dias > std::numeric_limits<qint16>::max()) return std::nullopt;
    return static_cast<qint16>(dias);
}

std::optional<double> ValorCampoTaxa(const QString& texto) {
    // Empty is a rate of 0, not a failure, so a NULL column raises no warning. A text LerNumero
    // cannot read comes back as nullopt, and the caller names the field.
    if (texto.trimmed().isEmpty()) return 0.0;
    return LerNumero(texto);
}

FonteConfiguracoes& fonteConfiguracoes() { return g_fonte ? *g_fonte : g_direta; }
void instalarFonteConfiguracoes(FonteConfiguracoes* f) { g_fonte = f; }

// An out-of-memory error cannot come from these reads here, so there is no start-up
// rerun for it: every failure ends in the one warning.
void CarregaEmpresa() {
    // The reference is kept for the whole call, so the load and the unload reach the same source
    // even if another is installed in between.
    FonteConfiguracoes& fonte = fonteConfiguracoes();
    const QString titulo = QStringLiteral("Configurações Gerais");
    GravaDebug(QStringLiteral(" CarregaEmpresa() Load frm_config_empresa"));
    Configuracoes c;
    try {
        c = fonte.carregaConfig();
    } catch (const std::exception& e) {
        // db::Erro carries the driver's description as a QString; for other exceptions what() is
        // read as UTF-8.
        const auto* erroBanco = dynamic_cast<const db::Erro*>(&e);
        avisaLeitura(titulo, erroBanco ? erroBanco->texto() : QString::fromUtf8(e.what()));
        return;
    }

    // From here on each field fails alone: one that cannot be read keeps its former value in the
    // global and adds its label to the list, while the others are still set.
    QStringList falhas;
    try {
        // adv is not taken from the settings already loaded but from the operation's rates, a
        // second read. If that read throws, only AdV is reported and the company's fields go on
        // loading.
        const auto adv = ValorCampoTaxa(fonte.carregaTaxasOperacao().adv);
        if (adv)
            ConfigEmpresa.adv = *adv;
        else
            falhas << QStringLiteral("AdV");
    } catch (const std::exception&) {
        falhas << QStringLiteral("AdV");
    }
    if (const auto v = valorPonto(c.taxas.fator))
        ConfigEmpresa.fator = *v;
    else
        falhas << QStringLiteral("Fator Padrão");
    if (const auto v = DiasCampoConfig(c.taxas.tempo_adic))
        ConfigEmpresa.tempo_adic = *v;
    else
        falhas << QStringLiteral("Aumento de Float (dias)");
    if (const auto v = DiasCampoConfig(c.taxas.float_padrao))
        ConfigEmpresa.float_padrao = *v;
    else
        falhas << QStringLiteral("Float Padrão");
    IDR_EMPRESA = c.empresa.empresa;
    ConfigEmpresa.rep_legal = c.empresa.rep_legal;

    GravaDebug(QStringLiteral(" CarregaEmpresa() Unload frm_config_empresa"));
    fonte.descarregaConfig();
    // Shown after the unload, with the failed labels joined in a single message.
    if (!falhas.isEmpty()) avisaLeitura(titulo, falhas.join(QStringLiteral(", ")));
}

void CarregaImpostos() {
    FonteConfiguracoes& fonte = fonteConfiguracoes();
    const QString titulo = QStringLiteral("Taxas para esta operação");
    GravaDebug(QStringLiteral(" CarregaImpostos() Load frm_impostos_config"));
    CamposTaxasOperacao t;
    try {
        // If the load throws, the function ends after the warning and TaxasPadrao keeps the rates
        // it had.
        t = fonte.carregaTaxasOperacao();
    } catch (const std::exception& e) {
        const auto* erroBanco = dynamic_cast<const db::Erro*>(&e);
        avisaLeitura(titulo, erroBanco ? erroBanco->texto() : QString::fromUtf8(e.what()));
        return;
    }

    QStringList falhas;
    // Holds references, so `t` must outlive the table, and writing to `destino` changes
    // TaxasPadrao directly. csll, iof_pf and adv are loaded into `t` as well but have no entry
    // here; adv is taken by CarregaEmpresa.
    struct Campo {
        const QString& texto;
        double& destino;
        const char* rotulo;
    };
    const Campo campos[] = {
        {t.pis, TaxasPadrao.pis, "Pis"},       {t.cofins, TaxasPadrao.cofins, "Cofins"},
        {t.iss, TaxasPadrao.iss, "ISS"},       {t.iof_pj, TaxasPadrao.iof_pj, "IOF J"},
        {t.cpmf, TaxasPadrao.cpmf, "CPMF"},    {t.irpf, TaxasPadrao.irpf, "IRRF"},
    };
    for (const Campo& c : campos) {
        // A text that cannot be read leaves the former rate in place; an empty one sets it to 0.
        if (const auto v = ValorCampoTaxa(c.texto))
            c.destino = *v;
        else
            falhas << QString::fromUtf8(c.rotulo);
    }

    GravaDebug(QStringLiteral(" CarregaImpostos() Unload frm_impostos_config"));
    fonte.descarregaTaxasOperacao();
    if (!falhas.isEmpty()) avisaLeitura(titulo, falhas.join(QStringLiteral(", ")));
}

}  // namespace quelvar
