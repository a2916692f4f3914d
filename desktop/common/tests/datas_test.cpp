/*
 * Checks how typed dates are read, moved to a business day, refused as due dates and formatted,
 * and how weekdays and months are named. DiaUtil reads the text and moves it past weekends and
 * holidays; ValidaVencimento then compares the moved date with the clock's day, and both answer
 * with empty text when there is no acceptable date. RelogioFixo sets the day taken as today and
 * must exist before the call, while PrompterRoteiro collects the messages shown. The calls without
 * a Feriados argument read holidays from the database named by the global strConn, which the
 * DatasBanco fixture sets and clears.
 */
#include "datas.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PrompterRoteiro;
using quelvar::teste::RelogioFixo;

namespace {

// Text that is not an ISO date gives an invalid QDate rather than an error, so a typing slip in a
// table shows up as a wrong result.
QDate iso(const char* t) {
    return QDate::fromString(QString::fromLatin1(t), Qt::ISODate);
}

Feriados feriadosDe(std::initializer_list<const char*> datas) {
    QList<QDate> l;
    for (const char* d : datas) l.append(iso(d));
    return Feriados(l);
}

QDateTime meioDia(const char* data) {
    return QDateTime(iso(data), QTime(12, 0));
}

// Weekdays used below: 2025-01-03 Friday, 04 Saturday, 05 Sunday, 06 Monday,
// 07 Tuesday, 08 Wednesday; 2024-12-31 Tuesday.
struct CasoDiaUtil {
    const char* texto;
    // The list does not own its elements: brace-initialising the table keeps the backing array
    // alive as long as the table itself, but a case copied out of it must not outlive it.
    std::initializer_list<const char*> feriados;
    const char* esperado;
};

}  // namespace

// The move goes on until a day is neither weekend nor holiday. From Saturday 04/01/2025 with the
// 6th and 7th off it passes Sunday, Monday and Tuesday and stops on the 8th. A date that is
// already a business day comes back unchanged, whatever the separator typed.
TEST(DatasDiaUtil, AvancaAlemDeFimDeSemanaEFeriados) {
    const CasoDiaUtil casos[] = {
        {"311224", {}, "31/12/2024"},
        {"31122024", {}, "31/12/2024"},
        {"31/12/2024", {}, "31/12/2024"},
        {"31-12-2024", {}, "31/12/2024"},
        {"31.12.2024", {}, "31/12/2024"},
        {"040125", {}, "06/01/2025"},                               // Saturday
        {"05012025", {}, "06/01/2025"},                             // Sunday
        {"03/01/2025", {"2025-01-03"}, "06/01/2025"},               // Friday holiday skips the weekend
        {"030125", {"2025-01-03", "2025-01-06"}, "07/01/2025"},     // ... and a Monday holiday
        {"04012025", {"2025-01-06", "2025-01-07"}, "08/01/2025"},   // Saturday, Monday and Tuesday off
        {"06012025", {"2025-01-06"}, "07/01/2025"},                 // Monday holiday
        {"06012025", {"2025-01-05", "2025-01-07"}, "06/01/2025"},   // holidays around it do not matter
        {"311224", {"2025-12-31"}, "31/12/2024"},                   // same day, another year
        {"290224", {}, "29/02/2024"},
    };
    PrompterRoteiro p;
    for (const auto& c : casos)
        EXPECT_EQ(DiaUtil(QString::fromLatin1(c.texto), feriadosDe(c.feriados)), QString::fromLatin1(c.esperado))
            << c.texto;
    // Recognised dates must not raise a message, even when they were moved.
    EXPECT_TRUE(p.mensagens.isEmpty());
}

