#include "remessa.h"

#include "campos.h"
#include "cp1252.h"
#include "formatos.h"
#include "leitura_blocos.h"
#include "numeros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace quelvar::cnab {

namespace {

constexpr int kTamanhoRegistro = 400;

// A run stops here: the message names the title or the account setting and the field.
struct Recusa {
    QString mensagem;
};

[[noreturn]] void recusa(const QString& onde, const QString& campo, const QString& motivo) {
    throw Recusa{onde + QStringLiteral(": ") + campo + QStringLiteral(" ") + motivo};
}

// One record, field after field; each field must start where the layout places it and
// have its exact width, so a record is always 400 characters or refused.
class Registro {
public:
    explicit Registro(QString onde) : onde_(std::move(onde)) { s_.reserve(kTamanhoRegistro); }
    void campo(int inicio, int tamanho, const QString& valor) {
        if (inicio != s_.size() + 1 || valor.size() != tamanho)
            throw Recusa{onde_ + QStringLiteral(": registro mal formado na posição ") + QString::number(inicio)};
        s_ += valor;
    }
    QString fim() {
        if (s_.size() != kTamanhoRegistro)
            throw Recusa{onde_ + QStringLiteral(": registro com ") + QString::number(s_.size()) +
                         QStringLiteral(" caracteres")};
        return s_;
    }

private:
    QString onde_;
    QString s_;
};

QString brancos(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

// A text left-aligned, blank-filled and cut to its field.
QString limpo(const QString& t);
QString texto(const QString& t, int n) { return Completa(limpo(t).left(n), static_cast<qint16>(n), QStringLiteral(" ")); }
// A text right-aligned, blank-filled on the left (the "@" masks).
QString direita(const QString& t, int n) { return t.size() >= n ? t.right(n) : brancos(n - t.size()) + t; }

bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A number zero-filled to its field; one that is not a whole number or does not fit
// stops the run.
QString numero(const QString& valor, int n, const QString& onde, const QString& campo) {
    const QString t = valor.trimmed();
    if (!soDigitos(t)) recusa(onde, campo, QStringLiteral("não é um número: \"") + valor + QLatin1Char('"'));
    qsizetype i = 0;
    while (i < t.size() - 1 && t.at(i) == u'0') ++i;
    const QString d = t.mid(i);
    if (d.size() > n)
        recusa(onde, campo, QStringLiteral("não cabe em ") + QString::number(n) + QStringLiteral(" dígitos: ") + d);
    return zeros(n - d.size()) + d;
}
QString numero(qint64 v, int n, const QString& onde, const QString& campo) {
    return numero(QString::number(v), n, onde, campo);
}

QString ddmmyy(const QDate& d) { return d.toString(QStringLiteral("ddMMyy")); }

// A decimal text of the server ("1234.5600", "3", "2.5", "1e-05") scaled to `casas`
// decimals, half away from zero; nullopt when it is none.
std::optional<qint64> escalado(const QString& t, int casas) {
    QString s = t.trimmed();
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) return std::nullopt;
        s = QString::number(d, 'f', casas + 2);
    }
    bool negativo = false;
    if (s.startsWith(u'-')) {
        negativo = true;
        s.remove(0, 1);
    }
    const qsizetype ponto = s.indexOf(u'.');
    QString inteiro = ponto < 0 ? s : s.left(ponto);
    QString frac = ponto < 0 ? QString() : s.mid(ponto + 1);
    if (inteiro.isEmpty()) inteiro = QStringLiteral("0");
    if (!soDigitos(inteiro) || (!frac.isEmpty() && !soDigitos(frac)) || inteiro.size() > 15) return std::nullopt;
    bool arredonda = false;
    if (frac.size() > casas) {
        arredonda = frac.at(casas) >= u'5';
        frac.truncate(casas);
    }
    frac = frac.leftJustified(casas, u'0');
    qint64 v = (inteiro + frac).toLongLong() + (arredonda ? 1 : 0);
    return negativo ? -v : v;
}

