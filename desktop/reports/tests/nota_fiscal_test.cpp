// The service invoices against the test database, printed through a fake raw printer that
// keeps each job's bytes: golden forms written by hand from the two layouts, the running
// number, the questions, the current client, operations of every state, and the failures.
// Then the libcups printer itself, with no CUPS destination to send to.
#include "nota_fiscal.h"

#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "impressora_bruta.h"
#include "ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace nota_fiscal_teste {

const char* const kDadosNotas[] = {
    "DELETE FROM operacao",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (21, 'Alfa Comercio Ltda', 112345678000195), (22, 'Beta "
    "Servicos', 111222333000181), (23, 'Gama Industria', 198765432000198), (24, 'João Pessoa', 112345678909), (25, "
    "'Delta Sem Dados', 155566677000100)",
    "INSERT INTO cli_dados (cli_id, endereco, cep, cidade, uf) VALUES (21, 'Rua A, 10', 80010000, 'Curitiba', 'PR'), "
    "(22, NULL, NULL, NULL, 'SC'), (23, 'Rua C, 30', 1000000, 'Joinville', 'SC'), (24, 'Avenida Presidente Getulio "
    "Vargas, 1234, Conjunto 56, Sala 9', 1234567, 'São José dos Pinhais', 'PR')",
    // Alfa: a closed and an invalid open operation in the period, one on the Saturday after.
    "INSERT INTO operacao (operacao_id, cli_id, data_2, adval, situacao, invalida) VALUES (1, 21, '2024-03-05', 600, "
    "1, 0), (2, 21, '2024-03-08', 400, 0, 1), (3, 21, '2024-03-09', 7777, 1, 0), (4, 22, '2024-03-04', 123.45, 1, 0), "
    "(5, 23, '2024-03-06', 1234567.891, 1, 0), (6, 24, '2024-03-07', 10, 1, 0), (7, 25, '2024-03-07', 99, 1, 0), (8, "
    "22, '2024-03-01', 5000, 1, 0)",
};

struct Trabalho {
    QString fila, titulo;
    QByteArray bytes;
};

// Keeps the jobs; fails from the `falhaEm`-th job on (from 1) when told to.
class ImpressoraGuardada : public ImpressoraBruta {
public:
    ImpressoraGuardada() { instalarImpressoraBruta(this); }
    ~ImpressoraGuardada() override { instalarImpressoraBruta(nullptr); }

    DestinoBruto destino{QStringLiteral("Matricial"), QStringLiteral("usb://Epson/LX-300"), {}};
    int falhaEm = 0;
    QList<Trabalho> trabalhos;

    DestinoBruto padrao(const QString&) override { return destino; }
    QString enviar(const DestinoBruto& d, const QString& titulo, const QByteArray& bytes) override {
        if (falhaEm > 0 && trabalhos.size() + 1 >= falhaEm) return QStringLiteral("papel preso");
        trabalhos.append({d.nome, titulo, bytes});
        return {};
    }
};

class NotaFiscalBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        IDR_CLIENTE = 0;
        for (const char* s : kDadosNotas) db::executar(strConn(), QString::fromUtf8(s));
    }
    void TearDown() override {
        IDR_CLIENTE = 0;
        quelvar::strConn.clear();
    }

    static QDate emissao() { return QDate(2024, 3, 15); }
    void normal(double nota, double iss = 5) {
        frm_notafiscal::carreganf(nota, emissao(), iss, QStringLiteral("04/03/2024"), QDate(2024, 3, 8));
    }
    void reduzida(double iss = 5) {
        frm_notafiscal::carreganfRdz(1, emissao(), iss, QStringLiteral("04/03/2024"), QDate(2024, 3, 8));
    }
    // The line of a form (from 1), as printed before its line feed.
    static QByteArray linha(const QByteArray& forma, int n) { return forma.split('\n').value(n - 1); }
    QStringList perguntasClientes() const {
        QStringList r;
        for (const MensagemMostrada& m : prompter_.mensagens)
            if (m.titulo == QStringLiteral("Nota Fiscal")) r.append(m.texto.section(QStringLiteral("\r\n"), 1));
        return r;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    ImpressoraGuardada impressora_;
};

