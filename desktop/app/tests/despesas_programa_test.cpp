// The expense control, the report period prompts and the extension audits as the program
// installs them: every menu item enabled and reaching its window or report, the reports
// written with the installed templates, and the monthly statement leaving an open expense
// window as the user left it.
#include "programa_teste.h"

#include "frmRUperiodo.h"
#include "frm_despesasDescr.h"
#include "frm_relat_acertos.h"
#include "frm_relat_fluxo.h"
#include "controle_despesas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class DespesasPrograma : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        // Rows that carry another table's id go first: caixa_nova before entradas, prorrogacoes
        // before digitacao, digitacao before operacao. Keep that order when adding a table.
        for (const char* t : {"caixa_nova", "entradas", "prorrogacoes", "digitacao", "operacao"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // One operation of client 2 with a title whose drawee exists.
        const qint64 sacado = valor_("SELECT MIN(cnpj_cpf) FROM sacados").toLongLong();
        // The id is fixed at 500 so that the title below can name its operation without reading a
        // generated key back.
        db::executar(strConn(), "INSERT INTO operacao (operacao_id, cli_id, bruto, liquido, data_2) VALUES (500, 2, "
                                "1000, 950, '2026-03-02')");
        db::executar(strConn(), "INSERT INTO digitacao (operacao_id, cli_id, valor, vencimento, docto, cnpj_cpf) VALUES "
                                "(500, 2, 1000, '2026-04-02', '500-1', ?)",
                     {sacado});
    }
    // Writes one cash movement as the pair of rows it takes: the entry, then its caixa_nova row
    // pointing at it. The new entry's id is read back as the highest one, which holds while the
    // test is the sole writer and ids ascend. The amount travels as text, so -30.25 reaches the
    // database with its exact decimals.
    static void linhaCaixa(int hist, const char* valor, const QDate& data, qint64 conta) {
        db::executar(strConn(), "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                     {hist, QString::fromLatin1(valor), conta, data});
        const qint64 e = valor_("SELECT MAX(entrada_id) FROM entradas").toLongLong();
        db::executar(strConn(), "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                     {e, QString::fromLatin1(valor), conta, data});
    }
    static QVariant valor_(const char* sql) { return db::escalar(strConn(), QString::fromLatin1(sql)); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // Gives the raw bytes of the report, without decoding. A file that cannot be opened gives an
    // empty array, which abriuRelatorio reports as a failure.
    QByteArray pagina() const {
        QFile f(relatorio());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A report written and handed to the browser since the last call.
    void abriuRelatorio(const char* caso) {
        // In a helper this assertion leaves only the helper, and the calling test goes on. It
        // still has to come first, because the next check reads element 0.
        ASSERT_EQ(abridor_.abertos.size(), 1) << caso;
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador) << caso;
        EXPECT_FALSE(pagina().isEmpty()) << caso;
        // Emptying the list here is what lets the next call expect exactly one opened report
        // again.
        abridor_.abertos.clear();
    }
};

TEST_F(DespesasPrograma, ItensDoMenuHabilitados) {
    for (const char* item : {"mnuDespesas", "mnuRU", "mnu_relat_acertos", "mnu_flux_ctrl", "mnu_pror_mes",
                             "mnu_pro_past_1", "mnu_past_3", "mnu_past_3_clientes"})
        EXPECT_TRUE(ItemHabilitado(QString::fromLatin1(item))) << item;
}

TEST_F(DespesasPrograma, ControleDeDespesasPeloMenuComSeusRelatorios) {
    linhaCaixa(31, "-100", QDate(2026, 3, 2), 1);
    linhaCaixa(49, "-30", QDate(2026, 3, 2), 1);
    auto* w = abrePeloMenu<frm_despesasDescr>("mnuDespesas");
    ASSERT_NE(w, nullptr);
    clica(w->cmdExibir);
    // Two cash lines were entered, yet the grid is expected to have three rows, so its row count
    // is not the number of movements.
    ASSERT_EQ(w->vg1->model()->rowCount(), 3);
    QTest::keyClick(w->vg1, Qt::Key_F11);
    processa();
    abriuRelatorio("F11");
    EXPECT_TRUE(pagina().contains("DESPESAS COM PESSOAL - DESPESA 2.1.1"));
    w->ClicaDuploHistorico(0);
    abriuRelatorio("duplo clique");
    EXPECT_TRUE(pagina().contains("R$ 100,00"));
    // The double-click narrows the report to the history of row 0: the 100 of history 31 is in,
    // the 30 of history 49 must be out.
    EXPECT_FALSE(pagina().contains("R$ 30,00"));
}

TEST_F(DespesasPrograma, RUComJanelaDeDespesasAbertaNumHistorico) {
    linhaCaixa(31, "-100", QDate(2026, 5, 4), 1);
    linhaCaixa(49, "-30.25", QDate(2026, 5, 29), 2);
    // One day past the month asked for. If June slipped in, the total checked below would be
    // -76,75 instead of -69,75.
    linhaCaixa(31, "-7", QDate(2026, 6, 1), 1);
    auto* despesas = abrePeloMenu<frm_despesasDescr>("mnuDespesas");
    ASSERT_NE(despesas, nullptr);
    // The combo is searched by the history's id held as item data, not by its text. The index
    // found is kept to check at the end that the selection did not move.
    const int so31 = despesas->lstHist->findData(QVariant::fromValue<qlonglong>(31));
    despesas->lstHist->setCurrentIndex(so31);
    despesas->Txdata_lancni->setText("04/05/2026");
    despesas->Txdata_lancfim->setText("31/05/2026");
    clica(despesas->cmdExibir);
    // Taken before the monthly statement runs, so that the last check can tell whether the
    // statement refilled this grid with its own period.
    const int linhas = despesas->vg1->model()->rowCount();

    QByteArray anterior;
    // The month may be typed with or without the leading zero, and both must give the same page
    // byte for byte. The first pass only stores its page in anterior; the second compares with it.
    for (const char* mes : {"5", "05"}) {
        auto* ru = abrePeloMenu<frmRUperiodo>("mnuRU");
        ASSERT_NE(ru, nullptr) << mes;
        // The notice comes up as the prompt opens. Messages pile up over both passes, hence the
        // last one is read.
        EXPECT_EQ(prompter_.mensagens.last().texto, "Versão da RU ainda em testes");
        ru->txMes->setText(QString::fromLatin1(mes));
        ru->txAno->setText("2026");
        clica(ru->cmdOK);
        // The prompt has to unload itself on OK, so the second pass starts from a newly opened
        // one.
        EXPECT_FALSE(Janelas::carregada<frmRUperiodo>());
        abriuRelatorio(mes);
        // The whole month without a filter: -100 on the general cash, 30,25 on account 2.
        EXPECT_TRUE(pagina().contains("-R$ 69,75")) << mes;
        if (!anterior.isEmpty()) {
            EXPECT_EQ(pagina(), anterior);
        }
        anterior = pagina();
    }
    // The user's window stays open with its filter, period and grids.
    ASSERT_TRUE(Janelas::carregada<frm_despesasDescr>());
    EXPECT_TRUE(despesas->isVisible());
    // The statement needs all histories while this window filters on 31 alone. Had they shared the
    // filter, either the report would lose the 30,25 or this selection would have changed.
    EXPECT_EQ(despesas->lstHist->currentIndex(), so31);
    EXPECT_EQ(despesas->Txdata_lancni->text(), "04/05/2026");
    EXPECT_EQ(despesas->vg1->model()->rowCount(), linhas);
}

TEST_F(DespesasPrograma, AcertosEFluxoPelosSeusPrompts) {
    auto* acertos = abrePeloMenu<frm_relat_acertos>("mnu_relat_acertos");
    ASSERT_NE(acertos, nullptr);
    acertos->tx_data_ini->setText("01/01/2020");
    acertos->tx_data_fim->setText("31/12/2030");
    clica(acertos->cmd_OK);
    abriuRelatorio("acertos");
    // This prompt goes away once its report is written, whereas the cash flow window further down
    // must stay open after its own.
    EXPECT_FALSE(Janelas::carregada<frm_relat_acertos>());

    auto* fluxo = abrePeloMenu<frm_relat_fluxo>("mnu_flux_ctrl");
    ASSERT_NE(fluxo, nullptr);
    // A period of a single day, the one on which SetUp dates operation 500, so the search has one
    // row to show.
    fluxo->tx_data_ini->setText("02/03/2026");
    fluxo->tx_data_fim->setText("02/03/2026");
    clica(fluxo->cmd_busca);
    ASSERT_EQ(fluxo->vg1->rowCount(), 1);
    clica(fluxo->cmd_flux);
    abriuRelatorio("fluxo");
    // The operation is from March, but its title falls due on 02/04/2026: the report goes by the
    // month of the due date.
    EXPECT_TRUE(pagina().contains("4/2026"));
    EXPECT_TRUE(fluxo->isVisible());
}

// SetUp has emptied prorrogacoes, so each audit finds nothing and must answer with its message
// alone, without opening a report.
TEST_F(DespesasPrograma, AuditoriasSemProrrogacaoSoAvisam) {
    const struct {
        const char* item;
        const char* mensagem;
    } casos[] = {
        {"mnu_pror_mes", "Nenhuma prorrogação realizada nesse mês!!"},
        {"mnu_pro_past_1", "Nenhuma prorrogação realizada neo mês passado!!"},
        {"mnu_past_3", "Nenhuma prorrogação realizada nos últimos 3 meses!!"},
        {"mnu_past_3_clientes", "Nenhuma prorrogação realizada nos últimos 3 meses!!"},
    };
    for (const auto& c : casos) {
        ExecutaItemMenu(QString::fromLatin1(c.item));
        processa();
        ASSERT_FALSE(prompter_.mensagens.isEmpty()) << c.item;
        EXPECT_EQ(prompter_.mensagens.last().texto, QString::fromUtf8(c.mensagem)) << c.item;
    }
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

TEST_F(DespesasPrograma, AuditoriaDoMesPeloMenu) {
    // The join picks a title whose drawee is on file. With no such title MIN gives null, which
    // converts to 0 and stops the test at the next check.
    const qint64 titulo = valor_("SELECT MIN(digitacao_id) FROM digitacao d JOIN sacados s ON s.cnpj_cpf = d.cnpj_cpf")
                              .toLongLong();
    ASSERT_GT(titulo, 0);
    // The three dates all lie in March 2026, so the row belongs to that month whichever of them
    // the audit goes by.
    db::executar(strConn(),
                 "INSERT INTO prorrogacoes (digitacao_id, data_anterior, data_atual, motivo, data_operacao) VALUES (?, "
                 "'2026-03-02', '2026-03-12', 'pedido', '2026-03-01 10:00:00')",
                 {titulo});
    ExecutaItemMenu(QStringLiteral("mnu_pror_mes"));
    processa();
    abriuRelatorio("auditoria");
    EXPECT_TRUE(pagina().contains("Mar\xe7o"));  // the page is CP1252
}

}  // namespace
