// The purchase notice letter's blocks against the test database (cheques left out, the
// bank column's "-", the bare client document, the postal codes, the drawee without an
// address or without a row), and its layout in lines: the edges in twips, the columns on
// shared lines and, past a page's bottom, under their headers again.
#include "notificacao_compra.h"

#include "banco.h"
#include "banco_teste.h"
#include "titulos_notificados_teste.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace notificacao_compra_teste {

const char* const kDadosNotificacao[] = {
    "DELETE FROM digitacao",
    "DELETE FROM sacados",
    "DELETE FROM contas",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, empresa, endereco, cidade, uf, cep, telefone, fax) VALUES (1, "
    "'Fomento Alfa Ltda', 'Rua das Flores, 100', 'Curitiba', 'PR', 80010000, '(41) 3333-4444', '(41) 3333-5555')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Comércio Sete & Cia', 198765432000110), (9, 'Sem "
    "Dados', 112345678909)",
    "INSERT INTO cli_dados (cli_id, fone) VALUES (7, '(41) 9999-0000')",
    "INSERT INTO contas (conta_id, nome) VALUES (1, 'Banco Itaú'), (2, 'BB')",
    "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, cep, praca_pagto, uf) VALUES (111111111000111, 'Comercial "
    "Beta', 'Rua do Sacado, 5', 1234567, 'Maringá', 'PR'), (122222222000122, 'Mercado Gama', NULL, 80000000, "
    "'Curitiba', 'PR'), (133333333000133, 'Loja Delta', '', 80000000, 'Curitiba', 'PR'), (144444444000144, 'Só "
    "Cheques', 'Rua X', 1, 'Curitiba', 'PR')",
    // Operation 300: the drawee ...111 with a cheque and three other titles, ...122 and ...133
    // without an address, ...144 with cheques only, ...155 without a sacados row; ...111
    // also in operation 301, and a title of a client without cli_dados.
    "INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, esp, conta_id, excluido) VALUES "
    "(300, 7, 'CH-1', 50, '2024-04-01', 111111111000111, 1, 1, 0), "
    "(300, 7, 'DP-1', 1234.56, '2024-04-10', 111111111000111, 2, 1, 0), "
    "(300, 7, 'NF-2', 99.9, '2024-05-02', 111111111000111, 3, 2, 1), "
    "(300, 7, 'OUT-3', 10, '2024-06-01', 111111111000111, 4, 0, 0), "
    "(301, 7, 'DP-OUTRA', 1, '2024-06-01', 111111111000111, 2, 1, 0), "
    "(300, 7, 'DP-9', 500, '2024-04-10', 122222222000122, 2, 1, 0), "
    "(300, 7, 'DP-8', 400, '2024-04-10', 133333333000133, 2, 1, 0), "
    "(300, 7, 'CH-2', 10, '2024-04-10', 144444444000144, 1, 1, 0), "
    "(300, 7, 'CH-3', 20, '2024-04-10', 144444444000144, 1, 1, 0), "
    "(300, 7, 'X-1', 1, '2024-04-10', 155555555000155, 2, 1, 0), "
    "(300, 9, 'SD-1', 1, '2024-04-10', 122222222000122, 2, 1, 0)",
    // ...111's DP-2 replaced by DP-2S.
    "INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, esp, conta_id, substituido, "
    "substituto) VALUES (300, 7, 'DP-2', 700, '2024-04-20', 111111111000111, 2, 1, 1, 0), "
    "(300, 7, 'DP-2S', 650, '2024-04-25', 111111111000111, 2, 2, 0, 1)",
};

const QString kCabecalho = QStringLiteral("Curitiba, 05 de Março de 2010");

class NotificacaoCompraBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        for (const char* s : kDadosNotificacao) db::executar(strConn(), QString::fromUtf8(s));
    }
    static std::optional<CartaNotificacaoCompra> carta(const char* documento, bool anuencia, qint64 operacao = 300) {
        return MontaCartaNotificacaoCompra(strConn(), operacao, QLatin1String(documento), kCabecalho, anuencia);
    }
};