// Two-digit years: 2000 + yy, unless that lies more than 50 years after the clock's year.
TEST(DatasAnoDeDoisDigitos, SeculoPeloAnoDoRelogio) {
    const struct {
        const char* hoje;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"2026-06-15", "150130", "15/01/2030"},  // a due date a few years ahead
        {"2026-06-15", "010100", "01/01/2000"},
        {"2026-06-15", "311226", "31/12/2026"},
        {"2026-06-15", "311276", "31/12/2076"},  // exactly 50 years ahead
        {"2026-06-15", "010177", "01/01/1977"},  // 51 years ahead: the last century
        {"2026-06-15", "010199", "01/01/1999"},
        {"2026-06-15", "01/01/30", "01/01/2030"},  // the rearranged dd/mm/yy takes the same rule
        {"2026-06-15", "01/01/80", "01/01/1980"},
        {"2026-06-15", "01011930", "01/01/1930"},  // four digits stand as typed
        {"2079-03-01", "010100", "01/01/2000"},
        {"2079-03-01", "010179", "01/01/2079"},
        {"2079-03-01", "010199", "01/01/2099"},  // 20 years ahead
        {"2079-03-01", "01/06/85", "01/06/2085"},
    };
    PrompterRoteiro p;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.hoje) + " " + c.texto);
        // The clock is replaced for each case because the century depends on it: "010199" is 1999
        // in 2026, since 2099 would be 73 years ahead, but 2099 when the clock says 2079.
        RelogioFixo relogio(meioDia(c.hoje));
        const QString texto = QString::fromLatin1(c.texto);
        EXPECT_EQ(FormataData(texto), QString::fromLatin1(c.esperado));
        // Eight characters are read as ddmmyyyy when typed; the rearranged form is the date.
        if (!texto.contains(u'/')) {
            // Reading the typed text directly must pick the same century as FormataData, or a
            // field would change its date between display and use.
            EXPECT_EQ(textoData(lerDataDigitada(texto)), QString::fromLatin1(c.esperado));
        }
    }
    EXPECT_TRUE(p.mensagens.isEmpty());
}

TEST(DatasAnoDeDoisDigitos, VencimentoAnosAFrenteNaoERecusado) {
    RelogioFixo relogio(meioDia("2026-12-14"));
    PrompterRoteiro p;
    // 15/01/2030 is a Tuesday; read as 1930 it would lie in the past and be refused.
    EXPECT_EQ(ValidaVencimento(QStringLiteral("150130"), Feriados()), QStringLiteral("15/01/2030"));
    EXPECT_EQ(DiaUtil(QStringLiteral("150130"), Feriados()), QStringLiteral("15/01/2030"));
    // 2099 lies more than 50 years after 2026, so 99 becomes 1999, which is a valid date but
    // before today, hence the empty result.
    EXPECT_EQ(ValidaVencimento(QStringLiteral("010199"), Feriados()), QString());  // 1999: past
    // With the clock in 2026 the limit is 2076, so 76 and 77 stand on either side of it. The first
    // entry is spelled std::pair because the element type of the list cannot be deduced from bare
    // braces.
    for (const auto& [aa, ano] : {std::pair{0, 2000}, {29, 2029}, {30, 2030}, {76, 2076}, {77, 1977}, {99, 1999}})
        EXPECT_EQ(anoCompleto(aa), ano) << aa;
}

