// The risk drill-down window: its targets and one instance, the columns of the load, the
// fill through "frm_risco_procura_tit.tits" with the worksheet's arguments, the TOTAL
// lines' colours and keys, the refill, and the list keys Esc, F10, F11 and F12.
#include "frm_risco_procura_tit.h"

#include "../transferencia_teste.h"
#include "abridor_falso.h"
#include "alvos.h"
#include "instala_risco_titulos.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "risco_titulos.h"
#include "teclas_lista.h"

#include <QFile>
#include <QSet>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kAlvoFrmRiscoProcuraTit = QStringLiteral("frm_risco_procura_tit");
const QString kTits = QStringLiteral("frm_risco_procura_tit.tits");
const QString kRelatorioFrmRiscoProcuraTit = QStringLiteral("frmRelatorioHTML.Relatorio_risco_titulos_vencimento");

class FrmRiscoProcuraTitTest : public TransferenciaBanco {
protected:
    // An ASSERT in the base SetUp only returns from that function, so its failure has to be
    // checked here before going on. Windows are unloaded and the registry emptied before the
    // install, so each test starts with no window loaded and nothing registered by an earlier
    // test.
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRiscoTitulos();
    }
    void TearDown() override {
        // Windows go first, then the pending deletes run, and only then are the registry and the
        // base fixture taken down, so no window is still being destroyed after what it was reached
        // through is gone.
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
    // processEvents leaves DeferredDelete events in the queue, so they are sent explicitly;
    // without that call a window released with deleteLater would live on into the next test.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The window comes from the registry and not from a constructor, so this gives the same
    // instance that an earlier call to tits has filled.
    static frm_risco_procura_tit& janela() {
        auto* w = qobject_cast<frm_risco_procura_tit*>(RegistroAlvos::janela(kAlvoFrmRiscoProcuraTit));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // As the worksheet's risk tab calls it.
    static void tits(qint16 esp, bool liquidado, bool avencer, bool vencido, double sacado_id, QDate data) {
        EXPECT_TRUE(RegistroAlvos::chamar(kTits, {QVariant::fromValue<qint16>(esp), QVariant(liquidado),
                                                  QVariant(avencer), QVariant(vencido), QVariant(0.0),
                                                  QVariant(sacado_id), QVariant(data)}));
    }
    // Reads through the model in row order, so the TOTAL lines are part of the result.
    static QStringList coluna(const QTableView* g, int c) {
        QStringList r;
        for (int l = 0; l < g->model()->rowCount(); ++l) r << g->model()->index(l, c).data().toString();
        return r;
    }

    // Today is fixed at 10/04/2026, the due date of cheque 102, which puts that cheque exactly on
    // the border between the blue and the red totals. As a member it is in force before SetUp runs
    // and until after TearDown.
    RelogioFixo relogio_{QDateTime(QDate(2026, 4, 10), QTime(9, 0))};
};

TEST_F(FrmRiscoProcuraTitTest, CarregaComAsColunas) {
    for (const QString& alvo : {kAlvoFrmRiscoProcuraTit, kTits}) EXPECT_TRUE(RegistroAlvos::disponivel(alvo)) << alvo.toStdString();
    EXPECT_TRUE(RegistroAlvos::ehJanela(kAlvoFrmRiscoProcuraTit));
    frm_risco_procura_tit& w = janela();
    EXPECT_EQ(w.windowTitle(), "Gerenciador de Títulos");
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Fatal, because the loop below indexes the model and the expected names up to 31.
    ASSERT_EQ(w.vg1->model()->columnCount(), 32);
    const QStringList esperados = {"Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", "Borderô Nº",
                                   "Digitado em:", "Nosso Número", "Emitido em:", "Fechado", "Baixado em:",
                                   "Baixa Vencido", "Representante", "Mora", "Custódia R$", "Transf em:",
                                   "Tipo de Baixa", "Op Realiz. em:", "Ch.Banco", "Ch.Agencia", "Ch.CMP", "Ch.CNC7",
                                   "Ch.Devolvido", "Recomprado", "Prorrogado", "Substituido", "Em Protesto",
                                   "Estornado", "Id Interno", "Conta", "Obs."};
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(w.vg1->model()->headerData(c, Qt::Horizontal).toString(), esperados[c]) << c;
        // The header keeps its key under UserRole as text counted from 1: column 0 (Titulo) has
        // "1" and column 31 (Obs.) has "32".
        EXPECT_EQ(w.vg1->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString(), QString::number(c + 1));
    }
    // Loading the window runs no search; lines come only with a call to the fill target.
    EXPECT_EQ(w.vg1->model()->rowCount(), 0);
}

