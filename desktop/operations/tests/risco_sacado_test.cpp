#include "risco_sacado.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "pastas_teste.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"
#include "servidor_http_falso.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PastasTeste;
using quelvar::teste::RelogioFixo;
using quelvar::teste::ServidorHttpFalso;

namespace {

// CPFs with valid check digits; the first keeps a leading zero.
const QString kCpf = QStringLiteral("01234567890");
constexpr qint64 kCodigo = 101234567890LL;
const QString kOutroCpf = QStringLiteral("12345678909");
constexpr qint64 kOutroCodigo = 112345678909LL;

const QDate kQuarta(2026, 3, 4);

// A title of digitacao; days are counted from the fixed today.
struct Titulo {
    int esp = 1;
    double valor = 100;
    int venceEm = 10;
    int baixado = 0;
    std::optional<int> baixaEm = std::nullopt;
    int fechado = 1;
    int protesto = 0;
    int recompra = 0;
    int prorrogado = 0;
    int baixa_vencido = 0;
    double mora = 0;
    int excluido = 0;
    qint64 doc = kCodigo;
    qint64 cli = 1;
};

struct Esperada {
    const char* posicao;
    const char* valor;
    const char* qtd;
};

class RiscoSacadoTest : public teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        ASSERT_TRUE(pastas_.valida());
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "DELETE FROM sacados");
        painel_.consultaCCF = [this](const QString& doc) {
            consultados_.append(doc);
            ResultadoCCF r;
            r.tx_result = "registro de " + doc;
            return r;
        };
    }

    qint64 inserirSacado(qint64 codigo, const QString& nome, const QVariant& primeira = QDate(2020, 1, 15),
                         const QVariant& ultima = QDate(2026, 2, 27)) {
        db::executarComando(strConn(),
                            "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, praca_pagto, cep, uf, primeira_op, "
                            "ultima_op, telefone, fax, contato, bairro, telefone_contato, observacoes) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {codigo, nome, "RUA DAS FLORES, 10", "SÃO PAULO", 1310100, "SP", primeira, ultima,
                             "1133334444", QVariant(), "JOÃO", "CENTRO", "11999998888", "cliente antigo"});
        return db::ultimoId(strConn());
    }

    void inserir(const QList<Titulo>& titulos, const QDate& hoje = kQuarta) {
        for (const Titulo& t : titulos) {
            db::executarComando(
                strConn(),
                "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, protesto, recompra, "
                "prorrogado, baixa_vencido, mora_valor, excluido, cnpj_cpf, operacao_id, cli_id) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {t.esp, t.valor, hoje.addDays(t.venceEm), t.baixado,
                 t.baixaEm ? QVariant(hoje.addDays(*t.baixaEm)) : QVariant(QMetaType(QMetaType::QDate)), t.fechado,
                 t.protesto, t.recompra, t.prorrogado, t.baixa_vencido, t.mora, t.excluido, t.doc, 1, t.cli});
        }
    }

    void limparTitulos() { db::executarComando(strConn(), "DELETE FROM digitacao"); }

    RiscoSacado carregar(const QString& cpf = kCpf) {
        auto r = painel_.CarregaRiscoSacado(cpf);
        EXPECT_TRUE(r.has_value());
        return r.value_or(RiscoSacado{});
    }

    PastasTeste pastas_;
    PainelRiscoSacado painel_;
    QStringList consultados_;
};

void compararLinhas(const QList<LinhaRisco>& obtidas, const QList<Esperada>& esperadas) {
    ASSERT_EQ(obtidas.size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(obtidas[i].posicao, QString::fromUtf8(esperadas[i].posicao)) << "row " << i + 1;
        EXPECT_EQ(obtidas[i].valor, QString::fromUtf8(esperadas[i].valor)) << "row " << i + 1;
        EXPECT_EQ(obtidas[i].qtd, QString::fromUtf8(esperadas[i].qtd)) << "row " << i + 1;
    }
}

}  // namespace

