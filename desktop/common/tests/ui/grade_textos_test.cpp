// The compact grid model: rows of texts and rows of fields as read side by side, NULL
// against empty, fields of every length class across block boundaries, formats made when
// read, colours over the first cells, alignment, keys, suspended drawing, sorting and the
// widths measured for fitting.
#include "grade_textos.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

QString entreColchetes(const QVariant& v) { return v.isNull() ? QStringLiteral("<nulo>") : "[" + v.toString() + "]"; }
QString dobro(const QVariant& v) { return QString::number(v.toString().toInt() * 2); }

// A view: the field points at the bytes given, which must outlive it (a literal does).
CampoLido lido(QByteArrayView b) { return CampoLido::de(b); }

TEST(GradeTextos, CamposComoLidosNulosEVaziosDeTodoTamanho) {
    GradeTextos g;
    g.defineColunas({"A", "B"});
    // Lengths across the one-, two- and four-byte length marks.
    const int tamanhos[] = {0, 1, 251, 252, 253, 254, 255, 256, 65535, 65536, 300000};
    for (int t : tamanhos) {
        const QByteArray b(t, 'x');
        const CampoLido campos[] = {lido(b), CampoLido{}};
        g.adicionaCampos(campos, 2, t);
    }
    ASSERT_EQ(g.linhas(), static_cast<int>(std::size(tamanhos)));
    for (int l = 0; l < g.linhas(); ++l) {
        SCOPED_TRACE(tamanhos[l]);
        EXPECT_EQ(g.texto(l, 0), QString(tamanhos[l], 'x'));
        EXPECT_TRUE(g.texto(l, 1).isNull());
        EXPECT_EQ(g.chave(l), tamanhos[l]);
    }
    EXPECT_EQ(g.maiorTexto(0), 300000);
    EXPECT_EQ(g.maiorTexto(1), 1);  // the header
    EXPECT_EQ(g.texto(-1, 0), QString());
    EXPECT_EQ(g.texto(0, 2), QString());
    EXPECT_EQ(g.chave(99), 0);
}

TEST(GradeTextos, MuitasLinhasAtravessamBlocos) {
    GradeTextos g;
    g.defineColunas({"N", "Texto"});
    // About 6 MB: several blocks.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray t = QByteArray(300, 'a' + i % 26) + n;
        const CampoLido campos[] = {lido(n), lido(t)};
        g.adicionaCampos(campos, 2, i);
    }
    for (int i : {0, 1, 3494, 3495, 3496, 10000, 19999}) {
        EXPECT_EQ(g.texto(i, 0), QString::number(i));
        EXPECT_EQ(g.texto(i, 1), QString(300, QLatin1Char('a' + i % 26)) + QString::number(i));
        EXPECT_EQ(g.chave(i), i);
    }
}

TEST(GradeTextos, ApresentacaoFazOsTextosAoLer) {
    GradeTextos g;
    g.defineColunas({"Dobro", "Nome", "Como lido"}, {{1, dobro}, {0, entreColchetes}, {1, nullptr}});
    const CampoLido campos[] = {lido("ANA"), lido("21")};
    g.adicionaCampos(campos, 2, 7);
    const CampoLido nulos[] = {CampoLido{}, lido("5")};
    g.adicionaCampos(nulos, 2, 8);
    // A row of texts beside them is shown as given.
    g.adiciona({"TOTAL", "x"}, 0);
    EXPECT_EQ(g.texto(0, 0), "42");
    EXPECT_EQ(g.texto(0, 1), "[ANA]");
    EXPECT_EQ(g.texto(0, 2), "21");
    EXPECT_EQ(g.texto(1, 1), "<nulo>");
    EXPECT_EQ(g.texto(2, 0), "TOTAL");
    EXPECT_EQ(g.texto(2, 1), "x");
    EXPECT_EQ(g.texto(2, 2), "");
    EXPECT_EQ(g.data(g.index(0, 1)).toString(), "[ANA]");
    EXPECT_EQ(g.data(g.index(1, 0), Qt::UserRole).toLongLong(), 8);
    // Widths: header, the rows of texts, and the formatted fields.
    EXPECT_EQ(g.maiorTexto(0), 5);  // "Dobro", "TOTAL"
    EXPECT_EQ(g.maiorTexto(1), 6);  // "<nulo>"
    EXPECT_EQ(g.maiorTexto(2), 9);  // "Como lido"
}

