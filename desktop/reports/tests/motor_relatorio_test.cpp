// The report engine: cutting templates, line ends, filling, group rows, marker erasure,
// reading templates and writing the report file.
#include "motor_relatorio.h"

#include "cp1252.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// One row of the cutting table. Each template here ends in CR LF, so the expected parts joined in
// order give the template back, except under kUmaSem, where the line with the end marker and what
// follows it are dropped.
struct CasoDivisao {
    const char* nome;
    const char* modelo;
    VarianteModelo variante;
    const char* cabecalho;
    const char* secao1;
    const char* secao2;
    const char* rodape;
};

constexpr auto kUmaCom = VarianteModelo::UmaSecaoComRodape;
constexpr auto kDuas = VarianteModelo::DuasSecoesComRodape;
constexpr auto kUmaSem = VarianteModelo::UmaSecaoSemRodape;

// A line with a marker goes whole to the part that marker opens, text before the marker included:
// "a<#RECORD1#>b" starts secao1 with its "a". Markers are sought in a fixed order, and one met out
// of turn is plain text. When one line holds several markers in turn, the line goes to the last
// part opened and the parts between stay empty.
TEST(DivideModelo, CortaNasLinhasDeMarcador) {
    const CasoDivisao casos[] = {
        {"uma secao, rodape mantido", "H\r\na<#RECORD1#>b\r\nR\r\n<#ENDRECORD1#>\r\nF\r\n", kUmaCom, "H\r\n",
         "a<#RECORD1#>b\r\nR\r\n", "", "<#ENDRECORD1#>\r\nF\r\n"},
        {"uma secao, rodape descartado", "H\r\n<#RECORD1#>\r\nR\r\n<#ENDRECORD1#>\r\nF\r\n", kUmaSem, "H\r\n",
         "<#RECORD1#>\r\nR\r\n", "", ""},
        {"duas secoes", "H\r\n<#RECORD1#>\r\nA\r\nx<#ENDRECORD1#>\r\n<#RECORD2#>B\r\n<#ENDRECORD2#>\r\nF\r\n", kDuas,
         "H\r\n", "<#RECORD1#>\r\nA\r\n", "x<#ENDRECORD1#>\r\n<#RECORD2#>B\r\n", "<#ENDRECORD2#>\r\nF\r\n"},
        {"marcador de segunda secao e texto comum numa secao", "<#RECORD1#>\r\n<#ENDRECORD2#>\r\n<#ENDRECORD1#>\r\n",
         kUmaCom, "", "<#RECORD1#>\r\n<#ENDRECORD2#>\r\n", "", "<#ENDRECORD1#>\r\n"},
        {"sem RECORD1 tudo e cabecalho", "H\r\n<#ENDRECORD1#>\r\nF\r\n", kUmaCom, "H\r\n<#ENDRECORD1#>\r\nF\r\n", "",
         "", ""},
        {"sem fim: secao ate o fim do arquivo", "H\r\n<#RECORD1#>\r\nR\r\nF\r\n", kUmaCom, "H\r\n",
         "<#RECORD1#>\r\nR\r\nF\r\n", "", ""},
        {"RECORD1 e ENDRECORD1 na mesma linha", "H\r\n<#RECORD1#><#ENDRECORD1#>\r\nF\r\n", kUmaCom, "H\r\n", "", "",
         "<#RECORD1#><#ENDRECORD1#>\r\nF\r\n"},
        {"RECORD1 repetido na secao e texto comum", "<#RECORD1#>\r\n<#RECORD1#>2\r\n<#ENDRECORD1#>\r\n", kUmaCom, "",
         "<#RECORD1#>\r\n<#RECORD1#>2\r\n", "", "<#ENDRECORD1#>\r\n"},
        {"duas secoes sem ENDRECORD1", "H\r\n<#RECORD1#>\r\nA\r\n<#ENDRECORD2#>\r\n", kDuas, "H\r\n",
         "<#RECORD1#>\r\nA\r\n<#ENDRECORD2#>\r\n", "", ""},
        {"duas secoes sem ENDRECORD2", "<#RECORD1#>\r\n<#ENDRECORD1#>\r\nB\r\n", kDuas, "", "<#RECORD1#>\r\n",
         "<#ENDRECORD1#>\r\nB\r\n", ""},
        {"tres marcadores numa linha", "H\r\n<#RECORD1#><#ENDRECORD1#><#ENDRECORD2#>\r\nF\r\n", kDuas, "H\r\n", "", "",
         "<#RECORD1#><#ENDRECORD1#><#ENDRECORD2#>\r\nF\r\n"},
        {"marcador em minusculas e texto comum", "<#record1#>\r\n", kUmaCom, "<#record1#>\r\n", "", "", ""},
    };
    // The trace puts the case name in a failure message. EXPECT lets the other parts and the later
    // cases still be compared.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ModeloRelatorio m = DivideModelo(QString::fromUtf8(c.modelo), c.variante);
        EXPECT_EQ(m.cabecalho, QString::fromUtf8(c.cabecalho));
        EXPECT_EQ(m.secao1, QString::fromUtf8(c.secao1));
        EXPECT_EQ(m.secao2, QString::fromUtf8(c.secao2));
        EXPECT_EQ(m.rodape, QString::fromUtf8(c.rodape));
    }
}