TEST_F(RiscoSacadoTest, VinteLinhasCoresEDetalhes) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(10, 0)));
    const qint64 id = inserirSacado(kCodigo, "MARIA DE SOUZA");
    inserirSacado(kOutroCodigo, "OUTRO");
    inserir({
        // settled: baixado above 0, any kind, any client
        {.esp = 1, .valor = 100, .venceEm = -30, .baixado = 1, .baixaEm = -22},
        {.esp = 1, .valor = 50, .venceEm = -20, .baixado = 1, .baixaEm = -12},
        {.esp = 1, .valor = 250, .venceEm = -2, .baixado = 1, .baixaEm = -2},  // in clearing since Monday
        {.esp = 2, .valor = 200, .venceEm = -10, .baixado = 5, .baixaEm = -7, .baixa_vencido = 1, .mora = 12.5},
        {.esp = 3, .valor = 30, .venceEm = -10, .baixado = 1, .baixaEm = -5, .baixa_vencido = 1},
        {.esp = 4, .valor = 20, .venceEm = -10, .baixado = 1, .baixaEm = -5, .cli = 2},
        // to fall due: open, closed operation, due today or later
        {.esp = 1, .valor = 300, .venceEm = 0},
        {.esp = 2, .valor = 500, .venceEm = 37, .prorrogado = 1},
        {.esp = 2, .valor = 250, .venceEm = 67, .cli = 2},
        {.esp = 4, .valor = 100, .venceEm = 28},
        {.esp = 2, .valor = 999, .venceEm = 28, .fechado = 0},  // open operation: in no block
        // overdue: due before today
        {.esp = 1, .valor = 40, .venceEm = -1, .protesto = 1},
        {.esp = 3, .valor = 60, .venceEm = -31},
        // deleted: in no row
        {.esp = 4, .valor = 10, .venceEm = -48, .excluido = 1},
        {.esp = 1, .valor = 90, .venceEm = -2, .baixado = 1, .baixaEm = -2, .excluido = 1},
        {.esp = 2, .valor = 90, .venceEm = 37, .protesto = 1, .recompra = 1, .prorrogado = 1, .excluido = 1},
        {.esp = 2, .valor = 90, .venceEm = -10, .baixado = 1, .baixaEm = -7, .baixa_vencido = 1, .mora = 3,
         .excluido = 1},
        // repurchased, in no block
        {.esp = 2, .valor = 80, .venceEm = 5, .fechado = 0, .recompra = 1},
        // another drawee
        {.esp = 1, .valor = 7777, .venceEm = 5, .doc = kOutroCodigo},
        {.esp = 1, .valor = 7777, .venceEm = -5, .baixado = 1, .baixaEm = 0, .protesto = 1, .doc = kOutroCodigo},
    });

    const RiscoSacado r = carregar();

    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.sacadoId, id);
    EXPECT_EQ(painel_.sacadoAtual(), id);
    EXPECT_EQ(r.txcnpj_cpf, kCpf);
    const DetalheSacado esperado{"MARIA DE SOUZA", "RUA DAS FLORES, 10", "1310100", "SÃO PAULO", "CENTRO", "SP",
                                 "1133334444",     "",                   "JOÃO",    "11999998888", "cliente antigo"};
    EXPECT_EQ(r.detalhe, esperado);
    compararLinhas(r.vgRisco1, {
                                   {"Cheques Liquidados", "R$ 400,00", "3"},
                                   {"Duplicatas Liquidadas", "R$ 200,00", "1"},
                                   {"Outros Liquidados", "R$ 50,00", "2"},
                                   {"Cheques A vencer", "R$ 300,00", "1"},
                                   {"Duplicatas A vencer", "R$ 750,00", "2"},
                                   {"Outros A vencer", "R$ 100,00", "1"},
                                   {"Total A vencer", "R$ 1.150,00", "4"},
                                   {"Cheques Vencidos", "R$ 40,00", "1"},
                                   {"Duplicatas Vencidas", "R$ 0,00", ""},
                                   {"Outros Vencidos", "R$ 60,00", "1"},
                                   {"Total Vencidos", "R$ 100,00", "2"},
                                   {"Total Risco", "R$ 1.250,00", "6"},
                                   {"Em Compensação", "R$ 250,00", "1"},
                                   {"Protestados", "R$ 40,00", "1"},
                                   {"Recomprados", "R$ 80,00", "1"},
                                   {"Prorrogados", "R$ 500,00", "1"},
                                   {"Pagos em Atraso", "R$ 230,00", "2"},
                                   {"Multas Pagas", "R$ 12,50", "1"},
                                   {"Primeira Operação", "15/01/2020", ""},
                                   {"Última Operação", "27/02/2026", ""},
                               });
    // Colours by row (1-based): light grey behind settled and overdue rows; the totals' texts.
    const auto cinza = std::optional(cor_risco::cinzaClaro);
    for (int linha = 1; linha <= r.vgRisco1.size(); ++linha) {
        const LinhaRisco& l = r.vgRisco1[linha - 1];
        const bool deCinza = linha <= 3 || (linha >= 8 && linha <= 11);
        EXPECT_EQ(l.fundo, deCinza ? cinza : std::nullopt) << "row " << linha;
        std::optional<CorRgb> texto;
        if (linha == 7) texto = CorRgb{0, 192, 0};
        if (linha == 11) texto = CorRgb{255, 0, 0};
        if (linha == 12) texto = CorRgb{255, 128, 0};
        EXPECT_EQ(l.texto, texto) << "row " << linha;
    }
    // 300/1150, 750/1150, 100/1150; liquidity 100 - (100+40+80+500+230)/650*100.
    EXPECT_EQ(r.vpb_che.texto, "26,09%");
    EXPECT_EQ(r.vpb_che.valor, 26);
    EXPECT_EQ(r.vpb_dup.texto, "65,22%");
    EXPECT_EQ(r.vpb_dup.valor, 65);
    EXPECT_EQ(r.vpb_venc.texto, "8,70%");
    EXPECT_EQ(r.vpb_venc.valor, 8);
    EXPECT_EQ(r.vpb_liq.texto, "-46,15%");
    EXPECT_EQ(r.vpb_liq.valor, -47);
    EXPECT_EQ(r.vpb_liq.posicao(), 0);
    EXPECT_EQ(consultados_, QStringList{kCpf});
    EXPECT_EQ(r.ccf.tx_result, "registro de " + kCpf);
}