// In these cases texts of 0, 1, 6, 8 or 10 characters fail silently even when they are no date,
// while lengths 2, 5, 7 and 11 bring up the message. The returned text is empty either way.
TEST(DatasDiaUtil, TextoQueNaoEDataDaVazioEMensagemSoPeloTamanho) {
    const struct {
        const char* texto;
        bool mensagem;
    } casos[] = {
        {"", false},
        {"3", false},
        {"321224", false},      // day 32
        {"290223", false},      // 2023 is no leap year
        {"31/02/2024", false},
        {"__/__/____", false},  // an empty masked field
        {"abcdef", false},
        {"00000000", false},
        {"31/12/24", false},    // 8 characters are read as ddmmyyyy
        {"1/1/2024", false},
        {"3112202", true},
        {"31", true},
        {"31/12/2024 ", true},
        {"31/12", true},
    };
    for (const auto& c : casos) {
        // A new prompter for each case keeps the count below to the messages of a single call.
        PrompterRoteiro p;
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(DiaUtil(t, Feriados()), QString()) << c.texto;
        if (!c.mensagem) {
            EXPECT_TRUE(p.mensagens.isEmpty()) << c.texto;
            continue;
        }
        // ASSERT leaves the test at once, so the accesses to element 0 below cannot run on an
        // empty list.
        ASSERT_EQ(p.mensagens.size(), 1) << c.texto;
        // The message quotes the text as typed, including the trailing blank of "31/12/2024 ".
        EXPECT_EQ(p.mensagens[0].texto,
                  QStringLiteral("A Entrada: '") + t + QStringLiteral("' não foi reconhecida como uma data válida"));
        EXPECT_EQ(p.mensagens[0].titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(p.mensagens[0].icone, Icone::Exclamacao);
        EXPECT_EQ(p.mensagens[0].botoes, Botoes::Ok);
    }
}

// The 800 consecutive holidays outlast the limit, so the search gives up on a day that is itself a
// holiday: 366 days after 06/01/2025 is 07/01/2026. Callers therefore cannot assume that the
// result is a business day when the holiday set is this dense.
TEST(DatasDiaUtil, ParaDepoisDe366Movimentos) {
    const QDate inicio = iso("2025-01-06");
    QList<QDate> todos;
    for (int i = 0; i < 800; ++i) todos.append(inicio.addDays(i));
    const Feriados sempre(todos);
    EXPECT_EQ(proximoDiaUtil(inicio, sempre), inicio.addDays(366));
    EXPECT_EQ(DiaUtil(QStringLiteral("06012025"), sempre), inicio.addDays(366).toString(u"dd/MM/yyyy"));
}

// The set ignores order and duplicates, both when built from a list and when added to: three dates
// with one repeated count as 2.
TEST(DatasDiaUtil, ConjuntoDeFeriados) {
    Feriados f = feriadosDe({"2025-01-06", "2025-01-01", "2025-01-06"});
    EXPECT_EQ(f.tamanho(), 2);
    f.adicionar(iso("2024-12-25"));
    f.adicionar(iso("2025-01-01"));
    // An invalid date is dropped without an error, so only 2024-12-25 raises the count to 3.
    f.adicionar(QDate());
    EXPECT_EQ(f.tamanho(), 3);
    for (const char* d : {"2024-12-25", "2025-01-01", "2025-01-06"}) EXPECT_TRUE(f.contem(iso(d))) << d;
    // The year is part of the match: 2025-01-06 does not make 2026-01-06 a holiday.
    for (const char* d : {"2024-12-24", "2025-01-02", "2026-01-06"}) EXPECT_FALSE(f.contem(iso(d))) << d;
}

// The date is moved first and compared afterwards, and today itself is accepted. Saturday
// 04/01/2025 lies before Monday the 6th but moves onto it and passes; comparing before moving
// would refuse it.
TEST(DatasValidaVencimento, RecusaDataPassadaDepoisDoMovimento) {
    const struct {
        const char* hoje;
        const char* texto;
        std::initializer_list<const char*> feriados;
        const char* esperado;
    } casos[] = {
        {"2025-01-08", "07012025", {}, ""},                      // yesterday, a business day
        {"2025-01-08", "08012025", {}, "08/01/2025"},            // today
        {"2025-01-08", "090125", {}, "09/01/2025"},
        {"2025-01-06", "04/01/2025", {}, "06/01/2025"},          // last Saturday moves to today
        {"2025-01-08", "07012025", {"2025-01-07"}, "08/01/2025"},// yesterday's holiday moves to today
        {"2025-01-08", "03012025", {"2025-01-06"}, ""},          // moved, but still before today
        {"2025-01-08", "321225", {}, ""},
        {"2025-01-08", "", {}, ""},
    };
    PrompterRoteiro p;
    for (const auto& c : casos) {
        RelogioFixo relogio(meioDia(c.hoje));
        EXPECT_EQ(ValidaVencimento(QString::fromLatin1(c.texto), feriadosDe(c.feriados)),
                  QString::fromLatin1(c.esperado))
            << c.hoje << " " << c.texto;
    }
    // A past date is refused by the empty result alone, without a message, so the caller has to
    // check the returned text.
    EXPECT_TRUE(p.mensagens.isEmpty());
}

// Seven characters is a length that is reported, so the message known from DiaUtil also appears
// through ValidaVencimento.
TEST(DatasValidaVencimento, ComprimentoErradoMostraAMensagem) {
    PrompterRoteiro p;
    RelogioFixo relogio(meioDia("2025-01-08"));
    EXPECT_EQ(ValidaVencimento(QStringLiteral("0901202"), Feriados()), QString());
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].titulo, QStringLiteral("Atenção"));
}