// A line ends at CR, an LF right after it belongs to the same line end, and each line is kept with
// CR LF. So "a\r\r\nb" is three lines, "a", an empty one and "b", and the last gains the end it
// lacked. Text that already ends in CR LF gains no extra empty line.
TEST(DivideModelo, LinhaTerminaNoCrEGuardaCrLf) {
    const struct {
        const char* texto;
        const char* guardado;
    } casos[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\nb\n", "a\nb\n\r\n"},  // a bare LF ends no line
        {"a\r\r\nb", "a\r\n\r\nb\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {"a\n\rb", "a\n\r\nb\r\n"},
    };
    // None of these texts holds a marker, so the whole text lands in cabecalho and shows the line
    // ends exactly as they are kept.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DivideModelo(QString::fromLatin1(c.texto), kUmaCom).cabecalho, QString::fromLatin1(c.guardado));
    }
    // A marker is found on a line that ends with a bare LF inside it.
    const ModeloRelatorio m = DivideModelo(QStringLiteral("H\nx<#RECORD1#>\rR"), kUmaCom);
    // The first line runs up to the CR, so the "H" before the bare LF goes with the marker into
    // secao1 and leaves the head empty.
    EXPECT_EQ(m.cabecalho, QString());
    EXPECT_EQ(m.secao1, QStringLiteral("H\nx<#RECORD1#>\r\nR\r\n"));
}

// The marker is matched literally and by case: "<#a#>" survives a filling of "<#A#>", and "R$"
// needs no "<#...#>" shape. The value goes in raw, so "<b>" and "&" stay as HTML and text that
// must not act as HTML has to be escaped before the call.
TEST(Preenche, SubstituiTodasAsOcorrenciasSemAlterarOValor) {
    const struct {
        const char* texto;
        const char* marcador;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"<#A#>-<#A#>", "<#A#>", "x", "x-x"},
        {"<#A#><#a#>", "<#A#>", "x", "x<#a#>"},
        {"<#A#><#B#>", "<#A#>", "<b>&</b>", "<b>&</b><#B#>"},
        {"<#B#>", "<#A#>", "x", "<#B#>"},
        {"R$ 1", "R$", "", " 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Preenche(QString::fromUtf8(c.texto), QString::fromUtf8(c.marcador), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado));
    }
    // In order: a value holding a later placeholder is filled again.
    EXPECT_EQ(Preenche(QStringLiteral("[<#A#>]"), {{"<#A#>", "<#TIPO#>"}, {"<#TIPO#>", "t"}}), QStringLiteral("[t]"));
    // The order of the pairs decides the result. Here <#TIPO#> is sought first and finds nothing,
    // then <#A#> brings one in, and no later pair fills it.
    EXPECT_EQ(Preenche(QStringLiteral("[<#A#>]"), {{"<#TIPO#>", "t"}, {"<#A#>", "<#TIPO#>"}}),
              QStringLiteral("[<#TIPO#>]"));
}