TEST_F(RiscoSacadoTest, SacadoSemTitulosEColunasVazias) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(10, 0)));
    db::executarComando(strConn(), "INSERT INTO sacados (cnpj_cpf) VALUES (?)", {kCodigo});

    const RiscoSacado r = carregar();

    ASSERT_TRUE(r.encontrado);
    DetalheSacado vazio;
    vazio.txCep = "0";  // the column's default
    EXPECT_EQ(r.detalhe, vazio);
    ASSERT_EQ(r.vgRisco1.size(), 20);
    for (int linha = 1; linha <= 18; ++linha) {
        EXPECT_EQ(r.vgRisco1[linha - 1].valor, "R$ 0,00") << linha;
        // Row 12 counts an empty count as 0 and always shows the sum.
        EXPECT_EQ(r.vgRisco1[linha - 1].qtd, linha == 12 ? "0" : "") << linha;
    }
    EXPECT_EQ(r.vgRisco1[18].valor, "");
    EXPECT_EQ(r.vgRisco1[19].valor, "");
    for (const BarraRisco* b : {&r.vpb_dup, &r.vpb_che, &r.vpb_venc, &r.vpb_liq}) {
        EXPECT_EQ(b->texto, "0,00%");
        EXPECT_EQ(b->valor, 0);
    }
}