// The column rows as "title|value|bank|due date", in any order.
QSet<QString> linhasColunas(const CartaNotificacaoCompra& c) {
    const QStringList t = c.titulos.split(QStringLiteral("\r\n")), v = c.valores.split(QStringLiteral("\r\n")),
                      b = c.bancos.split(QStringLiteral("\r\n")), d = c.vencimentos.split(QStringLiteral("\r\n"));
    QSet<QString> r;
    for (qsizetype i = 0; i < t.size(); ++i)
        r.insert(t[i] + QLatin1Char('|') + v.value(i) + QLatin1Char('|') + b.value(i) + QLatin1Char('|') + d.value(i));
    return r;
}

TEST_F(NotificacaoCompraBanco, BlocosDaCartaComAnuencia) {
    const auto c = carta("111111111000111", true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cabecalho, kCabecalho);
    EXPECT_EQ(c->destinatario, "\r\nA\r\nComercial Beta\r\nRua do Sacado, 5\r\nCEP: 01234567\r\nMaringá - PR");
    EXPECT_EQ(c->corpo,
              "Prezado(a) Senhor(a),\r\n\r\nPara os devidos fins, vimos notificar a V. Sas. que foram por nós "
              "adquiridos os direitos relativos aos \r\ntítulos abaixo relacionados, sacados contra V. Sas. por:\r\n"
              "Comércio Sete & Cia, CNPJ nº 98765432000110, Fone (41) 9999-0000, \r\ncomo segue:\r\n");
    // Headers first, between line breaks; the cheque, the other operation's title, the
    // deleted title and the replaced one left out, its substitute listed; "-" for "BB" and
    // for no account.
    EXPECT_TRUE(c->titulos.startsWith("\r\nTítulo\r\n"));
    EXPECT_TRUE(c->valores.startsWith("\r\nValor\r\n"));
    EXPECT_TRUE(c->bancos.startsWith("\r\nBanco\r\n"));
    EXPECT_TRUE(c->vencimentos.startsWith("\r\nVencimento\r\n"));
    for (const QString* col : {&c->titulos, &c->valores, &c->bancos, &c->vencimentos}) {
        EXPECT_TRUE(col->endsWith("\r\n"));
        EXPECT_EQ(col->count(QStringLiteral("\r\n")), 5);
    }
    EXPECT_EQ(linhasColunas(*c),
              QSet<QString>({"|||", "Título|Valor|Banco|Vencimento", "DP-1|1.234,56|Banco Itaú|10/04/2024",
                             "DP-2S|650,00|-|25/04/2024", "OUT-3|10,00|-|01/06/2024"}));
    EXPECT_EQ(c->anuencia, "Ciente:\r\n\r\n" + QString(39, QLatin1Char('_')) + "\r\nComércio Sete & Cia");
    EXPECT_EQ(c->assinatura, "Atenciosamente:\r\n\r\n\r\n\r\n" + QString(48, QLatin1Char('_')) +
                                 "\r\nFomento Alfa Ltda\r\n(41) 3333-4444\r\nRua das Flores, 100\r\nCEP: 80010000\r\n"
                                 "Curitiba - PR");
    EXPECT_EQ(c->fechamento,
              "Solicitamos que o pagamento no vencimento, conforme avisos que lhes serão submetidos, sejam \r\n"
              "pagos à nossa ordem. Rogamos a V. Sas. a imediata comunicação no caso de existir qualquer \r\n"
              "objeção quanto ao título acima descrito. Conforme autoriza a legislação, no caso da sua omissão, \r\n"
              "entenderemos como legítima a operação efetuada entre V. Sas. e o Cedente, nosso cliente, \r\n"
              "bem como líquidos, certos e exigíveis os direitos por nós adquiridos, independente de aviso ou \r\n"
              "notificação judicial ou extrajudicial.\r\n"
              "Certos da atenção de V. Sas. e no aguardo de suas prezadas providências, subscrevemos-nos.");
}