TEST(Preenche, UmaVezNaoProcuraDentroDosValores) {
    // "#ENDE#" and "#ENDERECOEMP#" begin alike, so a match has to include the closing "#". The
    // pair with an empty marker must be skipped, since an empty string would match at every place.
    const Preenchimentos pares = {{"#CLIENT#", "Ana #LIQ# &amp; #X"}, {"#LIQ#", "R$ 10,00"}, {"#ENDE#", "rua"},
                                  {"#ENDERECOEMP#", "av."}, {"", "nada"}};
    // The text is gone through once and the inserted values are not searched, so the "#LIQ#"
    // inside the client's value stays while the one in the text becomes "R$ 10,00". The last
    // "#LIQ" has no closing "#" and is left as it is.
    EXPECT_EQ(PreencheUmaVez(QStringLiteral("#CLIENT#: #LIQ# (#ENDERECOEMP#, #ENDE#) #LIQ"), pares),
              QStringLiteral("Ana #LIQ# &amp; #X: R$ 10,00 (av., rua) #LIQ"));
    EXPECT_EQ(PreencheUmaVez(QString(), pares), QString());
    // In order, the same value would have been filled again.
    EXPECT_EQ(Preenche(QStringLiteral("#CLIENT#"), pares), QStringLiteral("Ana R$ 10,00 &amp; #X"));
}