TEST(GradeTextos, CoresSobreAsPrimeirasCelulasEAlinhamento) {
    GradeTextos g;
    g.defineColunas({"A", "B", "C", "D"});
    g.alinhaColuna(1, Qt::AlignCenter);
    EstiloLinha total;
    total.texto = QColor(0, 0, 255);
    total.fundo = QColor(224, 224, 224);
    total.colunas = 3;
    g.adiciona({"TOTAL", "1,00"}, 0, total);
    g.adiciona({"x"}, 5, QColor(255, 0, 0));
    g.adiciona({"y"}, 6);
    const struct {
        int linha, coluna;
        std::optional<QColor> texto, fundo;
    } casos[] = {
        {0, 0, QColor(0, 0, 255), QColor(224, 224, 224)},
        {0, 2, QColor(0, 0, 255), QColor(224, 224, 224)},
        {0, 3, std::nullopt, std::nullopt},
        {1, 3, QColor(255, 0, 0), std::nullopt},
        {2, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString("%1,%2").arg(c.linha).arg(c.coluna).toStdString());
        EXPECT_EQ(g.corTexto(c.linha, c.coluna), c.texto);
        EXPECT_EQ(g.corFundo(c.linha, c.coluna), c.fundo);
        const QVariant t = g.data(g.index(c.linha, c.coluna), Qt::ForegroundRole);
        const QVariant f = g.data(g.index(c.linha, c.coluna), Qt::BackgroundRole);
        EXPECT_EQ(t.isValid() ? std::optional<QColor>(t.value<QColor>()) : std::nullopt, c.texto);
        EXPECT_EQ(f.isValid() ? std::optional<QColor>(f.value<QColor>()) : std::nullopt, c.fundo);
    }
    EXPECT_EQ(g.cor(1), QColor(255, 0, 0));
    EXPECT_EQ(Qt::Alignment(g.data(g.index(0, 1), Qt::TextAlignmentRole).toInt()), Qt::AlignCenter);
    EXPECT_FALSE(g.data(g.index(0, 0), Qt::TextAlignmentRole).isValid());
    EXPECT_EQ(g.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), "2");
    EXPECT_EQ(g.headerData(3, Qt::Horizontal).toString(), "D");
}

TEST(GradeTextos, DesenhoSuspensoMostraAsLinhasDeUmaVez) {
    GradeTextos g;
    g.defineColunas({"A"});
    QSignalSpy insercoes(&g, &QAbstractItemModel::rowsInserted);
    g.suspendeDesenho();
    for (int i = 0; i < 1000; ++i) g.adiciona({QString::number(i)}, i);
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.linhas(), 1000);
    EXPECT_EQ(insercoes.count(), 0);
    g.mostraPendentes();
    EXPECT_EQ(g.rowCount(), 1000);
    g.adiciona({"mais"}, 1);
    g.retomaDesenho();
    EXPECT_EQ(g.rowCount(), 1001);
    EXPECT_EQ(insercoes.count(), 2);
    // Emptied in the middle of a suspended fill: the rows after it still come in.
    g.suspendeDesenho();
    g.adiciona({"a"}, 1);
    g.limpa();
    g.adiciona({"b"}, 2);
    g.retomaDesenho();
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.texto(0, 0), "b");
}

TEST(GradeTextos, OrdenaPorValoresEstavel) {
    GradeTextos g;
    g.defineColunas({"Texto", "Valor", "Data"});
    g.adiciona({"b", "1.000,00", "02/01/2026"}, 1);
    g.adiciona({"a", "900,00", "31/12/2025"}, 2);
    g.adiciona({"c", "", "01/01/2026"}, 3);
    g.adiciona({"A", "900,00", ""}, 4);
    auto chaves = [&g] {
        QList<qint64> r;
        for (int i = 0; i < g.linhas(); ++i) r << g.chave(i);
        return r;
    };
    g.sort(1);
    EXPECT_EQ(chaves(), (QList<qint64>{3, 2, 4, 1}));
    g.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(chaves(), (QList<qint64>{1, 2, 4, 3}));
    g.sort(2);
    EXPECT_EQ(chaves(), (QList<qint64>{4, 2, 3, 1}));
    g.sort(0);
    EXPECT_EQ(chaves(), (QList<qint64>{4, 2, 1, 3}));
    EXPECT_EQ(g.texto(2, 1), "1.000,00");
}

}  // namespace