// num / den, half away from zero (den > 0).
qint64 divideArredondando(__int128 num, __int128 den) {
    const bool neg = num < 0;
    if (neg) num = -num;
    const __int128 q = (2 * num + den) / (2 * den);
    return static_cast<qint64>(neg ? -q : q);
}

// A database text as one record can hold it: a line break or other control character
// would split the record, and a character beyond the 16-bit range would take two places
// in the count and one byte in the file.
QString limpo(const QString& t) {
    bool ok = true;
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.isSurrogate()) ok = false;
    if (ok) return t;
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            r += u'?';
            ++i;
        } else if (c.isSurrogate()) {
            r += u'?';
        } else {
            r += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    return r;
}

// Columns of the title query, in its order.
enum Coluna {
    cId, cVencimento, cEsp, cEmissao, cMora, cDocto, cCnpjCpf, cValor, cObs, cEnderecoCob, cPraca, cBairro, cCep,
    cUf, cSacado, cCliNome, cCliCnpj
};

QString consultaTitulos(const PedidoRemessa& p, QVariantList* valores) {
    QString sql = QStringLiteral(
        "SELECT digitacao.digitacao_id, digitacao.vencimento, "
        "digitacao.esp, digitacao.emissao, digitacao.mora, "
        "digitacao.docto, digitacao.cnpj_cpf, digitacao.valor, digitacao.CNAB_obs, "
        "sacados.endereco_cob, sacados.praca_pagto, sacados.bairro As sac_bairro, "
        "sacados.cep As sac_cep, sacados.uf As sac_uf, sacados.sacado, "
        "Clientes.nome As cli_nome, Clientes.cpf_cnpj As cli_cnpj, "
        "Cli_dados.endereco, Cli_dados.cep, Cli_dados.cli_id,"
        "Cli_dados.cidade, Cli_dados.uf "
        "FROM digitacao JOIN (sacados, Clientes, Cli_dados) ON "
        "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
        "digitacao.cli_id = Clientes.cli_id AND "
        "digitacao.cli_id = Cli_dados.cli_id) "
        "WHERE digitacao.baixado = 0 AND digitacao.esp = 2 AND digitacao.excluido = 0 AND ");
    const auto limite = [&](const QDate& d, const char* condicao) {
        if (!d.isValid()) return;
        sql += QLatin1String(condicao);
        valores->append(d);
    };
    limite(p.data, "digitacao.data_tr >= ? AND ");
    limite(p.dataFim, "digitacao.data_tr <= ? AND ");
    limite(p.op, "digitacao.data_digitacao >= ? AND ");
    limite(p.opFim, "digitacao.data_digitacao <= ? AND ");
    sql += QStringLiteral("digitacao.conta_id = ? ORDER BY digitacao.digitacao_id, sacados.sacados_id");
    valores->append(p.conta.conta_id);
    return sql;
}

// What every layout derives from a title row.
struct Titulo {
    qint64 id = 0;
    QString onde;
    QDate vencimento, emissao;
    qint64 centavos = 0, jurosCentavos = 0;
    QString docto;  // without "/" and "-", first 10 characters
    QString sacadoDoc, sacadoTipo;
    QString cliDoc;
    QString endereco, sacado;
    QString bairro, cep, praca, uf, obs, cliNome;
};

enum class Layout { Nenhum, Bradesco, BB12, BB10, Itau };

struct Execucao {
    const PedidoRemessa& p;
    const Encurtador& encurta;
    QDate hoje;
    Layout layout = Layout::Nenhum;
    ResultadoRemessa r;
    int contador = 1;
    QString contaOnde = QStringLiteral("Conta");

    // Layout widths of the drawee's address and the name limit.
    int limiteEndereco() const { return layout == Layout::BB12 || layout == Layout::BB10 ? 37 : 40; }

