// The representatives register's rows: inserts with every text as typed, the name
// order, corrections, deletions and rows gone at another workstation.
#include "representantes.h"

#include "gerenciador_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

using RepresentantesTest = GerenciadorBanco;

TEST_F(RepresentantesTest, IncluiComTextosComoDigitadosEmOrdemDeNome) {
    DadosRepresentante r;
    r.nome = "BRUNO D'ÁVILA";
    r.cpf = "01234567890123456789";
    r.cep = "01310100";
    r.px_desagio = "12,5";
    const qint64 id = IncluiRepresentante(strConn(), r);
    EXPECT_GT(id, 0);
    // Empty boxes become empty texts, not NULL.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM representante WHERE rep_id = ? AND telefone = '' AND rg = '' "
                                     "AND endereco = '' AND cidade = '' AND bairro = '' AND uf = '' AND celular = '' AND "
                                     "observacoes = ''",
                          {QVariant::fromValue<qlonglong>(id)})
                  .toInt(),
              1);
    const QList<DadosRepresentante> l = ListaRepresentantes(strConn());
    QStringList nomes;
    for (const DadosRepresentante& x : l) nomes << x.nome;
    EXPECT_EQ(nomes, (QStringList{"ANA", "BRUNO D'ÁVILA", "CARLOS"}));
    EXPECT_EQ(l[1].rep_id, id);
    EXPECT_EQ(l[1].cpf, "01234567890123456789");
    EXPECT_EQ(l[1].cep, "01310100");
    EXPECT_EQ(l[1].px_desagio, "12,5");
    EXPECT_EQ(CelulasRepresentante(l[1]),
              (QStringList{"BRUNO D'ÁVILA", "", "", "01234567890123456789", "", "", "", "", "", "01310100", "12,5", ""}));
    EXPECT_EQ(CabecalhosRepresentantes().size(), 12);
}

TEST_F(RepresentantesTest, AtualizaLeEApaga) {
    std::optional<DadosRepresentante> r = LeRepresentante(strConn(), repAna);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nome, "ANA");
    r->nome = "ANA O'HARA";
    r->cidade = "CAMPINAS";
    EXPECT_TRUE(AtualizaDadosRepresentante(strConn(), *r));
    // Saving again with nothing changed still finds the row.
    EXPECT_TRUE(AtualizaDadosRepresentante(strConn(), *r));
    const std::optional<DadosRepresentante> lido = LeRepresentante(strConn(), repAna);
    EXPECT_EQ(lido->nome, "ANA O'HARA");
    EXPECT_EQ(lido->cidade, "CAMPINAS");
    EXPECT_EQ(lido->cpf, "123");

    EXPECT_TRUE(ApagaRepresentante(strConn(), repAna));
    // Gone at another workstation: neither the save nor a second delete finds it.
    EXPECT_FALSE(ApagaRepresentante(strConn(), repAna));
    EXPECT_FALSE(AtualizaDadosRepresentante(strConn(), *r));
    EXPECT_FALSE(LeRepresentante(strConn(), repAna));
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM representante").toInt(), 1);
    // Clients keep the id of a deleted representative.
    EXPECT_EQ(db::escalar(strConn(), "SELECT rep_id FROM cli_dados WHERE cli_id = 2").toLongLong(), repAna);
}

TEST_F(RepresentantesTest, ColunasNulasLidasComoVazias) {
    db::executar(strConn(), "INSERT INTO representante (nome) VALUES ('SÓ NOME')");
    const std::optional<DadosRepresentante> r = LeRepresentante(strConn(), db::ultimoId(strConn()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nome, "SÓ NOME");
    EXPECT_TRUE(r->telefone.isEmpty());
    EXPECT_TRUE(r->observacoes.isEmpty());
}

}  // namespace