TEST_F(NotaFiscalBanco, FormaNormalDeOuroENumeracaoSoDosImpressos) {
    // Printer confirmed; Alfa yes, Beta no, Gama yes, João no.
    for (const Resposta r : {Resposta::Yes, Resposta::Yes, Resposta::No, Resposta::Yes, Resposta::No})
        prompter_.respostas.enqueue(r);
    normal(123);
    ASSERT_EQ(impressora_.trabalhos.size(), 2);
    EXPECT_EQ(impressora_.trabalhos[0].bytes, Ouro("nota_fiscal_normal.prn"));
    EXPECT_EQ(impressora_.trabalhos[0].fila, "Matricial");
    EXPECT_EQ(linha(impressora_.trabalhos[1].bytes, 1), QByteArray(74, ' ') + "000124\r");
    EXPECT_EQ(linha(impressora_.trabalhos[1].bytes, 43), QByteArray(65, ' ') + "000124\r");
    EXPECT_EQ(linha(impressora_.trabalhos[1].bytes, 20),
              QByteArray(14, ' ') + "selecao, consulta, cadastro e\r" + QByteArray(72, ' ') + "1.234.567,89\r");
    // Clients without a cli_dados row get none; those outside the period neither.
    EXPECT_EQ(perguntasClientes(),
              QStringList({"Alfa Comercio Ltda", "Beta Servicos", "Gama Industria", "João Pessoa"}));
    const MensagemMostrada& p = prompter_.mensagens.first();
    EXPECT_EQ(p.texto, "A impressora que será utilizada é a : \r\nMatricial\r\nQue está conectada na porta:\r\n"
                       "usb://Epson/LX-300\r\n\r\nConfirma?");
    EXPECT_EQ(p.titulo, "Continuar?");
    EXPECT_EQ(p.icone, Icone::Pergunta);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Deseja imprimir nota fiscal do cliente: \r\nAlfa Comercio Ltda");
}

TEST_F(NotaFiscalBanco, NumeroPassaDeSeisAlgarismos) {
    for (const Resposta r : {Resposta::Yes, Resposta::Yes, Resposta::Yes, Resposta::No, Resposta::No})
        prompter_.respostas.enqueue(r);
    normal(999999);
    ASSERT_EQ(impressora_.trabalhos.size(), 2);
    EXPECT_EQ(linha(impressora_.trabalhos[0].bytes, 1), QByteArray(74, ' ') + "999999\r");
    EXPECT_EQ(linha(impressora_.trabalhos[1].bytes, 1), QByteArray(74, ' ') + "1000000\r");
    EXPECT_EQ(linha(impressora_.trabalhos[1].bytes, 43), QByteArray(65, ' ') + "1000000\r");
}

TEST_F(NotaFiscalBanco, FormaReduzidaDeOuroSemPerguntas) {
    reduzida();
    // Every client, no number, one question only (the printer's, without the port).
    ASSERT_EQ(impressora_.trabalhos.size(), 4);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "A impressora que será utilizada é a : \r\nMatricial\r\n\r\nConfirma?");
    EXPECT_EQ(impressora_.trabalhos[3].bytes, Ouro("nota_fiscal_reduzida.prn"));
    // NULL address and city print as blanks; no postal code gives an empty one.
    const QByteArray beta = impressora_.trabalhos[1].bytes;
    EXPECT_EQ(linha(beta, 10), QByteArray(10 + 45 + 3, ' ') + "\r" + QByteArray(48, ' ') + "\r");
    EXPECT_EQ(linha(beta, 11), QByteArray(10 + 48 + 3, ' ') + "\r" + QByteArray(52, ' ') + "SC\r");
    EXPECT_EQ(linha(beta, 30), QByteArray(10, ' ') + "ISS aliquota 5,00% = R$ 6,17\r");
}

TEST_F(NotaFiscalBanco, ClienteAtualSozinhoEAliquota) {
    IDR_CLIENTE = 21;
    for (const Resposta r : {Resposta::Yes, Resposta::Yes}) prompter_.respostas.enqueue(r);
    normal(7, 2.5);
    ASSERT_EQ(impressora_.trabalhos.size(), 1);
    EXPECT_EQ(perguntasClientes(), QStringList({"Alfa Comercio Ltda"}));
    // 1.000,00 from a closed and an invalid open operation; 2,5% of it.
    EXPECT_EQ(linha(impressora_.trabalhos[0].bytes, 31),
              QByteArray(55, ' ') + "25,00\r" + QByteArray(72, ' ') + "1.000,00\r");
    EXPECT_EQ(linha(impressora_.trabalhos[0].bytes, 35), QByteArray(20, ' ') + "ISS aliquota 2,50%\r");
    // A client with no operation in the period: the question, then nothing.
    IDR_CLIENTE = 25;
    db::executar(strConn(), "DELETE FROM operacao WHERE cli_id = 25");
    db::executar(strConn(), "INSERT INTO cli_dados (cli_id) VALUES (25)");
    prompter_.mensagens.clear();
    normal(7);
    EXPECT_EQ(impressora_.trabalhos.size(), 1);
    EXPECT_EQ(prompter_.mensagens.size(), 1);
}

