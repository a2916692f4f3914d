// Main of the test executables that create windows (offscreen platform), with the
// programs' own application object.
#include "aplicacao.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    quelvar::AplicacaoQuelvar app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