// Slashes are taken out and 6 or 8 remaining characters are laid out as a date; if that is no real
// date, the rearranged text is still returned. A non-empty result is thus no proof of a valid
// date, unlike with DiaUtil.
TEST(DatasFormataData, RearrumaSemRegraDeDiaUtil) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"31/12/24", "31/12/2024"},
        {"311224", "31/12/2024"},
        {"31122024", "31/12/2024"},
        {"31/12/2024", "31/12/2024"},
        {"040125", "04/01/2025"},      // a Saturday stays
        {"010180", "01/01/1980"},
        {"3112", ""},                  // too short
        {"31/12/20245", ""},           // too long
        {"321224", "32/12/24"},        // no date: comes back rearranged, unchecked
        {"31-12-2024", "31/12/2024"},  // neither 6 nor 8 without slashes: read as it is
        {"0112024", "0112024"},
    };
    // Needed for the two-digit years: with 2025 as the clock's year the limit is 2075, so "80"
    // means 1980.
    RelogioFixo relogio(meioDia("2025-01-08"));
    for (const auto& c : casos)
        EXPECT_EQ(FormataData(QString::fromLatin1(c.texto)), QString::fromLatin1(c.esperado)) << c.texto;
}

// Works by position alone: characters 7-8, 5-6 and 1-4 are joined with slashes, so month 13 and
// even letters pass through.
TEST(DatasDataDoAAAAMMDD, InverteSemVerificar) {
    EXPECT_EQ(DataDoAAAAMMDD(QStringLiteral("20241231")), QStringLiteral("31/12/2024"));
    EXPECT_EQ(DataDoAAAAMMDD(QStringLiteral("20241399")), QStringLiteral("99/13/2024"));
    EXPECT_EQ(DataDoAAAAMMDD(QStringLiteral("abcdefgh")), QStringLiteral("gh/ef/abcd"));
}

TEST(DatasNomes, DiasDaSemanaEMeses) {
    const QStringList dias{QStringLiteral("Domingo"),        QStringLiteral("Segunda - Feira"),
                           QStringLiteral("Terça - Feira"),  QStringLiteral("Quarta - Feira"),
                           QStringLiteral("Quinta - Feira"), QStringLiteral("Sexta - Feira"),
                           QStringLiteral("Sábado")};
    // Numbers count from 1 with Sunday first, while the list counts from 0, hence i - 1.
    for (qint16 i = 1; i <= 7; ++i) EXPECT_EQ(NomeDiaSemana(i), dias[i - 1]) << i;
    // Numbers outside 1 to 7 give empty text instead of an error.
    for (qint16 i : {0, 8, -1}) EXPECT_EQ(NomeDiaSemana(i), QString()) << i;

    const QStringList meses{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                            QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                            QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                            QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    for (qint16 i = 1; i <= 12; ++i) EXPECT_EQ(NomeMes(i), meses[i - 1]) << i;
    for (qint16 i : {0, 13, -1}) EXPECT_EQ(NomeMes(i), QString()) << i;
}

// Qt numbers Monday 1 to Sunday 7, whereas these numbers match NomeDiaSemana, with Sunday 1 and
// Saturday 7; in terms of Qt's number d that is d % 7 + 1.
TEST(DatasNomes, NumeroDoDiaDaSemanaComecaNoDomingo) {
    const struct {
        const char* data;
        qint16 numero;
    } casos[] = {{"2025-01-05", 1}, {"2025-01-06", 2}, {"2025-01-03", 6}, {"2025-01-04", 7}};
    for (const auto& c : casos) EXPECT_EQ(diaDaSemana(iso(c.data)), c.numero) << c.data;
    // An invalid date has Qt weekday 0, which that formula would turn into 1, a Sunday; the
    // expected 0 has no name in NomeDiaSemana.
    EXPECT_EQ(diaDaSemana(QDate()), 0);
}

// Against the company database: holidays come from `feriados`.
class DatasBanco : public quelvar::teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the statements below would run against a database that was not prepared.
        if (HasFatalFailure()) return;
        // The qualified name is the global that the date functions read; plain strConn() here is
        // the fixture's member function.
        quelvar::strConn = strConn();
        // The tests count rows, so the table must hold exactly the four dates inserted next.
        db::executarComando(strConn(), QStringLiteral("DELETE FROM feriados"));
        for (const char* d : {"2025-01-03", "2025-01-06", "2025-04-18", "2026-01-01"})
            db::executarComando(strConn(),
                                QStringLiteral("INSERT INTO feriados (data_2, descricao, pais) VALUES (?, ?, ?)"),
                                {QVariant(iso(d)), QStringLiteral("Feriado"), QStringLiteral("BR")});
    }
    // The global outlives the fixture, and a leftover value would point later tests at this test's
    // database.
    void TearDown() override { quelvar::strConn.clear(); }
};

