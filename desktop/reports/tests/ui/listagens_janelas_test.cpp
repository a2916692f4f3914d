// The title manager's chosen-column and risk listings and the checking listings as the
// choosers call them: each reads the grid (and the chooser's lists) by window name,
// stand-ins with those names here, writes Relatorio.htm and hands it to the opener. The
// pages are compared with golden pages; then the installed templates are filled whole.
#include "frmRelatorioHTML.h"
#include "banco_teste.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "cp1252.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace substituta_listagens {

// The order is what counts: a header's place, from 1, is the column number used by the chooser's
// lists and by the test rows. "Venc." is 3, "Mora" 15 and "Cliente CNPJ" 35, so moving one changes
// what the listings read.
const QStringList kTitulosGerente = {
    "Titulo",       "Valor",        "Venc.",         "Esp",          "Cliente",         "Sacado",
    "Borderô Nº",   "Digitado em:", "Nosso Número",  "Emitido em:",  "Fechado",         "Baixado em:",
    "Baixa Vencido", "Representante", "Mora",        "Custódia R$",  "Transf em:",      "Tipo de Baixa",
    "Op Realiz. em:", "Ch.Banco",    "Ch.Agencia",    "Ch.CMP",       "Ch.CNC7",         "Ch.Devolvido",
    "Recomprado",   "Prorrogado",   "Substituido",   "Em Protesto",  "Estornado",       "Id Interno",
    "Conta",        "Obs.",         "Sacado CNPJ / CPF", "Sacado Telefone", "Cliente CNPJ"};

// A window with a plain grid vg1 of the given headers.
class ComGrade : public QWidget {
public:
    // Starts with no rows and one column per header. The object name is set because the grid is
    // looked up by name and not through the C++ member.
    explicit ComGrade(const QStringList& titulos) {
        vg1 = new QTableWidget(0, int(titulos.size()), this);
        vg1->setObjectName(QStringLiteral("vg1"));
        vg1->setHorizontalHeaderLabels(titulos);
    }
    // Adds one row at the end, with the cells laid in from the first column. The grid takes
    // ownership of the items.
    void poe(const QStringList& celulas) {
        const int r = vg1->rowCount();
        vg1->insertRow(r);
        for (int c = 0; c < celulas.size(); ++c) vg1->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
    // Owned by the widget as its Qt parent, so it needs no delete.
    QTableWidget* vg1;
};

// Q_OBJECT gives the class its own name in Qt's meta-object system; without it the class would
// report itself as QWidget. The macro in a .cpp file is also why the .moc is included at the end.
class frm_procura_tit : public ComGrade {
    Q_OBJECT
public:
    frm_procura_tit() : ComGrade(kTitulosGerente) {}
};

// Six answer columns come before the 35 of the title, so each title field lies six further right
// than in the manager's grid: "Titulo" is column 7 and "Mora" column 21.
class frmChecagem : public ComGrade {
    Q_OBJECT
public:
    frmChecagem() : ComGrade(QStringList{"NF", "Entregue", "Canhoto", "DOCT", "RESTR", "NOTIF"} + kTitulosGerente) {}
};

// The chooser's six lists: every header of the manager's grid, the column number as data.
class frm_procura_tit_aux : public QWidget {
    Q_OBJECT
public:
    frm_procura_tit_aux() {
        // The mixed capitals are kept on purpose in this table, because Qt compares object names
        // by case.
        const char* nomes[] = {"Cb1", "Cb2", "Cb3", "cb4", "cb5", "cb6"};
        for (int i = 0; i < 6; ++i) {
            auto* c = new QComboBox(this);
            c->setObjectName(QLatin1String(nomes[i]));
            // The item data is the column number from 1 while the item's index starts at 0.
            // "Valor" is index 1 with data 2.
            for (int coluna = 1; coluna <= kTitulosGerente.size(); ++coluna)
                c->addItem(kTitulosGerente[coluna - 1], coluna);
            listas.append(c);
        }
    }
    // Column numbers, one per list.
    void escolhe(const QList<int>& colunas) {
        // Turns a column number into an index, so 3 selects index 2, "Venc.". It takes at most six
        // numbers, each from 1 to 35; with fewer, the remaining lists keep what they had.
        for (int i = 0; i < colunas.size(); ++i) listas[i]->setCurrentIndex(colunas[i] - 1);
    }
    // In the order Cb1 to cb6, which is the order escolhe() fills them in.
    QList<QComboBox*> listas;
};

}  // namespace substituta_listagens