TEST_F(FrmRiscoProcuraTitTest, PreencheAgrupadoComCoresEChaves) {
    // Drawee 2: cheque 102 due today (10/04/2026), cheque 105 due 15/06/2026.
    tits(1, false, true, false, 2, QDate(2026, 3, 10));
    frm_risco_procura_tit& w = janela();
    // A key of 0 stands for a TOTAL line, and the colour is compared only for those. Each title
    // here has its own due date, so each is followed by its own TOTAL.
    const struct {
        QString titulo;
        qint64 chave;
        QColor texto;  // of a TOTAL line's first three cells
    } esperado[] = {
        {"CH-2", kCh2, {}},
        {"TOTAL", 0, QColor(0, 0, 255)},
        {"CH-5", kCh5, {}},
        {"TOTAL", 0, QColor(0, 0, 255)},
    };
    ASSERT_EQ(w.vg1->model()->rowCount(), 4);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(w.vg1->model()->index(l, 0).data().toString(), esperado[l].titulo) << l;
        EXPECT_EQ(w.chaveLinha(l), esperado[l].chave) << l;
        // The key test sits in the loop condition, so for a title row the loop ends before its
        // first pass.
        for (int c = 0; c < 3 && esperado[l].chave == 0; ++c) {
            EXPECT_EQ(w.vg1->model()->index(l, c).data(Qt::ForegroundRole).value<QColor>(), esperado[l].texto) << l << "," << c;
            EXPECT_EQ(w.vg1->model()->index(l, c).data(Qt::BackgroundRole).value<QColor>(), QColor(224, 224, 224)) << l << "," << c;
        }
        if (esperado[l].chave != 0) {
            EXPECT_FALSE(w.vg1->model()->index(l, 0).data(Qt::BackgroundRole).isValid()) << l;
        }
    }
    // A TOTAL line leaves the Esp column blank.
    EXPECT_EQ(w.vg1->model()->index(3, 3).data().toString(), "");
    // Title rows kept as read show the cells the query's lines have.
    PedidoRiscoTitulos p;
    p.esp = 1;
    p.avencer = true;
    p.sacado_id = 2;
    p.data_idx = QDate(2026, 3, 10);
    // The same query is run directly, with the values given to tits above, and every cell of the
    // window is compared with it, TOTAL lines included.
    const QList<LinhaRiscoTitulos> lidas = RiscoTitulos(strConn(), p);
    ASSERT_EQ(lidas.size(), 4);
    for (int l = 0; l < 4; ++l)
        for (int c = 0; c < kColunasRisco; ++c)
            EXPECT_EQ(w.vg1->model()->index(l, c).data().toString(), lidas[l].celulas[c]) << l << "," << c;

    // The next call replaces the list; a date before today's computer date is red.
    relogio_.definir(QDateTime(QDate(2026, 4, 11), QTime(9, 0)));
    tits(2, false, false, true, 1, QDate(2026, 12, 31));
    // Drawee 1's open trade bills: 101 and 9, both due 10/04/2026.
    const QStringList titulos = coluna(w.vg1, 0);
    ASSERT_EQ(titulos.size(), 3);
    // Both bills share a due date, so their order within the group is left open by comparing them
    // as a set; the TOTAL must still come third.
    EXPECT_EQ(QSet<QString>(titulos.begin(), titulos.begin() + 2), (QSet<QString>{"DUP-1", "D'ÁVILA-9"}));
    EXPECT_EQ(titulos[2], "TOTAL");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(w.vg1->model()->index(2, c).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0)) << c;

    // Nothing found: no lines, the columns still sized to their headers.
    tits(5, false, false, false, 2, QDate());
    EXPECT_EQ(w.vg1->model()->rowCount(), 0);
    const int largura = w.vg1->columnWidth(31);
    // Column 31 is the last one. With no cells to measure, its width must still be at least the
    // header's own size hint plus 15 pixels.
    EXPECT_GE(largura, w.vg1->horizontalHeader()->sectionSizeHint(31) + 15);
}

// A query that fails shows the server's error and leaves the window open with what it
// read; the next call fills it again.
TEST_F(FrmRiscoProcuraTitTest, ConsultaQueFalhaMostraOErro) {
    tits(0, false, false, false, 2, QDate());
    frm_risco_procura_tit& w = janela();
    ASSERT_EQ(w.vg1->model()->rowCount(), 4);
    // Taking away a table the query reads makes the server itself refuse it.
    db::executar(strConn(), "RENAME TABLE tipo_baixa TO tipo_baixa_fora");
    prompter_.mensagens.clear();
    tits(0, false, false, false, 2, QDate());
    // The table gets its name back before the first assertion, because a fatal one would leave the
    // test at once and the database without the table.
    db::executar(strConn(), "RENAME TABLE tipo_baixa_fora TO tipo_baixa");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains("tipo_baixa")) << prompter_.mensagens[0].texto.toStdString();
    // The four lines of the earlier fill are gone too: a failed call does not leave the old list
    // standing.
    EXPECT_EQ(w.vg1->model()->rowCount(), 0);
    EXPECT_TRUE(w.isVisible());
    tits(0, false, false, false, 2, QDate());
    EXPECT_EQ(w.vg1->model()->rowCount(), 4);
}

