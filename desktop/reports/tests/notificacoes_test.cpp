// The notices to drawees against the test database: one operation of a client with four
// drawees (one with no address, one with no city of payment, one without a sacados row),
// accounts of two and three characters and a title in none, a title whose client has no
// details row; golden pages from a small template, the cases of each drawee, NULL
// columns, failures, and the installed templates filled whole and printed by a browser.
#include "notificacoes.h"
#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "ouro_teste.h"
#include "impressao_navegador.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "titulos_notificados_teste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace notificacoes_teste {

const char* const kOperacaoNotificacoes[] = {
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, endereco, cidade, uf, cep, telefone, fax) VALUES "
    "(1, '112345678000195', 'Fomento Alfa & Cia', 'Rua das Flores, 100', 'Curitiba', 'PR', 1310100, "
    "'(41) 3333-0000', '(41) 3333-0001')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Ação & Cia <Ltda>', 198765432000110), (9, 'Sem "
    "Dados', 112345678909)",
    "INSERT INTO cli_dados (cli_id, fone) VALUES (7, '(41) 9999-0000')",
    "INSERT INTO contas (conta_id, nome) VALUES (50, 'BB'), (51, 'CEF'), (52, 'Banco <X>')",
    "INSERT INTO sacados (cnpj_cpf, sacado, endereco_cob, cep, praca_pagto, uf) VALUES (111111111000111, 'Comercial "
    "Beta & Filhos', 'Av. Sete, 7', 1234567, 'Curitiba', 'PR'), (122222222000122, 'Mercado Gama', '', 80000000, "
    "'Maringá', 'PR'), (133333333000133, 'Loja Delta', 'Rua X', 80000001, '', 'SC')",
    "INSERT INTO operacao (operacao_id, cli_id, data_2) VALUES (200, 7, '2024-03-05'), (201, 7, '2024-03-06')",
    "INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, conta_id, esp, baixado) VALUES "
    "(200, 7, 'N-1', 1234.5, '2024-04-10', 111111111000111, 51, 2, 0), (200, 7, 'N-2', 100, '2024-04-11', "
    "122222222000122, 50, 2, 0), (200, 7, 'N-3', 200, '2024-04-12', 122222222000122, 0, 1, 1), (200, 9, 'N-4', 400, "
    "'2024-04-13', 122222222000122, 51, 2, 0), (200, 7, 'N<5>', 300, '2024-04-14', 133333333000133, 52, 3, 0), (200, "
    "7, 'N-6', 50, '2024-04-15', 144444444000144, 51, 4, 0), (201, 7, 'N-7', 70, '2024-04-16', 111111111000111, 51, "
    "2, 0)",
};

QString leTexto(const QString& caminho) { return DeCp1252(LeBytes(caminho)); }

class NotificacoesBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        quelvar::strConn = strConn();
        for (const char* t : {"digitacao", "sacados", "operacao", "contas", "cli_dados", "clientes"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* s : kOperacaoNotificacoes) db::executar(strConn(), QString::fromUtf8(s));
        // The small template of markers and placeholders, under both names.
        for (const QString& nome : {QStringLiteral("notificacao_compra.html"), QStringLiteral("notificacao_endosso.html")})
            instala(QStringLiteral("../tests/dados/doc_notificacao.htm"), nome);
    }

    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    void instala(const QString& origem, const QString& nome) {
        QFile::remove(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QLatin1Char('/') + origem, pasta() + QLatin1Char('/') + nome))
            << origem.toStdString();
    }
    // The lines of the written report that start with `prefixo`, without it.
    QStringList linhas(const QString& prefixo) const {
        QStringList r;
        for (const QString& l : leTexto(relatorio()).split(QStringLiteral("\r\n")))
            if (l.startsWith(prefixo)) r.append(l.mid(prefixo.size()));
        return r;
    }
    QStringList titulos() const {
        QStringList t = linhas(QStringLiteral("T:"));
        std::sort(t.begin(), t.end());
        return t;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

const QString kCabecalhoAvisoHtml = QStringLiteral("Curitiba, 05 de Março de 2024 <1>");

// Consent purchase and endorsement for one drawee, byte for byte; only the operation's
// titles; the placeholders a form does not fill stay.
TEST_F(NotificacoesBanco, PaginasDeOuro) {
    ASSERT_TRUE(GeraNotificacaoHtml(FormaNotificacaoHtml::CompraAnuencia, 200, "111111111000111", kCabecalhoAvisoHtml, false));
    EXPECT_EQ(LeBytes(relatorio()), Ouro("notificacao_anuencia.htm"));
    ASSERT_TRUE(GeraNotificacaoHtml(FormaNotificacaoHtml::Endosso, 200, "111111111000111", kCabecalhoAvisoHtml, false));
    EXPECT_EQ(LeBytes(relatorio()), Ouro("notificacao_endosso.htm"));
    // Shown in the browser, not printed.
    ASSERT_EQ(abridor_.abertos.size(), 2);
    EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_TRUE(abridor_.impressos.isEmpty());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Each drawee of the operation under the plain purchase notice.
TEST_F(NotificacoesBanco, CasosDeCadaSacado) {
    const struct {
        const char* nome;
        const char* sacado;
        const char* enderecos;  // H: after the heading
        const char* cliente;    // C:
        QStringList titulos;
    } casos[] = {
        {"endereço, CEP de 7 dígitos, conta de 3 letras", "111111111000111",
         "Comercial Beta &amp; Filhos|Av. Sete, 7|CEP: 01234567|Curitiba - |PR",
         "Ação &amp; Cia &lt;Ltda&gt;|98765432000110|(41) 9999-0000|<#FAX#>", {"N-1;1.234,50;CEF;10/04/2024"}},
        // No address: no address lines at all. "BB" and no account give "-"; a cheque,
        // settled, is listed; the title whose client has no details row is not.
        {"sem endereço", "122222222000122", "Mercado Gama||||",
         "Ação &amp; Cia &lt;Ltda&gt;|98765432000110|(41) 9999-0000|<#FAX#>",
         {"N-2;100,00;-;11/04/2024", "N-3;200,00;-;12/04/2024"}},
        {"sem praça de pagamento", "133333333000133", "Loja Delta|Rua X|CEP: 80000001| - |SC",
         "Ação &amp; Cia &lt;Ltda&gt;|98765432000110|(41) 9999-0000|<#FAX#>",
         {"N&lt;5&gt;;300,00;Banco &lt;X&gt;;14/04/2024"}},
        // No sacados row: the company's lines still, the drawee's empty.
        {"sem linha em sacados", "144444444000144", "||||",
         "Ação &amp; Cia &lt;Ltda&gt;|98765432000110|(41) 9999-0000|<#FAX#>", {"N-6;50,00;CEF;15/04/2024"}},
        // No title in the operation: no rows and an empty client.
        {"sem títulos", "199999999000199", "||||", "|||<#FAX#>", {}},
        {"documento que não é número", "abc", "||||", "|||<#FAX#>", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(GeraNotificacaoHtml(FormaNotificacaoHtml::Compra, 200, c.sacado, QString(), true));
        EXPECT_EQ(linhas("H:"), QStringList(QStringLiteral("|") + QString::fromUtf8(c.enderecos)));
        EXPECT_EQ(linhas("C:"), QStringList(QString::fromUtf8(c.cliente)));
        // The plain purchase leaves no trace of the consent block.
        EXPECT_EQ(linhas("A:"), QStringList("||"));
        EXPECT_EQ(titulos(), c.titulos);
        EXPECT_EQ(linhas("E:"),
                  QStringList("Fomento Alfa &amp; Cia|(41) 3333-0000|Rua das Flores, 100|01310100|Curitiba|PR|<#OUTRO#>"));
    }
    // Batch: printed, never shown.
    EXPECT_EQ(abridor_.impressos.size(), std::size(casos));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A NULL column gives its placeholder the empty text, in every form.
TEST_F(NotificacoesBanco, ColunasNulasFicamVazias) {
    db::executar(strConn(), "UPDATE sacados SET cep = NULL, praca_pagto = NULL, uf = NULL, sacado = NULL WHERE "
                            "cnpj_cpf = 111111111000111");
    db::executar(strConn(), "UPDATE cli_dados SET fone = NULL");
    db::executar(strConn(), "UPDATE configs_empresa SET cep = NULL, telefone = NULL, fax = NULL, uf = NULL");
    db::executar(strConn(), "UPDATE digitacao SET docto = NULL WHERE docto = 'N-1'");
    for (const auto forma :
         {FormaNotificacaoHtml::Compra, FormaNotificacaoHtml::CompraAnuencia, FormaNotificacaoHtml::Endosso}) {
        SCOPED_TRACE(static_cast<int>(forma));
        ASSERT_TRUE(GeraNotificacaoHtml(forma, 200, "111111111000111", "Cab", false));
        EXPECT_EQ(linhas("H:"), QStringList("Cab||Av. Sete, 7|||"));
        EXPECT_EQ(titulos(), QStringList(";1.234,50;CEF;10/04/2024"));
        const bool endosso = forma == FormaNotificacaoHtml::Endosso;
        EXPECT_EQ(linhas("C:"), QStringList(endosso ? "Ação &amp; Cia &lt;Ltda&gt;|<#CLICNPJ#>||"
                                                    : "Ação &amp; Cia &lt;Ltda&gt;|98765432000110||<#FAX#>"));
        EXPECT_EQ(linhas("E:"), QStringList(endosso ? "Fomento Alfa &amp; Cia|<#TELEMP#>|Rua das Flores, 100|<#CEP#>|Curitiba||<#OUTRO#>"
                                                    : "Fomento Alfa &amp; Cia||Rua das Flores, 100||Curitiba||<#OUTRO#>"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Every form lists only what the drawee still owes: no replaced, deleted or repurchased
// title, the repurchase judged by the settlement and not by the flag.
TEST_F(NotificacoesBanco, ListaSoOsTitulosDevidos) {
    db::executar(strConn(), "INSERT INTO operacao (operacao_id, cli_id, data_2) VALUES (210, 7, '2024-03-07')");
    GravaTitulosEstados(strConn(), 210, 7, 51);
    for (const auto forma :
         {FormaNotificacaoHtml::Compra, FormaNotificacaoHtml::CompraAnuencia, FormaNotificacaoHtml::Endosso}) {
        SCOPED_TRACE(static_cast<int>(forma));
        ASSERT_TRUE(GeraNotificacaoHtml(forma, 210, QString::number(kSacadoEstados), QString(), true));
        QStringList doctos;
        for (const QString& t : titulos()) doctos.append(t.section(QLatin1Char(';'), 0, 0));
        doctos.sort();
        EXPECT_EQ(doctos, TitulosListados());
    }
}

// A missing template or a statement that fails is told, writes nothing and says so.
TEST_F(NotificacoesBanco, FalhasSaoMostradasENadaEGravado) {
    QFile::remove(pasta() + "/notificacao_endosso.html");
    EXPECT_FALSE(GeraNotificacaoHtml(FormaNotificacaoHtml::Endosso, 200, "111111111000111", QString(), true));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Modelo de relatório não encontrado: notificacao_endosso.html");
    db::executar(strConn(), "RENAME TABLE contas TO contas_fora");
    EXPECT_FALSE(GeraNotificacaoHtml(FormaNotificacaoHtml::Compra, 200, "111111111000111", QString(), true));
    db::executar(strConn(), "RENAME TABLE contas_fora TO contas");
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_TRUE(prompter_.mensagens[1].texto.contains("contas")) << prompter_.mensagens[1].texto.toStdString();
    EXPECT_FALSE(QFile::exists(relatorio()));
    EXPECT_TRUE(abridor_.impressos.isEmpty());
}

// The two installed templates hold every placeholder their forms fill, in CP1252 with
// CR LF, and come out with none left, escaped; the consent purchase notice prints.
TEST_F(NotificacoesBanco, ModelosInstaladosPreenchidosPorInteiro) {
    const QStringList comuns = {"<#RECORD1#>", "<#ENDRECORD1#>", "<#TIT#>",   "<#VALOR#>",  "<#BANCO#>",
                                "<#DATA#>",    "<#CABEC#>",      "<#SACADO#>", "<#ENDERSAC#>", "<#CEPSAC#>",
                                "<#CIDADESAC#>", "<#UFSAC#>",    "<#CLIENTE#>", "<#TEL#>",    "<#EMPRESA#>",
                                "<#END#>",     "<#CIDADE#>",     "<#UF#>"};
    const struct {
        FormaNotificacaoHtml forma;
        QStringList proprios;
    } modelos[] = {
        {FormaNotificacaoHtml::CompraAnuencia,
         {"<#CLICNPJ#>", "<#CIENTE#>", "<#LINHA#>", "<#CLIASS#>", "<#TELEMP#>", "<#CEP#>"}},
        {FormaNotificacaoHtml::Endosso, {"<#FAX#>"}},
    };
    for (const auto& m : modelos) {
        const QString arquivo = ModeloNotificacaoHtml(m.forma);
        SCOPED_TRACE(arquivo.toStdString());
        instala(arquivo, arquivo);
        const QByteArray bytes = LeBytes(pasta() + QLatin1Char('/') + arquivo);
        const QString modelo = DeCp1252(bytes);
        for (const QString& c : comuns + m.proprios) EXPECT_TRUE(modelo.contains(c)) << c.toStdString();
        EXPECT_FALSE(modelo.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << "CR LF";
        EXPECT_TRUE(modelo.contains(QStringLiteral("Notificação")));
        // Written in CP1252, not UTF-8.
        EXPECT_FALSE(bytes.contains("\xC3\xA7"));
        ASSERT_TRUE(GeraNotificacaoHtml(m.forma, 200, "133333333000133", kCabecalhoAvisoHtml, false));
        const QString pagina = leTexto(relatorio());
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("N&lt;5&gt;")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;")));
    }
    instala(ModeloNotificacaoHtml(FormaNotificacaoHtml::Compra), ModeloNotificacaoHtml(FormaNotificacaoHtml::Compra));
    ASSERT_TRUE(GeraNotificacaoHtml(FormaNotificacaoHtml::CompraAnuencia, 200, "133333333000133", kCabecalhoAvisoHtml, false));
    const QString carta = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("notificacao_renderizada.pdf"));
    for (const char* t : {"Curitiba, 05 de Março de 2024 <1>", "Loja Delta", "Rua X", "CEP: 80000001", "N<5>",
                          "300,00", "Banco <X>", "14/04/2024", "Ciente e de acordo",
                          "_______________________________________", "Ação & Cia <Ltda>", "98765432000110",
                          "Fomento Alfa & Cia", "01310100"})
        EXPECT_TRUE(carta.contains(QString::fromUtf8(t))) << t << "\n" << carta.toStdString();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace notificacoes_teste