    Titulo titulo(const db::LeitorBlocos& q) {
        Titulo t;
        const auto txt = [&](int c) { return q.nulo(c) ? QString() : limpo(q.texto(c)); };
        bool ok = false;
        t.id = q.texto(cId).toLongLong(&ok);
        t.onde = QStringLiteral("Título ") + q.texto(cId);
        const auto data = [&](int c) { return q.nulo(c) ? QDate() : QDate::fromString(q.texto(c).left(10), QStringLiteral("yyyy-MM-dd")); };
        t.vencimento = data(cVencimento);
        if (!t.vencimento.isValid()) recusa(t.onde, QStringLiteral("vencimento"), QStringLiteral("vazio"));
        t.emissao = q.nulo(cEmissao) ? hoje : data(cEmissao);
        if (!t.emissao.isValid()) recusa(t.onde, QStringLiteral("emissão"), QStringLiteral("inválida"));
        if (q.nulo(cValor)) recusa(t.onde, QStringLiteral("valor"), QStringLiteral("vazio"));
        const auto valor4 = escalado(q.texto(cValor), 4);
        if (!valor4 || *valor4 < 0) recusa(t.onde, QStringLiteral("valor"), QStringLiteral("inválido: ") + q.texto(cValor));
        const auto mora6 = q.nulo(cMora) ? std::optional<qint64>(0) : escalado(q.texto(cMora), 6);
        if (!mora6 || *mora6 < 0) recusa(t.onde, QStringLiteral("mora"), QStringLiteral("inválida: ") + q.texto(cMora));
        t.centavos = divideArredondando(*valor4, 100);
        // valor x mora / 100 / 30, in centavos: v4 / 1e4 x m6 / 1e6 / 3000 x 100
        t.jurosCentavos = divideArredondando(static_cast<__int128>(*valor4) * *mora6, static_cast<__int128>(300000000000LL));
        if (q.nulo(cDocto)) recusa(t.onde, QStringLiteral("documento"), QStringLiteral("vazio"));
        t.docto = limpo(q.texto(cDocto)).remove(u'/').remove(u'-').left(10);
        t.sacadoDoc = TiraPrimeiro(txt(cCnpjCpf));
        if (t.sacadoDoc.size() == 14 && soDigitos(t.sacadoDoc)) t.sacadoTipo = QStringLiteral("02");
        else if (t.sacadoDoc.size() == 11 && soDigitos(t.sacadoDoc)) t.sacadoTipo = QStringLiteral("01");
        else recusa(t.onde, QStringLiteral("CPF/CNPJ do sacado"), QStringLiteral("sem 11 nem 14 dígitos: ") + t.sacadoDoc);
        t.cliDoc = TiraPrimeiro(txt(cCliCnpj));
        t.bairro = txt(cBairro);
        t.cep = q.nulo(cCep) ? QStringLiteral("0") : q.texto(cCep);
        t.praca = txt(cPraca);
        t.uf = txt(cUf);
        t.obs = txt(cObs);
        t.cliNome = txt(cCliNome);
        // The address is offered before the name; what the user leaves serves this title only.
        t.endereco = txt(cEnderecoCob);
        if (t.endereco.size() > limiteEndereco())
            t.endereco = encurta(limiteEndereco(), QStringLiteral("Alterar endereço do Sacado"), t.endereco).left(limiteEndereco());
        t.sacado = txt(cSacado);
        if (t.sacado.size() > 40) t.sacado = encurta(40, QStringLiteral("Alterar nome do Sacado"), t.sacado).left(40);
        return t;
    }

    QString contador6(const QString& onde) { return numero(contador, 6, onde, QStringLiteral("número do registro")); }