TEST_F(FrmRiscoProcuraTitTest, TeclasDaLista) {
    AbridorFalso abridor;
    PastasTeste pastas;
    // This and the printed path are not reset between cases; they carry the last captured value
    // out of the loop for the checks after it.
    QVariantList relatorio;
    int relatorios = 0;
    QString impresso;
    // Drawee 2, every kind: 300,00 due 10/04 and 700,00 due 15/06, each with its TOTAL.
    tits(0, false, false, false, 2, QDate());
    frm_risco_procura_tit& w = janela();
    ASSERT_EQ(w.vg1->model()->rowCount(), 4);
    // The column typed for F10 counts from 1, so "2" is Valor. TOTAL lines are summed as well: 300
    // + 300 + 700 + 700 = 2.000,00. A cancelled box, text that is no number, a column past 32 and
    // one without amounts each give zero, still with a message. nullopt stands for cancelling the
    // box.
    const struct {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        std::optional<QString> resposta;
        bool comRelatorio;
        QString mensagem;  // empty: none
        int relatorios;
        int impressos;
    } casos[] = {
        {"F10 cancelado dá zero", Qt::Key_F10, Qt::NoModifier, std::nullopt, false, "Total da coluna: R$ 0,00", 0, 0},
        {"F10 na coluna 2 soma também os TOTAL", Qt::Key_F10, Qt::NoModifier, "2", false,
         "Total da coluna: R$ 2.000,00", 0, 0},
        {"Shift+F10 age como F10", Qt::Key_F10, Qt::ShiftModifier, " 2", false, "Total da coluna: R$ 2.000,00", 0, 0},
        {"F10 com texto", Qt::Key_F10, Qt::NoModifier, "abc", false, "Total da coluna: R$ 0,00", 0, 0},
        {"F10 além das colunas", Qt::Key_F10, Qt::NoModifier, "40", false, "Total da coluna: R$ 0,00", 0, 0},
        {"F10 em coluna sem valores", Qt::Key_F10, Qt::NoModifier, "5", false, "Total da coluna: R$ 0,00", 0, 0},
        {"F11 sem o relatório", Qt::Key_F11, Qt::NoModifier, std::nullopt, false, "", 0, 0},
        {"F11 com o relatório", Qt::Key_F11, Qt::NoModifier, std::nullopt, true, "", 1, 0},
        {"F12 imprime", Qt::Key_F12, Qt::NoModifier, std::nullopt, false, "", 0, 1},
        {"Shift+F12 imprime", Qt::Key_F12, Qt::ShiftModifier, std::nullopt, false, "", 0, 1},
        {"outra tecla", Qt::Key_F9, Qt::NoModifier, "2", false, "", 0, 0},
    };
    for (const auto& c : casos) {
        // Removed on every pass, so a report registered for one case cannot answer the key of the
        // next.
        RegistroAlvos::remover(kRelatorioFrmRiscoProcuraTit);
        if (c.comRelatorio)
            RegistroAlvos::registrar(kRelatorioFrmRiscoProcuraTit, [&](const QVariantList& a) {
                relatorio = a;
                ++relatorios;
            });
        relatorios = 0;
        abridor.impressos.clear();
        prompter_.mensagens.clear();
        prompter_.perguntasEntrada.clear();
        // Cases that ask nothing leave their reply in the queue, and the next F10 would read that
        // stale one without this.
        prompter_.entradas.clear();
        prompter_.entradas.enqueue(c.resposta);
        QTest::keyClick(w.vg1, c.tecla, c.mod);
        if (c.tecla == Qt::Key_F10) {
            // The count in the question is of all lines, TOTAL ones included, and comparing the
            // whole list shows it was asked exactly once.
            EXPECT_EQ(prompter_.perguntasEntrada, QStringList{"Digite a coluna para somar 4 linhas "}) << c.nome;
        }
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(prompter_.mensagens.isEmpty()) << c.nome;
        } else {
            ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Nenhum) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].titulo, "") << c.nome;
        }
        EXPECT_EQ(relatorios, c.relatorios) << c.nome;
        EXPECT_EQ(abridor.impressos.size(), c.impressos) << c.nome;
        // front() needs a non-empty list, and cases that print nothing must not wipe the path kept
        // from F12.
        if (!abridor.impressos.isEmpty()) impresso = abridor.impressos.front();
    }
    // The report receives a single argument, an empty string.
    EXPECT_EQ(relatorio, QVariantList{QString()});
    QFile f(impresso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());
    for (const char* t : {"Titulos", "Sacado", "CH-2", "TOTAL", "PADARIA EPSILON LTDA"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(t))) << t;
    // Only the first six columns.
    EXPECT_FALSE(pagina.contains("Borderô")) << pagina.toStdString();

    // Esc closes the window, whichever control has the focus.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.fechada());
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
