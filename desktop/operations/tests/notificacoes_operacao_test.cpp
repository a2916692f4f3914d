// The notices window's drawees and the older notice path's titles list only what each
// drawee still owes.
#include "notificacoes_operacao.h"

#include "banco.h"
#include "banco_teste.h"
#include "titulos_notificados_teste.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace notificacoes_operacao_teste {

// Starts each test from the same small data set: client 7, operation 400 and two registered
// drawees, with the operation's titles written last by GravaTitulosEstados.
class NotificacoesOperacaoBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so this check keeps the
        // statements below from running without a database.
        if (HasFatalFailure()) return;
        for (const char* t : {"digitacao", "sacados", "operacao", "cli_dados", "clientes", "configs_empresa"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* s : {
                 "INSERT INTO configs_empresa (configs_empresa_id, empresa) VALUES (1, 'Fomento Alfa')",
                 "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Comércio Sete', 198765432000110)",
                 "INSERT INTO cli_dados (cli_id, fone) VALUES (7, '(41) 9999-0000')",
                 "INSERT INTO operacao (operacao_id, cli_id, data_2) VALUES (400, 7, '2024-03-05')",
                 "INSERT INTO sacados (cnpj_cpf, sacado) VALUES (111111111000111, 'Comercial Beta'), "
                 "(122222222000122, 'Mercado Gama')",
             })
            db::executar(strConn(), QString::fromUtf8(s));
        GravaTitulosEstados(strConn(), 400, 7, 0);
    }
};

// The drawee whose only title was repurchased gets no notice; the other's lists what it owes.
TEST_F(NotificacoesOperacaoBanco, SoOsTitulosDevidos) {
    const QString devedor = QString::number(kSacadoEstados);
    // Two drawees are registered, yet the list must hold one, so being in sacados is not enough to
    // get a notice.
    EXPECT_EQ(SacadosNotificacao(strConn(), 400), QStringList{devedor});
    const QList<SacadoNotificacaoMdb> mdb = LeNotificacoesMdb(strConn(), 400);
    // Asserted rather than expected, because mdb[0] is read next.
    ASSERT_EQ(mdb.size(), 1);
    EXPECT_EQ(mdb[0].documento, devedor);
    QStringList doctos;
    for (const TituloNotificacaoMdb& t : mdb[0].titulos) doctos.append(t.duplicata);
    // Sorting takes the query's row order out of the comparison, so TitulosListados() has to come
    // in sorted order too.
    doctos.sort();
    EXPECT_EQ(doctos, TitulosListados());
}

}  // namespace notificacoes_operacao_teste