TEST_F(RiscoSacadoTest, JanelaDeCompensacaoPeloDiaDaSemana) {
    // One settled cheque a day from six days before today to tomorrow, each of its own
    // value (2^k for offset k+6), so the sum tells which days counted.
    const struct {
        const char* dia;
        QDate hoje;
        int desde;  // first offset in the window; 1 = no window
    } casos[] = {
        {"Monday", QDate(2026, 3, 2), -4},   {"Tuesday", QDate(2026, 3, 3), -4}, {"Wednesday", QDate(2026, 3, 4), -2},
        {"Friday", QDate(2026, 3, 6), -2},   {"Saturday", QDate(2026, 3, 7), 1}, {"Sunday", QDate(2026, 3, 8), 1},
    };
    inserirSacado(kCodigo, "MARIA");
    for (const auto& c : casos) {
        RelogioFixo relogio(QDateTime(c.hoje, QTime(9, 0)));
        limparTitulos();
        QList<Titulo> titulos;
        int soma = 0, qtd = 0;
        for (int k = -6; k <= 1; ++k) {
            const int valor = 1 << (k + 6);
            titulos.append({.esp = 1, .valor = double(valor), .venceEm = k, .baixado = 1, .baixaEm = k});
            if (k >= c.desde && k <= 0) {
                soma += valor;
                ++qtd;
            }
        }
        inserir(titulos, c.hoje);

        const LinhaRisco l = carregar().vgRisco1.value(12);

        EXPECT_EQ(l.posicao, "Em Compensação");
        EXPECT_EQ(l.valor, QStringLiteral("R$ %1,00").arg(soma)) << c.dia;
        EXPECT_EQ(l.qtd, qtd ? QString::number(qtd) : QString()) << c.dia;
    }
}

TEST_F(RiscoSacadoTest, CompensacaoSoChequesAte300Liquidados) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    const struct {
        const char* nome;
        Titulo titulo;
        const char* valor;  // what the row shows; "R$ 0,00" when it does not count
    } casos[] = {
        {"cheque of exactly 300", {.esp = 1, .valor = 300, .baixado = 1, .baixaEm = 0}, "R$ 300,00"},
        {"cheque of 300,01", {.esp = 1, .valor = 300.01, .baixado = 1, .baixaEm = 0}, "R$ 0,00"},
        {"cheque of 0,01", {.esp = 1, .valor = 0.01, .baixado = 1, .baixaEm = -1}, "R$ 0,01"},
        {"trade bill of 100", {.esp = 2, .valor = 100, .baixado = 1, .baixaEm = 0}, "R$ 0,00"},
        {"cheque settled by return file", {.esp = 1, .valor = 100, .baixado = 5, .baixaEm = 0}, "R$ 0,00"},
        {"open cheque", {.esp = 1, .valor = 100, .baixado = 0, .baixaEm = 0}, "R$ 0,00"},
        {"cheque settled before the window", {.esp = 1, .valor = 100, .baixado = 1, .baixaEm = -3}, "R$ 0,00"},
    };
    for (const auto& c : casos) {
        limparTitulos();
        inserir({c.titulo});
        const LinhaRisco l = carregar().vgRisco1.value(12);
        const bool conta = QString(c.valor) != "R$ 0,00";
        EXPECT_EQ(l.valor, c.valor) << c.nome;
        EXPECT_EQ(l.qtd, conta ? "1" : "") << c.nome;
    }
}