    // ---- Bradesco ----
    QString headerBradesco() {
        const ContaRemessa& c = p.conta;
        Registro r(contaOnde);
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
        r.campo(27, 20, numero(c.convenio, 20, contaOnde, QStringLiteral("convênio")));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 3, numero(c.banco_numero, 3, contaOnde, QStringLiteral("número do banco")));
        r.campo(80, 15, texto(c.cnab_banco, 15));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 8, brancos(8));
        r.campo(109, 2, QStringLiteral("MX"));
        r.campo(111, 7, numero(p.sequencial, 7, contaOnde, QStringLiteral("número da remessa")));
        r.campo(118, 277, brancos(277));
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheBradesco(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        r.campo(1, 1, QStringLiteral("1"));
        r.campo(2, 5, zeros(5));
        r.campo(7, 1, brancos(1));
        r.campo(8, 5, zeros(5));
        r.campo(13, 7, zeros(7));
        r.campo(20, 1, brancos(1));
        r.campo(21, 1, QStringLiteral("0"));
        r.campo(22, 8, numero(c.ag, 8, contaOnde, QStringLiteral("agência")));
        r.campo(30, 8, numero(c.cc, 8, contaOnde, QStringLiteral("conta")));
        r.campo(38, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
        r.campo(63, 3, zeros(3));
        r.campo(66, 5, zeros(5));
        r.campo(71, 11, zeros(11));
        r.campo(82, 1, brancos(1));
        r.campo(83, 10, zeros(10));
        r.campo(93, 1, QStringLiteral("1"));
        r.campo(94, 1, brancos(1));
        r.campo(95, 10, brancos(10));
        r.campo(105, 1, QStringLiteral("R"));
        r.campo(106, 1, QStringLiteral("1"));
        r.campo(107, 2, brancos(2));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, zeros(3));
        r.campo(143, 5, zeros(5));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        r.campo(157, 2, p.protesto ? QStringLiteral("06") : QStringLiteral("00"));
        r.campo(159, 2, p.protesto ? numero(p.diasProtesto, 2, contaOnde, QStringLiteral("dias de protesto")) : zeros(2));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 40, texto(t.sacado, 40));
        r.campo(275, 40, texto(t.endereco, 40));
        r.campo(315, 12, brancos(12));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        r.campo(335, 15, numero(QStringLiteral("0") + t.cliDoc, 15, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
        r.campo(350, 2, brancos(2));
        r.campo(352, 43, texto(t.cliNome, 43));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }
    QString mensagemBradesco(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        r.campo(1, 1, QStringLiteral("2"));
        r.campo(2, 320, texto(t.obs, 320));
        r.campo(322, 45, brancos(45));
        r.campo(367, 8, numero(c.ag, 8, contaOnde, QStringLiteral("agência")));
        r.campo(375, 8, numero(c.cc, 8, contaOnde, QStringLiteral("conta")));
        r.campo(383, 11, zeros(11));
        r.campo(394, 1, QStringLiteral("0"));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    // ---- Banco do Brasil ----
    QString ccSemDigito() const { return p.conta.cc.trimmed().chopped(1); }
    QString ccDigito() const { return p.conta.cc.trimmed().right(1); }
    QString ccNumero() const {
        const QString s = ccSemDigito();
        return numero(s.isEmpty() ? QStringLiteral("0") : s, 8, contaOnde, QStringLiteral("conta"));
    }
    QString headerBB() {
        const ContaRemessa& c = p.conta;
        const bool doze = layout == Layout::BB12;
        Registro r(contaOnde);
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 8, QStringLiteral("COBRANCA"));
        r.campo(20, 7, brancos(7));
        r.campo(27, 5, numero(c.ag, 5, contaOnde, QStringLiteral("agência")));
        r.campo(32, 8, ccNumero());
        r.campo(40, 1, ccDigito());
        r.campo(41, 6, doze ? numero(c.convenio.left(6), 6, contaOnde, QStringLiteral("convênio")) : zeros(6));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 18, QStringLiteral("001BANCO DO BRASIL"));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 7, numero(p.sequencial, 7, contaOnde, QStringLiteral("número da remessa")));
        if (doze) {
            r.campo(108, 287, brancos(287));
        } else {
            r.campo(108, 22, brancos(22));
            r.campo(130, 7, c.convenio.left(7));
            r.campo(137, 258, brancos(258));
        }
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheBB(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        const bool doze = layout == Layout::BB12;
        Registro r(t.onde);
        r.campo(1, 1, doze ? QStringLiteral("1") : QStringLiteral("7"));
        r.campo(2, 2, QStringLiteral("02"));
        if (c.cnab_cnpj.size() > 14) recusa(contaOnde, QStringLiteral("CNPJ da empresa"), QStringLiteral("com mais de 14 caracteres"));
        r.campo(4, 14, direita(c.cnab_cnpj, 14));
        r.campo(18, 5, numero(c.ag, 5, contaOnde, QStringLiteral("agência")));
        r.campo(23, 8, ccNumero());
        r.campo(31, 1, ccDigito());
        if (doze) {
            r.campo(32, 6, numero(c.convenio.left(6), 6, contaOnde, QStringLiteral("convênio")));
            r.campo(38, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
            r.campo(63, 11, zeros(11));
            r.campo(74, 1, QStringLiteral("0"));
            r.campo(75, 2, zeros(2));
            r.campo(77, 2, zeros(2));
            r.campo(79, 3, brancos(3));
            r.campo(82, 1, QStringLiteral("A"));
            r.campo(83, 6, c.convenio.right(6));
            r.campo(89, 1, QStringLiteral("0"));
            r.campo(90, 5, zeros(5));
        } else {
            r.campo(32, 7, numero(c.convenio.left(7), 7, contaOnde, QStringLiteral("convênio")));
            r.campo(39, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
            r.campo(64, 17, zeros(17));
            r.campo(81, 2, zeros(2));
            r.campo(83, 2, zeros(2));
            r.campo(85, 3, brancos(3));
            r.campo(88, 1, QStringLiteral("A"));
            r.campo(89, 3, brancos(3));
            r.campo(92, 3, c.convenio.right(3));
        }
        r.campo(95, 1, QStringLiteral("0"));
        r.campo(96, 6, zeros(6));
        r.campo(102, 5, brancos(5));
        r.campo(107, 2, doze ? QStringLiteral("11") : c.convenio.right(2));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, QStringLiteral("001"));
        r.campo(143, 4, zeros(4));
        r.campo(147, 1, brancos(1));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        r.campo(157, 2, zeros(2));
        r.campo(159, 2, zeros(2));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 37, texto(t.sacado, 37));
        r.campo(272, 3, brancos(3));
        r.campo(275, 37, texto(t.endereco, 37));
        r.campo(312, 15, brancos(15));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        r.campo(335, 15, texto(t.praca, 15));
        r.campo(350, 2, texto(t.uf, 2));
        const QString cliDoc = t.cliDoc.isEmpty() ? QStringLiteral("0") : t.cliDoc;
        r.campo(352, 40, texto(t.cliNome.left(25) + QLatin1Char(' ') +
                                   numero(cliDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do cliente")), 40));
        r.campo(392, 2, zeros(2));
        r.campo(394, 1, brancos(1));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    // ---- Itaú ----
    QString headerItau() {
        const ContaRemessa& c = p.conta;
        Registro r(contaOnde);
        r.campo(1, 1, QStringLiteral("0"));
        r.campo(2, 1, QStringLiteral("1"));
        r.campo(3, 7, QStringLiteral("REMESSA"));
        r.campo(10, 2, QStringLiteral("01"));
        r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
        r.campo(27, 4, numero(c.ag, 4, contaOnde, QStringLiteral("agência")));
        r.campo(31, 2, zeros(2));
        r.campo(33, 6, numero(c.cc, 6, contaOnde, QStringLiteral("conta")));
        r.campo(39, 8, brancos(8));
        r.campo(47, 30, texto(c.cnab_empresa, 30));
        r.campo(77, 3, numero(c.banco_numero, 3, contaOnde, QStringLiteral("número do banco")));
        r.campo(80, 15, texto(c.cnab_banco, 15));
        r.campo(95, 6, ddmmyy(hoje));
        r.campo(101, 294, brancos(294));
        r.campo(395, 6, contador6(contaOnde));
        return r.fim();
    }
    QString detalheItau(const Titulo& t) {
        const ContaRemessa& c = p.conta;
        Registro r(t.onde);
        QString cliTipo;
        if (t.cliDoc.size() == 14 && soDigitos(t.cliDoc)) cliTipo = QStringLiteral("04");
        else if (t.cliDoc.size() == 11 && soDigitos(t.cliDoc)) cliTipo = QStringLiteral("03");
        else recusa(t.onde, QStringLiteral("CPF/CNPJ do cliente"), QStringLiteral("sem 11 nem 14 dígitos: ") + t.cliDoc);
        r.campo(1, 1, QStringLiteral("1"));
        r.campo(2, 2, cliTipo);
        r.campo(4, 14, numero(t.cliDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
        r.campo(18, 4, numero(c.ag, 4, contaOnde, QStringLiteral("agência")));
        r.campo(22, 2, zeros(2));
        r.campo(24, 6, numero(c.cc, 6, contaOnde, QStringLiteral("conta")));
        r.campo(30, 4, brancos(4));
        r.campo(34, 4, zeros(4));
        r.campo(38, 25, direita(QString::number(t.id), 25));
        r.campo(63, 8, zeros(8));
        r.campo(71, 13, zeros(13));
        r.campo(84, 3, numero(c.convenio, 3, contaOnde, QStringLiteral("convênio")));
        r.campo(87, 21, brancos(21));
        r.campo(108, 1, QStringLiteral("I"));
        r.campo(109, 2, QStringLiteral("01"));
        r.campo(111, 10, direita(t.docto, 10));
        r.campo(121, 6, ddmmyy(t.vencimento));
        r.campo(127, 13, numero(t.centavos, 13, t.onde, QStringLiteral("valor")));
        r.campo(140, 3, QStringLiteral("341"));
        r.campo(143, 5, zeros(5));
        r.campo(148, 2, QStringLiteral("01"));
        r.campo(150, 1, QStringLiteral("N"));
        r.campo(151, 6, ddmmyy(t.emissao));
        r.campo(157, 4, brancos(4));
        r.campo(161, 13, numero(t.jurosCentavos, 13, t.onde, QStringLiteral("juros diários")));
        r.campo(174, 6, zeros(6));
        r.campo(180, 13, zeros(13));
        r.campo(193, 13, zeros(13));
        r.campo(206, 13, zeros(13));
        r.campo(219, 2, t.sacadoTipo);
        r.campo(221, 14, numero(t.sacadoDoc, 14, t.onde, QStringLiteral("CPF/CNPJ do sacado")));
        r.campo(235, 30, texto(t.sacado, 30));
        r.campo(265, 10, brancos(10));
        r.campo(275, 40, texto(t.endereco, 40));
        r.campo(315, 12, texto(t.bairro, 12));
        r.campo(327, 8, numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")));
        r.campo(335, 15, texto(t.praca, 15));
        r.campo(350, 2, texto(t.uf, 2));
        r.campo(352, 30, texto(t.cliNome, 30));
        r.campo(382, 4, brancos(4));
        r.campo(386, 6, zeros(6));
        r.campo(392, 2, zeros(2));
        r.campo(394, 1, brancos(1));
        r.campo(395, 6, contador6(t.onde));
        return r.fim();
    }

    void executa(const QString& strConn) {
        switch (layout) {
            case Layout::Bradesco: r.registros << headerBradesco(); break;
            case Layout::BB12:
            case Layout::BB10: r.registros << headerBB(); break;
            case Layout::Itau: r.registros << headerItau(); break;
            case Layout::Nenhum: return;
        }
        QVariantList valores;
        const QString sql = consultaTitulos(p, &valores);
        db::LeitorBlocos q(strConn, sql, valores);
        QSet<qint64> vistos;
        while (q.proxima()) {
            // A document with two drawee rows comes twice: its first row serves.
            const qint64 id = q.texto(cId).toLongLong();
            if (vistos.contains(id)) continue;
            vistos.insert(id);
            const Titulo t = titulo(q);
            ++contador;
            r.totalCentavos += t.centavos;
            switch (layout) {
                case Layout::Bradesco:
                    r.registros << detalheBradesco(t);
                    if (t.obs.size() > 2) {
                        ++contador;
                        r.registros << mensagemBradesco(t);
                    }
                    break;
                case Layout::BB12:
                case Layout::BB10: r.registros << detalheBB(t); break;
                case Layout::Itau: r.registros << detalheItau(t); break;
                case Layout::Nenhum: break;
            }
            r.relatorio << QStringLiteral("TÍTULO ") + t.docto + QStringLiteral(" - ") + t.sacado;
            r.linhas << LinhaEnviada{t.id, t.docto, t.sacado, MostraMoeda(Moeda{t.centavos * 100}),
                                     t.vencimento.toString(QStringLiteral("dd/MM/yyyy"))};
        }
        // The common trailer.
        ++contador;
        r.relatorio << QStringLiteral("CRIANDO ARQUIVO DE REMESSA ");
        r.registros << QStringLiteral("9") + brancos(393) + contador6(contaOnde);
        r.relatorio << QStringLiteral("Valor Transferido: ") + MostraMoeda(Moeda{r.totalCentavos * 100});
    }
};

Layout escolheLayout(const ContaRemessa& c) {
    const QString n = c.banco_numero.trimmed();
    if (!soDigitos(n) || n.size() > 9) return Layout::Nenhum;
    switch (n.toInt()) {
        case 1:
            if (c.convenio.size() == 12) return Layout::BB12;
            if (c.convenio.size() == 10) return Layout::BB10;
            return Layout::Nenhum;
        case 237: return Layout::Bradesco;
        case 341: return Layout::Itau;
        default: return Layout::Nenhum;
    }
}

}  // namespace

ResultadoRemessa MontaRemessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                              const QDate& hoje) {
    Execucao e{pedido, encurta, hoje, escolheLayout(pedido.conta), {}, 1, QStringLiteral("Conta")};
    if (e.layout == Layout::Nenhum) {
        ResultadoRemessa r;
        r.situacao = SituacaoRemessa::BancoNaoSuportado;
        r.mensagem = QStringLiteral("Banco nao Suportado pelo sistema.");
        return r;
    }
    try {
        if (pedido.conta.cc.trimmed().isEmpty())
            recusa(e.contaOnde, QStringLiteral("conta"), QStringLiteral("vazia"));
        e.executa(strConn);
    } catch (const Recusa& x) {
        ResultadoRemessa r;
        r.situacao = SituacaoRemessa::Recusada;
        r.mensagem = x.mensagem;
        return r;
    }
    e.r.situacao = SituacaoRemessa::Gravada;
    return e.r;
}

QByteArray TextoArquivo(const QStringList& registros) {
    QByteArray b;
    b.reserve(registros.size() * (kTamanhoRegistro + 2));
    for (const QString& r : registros) {
        b += ParaCp1252(r);
        b += "\r\n";
    }
    return b;
}

ResultadoRemessa Remessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                         const QDate& hoje) {
    ResultadoRemessa r = MontaRemessa(strConn, pedido, encurta, hoje);
    if (r.situacao != SituacaoRemessa::Gravada) return r;
    // Written beside the target and renamed over it: a failure leaves the old file as it was.
    QSaveFile f(pedido.arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(TextoArquivo(r.registros)) < 0 || !f.commit()) {
        r.situacao = SituacaoRemessa::Recusada;
        r.mensagem = QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(pedido.arquivo) +
                     QStringLiteral(": ") + f.errorString();
        return r;
    }
    r.relatorio << QStringLiteral("CRIADO ARQUIVO ") + pedido.arquivo;
    return r;
}

}  // namespace quelvar::cnab