TEST(Valores, EscapaHtmlEQuantia) {
    // Only <, >, & and the double quote become entities; the apostrophe and the accented letter
    // pass unchanged.
    EXPECT_EQ(EscapaHtml(QStringLiteral("<a href=\"x\">A & B</a> 'c' é")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;A &amp; B&lt;/a&gt; 'c' é"));
    // Amounts have a point between thousands, a comma and two decimals. 1234567.891 rounds down to
    // 1.234.567,89, 0.005 rounds up to 0,01, and a negative value under one keeps its sign and its
    // leading zero.
    const struct {
        double valor;
        const char* texto;
    } quantias[] = {{0, "0,00"}, {1234.5, "1.234,50"}, {-0.5, "-0,50"}, {1234567.891, "1.234.567,89"}, {0.005, "0,01"}};
    for (const auto& q : quantias) {
        EXPECT_EQ(TextoQuantia(q.valor), QString::fromUtf8(q.texto)) << q.valor;
        // The byte form must append the same characters as TextoQuantia. The text put in first
        // would show a buffer that was cleared or overwritten.
        QByteArray bytes("antes|");
        AcrescentaQuantia(bytes, q.valor);
        EXPECT_EQ(bytes, QByteArray("antes|") + q.texto) << q.valor;
    }
    EXPECT_EQ(Negrito(QStringLiteral("x")), QStringLiteral("<b>x</b>"));
}

// Qt's own toHtmlEscaped is the reference. The texts put special characters at the start, at the
// end, alone and in a row, where copying the plain runs between them could lose or repeat a
// character.
TEST(Valores, AcrescentaEscapadoComoToHtmlEscaped) {
    const char* textos[] = {"", "simples", "<", "a<b>c&d\"e'f", "&&&", "Ação € \"<#TIPO#>\"", "fim>"};
    for (const char* t : textos) {
        const QString texto = QString::fromUtf8(t);
        QString saida = QStringLiteral("antes|");
        AcrescentaEscapado(saida, texto);
        EXPECT_EQ(saida, QStringLiteral("antes|") + texto.toHtmlEscaped()) << t;
        EXPECT_EQ(EscapaHtml(texto), texto.toHtmlEscaped()) << t;
    }
}

// The escaped value in bytes is what the text would become in the file; half a surrogate
// pair alone is a "?" of its own, never taking the character after it.
TEST(Valores, AcrescentaEscapadoCp1252ComoOArquivo) {
    // The table holds characters that CP1252 has, characters it lacks, and U+0081, U+0090 and
    // U+009D, whose byte values CP1252 leaves unassigned. No result is written here: each is
    // compared with the longer path of escaping the text and then converting it.
    const char* textos[] = {"",
                            "simples",
                            "a<b>c&d\"e'f",
                            "Ação € \"<#TIPO#>\"",
                            "Łódź – “aspas” Œ ™ …",
                            "par \xF0\x9F\x98\x80 fim",
                            "\xC2\x81\xC2\x90\xC2\x9D controles",
                            "\xC2\xA0ÿ¿ª",
                            "东京"};
    for (const char* t : textos) {
        const QString texto = QString::fromUtf8(t);
        QByteArray saida("antes|");
        AcrescentaEscapadoCp1252(saida, texto);
        EXPECT_EQ(saida, QByteArray("antes|") + ParaCp1252(EscapaHtml(texto))) << t;
    }
    // Half of a surrogate pair cannot come from a valid UTF-8 literal, so it is built from its
    // code unit. In "a", half, "<b" the half becomes "?" and the "<" after it must still be
    // escaped, giving "a?&lt;b".
    const QChar alta(char16_t(0xD83D));
    const struct {
        QString texto;
        QByteArray bytes;
    } metades[] = {{QStringLiteral("a") + alta, "a?"},
                   {QStringLiteral("a") + alta + QStringLiteral("<b"), "a?&lt;b"},
                   {QChar(char16_t(0xDE00)) + QStringLiteral("&"), "?&amp;"}};
    for (const auto& m : metades) {
        QByteArray saida;
        AcrescentaEscapadoCp1252(saida, m.texto);
        EXPECT_EQ(saida, m.bytes);
    }
    // Every length up to three blocks, plain or with one character to escape or convert at
    // each place: short texts and the ends of long ones are taken several at a time.
    const QChar especiais[] = {u'<', u'&', u'"', QChar(char16_t(0x20AC)), QChar(char16_t(0x81)), QChar(char16_t(0xE7))};
    // Three blocks make 48 characters, so a block is 16. The lengths cover texts shorter than a
    // block, exact multiples of it and each possible remainder.
    for (int n = 0; n <= 48; ++n) {
        QString simples;
        // The letters run from a to z and start again, so a character that is lost, repeated or
        // moved changes the result; a text of one repeated letter would hide a swap.
        for (int k = 0; k < n; ++k) simples += QChar(char16_t(u'a' + k % 26));
        QByteArray saida("|");
        AcrescentaEscapadoCp1252(saida, simples);
        // Plain lower-case letters have the same bytes in Latin-1, so this check does not depend
        // on ParaCp1252.
        EXPECT_EQ(saida, "|" + simples.toLatin1()) << n;
        for (int pos = 0; pos < n; ++pos)
            for (const QChar c : especiais) {
                QString texto = simples;
                // One character can grow to several bytes: a quote becomes the six of "&quot;".
                // What follows it in the same block must then be written further on than its place
                // in the text.
                texto[pos] = c;
                QByteArray comUm("|");
                AcrescentaEscapadoCp1252(comUm, texto);
                // ASSERT ends the test at the first mismatch. There are 6 characters at 1176
                // combinations of length and place, 7056 comparisons, and one fault could
                // otherwise print thousands of failures.
                ASSERT_EQ(comUm, "|" + ParaCp1252(EscapaHtml(texto))) << n << " " << pos << " " << int(c.unicode());
            }
    }
}

// A prepared section gives each row exactly what filling the section and then the final
// fillings gives, and takes the pieces only where no value can meet a placeholder.
TEST(SecaoPreparada, LinhaIgualAoPreenchimentoEmOrdem) {
    const QStringList kCampos = {"<#A#>", "<#B#>", "<#C#>"};
    // These are filled after the fields, over the whole row, so a placeholder that a field's value
    // brings in or completes is filled here too.
    const Preenchimentos kFinais = {{"<#TIPO#>", "t&amp;1"}, {"<#RECORD1#>", ""}, {"<#EMP#>", "Firma"}};
    // Values pair with campos by index, so both lists need the same length. The constructor never
    // sees the values, so direta depends only on the section, the fields and the final fillings; a
    // row can be direta and still hold a value with "<" or ">" that needs the long way.
    const struct {
        const char* nome;
        const char* secao;
        QStringList campos;
        Preenchimentos finais;
        QStringList valores;
        bool direta;
    } casos[] = {
        {"linha de tabela", "<#RECORD1#>\r\n<tr><td><#A#></td><td><#B#></td><td>R$ <#C#></td><#TIPO#></tr>\r\n",
         kCampos, kFinais, {"Cli &amp; Filhos", "01/02/2024", "1.234,56"}, true},
        {"campos repetidos, ausentes e vizinhos", "[<#A#><#B#>|<#A#>|<#EMP#>]<#X#>\r\n", kCampos, kFinais,
         {"", "B", "c"}, true},
        {"valores vazios e marcadores nos finais", "<#A#>|<#EMP#><#B#>\r\n", kCampos, kFinais, {"", "", ""}, true},
        {"valor com < vai pelo caminho longo", "[<#A#>|<#B#>]\r\n", kCampos, kFinais, {"<#B#>", "b", ""}, true},
        {"valor com > vai pelo caminho longo", "[<#A#>|<#B#>]\r\n", kCampos, kFinais, {"x>", "#>", ""}, true},
        // The value closes a placeholder with the text around it: only the long way is right.
        {"valor entre <# e #>", "<#<#A#>#>|<#C#>\r\n", {"<#A#>", "<#C#>"}, {{"<#EMP#>", "e"}}, {"EMP", "c"},
         false},
        {"valor vazio junta um marcador posterior", "<#B<#A#>#>\r\n", {"<#A#>", "<#B#>"}, {}, {"", "b"}, false},
        {"final junta com o valor", "<#<#A#>\r\n", {"<#A#>"}, {{"<#EMP#>", "x"}}, {"EMP#>"}, true},
        {"marcador que nao e <#...#>", "R$ <#A#>\r\n", {"<#A#>", "R$"}, {}, {"1", "-"}, false},
        {"o texto tem um substituto", "\uE000<#A#>\r\n", {"<#A#>"}, {}, {"a"}, false},
        {"sem campos", "<#RECORD1#>so texto <#TIPO#>\r\n", {}, kFinais, {}, true},
        {"valores fora do CP1252", "<td><#A#>|<#B#>|<#C#></td>\r\n", kCampos, kFinais,
         {"Łódź", "€ – “x”", "ação \xF0\x9F\x98\x80"}, true},
        {"valor fora do CP1252 pelo caminho longo", "[<#A#>|<#B#>]\r\n", kCampos, kFinais, {"<b>Ł</b>", "ç", ""},
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString secao = QString::fromUtf8(c.secao);
        const SecaoPreparada p(secao, c.campos, c.finais);
        // Where this is false, a value can complete a placeholder with the text around it. In
        // "<#<#A#>#>|<#C#>" the value EMP gives "<#EMP#>|c", which the final filling turns into
        // "e|c"; pieces cut beforehand would miss that.
        EXPECT_EQ(p.direta(), c.direta);
        Preenchimentos pares;
        // The views point into the strings of c.valores without copying them, so those strings
        // must outlive the calls that use the views.
        QList<QStringView> vistas;
        for (qsizetype k = 0; k < c.campos.size(); ++k) {
            pares.append({c.campos[k], c.valores[k]});
            vistas.append(c.valores[k]);
        }
        // This is the meaning the prepared form has to keep. With "<#B#>" as the value of <#A#>
        // and "b" as that of <#B#>, "[<#A#>|<#B#>]" becomes "[<#B#>|<#B#>]" and then "[b|b]".
        const QString esperado = Preenche(Preenche(secao, pares), c.finais);
        QString saida = QStringLiteral("antes\r\n");
        p.acrescenta(saida, vistas);
        // The second call shows that one prepared section serves many rows: it appends the same
        // row again and nothing is left over from the first.
        p.acrescenta(saida, vistas);
        EXPECT_EQ(saida, QStringLiteral("antes\r\n") + esperado + esperado);
        // In bytes, the values already in CP1252: the bytes of the same rows.
        QList<QByteArray> valores;
        for (const QString& v : c.valores) valores.append(ParaCp1252(v));
        // These views refer to the byte arrays in valores, which must stay alive and unchanged
        // until both rows are appended.
        const std::vector<QByteArrayView> bytes(valores.cbegin(), valores.cend());
        QByteArray saidaBytes("antes\r\n");
        p.acrescenta(saidaBytes, bytes);
        p.acrescenta(saidaBytes, bytes);
        // Values converted one by one must give the same bytes as converting the finished rows,
        // also for characters that CP1252 lacks.
        EXPECT_EQ(saidaBytes, "antes\r\n" + ParaCp1252(esperado + esperado));
    }
}

TEST(LinhasDeGrupo, CopiasDaSecao) {
    // No call below names <#N#>, so it has to come through each copy untouched.
    const QString secao = QStringLiteral("<tr><#K#>|<#D#>|R$ <#V#>|<#N#></tr>\r\n");
    const QString hr = kLinhaHorizontal;
    EXPECT_EQ(hr, QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">"));

    // The key goes in bold and the listed placeholders are emptied. The fixed text around them
    // stays, so "R$ " remains with no amount after it.
    EXPECT_EQ(LinhaCabecalhoGrupo(secao, "<#K#>", "01/02/2024", {"<#D#>", "<#V#>"}),
              QStringLiteral("<tr><b>01/02/2024</b>||R$ |<#N#></tr>\r\n"));
    // The group's key and its sum go in bold, the sum formatted as 1.234,50, and the listed
    // placeholder is emptied.
    EXPECT_EQ(LinhaSubtotal(secao, "<#D#>", "k", "<#V#>", 1234.5, {"<#K#>"}),
              QStringLiteral("<tr>|<b>k</b>|R$ <b>1.234,50</b>|<#N#></tr>\r\n"));
    // The rule replaces the literal "R$" as well as each listed placeholder, so "R$ <#V#>" becomes
    // two rules with the space between them.
    EXPECT_EQ(LinhaSeparadora(secao, {"<#K#>", "<#D#>", "<#V#>"}),
              QStringLiteral("<tr>") + hr + "|" + hr + "|" + hr + " " + hr + "|<#N#></tr>\r\n");
    // The pairs go in as given, bold tags included. <#D#> is not among them and stays, unlike in
    // the other copies, where it is named.
    EXPECT_EQ(LinhaTotal(secao, {{"<#K#>", "<b>Total</b>"}, {"<#V#>", "<b>9,00</b>"}}),
              QStringLiteral("<tr><b>Total</b>|<#D#>|R$ <b>9,00</b>|<#N#></tr>\r\n"));
    // The section itself is never changed by the copies.
    EXPECT_EQ(secao, QStringLiteral("<tr><#K#>|<#D#>|R$ <#V#>|<#N#></tr>\r\n"));
}

// With false only the RECORD1 pair is erased and the second section's markers stay as text; with
// true both pairs go. Each occurrence is erased, including the repeated <#RECORD1#> at the end.
TEST(ApagaMarcadores, UmaOuDuasSecoes) {
    const QString t = QStringLiteral("a<#RECORD1#>b<#ENDRECORD1#>c<#RECORD2#>d<#ENDRECORD2#>e<#RECORD1#>");
    EXPECT_EQ(ApagaMarcadores(t, false), QStringLiteral("abc<#RECORD2#>d<#ENDRECORD2#>e"));
    EXPECT_EQ(ApagaMarcadores(t, true), QStringLiteral("abcde"));
    // The same erasing given as pairs for Preenche must match the direct function in both modes,
    // so a marker added to one has to be added to the other.
    EXPECT_EQ(Preenche(t, MarcadoresApagados(true)), ApagaMarcadores(t, true));
    EXPECT_EQ(Preenche(t, MarcadoresApagados(false)), ApagaMarcadores(t, false));
}

// Head, title rows, middle, charge rows, foot: each end marker opens the next part.
TEST(DivideModelo, TresSecoes) {
    // Only the parts that differ between cases are listed; cabecalho and secao1 are checked once,
    // on the first case, after the loop. In the last case <#ENDRECORD3#> comes before
    // <#ENDRECORD2#>, so it is plain text inside secao2 and the foot stays empty.
    const struct {
        const char* nome;
        const char* modelo;
        const char* secao2;
        const char* secao3;
        const char* rodape;
    } casos[] = {
        {"completo", "H\r\n<#RECORD1#>T\r\n<#ENDRECORD1#>M\r\n<#ENDRECORD2#>C\r\nc\r\n<#ENDRECORD3#>\r\nF\r\n",
         "<#ENDRECORD1#>M\r\n", "<#ENDRECORD2#>C\r\nc\r\n", "<#ENDRECORD3#>\r\nF\r\n"},
        {"sem ENDRECORD3: a segunda linha vai ao fim", "<#RECORD1#>\r\n<#ENDRECORD1#>\r\n<#ENDRECORD2#>\r\nF\r\n",
         "<#ENDRECORD1#>\r\n", "<#ENDRECORD2#>\r\nF\r\n", ""},
        {"ENDRECORD3 antes do meio e texto comum", "<#RECORD1#>\r\n<#ENDRECORD1#><#ENDRECORD3#>\r\n<#ENDRECORD2#>\r\n",
         "<#ENDRECORD1#><#ENDRECORD3#>\r\n", "<#ENDRECORD2#>\r\n", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const ModeloRelatorio m = DivideModelo(QString::fromUtf8(c.modelo), VarianteModelo::TresSecoesComRodape);
        EXPECT_EQ(m.secao2, QString::fromUtf8(c.secao2));
        EXPECT_EQ(m.secao3, QString::fromUtf8(c.secao3));
        EXPECT_EQ(m.rodape, QString::fromUtf8(c.rodape));
    }
    const ModeloRelatorio m = DivideModelo(QString::fromUtf8(casos[0].modelo), VarianteModelo::TresSecoesComRodape);
    EXPECT_EQ(m.cabecalho, "H\r\n");
    EXPECT_EQ(m.secao1, "<#RECORD1#>T\r\n");
    // The other variants keep no third section.
    EXPECT_TRUE(DivideModelo(QString::fromUtf8(casos[0].modelo), VarianteModelo::DuasSecoesComRodape).secao3.isEmpty());
    // Opening and closing markers are erased in whatever order they stand, since each is replaced
    // on its own and not as a pair.
    EXPECT_EQ(Preenche(QStringLiteral("<#ENDRECORD3#>a<#RECORD3#><#RECORD2#>b<#ENDRECORD1#>"), MarcadoresApagadosTresSecoes()),
              "ab");
}

// Gives each test its own PastasTeste and PrompterRoteiro, with the template folder already made,
// so neither files nor messages are shared through the fixture.
class ArquivosRelatorio : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // folders.
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    // ASSERT needs a function that returns void, and it leaves only this helper, not the test that
    // called it. The file is closed when f goes out of scope, so the bytes are on disk before the
    // code under test reads them.
    void grava(const QString& nome, const QByteArray& bytes) {
        QFile f(pasta() + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker text for a file that cannot be opened tells it apart from an empty file, which
    // gives an empty array.
    QByteArray le(const QString& nome) {
        QFile f(pasta() + "/" + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    PastasTeste pastas_;
    // Tests read the messages from here: an empty list means that the user was told nothing.
    PrompterRoteiro prompter_;
};

TEST_F(ArquivosRelatorio, CarregaModeloLeCp1252ECorta) {
    // The bytes are CP1252: e7 is "ç", e3 is "ã" and 80 is "€". Read as UTF-8 or Latin-1, the head
    // would not come out as "Relação €".
    grava("Rel.htm", QByteArray("Rela\xe7\xe3o \x80\r\n<#RECORD1#>\r\n<#VALOR#>\r\n<#ENDRECORD1#>\r\nfim"));
    EXPECT_EQ(quelvar::PastaModelos(), pasta());
    const auto m = CarregaModelo(QStringLiteral("Rel.htm"), kUmaCom);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->cabecalho, QStringLiteral("Relação €\r\n"));
    EXPECT_EQ(m->secao1, QStringLiteral("<#RECORD1#>\r\n<#VALOR#>\r\n"));
    // The last line had no line end in the file and gains CR LF when the template is read.
    EXPECT_EQ(m->rodape, QStringLiteral("<#ENDRECORD1#>\r\nfim\r\n"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(ArquivosRelatorio, ModeloAusenteAvisaENaoDaNada) {
    grava("Relatorio.htm", "anterior");
    EXPECT_FALSE(CarregaModelo(QStringLiteral("Nao_existe.htm"), kUmaCom).has_value());
    // ASSERT is needed here because the next lines read the first message, which an empty list
    // does not have.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Modelo de relatório não encontrado: Nao_existe.htm"));
    EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Relatório"));
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(le("Relatorio.htm"), QByteArray("anterior"));
}

// The report goes to the user's data folder, replacing the previous one whole; nothing
// is written in the program folder, which may be read-only.
TEST_F(ArquivosRelatorio, GravaRelatorioNaPastaDoUsuarioEmCp1252ComCrLfFinal) {
    const QString dados = pastas_.caminho(QStringLiteral("data/Quelvar"));
    ASSERT_TRUE(QDir().mkpath(dados));
    {
        // The inner block closes the file before the report is written: its bytes reach the disk,
        // and no open handle stands in the way of replacing it. The old text is longer than the
        // new, so a write that failed to cut the file would leave a tail that the comparison
        // shows.
        QFile anterior(dados + "/Relatorio.htm");
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("um relatorio anterior bem mais longo que o novo");
    }
    const auto caminho = GravaRelatorio(QStringLiteral("Ação €\r\nfim"));
    ASSERT_TRUE(caminho.has_value());
    EXPECT_EQ(*caminho, dados + "/Relatorio.htm");
    QFile f(dados + "/Relatorio.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xe7\xe3o \x80\r\nfim\r\n"));
    // Closed before the next write and opened again after it, so that the second read sees the new
    // file and not the one this handle had open.
    f.close();
    // A page already in bytes is written as it is.
    ASSERT_EQ(GravaRelatorioCp1252(QByteArrayView("p\xe1gina\x80")), caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("p\xe1gina\x80\r\n"));
    EXPECT_EQ(le("Relatorio.htm"), QByteArray("<ausente>"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A page made as it is written: its pieces in order, then CR LF; a page its maker gives up
// after a piece leaves the previous report as it was, and the writer says nothing more.
TEST_F(ArquivosRelatorio, PaginaEmPedacosOuDesistida) {
    const QString dados = pastas_.caminho(QStringLiteral("data/Quelvar"));
    // The maker gets a function that takes one piece and returns a bool. Joining the calls with &&
    // stops at the first piece refused and passes that false back as the maker's own result.
    const auto caminho = GravaRelatorioCp1252([](const EntregaPagina& entrega) {
        return entrega(QByteArrayView("um ")) && entrega(QByteArrayView("dois ")) && entrega(QByteArrayView("tr\xeas"));
    });
    ASSERT_EQ(caminho, dados + "/Relatorio.htm");
    QFile f(*caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("um dois tr\xeas\r\n"));
    f.close();
    // The maker's false is what drops the page: "metade" was already handed over, yet no path
    // comes back and the file still holds the earlier page.
    EXPECT_FALSE(GravaRelatorioCp1252([](const EntregaPagina& entrega) {
                     entrega(QByteArrayView("metade"));
                     return false;
                 }).has_value());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("um dois tr\xeas\r\n"));
    // The report must be the only file in the folder, so the page given up leaves no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(dados).entryList(QDir::Files), QStringList{"Relatorio.htm"});
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(ArquivosRelatorio, RelatorioQueNaoPodeSerGravadoAvisa) {
    // A folder in the report file's place cannot be replaced by a file.
    const QString arquivo = pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm"));
    // mkpath makes a folder with the report's own name, along with its parents, which makes the
    // write fail without relying on file permissions.
    ASSERT_TRUE(QDir().mkpath(arquivo));
    EXPECT_FALSE(GravaRelatorio(QStringLiteral("x")).has_value());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Não foi possível gravar o relatório: ") + arquivo);
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    // The failed write must leave what stood in the way as it was, here the folder.
    EXPECT_TRUE(QFileInfo(arquivo).isDir());
}

}  // namespace