TEST_F(RiscoSacadoTest, BarrasEIndiceDeLiquidez) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    // Titles that only count as problems (open operation, so in no block).
    auto protestado = [](double v) { return Titulo{.esp = 2, .valor = v, .fechado = 0, .protesto = 1}; };
    auto recomprado = [](double v) { return Titulo{.esp = 2, .valor = v, .fechado = 0, .recompra = 1}; };
    auto prorrogado = [](double v) { return Titulo{.esp = 2, .valor = v, .fechado = 0, .prorrogado = 1}; };
    auto pagoEmAtraso = [](double v, double mora) {
        return Titulo{.esp = 2, .valor = v, .fechado = 0, .baixa_vencido = 1, .mora = mora};
    };
    auto liquidado = [](int esp, double v) { return Titulo{.esp = esp, .valor = v, .baixado = 1, .baixaEm = -10}; };
    auto aVencer = [](int esp, double v) { return Titulo{.esp = esp, .valor = v, .venceEm = 5}; };
    auto vencido = [](int esp, double v) { return Titulo{.esp = esp, .valor = v, .venceEm = -5}; };
    struct Barras {
        const char *dup, *che, *venc, *liq;
    };
    const struct {
        const char* nome;
        QList<Titulo> titulos;
        Barras textos;
        std::array<int, 4> valores;
    } casos[] = {
        {"all to fall due are cheques", {aVencer(1, 100), aVencer(1, 50)},
         {"0,00%", "100,00%", "0,00%", "0,00%"}, {0, 100, 0, 0}},
        {"a third in cheques", {aVencer(1, 100), aVencer(2, 200)},
         {"66,67%", "33,33%", "0,00%", "0,00%"}, {66, 33, 0, 0}},
        {"only other kinds to fall due", {aVencer(3, 100)}, {"0,00%", "0,00%", "0,00%", "0,00%"}, {0, 0, 0, 0}},
        {"overdue and nothing to fall due", {vencido(1, 10)}, {"0,00%", "0,00%", "100,00%", "0,00%"}, {0, 0, 100, 0}},
        {"twice as much overdue", {aVencer(2, 100), vencido(4, 150), vencido(3, 50), liquidado(2, 1000)},
         {"100,00%", "0,00%", "200,00%", "80,00%"}, {100, 0, 200, 80}},
        {"settled and no problem", {liquidado(1, 1000), aVencer(2, 10)},
         {"100,00%", "0,00%", "0,00%", "100,00%"}, {100, 0, 0, 100}},
        {"problems twice the settled total", {liquidado(2, 100), protestado(150), recomprado(50)},
         {"0,00%", "0,00%", "0,00%", "-100,00%"}, {0, 0, 0, -100}},
        {"every problem counts, late interest and clearing do not",
         {liquidado(1, 1000), protestado(100), recomprado(200), prorrogado(50), pagoEmAtraso(150, 30),
          Titulo{.esp = 1, .valor = 200, .baixado = 1, .baixaEm = 0}},
         {"0,00%", "0,00%", "0,00%", "58,33%"}, {0, 0, 0, 58}},
        {"a third below zero rounds down", {liquidado(1, 300), vencido(1, 400)},
         {"0,00%", "0,00%", "100,00%", "-33,33%"}, {0, 0, 100, -34}},
        {"nothing settled and no problem", {aVencer(1, 100)}, {"0,00%", "100,00%", "0,00%", "0,00%"}, {0, 100, 0, 0}},
        {"nothing settled and problems", {protestado(100), vencido(2, 20)},
         {"0,00%", "0,00%", "100,00%", "0,00%"}, {0, 0, 100, 0}},
    };
    for (const auto& c : casos) {
        limparTitulos();
        inserir(c.titulos);
        const RiscoSacado r = carregar();
        const BarraRisco* barras[] = {&r.vpb_dup, &r.vpb_che, &r.vpb_venc, &r.vpb_liq};
        const char* textos[] = {c.textos.dup, c.textos.che, c.textos.venc, c.textos.liq};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(barras[i]->texto, textos[i]) << c.nome << ", bar " << i;
            EXPECT_EQ(barras[i]->valor, c.valores[static_cast<size_t>(i)]) << c.nome << ", bar " << i;
            EXPECT_EQ(barras[i]->posicao(), qBound(0, c.valores[static_cast<size_t>(i)], 100)) << c.nome;
        }
    }
}