TEST_F(NotificacaoCompraBanco, SacadosSemEnderecoSemLinhaOuSoCheques) {
    // NULL and empty addresses, no consent: both blocks empty; only that drawee's
    // titles of a client with cli_dados.
    for (const char* doc : {"122222222000122", "133333333000133"}) {
        const auto c = carta(doc, false);
        ASSERT_TRUE(c) << doc;
        EXPECT_TRUE(c->destinatario.isEmpty());
        EXPECT_TRUE(c->anuencia.isEmpty());
        EXPECT_EQ(c->titulos.count(QStringLiteral("\r\n")), 3) << doc;
    }
    // No sacados row: the firm's lines still come.
    const auto semLinha = carta("155555555000155", true);
    ASSERT_TRUE(semLinha);
    EXPECT_TRUE(semLinha->destinatario.isEmpty());
    EXPECT_TRUE(semLinha->assinatura.contains("Fomento Alfa Ltda\r\n(41) 3333-4444"));
    // Only cheques, another operation, no title, no number: no letter.
    EXPECT_FALSE(carta("144444444000144", true));
    EXPECT_FALSE(carta("111111111000111", true, 302));
    EXPECT_FALSE(carta("199999999000199", true));
    EXPECT_FALSE(carta("1 OR 1=1", true));
}

// Only what the drawee still owes: no replaced, deleted or repurchased title, the
// repurchase judged by the settlement and not by the flag; no letter when nothing is owed.
TEST_F(NotificacaoCompraBanco, ListaSoOsTitulosDevidos) {
    GravaTitulosEstados(strConn(), 310, 7, 1);
    const auto c = carta(QByteArray::number(kSacadoEstados).constData(), false, 310);
    ASSERT_TRUE(c);
    QStringList doctos = c->titulos.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
    doctos.sort();
    EXPECT_EQ(doctos, TitulosListados());
    EXPECT_FALSE(carta(QByteArray::number(kSacadoSoRecomprado).constData(), false, 310));
}

// ---- layout ----

CartaNotificacaoCompra cartaDeLinhas(int titulos, bool endereco, bool anuencia) {
    CartaNotificacaoCompra c;
    c.cabecalho = QStringLiteral("Cabeçalho");
    if (endereco) c.destinatario = QStringLiteral("\r\nA\r\nNome\r\nRua\r\nCEP: 01234567\r\nCidade - PR");
    c.corpo = QStringLiteral("C1\r\n\r\nC3\r\nC4\r\nC5\r\nC6\r\n");
    c.titulos = QStringLiteral("\r\nTítulo\r\n");
    c.valores = QStringLiteral("\r\nValor\r\n");
    c.bancos = QStringLiteral("\r\nBanco\r\n");
    c.vencimentos = QStringLiteral("\r\nVencimento\r\n");
    for (int i = 1; i <= titulos; ++i) {
        c.titulos += QStringLiteral("T%1\r\n").arg(i);
        c.valores += QStringLiteral("V%1\r\n").arg(i);
        c.bancos += QStringLiteral("B%1\r\n").arg(i);
        c.vencimentos += QStringLiteral("D%1\r\n").arg(i);
    }
    if (anuencia) c.anuencia = QStringLiteral("Ciente:\r\n\r\n___\r\nCliente");
    c.assinatura = QStringLiteral("Atenciosamente:\r\n\r\n\r\n\r\n___\r\nE\r\nT\r\nR\r\nCEP\r\nCidade - UF");
    c.fechamento = QStringLiteral("F1\r\nF2\r\nF3\r\nF4\r\nF5\r\nF6\r\nF7");
    return c;
}

QString textoDaLinha(const LinhaCartaCompra& l) {
    QStringList r;
    for (const auto& [x, t] : l.textos) r.append(QStringLiteral("%1:%2").arg(x).arg(t));
    return QStringLiteral("%1.%2 ").arg(l.pagina).arg(l.linha) + r.join(QLatin1Char(' '));
}