namespace {

using namespace substituta_listagens;

// One title of the manager's grid, 35 columns; "Mora" in column 15.
QStringList tituloGerente(const char* tit, const char* valor, const char* venc, const char* esp, const char* cli,
                          const char* sac, const char* mora = "R$ 0,00") {
    QStringList l;
    // Every cell first gets its own column number as text, such as "c9" for column 9. A listing
    // that reads the wrong column then shows which one it took.
    for (int c = 1; c <= 35; ++c) l << QStringLiteral("c%1").arg(c);
    l[0] = QString::fromUtf8(tit);
    l[1] = QString::fromUtf8(valor);
    l[2] = QString::fromUtf8(venc);
    l[3] = QString::fromUtf8(esp);
    l[4] = QString::fromUtf8(cli);
    l[5] = QString::fromUtf8(sac);
    // These fixed cells are column 7 "Borderô Nº", column 11 "Fechado" and column 12 "Baixado
    // em:", the last left empty to give the listings a blank value.
    l[6] = "B-12";
    l[10] = "Sim";
    l[11] = "";
    l[14] = QString::fromUtf8(mora);
    return l;
}
// The answers must be exactly six, or the title's cells land under the wrong headers.
QStringList tituloChecagem(const QStringList& respostas, const QStringList& titulo) { return respostas + titulo; }

// Two record blocks with the same fields, told apart in the page by the letters H and D. The
// golden page thus shows which block each line was made from.
const QString kModeloDuas = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
    "<#ENDRECORD1#><#RECORD2#>D[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
    "<#ENDRECORD2#>fim\r\n");
// The shape for the simplified listings: a single block, marked S, and no <#MORA#>.
const QString kModeloUma = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>S[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
    "<#ENDRECORD1#>fim\r\n");
// Six fields, CMP1 to CMP6, for the chosen columns. The same text serves the three-list and the
// six-list listing, and the amount has no "R$ " in front of it here.
const QString kModeloPerson = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#><tr bgcolor=\"#E0E0E0\">[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|<#VALOR#>|<#CMP1#>|<#CMP2#>|"
    "<#CMP3#>|<#CMP4#>|<#CMP5#>|<#CMP6#>]\r\n"
    "<#ENDRECORD1#>fim\r\n");
// The line shared by the three checking templates. The currency sign is itself a placeholder,
// <#R$#>, which the template by sacado replaces with plain text.
const QString kChecagemLinha = QStringLiteral(
    "[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|<#R$#> <#VALOR#>|<#NF#>|<#ENTR#>|<#CAN#>|<#PORTE#>|<#REST#>|<#NOT#>]"
    "\r\n");