TEST_F(RiscoSacadoTest, BlocosSomamOutrasEspeciesArredondadas) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    // Each kind's sum is rounded to the cent before it enters the block's total.
    inserir({{.esp = 3, .valor = 0.005, .venceEm = 3},
             {.esp = 4, .valor = 0.005, .venceEm = 3},
             {.esp = 3, .valor = 10.5, .venceEm = -3},
             {.esp = 4, .valor = 4.25, .venceEm = -3},
             {.esp = 4, .valor = 1, .venceEm = -4},
             {.esp = 2, .valor = 2.125, .venceEm = -5}});

    const RiscoSacado r = carregar();

    ASSERT_EQ(r.vgRisco1.size(), 20);
    const auto linha = [&r](int n) { return std::pair(r.vgRisco1[n - 1].valor, r.vgRisco1[n - 1].qtd); };
    EXPECT_EQ(linha(6), std::pair(QString("R$ 0,01"), QString("2")));
    EXPECT_EQ(linha(7), std::pair(QString("R$ 0,02"), QString("2")));
    EXPECT_EQ(linha(9), std::pair(QString("R$ 2,13"), QString("1")));
    EXPECT_EQ(linha(10), std::pair(QString("R$ 15,75"), QString("3")));
    // 2,13 + 10,50 + 5,25
    EXPECT_EQ(linha(11), std::pair(QString("R$ 17,88"), QString("4")));
    EXPECT_EQ(linha(12), std::pair(QString("R$ 17,90"), QString("6")));
}

TEST_F(RiscoSacadoTest, DocumentoForaDeSacadosLimpaOPainel) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    inserir({{.esp = 1, .valor = 100, .venceEm = 3}, {.esp = 1, .valor = 100, .baixado = 1, .baixaEm = -1}});
    // Titles of a drawee without a record do not show either.
    inserir({{.esp = 1, .valor = 500, .venceEm = 3, .doc = kOutroCodigo}});
    const RiscoSacado antes = carregar();
    ASSERT_TRUE(antes.encontrado);
    ASSERT_NE(painel_.sacadoAtual(), 0);

    const RiscoSacado r = carregar(kOutroCpf);

    EXPECT_FALSE(r.encontrado);
    EXPECT_EQ(r.txcnpj_cpf, kOutroCpf);
    EXPECT_TRUE(r.vgRisco1.isEmpty());
    EXPECT_EQ(r.detalhe, DetalheSacado{});
    for (const BarraRisco* b : {&r.vpb_dup, &r.vpb_che, &r.vpb_venc, &r.vpb_liq}) EXPECT_EQ(*b, BarraRisco{});
    EXPECT_EQ(r.sacadoId, 0);
    EXPECT_EQ(painel_.sacadoAtual(), 0);
    // The registry is still asked, for the document typed.
    EXPECT_EQ(consultados_, (QStringList{kCpf, kOutroCpf}));
    EXPECT_EQ(r.ccf.tx_result, "registro de " + kOutroCpf);
}

TEST_F(RiscoSacadoTest, SegundaCargaDuranteUmaCargaEIgnorada) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    inserirSacado(kOutroCodigo, "OUTRO");
    std::optional<RiscoSacado> interna;
    int eventos = 0;
    painel_.processarEventos = [&] {
        ++eventos;
        EXPECT_TRUE(painel_.carregando());
        interna = painel_.CarregaRiscoSacado(kOutroCpf);
        EXPECT_FALSE(painel_.CarregaCNPJCliente(1).has_value());
    };

    const auto r = painel_.CarregaRiscoSacado(kCpf);

    ASSERT_TRUE(r.has_value());
    EXPECT_GE(eventos, 1);
    EXPECT_FALSE(interna.has_value());
    EXPECT_EQ(r->detalhe.txsacado, "MARIA");
    EXPECT_EQ(consultados_, QStringList{kCpf});
    EXPECT_FALSE(painel_.carregando());

    // Once finished, the next load runs, and so does one after a failed load.
    painel_.processarEventos = nullptr;
    EXPECT_EQ(painel_.CarregaRiscoSacado(kOutroCpf).value_or(RiscoSacado{}).detalhe.txsacado, "OUTRO");
    painel_.consultaCCF = [](const QString&) -> ResultadoCCF { throw std::runtime_error("falhou"); };
    EXPECT_THROW(painel_.CarregaRiscoSacado(kCpf), std::runtime_error);
    EXPECT_FALSE(painel_.carregando());
    painel_.consultaCCF = nullptr;
    EXPECT_TRUE(painel_.CarregaRiscoSacado(kCpf).has_value());
}