TEST(DisposicaoNotificacaoCompra, BlocosNasMargensLinhaALinha) {
    struct Caso {
        bool endereco, anuencia;
        QStringList esperado;
    } casos[] = {
        {true, true, {"0.3 3000:Cabeçalho", "0.8 3000:A", "0.9 3000:Nome", "0.10 3000:Rua", "0.11 3000:CEP: 01234567",
                      "0.12 3000:Cidade - PR", "0.16 500:C1", "0.18 500:C3", "0.19 500:C4", "0.20 500:C5",
                      "0.21 500:C6", "0.25 500:Título 2000:Valor 4000:Banco 6000:Vencimento",
                      "0.26 500:T1 2000:V1 4000:B1 6000:D1", "0.27 500:T2 2000:V2 4000:B2 6000:D2", "0.30 500:F1",
                      "0.31 500:F2", "0.32 500:F3", "0.33 500:F4", "0.34 500:F5", "0.35 500:F6", "0.36 500:F7",
                      "0.40 500:Ciente:", "0.42 500:___", "0.43 500:Cliente", "0.47 500:Atenciosamente:",
                      "0.51 500:___", "0.52 500:E", "0.53 500:T", "0.54 500:R", "0.55 500:CEP",
                      "0.56 500:Cidade - UF"}},
        // No address and no consent: each block is one empty line.
        {false, false, {"0.3 3000:Cabeçalho", "0.11 500:C1", "0.13 500:C3", "0.14 500:C4", "0.15 500:C5",
                        "0.16 500:C6", "0.20 500:Título 2000:Valor 4000:Banco 6000:Vencimento",
                        "0.21 500:T1 2000:V1 4000:B1 6000:D1", "0.22 500:T2 2000:V2 4000:B2 6000:D2", "0.25 500:F1",
                        "0.26 500:F2", "0.27 500:F3", "0.28 500:F4", "0.29 500:F5", "0.30 500:F6", "0.31 500:F7",
                        "0.39 500:Atenciosamente:", "0.43 500:___", "0.44 500:E", "0.45 500:T", "0.46 500:R",
                        "0.47 500:CEP", "0.48 500:Cidade - UF"}},
    };
    for (const Caso& c : casos) {
        QStringList obtido;
        for (const LinhaCartaCompra& l : DispoeCartaNotificacaoCompra(cartaDeLinhas(2, c.endereco, c.anuencia), 100))
            obtido.append(textoDaLinha(l));
        EXPECT_EQ(obtido, c.esperado) << c.endereco;
    }
}

TEST(DisposicaoNotificacaoCompra, ColunasQuePassamDaPaginaSeguemSobOsCabecalhos) {
    // 30 lines a page: the headers on line 25, rows 26 to 29; then the headers again at
    // the top of each page that rows go on to.
    const auto linhas = DispoeCartaNotificacaoCompra(cartaDeLinhas(70, true, true), 30);
    QStringList colunas;
    for (const LinhaCartaCompra& l : linhas)
        if (l.textos.size() == 4) colunas.append(textoDaLinha(l));
    ASSERT_EQ(colunas.size(), 1 + 70 + 3);
    EXPECT_EQ(colunas[0], "0.25 500:Título 2000:Valor 4000:Banco 6000:Vencimento");
    EXPECT_EQ(colunas[4], "0.29 500:T4 2000:V4 4000:B4 6000:D4");
    EXPECT_EQ(colunas[5], "1.0 500:Título 2000:Valor 4000:Banco 6000:Vencimento");
    EXPECT_EQ(colunas[6], "1.1 500:T5 2000:V5 4000:B5 6000:D5");
    EXPECT_EQ(colunas[34], "1.29 500:T33 2000:V33 4000:B33 6000:D33");
    EXPECT_EQ(colunas[35], "2.0 500:Título 2000:Valor 4000:Banco 6000:Vencimento");
    EXPECT_EQ(colunas[64], "2.29 500:T62 2000:V62 4000:B62 6000:D62");
    EXPECT_EQ(colunas[65], "3.0 500:Título 2000:Valor 4000:Banco 6000:Vencimento");
    EXPECT_EQ(colunas[73], "3.8 500:T70 2000:V70 4000:B70 6000:D70");
    // The blocks after the columns go on where they end.
    bool achou = false;
    for (const LinhaCartaCompra& l : linhas)
        if (textoDaLinha(l) == "3.11 500:F1") achou = true;
    EXPECT_TRUE(achou);
}

}  // namespace notificacao_compra_teste
