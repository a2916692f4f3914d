#include "cp1252.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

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

}  // namespace
