// Return files of each bank whose remittance this program writes: every record binds to the
// title its remittance sent, the classes follow the bank, and applying leaves the
// settlements, releases, numbers, cnab rows and posting pairs expected; applied twice,
// with a title settled at another workstation meanwhile, from two workstations, and with
// a failure midway, nothing is settled or posted twice and nothing half-written stays.
#include "aplica_retorno.h"
#include "banco.h"
#include "atualizacoes.h"
#include "cnab_teste.h"
#include "conexao_cnab.h"
#include "estacao_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "retorno.h"

namespace quelvar::cnab::teste_aplica {
namespace {

using quelvar::teste::EstacaoTeste;
using quelvar::teste::PrompterRoteiro;

class AplicaRetornoTest : public teste::CnabBanco {
protected:
    void SetUp() override {
        // Every test starts from the fixture as loaded.
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        CnabBanco::SetUp();
        quelvar::strConn = strConn();
    }
    void TearDown() override {
        quelvar::strConn.clear();
        CnabBanco::TearDown();
    }

    struct Lido {
        ArquivoRetorno arquivo;
        QList<RegistroRetorno> registros;
        QList<Vinculo> vinculos;
        QList<LinhaClasse> orfaos, pagos, enviados, ignorados;
    };
    Lido le(const QString& nome) {
        Lido l;
        const ResultadoCarga c = CarregaRetorno(
            servidor().raiz + QStringLiteral("/cnab/tests/retornos/") + nome, &l.arquivo, true);
        EXPECT_EQ(c.situacao, CargaRetorno::Lida) << c.erro.toStdString();
        l.registros = LeRegistros(l.arquivo);
        l.vinculos = Vincula(strConn(), l.registros);
        const int b = l.arquivo.BancoArquivo;
        l.orfaos = Classifica(Classe::Orfaos, l.registros, l.vinculos, b);
        l.pagos = Classifica(Classe::Pagos, l.registros, l.vinculos, b);
        l.enviados = Classifica(Classe::Enviados, l.registros, l.vinculos, b);
        l.ignorados = Classifica(Classe::Ignorados, l.registros, l.vinculos, b);
        return l;
    }
    static QStringList ids(const QList<LinhaClasse>& ls) {
        QStringList r;
        for (const LinhaClasse& l : ls) r << (l.marcador ? QStringLiteral("-") : QString::number(*ChaveTitulo(l.id)));
        return r;
    }
    QVariant v(const QString& sql, const QVariantList& valores = {}) { return db::escalar(strConn(), sql, valores); }
    qint64 conta(const QString& tabela) { return v("SELECT COUNT(*) FROM " + tabela).toLongLong(); }
    // Ledger rows as "historico valor docto | descricao conta data cnab digitacao".
    QStringList lancamentos() {
        QStringList r;
        QSqlQuery q = db::executar(strConn(), "SELECT historico_id, CAST(valor AS CHAR), docto, descricao, conta_id, data_lanc, cnab, "
                                              "digitacao_id FROM entradas ORDER BY entrada_id");
        while (q.next())
            r << QStringLiteral("%1 %2 %3 | %4 %5 %6 %7 %8")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(5).toDate().toString(Qt::ISODate), q.value(6).toString(),
                          q.value(7).toString());
        return r;
    }
    // Under each ledger row, one cash line per title, naming a settled title, in the row's
    // account and date, summing to the row's total.
    void caixaBate() {
        EXPECT_EQ(v("SELECT COUNT(*) FROM entradas e WHERE e.valor <> (SELECT SUM(c.valor) FROM caixa_nova c WHERE "
                    "c.entrada_id = e.entrada_id)")
                      .toLongLong(),
                  0);
        EXPECT_EQ(v("SELECT COUNT(*) FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE "
                    "c.conta_id <> e.conta_id OR c.data_lanc <> e.data_lanc OR c.data_computer IS NULL OR NOT EXISTS "
                    "(SELECT 1 FROM digitacao d WHERE d.digitacao_id = c.digitacao_id AND d.baixado = 5 AND "
                    "d.conta_id = c.conta_id)")
                      .toLongLong(),
                  0);
        EXPECT_EQ(v("SELECT COUNT(*) FROM (SELECT entrada_id, digitacao_id FROM caixa_nova GROUP BY entrada_id, "
                    "digitacao_id HAVING COUNT(*) > 1) x")
                      .toLongLong(),
                  0);
    }
    QString estado(qint64 id) {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT baixado, tipo_baixa, baixa, CAST(mora_valor AS CHAR), CAST(desconto AS CHAR), observacao, conta_id, "
                                   "data_tr = CURDATE(), nosso_numero, baixa_vencido, cnab_id = (SELECT MAX(cnab_id) "
                                   "FROM cnab WHERE cnab.digitacao_id = digitacao.digitacao_id) FROM digitacao "
                                   "WHERE digitacao_id = ?",
                                   {id});
        if (!q.next()) return "(none)";
        QStringList r;
        for (int i = 0; i < 11; ++i)
            r << (q.value(i).isNull() ? QStringLiteral("NULL")
                  : q.value(i).typeId() == QMetaType::QDate ? q.value(i).toDate().toString(Qt::ISODate)
                                                             : q.value(i).toString());
        return r.join(u'|');
    }
    QStringList linhasCnab() {
        QStringList r;
        QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id, retorno, retorno_data, data_evento FROM cnab ORDER "
                                              "BY cnab_id");
        while (q.next())
            r << q.value(0).toString() + " " + q.value(1).toString() + " " +
                     q.value(2).toDateTime().toString("yyyy-MM-dd hh:mm:ss") + " " +
                     q.value(3).toDateTime().toString("yyyy-MM-dd hh:mm:ss");
        return r;
    }
    static QStringList textos(const QList<quelvar::teste::MensagemMostrada>& ms) {
        QStringList r;
        for (const auto& m : ms) r << m.titulo + ": " + m.texto;
        return r;
    }
    ResultadoAplicacao aplica(const Lido& l, qint64 contaId, const std::function<void()>& aoIniciar = {}) {
        return AplicaRetorno(strConn(),
                             {contaId, l.orfaos, l.pagos, l.enviados, l.arquivo.BancoArquivo, l.arquivo.NomeBancoArquivo},
                             aoIniciar);
    }
    // The one message that lists the titles found settled and those paid with a discount.
    static QStringList avisos(const QStringList& linhas) {
        if (linhas.isEmpty()) return {};
        return {kTituloAvisosRetorno + ": " + linhas.join("\r\n")};
    }

    PrompterRoteiro prompter_;
};