TEST_F(RiscoSacadoTest, CarregaPeloIdDoSacado) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    const qint64 id = inserirSacado(kCodigo, "MARIA");
    inserir({{.esp = 2, .valor = 75, .venceEm = 3}});

    EXPECT_FALSE(painel_.CarregaCNPJCliente(0).has_value());
    EXPECT_FALSE(painel_.CarregaCNPJCliente(double(id + 1000)).has_value());
    EXPECT_TRUE(consultados_.isEmpty());

    const auto r = painel_.CarregaCNPJCliente(double(id));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->txcnpj_cpf, kCpf);  // the leading zero is kept
    EXPECT_EQ(r->sacadoId, id);
    EXPECT_EQ(painel_.sacadoAtual(), id);
    EXPECT_EQ(r->vgRisco1.value(4).valor, "R$ 75,00");
}

TEST_F(RiscoSacadoTest, RegistroCcfFalsoPreencheOPainel) {
    RelogioFixo relogio(QDateTime(kQuarta, QTime(9, 0)));
    inserirSacado(kCodigo, "MARIA");
    ServidorHttpFalso servidor;
    ASSERT_TRUE(servidor.ativo());
    servidor.responder(ccf::kCaminhoEntradas, QByteArray("E#341#0123#x#MARIA DE SOUZA#y#0004#20251103#12#INC/"));
    servidor.responder(ccf::kCaminhoInfo, QByteArray(" Consulta conclu\xED" "da \r\n"));
    PainelRiscoSacado painel;  // the real registry query, with the settings' address

    SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, servidor.base());
    const auto comServico = painel.CarregaRiscoSacado(kCpf);
    SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor,
               QStringLiteral("http://127.0.0.1:%1").arg(ServidorHttpFalso::portaFechada()));
    const auto semServico = painel.CarregaRiscoSacado(kCpf);

    ASSERT_TRUE(comServico.has_value());
    ASSERT_EQ(comServico->ccf.linhas.size(), 1);
    const LinhaCCF& l = comServico->ccf.linhas[0];
    const std::array<QString, 7> esperado{"MARIA DE SOUZA", "341", "0123", "12", "INC", "4", "03/11/2025"};
    EXPECT_EQ(l.celulas, esperado);
    EXPECT_EQ(comServico->ccf.tx_result, QStringLiteral("Consulta concluída"));
    ASSERT_EQ(servidor.pedidos().size(), 2);
    EXPECT_EQ(servidor.pedidos()[0].valor("cnpj_proc"), kCpf);
    ASSERT_TRUE(semServico.has_value());
    EXPECT_TRUE(semServico->ccf.linhas.isEmpty());
    EXPECT_TRUE(semServico->ccf.tx_result.isEmpty());
    EXPECT_EQ(semServico->vgRisco1.size(), 20);
}

TEST(RiscoSacadoDetalhe, LinhasQueListamTitulos) {
    const struct {
        int linha;
        std::optional<DetalheLinhaRisco> esperado;
    } casos[] = {
        {1, DetalheLinhaRisco{1, true, false, false}},  {2, DetalheLinhaRisco{2, true, false, false}},
        {3, std::nullopt},                              {4, DetalheLinhaRisco{1, false, true, false}},
        {5, DetalheLinhaRisco{2, false, true, false}},  {6, DetalheLinhaRisco{3, false, true, false}},
        {7, DetalheLinhaRisco{0, false, true, false}},  {8, DetalheLinhaRisco{1, false, false, true}},
        {9, DetalheLinhaRisco{2, false, false, true}},  {10, DetalheLinhaRisco{3, false, false, true}},
        {11, DetalheLinhaRisco{0, false, false, true}}, {12, std::nullopt},
        {13, std::nullopt},                             {18, std::nullopt},
        {20, std::nullopt},                             {0, std::nullopt},
        {21, std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(detalheDaLinhaRisco(c.linha), c.esperado) << "row " << c.linha;
}