class ListagensJanelas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        RegistroAlvos::limpar();
        InstalaRelatorios();
        // The & is there to show that the name is escaped, coming out as "Firma &amp; Cia". It is
        // a global, so TearDown empties it again.
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    // Opening for writing truncates, so a template can be replaced within a test. A failed ASSERT
    // leaves only this helper and not the test that called it.
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    void instalado(const QString& nome) {
        // QFile::copy refuses to overwrite an existing file, so any earlier template of that name
        // is removed first.
        QFile::remove(pasta() + "/" + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QStringLiteral("/") + nome, pasta() + "/" + nome));
    }
    QString relatorio() const { return pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")); }
    // The raw bytes, not decoded, so a comparison also covers the encoding and the line endings.
    QByteArray lido() const { return LeBytes(relatorio()); }
    // Runs the method and compares its page with the golden one.
    void confere(const char* metodo, const QString& tipo, const char* ouro) {
        SCOPED_TRACE(metodo);
        // The opener's list and the previous page are both removed first, so the listing before
        // cannot satisfy the checks of this one.
        abridor_.abertos.clear();
        QFile::remove(relatorio());
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + metodo, {tipo}));
        EXPECT_EQ(lido(), Ouro(ouro)) << ouro;
        // Fatal, because the next two lines index the first entry.
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        // value(0) gives an empty message when the list has none, so the failure text can be built
        // in either case.
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    }
    // The manager's grid, ordered by client: Alfa, Alfa, Beta.
    frm_procura_tit& gerente() {
        auto& w = Janelas::obter<frm_procura_tit>();
        // The three amounts add up to 1.300,00, of which 300,00 is Alfa's, and the Mora values to
        // 3,00 with T2's being negative. "Sac Um" has the first and third rows with "Sac Dois"
        // between them, so grouping by sacado cannot rely on the grid's order. Each call adds the
        // rows again, so a test should call it once.
        w.poe(tituloGerente("T1", "R$ 100,00", "10/03/2024", "DUPLICATA", "Alfa & Cia", "Sac Um", "R$ 1,50"));
        w.poe(tituloGerente("T2", "R$ 200,00", "12/03/2024", "CHEQUE", "Alfa & Cia", "Sac Dois", "-R$ 0,50"));
        w.poe(tituloGerente("T3", "R$ 1.000,00", "05/03/2024", "DUPLICATA", "Beta", "Sac Um", "R$ 2,00"));
        return w;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(ListagensJanelas, RiscoPorClienteEPorSacado) {
    for (const char* m : {"Rel_risco_cliente_detalhado_mora.htm", "Rel_risco_cliente_detalhado.htm",
                          "Rel_risco_sacado_detalhado.htm"})
        modelo(QLatin1String(m), kModeloDuas);
    for (const char* m : {"Rel_risco_cliente_simplificado.htm", "Rel_risco_sacado_simplificado.htm"})
        modelo(QLatin1String(m), kModeloUma);
    // Filled once; the five listings read the same grid one after another, so none of them may
    // alter it.
    gerente();
    const QString tipo = QString::fromUtf8(" Títulos em aberto");
    confere("Relatorio_risco_cliente_detalhado_mora", tipo, "risco_cliente_detalhado_mora.htm");
    confere("Relatorio_risco_cliente_detalhado", tipo, "risco_cliente_detalhado.htm");
    confere("Relatorio_risco_sacado_detalhado", tipo, "risco_sacado_detalhado.htm");
    confere("Relatorio_risco_cliente_simplificado", tipo, "risco_cliente_simplificado.htm");
    confere("Relatorio_risco_sacado_simplificado", tipo, "risco_sacado_simplificado.htm");
}

TEST_F(ListagensJanelas, PersonalizadasLeemAsListasDaEscolha) {
    modelo("Rel_tit_person_t.htm", kModeloPerson);
    modelo("Rel_tit_person_d.htm", kModeloPerson);
    gerente();
    auto& escolha = Janelas::obter<frm_procura_tit_aux>();
    // Covers a column chosen twice and an empty one. For T1 the six fields are 10/03/2024, B-12,
    // R$ 100,00 twice, a blank for "Baixado em:" and Alfa & Cia.
    escolha.escolhe({3, 7, 2, 2, 12, 5});
    confere("Relatorio_titulos_person_3", "", "person_seis.htm");
    // Three lists only: what the other three hold plays no part.
    confere("Relatorio_titulos_person_2", "", "person_tres.htm");
    // The first three choices stay and the last three move to column 1, yet the same golden page
    // must come out.
    escolha.escolhe({3, 7, 2, 1, 1, 1});
    confere("Relatorio_titulos_person_2", "", "person_tres.htm");
    // Without the chooser there are no lists to read: no page.
    Janelas::descarregar<frm_procura_tit_aux>();
    abridor_.abertos.clear();
    // The call itself still returns true, since the target exists; the missing page shows only in
    // the opener's empty list.
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.Relatorio_titulos_person_3"), {QString()}));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

TEST_F(ListagensJanelas, ChecagemPorClienteSacadoEVencimento) {
    // The second block has no opening marker here: it runs from <#ENDRECORD1#> to <#ENDRECORD2#>,
    // unlike the manager's two-block template.
    modelo("chec_risco_cliente_detalhado.htm", "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>H" +
                                                   kChecagemLinha + "<#ENDRECORD1#>D" + kChecagemLinha +
                                                   "<#ENDRECORD2#>fim\r\n");
    // The same layout with "R$" written out where the client's template has the placeholder, so
    // both forms of the currency sign are tried.
    modelo("chec_risco_sacado_detalhado.htm", "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>H" +
                                                  QString(kChecagemLinha).replace("<#R$#>", "R$") + "<#ENDRECORD1#>D" +
                                                  QString(kChecagemLinha).replace("<#R$#>", "R$") +
                                                  "<#ENDRECORD2#>fim\r\n");
    modelo("Chec_tit_vencimento.htm",
           "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>S" + kChecagemLinha + "<#ENDRECORD1#>fim\r\n");
    auto& w = Janelas::obter<frmChecagem>();
    // The amounts carry no "R$ " in this grid. K1 and K2 share the sacado and the due date but not
    // the client, so they make two groups by client and a single one by sacado, worth 2.100,50
    // together.
    w.poe(tituloChecagem({"Sim", "Sim", "Não", "Não", "Sim", "Não"},
                         tituloGerente("K1", "100,00", "10/03/2024", "CHEQUE", "Alfa", "Sac Um")));
    w.poe(tituloChecagem({"Não", "Não", "Não", "Não", "Não", "Não"},
                         tituloGerente("K2", "2.000,50", "10/03/2024", "DUPLICATA", "Beta", "Sac Um")));
    const QString tipo = QString::fromUtf8(" Títulos vencidos");
    confere("checagem_risco_cliente_detalhado", tipo, "checagem_cliente.htm");
    confere("checagem_risco_sacado_detalhado", tipo, "checagem_sacado.htm");
    confere("checagem_titulos_vencimento", tipo, "checagem_vencimento.htm");
}

// The templates the program ships, filled from the same grids: every placeholder and
// marker gone, the grid's values in the page.
TEST_F(ListagensJanelas, ModelosInstaladosPreenchidos) {
    // Copies of the shipped files take the place of the small test templates, so a placeholder the
    // code does not know shows up here.
    for (const char* m : {"Rel_risco_cliente_detalhado_mora.htm", "Rel_risco_cliente_detalhado.htm",
                          "Rel_risco_sacado_detalhado.htm", "Rel_risco_cliente_simplificado.htm",
                          "Rel_risco_sacado_simplificado.htm", "Rel_tit_person_t.htm", "Rel_tit_person_d.htm",
                          "chec_risco_cliente_detalhado.htm", "chec_risco_sacado_detalhado.htm",
                          "Chec_tit_vencimento.htm"})
        instalado(QLatin1String(m));
    gerente();
    // Columns 8, 9 and 10 hold the filler texts c8, c9 and c10, which gives the chosen fields
    // visible values.
    Janelas::obter<frm_procura_tit_aux>().escolhe({3, 7, 8, 9, 10, 11});
    auto& c = Janelas::obter<frmChecagem>();
    c.poe(tituloChecagem({"Sim", "Sim", "Não", "Não", "Sim", "Não"},
                         tituloGerente("K1", "100,00", "10/03/2024", "CHEQUE", "Alfa & Cia", "Sac Um")));
    for (const char* m : {"Relatorio_risco_cliente_detalhado_mora", "Relatorio_risco_cliente_detalhado",
                          "Relatorio_risco_sacado_detalhado", "Relatorio_risco_cliente_simplificado",
                          "Relatorio_risco_sacado_simplificado", "Relatorio_titulos_person_3",
                          "Relatorio_titulos_person_2", "checagem_risco_cliente_detalhado",
                          "checagem_risco_sacado_detalhado", "checagem_titulos_vencimento"}) {
        SCOPED_TRACE(m);
        abridor_.abertos.clear();
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + m, {QStringLiteral(" Sub")}));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        const QByteArray r = lido();
        // All placeholders and block markers begin with "<#", so one search finds whatever was
        // left unfilled.
        EXPECT_FALSE(r.contains("<#")) << r.toStdString();
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(r.count("\r\n"), r.count("\n"));
        // The checking grid has one title of 100,00; the manager's three add up to 1.300,00.
        const char* total = QByteArray(m).startsWith("checagem") ? "100,00" : "1.300,00";
        for (const char* v : {"Firma &amp; Cia", " Sub", total}) EXPECT_TRUE(r.contains(v)) << v;
        // Either name will do, so the same check serves the listings by client and those by
        // sacado.
        EXPECT_TRUE(r.contains("Alfa &amp; Cia") || r.contains("Sac Um"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace

#include "listagens_janelas_test.moc"
