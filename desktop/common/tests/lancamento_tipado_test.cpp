// Postings handed to the ledger as typed rows: a title's line without its title, an
// operation's without its operation, a payment's without its payment are refused before
// anything is written; lines that name their document are written as given, in parts.
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "lancamentos.h"
#include "lotes.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include "qt_gtest.h"

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

const QDate kDia(2026, 3, 2);

class LancamentoTipadoTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        recriarCom({"db/schema.sql", "db/seed.sql"});
        quelvar::strConn = strConn();
    }
    void TearDown() override { quelvar::strConn.clear(); }
    static qint64 numero(const QString& sql) { return db::escalar(strConn(), sql).toLongLong(); }
    static NovaEntrada entrada() {
        NovaEntrada e;
        e.historico_id = kHistoricoBaixa;
        e.valor = Moeda::deDouble(10);
        e.conta_id = 2;
        e.data = kDia;
        return e;
    }
    static NovaLinha linha(TipoLinha tipo) {
        NovaLinha l;
        l.tipo = tipo;
        l.conta_id = 2;
        l.valor = Moeda::deDouble(10);
        l.data = kDia;
        return l;
    }
};

TEST_F(LancamentoTipadoTest, ALineWithoutTheDocumentItsKindNeedsIsRefused) {
    const struct {
        const char* nome;
        TipoLinha tipo;
        QString mensagem;
    } casos[] = {
        {"baixa", TipoLinha::Baixa, "Lançamento de título sem o título: nada foi gravado."},
        {"mora", TipoLinha::Mora, kMsgLinhaSemTitulo},
        {"desconto", TipoLinha::Desconto, kMsgLinhaSemTitulo},
        {"recompra", TipoLinha::Recompra, kMsgLinhaSemTitulo},
        {"substituição", TipoLinha::Substituicao, kMsgLinhaSemTitulo},
        {"cheque devolvido", TipoLinha::ChequeDevolvido, kMsgLinhaSemTitulo},
        {"operação", TipoLinha::Operacao, "Lançamento de operação sem a operação: nada foi gravado."},
        {"pagamento", TipoLinha::Pagamento, "Lançamento de pagamento sem o pagamento: nada foi gravado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A line of another document does not stand in for it; 0 names none.
        NovaLinha semDocumento = linha(c.tipo);
        if (c.tipo == TipoLinha::Operacao) semDocumento.digitacao_id = 5;
        else semDocumento.operacao_id = 5;
        NovaLinha zero = linha(c.tipo);
        zero.digitacao_id = 0;
        zero.operacao_id = 0;
        zero.credito_id = 0;
        for (const NovaLinha& errada : {semDocumento, zero}) {
            // The refused line last: the lines before it are not written either.
            NovaLinha certa = linha(TipoLinha::Baixa);
            certa.digitacao_id = 7;
            try {
                GravaLancamento(entrada(), {certa, errada});
                ADD_FAILURE() << "written";
            } catch (const LinhaSemDocumento& e) {
                EXPECT_EQ(e.tipo(), c.tipo);
                EXPECT_EQ(e.texto(), c.mensagem);
            }
            EXPECT_EQ(numero("SELECT COUNT(*) FROM entradas"), 0);
            EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova"), 0);
        }
    }
    // The repurchase names its title or is not written.
    EXPECT_THROW(LancaRecompra(0, Moeda::deDouble(10), kDia, "R", 2, kDia), LinhaSemDocumento);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM entradas"), 0);
}

// Lines naming their documents are written in order under their entry, a part of the
// server's batch size to a statement, with the columns as given (ids not given NULL).
TEST_F(LancamentoTipadoTest, LinesNamingTheirDocumentsAreWrittenInOrder) {
    QList<NovaLinha> linhas;
    const int n = static_cast<int>(db::kLinhasPorInstrucao) + 2;
    for (int i = 1; i <= n; ++i) {
        NovaLinha l = linha(TipoLinha::Baixa);
        l.digitacao_id = 1000 + i;
        l.valor = Moeda::deDouble(i);
        linhas << l;
    }
    NovaLinha pagamento = linha(TipoLinha::Pagamento);
    pagamento.credito_id = 9;
    pagamento.operacao_id = 0;
    pagamento.observacoes = QString();
    linhas << pagamento << linha(TipoLinha::Avulsa);
    const qint64 id = GravaLancamento(entrada(), linhas);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova"), n + 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE entrada_id = %1").arg(id)), n + 2);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM (SELECT digitacao_id, ROW_NUMBER() OVER (ORDER BY caixa_id) AS k, valor "
                     "FROM caixa_nova WHERE digitacao_id IS NOT NULL) x WHERE digitacao_id <> 1000 + k OR valor <> k"),
              0);
    QSqlQuery q = db::executar(strConn(), "SELECT credito_id, operacao_id, digitacao_id, observacoes FROM caixa_nova "
                                          "WHERE digitacao_id IS NULL ORDER BY caixa_id");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 9);
    EXPECT_FALSE(q.value(1).isNull());  // an operation 0 as given
    EXPECT_EQ(q.value(3).toString(), "");
    EXPECT_FALSE(q.value(3).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(3).isNull());
}

}  // namespace
