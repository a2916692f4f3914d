#include "cp1252.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace quelvar;

namespace {

TEST(TextoCp1252, AccentsAndTheEuroTakeTheirCp1252BytesAndOthersBecomeAQuestionMark) {
    const struct {
        const char* texto;
        QByteArray bytes;
    } casos[] = {
        {"Operação", QByteArray("Opera\xE7\xE3o")},
        {"Parabéns €5", QByteArray("Parab\xE9ns \x80" "5")},
        {"a → b", QByteArray("a ? b")},
        {"😀!", QByteArray("?!")},
        {"\r\n", QByteArray("\r\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ParaCp1252(QString::fromUtf8(c.texto)), c.bytes);
    }
}

TEST(TextoCp1252, BytesReadBackAsTheirCp1252Characters) {
    EXPECT_EQ(DeCp1252(QByteArray("CONCEI\xC7\xC3O \x80 \x93x\x94 \x81")), QStringLiteral("CONCEIÇÃO € “x” \u0081"));
    const QString todos = QStringLiteral("Açaí €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ");
    EXPECT_EQ(DeCp1252(ParaCp1252(todos)), todos);
}

// What iconv gives one character (or surrogate pair) at a time, "?" where it fails: the
// conversion's definition, which its table and Latin-1 shortcut must give byte for byte.
QByteArray porIconv(const QString& texto) {
    QByteArray r;
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        QByteArray utf8 = texto.mid(i, n).toUtf8();
        i += n;
        char saida[8];
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char* out = saida;
        size_t outLeft = sizeof saida;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            r.append('?');
        } else {
            r.append(saida, static_cast<qsizetype>(sizeof saida - outLeft));
        }
    }
    iconv_close(cd);
    return r;
}

TEST(TextoCp1252, EveryCharacterAsIconvGivesItInAnyPlaceOfALongText) {
    // Each UTF-16 unit alone, and inside a text long enough to have a plain ASCII stretch
    // before it (taken whole) and after it.
    const QString ascii(5000, QLatin1Char('a'));
    const QByteArray asciiBytes(5000, 'a');
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QString c{QChar(char16_t(u))};
        ASSERT_EQ(ParaCp1252(c), porIconv(c)) << "U+" << std::hex << unsigned(u);
        if (u % 97 == 0 || (u >= 0x80 && u < 0x100) || QChar::isSurrogate(u)) {
            // One character at a time: the long text's bytes are those of its pieces.
            const QString meio = c + QStringLiteral("ação");
            ASSERT_EQ(ParaCp1252(ascii + meio + ascii), asciiBytes + porIconv(meio) + asciiBytes)
                << "U+" << std::hex << unsigned(u);
        }
    }
    const QString casos[] = {
        QStringLiteral("fim com par 😀"),
        QString(QChar(0xD800)) + QStringLiteral("A depois de um alto sozinho"),
        QStringLiteral("um alto no fim ") + QChar(0xD83D),
        QString(QChar(0xDC00)) + QStringLiteral(" baixo sozinho"),
        ascii + QStringLiteral("€ “aspas” … ") + QChar(0x81) + ascii + QStringLiteral("é"),
        QString(),
    };
    for (const QString& t : casos) EXPECT_EQ(ParaCp1252(t), porIconv(t)) << t.toStdString();
}

}  // namespace
