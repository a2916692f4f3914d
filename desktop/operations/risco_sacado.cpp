#include "risco_sacado.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "estado.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "relogio.h"

#include <QSqlQuery>
#include <array>
#include <cmath>

namespace quelvar {

namespace {

using namespace linha_risco;

// Money figures are kept exact (ten-thousandths) and shown with two decimals.
struct Figura {
    Moeda valor;
    std::optional<qint64> qtd;  // empty until a query finds a title
};

Moeda moedaDoSql(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    // A DECIMAL may come as its text ("1234.5000"): read it without a double between.
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        t.replace(u'.', u',');
        if (const auto m = Moeda::deTexto(t)) return *m;
    }
    return Moeda::deDouble(v.toDouble());
}

// Rounded to the cent, half away from zero, as the shown value.
qint64 centavos(Moeda m) {
    const qint64 d = m.dezmilesimos;
    return d >= 0 ? (d + 50) / 100 : -((-d + 50) / 100);
}

Moeda deCentavos(qint64 c) { return Moeda{c * 100}; }

qint64 divisaoParaBaixo(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// x = numerador / denominador (denominador > 0).
BarraRisco barra(qint64 numerador, qint64 denominador) {
    BarraRisco b;
    b.indice = static_cast<double>(numerador) / static_cast<double>(denominador);
    b.valor = static_cast<int>(divisaoParaBaixo(numerador, denominador));
    b.texto = FormatarNumero(b.indice, 2, true) + u'%';
    return b;
}

BarraRisco barraZero() { return barra(0, 1); }

// A block of three rows grouped by kind: kind 1, kind 2, every other kind.
struct Bloco {
    std::array<Figura, 3> linhas;
    qint64 totalCentavos = 0;  // each group rounded to the cent before it is added
    std::optional<qint64> totalQtd;
};

Bloco lerBloco(QSqlQuery& q) {
    Bloco b;
    while (q.next()) {
        const qint64 total = q.value(0).toLongLong();
        const int esp = q.value(1).toInt();
        const Moeda valor = moedaDoSql(q.value(2));
        Figura& f = b.linhas[esp == 1 ? 0 : esp == 2 ? 1 : 2];
        f.valor += valor;
        f.qtd = f.qtd.value_or(0) + total;
        b.totalCentavos += centavos(valor);
        b.totalQtd = b.totalQtd.value_or(0) + total;
    }
    return b;
}

// A row of the table of single figures: taken only when Total is above 0.
void lerFigura(QSqlQuery& q, Figura& f, int colunaTotal, int colunaValor) {
    if (!q.next()) return;
    const qint64 total = q.value(colunaTotal).toLongLong();
    if (total <= 0) return;
    f.valor = moedaDoSql(q.value(colunaValor));
    f.qtd = total;
}

const char* const kRotulos[quantidade] = {
    "Cheques Liquidados", "Duplicatas Liquidadas", "Outros Liquidados",   "Cheques A vencer",
    "Duplicatas A vencer", "Outros A vencer",      "Total A vencer",      "Cheques Vencidos",
    "Duplicatas Vencidas", "Outros Vencidos",      "Total Vencidos",      "Total Risco",
    "Em Compensação",     "Protestados",          "Recomprados",         "Prorrogados",
    "Pagos em Atraso",    "Multas Pagas",         "Primeira Operação",   "Última Operação",
};

void aplicarCores(QList<LinhaRisco>& linhas) {
    for (int r = 1; r <= linhas.size(); ++r) {
        LinhaRisco& l = linhas[r - 1];
        if ((r >= chequesLiquidados && r <= outrosLiquidados) || (r >= chequesVencidos && r <= totalVencidos))
            l.fundo = cor_risco::cinzaClaro;
        if (r == totalAVencer) l.texto = cor_risco::verde;
        if (r == totalVencidos) l.texto = cor_risco::vermelho;
        if (r == totalRisco) l.texto = cor_risco::laranja;
    }
}

// First day of the clearing window that ends today; none on a weekend.
std::optional<QDate> inicioCompensacao(const QDate& hoje) {
    switch (hoje.dayOfWeek()) {
    case Qt::Monday:
    case Qt::Tuesday: return hoje.addDays(-4);
    case Qt::Wednesday:
    case Qt::Thursday:
    case Qt::Friday: return hoje.addDays(-2);
    default: return std::nullopt;
    }
}

QString textoColuna(const QSqlQuery& q, const char* coluna) {
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? QString() : v.toString();
}

// Clears the flag however the load ends.
class Guarda {
public:
    explicit Guarda(bool& f) : f_(f) { f_ = true; }
    ~Guarda() { f_ = false; }
    Guarda(const Guarda&) = delete;
    Guarda& operator=(const Guarda&) = delete;

private:
    bool& f_;
};

}  // namespace

std::optional<DetalheLinhaRisco> detalheDaLinhaRisco(int linha) {
    switch (linha) {
    case chequesLiquidados: return DetalheLinhaRisco{1, true, false, false};
    case duplicatasLiquidadas: return DetalheLinhaRisco{2, true, false, false};
    case chequesAVencer: return DetalheLinhaRisco{1, false, true, false};
    case duplicatasAVencer: return DetalheLinhaRisco{2, false, true, false};
    case outrosAVencer: return DetalheLinhaRisco{3, false, true, false};
    case totalAVencer: return DetalheLinhaRisco{0, false, true, false};
    case chequesVencidos: return DetalheLinhaRisco{1, false, false, true};
    case duplicatasVencidas: return DetalheLinhaRisco{2, false, false, true};
    case outrosVencidos: return DetalheLinhaRisco{3, false, false, true};
    case totalVencidos: return DetalheLinhaRisco{0, false, false, true};
    default: return std::nullopt;
    }
}

PainelRiscoSacado::PainelRiscoSacado() : consultaCCF([](const QString& d) { return CCFlookup(d); }) {}

std::optional<RiscoSacado> PainelRiscoSacado::CarregaRiscoSacado(const QString& cpfcnpj) {
    if (carregando_) return std::nullopt;
    Guarda guarda(carregando_);
    RiscoSacado r = carregar(cpfcnpj);
    sacadoAtual_ = r.sacadoId;
    return r;
}

std::optional<RiscoSacado> PainelRiscoSacado::CarregaCNPJCliente(double sac_id) {
    if (carregando_ || !(sac_id > 0)) return std::nullopt;
    const qint64 id = static_cast<qint64>(std::llround(sac_id));
    const QVariant cnpj =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cnpj_cpf FROM sacados WHERE sacados_id = ?"), {id});
    if (!cnpj.isValid()) return std::nullopt;
    std::optional<RiscoSacado> r = CarregaRiscoSacado(CPFCNPJDoCodigo(cnpj.toString()));
    if (r) {
        r->sacadoId = id;
        sacadoAtual_ = id;
    }
    return r;
}

RiscoSacado PainelRiscoSacado::carregar(const QString& cpfcnpj) {
    const QDate hoje = relogio().hoje();
    const qint64 documento = static_cast<qint64>(std::llround(CodigoCPFCNPJ(cpfcnpj)));
    auto consultar = [&](const QString& sql, QVariantList valores = {}) {
        valores.prepend(documento);
        return db::executar(strConn, sql, valores);
    };
    auto eventos = [this] {
        if (processarEventos) processarEventos();
    };
    auto registro = [this](const QString& doc) { return consultaCCF ? consultaCCF(doc) : ResultadoCCF{}; };

    RiscoSacado r;
    r.txcnpj_cpf = cpfcnpj;

    QSqlQuery sacado = consultar(QStringLiteral("SELECT SQL_NO_CACHE * FROM sacados WHERE cnpj_cpf = ?"));
    if (!sacado.next()) {
        eventos();
        r.ccf = registro(r.txcnpj_cpf);
        return r;
    }
    r.encontrado = true;
    r.sacadoId = sacado.value(QStringLiteral("sacados_id")).toLongLong();
    r.txcnpj_cpf = CPFCNPJDoCodigo(sacado.value(QStringLiteral("cnpj_cpf")).toString());
    DetalheSacado& d = r.detalhe;
    d.txsacado = textoColuna(sacado, "sacado");
    d.txEndereco = textoColuna(sacado, "endereco_cob");
    d.txCep = textoColuna(sacado, "cep");
    d.txCidade = textoColuna(sacado, "praca_pagto");
    d.txBairro = textoColuna(sacado, "bairro");
    d.txUf = textoColuna(sacado, "uf");
    d.txFone = textoColuna(sacado, "telefone");
    d.txFax = textoColuna(sacado, "fax");
    d.txContato = textoColuna(sacado, "contato");
    d.txContatoFone = textoColuna(sacado, "telefone_contato");
    d.txObservacoes = textoColuna(sacado, "observacoes");
    sacado.finish();
    eventos();

    std::array<Figura, multasPagas> f{};  // rows 1 to 18
    auto figura = [&f](int linha) -> Figura& { return f[static_cast<size_t>(linha - 1)]; };

    QSqlQuery q = consultar(QStringLiteral(
        "SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From digitacao WHERE cnpj_cpf = ? "
        "AND baixado > 0 GROUP BY esp"));
    const Bloco liquidados = lerBloco(q);
    for (int i = 0; i < 3; ++i) figura(chequesLiquidados + i) = liquidados.linhas[static_cast<size_t>(i)];

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                 "digitacao WHERE cnpj_cpf = ? AND baixado = 0 AND vencimento >= ? AND fechado = 1 "
                                 "GROUP BY esp"),
                  {hoje});
    const Bloco aVencer = lerBloco(q);
    for (int i = 0; i < 3; ++i) figura(chequesAVencer + i) = aVencer.linhas[static_cast<size_t>(i)];
    figura(totalAVencer) = {deCentavos(aVencer.totalCentavos), aVencer.totalQtd};

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                 "digitacao WHERE cnpj_cpf = ? AND baixado = 0 AND vencimento < ? AND fechado = 1 "
                                 "GROUP BY esp"),
                  {hoje});
    const Bloco vencidos = lerBloco(q);
    for (int i = 0; i < 3; ++i) figura(chequesVencidos + i) = vencidos.linhas[static_cast<size_t>(i)];
    figura(totalVencidos) = {deCentavos(vencidos.totalCentavos), vencidos.totalQtd};

    figura(totalRisco) = {deCentavos(aVencer.totalCentavos + vencidos.totalCentavos),
                          aVencer.totalQtd.value_or(0) + vencidos.totalQtd.value_or(0)};

    // The bars take rows 4, 5, 7 and 11 as shown, to the cent.
    const qint64 cheques = centavos(figura(chequesAVencer).valor);
    const qint64 duplicatas = centavos(figura(duplicatasAVencer).valor);
    const qint64 totalVencer = aVencer.totalCentavos;
    const qint64 totalVencido = vencidos.totalCentavos;
    r.vpb_dup = duplicatas > 0 && totalVencer > 0 ? barra(duplicatas * 100, totalVencer) : barraZero();
    r.vpb_che = cheques > 0 && totalVencer > 0 ? barra(cheques * 100, totalVencer) : barraZero();
    if (totalVencido > 0 && totalVencer > 0)
        r.vpb_venc = barra(totalVencido * 100, totalVencer);
    else if (totalVencido > 0)
        r.vpb_venc = barra(100, 1);
    else
        r.vpb_venc = barraZero();

    if (const auto inicio = inicioCompensacao(hoje)) {
        q = consultar(QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total, esp, SUM(valor) As ValorTotal From "
                                     "digitacao WHERE cnpj_cpf = ? AND baixado = 1 AND baixa <= ? AND baixa >= ? "
                                     "AND valor <= 300 AND esp = 1 GROUP BY esp"),
                      {hoje, *inicio});
        lerFigura(q, figura(emCompensacao), 0, 2);
    }

    const std::pair<int, const char*> problemas[] = {
        {protestados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND protesto = 1 GROUP BY protesto"},
        {recomprados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND recompra = 1 GROUP BY recompra"},
        {prorrogados, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND prorrogado = 1 GROUP BY prorrogado"},
        {pagosEmAtraso, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(valor) As ValorTotal From digitacao WHERE "
                        "cnpj_cpf = ? AND baixa_vencido = 1 GROUP BY baixa_vencido"},
        {multasPagas, "SELECT SQL_NO_CACHE COUNT(*) As Total, SUM(mora_valor) As ValorTotal From digitacao WHERE "
                      "cnpj_cpf = ? AND baixa_vencido = 1 AND mora_valor > 0 GROUP BY baixa_vencido"},
    };
    for (const auto& [linha, sql] : problemas) {
        q = consultar(QString::fromLatin1(sql));
        lerFigura(q, figura(linha), 0, 1);
    }

    // Liquidity: P is row 11 as shown plus rows 14 to 17 as the queries return them;
    // S is the settled total. Nothing settled shows 0, whatever the problems.
    Moeda problemasTotal = deCentavos(totalVencido);
    for (int linha : {protestados, recomprados, prorrogados, pagosEmAtraso}) problemasTotal += figura(linha).valor;
    const qint64 p = problemasTotal.dezmilesimos;
    const qint64 s = liquidados.totalCentavos * 100;
    if (s <= 0)
        r.vpb_liq = barraZero();
    else if (p == 0)
        r.vpb_liq = barra(100, 1);
    else
        r.vpb_liq = barra(100 * s - 100 * p, s);

    q = consultar(QStringLiteral("SELECT SQL_NO_CACHE primeira_op, ultima_op From sacados WHERE cnpj_cpf = ?"));
    const bool temDatas = q.next();

    for (int linha = 1; linha <= multasPagas; ++linha) {
        const Figura& fi = figura(linha);
        r.vgRisco1.append({QString::fromUtf8(kRotulos[linha - 1]), MostraValor(fi.valor.paraDouble()),
                           fi.qtd ? QString::number(*fi.qtd) : QString(), std::nullopt, std::nullopt});
    }
    if (temDatas) {
        r.vgRisco1.append({QString::fromUtf8(kRotulos[primeiraOperacao - 1]), textoData(q.value(0).toDate()),
                           QString(), std::nullopt, std::nullopt});
        r.vgRisco1.append({QString::fromUtf8(kRotulos[ultimaOperacao - 1]), textoData(q.value(1).toDate()),
                           QString(), std::nullopt, std::nullopt});
    }
    q.finish();
    aplicarCores(r.vgRisco1);

    eventos();
    r.ccf = registro(r.txcnpj_cpf);
    return r;
}

}  // namespace quelvar