TEST_F(AplicaRetornoTest, EachBankRoundTripsAndASecondApplicationChangesNothing) {
    const struct {
        const char* arquivo;
        qint64 conta, base;
        QStringList orfaos, enviados;
        QString numero1, numero7;  // nosso_numero of titles 1 and 7 afterwards
        QString motivoOrfao8;      // 24 at 237 is a rejection
    } casos[] = {
        {"bradesco.ret", 10, 100, {"102", "108"}, {"101"}, "12345678901", "NULL", "24 - CEP Irregular"},
        {"bb12.ret", 11, 200, {"202"}, {"201"}, "12345678901", "NULL", ""},
        {"bb10.ret", 12, 300, {"302"}, {"301"}, "12345678901", "NULL", ""},
        {"itau.ret", 13, 400, {"402"}, {"401", "407"}, "12345678", "77777777", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        prompter_.mensagens.clear();
        // Notes typed before the return keep their text.
        db::executar(strConn(), "UPDATE digitacao SET observacao = 'NOTA' WHERE digitacao_id IN (?, ?)",
                     {c.base + 2, c.base + 4});
        const Lido l = le(c.arquivo);
        ASSERT_EQ(l.registros.size(), c.base == 400 ? 10 : 9);
        // Every record binds to the title its remittance sent, except the unknown key.
        for (qsizetype i = 0; i < 8; ++i) {
            EXPECT_TRUE(l.vinculos[i].ok) << i;
            EXPECT_EQ(l.vinculos[i].id, c.base + 1 + i);
        }
        EXPECT_FALSE(l.vinculos.last().ok);
        EXPECT_EQ(l.vinculos[1].vencimento, "10/01/2030");  // year 30 read as 2030
        EXPECT_EQ(l.vinculos[0].valor, "R$ 1.234,56");
        EXPECT_EQ(ids(l.orfaos), c.orfaos);
        EXPECT_EQ(ids(l.pagos), (QStringList{QString::number(c.base + 3), QString::number(c.base + 4)}));
        EXPECT_EQ(ids(l.enviados), c.enviados);
        EXPECT_EQ(ids(l.ignorados), (QStringList{"999999"}));
        EXPECT_EQ(l.pagos[1].textos(true),
                  (QStringList{l.registros[3].numero, "55", l.registros[3].nossoNumero, "R$ 300,00", "20/07/2024",
                               "06 - Liquidacao Normal", "R$ 1,23", "R$ 1,00", "07/03/2007"}));

        const ResultadoAplicacao r = aplica(l, c.conta);
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(r.numerados, c.enviados.size());
        EXPECT_EQ(textos(prompter_.mensagens), avisos({"Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50",
                                                       "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
        const QString cc = QString::number(c.conta);
        EXPECT_EQ(lancamentos(), (QStringList{"25 1300.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB " + cc + " 2007-03-07 1 0",
                                              "13 1.2300 MORA | MORA DE TÍTULOS VIA CNAB " + cc + " 2007-03-07 1 0",
                                              "17 -3.5000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB " + cc +
                                                  " 2007-03-07 1 0"}));
        caixaBate();
        const QString o = QString::number(c.base);
        EXPECT_EQ(estado(c.base + 3), "5|5|2007-03-05|0.0000|2.5000| CNAB: 06 - Liquidacao Normal|" + cc + "|0|NULL|0|1");
        EXPECT_EQ(estado(c.base + 4), "5|5|2007-03-07|1.2300|1.0000|NOTA CNAB: 06 - Liquidacao Normal|" + cc +
                                          "|0|NULL|0|1");
        EXPECT_EQ(estado(c.base + 2), "0|0|NULL|0.0000|0.0000|NOTA CNAB: 03 - Entr. Rejeitada|0|1|NULL|0|NULL");
        EXPECT_EQ(estado(c.base + 1), "0|0|NULL|0.0000|0.0000|NULL|" + cc + "|0|" + c.numero1 + "|0|NULL");
        EXPECT_EQ(estado(c.base + 7).section(u'|', 8, 8), c.numero7);
        const QString orfao8 =
            c.motivoOrfao8.isEmpty() ? "0|0|NULL|0.0000|0.0000|NULL|" + cc + "|0|NULL|0|NULL"
                                     : "0|0|NULL|0.0000|0.0000| CNAB: " + c.motivoOrfao8 + "|0|1|NULL|0|NULL";
        EXPECT_EQ(estado(c.base + 8), orfao8);
        for (int s : {5, 6}) EXPECT_EQ(estado(c.base + s), "0|0|NULL|0.0000|0.0000|NULL|" + cc + "|0|NULL|0|NULL");
        QStringList cnab{QString::number(c.base + 2) + " 03 - Entr. Rejeitada 2026-03-10 00:00:00 2026-03-10 09:30:00"};
        if (!c.motivoOrfao8.isEmpty())
            cnab << QString::number(c.base + 8) + " " + c.motivoOrfao8 + " 2026-03-10 00:00:00 2026-03-10 09:30:00";
        cnab << QString::number(c.base + 3) + " 06 - Liquidacao Normal 2007-03-05 00:00:00 2026-03-10 09:30:00"
             << QString::number(c.base + 4) + " 06 - Liquidacao Normal 2007-03-07 00:00:00 2026-03-10 09:30:00";
        EXPECT_EQ(linhasCnab(), cnab);

        // The same file again: settles, posts and releases nothing; says why.
        prompter_.mensagens.clear();
        const QString antes = estado(c.base + 2) + estado(c.base + 3) + estado(c.base + 4);
        const ResultadoAplicacao r2 = aplica(le(c.arquivo), c.conta);
        ASSERT_TRUE(r2.aplicado) << r2.erro.toStdString();
        EXPECT_EQ(r2.baixados + r2.liberados, 0);
        // Their numbers are the bank's already: none changed.
        EXPECT_EQ(r2.numerados, 0);
        EXPECT_EQ(linhasCnab(), cnab);
        EXPECT_EQ(conta("entradas"), 3);
        caixaBate();
        EXPECT_EQ(estado(c.base + 2) + estado(c.base + 3) + estado(c.base + 4), antes);
        EXPECT_EQ(textos(prompter_.mensagens),
                  avisos({"Titulo NF-2024/00 já baixado.", "Titulo 55 já baixado."}));
    }
}

// The further banks' returns, keyed from their remittances as written: 409, 356 and 399
// share a layout; 479 keeps its discount at 228-240 and its credit date at 280-285.
TEST_F(AplicaRetornoTest, TheFurtherBanksRoundTripFromTheirRemittances) {
    const QString aberto = QStringLiteral("0|0|NULL|0.0000|0.0000|NULL|%1|0|%2|0|NULL");
    const QString orfao = QStringLiteral("0|0|NULL|0.0000|0.0000| CNAB: 03 - Entr. Rejeitada|0|1|NULL|0|NULL");
    const QString pago = QStringLiteral("5|5|%1|%2|%3| CNAB: 06 - Liquidacao Normal|%4|0|NULL|0|1");
    const struct {
        const char* arquivo;
        qint64 conta;
        QList<qint64> chaves;  // of the records in order; 0 for the unknown key
        QStringList orfaos, pagos, enviados, semClasse;  // "-": the list's placeholder row
        QStringList mensagens, lancamentos;
        QList<std::pair<qint64, QString>> estados;
        QStringList cnab;
    } casos[] = {
        {"unibanco.ret", 20, {2001, 2002, 2001, 0}, {}, {"2002"}, {"2001"}, {"09 - Baixa Automatica"},
         {"Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50"},
         {"25 1000.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 20 2007-03-05 1 0",
          "13 1.2500 MORA | MORA DE TÍTULOS VIA CNAB 20 2007-03-05 1 0",
          "17 -2.5000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 20 2007-03-05 1 0"},
         {{2001, aberto.arg("20", "40912345678")}, {2002, pago.arg("2007-03-05", "1.2500", "2.5000", "20")}},
         {"2002 06 - Liquidacao Normal 2007-03-05 00:00:00 2026-03-10 09:30:00"}},
        {"real.ret", 23, {2301, 2302, 2303, 2302, 0}, {"2301"}, {"2302"}, {"2303"}, {"14 - Titulo Prorrogado"},
         {},
         {"25 250.5000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 23 2007-03-07 1 0"},
         {{2301, orfao},
          {2302, pago.arg("2007-03-07", "0.0000", "0.0000", "23")},
          {2303, aberto.arg("23", "35600000003")}},
         {"2301 03 - Entr. Rejeitada 2026-03-10 00:00:00 2026-03-10 09:30:00",
          "2302 06 - Liquidacao Normal 2007-03-07 00:00:00 2026-03-10 09:30:00"}},
        {"hsbc.ret", 24, {2401, 2402, 2403, 0}, {}, {"2402", "2403"}, {"2401"}, {},
         {"Titulo 7788 PAGO COM DESCONTO. Desconto de: R$ 2,50",
          "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"},
         {"25 300.5000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 24 2007-03-07 1 0",
          "13 1.2300 MORA | MORA DE TÍTULOS VIA CNAB 24 2007-03-07 1 0",
          "17 -3.5000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 24 2007-03-07 1 0"},
         {{2401, aberto.arg("24", "39900000001")},
          {2402, pago.arg("2007-03-05", "0.0000", "2.5000", "24")},
          {2403, pago.arg("2007-03-07", "1.2300", "1.0000", "24")}},
         {"2402 06 - Liquidacao Normal 2007-03-05 00:00:00 2026-03-10 09:30:00",
          "2403 06 - Liquidacao Normal 2007-03-07 00:00:00 2026-03-10 09:30:00"}},
        {"b479.ret", 25, {2501, 2502, 2502, 0}, {"2502"}, {"2501"}, {"-"}, {"24 - Liquidação em cartório"},
         {"Titulo 12/345-6 PAGO COM DESCONTO. Desconto de: R$ 1,00"},
         {"25 1234.5600 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 25 2007-03-07 1 0",
          "13 2.0000 MORA | MORA DE TÍTULOS VIA CNAB 25 2007-03-07 1 0",
          "17 -1.0000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 25 2007-03-07 1 0"},
         {{2501, pago.arg("2007-03-07", "2.0000", "1.0000", "25")}, {2502, orfao}},
         {"2502 03 - Entr. Rejeitada 2026-03-10 00:00:00 2026-03-10 09:30:00",
          "2501 06 - Liquidacao Normal 2007-03-07 00:00:00 2026-03-10 09:30:00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql", "db/fixtures/cnab_bancos.sql"});
        prompter_.mensagens.clear();
        const Lido l = le(c.arquivo);
        ASSERT_EQ(l.registros.size(), c.chaves.size());
        for (qsizetype i = 0; i < c.chaves.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(l.vinculos[i].ok, c.chaves[i] != 0);
            if (c.chaves[i] != 0) {
                EXPECT_EQ(l.vinculos[i].id, c.chaves[i]);
            }
        }
        // Bound records agree with the stored values, so these are shown formatted.
        EXPECT_EQ(l.vinculos[0].valor, l.registros[0].textos().value(3));
        EXPECT_EQ(ids(l.orfaos), c.orfaos);
        EXPECT_EQ(ids(l.pagos), c.pagos);
        EXPECT_EQ(ids(l.enviados), c.enviados);
        EXPECT_EQ(ids(l.ignorados), (QStringList{"999999"}));
        // A bound record of another code goes into no class list.
        QStringList semClasse;
        for (qsizetype i = 0; i < l.registros.size(); ++i) {
            const QString codigo = l.registros[i].cobranca.left(2);
            if (l.vinculos[i].ok && codigo != "02" && codigo != "03" && codigo != "06") semClasse << l.registros[i].cobranca;
        }
        EXPECT_EQ(semClasse, c.semClasse);

        const ResultadoAplicacao r = aplica(l, c.conta);
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(textos(prompter_.mensagens), avisos(c.mensagens));
        EXPECT_EQ(lancamentos(), c.lancamentos);
        caixaBate();
        for (const auto& [id, esperado] : c.estados) EXPECT_EQ(estado(id), esperado) << id;
        EXPECT_EQ(linhasCnab(), c.cnab);

        // Applied again: nothing more is settled or posted.
        const ResultadoAplicacao r2 = aplica(le(c.arquivo), c.conta);
        ASSERT_TRUE(r2.aplicado) << r2.erro.toStdString();
        EXPECT_EQ(r2.baixados, 0);
        EXPECT_EQ(lancamentos(), c.lancamentos);
        EXPECT_EQ(linhasCnab(), c.cnab);
        caixaBate();
    }
}

TEST_F(AplicaRetornoTest, ATitleSettledAtAnotherWorkstationAfterTheQuestionsIsSettledOnce) {
    const Lido l = le("bradesco.ret");
    EstacaoTeste outra;
    const ResultadoAplicacao r = aplica(l, 10, [&] {
        outra.executa([&] {
            db::executar(strConn(), "UPDATE digitacao SET baixado = 1, baixa = '2026-03-09' WHERE digitacao_id = 103");
        });
    });
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(r.baixados, 1);
    // Only title 104 is in the pairs.
    EXPECT_EQ(lancamentos(), (QStringList{"25 300.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                          "13 1.2300 MORA | MORA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                          "17 -1.0000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 10 2007-03-07 1 0"}));
    caixaBate();
    EXPECT_EQ(estado(103), "1|0|2026-03-09|0.0000|0.0000|NULL|10|0|NULL|0|NULL");
    EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id = 103").toInt(), 0);
    // The discount is named only for the title this return settled.
    EXPECT_EQ(textos(prompter_.mensagens),
              avisos({"Titulo NF-2024/00 já baixado.", "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
}

TEST_F(AplicaRetornoTest, TwoWorkstationsApplyingTheSameFilePostOnce) {
    const Lido l = le("bradesco.ret");
    EstacaoTeste outra;
    // The other workstation applies it whole while this one has answered its questions.
    const ResultadoAplicacao r = aplica(l, 10, [&] {
        const ResultadoAplicacao r2 = outra.executa([&] { return aplica(l, 10); });
        EXPECT_TRUE(r2.aplicado) << r2.erro.toStdString();
        EXPECT_EQ(r2.baixados, 2);
    });
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(r.baixados + r.liberados, 0);
    EXPECT_EQ(conta("entradas"), 3);
    EXPECT_EQ(conta("cnab"), 4);
    caixaBate();
}

TEST_F(AplicaRetornoTest, AFailureMidwayLeavesNothingWritten) {
    const Lido l = le("bradesco.ret");
    EstacaoTeste outra;
    outra.executa([&] { db::executar(strConn(), "RENAME TABLE caixa_nova TO caixa_nova_fora"); });
    const QString antes = estado(102) + estado(103) + estado(104) + estado(101);
    const ResultadoAplicacao r = aplica(l, 10);
    outra.executa([&] { db::executar(strConn(), "RENAME TABLE caixa_nova_fora TO caixa_nova"); });
    EXPECT_FALSE(r.aplicado);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_EQ(conta("cnab"), 0);
    EXPECT_EQ(conta("entradas"), 0);
    EXPECT_EQ(estado(102) + estado(103) + estado(104) + estado(101), antes);
    // Applied again once the table is back, it goes through.
    const ResultadoAplicacao r2 = aplica(l, 10);
    ASSERT_TRUE(r2.aplicado) << r2.erro.toStdString();
    EXPECT_EQ(r2.baixados, 2);
    caixaBate();
}

TEST_F(AplicaRetornoTest, QuestionsComeFirstInOrder) {
    // 103 settled before the return; 104 due six days before its payment; 101 paid with no
    // date in the file.
    db::executar(strConn(), "UPDATE digitacao SET baixado = 1 WHERE digitacao_id = 103");
    db::executar(strConn(), "UPDATE digitacao SET vencimento = '2007-03-01' WHERE digitacao_id = 104");
    Lido l = le("bradesco.ret");
    LinhaClasse semData = l.pagos[1];
    semData.id = "101";
    semData.docto = "12/345-6";
    semData.dataPagamento = QDate();
    l.pagos.append(semData);
    for (Resposta a : {Resposta::Ok, Resposta::Yes, Resposta::Ok}) prompter_.respostas.enqueue(a);
    const ResultadoAplicacao r = aplica(l, 10);
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    // The late-payment question asks per title; the warnings come together at the end.
    EXPECT_EQ(textos(prompter_.mensagens),
              QStringList({"Atencao: Títulos pagos sem data de pagamento, não baixados: 12/345-6",
                           "Titulo pago fora da Data: Titulo 55 está vencido há: 6 dias, deseja marcar como vencido?"}) +
                  avisos({"Titulo NF-2024/00 já baixado.", "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
    EXPECT_EQ(prompter_.mensagens[1].botoes, Botoes::YesNo);
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[2].icone, Icone::Exclamacao);
    EXPECT_EQ(estado(104).section(u'|', 9, 9), "1");
    EXPECT_EQ(estado(101).section(u'|', 0, 0), "0");
    EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id IN (101, 103)").toInt(), 0);
    EXPECT_EQ(lancamentos().value(0), "25 300.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0");
}

TEST_F(AplicaRetornoTest, AReturnWithoutPaidTitlesPostsNothingAndAOneCentDifferenceStillBinds) {
    db::executar(strConn(), "UPDATE digitacao SET valor = 1234.57 WHERE digitacao_id = 101");
    Lido l = le("bradesco.ret");
    EXPECT_TRUE(l.vinculos[0].ok);
    EXPECT_EQ(l.vinculos[0].valor, "1234,57");  // the stored value as it is
    EXPECT_EQ(l.vinculos[0].vencimento, "2024-07-15");
    l.pagos = Classifica(Classe::Pagos, {}, {}, 237);
    const ResultadoAplicacao r = aplica(l, 10);
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(conta("entradas"), 0);
    EXPECT_EQ(r.liberados, 2);
    EXPECT_EQ(r.numerados, 1);
}

// A paid record whose face value, interest or discount holds anything but digits is not
// applied and is named by line, field and key; the clean records go through, a blank
// interest or discount reading 0; a title without a document number is named by its key
// and the bank's number.
TEST_F(AplicaRetornoTest, APaidRecordWithAnUnreadableAmountIsLeftOutAndNamed) {
    const Lido l = le("bradesco_ilegivel.ret");
    EXPECT_EQ(ids(l.pagos), (QStringList{"103", "104", "105", "106", "107", "108"}));
    // Shown as unreadable, never as 0,00, and left out of the paid total.
    EXPECT_EQ(l.pagos[0].valor, kIlegivel);
    EXPECT_EQ(l.pagos[1].mora, kIlegivel);
    EXPECT_EQ(l.pagos[2].desconto, kIlegivel);
    EXPECT_NE(l.pagos[1].valor, kIlegivel);
    EXPECT_EQ(SomaValores({l.pagos[0]}), Moeda{});
    EXPECT_EQ(SomaValores({l.pagos[1]}), l.pagos[1].valorMoeda);
    EXPECT_NE(l.pagos[1].valorMoeda, Moeda{});
    const QString antes = estado(103) + estado(104) + estado(105) + estado(107);
    const ResultadoAplicacao r = aplica(l, 10);
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(r.baixados, 2);
    EXPECT_EQ(r.totalValores, Moeda::deTexto("1010,01", 2).value());
    EXPECT_EQ(r.totalMora, Moeda{});
    EXPECT_EQ(r.totalDescontos, Moeda::deTexto("1,00", 2).value());
    EXPECT_EQ(textos(prompter_.mensagens),
              QStringList({"Atencao: Títulos pagos com valor ilegível no arquivo, não baixados:\r\n"
                           "Linha 2, ID Interno 103: valor do título (posições 153 a 165)\r\n"
                           "Linha 3, ID Interno 104: juros de mora (posições 267 a 279)\r\n"
                           "Linha 4, ID Interno 105: desconto (posições 241 a 253)\r\n"
                           "Linha 6, ID Interno 107: valor do título (posições 153 a 165)"}) +
                  avisos({"Titulo ID Interno 108, Nosso Numero 88888888888 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
    EXPECT_EQ(lancamentos(), (QStringList{"25 1010.0100 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                          "17 -1.0000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 10 2007-03-07 1 0"}));
    caixaBate();
    EXPECT_EQ(estado(103) + estado(104) + estado(105) + estado(107), antes);
    EXPECT_EQ(estado(103).section(u'|', 0, 0), "0");
    EXPECT_EQ(estado(106), "5|5|2007-03-07|0.0000|0.0000| CNAB: 06 - Liquidacao Normal|10|0|NULL|0|1");
    EXPECT_EQ(estado(108).section(u'|', 0, 4), "5|5|2007-03-07|0.0000|1.0000");
    EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id IN (103, 104, 105, 107)").toInt(), 0);
}

// A paid record whose face value is more than a cent away from the stored title's is not
// settled: named with both values beside the unreadable ones before anything is written,
// or after, when another workstation changed the value once the questions were asked. A
// cent either way is a rounding, settled for what the file says.
TEST_F(AplicaRetornoTest, APaidRecordWhoseValueIsNotTheTitlesIsLeftOutAndNamed) {
    const Lido l = le("bradesco_valores.ret");
    EXPECT_EQ(ids(l.pagos), (QStringList{"102", "103", "104", "105", "106", "107", "108"}));
    const QList<qint64> fora{102, 103, 105, 106, 107};
    QString antes;
    for (qint64 id : fora) antes += estado(id);
    EstacaoTeste outra;
    const ResultadoAplicacao r = aplica(l, 10, [&] {
        outra.executa([&] { db::executar(strConn(), "UPDATE digitacao SET valor = 1200 WHERE digitacao_id = 105"); });
    });
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(r.baixados, 2);
    EXPECT_EQ(r.totalValores, Moeda::deTexto("310,02", 2).value());
    EXPECT_EQ(textos(prompter_.mensagens),
              QStringList({"Atencao: Títulos pagos com valor ilegível no arquivo, não baixados:\r\n"
                           "Linha 2, ID Interno 102: valor do título (posições 153 a 165)\r\n\r\n"
                           "Títulos pagos com valor diferente do título gravado, não baixados:\r\n"
                           "Linha 3, ID Interno 103: R$ 1.000.000,00 no arquivo, R$ 1.000,00 gravado\r\n"
                           "Linha 6, ID Interno 106: R$ 1.000,02 no arquivo, R$ 1.000,00 gravado\r\n"
                           "Linha 7, ID Interno 107: R$ 14,98 no arquivo, R$ 15,00 gravado"}) +
                  avisos({"Titulo 99/1 não baixado: R$ 999,99 no arquivo, R$ 1.200,00 gravado."}));
    QString depois;
    for (qint64 id : fora) depois += estado(id);
    EXPECT_EQ(depois, antes);
    EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id IN (102, 103, 105, 106, 107)").toInt(), 0);
    EXPECT_EQ(estado(104).section(u'|', 0, 2), "5|5|2007-03-07");
    EXPECT_EQ(estado(108).section(u'|', 0, 2), "5|5|2007-03-07");
    // Posted for what the file says of the two settled.
    EXPECT_EQ(v("SELECT CAST(SUM(valor) AS CHAR) FROM entradas WHERE historico_id = 25 AND conta_id = 10").toString(),
              "310.0200");
    EXPECT_EQ(v("SELECT CAST(SUM(valor) AS CHAR) FROM caixa_nova WHERE conta_id = 10").toString(), "310.0200");
}

// A return is posted only to an account of the file's bank: another bank is refused
// before anything is written; an account with no bank number asks once.
TEST_F(AplicaRetornoTest, TheAccountMustBeOfTheFilesBank) {
    const Lido l = le("bradesco.ret");
    const QString antes = estado(101) + estado(102) + estado(103) + estado(104);
    const ResultadoAplicacao r = aplica(l, 13);  // Itaú
    EXPECT_FALSE(r.aplicado);
    EXPECT_EQ(r.erro, "O arquivo de retorno é do banco 237 (BRADESCO) e a conta escolhida é do banco 341 (Itau): o "
                      "retorno não foi aplicado.");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(conta("entradas") + conta("cnab"), 0);
    EXPECT_EQ(estado(101) + estado(102) + estado(103) + estado(104), antes);

    for (const char* numero : {"", "BRA"}) {
        SCOPED_TRACE(numero);
        db::executar(strConn(), "UPDATE contas SET banco_numero = NULLIF(?, '') WHERE conta_id = 10", {numero});
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::No);
        const ResultadoAplicacao nao = aplica(l, 10);
        EXPECT_FALSE(nao.aplicado);
        EXPECT_TRUE(nao.cancelado);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "A conta escolhida não tem o número do banco cadastrado.\r\nO arquivo de "
                                                "retorno é do banco 237 (BRADESCO). Deseja aplicar o retorno nesta conta?");
        EXPECT_EQ(prompter_.mensagens[0].titulo, kTituloConfereBanco);
        EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(conta("entradas") + conta("cnab"), 0);
    }
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    const ResultadoAplicacao sim = aplica(l, 10);
    ASSERT_TRUE(sim.aplicado) << sim.erro.toStdString();
    EXPECT_EQ(sim.baixados, 2);
    EXPECT_EQ(prompter_.mensagens.size(), 2);  // the question once, then the warnings
}

// The general cash takes no bank return, even marked for the bank program with the file's
// bank: settling there means a repurchase, whose reversal books the opposite signs.
TEST_F(AplicaRetornoTest, TheGeneralCashTakesNoBankReturn) {
    db::executar(strConn(), "UPDATE contas SET banco_numero = '237', cnab = 1 WHERE conta_id = 1");
    const Lido l = le("bradesco.ret");
    const QString antes = estado(101) + estado(102) + estado(103) + estado(104);
    const ResultadoAplicacao r = aplica(l, 1);
    EXPECT_FALSE(r.aplicado);
    EXPECT_EQ(r.erro, "A conta escolhida é o caixa geral, não uma conta de banco: o retorno não foi aplicado.");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(conta("entradas") + conta("cnab"), 0);
    EXPECT_EQ(estado(101) + estado(102) + estado(103) + estado(104), antes);
}

// The program runs no upgrade step: it leaves alone a database of another version.
TEST_F(AplicaRetornoTest, ADatabaseOfAnotherVersionIsNotConnectedTo) {
    EXPECT_NO_THROW(ConfereVersaoBanco(strConn()));
    for (const qint64 versao : {qint64{kVersaoBanco} - 1, qint64{kVersaoBanco} + 1}) {
        db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (1, ?) ON DUPLICATE "
                                "KEY UPDATE bd_versao = VALUES(bd_versao)",
                     {versao});
        try {
            ConfereVersaoBanco(strConn());
            ADD_FAILURE() << versao;
        } catch (const VersaoRecusada& e) {
            EXPECT_EQ(e.texto(), MensagemVersaoBanco(versao));
        }
    }
    db::executar(strConn(), "UPDATE configs_empresa SET bd_versao = ?", {kVersaoBanco});
    EXPECT_NO_THROW(ConfereVersaoBanco(strConn()));
}

// The late-payment question went by the due date read before the transaction: a title
// extended, protested or given another due date at another workstation in between is left
// out and named, and keeps its state (no late mark for a payment the extension made early).
TEST_F(AplicaRetornoTest, ATitleWhoseSituationChangedAfterTheQuestionsIsLeftOutAndNamed) {
    const struct {
        const char* nome;
        const char* mudanca;
    } casos[] = {
        {"prorrogado", "UPDATE digitacao SET prorrogado = 1, vencimento = '2007-03-20' WHERE digitacao_id = 104"},
        {"protestado", "UPDATE digitacao SET protesto = 1 WHERE digitacao_id = 104"},
        {"outro vencimento", "UPDATE digitacao SET vencimento = '2007-03-06' WHERE digitacao_id = 104"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        prompter_.mensagens.clear();
        // Paid on 07/03, six days after its due date: the question is asked, and answered Yes.
        db::executar(strConn(), "UPDATE digitacao SET vencimento = '2007-03-01' WHERE digitacao_id = 104");
        prompter_.respostas.enqueue(Resposta::Yes);
        const Lido l = le("bradesco.ret");
        EstacaoTeste outra;
        QString depoisDaMudanca;
        const ResultadoAplicacao r = aplica(l, 10, [&] {
            outra.executa([&] { db::executar(strConn(), c.mudanca); });
            depoisDaMudanca = estado(104);
        });
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(r.baixados, 1);
        EXPECT_EQ(textos(prompter_.mensagens),
                  QStringList({"Titulo pago fora da Data: Titulo 55 está vencido há: 6 dias, deseja marcar como vencido?"}) +
                      avisos({"Titulo 55 não baixado: prorrogação, protesto ou vencimento alterado em outra estação.",
                              "Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50"}));
        EXPECT_EQ(estado(104), depoisDaMudanca);
        EXPECT_EQ(estado(104).section(u'|', 0, 0), "0");
        EXPECT_EQ(estado(104).section(u'|', 9, 9), "0");
        EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id = 104").toInt(), 0);
        EXPECT_EQ(lancamentos(), (QStringList{"25 1000.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-05 1 0",
                                              "17 -2.5000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 10 2007-03-05 1 0"}));
        caixaBate();
    }
}

// A file naming one title twice, once at a face value more than a cent off and once at its
// own, in either order, or twice at its own: the exact record settles the title once; the
// wrong one is listed with both values; a second exact one is named as repeated. No record
// is named twice, and none as settled already.
TEST_F(AplicaRetornoTest, ATitleTwiceInTheFileIsSettledOnceByItsExactRecord) {
    const QString diferente = "Atencao: Títulos pagos com valor diferente do título gravado, não baixados:\r\n"
                              "Linha 9, ID Interno 104: R$ 310,00 no arquivo, R$ 300,00 gravado";
    const struct {
        const char* nome;
        bool erradoPrimeiro;
        bool repeteExato;  // the second record at the title's own value too
        QStringList mensagens;
    } casos[] = {
        {"errado antes do exato", true, false,
         QStringList{diferente} + avisos({"Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50",
                                          "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"})},
        {"exato antes do errado", false, false,
         QStringList{diferente} + avisos({"Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50",
                                          "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"})},
        {"exato duas vezes", false, true,
         avisos({"Titulo 55 repetido no arquivo: linha 9 não aplicada, o título foi tratado pela linha %1.",
                 "Titulo NF-2024/00 PAGO COM DESCONTO. Desconto de: R$ 2,50",
                 "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        prompter_.mensagens.clear();
        Lido l = le("bradesco.ret");
        ASSERT_EQ(ids(l.pagos), (QStringList{"103", "104"}));
        const int linhaExata = l.pagos[1].linha;
        LinhaClasse outra = l.pagos[1];
        outra.linha = 9;
        if (!c.repeteExato) {
            outra.valorMoeda = Moeda::deTexto("310,00", 2).value();
            outra.valor = "R$ 310,00";
        }
        if (c.erradoPrimeiro)
            l.pagos.insert(1, outra);
        else
            l.pagos.append(outra);
        const ResultadoAplicacao r = aplica(l, 10);
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(r.baixados, 2);
        QStringList esperadas = c.mensagens;
        for (QString& m : esperadas)
            if (m.contains("%1")) m = m.arg(linhaExata);
        EXPECT_EQ(textos(prompter_.mensagens), esperadas);
        EXPECT_EQ(estado(104), "5|5|2007-03-07|1.2300|1.0000| CNAB: 06 - Liquidacao Normal|10|0|NULL|0|1");
        EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id = 104").toInt(), 1);
        EXPECT_EQ(lancamentos(), (QStringList{"25 1300.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                              "13 1.2300 MORA | MORA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                              "17 -3.5000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 10 2007-03-07 1 0"}));
        caixaBate();
    }
}

// A paid record whose title another workstation deleted after the file was read (while the
// lists are looked at, during the late-payment question, or once the questions are
// answered) is settled nowhere and named with its line and amount, each record of it;
// the other title is settled and posted alone, and a sent title deleted too is not
// counted as numbered.
TEST_F(AplicaRetornoTest, APaidRecordWhoseTitleIsGoneIsNamedWithItsLineAndAmount) {
    const QString pergunta = "Titulo 55 está vencido há: 6 dias, deseja marcar como vencido?";
    const QString gone4 = "Titulo NF-2024/00 não encontrado: não baixado (linha 4, R$ 1.000,00).";
    const QString gone9 = "Titulo NF-2024/00 não encontrado: não baixado (linha 9, R$ 1.000,00).";
    enum class Quando { AntesDeAplicar, NaPergunta, DepoisDasPerguntas };
    const struct {
        const char* nome;
        Quando quando;
        bool repete;  // the file names title 103 twice
        QStringList avisos;
    } casos[] = {
        {"antes de aplicar", Quando::AntesDeAplicar, false, {gone4}},
        {"durante a pergunta", Quando::NaPergunta, false, {gone4}},
        {"depois das perguntas", Quando::DepoisDasPerguntas, false, {gone4}},
        {"repetido, antes de aplicar", Quando::AntesDeAplicar, true, {gone4, gone9}},
        {"repetido, depois das perguntas", Quando::DepoisDasPerguntas, true, {gone4, gone9}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        prompter_.mensagens.clear();
        // Paid on 07/03, six days after its due date: the question is asked.
        db::executar(strConn(), "UPDATE digitacao SET vencimento = '2007-03-01' WHERE digitacao_id = 104");
        Lido l = le("bradesco.ret");
        ASSERT_EQ(ids(l.pagos), (QStringList{"103", "104"}));
        ASSERT_EQ(l.pagos[0].linha, 4);
        if (c.repete) {
            LinhaClasse outra = l.pagos[0];
            outra.linha = 9;
            l.pagos.append(outra);
        }
        EstacaoTeste outra;
        const auto apaga = [&] {
            outra.executa([&] { db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id IN (101, 103)"); });
        };
        if (c.quando == Quando::AntesDeAplicar) apaga();
        if (c.quando == Quando::NaPergunta) {
            prompter_.quando = pergunta;
            prompter_.antes = apaga;
        }
        prompter_.respostas.enqueue(Resposta::No);
        const ResultadoAplicacao r = aplica(l, 10, [&] {
            if (c.quando == Quando::DepoisDasPerguntas) apaga();
        });
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(r.baixados, 1);
        EXPECT_EQ(r.totalValores, Moeda::deTexto("300,00", 2).value());
        EXPECT_EQ(r.numerados, 0);
        EXPECT_EQ(textos(prompter_.mensagens),
                  QStringList({"Titulo pago fora da Data: " + pergunta}) +
                      avisos(c.avisos + QStringList{"Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
        EXPECT_EQ(lancamentos(), (QStringList{"25 300.0000 BAIXAS | BAIXA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                              "13 1.2300 MORA | MORA DE TÍTULOS VIA CNAB 10 2007-03-07 1 0",
                                              "17 -1.0000 DESCONTO | DESCONTO DE TÍTULOS VIA CNAB 10 2007-03-07 1 0"}));
        caixaBate();
        EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id = 103").toInt(), 0);
        EXPECT_EQ(estado(104).section(u'|', 0, 2), "5|5|2007-03-07");
    }
}

// Two records of a title settled already, before the return or at another workstation
// once the questions are answered: named together on one line, never as a repeat applied
// by the other.
TEST_F(AplicaRetornoTest, TwoRecordsOfASettledTitleAreNamedOnOneLine) {
    const char* baixa = "UPDATE digitacao SET baixado = 1, baixa = '2026-03-09' WHERE digitacao_id = 103";
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "antes" : "depois das perguntas");
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        prompter_.mensagens.clear();
        Lido l = le("bradesco.ret");
        LinhaClasse outra = l.pagos[0];
        outra.linha = 9;
        l.pagos.append(outra);
        EstacaoTeste estacao;
        if (antes) estacao.executa([&] { db::executar(strConn(), baixa); });
        const ResultadoAplicacao r = aplica(l, 10, [&] {
            if (!antes) estacao.executa([&] { db::executar(strConn(), baixa); });
        });
        ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
        EXPECT_EQ(r.baixados, 1);
        EXPECT_EQ(textos(prompter_.mensagens), avisos({"Titulo NF-2024/00 já baixado (linhas 4 e 9).",
                                                       "Titulo 55 PAGO COM DESCONTO. Desconto de: R$ 1,00"}));
        EXPECT_EQ(estado(103), "1|0|2026-03-09|0.0000|0.0000|NULL|10|0|NULL|0|NULL");
        EXPECT_EQ(v("SELECT COUNT(*) FROM cnab WHERE digitacao_id = 103").toInt(), 0);
        EXPECT_EQ(v("SELECT CAST(SUM(valor) AS CHAR) FROM entradas WHERE historico_id = 25").toString(), "300.0000");
        caixaBate();
    }
}

}  // namespace
}  // namespace quelvar::cnab::teste_aplica
