// The number typed in the question that lists an older title's files: only the number of a
// file listed picks it; anything else picks none, and the question comes back saying so.
#include "lancamentos_antigos.h"

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

TEST(ArquivoDigitado, OnlyTheNumberOfAListedFilePicksIt) {
    const struct {
        const char* digitado;
        qsizetype arquivos;
        std::optional<qsizetype> indice;
    } casos[] = {
        {"1", 2, 0},
        {"2", 2, 1},
        {" 2 ", 2, 1},
        {"12", 12, 11},
        {"0", 2, std::nullopt},
        {"3", 2, std::nullopt},
        {"13", 12, std::nullopt},
        {"-1", 2, std::nullopt},
        {"abc", 2, std::nullopt},
        {"2a", 2, std::nullopt},
        {"", 2, std::nullopt},
        {"1", 0, std::nullopt},
        {"4294967297", 2, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " of " + std::to_string(c.arquivos));
        EXPECT_EQ(ArquivoDigitado(QString::fromUtf8(c.digitado), c.arquivos), c.indice);
    }
}

// Answered after a number that was no file's, the answer is to the question itself: the
// line that said so is not part of it.
TEST(ArquivoDigitado, TheAnswerAfterANumberThatWasNoFilesAnswersTheQuestion) {
    const QString pergunta = QStringLiteral("Este título ... 1. o de ... 2. o de ...");
    EXPECT_EQ(EscolhaDeArquivo(pergunta, QStringLiteral(" 2 ")), pergunta + QStringLiteral("\n2"));
    EXPECT_EQ(EscolhaDeArquivo(kNumeroDeNenhumArquivo + u'\n' + pergunta, QStringLiteral("1")),
              pergunta + QStringLiteral("\n1"));
}

}  // namespace