TEST_F(NotaFiscalBanco, NaoNaImpressoraNadaSeleciona) {
    for (const Resposta r : {Resposta::No}) prompter_.respostas.enqueue(r);
    normal(1);
    reduzida();
    EXPECT_EQ(impressora_.trabalhos.size(), 4);  // only the second run's
    EXPECT_TRUE(perguntasClientes().isEmpty());
}

TEST_F(NotaFiscalBanco, FalhaDaImpressoraParaEGuardaAsEnviadas) {
    impressora_.falhaEm = 2;
    reduzida();
    ASSERT_EQ(impressora_.trabalhos.size(), 1);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "A nota fiscal não foi impressa: papel preso");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
}

TEST_F(NotaFiscalBanco, FalhaDoBancoMostradaSemImprimir) {
    db::executar(strConn(), "ALTER TABLE cli_dados CHANGE cidade cidade_antiga VARCHAR(255) NULL");
    reduzida();
    db::executar(strConn(), "ALTER TABLE cli_dados CHANGE cidade_antiga cidade VARCHAR(255) NULL");
    EXPECT_TRUE(impressora_.trabalhos.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_FALSE(prompter_.mensagens[1].texto.isEmpty());
}

// ---- the libcups printer, with no CUPS server to reach ----

class ImpressoraCupsSemServidor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        anterior_ = qgetenv("CUPS_SERVER");
        // A socket that does not exist: no destination, and every request refused at once.
        qputenv("CUPS_SERVER", pastas_.caminho("sem-cups.sock").toLocal8Bit());
    }
    void TearDown() override {
        if (anterior_.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", anterior_);
    }
    PastasTeste pastas_;
    QByteArray anterior_;
};

TEST_F(ImpressoraCupsSemServidor, SemDestinoOArquivoFazAsVezesDaPorta) {
    ImpressoraCups cups;
    const QString arquivo = pastas_.caminho("NotaFiscal.prn");
    const DestinoBruto d = cups.padrao(arquivo);
    EXPECT_EQ(d.nome, arquivo);
    EXPECT_EQ(d.porta, arquivo);
    EXPECT_EQ(d.arquivo, arquivo);
    EXPECT_TRUE(cups.enviar(d, QStringLiteral("Nota Fiscal"), "um\r\n").isEmpty());
    EXPECT_TRUE(cups.enviar(d, QStringLiteral("Nota Fiscal"), "dois\r\n").isEmpty());
    EXPECT_EQ(LeBytes(arquivo), "um\r\ndois\r\n");
}

TEST_F(ImpressoraCupsSemServidor, FilaSemServidorDizPorque) {
    ImpressoraCups cups;
    const QString erro = cups.enviar({QStringLiteral("Matricial"), QStringLiteral("usb://x"), {}},
                                     QStringLiteral("Nota Fiscal"), "x\r\n");
    EXPECT_FALSE(erro.isEmpty());
}

TEST_F(ImpressoraCupsSemServidor, NotasSemDestinoVaoParaNotaFiscalPrn) {
    // The whole run through the libcups printer: the question names the file as the
    // printer and its port, and the run's invoices replace the last run's.
    PrompterRoteiro prompter;
    const QString arquivo = ArquivoNotaFiscal();
    EXPECT_EQ(arquivo, pastas_.caminho("data/Quelvar/NotaFiscal.prn"));
    QFile velho(arquivo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("da vez anterior\r\n");
    velho.close();
    ClienteNotaFiscal c;
    c.adval = 1000;
    c.nome = QStringLiteral("Alfa Comercio Ltda");
    // No database: the selection fails after the question, which is what is checked here.
    quelvar::strConn = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=nenhum;UID=x;PWD=y;");
    frm_notafiscal::carreganfRdz(1, QDate(2024, 3, 15), 5, QStringLiteral("04/03/2024"), QDate(2024, 3, 8));
    quelvar::strConn.clear();
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    EXPECT_EQ(prompter.mensagens[0].texto,
              QStringLiteral("A impressora que será utilizada é a : \r\n") + arquivo +
                  QStringLiteral("\r\n\r\nConfirma?"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace nota_fiscal_teste