// These calls pass no holiday set, so the moves prove that the table was read: Friday 03/01/2025
// is a holiday, the weekend follows, Monday the 6th is a holiday too, and the result is Tuesday
// the 7th.
TEST_F(DatasBanco, DiaUtilLeOsFeriadosDaTabela) {
    PrompterRoteiro p;
    const CasoDiaUtil casos[] = {
        {"030125", {}, "07/01/2025"},      // Friday and Monday holidays
        {"02012025", {}, "02/01/2025"},
        {"18/04/2025", {}, "21/04/2025"},  // Good Friday
        {"010126", {}, "02/01/2026"},
    };
    for (const auto& c : casos) EXPECT_EQ(DiaUtil(QString::fromLatin1(c.texto)), QString::fromLatin1(c.esperado)) << c.texto;
    EXPECT_TRUE(p.mensagens.isEmpty());
}

// Today is Tuesday the 7th. The 3rd moves onto it through the table's holidays and is accepted;
// the 2nd is a business day, stays where it is and is refused as past.
TEST_F(DatasBanco, ValidaVencimentoLeOsFeriadosDaTabela) {
    RelogioFixo relogio(meioDia("2025-01-07"));
    EXPECT_EQ(ValidaVencimento(QStringLiteral("03012025")), QStringLiteral("07/01/2025"));
    EXPECT_EQ(ValidaVencimento(QStringLiteral("02012025")), QString());
}

TEST_F(DatasBanco, CarregarIncluiOsLimitesDoIntervalo) {
    // Both limits are themselves holidays in the table, so an exclusive comparison at either end
    // would give fewer than 3.
    const Feriados f = Feriados::carregar(strConn(), iso("2025-01-03"), iso("2025-04-18"));
    EXPECT_EQ(f.tamanho(), 3);
    EXPECT_TRUE(f.contem(iso("2025-01-03")));
    EXPECT_TRUE(f.contem(iso("2025-04-18")));
    EXPECT_FALSE(f.contem(iso("2026-01-01")));

    const Feriados todos = Feriados::carregarTodos(strConn());
    EXPECT_EQ(todos.tamanho(), 4);
    EXPECT_EQ(DiaUtil(QStringLiteral("010126"), todos), QStringLiteral("02/01/2026"));
}

TEST_F(DatasBanco, ConsultaQueFalhaContaComoSemFeriado) {
    // Only the global is redirected; the rows of SetUp still exist in the fixture's own database,
    // where 03/01/2025 would have moved to the 7th. The date staying put shows that the failed
    // query counts as an empty holiday set.
    quelvar::strConn = servidor().stringConexao(QStringLiteral("banco_que_nao_existe"));
    PrompterRoteiro p;
    EXPECT_EQ(DiaUtil(QStringLiteral("03012025")), QStringLiteral("03/01/2025"));
    EXPECT_EQ(DiaUtil(QStringLiteral("04012025")), QStringLiteral("06/01/2025"));  // weekends still move
    // The failure is not shown to the user either, so a result by itself does not tell whether
    // holidays were considered.
    EXPECT_TRUE(p.mensagens.isEmpty());
}
